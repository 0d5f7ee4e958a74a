// ControllerSim: life cycle, the command ring, the thread, Update, the
// emergency stop and the probe trigger.

#include "controllers/ControllerSim.h"

#include "controllers/MachineStatusData.h"
#include "core/AppServices.h"
#include "core/StopJuceThread.h"
#include "settings/SettingsStruct.h"
#include "motion/MotionControlBlock.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <utility>

namespace
{
    constexpr int32_t maxQueued = ControllerSim::ringSlots - 1;
    constexpr int32_t reservedPlaces = ControllerSim::reservedPlaces;
    /** Utilisation is 1 when this many commands wait (the engine's flow control). */
    constexpr double fullUtilisation = 7.0;
    constexpr int openStopWaitMs = 1000;
    constexpr int closeStopWaitMs = 2500;
    constexpr int destroyStopWaitMs = 1000;
    /** A pass that owes more periods than this woke late (the clock hands out
        whole periods only beyond the first, so two at once are usual). */
    constexpr int64_t lateAfterPeriods = 2;
    /** Below the engine's, which keeps the buffer filled (real-time, 0 to 10). */
    constexpr int simThreadPriority = 4;

    uint64_t nowMs() noexcept
    {
        return (uint64_t) juce::Time::currentTimeMillis();
    }

    /** Steps to the nearest integer, halves away from zero. */
    int32_t roundSteps (double steps) noexcept
    {
        const double r = std::round (steps);
        if (r >= 2147483647.0)
            return 2147483647;
        if (r <= -2147483648.0)
            return (int32_t) -2147483647 - 1;
        return (int32_t) r;
    }

    /** The spindle measurement's noise: one generator for the process, shared
        by every simulator and seeded once from the system's random device at
        the first draw; the lock keeps two simulators (tests) from drawing at
        once. */
    std::mutex spindleNoiseLock;
    std::unique_ptr<std::mt19937_64> spindleNoise;
}

ControllerSim::ControllerSim (SettingsStruct* settingsToUse)
    : juce::Thread ("Sim"),
      settings (settingsToUse != nullptr ? *settingsToUse : MySettings)
{
    deviceType = simDeviceType;
    firmwareVersion = kRequiredFirmwareVersion;
    requiredVersion = kRequiredFirmwareVersion;
    serialNumber = simSerialNumber;
    // Noting an empty moment never allocates on the thread that keeps time.
    emptyTimes.reserve (maxRecordedMoments);
}

ControllerSim::~ControllerSim()
{
    stopSimThread (destroyStopWaitMs);
    for (auto& slot : ring)
        delete slot.exchange (nullptr);
    MachineStatus.Reset();
}

void ControllerSim::stopSimThread (int timeoutMs)
{
    if (! isThreadRunning())
        return;
    signalThreadShouldExit();
    wake.signal();
    // The thread checks the exit flag at least once a millisecond (a dwell
    // included), so the wait is short; it is never killed.
    if (! waitForThreadToExit (timeoutMs))
        Corvantix::GetAppServices().LogAddLine ("Simulator thread did not stop within "
                                                + juce::String (timeoutMs) + " ms", true);
}

