// Block execution: ExecCode applies one parsed block to the modal state in a
// fixed order (units, plane, distance modes, ..., offsets, coordinate system,
// comments, motion, end of block), consuming every code and word it uses so
// that the block checks afterwards find only what nobody used.

#include "interpreter/source/LineParseCls.h"

#include "interpreter/exec/BlockErrorSite.h"
#include "interpreter/exec/MoveGeometryCls.h"
#include "interpreter/source/CallFlowCls.h"
#include "interpreter/source/LineParseFormat.h"
#include "interpreter/state/ModalStateCls.h"
#include "interpreter/source/GMCodeTables.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>

namespace Interpreter
{

namespace
{
    // Stands for a value the block did not give. It passes through the position and vector calls,
    // so an omitted axis stays apart from an axis programmed as 0, and tests such as std::isfinite
    // pick it out.
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
}

//==============================================================================
int LineParseCls::execFail (const char* format, ...)
{
    // The text goes to failV under the name ExecCode and failV's result is handed back, so a step
    // can fail with a single return statement. The call without a format is used after a handler,
    // setter or geometry call has itself returned non-zero.
    va_list args;
    va_start (args, format);
    const int result = failV ("ExecCode", format, args);
    va_end (args);
    return result;
}

// Axes without a word enter the conversion as NaN, so the caller can tell which axes were
// programmed. It reads the words and leaves them in the block; the caller clears them once its
// command has succeeded.
POSITION LineParseCls::axisWordsMM() const
{
    return State->PositionToMM (GetAxisWords (nan));
}

// Covers the nine axis letters. The polar words and the H and E pair are not among them, so a step
// that accepts those has to clear them itself.
void LineParseCls::clearAxisWords()
{
    for (Word w : { wX, wY, wZ, wA, wB, wC, wU, wV, wW })
        clearWord (w);
}

// Tests for G53 and consumes it in one go, so a second call in the same block answers false.
// Whichever step asks first gets the machine coordinates, and it must keep the answer in a
// variable if it needs it twice.
bool LineParseCls::takeG53()
{
    if (Blk.G[GGroup::nonModal] != GCode::G53)
        return false;
    // A slot value of -1 means that no code of this group is waiting, which is how the later steps
    // and the block checks see that the code was used.
    Blk.G[GGroup::nonModal] = -1;
    return true;
}

//==============================================================================
int LineParseCls::ExecCode()
{
    if (State == nullptr)
        return execFail ("Unexpected");

    // 1. The block number is consumed.
    Blk.NPresent = false;

    // 2. The lines of a shape subroutine are captured as shapes, not run.
    if (CallFlow->IsInDataCall())
        return execRedirected();

    // 3 to 12: the modes, in the RS-274 order.
    {
        // Units come first because later steps convert lengths with the state's units. In "G20 G1
        // F10" the switch to inches is in force before the feed word is read, so F10 becomes 254
        // mm per minute.
        const int g = Blk.G[GGroup::units];
        if (g >= 0)
        {
            if (g == GCode::G20 || g == GCode::G70)
                Set_Units (unitsInches);
            else if (g == GCode::G21 || g == GCode::G71)
                Set_Units (unitsMillimetres);
            else
                return execFail ("Unexpected");
            Blk.G[GGroup::units] = -1;
        }
    }
    if (Blk.G[GGroup::plane] >= 0)
    {
        const int g = Blk.G[GGroup::plane];
        // A code outside the three planes maps to -1 and fails before Set_Plane is called, so the
        // state keeps its plane.
        const int plane = g == GCode::G17 ? planeXY : g == GCode::G19 ? planeYZ : g == GCode::G18 ? planeZX : -1;
        if (plane < 0)
            return execFail ("Unexpected");
        if (Set_Plane (plane) != 0)
            return execFail();
        Blk.G[GGroup::plane] = -1;
    }
    // One row describes a group with two codes: codeA hands valueA to the setter and codeB hands
    // valueB. A further mode pair of this kind needs a table row and no new branch.
    struct ModeStep { int group; int codeA; int valueA; int codeB; int valueB; int (BlockHandlersCls::*setter) (int); };
    // With code 910 in group 4, for example, the loop calls Set_DistanceMode with 1, and with 900
    // it calls it with 0. These modes have to be set before the motion step works out end points
    // and arc centres from the words.
    const ModeStep modes[] = {
        { 4, 900, 0, 910, 1, &BlockHandlersCls::Set_DistanceMode },
        { 5, 901, 0, 911, 1, &BlockHandlersCls::Set_DistanceModeIJK },
        { 6, 902, 0, 912, 1, &BlockHandlersCls::Set_DistanceModeABC },
    };
    for (const ModeStep& m : modes)
    {
        const int g = Blk.G[m.group];
        if (g < 0)
            continue;
        // A code that fits neither column is refused before the setter runs, since the choice
        // below would otherwise treat it as codeB.
        if (g != m.codeA && g != m.codeB)
            return execFail ("Unexpected");
        (handlers().*m.setter) (g == m.codeA ? m.valueA : m.valueB);
        Blk.G[m.group] = -1;
    }
    // M82 and M83 drive the same setter as the group 6 codes above. They run later, so the M code
    // decides when a block holds both.
    if (Blk.M[MGroup::distanceABC] >= 0)
    {
        if (Blk.M[MGroup::distanceABC] != MCode::M82 && Blk.M[MGroup::distanceABC] != MCode::M83)
            return execFail ("Unexpected");
        Set_DistanceModeABC (Blk.M[MGroup::distanceABC] == MCode::M83 ? 1 : 0);
        Blk.M[MGroup::distanceABC] = -1;
        // M codes are counted in the block as well as held in their slots, so every step that
        // consumes one lowers MCount together with clearing the slot. G codes have no such count
        // here.
        --Blk.MCount;
    }
    // These rows form a second table so that they run after the M82 and M83 step, which keeps the
    // fixed order of the modes.
    const ModeStep more[] = {
        { 13, 70, latheDiameter, 80, latheRadius, &BlockHandlersCls::Set_LatheMode },
        { 8, 980, cycleReturnToInitial, 990, cycleReturnToR, &BlockHandlersCls::Set_CycleReturnMode },
        { 7, 150, 0, 160, 1, &BlockHandlersCls::Set_PolarMode },
    };
    for (const ModeStep& m : more)
    {
        const int g = Blk.G[m.group];
        if (g < 0)
            continue;
        if (g != m.codeA && g != m.codeB)
            return execFail ("Unexpected");
        (handlers().*m.setter) (g == m.codeA ? m.valueA : m.valueB);
        Blk.G[m.group] = -1;
    }
    if (Blk.G[GGroup::feedMode] >= 0)
    {
        const int g = Blk.G[GGroup::feedMode];
        // The feed mode is settled before the feed word, because execFeedWord looks at
        // State->feedMode to decide whether F is a length that needs conversion.
        const int mode = g == GCode::G94 ? feedPerMinuteMode : g == GCode::G93 ? feedInverseTimeMode : g == GCode::G95 ? feedPerRevMode : -1;
        if (mode < 0)
            return execFail ("Unexpected");
        Set_FeedMode (mode);
        Blk.G[GGroup::feedMode] = -1;
    }

    // Read here without being consumed. The feed and spindle steps need it to leave F or S in the
    // block for motions that use those words themselves, and execMotion clears the slot later.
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

    // Reached when no step failed. A failing step ends the block at once, and what earlier steps
    // set in the modal state is not rolled back here.
    return 0;
}

//==============================================================================
int LineParseCls::execFeedWord (int motion)
{
    if (! Blk.Has (wF))
        return 0;

    // For these motions F belongs to the command and stays in the block. G32, for instance, takes
    // it as the thread pitch in execSync, so setting it here as the modal feed would both change
    // the feed rate and remove the word G32 requires.
    const bool forCommand = motion == GCode::G12 || motion == GCode::G13 || motion == GCode::G32 || motion == GCode::G72 || motion == GCode::G72_1
                            || motion == GCode::G72_2 || motion == GCode::G73 || motion == GCode::G74 || (motion >= GCode::G81 && motion <= GCode::G89);
    if (forCommand)
        return 0;

    double f = Blk.Value (wF);
    // F0 is refused along with negative values.
    if (f <= 0.0)
        return execFail ("Feed rate must be positive");
    // In inverse time mode F is not a length per time, so it is passed on as read. In the other
    // modes its length part is converted to millimetres.
    if (State->feedMode != feedInverseTimeMode)
        f = State->ToMM (f);
    Set_FeedRate (f);
    clearWord (wF);
    return 0;
}

// The mode is handled before the S word because the same number means revolutions or surface speed
// depending on the mode, and "G96 S100" must already be read in the new mode.
int LineParseCls::execSpindleWords (int motion)
{
    if (Blk.G[GGroup::spindleMode] >= 0)
    {
        if (Blk.G[GGroup::spindleMode] == GCode::G96)
        {
            // D is the speed limit for surface speed mode. A missing, zero or negative D leaves
            // the earlier limit in force, and the word is consumed in either case.
            if (Blk.Has (wD) && Blk.Value (wD) > 0.0)
                State->spindleMaxRpm = Blk.Value (wD);
            clearWord (wD);
            Set_SpindleMode (spindleSurfaceSpeedMode);
        }
        else if (Blk.G[GGroup::spindleMode] == GCode::G97)
        {
            Set_SpindleMode (spindleRpmMode);
        }
        else
        {
            return execFail ("Unexpected");
        }
        Blk.G[GGroup::spindleMode] = -1;
    }

    if (! Blk.Has (wS))
        return 0;
    // S stays in the block for these cycles. The range ends at G84, while the one for F runs to
    // G89, so S in a G85 block is applied here although its F is not.
    if (motion == GCode::G73 || motion == GCode::G74 || (motion >= GCode::G81 && motion <= GCode::G84))
        return 0;

    double s = Blk.Value (wS);
    if (s < 0.0)
        return execFail ("Spindle speed must be positive");
    // Converts surface speed to millimetres per minute, from feet with inch units and from metres
    // otherwise: S100 becomes 30480 with inches and 100000 with millimetres.
    if (State->spindleMode == spindleSurfaceSpeedMode)
        s *= State->units == unitsInches ? 304.8 : 1000.0;

    // With M3, M4 or M5 in the same block the speed is merely stored, and execMachineGroup3 issues
    // the spindle command afterwards. Without one, a speed command is issued here.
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
            Stats.AddSpindle (s);
        }
    }
    else if (Cmd_SpindleSpeed (s) != 0)
    {
        return execFail();
    }
    clearWord (wS);
    return 0;
}

