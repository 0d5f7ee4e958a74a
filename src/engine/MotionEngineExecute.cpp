// MotionEngineCls: executing the records and samples the planner hands back,
// the immediate records, and the dwell and input waits.

#include "engine/MotionEngineCls.h"

#include "core/NumberUtils.h"
#include "core/Position.h"
#include "engine/MotionMachineCls.h"
#include "motion/kinematics/KinematicsRunCheck.h"
#include "settings/SettingsStruct.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
    constexpr int slotWaitSleepMs = 1;
    constexpr int progressIntervalMs = 100;
    // Dwells shorter than this are only queued in the controller; the engine does not wait for
    // them.
    constexpr double dwellHoldSeconds = 0.1;
    // The engine stops waiting this long before the computed end of a dwell. A dwell of 2 s is
    // waited for about 1.5 s, one of 0.3 s is released at the first WaitStep.
    constexpr int64_t dwellEndMarginMs = 500;

    // Move codes handed to the controller with a move.
    constexpr uint8_t moveCodeTraverse = 17;
    constexpr uint8_t moveCodeLine = 18;
    constexpr uint8_t moveCodeArc = 19;
    constexpr uint8_t moveCodeJog = 32;
    // Combined with the probe kind: kind 2 is sent as 0x42.
    constexpr uint8_t moveCodeProbeBit = 0x40;
    constexpr uint8_t moveCodeSpindleFeed = 128;

    constexpr int32_t softLimitsOn = 0;
    constexpr int32_t softLimitsIgnoredByProgram = 3;

    int64_t nowMs() noexcept { return juce::Time::currentTimeMillis(); }

    // The order of the tests sets the priority: a feed tied to the spindle wins over a probe kind,
    // and both win over the record's type. A probing arc is therefore sent with its probe code,
    // not as an arc.
    uint8_t moveCode (const MotionCmd::Data& r) noexcept
    {
        if (r.IsMove())
        {
            const int32_t m = r.move.feedMode;
            if (m == MotionCmd::feedPerRevolution || m == MotionCmd::feedSpindleSync || m == MotionCmd::feedRigidTap)
                return moveCodeSpindleFeed;
            if (r.move.probeKind >= 1)
                return (uint8_t) ((r.move.probeKind & 0xFF) | moveCodeProbeBit);
        }
        switch (r.type)
        {
            case MotionCmd::typeMoveTraverse: return moveCodeTraverse;
            case MotionCmd::typeMoveArc: return moveCodeArc;
            case MotionCmd::typeJog: return moveCodeJog;
            default: return moveCodeLine;
        }
    }

    // Values outside 16 bits are held at the limit instead of wrapping round: 10.5 units at 4000
    // steps per unit would be 42000 and gives 32767.
    int16_t toStep16 (double value, double stepsPerUnit) noexcept
    {
        const double s = std::nearbyint (value * stepsPerUnit);
        if (s > 32767.0)
            return 32767;
        if (s < -32768.0)
            return -32768;
        return (int16_t) s;
    }
}

// Turns a value in units into whole motor steps. With ties going to even, 0.5 at 5 steps per unit
// is 2.5 and gives 2, while 0.5 at 7 is 3.5 and gives 4.
int32_t MotionEngineCls::ToSteps (double value, double stepsPerUnit) noexcept
{
    // nearbyint rounds in the current mode, which is to nearest with ties to even.
    const double s = std::nearbyint (value * stepsPerUnit);
    // Tested before the range, so that an infinite value gives 0 and not the largest step count.
    if (! std::isfinite (s))
        return 0;
    // Converting a double that does not fit into int32_t is undefined in C++, so both ends are
    // caught before the cast.
    if (s >= 2147483647.0)
        return 2147483647;
    if (s <= -2147483648.0)
        return std::numeric_limits<int32_t>::min();
    return (int32_t) s;
}

