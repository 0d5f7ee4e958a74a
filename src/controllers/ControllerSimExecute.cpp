// ControllerSim: the buffered commands, their execution on the Sim thread and
// the spindle outputs.

#include "controllers/ControllerSim.h"

#include "controllers/MachineStatusData.h"
#include "motion/MotionControlBlock.h"
#include "settings/SettingsStruct.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
    // Sub-command numbers that SpindleCmd stores in SimCommand::number and executeSpindleCmd
    // switches on; a number outside these five changes nothing.
    constexpr int32_t spindleStop = 1;
    constexpr int32_t spindleReverse = 2;
    constexpr int32_t spindleSetSpeed = 3;
    constexpr int32_t spindleRestart = 4;
    constexpr int32_t spindleRestartReversed = 5;

    // Values of spindleFreqMode with a formula of their own in ComputeSpindlePwm; any other value
    // takes the default branch, a frequency that varies with speed.
    constexpr int32_t freqModePwm = 1;
    constexpr int32_t freqModeRcServo = 2;
    constexpr double rcServoFrequencyHz = 50.0;

    /** Index into the simulator's three PWM outputs of output 1, 2 or 6; -1 otherwise. */
    int pwmSlot (int32_t output) noexcept
    {
        switch (output)
        {
            case 1: return 0;
            case 2: return 1;
            case 6: return 2;
            default: return -1;
        }
    }

    // lround takes halves away from zero, so 502.5 becomes 503.
    int32_t round32 (double v) noexcept { return (int32_t) std::lround (v); }

    void setBit (uint32_t& word, int32_t bitNumber, bool on) noexcept
    {
        // Bits count from 1, so 1 is the lowest and 32 the highest. The range check also keeps the
        // shift below 32, as a shift by the full width of the word is undefined; numbers outside
        // it are ignored.
        if (bitNumber < 1 || bitNumber > 32)
            return;
        const uint32_t bit = 1u << (bitNumber - 1);
        word = on ? (word | bit) : (word & ~bit);
    }

    /** The operator changes the override while the engine runs: its value
        lives in the engine's control block, when there is one. */
    double spindleOverrideFactor (const SettingsStruct& s, const MotionControlBlock* block) noexcept
    {
        if (MachineStatus.ovrdSpindleEnabled.load() == 0)
            return 1.0;
        // Without a control block the value kept in the settings stands in.
        return block != nullptr ? block->GetSpindleOverride() : s.speedSpindleOverride;
    }
}

//==============================================================================
// Queuing

int ControllerSim::Synchronize (int32_t index, int32_t line)
{
    // Nothing in the machine moves for this command, but it takes a place in the ring, so it is
    // reached after the commands queued before it.
    SimCommand c = makeCommand (SimCommand::kindSynchronize, index, line, 0);
    return queue (c);
}

// The simulator needs no preparation for a run: the arguments are ignored and nothing is queued.
int ControllerSim::Begin (int32_t, int32_t, int32_t, const int32_t*)
{
    return 1;
}

int ControllerSim::Abort()
{
    // Takes stateLock because the Sim thread may be executing a command. The line number and the
    // commands in the ring stay as they are.
    const std::lock_guard<std::mutex> g (stateLock);
    state.currentIndex = -1;
    return 1;
}

int ControllerSim::Move (int32_t index, int32_t line, const int32_t* targetSteps, float velocity,
                         float acceleration, const int16_t* backlash, uint8_t)
{
    if (targetSteps == nullptr)
        return 0;
    SimCommand c = makeCommand (SimCommand::kindMove, index, line, 0);
    // All nine entries are copied, so the caller must pass a full array, which it may reuse after
    // the call.
    std::memcpy (c.target, targetSteps, sizeof (c.target));
    // Without an array the entries keep their zero defaults, so executeMove subtracts nothing for
    // backlash type 2.
    if (backlash != nullptr)
        std::memcpy (c.backlash, backlash, sizeof (c.backlash));
    c.velocity = velocity;
    c.acceleration = acceleration;
    return queue (c);
}

int ControllerSim::Backlash (int32_t index, int32_t line, const int16_t* backlash)
{
    if (backlash == nullptr)
        return 0;
    SimCommand c = makeCommand (SimCommand::kindBacklash, index, line, 0);
    std::memcpy (c.backlash, backlash, sizeof (c.backlash));
    return queue (c);
}

