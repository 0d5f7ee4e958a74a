/*  Straight, traverse, probe and spindle-synchronised moves.

    The block executor has the end point in program and in machine
    coordinates; these handlers put the machine end through the target
    conversions (program transformation, metamorphosis, warp), emit the move
    records and move the modal positions. Under warp a straight move is cut into
    pieces that follow the measured surface. */

#include "interpreter/exec/BlockHandlersCls.h"

#include "interpreter/exec/CompleteMotionRecord.h"
#include "interpreter/exec/MoveGeometryCls.h"
#include "interpreter/state/MachineStateProviderCls.h"
#include "interpreter/state/ModalStateCls.h"
#include "motioncmd/MotionCmd.h"

#include <cmath>
#include <memory>
#include <vector>

namespace Interpreter
{

namespace
{
    /** The warp correction of the modal state, put back when a move that
        computed a new one does not move the modal positions. */
    struct WarpMemo
    {
        explicit WarpMemo (const ModalStateCls& s) : z (s.warpZ), valid (s.warpValid) {}
        void Restore (ModalStateCls& s) const { s.warpZ = z; s.warpValid = valid; }
        double z;
        bool valid;
    };
}

int BlockHandlersCls::SetMove (MotionCmd::Data& record, const POSITION& start, const POSITION& end, int segments)
{
    ModalStateCls& s = HandlerState();
    MotionCmd::MovePayload& mv = record.move;

    start.ToAxisArray (mv.start);
    end.ToAxisArray (mv.end);
    HandlerAxisFlags (mv.axisFlags);

    if (record.type == MotionCmd::typeMoveTraverse)
    {
        // The rotary-only traverse rate needs the move vector; completion picks it.
        mv.feedMode = MotionCmd::feedUnitsPerMinute;
        mv.feedF = HandlerSettings().speedTraverse;
        mv.feed = mv.feedF / 60.0;
        return 0;
    }

    mv.feedMode = s.feedMode;
    switch (s.feedMode)
    {
        case feedPerMinuteMode:
            mv.feedF = s.feedPerMinute;
            mv.feed = mv.feedF / 60.0;
            break;

        case feedInverseTimeMode:
            mv.feedF = segments * s.feedInverseTime;
            if (! (std::isfinite (mv.feedF) && mv.feedF > 0.0))
                return fail ("SetMove", "Inverse time move without %s word is not valid", "F");
            mv.feed = 0.0;  // completion derives it from the path length
            break;

        case feedPerRevMode:
        {
            MachineStateProviderCls* provider = s.GetMachineStateProvider();
            mv.feedF = s.feedPerRev;
            // A negative speed tells completion that no machine reading applies.
            mv.spindleForFeed = provider == nullptr ? -s.spindleRpm : s.spindleRpm;
            const double speed = SpindleSpeedForFeed (mv.spindleForFeed, provider, HandlerSettings().spindleSync);
            mv.feed = std::fabs (speed) * mv.feedF / 60.0;
            if (HandlerSettings().spindleSync == 0)
            {
                mv.feedMode = MotionCmd::feedUnitsPerMinute;
                mv.feedF = std::fabs (speed) * s.feedPerRev;
                mv.feed = mv.feedF / 60.0;
            }
            break;
        }

        default:
            break;
    }
    return 0;
}

void BlockHandlersCls::convertTarget (bool machineCoords, const POSITION& in, POSITION& out, bool warp)
{
    ModalStateCls& s = HandlerState();

    // Without transformation and metamorphosis the target passes unchanged;
    // the flags are set as the Apply functions would set them.
    const bool transform = ! machineCoords && s.transformationEnabled && s.transformation.IsActive();
    const bool morph = ! machineCoords && s.metaEnabled && s.meta.IsActive();
    if (! transform && ! morph)
    {
        s.transformationApplied = false;
        s.metaApplied = false;
        if (warp)
            MoveGeometryCls::ApplyWarp (s, machineCoords, in, out);
        else
            out = in;
        return;
    }

    POSITION transformed, morphed;
    MoveGeometryCls::ApplyTransformation (s, machineCoords, in, transformed);
    MoveGeometryCls::ApplyMeta (s, machineCoords, transformed, morphed);
    if (warp)
        MoveGeometryCls::ApplyWarp (s, machineCoords, morphed, out);
    else
        out = morphed;
}

//==============================================================================
int BlockHandlersCls::Cmd_MotionStraight (bool machineCoords, bool traverse, const POSITION& programEnd,
                                          const POSITION& machineEnd)
{
    ModalStateCls& s = HandlerState();

    POSITION converted;
    convertTarget (machineCoords, machineEnd, converted, false);

    if (! machineCoords && s.warpEnabled && s.warpPoints.HasEnoughPoints())
        return warpSplit (traverse, programEnd, converted);

    const WarpMemo memo (s);
    POSITION& end = converted;  // the warp corrects the converted target in place
    MoveGeometryCls::ApplyWarp (s, machineCoords, converted, end);

    // Every move of a program passes here: its record is filled in place.
    std::unique_ptr<MotionCmd::Data> record = HandlerNewRecord();
    newRecord (*record, traverse ? MotionCmd::typeMoveTraverse : MotionCmd::typeMoveLine);
    record->move.segment = ++MoveCounter;
    if (SetMove (*record, s.machinePos, end, 1) != 0)
    {
        memo.Restore (s);
        return fail ("Cmd_MotionStraight");
    }

    HandlerEmitRecord (std::move (record));
    s.programPos = programEnd;
    s.machinePos = end;
    return 0;
}

int BlockHandlersCls::warpSplit (bool traverse, const POSITION& programEnd, const POSITION& convertedEnd)
{
    ModalStateCls& s = HandlerState();

    // The pieces run from the machine position as it stands (corrected) over
    // points of the uncorrected line, each raised by the correction at its XY.
    std::vector<POSITION> points;
    points.push_back (s.machinePos);
    POSITION uncorrectedStart (s.machinePos);
    uncorrectedStart[2] -= s.warpZ;

    double endZ = 0.0;
    s.warpPoints.WarpLine (points, uncorrectedStart, convertedEnd, HandlerSettings().warpResolution, ! traverse, endZ);

    // The programmed duration of an inverse-time move is spread over its pieces.
    const int pieces = (int) points.size() - 1;
    for (int i = 0; i < pieces; ++i)
    {
        MotionCmd::Data record;
        newRecord (record, traverse ? MotionCmd::typeMoveTraverse : MotionCmd::typeMoveLine);
        record.move.segment = i == pieces - 1 ? ++MoveCounter : MoveCounter;
        if (SetMove (record, points[(size_t) i], points[(size_t) i + 1], pieces) != 0)
            return fail ("Cmd_MotionStraight");
        HandlerEmit (record);
    }

    s.warpZ = endZ;
    s.warpValid = true;
    s.machinePos = convertedEnd;
    s.machinePos[2] += endZ;
    s.programPos = programEnd;
    return 0;
}

//==============================================================================
int BlockHandlersCls::Cmd_MotionProbe (bool machineCoords, const POSITION&, const POSITION& machineEnd, int probeKind)
{
    ModalStateCls& s = HandlerState();

    if (HandlerHasCmdSink())
    {
        MotionCmd::Data probe;
        newRecord (probe, MotionCmd::typeProbe).probe.probeKind = probeKind;
        HandlerEmit (probe);
    }

    // The probe stops wherever it trips; the modal positions stay and the
    // machine position is read back after the Synchronize record.
    const WarpMemo memo (s);
    POSITION end;
    convertTarget (machineCoords, machineEnd, end, true);
    memo.Restore (s);

    MotionCmd::Data record;
    newRecord (record, MotionCmd::typeMoveLine);
    record.move.segment = ++MoveCounter;
    record.stopHere = 1;
    if (SetMove (record, s.machinePos, end, 1) != 0)
        return fail ("Cmd_MotionProbe");
    record.move.probeKind = probeKind;
    record.noBlend = 1;
    record.move.moveKind = 3;
    HandlerEmit (record);

    if (HandlerHasCmdSink())
        Cmd_Synchronize();
    return 0;
}

//==============================================================================
int BlockHandlersCls::Cmd_MotionSync (bool machineCoords, const POSITION& programEnd, const POSITION& machineEnd,
                                      double pitch, bool rigidTap, double p)
{
    ModalStateCls& s = HandlerState();

    const WarpMemo memo (s);
    POSITION end;
    convertTarget (machineCoords, machineEnd, end, true);

    MotionCmd::Data record;
    newRecord (record, MotionCmd::typeMoveLine);
    MotionCmd::MovePayload& mv = record.move;
    mv.segment = ++MoveCounter;
    s.machinePos.ToAxisArray (mv.start);
    end.ToAxisArray (mv.end);
    HandlerAxisFlags (mv.axisFlags);
    mv.feedF = pitch;
    mv.feedMode = rigidTap ? MotionCmd::feedRigidTap : MotionCmd::feedSpindleSync;
    mv.spindleForFeed = rigidTap && std::isfinite (p) ? std::round (p) : 0.0;

    // Without a machine the programmed speed stands in for the reading, so that
    // a simulation draws and times the move.
    double speed = std::fabs (s.spindleRpm);
    if (MachineStateProviderCls* provider = s.GetMachineStateProvider())
    {
        switch (HandlerSettings().spindleSync)
        {
            case 1:  speed = provider->GetCtrlSpindleIdxRpm(); break;
            case 2:  speed = provider->GetSpindleEnc(); break;
            default: speed = provider->GetSpindle(); break;
        }
    }
    mv.feed = speed * pitch / 60.0;

    HandlerEmit (record);

    if (rigidTap)
    {
        // The tap comes back to its start, where the next move begins.
        memo.Restore (s);
        return 0;
    }

    s.programPos = programEnd;
    s.machinePos = end;
    return 0;
}

} // namespace Interpreter