// True means go on: a place is free, or an emergency stop makes waiting pointless. False comes
// from the thread ending, a lost or changed connection, or the time-out, and makes executeReport
// return 0 for the record.
bool MotionEngineCls::waitForControllerSlot()
{
    const int64_t start = nowMs();
    while (machine.GetBuffAvail() < 1)
    {
        if (threadShouldExit())
            return false;
        // An emergency stop has emptied the controller: nothing waits any more.
        if (control.GetControlRequest() >= MotionControlBlock::requestImmediateStop)
            return true;
        // Woken as soon as the controller takes a command (the simulator
        // tells), so that the buffer is topped up at the rate it drains.
        machine.WaitForBufferSpace (slotWaitSleepMs);
        machine.UpdateControllerNow();
        const int64_t t = machine.GetConnectTime();
        // A connect time that differs from the remembered one belongs to another connection, even
        // if a controller is present again.
        if (t == 0 || t != connectTime)
            return false;
        if (nowMs() - start > controllerSlotTimeoutMs)
        {
            Corvantix::GetAppServices().LogAddLine ("|!The controller took no command for "
                                                    + juce::String (controllerSlotTimeoutMs / 1000) + " s", true);
            return false;
        }
    }
    return true;
}

int MotionEngineCls::ExecuteRecord (int slot, MotionCmd::Data* record, const double* position, int kind)
{
    return executeReport (slot, record, position, kind, false);
}

// Passes kind 0 but marks the report as a sample, which exempts it from the two skips in
// executeMove: that for records met while running and that for unchanged steps.
int MotionEngineCls::ExecuteSample (int slot, MotionCmd::Data* record, const double* position)
{
    return executeReport (slot, record, position, 0, true);
}

// Common path of records and samples. It returns 1 when the record is done with, which includes a
// move left out because the samples cover it, and 0 when it could not be carried out.
int MotionEngineCls::executeReport (int slot, MotionCmd::Data* record, const double* position, int kind, bool sample)
{
    if (threadShouldExit() || record == nullptr)
        return 0;

    MotionCmd::Data& r = *record;
    // Changes the caller's record itself. Commands of a nested run then reach the controller
    // without a source line and cannot be taken for lines of the interrupted program.
    if (control.GetContextDepth() > 0)
        r.line = -1;

    if (! waitForControllerSlot())
        return 0;

    const bool sent = (r.IsMove() || r.type == MotionCmd::typeJog) ? executeMove (slot, r, position, kind, sample)
                                                                   : executeOther (slot, r, position);
    if (! sent)
        return 0;

    // The index is passed on only when the slot changes and only to a machine that does not report
    // it itself. A negative slot is remembered but not sent.
    if (slot != lastSlotSeen)
    {
        if (slot >= 0 && ! machine.ReportsSourceIndex())
            machine.SetSourceIndex (slot);
        lastSlotSeen = slot;
    }
    return 1;
}

bool MotionEngineCls::kinematicsActive() const
{
    auto* k = kinematics.load();
    return k != nullptr && k->IsActive();
}

// Fills nine motor step counts and returns false, after logging, when the kinematics cannot reach
// the position; the steps must not be used then.
bool MotionEngineCls::positionToSteps (const double* position, bool withBacklash, int32_t steps[9])
{
    const double* spu = settings.motorStepsPerUnit;
    double offset[9];
    for (int i = 0; i < 9; ++i)
        offset[i] = withBacklash ? planner.GetBacklashValue (i) : 0.0;

    if (! kinematicsActive())
    {
        // Without kinematics each axis stands alone and the take-up can be added in the same
        // units: position 10 with a backlash of 0.05 at 200 steps per unit gives 2010 steps.
        for (int i = 0; i < 9; ++i)
            steps[i] = ToSteps (position[i] + offset[i], spu[i]);
        return true;
    }
    // The backlash take-up belongs to the motors, so it is added after the
    // transform, in motor units.
    if (kinematics.load()->WorkToSteps (position, offset, spu, steps))
        return true;

    POSITION p;
    for (int i = 0; i < 9; ++i)
        p[i] = position[i];
    Corvantix::GetAppServices().LogAddLine ("|!|b|i" + Corvantix::Translate ("Position can not be reached by the machine kinematics:")
                                            + " " + juce::String (p.ToString()), true);
    return false;
}

