// MotionEngineCls: the object, its life cycle and the loop of the
// "MotionEngine" thread.

#include "engine/MotionEngineCls.h"

#include "core/StopJuceThread.h"

#include "interpreter/run/ErrorInfoCls.h"
#include "interpreter/run/InterpreterCls.h"
#include "interpreter/source/ProgramCls.h"
#include "interpreter/state/ModalStateCls.h"
#include "engine/MotionMachineCls.h"
#include "motion/kinematics/KinematicsRunCheck.h"
#include "settings/SettingsStruct.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace
{
    constexpr int idleSleepMs = 1;
    /** Real-time priority (0 to 10) of the thread that keeps the controller's
        buffer filled: above the simulator's, well below the system's own. */
    constexpr int engineThreadPriority = 6;
    /** Most records made and read ahead in one pass while the planner plans. */
    constexpr int planningBatch = 256;
    /** Fewest records read ahead while the controller's buffer is full (the
        planner's look-ahead, when longer, is read ahead in full). */
    constexpr int readAheadMin = 256;
    /** The share of the controller's buffer below which a look-ahead that is
        still reading plans what it has (the simulator: four of its seven
        commands, four milliseconds of motion). */
    constexpr double lowWaterUtilisation = 0.6;
    /** The ring is made room in when this few slots are free, by at most a
        batch of its oldest records, keeping this many behind the record run. */
    constexpr int32_t ringRoomLow = MotionCmdRing::reservedSlots + 8;
    constexpr int32_t ringReleaseBatch = 1024;
    constexpr int32_t ringKeepBehind = 1024;

    int64_t nowMs() noexcept { return juce::Time::currentTimeMillis(); }
}

MotionEngineCls::MotionEngineCls (MotionMachineCls& machineState, Interpreter::ProgramCls& loadedProgram,
                                  SettingsStruct* settingsToUse)
    : juce::Thread ("MotionEngine"),
      machine (machineState),
      program (loadedProgram),
      source (settingsToUse != nullptr ? *settingsToUse : MySettings),
      settings (source)
{
    planner.Bind (&ring, this, settings);
    currentInterpreter.store (&program.runner);
    control.SetWakeEvent (&wake);
}

MotionEngineCls::~MotionEngineCls()
{
    StopEngine();
    control.SetWakeEvent (nullptr);
    if (auto* d = dialogs.load())
        d->SetListener (nullptr);
}

void MotionEngineCls::SetDialogs (MotionEngineDialogs* newDialogs)
{
    if (auto* old = dialogs.exchange (newDialogs))
        old->SetListener (nullptr);
    if (newDialogs != nullptr)
        newDialogs->SetListener (this);
}

void MotionEngineCls::SetKinematics (KinematicsRunCheck* check)
{
    kinematics.store (check);
    planner.SetReachCheck (check);
}

//==============================================================================
void MotionEngineCls::StartEngine()
{
    if (isThreadRunning())
        return;
    settings = source;
    {
        const std::lock_guard<std::mutex> g (settingsLock);
        appliedSettings.reset();
    }
    control.TakeLiveValues (settings);
    ring.Init (settings.motionEngineBuffer);
    // The reset happens here, before the thread exists, and not in the
    // thread's first pass: a run started the moment this returns would
    // otherwise lose its context under the caller. The error record belongs
    // to the loaded program, which a load may be writing right now; an engine
    // that starts has no error of its own.
    ResetEngine (false);
    // The connection in place now is the one a run started from here on
    // belongs to: only a later change of connection ends such a run (a run
    // started before the thread's first pass used to be taken for one left
    // from a lost connection and ended without moving).
    connectTime = machine.GetConnectTime();
    planner.SetState (MotionInterp::stateIdle);
    Corvantix::StartTimeCriticalThread (*this, engineThreadPriority);
}

void MotionEngineCls::StopEngine()
{
    if (isThreadRunning())
    {
        signalThreadShouldExit();
        wake.signal();
        // The loop looks at the exit request at every pass, its rest ends on
        // the wake-up above and every other wait inside it gives up on the
        // request, so the thread ends by itself; it is never killed.
        if (! waitForThreadToExit (stopWaitMs))
        {
            Corvantix::GetAppServices().LogAddLine ("|!Motion engine thread did not stop within "
                                                    + juce::String (stopWaitMs) + " ms", true);
            return;
        }
    }

    // A run cut short by the shut-down still reports its end once.
    if (! control.IsIdle())
    {
        if (auto* r = currentInterpreter.load(); r != nullptr && r->IsRunning())
            r->Abort();
        goBackToIdle();
        finishCallback();
    }
    closeDialogs();
    ResetEngine();
    ring.Clear();
}

