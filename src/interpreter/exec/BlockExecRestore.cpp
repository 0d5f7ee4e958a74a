// The block checks after execution and the restore of a stored modal state
// (M72, the automatic restore at the end of a subprocedure, and the unwinding
// of calls when a program ends or is abandoned).

#include "interpreter/exec/BlockExecCls.h"

#include "interpreter/run/RunState.h"
#include "interpreter/run/BlockWords.h"
#include "interpreter/exec/RunHandlersCls.h"
#include "interpreter/run/ContextCls.h"
#include "interpreter/run/GMCodeTables.h"
#include "interpreter/state/ModalStateCls.h"

#include <cmath>

namespace Interpreter
{

// Runs after the block's execution and works by what is left over: a step that uses a code sets
// its slot negative and one that uses a word clears it, so anything still present was used by
// nobody and fails the block. Codes are checked before words, so a block with an unknown command
// and its words is reported by the command, not by the words.
int BlockExecCls::ExecCheck()
{
    // Nearly every block has used everything: the codes are all negative and no
    // word is left. The whole block is looked at without branches first; the
    // loops that name what is left run only when something is.
    int allCodes = -1;
    // Only the sign of the result matters. Negative slots keep the sign bit set through the AND,
    // and a single code of 0 or more clears it: -1 & -1 & 4 gives 4, which sends the block to the
    // naming loops. A step that has used a code must therefore leave a negative value, not 0.
    for (int g = 0; g < gGroupCount; ++g)
        allCodes &= Blk.G[g];
    for (int g = 0; g < mGroupCount; ++g)
        allCodes &= Blk.M[g];

    if (allCodes >= 0)
    {
        for (int g = 0; g < gGroupCount; ++g)
            if (Blk.G[g] >= 0)
                return fail ("ExecCheck", "Command '%s' is not implemented", GCodeText (Blk.G[g]).c_str());

        for (int g = 0; g < mGroupCount; ++g)
            if (Blk.M[g] >= 0)
                return fail ("ExecCheck", "Command '%s' is not implemented", MCodeText (Blk.M[g]).c_str());
    }

    // Five flags a round: the loop counts for more than the flags themselves.
    static_assert (LineParseTypes::wordCount % 5 == 0, "the word slots are read five at a time");
    // NPresent is kept apart from the Words array, so it has to seed the flag or a block with
    // nothing else left would skip the naming below.
    bool any = Blk.NPresent;
    const LineParseTypes::WordValue* w = Blk.Words;
    for (int i = 0; i < LineParseTypes::wordCount; i += 5)
        any |= w[i].present | w[i + 1].present | w[i + 2].present | w[i + 3].present | w[i + 4].present;
    if (! any)
        return 0;

    const std::string letters = Interpreter::WordLetters (Blk);
    if (! letters.empty())
        return fail ("ExecCheck", "Word '%s' without command that uses it", letters.c_str());
    return 0;
}

//==============================================================================
namespace
{
    // An unlisted mode gives 0.0 for both states, so the two compare equal and the restore issues
    // no feed command for it.
    double feedOfMode (const ModalStateCls& s, int mode)
    {
        switch (mode)
        {
            case feedPerMinuteMode: return s.feedPerMinute;
            case feedInverseTimeMode: return s.feedInverseTime;
            case feedPerRevMode: return s.feedPerRev;
            default: return 0.0;
        }
    }

    double spindleOfMode (const ModalStateCls& s, int mode)
    {
        switch (mode)
        {
            case spindleRpmMode: return s.spindleRpm;
            case spindleSurfaceSpeedMode: return s.spindleSurfaceSpeed;
            default: return 0.0;
        }
    }

