/*
 * Turns operator commands and C API calls into switch requests for the motion engine. A handler
 * passes its guards, works out the wanted state from its argument or by inverting what
 * context.facts reports, then fills a MotionCmd::Data record and queues it. Where a queued change
 * has modal state or a mark, these are written after the engine has taken the record, so a refusal
 * leaves them as they were. Coolant and spindle can go out as a G-code line instead, and the soft
 * limits travel through the live settings without a record. Outputs, coolant pins and spindle pins
 * share one 32-bit mask in the modal state.
 */
#include "handlers/MachineIOCommands.h"

#include "commands/CommandArgsStruct.h"
#include "commands/CommandHost.h"
#include "commands/CommandStateSource.h"
#include "commands/CommandsCls.h"
#include "handlers/MachineAccess.h"
#include "interpreter/state/ModalStateCls.h"
#include "motioncmd/MotionCmd.h"
#include "settings/SettingsStruct.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
constexpr CommandID motorsEnable = 387, softLimitsEnable = 388, hardLimitsEnable = 389, probeTrigger = 390;
constexpr CommandID thcInc = 391, thcDec = 392, thcStop = 393, mist = 394, flood = 395;
constexpr CommandID spindle = 396, spindleCW = 397, spindleCCW = 398;
// The output items have consecutive ids, so an item's id is firstOutputItem plus its 0-based
// index: index 0 is 403 and index 31 is 434. The next id, 435, already belongs to the PWM command.
constexpr CommandID output = 399, outputToggle = 400, outputOn = 401, outputOff = 402, firstOutputItem = 403;
constexpr CommandID outputPWM = 435;

// Written to softLimitsIgnore to switch the soft limits off. Readers here test for 0 only, so any
// other value counts as off too.
constexpr int softLimitsIgnored = 3;
constexpr double switchThreshold = 1.0e-13;
constexpr double outputThreshold = 1.0e-6;
constexpr int outputBits = 32;
constexpr int spindleReverse = 2;
constexpr int i2cReplyTag = 100010;

// The type tells which member of the record the caller has to fill in afterwards, such as onOff,
// limits, spindle or bus.
MotionCmd::Data makeRecord (MotionCmd::Type type)
{
    MotionCmd::Data record;
    record.type = type;
    record.line = -1;
    return record;
}

// An id without a command reads as unchecked, so callers need no null test of their own.
bool isChecked (CommandsCls& commands, CommandID id)
{
    const auto* command = commands.GetCommand (id);
    return command != nullptr && command->checked.load();
}

// Stores the flag alone. The caller still has to run UpdateCommandState and RefreshToolbars where
// the change should show at once.
void setChecked (CommandsCls& commands, CommandID id, bool on)
{
    if (auto* command = commands.GetCommand (id))
        command->checked.store (on);
}
} // namespace

MachineIOCommands::MachineIOCommands (const HandlerContext& c, MachineAccess& m) : MachineFamily (c, m) {}

void MachineIOCommands::registerHandlers()
{
    set (motorsEnable, &MachineIOCommands::machine_MotorsEnable);
    set (softLimitsEnable, &MachineIOCommands::machine_SoftLimitsEnable);
    set (hardLimitsEnable, &MachineIOCommands::machine_HardLimitsEnable);
    set (probeTrigger, &MachineIOCommands::machine_ProbeTrigger);
    set (thcInc, &MachineIOCommands::machine_THCInc);
    set (thcDec, &MachineIOCommands::machine_THCDec);
    set (thcStop, &MachineIOCommands::machine_THCStop);
    set (mist, &MachineIOCommands::machine_Mist);
    set (flood, &MachineIOCommands::machine_Flood);
    set (spindle, &MachineIOCommands::machine_Spindle);
    set (spindleCW, &MachineIOCommands::machine_SpindleCW);
    set (spindleCCW, &MachineIOCommands::machine_SpindleCCW);
    set (output, &MachineIOCommands::machine_Output);
    set (outputToggle, &MachineIOCommands::machine_OutputToggle);
    set (outputOn, &MachineIOCommands::machine_OutputOn);
    set (outputOff, &MachineIOCommands::machine_OutputOff);
    // One handler serves all the output items; it tells them apart by call.number, not by the id.
    setFamily (CommandFamily::output, &MachineIOCommands::machine_OutputItem);
    set (outputPWM, &MachineIOCommands::machine_OutputPWM);
}