//==============================================================================
// Queries

bool MotionEngineCls::readyForCode()
{
    if (! machine.IsBuffEmpty() || ! machine.IsVersionOk())
        return false;
    const int32_t s = control.GetState();
    return s == MotionControlBlock::stateIdle
        || (s == MotionControlBlock::stateRunning && planner.GetState() == MotionInterp::statePausedAtRecord
            && pausedByProgram.load());
}

bool MotionEngineCls::IsReadyAndIdle()
{
    const juce::ScopedLock sl (startLock);
    return machine.IsBuffEmpty() && machine.IsVersionOk() && control.IsIdle();
}

bool MotionEngineCls::ChangeWhileIdle (const std::function<void()>& change)
{
    const juce::ScopedLock sl (startLock);
    if (! control.IsIdle() || control.GetContextDepth() >= 1)
        return false;
    change();
    return true;
}

bool MotionEngineCls::IsReadyForCommand()
{
    const juce::ScopedLock sl (startLock);
    return readyForCode();
}

void MotionEngineCls::ApplySettings (const SettingsStruct& record)
{
    control.TakeLiveValues (record);
    // Without its thread the engine has no run to keep a record for.
    auto copy = std::make_unique<SettingsStruct> (record);
    const bool idleThread = ! isThreadRunning();
    {
        const std::lock_guard<std::mutex> g (settingsLock);
        appliedSettings = idleThread ? nullptr : std::move (copy);
    }
    if (idleThread)
        settings = record;
}

void MotionEngineCls::adoptSettings()
{
    {
        const juce::ScopedLock sl (contextLock);
        if (! contexts.empty() && contexts.back()->startedWhilePaused)
            return;
    }
    std::unique_ptr<SettingsStruct> fresh;
    {
        const std::lock_guard<std::mutex> g (settingsLock);
        fresh.swap (appliedSettings);
    }
    if (fresh != nullptr)
        settings = *fresh;
    // The operator may have switched the soft limits since the settings were
    // applied; the control block holds the value in force.
    settings.softLimitsIgnore = control.GetSoftLimitsIgnore();
}

bool MotionEngineCls::GetLiveValues (LiveValues& values)
{
    values.feedOverride = control.GetFeedOverride();
    values.traverseOverride = control.GetTraverseOverride();
    values.pauseOptional = control.IsPauseOptionalEnabled();
    return true;
}

bool MotionEngineCls::IsOverrideSpeedEnabled() { return machine.IsOverrideSpeedEnabled(); }
double MotionEngineCls::GetCtrlSpindleIdxRpm() { return machine.GetCtrlSpindleIdxRpm(); }
double MotionEngineCls::GetSpindleEnc() { return machine.GetSpindleEnc(); }
double MotionEngineCls::GetSpindle() { return machine.GetSpindle(); }

void MotionEngineCls::GetRunPathMode (bool& exactStop, double& tolerance)
{
    exactStop = false;
    tolerance = 0.0;
    if (auto* r = currentInterpreter.load())
        if (auto* m = r->GetModalState())
        {
            exactStop = m->blendMode == Interpreter::blendExactPath;
            tolerance = m->blendTolerance;
        }
}

void MotionEngineCls::PollJog (double& speed, double& roundStep, double direction[9], uint8_t limitHit[9])
{
    host.load()->PollJog (speed, roundStep, direction, limitHit);
}

//==============================================================================
// Small steps shared by the Parts

Interpreter::InterpreterCls* MotionEngineCls::mainRunner()
{
    return &program.runner;
}

void MotionEngineCls::startRefreshTimer()
{
    host.load()->StartRefreshTimer();
}

void MotionEngineCls::setEngineState (int32_t s)
{
    if (control.GetState() != s)
    {
        const int64_t t = s == MotionControlBlock::stateRunning ? nowMs() : 0;
        runStartTime.store (t);
        stopwatchStart.store (t);
    }
    control.SetState (s);
}

