/*
 * Answers the system's questions about the machine by combining two sources: the status record,
 * whose values are read one by one without a lock, and the motion engine's control block, which
 * supplies the run state and pending requests. Motor and probe readings pass through the
 * kinematics on their way out, so callers see machine positions instead of motor positions.
 * UpdateModalState enters the controller under the controller lock, polls it and then copies the
 * fresh state into an interpreter state. UpdatePositions turns the same readings into work,
 * operator and display positions and the distance to go, which it publishes together under the
 * positions lock. The position getters copy from there and never touch the controller.
 */
#include "controllers/MachineStateCls.h"

#include "controllers/ControllerFactory.h"
#include "core/NumberUtils.h"
#include "settings/SettingsStruct.h"
#include "interpreter/state/ModalStateCls.h"
#include "motion/MotionControlBlock.h"
#include "motion/kinematics/KinematicsHolder.h"
#include "motion/kinematics/KinematicsItem.h"

#include <cmath>
#include <limits>

namespace
{
// The axis loops here run to the status record's own count, so a POSITION is filled and read over
// the same axes as the record's arrays.
constexpr int numAxes = MachineStatusData::numAxes;

// Loads each axis separately, so the result is a set of individually whole values, not one locked
// picture of the record.
POSITION readAxes (const std::atomic<double>* values)
{
    POSITION p;
    for (int i = 0; i < numAxes; ++i)
        p[i] = values[i].load();
    return p;
}

// Text that does not parse counts as 0, whatever ParseInt may have left in value.
int parseVersionPart (const char* text)
{
    int value = 0;
    return Corvantix::ParseInt (text, value) ? value : 0;
}
} // namespace

// The default factory captures this object and asks for the context only when Connect calls it, so
// the controller gets the control block and settings in force at that moment. The lock is then
// already held and MakeControllerContext takes it again, which works only because the lock is
// re-entrant.
MachineStateCls::MachineStateCls()
    : factory ([this] (int32_t kind, int32_t model, int32_t serial, int32_t ip, int32_t port)
               {
                   // Runs under the lock, inside Connect.
                   return ControllerFactory (kind, model, serial, ip, port, MakeControllerContext());
               }),
      clock ([] { return juce::Time::getApproximateMillisecondCounter(); })
{
}

MachineStateCls::~MachineStateCls()
{
    // deleteControllerLocked expects the lock; taking it also lets a controller call still running
    // on another thread finish before the controller goes.
    const juce::ScopedLock sl (lock);
    deleteControllerLocked();
}

void MachineStateCls::SetControllerFactory (ControllerFactoryFn newFactory)
{
    // Connect runs the factory under this lock, so the function cannot be replaced while it is
    // executing.
    const juce::ScopedLock sl (lock);
    factory = std::move (newFactory);
}

ControllerContext MachineStateCls::MakeControllerContext()
{
    const juce::ScopedLock sl (lock);
    ControllerContext c;
    c.controlBlock = controlBlock.load();
    // The context gets a plain pointer to the record this object owns, so the record must stay
    // alive and in place as long as a controller made from it. Before any settings are applied the
    // context keeps its default record.
    if (controllerSettings != nullptr)
        c.settings = controllerSettings.get();
    return c;
}

// Takes effect in two stages: the spindle source and the soft limit flag count at once, while the
// full copy waits in appliedSettings for the next Connect. Applying twice before a Connect keeps
// only the later record.
void MachineStateCls::ApplySettings (const SettingsStruct& record)
{
    spindleUiSource.store (record.uiSpindleRPM);
    softLimitsIgnore.store (record.softLimitsIgnore);
    // The copy is made before the lock is taken, so a large record does not hold up controller
    // calls.
    auto copy = std::make_unique<SettingsStruct> (record);
    const juce::ScopedLock sl (lock);
    appliedSettings = std::move (copy);
}

void MachineStateCls::SetMillisecondClock (MillisecondClockFn newClock)
{
    // No lock is taken: the clock belongs to the refresh, which calls it unguarded, so it must be
    // in place before the first UpdatePositions.
    clock = std::move (newClock);
}

