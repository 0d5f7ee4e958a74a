#pragma once

#include "core/Stopwatch.h"
#include "globals/ExprEventListCls.h"
#include "globals/UIState.h"
#include "interpreter/source/RunEventLists.h"

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <unordered_map>

/** The refresh timer: the periodic heartbeat of the user interface on the
    message thread. Each tick follows the record the controller executes,
    recomputes the machine positions, turns controller inputs that became
    active into commands, evaluates the "#Loop" expressions, refreshes every
    registered UIState, rescans the MIDI devices every eleventh tick and logs
    the controller's event counters when they change.

    It owns the event expression lists (ExprEventListCls) and answers the
    program runs' start and end checks from them (RunEventLists).

    Every input that became active in a tick is dispatched on its own, so two
    inputs changing together both act. The Stop and Emergency Stop bindings
    act whatever the user interface is doing (busy, locked, a jog running, a
    dialog open); every other binding waits for a ready user interface.

    What a tick reads and does outside this object goes through a Host, so a
    test drives ticks without a controller, an engine or a message loop.
    Without a message loop Start and Stop only change the state (nothing could
    tick), and Tick may be called directly. */
class StateManagerCls : private juce::Timer,
                        public Interpreter::RunEventLists
{
public:
    /** The four event counters of the machine status record. */
    struct EventCounts
    {
        uint32_t limit = 0, input = 0, jog = 0, errorEStop = 0;
    };

    /** What a tick needs of the machine, the engine, the commands and the
        devices. The defaults do nothing and report no controller. */
    class Host
    {
    public:
        virtual ~Host() = default;

        /** Ring slot of the record the controller executes; -1 none. */
        virtual int32_t GetExecutingSlot() { return -1; }
        /** Frees the ring records older than slot. */
        virtual void ReleaseRecordsBefore (int32_t slot) { juce::ignoreUnused (slot); }
        /** Shows the record of slot as the executed one (its display position when it is a move). */
        virtual void ShowExecutedRecord (int32_t slot) { juce::ignoreUnused (slot); }
        virtual void UpdateDerivedPositions() {}

        virtual bool IsControllerInit() { return false; }
        virtual uint32_t GetInputWord() { return 0; }
        virtual uint32_t GetExtInWord (int word) { juce::ignoreUnused (word); return 0; }
        virtual bool IsJogActive() { return false; }
        virtual bool IsUIReady() { return false; }
        virtual bool IsDialogShown() { return false; }
        /** Presses the engine dialog's buttons; waits a bounded time for it. */
        virtual void PressDialogButtons (bool ok, bool cancel) { juce::ignoreUnused (ok, cancel); }
        /** Refreshes the command's state; true when it exists and is enabled. */
        virtual bool IsCommandEnabled (int32_t id) { juce::ignoreUnused (id); return false; }
        /** Runs a command of the input map through the asynchronous execution
            and waits a bounded time for its end. */
        virtual void ExecuteCommandAndWait (int32_t id) { juce::ignoreUnused (id); }
        /** Runs a command of an extension map directly on this thread. */
        virtual void RunCommand (int32_t id) { juce::ignoreUnused (id); }

        virtual void RescanMidi() {}
        virtual EventCounts GetEventCounts() { return {}; }
        /** The settings "uiCntLimit", "uiCntInput", "uiCntJog", "uiCntErrEStp" in that order. */
        virtual bool IsCounterLogged (int which) { juce::ignoreUnused (which); return false; }
        /** Appends a complete line to the log. */
        virtual void LogLine (const juce::String& text) { juce::ignoreUnused (text); }
    };

    static constexpr int32_t emergencyStopCommand = 349;
    static constexpr int32_t startCommand = 350;
    static constexpr int32_t stopCommand = 351;
    /** The MIDI devices are rescanned when the tick count exceeds this. */
    static constexpr int midiRescanTicks = 10;
    /** Longest wait of Stop for the last tick, ms. */
    static constexpr int stopWaitMs = 1000;

    StateManagerCls();
    ~StateManagerCls() override;

    void SetHost (Host* h) noexcept { host.store (h != nullptr ? h : &defaultHost); }
    void SetEvaluator (Corvantix::ExpressionUtils::Evaluator* e) noexcept { expressions.SetEvaluator (e); }

    //==============================================================================
    /** From the stopped state evaluates "#OnInit" first; then (re)starts with the period. */
    void Start (int periodMs);
    /** When running: stops, waits up to a second for the last tick, evaluates "#OnShutdown". */
    void Stop();
    bool IsRunning() const noexcept { return runningState.load(); }
    int GetPeriodMs() const noexcept { return periodMs.load(); }

    //==============================================================================
    void Register (UIState* item);
    void Unregister (UIState* item);
    /** Every item removed, then the nine lists emptied (shut-down). */
    void Clear();
    int GetItemCount() const;

    void ClearInputBindings();
    void BindInput (uint32_t mask, int32_t commandId);
    void BindExtIn1 (uint32_t mask, int32_t commandId);
    void BindExtIn2 (uint32_t mask, int32_t commandId);
    int32_t FindInputBinding (uint32_t mask) const;
    int32_t FindExtIn1Binding (uint32_t mask) const;
    int32_t FindExtIn2Binding (uint32_t mask) const;

    /** Reloads the lists from "Expr.txt" and the numbered expression files of the folder. */
    void LoadExpressions (const juce::File& profileFolder);
    ExprEventListCls& GetEventLists() noexcept { return expressions; }

    // RunEventLists
    double RunOnStart() override { return expressions.RunOnStart(); }
    double RunOnCmd() override { return expressions.RunOnCmd(); }
    double RunOnEnd() override { return expressions.RunOnEnd(); }

    /** One tick; the timer's callback, callable directly. Message thread. */
    void Tick();

    const Corvantix::Stopwatch& GetRefreshStopwatch() const noexcept { return refreshWatch; }
    const Corvantix::Stopwatch& GetExpressionStopwatch() const noexcept { return exprWatch; }

private:
    enum MapIndex { inputMap = 0, extIn1Map, extIn2Map, mapCount };

    struct InputBindings
    {
        std::unordered_map<uint32_t, int32_t> commands;
        bool active = false;
        uint32_t previous = 0;
    };

    void timerCallback() override { Tick(); }

    void followExecutedRecord (Host& h);
    void dispatchInputs (Host& h);
    void dispatchWord (Host& h, MapIndex map, uint32_t word);
    void dispatchBinding (Host& h, MapIndex map, int32_t id);
    void refreshItems();
    void rescanMidi (Host& h);
    void logCounters (Host& h);
    void bind (MapIndex map, uint32_t mask, int32_t commandId);
    int32_t find (MapIndex map, uint32_t mask) const;
    static juce::File numberedExpressionFile (const juce::File& folder, int n);
    static bool hasMessageLoop();

    Host defaultHost;
    std::atomic<Host*> host { &defaultHost };

    Corvantix::Stopwatch refreshWatch;
    Corvantix::Stopwatch exprWatch;

    mutable juce::ReadWriteLock itemLock;
    juce::Array<UIState*> items;

    mutable std::mutex bindingsLock;
    InputBindings bindings[mapCount];

    juce::WaitableEvent tickEnded { true };
    std::atomic<bool> runningState { false };
    std::atomic<int> periodMs { 0 };

    ExprEventListCls expressions;

    // Tick state, message thread only.
    int32_t pendingSlot = -1;
    int32_t shownSlot = -1;
    int midiTicks = 0;
    EventCounts lastCounts;
};