void MotionEngineCls::clearContexts()
{
    std::vector<std::unique_ptr<RunContext>> doomed;
    {
        const juce::ScopedLock sl (contextLock);
        doomed.swap (contexts);
        control.SetContextDepth (0);
        currentInterpreter.store (mainRunner());
    }

    // The runs these contexts interrupted end with them: innermost first.
    const std::lock_guard<std::mutex> g (callbackMutex);
    for (auto it = doomed.rbegin(); it != doomed.rend(); ++it)
        if ((*it)->outerCallback)
            orphanedCallbacks.push_back (std::move ((*it)->outerCallback));
}

void MotionEngineCls::pushContext (std::unique_ptr<RunContext> context, CompletionCallback callback,
                                   Interpreter::InterpreterCls* runner)
{
    {
        const std::lock_guard<std::mutex> g (callbackMutex);
        context->outerCallback = std::move (completionCallback);
        completionCallback = std::move (callback);
    }
    const juce::ScopedLock cl (contextLock);
    contexts.push_back (std::move (context));
    control.SetContextDepth ((int32_t) contexts.size());
    currentInterpreter.store (runner);
}

void MotionEngineCls::goBackToIdle()
{
    // Every run's end passes here, after the controller's buffer was emptied:
    // hard limits that the run switched off (M11P0 around a touch) come back on,
    // however the run ended, so that a failed touch never leaves them off.
    if (hardLimitsOffByRun)
    {
        hardLimitsOffByRun = false;
        machine.LimitsHardEnable (-1, -1, true, 1);
    }

    bool any = false;
    {
        const juce::ScopedLock sl (contextLock);
        any = ! contexts.empty();
    }
    if (any)
        clearContexts();
    // Whatever a run read ahead ends with it (the engine thread's own state).
    readAheadResult = 0;
    readAheadBlocked = false;
    checkedStretchEnd = { -1, -1 };
    runEnded.store (true);
    runStartTime.store (0);
    stopwatchStart.store (0);
    control.SetState (MotionControlBlock::stateIdle);
}

void MotionEngineCls::finishCallback()
{
    CompletionCallback cb;
    std::vector<CompletionCallback> outer;
    {
        const std::lock_guard<std::mutex> g (callbackMutex);
        cb.swap (completionCallback);
        outer.swap (orphanedCallbacks);
    }
    if (cb)
        cb();
    else
        startRefreshTimer();
    for (auto& o : outer)
        o();
}

void MotionEngineCls::enterStart (int32_t startState)
{
    if (control.EnterStart (startState))
        startDroppedRequests.store (true);
    wake.signal();
}

void MotionEngineCls::settleRequests()
{
    // The requests were settled by the start itself (enterStart): what was
    // asked after it is the run's, and stays.
    if (startDroppedRequests.exchange (false))
        startRefreshTimer();
}

void MotionEngineCls::clearAbortCode()
{
    control.SetCtrlAbortCode (MotionControlBlock::abortNone);
}

void MotionEngineCls::refreshModalPosition (bool& changed)
{
    changed = false;
    if (auto* r = currentInterpreter.load())
        if (auto* m = r->GetModalState())
            changed = m->UpdatePositionFromMachine();
}

void MotionEngineCls::pushBegin (int32_t beginFlag)
{
    MotionCmd::Data begin;
    begin.type = MotionCmd::typeBegin;
    begin.line = -1;
    begin.begin.beginFlag = beginFlag;
    for (int i = 0; i < 9; ++i)
    {
        begin.begin.startPos.values[i] = machine.GetMotorPositionAxis (i);
        begin.begin.startAux.values[i] = machine.GetMotorDeltaAxis (i);
    }
    ring.Push (begin);
}

void MotionEngineCls::ResetEngine (bool clearErrors)
{
    closeLogFile();
    closeCustomDialog();
    waitInput = 0;
    waitStart = 0;
    delayDeadline = 0;
    holdForController = resyncAfterHold = resyncPending = restartPlanner = false;
    {
        const juce::ScopedLock sl (startLock);
        subroutineMode = false;
        startParams.clear();
    }
    clearContexts();
    pendingProbeKind = 0;
    pausedByProgram.store (false);
    handledAbortCode = 0;
    abortLatched = false;
    {
        const juce::ScopedLock sl (immediateLock);
        immediateCmds.clear();
        immediatePublished.store (0);
    }
    if (clearErrors)
        program.messages.Clear();
}

//==============================================================================
// The loop

void MotionEngineCls::run()
{
    while (! threadShouldExit())
        runPass();
}