int ControllerSim::SetPosition (int32_t index, int32_t line, int32_t axisMask, const int32_t* steps)
{
    if (steps == nullptr)
        return 0;
    SimCommand c = makeCommand (SimCommand::kindSetPosition, index, line, 0);
    c.mask = axisMask;
    // All nine values are copied whatever the mask says; executeSetPosition picks the masked axes
    // later.
    std::memcpy (c.target, steps, sizeof (c.target));
    return queue (c);
}

int ControllerSim::Delay (int32_t index, int32_t line, double seconds)
{
    SimCommand c = makeCommand (SimCommand::kindDelay, index, line, 0);
    c.seconds = seconds;
    return queue (c);
}

int ControllerSim::Spindle (int32_t index, int32_t line, int32_t direction, float speedRpm, uint8_t variant)
{
    SimCommand c = makeCommand (SimCommand::kindSpindle, index, line, direction);
    c.speed = speedRpm;
    // The speed output is worked out now, not at execution, so a queued command keeps the override
    // and spindle settings that held when it was queued.
    const PwmPair pwm = ComputeSpindlePwm (settings, speedRpm, direction, spindleOverrideFactor (settings, GetControlBlock()));
    c.frequency = pwm.frequency;
    c.duty = pwm.duty;
    return queueOrApply (c, variant);
}

int ControllerSim::SpindleCmd (int32_t index, int32_t line, int32_t command, float speedRpm, uint8_t variant)
{
    SimCommand c = makeCommand (SimCommand::kindSpindleCmd, index, line, command);
    c.speed = speedRpm;
    // The override factor is read here, on the caller's thread, where the
    // settings are read anyway; the Sim thread only applies the pair.
    c.value2 = 0;
    // The frequency field carries the override factor here, not Hz. executeSpindleCmd hands it to
    // ComputeSpindlePwm as k, because the direction to compute with is known only once the earlier
    // commands have run.
    c.frequency = spindleOverrideFactor (settings, GetControlBlock());
    return queueOrApply (c, variant);
}

int ControllerSim::CoolantMist (int32_t index, int32_t line, int32_t on, uint8_t variant)
{
    SimCommand c = makeCommand (SimCommand::kindMist, index, line, on);
    return queueOrApply (c, variant);
}

int ControllerSim::CoolantFlood (int32_t index, int32_t line, int32_t on, uint8_t variant)
{
    SimCommand c = makeCommand (SimCommand::kindFlood, index, line, on);
    return queueOrApply (c, variant);
}

int ControllerSim::Output (int32_t index, int32_t line, int32_t output, int32_t stateValue, uint8_t variant)
{
    SimCommand c = makeCommand (SimCommand::kindOutput, index, line, output);
    c.value = stateValue;
    return queueOrApply (c, variant);
}

int ControllerSim::OutputPWM (int32_t index, int32_t line, int32_t output, double frequencyHz,
                              double dutyPercent, uint8_t variant)
{
    SimCommand c = makeCommand (SimCommand::kindOutputPWM, index, line, output);
    c.frequency = frequencyHz;
    c.duty = dutyPercent;
    return queueOrApply (c, variant);
}

int ControllerSim::ExtOut (int32_t index, int32_t line, int32_t port, int32_t mode, const uint8_t* data,
                           uint32_t length, int32_t, int32_t)
{
    SimCommand c = makeCommand (SimCommand::kindExtOut, index, line, port);
    c.value = mode;
    uint32_t word = 0;
    // At most four bytes are taken, in the machine's byte order. Shorter data leaves the other
    // bytes zero, and no data gives a word of zero.
    if (data != nullptr)
        std::memcpy (&word, data, std::min<uint32_t> (length, sizeof (word)));
    c.value2 = (int32_t) word;
    return queue (c);
}

//==============================================================================
// Execution

void ControllerSim::applyNow (const SimCommand& c)
{
    // Immediate commands act on the caller's thread, also during an emergency
    // stop; they never touch the ring. An idle engine publishes the change now.
    execute (c);
    wakeEngine();
}

int ControllerSim::queueOrApply (const SimCommand& c, uint8_t immediate)
{
    if (immediate == 0)
        return queue (c);
    applyNow (c);
    return 1;
}

// Fields not set here keep the defaults of SimCommand, so a caller fills in just what its kind
// uses.
ControllerSim::SimCommand ControllerSim::makeCommand (int32_t kind, int32_t index, int32_t line, int32_t number)
{
    SimCommand c;
    c.kind = kind;
    c.index = index;
    c.line = line;
    c.number = number;
    return c;
}