// Changes only the program's own mask; the engine is told separately by the caller. Index 4
// switched on ors in 16, and switched off clears that bit while leaving the others alone.
void MachineIOCommands::setOutputBit (int index, bool on)
{
    // Must come before the shift: shifting a 32-bit value by a negative count or by 32 and more is
    // undefined. Larger output numbers are valid for the engine but have no bit here.
    if (index < 0 || index >= outputBits)
        return;
    auto& outputs = machine.GetModalState().outputs;
    const uint32_t bit = 1u << index;
    outputs = on ? (outputs | bit) : (outputs & ~bit);
}

//==============================================================================
// Motors, limits, probe, THC

bool MachineIOCommands::machine_MotorsEnable (const CommandCall&)
{
    // Always a toggle of what the machine reports, whatever the argument.
    const bool on = ! context.facts.IsMotorsEnabled();
    if (ctrlAltSkip() || ! enabled (motorsEnable))
        return false;
    // A switch record, as the interpreter's M10 builds it:
    // the engine reads its on and immediate bytes.
    auto record = makeRecord (MotionCmd::typeMotorsEnable);
    record.onOff.on = on ? 1 : 0;
    record.onOff.immediate = 1;
    // Nothing is mirrored before this point, so a refused record leaves the modal state and the
    // mark showing the old state.
    if (! queue (record))
        return false;
    machine.GetModalState().motorsEnabled = on;
    refresh (motorsEnable, on);
    return true;
}

bool MachineIOCommands::machine_SoftLimitsEnable (const CommandCall& call)
{
    if (ctrlAltSkip())
        return false;
    // The setting is held inverted: 0 means the limits are active. It is taken by reference, so
    // the assignments below change the settings themselves.
    auto& ignore = settings().softLimitsIgnore;
    // A number above 0 enables the soft limits, 0 (or less) switches them
    // off, as the command's name and the motion record say; without one the
    // command toggles.
    if (const auto number = numberOf (call.args))
        ignore = *number > 0.0 ? 0 : softLimitsIgnored;
    else
        ignore = ignore == 0 ? softLimitsIgnored : 0;
    // Derived after the change. Without an argument a stored 3 becomes 0 and active is true; an
    // argument of 0 stores 3 and active is false.
    const bool active = ignore == 0;
    // Follows the assignment, since publishing earlier would pass on the old value.
    machine.PublishLiveSettings();
    machine.GetModalState().limitsSoftEnabled = active;
    refresh (softLimitsEnable, active);
    return true;
}

bool MachineIOCommands::machine_HardLimitsEnable (const CommandCall& call)
{
    if (ctrlAltSkip() || ! enabled (hardLimitsEnable))
        return false;
    // Without a number the command toggles: limits reported as on give 0.0, limits reported as off
    // give 1.0.
    const double x = numberOf (call.args).value_or (context.facts.IsLimitsEnabled() ? 0.0 : 1.0);
    // The magnitude decides, so -1 switches the hard limits on, whereas the soft limits command
    // treats a negative number as off.
    const bool on = std::fabs (x) >= switchThreshold;
    auto record = makeRecord (MotionCmd::typeLimitsHardEnable);
    record.limits.enable = on ? 1 : 0;
    record.limits.immediate = 1;
    if (queue (record))
    {
        machine.GetModalState().limitsHardEnabled = on;
        refresh (hardLimitsEnable, on);
    }
    return false;
}

bool MachineIOCommands::machine_ProbeTrigger (const CommandCall&)
{
    if (ctrlAltSkip() || ! enabled (probeTrigger))
        return false;
    // A one-shot request: the record carries nothing beyond its type and line, and no modal state
    // or mark follows from it.
    queue (makeRecord (MotionCmd::typeProbeTrigger));
    return false;
}