void MotionEngineCls::runPass()
{
    machine.UpdateController();
    if (! watchConnection())
    {
        idlePart();
        return;
    }

    switch (control.GetState())
    {
        case MotionControlBlock::stateIdle: idlePart(); break;
        case MotionControlBlock::stateJogStart: passJogStart(); break;
        case MotionControlBlock::stateRunStart: passRunStart(); break;
        case MotionControlBlock::stateJogging: passJogging(); break;
        case MotionControlBlock::stateRunning: passRunning(); break;
        case MotionControlBlock::stateRunEnding: passRunEnding(); break;
        case MotionControlBlock::stateReturnToPause: passReturnToPause(); break;
        default: goBackToIdle(); break;
    }
}

bool MotionEngineCls::watchConnection()
{
    const int64_t t = machine.GetConnectTime();
    if (t != 0 && connectTime == 0)
    {
        connectTime = t;
        if (! control.IsIdle())
        {
            goBackToIdle();
            finishCallback();
        }
        return false;
    }

    if ((t != 0 && t != connectTime && ! control.IsIdle()) || (t == 0 && ! control.IsIdle()))
    {
        {
            const juce::ScopedLock sl (immediateLock);
            immediateCmds.clear();
            immediatePublished.store (0);
        }
        if (auto* r = currentInterpreter.load(); r != nullptr && r->IsRunning())
            r->Abort();
        const int32_t s = control.GetState();
        if (s == MotionControlBlock::stateJogging || s == MotionControlBlock::stateJogStart)
            host.load()->JogInterrupted();
        goBackToIdle();
        ShowDialogAlert (MotionEngineDialogs::iconWarning, Corvantix::Translate ("Error"),
                         Corvantix::Translate ("Controller disconnected!"));
        finishCallback();
    }
    connectTime = t;
    return true;
}

void MotionEngineCls::passJogStart()
{
    if (machine.IsVersionOk())
    {
        ring.DropUnread();
        if (ring.GetFreeCount() > MotionCmdRing::reservedSlots)
        {
            adoptSettings();
            restartPlanner = true;
            resyncPending = false;
            bool changed = false;
            refreshModalPosition (changed);
            pushBegin (1);
            clearAbortCode();
            settleRequests();
            planner.SetState (MotionInterp::stateIdle);
            setEngineState (MotionControlBlock::stateJogging);
            return;
        }
    }
    goBackToIdle();
    finishCallback();
}

void MotionEngineCls::passRunStart()
{
    auto* runner = currentInterpreter.load();
    if (machine.IsVersionOk() && runner != nullptr)
    {
        bool scan = false;
        StartParams params;
        {
            const juce::ScopedLock sl (startLock);
            scan = subroutineMode;
            params = startParams;
        }
        adoptSettings();
        runner->SetSinks (this, nullptr);
        if (runner->InitInterp (scan, params.empty() ? nullptr : &params) == 0)
        {
            clearAbortCode();
            settleRequests();
            planner.SetState (MotionInterp::stateIdle);
            setEngineState (MotionControlBlock::stateRunning);
            return;
        }
        bindRunner (*runner, runner == mainRunner());
        runner->SetSinks (nullptr, nullptr);
    }

    // The run could not start: its end is reported all the same, and the
    // runner's own error stays in the error record.
    goBackToIdle();
    finishCallback();
}

bool MotionEngineCls::waitForDialog()
{
    if (! control.IsDialogShown())
        return false;

    applyCustomResult();
    if (! control.IsDialogShown() || planner.GetState() == MotionInterp::stateEnd)
        return false;

    // A stop or an emergency stop does not wait for the operator: the dialog
    // is closed as if cancelled and the planner takes the request at once.
    if (control.GetControlRequest() >= MotionControlBlock::requestStop)
    {
        closeDialogs();
        return false;
    }
    wake.wait (restWaitMs());
    return true;
}

int MotionEngineCls::restWaitMs()
{
    // Only what is read by asking must be asked for at a rate: the controller's
    // state when the controller does not report its own changes, and the jog
    // sources while one is live. Everything else wakes the thread.
    if (host.load()->JogNeedsPolling())
        return idlePollMs;
    const int controllerMs = machine.GetIdleUpdateMs();
    return controllerMs == MotionMachineCls::idleUpdateUnbounded ? -1 : juce::jmax (idlePollMs, controllerMs);
}

