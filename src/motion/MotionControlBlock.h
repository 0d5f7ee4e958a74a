#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>

/** The few words of the motion engine that the rest of the system reads and
    changes from any thread: the engine state, the control request word through
    which a run is paused, resumed and stopped, the abort code controllers post,
    the flag that an engine dialog waits for the operator, and the depth of
    nested runs.

    The motion engine embeds one block and reacts to it on its own thread; the
    machine state's predicates, the planner, the jog device, the pendant, the
    commands and the controllers work on it without knowing the engine. Each
    word is an atomic, so every query is lock-free. The request word and the
    abort code change only under the control lock, which is held just long
    enough to test and store one word: a controller that posts from its own
    thread while it holds the controller lock only tries that lock
    (TryLockControl) and gives up its posting when the lock is busy, so the two
    locks never wait for each other.

    A change of the request word is reported to the listener after the lock is
    left, so that the user interface can refresh (the engine points it at the
    command table's refresh timer). */
class MotionControlBlock
{
public:
    /** Values of the engine state word. */
    enum EngineState : int32_t
    {
        stateIdle = 0,          ///< nothing runs
        stateJogStart = 1,      ///< a jog was queued; the engine must start the planner
        stateRunStart = 2,      ///< a program or code run was prepared; the engine must start its runner
        stateJogging = 3,       ///< the planner executes the jog's records
        stateRunning = 4,       ///< the planner executes what the current runner produces
        stateRunEnding = 5,     ///< the planner finished a run; the engine ends it
        stateReturnToPause = 6  ///< a run made while a program was paused has finished
    };

    /** Values of the control request word. */
    enum ControlRequest : int32_t
    {
        requestNone = 0,
        requestPause = 1,               ///< pause requested
        requestPaused = 2,              ///< the planner is at rest
        requestResume = 3,              ///< resume requested
        requestStop = 4,                ///< stop requested
        requestStopping = 5,            ///< the planner is stopping
        requestImmediateStop = 6,       ///< immediate stop requested (a controller's stop input)
        requestStopped = 7              ///< stopped by an immediate stop
    };

    /** Abort codes controllers post. */
    enum AbortCode : int32_t
    {
        abortNone = 0,
        abortInputStop = 122,
        abortProbeTripped = 201
    };

    /** Told after every change of the request word, on the thread that made it. */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void ControlRequestChanged() = 0;
    };

    MotionControlBlock() = default;
    MotionControlBlock (const MotionControlBlock&) = delete;
    MotionControlBlock& operator= (const MotionControlBlock&) = delete;

    /** The listener stays registered until replaced; null removes it. The
        listener must outlive the block or be removed first. */
    void SetListener (Listener* newListener) noexcept { listener.store (newListener); }

    //==============================================================================
    // Lock-free queries, any thread.

    int32_t GetState() const noexcept { return engineState.load(); }
    bool IsIdle() const noexcept { return engineState.load() == stateIdle; }
    int32_t GetControlRequest() const noexcept { return controlRequest.load(); }
    int32_t GetCtrlAbortCode() const noexcept { return ctrlAbortCode.load(); }
    bool IsDialogShown() const noexcept { return dialogShown.load(); }
    int32_t GetContextDepth() const noexcept { return contextDepth.load(); }

    //==============================================================================
    // Words the engine alone writes.

    void SetState (int32_t newState) noexcept { engineState.store (newState); }
    void SetDialogShown (bool shown) noexcept { dialogShown.store (shown); }
    void SetContextDepth (int32_t depth) noexcept { contextDepth.store (depth); }

    //==============================================================================
    // The request word. Each operation takes the control lock; each answers
    // whether the rule accepted the word it found (see the .cpp for the rules).

    /** Pause command: 0 -> 1. */
    bool RequestPause();
    /** Planner at rest: 0 or 1 -> 2; false above 1. */
    bool AcknowledgePause();
    /** Resume command: 2 -> 3. */
    bool RequestResume();
    /** Planner resumed: 1, 2 or 3 -> 0, 0 stays; false above 3. */
    bool AcceptResume();
    /** Stop command: up to 3 -> 4, 4 stays; false above 4. */
    bool RequestStop();
    /** Planner stopping: up to 4 -> 5; false above 4. */
    bool AcknowledgeStop();
    /** End of a stopped run: 4 or 5 -> 0; false otherwise. */
    bool FinishStop();
    /** A controller's stop input is active: up to 5 -> 6, 6 stays; false for 7. */
    bool RequestImmediateStop();
    /** Planner stopped at once: up to 6 -> 7; false for 7. */
    bool AcknowledgeImmediateStop();
    /** A controller's stop input was released: 6 or 7 -> 0, 0 stays; false otherwise. */
    bool ClearImmediateStop();
    /** Stores any value. Nothing in the system calls it in normal operation; it
        takes the lock all the same so that it cannot undo a rule half-way. */
    void SetControlRequest (int32_t value);

    /** The engine's idle pass: requests 1 to 5 are dropped to 0 and an immediate
        stop request 6 becomes 7 (stopped) until a controller clears it. Answers
        true when the word changed. */
    bool SettleWhileIdle();
    /** The engine's start of a jog or run: requests 1 to 5 are dropped to 0;
        6 and 7 stay. Answers true when the word changed. */
    bool DropPendingRequests();

    //==============================================================================
    // The controller abort code.

    /** Stores the code under the control lock; 0 clears it. */
    void SetCtrlAbortCode (int32_t code);

    /** Enters the control lock when it is free, without waiting; true when it
        was entered (the caller then calls UnlockControl). The lock is
        re-entrant, so the holder may call the operations above meanwhile. */
    bool TryLockControl() noexcept { return controlLock.tryEnter(); }
    void UnlockControl() noexcept { controlLock.exit(); }

private:
    /** Applies rule to the request word under the lock; rule answers whether it
        accepted the word and may change it. Reports a change to the listener
        after the lock is left. */
    template <typename Rule>
    bool applyRule (Rule rule);

    void notifyChanged();

    juce::CriticalSection controlLock;
    std::atomic<int32_t> engineState { stateIdle };
    std::atomic<int32_t> controlRequest { requestNone };
    std::atomic<int32_t> ctrlAbortCode { abortNone };
    std::atomic<bool> dialogShown { false };
    std::atomic<int32_t> contextDepth { 0 };
    std::atomic<Listener*> listener { nullptr };
};
