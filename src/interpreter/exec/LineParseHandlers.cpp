// The block handlers that set modal values, tables and offsets and that emit
// the machine's non-motion records (spindle, coolant, enables, options,
// outputs and buses). Each sets one modal value and, on a machine run, hands
// one record to the output queue; a simulation changes only the modal state.
// They answer 0, or 1 after reporting under their own name.

#include "interpreter/source/LineParseCls.h"

#include "globals/SettingsStruct.h"
#include "interpreter/source/LineParseFormat.h"
#include "interpreter/state/MachineStateProviderCls.h"
#include "interpreter/state/ModalStateCls.h"
#include "motion/MotionCmd.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>

namespace Interpreter
{

namespace
{
    // A plane value other than YZ and ZX is named XY, so the text in an error message is a plane
    // name even for an unknown value.
    const char* planeName (int plane)
    {
        return plane == planeYZ ? "YZ" : plane == planeZX ? "ZX" : "XY";
    }

    // Fills in what the records share, the type and the line. The caller then sets the payload
    // member that belongs to that type (spindle, onOff, bus and so on) before it calls emit.
    MotionCmd::Data makeRecord (int32_t type, int line)
    {
        MotionCmd::Data d;
        d.type = type;
        d.line = line;
        return d;
    }
}

// Gives 1 on both paths, so a handler can return its result directly as its own failure. Without
// an error store the message is dropped, but the block still fails.
int LineParseCls::handlerFail (const char* tag, const char* format, ...)
{
    if (Errors == nullptr)
        return 1;
    const std::string file = GetCurrentFileName();
    char message[ErrorInfoCls::messageBufferSize];
    va_list args;
    va_start (args, format);
    // vsnprintf cuts a message that does not fit the buffer and still terminates it, so long names
    // in the arguments can not overrun it.
    std::vsnprintf (message, sizeof (message), format, args);
    va_end (args);
    // The finished message goes through "%s" because SetError formats again; a percent sign that
    // came in with an argument would otherwise be read as a format specifier.
    Errors->SetError (tag, LineText, LineIndex, file.c_str(), "%s", message);
    return 1;
}

void LineParseCls::emit (MotionCmd::Data& record)
{
    Queue.Emit (record);
}

// The program position is derived from the machine position through the offsets, scaling and
// rotation in force. A setter that changes one of these calls this afterwards; the machine
// position itself stays as it is.
void LineParseCls::recomputeProgramPosition()
{
    State->programPos = State->ToWork (State->machinePos);
}

//==============================================================================
// Modal setters.

int LineParseCls::Set_Units (int units) { State->units = units; return 0; }

int LineParseCls::Set_Plane (int plane)
{
    // Compensation is tied to the XY plane. Cmd_ToolCompensation refuses to run in another plane
    // and this check refuses to leave XY while it is on, so the two keep the same rule from both
    // sides.
    if (State->toolCompMode != toolCompOff && plane != planeXY)
        return handlerFail ("Set_Plane", "Tool compensation can not be used with %s", (std::string ("Plane ") + planeName (plane)).c_str());
    State->plane = plane;
    // With a rotation in force the program position is worked out again after the plane has
    // changed, so the new plane must be stored first. Angles below 1e-13 count as no rotation and
    // leave the position untouched.
    if (std::fabs (State->rotationAngle) >= 1e-13 || std::fabs (State->rotationAngleUVW) >= 1e-13)
        recomputeProgramPosition();
    return 0;
}

int LineParseCls::Set_DistanceMode (int mode) { State->distanceMode = mode; return 0; }
int LineParseCls::Set_DistanceModeIJK (int mode) { State->distanceModeIJK = mode; return 0; }
int LineParseCls::Set_DistanceModeABC (int mode) { State->distanceModeABC = mode; return 0; }
int LineParseCls::Set_LatheMode (int mode) { State->latheMode = mode; return 0; }
int LineParseCls::Set_CycleReturnMode (int mode) { State->cycleReturnMode = mode; return 0; }
int LineParseCls::Set_PolarMode (int mode) { State->polarMode = mode; return 0; }
int LineParseCls::Set_FeedMode (int mode) { State->feedMode = mode; return 0; }

// The value lands in the field of the feed mode in force at the moment of the call, so a block
// that changes both must set the mode first. An unknown mode drops the value and still answers 0.
int LineParseCls::Set_FeedRate (double feed)
{
    switch (State->feedMode)
    {
        case feedPerMinuteMode:
            State->feedPerMinute = feed;
            // Only per-minute feeds enter the statistics; inverse time and per-revolution values
            // are in other units and would spoil the minimum and maximum.
            RunStatistics::Widen (Stats.minFeedRate, Stats.maxFeedRate, feed);
            break;
        case feedInverseTimeMode: State->feedInverseTime = feed; break;
        case feedPerRevMode: State->feedPerRev = feed; break;
        default: break;
    }
    return 0;
}

int LineParseCls::Set_SpindleMode (int mode) { State->spindleMode = mode; return 0; }

// As with the feed, the current spindle mode decides which field takes the speed. Only rpm values
// widen the statistics.
int LineParseCls::Cmd_SpindleSpeed (double speed)
{
    if (State->spindleMode == spindleRpmMode)
    {
        State->spindleRpm = speed;
        RunStatistics::Widen (Stats.minSpindle, Stats.maxSpindle, speed);
    }
    else if (State->spindleMode == spindleSurfaceSpeedMode)
    {
        State->spindleSurfaceSpeed = speed;
    }
    else
    {
        // Fails before any record is made, so a speed given in an unknown mode reaches neither the
        // state nor the queue.
        return handlerFail ("Cmd_SpindleSpeed", "Unexpected '%s'", "SpindleSpeed");
    }

    if (machineRun())
    {
        MotionCmd::Data d = makeRecord (MotionCmd::typeSpindleCmd, LineIndex);
        d.spindleCmd.command = 3;
        // The state keeps the sign as programmed, but the record carries the magnitude: -1200 is
        // stored as -1200 and sent as 1200. The direction travels separately, in the record of
        // Cmd_Spindle.
        d.spindleCmd.speed = std::fabs (speed);
        emit (d);
    }
    return 0;
}

int LineParseCls::Set_ToolSelected (uint32_t tool)
{
    // Tools 0 to 999 pass. The argument is unsigned, so a negative number converted by a caller,
    // such as -1, arrives as 4294967295 and is refused here too.
    if (tool >= 1000)
        return handlerFail ("Set_ToolSelected", "Tool number is not valid");
    State->selectedTool = (int32_t) tool;
    return 0;
}

// Makes the tool chosen earlier by Set_ToolSelected the current one. No record is queued here, and
// the stored change name is cleared because it belonged to the previous change.
int LineParseCls::Cmd_ToolChange()
{
    State->currentTool = State->selectedTool;
    State->toolChangeName.clear();
    return 0;
}

// Sets the current tool directly and leaves the selected one alone, so a later Cmd_ToolChange
// without a new selection goes back to the tool selected before.
int LineParseCls::Set_ToolSet (uint32_t tool)
{
    if (tool >= 1000)
        return handlerFail ("Set_ToolSet", "Tool number is not valid");
    State->currentTool = (int32_t) tool;
    State->toolChangeName.clear();
    return 0;
}

int LineParseCls::Cmd_Spindle (int direction)
{
    State->spindleState = direction;
    if (machineRun())
    {
        MotionCmd::Data d = makeRecord (MotionCmd::typeSpindle, LineIndex);
        // Clockwise is sent as 1 and counter-clockwise as -1; any other direction value is sent as
        // 0.
        d.spindle.direction = direction == spindleClockwise ? 1 : direction == spindleCounterClockwise ? -1 : 0;
        // The speed is taken from the field that matches the spindle mode, which Cmd_SpindleSpeed
        // filled earlier. In surface speed mode it is the surface speed itself that goes out, not
        // an rpm worked out from it.
        d.spindle.speed = State->spindleMode == spindleRpmMode ? std::fabs (State->spindleRpm)
                        : State->spindleMode == spindleSurfaceSpeedMode ? std::fabs (State->spindleSurfaceSpeed) : 0.0;
        emit (d);
    }
    return 0;
}

int LineParseCls::Cmd_CoolantMist (int on)
{
    State->mist = on != 0;
    if (machineRun())
    {
        MotionCmd::Data d = makeRecord (MotionCmd::typeCoolantMist, LineIndex);
        d.onOff.on = on != 0 ? 1 : 0;
        emit (d);
    }
    return 0;
}

int LineParseCls::Cmd_CoolantFlood (int on)
{
    State->flood = on != 0;
    if (machineRun())
    {
        MotionCmd::Data d = makeRecord (MotionCmd::typeCoolantFlood, LineIndex);
        d.onOff.on = on != 0 ? 1 : 0;
        emit (d);
    }
    return 0;
}

int LineParseCls::Cmd_MotorsEnable (int on)
{
    State->motorsEnabled = on != 0;
    if (machineRun())
    {
        MotionCmd::Data d = makeRecord (MotionCmd::typeMotorsEnable, LineIndex);
        d.onOff.on = on != 0 ? 1 : 0;
        emit (d);
    }
    return 0;
}

int LineParseCls::Cmd_LimitsHardEnable (int on)
{
    State->limitsHardEnabled = on != 0;
    if (machineRun())
    {
        MotionCmd::Data d = makeRecord (MotionCmd::typeLimitsHardEnable, LineIndex);
        d.limits.enable = on != 0 ? 1 : 0;
        emit (d);
    }
    return 0;
}

int LineParseCls::Cmd_LimitsSoftEnable (int on)
{
    State->limitsSoftEnabled = on != 0;
    if (machineRun())
    {
        MotionCmd::Data d = makeRecord (MotionCmd::typeLimitsSoftEnable, LineIndex);
        d.limits.enable = on != 0 ? 1 : 0;
        emit (d);
    }
    return 0;
}

int LineParseCls::Set_MotionMode (int mode, double tolerance)
{
    State->blendMode = mode;
    // NaN, infinity, zero and negative tolerances all become 0, so the state holds a finite value
    // that is not negative.
    State->blendTolerance = std::isfinite (tolerance) && tolerance > 0.0 ? tolerance : 0.0;
    if (machineRun())
    {
        MotionCmd::Data d = makeRecord (MotionCmd::typeMotionMode, LineIndex);
        d.motionMode.blend = mode == blendContinuous ? 1 : 0;
        // The state keeps the tolerance in every mode, but the record carries it only for
        // continuous blending. A tolerance of 0.02 given with another mode is stored as 0.02 and
        // sent as 0.
        d.motionMode.tolerance = mode == blendContinuous ? State->blendTolerance : 0.0;
        emit (d);
    }
    return 0;
}

// A pause leaves no trace in the modal state, so in a simulation this call has no effect.
int LineParseCls::Cmd_Pause (int optional)
{
    if (machineRun())
    {
        MotionCmd::Data d = makeRecord (MotionCmd::typePause, LineIndex);
        d.pause.optional = optional != 0 ? 1 : 0;
        emit (d);
    }
    return 0;
}

int LineParseCls::Cmd_Synchronize (int flag)
{
    if (machineRun())
    {
        MotionCmd::Data d = makeRecord (MotionCmd::typeSynchronize, LineIndex);
        d.synchronize.resync = flag != 0 ? 1 : 0;
        emit (d);
    }
    return 0;
}

int LineParseCls::Cmd_Delay (double seconds)
{
    if (machineRun())
    {
        MotionCmd::Data d = makeRecord (MotionCmd::typeDelay, LineIndex);
        d.delay.seconds = seconds;
        d.axes = {};
        // A delay moves nothing, so its record carries the present machine position as its axes.
        State->machinePos.ToAxisArray (d.axes);
        emit (d);
    }
    return 0;
}

int LineParseCls::Cmd_SetPosition (const POSITION& machine)
{
    POSITION p = machine;
    // Axes the block did not name take their present machine position. Both the program position
    // and the record are built from this completed point, so the fill must come first.
    p.FillUndefined (State->machinePos);
    const POSITION program = State->ToWork (p);

    if (machineRun())
    {
        MotionCmd::Data d = makeRecord (MotionCmd::typeSetPosition, LineIndex);
        // Nine low bits, one for each axis. All are set because the point was completed above:
        // axes not named in the block are sent with the position they already have.
        d.setPosition.axisMask = 0x1FF;
        p.ToAxisArray (d.setPosition.setPos);
        p.ToAxisArray (d.axes);
        emit (d);
    }
    State->machinePos = p;
    State->programPos = program;
    return 0;
}

int LineParseCls::Cmd_Begin()
{
    // The position is read from the machine before the record is built, so startPos and the state
    // start from the same point.
    State->UpdatePositionFromMachine();
    if (machineRun())
    {
        MotionCmd::Data d = makeRecord (MotionCmd::typeBegin, LineIndex < 0 ? 0 : LineIndex);
        State->machinePos.ToAxisArray (d.begin.startPos);
        // The motor deltas come with the machine state; zero until it offers them.
        d.begin.startAux = {};
        d.begin.beginFlag = 0;
        emit (d);
    }
    return 0;
}

// Takes the position over from the machine and answers whether it differed. The begin record is
// queued on a machine run even when nothing moved, so the result is no sign of whether a record
// went out.
bool LineParseCls::ResyncFromMachine()
{
    if (State == nullptr)
        return false;
    const bool moved = State->UpdatePositionFromMachine();
    if (machineRun())
    {
        MotionCmd::Data d = makeRecord (MotionCmd::typeBegin, LineIndex < 0 ? 0 : LineIndex);
        State->machinePos.ToAxisArray (d.begin.startPos);
        d.begin.startAux = {};
        emit (d);
    }
    return moved;
}

int LineParseCls::Cmd_End()
{
    // A program can reach its end before anything has started the live phase. It is started here
    // so that the end is handled in the same phase as in any other run.
    if (! Live)
    {
        bool abort = false;
        StartLivePhase (false, abort);
    }
    // The resync queues a begin record, so on a machine run the start position goes out ahead of
    // the end record. The flag keeps this from being done twice.
    if (! StartStateDone && State != nullptr)
    {
        ResyncFromMachine();
        StartStateDone = true;
    }
    if (machineRun())
    {
        // The line comes from the outermost call frame, so an end reached inside a subroutine is
        // reported at the main program's line. Without a frame the current line is used.
        const ContextCls::Data* main = Calls.GetFirst();
        MotionCmd::Data d = makeRecord (MotionCmd::typeEnd, main != nullptr ? main->Line : LineIndex);
        State->machinePos.ToAxisArray (d.axes);
        emit (d);
    }
    return 0;
}

int LineParseCls::Cmd_MotionCancel()
{
    return 0;
}

//==============================================================================
// Option switches.

namespace
{
    // The option number tells the receiver which switch is meant. The handlers below use 1 to 9,
    // one number each, so a new switch needs a number of its own.
    MotionCmd::Data optionRecord (int line, int option, int value)
    {
        MotionCmd::Data d = makeRecord (MotionCmd::typeOption, line);
        d.option.option = option;
        d.option.value = value;
        return d;
    }
}

// Switches both overrides together: two flags in the state, but a single option record with number
// 1 rather than the separate numbers 2 and 3.
int LineParseCls::Cmd_OverridesEnable (int on)
{
    State->feedOverrideEnabled = on != 0;
    State->spindleOverrideEnabled = on != 0;
    if (machineRun())
    {
        MotionCmd::Data d = optionRecord (LineIndex, 1, on != 0 ? 1 : 0);
        emit (d);
        // The spindle speed is sent again behind the option record. The order matters: the speed
        // command must reach the queue after the switch, so that it is handled with the new
        // override setting.
        MotionCmd::Data s = makeRecord (MotionCmd::typeSpindleCmd, LineIndex);
        s.spindleCmd.command = 3;
        s.spindleCmd.speed = std::fabs (State->spindleRpm);
        emit (s);
    }
    return 0;
}

int LineParseCls::Cmd_FeedOverrideEnable (int on)
{
    State->feedOverrideEnabled = on != 0;
    if (machineRun())
    {
        MotionCmd::Data d = optionRecord (LineIndex, 2, on != 0 ? 1 : 0);
        emit (d);
    }
    return 0;
}

int LineParseCls::Cmd_SpindleOverrideEnable (int on)
{
    State->spindleOverrideEnabled = on != 0;
    if (machineRun())
    {
        MotionCmd::Data d = optionRecord (LineIndex, 3, on != 0 ? 1 : 0);
        emit (d);
        // As in Cmd_OverridesEnable, the speed follows the switch. The feed override has no such
        // follow-up record.
        MotionCmd::Data s = makeRecord (MotionCmd::typeSpindleCmd, LineIndex);
        s.spindleCmd.command = 3;
        s.spindleCmd.speed = std::fabs (State->spindleRpm);
        emit (s);
    }
    return 0;
}

int LineParseCls::Cmd_PauseEnable (int on)
{
    State->pauseEnabled = on != 0;
    if (machineRun())
    {
        MotionCmd::Data d = optionRecord (LineIndex, 4, on != 0 ? 1 : 0);
        emit (d);
    }
    return 0;
}

int LineParseCls::Cmd_THCEnable (int on, int flag, double value)
{
    State->thcEnabled = on != 0;
    State->thcOption = flag != 0;
    State->thcSpeed = value;
    if (machineRun())
    {
        MotionCmd::Data d = optionRecord (LineIndex, 5, on != 0 ? 1 : 0);
        d.option.flag = flag != 0 ? 1 : 0;
        // The state keeps the value as given while the record carries a sixtieth of it: 300 is
        // stored as 300 and sent as 5.
        d.option.rate = value / 60.0;
        emit (d);
    }
    return 0;
}

int LineParseCls::Cmd_TransformationEnable (int on)
{
    State->transformationEnabled = on != 0;
    if (machineRun())
    {
        MotionCmd::Data d = optionRecord (LineIndex, 6, on != 0 ? 1 : 0);
        emit (d);
    }
    return 0;
}

int LineParseCls::Cmd_MetaEnable (int on)
{
    State->metaEnabled = on != 0;
    if (machineRun())
    {
        MotionCmd::Data d = optionRecord (LineIndex, 7, on != 0 ? 1 : 0);
        emit (d);
    }
    return 0;
}

int LineParseCls::Cmd_WarpEnable (int on)
{
    State->warpEnabled = on != 0;
    if (machineRun())
    {
        MotionCmd::Data d = optionRecord (LineIndex, 8, on != 0 ? 1 : 0);
        emit (d);
    }
    return 0;
}

int LineParseCls::Cmd_SwapEnable (int on)
{
    State->axisMapEnabled = on != 0;
    if (machineRun())
    {
        MotionCmd::Data d = optionRecord (LineIndex, 9, on != 0 ? 1 : 0);
        emit (d);
    }
    return 0;
}

//==============================================================================
// Outputs, input wait and buses.

namespace
{
    /** The byte a numbered parameter gives: rounded, saturated unsigned, low 8 bits. */
    uint8_t parameterByte (double v)
    {
        // The mask wraps instead of clamping at 255: 300 gives 44, and 255.6 rounds to 256 and
        // gives 0.
        return (uint8_t) (RoundUInt32 (v) & 0xFF);
    }
}

int LineParseCls::Cmd_WaitForInput (uint32_t input)
{
    // The range is checked before the run type, so a simulation reports a bad input number as
    // well. The output and bus handlers below that check a range keep the same order.
    if (input < 1 || input > 8)
        return handlerFail ("Cmd_WaitForInput", "Value %s must be beween %d and %d", "P", 1, 8);
    if (machineRun())
    {
        MotionCmd::Data d = makeRecord (MotionCmd::typeWaitForInput, LineIndex);
        d.waitForInput.input = (int32_t) input;
        emit (d);
    }
    return 0;
}

int LineParseCls::Cmd_Output (uint32_t output, int value)
{
    if (output > 32)
        return handlerFail ("Cmd_Output", "Value %s must be beween %d and %d", "P", 1, 32);
    // Unlike the coolant and enable handlers, this one leaves the state alone in a simulation: the
    // stored outputs and PWM values follow machine runs only.
    if (! machineRun())
        return 0;

    MotionCmd::Data d = makeRecord (MotionCmd::typeOutput, LineIndex);
    d.output.output = (int32_t) output;
    d.output.value = value;
    emit (d);

    // Output 0 addresses the whole word: the value becomes the state of all 32 outputs at once,
    // and every PWM channel is cleared because the outputs are now plain on or off.
    if (output == 0)
    {
        State->outputs = (uint32_t) value;
        for (int i = 0; i < ModalStateCls::pwmChannels; ++i)
            State->outputPwmFrequency[i] = State->outputPwmDuty[i] = 0.0;
    }
    else
    {
        // Outputs count from 1 and bits from 0: output 5 is bit 4, mask 0x10. The unsigned 1u is
        // needed for output 32, whose bit 31 would not fit a signed shift.
        const uint32_t bit = 1u << (output - 1);
        State->outputs = value != 0 ? (State->outputs | bit) : (State->outputs & ~bit);
        State->outputPwmFrequency[output - 1] = State->outputPwmDuty[output - 1] = 0.0;
    }
    return 0;
}

int LineParseCls::Cmd_OutputPWM (uint32_t output, double frequency, double duty)
{
    // There is no whole-word form here. Output 0 must be refused because output - 1 is used as an
    // array index below.
    if (output < 1 || output > 32)
        return handlerFail ("Cmd_OutputPWM", "Value %s must be beween %d and %d", "P", 1, 32);
    if (! machineRun())
        return 0;

    MotionCmd::Data d = makeRecord (MotionCmd::typeOutputPWM, LineIndex);
    d.outputPWM.output = (int32_t) output;
    d.outputPWM.frequency = frequency;
    d.outputPWM.duty = duty;
    emit (d);
    // A duty of zero or less is stored with frequency 0, so the state shows the channel as idle.
    // The record still carries the frequency that was asked for.
    State->outputPwmFrequency[output - 1] = duty > 0.0 ? frequency : 0.0;
    State->outputPwmDuty[output - 1] = duty;
    return 0;
}

int LineParseCls::Cmd_OutputRC (int output, double position)
{
    const double hi = MySettings.spindleRCHi, lo = MySettings.spindleRCLo;
    // Interpolates the pulse between the two settings and relates it to 20000, the period of 50 Hz
    // in microseconds. Position 100 gives hi / 200 and position 0 gives lo / 200. With hi 2000, lo
    // 1000 and position 50 it is (200000 - 50000) / 20000 = 7.5 percent, a pulse of 1500.
    // Positions outside 0 to 100 extend the line.
    const double duty = (hi * 100.0 + (lo - hi) * (100.0 - position)) / 20000.0;
    // The output range is checked by the called handler. A negative output turns into a huge
    // unsigned number there and is refused, with the error reported under Cmd_OutputPWM.
    return Cmd_OutputPWM ((uint32_t) output, 50.0, duty);
}

int LineParseCls::Cmd_OutputSPI (uint32_t channel, uint32_t value, int length)
{
    if (channel < 1 || channel > 2)
        return handlerFail ("Cmd_OutputSPI", "Value %s must be beween %d and %d", "H", 1, 2);
    if (length > MotionCmd::busDataSize)
        return handlerFail ("Cmd_OutputSPI", "Maximum data size is 480");
    // A negative length asks for the smallest fitting size of 1, 2 or 4 bytes: 255 takes one, 256
    // takes two and 65536 takes four. A length of 0 is kept and sends no data.
    if (length < 0)
        length = value < 256 ? 1 : value < 65536 ? 2 : 4;
    if (! machineRun())
        return 0;

    MotionCmd::Data d = makeRecord (MotionCmd::typeExtOut, LineIndex);
    d.bus.channel = (int32_t) channel;
    // With length 2 the value 0x1234 gives data[0] = 0x12 and data[1] = 0x34. A length too short
    // for the value drops its high bytes; with a length above 4 the value fills the last four
    // bytes.
    d.bus.dataLen = length;
    // Big-endian and right-aligned in the data field.
    for (int i = 0; i < length && i < 4; ++i)
        d.bus.data[length - 1 - i] = (uint8_t) ((value >> (8 * i)) & 0xFF);
    emit (d);
    return 0;
}

int LineParseCls::Cmd_OutputSPIpin (uint32_t channel, int pin, int state, int count)
{
    if (channel < 1 || channel > 2)
        return handlerFail ("Cmd_OutputSPIpin", "Value %s must be beween %d and %d", "H", 1, 2);
    if (count > MotionCmd::busDataSize)
        return handlerFail ("Cmd_OutputSPIpin", "Maximum data size is 480");
    if (! machineRun())
        return 0;

    MotionCmd::Data d = makeRecord (MotionCmd::typeExtOut, LineIndex);
    d.bus.channel = (int32_t) channel;
    d.bus.arg = pin;
    // At least one byte is declared, since the pin state is written to data[0] below.
    d.bus.dataLen = count <= 0 ? 1 : count;
    d.bus.data[0] = state > 0 ? 1 : 0;
    emit (d);
    return 0;
}

int LineParseCls::Cmd_OutputSPIparam (uint32_t channel, int start, int count, int r, int dlen, int length)
{
    if (channel < 1 || channel > 2)
        return handlerFail ("Cmd_OutputSPIparam", "Value %s must be beween %d and %d", "H", 1, 2);
    if (length > MotionCmd::busDataSize || count > MotionCmd::busDataSize)
        return handlerFail ("Cmd_OutputSPIparam", "Maximum data size is 480");
    // A missing or negative length becomes 1 before it is compared with count, so a call with one
    // parameter and no length passes.
    if (length < 1)
        length = 1;
    // The parameters must fit the declared length. The copy loop relies on this: length - count
    // would otherwise be negative and index in front of the data.
    if (length < count)
        return handlerFail ("Cmd_OutputSPIparam", "Maximum data size is 480");
    if (start <= 0)
        return handlerFail ("Cmd_OutputSPIparam", "Parameter is out of range '%s'", std::to_string (start).c_str());
    if (! machineRun())
        return 0;

    MotionCmd::Data d = makeRecord (MotionCmd::typeExtOut, LineIndex);
    d.bus.channel = (int32_t) channel;
    d.bus.dataLen = length;
    d.bus.replyTag = r;
    d.bus.replyLen = dlen;
    // One byte for each parameter, right-aligned. With start 100, count 2 and length 4, parameter
    // 100 goes to data[2] and 101 to data[3].
    for (int i = 0; i < count; ++i)
        d.bus.data[length - count + i] = parameterByte (GetNumberedParameterRaw (start + i));
    emit (d);
    return 0;
}

int LineParseCls::Cmd_OutputSerial (int port, uint32_t value)
{
    if (port < 0 || port > 1)
        return handlerFail ("Cmd_OutputSerial", "Value %s must be beween %d and %d", "H", 0, 1);
    if (! machineRun())
        return 0;

    MotionCmd::Data d = makeRecord (MotionCmd::typeSerial, LineIndex);
    d.bus.channel = port;
    // The smallest size that holds the value, here including three bytes: 255 takes 1, 300 takes
    // 2, 70000 takes 3 and 16777216 takes 4.
    d.bus.dataLen = value > 16777215u ? 4 : value > 65535u ? 3 : value < 256u ? 1 : 2;
    // Low byte first, the reverse of Cmd_OutputSPI: 300 is 0x012C and gives 0x2C, then 0x01. All
    // four bytes are written, and dataLen tells how many of them count.
    for (int i = 0; i < 4; ++i)
        d.bus.data[i] = (uint8_t) ((value >> (8 * i)) & 0xFF);
    emit (d);
    return 0;
}

int LineParseCls::Cmd_OutputSerialparam (int port, int start, int count, int r, int dlen)
{
    if (port < 0 || port > 1)
        return handlerFail ("Cmd_OutputSerialparam", "Value %s must be beween %d and %d", "H", 0, 1);
    if (! machineRun())
        return 0;

    MotionCmd::Data d = makeRecord (MotionCmd::typeSerial, LineIndex);
    d.bus.channel = port;
    // Count is clamped rather than refused, unlike in Cmd_OutputSPIparam: a negative count sends
    // no data and one above the buffer size is cut to it. The loop runs on the clamped length, so
    // it stays inside the data.
    d.bus.dataLen = std::max (0, std::min (count, MotionCmd::busDataSize));
    d.bus.replyTag = r;
    d.bus.replyLen = dlen;
    for (int i = 0; i < d.bus.dataLen; ++i)
        d.bus.data[i] = parameterByte (GetNumberedParameterRaw (start + i));
    emit (d);
    return 0;
}

int LineParseCls::Cmd_OutputI2C (int address, uint32_t value)
{
    if (! machineRun())
        return 0;

    MotionCmd::Data d = makeRecord (MotionCmd::typeI2C, LineIndex);
    // The device address travels in arg. The value is sized and ordered as in Cmd_OutputSerial,
    // low byte first.
    d.bus.arg = address;
    d.bus.dataLen = value > 16777215u ? 4 : value > 65535u ? 3 : value < 256u ? 1 : 2;
    for (int i = 0; i < 4; ++i)
        d.bus.data[i] = (uint8_t) ((value >> (8 * i)) & 0xFF);
    emit (d);
    return 0;
}

int LineParseCls::Cmd_OutputI2Cparam (int address, int start, int count, int r, int dlen)
{
    if (! machineRun())
        return 0;

    MotionCmd::Data d = makeRecord (MotionCmd::typeI2C, LineIndex);
    d.bus.arg = address;
    // The same clamping as in Cmd_OutputSerialparam, with the first parameter in data[0].
    d.bus.dataLen = std::max (0, std::min (count, MotionCmd::busDataSize));
    d.bus.replyTag = r;
    d.bus.replyLen = dlen;
    for (int i = 0; i < d.bus.dataLen; ++i)
        d.bus.data[i] = parameterByte (GetNumberedParameterRaw (start + i));
    emit (d);
    return 0;
}

//==============================================================================
// Offsets, tables, transformation and compensation start.

namespace
{
    // True when a position sink is attached and the setting asks for a preview without tool
    // offsets. The tool handlers then leave the offset in force unchanged.
    bool previewExcludesToolOffset (InterpreterPosCls* posSink)
    {
        return posSink != nullptr && MySettings.ui3DToolOff != 0;
    }
}

int LineParseCls::Set_ToolTableEntry (int tool, const POSITION& offsets, const std::string& name, double diameter)
{
    // An unknown tool gets a new entry. Only when the table refuses to add one is the number
    // reported as not valid.
    ToolEntry* entry = State->toolTable.Find (tool);
    if (entry == nullptr)
        entry = State->toolTable.Add (tool);
    if (entry == nullptr)
        return handlerFail ("Set_ToolTableEntry", "Tool number is not valid");

    entry->offset.SetDefined (offsets);
    // A diameter that is not finite and an empty name both mean "not given" and leave the stored
    // value as it was.
    if (std::isfinite (diameter))
        entry->diameter = diameter;
    if (! name.empty())
        entry->comment = name;
    // The table counts as needing a save only when there is a file behind it.
    State->toolTableDirty = State->toolTable.HasFile();
    State->toolTable.SetModified (true);

    // Editing the table reaches the offset in force only if the entry belongs to the current tool
    // and its offset is active.
    if (! previewExcludesToolOffset (PosSink) && tool == State->currentTool && State->toolOffsetActive)
    {
        const POSITION before = State->toolOffset;
        // Takes over only the axes this call has set. Other axes of the active offset may differ
        // from the table, for example after Set_ToolOffset, and keep their value.
        State->toolOffset.SetDefined (POSITION::KeepWhereDefined (entry->offset, offsets));
        if (State->toolOffset != before)
            recomputeProgramPosition();
    }
    return 0;
}

int LineParseCls::Set_ToolTableEntryFromPosition (int tool, const POSITION& values, const std::string& name, double diameter)
{
    POSITION offsets = POSITION::Undefined();
    for (int i = 0; i < POSITION::numAxes; ++i)
    {
        // An axis without a value stays undefined, so Set_ToolTableEntry leaves it alone in the
        // table.
        if (! std::isfinite (values[i]))
            continue;
        // Finds the offset with which the present position would read as the given value. With 10
        // active, a program position of 5 and a wanted 2 the result is 10 + 5 - 2 = 13. An
        // inactive offset is not part of the program position and counts as 0.
        const double active = State->toolOffsetActive ? State->toolOffset[i] : 0.0;
        offsets[i] = active + State->programPos[i] - values[i];
    }
    return Set_ToolTableEntry (tool, offsets, name, diameter);
}

int LineParseCls::Set_CoordinateSystemEntry (int number, const POSITION& origin, double rotation)
{
    CoordSystemTableCls::Data* entry = State->coordSystemTable.Find (number);
    if (entry == nullptr)
        entry = State->coordSystemTable.Add (number);
    if (entry == nullptr)
        return handlerFail ("Set_CoordinateSystemEntry", "Coordinate system number is not valid");

    entry->offset.SetDefined (origin);
    if (std::isfinite (rotation))
        entry->rotation = rotation;
    State->coordSystemTableDirty = State->coordSystemTable.HasFile();

    // Only a change to the selected system touches the working copies; entries of other systems
    // take effect when Set_CoordinateSystemSelected loads them.
    if (number == State->coordSystem)
    {
        const POSITION before = State->coordSystemOffset;
        const double rotationBefore = State->coordSystemRotation;
        State->coordSystemOffset = entry->offset;
        State->coordSystemRotation = entry->rotation;
        if (State->coordSystemOffset != before || State->coordSystemRotation != rotationBefore)
            recomputeProgramPosition();
    }
    return 0;
}

int LineParseCls::Set_CoordinateSystemEntryFromPosition (int number, const POSITION& values, double rotation)
{
    POSITION origin = POSITION::Undefined();
    // Moves the origin so that the present position reads as the given value: program 20 with a
    // system offset of 100 and a wanted 0 gives 120. The offset added is that of the selected
    // system, because the program position was measured with it.
    for (int i = 0; i < POSITION::numAxes; ++i)
        if (std::isfinite (values[i]))
            origin[i] = State->programPos[i] + State->coordSystemOffset[i] - values[i];
    return Set_CoordinateSystemEntry (number, origin, rotation);
}

int LineParseCls::Set_Transformation (const double values[12])
{
    if (! State->transformation.SetMatrix (values))
        return handlerFail ("Set_Transformation", "Transformation is not valid");
    return 0;
}

int LineParseCls::Set_HomePosition (int which, const POSITION& position)
{
    // Only 2 picks the second home position; any other number means the first.
    POSITION& home = which == 2 ? State->home2 : State->home1;
    // With no axis given, the present machine position is stored as home in all axes.
    if (position.IsAnyDefined())
        home.SetDefined (position);
    else
        home = State->machinePos;
    return 0;
}

int LineParseCls::Set_ToolOffsetActive (int on)
{
    const bool active = on != 0;
    if (State->toolOffsetActive != active)
    {
        State->toolOffsetActive = active;
        recomputeProgramPosition();
    }
    return 0;
}

int LineParseCls::Set_ToolOffset (const POSITION& offset)
{
    // Answers success without storing the offset, so the program runs on and the preview shows the
    // path without it.
    if (previewExcludesToolOffset (PosSink))
        return 0;
    const POSITION before = State->toolOffset;
    State->toolOffset.SetDefined (offset);
    if (State->toolOffset != before)
        recomputeProgramPosition();
    return 0;
}

int LineParseCls::Set_WorkOffsetFromPosition (const POSITION& values)
{
    const POSITION before = State->workOffset;
    // The same sum as for a coordinate system: with program 20, work offset 5 and a wanted 0 the
    // new offset is 25. Axes without a value keep theirs.
    for (int i = 0; i < POSITION::numAxes; ++i)
        if (std::isfinite (values[i]))
            State->workOffset[i] = State->programPos[i] + State->workOffset[i] - values[i];
    if (State->workOffset != before)
        recomputeProgramPosition();
    return 0;
}

int LineParseCls::Set_WorkOffset (const POSITION& offset)
{
    const POSITION before = State->workOffset;
    State->workOffset.SetDefined (offset);
    if (State->workOffset != before)
        recomputeProgramPosition();
    return 0;
}

int LineParseCls::Set_LocalOffset (const POSITION& offset)
{
    const POSITION before = State->localOffset;
    State->localOffset.SetDefined (offset);
    if (State->localOffset != before)
        recomputeProgramPosition();
    return 0;
}

int LineParseCls::Set_ScaleXYZ (const VECTOR& centre, const VECTOR& factors)
{
    // The comparison has to come before the assignments below, which overwrite the old values.
    // Centre and factors are replaced as a whole, not axis by axis as the offsets are.
    const bool changed = ! centre.IsEqual (State->scaleCentre) || ! factors.IsEqual (State->scaleFactor);
    State->scaleCentre = centre;
    State->scaleFactor = factors;
    if (changed)
        recomputeProgramPosition();
    return 0;
}

int LineParseCls::Set_ScaleUVW (const VECTOR& centre, const VECTOR& factors)
{
    const bool changed = ! centre.IsEqual (State->scaleCentreUVW) || ! factors.IsEqual (State->scaleFactorUVW);
    State->scaleCentreUVW = centre;
    State->scaleFactorUVW = factors;
    if (changed)
        recomputeProgramPosition();
    return 0;
}

int LineParseCls::Set_RotationXYZ (const VECTOR& centre, double angle)
{
    const bool changed = ! centre.IsEqual (State->rotationCentre) || angle != State->rotationAngle;
    State->rotationCentre = centre;
    State->rotationAngle = angle;
    if (changed)
        recomputeProgramPosition();
    return 0;
}

int LineParseCls::Set_RotationUVW (const VECTOR& centre, double angle)
{
    const bool changed = ! centre.IsEqual (State->rotationCentreUVW) || angle != State->rotationAngleUVW;
    State->rotationCentreUVW = centre;
    State->rotationAngleUVW = angle;
    if (changed)
        recomputeProgramPosition();
    return 0;
}

int LineParseCls::Set_CoordinateSystemSelected (uint32_t number)
{
    if (number < 1 || number > 999)
        return handlerFail ("Set_CoordinateSystemSelected", "Coordinate system number is not valid");

    const POSITION before = State->coordSystemOffset;
    const double rotationBefore = State->coordSystemRotation;
    const CoordSystemTableCls::Data* entry = State->coordSystemTable.Find ((int32_t) number);
    // A number in range without a table entry is no error: the system is selected with a default
    // offset and no rotation.
    State->coordSystemOffset = entry != nullptr ? entry->offset : POSITION();
    State->coordSystemRotation = entry != nullptr ? entry->rotation : 0.0;
    State->coordSystem = (int32_t) number;
    if (State->coordSystemOffset != before || State->coordSystemRotation != rotationBefore)
        recomputeProgramPosition();
    return 0;
}

int LineParseCls::Cmd_ToolCompensation (int mode, double diameter)
{
    // This also applies to switching compensation off. That does not trap a program, because
    // Set_Plane keeps it in XY for as long as compensation is on.
    if (State->plane != planeXY)
        return handlerFail ("Cmd_ToolCompensation", "Tool compensation can not be used with %s",
                            (std::string ("Plane ") + planeName (State->plane)).c_str());

    if (mode == toolCompOff)
    {
        // Has to be read before the flush, which ends the compensated path.
        const bool wasActive = Queue.IsCompensationActive();
        InsertedCount += Queue.FlushCompensation();
        AxisArray last;
        // The flushed path ends where the compensated moves ended, not at the programmed point. X
        // and Y are taken from there so that the next move starts at the true position.
        if (wasActive && Queue.GetLastEnd (last))
        {
            State->machinePos[0] = last[0];
            State->machinePos[1] = last[1];
            recomputeProgramPosition();
        }
    }
    else
    {
        // The side is 1 for left and -1 for any other mode that is not off. The path starts from
        // the present machine X and Y.
        Queue.StartCompensation (State->machinePos[0], State->machinePos[1], mode == toolCompLeft ? 1 : -1, diameter,
                                 std::numeric_limits<double>::quiet_NaN(), 0);
    }
    // Stored only after the queue has been switched; from here on Set_Plane uses the mode to
    // decide whether the plane may change.
    State->toolCompMode = mode;
    State->toolCompDiameter = diameter;
    return 0;
}

} // namespace Interpreter