bool MotionEngineCls::idleWorkPending() const noexcept
{
    return runEnded.load() || runOnEStop.load() || runStopScript.load() || runOnStop.load()
        || immediatePublished.load() > 0;
}

void MotionEngineCls::passJogging()
{
    if (waitForDialog())
        return;
    executeImmediateRecords();
    stepPlanner();
    if (handleHold())
        return;
    if (! handleEndState())
        feedJogContext();
}

void MotionEngineCls::passRunning()
{
    if (isTopLevel())
        if (const int reported = machine.GetLastReportIdx(); reported >= 0)
            lastLine.store (reported);

    if (waitForDialog())
        return;
    executeImmediateRecords();
    if (WaitStep())
    {
        juce::Thread::sleep (idleSleepMs);
        return;
    }
    stepPlanner();
    if (handleHold())
        return;
    if (handleEndState() || handleAbortCode())
        return;

    if (resyncPending)
    {
        resyncPending = false;
        ring.DropUnread();
        if (auto* r = currentInterpreter.load())
            r->ResetOutput();
        restartPlanner = true;
        return;
    }
    produceNextRecord();
}

void MotionEngineCls::idlePart()
{
    // Idle, the thread sleeps until something is started or requested, so
    // that an idle engine costs next to nothing; the end of a run is
    // reported without a wait.
    if (! idleWorkPending())
        wake.wait (restWaitMs());
    if (control.SettleWhileIdle())
        startRefreshTimer();
    planner.SetState (MotionInterp::stateIdle);
    applyCustomResult();

    auto* h = host.load();
    if (runOnEStop.exchange (false))
    {
        h->RunOnEStop();
        startRefreshTimer();
    }
    lastErrorCode.store (0);
    if (runStopScript.exchange (false))
    {
        runOnStop.store (true);
        const juce::File script = ProfileFile ("Scripts/" + juce::String (settings.eventOnStop));
        if (juce::String (settings.eventOnStop).isNotEmpty() && script.existsAsFile() && IsReadyForCommand())
        {
            StartParams params;
            if (const int32_t l = lastLine.load(); l >= 0)
                params.emplace_back ("line", (double) (l + 1));
            StartCode ([this] { startRefreshTimer(); }, script.loadFileAsString(), false, &params);
        }
    }
    if (runOnStop.exchange (false))
        h->RunOnStop();
    endRequested.store (false);
    if (runEnded.exchange (false))
    {
        bool changed = false;
        refreshModalPosition (changed);
        h->CallLineNumberCallback (lastLine.load() + 1);
        h->CallIdleCallback();
        lastLine.store (-1);
        machine.SetLastReportIdx (-1);
    }
    executeImmediateRecords();
    h->JogPollInputs();
}

void MotionEngineCls::stepPlanner()
{
    if (holdForController)
        return;
    const auto ps = planner.GetState();
    if (resyncPending && ps != MotionInterp::statePausedAtRecord && ps != MotionInterp::statePaused)
        return;
    if (restartPlanner && ps == MotionInterp::statePlanning)
        planner.SetState (MotionInterp::stateIdle);

    auto* h = host.load();
    int readAheadSteps = 0;
    do
    {
        const auto s = planner.GetState();
        if (s == MotionInterp::statePlanning && abortLatched)
        {
            clearAbortCode();
            abortLatched = false;
        }
        if (s == MotionInterp::stateIdle && restartPlanner)
        {
            restartPlanner = false;
            holdForController = true;
            clearAbortCode();
        }
        if (s > MotionInterp::stateRunning && abortLatched)
            clearAbortCode();

        // With the controller's buffer full the next sample could only wait
        // for a free place: the program is read ahead meanwhile, so that the
        // planner's next look-ahead finds its records made and the buffer is
        // not left to run dry while they are.
        if (s == MotionInterp::stateRunning && readAheadSteps < planningBatch && readAheadWhileFull())
        {
            ++readAheadSteps;
            continue;
        }
        planner.SwitchState();
        // Every jog, from any source, gets its updates and its time-out.
        if (control.GetState() == MotionControlBlock::stateJogging || h->JogIsDeviceSource())
            h->JogUpdate();
        if (isTopLevel())
            if (const int reported = machine.GetLastReportIdx(); reported >= 0)
                lastLine.store (reported);
    }
    while (! threadShouldExit() && planner.GetState() == MotionInterp::stateRunning && ! holdForController
           && ! control.IsDialogShown() && waitInput == 0 && immediatePublished.load() == 0
           && control.GetControlRequest() < MotionControlBlock::requestImmediateStop);
}