// Sends a move in the form motorBacklashType asks for. Returning true does not mean that something
// was sent, only that nothing failed: a missing position or a move without new steps counts as
// done.
bool MotionEngineCls::executeMove (int slot, MotionCmd::Data& r, const double* position, int kind, bool sample)
{
    if (position == nullptr)
        return true;

    // While the planner runs, the samples carry the motion: a move record that
    // starts in the middle of a sample is reported at a point the next sample
    // passes anyway. Sending it would cost the controller a command slot per
    // record, which with short moves is many per sample period. At the end of
    // a stretch the report carries where the machine must come to rest.
    const bool running = planner.GetState() == MotionInterp::stateRunning;
    if (! sample && kind == 0 && running)
        return true;

    int32_t steps[9];
    int16_t backlash[9];
    const double* spu = settings.motorStepsPerUnit;
    const uint8_t code = moveCode (r);
    const float velocity = (float) planner.GetVelocity();
    const float acceleration = (float) planner.GetAcceleration();

    switch (settings.motorBacklashType)
    {
        // Type 1 sends the take-up as a command of its own, for reports of kind 1. Its other
        // reports fall through and are sent like type 0, with steps that contain no backlash.
        case 1:
            if (kind == 1)
            {
                for (int i = 0; i < 9; ++i)
                    backlash[i] = toStep16 (planner.GetBacklash (i), spu[i]);
                machine.Backlash (slot, r.line, backlash);
                return true;
            }
            [[fallthrough]];
        case 0:
            if (! positionToSteps (position, false, steps))
                return false;
            // A record that would lead to the steps last sent is left out and saves a command
            // slot. A sample is sent even when the machine stands still.
            if (! sample && std::equal (steps, steps + 9, lastMoveSteps))
                return true;
            machine.Move (slot, r.line, steps, velocity, acceleration, nullptr, code);
            std::copy (steps, steps + 9, lastMoveSteps);
            return true;
        default:
            // Every other type adds the present take-up to the steps and also hands the controller
            // the backlash of each axis in steps.
            if (! positionToSteps (position, true, steps))
                return false;
            for (int i = 0; i < 9; ++i)
                backlash[i] = toStep16 (planner.GetBacklash (i), spu[i]);
            if (! sample && std::equal (steps, steps + 9, lastMoveSteps))
                return true;
            machine.Move (slot, r.line, steps, velocity, acceleration, backlash, code);
            std::copy (steps, steps + 9, lastMoveSteps);
            return true;
    }
}