// The three THC commands differ only in the step they pass. The tests stand in front of SendTHC
// because of the short circuit: a disabled command queues nothing.
bool MachineIOCommands::machine_THCInc (const CommandCall&) { return ! ctrlAltSkip() && enabled (thcInc) && SendTHC (true, 1); }
bool MachineIOCommands::machine_THCDec (const CommandCall&) { return ! ctrlAltSkip() && enabled (thcDec) && SendTHC (true, -1); }
bool MachineIOCommands::machine_THCStop (const CommandCall&) { return ! ctrlAltSkip() && enabled (thcStop) && SendTHC (true, 0); }

// Also called without a menu command, so it repeats the Ctrl+Alt test and adds those for a started
// application and a ready controller. The step goes into mode unchanged and no state is mirrored.
bool MachineIOCommands::SendTHC (bool on, int step)
{
    if (ctrlAltSkip() || ! context.host.IsStarted() || ! controllerReady())
        return false;
    auto record = makeRecord (MotionCmd::typeTHCTrigger);
    record.thcTrigger.arm = on ? 1 : 0;
    record.thcTrigger.mode = step;
    queue (record);
    return false;
}

//==============================================================================
// Coolant

bool MachineIOCommands::coolant (bool isFlood, CommandID id)
{
    if (ctrlAltSkip() || ! enabled (id))
        return false;
    // The command is a toggle, and the starting point is the reported state rather than the
    // command's mark, which could lag behind.
    const bool target = ! (isFlood ? context.facts.IsFloodOn() : context.facts.IsMistOn());
    // Two routes exclude each other. With the setting on, an M-code line is run and the engine
    // must be ready for a command; otherwise a record is queued and the controller must be ready.
    if (settings().uiCoolantCmd != 0)
    {
        if (! context.facts.IsEngineReadyForCommand())
            return false;
        const char* text = isFlood ? (target ? "M8" : "M18") : (target ? "M7" : "M17");
        if (! startText (text))
            return false;
        refresh (id, true);
        return true;
    }
    if (! controllerReady())
        return false;
    auto record = makeRecord (isFlood ? MotionCmd::typeCoolantFlood : MotionCmd::typeCoolantMist);
    record.onOff.on = target ? 1 : 0;
    record.onOff.immediate = 1;
    if (! queue (record))
        return false;
    // Reached on the record route only, after the engine has accepted the switch.
    auto& state = machine.GetModalState();
    (isFlood ? state.flood : state.mist) = target;
    // Pins are numbered from 1 in the settings and 0 or less means that no output is tied to the
    // coolant. Pin 5 becomes bit 4, so the output mask follows the relay the engine switches.
    const int pin = isFlood ? settings().floodPin : settings().mistPin;
    if (pin > 0)
        setOutputBit (pin - 1, target);
    refresh (id, target);
    return true;
}

bool MachineIOCommands::machine_Mist (const CommandCall&) { return coolant (false, mist); }
bool MachineIOCommands::machine_Flood (const CommandCall&) { return coolant (true, flood); }

//==============================================================================
// Spindle

bool MachineIOCommands::spindleGuards()
{
    // All three commands must be enabled, even for a handler that serves one of them, because a
    // single spindle change can alter the marks of all three.
    return ! ctrlAltSkip() && enabled (spindle) && enabled (spindleCW) && enabled (spindleCCW);
}

// Called after the engine has accepted a change. The flags are all stored first and the states
// computed afterwards, so that no command's state is worked out from a half-updated set.
void MachineIOCommands::setSpindleMarks (Direction direction)
{
    // A stop leaves the direction chosen for the next start.
    auto& commands = context.commands;
    setChecked (commands, spindle, direction != Direction::stop);
    if (direction != Direction::stop)
    {
        setChecked (commands, spindleCW, direction == Direction::cw);
        setChecked (commands, spindleCCW, direction == Direction::ccw);
    }
    for (CommandID id : { spindle, spindleCW, spindleCCW })
        commands.UpdateCommandState (id);
    context.host.RefreshToolbars();
}

