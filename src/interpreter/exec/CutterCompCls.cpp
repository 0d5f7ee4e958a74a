#include "interpreter/exec/CutterCompCls.h"

#include "interpreter/exec/CutterCompMath.h"

#include <juce_core/juce_core.h>

#include <cmath>
#include <utility>

/*  Record flow of the cutter compensation.

    The look-ahead works on a window of three moves. A move arrives, takes the
    next free slot and has its geometry computed; the corner between the two
    newest moves is checked for a gouge; and when three moves are known the
    corner between the oldest two is joined, the oldest move is finished and
    released, and the window slides by one. The first three moves after Start
    are gathered before anything is released: the first one is the entry move
    (lead-in), which runs from the start point to the offset start of the first
    compensated move. Stop finishes the newest move as the lead-out.
*/

namespace Interpreter
{

using namespace CutterCompMath;

namespace
{
    constexpr double minimumDiameter = 1e-7;    // mm; below this Start refuses
    constexpr double noMoveDistance = 1e-6;     // mm; moves shorter than this take no slot
    constexpr double snapDistance = 0.01;       // mm; larger gaps get a connecting line
    constexpr double noDirection = 1e-6;        // squared length of a direction that counts as none
    constexpr double collinearTurn = 1e-5;      // radians
    /** A lead-in or lead-out corner whose offset lines cross farther than this
        many tool radii from the offset end point (a turn beyond about 127
        degrees) ends at that offset end point instead. */
    constexpr double cornerReachRadii = 2.0;

    bool IsMoveType (int32_t type) noexcept
    {
        return type == MotionCmd::typeMoveTraverse || type == MotionCmd::typeMoveLine || type == MotionCmd::typeMoveArc;
    }