// Turns the pair H (axis number) and E (value) into an ordinary axis word, so the code that
// follows needs no special case. It must run before the axis words are read, and H and E stay in
// the block for the caller to clear.
int LineParseCls::execAxisByNumber()
{
    if (! Blk.Has (wH))
        return 0;
    if (! Blk.Has (wE))
        return execFail ("Word '%s' without required '%s' word", "H", "E");
    // Axis letters and H exclude each other. Since this method sets an axis word itself, a second
    // call in the same block would fail here unless H was cleared in between.
    if (HasAxisWord())
        return execFail ("Words '%s' and '%s' can not be used at same time", "H", "AXIS");

    const int axis = RoundInt32 (Blk.Value (wH));
    const Word axes[] = { wX, wY, wZ, wA, wB, wC, wU, wV, wW };
    // The table is in the order X Y Z A B C U V W, so "H2 E5" becomes Z5. The value is stored as
    // read and is converted later like a programmed word. A number outside 0 to 8 sets no word.
    if (axis >= 0 && axis <= 8)
        Blk.Words[axes[axis]] = { true, Blk.Value (wE) };
    return 0;
}

//==============================================================================
// 16: G28.1 and G30.1 (home positions) and G10 (settings).

int LineParseCls::execNonModal()
{
    const int g = Blk.G[GGroup::nonModal];
    if (g == GCode::G28_1 || g == GCode::G30_1)
    {
        // G28.1 stores home position 1 and G30.1 home position 2, which execHome later reads for
        // G28 and G30. Omitted axes are passed as NaN.
        if (Set_HomePosition (g == GCode::G28_1 ? 1 : 2, axisWordsMM()) != 0)
            return execFail();
        clearAxisWords();
        Blk.G[GGroup::nonModal] = -1;
        return 0;
    }
    if (g == GCode::G10)
        return execG10();
    return 0;
}

