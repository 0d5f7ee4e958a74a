// MotionEngineCls: the object, its life cycle and the loop of the
// "MotionEngine" thread.

#include "motion/engine/MotionEngineCls.h"

#include "interpreter/exec/ErrorInfoCls.h"
#include "interpreter/exec/InterpreterCls.h"
#include "interpreter/source/ProgramCls.h"
#include "interpreter/state/ModalStateCls.h"
#include "motion/engine/MotionMachineCls.h"
#include "motion/kinematics/KinematicsRunCheck.h"
#include "settings/SettingsStruct.h"

#include <cmath>

namespace
{
    constexpr int idleSleepMs = 1;
    constexpr int engineThreadPriority = 10;
    /** Most records made and read ahead in one pass while the planner plans. */
    constexpr int planningBatch = 256;

    // Wall-clock milliseconds, far above 0 in practice, so a start time of 0 can stand for "not
    // running".
    int64_t nowMs() noexcept { return juce::Time::currentTimeMillis(); }
}

// Settings passed as null fall back to the shared MySettings. The reference is fixed here for the
// life of the engine, so the object passed in must outlive it.
MotionEngineCls::MotionEngineCls (MotionMachineCls& machineState, Interpreter::ProgramCls& loadedProgram,
                                  SettingsStruct* settingsToUse)
    : juce::Thread ("MotionEngine"),
      machine (machineState),
      program (loadedProgram),
      settings (settingsToUse != nullptr ? *settingsToUse : MySettings)
{
    // The planner reads the ring through ringView and calls back into this object. Both must stay
    // alive as long as interp does.
    interp.Bind (&ringView, this, settings);
    currentInterp.store (&program.runner);
}

MotionEngineCls::~MotionEngineCls()
{
    // The thread has to end before any member goes, since its loop uses nearly all of them. The
    // listener is detached only after that.
    StopEngine();
    if (auto* d = dialogs.load())
        d->SetListener (nullptr);
}

void MotionEngineCls::SetDialogs (MotionEngineDialogs* newDialogs)
{
    // The exchange publishes the new dialogs first and then detaches the old ones, so the engine
    // is not left listening to an object it no longer uses.
    if (auto* old = dialogs.exchange (newDialogs))
        old->SetListener (nullptr);
    if (newDialogs != nullptr)
        newDialogs->SetListener (this);
}

void MotionEngineCls::SetKinematics (KinematicsRunCheck* check)
{
    kinematics.store (check);
    interp.SetReachCheck (check);
}

//==============================================================================
void MotionEngineCls::StartEngine()
{
    if (isThreadRunning())
        return;
    // The ring gets its slots before the thread starts. The size is read from the settings here,
    // so a changed buffer setting takes effect at the next start of a stopped engine.
    ring.Init (settings.motionEngineBuffer);
    // The reset happens here, before the thread exists, and not in the
    // thread's first pass: a run started the moment this returns would
    // otherwise lose its context under the caller. The error record belongs
    // to the loaded program, which a load may be writing right now; an engine
    // that starts has no error of its own.
    ResetEngine (false);
    // With 0 here, the first pass that sees a connection treats it as new: watchConnection adopts
    // its time, ends whatever was started before it, and makes that pass an idle one.
    connectTime = 0;
    interp.SetState (MotionInterp::stateIdle);
    juce::ignoreUnused (engineThreadPriority);
    startThread (juce::Thread::Priority::highest);
}

