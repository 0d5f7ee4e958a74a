#pragma once

#include "core/Vertex.h"

/*  Geometry of one polyline segment, the one that runs from a previous vertex
    to a vertex: straight when the vertex's direction is 0, else a circular arc
    about its centre in the XY plane (+1 counter-clockwise, −1 clockwise).
    Angles are radians in [0, 2π) measured about the arc centre (AngleOfXY);
    a tangent is the direction of travel. Lengths and radii are in the XY plane.

    Also the conversions between arcs and DXF bulges: a bulge is the tangent of
    a quarter of the swept angle, negative for clockwise arcs.
*/
namespace Corvantix
{
/** Length of the segment: |sweep × radius| for an arc, the XY distance for a line. */
double SegmentLength (const Vertex& previous, const Vertex& vertex) noexcept;

/** Length of the segment, with its radius (0 for a line), start and end angle
    and sweep. An arc sweeps (0, 2π]: equal start and end angles are a full
    circle. A line gives its direction of travel as end angle, the opposite
    direction as start angle and a sweep of π. */
double SegmentGeometry (const Vertex& previous, const Vertex& vertex, double& radius,
                        double& startAngle, double& endAngle, double& sweep) noexcept;

/** Start and end angle and sweep as SegmentGeometry; 1 for an arc, 0 for a line. */
int SegmentAngles (const Vertex& previous, const Vertex& vertex,
                   double& startAngle, double& endAngle, double& sweep) noexcept;

/** Directions of travel at the start and the end; 1 for an arc, 0 for a line. */
int SegmentTangents (const Vertex& previous, const Vertex& vertex,
                     double& startTangent, double& endTangent) noexcept;

/** The tangents from angles the caller already has from SegmentGeometry:
    an arc's angles turned by +π/2 (counter-clockwise) or −π/2 (clockwise), a
    line's direction of travel twice. 1 for an arc, 0 for a line. */
int TangentsFromAngles (const Vertex& previous, const Vertex& vertex, double startAngle, double endAngle,
                        double& startTangent, double& endTangent) noexcept;

/** The arc of a bulge from (sx, sy) to (ex, ey): signed radius (negative for
    more than half a circle), centre, signed sweep (4·atan(bulge)) and the
    tangents at both ends. Returns the end tangent. A bulge of 0 gives the
    chord midpoint as centre. */
double BulgeToArc (double sx, double sy, double ex, double ey, double bulge, double& radius,
                   double& cx, double& cy, double& sweep, double& startTangent, double& endTangent) noexcept;

/** The bulge of the arc from (sx, sy) to (ex, ey) about (cx, cy) in the
    direction (−1, 0, +1): ±infinity for a full circle (start equal to end),
    0 when an end lies on the centre or the direction is 0. Always returns 1. */
int ArcBulge (int direction, double& bulge, double sx, double sy, double ex, double ey,
              double cx, double cy) noexcept;
} // namespace Corvantix