bool MotionEngineCls::handleHold()
{
    if (! holdForController)
        return false;

    // An emergency stop does not wait for the controller to drain: the
    // planner must see it now.
    if (control.GetControlRequest() >= MotionControlBlock::requestImmediateStop)
    {
        holdForController = resyncAfterHold = false;
        return false;
    }

    if (! machine.IsBuffEmpty())
    {
        juce::Thread::sleep (idleSleepMs);
        return true;
    }

    if (control.GetState() == MotionControlBlock::stateJogging)
    {
        resyncAfterHold = resyncPending = restartPlanner = false;
    }
    else if (pendingProbeKind == 0)
    {
        bool changed = false;
        refreshModalPosition (changed);
        restartPlanner = false;
        resyncPending = changed ? true : resyncAfterHold.load();
    }
    else
    {
        resyncPending = restartPlanner = false;
    }
    holdForController = false;
    resyncAfterHold = false;
    return false;
}

bool MotionEngineCls::stretchLetsReadAhead()
{
    // The stretch being run goes on into what is read next (it was planned to
    // the look-ahead horizon); or it comes to rest at a plain move, a corner
    // too sharp to blend or a traverse, where the machine only stops and
    // nothing that follows can depend on the stop. One that ends at any other
    // stop point (a pause, a probe, a dwell, a synchronisation) is run to its
    // end before anything after it is read, as without the read-ahead, since
    // what follows such a stop may depend on it.
    const int32_t stretch = planner.savedPlanMode;
    if (stretch == Interpolator_v1::planSecondHorizon || stretch == Interpolator_v1::planReadAheadLimit)
        return true;
    if (stretch != Interpolator_v1::planStopPoint)
        return false;
    const Interpolator_v1::RecordPos end = planner.planEnd;
    if (end != checkedStretchEnd)
    {
        // Once per stretch: its last record and every record read after it.
        checkedStretchEnd = end;
        auto plain = [] (const MotionCmd::Data* r) {
            return r != nullptr && r->IsMove() && r->stopHere == 0 && r->move.probeKind == 0;
        };
        stretchEndsPlain = plain (ring.GetItem (end.slot));
        for (int32_t slot = ring.Wrap (end.slot + 1); stretchEndsPlain && slot != ring.GetWriteIndex(); slot = ring.Wrap (slot + 1))
            stretchEndsPlain = plain (ring.GetItem (slot));
    }
    return stretchEndsPlain;
}

int MotionEngineCls::readAheadLimit() const noexcept
{
    // As many records as the planner's next look-ahead may read past what it
    // has read: up to its whole look-ahead, after a stretch that came to
    // rest. Records it does not find made it makes itself, in the pass that
    // leaves the controller without samples until the stretch is planned, so
    // every line interpreted there shortens the time the buffer has left.
    // A quarter of the ring at most, so that what was run and is kept behind
    // still fits.
    const int most = juce::jmax (readAheadMin, ring.GetCapacity() / 4);
    return juce::jlimit (readAheadMin, most, (int) settings.readAhead);
}

bool MotionEngineCls::readAheadWhileFull()
{
    if (! stretchLetsReadAhead())
        return false;
    auto* runner = currentInterpreter.load();
    makeRoomInRing();
    if (machine.GetBuffAvail() >= 1 || runner == nullptr || ! runner->IsRunning() || readAheadResult != 0
        || readAheadBlocked || restartPlanner || resyncPending || holdForController || abortLatched
        || control.GetControlRequest() != MotionControlBlock::requestNone || ! isTopLevel()
        || ring.GetUnreadCount() >= readAheadLimit() || ring.IsNearlyFull())
        return false;

    readingAhead = true;
    const int result = runner->NextInterp();
    readingAhead = false;
    // An error or the end of the range ends the records: it takes effect
    // when the planner has read those before it.
    if (result == 1 || result == 2)
        readAheadResult = result;
    return result == 0 || result == 1 || result == 2;
}