void MotionEngineCls::StopEngine()
{
    if (isThreadRunning())
    {
        signalThreadShouldExit();
        // An idle thread is blocked in the wait of idlePart, and the signal lets it see the exit
        // request without sitting out idleWaitMs.
        wake.signal();
        // The loop looks at the exit request at least once a millisecond and
        // every wait inside it gives up on it, so the thread ends by itself; it
        // is never killed.
        if (! waitForThreadToExit (stopWaitMs))
        {
            Corvantix::GetAppServices().LogAddLine ("|!Motion engine thread did not stop within "
                                                    + juce::String (stopWaitMs) + " ms", true);
            // The thread may still be running, so the contexts, callbacks and ring it uses are
            // left untouched.
            return;
        }
    }

    // A run cut short by the shut-down still reports its end once.
    if (! control.IsIdle())
    {
        // The runner is aborted before goBackToIdle, because clearing the contexts points
        // currentInterp back at the main runner and a nested runner could then no longer be
        // reached from here.
        if (auto* r = currentInterp.load(); r != nullptr && r->IsRunning())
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
    // Code may start from idle, or on top of a run that its own program paused at a record. A
    // pause that did not come from the program does not qualify. The callers hold startLock around
    // this test.
    return s == MotionControlBlock::stateIdle
        || (s == MotionControlBlock::stateRunning && interp.GetState() == MotionInterp::statePausedAtRecord
            && pausedByProgram.load());
}

bool MotionEngineCls::IsReadyAndIdle()
{
    const juce::ScopedLock sl (startLock);
    return machine.IsBuffEmpty() && machine.IsVersionOk() && control.IsIdle();
}

bool MotionEngineCls::IsReadyForCommand()
{
    const juce::ScopedLock sl (startLock);
    return readyForCode();
}

bool MotionEngineCls::IsOverrideSpeedEnabled() { return machine.IsOverrideSpeedEnabled(); }
double MotionEngineCls::GetCtrlSpindleIdxRpm() { return machine.GetCtrlSpindleIdxRpm(); }
double MotionEngineCls::GetSpindleEnc() { return machine.GetSpindleEnc(); }
double MotionEngineCls::GetSpindle() { return machine.GetSpindle(); }

void MotionEngineCls::GetRunPathMode (bool& exactStop, double& tolerance)
{
    // These values stand when there is no runner or it has no modal state: no exact stop and no
    // tolerance.
    exactStop = false;
    tolerance = 0.0;
    if (auto* r = currentInterp.load())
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
    // The clocks change only with the state. Setting stateRunning again during a run keeps its
    // start time, while a change to any other state, such as jogging, sets both clocks to 0.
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
    // Declared ahead of both locks, so the contexts taken out are destroyed after the locks are
    // released. The two locks are taken one after the other, not nested.
    std::vector<std::unique_ptr<RunContext>> doomed;
    {
        const juce::ScopedLock sl (contextLock);
        doomed.swap (contexts);
        control.SetContextDepth (0);
        currentInterp.store (mainRunner());
    }

    // The runs these contexts interrupted end with them: innermost first.
    const std::lock_guard<std::mutex> g (callbackMutex);
    // Each context holds the callback of the run it interrupted. If A was interrupted by B and B
    // by C, the contexts hold A's and B's callbacks in that order. Walking backwards queues B then
    // A, and finishCallback calls C's own first, giving C, B, A.
    for (auto it = doomed.rbegin(); it != doomed.rend(); ++it)
        if ((*it)->outerCallback)
            orphanedCallbacks.push_back (std::move ((*it)->outerCallback));
}

void MotionEngineCls::pushContext (std::unique_ptr<RunContext> context, CompletionCallback callback,
                                   Interpreter::InterpreterCls* runner)
{
    {
        const std::lock_guard<std::mutex> g (callbackMutex);
        // The interrupted run's callback moves into its context and the new run's takes its place,
        // both under one lock, so finishCallback on another thread cannot catch the moment between
        // them and lose one.
        context->outerCallback = std::move (completionCallback);
        completionCallback = std::move (callback);
    }
    const juce::ScopedLock cl (contextLock);
    contexts.push_back (std::move (context));
    control.SetContextDepth ((int32_t) contexts.size());
    currentInterp.store (runner);
}

void MotionEngineCls::goBackToIdle()
{
    bool any = false;
    {
        const juce::ScopedLock sl (contextLock);
        any = ! contexts.empty();
    }
    // clearContexts also resets currentInterp to the main runner. With no contexts that is
    // skipped, and the runner in use stays current.
    if (any)
        clearContexts();
    // The idle pass picks this flag up and reports the end of the run to the host. The state turns
    // idle last, once the contexts are gone and the clocks are at 0.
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
        // Swapping the callbacks out means each is called once: a second call finds them empty and
        // just starts the refresh timer. They run below without the mutex, because a callback that
        // starts another run can reach pushContext, which locks the same non-recursive mutex.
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

void MotionEngineCls::settleRequests()
{
    if (control.DropPendingRequests())
        startRefreshTimer();
}

void MotionEngineCls::clearAbortCode()
{
    control.SetCtrlAbortCode (MotionControlBlock::abortNone);
}

void MotionEngineCls::refreshModalPosition (bool& changed)
{
    changed = false;
    if (auto* r = currentInterp.load())
        if (auto* m = r->GetModalState())
            changed = m->UpdatePositionFromMachine();
}

void MotionEngineCls::pushBegin (int32_t beginFlag)
{
    MotionCmd::Data begin;
    begin.type = MotionCmd::typeBegin;
    // The record comes from no program line, which -1 marks.
    begin.line = -1;
    begin.begin.beginFlag = beginFlag;
    for (int i = 0; i < 9; ++i)
    {
        // The start is taken from the motor positions the machine reports, not from where an
        // earlier plan meant to end.
        begin.begin.startPos.values[i] = machine.GetMotorPositionAxis (i);
        begin.begin.startAux.values[i] = machine.GetMotorDeltaAxis (i);
    }
    ring.Push (begin);
}

void MotionEngineCls::ResetEngine (bool clearErrors)
{
    closeLogFile();
    closeDialogs();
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
        // The published count is reset under the same lock as the list, since stepPlanner leaves
        // its loop whenever the count is not 0.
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
        // Without a settled connection the pass is spent as an idle one, whatever was about to
        // run.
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
    // The connect time serves as the identity of a connection, with 0 for none. Going from 0 to
    // 5000 is a new connection and ends any run without a message.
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

    // A change from 5000 to 7000, or to 0, during a run or a jog means the connection it ran on is
    // gone. When idle, the new time is simply adopted below.
    if ((t != 0 && t != connectTime && ! control.IsIdle()) || (t == 0 && ! control.IsIdle()))
    {
        {
            const juce::ScopedLock sl (immediateLock);
            immediateCmds.clear();
            immediatePublished.store (0);
        }
        if (auto* r = currentInterp.load(); r != nullptr && r->IsRunning())
            r->Abort();
        // The state is read before goBackToIdle overwrites it, as only a jog has to be reported to
        // the host as interrupted.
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
        // Unread records are dropped before the free slots are counted, so leftovers from earlier
        // work neither block the jog nor get planned ahead of its Begin record.
        ring.DropUnread();
        if (ring.GetFreeCount() > MotionCmdRing::reservedSlots)
        {
            // The planner's next step from idle sees this flag and sets the hold, so the jog's
            // records are fed only once the controller's buffer is empty.
            restartPlanner = true;
            resyncPending = false;
            bool changed = false;
            refreshModalPosition (changed);
            pushBegin (1);
            clearAbortCode();
            settleRequests();
            interp.SetState (MotionInterp::stateIdle);
            setEngineState (MotionControlBlock::stateJogging);
            return;
        }
    }
    // A jog that cannot start still reports its end, or its caller would wait for the callback.
    goBackToIdle();
    finishCallback();
}

void MotionEngineCls::passRunStart()
{
    auto* runner = currentInterp.load();
    if (machine.IsVersionOk() && runner != nullptr)
    {
        bool scan = false;
        StartParams params;
        {
            const juce::ScopedLock sl (startLock);
            scan = subroutineMode;
            // The copy lets InitInterp work without the lock and keeps the parameters alive for
            // the whole call, whatever happens to startParams meanwhile.
            params = startParams;
        }
        runner->SetSinks (this, nullptr);
        if (runner->InitInterp (scan, params.empty() ? nullptr : &params) == 0)
        {
            clearAbortCode();
            settleRequests();
            interp.SetState (MotionInterp::stateIdle);
            setEngineState (MotionControlBlock::stateRunning);
            return;
        }
        // InitInterp failed, so the runner gets its standard bindings back and lets go of this
        // engine as its sink. The main runner gets the program's run options, any other runner the
        // third options.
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

    // Applying the operator's answer can close the dialog or end the run, so both are tested again
    // before the pass is given up to waiting.
    applyCustomResult();
    if (! control.IsDialogShown() || interp.GetState() == MotionInterp::stateEnd)
        return false;

    // A stop or an emergency stop does not wait for the operator: the dialog
    // is closed as if cancelled and the planner takes the request at once.
    if (control.GetControlRequest() >= MotionControlBlock::requestStop)
    {
        closeDialogs();
        return false;
    }
    juce::Thread::sleep (idleSleepMs);
    return true;
}

void MotionEngineCls::passJogging()
{
    if (waitForDialog())
        return;
    executeImmediateRecords();
    stepPlanner();
    if (handleHold())
        return;
    // No jog moves are fed in a pass where the end state was handled, as the jog may be over by
    // then.
    if (! handleEndState())
        feedJogContext();
}

void MotionEngineCls::passRunning()
{
    // A nested run leaves lastLine alone, so the line shown and later passed to the stop script
    // stays that of the outermost program. A negative index means nothing was reported and keeps
    // the last known line.
    if (isTopLevel())
        if (const int reported = machine.GetLastReportIdx(); reported >= 0)
            lastLine.store (reported);

    if (waitForDialog())
        return;
    executeImmediateRecords();
    // An unfinished wait ends the pass before the planner steps, so no further motion is planned
    // until the wait is over.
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

    // The records made ahead started from a position that no longer holds. They are dropped, the
    // runner's output is reset, and the planner restarts; new records are made in a later pass,
    // after the hold.
    if (resyncPending)
    {
        resyncPending = false;
        ring.DropUnread();
        if (auto* r = currentInterp.load())
            r->ResetOutput();
        restartPlanner = true;
        return;
    }
    produceNextRecord();
}

void MotionEngineCls::idlePart()
{
    // Idle, the thread sleeps until something is started or requested, so
    // that an idle engine costs next to nothing.
    wake.wait (idleWaitMs);
    if (control.SettleWhileIdle())
        startRefreshTimer();
    interp.SetState (MotionInterp::stateIdle);
    applyCustomResult();

    auto* h = host.load();
    // Each request flag is taken with an exchange, so it is acted on once and one raised meanwhile
    // is kept for the next idle pass.
    if (runOnEStop.exchange (false))
    {
        h->RunOnEStop();
        startRefreshTimer();
    }
    lastErrorCode.store (0);
    if (runStopScript.exchange (false))
    {
        // Set whether or not a script exists, so the host's RunOnStop is called further down in
        // either case.
        runOnStop.store (true);
        const juce::File script = ProfileFile ("Scripts/" + juce::String (settings.eventOnStop));
        if (juce::String (settings.eventOnStop).isNotEmpty() && script.existsAsFile() && IsReadyForCommand())
        {
            StartParams params;
            // Lines count from 0 inside the engine and from 1 for the script: a stop at index 41
            // passes line = 42. With no known line (-1) the parameter is left out. This must come
            // before lastLine is reset below.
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
        // Both copies are cleared. If the machine kept its old index, the first pass of the next
        // run would copy it into lastLine and show a line of the previous run.
        machine.SetLastReportIdx (-1);
    }
    executeImmediateRecords();
    h->JogPollInputs();
}

void MotionEngineCls::stepPlanner()
{
    if (holdForController)
        return;
    const auto ps = interp.GetState();
    // While a resync is pending, only a paused planner is stepped; any other would go on with
    // records that are about to be dropped.
    if (resyncPending && ps != MotionInterp::statePausedAtRecord && ps != MotionInterp::statePaused)
        return;
    // A planner still reading ahead is sent to idle, because the restart below is taken up from
    // idle only.
    if (restartPlanner && ps == MotionInterp::statePlanning)
        interp.SetState (MotionInterp::stateIdle);

    auto* h = host.load();
    do
    {
        const auto s = interp.GetState();
        if (s == MotionInterp::statePlanning && abortLatched)
        {
            clearAbortCode();
            abortLatched = false;
        }
        if (s == MotionInterp::stateIdle && restartPlanner)
        {
            restartPlanner = false;
            // The hold also ends this loop after the single step below. The next step comes once
            // handleHold has found the controller's buffer empty.
            holdForController = true;
            clearAbortCode();
        }
        if (s > MotionInterp::stateRunning && abortLatched)
            clearAbortCode();

        interp.SwitchState();
        // Every jog, from any source, gets its updates and its time-out.
        if (control.GetState() == MotionControlBlock::stateJogging || h->JogIsDeviceSource())
            h->JogUpdate();
        if (isTopLevel())
            if (const int reported = machine.GetLastReportIdx(); reported >= 0)
                lastLine.store (reported);
    }
    // A running planner is stepped again and again within one pass to keep the controller
    // supplied. The loop gives way to whatever the rest of the pass must handle: a hold, a dialog,
    // an input wait, immediate records, or a request from immediate stop upwards. In any other
    // planner state it makes one step.
    while (! threadShouldExit() && interp.GetState() == MotionInterp::stateRunning && ! holdForController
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
        // A jog has no program output to bring into line, so the flags are dropped and feeding
        // goes on in the same pass.
        resyncAfterHold = resyncPending = restartPlanner = false;
    }
    else if (pendingProbeKind == 0)
    {
        bool changed = false;
        refreshModalPosition (changed);
        restartPlanner = false;
        // A resync follows if the machine did not end up where the modal state had it, or if one
        // was asked for when the hold began. passRunning then drops the records made ahead.
        resyncPending = changed ? true : resyncAfterHold.load();
    }
    else
    {
        // With a probe pending the modal position is not refreshed here and no resync is raised.
        resyncPending = restartPlanner = false;
    }
    holdForController = false;
    resyncAfterHold = false;
    return false;
}

void MotionEngineCls::produceNextRecord()
{
    auto* runner = currentInterp.load();
    // Records are made only when the planner has read all earlier ones and is no further than
    // planning, so the ring holds no backlog that a stop or resync would have to throw away.
    if (ring.GetUnreadCount() > 0 || interp.GetState() > MotionInterp::statePlanning || restartPlanner
        || runner == nullptr || ! runner->IsRunning())
        return;

    // While the planner reads ahead, records are made and read in a batch
    // within one pass, so that the read-ahead of short moves takes little
    // time away from the controller; the batch is short enough that requests
    // are seen within a fraction of a millisecond.
    for (int k = 0; k < planningBatch; ++k)
    {
        switch (runner->NextInterp())
        {
            // NextInterp returns 0 to go on, 1 for an error and 2 when the range is used up; any
            // other value ends the batch for this pass.
            case 1: interp.SetState (MotionInterp::stateInterpreterError); return;
            case 2: endOfRange(); return;
            case 0: break;
            default: return;
        }
        if (interp.GetState() != MotionInterp::statePlanning || abortLatched || restartPlanner || holdForController
            || ring.GetUnreadCount() == 0 || threadShouldExit())
            return;
        interp.SwitchState();
        // The step should have consumed the record and left the planner reading ahead. If the
        // planner began to run, left the record unread, or the runner finished, the batch stops
        // and the next pass decides.
        if (interp.GetState() != MotionInterp::statePlanning || ring.GetUnreadCount() > 0 || ! runner->IsRunning())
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
    // AddCmd returns 0 when the record was not taken.
    if (AddCmd (&end) == 0)
        interp.SetState (MotionInterp::stateInterpreterEnd);
}

void MotionEngineCls::bindRunner (Interpreter::InterpreterCls& runner, bool programRun)
{
    runner.SetSubsPath (program.subsPath);
    runner.SetModalState (&program.modalState, &program.companionState);
    runner.SetOptions (programRun ? program.runOptions : program.thirdOptions);
    runner.SetExpressionEvaluator (program.GetExpressionEvaluator());
    runner.SetBuiltInScripts (program.GetBuiltInScripts());
    runner.SetEventLists (program.GetEventLists());
}
