#include "interpreter/exec/CutterCompCls.h"

#include "interpreter/exec/CutterCompMath.h"

#include <juce_core/juce_core.h>

#include <cmath>

/*  The inside-corner check: a gouge guard run each time a move has just joined
    the window.

    At an inside corner the offset paths of the two moves cross before their
    ends. When the crossing lies within both offset paths, the check records how
    much of the later move is left after it. When it does not, one of the moves
    is too short for the tool: its offset path would vanish or run backwards.
    The shorter of the two is then dropped from the program when it is shorter
    than the tool diameter (and the corner before it is checked again), or else
    the corner is given up and later joined by a straight connecting move.
    A joint that is tangent up to the program's rounding is no inside corner
    and is not checked: there the offset paths neither vanish nor run back.
*/

namespace Interpreter
{

using namespace CutterCompMath;

namespace
{
    constexpr double insideTurn = 1e-5;     // radians
    constexpr double arcGapSquared = 0.01;  // mm^2
    constexpr double fullCircleChord = 1e-6; // mm
}

void CutterCompCls::CheckCorner (int k)
{
    if (k <= 0 || (k == 1 && ! engaged))
        return;
    jassert (k <= 2);

    bool gap = false;
    if (CornerNeedsCheck (k, gap))
    {
        switch (TestCorner (k, gap))
        {
            case CheckResult::accepted:
                break;
            case CheckResult::givenUp:
                slots[k].valid = false;
                break;
            case CheckResult::failed:
                RemoveOrGiveUp (k);
                break;
        }
    }

    ReleaseWhileBefore (1);
}

bool CutterCompCls::CornerNeedsCheck (int k, bool& gap) const
{
    const double turn = NormaliseTurn (slots[k + 1].startAngle - slots[k].endAngle);
    const double towardTool = side * turn;
    const bool inside = towardTool > insideTurn && ! TangentTowardTool (turn) && towardTool < nearReversal;

    // An arc that does not begin at the corner (after a removal) is checked
    // whichever way the path turns.
    gap = IsArcMove (k + 1)
       && LengthSquared (GetXY (RecordAt (k + 1).move.start) - slots[k].point) > arcGapSquared;
    return inside || gap;
}

CutterCompCls::CheckResult CutterCompCls::TestCorner (int k, bool gap)
{
    Slot& a = slots[k];
    Slot& b = slots[k + 1];
    const bool firstIsArc = IsArcMove (k);
    const bool secondIsArc = IsArcMove (k + 1);

    const auto onSegment = [] (double t, double length) { return t >= -length && t <= 0.0; };

    if (! firstIsArc && ! secondIsArc)
    {
        XY crossing;
        double s = 0.0, t = 0.0;
        if (! IntersectLineLine (k, crossing, s, t))
            return CheckResult::failed;
        if (! onSegment (s, a.lineLength) || ! onSegment (t, b.lineLength))
            return CheckResult::failed;
        b.lineLength = -t;
        return CheckResult::accepted;
    }

    if (! firstIsArc)
    {
        double t = 0.0;
        if (! IntersectLineArc (k, k + 1, t))
            return CheckResult::givenUp;
        const double theta = AngleOf (a.point + a.offset + t * a.dir - b.centre);
        if (! onSegment (t, a.lineLength) || ! InTrimmedRange (k + 1, theta, true))
            return CheckResult::failed;
        b.trimSweep -= NormaliseTurn (theta - b.arcStart);
        b.trimStart = theta;
        return CheckResult::accepted;
    }

    if (! secondIsArc)
    {
        double t = 0.0;
        if (! IntersectLineArc (k + 1, k, t))
            return CheckResult::failed;
        const double theta = AngleOf (b.point + b.offset + t * b.dir - a.centre);
        if (! onSegment (t, b.lineLength) || ! InTrimmedRange (k, theta, false))
            return CheckResult::failed;
        b.lineLength = -t;
        return CheckResult::accepted;
    }

    double thetaK = 0.0, thetaNext = 0.0;
    if (! IntersectArcArc (k, thetaK, thetaNext))
        return gap ? CheckResult::givenUp : CheckResult::failed;
    if (! InTrimmedRange (k, thetaK, false) || ! InTrimmedRange (k + 1, thetaNext, true))
        return CheckResult::failed;
    b.trimSweep -= NormaliseTurn (thetaNext - b.arcStart);
    b.trimStart = thetaNext;
    return CheckResult::accepted;
}

void CutterCompCls::RemoveOrGiveUp (int k)
{
    const double lenK = ProgrammedLength (k);
    const double lenNext = ProgrammedLength (k + 1);
    const double diameter = 2.0 * radius;

    // Move 1 is never removed: at k = 1 only the later move can go.
    if (lenK < lenNext && k != 1)
    {
        if (lenK < diameter)
        {
            RemoveSlot (k);
            CalcSlot (k);       // the move that took its place now starts at point[k - 1]
            CheckCorner (k - 1);
        }
        else
        {
            slots[k].valid = false;
        }
        return;
    }

    if (lenNext < diameter)
        RemoveSlot (k + 1);
    else
        slots[k].valid = false;
}

double CutterCompCls::ProgrammedLength (int k) const
{
    const double chord = Distance (slots[k].point, slots[k - 1].point);
    if (chord >= fullCircleChord || ! IsArcMove (k))
        return chord;

    // A full circle has no chord; its path length says how much there is to cut.
    const MotionCmd::Data& r = RecordAt (k);
    return std::fabs (r.move.arcSweep) * std::fabs (r.move.arcRadius);
}

void CutterCompCls::RemoveSlot (int k)
{
    jassert (k >= 1 && k <= filled);
    removedLines.push_back (RecordAt (k).line);
    DropMove (slots[k].recordIndex);   // indices after it follow when it is erased

    if (k < filled)
    {
        // The next move takes the removed one's place; its arc fields are
        // recomputed by the caller.
        Slot& to = slots[k];
        const Slot& from = slots[k + 1];
        to.recordIndex = from.recordIndex;
        to.recordType = from.recordType;
        to.point = from.point;
        to.dir = from.dir;
        to.offset = from.offset;
        to.startAngle = from.startAngle;
        to.endAngle = from.endAngle;
        to.lineLength = from.lineLength;
        to.valid = from.valid;
    }

    filled -= 1;
}

} // namespace Interpreter