//==============================================================================
bool ControllerSim::Open()
{
    stopSimThread (openStopWaitMs);

    config.backlashEnabled = settings.simBacklashEnabled != 0;
    config.backlashType = settings.motorBacklashType;
    config.periodMs = (uint32_t) std::max (1.0, settings.cycleTime * 1000.0);
    config.spindleMode = settings.spindleMode;
    config.pinCW = settings.spindlePinCW;
    config.pinCCW = settings.spindlePinCCW;
    config.pinSpeed = settings.spindlePinSpeed;
    config.mistPin = settings.mistPin;
    config.floodPin = settings.floodPin;

    {
        const std::lock_guard<std::mutex> g (stateLock);
        SimState fresh;
        for (int i = 0; i < 9; ++i)
        {
            fresh.motor[i] = settings.simPosition[i];
            fresh.stepsPerUnit[i] = settings.motorStepsPerUnit[i] > 0.0 ? settings.motorStepsPerUnit[i] : 1.0;
            fresh.backlashSize[i] = fresh.stepsPerUnit[i] * settings.motorBacklashSteps[i];
            if (config.backlashEnabled)
            {
                fresh.takeUp[i] = std::clamp (settings.simBacklash[i], 0.0, fresh.backlashSize[i]);
                settings.simBacklash[i] = fresh.takeUp[i];
            }
            else
            {
                fresh.takeUp[i] = 0.0;
                settings.simBacklash[i] = 0.0;
            }
            fresh.commanded[i] = fresh.motor[i] - fresh.takeUp[i];
        }
        fresh.currentIndex = state.currentIndex;
        fresh.currentLine = state.currentLine;
        state = fresh;
    }

    MachineStatus.isInit.store (1);
    MachineStatus.connectTime.store (juce::Time::currentTimeMillis());
    MachineStatus.deviceType.store (simDeviceType);
    MachineStatus.serialNo.store ((uint32_t) simSerialNumber);
    MachineStatus.hwVersion.store (kRequiredFirmwareVersion);
    MachineStatus.versionOk.store (1);
    MachineStatus.outputCount.store (8);
    MachineStatus.pwmCount.store (3);
    MachineStatus.pwmDutyMax.store (100000);
    MachineStatus.inputCount.store (8);
    MachineStatus.limitCount.store (9);
    MachineStatus.jogCount.store (11);
    MachineStatus.ctrlCount.store (14);
    MachineStatus.auxCount.store (4);
    MachineStatus.auxValueMax.store (1023);
    MachineStatus.extInCount.store (32);
    MachineStatus.extOutCount.store (32);
    // The step counters are published afresh by the first Update.
    for (auto& s : MachineStatus.stepPos)
        s.store (2147483647);

    Update (0);
    cycleClock.Restart();
    lastCycleExecuted = false;
    Corvantix::StartTimeCriticalThread (*this, simThreadPriority);
    return true;
}

void ControllerSim::Close()
{
    stopSimThread (closeStopWaitMs);
    {
        const std::lock_guard<std::mutex> g (stateLock);
        writePositionSettings (state);
    }
    MachineStatus.Reset();
}

//==============================================================================
// The ring

int ControllerSim::freePlaces() const noexcept
{
    const int32_t w = writeIndex.load();
    const int32_t r = readIndex.load();
    return (r - w + maxQueued + ringSlots) % ringSlots;
}

int ControllerSim::GetQueuedCount() const noexcept
{
    return maxQueued - freePlaces();
}

void ControllerSim::publishBuffer (int freeCount) noexcept
{
    MachineStatus.buffAvail.store (freeCount > reservedPlaces ? freeCount - reservedPlaces : 0);
    MachineStatus.buffEmpty.store (freeCount == maxQueued ? 1 : 0);
    MachineStatus.buffUtil.store ((maxQueued - freeCount) / fullUtilisation);
}

int ControllerSim::queue (const SimCommand& command)
{
    if (estop.load())
        return 1;

    {
        const std::lock_guard<std::mutex> g (producerLock);
        const int32_t w = writeIndex.load();
        if (ring[w].load() != nullptr)
        {
            Corvantix::GetAppServices().LogAddLine ("WARNING!!! --- SIMULATOR BUFFER FAILURE ---", true);
            return 0;
        }
        const int freeCount = freePlaces();
        if (freeCount == 0)
            return 0;
        ring[w].store (new SimCommand (command));
        writeIndex.store ((w + 1) % ringSlots);
        publishBuffer (freeCount - 1);
    }
    wake.signal();
    return 1;
}

void ControllerSim::flushRing()
{
    const std::lock_guard<std::mutex> p (producerLock);
    const std::lock_guard<std::mutex> c (consumerLock);
    for (auto& slot : ring)
        delete slot.exchange (nullptr);
    writeIndex.store (0);
    readIndex.store (0);
    publishBuffer (maxQueued);
}

bool ControllerSim::ringIdle() const noexcept
{
    if (writeIndex.load() != readIndex.load())
        return false;
    const std::lock_guard<std::mutex> g (stateLock);
    return state.spindleActual == state.spindleDir * state.spindleSpeed;
}

//==============================================================================
// The thread

void ControllerSim::rampSpindle()
{
    const std::lock_guard<std::mutex> g (stateLock);
    const double target = state.spindleDir * state.spindleSpeed;
    const double d = target - state.spindleActual;
    if (std::fabs (d) < spindleRampPerPass)
        state.spindleActual = target;
    else
        state.spindleActual += d > 0.0 ? spindleRampPerPass : -spindleRampPerPass;
}