void ControllerSim::execute (const SimCommand& c)
{
    // A dwell is handled before stateLock is taken; otherwise everyone who reads the state, Update
    // included, would wait until it ended.
    if (c.kind == SimCommand::kindDelay)
    {
        executeDelay (c);
        return;
    }

    const std::lock_guard<std::mutex> g (stateLock);
    SimState& s = state;
    switch (c.kind)
    {
        case SimCommand::kindMove: executeMove (s, c); break;
        case SimCommand::kindBacklash: executeBacklash (s, c); break;
        case SimCommand::kindSetPosition: executeSetPosition (s, c); break;
        case SimCommand::kindSpindle:
        {
            s.spindleDir = c.number;
            s.spindleSpeed = c.speed;
            applySpindleRun (s, c.frequency, c.duty);
            break;
        }
        case SimCommand::kindSpindleCmd: executeSpindleCmd (s, c); break;
        case SimCommand::kindFlood:
            // The coolant flag is kept apart from the output word, so the state is right even when
            // no pin is assigned.
            s.flood = c.number != 0;
            setOutputBit (s, config.floodPin, s.flood);
            break;
        case SimCommand::kindMist:
            s.mist = c.number != 0;
            setOutputBit (s, config.mistPin, s.mist);
            break;
        case SimCommand::kindOutput:
            // Output 0 or below replaces the whole word: value 5 switches outputs 1 and 3 on and
            // all others off. A positive number changes that one output, so output 3 with value 1
            // sets bit value 4.
            if (c.number <= 0)
                s.outputs = (uint32_t) c.value;
            else
                setBit (s.outputs, c.number, c.value != 0);
            break;
        case SimCommand::kindOutputPWM: executeOutputPWM (s, c.number, c.frequency, c.duty); break;
        case SimCommand::kindExtOut: executeExtOut (s, c); break;
        default: break;     // Synchronize: only the index and line are taken over
    }
}

// A move lands on its target in one step; velocity and acceleration are merely recorded. With
// backlash enabled, commanded plus takeUp changes by the same amount as motor, which keeps the
// three consistent. Example with type 0, a backlash size of 10 and all at 0: target -100 takes up
// 10 and moves the motor to -90; target 0 then releases 10 and brings it back to 0.
void ControllerSim::executeMove (SimState& s, const SimCommand& c)
{
    for (int i = 0; i < 9; ++i)
    {
        const double target = c.target[i];
        // Without the backlash model the motor follows the target exactly, and takeUp keeps its
        // value.
        if (! config.backlashEnabled)
        {
            s.commanded[i] = s.motor[i] = target;
            continue;
        }

        double t = target;
        // Both types aim past the target by the slack so the motor ends on it: type 1 uses the
        // take-up reached so far, type 2 the amount sent with the move. Type 2 with target -90 and
        // backlash 10 commands -100; from rest at 0 with size 10 the slack swallows 10 and the
        // motor stops at -90.
        if (config.backlashType == 1)
            t = target - s.takeUp[i];
        else if (config.backlashType == 2)
            t = target - c.backlash[i];

        double d = t - s.commanded[i];
        s.commanded[i] = t;
        // The slack is taken up first; only what remains moves the machine.
        if (d > 0.0)
        {
            const double take = std::min (s.takeUp[i], d);
            d -= take;
            s.takeUp[i] -= take;
        }
        else if (d < 0.0)
        {
            // Going negative, the room left is the backlash size less what is already taken up; d
            // is negative, so adding take shortens the move.
            const double take = std::min (s.backlashSize[i] - s.takeUp[i], -d);
            d += take;
            s.takeUp[i] += take;
        }
        s.motor[i] += d;
    }
    s.pathSpeed = c.velocity;
    s.pathAccel = c.acceleration;
    s.positionChanged = true;
}

void ControllerSim::executeBacklash (SimState& s, const SimCommand& c)
{
    for (int i = 0; i < 9; ++i)
    {
        // Must come before takeUp is overwritten, as it needs the old value. The motor stays put,
        // so commanded gives way by what takeUp gains: commanded 100 and takeUp 4 with a new
        // backlash of 10 become 94 and 10, the sum still 104.
        s.commanded[i] -= c.backlash[i] - s.takeUp[i];
        s.takeUp[i] = c.backlash[i];
    }
    s.positionChanged = true;
}