// The L word picks the form of G10. Each form checks its own words first and calls one setter, and
// the words are cleared after success, so a failed G10 leaves them in the block.
int LineParseCls::execG10()
{
    if (State->toolCompMode != toolCompOff)
        return execFail ("Tool compensation can not be used with %s", "G10");

    // Without L the form is 0, which matches no case and ends in the error for an invalid settings
    // number.
    const int form = Blk.Has (wL) ? RoundInt32 (Blk.Value (wL)) : 0;

    // Clears the words of every form together, so a word that the chosen form accepts but does not
    // use is dropped as well and is not reported by the block checks.
    auto clearAll = [this]
    {
        for (Word w : { wL, wP, wD, wR, wI, wJ, wK, wQ, wH, wE })
            clearWord (w);
        clearAxisWords();
        Blk.G[GGroup::nonModal] = -1;
    };

    // L3 is handled before execAxisByNumber because its letters are plain coefficients and not
    // axis positions. That is also why H and E are refused here and why no unit conversion takes
    // place.
    if (form == 3)
    {
        const std::pair<Word, const char*> required[] = { { wX, "X" }, { wY, "Y" }, { wZ, "Z" }, { wA, "A" }, { wB, "B" },
                                                          { wC, "C" }, { wI, "I" }, { wJ, "J" }, { wK, "K" } };
        for (const auto& r : required)
            if (! Blk.Has (r.first))
                return execFail ("Command '%s' without required '%s' word", "G10 L3", r.second);
        const std::pair<Word, const char*> forbidden[] = { { wP, "P" }, { wR, "R" }, { wH, "H" }, { wE, "E" } };
        for (const auto& f : forbidden)
            if (Blk.Has (f.first))
                return execFail ("Words '%s' and '%s' can not be used at same time", "G10 L3", f.second);

        // The order of the array is what Set_Transformation receives: the nine axis letters, then
        // I J K. U, V and W may be omitted and then count as 0, 0 and 1, while the other nine were
        // checked as present above.
        const double values[12] = { Blk.Value (wX), Blk.Value (wY), Blk.Value (wZ), Blk.Value (wA), Blk.Value (wB),
                                    Blk.Value (wC), wordOr (wU, 0.0), wordOr (wV, 0.0), wordOr (wW, 1.0),
                                    Blk.Value (wI), Blk.Value (wJ), Blk.Value (wK) };
        if (Set_Transformation (values) != 0)
            return execFail();
        clearAll();
        return 0;
    }

    if (execAxisByNumber() != 0)
        return 1;
    // Read after execAxisByNumber so that an axis given through H and E is included.
    const POSITION position = axisWordsMM();

    switch (form)
    {
        // L1 stores the given values as the tool's entry, while L10 has the entry worked out from
        // a position. The checks on P, the name and the diameter are shared.
        case 1:
        case 10:
        {
            if (! Blk.Has (wP))
                return execFail ("Command '%s' without required '%s' word", "G10 L1", "P");
            const int tool = RoundInt32 (Blk.Value (wP));
            if (tool < 0 || tool > 999)
                return execFail ("Tool number is not valid");

            // The first comment of the block names the tool. Placeholders are expanded in a copy,
            // so the comment itself stays as written for the later comment step. Without a comment
            // the name is empty.
            std::string name;
            if (Blk.Comments.GetCount() > 0)
            {
                name = Blk.Comments.GetAt (0);
                State->ExpandPlaceholders (name);
            }
            // D gives the diameter and R the radius, so R3 counts as 6. D is taken when both are
            // present. With neither, NaN tells the setter that no diameter was given.
            double diameter = Blk.Has (wD) ? Blk.Value (wD) : Blk.Has (wR) ? 2.0 * Blk.Value (wR) : nan;
            diameter = State->ToMM (diameter);

            const int r = form == 1 ? Set_ToolTableEntry (tool, position, name, diameter)
                                    : Set_ToolTableEntryFromPosition (tool, position, name, diameter);
            if (r != 0)
                return execFail();
            break;
        }

        // L2 and L20 differ like L1 and L10: given values, or an entry worked out from a position.
        // System numbers run from 1 to 999, so P0 is refused.
        case 2:
        case 20:
        {
            if (! Blk.Has (wP))
                return execFail ("Command '%s' without required '%s' word", "G10 L2", "P");
            const int number = RoundInt32 (Blk.Value (wP));
            if (number < 1 || number > 999)
                return execFail ("Coordinate system number is not valid");
            // R is an angle here, so it is not converted with the length units. NaN means that no
            // rotation was given.
            const double rotation = Blk.Has (wR) ? Blk.Value (wR) : nan;

            const int r = form == 2 ? Set_CoordinateSystemEntry (number, position, rotation)
                                    : Set_CoordinateSystemEntryFromPosition (number, position, rotation);
            if (r != 0)
                return execFail();
            break;
        }

        // L9 sets the current position, as G9 with axis words does in execG9. P and R have no
        // meaning in this form and are refused rather than dropped.
        case 9:
        {
            if (Blk.Has (wP))
                return execFail ("Words '%s' and '%s' can not be used at same time", "G10 L9", "P");
            if (Blk.Has (wR))
                return execFail ("Words '%s' and '%s' can not be used at same time", "G10 L9", "R");
            if (Cmd_SetPosition (position) != 0)
                return execFail();
            break;
        }

        default:
            return execFail ("Settings number is not valid");
    }

    clearAll();
    return 0;
}

//==============================================================================
// 17 to 24: machine functions.

int LineParseCls::execToolWords()
{
    if (Blk.Has (wT))
    {
        // The selection comes before the tool change, so in "T5 M6" tool 5 is already selected
        // when the change is commanded.
        if (Set_ToolSelected ((uint32_t) RoundInt32 (Blk.Value (wT))) != 0)
            return execFail();
        clearWord (wT);
    }

    const int m = Blk.M[MGroup::toolChange];
    if (m < 0)
        return 0;

    // Copies the first comment of the block into the state as the tool's name. Without a comment
    // the earlier name stays, and the comment remains in the block for execComments.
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
        if (Cmd_ToolChange() != 0)
            return execFail();
        takeComment();
    }
    else if (m == MCode::M61)
    {
        // M61 takes the tool number from Q, and a missing Q counts as tool 0.
        if (Set_ToolSet ((uint32_t) RoundInt32 (wordOr (wQ, 0.0))) != 0)
            return execFail();
        takeComment();
        clearWord (wQ);
    }
    else
    {
        return execFail ("Unexpected");
    }

    // The count tells execEndOfBlock whether anything was commanded since the last pause. Here it
    // rises on machine runs and not on others.
    if (machineRun())
        Output.CountCommand();
    Blk.M[MGroup::toolChange] = -1;
    --Blk.MCount;
    return 0;
}

int LineParseCls::execMachineGroup3()
{
    const int m = Blk.M[MGroup::spindle];
    if (m < 0)
        return 0;
    const int direction = m == MCode::M3 ? spindleClockwise : m == MCode::M4 ? spindleCounterClockwise : m == MCode::M5 ? spindleStopped : -1;
    if (direction < 0)
        return execFail ("Unexpected");
    // The speed is not passed here. An S word of the same block was already stored in the state by
    // execSpindleWords, which is why that step has to run first.
    if (Cmd_Spindle (direction) != 0)
        return execFail();
    if (machineRun())
        Output.CountCommand();
    Blk.M[MGroup::spindle] = -1;
    --Blk.MCount;
    return 0;
}

// Serves one coolant group, with the group choosing between mist and flood. The any flag is set on
// success and left alone otherwise, so the caller can gather the result of several switches.
int LineParseCls::execCoolantSwitch (int group, int onCode, int byPCode, bool pOn, bool& any)
{
    // M7 and M8 switch on; M17 and M18 switch by their P word, which they consume.
    if (Blk.M[group] < 0)
        return 0;
    const int m = Blk.M[group];
    if (m != onCode && m != byPCode)
        return execFail ("Unexpected");
    const bool on = m == onCode || pOn;
    if ((group == MGroup::mist ? Cmd_CoolantMist (on) : Cmd_CoolantFlood (on)) != 0)
        return execFail();
    // P is consumed when the code that reads it was given. After M7 or M8 it stays in the block
    // for another code or for the block checks.
    if (m == byPCode)
        clearWord (wP);
    Blk.M[group] = -1;
    --Blk.MCount;
    any = true;
    return 0;
}