// Common end of the spindle handlers. The direction is the one wanted after the change; reversal
// only selects the kind of record and has no effect on the M-code route.
bool MachineIOCommands::applySpindle (Direction direction, bool reversal)
{
    if (settings().uiSpindleCmd != 0)
    {
        const char* text = direction == Direction::stop ? "M5" : direction == Direction::cw ? "M3" : "M4";
        if (! startText (text))
            return false;
        // On this route only the marks are set here; the modal state and the output mask are left
        // alone.
        setSpindleMarks (direction);
        return true;
    }
    if (! controllerReady())
        return false;
    MotionCmd::Data record;
    // A reversal record names no direction, since the engine is asked to turn round whatever is
    // running. The caller must therefore have worked out the resulting direction correctly, as it
    // is what gets mirrored below.
    if (reversal)
    {
        record = makeRecord (MotionCmd::typeSpindleCmd);
        record.spindleCmd.command = spindleReverse;
        record.spindleCmd.speed = 0.0;
        record.spindleCmd.immediate = 1;
    }
    else
    {
        record = makeRecord (MotionCmd::typeSpindle);
        record.spindle.direction = direction == Direction::stop ? 0 : direction == Direction::cw ? 1 : -1;
        // The sign is dropped because the direction field alone carries the sense of rotation: an
        // rpm of -1200 with ccw gives speed 1200 and direction -1.
        record.spindle.speed = std::fabs (machine.GetModalState().spindleRpm);
        record.spindle.immediate = 1;
    }
    if (! queue (record))
        return false;

    auto& state = machine.GetModalState();
    state.spindleState = direction == Direction::stop ? Interpreter::spindleStopped
                       : direction == Direction::cw   ? Interpreter::spindleClockwise
                                                      : Interpreter::spindleCounterClockwise;
    const auto& s = settings();
    // Pin numbers start at 1, so an unset pin of 0 becomes -1 and setPin skips it.
    const int cwPin = s.spindlePinCW - 1, ccwPin = s.spindlePinCCW - 1;
    auto setPin = [this] (int index, bool on) {
        if (index >= 0)
            setOutputBit (index, on);
    };
    // In mode 0 each direction has its own output. Both are written every time, so changing from
    // cw to ccw clears the first and sets the second, and a stop clears both.
    if (s.spindleMode == 0)
    {
        setPin (cwPin, direction == Direction::cw);
        setPin (ccwPin, direction == Direction::ccw);
    }
    else
    {
        // An enable output and a direction output: stopping leaves the direction.
        setPin (cwPin, direction != Direction::stop);
        if (direction != Direction::stop)
            setPin (ccwPin, direction == Direction::ccw);
    }
    setSpindleMarks (direction);
    return true;
}

bool MachineIOCommands::machine_Spindle (const CommandCall&)
{
    if (! spindleGuards())
        return false;
    Direction direction = Direction::stop;
    // A reported direction of 0 means standing still, so the command starts; any other value
    // leaves the direction at stop. The clockwise mark remembers the choice, and without it the
    // start is counterclockwise.
    if (context.facts.GetSpindleDir() == 0)
        direction = isChecked (context.commands, spindleCW) ? Direction::cw : Direction::ccw;
    return applySpindle (direction, false);
}

bool MachineIOCommands::machine_SpindleCW (const CommandCall&)
{
    if (! spindleGuards())
        return false;
    // The mark is changed without touching the modal state or queuing a record, and
    // machine_Spindle reads it at the next start.
    if (context.facts.GetSpindleDir() == 0)
    {
        // Only the direction for the next start is chosen.
        if (settings().uiSpindleCmd == 0 && ! controllerReady())
            return false;
        setChecked (context.commands, spindle, false);
        setChecked (context.commands, spindleCW, true);
        setChecked (context.commands, spindleCCW, false);
        for (CommandID id : { spindle, spindleCW, spindleCCW })
            context.commands.UpdateCommandState (id);
        context.host.RefreshToolbars();
        return settings().uiSpindleCmd == 0;
    }
    // With the spindle turning the command flips the direction instead of forcing clockwise: a set
    // clockwise mark leads to ccw, a clear one to cw.
    const auto direction = isChecked (context.commands, spindleCW) ? Direction::ccw : Direction::cw;
    return applySpindle (direction, true);
}