//==============================================================================
// The control block's words; without an engine it counts as idle.

int32_t MachineStateCls::engineState() const noexcept
{
    // The pointer is loaded once into a local, so the null test and the call see the same block
    // even if SetControlBlock changes the link in between. The two readers below do the same.
    auto* block = controlBlock.load();
    return block != nullptr ? block->GetState() : MotionControlBlock::stateIdle;
}

int32_t MachineStateCls::controlRequest() const noexcept
{
    auto* block = controlBlock.load();
    return block != nullptr ? block->GetControlRequest() : MotionControlBlock::requestNone;
}

int32_t MachineStateCls::contextDepth() const noexcept
{
    auto* block = controlBlock.load();
    return block != nullptr ? block->GetContextDepth() : 0;
}

//==============================================================================
// Refresh of a modal state from the machine

bool MachineStateCls::UpdateModalState (Interpreter::ModalStateCls* state)
{
    // Without a state to fill, the controller is not polled either.
    if (state == nullptr)
        return false;

    {
        const juce::ScopedLock sl (lock);
        // A pending emergency stop goes to the controller before the poll, so it does not wait
        // behind another exchange with the device.
        serviceEStopLocked();
        // The interval of 0 asks for a poll now, so the values copied below are current. The
        // simulator position is published after it, so that it includes this poll's movement.
        if (auto* c = controller.load())
            c->Update (0);
        publishSimPositionLocked();
    }

    // Kept for the return value: the answer is true when the machine position differs from the one
    // this state held before the call.
    const POSITION before = state->machinePos;
    state->machinePos = GetMotorPosition();

    double z = 0.0;
    if (state->warpEnabled && state->warpPoints.HasEnoughPoints())
    {
        // A position the warp points cannot answer for gets a correction of 0, yet warpValid still
        // becomes true: it says that the warp is switched on and has enough points, not that this
        // position was interpolated.
        if (! state->warpPoints.InterpolateZ (state->machinePos.GetXYZ(), z))
            z = 0.0;
        state->warpValid = true;
    }
    else
    {
        state->warpValid = false;
    }
    state->warpZ = z;

    // Uses the same conversion as UpdatePositions, but with a warp correction computed for this
    // very position instead of the cached one, so the two work positions can differ slightly while
    // the axes move.
    state->programPos = state->MachineToWork (state->machinePos, true, z, true, true);

    state->motorsEnabled = IsMotorsEnabled();
    state->limitsHardEnabled = IsLimitsEnabled();
    const MotionControlBlock* block = GetControlBlock();
    // Both sources hold an ignore flag, so 0 means the limits are enabled. A linked engine's flag
    // takes precedence over the applied settings.
    state->limitsSoftEnabled = (block != nullptr ? block->GetSoftLimitsIgnore() : softLimitsIgnore.load()) == 0;
    state->outputs = GetOutput();
    // The channel getters check their range, so a channel the status record does not have reads as
    // 0.
    for (int i = 0; i < Interpreter::ModalStateCls::pwmChannels; ++i)
    {
        state->outputPwmFrequency[i] = (double) GetPwmFreq (i);
        state->outputPwmDuty[i] = (double) GetPwmDuty (i);
    }

    return ! state->machinePos.IsEqual (before);
}

//==============================================================================
// Identity and run state

bool MachineStateCls::IsInit() { return MachineStatus.isInit != 0; }
int64_t MachineStateCls::GetConnectTime() { return MachineStatus.connectTime; }
int MachineStateCls::GetSerial() { return (int) MachineStatus.serialNo.load(); }
int MachineStateCls::GetHwVersion() { return MachineStatus.hwVersion; }
bool MachineStateCls::IsVersionOk() { return MachineStatus.versionOk != 0; }
int32_t MachineStateCls::GetDeviceType() { return MachineStatus.deviceType; }

