#pragma once

#include "core/Vector.h"
#include "core/Vertex.h"

#include <memory>
#include <vector>

namespace Corvantix
{
/** A planar rational B-spline (NURBS) of any degree, given by weighted control
    points and an optional knot vector, and its conversion into a polyline of
    arcs and lines that the machine can follow.

    The interpreter's spline blocks, the DXF importer, the path conversion of
    text outlines and the image tracing fill a spline and convert it. The
    conversion samples the curve at the knots and at evenly spaced parameters
    and joins consecutive samples by biarcs, so the result is
    tangent-continuous wherever the curve is.

    Knots: a supplied vector of exactly points + degree + 1 values is mapped
    linearly onto [0, points − degree]; any other count is replaced by the
    clamped uniform vector. The basis is the Cox–de Boor recursion with closed
    intervals. Evaluations visit only the control points of the knot span
    around the parameter. */
class SplineCls
{
public:
    struct ControlPoint
    {
        double x = 0.0;
        double y = 0.0;
        double weight = 0.0;
    };

    SplineCls() = default;
    SplineCls (const SplineCls&) = delete;
    SplineCls& operator= (const SplineCls&) = delete;
    virtual ~SplineCls() = default;

    /** Deletes the points, empties both knot vectors, degree 0. */
    void Clear();
    int GetCount() const noexcept { return static_cast<int> (points.size()); }
    ControlPoint* GetPoint (int index) const noexcept;
    /** Appends a control point with x, y and weight 0 for the caller to fill
        (a weight of 0 removes the point's influence). */
    ControlPoint* AddPoint();
    void AddKnot (double knot) { knots.push_back (knot); }
    const std::vector<double>& GetKnots() const noexcept { return knots; }
    /** The knot vector the last conversion used. */
    const std::vector<double>& GetEvalKnots() const noexcept { return evalKnots; }

    /** Number of samples: round(scale · control-polygon length · 2 / step), at
        least minPerPoint × points. Callers use (4, scale, 25). */
    int GetSegmentCount (int minPerPoint, double scale, double step) const noexcept;

    /** Replaces the list's vertices by the converted curve at height z: a
        straight vertex at the first control point, biarc vertices between the
        samples, a straight vertex at the last control point. 1, or 0 without
        control points or with a knot vector whose values are all equal. */
    int ToVertices (int samples, std::vector<Vertex>& list, double z);
    /** The conversion at evenly spaced parameters only (segments of them). */
    int ToVerticesUniform (int segments, std::vector<Vertex>& list);

    /** The curve point at parameter u of the current evaluation knots (with z
        as given); false when the weights there sum to 0. BuildEvalKnots must
        have run (the conversions run it). */
    bool Evaluate (double u, double z, VECTOR& point) const noexcept;
    /** Fills the evaluation knots from the supplied ones or the clamped
        uniform vector; false when supplied knots are all equal. */
    bool BuildEvalKnots();

    const double epsilon = 1e-5;  // parameter offset for tangent estimation
    int degree = 0;

private:
    std::vector<std::unique_ptr<ControlPoint>> points;
    std::vector<double> knots;
    std::vector<double> evalKnots;
    bool evalKnotsSorted = true;      ///< of evalKnots, found as they are built
    std::vector<double> sampleParams; ///< the parameters of ToVertices, kept for the next conversion
};
} // namespace Corvantix