bool MachineIOCommands::machine_SpindleCCW (const CommandCall& call)
{
    if (! spindleGuards())
        return false;
    // While the spindle turns, both direction commands mean the same reversal, so the other
    // handler does the work. It never reaches its own standstill branch unless the spindle stops
    // in between.
    if (context.facts.GetSpindleDir() != 0)
        return machine_SpindleCW (call);
    setChecked (context.commands, spindle, false);
    setChecked (context.commands, spindleCW, false);
    setChecked (context.commands, spindleCCW, true);
    return true;
}

//==============================================================================
// Outputs

bool MachineIOCommands::SetOutput (int index, bool on)
{
    // Outputs beyond the 32 of the Outputs submenu have no command of their own.
    const bool hasItem = index < outputBits;
    // hasItem guards the id arithmetic: index 32 would give 435, the PWM command, and test the
    // wrong one. Such outputs depend on the general output command alone.
    if (ctrlAltSkip() || index < 0 || ! enabled (output) || (hasItem && ! enabled (firstOutputItem + index))
        || ! controllerReady())
        return false;
    auto record = makeRecord (MotionCmd::typeOutput);
    // The engine counts outputs from 1 while the callers, the mask and the item ids count from 0.
    record.output.output = index + 1;
    record.output.value = on ? 1 : 0;
    record.output.immediate = 1;
    if (! queue (record))
        return false;
    // Ignored by setOutputBit from index 32 up, so the state of those outputs is not remembered in
    // the mask.
    setOutputBit (index, on);
    if (hasItem)
        setChecked (context.commands, firstOutputItem + index, on);
    return true;
}

bool MachineIOCommands::machine_Output (const CommandCall& call)
{
    if (ctrlAltSkip())
        return false;
    const auto* args = call.args;
    // Only an argument with both an index and a number is accepted. The index is checked against
    // the machine's real output count, which SetOutput does not do.
    if (args == nullptr || args->type != CommandArgsStruct::typeIndexNumber || args->index < 0
        || args->index >= machine.GetOutputCount())
        return false;
    // Anything above the small threshold is on; zero and negative values are off.
    return SetOutput (args->index, args->value > outputThreshold);
}

// The mode is positive for on, negative for off and 0 for toggle. A missing number refuses the
// command, because there is no output to fall back on.
bool MachineIOCommands::outputByNumber (const CommandCall& call, int mode)
{
    if (ctrlAltSkip())
        return false;
    const auto number = numberOf (call.args);
    if (! number)
        return false;
    // The number is the 0-based index, so 0 addresses the first output. Rounding comes before the
    // range test: 2.5 means index 3, and -0.4 means index 0.
    const int n = roundHalfAway (*number);
    if (n < 0 || n >= machine.GetOutputCount())
        return false;
    bool on = mode > 0;
    // The order of the test matters, as a shift by 32 or more is undefined. For those outputs the
    // mask knows no state, so a toggle asks for on.
    if (mode == 0)
        on = n >= outputBits || (context.facts.GetOutputs() & (1u << n)) == 0;
    return SetOutput (n, on);
}

bool MachineIOCommands::machine_OutputToggle (const CommandCall& c) { return outputByNumber (c, 0); }
bool MachineIOCommands::machine_OutputOn (const CommandCall& c) { return outputByNumber (c, 1); }
bool MachineIOCommands::machine_OutputOff (const CommandCall& c) { return outputByNumber (c, -1); }

bool MachineIOCommands::machine_OutputItem (const CommandCall& call)
{
    // Menu items count from 1: item 1 is index 0 and item 32 is index 31.
    const int index = call.number - 1;
    if (index < 0 || index >= outputBits)
        return false;
    // Toggles against the reported outputs, not the item's mark. With outputs at 5, item 1 is on
    // and goes off, while item 2 is off and goes on.
    const bool on = (context.facts.GetOutputs() & (1u << index)) == 0;
    return SetOutput (index, on);
}

bool MachineIOCommands::machine_OutputPWM (const CommandCall& call)
{
    if (ctrlAltSkip())
        return false;
    const auto* args = call.args;
    if (args == nullptr
        || (args->type != CommandArgsStruct::typeIndexNumber && args->type != CommandArgsStruct::typeIndexTwoNumbers)
        || args->index < 0 || args->index >= machine.GetOutputCount())
        return false;
    // The frequency from the settings applies unless the argument brings a second number above 0,
    // so a caller can give the duty alone.
    double frequency = settings().spindlePWMFreq;
    if (args->type == CommandArgsStruct::typeIndexTwoNumbers && args->value2 > 0.0)
        frequency = args->value2;
    if (! enabled (outputPWM) || ! controllerReady())
        return false;
    auto record = makeRecord (MotionCmd::typeOutputPWM);
    record.outputPWM.output = args->index + 1;
    record.outputPWM.frequency = frequency;
    record.outputPWM.duty = args->value;
    record.outputPWM.immediate = 1;
    return queue (record);
}

