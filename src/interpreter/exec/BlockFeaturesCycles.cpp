/*  Canned cycles: the checks of a cycle block, the sticky values of the cycle
    state, the levels and the hole position, and the generated subroutine that
    carries the cycle out. No cycle emits a move itself. */

#include "interpreter/exec/BlockFeaturesCls.h"
#include "interpreter/exec/FeatureHostCls.h"

#include "core/NumberUtils.h"
#include "interpreter/run/BlockWords.h"
#include "interpreter/exec/CycleGenerators.h"
#include "interpreter/exec/FeatureWords.h"
#include "interpreter/exec/MoveGeometryCls.h"
#include "interpreter/state/ModalStateCls.h"
#include "interpreter/run/GMCodeTables.h"

#include <cmath>
#include <string>

namespace Interpreter
{

namespace
{
    using namespace FeatureWords;

    const char* PlaneName (int plane)
    {
        switch (plane)
        {
            case planeYZ: return "YZ";
            case planeZX: return "ZX";
            default:      return "XY";
        }
    }

    const char* FeedModeName (int mode) { return mode == feedInverseTimeMode ? "G93" : "G95"; }

    /** The axis a cycle drills along in a plane: Z in XY, X in YZ, Y in ZX. */
    int DepthAxis (int plane)
    {
        switch (plane)
        {
            case planeYZ: return 0;
            case planeZX: return 1;
            default:      return 2;
        }
    }

    bool Defined (double v) { return std::isfinite (v); }

    /** The word converted to mm, or the stored value when the block lacks it. */
    double Sticky (const LineParseTypes::Block& block, const ModalStateCls& state, char letter, double stored)
    {
        return Has (block, letter) ? state.ToMM (Get (block, letter)) : stored;
    }

    /** The modal checks every cycle makes first. */
    int ModalChecks (const ModalStateCls& state, const BlockErrorSite& site, const char* tag)
    {
        if (state.toolCompMode != toolCompOff)
            return site.Report (tag, "Cycle is invalid with_tool compensation");
        if (state.feedMode != feedPerMinuteMode)
            return site.Report (tag, "Cycle is invalid with feed mode %s", FeedModeName (state.feedMode));
        return 0;
    }

