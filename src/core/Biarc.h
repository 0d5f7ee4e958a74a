#pragma once

#include "core/Vector.h"
#include "core/Vertex.h"

#include <memory>

/*  Biarcs: two tangent-continuous circular arcs that join two points with
    given unit tangent directions. The spline conversion and the tangent
    continuation of polylines turn sampled curves into arc polylines with them.
    The arcs are three-dimensional (they lie in the plane of the chord and the
    tangents); the polylines keep only their XY centre and turning sense.
*/
namespace Corvantix
{
/** One arc of a biarc. The point at parameter φ is centre + radial·cos φ +
    tangent·sin φ; φ = 0 is the reference point, φ = angle the far end. A
    straight piece has radius 0 and its chord midpoint as centre. The first arc
    of a biarc has the start point as reference; the second has the end point
    as reference and is described backwards, toward the joint. */
struct BiarcArc
{
    VECTOR centre;
    VECTOR radial;   // from centre to the reference point
    VECTOR tangent;  // perpendicular to radial, same length, along the curve
    double radius = 0.0;
    double angle = 0.0;   // swept angle in radians, not negative
    double length = 0.0;

    /** The vertex that ends this arc when travelled from the reference point
        (far set: it ends at the far end and carries the arc) or toward it (far
        clear: it ends at the reference point). A B C U V W are 0. */
    Vertex ToVertex (bool far) const;
};

/** The point of the arc midway along an arc in the XY plane, direction < 0
    clockwise, else counter-clockwise; a start equal to the end counts as a
    full circle. Returns the sagitta, the largest distance between arc and chord. */
double ArcMidpoint (int direction, double& x, double& y, double sx, double sy,
                    double ex, double ey, double cx, double cy) noexcept;

/** The arc that starts at p with unit tangent t and ends at p + chord: centre,
    radius and swept angle. False for a straight piece (centre the chord
    midpoint, radius 0) or a radius below 1e-4 (angle 0). */
bool ArcFromPointTangent (VECTOR& centre, double& radius, double& angle,
                          const VECTOR& p, const VECTOR& t, const VECTOR& chord) noexcept;

/** The biarc from p1 with unit tangent t1 to p2 with unit tangent t2, with
    equal tangent lengths on both sides. 0 when the points coincide (both arcs
    empty), else 1. */
int Biarc (BiarcArc& first, BiarcArc& second, const VECTOR& p1, const VECTOR& t1,
           const VECTOR& p2, const VECTOR& t2) noexcept;

/** The point at the fraction u (0 to 1) of the biarc's total length. */
VECTOR BiarcPointAt (const BiarcArc& first, const BiarcArc& second, double u) noexcept;
} // namespace Corvantix
