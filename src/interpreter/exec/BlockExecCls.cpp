// Block execution: ExecCode applies one parsed block to the modal state in a
// fixed order (units, plane, distance modes, ..., offsets, coordinate system,
// comments, motion, end of block), consuming every code and word it uses so
// that the block checks afterwards find only what nobody used.

#include "interpreter/exec/BlockExecCls.h"

#include "interpreter/run/BlockErrorSite.h"
#include "interpreter/run/BlockWords.h"
#include "interpreter/exec/CmdQueueCls.h"
#include "interpreter/exec/RunHandlersCls.h"
#include "interpreter/run/GMCodeTables.h"
#include "interpreter/run/LineParseFormat.h"
#include "interpreter/run/RunState.h"
#include "interpreter/state/ModalStateCls.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <limits>

namespace Interpreter
{

namespace
{
    // Stands for "not given", so that a word missing from the block stays distinct from a
    // programmed 0. It travels through the conversion to mm and reaches the handlers as an
    // undefined axis, diameter, rotation or tolerance.
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
}

//==============================================================================
BlockExecCls::BlockExecCls (RunState& runState, RunHandlersCls& handlers, BlockFeaturesCls& features)
    : run (runState), Blk (runState.Blk), Opts (runState.Opts), Handlers (handlers), Output (runState.Output),
      Features (features), Calls (runState.Calls), Subs (runState.Subs), State (runState.State),
      CmdSink (runState.CmdSink), PosSink (runState.PosSink)
{
}

BlockExecCls::~BlockExecCls() = default;

// Hands the open argument list to ReportV and passes its result up. The callers return that result
// as their own, so it has to be non-zero for the block to stop.
int BlockExecCls::fail (const char* tag, const char* format, ...)
{
    va_list args;
    va_start (args, format);
    const int result = run.MakeErrorSite().ReportV (tag, format, args);
    va_end (args);
    return result;
}

// Repeats the body of fail with a fixed tag, because a variadic function cannot pass its "..." on
// to another one. The form without arguments is used after a handler has returned non-zero.
int BlockExecCls::execFail (const char* format, ...)
{
    va_list args;
    va_start (args, format);
    const int result = run.MakeErrorSite().ReportV ("ExecCode", format, args);
    va_end (args);
    return result;
}

// Axes the block does not name come out as nan, not as 0 or the current position. The words are
// read but not consumed, so each caller has to clear them, or the motion step would still find
// them. The units step must have run before, since the conversion goes through the state.
POSITION BlockExecCls::axisWordsMM() const
{
    return State->PositionToMM (WordsToPosition (Blk, nan));
}

// Consumes an M code together with the words it used. Call it once per code and only while the
// group holds one: MCount goes down on each call without a check. It returns 0 so that a step can
// end with "return doneM (...)".
int BlockExecCls::doneM (int group, std::initializer_list<Word> used)
{
    for (Word w : used)
        clearWord (w);
    // -1 marks a group as empty; the steps test for it with "< 0" or ">= 0".
    Blk.M[group] = -1;
    --Blk.MCount;
    return 0;
}

// Decides whether ExecCode may skip steps 3 to 34. F, S and T are asked for separately because
// they act without a code of their own; words such as P, H or L need no test, since the skipped
// steps read them only under a code. A new step that acts on a bare word has to be added here, or
// blocks without other codes would pass it by.
bool BlockExecCls::onlyMotionLeft() const
{
    // The groups before and after the motion group, as runs the compiler can
    // combine a few at a time.
    static_assert (GGroup::motion == 1, "the motion group is the second");
    // An empty group is -1, which has all bits set, so ANDing it in changes nothing, while a code
    // of 0 or more clears the sign bit for good. For example -1 & -1 stays -1, but -1 & 17 is 17.
    // One sign test at the end thus covers all groups.
    int codes = Blk.G[GGroup::nonModal];
    // Starts behind the motion group, whose code may be present. The one group before it is the
    // seed above, which is what the assertion secures.
    for (int g = GGroup::motion + 1; g < gGroupCount; ++g)
        codes &= Blk.G[g];
    for (int g = 0; g < mGroupCount; ++g)
        codes &= Blk.M[g];
    return codes < 0 && ! Blk.Has (wF) && ! Blk.Has (wS) && ! Blk.Has (wT);
}

// Answers true once per block, because the code is consumed with the answer. A caller must
// therefore keep the result if it needs it twice.
bool BlockExecCls::takeG53()
{
    if (Blk.G[GGroup::nonModal] != GCode::G53)
        return false;
    Blk.G[GGroup::nonModal] = -1;
    return true;
}

//==============================================================================
int BlockExecCls::ExecCode()
{
    // The steps below use State without asking again, so the test has to stay ahead of all of
    // them.
    if (State == nullptr)
        return execFail ("Unexpected");

    // 1. The block number is consumed.
    Blk.NPresent = false;

    // 2. The lines of a shape subroutine are captured as shapes, not run.
    if (run.InDataCall)
        return execRedirected();

    // Most blocks are axis words under a motion code: steps 3 to 34 would each
    // find nothing of theirs in such a block.
    if (onlyMotionLeft())
        return execComments() != 0 || execMotion() != 0 || execEndOfBlock() != 0 ? 1 : 0;

    // 3 to 12: the modes, in the RS-274 order.
    {
        // Units go first because the later steps convert lengths through the state: in a block
        // with G20 and F10, the feed is already read in inches.
        const int g = Blk.G[GGroup::units];
        if (g >= 0)
        {
            // G70 and G71 are accepted as second spellings of G20 and G21.
            if (g == GCode::G20 || g == GCode::G70)
                Handlers.Set_Units (unitsInches);
            else if (g == GCode::G21 || g == GCode::G71)
                Handlers.Set_Units (unitsMillimetres);
            else
                return execFail ("Unexpected");
            doneG (GGroup::units);
        }
    }
    if (Blk.G[GGroup::plane] >= 0)
    {
        // A code that is none of the three becomes -1 and fails here, before the handler sees it.
        const int g = Blk.G[GGroup::plane];
        const int plane = g == GCode::G17 ? planeXY : g == GCode::G19 ? planeYZ : g == GCode::G18 ? planeZX : -1;
        if (plane < 0)
            return execFail ("Unexpected");
        if (Handlers.Set_Plane (plane) != 0)
            return execFail();
        doneG (GGroup::plane);
    }
    // A group of two codes, each setting one value through the setter.
    struct ModeStep { int group; int codeA; int valueA; int codeB; int valueB; int (BlockHandlersCls::*setter) (int); };
    // Works through the steps in the order of the list and passes over empty groups. It ends with
    // a non-zero result at the first code that is neither of its pair; the steps before that one
    // have taken effect by then and are not undone.
    const auto execModeSteps = [this] (std::initializer_list<ModeStep> steps)
    {
        for (const ModeStep& m : steps)
        {
            const int g = Blk.G[m.group];
            if (g < 0)
                continue;
            // Without this test the choice below would take every code other than codeA for codeB.
            if (g != m.codeA && g != m.codeB)
                return execFail ("Unexpected");
            (Handlers.*m.setter) (g == m.codeA ? m.valueA : m.valueB);
            doneG (m.group);
        }
        return 0;
    };
    // The second code of each pair is the incremental one: G90 hands 0 to the setter and G91 hands
    // it 1.
    if (const int r = execModeSteps ({ { GGroup::distance, GCode::G90, 0, GCode::G91, 1, &BlockHandlersCls::Set_DistanceMode },
                                       { GGroup::distanceIJK, GCode::G90_1, 0, GCode::G91_1, 1, &BlockHandlersCls::Set_DistanceModeIJK },
                                       { GGroup::distanceABC, GCode::G90_2, 0, GCode::G91_2, 1, &BlockHandlersCls::Set_DistanceModeABC } }))
        return r;
    // M82 and M83 set the same mode as G90.2 and G91.2. They come after them, so the M code
    // decides when a block holds both.
    if (Blk.M[MGroup::distanceABC] >= 0)
    {
        if (Blk.M[MGroup::distanceABC] != MCode::M82 && Blk.M[MGroup::distanceABC] != MCode::M83)
            return execFail ("Unexpected");
        Handlers.Set_DistanceModeABC (Blk.M[MGroup::distanceABC] == MCode::M83 ? 1 : 0);
        doneM (MGroup::distanceABC);
    }
    if (const int r = execModeSteps ({ { GGroup::latheMode, GCode::G7, latheDiameter, GCode::G8, latheRadius, &BlockHandlersCls::Set_LatheMode },
                                       { GGroup::cycleReturn, GCode::G98, cycleReturnToInitial, GCode::G99, cycleReturnToR, &BlockHandlersCls::Set_CycleReturnMode },
                                       { GGroup::polar, GCode::G15, 0, GCode::G16, 1, &BlockHandlersCls::Set_PolarMode } }))
        return r;
    // Has to come before the F word, since execFeedWord asks the state's feed mode whether F is a
    // length to convert.
    if (Blk.G[GGroup::feedMode] >= 0)
    {
        const int g = Blk.G[GGroup::feedMode];
        const int mode = g == GCode::G94 ? feedPerMinuteMode : g == GCode::G93 ? feedInverseTimeMode : g == GCode::G95 ? feedPerRevMode : -1;
        if (mode < 0)
            return execFail ("Unexpected");
        Handlers.Set_FeedMode (mode);
        doneG (GGroup::feedMode);
    }

    // The motion code is only looked at here and stays in its group for execMotion. The feed and
    // spindle steps need it to know when F or S belongs to the motion.
    const int motion = Blk.G[GGroup::motion];

    // 13 to 15: feed, spindle mode, spindle speed.
    if (execFeedWord (motion) != 0 || execSpindleWords (motion) != 0)
        return 1;

    // 16: G28.1, G30.1, G10.
    if (execNonModal() != 0)
        return 1;

    // 17 to 24: tool, spindle, coolant, machine group, user M, enables, pauses.
    if (execToolWords() != 0 || execMachineGroup3() != 0 || execCoolant() != 0 || execGroup7() != 0
        || execUserM() != 0 || execEnables() != 0 || execPauses() != 0)
        return 1;

    // 25: the macro call itself was made by the line flow.
    if (Blk.G[GGroup::macroCall] == GCode::G65)
        Blk.G[GGroup::macroCall] = -1;

    // 26 to 34.
    if (execG9() != 0 || execBlend() != 0 || execToolLengthOffset() != 0 || execCutterComp() != 0
        || execWorkOffset() != 0 || execAxisOffset() != 0 || execScale() != 0 || execRotation() != 0
        || execCoordinateSystem() != 0)
        return 1;

    // 35 to 37.
    if (execComments() != 0 || execMotion() != 0 || execEndOfBlock() != 0)
        return 1;

    return 0;
}

//==============================================================================
int BlockExecCls::execFeedWord (int motion)
{
    // Runs after the units and the feed mode of the same block, so both already apply to its F. A
    // block without F leaves the feed rate as it was.
    if (! Blk.Has (wF))
        return 0;

    // The F of a threading move is its pitch. The F of a canned cycle is the
    // feed rate as in any other block: the cycle drills at it and the blocks
    // after it (another cycle code, the moves after G80) keep it.
    if (motion == GCode::G32)
        return 0;

    double f = Blk.Value (wF);
    // Zero is refused as well as negative values, in each of the feed modes.
    if (f <= 0.0)
        return execFail ("Feed rate must be positive");
    // An inverse time F is no length and goes on as written. In the other modes it is a distance
    // per minute or per revolution: F10 in inches becomes 254 mm.
    if (State->feedMode != feedInverseTimeMode)
        f = State->ToMM (f);
    Handlers.Set_FeedRate (f);
    clearWord (wF);
    return 0;
}

// Takes the mode first and the S word second, so that in "G96 S100" the S is already read as a
// surface speed.
int BlockExecCls::execSpindleWords (int motion)
{
    if (Blk.G[GGroup::spindleMode] >= 0)
    {
        if (Blk.G[GGroup::spindleMode] == GCode::G96)
        {
            // Only a D above 0 changes the speed limit; without D, or with D0, the former limit
            // stays. The word is consumed in each case, so that a later step does not take it for
            // a tool number or a diameter.
            if (Blk.Has (wD) && Blk.Value (wD) > 0.0)
                State->spindleMaxRpm = Blk.Value (wD);
            clearWord (wD);
            Handlers.Set_SpindleMode (spindleSurfaceSpeedMode);
        }
        else if (Blk.G[GGroup::spindleMode] == GCode::G97)
        {
            Handlers.Set_SpindleMode (spindleRpmMode);
        }
        else
        {
            return execFail ("Unexpected");
        }
        doneG (GGroup::spindleMode);
    }

    if (! Blk.Has (wS))
        return 0;
    // In these cycles S is not the spindle speed of the block: it stays unconsumed for the motion
    // step. The range test relies on the constants from G81 to G84 having rising values.
    if (motion == GCode::G73 || motion == GCode::G74 || (motion >= GCode::G81 && motion <= GCode::G84))
        return 0;

    double s = Blk.Value (wS);
    // Unlike F, a speed of 0 is accepted.
    if (s < 0.0)
        return execFail ("Spindle speed must be positive");
    // Brings a surface speed to mm per minute, from feet per minute in inches and from metres per
    // minute otherwise. S100 gives 30480 in inches and 100000 in millimetres.
    if (State->spindleMode == spindleSurfaceSpeedMode)
        s *= State->units == unitsInches ? 304.8 : 1000.0;

    // With a spindle code in the block the speed is only stored, because execMachineGroup3 runs
    // later and issues the command: "S1200 M3" stores 1200 before Cmd_Spindle is called. Without
    // such a code, the new speed has to be sent as a command of its own.
    if (Blk.M[MGroup::spindle] >= 0)
    {
        // The spindle command of the block carries the speed.
        if (State->spindleMode == spindleSurfaceSpeedMode)
        {
            State->spindleSurfaceSpeed = s;
        }
        else
        {
            State->spindleRpm = s;
            Handlers.Stats.AddSpindle (s);
        }
    }
    else if (Handlers.Cmd_SpindleSpeed (s) != 0)
    {
        return execFail();
    }
    clearWord (wS);
    return 0;
}

// Turns an axis given by number into an ordinary axis word, so that the code after it needs no
// second path: H2 E5 becomes Z5. Call it before the axis words are read. H and E stay in the
// block, and the caller has to consume them.
int BlockExecCls::execAxisByNumber()
{
    if (! Blk.Has (wH))
        return 0;
    if (! Blk.Has (wE))
        return execFail ("Word '%s' without required '%s' word", "H", "E");
    // Refused because the H and E pair would otherwise overwrite, or silently join, an axis the
    // block names by its letter.
    if (AnyAxisWord (Blk))
        return execFail ("Words '%s' and '%s' can not be used at same time", "H", "AXIS");

    // The numbers 0 to 8 follow the order of the array below, X Y Z, A B C, U V W; any other
    // number adds no word.
    const int axis = RoundInt32 (Blk.Value (wH));
    const Word axes[] = { wX, wY, wZ, wA, wB, wC, wU, wV, wW };
    if (axis >= 0 && axis <= 8)
        Blk.Words[axes[axis]] = { true, Blk.Value (wE) };
    return 0;
}

//==============================================================================
// 16: G28.1 and G30.1 (home positions) and G10 (settings).

int BlockExecCls::execNonModal()
{
    // The group also holds codes that later steps take, such as G9 and G53. They are left in place
    // here, with 0 as the result.
    const int g = Blk.G[GGroup::nonModal];
    if (g == GCode::G28_1 || g == GCode::G30_1)
    {
        return finishG (Handlers.Set_HomePosition (g == GCode::G28_1 ? 1 : 2, axisWordsMM()), GGroup::nonModal,
                        {}, true);
    }
    if (g == GCode::G10)
        return execG10();
    return 0;
}

// The L word picks the setting. L3 takes raw numbers and is dealt with first; the other forms
// share the axis words in mm and the switch below. Each successful form ends in clearAll.
int BlockExecCls::execG10()
{
    if (State->toolCompMode != toolCompOff)
        return execFail ("Tool compensation can not be used with %s", "G10");

    // A block without L gets form 0, which no case takes, so it fails in the default branch.
    const int form = Blk.Has (wL) ? RoundInt32 (Blk.Value (wL)) : 0;

    // One list serves all the forms, so a successful G10 consumes these words whether or not its
    // form read them.
    auto clearAll = [this] { return doneG (GGroup::nonModal, { wL, wP, wD, wR, wI, wJ, wK, wQ, wH, wE }, true); };

    // Has to stay ahead of execAxisByNumber and axisWordsMM: here the axis letters only carry
    // numbers, which go to the handler as written, without a conversion to mm.
    if (form == 3)
    {
        const std::pair<Word, const char*> required[] = { { wX, "X" }, { wY, "Y" }, { wZ, "Z" }, { wA, "A" }, { wB, "B" },
                                                          { wC, "C" }, { wI, "I" }, { wJ, "J" }, { wK, "K" } };
        for (const auto& r : required)
            if (! Blk.Has (r.first))
                return execFail ("Command '%s' without required '%s' word", "G10 L3", r.second);
        // These words mean something in other forms of G10, so they are refused by name here and
        // not dropped by clearAll.
        const std::pair<Word, const char*> forbidden[] = { { wP, "P" }, { wR, "R" }, { wH, "H" }, { wE, "E" } };
        for (const auto& f : forbidden)
            if (Blk.Has (f.first))
                return execFail ("Words '%s' and '%s' can not be used at same time", "G10 L3", f.second);

        // U, V and W are optional. A block with only the required words passes 0, 0 and 1 as the
        // seventh to ninth values.
        const double values[12] = { Blk.Value (wX), Blk.Value (wY), Blk.Value (wZ), Blk.Value (wA), Blk.Value (wB),
                                    Blk.Value (wC), wordOr (wU, 0.0), wordOr (wV, 0.0), wordOr (wW, 1.0),
                                    Blk.Value (wI), Blk.Value (wJ), Blk.Value (wK) };
        if (Handlers.Set_Transformation (values) != 0)
            return execFail();
        return clearAll();
    }

    // Before the position is read, so that "G10 L2 P1 H2 E5" sets Z just as Z5 would.
    if (execAxisByNumber() != 0)
        return 1;
    const POSITION position = axisWordsMM();

    // The two-digit forms 10 and 20 share the checks of 1 and 2 and differ only in the handler,
    // which works from the current position and not from the values alone.
    switch (form)
    {
        case 1:
        case 10:
        {
            if (! Blk.Has (wP))
                return execFail ("Command '%s' without required '%s' word", "G10 L1", "P");
            // Rounded before the range is checked, so a P computed by an expression may miss the
            // whole number by a little.
            const int tool = RoundInt32 (Blk.Value (wP));
            if (tool < 0 || tool > 999)
                return execFail ("Tool number is not valid");

            // The first comment of the block names the tool. It is copied, not taken out, so
            // execComments still finds it later. Without a comment the handler gets an empty name.
            std::string name;
            if (Blk.Comments.GetCount() > 0)
            {
                name = Blk.Comments.GetAt (0);
                State->ExpandPlaceholders (name);
            }
            // D wins over R, and R is a radius: R3 gives a diameter of 6. With neither word the
            // value is nan, and the conversion below leaves it so.
            double diameter = Blk.Has (wD) ? Blk.Value (wD) : Blk.Has (wR) ? 2.0 * Blk.Value (wR) : nan;
            diameter = State->ToMM (diameter);

            const int r = form == 1 ? Handlers.Set_ToolTableEntry (tool, position, name, diameter)
                                    : Handlers.Set_ToolTableEntryFromPosition (tool, position, name, diameter);
            if (r != 0)
                return execFail();
            break;
        }

        case 2:
        case 20:
        {
            if (! Blk.Has (wP))
                return execFail ("Command '%s' without required '%s' word", "G10 L2", "P");
            const int number = RoundInt32 (Blk.Value (wP));
            if (number < 1 || number > 999)
                return execFail ("Coordinate system number is not valid");
            // The angle is not a length and stays unconverted. A missing R becomes nan, so that it
            // can be told from R0.
            const double rotation = Blk.Has (wR) ? Blk.Value (wR) : nan;

            const int r = form == 2 ? Handlers.Set_CoordinateSystemEntry (number, position, rotation)
                                    : Handlers.Set_CoordinateSystemEntryFromPosition (number, position, rotation);
            if (r != 0)
                return execFail();
            break;
        }

        // Sets the position through the same handler as G9 with axis words. P and R are refused
        // here, as clearAll would otherwise swallow them without a word.
        case 9:
        {
            if (Blk.Has (wP))
                return execFail ("Words '%s' and '%s' can not be used at same time", "G10 L9", "P");
            if (Blk.Has (wR))
                return execFail ("Words '%s' and '%s' can not be used at same time", "G10 L9", "R");
            if (Handlers.Cmd_SetPosition (position) != 0)
                return execFail();
            break;
        }

        default:
            return execFail ("Settings number is not valid");
    }

    return clearAll();
}

//==============================================================================
// 17 to 24: machine functions.

int BlockExecCls::execToolWords()
{
    // T is handled before the tool change, so "T5 M6" first selects tool 5 and then changes.
    if (Blk.Has (wT))
    {
        if (Handlers.Set_ToolSelected ((uint32_t) RoundInt32 (Blk.Value (wT))) != 0)
            return execFail();
        clearWord (wT);
    }

    const int m = Blk.M[MGroup::toolChange];
    if (m < 0)
        return 0;

    // Stores the first comment as the name of the tool change. It is called only after the handler
    // has succeeded, so a failed change keeps the former name, as does a block without a comment.
    auto takeComment = [this]
    {
        if (Blk.Comments.GetCount() > 0)
        {
            std::string name = Blk.Comments.GetAt (0);
            State->ExpandPlaceholders (name);
            State->toolChangeName = name;
        }
    };

    if (m == MCode::M6)
    {
        if (Handlers.Cmd_ToolChange() != 0)
            return execFail();
        takeComment();
    }
    else if (m == MCode::M61)
    {
        // M61 without Q sets tool 0.
        if (Handlers.Set_ToolSet ((uint32_t) RoundInt32 (wordOr (wQ, 0.0))) != 0)
            return execFail();
        takeComment();
        clearWord (wQ);
    }
    else
    {
        return execFail ("Unexpected");
    }

    // The command is counted only after its handler has accepted it, and only in a machine run.
    if (machineRun())
        Output.CountCommand();
    return doneM (MGroup::toolChange);
}

int BlockExecCls::execMachineGroup3()
{
    const int m = Blk.M[MGroup::spindle];
    if (m < 0)
        return 0;
    // A code that maps to no direction becomes -1 and fails before a command goes out.
    const int direction = m == MCode::M3 ? spindleClockwise : m == MCode::M4 ? spindleCounterClockwise : m == MCode::M5 ? spindleStopped : -1;
    if (direction < 0)
        return execFail ("Unexpected");
    if (Handlers.Cmd_Spindle (direction) != 0)
        return execFail();
    if (machineRun())
        Output.CountCommand();
    return doneM (MGroup::spindle);
}

// Serves one coolant group, mist or flood. It sets any to true when it has switched something and
// never back to false, so the caller can pass one flag through several calls.
int BlockExecCls::execCoolantSwitch (int group, int onCode, int byPCode, bool pOn, bool& any)
{
    // M7 and M8 switch on; M17 and M18 switch by their P word, which they consume.
    if (Blk.M[group] < 0)
        return 0;
    const int m = Blk.M[group];
    if (m != onCode && m != byPCode)
        return execFail ("Unexpected");
    // M7 and M8 switch on whatever P says. M17 and M18 need a P above 0, so M17 alone, or with P0,
    // switches off.
    const bool on = m == onCode || pOn;
    if ((group == MGroup::mist ? Handlers.Cmd_CoolantMist (on) : Handlers.Cmd_CoolantFlood (on)) != 0)
        return execFail();
    if (m == byPCode)
        clearWord (wP);
    any = true;
    return doneM (group);
}

// Off comes before on, so a block with both M9 and M8 ends with the mist off and the flood on.
int BlockExecCls::execCoolant()
{
    bool any = false;
    // Read once, before the switches, because the first of them consumes P: with "M17 M18 P1" the
    // second would otherwise no longer find it and switch off.
    const bool pOn = Blk.Has (wP) && Blk.Value (wP) > 0.0;

    if (Blk.M[MGroup::coolantOff] >= 0)
    {
        if (Blk.M[MGroup::coolantOff] != MCode::M9)
            return execFail ("Unexpected");
        if (Handlers.Cmd_CoolantMist (0) != 0 || Handlers.Cmd_CoolantFlood (0) != 0)
            return execFail();
        doneM (MGroup::coolantOff);
        any = true;
    }
    if (execCoolantSwitch (MGroup::mist, MCode::M7, MCode::M17, pOn, any) != 0)
        return 1;
    if (execCoolantSwitch (MGroup::flood, MCode::M8, MCode::M18, pOn, any) != 0)
        return 1;

    // Several coolant codes in one block count as one command.
    if (any && machineRun())
        Output.CountCommand();
    return 0;
}

// Each case checks its words, calls one handler and clears the words it knows, except P, which
// doneM clears at the end for all of them. A handler's failure is kept in r and reported behind
// the switch.
int BlockExecCls::execGroup7()
{
    const int m = Blk.M[MGroup::outputs];
    if (m < 0)
        return 0;

    const double p = Blk.Value (wP);
    const bool hasP = Blk.Has (wP);
    // Only to be used where P is known to be present; each use below tests for the word first.
    const int pRounded = RoundInt32 (p);
    auto rounded = [this] (Word w, double otherwise) { return RoundInt32 (wordOr (w, otherwise)); };
    int r = 0;

    switch (m)
    {
        // The motors are switched on unless a P is given that rounds to 0.
        case MCode::M10:
            r = Handlers.Cmd_MotorsEnable (hasP && pRounded == 0 ? 0 : 1);
            break;

        // P carries both the kind of limit and the switch. 0 turns the hard limits off and 1 to 9
        // turn them on; 10 turns the soft limits off and 11 or more turn them on. Without P the
        // hard limits are turned on.
        case MCode::M11:
            if (! hasP)
                r = Handlers.Cmd_LimitsHardEnable (1);
            else if (pRounded > 9)
                r = Handlers.Cmd_LimitsSoftEnable (pRounded != 10 ? 1 : 0);
            else
                r = Handlers.Cmd_LimitsHardEnable (pRounded != 0 ? 1 : 0);
            break;

        case MCode::M59:
            r = Handlers.Cmd_WaitForInput ((uint32_t) rounded (wP, 0.0));
            break;

        case MCode::M62:
            r = Handlers.Cmd_Output ((uint32_t) rounded (wP, 0.0), rounded (wQ, 0.0));
            clearWord (wQ);
            break;

        // R selects the RC output, and its absence the PWM output, which needs Q. E belongs to PWM
        // only and is 50 when missing.
        case MCode::M63:
            if (Blk.Has (wR))
            {
                if (Blk.Has (wQ))
                    return execFail ("Words '%s' and '%s' can not be used at same time", "R", "Q");
                if (Blk.Has (wE))
                    return execFail ("Words '%s' and '%s' can not be used at same time", "R", "E");
                r = Handlers.Cmd_OutputRC (rounded (wP, 0.0), Blk.Value (wR));
            }
            else
            {
                if (! Blk.Has (wQ))
                    return execFail ("Command '%s' without required '%s' word", "M63", "Q");
                r = Handlers.Cmd_OutputPWM ((uint32_t) rounded (wP, 0.0), Blk.Value (wQ), wordOr (wE, 50.0));
            }
            clearWord (wQ);
            clearWord (wE);
            clearWord (wR);
            break;

        // The words choose among four forms, and the order of the tests matters: L0 first, then P
        // for a single pin, then E for a parameter, and last Q alone for a plain value. Words that
        // do not belong to the chosen form are refused, because the loop at the end would clear
        // them unnoticed.
        case MCode::M64:
        {
            const uint32_t channel = (uint32_t) rounded (wH, 0.0);
            // L has to be present and 0, with a tolerance for a computed value. A missing L is not
            // 0: the pin and value forms take it as 1.
            if (Blk.Has (wL) && std::fabs (Blk.Value (wL)) < 1e-13)
            {
                const std::pair<Word, const char*> forbidden[] = { { wP, "P" }, { wQ, "Q" }, { wE, "E" }, { wR, "R" }, { wD, "D" } };
                for (const auto& f : forbidden)
                    if (Blk.Has (f.first))
                        return execFail ("Words '%s' and '%s' can not be used at same time", "L", f.second);
                r = Handlers.Cmd_OutputSPI (channel, 0, 0);
            }
            else if (Blk.Has (wP))
            {
                if (Blk.Has (wR))
                    return execFail ("Words '%s' and '%s' can not be used at same time", "P", "R");
                if (Blk.Has (wD))
                    return execFail ("Words '%s' and '%s' can not be used at same time", "P", "D");
                // Q is reduced to a level here: above 0 gives 1, anything else, or no Q, gives 0.
                r = Handlers.Cmd_OutputSPIpin (channel, pRounded, wordOr (wQ, 0.0) > 0.0 ? 1 : 0, rounded (wL, 1.0));
            }
            else if (Blk.Has (wE))
            {
                const int e = RoundInt32 (Blk.Value (wE));
                // Without L the length is the E value itself, so E8 passes 8 for both.
                const int length = Blk.Has (wL) ? RoundInt32 (Blk.Value (wL)) : e;
                // R and D go together: R needs D, and D without R is refused. A block with neither
                // passes 0 for both.
                if (Blk.Has (wR))
                {
                    if (! Blk.Has (wD))
                        return execFail ("Command '%s' without required '%s' word", "M64", "D");
                    r = Handlers.Cmd_OutputSPIparam (channel, rounded (wQ, 0.0), e, RoundInt32 (Blk.Value (wR)), RoundInt32 (Blk.Value (wD)), length);
                }
                else
                {
                    if (Blk.Has (wD))
                        return execFail ("Words '%s' and '%s' can not be used at same time", "E", "D");
                    r = Handlers.Cmd_OutputSPIparam (channel, rounded (wQ, 0.0), e, 0, 0, length);
                }
            }
            else
            {
                if (! Blk.Has (wQ))
                    return execFail ("Command '%s' without required '%s' word", "M64", "Q");
                if (Blk.Has (wR))
                    return execFail ("Word '%s' without command that uses it", "R");
                if (Blk.Has (wD))
                    return execFail ("Word '%s' without command that uses it", "D");
                r = Handlers.Cmd_OutputSPI (channel, RoundUInt32 (Blk.Value (wQ)), rounded (wL, 1.0));
            }
            for (Word w : { wH, wQ, wE, wR, wD, wL })
                clearWord (w);
            break;
        }

        // The serial and the I2C output follow the same rules and differ in the handler, the name
        // in the messages and the default of H, which is 1 for M65 and 0 for M66.
        case MCode::M65:
        case MCode::M66:
        {
            const bool serial = m == MCode::M65;
            const int target = serial ? rounded (wH, 1.0) : rounded (wH, 0.0);
            const char* name = serial ? "M65" : "M66";
            if (Blk.Has (wE))
            {
                const int e = RoundInt32 (Blk.Value (wE));
                // These zeros are passed when the block has neither R nor D; as with M64, one
                // without the other fails or is refused.
                int rr = 0, d = 0;
                if (Blk.Has (wR))
                {
                    if (! Blk.Has (wD))
                        return execFail ("Command '%s' without required '%s' word", name, "D");
                    rr = RoundInt32 (Blk.Value (wR));
                    d = RoundInt32 (Blk.Value (wD));
                }
                else if (Blk.Has (wD))
                {
                    return execFail ("Words '%s' and '%s' can not be used at same time", "E", "D");
                }
                r = serial ? Handlers.Cmd_OutputSerialparam (target, rounded (wQ, 0.0), e, rr, d)
                           : Handlers.Cmd_OutputI2Cparam (target, rounded (wQ, 0.0), e, rr, d);
            }
            else
            {
                if (Blk.Has (wR))
                    return execFail ("Word '%s' without command that uses it", "R");
                if (Blk.Has (wD))
                    return execFail ("Word '%s' without command that uses it", "D");
                r = serial ? Handlers.Cmd_OutputSerial (target, RoundUInt32 (wordOr (wQ, 0.0)))
                           : Handlers.Cmd_OutputI2C (target, RoundUInt32 (wordOr (wQ, 0.0)));
            }
            for (Word w : { wH, wQ, wE, wR, wD })
                clearWord (w);
            break;
        }

        default:
            return execFail ("Unexpected");
    }

    if (r != 0)
        return execFail();
    // M59 waits for an input and sets nothing, so it is left out of the count.
    if (m != MCode::M59 && machineRun())
        Output.CountCommand();
    return doneM (MGroup::outputs, { wP });
}

int BlockExecCls::execUserM()
{
    // With KeepMGroup9 the code and its words stay in the block untouched.
    if (Blk.M[MGroup::userM] < 0 || Opts.KeepMGroup9)
        return 0;

    // The code and its words are dropped: nothing of the block moves on them.
    return doneM (MGroup::userM, { wX, wY, wZ, wA, wB, wC, wU, wV, wW, wI, wJ, wK, wP, wQ, wR, wD, wE, wH, wL });
}

// M50 to M58 share one switch value from P, while M48 and M49 carry theirs in the code. P is
// consumed in each case.
int BlockExecCls::execEnables()
{
    const int m = Blk.M[MGroup::enables];
    if (m < 0)
        return 0;

    // A missing P means on. P0 and negative values mean off, and the small threshold keeps a
    // computed value next to 0 from switching on.
    const int enable = wordOr (wP, 1.0) > 1e-6 ? 1 : 0;
    int r = 0;
    switch (m)
    {
        case MCode::M48: r = Handlers.Cmd_OverridesEnable (1); break;
        case MCode::M49: r = Handlers.Cmd_OverridesEnable (0); break;
        case MCode::M50: r = Handlers.Cmd_FeedOverrideEnable (enable); break;
        case MCode::M51: r = Handlers.Cmd_SpindleOverrideEnable (enable); break;
        case MCode::M53: r = Handlers.Cmd_PauseEnable (enable); break;
        case MCode::M54:
            // R is cut to a whole number, not rounded, so R0.9 counts as 0.
            r = Handlers.Cmd_THCEnable (enable, Blk.Has (wR) && (int) Blk.Value (wR) != 0 ? 1 : 0, wordOr (wQ, 0.0));
            clearWord (wQ);
            clearWord (wR);
            break;
        case MCode::M55: r = Handlers.Cmd_TransformationEnable (enable); break;
        case MCode::M56: r = Handlers.Cmd_WarpEnable (enable); break;
        case MCode::M57: r = Handlers.Cmd_SwapEnable (enable); break;
        case MCode::M58: r = Handlers.Cmd_MetaEnable (enable); break;
        default: return execFail ("Unexpected");
    }
    return finishM (r, MGroup::enables, { wP });
}

// Only notes the pause in the block. M98 and M99 share the group and are just consumed here. The
// two pauses are counted without asking for a machine run, unlike the other commands.
int BlockExecCls::execPauses()
{
    const int m = Blk.M[MGroup::flow];
    if (m < 0)
        return 0;

    if (m == MCode::M0)
    {
        Blk.PauseRequest = 0;
        Output.CountCommand();
    }
    else if (m == MCode::M1)
    {
        // A negative value means that no pause is requested yet. M1 does not replace a request
        // that is already there, whereas M0 sets 0 in any case.
        if (Blk.PauseRequest < 0)
            Blk.PauseRequest = 1;
        Output.CountCommand();
    }
    else if (m != MCode::M98 && m != MCode::M99)
    {
        return execFail ("Unexpected");
    }

    return doneM (MGroup::flow);
}

//==============================================================================
// 26 to 34.

int BlockExecCls::execG9()
{
    if (Blk.G[GGroup::nonModal] != GCode::G9)
        return 0;

    // Has to come before the test for axis words, so that "G9 H0 E5" counts as one with X5 and
    // sets the position.
    if (execAxisByNumber() != 0)
        return 1;

    // Without axis words G9 (also the one an ENDSUB or a return leaves) only
    // resynchronises the machine: a record that a run without one has no use for.
    if (AnyAxisWord (Blk))
    {
        if (Handlers.Cmd_SetPosition (axisWordsMM()) != 0)
            return execFail();
    }
    else if (machineRun() && Handlers.Cmd_Synchronize() != 0)
    {
        return execFail();
    }

    return doneG (GGroup::nonModal, { wE, wH }, true);
}

// P is consumed only with G64; under G61 or G61.1 it stays in the block, as this step does not use
// it.
int BlockExecCls::execBlend()
{
    const int g = Blk.G[GGroup::pathMode];
    if (g < 0)
        return 0;

    int r = 0;
    if (g == GCode::G61 || g == GCode::G61_1)
        r = Handlers.Set_MotionMode (blendExactPath, 0.0);
    else if (g == GCode::G64)
        r = Handlers.Set_MotionMode (blendContinuous, Blk.Has (wP) ? State->ToMM (Blk.Value (wP)) : nan);
    else
        return execFail ("Unexpected");

    if (r != 0)
        return execFail();
    if (g == GCode::G64)
        clearWord (wP);
    return doneG (GGroup::pathMode);
}

// The offset is always set before it is made active, so the switch finds the new values. G49 only
// switches off and passes no new offset.
int BlockExecCls::execToolLengthOffset()
{
    const int g = Blk.G[GGroup::toolLength];
    if (g < 0)
        return 0;

    if (g == GCode::G43 || g == GCode::G44)
    {
        // Without H the tool in the spindle supplies the offset.
        int tool = State->currentTool;
        const bool hasH = Blk.Has (wH);
        if (hasH)
            tool = RoundInt32 (Blk.Value (wH));
        if (tool < 0)
            return execFail ("Tool number is not valid");

        // H0 skips the table and only switches the offset on, with the values set before. The
        // current tool is looked up even if its number is 0, as it did not come from an H word.
        if (! hasH || tool > 0)
        {
            POSITION offset;
            if (State->toolTable.Find (tool) != nullptr)
                offset = State->toolTable.GetOffset (tool);
            // G44 applies the offset in the opposite direction: a table value of 10 becomes -10.
            if (g == GCode::G44)
                offset = offset * -1.0;
            if (Handlers.Set_ToolOffset (offset) != 0)
                return execFail();
        }
        if (Handlers.Set_ToolOffsetActive (1) != 0)
            return execFail();
        if (hasH)
            clearWord (wH);
    }
    else if (g == GCode::G43_1 || g == GCode::G44_1)
    {
        POSITION offset = axisWordsMM();
        if (g == GCode::G44_1)
            offset = offset * -1.0;
        if (Handlers.Set_ToolOffset (offset) != 0 || Handlers.Set_ToolOffsetActive (1) != 0)
            return execFail();
        // The axis words were the offset itself. Left in the block, they would be taken for the
        // target of a move.
        clearAxisWords();
    }
    else if (g == GCode::G49)
    {
        if (Handlers.Set_ToolOffsetActive (0) != 0)
            return execFail();
    }
    else
    {
        return execFail ("Unexpected");
    }

    return doneG (GGroup::toolLength);
}

// D means different things here: for G41 and G42 it is the number of a tool in the table, for
// G41.1 and G42.1 it is the diameter itself.
int BlockExecCls::execCutterComp()
{
    const int g = Blk.G[GGroup::cutterComp];
    if (g < 0)
        return 0;

    int r = 0;
    if (g == GCode::G40)
    {
        r = Handlers.Cmd_ToolCompensation (toolCompOff, 0.0);
    }
    else if (g == GCode::G41 || g == GCode::G42)
    {
        // Without D the current tool is used. With tool 3 of diameter 6 in the table, "G41 D3"
        // compensates to the left with 6.
        const int tool = Blk.Has (wD) ? RoundInt32 (Blk.Value (wD)) : State->currentTool;
        const double diameter = State->toolTable.Find (tool) != nullptr ? State->toolTable.GetDiameter (tool) : nan;
        // A tool without an entry, or without a usable diameter, turns the compensation off and
        // does not fail the block.
        if (std::isfinite (diameter) && diameter > 0.0)
            r = Handlers.Cmd_ToolCompensation (g == GCode::G41 ? toolCompLeft : toolCompRight, diameter);
        else
            r = Handlers.Cmd_ToolCompensation (toolCompOff, 0.0);
        clearWord (wD);
    }
    else if (g == GCode::G41_1 || g == GCode::G42_1)
    {
        // A length in the program's units: D0.25 in inches is 6.35 mm. A missing D gives nan and
        // so ends in the branch that switches off.
        const double diameter = Blk.Has (wD) ? State->ToMM (Blk.Value (wD)) : nan;
        if (std::isfinite (diameter) && diameter > 0.0)
            r = Handlers.Cmd_ToolCompensation (g == GCode::G41_1 ? toolCompLeft : toolCompRight, diameter);
        else
            r = Handlers.Cmd_ToolCompensation (toolCompOff, 0.0);
        clearWord (wD);
        // L is accepted with these codes and consumed, but its value has no effect here.
        clearWord (wL);
    }
    else
    {
        return execFail ("Unexpected");
    }

    return finishG (r, GGroup::cutterComp);
}

int BlockExecCls::execWorkOffset()
{
    const int g = Blk.G[GGroup::offsetG92];
    if (g < 0)
        return 0;
    if (g != GCode::G92 && g != GCode::G92_1)
        return execFail ("Unexpected");

    if (execAxisByNumber() != 0)
        return 1;

    POSITION p = axisWordsMM();
    // Kept for G92.1, which uses the given values as the offset, or a default POSITION when the
    // block names no axis.
    const bool given = p.IsAnyDefined();

    // G53 is consumed here, ahead of the motion step, so it applies to the values of the offset
    // and no longer to a move.
    if (takeG53())
    {
        // The given values are machine coordinates: the point in program coordinates takes their place.
        POSITION machine = p;
        // ToWork gets a complete point: the axes missing from the block come from the present
        // machine position.
        machine.FillUndefined (State->machinePos);
        POSITION work = State->ToWork (machine);
        // Only the axes the block gave are kept from the converted point. With "G53 G92 X10" the
        // other axes helped in the conversion but stay undefined in p, so they do not count as
        // given.
        p = POSITION::KeepWhereDefined (work, p);
    }

    int r = 0;
    if (g == GCode::G92)
        r = Handlers.Set_WorkOffsetFromPosition (p);
    else
        r = Handlers.Set_WorkOffset (given ? p : POSITION());
    return finishG (r, GGroup::offsetG92, { wH, wE }, true);
}

int BlockExecCls::execAxisOffset()
{
    const int g = Blk.G[GGroup::offsetG52];
    if (g < 0)
        return 0;

    int r = 0;
    // G52 passes the axes it names and leaves the others undefined; G52.1 passes a default
    // POSITION and does not read the axis words.
    if (g == GCode::G52)
        r = Handlers.Set_LocalOffset (axisWordsMM());
    else if (g == GCode::G52_1)
        r = Handlers.Set_LocalOffset (POSITION());
    else
        return execFail ("Unexpected");
    return finishG (r, GGroup::offsetG52, {}, true);
}

int BlockExecCls::execScale()
{
    const int g = Blk.G[GGroup::scale];
    if (g < 0)
        return 0;

    if (g == GCode::G50)
    {
        // Both sets of axes go back to factor 1 about 0. Axis words in a G50 block are not cleared
        // and remain for the motion step.
        if (Handlers.Set_ScaleXYZ (VECTOR (0, 0, 0), VECTOR (1, 1, 1)) != 0 || Handlers.Set_ScaleUVW (VECTOR (0, 0, 0), VECTOR (1, 1, 1)) != 0)
            return execFail();
    }
    else if (g == GCode::G51)
    {
        const bool xyz = Blk.Has (wX) || Blk.Has (wY) || Blk.Has (wZ);
        const bool uvw = Blk.Has (wU) || Blk.Has (wV) || Blk.Has (wW);
        const bool ijk = Blk.Has (wI) || Blk.Has (wJ) || Blk.Has (wK);
        // I, J and K hold the factors of one set of axes only, and the centre's letters tell which
        // set, so the two cannot be mixed.
        if (xyz && uvw)
            return execFail ("Words '%s' and '%s' can not be used at same time", "XYZ", "UVW");
        if (ijk && Blk.Has (wP))
            return execFail ("Words '%s' and '%s' can not be used at same time", "IJK", "P");

        const VECTOR centreXYZ = State->VectorToMM (WordsToXYZ (Blk, nan));
        const VECTOR centreUVW = State->VectorToMM (WordsToUVW (Blk, nan));
        // P is one factor for all six axes: it goes to both sets, even if the block names a centre
        // for one of them. The axes of the centre that are not given are passed as nan.
        if (Blk.Has (wP))
        {
            const double f = Blk.Value (wP);
            if (Handlers.Set_ScaleXYZ (centreXYZ, VECTOR (f, f, f)) != 0 || Handlers.Set_ScaleUVW (centreUVW, VECTOR (f, f, f)) != 0)
                return execFail();
        }
        else
        {
            // A factor that is not given is 1, so "G51 X0 Y0 I2" scales X by 2 and leaves Y and Z
            // as they are. Without U, V or W the factors go to XYZ.
            const VECTOR factors = WordsToIJK (Blk, 1.0);
            const int r = uvw ? Handlers.Set_ScaleUVW (centreUVW, factors) : Handlers.Set_ScaleXYZ (centreXYZ, factors);
            if (r != 0)
                return execFail();
        }
        // The axis words were the centre of the scaling; they have to go before the motion step
        // would read them as a target.
        for (Word w : { wX, wY, wZ, wU, wV, wW, wI, wJ, wK, wP })
            clearWord (w);
    }
    else
    {
        return execFail ("Unexpected");
    }

    return doneG (GGroup::scale);
}

int BlockExecCls::execRotation()
{
    const int g = Blk.G[GGroup::rotation];
    if (g < 0)
        return 0;

    if (g == GCode::G68)
    {
        const bool xy = Blk.Has (wX) || Blk.Has (wY);
        const bool uvw = Blk.Has (wU) || Blk.Has (wV) || Blk.Has (wW);
        // Refuses any of X, Y or Z next to U, V or W. The second half catches a Z alone, which xy
        // does not cover.
        if ((xy && uvw) || (! xy && uvw && Blk.Has (wZ)))
            return execFail ("Words '%s' and '%s' can not be used at same time", "XYZ", "UVW");

        // Without R the angle is 0. It is not a length and is not converted, unlike the centre.
        const double angle = wordOr (wR, 0.0);
        const int r = (uvw && ! xy) ? Handlers.Set_RotationUVW (State->VectorToMM (WordsToUVW (Blk, nan)), angle)
                                    : Handlers.Set_RotationXYZ (State->VectorToMM (WordsToXYZ (Blk, nan)), angle);
        if (r != 0)
            return execFail();
        for (Word w : { wX, wY, wZ, wU, wV, wW, wR })
            clearWord (w);
    }
    else if (g == GCode::G69)
    {
        // Clears both rotations, as the block does not tell which of them an earlier G68 has set.
        if (Handlers.Set_RotationXYZ (VECTOR (0, 0, 0), 0.0) != 0 || Handlers.Set_RotationUVW (VECTOR (0, 0, 0), 0.0) != 0)
            return execFail();
    }
    else
    {
        return execFail ("Unexpected");
    }

    return doneG (GGroup::rotation);
}

// Maps the code to the number of a coordinate system from 1 to 999, the same numbers that G10 L2
// takes as P. The selection comes before the motion step, so a move in the same block already runs
// in the new system.
int BlockExecCls::execCoordinateSystem()
{
    const int g = Blk.G[GGroup::coordinateSystem];
    if (g < 0)
        return 0;

    int number = -1;
    switch (g)
    {
        case GCode::G54: number = 1; break;
        case GCode::G55: number = 2; break;
        case GCode::G56: number = 3; break;
        case GCode::G57: number = 4; break;
        case GCode::G58: number = 5; break;
        case GCode::G59:
            if (Blk.Has (wP))
            {
                // Here P is the number of the system itself: "G59 P12" selects 12, while "G54.1
                // P12" selects 18.
                number = RoundInt32 (Blk.Value (wP));
                if (number < 1 || number > 999)
                    return execFail ("Coordinate system number is not valid");
            }
            else
            {
                number = 6;
            }
            clearWord (wP);
            break;
        case GCode::G59_1: number = 7; break;
        case GCode::G59_2: number = 8; break;
        case GCode::G59_3: number = 9; break;
        case GCode::G54_1:
            if (Blk.Has (wP))
            {
                const int p = RoundInt32 (Blk.Value (wP));
                // 993 is the highest P because 6 is added to it, which gives 999. P1 gives 7, the
                // system that G59.1 selects too.
                if (p < 1 || p > 993)
                    return execFail ("Coordinate system number is not valid");
                number = p + 6;
            }
            clearWord (wP);
            break;
        default:
            return execFail ("Unexpected");
    }

    // The number is still -1 after a G54.1 without P: then no system is selected, and the code is
    // passed on with 0 as a success.
    return finishG (number > 0 ? Handlers.Set_CoordinateSystemSelected ((uint32_t) number) : 0,
                    GGroup::coordinateSystem);
}

} // namespace Interpreter
