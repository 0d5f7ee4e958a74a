#include "interpreter/exec/CutterCompCls.h"

#include "interpreter/exec/CutterCompMath.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>

/*  Geometry of one window move and of the crossing of two neighbouring offset
    paths.

    A move's offset path is the programmed path moved by the tool radius along
    the normal that points to the tool side. For a line that is a parallel line,
    handled by its offset end point and direction: a parameter t along it is
    measured from the offset end, so the offset segment is -length <= t <= 0.
    For an arc it is the concentric arc whose radius is smaller by the tool
    radius when the centre lies on the tool side (the arc is cut on its inside)
    and larger otherwise; the factor -1 or +1 is the arc's inside sign.
*/

namespace Interpreter
{

using namespace CutterCompMath;

namespace
{
    constexpr double axisChange = 1e-6;     // mm; smaller coordinate changes set no axis flag
    constexpr double collinearTurn = 1e-5;  // radians
    constexpr double componentZero = 1e-6;  // direction components treated as zero
    constexpr double tangentDisc = 1e-6;    // a discriminant this far below zero still touches
    constexpr double circleTouch = 1e-6;    // mm
}

//==============================================================================
void CutterCompCls::CalcSlot (int k)
{
    jassert (k >= 1 && k <= 3);
    CheckArcToLine (k);

    MotionCmd::Data& r = RecordAt (k);
    Slot& s = slots[k];

    if (r.type == MotionCmd::typeMoveArc)
    {
        r.move.axisFlags[0] = 1;
        r.move.axisFlags[1] = 1;
        s.centre = { r.move.arcCenter[0], r.move.arcCenter[1] };
        s.sweep = s.trimSweep = r.move.arcSweep;
        s.slotRadius = r.move.arcRadius;
        s.arcStart = s.trimStart = NormaliseStrict (r.move.arcStartAngle);
        s.arcEnd = s.trimEnd = NormaliseStrict (r.move.arcEndAngle);

        // The tangent is the radius vector turned a quarter toward the sense of travel.
        const double a = r.move.arcStartAngle;
        s.dir = r.move.arcSweep > 0.0 ? XY { -std::sin (a), std::cos (a) } : XY { std::sin (a), -std::cos (a) };
        s.startAngle = AngleOf (s.dir);
        s.endAngle = NormaliseStrict (s.startAngle + s.sweep);
    }
    else
    {
        const XY d = s.point - slots[k - 1].point;
        if (std::fabs (d.x) > axisChange)
            r.move.axisFlags[0] = 1;
        if (std::fabs (d.y) > axisChange)
            r.move.axisFlags[1] = 1;

        const double len = Length (d);
        s.dir = len > 0.0 ? (1.0 / len) * d : d;
        s.lineLength = len;
        s.startAngle = s.endAngle = AngleOf (s.dir);
    }

    s.offset = OffsetOf (s.dir);

    // A move without XY direction (a plunge gathered before the lead-in) takes
    // the direction in which the move after it starts, so that it is offset
    // with it and meets it without a turn (also when that move is an arc, whose
    // direction at its end differs).
    Slot& previous = slots[k - 1];
    if (k > 2 && std::fabs (previous.dir.x) + std::fabs (previous.dir.y) < componentZero)
    {
        previous.dir = s.dir;
        previous.offset = s.offset;
        previous.startAngle = s.startAngle;
        previous.endAngle = s.startAngle;
    }

    s.valid = true;
}

void CutterCompCls::CheckArcToLine (int k)
{
    MotionCmd::Data& r = RecordAt (k);
    if (r.type != MotionCmd::typeMoveArc || ! (side * r.move.arcSweep > 0.0))
        return;  // only an arc cut on its inside can be too tight for the tool

    // An arc of smaller radius than the tool cannot be followed at all; one of
    // more than half a turn whose mouth is narrower than the tool cannot be
    // entered. Both are cut along their chord. A full circle has no mouth.
    const double chord = Distance (slots[k].point, slots[k - 1].point);
    const bool fullCircle = chord < axisChange;
    const bool tooTight = r.move.arcRadius < radius
                       || (! fullCircle && chord < 2.0 * radius && std::fabs (r.move.arcSweep) > pi);
    if (! tooTight)
        return;

    r.type = MotionCmd::typeMoveLine;
    slots[k].recordType = MotionCmd::typeMoveLine;
    ClearArcFields (r);
}

CutterCompCls::XY CutterCompCls::OffsetOf (XY dir) const noexcept
{
    // The direction turned a quarter toward the tool side, scaled by the radius.
    return side >= 0 ? XY { -radius * dir.y, radius * dir.x } : XY { radius * dir.y, -radius * dir.x };
}

double CutterCompCls::InsideSign (int k) const noexcept
{
    return side * slots[k].sweep > 0.0 ? -1.0 : 1.0;
}

//==============================================================================
bool CutterCompCls::IntersectLineLine (int k, XY& point, double& s, double& t) const
{
    const Slot& first = slots[k];
    const Slot& second = slots[k + 1];
    const XY a = first.point + first.offset;
    const double turn = NormaliseTurn (second.startAngle - first.startAngle);

    if (std::fabs (turn) < collinearTurn)
    {
        point = a;  // collinear: the lines meet all along; the first one's end will do
        return true;
    }
    if (std::fabs (std::fabs (turn) - pi) < collinearTurn)
    {
        point = a;  // a reversal: parallel lines on opposite sides
        return false;
    }
    return SolveOffsetLines (a, first.dir, second.point + second.offset, second.dir, point, s, t);
}

bool CutterCompCls::SolveOffsetLines (XY a, XY u, XY b, XY v, XY& point, double& s, double& t) noexcept
{
    // a + s u = b + t v, solved by eliminating s through whichever component of
    // u is usable; a near-zero component that would divide fails instead.
    if (std::fabs (u.x) > componentZero)
    {
        if (std::fabs (u.y) > componentZero)
        {
            const double denominator = v.y / u.y - v.x / u.x;
            if (denominator == 0.0)
                return false;
            t = ((b.x - a.x) / u.x - (b.y - a.y) / u.y) / denominator;
        }
        else
        {
            if (std::fabs (v.y) <= componentZero)
                return false;
            t = (a.y - b.y) / v.y;
        }
        s = (v.x / u.x) * t + (b.x - a.x) / u.x;
    }
    else
    {
        if (std::fabs (u.y) <= componentZero || std::fabs (v.x) <= componentZero)
            return false;
        t = (a.x - b.x) / v.x;
        s = (v.y / u.y) * t + (b.y - a.y) / u.y;
    }

    point = b + t * v;
    return std::isfinite (point.x) && std::isfinite (point.y);
}

//==============================================================================
bool CutterCompCls::IntersectLineArc (int lineSlot, int arcSlot, double& t)
{
    const bool arcFollows = arcSlot == lineSlot + 1;
    jassert (arcFollows || arcSlot == lineSlot - 1);

    const Slot& line = slots[lineSlot];
    Slot& arc = slots[arcSlot];

    // The radius is measured at the junction of the two moves.
    const XY junction = arcFollows ? line.point : arc.point;
    arc.slotRadius = Distance (junction, arc.centre);
    const double offsetRadius = arc.slotRadius + InsideSign (arcSlot) * radius;
    if (! (offsetRadius >= 0.0))
        return false;  // the arc is tighter than the tool: no offset arc to meet

    // |e + t u| = offsetRadius with e the line's offset end seen from the
    // centre: t^2 + g t + (|e|^2 - r'^2) = 0 for a unit direction u.
    const XY e = line.point + line.offset - arc.centre;
    const XY u = line.dir;
    const double g = 2.0 * Dot (u, e);
    const double disc = g * g - 4.0 * (LengthSquared (e) - offsetRadius * offsetRadius);

    if (disc < -tangentDisc)
        return false;  // the offset line misses the offset arc

    // A line that only just misses, by the rounding of the arithmetic, touches
    // at the foot of the centre. One that only just crosses keeps both of its
    // crossings: at a joint tangent up to the program's rounding they lie a few
    // micrometres either side of the joint, and the foot between them may lie
    // off the line's segment although the crossing on the line does not.
    const double root = disc > 0.0 ? std::sqrt (disc) : 0.0;
    const double t1 = (root - g) / 2.0;
    const double t2 = (-g - root) / 2.0;

    // The crossing nearer the offset end, or the one on the line's side of it.
    double chosen = std::fabs (t2) < std::fabs (t1) ? t2 : t1;
    if ((t1 > 0.0 && t2 < 0.0) || (t1 < 0.0 && t2 > 0.0))
        chosen = t1 <= 0.0 ? t1 : t2;
    const double other = chosen == t1 ? t2 : t1;

    // A crossing off the arc gives way to the other one when that lies on the
    // line's offset segment or on the arc.
    if (! InTrimmedRange (arcSlot, AngleOf (e + chosen * u), arcFollows))
    {
        const bool otherOnLine = other >= -line.lineLength && other <= 0.0;
        if (otherOnLine || InTrimmedRange (arcSlot, AngleOf (e + other * u), arcFollows))
            chosen = other;
    }

    t = chosen;
    return true;
}

double CutterCompCls::MarginAngle (int arcSlot) const noexcept
{
    // The angle the tool itself spans on the arc, at most a quarter turn.
    return std::min (2.0 * std::atan2 (radius, slots[arcSlot].slotRadius), pi / 2.0);
}

bool CutterCompCls::InTrimmedRange (int arcSlot, double angle, bool widenAtStart) const
{
    const Slot& s = slots[arcSlot];
    const double m = MarginAngle (arcSlot);

    // A range that closes on itself (a full circle) holds every angle.
    if (std::fabs (s.trimSweep) + m >= twoPi)
        return true;

    // The counter-clockwise range lo..hi, widened by the margin at the end where
    // the arc meets its neighbour.
    double lo, hi;
    if (widenAtStart)
    {
        lo = s.sweep >= 0.0 ? s.trimStart - m : s.trimEnd;
        hi = s.sweep >= 0.0 ? s.trimEnd : s.trimStart + m;
    }
    else
    {
        lo = s.sweep >= 0.0 ? s.trimStart : s.trimEnd - m;
        hi = s.sweep >= 0.0 ? s.trimEnd + m : s.trimStart;
    }

    double width = hi - lo;
    if (width < 0.0)
        width += twoPi;
    return Positive (angle - lo) < width;
}

//==============================================================================
bool CutterCompCls::IntersectArcArc (int k, double& angleK, double& angleNext)
{
    Slot& a = slots[k];
    Slot& b = slots[k + 1];
    a.slotRadius = Distance (GetXY (RecordAt (k).move.end), a.centre);
    b.slotRadius = Distance (GetXY (RecordAt (k + 1).move.start), b.centre);

    const double r1 = a.slotRadius + InsideSign (k) * radius;
    const double r2 = b.slotRadius + InsideSign (k + 1) * radius;

    const bool firstIsBig = r1 >= r2;
    const XY cb = firstIsBig ? a.centre : b.centre;
    const XY cs = firstIsBig ? b.centre : a.centre;
    const double rb = firstIsBig ? r1 : r2;
    const double rs = firstIsBig ? r2 : r1;
    const double h = Distance (cs, cb);

    // No offset circle (an arc tighter than the tool), concentric, apart, or
    // one inside the other: no crossing.
    if (! (rs >= 0.0 && rb > 0.0) || h < circleTouch || h > rs + rb + circleTouch || rb > h + rs + circleTouch)
        return false;

    // M is the point of the big circle on the line of centres; the crossings
    // are M turned about the big centre by the angle phi of the cosine rule.
    const XY m = cb + (rb / h) * (cs - cb);
    XY point = m;

    if (! (std::fabs (rs + rb - h) < circleTouch || std::fabs (rb - rs - h) < circleTouch))
    {
        const double x = (rb * rb - rs * rs + h * h) / (2.0 * h * rb);
        double c = 1.0, sn = 0.0;
        if (x <= -1.0)
        {
            c = -1.0;
            sn = 1.2246467991473532e-16;
        }
        else if (x < 1.0)
        {
            const double phi = std::acos (x);
            c = std::cos (phi);
            sn = std::sin (phi);
        }

        const XY v = m - cb;
        const XY first = cb + XY { v.x * c + v.y * sn, v.y * c - v.x * sn };
        const XY second = cb + XY { v.x * c - v.y * sn, v.y * c + v.x * sn };

        // The crossing nearer the programmed corner.
        point = LengthSquared (first - a.point) - LengthSquared (second - a.point) > 1e-6 ? second : first;
    }

    angleK = AngleOf (point - a.centre);
    angleNext = AngleOf (point - b.centre);
    return true;
}

} // namespace Interpreter
