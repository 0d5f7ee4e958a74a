// MotionEngineCls: the planner's end states, the end of runs, controller
// abort codes and the return to a paused program.

#include "engine/MotionEngineCls.h"
#include "core/TextEncoding.h"

#include "interpreter/run/ErrorInfoCls.h"
#include "interpreter/run/InterpreterCls.h"
#include "interpreter/source/ProgramCls.h"
#include "engine/MotionMachineCls.h"

namespace
{
    constexpr int shortSleepMs = 1;
    constexpr int pausedSleepMs = 5;
    /** The low bits of a posted abort code that name the cause. */
    constexpr int32_t abortCodeMask = 0x0FFFFFFF;
    // Stored in handledAbortCode when a probe move ended and no cause was posted. It is negative
    // because masked codes run from 0 to 0x0FFFFFFF, so it can equal none of them, and because 0
    // there means that nothing is waiting to be handled.
    constexpr int32_t probeEndedWithoutTrip = -1;

    int64_t nowMs() noexcept { return juce::Time::currentTimeMillis(); }

    // A kind found neither here nor in probeMayMiss, such as 0, makes handleAbortCode end the run
    // when no trip was posted.
    bool probeMustTrip (int32_t kind) noexcept { return kind == 1 || kind == 2 || kind == 4; }
    bool probeMayMiss (int32_t kind) noexcept { return kind == 3 || kind == 5; }

    /** A planner state that ends a jog otherwise than by its own coming to
        rest: a stop, an emergency stop, an abort, a refusal or a failure. */
    bool interruptsJog (MotionInterp::StateEnum s) noexcept
    {
        // The last test goes by enum order, so it covers every state numbered from
        // stateInterpreterEnd upwards. A state added in that range counts as an interruption too.
        return s == MotionInterp::stateAborted || s == MotionInterp::stateStopped
            || s == MotionInterp::stateImmediateStopped || s >= MotionInterp::stateInterpreterEnd;
    }
}

// Callers pass planner.GetState() by value, so lastErrorCode keeps the cause although the planner
// is moved on to stateEnd here. The run is not ended in this method: the next handleEndState call
// finds stateEnd and goes through endOfRun.
void MotionEngineCls::errorEnd (int32_t state, const char* message)
{
    // Set before the dialog; passRunEnding later reads it and aborts the interpreter instead of
    // letting it finish.
    endRequested.store (true);
    ShowDialogAlert (MotionEngineDialogs::iconWarning, Corvantix::Translate ("Error"), Corvantix::Translate (message));
    if (isTopLevel())
        lastErrorCode.store (state);
    planner.SetState (MotionInterp::stateEnd);
}