    /** Values equal, or both not set. */
    bool same (double a, double b)
    {
        // A value that is not set is NaN, which never equals itself. Without the second test two
        // unset values would count as a difference and the restore would issue a needless command.
        return a == b || (std::isnan (a) && std::isnan (b));
    }
}

// Brings the modal values back to those stored, calling a handler only where the two states
// differ, so an unchanged state produces no calls. The first failing handler ends the restore, and
// what was restored before it stays. The on/off switches such as motors, limits and overrides are
// left to RestoreModalStateCmd.
int BlockExecCls::RestoreModalStateSet (const ModalStateCls& stored)
{
    if (State == nullptr)
        return 0;
    ModalStateCls& s = *State;

    auto failed = [this] { return fail ("RestoreModalStateSet"); };

    if (stored.units != s.units && Handlers.Set_Units (stored.units) != 0)
        return failed();
    if (stored.plane != s.plane && Handlers.Set_Plane (stored.plane) != 0)
        return failed();
    if (stored.distanceMode != s.distanceMode && Handlers.Set_DistanceMode (stored.distanceMode) != 0)
        return failed();
    if (stored.distanceModeIJK != s.distanceModeIJK && Handlers.Set_DistanceModeIJK (stored.distanceModeIJK) != 0)
        return failed();
    if (stored.distanceModeABC != s.distanceModeABC && Handlers.Set_DistanceModeABC (stored.distanceModeABC) != 0)
        return failed();
    if (stored.latheMode != s.latheMode && Handlers.Set_LatheMode (stored.latheMode) != 0)
        return failed();
    if (stored.cycleReturnMode != s.cycleReturnMode && Handlers.Set_CycleReturnMode (stored.cycleReturnMode) != 0)
        return failed();
    if (stored.polarMode != s.polarMode && Handlers.Set_PolarMode (stored.polarMode) != 0)
        return failed();
    if (stored.toolOffsetActive != s.toolOffsetActive && Handlers.Set_ToolOffsetActive (stored.toolOffsetActive ? 1 : 0) != 0)
        return failed();
    // The diameter is compared as well as the mode: the same compensation side with another
    // diameter still needs the command.
    if ((stored.toolCompMode != s.toolCompMode || ! same (stored.toolCompDiameter, s.toolCompDiameter))
        && Handlers.Cmd_ToolCompensation (stored.toolCompMode, stored.toolCompDiameter) != 0)
        return failed();
    if (stored.coordSystem != s.coordSystem && Handlers.Set_CoordinateSystemSelected ((uint32_t) stored.coordSystem) != 0)
        return failed();
    if ((stored.blendMode != s.blendMode || ! same (stored.blendTolerance, s.blendTolerance))
        && Handlers.Set_MotionMode (stored.blendMode, stored.blendTolerance) != 0)
        return failed();
    if (stored.feedMode != s.feedMode && Handlers.Set_FeedMode (stored.feedMode) != 0)
        return failed();

    // The feed of the mode now in force, then the other two values as they were.
    const double storedFeed = feedOfMode (stored, s.feedMode);
    if (! same (feedOfMode (s, s.feedMode), storedFeed) && Handlers.Set_FeedRate (storedFeed) != 0)
        return failed();
    // Set_FeedRate is given one value only, that of the active mode. With feed per minute in
    // force, 800 now and 500 stored, it is called with 500; a differing feed per revolution is
    // just written here, without a command.
    s.feedPerMinute = stored.feedPerMinute;
    s.feedPerRev = stored.feedPerRev;
    s.feedInverseTime = stored.feedInverseTime;

    if (stored.spindleMode != s.spindleMode)
    {
        if (Handlers.Set_SpindleMode (stored.spindleMode) != 0)
            return failed();
        s.spindleMaxRpm = stored.spindleMaxRpm;
    }

    // The speed command only while the spindle state is the same in both: the
    // spindle itself is not a restored value.
    if (stored.spindleState == s.spindleState)
    {
        const double storedSpeed = spindleOfMode (stored, stored.spindleMode);
        if (! same (spindleOfMode (s, s.spindleMode), storedSpeed) && Handlers.Cmd_SpindleSpeed (storedSpeed) != 0)
            return failed();
    }
    // Both speeds are written even when the spindle states differ and the command was skipped, so
    // the modal values match the stored ones in either case.
    s.spindleRpm = stored.spindleRpm;
    s.spindleSurfaceSpeed = stored.spindleSurfaceSpeed;
    return 0;
}

// Restores the on/off switches and the THC settings. With all set, one call does every step.
// Otherwise a call does at most one and returns 0 with done false, and the caller calls again
// until done is true. If motors and warp differ, the first call sets the motors, the second the
// warp, and the third finds nothing and sets done. A failure also leaves done false, so the return
// value must be checked first.
int BlockExecCls::RestoreModalStateCmd (const ModalStateCls& stored, bool all, bool& done)
{
    done = false;
    if (State == nullptr)
    {
        done = true;
        return 0;
    }
    ModalStateCls& s = *State;

    struct Step
    {
        bool differs;
        int (BlockHandlersCls::*handler) (bool);
        bool value;
    };

    // 1 after a failed handler, 0 after one step when not all are asked for, -1 to go on.
    auto runSteps = [&] (const auto& list) -> int
    {
        for (const Step& step : list)
        {
            if (! step.differs)
                continue;
            if ((Handlers.*step.handler) (step.value) != 0)
                return fail ("RestoreModalStateCmd");
            if (! all)
                return 0;
        }
        return -1;
    };

    // The differences of this table are taken together, before its first handler runs. The order
    // of the rows is the order in which the commands are issued.
    const Step steps[] = {
        { stored.motorsEnabled != s.motorsEnabled, &BlockHandlersCls::Cmd_MotorsEnable, stored.motorsEnabled },
        { stored.limitsHardEnabled != s.limitsHardEnabled, &BlockHandlersCls::Cmd_LimitsHardEnable, stored.limitsHardEnabled },
        { stored.limitsSoftEnabled != s.limitsSoftEnabled, &BlockHandlersCls::Cmd_LimitsSoftEnable, stored.limitsSoftEnabled },
        { stored.feedOverrideEnabled != s.feedOverrideEnabled, &BlockHandlersCls::Cmd_FeedOverrideEnable, stored.feedOverrideEnabled },
        { stored.spindleOverrideEnabled != s.spindleOverrideEnabled, &BlockHandlersCls::Cmd_SpindleOverrideEnable, stored.spindleOverrideEnabled },
        { stored.pauseEnabled != s.pauseEnabled, &BlockHandlersCls::Cmd_PauseEnable, stored.pauseEnabled },
    };

    if (const int r = runSteps (steps); r >= 0)
        return r;

    // The differences are read again after each call: a handler changes the state.
    if (stored.thcEnabled != s.thcEnabled || stored.thcOption != s.thcOption || ! same (stored.thcSpeed, s.thcSpeed))
    {
        // Three values go in one call, so this step does not fit the single bool of Step and
        // stands between the two tables.
        if (Handlers.Cmd_THCEnable (stored.thcEnabled ? 1 : 0, stored.thcOption ? 1 : 0, stored.thcSpeed) != 0)
            return fail ("RestoreModalStateCmd");
        if (! all)
            return 0;
    }

    // Built only after the steps above, so these differences are read from the state those
    // handlers left.
    const Step later[] = {
        { stored.transformationEnabled != s.transformationEnabled, &BlockHandlersCls::Cmd_TransformationEnable, stored.transformationEnabled },
        { stored.metaEnabled != s.metaEnabled, &BlockHandlersCls::Cmd_MetaEnable, stored.metaEnabled },
        { stored.warpEnabled != s.warpEnabled, &BlockHandlersCls::Cmd_WarpEnable, stored.warpEnabled },
        { stored.axisMapEnabled != s.axisMapEnabled, &BlockHandlersCls::Cmd_SwapEnable, stored.axisMapEnabled },
    };

    if (const int r = runSteps (later); r >= 0)
        return r;

    done = true;
    return 0;
}

//==============================================================================
int BlockExecCls::UnwindCallLevels (bool commandsNow)
{
    int answer = 0;

    // The outermost frame that asks for a restore on return gives it; frames further in do not.
    for (int i = 0; i < Calls.GetCount(); ++i)
    {
        ContextCls::Data* frame = Calls.GetAt (i);
        if (! frame->RestoreOnReturn)
            continue;

        if (frame->HasSavedState())
        {
            RestoreModalStateSet (*frame->SavedState);
            if (commandsNow)
            {
                bool done = false;
                answer = RestoreModalStateCmd (*frame->SavedState, true, done) == 0 ? 1 : 0;
            }
            else
            {
                // The modal values are already back at this point; only the command part waits in
                // the run.
                run.QueueModalRestore (*frame->SavedState);
                answer = 1;
            }
        }
        // The flag goes even when no state was saved. The outermost frame outlives this call, and
        // with the flag still set a second unwinding would restore again.
        frame->RestoreOnReturn = false;
        break;
    }

    // The numbered parameters #0 to #30 go back out, level by level.
    for (int i = Calls.GetCount() - 1; i >= 1; --i)
    {
        ContextCls::Data* inner = Calls.GetAt (i);
        ContextCls::Data* outer = Calls.GetAt (i - 1);
        for (int n = 0; n <= 30; ++n)
        {
            const std::string name = std::to_string (n);
            const double v = inner->Locals.GetValue (name, true, true, -1);
            if (! std::isfinite (v))
                continue;
            outer->Locals.SetValue (name, true, true, v, -1, 0, 0, 0);
            if (i == 1 && State != nullptr)
                State->parameters.SetValue (name, true, true, v, -1, 0, 0, 0);
        }
        if (inner->Entry != nullptr && inner->Entry->Temporary && Subs != nullptr)
        {
            // The name is copied and the pointer cleared before the removal, since the name is
            // read through the entry and the frame must not keep pointing at a removed one.
            const std::string entryName = inner->Entry->Name;
            inner->Entry = nullptr;
            Calls.GetAt (i)->Entry = nullptr;
            // The second attempt, with the key made from the name, runs only when the name as it
            // stands removed nothing.
            if (! Subs->Remove (entryName))
                Subs->Remove (SubsCls::MakeKey (entryName));
        }
    }

    while (Calls.GetCount() > 1)
        Calls.Pop();

    return answer;
}

} // namespace Interpreter