int LineParseCls::execCoolant()
{
    bool any = false;
    // P is evaluated once before the switches run. With "M17 M18 P1" the mist switch already
    // clears the word, and the flood switch still needs its value.
    const bool pOn = Blk.Has (wP) && Blk.Value (wP) > 0.0;

    // M9 is carried out before the switches, so a block with M9 and M8 turns both coolants off and
    // then flood on again.
    if (Blk.M[MGroup::coolantOff] >= 0)
    {
        if (Blk.M[MGroup::coolantOff] != MCode::M9)
            return execFail ("Unexpected");
        if (Cmd_CoolantMist (0) != 0 || Cmd_CoolantFlood (0) != 0)
            return execFail();
        Blk.M[MGroup::coolantOff] = -1;
        --Blk.MCount;
        any = true;
    }
    if (execCoolantSwitch (MGroup::mist, MCode::M7, MCode::M17, pOn, any) != 0)
        return 1;
    if (execCoolantSwitch (MGroup::flood, MCode::M8, MCode::M18, pOn, any) != 0)
        return 1;

    // However many coolant codes the block holds, they count as one command.
    if (any && machineRun())
        Output.CountCommand();
    return 0;
}

// Each case checks and clears its own extra words and leaves the outcome in r. The failure test,
// the counting and the clearing of P and of the code are shared below the switch, so a new case
// should set r and break.
int LineParseCls::execGroup7()
{
    const int m = Blk.M[MGroup::outputs];
    if (m < 0)
        return 0;

    // The value is read before its presence is known, so the cases that treat a missing P
    // differently from P0 have to test hasP as well.
    const double p = Blk.Value (wP);
    const bool hasP = Blk.Has (wP);
    const int pRounded = RoundInt32 (p);
    auto rounded = [this] (Word w, double otherwise) { return RoundInt32 (wordOr (w, otherwise)); };
    int r = 0;

    switch (m)
    {
        // The motors are disabled by an explicit P that rounds to 0. A missing P enables them.
        case MCode::M10:
            r = Cmd_MotorsEnable (hasP && pRounded == 0 ? 0 : 1);
            break;

        // P selects both the kind of limit and its state: P0 turns the hard limits off and P1 to
        // P9 turn them on, P10 turns the soft limits off and P11 or more turn them on. Without P
        // the hard limits are turned on.
        case MCode::M11:
            if (! hasP)
                r = Cmd_LimitsHardEnable (1);
            else if (pRounded > 9)
                r = Cmd_LimitsSoftEnable (pRounded != 10 ? 1 : 0);
            else
                r = Cmd_LimitsHardEnable (pRounded != 0 ? 1 : 0);
            break;

        case MCode::M59:
            r = Cmd_WaitForInput ((uint32_t) rounded (wP, 0.0));
            break;

        case MCode::M62:
            r = Cmd_Output ((uint32_t) rounded (wP, 0.0), rounded (wQ, 0.0));
            clearWord (wQ);
            break;

        // R selects the RC form of the output. Otherwise Q is required and E is optional with 50
        // as its default. R therefore cannot be combined with Q or E.
        case MCode::M63:
            if (Blk.Has (wR))
            {
                if (Blk.Has (wQ))
                    return execFail ("Words '%s' and '%s' can not be used at same time", "R", "Q");
                if (Blk.Has (wE))
                    return execFail ("Words '%s' and '%s' can not be used at same time", "R", "E");
                r = Cmd_OutputRC (rounded (wP, 0.0), Blk.Value (wR));
            }
            else
            {
                if (! Blk.Has (wQ))
                    return execFail ("Command '%s' without required '%s' word", "M63", "Q");
                r = Cmd_OutputPWM ((uint32_t) rounded (wP, 0.0), Blk.Value (wQ), wordOr (wE, 50.0));
            }
            clearWord (wQ);
            clearWord (wE);
            clearWord (wR);
            break;

        case MCode::M64:
        {
            const uint32_t channel = (uint32_t) rounded (wH, 0.0);
            // L0 is its own form and is tested first: it sends a zero value with zero length. The
            // small tolerance accepts a computed L that is not exactly 0.
            if (Blk.Has (wL) && std::fabs (Blk.Value (wL)) < 1e-13)
            {
                const std::pair<Word, const char*> forbidden[] = { { wP, "P" }, { wQ, "Q" }, { wE, "E" }, { wR, "R" }, { wD, "D" } };
                for (const auto& f : forbidden)
                    if (Blk.Has (f.first))
                        return execFail ("Words '%s' and '%s' can not be used at same time", "L", f.second);
                r = Cmd_OutputSPI (channel, 0, 0);
            }
            else if (Blk.Has (wP))
            {
                // With P a single pin is driven, and Q above 0 switches it on. R and D belong to
                // the form with E.
                if (Blk.Has (wR))
                    return execFail ("Words '%s' and '%s' can not be used at same time", "P", "R");
                if (Blk.Has (wD))
                    return execFail ("Words '%s' and '%s' can not be used at same time", "P", "D");
                r = Cmd_OutputSPIpin (channel, pRounded, wordOr (wQ, 0.0) > 0.0 ? 1 : 0, rounded (wL, 1.0));
            }
            else if (Blk.Has (wE))
            {
                const int e = RoundInt32 (Blk.Value (wE));
                // In the form with E the length L defaults to the value of E itself, unlike the
                // other forms, where it defaults to 1.
                const int length = Blk.Has (wL) ? RoundInt32 (Blk.Value (wL)) : e;
                if (Blk.Has (wR))
                {
                    // R and D go together. R without D fails here, and D without R fails in the
                    // branch below, which passes 0 for both.
                    if (! Blk.Has (wD))
                        return execFail ("Command '%s' without required '%s' word", "M64", "D");
                    r = Cmd_OutputSPIparam (channel, rounded (wQ, 0.0), e, RoundInt32 (Blk.Value (wR)), RoundInt32 (Blk.Value (wD)), length);
                }
                else
                {
                    if (Blk.Has (wD))
                        return execFail ("Words '%s' and '%s' can not be used at same time", "E", "D");
                    r = Cmd_OutputSPIparam (channel, rounded (wQ, 0.0), e, 0, 0, length);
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
                r = Cmd_OutputSPI (channel, RoundUInt32 (Blk.Value (wQ)), rounded (wL, 1.0));
            }
            for (Word w : { wH, wQ, wE, wR, wD, wL })
                clearWord (w);
            break;
        }

        // Both codes follow the same word rules and differ in the command they call and in the
        // default of H, which is 1 for M65 and 0 for M66.
        case MCode::M65:
        case MCode::M66:
        {
            const bool serial = m == MCode::M65;
            const int target = serial ? rounded (wH, 1.0) : rounded (wH, 0.0);
            const char* name = serial ? "M65" : "M66";
            // E selects the form with parameters, where R needs D and D needs R. Without E, Q
            // alone is sent, counting as 0 when missing.
            if (Blk.Has (wE))
            {
                const int e = RoundInt32 (Blk.Value (wE));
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
                r = serial ? Cmd_OutputSerialparam (target, rounded (wQ, 0.0), e, rr, d)
                           : Cmd_OutputI2Cparam (target, rounded (wQ, 0.0), e, rr, d);
            }
            else
            {
                if (Blk.Has (wR))
                    return execFail ("Word '%s' without command that uses it", "R");
                if (Blk.Has (wD))
                    return execFail ("Word '%s' without command that uses it", "D");
                r = serial ? Cmd_OutputSerial (target, RoundUInt32 (wordOr (wQ, 0.0)))
                           : Cmd_OutputI2C (target, RoundUInt32 (wordOr (wQ, 0.0)));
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
    // A wait for an input (M59) is not counted, so by itself it does not make a pause due at the
    // end of the block.
    if (m != MCode::M59 && machineRun())
        Output.CountCommand();
    clearWord (wP);
    Blk.M[MGroup::outputs] = -1;
    --Blk.MCount;
    return 0;
}

int LineParseCls::execUserM()
{
    // With KeepMGroup9 set, the code and its words stay in the block untouched for whoever handles
    // them after this step.
    if (Blk.M[MGroup::userM] < 0 || Opts.KeepMGroup9)
        return 0;

    // The code and its words are dropped: nothing of the block moves on them.
    for (Word w : { wX, wY, wZ, wA, wB, wC, wU, wV, wW, wI, wJ, wK, wP, wQ, wR, wD, wE, wH, wL })
        clearWord (w);
    Blk.M[MGroup::userM] = -1;
    --Blk.MCount;
    return 0;
}

int LineParseCls::execEnables()
{
    const int m = Blk.M[MGroup::enables];
    if (m < 0)
        return 0;

    // P chooses between on and off for most of these codes, and a missing P means on. M48 and M49
    // carry their state in the code and do not look at it.
    const int enable = wordOr (wP, 1.0) > 1e-6 ? 1 : 0;
    int r = 0;
    switch (m)
    {
        case MCode::M48: r = Cmd_OverridesEnable (1); break;
        case MCode::M49: r = Cmd_OverridesEnable (0); break;
        case MCode::M50: r = Cmd_FeedOverrideEnable (enable); break;
        case MCode::M51: r = Cmd_SpindleOverrideEnable (enable); break;
        case MCode::M53: r = Cmd_PauseEnable (enable); break;
        case MCode::M54:
            // R is cut to a whole number before the test, so R0.5 counts as 0 and R1 as 1. A
            // missing R gives 0 as well.
            r = Cmd_THCEnable (enable, Blk.Has (wR) && (int) Blk.Value (wR) != 0 ? 1 : 0, wordOr (wQ, 0.0));
            clearWord (wQ);
            clearWord (wR);
            break;
        case MCode::M55: r = Cmd_TransformationEnable (enable); break;
        case MCode::M56: r = Cmd_WarpEnable (enable); break;
        case MCode::M57: r = Cmd_SwapEnable (enable); break;
        case MCode::M58: r = Cmd_MetaEnable (enable); break;
        default: return execFail ("Unexpected");
    }
    if (r != 0)
        return execFail();
    clearWord (wP);
    Blk.M[MGroup::enables] = -1;
    --Blk.MCount;
    return 0;
}

// The pause is only requested here and carried out in execEndOfBlock, so the motion and the other
// commands of the block come before it. A negative PauseRequest means that none is wanted.
int LineParseCls::execPauses()
{
    const int m = Blk.M[MGroup::flow];
    if (m < 0)
        return 0;

    if (m == MCode::M0)
    {
        // M0 sets 0, the unconditional kind, and overwrites an earlier request. M1 sets 1 only
        // when nothing was requested, so it cannot weaken a request already made.
        Blk.PauseRequest = 0;
        // Counted on every kind of run, unlike the other machine functions. The pause at the end
        // of the block needs a non-zero count, so M0 on a line of its own would otherwise be
        // skipped.
        Output.CountCommand();
    }
    else if (m == MCode::M1)
    {
        if (Blk.PauseRequest < 0)
            Blk.PauseRequest = 1;
        Output.CountCommand();
    }
    else if (m != MCode::M98 && m != MCode::M99)
    {
        return execFail ("Unexpected");
    }

    // M98 and M99 also arrive here. This step takes no action on them beyond consuming the code.
    Blk.M[MGroup::flow] = -1;
    --Blk.MCount;
    return 0;
}

//==============================================================================
// 26 to 34.

int LineParseCls::execG9()
{
    if (Blk.G[GGroup::nonModal] != GCode::G9)
        return 0;

    if (execAxisByNumber() != 0)
        return 1;

    // With axis words G9 sets the position, and without them it synchronizes. The test follows
    // execAxisByNumber so that an axis given through H and E counts.
    if (HasAxisWord())
    {
        if (Cmd_SetPosition (axisWordsMM()) != 0)
            return execFail();
    }
    else if (Cmd_Synchronize() != 0)
    {
        return execFail();
    }

    clearAxisWords();
    clearWord (wE);
    clearWord (wH);
    Blk.G[GGroup::nonModal] = -1;
    return 0;
}

int LineParseCls::execBlend()
{
    const int g = Blk.G[GGroup::pathMode];
    if (g < 0)
        return 0;

    int r = 0;
    // Both codes set the same mode. P is neither read nor cleared for them, so it stays in the
    // block.
    if (g == GCode::G61 || g == GCode::G61_1)
        r = Set_MotionMode (blendExactPath, 0.0);
    else if (g == GCode::G64)
        r = Set_MotionMode (blendContinuous, Blk.Has (wP) ? State->ToMM (Blk.Value (wP)) : nan);
    else
        return execFail ("Unexpected");

    if (r != 0)
        return execFail();
    if (g == GCode::G64)
        clearWord (wP);
    Blk.G[GGroup::pathMode] = -1;
    return 0;
}

// The offset values and the switch that makes them active are set separately. G49 turns the switch
// off and leaves the stored values alone, which is what allows "G43 H0" to bring them back.
int LineParseCls::execToolLengthOffset()
{
    const int g = Blk.G[GGroup::toolLength];
    if (g < 0)
        return 0;

    if (g == GCode::G43 || g == GCode::G44)
    {
        int tool = State->currentTool;
        const bool hasH = Blk.Has (wH);
        if (hasH)
            tool = RoundInt32 (Blk.Value (wH));
        if (tool < 0)
            return execFail ("Tool number is not valid");

        // An explicit H0 skips this part and just activates the offset already stored. Without H
        // the current tool is looked up, even when its number is 0.
        if (! hasH || tool > 0)
        {
            POSITION offset;
            // A tool that is not in the table is no error: the offset then stays as constructed
            // and is set all the same.
            if (State->toolTable.Find (tool) != nullptr)
                offset = State->toolTable.GetOffset (tool);
            // G44 applies the offset in the opposite direction, so a table value of 50 becomes
            // -50.
            if (g == GCode::G44)
                offset = offset * -1.0;
            if (Set_ToolOffset (offset) != 0)
                return execFail();
        }
        if (Set_ToolOffsetActive (1) != 0)
            return execFail();
        if (hasH)
            clearWord (wH);
    }
    else if (g == GCode::G43_1 || g == GCode::G44_1)
    {
        // Here the axis words are the offset itself and the tool table is not consulted. Omitted
        // axes are NaN, and the change of sign for G44.1 leaves them NaN.
        POSITION offset = axisWordsMM();
        if (g == GCode::G44_1)
            offset = offset * -1.0;
        if (Set_ToolOffset (offset) != 0 || Set_ToolOffsetActive (1) != 0)
            return execFail();
        clearAxisWords();
    }
    else if (g == GCode::G49)
    {
        if (Set_ToolOffsetActive (0) != 0)
            return execFail();
    }
    else
    {
        return execFail ("Unexpected");
    }

    Blk.G[GGroup::toolLength] = -1;
    return 0;
}

int LineParseCls::execCutterComp()
{
    const int g = Blk.G[GGroup::cutterComp];
    if (g < 0)
        return 0;

    int r = 0;
    if (g == GCode::G40)
    {
        r = Cmd_ToolCompensation (toolCompOff, 0.0);
    }
    else if (g == GCode::G41 || g == GCode::G42)
    {
        const int tool = Blk.Has (wD) ? RoundInt32 (Blk.Value (wD)) : State->currentTool;
        // D names a tool whose diameter comes from the table, and without D the current tool is
        // used. A tool that is missing or has no positive diameter turns the compensation off and
        // the block goes on without an error.
        const double diameter = State->toolTable.Find (tool) != nullptr ? State->toolTable.GetDiameter (tool) : nan;
        if (std::isfinite (diameter) && diameter > 0.0)
            r = Cmd_ToolCompensation (g == GCode::G41 ? toolCompLeft : toolCompRight, diameter);
        else
            r = Cmd_ToolCompensation (toolCompOff, 0.0);
        clearWord (wD);
    }
    else if (g == GCode::G41_1 || g == GCode::G42_1)
    {
        // In this form D is the diameter itself and is converted as a length. L is accepted and
        // dropped.
        const double diameter = Blk.Has (wD) ? State->ToMM (Blk.Value (wD)) : nan;
        if (std::isfinite (diameter) && diameter > 0.0)
            r = Cmd_ToolCompensation (g == GCode::G41_1 ? toolCompLeft : toolCompRight, diameter);
        else
            r = Cmd_ToolCompensation (toolCompOff, 0.0);
        clearWord (wD);
        clearWord (wL);
    }
    else
    {
        return execFail ("Unexpected");
    }

    if (r != 0)
        return execFail();
    Blk.G[GGroup::cutterComp] = -1;
    return 0;
}

// Runs before the motion step and consumes the axis words, so in a block with both G92 and a move
// the words belong to the offset and the move finds none.
int LineParseCls::execWorkOffset()
{
    const int g = Blk.G[GGroup::offsetG92];
    if (g < 0)
        return 0;
    if (g != GCode::G92 && g != GCode::G92_1)
        return execFail ("Unexpected");

    if (execAxisByNumber() != 0)
        return 1;

    POSITION p = axisWordsMM();
    // Remembered before the G53 conversion. G92.1 needs it to tell given values from a bare code,
    // which sets a default position as the offset.
    const bool given = p.IsAnyDefined();

    // G53 is used up here, so a motion in the same block is no longer taken in machine
    // coordinates.
    if (takeG53())
    {
        // The given values are machine coordinates: the point in program coordinates takes their place.
        POSITION machine = p;
        // The conversion needs a complete point, because with a rotation one program axis can
        // depend on several machine axes. The filled-in axes are removed again by
        // KeepWhereDefined, so axes that were not programmed stay undefined.
        machine.FillUndefined (State->machinePos);
        POSITION work = State->ToWork (machine);
        p = POSITION::KeepWhereDefined (work, p);
    }

    int r = 0;
    if (g == GCode::G92)
        r = Set_WorkOffsetFromPosition (p);
    else
        r = Set_WorkOffset (given ? p : POSITION());
    if (r != 0)
        return execFail();

    clearAxisWords();
    clearWord (wH);
    clearWord (wE);
    Blk.G[GGroup::offsetG92] = -1;
    return 0;
}

// G52 passes the axis words in millimetres, with NaN for omitted axes. G52.1 passes a default
// position and ignores the words, which are cleared in both cases.
int LineParseCls::execAxisOffset()
{
    const int g = Blk.G[GGroup::offsetG52];
    if (g < 0)
        return 0;

    int r = 0;
    if (g == GCode::G52)
        r = Set_LocalOffset (axisWordsMM());
    else if (g == GCode::G52_1)
        r = Set_LocalOffset (POSITION());
    else
        return execFail ("Unexpected");
    if (r != 0)
        return execFail();
    clearAxisWords();
    Blk.G[GGroup::offsetG52] = -1;
    return 0;
}

int LineParseCls::execScale()
{
    const int g = Blk.G[GGroup::scale];
    if (g < 0)
        return 0;

    if (g == GCode::G50)
    {
        // Scaling has separate settings for XYZ and UVW, so G50 resets both to centre 0 and factor
        // 1.
        if (Set_ScaleXYZ (VECTOR (0, 0, 0), VECTOR (1, 1, 1)) != 0 || Set_ScaleUVW (VECTOR (0, 0, 0), VECTOR (1, 1, 1)) != 0)
            return execFail();
    }
    else if (g == GCode::G51)
    {
        // The axis words give the centre, and the factors come from P or from I J K. One block can
        // name a centre in one of the two axis groups, and the two ways of giving factors exclude
        // each other.
        const bool xyz = Blk.Has (wX) || Blk.Has (wY) || Blk.Has (wZ);
        const bool uvw = Blk.Has (wU) || Blk.Has (wV) || Blk.Has (wW);
        const bool ijk = Blk.Has (wI) || Blk.Has (wJ) || Blk.Has (wK);
        if (xyz && uvw)
            return execFail ("Words '%s' and '%s' can not be used at same time", "XYZ", "UVW");
        if (ijk && Blk.Has (wP))
            return execFail ("Words '%s' and '%s' can not be used at same time", "IJK", "P");

        const VECTOR centreXYZ = State->VectorToMM (GetXYZWords (nan));
        const VECTOR centreUVW = State->VectorToMM (GetUVWWords (nan));
        if (Blk.Has (wP))
        {
            // P scales both axis groups by the same factor. The group without centre words
            // receives NaN as its centre.
            const double f = Blk.Value (wP);
            if (Set_ScaleXYZ (centreXYZ, VECTOR (f, f, f)) != 0 || Set_ScaleUVW (centreUVW, VECTOR (f, f, f)) != 0)
                return execFail();
        }
        else
        {
            // A missing factor counts as 1, so I2 alone gives (2, 1, 1). The factors go to UVW
            // when one of its words is present and otherwise to XYZ.
            const VECTOR factors = GetIJKWords (1.0);
            const int r = uvw ? Set_ScaleUVW (centreUVW, factors) : Set_ScaleXYZ (centreXYZ, factors);
            if (r != 0)
                return execFail();
        }
        for (Word w : { wX, wY, wZ, wU, wV, wW, wI, wJ, wK, wP })
            clearWord (w);
    }
    else
    {
        return execFail ("Unexpected");
    }

    Blk.G[GGroup::scale] = -1;
    return 0;
}

int LineParseCls::execRotation()
{
    const int g = Blk.G[GGroup::rotation];
    if (g < 0)
        return 0;

    if (g == GCode::G68)
    {
        const bool xy = Blk.Has (wX) || Blk.Has (wY);
        const bool uvw = Blk.Has (wU) || Blk.Has (wV) || Blk.Has (wW);
        // Z is tested separately because xy covers X and Y alone. Z together with U, V or W is
        // refused just like X or Y with them.
        if ((xy && uvw) || (! xy && uvw && Blk.Has (wZ)))
            return execFail ("Words '%s' and '%s' can not be used at same time", "XYZ", "UVW");

        const double angle = wordOr (wR, 0.0);
        // U, V or W select the rotation of that group. In other cases, including a block without
        // axis words, XYZ is rotated. The angle is passed as read and a missing R gives 0.
        const int r = (uvw && ! xy) ? Set_RotationUVW (State->VectorToMM (GetUVWWords (nan)), angle)
                                    : Set_RotationXYZ (State->VectorToMM (GetXYZWords (nan)), angle);
        if (r != 0)
            return execFail();
        for (Word w : { wX, wY, wZ, wU, wV, wW, wR })
            clearWord (w);
    }
    else if (g == GCode::G69)
    {
        if (Set_RotationXYZ (VECTOR (0, 0, 0), 0.0) != 0 || Set_RotationUVW (VECTOR (0, 0, 0), 0.0) != 0)
            return execFail();
    }
    else
    {
        return execFail ("Unexpected");
    }

    Blk.G[GGroup::rotation] = -1;
    return 0;
}

// Maps the code to a coordinate system number and selects it before the motion step, so a move in
// the same block already ends in the new system.
int LineParseCls::execCoordinateSystem()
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
            // G59 is system 6 by itself and with P selects a system directly, from 1 to 999.
            if (Blk.Has (wP))
            {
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
        // P counts on from the first six systems: P1 is system 7, the same as G59.1, and P993 is
        // the highest, 999, which is why the range ends there.
        case GCode::G54_1:
            if (Blk.Has (wP))
            {
                const int p = RoundInt32 (Blk.Value (wP));
                if (p < 1 || p > 993)
                    return execFail ("Coordinate system number is not valid");
                number = p + 6;
            }
            clearWord (wP);
            break;
        default:
            return execFail ("Unexpected");
    }

    // The number is still -1 after G54.1 without P. Nothing is selected then, and the code is
    // consumed.
    if (number > 0 && Set_CoordinateSystemSelected ((uint32_t) number) != 0)
        return execFail();
    Blk.G[GGroup::coordinateSystem] = -1;
    return 0;
}



//==============================================================================
// 36: motion.

int LineParseCls::computeEnd (bool machineCoords, POSITION& programEnd, POSITION& machineEnd, POSITION& givenEnd)
{
    // Turns the words of the block into an end point in three steps: polar words are resolved
    // against the axis words as read, the result is converted to millimetres, and FindEndPos
    // produces the end in program and machine coordinates. It clears nothing, so the caller
    // consumes the words after its move.
    const POSITION words = GetAxisWords (nan);
    POSITION polarWords;
    double angle = nan, distance = nan;
    if (State->GetPolarWords (words, wordOr (wPolarAngle, nan), wordOr (wPolarDist, nan), polarWords, angle, distance))
        return execFail();

    double angleMM = nan, distanceMM = nan;
    const POSITION wordsMM = State->WordsToMM (polarWords, angle, distance, angleMM, distanceMM);

    const BlockErrorSite site = MakeErrorSite();
    if (MoveGeometryCls::FindEndPos (*State, site, machineCoords, true, true, angleMM, distanceMM, wordsMM,
                                     programEnd, machineEnd, givenEnd) != 0)
        return execFail();
    return 0;
}

int LineParseCls::execMotion()
{
    int code = Blk.G[GGroup::motion];
    if (code < 0)
        return 0;

    // G80 ends a cycle without moving, so it does not count as a motion block.
    if (code != GCode::G80)
        ++State->motionBlockCount;

    // Called before the dispatch and with the code as it stands in the block, so an active cycle
    // is told about the new motion before that motion is carried out.
    Features.EndCycleOnOtherMotion (code, Calls.GetCount());

    // This internal code is executed like a rapid move, and execStraight then records the rapid as
    // the motion mode.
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

int LineParseCls::execStraight (int code)
{
    if (machineRun())
        Output.CountCommand();
    if (execAxisByNumber() != 0)
        return 1;

    // Taken before the end point is worked out, because the answer decides in which coordinates
    // the words are read.
    const bool machineCoords = takeG53();
    POSITION programEnd, machineEnd, givenEnd;
    if (computeEnd (machineCoords, programEnd, machineEnd, givenEnd) != 0)
        return 1;
    if (Cmd_MotionStraight (machineCoords, code == GCode::G0, programEnd, machineEnd) != 0)
        return execFail();

    // The mode and the words change after the move was accepted. On failure the state keeps its
    // previous motion mode.
    State->motionMode = code;
    Blk.G[GGroup::motion] = -1;
    clearAxisWords();
    for (Word w : { wPolarDist, wPolarAngle, wE, wH })
        clearWord (w);
    return 0;
}

int LineParseCls::execArc (int code)
{
    // The turn count's sign carries the direction: a P of 0 or below, or one
    // that is no whole number, would turn a G2 into a counter-clockwise cut.
    if (Blk.Has (wP))
    {
        int turns = 0;
        const double p = Blk.Value (wP);
        // The range is tested first, so the whole-number test gets a value that fits 32 bits. P2
        // passes, while P0, P-1 and P2.5 are refused.
        if (! FitsInt32 (p) || ! WholeValue (p, turns) || turns < 1)
            return execFail ("P value should be 1 or greater");
    }

    if (machineRun())
        Output.CountCommand();

    const bool machineCoords = takeG53();
    POSITION programEnd, machineEnd, givenEnd;
    if (computeEnd (machineCoords, programEnd, machineEnd, givenEnd) != 0)
        return 1;

    // With this axis mapping an arc is sent as a straight feed move to its end point. I, J, K, R
    // and P are not used for it and are cleared below. Moves in machine coordinates are not
    // affected.
    if (! machineCoords && State->axisMapEnabled && State->axisMapMode == axisMapCopyUVWToXYZ)
    {
        if (Cmd_MotionStraight (false, false, programEnd, machineEnd) != 0)
            return execFail();
    }
    else
    {
        // Start and end must be in the same coordinates, since the centre is computed from both.
        // G53 therefore switches the two together.
        const POSITION start = machineCoords ? State->machinePos : State->programPos;
        const POSITION end = machineCoords ? machineEnd : programEnd;
        // Without P the arc has one turn. "G3 P2" gives 2 and "G2 P2" gives -2.
        int turns = RoundInt32 (wordOr (wP, 1.0));
        if (code == GCode::G2)
            turns = -turns;
        const VECTOR ijk = State->VectorToMM (GetIJKWords (nan));
        const double r = Blk.Has (wR) ? State->ToMM (Blk.Value (wR)) : nan;

        const bool program = ! machineCoords;
        // The plane and centre calculation works on three axes, so the points are first reduced to
        // vectors. All three use the same flag to stay in the same coordinates as start and end.
        const VECTOR givenVector = MoveGeometryCls::ArcAxesVector (*State, program, givenEnd);
        const VECTOR startVector = MoveGeometryCls::ArcAxesVector (*State, program, start);
        const VECTOR endVector = MoveGeometryCls::ArcAxesVector (*State, program, end);

        VECTOR centre;
        const BlockErrorSite site = MakeErrorSite();
        if (MoveGeometryCls::CalculateArcCenter (site, State->plane, State->distanceModeIJK, givenVector, r,
                                                 startVector, endVector, turns, ijk, centre) != 0)
            return execFail();

        if (Cmd_MotionArc (machineCoords, State->plane, turns, start, end, centre, programEnd, machineEnd) != 0)
            return execFail();
    }

    State->motionMode = code;
    Blk.G[GGroup::motion] = -1;
    clearAxisWords();
    for (Word w : { wPolarDist, wPolarAngle, wI, wJ, wK, wR, wP })
        clearWord (w);
    return 0;
}

int LineParseCls::execHome (int code)
{
    if (machineRun())
        Output.CountCommand();
    if (State->toolCompMode != toolCompOff)
        return execFail ("Tool compensation can not be used with %s", code == GCode::G28 ? "G28" : "G30");

    const bool machineCoords = takeG53();
    POSITION programEnd, machineEnd, givenEnd;
    if (computeEnd (machineCoords, programEnd, machineEnd, givenEnd) != 0)
        return 1;

    // Without axis words every axis goes home. With them, the named axes go home and the others
    // stay where the first move ended.
    const bool anyGiven = givenEnd.IsAnyDefined();
    const POSITION& home = code == GCode::G28 ? State->home1 : State->home2;

    // For "G28 Z5" this starts as the end of the first move, and Z alone is replaced by the home
    // value, so X and Y do not move on the way home.
    POSITION homeMachine = machineEnd;
    for (int i = 0; i < POSITION::numAxes; ++i)
        if (! anyGiven || std::isfinite (givenEnd[i]))
            homeMachine[i] = home[i];

    // Homing is two moves: a feed move to the programmed intermediate point and then a rapid to
    // the home position. The second one is given in machine coordinates because the home positions
    // are stored that way.
    if (Cmd_MotionStraight (machineCoords, false, programEnd, machineEnd) != 0)
        return execFail();

    // Converted after the first move was issued. The second call needs the same target in program
    // coordinates as well.
    const POSITION homeProgram = State->ToWork (homeMachine);
    if (Cmd_MotionStraight (true, true, homeProgram, homeMachine) != 0)
        return execFail();

    State->motionMode = code;
    Blk.G[GGroup::motion] = -1;
    clearAxisWords();
    return 0;
}

int LineParseCls::execProbe (int code)
{
    if (machineRun())
        Output.CountCommand();
    if (execAxisByNumber() != 0)
        return 1;

    bool machineCoords = takeG53();
    POSITION programEnd, machineEnd, givenEnd;

    // For G38.1 the words give a direction and no distance. Their size and units do not matter,
    // and the move is made in machine coordinates whether or not G53 was given.
    if (code == GCode::G38_1)
    {
        // Towards each given axis's sign, up to 100000 mm from where the machine is.
        machineCoords = true;
        POSITION target = POSITION::Undefined();
        const POSITION words = GetAxisWords (nan);
        for (int i = 0; i < POSITION::numAxes; ++i)
        {
            if (! std::isfinite (words[i]))
                continue;
            const double sign = words[i] > 0.0 ? 1.0 : words[i] < 0.0 ? -1.0 : 0.0;
            // With the machine at X10, "X-3" gives a target of -99990. A word of 0 keeps the axis
            // at its present position, and axes without a word stay undefined.
            target[i] = State->machinePos[i] + 100000.0 * sign;
        }
        const BlockErrorSite site = MakeErrorSite();
        if (MoveGeometryCls::FindEndPos (*State, site, true, false, false, nan, nan, target,
                                         programEnd, machineEnd, givenEnd) != 0)
            return execFail();
    }
    else if (computeEnd (machineCoords, programEnd, machineEnd, givenEnd) != 0)
    {
        return 1;
    }

    // The kind counts from 1 for G38.1 to 5 for G38.5, which relies on these codes having
    // consecutive values. G31 is treated like G38.2.
    const int kind = code == GCode::G31 ? 2 : code - GCode::G38_1 + 1;
    if (Cmd_MotionProbe (machineCoords, programEnd, machineEnd, kind) != 0)
        return execFail();

    // State->motionMode is left alone, unlike after straight, arc, homing and synchronized moves,
    // so a probe does not become the motion mode.
    Blk.G[GGroup::motion] = -1;
    clearAxisWords();
    for (Word w : { wPolarDist, wPolarAngle, wE, wH })
        clearWord (w);
    return 0;
}

int LineParseCls::execSync (int code)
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
    // The pitch comes from F for G32 and from K for G33 and G33.1. The F of G32 is still in the
    // block because execFeedWord skips it for this motion.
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
        // P matters for G33.1 alone. For the other two it is neither read nor cleared.
        if (rigid)
            p = wordOr (wP, 0.0);
    }
    // The pitch must be positive, so F0 or a negative K is refused before a move is issued.
    if (pitch <= 0.0)
        return execFail ("Feed rate must be positive");

    if (Cmd_MotionSync (machineCoords, programEnd, machineEnd, pitch, rigid, p) != 0)
        return execFail();

    State->motionMode = code;
    Blk.G[GGroup::motion] = -1;
    for (Word w : { wX, wY, wZ, wE, wH })
        clearWord (w);
    if (code == GCode::G32)
        clearWord (wF);
    else
        clearWord (wK);
    if (rigid)
        clearWord (wP);
    return 0;
}

//==============================================================================
// 37: the end of the block.

int LineParseCls::execEndOfBlock()
{
    if (Blk.G[GGroup::nonModal] == GCode::G4)
    {
        // A missing, zero or negative P gives no delay and no error. The value is passed on as
        // read.
        if (Blk.Has (wP) && Blk.Value (wP) > 0.0 && Cmd_Delay (Blk.Value (wP)) != 0)
            return execFail();
        clearWord (wP);
        Blk.G[GGroup::nonModal] = -1;
    }

    // G53 is still here when no earlier step took it, for example in a block without a motion. It
    // is consumed so that the block checks do not report it.
    if (Blk.G[GGroup::nonModal] == GCode::G53)
        Blk.G[GGroup::nonModal] = -1;

    // A pause needs a counted command since the last one, a request in this block and no open
    // block group. Inside a group the count is kept, so it carries over to the blocks after it.
    if (Output.HasCommandsSincePause() && ! State->inBlockGroup && Blk.PauseRequest >= 0)
    {
        if (Cmd_Pause (Blk.PauseRequest == 1 ? 1 : 0) != 0)
            return execFail();
        // Reset after the pause was accepted, so commands are counted afresh from this pause.
        Output.ResetCommandCount();
    }
    return 0;
}

} // namespace Interpreter