int ControllerSim::GetIdleUpdateMs()
{
    constexpr int pollMs = 10;
    return ringIdle() ? idleUpdateSelfReported : pollMs;
}

void ControllerSim::wakeEngine() noexcept
{
    if (auto* block = GetControlBlock())
        block->WakeEngine();
}

bool ControllerSim::WaitForBufferSpace (int timeoutMs)
{
    if (freePlaces() <= reservedPlaces)
        spaceFreed.wait (timeoutMs);
    return true;
}

bool ControllerSim::refilledInTime()
{
    // The last command just left the ring: the engine has until the next
    // period is due to queue the next one, and then the machine runs on
    // without a gap.
    const int64_t deadline = (int64_t) nowMs() + (int64_t) config.periodMs + 1;
    while (ringIdle() && ! threadShouldExit())
    {
        const int64_t left = deadline - (int64_t) nowMs();
        if (left <= 0)
            return false;
        wake.wait ((int) left);
    }
    return true;
}

void ControllerSim::run()
{
    while (! threadShouldExit())
    {
        if (ringIdle() && lastCycleExecuted)
        {
            lastCycleExecuted = false;
            if (refilledInTime())
                continue;
            if (inCatchUpGrace())
                lateCycles.fetch_add (1);
            else
                countEmptyMoment();
        }
        if (ringIdle())
        {
            {
                const std::lock_guard<std::mutex> g (stateLock);
                state.pathSpeed = state.pathAccel = 0.0;
            }
            lastCycleExecuted = false;
            if (std::exchange (busy, false))
                wakeEngine();
            // Nothing to do: sleep until something gives the thread work or
            // asks it to stop (both signal the event; the settings it keeps
            // time by change only while it is stopped, in Open). The time
            // slept is not owed to any command, so counting starts afresh.
            wake.wait (-1);
            cycleClock.Restart();
            continue;
        }

        busy = true;
        juce::Thread::sleep (1);
        rampSpindle();
        processCycles (cycleClock.Advance (nowMs(), config.periodMs));
    }
}

void ControllerSim::processCycles (int64_t n)
{
    // A pass that owes more periods than the buffer may hold woke late: when
    // the engine had filled all it may, the periods beyond the queue are the
    // thread's own delay, not the buffer running dry.
    const bool queueWasFull = GetQueuedCount() >= maxQueued - reservedPlaces || inCatchUpGrace();
    int64_t ran = 0;
    for (int64_t k = 0; k < n && ! threadShouldExit(); ++k)
    {
        const int32_t r = readIndex.load();
        if (estop.load() || r == writeIndex.load())
        {
            {
                const std::lock_guard<std::mutex> g (stateLock);
                state.pathSpeed = state.pathAccel = 0.0;
            }
            if (lastCycleExecuted && queueWasFull)
                lateCycles.fetch_add (1);
            else if (lastCycleExecuted)
                countEmptyMoment();
            lastCycleExecuted = false;
            continue;
        }

        {
            const std::lock_guard<std::mutex> g (consumerLock);
            // A flush may have emptied the ring between the look and the lock.
            std::unique_ptr<SimCommand> command (ring[readIndex.load()].exchange (nullptr));
            if (command == nullptr)
                continue;
            execute (*command);
            {
                const std::lock_guard<std::mutex> s (stateLock);
                state.currentIndex = command->index;
                state.currentLine = command->line;
            }
            readIndex.store ((readIndex.load() + 1) % ringSlots);
            executed.fetch_add (1);
            lastCycleExecuted = true;
            ++ran;
        }
        {
            // The engine sees the free place at once, not at its next update
            // (under the producer lock, taken after the consumer lock is let
            // go, as a flush takes them the other way round). Only the free
            // places and the utilisation: the empty buffer is published by
            // Update together with the position its last command reached.
            const std::lock_guard<std::mutex> p (producerLock);
            const int freeCount = freePlaces();
            MachineStatus.buffAvail.store (freeCount > reservedPlaces ? freeCount - reservedPlaces : 0);
            MachineStatus.buffUtil.store ((maxQueued - freeCount) / fullUtilisation);
        }
        spaceFreed.signal();
    }

    // A pass that woke late ran back to back commands that a controller
    // keeping time would have run one per period until now, while the engine
    // refilled behind each: the engine is owed that time before an empty
    // buffer is its fault.
    if (n > lateAfterPeriods && ran > 0)
        catchUpGraceEndMs = nowMs() + (uint64_t) ran * config.periodMs;
}