    /** Header fields that a record made here takes over from its neighbour. */
    void CopyHeader (const MotionCmd::Data& from, MotionCmd::Data& to) noexcept
    {
        to.line = from.line;
        to.stopHere = from.stopHere;
        to.move.segment = from.move.segment;
        to.move.feed = from.move.feed;
        to.move.feedMode = from.move.feedMode;
        to.move.feedF = from.move.feedF;
        to.move.spindleForFeed = from.move.spindleForFeed;
        to.move.probeKind = from.move.probeKind;
        to.move.moveKind = from.move.moveKind;
        for (int i = 0; i < 9; ++i)
            to.move.axisFlags[i] = from.move.axisFlags[i];
        to.move.axisFlags[0] = 1;
        to.move.axisFlags[1] = 1;
    }
}

CutterCompCls::CutterCompCls()
{
    ClearState();
}

CutterCompCls::~CutterCompCls() = default;

void CutterCompCls::ClearState() noexcept
{
    active = false;
    engaged = false;
    filled = 0;
    insertedCount = 0;
    side = 0;
    waitCount = 0;
    radius = 0.0;
    lastOut = {};
    progEnd = {};
    lastDir = {};
    for (Slot& s : slots)
        s = Slot();
}

void CutterCompCls::Reset()
{
    buffer.clear();
    removedLines.clear();
    ClearState();
}

std::vector<int32_t> CutterCompCls::TakeRemovedLines()
{
    std::vector<int32_t> lines;
    lines.swap (removedLines);
    return lines;
}

//==============================================================================
int32_t CutterCompCls::Start (double x, double y, int32_t newSide, double diameterMm, double, int32_t)
{
    if (active)
        return 0;

    // Only the compensation state starts afresh: records already finished (a
    // spindle or coolant command of the same block, say) stay in the output.
    jassert (buffer.empty());
    const XY point { x, y };
    buffer.clear();
    ClearState();

    for (Slot& s : slots)
        s.point = point;
    lastOut = point;
    progEnd = point;

    jassert (newSide == 1 || newSide == -1);
    side = newSide < 0 ? -1 : 1;

    if (! (std::fabs (diameterMm) >= minimumDiameter))
        return 0;

    radius = 0.5 * std::fabs (diameterMm);
    filled = 1;
    active = true;
    return 1;
}

//==============================================================================
void CutterCompCls::AddRecord (RecordPtr record, RecordQueue& out)
{
    jassert (record != nullptr);
    if (record == nullptr)
        return;

    if (! active)
    {
        out.push_back (std::move (record));
        return;
    }

    const OutputBinding binding (*this, out);

    buffer.push_back (std::move (record));
    MotionCmd::Data& last = *buffer.back();

    if (! IsMoveType (last.type))
    {
        // Before the first move nothing is held back; later a record waits
        // with the moves around it so that the order is kept.
        if (filled > 1)
            return;
        out.push_back (std::move (buffer.back()));
        buffer.pop_back();
        return;
    }

    const int n = filled;
    jassert (n >= 1 && n <= 3);

    // A full circle cut on its inside by a tool wider than the circle has no
    // offset path at all; only what it does to Z and the other axes is kept.
    if (last.type == MotionCmd::typeMoveArc && side * last.move.arcSweep > 0.0 && last.move.arcRadius < radius
        && Distance (GetXY (last.move.start), GetXY (last.move.end)) < noMoveDistance)
        MakeStatic (last);

    const XY end = GetXY (last.move.end);

    if (! TakesWindowSlot (last, slots[n - 1].point, end) && (engaged || n == 3))
        return;  // no XY motion: it waits in the buffer without a slot

    SetXY (last.move.start, progEnd);
    progEnd = end;
    slots[n].point = end;
    slots[n].recordIndex = (int32_t) buffer.size() - 1;
    slots[n].recordType = last.type;

    TakeMove (n);
}

bool CutterCompCls::TakesWindowSlot (const MotionCmd::Data& record, XY from, XY to) const noexcept
{
    if (Distance (from, to) >= noMoveDistance)
        return true;
    // A full circle ends where it starts but still moves the tool.
    return record.type == MotionCmd::typeMoveArc
        && std::fabs (record.move.arcSweep) * std::fabs (record.move.arcRadius) >= noMoveDistance;
}

void CutterCompCls::TakeMove (int n)
{
    switch (n)
    {
        case 1:
            if (! engaged)
            {
                ++waitCount;
                filled = 2;
                return;
            }
            CalcSlot (1);
            break;

        case 2:
            // The entry move's geometry is needed by the lead-in and by a Stop
            // after two moves; it is computed once its successor is known.
            if (! engaged)
                CalcSlot (1);
            CalcSlot (2);
            if (engaged)
                CheckCorner (1);
            break;

        case 3:
            CalcSlot (3);
            CheckCorner (2);
            if (! engaged)
            {
                Engage();
                filled += 1;
                waitCount = 1;
                return;
            }
            break;

        default:
            jassertfalse;
            ++waitCount;
            ++filled;
            return;
    }

    const int m = filled;
    if (m == 3 || (m == 2 && waitCount > 10))
    {
        // The forced case bounds the delay when the corner check keeps
        // removing the newest move and the window cannot fill.
        ProcessPendingCorner();
        return;
    }

    ++waitCount;
    filled = m + 1;
}

void CutterCompCls::ProcessPendingCorner()
{
    JoinCorner();
    ShiftWindow();
    waitCount = 0;
}

void CutterCompCls::ShiftWindow() noexcept
{
    // Slot 3 keeps its values; the next move overwrites what it needs.
    slots[0] = slots[1];
    slots[1] = slots[2];
    slots[2] = slots[3];
}

//==============================================================================
void CutterCompCls::Engage()
{
    if (IsArcMove (1))
    {
        // An arc as the entry move is compensated like any other arc: it is
        // finished at its corner with the next move, and the connecting line
        // of the release carries the tool from the start point onto it. The
        // corner has not been through the inside-corner check.
        if (LengthSquared (slots[1].dir) >= noDirection)
            lastDir = slots[1].dir;
        GuardFirstCorner();
        JoinCorner();
    }
    else
    {
        const XY e = LeadInPoint();
        SetXY (RecordAt (1).move.end, e);
        SetXY (RecordAt (2).move.start, e);
        ReleaseWhileBefore (2);
    }

    ShiftWindow();
    filled -= 1;
    engaged = true;
    waitCount = 0;
}

void CutterCompCls::GuardFirstCorner()
{
    // The corner between window moves 1 and 2 is tested as the inside-corner
    // check tests one, but nothing is removed: when the offset paths do not
    // cross within both moves, the corner is joined straight.
    bool gap = false;
    if (CornerNeedsCheck (1, gap) && TestCorner (1, gap) != CheckResult::accepted)
        slots[1].valid = false;
}

CutterCompCls::XY CutterCompCls::LeadInPoint()
{
    const Slot& a = slots[1];
    const Slot& b = slots[2];
    const XY fallback = a.point + b.offset;

    if (LengthSquared (a.dir) < noDirection)
        return fallback;

    lastDir = b.dir;

    // An arc's offset start is where the cut begins; the offset lines below
    // describe only straight moves.
    if (IsArcMove (2))
        return fallback;

    const double turn = NormaliseTurn (b.startAngle - a.startAngle);
    if (std::fabs (turn) < collinearTurn)
        return a.point + a.offset;
    if (std::fabs (std::fabs (turn) - pi) < collinearTurn)
        return fallback;

    XY crossing;
    double s = 0.0, t = 0.0;
    if (! IntersectLineLine (1, crossing, s, t))
        return fallback;

    // The entry ends where its offset line meets that of the first cut, unless
    // that lies far away (a sharp turn) or past the end of the first cut.
    if (Distance (crossing, fallback) > cornerReachRadii * radius || t > 0.0)
        return fallback;
    return crossing;
}

//==============================================================================
int32_t CutterCompCls::Stop (RecordQueue& out)
{
    if (active)
    {
        const OutputBinding binding (*this, out);
        if (filled == 3)
        {
            // Two moves after Start: their corner was never checked.
            if (! engaged)
                GuardFirstCorner();
            JoinCorner();
            FinishLastMove (2);
        }
        else if (filled == 2)
        {
            // A lone arc after Start has no computed slot yet; it is offset like
            // any arc, and the release connects the start point to it. A lone
            // line stays as programmed.
            if (! engaged && IsArcMove (1))
                CalcSlot (1);
            FinishLastMove (1);
        }

        while (! buffer.empty())
            ReleaseFirst();   // the binding above guarantees progress
    }

    active = false;
    engaged = false;
    filled = 0;
    return (int32_t) out.size();
}

void CutterCompCls::FinishLastMove (int k)
{
    MotionCmd::Data& r = RecordAt (k);
    const Slot& s = slots[k];

    if (r.type == MotionCmd::typeMoveArc)
    {
        const double sign = InsideSign (k);
        r.move.arcRadius += sign * radius;
        SetXY (r.move.end, s.point + (sign * radius) * UnitAt (s.arcEnd));
        SetXY (r.move.start, s.centre + r.move.arcRadius * UnitAt (s.arcStart));
        if (r.move.arcRadius < noMoveDistance)
            DropMove (s.recordIndex);   // the offset arc shrank to a point
        return;
    }

    SetXY (r.move.end, LeadOutPoint (k));
}

CutterCompCls::XY CutterCompCls::LeadOutPoint (int k) const
{
    const Slot& s = slots[k];
    const XY own = s.point + s.offset;
    if (LengthSquared (lastDir) < noDirection)
        return own;

    // The last line ends as if a move in the first compensated direction
    // followed from its own end point, so that a closed contour ends at the
    // corner it makes with its first cut.
    const XY nextOffset = OffsetOf (lastDir);
    const double c = NormaliseTurn (AngleOf (lastDir) - s.startAngle);
    if (std::fabs (c) < collinearTurn || std::fabs (std::fabs (c) - pi) < collinearTurn)
        return own;

    XY crossing;
    double p = 0.0, q = 0.0;
    if (! SolveOffsetLines (own, s.dir, s.point + nextOffset, lastDir, crossing, p, q))
        return own;

    // Not beyond the move's start (the tool would run backwards) and not far
    // past its end.
    if (p < -s.lineLength || std::fabs (p) > cornerReachRadii * radius)
        return own;
    return crossing;
}

//==============================================================================
void CutterCompCls::ReleaseWhileBefore (int k)
{
    while (slots[k].recordIndex > 0 && ! buffer.empty() && output != nullptr)
        ReleaseFirst();
}

void CutterCompCls::ReleaseFirst()
{
    jassert (! buffer.empty() && output != nullptr);
    if (buffer.empty() || output == nullptr)
        return;

    MotionCmd::Data& q = *buffer.front();

    if (IsMoveType (q.type))
    {
        const XY start = GetXY (q.move.start);
        const XY end = GetXY (q.move.end);

        if (q.type != MotionCmd::typeMoveArc && Distance (start, end) < noMoveDistance)
        {
            // A move without XY motion (a plunge, a step in Z) happens where
            // the tool is on the offset path, not at the programmed point.
            SetXY (q.move.start, lastOut);
            SetXY (q.move.end, lastOut);
        }
        else
        {
            if (Distance (lastOut, start) > snapDistance)
                InsertConnectingLine (q);
            else
                SetXY (q.move.start, lastOut);
            lastOut = GetXY (q.move.end);
        }
    }

    for (Slot& s : slots)
        s.recordIndex -= 1;

    output->push_back (std::move (buffer.front()));
    buffer.pop_front();
}

void CutterCompCls::InsertConnectingLine (const MotionCmd::Data& next)
{
    auto line = std::make_unique<MotionCmd::Data>();
    line->type = MotionCmd::typeMoveLine;
    CopyHeader (next, *line);
    line->move.start = next.move.start;
    line->move.end = next.move.start;
    SetXY (line->move.start, lastOut);

    output->push_back (std::move (line));
    ++insertedCount;
}

//==============================================================================
MotionCmd::Data& CutterCompCls::RecordAt (int k)
{
    const int index = slots[k].recordIndex;
    jassert (index >= 0 && index < (int) buffer.size());
    return *buffer.at ((size_t) index);
}

const MotionCmd::Data& CutterCompCls::RecordAt (int k) const
{
    const int index = slots[k].recordIndex;
    jassert (index >= 0 && index < (int) buffer.size());
    return *buffer.at ((size_t) index);
}

bool CutterCompCls::DropMove (int bufferIndex)
{
    jassert (bufferIndex >= 0 && bufferIndex < (int) buffer.size());
    if (bufferIndex < 0 || bufferIndex >= (int) buffer.size())
        return false;

    MotionCmd::Data& r = *buffer[(size_t) bufferIndex];
    bool otherAxesMove = false;
    for (int i = 2; i < 9; ++i)
        otherAxesMove = otherAxesMove || std::fabs (r.move.end[i] - r.move.start[i]) > 1e-9;

    if (otherAxesMove)
    {
        // What the move does to Z and the other axes is kept.
        MakeStatic (r);
        return false;
    }

    buffer.erase (buffer.begin() + bufferIndex);
    for (Slot& s : slots)
        if (s.recordIndex > bufferIndex)
            s.recordIndex -= 1;
    return true;
}

void CutterCompCls::MakeStatic (MotionCmd::Data& r) noexcept
{
    // A straight move without XY motion, which the release places where the
    // tool is on the offset path.
    r.type = MotionCmd::typeMoveLine;
    SetXY (r.move.end, GetXY (r.move.start));
    r.move.axisFlags[0] = 0;
    r.move.axisFlags[1] = 0;
    ClearArcFields (r);
}

void CutterCompCls::ClearArcFields (MotionCmd::Data& r) noexcept
{
    r.move.arcPlane = 0;
    r.move.arcRadius = 0.0;
    r.move.arcSweep = 0.0;
    r.move.arcStartAngle = 0.0;
    r.move.arcEndAngle = 0.0;
    for (int i = 0; i < 3; ++i)
    {
        r.move.arcAxial[i] = 0.0;
        r.move.arcCenter[i] = 0.0;
        r.move.arcNormal[i] = 0.0;
    }
}

bool CutterCompCls::IsArcMove (int k) const
{
    return RecordAt (k).type == MotionCmd::typeMoveArc;
}

} // namespace Interpreter
