/*  Modal setters and machine commands: one small handler per code, each
    setting one modal value and, while a command sink is attached, emitting one
    record. In a simulation only the modal state changes. */

#include "interpreter/exec/BlockHandlersCls.h"

#include "interpreter/state/MachineStateProviderCls.h"
#include "interpreter/state/ModalStateCls.h"
#include "interpreter/state/PlaneRotation.h"
#include "motioncmd/MotionCmd.h"

#include <cmath>

namespace Interpreter
{

namespace
{
    // Supplies the text for the error message in Set_Plane. A value other than planeYZ and planeZX
    // reads as "XY".
    const char* PlaneName (int plane)
    {
        switch (plane)
        {
            case planeYZ: return "YZ";
            case planeZX: return "ZX";
            default:      return "XY";
        }
    }

    // Inclusive upper bound for both tool setters: 999 passes, 1000 is refused.
    constexpr int maxTool = 999;
}

//==============================================================================
int BlockHandlersCls::Set_Units (int units)                 { HandlerState().units = units; return 0; }
int BlockHandlersCls::Set_DistanceMode (int mode)           { HandlerState().distanceMode = mode; return 0; }
int BlockHandlersCls::Set_DistanceModeIJK (int mode)        { HandlerState().distanceModeIJK = mode; return 0; }
int BlockHandlersCls::Set_DistanceModeABC (int mode)        { HandlerState().distanceModeABC = mode; return 0; }
int BlockHandlersCls::Set_LatheMode (int mode)              { HandlerState().latheMode = mode; return 0; }
int BlockHandlersCls::Set_CycleReturnMode (int mode)        { HandlerState().cycleReturnMode = mode; return 0; }
int BlockHandlersCls::Set_PolarMode (int mode)              { HandlerState().polarMode = mode; return 0; }
// Has to be set before the feed word is handled, because Set_FeedRate picks the field it writes by
// this mode.
int BlockHandlersCls::Set_FeedMode (int mode)               { HandlerState().feedMode = mode; return 0; }
// Cmd_SpindleSpeed and Cmd_Spindle use this mode to choose between spindleRpm and
// spindleSurfaceSpeed.
int BlockHandlersCls::Set_SpindleMode (int mode)            { HandlerState().spindleMode = mode; return 0; }

int BlockHandlersCls::Set_Plane (int plane)
{
    ModalStateCls& s = HandlerState();
    // The check comes before the assignment, so a refused plane leaves the modal plane as it was.
    // planeXY is accepted even while tool compensation is on.
    if (s.toolCompMode != toolCompOff && plane != planeXY)
        return fail ("Set_Plane", "Tool compensation can not be used with %s",
                     (std::string ("Plane ") + PlaneName (plane)).c_str());

    s.plane = plane;
    // The plane rotations turn about the plane normal, so the program position
    // of the unchanged machine position follows the plane.
    if (IsRotation (s.rotationAngle) || IsRotation (s.rotationAngleUVW))
        recompute();
    return 0;
}

// The three feed modes have separate fields, so a rate given in one mode does not overwrite the
// others. In feedPerRevMode a feed of 0.2 goes to feedPerRev, and feedPerMinute keeps its last
// value. A mode outside the three drops the value and still returns 0.
int BlockHandlersCls::Set_FeedRate (double feed)
{
    ModalStateCls& s = HandlerState();
    switch (s.feedMode)
    {
        case feedInverseTimeMode: s.feedInverseTime = feed; break;
        case feedPerRevMode:      s.feedPerRev = feed; break;
        case feedPerMinuteMode:
            s.feedPerMinute = feed;
            // Only per-minute rates go into the statistics; inverse-time and per-revolution values
            // are in other units.
            Stats.AddFeed (s.feedPerMinute);
            break;
        default:
            break;
    }
    return 0;
}

// Only preselects a tool: currentTool stays as it is until Cmd_ToolChange copies the selection.
// Tool 0 is a valid number.
int BlockHandlersCls::Set_ToolSelected (int tool)
{
    if (tool < 0 || tool > maxTool)
        return fail ("Set_ToolSelected", "Tool number is not valid");
    HandlerState().selectedTool = tool;
    return 0;
}

// Makes the tool current at once and leaves selectedTool alone. With tool 5 selected, Set_ToolSet
// (7) makes 7 current, and a later Cmd_ToolChange goes back to 5.
int BlockHandlersCls::Set_ToolSet (int tool)
{
    if (tool < 0 || tool > maxTool)
        return fail ("Set_ToolSet", "Tool number is not valid");
    ModalStateCls& s = HandlerState();
    s.currentTool = tool;
    s.toolChangeName.clear();
    return 0;
}

int BlockHandlersCls::Cmd_ToolChange()
{
    ModalStateCls& s = HandlerState();
    s.currentTool = s.selectedTool;
    s.toolChangeName.clear();
    return 0;
}

//==============================================================================
void BlockHandlersCls::emitSpindleSpeed (double speed)
{
    MotionCmd::Data record;
    newRecord (record, MotionCmd::typeSpindleCmd);
    record.spindleCmd.command = 3;
    // The record carries a magnitude only, so -1200 is sent as 1200. The direction travels
    // separately, in the record of Cmd_Spindle.
    record.spindleCmd.speed = std::fabs (speed);
    emitIfSink (record);
}

int BlockHandlersCls::Cmd_SpindleSpeed (double speed)
{
    ModalStateCls& s = HandlerState();
    // The speed is stored with its sign in the field of the active mode, and only the rpm value is
    // counted in the statistics. In an unknown mode nothing is stored or emitted and the call
    // fails.
    switch (s.spindleMode)
    {
        case spindleRpmMode:
            s.spindleRpm = speed;
            Stats.AddSpindle (s.spindleRpm);
            emitSpindleSpeed (s.spindleRpm);
            return 0;
        case spindleSurfaceSpeedMode:
            s.spindleSurfaceSpeed = speed;
            emitSpindleSpeed (s.spindleSurfaceSpeed);
            return 0;
        default:
            return fail ("Cmd_SpindleSpeed", "Unexpected '%s'", "SpindleSpeed");
    }
}

int BlockHandlersCls::Cmd_Spindle (int state)
{
    ModalStateCls& s = HandlerState();
    s.spindleState = state;

    MotionCmd::Data record;
    newRecord (record, MotionCmd::typeSpindle);
    // Maps the modal state to a sign: 1 clockwise, -1 counter-clockwise, 0 for everything else.
    record.spindle.direction = state == spindleClockwise ? 1 : (state == spindleCounterClockwise ? -1 : 0);
    // The speed comes from the modal state whatever the direction is, so a stop after 1200 rpm is
    // sent as direction 0 with speed 1200. A mode that is neither rpm nor surface speed sends 0.
    record.spindle.speed = s.spindleMode == spindleRpmMode ? std::fabs (s.spindleRpm)
                         : (s.spindleMode == spindleSurfaceSpeedMode ? std::fabs (s.spindleSurfaceSpeed) : 0.0);
    emitIfSink (record);
    return 0;
}

// The switches each keep one modal flag and emit one record with it.
int BlockHandlersCls::emitSwitch (int type, bool on)
{
    if (! HandlerHasCmdSink())
        return 0;   // nobody takes the record: none is built
    MotionCmd::Data record;
    newRecord (record, type).onOff.on = on ? 1 : 0;
    emitIfSink (record);
    return 0;
}

// Works like emitSwitch but fills the limits payload instead of onOff, so the two limit record
// types have to go through here.
int BlockHandlersCls::emitEnable (int type, bool on)
{
    if (! HandlerHasCmdSink())
        return 0;   // nobody takes the record: none is built
    MotionCmd::Data record;
    newRecord (record, type).limits.enable = on ? 1 : 0;
    emitIfSink (record);
    return 0;
}

// In these five handlers the modal flag is set before the emit call, so it also changes when no
// sink is attached and the helper returns early.
int BlockHandlersCls::Cmd_CoolantMist (bool on)      { HandlerState().mist = on; return emitSwitch (MotionCmd::typeCoolantMist, on); }
int BlockHandlersCls::Cmd_CoolantFlood (bool on)     { HandlerState().flood = on; return emitSwitch (MotionCmd::typeCoolantFlood, on); }
int BlockHandlersCls::Cmd_MotorsEnable (bool on)     { HandlerState().motorsEnabled = on; return emitSwitch (MotionCmd::typeMotorsEnable, on); }
int BlockHandlersCls::Cmd_LimitsHardEnable (bool on) { HandlerState().limitsHardEnabled = on; return emitEnable (MotionCmd::typeLimitsHardEnable, on); }
int BlockHandlersCls::Cmd_LimitsSoftEnable (bool on) { HandlerState().limitsSoftEnabled = on; return emitEnable (MotionCmd::typeLimitsSoftEnable, on); }

int BlockHandlersCls::Set_MotionMode (int mode, double tolerance)
{
    ModalStateCls& s = HandlerState();
    s.blendMode = mode;
    // NaN, infinite, zero and negative tolerances all become 0: -0.1 is stored as 0, 0.05 stays
    // 0.05. This happens before the sink check, so a simulation keeps the same value.
    s.blendTolerance = std::isfinite (tolerance) && tolerance > 0.0 ? tolerance : 0.0;

    if (! HandlerHasCmdSink())
        return 0;   // nobody takes the record: none is built
    MotionCmd::Data record;
    newRecord (record, MotionCmd::typeMotionMode);
    record.motionMode.blend = mode == blendContinuous ? 1 : 0;
    // The tolerance is sent only with continuous blending. In other modes the record carries 0
    // while the modal state keeps the given value.
    record.motionMode.tolerance = mode == blendContinuous ? s.blendTolerance : 0.0;
    emitIfSink (record);
    return 0;
}

// Changes no modal state and does not look at pauseEnabled; the optional flag is passed on in the
// record.
int BlockHandlersCls::Cmd_Pause (bool optional)
{
    if (! HandlerHasCmdSink())
        return 0;   // nobody takes the record: none is built
    MotionCmd::Data record;
    newRecord (record, MotionCmd::typePause).pause.optional = optional ? 1 : 0;
    emitIfSink (record);
    return 0;
}

int BlockHandlersCls::Cmd_Synchronize()
{
    if (! HandlerHasCmdSink())
        return 0;   // nobody takes the record: none is built
    MotionCmd::Data record;
    newRecord (record, MotionCmd::typeSynchronize).synchronize.resync = 1;
    emitIfSink (record);
    return 0;
}

// The position is given in machine coordinates. Axes left undefined are filled from the current
// machine position, and the program position is derived from the completed point, so the two modal
// positions stay a matching pair.
int BlockHandlersCls::Cmd_SetPosition (const POSITION& position)
{
    ModalStateCls& s = HandlerState();
    POSITION machine (position);
    machine.FillUndefined (s.machinePos);
    const POSITION program = s.ToWork (machine);

    MotionCmd::Data record;
    newRecord (record, MotionCmd::typeSetPosition);
    // Nine bits set, one for each axis. All can be marked because the open axes were filled in
    // above.
    record.setPosition.axisMask = 0x1FF;
    machine.ToAxisArray (record.setPosition.setPos);
    emitIfSink (record);

    s.machinePos = machine;
    s.programPos = program;
    return 0;
}

int BlockHandlersCls::Cmd_Delay (double seconds)
{
    // Written as a negated comparison so that NaN is caught along with zero and negative times.
    // Such a delay emits nothing and counts as success.
    if (! (seconds > 0.0))
        return 0;
    if (! HandlerHasCmdSink())
        return 0;   // nobody takes the record: none is built
    MotionCmd::Data record;
    newRecord (record, MotionCmd::typeDelay).delay.seconds = seconds;
    emitIfSink (record);
    return 0;
}

int BlockHandlersCls::Cmd_Begin()
{
    BeginFromMachine();
    return 0;
}

bool BlockHandlersCls::BeginFromMachine()
{
    ModalStateCls& s = HandlerState();
    // Has to run before the record is filled, because startPos is copied from machinePos below.
    // Its result is handed back to the caller; Cmd_Begin ignores it.
    const bool moved = s.UpdatePositionFromMachine();

    MotionCmd::Data record;
    newRecord (record, MotionCmd::typeBegin);
    s.machinePos.ToAxisArray (record.begin.startPos);
    MachineStateProviderCls* provider = s.GetMachineStateProvider();
    // Without a machine state provider, as in a simulation, the nine auxiliary start values are 0.
    for (int i = 0; i < 9; ++i)
        record.begin.startAux[i] = provider != nullptr ? provider->GetMotorDeltaAxis (i) : 0.0;
    record.begin.beginFlag = 0;
    emitIfSink (record);
    return moved;
}

int BlockHandlersCls::Cmd_End()
{
    // If the start state has not been done by the time the program ends, it is done here, ahead of
    // the End record, so the axes below are read after it. The flag keeps a second call from
    // repeating it.
    if (! StartStateDone)
    {
        HandlerStartState();
        StartStateDone = true;
    }

    MotionCmd::Data record;
    newRecord (record, MotionCmd::typeEnd);
    record.line = HandlerOutermostLine();
    HandlerState().machinePos.ToAxisArray (record.axes);   // where the program ends
    emitIfSink (record);
    return 0;
}

//==============================================================================
int BlockHandlersCls::emitOption (int kind, bool on)
{
    if (! HandlerHasCmdSink())
        return 0;   // nobody takes the record: none is built
    MotionCmd::Data record;
    newRecord (record, MotionCmd::typeOption);
    // The handlers below use the kinds 1 to 9, one for each switch. Kind 5 does not come through
    // here: Cmd_THCEnable builds its own record because it also needs a flag and a rate.
    record.option.option = kind;
    record.option.value = on ? 1 : 0;
    emitIfSink (record);
    return 0;
}

int BlockHandlersCls::Cmd_OverridesEnable (bool on)
{
    ModalStateCls& s = HandlerState();
    s.feedOverrideEnabled = on;
    s.spindleOverrideEnabled = on;
    emitOption (1, on);
    // The option record is followed by the programmed spindle speed. Cmd_SpindleOverrideEnable
    // does the same, while Cmd_FeedOverrideEnable sends the option alone.
    emitSpindleSpeed (s.spindleRpm);
    return 0;
}

int BlockHandlersCls::Cmd_FeedOverrideEnable (bool on)
{
    HandlerState().feedOverrideEnabled = on;
    return emitOption (2, on);
}

int BlockHandlersCls::Cmd_SpindleOverrideEnable (bool on)
{
    ModalStateCls& s = HandlerState();
    s.spindleOverrideEnabled = on;
    emitOption (3, on);
    emitSpindleSpeed (s.spindleRpm);
    return 0;
}

int BlockHandlersCls::Cmd_PauseEnable (bool on)
{
    HandlerState().pauseEnabled = on;
    return emitOption (4, on);
}

int BlockHandlersCls::Cmd_THCEnable (bool on, bool flag, double speed)
{
    ModalStateCls& s = HandlerState();
    s.thcEnabled = on;
    s.thcOption = flag;
    s.thcSpeed = speed;

    MotionCmd::Data record;
    newRecord (record, MotionCmd::typeOption);
    record.option.option = 5;
    record.option.value = on ? 1 : 0;
    record.option.flag = flag ? 1 : 0;
    // The modal state keeps the speed per minute and the record takes it per second: 300 is sent
    // as 5.
    record.option.rate = speed / 60.0;
    emitIfSink (record);
    return 0;
}

// No position is recomputed here. convertTarget reads the flag at the next move, and it counts
// only if the transformation is active and the move is not in machine coordinates. The flag of
// Cmd_MetaEnable is used the same way.
int BlockHandlersCls::Cmd_TransformationEnable (bool on)
{
    HandlerState().transformationEnabled = on;
    return emitOption (6, on);
}

int BlockHandlersCls::Cmd_MetaEnable (bool on)
{
    HandlerState().metaEnabled = on;
    return emitOption (7, on);
}

// Once this is on and enough warp points exist, Cmd_MotionStraight hands moves that are not in
// machine coordinates to warpSplit, so one programmed line can yield several move records.
int BlockHandlersCls::Cmd_WarpEnable (bool on)
{
    HandlerState().warpEnabled = on;
    return emitOption (8, on);
}

int BlockHandlersCls::Cmd_SwapEnable (bool on)
{
    HandlerState().axisMapEnabled = on;
    return emitOption (9, on);
}

} // namespace Interpreter