// Carries out the records that are not moves. It returns false only where a position cannot be
// turned into steps. Records whose outcome must be awaited set holdForController, and some also
// resyncAfterHold.
bool MotionEngineCls::executeOther (int slot, MotionCmd::Data& r, const double* position)
{
    // A record without the immediate flag keeps its place in the sequence, so the machine is
    // flushed before anything is sent for it.
    if (r.GetImmediateFlag() == 0)
        machine.Flush();

    const int32_t line = r.line;
    // Replies and options are waited for only while the engine is at work; a command given while
    // it is idle has no run to hold up.
    const bool engineBusy = ! control.IsIdle();
    switch (r.type)
    {
        case MotionCmd::typeBegin:
        {
            int32_t steps[9];
            if (! positionToSteps (position != nullptr ? position : r.begin.startPos.values, true, steps))
                return false;
            machine.Begin (slot, line, r.begin.beginFlag, steps);
            // Remembered as the last steps sent, so that a following move record to this same
            // point is left out.
            std::copy (steps, steps + 9, lastMoveSteps);
            break;
        }
        case MotionCmd::typeEnd:
        case MotionCmd::typeMotionMode:
            break;
        case MotionCmd::typeProbe:
            // An earlier probe result must be gone before the new probe is armed.
            machine.ClearProbe();
            machine.Probe (slot, line, r.probe.probeKind);
            // Kept for handleAbortCode, which needs it to tell whether ending without a trip is an
            // error.
            pendingProbeKind = r.probe.probeKind;
            holdForController = true;
            break;
        case MotionCmd::typeDelay:
            if (r.delay.seconds > 0.0)
                machine.Delay (slot, line, r.delay.seconds);
            // A dwell of 0.05 s is sent but not waited for. One of 2 s also sets a deadline 2000
            // ms ahead, which WaitStep watches.
            if (r.delay.seconds >= dwellHoldSeconds)
            {
                delayDeadline = nowMs() + (int64_t) (r.delay.seconds * 1000.0);
                holdForController = true;
            }
            break;
        case MotionCmd::typeSetPosition:
        {
            // With machine kinematics a motor's position depends on every axis:
            // the axes not set keep the machine's present position.
            double target[9];
            const POSITION present = machine.GetMotorPosition();
            // Bit i of the mask selects axis i, so a mask of 5 takes axes 0 and 2 from the record.
            // An axis whose present position is not finite is taken from the record too.
            for (int i = 0; i < 9; ++i)
                target[i] = ((r.setPosition.axisMask >> i) & 1) != 0 || ! std::isfinite (present[i])
                                ? r.setPosition.setPos.values[i] : present[i];
            int32_t steps[9];
            if (! positionToSteps (kinematicsActive() ? target : r.setPosition.setPos.values, false, steps))
                return false;
            machine.SetPosition (slot, line, r.setPosition.axisMask, steps);
            // After the position is redefined the old step counts stand for other places. This
            // value, which ToSteps gives only at its lower limit, keeps the next move record from
            // being skipped as unchanged.
            std::fill (lastMoveSteps, lastMoveSteps + 9, std::numeric_limits<int32_t>::min());
            holdForController = resyncAfterHold = true;
            break;
        }
        case MotionCmd::typePause:
            machine.Synchronize (slot, line);
            // As the planner decided when it read the record.
            if (r.IsStopPoint (planner.live.pauseOptional))
            {
                pausedByProgram.store (true);
                holdForController = resyncAfterHold = true;
            }
            break;
        case MotionCmd::typeSpindle:
            machine.Spindle (slot, line, r.spindle.direction, (float) r.spindle.speed, r.spindle.immediate);
            break;
        case MotionCmd::typeSpindleCmd:
            machine.SpindleCmd (slot, line, r.spindleCmd.command, (float) r.spindleCmd.speed, r.spindleCmd.immediate);
            break;
        case MotionCmd::typeCoolantMist: machine.CoolantMist (slot, line, r.onOff.on, r.onOff.immediate); break;
        case MotionCmd::typeCoolantFlood: machine.CoolantFlood (slot, line, r.onOff.on, r.onOff.immediate); break;
        case MotionCmd::typeMotorsEnable: machine.MotorsEnable (slot, line, r.onOff.on != 0, r.onOff.immediate); break;
        case MotionCmd::typeLimitsHardEnable:
            machine.LimitsHardEnable (slot, line, r.limits.enable != 0, r.limits.immediate);
            // A run's own switch-off (not the operator's immediate command) is
            // undone when the run ends: the switch-on that follows it may never
            // execute (an error, a stop or an emergency stop empties the buffer).
            if (slot >= 0 && r.limits.enable == 0)
                hardLimitsOffByRun = true;
            break;
        case MotionCmd::typeLimitsSoftEnable:
        {
            // Handled on this side, without a limit command to the controller: the settings, the
            // control block and the host all receive the same value.
            const int32_t value = r.limits.enable != 0 ? softLimitsOn : softLimitsIgnoredByProgram;
            settings.softLimitsIgnore = value;
            control.SetSoftLimitsIgnore (value);
            host.load()->SoftLimitsChanged (value);
            break;
        }
        case MotionCmd::typeOutput:
            machine.Output (slot, line, r.output.output, r.output.value, r.output.immediate);
            break;
        case MotionCmd::typeOutputPWM:
            machine.OutputPWM (slot, line, r.outputPWM.output, r.outputPWM.frequency, r.outputPWM.duty,
                               r.outputPWM.immediate);
            break;
        case MotionCmd::typeExtOut:
            machine.ExtOut (slot, line, r.bus.channel, r.bus.arg, r.bus.data, (uint32_t) r.bus.dataLen,
                            r.bus.replyTag, r.bus.replyLen);
            holdForController = r.bus.replyLen != 0 && engineBusy;
            break;
        case MotionCmd::typeSerial:
            machine.Serial (slot, line, r.bus.channel, r.bus.data, (uint32_t) r.bus.dataLen, r.bus.replyTag,
                            r.bus.replyLen);
            break;
        case MotionCmd::typeI2C:
            machine.I2C (slot, line, r.bus.arg, r.bus.data, (uint32_t) r.bus.dataLen, r.bus.replyTag,
                         r.bus.replyLen);
            holdForController = r.bus.replyLen != 0 && engineBusy;
            break;
        case MotionCmd::typeWaitForInput:
            // Nothing is sent for this wait; WaitStep polls the input, which is numbered from 1.
            waitInput = r.waitForInput.input;
            waitStart = nowMs();
            holdForController = true;
            break;
        case MotionCmd::typeOption:
            executeOption (r);
            holdForController = engineBusy;
            break;
        case MotionCmd::typeSynchronize:
            machine.Synchronize (slot, line);
            holdForController = true;
            // The position is taken up afresh after the hold only if the record asks for it.
            resyncAfterHold = r.synchronize.resync != 0;
            break;
        case MotionCmd::typeProbeTrigger:
            machine.ProbeTrigger();
            break;
        case MotionCmd::typeTHCTrigger:
            machine.THCTrigger (r.thcTrigger.arm, r.thcTrigger.mode);
            break;
        case MotionCmd::typeComment:
            // Comes before executeComment, so that the comment's place among the queued commands
            // is marked before its action runs.
            machine.Synchronize (slot, line);
            executeComment (r);
            break;
        default:
            // A type without a case of its own still leaves a synchronisation in the sequence.
            machine.Synchronize (slot, line);
            break;
    }
    return true;
}

