#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>

struct SettingsStruct;

/** The few words of the motion engine that the rest of the system reads and
    changes from any thread: the engine state, the control request word through
    which a run is paused, resumed and stopped, the abort code controllers post,
    the flag that an engine dialog waits for the operator, the depth of
    nested runs, and the operator's values that change while a run goes (the
    override factors, the current jog speed, step and rounding, whether an
    optional pause stops, whether the soft limits are ignored, and the two
    switches the interpreter reads at every line it parses: single step and
    optional block).

    The live values are the engine's copy of those settings fields: the
    engine, the planner, the jog device and the controllers read them here and
    never in a settings record, because the window changes them while the
    engine thread runs. Whoever changes one of those fields of the settings
    record sets it here as well (TakeLiveValues takes all of them from a
    record at once, as the application of new settings does).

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
    command table's refresh timer).
    The engine sleeps on an event while it has nothing to do. Every change of
    the request word and of the abort code signals it, and WakeEngine lets
    anything else the engine must react to at once (a jog asked for from a
    script, a controller whose state changed by itself) end the sleep; the
    signal takes no lock of the block, so an emergency stop never waits for
    one. */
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

    /** The event the engine sleeps on (null: none); set by the engine, which
        owns the event and outlives the block's other users. */
    void SetWakeEvent (juce::WaitableEvent* event) noexcept { wakeEvent.store (event); }
    /** Ends the engine's sleep at once (any thread). */
    void WakeEngine() const noexcept
    {
        if (auto* e = wakeEvent.load())
            e->signal();
    }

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
        stop request 6 becomes 7 (stopped) until a controller clears it. Only
        while the state is idle: once a run or jog is started, what is asked
        of it stays. Answers true when the word changed. */
    bool SettleWhileIdle();
    /** The start of a jog or run (stateJogStart or stateRunStart), on the
        starting thread: together, under the lock, the state becomes
        startState and requests 1 to 5 made before the start (a paused
        program's pause, a stop already handled) are dropped to 0; 6 and 7
        stay. A pause or stop asked for after this call reaches the run.
        When the state already was startState nothing is dropped. Answers
        true when the word changed. */
    bool EnterStart (int32_t startState);

    //==============================================================================
    // Live values, any thread. Factors 1 mean 100 %; speeds units/s, steps and
    // roundings units. Until set they are 1, 1, 1, 0, 0, 0, false, 0, false
    // and true.
    double GetFeedOverride() const noexcept { return feedOverride.load(); }
    double GetTraverseOverride() const noexcept { return traverseOverride.load(); }
    double GetSpindleOverride() const noexcept { return spindleOverride.load(); }
    double GetJogSpeed() const noexcept { return jogSpeed.load(); }
    double GetJogStep() const noexcept { return jogStep.load(); }
    double GetJogRound() const noexcept { return jogRound.load(); }
    bool IsPauseOptionalEnabled() const noexcept { return pauseOptional.load(); }
    /** The setting softLimitsIgnore: 0 the soft limits hold, other values ignore them. */
    int32_t GetSoftLimitsIgnore() const noexcept { return softLimitsIgnore.load(); }
    /** The setting singleStepEnabled: a run pauses after each line of its main level. */
    bool IsSingleStepEnabled() const noexcept { return singleStep.load(); }
    /** The setting gcodeOptionalBlock: lines that begin with '/' run (else they are comments). */
    bool IsOptionalBlockEnabled() const noexcept { return optionalBlock.load(); }
    /** The two switches themselves, for the interpreter options of the engine's
        runs, which read them at every line they parse (the interpreter knows
        nothing of this block). */
    const std::atomic<bool>& SingleStepSwitch() const noexcept { return singleStep; }
    const std::atomic<bool>& OptionalBlockSwitch() const noexcept { return optionalBlock; }

    void SetFeedOverride (double factor) noexcept { feedOverride.store (factor); }
    void SetTraverseOverride (double factor) noexcept { traverseOverride.store (factor); }
    void SetSpindleOverride (double factor) noexcept { spindleOverride.store (factor); }
    void SetJogSpeed (double unitsPerSecond) noexcept { jogSpeed.store (unitsPerSecond); }
    void SetJogStep (double units) noexcept { jogStep.store (units); }
    void SetJogRound (double units) noexcept { jogRound.store (units); }
    void SetPauseOptionalEnabled (bool enabled) noexcept { pauseOptional.store (enabled); }
    void SetSoftLimitsIgnore (int32_t value) noexcept { softLimitsIgnore.store (value); }

    /** Every live value from the fields of record (speedFeedOverride,
        speedTraverseOverride, speedSpindleOverride, jogSpeedCurrent,
        jogStepCurrent, jogRoundCurrent, pauseOptionalEnabled, softLimitsIgnore,
        singleStepEnabled, gcodeOptionalBlock).
        The caller makes sure that no other thread writes record meanwhile. */
    void TakeLiveValues (const SettingsStruct& record) noexcept;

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
    std::atomic<juce::WaitableEvent*> wakeEvent { nullptr };

    std::atomic<double> feedOverride { 1.0 };
    std::atomic<double> traverseOverride { 1.0 };
    std::atomic<double> spindleOverride { 1.0 };
    std::atomic<double> jogSpeed { 0.0 };
    std::atomic<double> jogStep { 0.0 };
    std::atomic<double> jogRound { 0.0 };
    std::atomic<bool> pauseOptional { false };
    std::atomic<int32_t> softLimitsIgnore { 0 };
    std::atomic<bool> singleStep { false };
    std::atomic<bool> optionalBlock { true };
};