// Packs the date into one number that sorts by age: year 21, month 11 and day 15 give 20000000 +
// 210000 + 1100 + 15 = 20211115.
int MachineStateCls::GetSwVersion()
{
    return 20000000 + 10000 * parseVersionPart (swVersionYear)
                    + 100 * parseVersionPart (swVersionMonth)
                    + parseVersionPart (swVersionDay);
}

// Both conditions are needed: the engine may have finished while the controller still works off
// buffered motion, and the buffer may run empty while the engine is still producing.
bool MachineStateCls::IsIdle()
{
    return MachineStatus.buffEmpty != 0 && engineState() == MotionControlBlock::stateIdle;
}

// Judged by the engine's request word, not by the controller, so without a linked engine the
// answer is false.
bool MachineStateCls::IsEStop()
{
    const int32_t r = controlRequest();
    return r == MotionControlBlock::requestImmediateStop || r == MotionControlBlock::requestStopped;
}

bool MachineStateCls::IsPause()
{
    const int32_t r = controlRequest();
    return r == MotionControlBlock::requestPause || r == MotionControlBlock::requestPaused;
}

// Also answers true while idle, so a caller waiting for a stop to complete must ask IsIdle. The
// latch is updated only by calls to this method: a request that appears and disappears between two
// calls goes unseen.
bool MachineStateCls::IsStop()
{
    // A stop request stays visible from the moment it is seen until the
    // machine is idle again, even after the request word has gone back to 0.
    if (IsIdle())
    {
        // Clearing the latch here lets the next run start without the previous stop still showing.
        stopLatch.store (false);
        return true;
    }
    if (stopLatch.load())
        return true;
    const int32_t r = controlRequest();
    const bool stopRequested = r == MotionControlBlock::requestStop || r == MotionControlBlock::requestStopping;
    stopLatch.store (stopRequested);
    return stopRequested;
}

// Shares its tests with IsCommand and differs only in the context depth: 0 means the main program
// runs, anything above 0 a command in a nested context. The two are therefore not true for the
// same reading. A run that is ending still counts as running.
bool MachineStateCls::IsProgram()
{
    if (IsIdle())
        return false;
    const int32_t s = engineState();
    if (s != MotionControlBlock::stateRunning && s != MotionControlBlock::stateRunEnding)
        return false;
    return contextDepth() == 0;
}

bool MachineStateCls::IsCommand()
{
    if (IsIdle())
        return false;
    const int32_t s = engineState();
    if (s != MotionControlBlock::stateRunning && s != MotionControlBlock::stateRunEnding)
        return false;
    return contextDepth() > 0;
}

bool MachineStateCls::IsJog()
{
    if (IsIdle())
        return false;
    const int32_t s = engineState();
    return s == MotionControlBlock::stateJogStart || s == MotionControlBlock::stateJogging;
}

bool MachineStateCls::IsError() { return MachineStatus.error != 0; }
bool MachineStateCls::IsMotorsEnabled() { return MachineStatus.motorsEnabled != 0; }
bool MachineStateCls::IsLimitsEnabled() { return MachineStatus.limitsEnabled != 0; }

//==============================================================================
// Positions

bool MachineStateCls::kinematicsActive() const
{
    // A missing holder and the direct mapping are treated alike, which lets the single-axis
    // getters skip the conversion.
    const auto* k = kinematics.load();
    return k != nullptr && k->GetTypeId() != KinematicsItem::trivialId;
}

POSITION MachineStateCls::toMachine (const POSITION& motor) const
{
    const auto* holder = kinematics.load();
    if (holder == nullptr)
        return motor;
    // The item is fetched once and used for both the type test and the conversion, so the two
    // cannot refer to different kinematics.
    const auto k = holder->Get();
    if (k->GetTypeId() == KinematicsItem::trivialId)
        return motor;
    // Starting from undefined axes means that a failed conversion yields no position at all,
    // instead of passing motor values off as machine coordinates.
    POSITION machinePos = POSITION::Undefined();
    double m[9], w[9];
    for (int i = 0; i < 9; ++i)
        m[i] = motor[i];
    if (k->ToWork (m, w))
        for (int i = 0; i < 9; ++i)
            machinePos[i] = w[i];
    return machinePos;
}

