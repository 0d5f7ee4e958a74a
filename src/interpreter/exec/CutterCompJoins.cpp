#include "interpreter/exec/CutterCompCls.h"

#include "interpreter/exec/CutterCompMath.h"

#include <juce_core/juce_core.h>

#include <cmath>
#include <utility>

/*  Corner joins: how the offset path of window move 1 meets that of move 2.

    The turn at the programmed corner decides. Where the path turns away from
    the tool (an outside corner) the two offset paths part, and the tool goes
    round the programmed corner on an arc of the tool radius. Where it turns
    toward the tool (an inside corner) the offset paths cross before the corner,
    and both moves end at the crossing. A turn toward the tool of nearly half a
    turn would put that crossing far away, so such a near reversal is also
    joined round the outside, the long way. Each join sets move 1's end and
    move 2's start, finishes move 1 when it is an arc, and releases everything
    before move 2.
*/

namespace Interpreter
{

using namespace CutterCompMath;

namespace
{
    constexpr double straightTurn = 1e-5;   // radians
    constexpr double arcGapSquared = 0.01;  // mm^2; an arc starting farther from the corner is apart from it
    constexpr double vanishedRadius = 1e-6; // mm
}

double CutterCompCls::CornerTurn() const noexcept
{
    return NormaliseTurn (slots[2].startAngle - slots[1].endAngle);
}

bool CutterCompCls::TangentTowardTool (double turn) const noexcept
{
    const double towardTool = side * turn;
    return towardTool >= 0.0 && towardTool * radius <= tangentOffsetGap;
}

CutterCompCls::Corner CutterCompCls::ClassifyCorner (double turn) const noexcept
{
    // A turn away from the tool keeps its corner arc however small it is.
    if (std::fabs (turn) < straightTurn || TangentTowardTool (turn) || ! slots[1].valid)
        return Corner::straight;
    const double towardTool = side * turn;
    if (towardTool < 0.0 || towardTool > nearReversal)
        return Corner::outside;
    return Corner::inside;
}

bool CutterCompCls::ArcStartsAway() const
{
    // After a short move was removed, move 2's programmed start is not the corner.
    return LengthSquared (GetXY (RecordAt (2).move.start) - slots[1].point) > arcGapSquared;
}

double CutterCompCls::CornerArcSweep (double turn, bool alwaysLongWay) const noexcept
{
    if (alwaysLongWay || side * turn > nearReversal)
        return turn < 0.0 ? turn + twoPi : turn - twoPi;
    return turn;
}

//==============================================================================
void CutterCompCls::JoinCorner()
{
    jassert (slots[1].recordIndex == 0);
    const bool firstIsArc = IsArcMove (1);
    const bool secondIsArc = IsArcMove (2);

    if (firstIsArc && secondIsArc)
        JoinArcArc();
    else if (firstIsArc)
        JoinArcLine();
    else if (secondIsArc)
        JoinLineArc();
    else
        JoinLineLine();

    ReleaseWhileBefore (2);
}

void CutterCompCls::JoinLineLine()
{
    MotionCmd::Data& q = RecordAt (1);
    MotionCmd::Data& n = RecordAt (2);
    const XY p1 = slots[1].point;
    const XY o1 = slots[1].offset;
    const XY o2 = slots[2].offset;
    const double turn = CornerTurn();

    switch (ClassifyCorner (turn))
    {
        case Corner::straight:
            SetXY (q.move.end, p1 + o1);
            // A corner given up: move 2 starts at its own offset start and the
            // release bridges the gap with a straight move.
            SetXY (n.move.start, slots[1].valid ? p1 + o1 : GetXY (n.move.start) + o2);
            break;

        case Corner::outside:
            SetXY (q.move.end, p1 + o1);
            SetXY (n.move.start, p1 + o2);
            InsertCornerArc (p1 + o1, p1 + o2, AngleOf (o1), AngleOf (o2), CornerArcSweep (turn, false));
            break;

        case Corner::inside:
        {
            XY crossing;
            double s = 0.0, t = 0.0;
            if (! IntersectLineLine (1, crossing, s, t))
                crossing = p1 + o1;
            SetXY (q.move.end, crossing);
            SetXY (n.move.start, crossing);
            break;
        }
    }
}

void CutterCompCls::JoinLineArc()
{
    MotionCmd::Data& q = RecordAt (1);
    MotionCmd::Data& n = RecordAt (2);
    const XY p1 = slots[1].point;
    const XY o1 = slots[1].offset;
    const double turn = CornerTurn();
    const Corner corner = ClassifyCorner (turn);
    const XY arcOffsetStart = (InsideSign (2) * radius) * UnitAt (slots[2].arcStart);
    const bool gap = ArcStartsAway();

    if (corner == Corner::straight)
    {
        SetXY (q.move.end, p1 + o1);
        SetXY (n.move.start, slots[1].valid ? p1 + o1 : GetXY (n.move.start) + arcOffsetStart);
        return;
    }

    if (corner == Corner::outside && ! gap)
    {
        const double sweep = CornerArcSweep (turn, false);
        const double startAngle = AngleOf (o1);
        const XY to = p1 + arcOffsetStart;
        SetXY (q.move.end, p1 + o1);
        SetXY (n.move.start, to);
        InsertCornerArc (p1 + o1, to, startAngle, NormaliseStrict (startAngle + sweep), sweep);
        return;
    }

    // The line is cut or extended to where its offset meets the offset arc,
    // and the arc starts there.
    double t = 0.0;
    if (! IntersectLineArc (1, 2, t))
        t = 0.0;
    const XY p = p1 + o1 + t * slots[1].dir;
    const double a = AngleOf (p - slots[2].centre);

    SetXY (q.move.end, p);
    SetXY (n.move.start, p);
    n.move.arcSweep -= NormaliseTurn (a - n.move.arcStartAngle);
    n.move.arcStartAngle = a;
    slots[2].arcStart = slots[2].trimStart = a;
    slots[2].sweep = slots[2].trimSweep = n.move.arcSweep;
}

void CutterCompCls::JoinArcLine()
{
    MotionCmd::Data& q = RecordAt (1);
    MotionCmd::Data& n = RecordAt (2);
    const XY p1 = slots[1].point;
    const XY o2 = slots[2].offset;
    const double f = InsideSign (1);
    const double turn = CornerTurn();
    const XY arcOffsetEnd = p1 + (f * radius) * UnitAt (slots[1].arcEnd);

    q.move.arcRadius += f * radius;

    switch (ClassifyCorner (turn))
    {
        case Corner::straight:
            SetXY (q.move.end, arcOffsetEnd);
            SetXY (n.move.start, slots[1].valid ? arcOffsetEnd : GetXY (n.move.start) + o2);
            break;

        case Corner::outside:
        {
            const double sweep = CornerArcSweep (turn, false);
            const double endAngle = AngleOf (o2);
            SetXY (q.move.end, arcOffsetEnd);
            SetXY (n.move.start, p1 + o2);
            InsertCornerArc (arcOffsetEnd, p1 + o2, NormaliseStrict (endAngle - sweep), endAngle, sweep);
            break;
        }

        case Corner::inside:
        {
            // t is measured back from the line's offset end.
            double t = 0.0;
            if (! IntersectLineArc (2, 1, t))
                t = 0.0;
            const XY p = slots[2].point + o2 + t * slots[2].dir;
            const double a = AngleOf (p - slots[1].centre);
            SetXY (q.move.end, p);
            SetXY (n.move.start, p);
            q.move.arcSweep -= NormaliseTurn (q.move.arcEndAngle - a);
            q.move.arcEndAngle = a;
            break;
        }
    }

    FinishArcMove1();
}

void CutterCompCls::JoinArcArc()
{
    MotionCmd::Data& q = RecordAt (1);
    MotionCmd::Data& n = RecordAt (2);
    const XY p1 = slots[1].point;
    const double f = InsideSign (1);
    const double turn = CornerTurn();
    const Corner corner = ClassifyCorner (turn);
    const XY arcOffsetEnd = p1 + (f * radius) * UnitAt (slots[1].arcEnd);
    const XY nextOffsetStart = (InsideSign (2) * radius) * UnitAt (slots[2].arcStart);
    const bool gap = ArcStartsAway();

    q.move.arcRadius += f * radius;

    const auto cornerArc = [&] (bool longWay)
    {
        const double sweep = CornerArcSweep (turn, longWay);
        const double endAngle = AngleOf (slots[2].offset);
        SetXY (q.move.end, arcOffsetEnd);
        SetXY (n.move.start, p1 + nextOffsetStart);
        InsertCornerArc (arcOffsetEnd, p1 + nextOffsetStart, NormaliseStrict (endAngle - sweep), endAngle, sweep);
    };

    double a1 = 0.0, a2 = 0.0;
    if (corner == Corner::straight)
    {
        SetXY (q.move.end, arcOffsetEnd);
        SetXY (n.move.start, slots[1].valid ? arcOffsetEnd : GetXY (n.move.start) + nextOffsetStart);
    }
    else if (corner == Corner::outside && ! gap)
    {
        cornerArc (false);
    }
    else if (IntersectArcArc (1, a1, a2))
    {
        const XY p = slots[1].centre + (slots[1].slotRadius + f * radius) * UnitAt (a1);
        SetXY (q.move.end, p);
        SetXY (n.move.start, p);
        q.move.arcSweep -= NormaliseTurn (q.move.arcEndAngle - a1);
        q.move.arcEndAngle = a1;
        n.move.arcSweep -= NormaliseTurn (a2 - n.move.arcStartAngle);
        n.move.arcStartAngle = a2;
        slots[2].arcStart = slots[2].trimStart = a2;
        slots[2].sweep = slots[2].trimSweep = n.move.arcSweep;
    }
    else
    {
        cornerArc (true);  // the offset circles do not meet
    }

    FinishArcMove1();
}

//==============================================================================
void CutterCompCls::InsertCornerArc (XY from, XY to, double startAngle, double endAngle, double sweep)
{
    const MotionCmd::Data& q = RecordAt (1);

    auto arc = std::make_unique<MotionCmd::Data>();
    arc->type = MotionCmd::typeMoveArc;
    arc->line = q.line;
    arc->stopHere = q.stopHere;
    MotionCmd::MovePayload& m = arc->move;
    m.segment = q.move.segment;
    m.feed = q.move.feed;
    m.feedMode = q.move.feedMode;
    m.feedF = q.move.feedF;
    m.spindleForFeed = q.move.spindleForFeed;
    m.probeKind = q.move.probeKind;
    m.moveKind = q.move.moveKind;
    for (int i = 0; i < 9; ++i)
        m.axisFlags[i] = q.move.axisFlags[i];
    m.axisFlags[0] = 1;
    m.axisFlags[1] = 1;

    m.start = q.move.end;
    m.end = q.move.end;
    SetXY (m.start, from);
    SetXY (m.end, to);

    // Centred on the programmed corner, in the XY plane at the corner's height.
    m.arcCenter[0] = slots[1].point.x;
    m.arcCenter[1] = slots[1].point.y;
    m.arcCenter[2] = q.move.end[2];
    m.arcRadius = radius;
    m.arcPlane = MotionCmd::arcPlaneXY;
    m.arcNormal[2] = 1.0;
    m.arcSweep = sweep;
    m.arcStartAngle = startAngle;
    m.arcEndAngle = endAngle;

    if (! MotionCmd::Data::CheckArcRadii (*arc))
        arc->type = MotionCmd::typeMoveLine;

    const int after = slots[1].recordIndex + 1;
    buffer.insert (buffer.begin() + after, std::move (arc));
    slots[2].recordIndex += 1;
    slots[3].recordIndex += 1;
}

void CutterCompCls::FinishArcMove1()
{
    MotionCmd::Data& q = RecordAt (1);
    SetXY (q.move.start, slots[1].centre + q.move.arcRadius * UnitAt (slots[1].arcStart));

    // The offset arc shrank to a point: it is left out.
    if (q.move.arcRadius < vanishedRadius && DropMove (slots[1].recordIndex))
        slots[1].recordIndex -= 1;
}

} // namespace Interpreter