void MotionEngineCls::makeRoomInRing()
{
    // Nothing else frees the records the planner has run, so the ring fills
    // once and would from then on take one record per planner step, and the
    // read-ahead would stop. The oldest are released here in a batch, only as
    // far as they lie well behind both the stretch's start and the record being
    // run: the controller lags behind that by its buffer, and the planner
    // never steps back further than the start of its stretch.
    if (ring.GetFreeCount() > ringRoomLow)
        return;
    const int32_t first = ring.GetReleaseIndex();
    int32_t behind = ring.Wrap (planner.current.slot - first);
    behind = std::min (behind, ring.Wrap (planner.planStart.slot - first));
    if (planner.current.slot < 0 || planner.planStart.slot < 0 || behind <= ringKeepBehind)
        return;
    ring.ReleaseUpTo (ring.Wrap (first + std::min (behind - ringKeepBehind, ringReleaseBatch)));
}

bool MotionEngineCls::controllerRunningDry()
{
    // The machine moves on what the controller holds while the look-ahead
    // still reads: once that is nearly used up, what has been read is planned
    // and the machine slows down to the pace at which the program is read,
    // rather than stopping dead when the buffer runs empty. A stretch that
    // came to rest has nothing in motion to lose; its look-ahead reads in full.
    const int32_t stretch = planner.savedPlanMode;
    if (stretch != Interpolator_v1::planSecondHorizon && stretch != Interpolator_v1::planReadAheadLimit)
        return false;
    return machine.GetBuffUtil() <= lowWaterUtilisation;
}

bool MotionEngineCls::deliverReadAheadResult()
{
    if (ring.GetUnreadCount() > 0)
        return false;
    readAheadBlocked = false;
    const int result = std::exchange (readAheadResult, 0);
    if (result == 1)
        planner.SetState (MotionInterp::stateInterpreterError);
    else if (result == 2)
        endOfRange();
    return result != 0;
}

void MotionEngineCls::produceNextRecord()
{
    auto* runner = currentInterpreter.load();
    const auto state = planner.GetState();
    if (state > MotionInterp::statePlanning || restartPlanner || runner == nullptr
        || (state != MotionInterp::statePlanning && ring.GetUnreadCount() > 0))
        return;

    // While the planner reads ahead, records are made (or taken from what was
    // read ahead) and read in a batch within one pass, so that the read-ahead
    // of short moves takes little time away from the controller; the batch is
    // short enough that requests are seen within a fraction of a millisecond.
    for (int k = 0; k < planningBatch; ++k)
    {
        if (controllerRunningDry() && planner.PlanWhatIsRead())
            return;
        if (ring.GetUnreadCount() == 0)
        {
            if (deliverReadAheadResult() || ! runner->IsRunning())
                return;
            makeRoomInRing();
            switch (runner->NextInterp())
            {
                case 1: planner.SetState (MotionInterp::stateInterpreterError); return;
                case 2: endOfRange(); return;
                case 0: break;
                default: return;
            }
            if (ring.GetUnreadCount() == 0)
                return;
        }
        if (planner.GetState() != MotionInterp::statePlanning || abortLatched || restartPlanner || holdForController
            || threadShouldExit())
            return;
        planner.SwitchState();
        if (planner.GetState() != MotionInterp::statePlanning)
            return;
    }
}

void MotionEngineCls::endOfRange()
{
    // The runner passed the last line of its range. The moves it made before
    // are in the planner's look-ahead or the controller's buffer: an End
    // record lets them run out and ends the run as a program end does. The
    // ring is empty when a record is produced, so the push only fails when
    // the ring is broken, and then the run ends at once.
    MotionCmd::Data end;
    end.type = MotionCmd::typeEnd;
    end.line = -1;
    if (AddCmd (&end) == 0)
        planner.SetState (MotionInterp::stateInterpreterEnd);
}

void MotionEngineCls::bindRunner (Interpreter::InterpreterCls& runner, bool programRun)
{
    runner.SetSubsPath (program.subsPath);
    runner.SetModalState (&program.modalState, &program.companionState);
    // Single step and optional block come from the control block, line by
    // line, so that the operator's switch acts on a run that is under way.
    Interpreter::LineParseCls::Options options = programRun ? program.runOptions : program.thirdOptions;
    options.LiveSingleStep = &control.SingleStepSwitch();
    options.LiveBlockDelete = &control.OptionalBlockSwitch();
    runner.SetOptions (options);
    runner.SetExpressionEvaluator (program.GetExpressionEvaluator());
    runner.SetBuiltInScripts (program.GetBuiltInScripts());
    runner.SetEventLists (program.GetEventLists());
}
