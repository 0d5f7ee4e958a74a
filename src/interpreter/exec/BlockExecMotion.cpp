// Block execution, steps 36 and 37: the motion of the block (straight moves,
// arcs, the home moves, probing and the spindle-synchronised moves; the
// program features take splines, shapes and cycles) and the end of the block
// (dwell, pause).

#include "interpreter/exec/BlockExecCls.h"

#include "interpreter/run/BlockErrorSite.h"
#include "interpreter/run/RunState.h"
#include "interpreter/exec/BlockFeaturesCls.h"
#include "interpreter/run/BlockWords.h"
#include "interpreter/exec/MoveGeometryCls.h"
#include "interpreter/exec/RunHandlersCls.h"
#include "interpreter/run/ContextCls.h"
#include "interpreter/run/GMCodeTables.h"
#include "interpreter/run/LineParseFormat.h"
#include "interpreter/state/ModalStateCls.h"

#include <cmath>
#include <limits>

namespace Interpreter
{

namespace
{
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
}

//==============================================================================
// 36: motion.

int BlockExecCls::computeEnd (bool machineCoords, POSITION& programEnd, POSITION& machineEnd, POSITION& givenEnd)
{
    const POSITION words = WordsToPosition (Blk, nan);

    // Millimetre words without polar words and without G16 reach the end
    // position as they are; the site is needed only for polar words.
    if (! Blk.Has (wPolarAngle) && ! Blk.Has (wPolarDist) && State->polarMode != 1 && State->units != unitsInches)
    {
        if (MoveGeometryCls::FindEndPos (*State, BlockErrorSite {}, machineCoords, true, true, nan, nan, words,
                                         programEnd, machineEnd, givenEnd) != 0)
            return execFail();
        return 0;
    }

    POSITION polarWords;
    double angle = nan, distance = nan;
    if (State->GetPolarWords (words, wordOr (wPolarAngle, nan), wordOr (wPolarDist, nan), polarWords, angle, distance))
        return execFail();

    double angleMM = nan, distanceMM = nan;
    const POSITION wordsMM = State->WordsToMM (polarWords, angle, distance, angleMM, distanceMM);

    // The end position can fail only on polar words: the site, which every
    // move would otherwise build, is made for those blocks alone.
    const bool polar = std::isfinite (angleMM) || std::isfinite (distanceMM);
    const BlockErrorSite site = polar ? run.MakeErrorSite() : BlockErrorSite {};
    if (MoveGeometryCls::FindEndPos (*State, site, machineCoords, true, true, angleMM, distanceMM, wordsMM,
                                     programEnd, machineEnd, givenEnd) != 0)
        return execFail();
    return 0;
}

int BlockExecCls::execMotion()
{
    int code = Blk.G[GGroup::motion];
    if (code < 0)
        return 0;

    if (code != GCode::G80)
        ++State->motionBlockCount;

    Features.EndCycleOnOtherMotion (code, Calls.GetCount());

    if (code == motionForToolOffset)
        code = 0;

    switch (code)
    {
        case GCode::G0:
        case GCode::G1:
            return execStraight (code);
        case GCode::G2:
        case GCode::G3:
            return execArc (code);
        case GCode::G28:
        case GCode::G30:
            return execHome (code);
        case GCode::G31:
        case GCode::G38_1: case GCode::G38_2: case GCode::G38_3: case GCode::G38_4: case GCode::G38_5:
            return execProbe (code);
        case GCode::G32:
        case GCode::G33:
        case GCode::G33_1:
            return execSync (code);
        default:
            // Splines, shapes, the canned cycles (G80 included) and threading;
            // any other code stays in the block for the block checks to name.
            if (BlockFeaturesCls::HandlesMotion (code))
                return execFeatureMotion (code);
            return 0;
    }
}

int BlockExecCls::execStraight (int code)
{
    if (machineRun())
        Output.CountCommand();
    if (execAxisByNumber() != 0)
        return 1;

    const bool machineCoords = takeG53();
    POSITION programEnd, machineEnd, givenEnd;
    if (computeEnd (machineCoords, programEnd, machineEnd, givenEnd) != 0)
        return 1;
    if (Handlers.Cmd_MotionStraight (machineCoords, code == GCode::G0, programEnd, machineEnd) != 0)
        return execFail();

    State->motionMode = code;
    return doneG (GGroup::motion, { wPolarDist, wPolarAngle, wE, wH }, true);
}

int BlockExecCls::execArc (int code)
{
    // The turn count's sign carries the direction: a P of 0 or below, or one
    // that is no whole number, would turn a G2 into a counter-clockwise cut.
    if (Blk.Has (wP))
    {
        int turns = 0;
        const double p = Blk.Value (wP);
        if (! FitsInt32 (p) || ! WholeValue (p, turns) || turns < 1)
            return execFail ("P value should be 1 or greater");
    }

    if (machineRun())
        Output.CountCommand();

    const bool machineCoords = takeG53();
    POSITION programEnd, machineEnd, givenEnd;
    if (computeEnd (machineCoords, programEnd, machineEnd, givenEnd) != 0)
        return 1;

    if (! machineCoords && State->axisMapEnabled && State->axisMapMode == axisMapCopyUVWToXYZ)
    {
        if (Handlers.Cmd_MotionStraight (false, false, programEnd, machineEnd) != 0)
            return execFail();
    }
    else
    {
        // Read before the arc moves the modal positions (a split arc moves them piece by piece).
        const POSITION& start = machineCoords ? State->machinePos : State->programPos;
        const POSITION& end = machineCoords ? machineEnd : programEnd;
        int turns = RoundInt32 (wordOr (wP, 1.0));
        if (code == GCode::G2)
            turns = -turns;
        const VECTOR ijk = State->VectorToMM (WordsToIJK (Blk, nan));
        const double r = Blk.Has (wR) ? State->ToMM (Blk.Value (wR)) : nan;

        const bool program = ! machineCoords;
        const VECTOR givenVector = MoveGeometryCls::ArcAxesVector (*State, program, givenEnd);
        const VECTOR startVector = MoveGeometryCls::ArcAxesVector (*State, program, start);
        const VECTOR endVector = MoveGeometryCls::ArcAxesVector (*State, program, end);

        // The centre fails only on the block's words: the site, which every arc
        // would otherwise build, is made for the failed block alone, and the
        // centre is computed again with it to report (it touches no state).
        VECTOR centre;
        const auto findCentre = [&] (const BlockErrorSite& site)
        {
            return MoveGeometryCls::CalculateArcCenter (site, State->plane, State->distanceModeIJK, givenVector, r,
                                                        startVector, endVector, turns, ijk, centre);
        };
        if (findCentre (BlockErrorSite {}) != 0)
        {
            findCentre (run.MakeErrorSite());
            return execFail();
        }

        if (Handlers.Cmd_MotionArc (machineCoords, State->plane, turns, start, end, centre, programEnd, machineEnd) != 0)
            return execFail();
    }

    State->motionMode = code;
    return doneG (GGroup::motion, { wPolarDist, wPolarAngle, wI, wJ, wK, wR, wP }, true);
}

int BlockExecCls::execHome (int code)
{
    if (machineRun())
        Output.CountCommand();
    if (State->toolCompMode != toolCompOff)
        return execFail ("Tool compensation can not be used with %s", code == GCode::G28 ? "G28" : "G30");

    const bool machineCoords = takeG53();
    POSITION programEnd, machineEnd, givenEnd;
    if (computeEnd (machineCoords, programEnd, machineEnd, givenEnd) != 0)
        return 1;

    const bool anyGiven = givenEnd.IsAnyDefined();
    const POSITION& home = code == GCode::G28 ? State->home1 : State->home2;

    POSITION homeMachine = machineEnd;
    for (int i = 0; i < POSITION::numAxes; ++i)
        if (! anyGiven || std::isfinite (givenEnd[i]))
            homeMachine[i] = home[i];

    if (Handlers.Cmd_MotionStraight (machineCoords, false, programEnd, machineEnd) != 0)
        return execFail();

    const POSITION homeProgram = State->ToWork (homeMachine);
    if (Handlers.Cmd_MotionStraight (true, true, homeProgram, homeMachine) != 0)
        return execFail();

    State->motionMode = code;
    return doneG (GGroup::motion, {}, true);
}

int BlockExecCls::execProbe (int code)
{
    if (machineRun())
        Output.CountCommand();
    if (execAxisByNumber() != 0)
        return 1;

    bool machineCoords = takeG53();
    POSITION programEnd, machineEnd, givenEnd;

    if (code == GCode::G38_1)
    {
        // Towards each given axis's sign, up to 100000 mm from where the machine is.
        machineCoords = true;
        POSITION target = POSITION::Undefined();
        const POSITION words = WordsToPosition (Blk, nan);
        for (int i = 0; i < POSITION::numAxes; ++i)
        {
            if (! std::isfinite (words[i]))
                continue;
            const double sign = words[i] > 0.0 ? 1.0 : words[i] < 0.0 ? -1.0 : 0.0;
            target[i] = State->machinePos[i] + 100000.0 * sign;
        }
        const BlockErrorSite site = run.MakeErrorSite();
        if (MoveGeometryCls::FindEndPos (*State, site, true, false, false, nan, nan, target,
                                         programEnd, machineEnd, givenEnd) != 0)
            return execFail();
    }
    else if (computeEnd (machineCoords, programEnd, machineEnd, givenEnd) != 0)
    {
        return 1;
    }

    const int kind = code == GCode::G31 ? 2 : code - GCode::G38_1 + 1;
    return finishG (Handlers.Cmd_MotionProbe (machineCoords, programEnd, machineEnd, kind), GGroup::motion,
                    { wPolarDist, wPolarAngle, wE, wH }, true);
}

int BlockExecCls::execSync (int code)
{
    if (machineRun())
        Output.CountCommand();
    if (execAxisByNumber() != 0)
        return 1;

    const bool machineCoords = takeG53();
    POSITION programEnd, machineEnd, givenEnd;
    if (computeEnd (machineCoords, programEnd, machineEnd, givenEnd) != 0)
        return 1;

    double pitch = 0.0, p = 0.0;
    const bool rigid = code == GCode::G33_1;
    if (code == GCode::G32)
    {
        if (! Blk.Has (wF))
            return execFail ("Command '%s' without required '%s' word", "G32", "F");
        pitch = State->ToMM (Blk.Value (wF));
    }
    else
    {
        if (! Blk.Has (wK))
            return execFail ("Command '%s' without required '%s' word", code == GCode::G33 ? "G33" : "G33.1", "K");
        pitch = State->ToMM (Blk.Value (wK));
        if (rigid)
            p = wordOr (wP, 0.0);
    }
    if (pitch <= 0.0)
        return execFail ("Feed rate must be positive");

    if (Handlers.Cmd_MotionSync (machineCoords, programEnd, machineEnd, pitch, rigid, p) != 0)
        return execFail();

    State->motionMode = code;
    if (rigid)
        clearWord (wP);
    return doneG (GGroup::motion, { wX, wY, wZ, wE, wH, code == GCode::G32 ? wF : wK });
}

//==============================================================================
// 37: the end of the block.

int BlockExecCls::execEndOfBlock()
{
    if (Blk.G[GGroup::nonModal] == GCode::G4)
    {
        if (Blk.Has (wP) && Blk.Value (wP) > 0.0 && Handlers.Cmd_Delay (Blk.Value (wP)) != 0)
            return execFail();
        clearWord (wP);
        Blk.G[GGroup::nonModal] = -1;
    }

    if (Blk.G[GGroup::nonModal] == GCode::G53)
        Blk.G[GGroup::nonModal] = -1;

    if (Output.HasCommandsSincePause() && ! State->inBlockGroup && Blk.PauseRequest >= 0)
    {
        if (Handlers.Cmd_Pause (Blk.PauseRequest == 1 ? 1 : 0) != 0)
            return execFail();
        Output.ResetCommandCount();
    }
    return 0;
}

} // namespace Interpreter