POSITION MachineStateCls::GetMotorJointPosition() { return readAxes (MachineStatus.motorPos); }
POSITION MachineStateCls::GetMotorPosition() { return toMachine (readAxes (MachineStatus.motorPos)); }

// With the direct mapping one axis is one stored value. Otherwise an axis may depend on several
// motors, so the whole position is converted and one axis picked from it; an index outside 0 to 8,
// such as 9, then answers NaN.
double MachineStateCls::GetMotorPositionAxis (int axis)
{
    if (! kinematicsActive())
        return MachineStatus.motorPos[axis];
    return axis >= 0 && axis < 9 ? GetMotorPosition()[axis] : std::numeric_limits<double>::quiet_NaN();
}
POSITION MachineStateCls::GetMotorDelta() { return readAxes (MachineStatus.motorDelta); }
double MachineStateCls::GetMotorDeltaAxis (int axis) { return MachineStatus.motorDelta[axis]; }

void MachineStateCls::ClearProbe()
{
    // NaN marks each axis as having no value, so an old touch point cannot be taken for a new one
    // by a reader that skips IsProbeValid.
    for (auto& v : MachineStatus.probePos)
        v = std::numeric_limits<double>::quiet_NaN();
    MachineStatus.probeValid = 0;
}

POSITION MachineStateCls::GetProbePosition() { return toMachine (readAxes (MachineStatus.probePos)); }

double MachineStateCls::GetProbePositionAxis (int axis)
{
    if (! kinematicsActive())
        return MachineStatus.probePos[axis];
    return axis >= 0 && axis < 9 ? GetProbePosition()[axis] : std::numeric_limits<double>::quiet_NaN();
}
bool MachineStateCls::IsProbeValid() { return MachineStatus.probeValid != 0; }
uint32_t MachineStateCls::GetAxisLock() { return MachineStatus.axisLock; }

POSITION MachineStateCls::GetWorkPosition()
{
    // A POSITION is many values, so the lock keeps the copy from mixing two refreshes; the other
    // derived-position getters lock for the same reason.
    const juce::SpinLock::ScopedLockType sl (positionsLock);
    return workPos;
}

POSITION MachineStateCls::GetDistance()
{
    const juce::SpinLock::ScopedLockType sl (positionsLock);
    return distToGo;
}

VECTOR MachineStateCls::GetDistanceGroupLengths()
{
    // Works on a copy, so the lengths are computed after the lock is released. The three
    // components are the linear XYZ, the rotary ABC and the UVW distance, in that order.
    const POSITION d = GetDistance();
    return { d.LengthXYZ(), d.LengthABC(), d.LengthUVW() };
}

POSITION MachineStateCls::GetMotorUnitsPosition() const
{
    const juce::SpinLock::ScopedLockType sl (positionsLock);
    return motorUnitsPos;
}

POSITION MachineStateCls::GetWorkUnitsPosition() const
{
    const juce::SpinLock::ScopedLockType sl (positionsLock);
    return workUnitsPos;
}

MachineStateCls::PositionSnapshot MachineStateCls::GetPositionSnapshot() const
{
    const juce::SpinLock::ScopedLockType sl (positionsLock);
    // The order must match the members of PositionSnapshot: all five have the same type, so the
    // compiler would not notice a swap.
    return { motorPos, motorUnitsPos, workUnitsPos, operatorUnitsPos, distToGo };
}

POSITION MachineStateCls::GetOperatorPosition() const
{
    const juce::SpinLock::ScopedLockType sl (positionsLock);
    return operatorPos;
}

POSITION MachineStateCls::GetOperatorUnitsPosition() const
{
    const juce::SpinLock::ScopedLockType sl (positionsLock);
    return operatorUnitsPos;
}