//==============================================================================
// Buses

bool MachineIOCommands::SendI2C (int address, const uint8_t* data, int length, uint8_t* reply, int replyLength)
{
    if (ctrlAltSkip() || ! context.host.IsStarted() || ! controllerReady())
        return false;
    auto record = makeRecord (MotionCmd::typeI2C);
    record.bus.channel = 0;
    record.bus.arg = address;
    // Clamped to 0 to 480 so that the copy below cannot overrun the record: a length of 600 sends
    // the first 480 bytes, a negative one sends none.
    record.bus.dataLen = std::max (0, std::min (length, maxBusBytes));
    if (data != nullptr && record.bus.dataLen > 0)
        std::memcpy (record.bus.data, data, (size_t) record.bus.dataLen);
    record.bus.replyTag = i2cReplyTag;
    record.bus.replyLen = std::max (0, replyLength);
    if (! queue (record))
        return false;
    // Without a wanted reply, success means only that the engine took the record.
    if (replyLength < 1)
        return true;
    uint8_t buffer[maxBusBytes] = {};
    // The wait and both buffers use this clamped count. With a replyLength of 500, 480 bytes are
    // copied and the caller's last 20 stay untouched.
    const int wanted = std::min (replyLength, maxBusBytes);
    // False here means that no reply came in time, although the record was queued and the data may
    // have been sent.
    if (! machine.WaitForI2CReply (i2cReplyWaitMs, buffer, wanted))
        return false;
    if (reply != nullptr)
        std::memcpy (reply, buffer, (size_t) wanted);
    return true;
}

bool MachineIOCommands::SendSPI (int port, uint32_t value, int count)
{
    if (ctrlAltSkip() || ! context.host.IsStarted() || (port != 1 && port != 2) || count > maxBusBytes)
        return false;
    // A negative count picks the size from the value: 0xFF goes as one byte, 0x1234 as two and
    // 0x12345 as four, never three.
    if (count < 0)
        count = value > 0xFFFF ? 4 : value <= 0xFF ? 1 : 2;
    auto record = makeRecord (MotionCmd::typeExtOut);
    record.bus.channel = port;
    record.bus.arg = 0;
    record.bus.dataLen = count;
    // Most significant first; beyond four bytes the value fills the last four.
    for (int i = 0; i < count; ++i)
    {
        // For 0x1234 in two bytes the shifts are 8 and 0, giving 12 and 34. With a count of 6 the
        // bytes 0 and 1 are padding and bytes 2 to 5 use shifts 24, 16, 8 and 0. The shift is too
        // large for the padding bytes, which is why inValue must be tested before it is used.
        const int shift = 8 * (std::min (count, 4) - 1 - (i - std::max (0, count - 4)));
        const bool inValue = i >= count - std::min (count, 4);
        record.bus.data[i] = inValue ? (uint8_t) ((value >> shift) & 0xFF) : 0;
    }
    if (! controllerReady())
        return false;
    return queue (record);
}

bool MachineIOCommands::SendSPIPin (int port, int pin, uint32_t value, int count)
{
    if (ctrlAltSkip() || ! context.host.IsStarted() || (port != 1 && port != 2) || pin <= 0 || count > maxBusBytes)
        return false;
    if (! controllerReady())
        return false;
    auto record = makeRecord (MotionCmd::typeExtOut);
    record.bus.channel = port;
    // The pin takes the place of the 0 that SendSPI sends here, so a pin below 1 is refused
    // beforehand to keep the two forms apart.
    record.bus.arg = pin;
    record.bus.dataLen = count <= 0 ? 1 : count;
    record.bus.data[0] = (uint8_t) (value & 0xFF);
    return queue (record);
}