// Options 1 to 4 count any value but 0 as on, while option 5 counts only positive ones: -1
// switches an override on but is sent as 0 for option 5. Unknown options are ignored.
void MotionEngineCls::executeOption (MotionCmd::Data& r)
{
    const bool on = r.option.value != 0;
    switch (r.option.option)
    {
        case 1:
            machine.SetOverrideSpeedEnabled (on);
            machine.SetOverrideSpindleEnabled (on);
            break;
        case 2: machine.SetOverrideSpeedEnabled (on); break;
        case 3: machine.SetOverrideSpindleEnabled (on); break;
        case 4: machine.SetOverridePauseEnabled (on); break;
        case 5: machine.SetOption (-1, r.line, r.option.value > 0 ? 1 : 0, r.option.rate, r.option.flag); break;
        default: break;
    }
}

//==============================================================================
void MotionEngineCls::showWaitProgress (double seconds)
{
    // Limits the display to one update per 100 ms. WaitStep sets the stamp back to 0 when a wait
    // ends, so the next wait shows its first value at once.
    const int64_t t = nowMs();
    if (t - progressStamp < progressIntervalMs)
        return;
    progressStamp = t;
    host.load()->SetProgressText (juce::String (Corvantix::FormatDouble (seconds, 1, false)) + "s");
}

// One polling step of the input wait and the dwell; true means that at least one of them is still
// running. The two are checked independently, and either is also ended by any control request, so
// that a stop or pause does not have to sit out the wait.
bool MotionEngineCls::WaitStep()
{
    auto* h = host.load();
    if (waitInput > 0)
    {
        // Input 1 is bit 0, so input 3 is tested by shifting right by 2. The check for waitInput >
        // 0 above keeps the shift from becoming negative.
        const bool on = ((machine.GetInput() >> (waitInput - 1)) & 1u) != 0;
        if (on || control.GetControlRequest() > MotionControlBlock::requestNone)
        {
            holdForController = true;
            waitInput = 0;
            progressStamp = 0;
            h->SetProgressText ({});
        }
        else
            showWaitProgress ((nowMs() - waitStart) / 1000.0);
    }

    if (delayDeadline != 0)
    {
        // May already be negative if this step comes late, which ends the dwell just as the margin
        // does. With 1200 ms left the display shows 1.2 s; at 500 ms the wait is over.
        const int64_t left = delayDeadline - nowMs();
        if (control.GetControlRequest() > MotionControlBlock::requestNone || left <= dwellEndMarginMs)
        {
            holdForController = true;
            delayDeadline = 0;
            progressStamp = 0;
            h->SetProgressText ({});
        }
        else
            showWaitProgress (left / 1000.0);
    }
    return waitInput > 0 || delayDeadline != 0;
}

//==============================================================================
void MotionEngineCls::OnResult (const std::string& statement, const std::string& resultText, double value)
{
    // The log line is built from the numeric value alone.
    juce::ignoreUnused (resultText);
    auto& log = Corvantix::GetAppServices();
    log.LogAddLine ("Expression:", true);
    log.LogAppendString ("  " + statement + " = " + Corvantix::FormatDouble (value, 8, true), true);
}

void MotionEngineCls::OnError (const std::string& statement, const std::string& message)
{
    host.load()->OnExpressionError (statement, message);
}