void ControllerSim::executeSetPosition (SimState& s, const SimCommand& c)
{
    for (int i = 0; i < 9; ++i)
    {
        // Bit i stands for axis i, so mask 5 sets axes 0 and 2 and leaves the rest alone.
        if ((c.mask & (1 << i)) == 0)
            continue;
        // The axis is given new coordinates rather than moved. Commanded and motor become equal,
        // so the take-up has to be cleared with them.
        s.commanded[i] = s.motor[i] = c.target[i];
        s.takeUp[i] = 0.0;
    }
    s.positionChanged = true;
}

void ControllerSim::executeDelay (const SimCommand& c)
{
    const uint32_t start = juce::Time::getMillisecondCounter();
    // Rounded to whole milliseconds; a negative time gives 0 and the loop below is skipped. The
    // unsigned difference in the loop stays right when the millisecond counter wraps round.
    const uint32_t duration = (uint32_t) std::max<long> (0, std::lround (c.seconds * 1000.0));
    // The dwell holds the consumer lock like any command; it looks at the
    // emergency stop and the exit request every millisecond.
    while (juce::Time::getMillisecondCounter() - start < duration)
    {
        // Returning here drops the rest of the dwell; it is not resumed.
        if (estop.load() || threadShouldExit())
            return;
        juce::Thread::sleep (1);
    }
}

void ControllerSim::executeSpindleCmd (SimState& s, const SimCommand& c)
{
    switch (c.number)
    {
        case spindleStop:
            // lastSigned, savedFreq and savedDuty are left untouched, since a later restart takes
            // its direction, speed and output from them.
            s.spindleDir = 0;
            s.spindleSpeed = 0.0;
            applySpindleDirection (s);
            applySpindleSpeedOutput (s, 0, 0);
            break;
        case spindleReverse:
            // A stopped spindle stays stopped, as the negative of 0 is 0. The speed output is not
            // changed, only the direction pins.
            s.spindleDir = -s.spindleDir;
            applySpindleDirection (s);
            // Remembers the new direction, so that a restart after a stop turns the way the
            // spindle last ran.
            if (s.spindleDir != 0)
                s.lastSigned = s.spindleSpeed * s.spindleDir;
            break;
        case spindleSetSpeed:
        {
            const PwmPair pwm = ComputeSpindlePwm (settings, c.speed, s.spindleDir, c.frequency);
            s.spindleSpeed = c.speed;
            applySpindleRun (s, pwm.frequency, pwm.duty);
            break;
        }
        case spindleRestart:
        case spindleRestartReversed:
            // Zero means there is no running speed to return to, so the restart does nothing.
            if (s.lastSigned == 0.0)
                break;
            // The sign of lastSigned is the last direction. With -1200, a restart gives -1 and a
            // reversed restart gives 1. lastSigned itself is not changed here, so repeating a
            // reversed restart gives the same direction again.
            s.spindleDir = (s.lastSigned > 0.0) == (c.number == spindleRestart) ? 1 : -1;
            s.spindleSpeed = std::fabs (s.lastSigned);
            applySpindleDirection (s);
            applySpindleSpeedOutput (s, s.savedFreq, s.savedDuty);
            break;
        default:
            break;
    }
}

void ControllerSim::executeOutputPWM (SimState& s, int32_t output, double frequencyHz, double dutyPercent)
{
    const int k = pwmSlot (output);
    if (k < 0)
        return;
    // Stored as integers in tenths of a hertz and thousandths of a percent: 1000 Hz at 37.5
    // percent becomes 10000 and 37500.
    s.pwmFreq[k] = round32 (frequencyHz * 10.0);
    s.pwmDuty[k] = round32 (dutyPercent * 1000.0);
}

void ControllerSim::executeExtOut (SimState& s, const SimCommand& c)
{
    if (c.number != 1 && c.number != 2)
        return;
    uint32_t& word = s.ext[c.number - 1];
    // A mode of 0 or below writes the whole word; a positive mode is the number of the one bit to
    // change, and any nonzero word switches it on.
    if (c.value <= 0)
        word = (uint32_t) c.value2;
    else
        setBit (word, c.value, c.value2 != 0);
}

//==============================================================================
// Spindle outputs

void ControllerSim::setOutputBit (SimState& s, int32_t pin, bool on)
{
    if (pin > 0)
        setBit (s.outputs, pin, on);
}

