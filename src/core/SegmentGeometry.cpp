/*
 * Measures a polyline segment from the two vertices that bound it, and converts arcs to bulges and
 * back. SegmentGeometry does the measuring; the length, angle and tangent queries call it and pass
 * on the part they need, with TangentsFromAngles turning its angles into directions of travel. The
 * two bulge conversions work on bare coordinates and do not go through it. No state is kept
 * between calls.
 */
#include "core/SegmentGeometry.h"

#include <cmath>
#include <limits>

namespace Corvantix
{
namespace
{
    constexpr double pi = 3.14159265358979323846;
    constexpr double twoPi = 2.0 * pi;

    double AngleAbout (const POSITION& p, const VECTOR& centre) noexcept
    {
        return AngleOfXY (p.Get (0) - centre.x, p.Get (1) - centre.y);
    }
}

double SegmentGeometry (const Vertex& previous, const Vertex& vertex, double& radius,
                        double& startAngle, double& endAngle, double& sweep) noexcept
{
    const POSITION& a = previous.end;
    const POSITION& b = vertex.end;

    if (vertex.direction != 0)
    {
        // Taken from the end point alone, so a start point at another distance from the centre
        // changes neither the radius nor the length.
        radius = std::hypot (b.Get (0) - vertex.centre.x, b.Get (1) - vertex.centre.y);
        startAngle = AngleAbout (a, vertex.centre);
        endAngle = AngleAbout (b, vertex.centre);
        if (vertex.direction < 0)
        {
            sweep = startAngle - endAngle;
            // A clockwise arc that passes angle 0 comes out negative: from 0 to 3π/2 gives −3π/2,
            // and the added turn makes it π/2. The >= turns equal angles into a full circle
            // instead of 0.
            if (endAngle >= startAngle)
                sweep += twoPi;
        }
        else
        {
            sweep = endAngle - startAngle;
            if (endAngle <= startAngle)
                sweep += twoPi;
        }
        return std::fabs (sweep * radius);
    }

    radius = 0.0;
    const double dx = b.Get (0) - a.Get (0), dy = b.Get (1) - a.Get (1);
    endAngle = AngleOfXY (dx, dy);
    // A line along +x has end angle 0; 0 − π is negative and wraps to a start angle of π.
    startAngle = endAngle - pi;
    if (startAngle < 0.0)
        startAngle += twoPi;
    sweep = pi;
    return std::hypot (dx, dy);
}

double SegmentLength (const Vertex& previous, const Vertex& vertex) noexcept
{
    double r, a, b, s;
    return SegmentGeometry (previous, vertex, r, a, b, s);
}

int SegmentAngles (const Vertex& previous, const Vertex& vertex,
                   double& startAngle, double& endAngle, double& sweep) noexcept
{
    double r;
    SegmentGeometry (previous, vertex, r, startAngle, endAngle, sweep);
    return vertex.direction != 0 ? 1 : 0;
}

int TangentsFromAngles (const Vertex&, const Vertex& vertex, double startAngle, double endAngle,
                        double& startTangent, double& endTangent) noexcept
{
    if (vertex.direction > 0)
    {
        startTangent = startAngle + pi / 2.0;
        endTangent = endAngle + pi / 2.0;
        while (startTangent >= twoPi) startTangent -= twoPi;
        while (endTangent >= twoPi) endTangent -= twoPi;
        return 1;
    }
    if (vertex.direction < 0)
    {
        // Turning back can only fall below 0: a start angle of 0 becomes −π/2 and wraps to 3π/2.
        startTangent = startAngle - pi / 2.0;
        endTangent = endAngle - pi / 2.0;
        while (startTangent < 0.0) startTangent += twoPi;
        while (endTangent < 0.0) endTangent += twoPi;
        return 1;
    }

    // A line's start angle points backwards; its direction of travel is half a turn on.
    startTangent = startAngle + pi;
    while (startTangent >= twoPi)
        startTangent -= twoPi;
    endTangent = endAngle;
    return 0;
}

int SegmentTangents (const Vertex& previous, const Vertex& vertex,
                     double& startTangent, double& endTangent) noexcept
{
    double r, a, b, s;
    SegmentGeometry (previous, vertex, r, a, b, s);
    return TangentsFromAngles (previous, vertex, a, b, startTangent, endTangent);
}

double BulgeToArc (double sx, double sy, double ex, double ey, double bulge, double& radius,
                   double& cx, double& cy, double& sweep, double& startTangent, double& endTangent) noexcept
{
    // The bulge is tan(sweep / 4); the half angle 2·atan(bulge) is the angle
    // the chord subtends at the centre, halved, so chord = 2·r·sin(half).
    const double chord = std::hypot (ex - sx, ey - sy);
    sweep = 4.0 * std::atan (bulge);
    const double half = 2.0 * std::atan (bulge);

    radius = std::fabs (chord / (2.0 * std::sin (half)));
    if (half > pi / 2.0 || half < -pi / 2.0)
        radius = -radius;

    // At a bulge of 1 the sagitta equals the radius and the centre is the chord's midpoint. Above
    // 1 it exceeds the radius, so the offset below changes sign and puts the centre on the other
    // side of the chord.
    const double sagitta = std::fabs (chord / 2.0 * bulge);
    const double mx = (sx + ex) / 2.0, my = (sy + ey) / 2.0;
    const double phi = std::atan2 (ey - sy, ex - sx);
    const double t = bulge > 0.0 ? 1.0 : (bulge < 0.0 ? -1.0 : 0.0);

    // The centre lies on the chord's perpendicular bisector, |r| − sagitta from
    // the midpoint, on the left of the chord for a counter-clockwise arc.
    const double off = t * (std::fabs (radius) - sagitta);
    cx = mx + off * -std::sin (phi);
    cy = my + off * std::cos (phi);

    // (cy − sy, sx − cx) is the radius vector turned a quarter to the left; t reverses it for a
    // clockwise arc.
    startTangent = AngleOfXY (t * (cy - sy), t * (sx - cx));
    endTangent = AngleOfXY (t * (cy - ey), t * (ex - cx));
    return endTangent;
}

int ArcBulge (int direction, double& bulge, double sx, double sy, double ex, double ey,
              double cx, double cy) noexcept
{
    constexpr double eps = 2.220446049250313e-16;
    auto sq = [] (double x, double y) { return x * x + y * y; };

    // eps is compared with squared distances, so points closer than about 1.5e-8 count as the
    // same.
    if (sq (sx - cx, sy - cy) < eps || sq (ex - cx, ey - cy) < eps)
    {
        bulge = 0.0;
        return 1;
    }
    if (sq (ex - sx, ey - sy) < eps)
    {
        // Direction 0 is handled apart because 0 times infinity is NaN.
        bulge = direction != 0 ? direction * std::numeric_limits<double>::infinity() : 0.0;
        return 1;
    }

    double a1 = std::atan2 (sy - cy, sx - cx);
    double a2 = std::atan2 (ey - cy, ex - cx);
    if (a1 < 0.0) a1 += twoPi;
    if (a2 < 0.0) a2 += twoPi;
    const double h = (a1 >= a2 ? a2 + twoPi : a2) - a1;   // counter-clockwise sweep
    const double l = twoPi - h;                            // clockwise sweep
    // Clockwise from (1, 0) to (0, 1) about the origin, h is π/2 and l is 3π/2, giving −tan(3π/8),
    // about −2.414. Distinct ends at the same angle make l 0; h, a full turn, is then used so that
    // the arc does not vanish.
    const double theta = (direction < 0 && l > eps) ? l : h;
    bulge = direction * std::tan (theta / 4.0);
    return 1;
}
} // namespace Corvantix