    /** The words a cycle code owns, consumed after the cycle whatever its result. */
    std::string CycleWords (int code)
    {
        if (code == GCode::G12 || code == GCode::G13)
            return "XYZ@^RKWDPQFEA";
        if (code == GCode::G72)
            return "XYZ@^RKWHDPQF";

        std::string words = "XYZ@^RLF";
        if (code == GCode::G73 || code == GCode::G83)
            words += "QDHE";
        if (code == GCode::G73 || code == GCode::G74 || (code >= GCode::G81 && code <= GCode::G84))
            words += "S";
        words += (code == GCode::G74 || code == GCode::G84) ? "K" : "P";
        return words;
    }
}

//==============================================================================
int BlockFeaturesCls::execCycleCode (FeatureHostCls& host, int code)
{
    LineParseTypes::Block& block = host.FeatureBlock();
    ModalStateCls& state = host.FeatureState();
    const BlockErrorSite site = host.FeatureErrorSite();

    switch (code)
    {
        case GCode::G80:
            Cycle.Reset();
            state.motionMode = GCode::G80;
            block.G[groupMotion] = -1;
            return 0;

        case GCode::G76:
            return ExecThreadCycle (host);

        case GCode::G72_1: case GCode::G72_2: case GCode::G75: case GCode::G77: case GCode::G78: case GCode::G79:
            return site.Report ("ExecCode", "Cycle is not implemented");

        case GCode::G12: case GCode::G13: case GCode::G72:
        {
            int result = 0;
            if (state.plane != planeXY)
                result = site.Report ("ExecCode", "Cycle is invalid in %s plane", PlaneName (state.plane));
            else if (ModalChecks (state, site, "ExecCode") != 0)
                result = 1;
            else
                result = ExecCycle (host, code == GCode::G72 ? CycleCls::kindFace : CycleCls::kindPocket);
            Consume (block, CycleWords (code).c_str());
            block.G[groupMotion] = -1;
            return result;
        }

        default:
        {
            const int result = ExecCycle (host, CycleCls::kindDrill);
            Consume (block, CycleWords (code).c_str());
            block.G[groupMotion] = -1;
            return result;
        }
    }
}

int BlockFeaturesCls::ExecCycle (FeatureHostCls& host, int kind)
{
    static const char* const tag = "ExecCycle";
    LineParseTypes::Block& block = host.FeatureBlock();
    ModalStateCls& state = host.FeatureState();
    const BlockErrorSite site = host.FeatureErrorSite();

    if (ModalChecks (state, site, tag) != 0)
        return 1;

    const int code = block.G[groupMotion];
    Cycle.kind = kind;
    Cycle.count += 1;
    Cycle.callDepth = host.FeatureCallDepth();
    Cycle.code = code;

    // Words every cycle shares.
    // The feed is the modal one: block execution has already made the block's
    // F word the modal feed, so a later block of this cycle or of another one
    // runs at the feed last programmed.
    Cycle.feed = Has (block, 'F') ? state.ToMM (Get (block, 'F')) : state.feedPerMinute;
    if (Has (block, 'S') && Get (block, 'S') > 0.0)
        Cycle.speed = Get (block, 'S');
    Cycle.plane = state.plane;
    Cycle.g53 = block.G[groupNonModal] == GCode::G53;
    if (Cycle.g53)
        block.G[groupNonModal] = -1;
    // L repeats the block that gives it; the next block of the cycle drills once
    // again, as in standard RS-274.
    Cycle.repeat = 0;
    if (Has (block, 'L'))
    {
        int32_t repeat = 0;
        const bool fits = RoundToInt (Get (block, 'L'), repeat);
        if ((fits && repeat > maxCycleRepeats) || (! fits && Get (block, 'L') > 0.0))
            return site.Report (tag, "Cycle is invalid when %s is greater than %s", "L",
                                std::to_string (maxCycleRepeats).c_str());
        if (fits && repeat >= 0)
            Cycle.repeat = repeat;
    }
    Cycle.rValue = Sticky (block, state, 'R', Cycle.rValue);

    // The R level and the depth. In G91 the depth counts from the R level, so
    // there it must not be above 0; in G90 it must not be above R.
    const int axis = DepthAxis (state.plane);
    const char depthLetter = AxisLetter (axis);
    const char depthText[2] = { depthLetter, 0 };
    const bool incremental = state.distanceMode == distanceIncremental;
    if (kind == CycleCls::kindDrill && ! Defined (Cycle.rValue))
        return site.Report (tag, "Cycle is invalid without %s word", "R");
    Cycle.depthValue = Sticky (block, state, depthLetter, Cycle.depthValue);
    if (kind == CycleCls::kindDrill || Defined (Cycle.rValue))
    {
        if (! Defined (Cycle.depthValue))
            return site.Report (tag, "Cycle is invalid without %s word", depthText);
        if (incremental ? Cycle.depthValue > 0.0 : Cycle.depthValue > Cycle.rValue)
            return site.Report (tag, "Cycle is invalid when %s is less than %s", "R", "Z");
    }

    // The target of the block's words.
    POSITION words;
    double angle = 0.0, distance = 0.0;
    if (state.GetPolarWords (WordsToPosition (block, std::numeric_limits<double>::quiet_NaN()), Get (block, '^'),
                             Get (block, '@'), words, angle, distance))
        return site.Report (tag);
    double angleMM = 0.0, distanceMM = 0.0;
    const POSITION target = state.WordsToMM (words, angle, distance, angleMM, distanceMM);
    if (incremental)
    {
        Cycle.increment = target;
        Cycle.increment.UndefinedToZero();
    }

    if (cycleLevels (host, target, angleMM, distanceMM) != 0)
        return site.Report (tag);
    if (cycleParameters (host, code) != 0)
        return 1;

    Cycle.cancelDiameterMode = state.latheMode == latheDiameter;
    Cycle.cancelPolarMode = state.polarMode != 0;

    CycleProgramWriter out (Cycle.g53);
    switch (kind)
    {
        case CycleCls::kindDrill:  GenCycleDrillCode (out, Cycle); break;
        case CycleCls::kindPocket: GenCyclePocketCode (out, Cycle); break;
        default:                   GenCycleFaceCode (out, Cycle); break;
    }
    if (out.Full())
        return site.Report (tag, "Cycle program is longer than %s lines",
                            std::to_string (out.GetMaxLines()).c_str());

    if (queueCycle (host, "mill_", code, out.GetText()) != 0)
        return site.Report (tag);
    state.motionMode = code;
    return 0;
}

int BlockFeaturesCls::cycleLevels (FeatureHostCls& host, const POSITION& target, double angle, double distance)
{
    ModalStateCls& state = host.FeatureState();
    const BlockErrorSite site = host.FeatureErrorSite();
    const int a = DepthAxis (state.plane);
    const bool absolute = state.distanceMode == distanceAbsolute;
    const bool toInitial = state.cycleReturnMode == cycleReturnToInitial;

    // In G91 G99 a following block starts where the tool stands, at the R level.
    POSITION rWords (target);
    rWords[a] = (absolute || Cycle.count == 1 || toInitial) ? Cycle.rValue : 0.0;
    POSITION rProgram, rMachine, given;
    if (MoveGeometryCls::FindEndPos (state, site, Cycle.g53, true, false, angle, distance, rWords, rProgram, rMachine,
                                     given) != 0)
        return 1;

    POSITION bottomWords (target);
    bottomWords[a] = absolute ? Cycle.depthValue : rWords.Get (a) + Cycle.depthValue;
    POSITION bottomProgram, bottomMachine;
    if (MoveGeometryCls::FindEndPos (state, site, Cycle.g53, true, false, angle, distance, bottomWords, bottomProgram,
                                     bottomMachine, given) != 0)
        return 1;

    const POSITION& r = Cycle.g53 ? rMachine : rProgram;
    const POSITION& bottom = Cycle.g53 ? bottomMachine : bottomProgram;
    const POSITION& current = Cycle.g53 ? state.machinePos : state.programPos;

    // The initial level is where the tool stood before the first cycle block
    // since G80 or another motion, also when the cycle code has changed since,
    // so that G98 in a later block returns there, as in standard RS-274. A
    // level of another depth axis or of the other coordinates is taken anew.
    Cycle.axis = a;
    Cycle.rLevel = r.Get (a);
    Cycle.bottomLevel = bottom.Get (a);
    if (! std::isfinite (Cycle.initialLevel) || Cycle.initialAxis != a || Cycle.initialG53 != Cycle.g53)
    {
        Cycle.initialLevel = current.Get (a);
        Cycle.initialAxis = a;
        Cycle.initialG53 = Cycle.g53;
    }
    Cycle.returnLevel = toInitial ? Cycle.initialLevel : Cycle.rLevel;
    if (Cycle.initialLevel < Cycle.rLevel)
    {
        Cycle.initialLevel = Cycle.rLevel;
        Cycle.returnLevel = Cycle.rLevel;
    }

    // A tool below the R level may be inside a hole or below a clamp's top:
    // it rises to R along the depth axis alone before the plane axes move.
    // From there (or from where it stands) a tool below the level it returns
    // to (at the R level after G99, now asked for G98) rises to it on the way
    // to the hole, never moving across lower than that.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double start = current.Get (a);
    Cycle.riseLevel = start < Cycle.rLevel ? Cycle.rLevel : nan;
    const double across = std::isfinite (Cycle.riseLevel) ? Cycle.riseLevel : start;
    Cycle.clearLevel = across < Cycle.returnLevel ? Cycle.returnLevel : nan;

    Cycle.hole = bottom;
    Cycle.hole[a] = std::numeric_limits<double>::quiet_NaN();
    Cycle.increment[a] = 0.0;
    return 0;
}

int BlockFeaturesCls::cycleParameters (FeatureHostCls& host, int code)
{
    static const char* const tag = "ExecCycle";
    LineParseTypes::Block& block = host.FeatureBlock();
    ModalStateCls& state = host.FeatureState();
    const BlockErrorSite site = host.FeatureErrorSite();
    CycleCls& c = Cycle;

    if (c.kind == CycleCls::kindDrill)
    {
        const bool hasSpeed = c.speed > 0.0;
        const int same = state.spindleState == spindleCounterClockwise ? CycleCls::spindleCCW : CycleCls::spindleCW;
        const int reverse = same == CycleCls::spindleCCW ? CycleCls::spindleCW : CycleCls::spindleCCW;

        // Defaults of the plain drill; the codes below change what differs.
        c.spindleBefore = hasSpeed ? CycleCls::spindleCW : CycleCls::spindleNone;
        c.plunge = CycleCls::plungeStraight;
        c.spindleBottom = CycleCls::spindleNone;
        c.retract = 0;
        c.spindleAfter = hasSpeed ? CycleCls::spindleStop : CycleCls::spindleNone;

        const bool boring = code >= GCode::G85 && code <= GCode::G89;
        if (boring && state.spindleState == spindleStopped)
            return site.Report (tag, "Cycle %s with spindle off is invalid", ("G" + std::to_string (code / 10)).c_str());

        if (code == GCode::G81 || code == GCode::G84 || code == GCode::G74)
            c.dwell = 0.0;
        else if (Has (block, 'P'))
            c.dwell = Get (block, 'P');     // seconds, not converted

        if (code == GCode::G73 || code == GCode::G83)
        {
            c.peck = Sticky (block, state, 'Q', c.peck);
            if (! Defined (c.peck))
                return site.Report (tag, "Cycle is invalid without %s word", "Q");
            c.plunge = code == GCode::G73 ? CycleCls::plungeChipBreak : CycleCls::plungePeckFullRetract;
            c.clearance = Sticky (block, state, 'D', c.clearance);
            if (code == GCode::G73)
                c.fullRetractDepth = Sticky (block, state, 'E', c.fullRetractDepth);
            c.startOffset = Sticky (block, state, 'H', c.startOffset);
        }
        else if (code == GCode::G84 || code == GCode::G74)
        {
            c.peck = Sticky (block, state, 'K', c.peck);
            if (! Defined (c.peck))
                return site.Report (tag, "Cycle is invalid without %s word", "K");
            c.plunge = CycleCls::plungeRigidTap;
            c.spindleBefore = code == GCode::G84 ? CycleCls::spindleCW : CycleCls::spindleCCW;
            c.spindleAfter = CycleCls::spindleStop;
        }
        else if (boring)
        {
            c.spindleBefore = CycleCls::spindleNone;
            c.spindleAfter = code == GCode::G85 ? CycleCls::spindleNone : same;
            c.retract = (code == GCode::G85 || code == GCode::G88 || code == GCode::G89) ? 1 : 0;
            if (code == GCode::G86 || code == GCode::G88)
                c.spindleBottom = CycleCls::spindleStop;
            else if (code == GCode::G87 || code == GCode::G89)
                c.spindleBottom = reverse;
        }
        return 0;
    }

    // Pocket and facing.
    c.levelStep = Sticky (block, state, 'K', c.levelStep);
    if (Has (block, 'D'))
        c.toolRadius = state.ToMM (Get (block, 'D')) / 2.0;
    c.stepover = Sticky (block, state, 'P', c.stepover);
    c.allowance = Sticky (block, state, 'Q', c.allowance);
    if (! Defined (c.allowance))
        c.allowance = 0.0;
    if (c.allowance < 0.0)
        return site.Report (tag, "Cycle is invalid when %s is less than %s", "Q", "0");
    c.plungeFeed = Sticky (block, state, 'E', c.plungeFeed);

    if (c.kind == CycleCls::kindPocket)
    {
        if (! Defined (c.toolRadius))
            c.toolRadius = 0.0;
        if (! Defined (c.stepover))
            c.stepover = 0.0;
        c.clockwise = code == GCode::G12;
        c.width = Sticky (block, state, 'W', c.width);
        if (! Defined (c.width) || c.width <= 0.0)
            return site.Report (tag, "Cycle with invalid value %s", "W");
        // A pocket narrower than the tool would be cut wider than asked.
        if (c.width < 2.0 * c.toolRadius)
            return site.Report (tag, "Cycle with invalid value %s", "W");
        if (Has (block, 'A'))
            c.rampAngle = Get (block, 'A');
        return 0;
    }

    if (! Defined (c.toolRadius))
        return site.Report (tag, "Cycle is invalid without %s word", "D");
    if (c.toolRadius <= 0.0)
        return site.Report (tag, "Cycle is invalid when %s is less than %s", "D", "0");
    if (! Defined (c.stepover) || c.stepover <= 0.0)
        c.stepover = 0.8 * c.toolRadius;
    c.width = Sticky (block, state, 'W', c.width);
    if (! Defined (c.width) || c.width <= 0.0)
        return site.Report (tag, "Cycle with invalid value %s", "W");
    c.height = Sticky (block, state, 'H', c.height);
    if (! Defined (c.height) || c.height <= 0.0)
        return site.Report (tag, "Cycle with invalid value %s", "H");
    return 0;
}

int BlockFeaturesCls::queueCycle (FeatureHostCls& host, const char* prefix, int code, const std::string& text)
{
    const std::string name = CycleSubroutineName (prefix, code, host.FeatureCallDepth(), host.FeatureFrameLine());
    return host.FeatureQueueSubroutine (name, text);
}

} // namespace Interpreter
