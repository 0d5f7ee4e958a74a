#pragma once

#include "core/Vector.h"

#include <cmath>
#include <cstddef>

/*  Small plane-geometry helpers of the geometry layer: turning a list of points
    about a centre, and the quarter-turn boundaries that the corner blending of
    the motion planner splits arcs at.
*/

namespace Corvantix
{
namespace PlaneGeometryDetail
{
    /** One point turned about (cx, cy) by the angle whose cosine and sine are given. */
    inline void RotateXY (VECTOR& v, double c, double s, double cx, double cy) noexcept
    {
        const double dx = v.x - cx, dy = v.y - cy;
        v.x = c * dx - s * dy + cx;
        v.y = s * dx + c * dy + cy;
    }
}
}

/** Turns every point about (cx, cy) in the XY plane by angleDegrees,
    counter-clockwise for positive values; z is left. points is an array of count
    pointers to vectors (a null entry is skipped). */
void RotatePointsXY (VECTOR* const* points, std::size_t count, double angleDegrees, double cx, double cy) noexcept;

/** The same over any container whose elements dereference to a VECTOR (an array
    of owned vectors, a vector of pointers). An empty container is unchanged. */
template <typename Container>
void RotatePointsXY (Container& points, double angleDegrees, double cx, double cy) noexcept
{
    const double theta = angleDegrees * 3.14159265358979323846 / 180.0;
    const double c = std::cos (theta), s = std::sin (theta);
    for (auto& p : points)
        if (p != nullptr)
            Corvantix::PlaneGeometryDetail::RotateXY (*p, c, s, cx, cy);
}

/** The same, under the name some callers use. */
template <typename Container>
void RotatePoints (Container& points, double angleDegrees, double cx, double cy) noexcept
{
    RotatePointsXY (points, angleDegrees, cx, cy);
}

/** For a direction angle (radians) and a turning sense, the next multiple of a
    quarter turn ahead: with a positive sense the first boundary after the angle,
    with a negative sense the last one before it (an angle within 1e-10 of a
    boundary counts as on it and moves on), with sense 0 the result 0. The angle
    is brought into (−π, π] first; the result may be 3π/2 or −3π/2. */
double NextQuadrantAngle (double angle, double sense) noexcept;