void MachineStateCls::SetExecTarget (const POSITION* target)
{
    if (target == nullptr)
        return;
    const juce::SpinLock::ScopedLockType sl (positionsLock);
    // UpdatePositions subtracts the machine position from this target, so it must be in machine
    // coordinates, in millimetres and degrees, not in work or display units.
    execTarget = *target;
}

void MachineStateCls::UpdatePositions (const Interpreter::ModalStateCls* mainState, bool inches)
{
    // One reading of the clock serves both timings below. The differences are unsigned, so they
    // survive the counter's wrap: from 0xFFFFFFF0 to 0x00000010 they give 32 ms.
    const uint32_t now = clock();
    const POSITION motor = GetMotorPosition();

    // The warp grid is evaluated at most four times a second: the refresh runs
    // far more often and the correction changes only with the XY position.
    if (! warpCached || now - warpTimeMs >= 251)
    {
        double z = 0.0;
        if (mainState != nullptr && mainState->warpEnabled && mainState->warpPoints.HasEnoughPoints())
            if (! mainState->warpPoints.InterpolateZ (motor.GetXYZ(), z))
                z = 0.0;
        warpValue = z;
        warpTimeMs = now;
        warpCached = true;
    }

    // The conversions are done before the lock is taken, so readers spinning on it wait only for
    // the assignments further down.
    const POSITION work = mainState != nullptr ? mainState->MachineToWork (motor, true, warpValue, true, true)
                                               : motor;
    const POSITION oper = mainState != nullptr ? mainState->AddOperatorOffset (motor) : motor;

    // Distance to go: zero while idle, from a stop request until idle, while
    // jogging, and for the first 100 ms after any of these, so that a run
    // that has just started does not show the distance to a stale target.
    bool zeroDistance = true;
    // Zero is the starting assumption, and only a run with neither a stop nor a jog lifts it. The
    // stopping flag is separate from IsStop's latch: it belongs to the refresh alone, so calls to
    // IsStop from other threads cannot disturb it.
    if (IsIdle())
    {
        stopping = false;
    }
    else if (! stopping)
    {
        const int32_t r = controlRequest();
        stopping = r == MotionControlBlock::requestStop || r == MotionControlBlock::requestStopping;
        if (! stopping)
        {
            const int32_t s = engineState();
            const bool jogging = s == MotionControlBlock::stateJogStart || s == MotionControlBlock::stateJogging;
            zeroDistance = jogging;
        }
    }

    bool computeDistance = false;
    // Each refresh that zeroes the distance restarts the delay. With the last one at 5000 ms, a
    // refresh at 5100 ms still leaves the old zero standing, and one at 5101 ms computes: a target
    // of 25 and a motor position of 10 give 15.
    if (zeroDistance)
        lastClearMs = now;
    else
        computeDistance = now - lastClearMs > 100;

    // Everything is stored under one hold of the lock, which is what lets GetPositionSnapshot
    // return values of a single refresh.
    const juce::SpinLock::ScopedLockType sl (positionsLock);
    motorPos = motor;
    workPos = work;
    operatorPos = oper;
    motorUnitsPos = POSITION::MmToInch (motor, inches);
    workUnitsPos = POSITION::MmToInch (work, inches);
    operatorUnitsPos = POSITION::MmToInch (oper, inches);
    if (zeroDistance)
        distToGo.SetZero();
    else if (computeDistance)
        for (int i = 0; i < numAxes; ++i)
            distToGo[i] = execTarget[i] - motor[i];
}

//==============================================================================
// Motion, spindle and coolant

double MachineStateCls::GetSpeed() { return MachineStatus.speed; }
double MachineStateCls::GetAccel() { return MachineStatus.accel; }
double MachineStateCls::GetSpindle() { return MachineStatus.spindle; }
int MachineStateCls::GetSpindleDir() { return MachineStatus.spindleDir; }
double MachineStateCls::GetSpindleIdx() { return MachineStatus.ctrlSpindleIdxRpm; }
double MachineStateCls::GetCtrlSpindleIdxRpm() { return MachineStatus.ctrlSpindleIdxRpm; }

