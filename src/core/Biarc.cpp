/*
 * Joins two points with given tangent directions by two arcs that meet at a joint, then evaluates
 * the curve or converts its arcs to vertices. Biarc finds one tangent length for both ends,
 * derives the joint from it and lets ArcFromPointTangent fit an arc from each end point to that
 * joint. The second arc is therefore stored backwards, which ToVertex and BiarcPointAt must allow
 * for. A radius of exactly 0 marks a straight piece.
 */
#include "core/Biarc.h"

#include <algorithm>
#include <cmath>

namespace Corvantix
{
namespace
{
    constexpr double pi = 3.14159265358979323846;
    constexpr double twoPi = 2.0 * pi;

    VECTOR PointAt (const BiarcArc& a, double phi) noexcept
    {
        return a.centre + a.radial * std::cos (phi) + a.tangent * std::sin (phi);
    }
}

Vertex BiarcArc::ToVertex (bool far) const
{
    auto withRestZero = [] (const VECTOR& p, const VECTOR& c, int dir)
    {
        auto v = Vertex (POSITION (p.x, p.y, p.z), c, dir);
        return v;
    };

    // A piece this short collapses to its reference point whichever end is asked for. For
    // coinciding points Biarc stores centre p1 and radial D, so both arcs yield p2 here.
    if (length < 1e-4)
        return withRestZero (centre + radial, VECTOR::Undefined(), 0);
    if (radius == 0.0)
        return withRestZero (centre + radial * (far ? -1.0 : 1.0), VECTOR::Undefined(), 0);

    // Negative for a counter-clockwise sweep: radial (1, 0) with tangent (0, 1) gives -1. Travel
    // away from the reference point therefore negates s, so counter-clockwise becomes +1; travel
    // toward it reverses the sense and uses s as it is.
    const double cross = radial.y * tangent.x - radial.x * tangent.y;
    const int s = cross > 0.0 ? 1 : (cross < 0.0 ? -1 : 0);
    return withRestZero (PointAt (*this, far ? angle : 0.0), centre, far ? -s : s);
}

double ArcMidpoint (int direction, double& x, double& y, double sx, double sy,
                    double ex, double ey, double cx, double cy) noexcept
{
    const double a1 = std::atan2 (sy - cy, sx - cx);
    double a2 = std::atan2 (ey - cy, ex - cx);
    const double r = std::hypot (sx - cx, sy - cy);
    double l = a2 - a1;

    // Bring the end angle round until the sweep runs the right way (a start
    // equal to the end becomes a full turn).
    for (int i = 0; i < 2; ++i)
    {
        // Counter-clockwise from 170° to -170°, l starts at -340° and becomes 20°, which puts mid
        // at 180°.
        if (direction < 0 ? l >= -1e-5 : l <= 1e-5)
        {
            a2 += direction < 0 ? -twoPi : twoPi;
            l = a2 - a1;
        }
    }

    const double mid = (a1 + a2) / 2.0;
    x = cx + r * std::cos (mid);
    y = cy + r * std::sin (mid);
    return (1.0 - std::cos (std::fabs (l) / 2.0)) * r;
}

bool ArcFromPointTangent (VECTOR& centre, double& radius, double& angle,
                          const VECTOR& p, const VECTOR& t, const VECTOR& chord) noexcept
{
    // n is the part of the chord perpendicular to the tangent; the centre lies
    // along it at the distance where both chord ends are equally far away.
    const VECTOR n = VECTOR::Cross (t, VECTOR::Cross (chord, t));
    // For a unit t this equals the squared length of n, so a value near 0 means the chord runs
    // along the tangent.
    const double a = n.Dot (chord);
    if (std::fabs (2.0 * a) < 1e-4)
    {
        centre = p + chord / 2.0;
        radius = 0.0;
        angle = 0.0;
        return false;
    }

    // With p (0, 0), t (1, 0) and chord (1, 1), n is (0, 1) and a and b are 1: centre (0, 1),
    // radius 1, angle 90°.
    const double b = chord.Dot (chord) / (2.0 * a);
    centre = p + n * b;
    radius = std::fabs (b * n.Length());
    if (radius < 1e-4)
    {
        angle = 0.0;
        return false;
    }

    // The angle between these unit vectors is at most π, so a longer sweep comes out as its
    // complement; Biarc corrects that.
    const VECTOR u1 = (p - centre) / radius;
    const VECTOR u2 = (p + chord - centre) / radius;
    // Rounding can push the cosine just past ±1.
    angle = std::acos (std::max (-1.0, std::min (1.0, u1.Dot (u2))));
    return true;
}

int Biarc (BiarcArc& first, BiarcArc& second, const VECTOR& p1, const VECTOR& t1,
           const VECTOR& p2, const VECTOR& t2) noexcept
{
    const VECTOR D = p2 - p1;
    const double a = D.Dot (D);
    // a is a squared length: points less than 0.01 apart count as coinciding.
    if (a < 1e-4)
    {
        for (BiarcArc* arc : { &first, &second })
        {
            arc->centre = p1;
            arc->radius = 0.0;
            arc->radial = D;
            arc->tangent = D;
            arc->angle = 0.0;
            arc->length = 0.0;
        }
        return 0;
    }

    const double g = D.Dot (t1 + t2);
    // For unit tangents this is the squared length of t1 - t2, close to 0 when they are parallel.
    const double h = 2.0 * (1.0 - t1.Dot (t2));
    double d;

    if (h < 1e-4)
    {
        const double r = D.Dot (t2);
        if (std::fabs (r) < 1e-4)
        {
            // Parallel tangents across the chord: two half circles, each on a
            // quarter of the chord.
            const double radius = D.Length() / 4.0;
            const VECTOR m = VECTOR::Cross (VECTOR::Cross (D, t2), D);
            // For D = (4, 0) the radius is 1, the centres lie 1 and 3 along the chord and the half
            // circles meet at 2.
            first.centre = p1 + D / 4.0;
            first.radial = -D / 4.0;
            first.tangent = m * (radius / a);
            first.radius = radius;
            first.angle = pi;
            first.length = pi * radius;
            second.centre = p2 - D / 4.0;
            second.radial = D / 4.0;
            second.tangent = -m * (radius / a);
            second.radius = radius;
            second.angle = pi;
            second.length = pi * radius;
            return 1;
        }
        d = a / (4.0 * r);
    }
    else
    {
        // Positive root of h·d² + 2·g·d - a = 0, the condition that p1 + t1·d and p2 - t2·d lie 2d
        // apart; the joint pm is their midpoint. With h near 0 the equation turns linear, hence
        // the separate branch.
        d = (std::sqrt (g * g + a * h) - g) / h;
    }

    const VECTOR pm = (p1 + p2 + (t1 - t2) * d) / 2.0;
    ArcFromPointTangent (first.centre, first.radius, first.angle, p1, t1, pm - p1);
    ArcFromPointTangent (second.centre, second.radius, second.angle, p2, t2, pm - p2);

    // Only parallel tangents pointing against the chord (r negative) lead here. The tests for 0
    // keep a straight piece from becoming a full turn.
    if (d < 0.0)
    {
        // Negative tangent lengths: the arcs go the long way round.
        if (first.angle != 0.0)
            first.angle = twoPi - first.angle;
        if (second.angle != 0.0)
            second.angle = twoPi - second.angle;
    }

    first.radial = p1 - first.centre;
    first.tangent = t1 * first.radius;
    first.length = first.radius == 0.0 ? (pm - p1).Length() : std::fabs (first.angle * first.radius);
    second.radial = p2 - second.centre;
    second.tangent = -t2 * second.radius;
    second.length = second.radius == 0.0 ? (pm - p2).Length() : std::fabs (second.angle * second.radius);
    return 1;
}

VECTOR BiarcPointAt (const BiarcArc& first, const BiarcArc& second, double u) noexcept
{
    const double s = (first.length + second.length) * u;
    if (s < first.length)
    {
        if (first.length < 1e-4)
            return first.centre + first.radial;
        const double f = s / first.length;
        if (first.radius == 0.0)
            return first.centre + first.radial * (1.0 - 2.0 * f);
        return PointAt (first, f * first.angle);
    }

    if (second.length < 1e-4)
        return second.centre + second.radial;
    // f runs from the joint to the end point, but the arc is stored the other way, so f = 0 must
    // give the far end and f = 1 the reference point.
    const double f = (s - first.length) / second.length;
    if (second.radius == 0.0)
        return second.centre + second.radial * (2.0 * f - 1.0);
    return PointAt (second, (1.0 - f) * second.angle);
}
} // namespace Corvantix
