// The move handlers (straight, probe, arc and spindle-synchronised moves), the
// completion of move records, their hand-off, the preview drawing and the run
// statistics, and the block word operations.

#include "interpreter/source/LineParseCls.h"

#include "globals/SettingsStruct.h"
#include "interpreter/exec/InterpreterCmdCls.h"
#include "interpreter/exec/InterpreterPosCls.h"
#include "interpreter/exec/MoveGeometryCls.h"
#include "interpreter/source/LineParseFormat.h"
#include "interpreter/state/MachineStateProviderCls.h"
#include "interpreter/state/ModalStateCls.h"
#include "interpreter/state/PlaneRotation.h"
#include "core/ArcStepper.h"
#include "core/NumberUtils.h"
#include "motion/MotionCmd.h"

#include <algorithm>
#include <cmath>

namespace Interpreter
{

namespace
{
    constexpr double pi = 3.141592653589793;
    constexpr double twoPi = 2.0 * pi;
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();

    // Works on three consecutive axis entries. The callers pass 0, 3 or 6, which selects X/Y/Z,
    // A/B/C or U/V/W.
    double groupLength (const AxisArray& d, int first)
    {
        return std::sqrt (d[first] * d[first] + d[first + 1] * d[first + 1] + d[first + 2] * d[first + 2]);
    }

    // A group that does not move gets a zero vector instead of a division by zero. Just the three
    // entries of the group are written, so one array can be filled group by group.
    void unitGroup (const AxisArray& d, int first, double length, AxisArray& out)
    {
        for (int k = 0; k < 3; ++k)
            out[first + k] = length > 0.0 ? d[first + k] / length : 0.0;
    }