void ControllerSim::countEmptyMoment()
{
    // The time goes in before the count, so a reader that sees a moment
    // counted also finds when it was found.
    const std::lock_guard<std::mutex> g (emptyTimesLock);
    if (emptyTimes.size() < maxRecordedMoments)
        emptyTimes.push_back (juce::Time::getMillisecondCounterHiRes());
    emptyMoments.fetch_add (1);
}

std::vector<double> ControllerSim::GetEmptyBufferTimes() const
{
    const std::lock_guard<std::mutex> g (emptyTimesLock);
    return emptyTimes;
}

void ControllerSim::ResetCounters()
{
    emptyMoments.store (0);
    lateCycles.store (0);
    executed.store (0);
    const std::lock_guard<std::mutex> g (emptyTimesLock);
    emptyTimes.clear();
}

bool ControllerSim::inCatchUpGrace() const noexcept
{
    return nowMs() < catchUpGraceEndMs;
}

//==============================================================================
// Update

int ControllerSim::Update (int minIntervalMs)
{
    juce::ignoreUnused (minIntervalMs);

    auto* block = GetControlBlock();
    if (block != nullptr && block->GetControlRequest() == MotionControlBlock::requestStopped)
        applyEStopEvents();

    // The indices are read before the state: the thread advances the read
    // index only after a command's effect is in the state, so a buffer seen
    // empty here never comes with a position from before its last command.
    const int freeCount = freePlaces();
    SimState s;
    {
        const std::lock_guard<std::mutex> g (stateLock);
        s = state;
        if (state.positionChanged)
        {
            writePositionSettings (state);
            state.positionChanged = false;
        }
    }

    for (int i = 0; i < 9; ++i)
    {
        const int32_t steps = roundSteps (s.motor[i]);
        if (steps != MachineStatus.stepPos[i].load())
        {
            MachineStatus.stepPos[i].store (steps);
            MachineStatus.motorPos[i].store (steps / s.stepsPerUnit[i]);
        }
        MachineStatus.motorDelta[i].store (s.takeUp[i] / s.stepsPerUnit[i]);
    }

    MachineStatus.thc.store (0.0);
    MachineStatus.thcEnabled.store (0);
    MachineStatus.speed.store (s.pathSpeed);
    MachineStatus.accel.store (s.pathAccel);
    MachineStatus.spindle.store (s.spindleDir * s.spindleSpeed);
    MachineStatus.spindleDir.store (s.spindleDir);
    MachineStatus.spindleOn.store (s.spindleDir != 0 ? 1 : 0);
    MachineStatus.mist.store (s.mist ? 1 : 0);
    MachineStatus.flood.store (s.flood ? 1 : 0);
    publishBuffer (freeCount);
    MachineStatus.srcIdx.store (s.currentIndex);
    MachineStatus.reportIdx.store (s.currentLine);
    if (s.currentLine >= 0)
        MachineStatus.lastReportIdx.store (s.currentLine);

    MachineStatus.outputs.store (s.outputs);
    static constexpr int pwmChannels[3] = { 0, 1, 5 };
    for (int k = 0; k < 3; ++k)
    {
        MachineStatus.pwm[pwmChannels[k]].freq.store ((uint32_t) s.pwmFreq[k]);
        MachineStatus.pwm[pwmChannels[k]].duty.store ((uint32_t) s.pwmDuty[k]);
    }
    MachineStatus.extOut[0].store (s.ext[0]);
    MachineStatus.extOut[1].store (s.ext[1]);

    MachineStatus.inputs.store (0);
    MachineStatus.limits.store (0);
    MachineStatus.jogInputs.store (0);
    MachineStatus.jogPot.store (0);
    MachineStatus.ctrlInputs.store (0);
    for (auto& a : MachineStatus.aux)
        a.store (0);
    MachineStatus.extIn[0].store (0);
    MachineStatus.extIn[1].store (0);
    MachineStatus.error.store (0);
    MachineStatus.motorsEnabled.store (0);
    MachineStatus.limitsEnabled.store (0);

    const double measured = MeasureSpindle (s.spindleActual);
    MachineStatus.ctrlSpindleIdxRpm.store (measured);
    MachineStatus.ctrlSpindleRpm.store (measured);
    MachineStatus.ctrlSpindleDir.store ((int8_t) (s.spindleActual > 0.0 ? 1 : (s.spindleActual < 0.0 ? -1 : 0)));
    MachineStatus.ctrlMpgRpm.store (0.0);
    MachineStatus.ctrlMpgDir.store (0);
    MachineStatus.ctrlMpgVal.store (0);
    MachineStatus.ctrlMpgVelocity.store (0.0);
    MachineStatus.ctrlEncRpm.store (0.0);
    MachineStatus.ctrlEncDir.store (0);
    MachineStatus.ctrlEncVal.store (0);
    return 1;
}