// Returns true when the state was dealt with or must be looked at again later, false when other
// code has to act on it. Stops and failures only record their cause and set stateEnd; the clean-up
// follows on a later call through the stateEnd case.
bool MotionEngineCls::handleEndState()
{
    const bool jogging = control.GetState() == MotionControlBlock::stateJogging
                      || control.GetState() == MotionControlBlock::stateJogStart;
    // An emergency stop may end a jog before the planner reports it (the
    // emptied ring ends the jog context), so the request counts as well.
    if (jogging && (interruptsJog (planner.GetState())
                    || control.GetControlRequest() >= MotionControlBlock::requestImmediateStop))
        host.load()->JogInterrupted();
    switch (planner.GetState())
    {
        case MotionInterp::stateAborted:
            endRequested.store (true);
            if (! jogging)
                ShowDialogAlert (MotionEngineDialogs::iconWarning, Corvantix::Translate ("Error"),
                                 Corvantix::Translate ("Probe trip received but not expected."));
            if (isTopLevel())
                lastErrorCode.store (MotionInterp::stateAborted);
            planner.SetState (MotionInterp::stateEnd);
            return true;

        // Works in steps over several calls: wait for the controller's buffer to empty, take the
        // posted abort code, then return false from then on because handledAbortCode is no longer
        // 0. handleAbortCode decides what the code means.
        case MotionInterp::stateProbeEnded:
            if (handledAbortCode == 0)
            {
                if (! machine.IsBuffEmpty())
                {
                    juce::Thread::sleep (shortSleepMs);
                    return true;
                }
                // When the lock is not free nothing is changed, and the true returned below brings
                // the same state back for another try.
                if (control.TryLockControl())
                {
                    // The high bits are cut off first: 0x10000003 gives 3, while 0x10000000 gives
                    // 0 and so counts as a probe that ended without a trip.
                    const int32_t posted = control.GetCtrlAbortCode() & abortCodeMask;
                    handledAbortCode = posted != 0 ? posted : probeEndedWithoutTrip;
                    holdForController = true;
                    clearAbortCode();
                    abortLatched = true;
                    control.UnlockControl();
                }
                return true;
            }
            return false;

        // The inputs are polled only while no jog is under way. An active one shortens the sleep
        // from 5 ms to 1 ms, so that a jog out of the pause begins promptly.
        case MotionInterp::statePausedAtRecord:
            if (! jogging && host.load()->JogPollInputs())
                juce::Thread::sleep (shortSleepMs);
            else
                juce::Thread::sleep (pausedSleepMs);
            return true;

        case MotionInterp::statePaused:
            juce::Thread::sleep (pausedSleepMs);
            return true;

        case MotionInterp::stateStopped:
            endRequested.store (true);
            // The flag also steers endOfRun: with it set, a run started from a pause does not take
            // the way back to that pause. The emergency stop below uses runOnEStop in the same
            // way.
            if (isTopLevel())
                runStopScript.store (true);
            planner.SetState (MotionInterp::stateEnd);
            return true;

        case MotionInterp::stateImmediateStopped:
            endRequested.store (true);
            if (isTopLevel())
                runOnEStop.store (true);
            planner.SetState (MotionInterp::stateEnd);
            return true;

        case MotionInterp::stateEnd:
            endOfRun();
            return true;

        case MotionInterp::stateInterpreterEnd:
        case MotionInterp::stateInterpreterError:
            endRequested.store (true);
            // Must come before SetState, which overwrites the cause. No dialog is shown here;
            // passRunEnding shows the host's G-code error report if there is one.
            if (isTopLevel())
                lastErrorCode.store (planner.GetState());
            planner.SetState (MotionInterp::stateEnd);
            return true;

        case MotionInterp::stateZeroSpeed: errorEnd (planner.GetState(), "Can not move with zero speed."); return true;
        case MotionInterp::stateLimit:
            endRequested.store (true);
            // Running into a limit while jogging ends the jog without a dialog and without an
            // error code.
            if (! jogging)
            {
                ShowDialogAlert (MotionEngineDialogs::iconWarning, Corvantix::Translate ("Error"),
                                 Corvantix::Translate ("Machine limit reached."));
                if (isTopLevel())
                    lastErrorCode.store (MotionInterp::stateLimit);
            }
            planner.SetState (MotionInterp::stateEnd);
            return true;
        case MotionInterp::stateSyncFailed: errorEnd (planner.GetState(), "Synchronization failed."); return true;
        case MotionInterp::stateCallbackFailed:
            // A controller that went away is reported by the connection watch.
            if (machine.GetConnectTime() == 0 || machine.GetConnectTime() != connectTime)
            {
                endRequested.store (true);
                planner.SetState (MotionInterp::stateEnd);
                return true;
            }
            errorEnd (planner.GetState(), "Connection with controller failed.");
            return true;
        case MotionInterp::stateNoBegin: errorEnd (planner.GetState(), "Can not move from unknown position."); return true;
        case MotionInterp::stateProbeNotTripped: errorEnd (planner.GetState(), "Probe was expected to trip."); return true;

        default:
            return false;
    }
}

// Clears what is still queued, settles the pending request and chooses the next engine state:
// stateReturnToPause for a run started from a pause, stateRunEnding for an ordinary run, and idle
// for the rest, such as a jog.
void MotionEngineCls::endOfRun()
{
    machine.Abort();
    machine.ClearBuffer();

    ring.DropUnread();
    clearAbortCode();
    {
        // Pause and resume requests die with the run; a stop is settled below.
        if (control.TryLockControl())
        {
            const int32_t w = control.GetControlRequest();
            if (w >= MotionControlBlock::requestPause && w <= MotionControlBlock::requestResume)
                control.SetControlRequest (MotionControlBlock::requestNone);
            control.UnlockControl();
        }
        else
        {
            // Without the lock the request is not overwritten directly; the same two requests are
            // withdrawn through AcceptResume.
            const int32_t w = control.GetControlRequest();
            if (w >= MotionControlBlock::requestPause && w <= MotionControlBlock::requestResume)
                control.AcceptResume();
        }
    }

    bool startedWhilePaused = false;
    {
        // The flag is copied out under the lock, so the decisions below need not hold it.
        const juce::ScopedLock sl (contextLock);
        if (! contexts.empty())
            startedWhilePaused = contexts.back()->startedWhilePaused;
    }

    // Read again because a pause or resume request may just have been cleared above.
    const int32_t w = control.GetControlRequest();
    // Start of the drainWaitMs period that passRunEnding and passReturnToPause allow the
    // controller for emptying its buffer.
    motionEndTime = nowMs();
    bool finished = false;
    if (w == MotionControlBlock::requestStop || w == MotionControlBlock::requestStopping)
    {
        control.FinishStop();
    }
    else if (w > MotionControlBlock::requestStopping || program.messages.HasError() || runOnEStop.load()
             || runStopScript.load())
    {
    }
    else if (startedWhilePaused)
    {
        // passReturnToPause has to push records into the ring. If fewer than reservedSlots + 1
        // places are free, the engine goes idle instead of returning to the pause.
        if (ring.GetFreeCount() < MotionCmdRing::reservedSlots + 1)
        {
            ResetEngine();
            goBackToIdle();
            finishCallback();
        }
        else
            setEngineState (MotionControlBlock::stateReturnToPause);
        clearAbortCode();
        finished = true;
    }

    if (finished)
        return;

    if (control.GetState() == MotionControlBlock::stateRunning)
        setEngineState (MotionControlBlock::stateRunEnding);
    else
    {
        ResetEngine();
        goBackToIdle();
        finishCallback();
    }
    clearAbortCode();
}