    /** A vector as text for the radius message: each finite component with its letter. */
    std::string vectorText (const VECTOR& v)
    {
        std::string text;
        const double c[3] = { v.x, v.y, v.z };
        const char* letters[3] = { "X", "Y", "Z" };
        for (int i = 0; i < 3; ++i)
        {
            // Undefined components are held as non-finite values and are left out. With Z
            // undefined the text is "X1 Y2 " and keeps the blank written after Y.
            if (! std::isfinite (c[i]))
                continue;
            text += letters[i] + Corvantix::FormatDouble (c[i], 6, true);
            if (i < 2)
                text += " ";
        }
        return text;
    }
}

//==============================================================================
// Block word operations.

POSITION LineParseCls::GetAxisWords (double d) const
{
    // A word missing from the block yields d, so the caller decides whether a missing axis reads
    // as zero, as undefined or as some other value. The order is that of the axis arrays used in
    // the move records.
    return POSITION (wordOr (wX, d), wordOr (wY, d), wordOr (wZ, d), wordOr (wA, d), wordOr (wB, d), wordOr (wC, d),
                     wordOr (wU, d), wordOr (wV, d), wordOr (wW, d));
}

VECTOR LineParseCls::GetXYZWords (double d) const { return VECTOR (wordOr (wX, d), wordOr (wY, d), wordOr (wZ, d)); }
VECTOR LineParseCls::GetUVWWords (double d) const { return VECTOR (wordOr (wU, d), wordOr (wV, d), wordOr (wW, d)); }
VECTOR LineParseCls::GetIJKWords (double d) const { return VECTOR (wordOr (wI, d), wordOr (wJ, d), wordOr (wK, d)); }

// Looks at the nine linear and rotary axes alone. Polar words and I, J, K do not count as axis
// words here.
bool LineParseCls::HasAxisWord() const
{
    for (Word w : { wX, wY, wZ, wA, wB, wC, wU, wV, wW })
        if (Blk.Words[w].present)
            return true;
    return false;
}

// The letters come out in a fixed order, not in the order they were written, with M first and N
// last. A block N10 G1 X5 F100 gives "FXN".
std::string LineParseCls::WordLetters() const
{
    std::string text;
    if (Blk.Has (wM))
        text += 'M';
    const std::pair<Word, char> order[] = {
        { wF, 'F' }, { wS, 'S' }, { wT, 'T' }, { wX, 'X' }, { wY, 'Y' }, { wZ, 'Z' }, { wA, 'A' }, { wB, 'B' },
        { wC, 'C' }, { wU, 'U' }, { wV, 'V' }, { wW, 'W' }, { wI, 'I' }, { wJ, 'J' }, { wK, 'K' }, { wP, 'P' },
        { wQ, 'Q' }, { wR, 'R' }, { wD, 'D' }, { wE, 'E' }, { wH, 'H' }, { wL, 'L' }, { wPolarDist, '@' },
        { wPolarAngle, '^' }
    };
    for (const auto& o : order)
        if (Blk.Words[o.first].present)
            text += o.second;
    if (Blk.NPresent)
        text += 'N';
    return text;
}

//==============================================================================
// Moves.

void LineParseCls::applyTargetConversions (bool machineCoords, const POSITION& in, POSITION& out)
{
    // The order matters, because each stage works on the result of the one before: transformation
    // first, then meta, then warp. The locals a and b carry the intermediate positions, so the
    // input stays as it was.
    POSITION a, b;
    MoveGeometryCls::ApplyTransformation (*State, machineCoords, in, a);
    MoveGeometryCls::ApplyMeta (*State, machineCoords, a, b);
    MoveGeometryCls::ApplyWarp (*State, machineCoords, b, out);
}

// Fills end points, axis flags and feed. The caller must set record.type first, because a traverse
// takes a different branch. Returns non-zero when no usable feed exists, and the caller must then
// not emit the record.
int LineParseCls::SetMove (MotionCmd::Data& record, const POSITION& start, const POSITION& end, int segments)
{
    MotionCmd::MovePayload& m = record.move;
    start.ToAxisArray (m.start);
    end.ToAxisArray (m.end);

    const Word axes[] = { wX, wY, wZ, wA, wB, wC, wU, wV, wW };
    const bool polar = Blk.Has (wPolarDist) || Blk.Has (wPolarAngle);
    // A polar distance or angle determines the first two axes without an X or Y word in the block,
    // so both are flagged as programmed.
    for (int i = 0; i < 9; ++i)
        m.axisFlags[i] = (Blk.Words[axes[i]].present || (i < 2 && polar)) ? 1 : 0;

    if (record.type == MotionCmd::typeMoveTraverse)
    {
        // A traverse ignores the modal feed. The feed is kept twice throughout: feedF as
        // programmed per minute and feed per second, so 3000 becomes 50. CompleteMotionRecord may
        // still swap in the rotary traverse speed once the lengths are known.
        m.feedMode = MotionCmd::feedUnitsPerMinute;
        m.feedF = MySettings.speedTraverse;
        m.feed = m.feedF / 60.0;
        return 0;
    }

    m.feedMode = State->feedMode;
    switch (State->feedMode)
    {
        case feedPerMinuteMode:
            m.feedF = State->feedPerMinute;
            m.feed = m.feedF / 60.0;
            break;

        case feedInverseTimeMode:
            // Inverse time is a number of moves per minute, so a move cut into pieces needs a
            // proportionally larger value for each piece: F2 over 4 segments gives 8, and four
            // pieces of 1/8 minute last the 1/2 minute asked for. The feed itself depends on the
            // path length and is worked out in CompleteMotionRecord.
            m.feedF = segments * State->feedInverseTime;
            // An F that was never given is non-finite or not positive. It has to be stopped here,
            // as it would otherwise turn into a meaningless speed on completion.
            if (! std::isfinite (m.feedF) || m.feedF <= 0.0)
                return handlerFail ("SetMove", "Inverse time move without %s word is not valid", "F");
            break;

        case feedPerRevMode:
        {
            m.feedF = State->feedPerRev;
            MachineStateProviderCls* machine = State->GetMachineStateProvider();
            // Without a machine the programmed speed is stored negated. A negative value tells the
            // test below, and the same test in CompleteMotionRecord, not to replace it with a
            // measured speed. The sign drops out again through fabs.
            double speed = machine == nullptr ? -State->spindleRpm : State->spindleRpm;
            if (speed >= 0.0 && machine != nullptr)
            {
                if (MySettings.spindleSync == 1)
                    speed = machine->GetCtrlSpindleIdxRpm();
                else if (MySettings.spindleSync == 2)
                    speed = machine->GetSpindleEnc();
            }
            m.spindleForFeed = speed;
            m.feed = std::fabs (speed) * m.feedF / 60.0;
            // Without spindle synchronisation the feed becomes a plain feed per minute at once:
            // 600 rpm at 0.2 per revolution gives feedF 120 and feed 2.
            if (MySettings.spindleSync == 0)
            {
                m.feedMode = MotionCmd::feedUnitsPerMinute;
                m.feedF = std::fabs (speed) * State->feedPerRev;
            }
            break;
        }

        default:
            break;
    }
    return 0;
}

// Emits one record from the current machine position to the corrected target. It also serves as
// the building block for arcs that have to be split, so it must leave State ready for the next
// piece.
int LineParseCls::Cmd_MotionStraight (bool machineCoords, bool traverse, const POSITION& programEnd, const POSITION& machineEnd)
{
    // The warp split of long feed moves comes with the full move handler; here
    // the end point alone takes the corrections.
    POSITION target;
    applyTargetConversions (machineCoords, machineEnd, target);

    ++MoveCounter;
    MotionCmd::Data d;
    d.type = traverse ? MotionCmd::typeMoveTraverse : MotionCmd::typeMoveLine;
    d.line = LineIndex;
    d.move.segment = MoveCounter;
    // The start is read from State->machinePos, so this has to happen before the position is
    // advanced below. On failure nothing is emitted and both positions stay where they were.
    if (SetMove (d, State->machinePos, target, 1) != 0)
        return fail ("Cmd_MotionStraight");
    emit (d);

    // The program position keeps the uncorrected end, while the machine position takes the
    // corrected one. The next record starts from machinePos, so its start matches the end of this
    // record exactly.
    State->programPos = programEnd;
    State->machinePos = target;
    return 0;
}

// In a machine run the move is framed by two more records, a probe record before it and a
// synchronize record after it. A preview gets the move alone. State is not advanced, since a
// probing move can end before its target.
int LineParseCls::Cmd_MotionProbe (bool machineCoords, const POSITION&, const POSITION& machineEnd, int probeKind)
{
    if (machineRun())
    {
        MotionCmd::Data p;
        p.type = MotionCmd::typeProbe;
        p.line = LineIndex;
        p.probe.probeKind = probeKind;
        emit (p);
    }

    POSITION target;
    applyTargetConversions (machineCoords, machineEnd, target);

    ++MoveCounter;
    MotionCmd::Data d;
    d.type = MotionCmd::typeMoveLine;
    d.line = LineIndex;
    // A probe move must come to a stop of its own, so it is marked both as a stopping point and as
    // excluded from blending.
    d.stopHere = 1;
    d.move.segment = MoveCounter;
    if (SetMove (d, State->machinePos, target, 1) != 0)
        return fail ("Cmd_MotionProbe");
    // A non-zero kind changes how the record is treated later: DrawCmd shows a short stub or
    // nothing in place of the full path, and CollectProgramStatistics skips records whose kind is
    // above zero.
    d.move.probeKind = probeKind;
    d.noBlend = 1;
    d.move.moveKind = 3;
    emit (d);

    if (machineRun())
    {
        MotionCmd::Data s;
        s.type = MotionCmd::typeSynchronize;
        s.line = LineIndex;
        // The request to resynchronise has to follow the move in the queue, because it concerns
        // the position the move really reached.
        s.synchronize.resync = 1;
        emit (s);
    }
    return 0;
}

// Finds the signed sweep, checks the radii, then takes one of two ways: a chain of straight pieces
// through Cmd_MotionStraight, or one arc record in machine coordinates. A negative turns value
// means a falling angle, zero or positive a rising one. Its size counts turns, with the last,
// possibly partial, one included.
int LineParseCls::Cmd_MotionArc (bool machineCoords, int plane, int turns, const POSITION& start, const POSITION& end,
                                 const VECTOR& centre, const POSITION& programEnd, const POSITION& machineEnd)
{
    static const char* const tag = "Cmd_MotionArc";
    const ModalStateCls& s = *State;

    // Arcs that a transformation, warp, axis swap or unequal scaling would bend
    // travel as straight pieces.
    bool split = false;
    if (! machineCoords)
    {
        split = (s.axisMapEnabled && s.axisMapMode != axisMapNone)
                || (s.transformationEnabled && s.transformation.IsActive())
                || (s.metaEnabled && s.meta.IsActive())
                || (s.warpEnabled && s.warpPoints.HasEnoughPoints());
        if (! split)
        {
            const VECTOR& f = s.scaleFactor;
            auto differ = [] (double a, double b)
            {
                // An unset scale factor counts as 1. X unset and Y 1 are therefore equal, while X
                // 2 and Y unset differ and force a split, because the circle would become an
                // ellipse.
                const double x = std::isfinite (a) ? a : 1.0, y = std::isfinite (b) ? b : 1.0;
                return x != y && std::fabs (x - y) >= 1e-13;
            };
            const bool rotated = IsRotation (s.rotationAngle);
            const bool csRotated = IsRotation (s.coordSystemRotation);
            // The coordinate system rotation turns about Z, so it leaves an XY arc in its plane
            // but would tilt an arc in either of the other planes.
            if (plane == planeXY)
                split = (rotated && ! VECTOR::ZeroForUndefined (s.rotationCentre).IsZero()) || differ (f.x, f.y);
            else if (plane == planeYZ)
                split = rotated || csRotated || differ (f.y, f.z);
            else
                split = rotated || csRotated || differ (f.z, f.x);
        }
    }

    // When the axis map feeds U, V, W into X, Y, Z, the circle is described by the U, V, W part of
    // the end points. The map also forces the split, so these coordinates never reach the single
    // arc record.
    const bool uvw = ! machineCoords && (s.axisMapMode == axisMapCopyUVWToXYZ || s.axisMapMode == axisMapSwap) && s.axisMapEnabled;
    VECTOR sv = uvw ? start.GetUVW() : start.GetXYZ();
    VECTOR ev = uvw ? end.GetUVW() : end.GetXYZ();
    VECTOR cv = centre;
    // Turns the coordinates so that the arc plane lies in x and y and the arc axis in z. The angle
    // and radius code below then needs no case for each plane. The axial and normal vectors are
    // turned back with -plane.
    sv.RotateXYZ (plane);
    ev.RotateXYZ (plane);
    cv.RotateXYZ (plane);

    double L = AngleOfXY (sv.x - cv.x, sv.y - cv.y);
    double M = AngleOfXY (ev.x - cv.x, ev.y - cv.y);
    double extra = 0.0;
    // The end angle is moved in whole turns until it lies strictly beyond the start in the
    // direction of travel. With turns -1, a start at 90 and an end at 180 degrees, M becomes -180
    // and the sweep -270. Equal angles give a full circle, not an empty arc, and the 1e-12 margin
    // keeps rounding from spoiling that.
    if (turns < 0)
    {
        while (L <= M + 1e-12)
            M -= twoPi;
        if (turns < -1)
            extra = (turns + 1) * twoPi;
    }
    else
    {
        // The mirror case for rising angles: from 270 to 0 degrees M becomes 360 and the sweep 90.
        // Turns 0 and 1 give the same result, and turns 3 adds two full circles.
        while (L >= M - 1e-12)
            M += twoPi;
        if (turns >= 2)
            extra = (turns - 1) * twoPi;
    }
    const double sweep = M - L + extra;

    const double rs = std::hypot (sv.x - cv.x, sv.y - cv.y);
    const double re = std::hypot (ev.x - cv.x, ev.y - cv.y);
    if (! std::isfinite (rs) || ! std::isfinite (re) || ! std::isfinite (sweep))
        return handlerFail (tag, "Unexpected");
    const double diff = std::fabs (rs - re);
    // A small mismatch is tolerated in proportion to the arc size, a large one never. Radii 10 and
    // 10.1 differ by 0.1, about 1 percent, and pass. Radii 1 and 1.1 differ by the same 0.1 but by
    // 9 percent, and fail. A difference above 2.83 fails whatever the radius.
    if (diff > 2.8284271247461903 || (diff > 0.028284271247461905 && diff / std::max (rs, re) > 0.028284271247461905))
    {
        const std::string detail = "\n\n    Start:    " + vectorText (sv) + " From Start To Center: " + Corvantix::FormatDouble (rs, 6, false)
                                 + "\n    Center:  " + vectorText (centre)
                                 + "\n    End:      " + vectorText (ev) + " From End To Center: " + Corvantix::FormatDouble (re, 6, false);
        return handlerFail (tag, "Arc radius to end point and arc radius to start point are different %s", detail.c_str());
    }
    if (rs < 1e-4 || re < 1e-4)
        return handlerFail (tag, "Arc with zero radius is invalid");
    // An accepted mismatch is shared between both ends: radii 10 and 10.1 give 10.05.
    const double radius = (rs + re) / 2.0;

    VECTOR axial (0.0, 0.0, ev.z - sv.z);
    VECTOR normal (0.0, 0.0, 1.0);
    axial.RotateXYZ (-plane);
    normal.RotateXYZ (-plane);

    if (split)
    {
        // The sweep produces the motion within the plane, so the linear travel handed to the
        // stepper must not contain it as well. Multiplying by the normal keeps just the rise along
        // the arc axis, while the other six axes travel linearly over the whole arc.
        const POSITION mappedStart = State->MapAxes (start);
        const POSITION mappedEnd = State->MapAxes (end);
        POSITION travel = mappedEnd - mappedStart;
        // X, Y, Z move only along the axis besides the rotation.
        travel.SetXYZ (VECTOR (std::fabs (normal.x) * (mappedEnd[0] - mappedStart[0]),
                               std::fabs (normal.y) * (mappedEnd[1] - mappedStart[1]),
                               std::fabs (normal.z) * (mappedEnd[2] - mappedStart[2])));
        // The chord tolerance follows the purpose of the run: the curve tolerance for the machine,
        // the display resolution for a preview.
        const double tolerance = machineRun() ? MySettings.curveTolerance : MySettings.ui3DResolution;

        ArcStepper stepper;
        const int count = stepper.Init (mappedStart, mappedEnd, centre, sweep, radius, tolerance, travel, normal);
        // Without any steps to take, the arc is replaced by one straight feed move to its end.
        if (count <= 0)
            return Cmd_MotionStraight (machineCoords, false, programEnd, machineEnd) != 0 ? fail (tag) : 0;

        for (;;)
        {
            POSITION point;
            const bool last = stepper.Next (point);
            // The last piece uses the end positions passed in instead of the computed point, so
            // stepping and conversion errors cannot shift the end of the arc.
            const POSITION programPoint = last ? programEnd : State->MapAxes (point);
            const POSITION machinePoint = last ? machineEnd : State->WorkToMachine (programPoint, false, 0.0, false, false);
            // When a piece fails, the pieces before it have already been emitted and State stands
            // at the end of the last good one.
            if (Cmd_MotionStraight (machineCoords, false, programPoint, machinePoint) != 0)
                return 1;
            if (last)
                break;
        }
        return 0;
    }

    double startAngle = L, endAngle = M;
    VECTOR arcCentre = centre;
    if (! machineCoords)
    {
        // The arc keeps its shape: scale and rotate its vectors into machine coordinates.
        const VECTOR f = VECTOR::OneForUndefined (s.scaleFactor);
        axial = VECTOR (axial.x * f.x, axial.y * f.y, axial.z * f.z);
        const VECTOR origin (0.0, 0.0, 0.0);
        RotateInPlane (plane, axial, origin, s.rotationAngle);
        RotateInPlane (plane, normal, origin, s.rotationAngle);
        RotateXY (axial.x, axial.y, s.coordSystemRotation);
        RotateXY (normal.x, normal.y, s.coordSystemRotation);

        // Just the centre is of interest, but the conversion takes a full position, so the start
        // point lends the remaining axes.
        POSITION c = start;
        c.SetXYZ (centre);
        arcCentre = State->WorkToMachine (c, false, 0.0, false, false).GetXYZ();

        // A rotation in the plane shifts both angles by the same amount and leaves the sweep as it
        // is. The coordinate system rotation can be non-zero here only for the XY plane, as the
        // other planes have been split by then.
        const double extraAngle = (IsRotation (s.coordSystemRotation) ? s.coordSystemRotation * degreesToRadians : 0.0)
                                  + (IsRotation (s.rotationAngle) ? s.rotationAngle * degreesToRadians : 0.0);
        startAngle += extraAngle;
        endAngle += extraAngle;
    }

    // None of the three corrections has been applied to this end point, and State is marked to
    // match, so that nothing from an earlier move lingers.
    State->transformationApplied = false;
    State->metaApplied = false;
    State->warpValid = false;
    State->warpZ = 0.0;

    MotionCmd::Data d;
    d.type = MotionCmd::typeMoveArc;
    d.line = LineIndex;
    d.move.segment = MoveCounter;
    if (SetMove (d, State->machinePos, machineEnd, 1) != 0)
        return fail (tag);

    MotionCmd::MovePayload& m = d.move;
    // The plane is stored negated. CompleteMotionRecord and CollectProgramStatistics negate it
    // again before taking the axis indices from it, so all three places must change together.
    m.arcPlane = -plane;
    m.arcRadius = radius;
    m.arcAxial[0] = axial.x; m.arcAxial[1] = axial.y; m.arcAxial[2] = axial.z;
    m.arcCenter[0] = arcCentre.x; m.arcCenter[1] = arcCentre.y; m.arcCenter[2] = arcCentre.z;
    m.arcNormal[0] = normal.x; m.arcNormal[1] = normal.y; m.arcNormal[2] = normal.z;
    // The sweep includes the extra whole turns and the end angle does not. From 0 to 90 degrees
    // with turns 3, the angles are 0 and 90 while the sweep is 810 degrees.
    m.arcSweep = sweep;
    m.arcStartAngle = startAngle;
    m.arcEndAngle = endAngle;
    emit (d);

    State->programPos = programEnd;
    State->machinePos = machineEnd;
    return 0;
}

// Fills the payload itself instead of calling SetMove, because the feed follows from pitch and
// spindle speed and not from the modal feed. For these modes feedF holds the pitch, and completion
// leaves mode and feed untouched.
int LineParseCls::Cmd_MotionSync (bool machineCoords, const POSITION& programEnd, const POSITION& machineEnd,
                                  double pitch, bool rigidTap, double p)
{
    POSITION target;
    applyTargetConversions (machineCoords, machineEnd, target);

    ++MoveCounter;
    MotionCmd::Data d;
    d.type = MotionCmd::typeMoveLine;
    d.line = LineIndex;
    MotionCmd::MovePayload& m = d.move;
    m.segment = MoveCounter;
    State->machinePos.ToAxisArray (m.start);
    target.ToAxisArray (m.end);
    const Word axes[] = { wX, wY, wZ, wA, wB, wC, wU, wV, wW };
    for (int i = 0; i < 9; ++i)
        m.axisFlags[i] = Blk.Words[axes[i]].present ? 1 : 0;
    m.feedF = pitch;
    m.feedMode = rigidTap ? MotionCmd::feedRigidTap : MotionCmd::feedSpindleSync;
    m.spindleForFeed = rigidTap ? p : 0.0;

    // Without a machine provider the speed and so the feed stay zero. Otherwise 600 rpm at a pitch
    // of 1.5 gives 15 units per second.
    double speed = 0.0;
    if (MachineStateProviderCls* machine = State->GetMachineStateProvider())
        speed = MySettings.spindleSync == 1 ? machine->GetCtrlSpindleIdxRpm()
              : MySettings.spindleSync == 2 ? machine->GetSpindleEnc() : machine->GetSpindle();
    m.feed = speed * pitch / 60.0;
    emit (d);

    // A rigid tap goes in and comes back out, so it ends where it began and the positions must not
    // advance.
    if (! rigidTap)
    {
        State->programPos = programEnd;
        State->machinePos = target;
    }
    return 0;
}

//==============================================================================
// Record completion: the derived geometry and final feed the planner needs.
// Running it twice on one record gives the same result.

int LineParseCls::CompleteMotionRecord (MotionCmd::Data* record)
{
    if (record == nullptr || ! record->IsMove())
        return 0;

    MotionCmd::MovePayload& m = record->move;
    for (int i = 0; i < 9; ++i)
        m.delta[i] = m.end[i] - m.start[i];

    double lengths[3] = { groupLength (m.delta, 0), groupLength (m.delta, 3), groupLength (m.delta, 6) };

    if (record->IsArc())
    {
        // Plane index 0 gives axes 0 and 1, index 1 gives 1 and 2, index 2 gives 2 and 0. The
        // three indices add up to 3, so subtracting the first two leaves the arc axis.
        const int p = (-m.arcPlane) % 3;
        const int first = p == 0 ? 0 : p == 1 ? 1 : 2;
        const int second = p == 0 ? 1 : p == 1 ? 2 : 0;
        const int axialAxis = 3 - first - second;
        const double sign = m.arcSweep < 0.0 ? -1.0 : 1.0;
        const double a = m.delta[axialAxis];
        const double absSweep = std::fabs (m.arcSweep);

        // The tangent is the change of position per radian: the radius turned by a right angle in
        // the sweep direction, plus the rise per radian. At (10, 0) from the centre with a
        // positive full sweep and a rise of 6.283 it is (0, 10, 1) before it is brought to unit
        // length.
        auto tangent = [&] (const AxisArray& point, AxisArray& out)
        {
            const double rx = point[first] - m.arcCenter[first];
            const double ry = point[second] - m.arcCenter[second];
            double t[3] = { 0.0, 0.0, 0.0 };
            t[first] = -sign * ry;
            t[second] = sign * rx;
            t[axialAxis] = absSweep > 0.0 ? a / absSweep : 0.0;
            const double n = std::sqrt (t[0] * t[0] + t[1] * t[1] + t[2] * t[2]);
            for (int k = 0; k < 3; ++k)
                out[k] = n > 0.0 ? t[k] / n : 0.0;
        };
        tangent (m.start, m.direction);
        tangent (m.end, m.endDirection);
        // Rotary and U, V, W axes move linearly during an arc, so their direction is the same at
        // both ends.
        for (int g : { 3, 6 })
        {
            unitGroup (m.delta, g, lengths[g / 3], m.direction);
            unitGroup (m.delta, g, lengths[g / 3], m.endDirection);
        }

        // The chord length from above is replaced by the length of the helix, as a full circle
        // would otherwise count as zero. A half circle of radius 10 that rises by 5 gives hypot
        // (31.42, 5), about 31.81.
        lengths[0] = std::hypot (m.arcSweep * m.arcRadius, a);
        const double t = std::max ({ lengths[0], lengths[1], lengths[2] });
        for (int i = 0; i < 9; ++i)
            m.axisRatio[i] = 0.0;
        if (t > 0.0)
        {
            // The direction within the plane keeps changing, so each of the two axes is given the
            // whole arc length as the upper bound of its share. The other axes get their true
            // signed share.
            m.axisRatio[first] = absSweep * m.arcRadius / t;
            m.axisRatio[second] = absSweep * m.arcRadius / t;
            m.axisRatio[axialAxis] = lengths[0] * m.direction[axialAxis] / t;
            for (int i = 3; i < 9; ++i)
                m.axisRatio[i] = lengths[i / 3] * m.direction[i] / t;
        }
    }
    else
    {
        // A line writes the arc fields too, so whatever the record held before cannot pass for the
        // geometry of this move.
        m.arcPlane = 0;
        m.arcRadius = 0.0;
        for (int k = 0; k < 3; ++k)
        {
            m.arcAxial[k] = 0.0;
            m.arcCenter[k] = m.delta[k] / 2.0;
            m.arcNormal[k] = k == 2 ? 1.0 : 0.0;
        }
        m.arcSweep = pi;
        m.arcStartAngle = m.arcEndAngle = 0.0;

        for (int g = 0; g < 3; ++g)
        {
            unitGroup (m.delta, g * 3, lengths[g], m.direction);
            unitGroup (m.delta, g * 3, lengths[g], m.endDirection);
        }
        const double t = std::max ({ lengths[0], lengths[1], lengths[2] });
        // Each ratio is the signed travel of the axis over the longest group. X 30, Y 40, A 10 has
        // group lengths 50 and 10, which gives 0.6, 0.8 and 0.2.
        for (int i = 0; i < 9; ++i)
            m.axisRatio[i] = t > 0.0 ? lengths[i / 3] * m.direction[i] / t : 0.0;
    }

    for (int g = 0; g < 3; ++g)
    {
        m.groupLength[g] = lengths[g];
        m.cornerAngle[g] = 0.0;
    }

    const double t = std::max ({ lengths[0], lengths[1], lengths[2] });
    if (record->type == MotionCmd::typeMoveTraverse)
    {
        m.feedMode = MotionCmd::feedUnitsPerMinute;
        // The rotary traverse speed applies when nothing but A, B or C moves. A traverse of zero
        // length keeps the linear speed.
        const bool onlyABC = lengths[0] <= 1e-9 && lengths[2] <= 1e-9 && lengths[1] > 1e-9;
        m.feedF = onlyABC ? MySettings.speedTraverseABC : MySettings.speedTraverse;
        m.feed = m.feedF / 60.0;
    }
    else if (m.feedMode == MotionCmd::feedInverseTime)
    {
        // Length times moves per minute is a feed per minute: 50 units at F2 give feedF 100.
        // Switching the mode as well keeps a second pass from multiplying by the length again.
        m.feed = t * m.feedF / 60.0;
        m.feedMode = MotionCmd::feedUnitsPerMinute;
        m.feedF = t * m.feedF;
    }
    else if (m.feedMode == MotionCmd::feedPerRevolution)
    {
        double speed = m.spindleForFeed;
        MachineStateProviderCls* machine = State != nullptr ? State->GetMachineStateProvider() : nullptr;
        // The speed is read afresh when the record is handed out, because the spindle may have
        // changed since the move was queued. A negative stored speed marks a fixed value and is
        // kept.
        if (speed >= 0.0 && machine != nullptr)
        {
            if (MySettings.spindleSync == 1)
                speed = machine->GetCtrlSpindleIdxRpm();
            else if (MySettings.spindleSync == 2)
                speed = machine->GetSpindleEnc();
        }
        m.feed = std::fabs (speed) * m.feedF / 60.0;
        if (MySettings.spindleSync == 0)
        {
            m.feedMode = MotionCmd::feedUnitsPerMinute;
            m.feedF = std::fabs (speed) * m.feedF;
        }
    }
    else if (m.feedMode == MotionCmd::feedUnitsPerMinute)
    {
        m.feed = m.feedF / 60.0;
    }
    return 0;
}

//==============================================================================
// Hand-off.

CmdQueueCls::RecordPtr LineParseCls::TakeFrontRecord (uint64_t* generation)
{
    // Records are completed on leaving the queue, so the consumer sees the derived fields filled
    // in. The generation obtained here belongs to the record and has to be given back to
    // PutBackFront with it.
    CmdQueueCls::RecordPtr record = Queue.TakeFront (generation);
    if (record != nullptr)
    {
        ++RecordCount;
        CompleteMotionRecord (record.get());
    }
    return record;
}

// Returns 0 only when the queue is empty. A result of 1 means a record was there, whether it was
// accepted or had to go back.
int LineParseCls::HandOutRecord()
{
    uint64_t generation = 0;
    CmdQueueCls::RecordPtr record = TakeFrontRecord (&generation);
    if (record == nullptr)
        return 0;

    // A non-zero result from AddCmd means the record was taken, zero means there was no room. The
    // record is recycled right after it is taken, so the sink must not hold on to the pointer.
    if (CmdSink == nullptr || CmdSink->AddCmd (record.get()) != 0)
    {
        Queue.Recycle (std::move (record)); // taken, or nobody to take it
        return 1;
    }

    // The consumer is full: the record waits at the head for the next offer.
    Queue.PutBackFront (std::move (record), generation);
    return 1;
}

//==============================================================================
// Preview.

int LineParseCls::DrawPoint (int line, const POSITION& position, int kind, int segment, const uint8_t* axisFlags)
{
    if (PosSink == nullptr)
        return 0;

    // A limit of zero or less turns this filter off. With a limit of 2, points at call depth 2 are
    // drawn and those at depth 3 are not.
    if (MySettings.ui3DHideSubLevel > 0 && Calls.GetCount() > MySettings.ui3DHideSubLevel)
        return 0;

    // Only the innermost call decides. Without a current frame or an entry for it, the point is
    // drawn.
    const ContextCls::Data* frame = Calls.GetCurrent();
    const SubsCls::Data* entry = frame != nullptr ? frame->Entry : nullptr;
    if (entry != nullptr && (MySettings.ui3DHideExternalSubs != 0 || MySettings.ui3DHideExternalMCode != 0))
    {
        // Subroutines with text of their own come from files or scripts.
        if (entry->Kind == SubsCls::kindText)
        {
            const bool mcode = entry->CallMode == SubsCls::callUserM;
            if ((mcode && MySettings.ui3DHideExternalMCode != 0) || (! mcode && MySettings.ui3DHideExternalSubs != 0))
                return 0;
        }
    }

    return PosSink->Point (line, position, kind, segment, axisFlags, PreviewColour) ? 0 : 2;
}

// The sink is first offered the arc as a whole. Only if it accepts the call but leaves handled
// false is the arc broken into points here. A false return from the sink ends the drawing with 2.
int LineParseCls::DrawArc (const MotionCmd::Data& record, double tolerance)
{
    if (PosSink == nullptr)
        return 0;

    const MotionCmd::MovePayload& m = record.move;
    const POSITION start (m.start), end (m.end);
    bool handled = false;
    if (! PosSink->Arc (record.line, start, end, m.arcSweep, m.arcRadius, tolerance, m.arcCenter, m.arcAxial,
                        m.arcNormal, m.segment, m.axisFlags, PreviewColour, handled))
        return 2;
    if (handled)
        return 0;

    POSITION travel = end - start;
    const VECTOR normal (m.arcNormal[0], m.arcNormal[1], m.arcNormal[2]);
    // As for split arcs, the linear part may hold just the rise along the arc axis, since the
    // sweep supplies the rest.
    travel.SetXYZ (VECTOR (m.arcAxial[0], m.arcAxial[1], m.arcAxial[2]));

    ArcStepper stepper;
    const int count = stepper.Init (start, end, VECTOR (m.arcCenter[0], m.arcCenter[1], m.arcCenter[2]), m.arcSweep,
                                    m.arcRadius, tolerance, travel, normal);
    if (count <= 0)
        return DrawPoint (record.line, end, InterpreterPosCls::kindArc, m.segment, m.axisFlags);

    for (;;)
    {
        POSITION point;
        const bool last = stepper.Next (point);
        // The last point is the end stored in the record, so the drawn path closes without a gap
        // from rounding.
        const int r = DrawPoint (record.line, last ? end : point, InterpreterPosCls::kindArc, m.segment, m.axisFlags);
        if (r != 0)
            return r;
        if (last)
            return 0;
    }
}

int LineParseCls::DrawCmd (const MotionCmd::Data& record)
{
    if (! record.IsMove())
        return 0;

    const MotionCmd::MovePayload& m = record.move;
    const POSITION end (m.end), start (m.start);

    switch (record.type)
    {
        case MotionCmd::typeMoveTraverse:
            return DrawPoint (record.line, end, InterpreterPosCls::kindRapid, m.segment, m.axisFlags);

        case MotionCmd::typeMoveLine:
            if (m.probeKind != 0)
            {
                POSITION d = end - start;
                // Each axis is cut to 15 units with its sign kept, so a probe of X 4 and Z -40 is
                // shown as X 4 and Z -15.
                for (int i = 0; i < POSITION::numAxes; ++i)
                    d[i] = std::copysign (std::min (std::fabs (d[i]), 15.0), d[i]);
                if (Opts.NoStartCheckA || Opts.NoStartCheckB)
                {
                    // Drawn out and back, because Cmd_MotionProbe leaves the position at the start
                    // and the next move begins there.
                    int r = DrawPoint (record.line, start + d, InterpreterPosCls::kindFeed, m.segment, m.axisFlags);
                    if (r == 0)
                        r = DrawPoint (record.line, start, InterpreterPosCls::kindFeed, m.segment, m.axisFlags);
                    return r;
                }
                return 0;
            }
            if (m.feedMode == MotionCmd::feedSpindleSync)
                return DrawPoint (record.line, end, InterpreterPosCls::kindSpindleSync, m.segment, m.axisFlags);
            if (m.feedMode == MotionCmd::feedRigidTap)
            {
                // A rigid tap returns to its start, so the way back is drawn too, unless the first
                // point was refused.
                const int r = DrawPoint (record.line, end, InterpreterPosCls::kindSpindleSync, m.segment, m.axisFlags);
                return r != 0 ? r : DrawPoint (record.line, start, InterpreterPosCls::kindSpindleSync, m.segment, m.axisFlags);
            }
            return DrawPoint (record.line, end, InterpreterPosCls::kindFeed, m.segment, m.axisFlags);

        case MotionCmd::typeMoveArc:
            return DrawArc (record, Opts.PreviewTolerance);

        default:
            return 0;
    }
}

//==============================================================================
// Statistics.

void LineParseCls::CollectProgramStatistics (const MotionCmd::Data& record)
{
    if (PosSink == nullptr && ! Opts.ComputeExtents)
        return;
    if (! record.IsMove() || record.move.probeKind > 0)
        return;

    const MotionCmd::MovePayload& m = record.move;
    const double d = std::max ({ m.groupLength[0], m.groupLength[1], m.groupLength[2] });

    // The first move has no known predecessor, so its length and time are not counted. Its end
    // point still enters the extents below.
    if (d > 0.0 && m.feed > 0.0 && Stats.previousType != 0)
    {
        Stats.pathLength += d;

        const bool blending = State != nullptr && State->blendMode == blendContinuous;
        const double tolerance = State != nullptr ? State->blendTolerance : 0.0;
        const bool blended = blending && tolerance != 0.0;
        // The stretch used for rounding the corner grows with the blend tolerance but cannot
        // exceed the move itself. A tolerance of 0.1 gives about 0.24, and the junction speed is
        // the root of that stretch times the lower acceleration.
        const double g = blended ? std::min (tolerance * 2.4142, d) : 0.0;
        const double junction = std::sqrt (g * std::min (MySettings.motionMaxAcceleration, MySettings.motionMaxDeceleration));

        // The longest group sets the limits. On a tie the lower group wins, so X, Y, Z come before
        // the rotary axes.
        const int group = (m.groupLength[2] > m.groupLength[1] && m.groupLength[2] > m.groupLength[0]) ? 2
                        : (m.groupLength[1] > m.groupLength[0]) ? 1 : 0;
        double a = MySettings.motionMaxAcceleration, r = MySettings.motionMaxDeceleration;
        for (int k = group * 3; k < group * 3 + 3; ++k)
        {
            // Only programmed axes can lower the limits, and a motor limit of zero or less counts
            // as not set.
            if (m.axisFlags[k] == 0)
                continue;
            if (MySettings.motorMaxAcceleration[k] > 0.0)
                a = std::min (a, MySettings.motorMaxAcceleration[k]);
            if (MySettings.motorMaxDeceleration[k] > 0.0)
                r = std::min (r, MySettings.motorMaxDeceleration[k]);
        }

        const double v = m.feed;
        double time = d / v;
        if (a > 0.0 && r > 0.0)
        {
            const double c = std::max (v - junction, 0.0);
            // The distance needed to brake and speed up again. At v 50, junction 0 and both rates
            // 500 this is 5. A move of 20 then takes 0.1 + 0.1 s for the ramps and 15 / 50 = 0.3 s
            // at full feed, 0.5 s in all.
            const double e = c * c / (2.0 * r) + c * c / (2.0 * a);
            if (d >= e)
            {
                time = c / a + c / r + (d - e) / v;
            }
            else
            {
                // Too short to reach the feed, so the peak speed follows from the distance. A move
                // of 2 at the same rates peaks at about 31.6 and takes about 0.13 s.
                const double gg = std::sqrt (2.0 * a * r * d / (a + r));
                time = gg / r + gg / a;
            }
        }
        Stats.timeWithAcceleration += time;
        Stats.timeWithBlending = blended ? Stats.timeWithBlending + d / v : Stats.timeWithAcceleration;
    }

    auto widen = [] (POSITION& low, POSITION& high, int axis, double value)
    {
        if (! std::isfinite (value))
            return;
        low[axis] = std::min (low[axis], value);
        high[axis] = std::max (high[axis], value);
    };

    const bool feedMove = record.type == MotionCmd::typeMoveLine || record.type == MotionCmd::typeMoveArc;
    bool cutting = false;
    if (feedMove && Stats.previousType != 0)
        for (int k : { 0, 1, 6, 7 })
            cutting = cutting || std::fabs (m.delta[k]) >= 1e-13;

    for (int i = 0; i < POSITION::numAxes; ++i)
    {
        // An axis missing from the block holds its last programmed position. That value enters the
        // feed or rapid extents, while the overall and cutting extents take programmed axes only.
        const double value = m.axisFlags[i] != 0 ? m.end[i] : Stats.previousPoint[i];
        if (m.axisFlags[i] != 0)
            widen (Stats.minAll, Stats.maxAll, i, m.end[i]);
        if (feedMove)
            widen (Stats.minFeed, Stats.maxFeed, i, value);
        else
            widen (Stats.minRapid, Stats.maxRapid, i, value);
        if (cutting && m.axisFlags[i] != 0)
            widen (Stats.minCut, Stats.maxCut, i, m.end[i]);
    }

    if (record.IsArc())
    {
        // The points where the circle crosses the axis directions of its plane.
        const int p = (-m.arcPlane) % 3;
        const int first = p == 0 ? 0 : p == 1 ? 1 : 2;
        const int second = p == 0 ? 1 : p == 1 ? 2 : 0;
        const double cx = m.arcCenter[first], cy = m.arcCenter[second], radius = m.arcRadius;
        double t = AngleOfXY (m.start[first] - cx, m.start[second] - cy);
        double o = AngleOfXY (m.end[first] - cx, m.end[second] - cy);
        // Swapping the ends turns every arc into one with a rising angle, so the range tests below
        // need a single direction.
        if (m.arcSweep < 0.0)
            std::swap (t, o);
        const bool full = std::fabs (m.arcSweep) > twoPi;
        // The range wraps when it runs through angle zero, and a closed circle with equal angles
        // counts as wrapping too. The tests need both angles between 0 and a full turn. An arc
        // from 300 to 100 degrees wraps, so it passes 90 but neither 180 nor 270.
        const bool wraps = t > o - 1e-12;
        auto passes = [&] (double phi) { return full || (wraps ? (phi > t || phi < o) : (t < phi && phi < o)); };

        auto add = [&] (int axis, double value)
        {
            widen (Stats.minAll, Stats.maxAll, axis, value);
            widen (Stats.minFeed, Stats.maxFeed, axis, value);
            if (cutting)
                widen (Stats.minCut, Stats.maxCut, axis, value);
        };
        // Angle zero is the seam of the range and is reached when the range wraps, so it is tested
        // directly and not through passes.
        if (full || wraps)
            add (first, cx + radius);
        if (passes (pi / 2))
            add (second, cy + radius);
        if (passes (pi))
            add (first, cx - radius);
        if (passes (3 * pi / 2))
            add (second, cy - radius);
    }

    // Has to follow the extents loop, which still reads the old point for axes that were not
    // programmed. The previous type is also set last, because the length, time and cutting tests
    // above ask about the move before this one.
    for (int i = 0; i < POSITION::numAxes; ++i)
        if (m.axisFlags[i] != 0)
            Stats.previousPoint[i] = m.end[i];
    Stats.previousType = record.type;
}

} // namespace Interpreter