// Multiplies the encoder speed by its direction to get a signed speed: 1200 with a direction of -1
// gives -1200, and a direction of 0 gives 0.
double MachineStateCls::GetSpindleEnc()
{
    return MachineStatus.ctrlSpindleRpm.load() * (double) MachineStatus.ctrlSpindleDir.load();
}

// The source comes from the applied settings: 1 shows the index reading, 2 the signed encoder
// reading, and any other value falls back to the record's spindle speed.
double MachineStateCls::GetSpindleUi()
{
    switch (spindleUiSource.load())
    {
        case 1:  return GetSpindleIdx();
        case 2:  return GetSpindleEnc();
        default: return GetSpindle();
    }
}

bool MachineStateCls::GetMist() { return MachineStatus.mist != 0; }
bool MachineStateCls::GetFlood() { return MachineStatus.flood != 0; }
double MachineStateCls::GetThc() { return MachineStatus.thc; }
bool MachineStateCls::IsThcEnabled() { return MachineStatus.thcEnabled != 0; }
bool MachineStateCls::IsOverrideSpeedEnabled() { return MachineStatus.ovrdSpeedEnabled != 0; }
bool MachineStateCls::IsOverrideSpindleEnabled() { return MachineStatus.ovrdSpindleEnabled != 0; }
bool MachineStateCls::IsOverridePauseEnabled() { return MachineStatus.ovrdPauseEnabled != 0; }
// The three override setters only change the flag in the status record; no controller is called
// and no lock taken.
void MachineStateCls::SetOverrideSpeedEnabled (bool enable) { MachineStatus.ovrdSpeedEnabled = enable ? 1 : 0; }
void MachineStateCls::SetOverrideSpindleEnabled (bool enable) { MachineStatus.ovrdSpindleEnabled = enable ? 1 : 0; }
void MachineStateCls::SetOverridePauseEnabled (bool enable) { MachineStatus.ovrdPauseEnabled = enable ? 1 : 0; }

//==============================================================================
// Buffer

int MachineStateCls::GetBuffAvail() { return MachineStatus.buffAvail; }
bool MachineStateCls::IsBuffEmpty() { return MachineStatus.buffEmpty != 0; }
double MachineStateCls::GetBuffUtil() { return MachineStatus.buffUtil; }
int MachineStateCls::GetSourceIndex() { return MachineStatus.srcIdx; }
int MachineStateCls::GetReportIdx() { return MachineStatus.reportIdx; }
int MachineStateCls::GetLastReportIdx() { return MachineStatus.lastReportIdx; }

//==============================================================================
// Inputs and outputs

uint32_t MachineStateCls::GetOutput() { return MachineStatus.outputs; }
int MachineStateCls::GetOutputCount() { return MachineStatus.outputCount; }
int MachineStateCls::GetPwmCount() { return MachineStatus.pwmCount; }
uint32_t MachineStateCls::GetPwmDutyMax() { return MachineStatus.pwmDutyMax; }

// A channel outside the record answers 0 instead of reading past the array, as do the duty,
// auxiliary and extension getters.
uint32_t MachineStateCls::GetPwmFreq (int channel)
{
    return channel >= 0 && channel < MachineStatusData::numPwm ? MachineStatus.pwm[channel].freq.load() : 0u;
}

uint32_t MachineStateCls::GetPwmDuty (int channel)
{
    return channel >= 0 && channel < MachineStatusData::numPwm ? MachineStatus.pwm[channel].duty.load() : 0u;
}