void ControllerSim::applySpindleDirection (SimState& s)
{
    // Mode 0 has one pin for each direction, so a direction of 0 switches both off.
    if (config.spindleMode == 0)
    {
        setOutputBit (s, config.pinCW, s.spindleDir == 1);
        setOutputBit (s, config.pinCCW, s.spindleDir == -1);
        return;
    }
    // An on/off pin and a direction pin: the direction pin keeps its state
    // while the spindle is off.
    setOutputBit (s, config.pinCW, s.spindleDir != 0);
    if (s.spindleDir != 0)
        setOutputBit (s, config.pinCCW, s.spindleDir == -1);
}

void ControllerSim::applySpindleRun (SimState& s, double frequency, double duty)
{
    const int32_t f10 = round32 (frequency * 10.0);
    // The duty arrives in percent, as ComputeSpindlePwm returns it, so 50 becomes 50000.
    const int32_t d1000 = round32 (duty * 1000.0);
    applySpindleDirection (s);
    applySpindleSpeedOutput (s, f10, d1000);
    // Skipped for direction 0, so a stop sent as a run command does not wipe the speed a restart
    // needs.
    if (s.spindleDir != 0)
        s.lastSigned = s.spindleSpeed * s.spindleDir;
    // A restart without a speed command brings back the last running output.
    if (f10 != 0)
    {
        s.savedFreq = f10;
        s.savedDuty = d1000;
    }
}

void ControllerSim::applySpindleSpeedOutput (SimState& s, int32_t freq10, int32_t duty1000)
{
    // When the speed pin is not one of the PWM outputs 1, 2 and 6, the spindle has no speed signal
    // and just the state and direction pins change.
    const int k = pwmSlot (config.pinSpeed);
    if (k < 0)
        return;
    s.pwmFreq[k] = freq10;
    s.pwmDuty[k] = duty1000;
}

ControllerSim::PwmPair ControllerSim::ComputeSpindlePwm (const SettingsStruct& s, double speed, int32_t direction,
                                                         double k) noexcept
{
    const float lo = (float) s.spindleSpeedMin;
    const float hi = (float) s.spindleSpeedMax;
    float g = 0.0f;
    // Guards the division below and the clamps, which need lo not above hi; with an unusable range
    // g stays 0, the lowest speed.
    if (hi > 0.0f && hi > lo)
    {
        // The speed is limited before the override as well as after it. With a range of 1000 to
        // 5000, 2000 rpm at factor 1.5 gives 3000 and g = 0.5, while 9000 rpm at factor 0.5 gives
        // 2500, not 4500.
        float v = std::clamp ((float) std::fabs (speed), lo, hi);
        v = std::clamp ((float) k * v, lo, hi);
        g = (v - lo) / (hi - lo);
    }

    switch (s.spindleFreqMode)
    {
        case freqModePwm:
            if (direction == 0)
                return { 0.0f, 0.0f };
            return { (float) s.spindlePWMFreq, g * 100.0f };
        case freqModeRcServo:
            // At 50 Hz a period lasts 20000 microseconds, so a pulse width in microseconds divided
            // by 200 is its duty in percent: 1500 gives 7.5. g = 0 yields spindleRCLo and g = 1
            // spindleRCHi. The direction is not looked at, so the pulses continue at direction 0.
            return { (float) rcServoFrequencyHz,
                     ((float) s.spindleRCHi + (1.0f - g) * (float) (s.spindleRCLo - s.spindleRCHi)) / 200.0f };
        default:
        {
            if (direction == 0)
                return { 0.0f, 0.0f };
            const float f = (float) s.spindleMinFreq + g * (float) (s.spindleMaxFreq - s.spindleMinFreq);
            float duty = 50.0f;
            // A frequency of 0 gives a half period of 0 instead of a division by zero, and the
            // duty then stays at 50.
            const float halfPeriod = f > 0.0f ? 0.5f / f : 0.0f;
            const float width = (float) s.spindleStepWidth / 1000000.0f;
            // A fixed pulse width applies as long as it fits into half a period; otherwise the
            // output stays a square wave. At 10000 Hz the half period is 50 microseconds, so a
            // width of 10 gives 10 / 50 * 50 = 10 percent.
            if (s.spindleStepWidth > 0 && width <= halfPeriod && halfPeriod > 0.0f)
                duty = width / halfPeriod * 50.0f;
            return { f, duty };
        }
    }
}