void ControllerSim::applyEStopEvents()
{
    bool spindleTurning = false;
    const std::lock_guard<std::mutex> g (stateLock);
    if (settings.eventEStopSpindle != 0)
    {
        // The reading runs down to the stopped spindle on the thread, which may be asleep.
        spindleTurning = state.spindleActual != 0.0;
        state.spindleDir = 0;
        state.spindleSpeed = 0.0;
        applySpindleSpeedOutput (state, 0, 0);
        setOutputBit (state, config.pinCW, false);
        setOutputBit (state, config.pinCCW, false);
    }
    if (settings.eventEStopMist != 0)
    {
        state.mist = false;
        setOutputBit (state, config.mistPin, false);
    }
    if (settings.eventEStopFlood != 0)
    {
        state.flood = false;
        setOutputBit (state, config.floodPin, false);
    }
    if (settings.eventEStopOutputs != 0)
        state.outputs = 0;
    if (spindleTurning)
        wake.signal();
}

void ControllerSim::writePositionSettings (const SimState& s)
{
    for (int i = 0; i < 9; ++i)
    {
        settings.simPosition[i] = s.motor[i];
        settings.simBacklash[i] = s.takeUp[i];
    }
}

double ControllerSim::MeasureSpindle (double actual)
{
    if (std::fabs (actual) <= 20.0)
        return std::fabs (actual);

    uint64_t drawn = 0;
    {
        const std::lock_guard<std::mutex> g (spindleNoiseLock);
        if (spindleNoise == nullptr)
        {
            std::random_device device ("default");
            spindleNoise = std::make_unique<std::mt19937_64> (((uint64_t) device() << 32) ^ device());
        }
        drawn = (*spindleNoise)();
    }
    const double u = (double) drawn / 18446744073709551616.0;
    const uint32_t r = ((uint32_t) (u * 16777215.0)) % 1000u;
    return std::fabs (actual + ((double) r - 500.0) / 100.0);
}

double ControllerSim::GetMotorSteps (int axis) const
{
    const std::lock_guard<std::mutex> g (stateLock);
    return axis >= 0 && axis < 9 ? state.motor[axis] : 0.0;
}

double ControllerSim::GetTakeUp (int axis) const
{
    const std::lock_guard<std::mutex> g (stateLock);
    return axis >= 0 && axis < 9 ? state.takeUp[axis] : 0.0;
}

//==============================================================================
// Emergency stop and probe trigger

int ControllerSim::SetEStop (int32_t on)
{
    // Stored before any lock, so that a running dwell ends at its next look.
    estop.store (on != 0);
    auto* block = GetControlBlock();
    if (on != 0)
    {
        flushRing();
        if (block != nullptr && block->GetControlRequest() <= MotionControlBlock::requestStopping)
            block->RequestImmediateStop();
    }
    else if (block != nullptr)
    {
        block->ClearImmediateStop();
    }
    wake.signal();
    return 1;
}

int ControllerSim::ProbeTrigger()
{
    auto* block = GetControlBlock();
    if (block == nullptr || ! block->TryLockControl())
        return 1;

    {
        const std::lock_guard<std::mutex> g (stateLock);
        for (int i = 0; i < 9; ++i)
            MachineStatus.probePos[i].store (state.motor[i] / state.stepsPerUnit[i]);
    }
    MachineStatus.probeValid.store (1);
    if (block->GetCtrlAbortCode() == MotionControlBlock::abortNone && block->GetState() != MotionControlBlock::stateIdle)
        block->SetCtrlAbortCode (MotionControlBlock::abortProbeTripped);
    block->UnlockControl();

    flushRing();
    return 1;
}