uint32_t MachineStateCls::GetInput() { return MachineStatus.inputs; }
int MachineStateCls::GetInputCount() { return MachineStatus.inputCount; }
uint32_t MachineStateCls::GetLimit() { return MachineStatus.limits; }
int MachineStateCls::GetLimitCount() { return MachineStatus.limitCount; }
uint32_t MachineStateCls::GetJog() { return MachineStatus.jogInputs; }
int MachineStateCls::GetJogCount() { return MachineStatus.jogCount; }
uint16_t MachineStateCls::GetJogPot() { return MachineStatus.jogPot; }
uint32_t MachineStateCls::GetCtrl() { return MachineStatus.ctrlInputs; }
int MachineStateCls::GetCtrlCount() { return MachineStatus.ctrlCount; }
int MachineStateCls::GetAuxCount() { return MachineStatus.auxCount; }
uint16_t MachineStateCls::GetAuxValueMax() { return MachineStatus.auxValueMax; }

uint16_t MachineStateCls::GetAux (int channel)
{
    return channel >= 0 && channel < MachineStatusData::numAux ? MachineStatus.aux[channel].load() : uint16_t (0);
}

int MachineStateCls::GetExtInCount() { return MachineStatus.extInCount; }
int MachineStateCls::GetExtOutCount() { return MachineStatus.extOutCount; }

uint32_t MachineStateCls::GetExtIn (int word)
{
    return word >= 0 && word < MachineStatusData::numExtWords ? MachineStatus.extIn[word].load() : 0u;
}

uint32_t MachineStateCls::GetExtOut (int word)
{
    return word >= 0 && word < MachineStatusData::numExtWords ? MachineStatus.extOut[word].load() : 0u;
}

//==============================================================================
// Counters and encoders

int MachineStateCls::GetCtrlSpindleIdxVal() { return MachineStatus.ctrlSpindleIdxVal; }
double MachineStateCls::GetCtrlSpindleRpm() { return MachineStatus.ctrlSpindleRpm; }
int MachineStateCls::GetCtrlSpindleDir() { return MachineStatus.ctrlSpindleDir; }
int MachineStateCls::GetCtrlSpindleVal() { return MachineStatus.ctrlSpindleVal; }
double MachineStateCls::GetCtrlMpgRpm() { return MachineStatus.ctrlMpgRpm; }
int MachineStateCls::GetCtrlMpgDir() { return MachineStatus.ctrlMpgDir; }
int MachineStateCls::GetCtrlMpgVal() { return MachineStatus.ctrlMpgVal; }
double MachineStateCls::GetCtrlMpgVelocity() { return MachineStatus.ctrlMpgVelocity; }
double MachineStateCls::GetCtrlEncRpm() { return MachineStatus.ctrlEncRpm; }
int MachineStateCls::GetCtrlEncDir() { return MachineStatus.ctrlEncDir; }
int MachineStateCls::GetCtrlEncVal() { return MachineStatus.ctrlEncVal; }

int32_t MachineStateCls::GetReturnParam() { return MachineStatus.returnParam; }
void MachineStateCls::SetReturnParam (int32_t value) { MachineStatus.returnParam = value; }

//==============================================================================
// Handwheel pendant

void MachineStateCls::SetMpgState (uint16_t key, uint8_t axis, uint8_t mode, int8_t delta, int32_t value,
                                   int8_t axisNum) noexcept
{
    // Each field is stored on its own, so a reader combining several may catch some of them before
    // and some after an update. The velocity is not part of this set and comes through
    // SetMpgVelocity.
    mpgKey = key;
    mpgAxis = axis;
    mpgMode = mode;
    mpgDelta = delta;
    mpgValue = value;
    mpgAxisNum = axisNum;
}

int MachineStateCls::GetMpgMode() { return mpgMode; }
int MachineStateCls::GetMpgAxis() { return mpgAxis; }
int MachineStateCls::GetMpgKey() { return mpgKey; }
// The signed count is handed out as its 32-bit pattern: -1 reads as 4294967295, and a caller that
// needs the sign must convert it back to int32_t.
uint32_t MachineStateCls::GetMpgValue() { return (uint32_t) mpgValue.load(); }
int8_t MachineStateCls::GetMpgDelta() { return mpgDelta; }
int8_t MachineStateCls::GetMpgAxisNum() { return mpgAxisNum; }
double MachineStateCls::GetMpgVelocity() { return mpgVelocity; }