// Acts once a code has been taken and the controller's buffer is empty; until then it returns
// false and changes nothing. With no trip posted, kind 3 continues the program, kind 2 ends in
// stateProbeNotTripped, and kind 0 ends the run without an error state.
bool MotionEngineCls::handleAbortCode()
{
    if (handledAbortCode == 0 || ! machine.IsBuffEmpty())
        return false;

    // A probe stops at a point that could not be known beforehand, so what was planned beyond it
    // no longer fits: the unread records and the interpreter's output are dropped and the planner
    // is restarted.
    auto continueFromMachine = [this]
    {
        resyncPending = false;
        planner.SetState (MotionInterp::stateIdle);
        ring.DropUnread();
        if (auto* r = currentInterpreter.load())
            r->ResetOutput();
        restartPlanner = true;
    };

    if (handledAbortCode == MotionControlBlock::abortInputStop || handledAbortCode == MotionControlBlock::abortProbeTripped)
        continueFromMachine();
    else if (handledAbortCode == probeEndedWithoutTrip && probeMustTrip (pendingProbeKind))
    {
        resyncPending = restartPlanner = false;
        planner.SetState (MotionInterp::stateProbeNotTripped);
    }
    else if (handledAbortCode == probeEndedWithoutTrip && probeMayMiss (pendingProbeKind))
        continueFromMachine();
    else
    {
        resyncPending = restartPlanner = false;
        planner.SetState (MotionInterp::stateEnd);
    }
    // Both are consumed together, so that a later abort is not judged by the kind of a probe
    // already settled.
    handledAbortCode = 0;
    pendingProbeKind = 0;
    return true;
}

// Called repeatedly while the run is ending: each call returns early until the controller is
// empty, the time is up or an emergency stop is requested. The interpreter is then wound up and
// the engine goes idle.
void MotionEngineCls::passRunEnding()
{
    if (machine.IsInit() && ! machine.IsBuffEmpty() && nowMs() - motionEndTime < drainWaitMs
        && control.GetControlRequest() < MotionControlBlock::requestImmediateStop)
    {
        juce::Thread::sleep (shortSleepMs);
        return;
    }

    auto* runner = currentInterpreter.load();
    if (runner != nullptr && runner->IsRunning())
    {
        const int32_t w = control.GetControlRequest();
        // Tested first, because a stop or failure state has already decided that the interpreter
        // must not finish normally. Only a run without that flag, a stop, an emergency stop or a
        // program error reaches Finish.
        if (endRequested.load())
            runner->Abort();
        else if (w == MotionControlBlock::requestStop || w == MotionControlBlock::requestStopping)
        {
            control.FinishStop();
            runner->Abort();
        }
        else if (w <= MotionControlBlock::requestStopping && ! program.messages.HasError())
        {
            runner->Finish();
            host.load()->ClearProgramSelection();
        }
        else
            runner->Abort();
    }
    // Done for an interpreter that had already ended by itself as well, so that none keeps the
    // sinks of a finished run.
    if (runner != nullptr)
    {
        bindRunner (*runner, runner == mainRunner());
        runner->SetSinks (nullptr, nullptr);
    }

    const std::string report = host.load()->ReportGCodeError();
    if (! report.empty())
        ShowDialogAlert (MotionEngineDialogs::iconWarning, Corvantix::Translate ("Error"),
                         Corvantix::ExternalUtf8ToJuceString (report));

    ResetEngine();
    goBackToIdle();
    clearAbortCode();
    // Comes last, so that the engine is already idle when the completion is reported.
    finishCallback();
}

void MotionEngineCls::passReturnToPause()
{
    if (machine.IsInit() && ! machine.IsBuffEmpty() && nowMs() - motionEndTime < drainWaitMs)
    {
        juce::Thread::sleep (shortSleepMs);
        return;
    }

    // The nested run is over: its own end is reported, and the program it
    // interrupted takes over again, waiting at its pause, with its callback.
    CompletionCallback outer;
    {
        const juce::ScopedLock sl (contextLock);
        // Must be moved out before PopContext removes the context that holds it.
        if (! contexts.empty())
            outer = std::move (contexts.back()->outerCallback);
    }
    PopContext (nullptr);
    // Runs before completionCallback is replaced; the other way round, the end of the nested run
    // would be reported to the interrupted program's callback.
    finishCallback();
    {
        const std::lock_guard<std::mutex> g (callbackMutex);
        completionCallback = std::move (outer);
    }

    bool changed = false;
    refreshModalPosition (changed);
    // The begin record gives the restarted planner its starting point and the pause behind it
    // makes it stand still again, rather than run on into the interrupted program.
    pushBegin (0);
    MotionCmd::Data pause;
    pause.type = MotionCmd::typePause;
    pause.line = -1;
    pause.pause.optional = 0;
    ring.Push (pause);

    restartPlanner = true;
    resyncPending = false;
    planner.SetState (MotionInterp::stateIdle);
    // Set last, when the ring and the planner are ready for the resumed program.
    setEngineState (MotionControlBlock::stateRunning);
}
