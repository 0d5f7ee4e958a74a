#pragma once

#include "core/Poly.h"
#include "expression/Callback.h"
#include "interpreter/exec/DlgDataCls.h"
#include "interpreter/exec/InterpreterCmdCls.h"
#include "interpreter/run/LineParseCls.h"
#include "motion/InterpolatorHost.h"
#include "motion/Interpolator_v1.h"
#include "motion/MotionCmdRing.h"
#include "motion/MotionControlBlock.h"
#include "engine/MotionEngineDialogs.h"
#include "engine/MotionEngineHost.h"
#include "engine/RunContext.h"
#include "settings/SettingsStruct.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class KinematicsRunCheck;
class MotionMachineCls;

namespace Interpreter
{
class InterpreterCls;
class ProgramCls;
}

/** The motion engine: the one object that owns the "MotionEngine" thread.

    On its thread it watches the controller connection, drives the runner of
    the program or code being run, moves the records the runner produces into
    the command ring, steps the embedded trajectory planner and executes every
    record and sample the planner hands back by forwarding it to the current
    controller through the machine state. Other threads start runs (the loaded
    program, G-code texts, jogs, immediate records), change the control
    request word (pause, resume, stop, immediate stop) and read the state;
    nested runs made while a program waits at a stop live on a stack of run
    contexts and return to the paused program when they end.

    Every run reports its end exactly once through its completion callback,
    however it ends (program end, stop, error, dialog cancel, emergency stop,
    disconnection, shut-down). An emergency stop is noticed within one pass of
    the loop whatever the engine waits for: a dialog, ring space, an input, a
    dwell or free controller slots.

    Locks: startLock serialises starts and readiness queries, contextLock the
    context stack, immediateLock the immediate records (never held while they
    execute), the control block's lock the request word, dialogLock the
    dialogs' bookkeeping, logMutex the comment log file. None is held while
    another thread is waited for. The engine talks to the operator only
    through MotionEngineDialogs and to the application only through
    MotionEngineHost, so it needs no window and no global object. */
class MotionEngineCls : private juce::Thread,
                        public Interpreter::InterpreterCmdCls,
                        public Corvantix::ExpressionUtils::Callback,
                        public InterpolatorHost,
                        private MotionEngineDialogs::Listener
{
public:
    using CompletionCallback = std::function<void()>;
    using StartParams = Interpreter::LineParseCls::StartParams;

    /** At most this many nested runs. */
    static constexpr int maxContexts = 4;
    /** The thread's stop waits (ms). */
    static constexpr int stopWaitMs = 15000;
    /** Longest wait for one free controller slot before the run is aborted (ms). */
    static constexpr int controllerSlotTimeoutMs = 30000;
    /** How long the end of a run waits for the controller's buffer to drain (ms). */
    static constexpr int drainWaitMs = 1000;
    /** Longest sleep of an idle pass while something must be polled (ms): a
        controller whose state is read only when asked, or a jog source the
        idle pass watches. Starts, requests, immediate records, jog requests
        and dialogs wake the thread at once. */
    static constexpr int idlePollMs = 10;
    /** When nothing needs polling, an idle pass sleeps without a time limit:
        every change the engine must answer wakes it (starts, requests on the
        control block, immediate records, dialogs closing, a new controller,
        a controller that comes to rest or changes by itself, the stop of the
        thread). */

    /** settings: the record the engine takes its settings from when its
        thread starts (the global record when null); it is read only by
        StartEngine, on the caller's thread. */
    MotionEngineCls (MotionMachineCls& machine, Interpreter::ProgramCls& program, SettingsStruct* settings = nullptr);
    ~MotionEngineCls() override;

    MotionEngineCls (const MotionEngineCls&) = delete;
    MotionEngineCls& operator= (const MotionEngineCls&) = delete;

    /** The application's services and dialogs; null restores the defaults
        (no dialogs: alerts are only logged and count as confirmed). Set
        before StartEngine or while idle; both must outlive the engine. */
    void SetHost (MotionEngineHost* newHost) noexcept { host.store (newHost != nullptr ? newHost : &defaultHost); }
    void SetDialogs (MotionEngineDialogs* newDialogs);
    /** The machine's kinematics: the planner's reach checks and the
        conversion of every position the engine sends to motor steps (with
        the snapshot the run was planned with). Null: the direct mapping.
        Set before StartEngine or while idle; must outlive the engine. */
    void SetKinematics (KinematicsRunCheck* check);

    //==============================================================================
    // Life cycle

    /** Start-up: takes the settings from the record the engine was made with
        (the record the thread works from and the live values of the control
        block), makes the ring from the setting motionEngineBuffer, empties
        the context stack and starts the thread. */
    void StartEngine();
    /** Shut-down: asks the thread to stop and waits up to 15 s (logging a
        time-out), ends a run still in progress with its callback, and empties
        the ring. */
    void StopEngine();
    bool IsEngineRunning() const { return isThreadRunning(); }

    //==============================================================================
    // Queries, any thread

    int32_t GetState() const noexcept { return control.GetState(); }
    bool IsIdle() const noexcept { return control.IsIdle(); }
    int32_t GetControlRequest() const noexcept { return control.GetControlRequest(); }
    int32_t GetCtrlAbortCodeValue() const noexcept { return control.GetCtrlAbortCode(); }
    bool IsDialogShown() const noexcept { return control.IsDialogShown(); }
    int32_t GetContextDepth() const noexcept { return control.GetContextDepth(); }
    /** The planner's state. */
    MotionInterp::StateEnum GetInterpState() const noexcept { return planner.GetState(); }
    MotionCmdRing& GetRing() noexcept { return ring; }
    MotionControlBlock& GetControlBlock() noexcept { return control; }
    /** The last program line reported as executing, -1 none. */
    int32_t GetLastLine() const noexcept { return lastLine.load(); }
    /** The comment commands' point list (engine thread while a run is active). */
    Corvantix::Poly& GetPointList() noexcept { return points; }

    bool IsReadyAndIdle();
    /** Runs change under the start lock when no run, command and jog exists,
        so that none can start while it runs; false, without running it,
        otherwise. For changes a run must never see half-way, such as the
        machine's kinematics. */
    bool ChangeWhileIdle (const std::function<void()>& change);
    bool IsReadyForCommand();

    //==============================================================================
    // Settings

    /** New settings, at the points where the application applies them (any
        thread; record must not change during the call). The live values of
        the control block are taken from record at once; the rest is copied
        and becomes the record the engine thread and its planner work from
        when the next run starts. A run in progress, and the runs nested in a
        program paused by it, keep the record they started with, so that a
        run is planned and executed with one set of settings. An engine whose
        thread does not run takes the record at once. */
    void ApplySettings (const SettingsStruct& record);

    // The control request word of the control block, any thread.
    bool RequestPause() { return wakeAfter (control.RequestPause()); }
    bool RequestResume() { return wakeAfter (control.RequestResume()); }
    bool RequestStop() { return wakeAfter (control.RequestStop()); }
    bool RequestImmediateStop() { return wakeAfter (control.RequestImmediateStop()); }
    bool ClearImmediateStop() { return control.ClearImmediateStop(); }
    void SetCtrlAbortCode (int32_t code) { control.SetCtrlAbortCode (code); }
    bool TryLockControl() noexcept { return control.TryLockControl(); }
    void UnlockControl() noexcept { control.UnlockControl(); }

    /** Back to a clean engine: log file closed, dialogs closed, waits and
        holds cleared, start values emptied, contexts deleted, immediate
        records deleted, the error record cleared (unless clearErrors is false). */
    void ResetEngine (bool clearErrors = true);

    //==============================================================================
    // Starting runs and queuing commands

    /** The interpreter's record sink (engine thread): 1 taken (a copy is in the
        ring) or dropped (null or type 0), 0 while three or fewer slots are free. */
    int AddCmd (MotionCmd::Data* record) override;

    /** Starts the loaded program: lines firstLine..lastLine with loops below 2,
        the whole program loops times otherwise. False, with an alert and the
        callback called, when it cannot start; false without a word while the
        controller's buffer is not empty. */
    bool StartProgram (CompletionCallback callback, int firstLine, int lastLine, int loops);
    /** Pushes a code-run context with its own runner and an empty line list;
        the runner, or null (alert and callback) when the engine cannot take it. */
    Interpreter::InterpreterCls* PrepareCode (CompletionCallback callback);
    /** Runs a G-code text (lines split at line breaks). */
    bool StartCode (CompletionCallback callback, const juce::String& text, bool subroutineMode,
                    const StartParams* params);
    /** Hands the start values to the prepared runner and requests its start. */
    bool SetParams (bool subroutineMode, const StartParams* params);
    /** A continuous jog (the jog device steers it). */
    bool StartJog();
    /** One incremental move along direction (nine values) at speed, stepSize
        long. With a rounding step (0 < roundStep <= stepSize) every moved
        axis ends on a multiple of it (StepTarget). */
    bool StartStepMove (const double direction[9], double speed, double stepSize, double roundStep = 0.0);
    /** Where a step of one axis ends: present + direction × stepSize, moved
        to the nearest multiple of roundStep when 0 < roundStep <= stepSize.
        A coarser grid is not applied: it would swallow or multiply every
        step (a handwheel's 0.01 clicks on a 1 mm grid). */
    static double StepTarget (double present, double direction, double stepSize, double roundStep) noexcept;
    /** Queues a record to be executed between planner steps; on true the
        engine owns it, on false the caller deletes it. */
    bool AddImmediateCmd (MotionCmd::Data* record) override;
    /** Removes the top context when it belongs to runner (any when null). */
    bool PopContext (Interpreter::InterpreterCls* runner);

    //==============================================================================
    // Executing records (engine thread)

    /** The planner's callback for passed records and samples; slot -1 and no
        position for immediate records. 1 to go on, 0 to abort the run. */
    int ExecuteRecord (int slot, MotionCmd::Data* record, const double* position, int kind) override;
    /** A finished position sample of the record being run. */
    int ExecuteSample (int slot, MotionCmd::Data* record, const double* position) override;
    /** The dwell and input wait of the loop; true while waiting. */
    bool WaitStep();

    // Expression callback of the "expr," comment command.
    void OnResult (const std::string& statement, const std::string& resultText, double value) override;
    void OnError (const std::string& statement, const std::string& message) override;

    //==============================================================================
    // Operator dialogs

    /** Shows the alert, or updates the open one (a repeated message counts up). Any thread. */
    void ShowDialogAlert (MotionEngineDialogs::Icon icon, const juce::String& title, const juce::String& message);
    /** Shows the current runner's custom dialog (engine thread). */
    void ShowDialogWnd();
    /** Presses OK or Cancel on the open dialog; signals event afterwards. Any thread. */
    void SendDialogButtonsASync (bool ok, bool cancel, juce::WaitableEvent* event);
    /** The file of that name in the profile folder. */
    juce::File ProfileFile (const juce::String& name);

    /** The steps of a value on an axis: nearest 32-bit integer, ties to even. */
    static int32_t ToSteps (double value, double stepsPerUnit) noexcept;

    //==============================================================================
    // InterpolatorHost
    int GetControlRequest() override { return control.GetControlRequest(); }
    bool AcknowledgePause() override { return control.AcknowledgePause(); }
    bool AcknowledgeStop() override { return control.AcknowledgeStop(); }
    bool AcknowledgeImmediateStop() override { return control.AcknowledgeImmediateStop(); }
    bool AcceptResume() override { return control.AcceptResume(); }
    int GetCtrlAbortCode() override { return control.GetCtrlAbortCode(); }
    bool IsOverrideSpeedEnabled() override;
    double GetCtrlSpindleIdxRpm() override;
    double GetSpindleEnc() override;
    double GetSpindle() override;
    void GetRunPathMode (bool& exactStop, double& tolerance) override;
    /** The control block's overrides and optional pause. */
    bool GetLiveValues (LiveValues& values) override;
    void PollJog (double& speed, double& roundStep, double direction[9], uint8_t limitHit[9]) override;

private:
    void run() override;
    /** Wakes an idle pass; answers accepted, for the request forwarders. */
    bool wakeAfter (bool accepted) { wake.signal(); return accepted; }
    /** How long an idle pass (or a wait for the operator) may sleep (ms). */
    int restWaitMs();
    /** Work the idle pass has to do at once (flags the engine set itself). */
    bool idleWorkPending() const noexcept;

    // The loop (MotionEngineCls.cpp)
    void runPass();
    bool watchConnection();
    void passJogStart();
    void passRunStart();
    void passJogging();
    void passRunning();
    void idlePart();
    void stepPlanner();
    /** The hold for an empty controller buffer; true while it holds. */
    bool handleHold();
    void produceNextRecord();
    /** The stretch being run lets the program be read on behind it. */
    bool stretchLetsReadAhead();
    bool readAheadWhileFull();
    /** Most records read ahead while the controller's buffer is full. */
    int readAheadLimit() const noexcept;
    bool deliverReadAheadResult();
    /** A stretch that runs on is nearly used up in the controller. */
    bool controllerRunningDry();
    /** Frees the oldest records the planner ran long ago, once the ring is nearly full. */
    void makeRoomInRing();
    void endOfRange();
    /** A dialog waits: true when the pass must end here. */
    bool waitForDialog();
    void setEngineState (int32_t s);
    void goBackToIdle();
    void clearContexts();
    void pushBegin (int32_t beginFlag);
    void refreshModalPosition (bool& changed);
    /** Starting thread: the state becomes startState with the requests made
        before it dropped (see MotionControlBlock::EnterStart), and the
        thread is woken. */
    void enterStart (int32_t startState);
    void settleRequests();
    void clearAbortCode();
    bool isTopLevel() const noexcept { return control.GetContextDepth() == 0; }
    bool readyForCode();
    void finishCallback();
    /** Pushes a context for a nested run whose end is reported to callback. */
    void pushContext (std::unique_ptr<RunContext> context, CompletionCallback callback,
                      Interpreter::InterpreterCls* runner);
    void startRefreshTimer();
    /** A run's start (engine thread): the settings last applied become the
        run's record, unless the run is made while a program is paused. */
    void adoptSettings();
    Interpreter::InterpreterCls* mainRunner();
    /** Gives a code or program runner the global path, modal state and options. */
    void bindRunner (Interpreter::InterpreterCls& runner, bool programRun);
    void executeImmediateRecords();
    /** The readiness test and the "#OnJog" check of every jog. */
    bool jogAllowed();
    /** Pushes a jog context (startLock held) and asks the loop to start it. */
    void requestJogStart (std::unique_ptr<RunContext> context);
    void feedJogContext();

    // End states (MotionEngineEnd.cpp)
    bool handleEndState();
    bool handleAbortCode();
    void endOfRun();
    void passRunEnding();
    void passReturnToPause();
    void errorEnd (int32_t state, const char* message);

    // Records (MotionEngineExecute.cpp)
    bool waitForControllerSlot();
    int executeReport (int slot, MotionCmd::Data* record, const double* position, int kind, bool sample);
    /** False when the position has no motor steps (outside the kinematics' reach). */
    bool executeMove (int slot, MotionCmd::Data& r, const double* position, int kind, bool sample);
    bool executeOther (int slot, MotionCmd::Data& r, const double* position);
    /** A machine position (plus the backlash take-up, when withBacklash) as
        motor steps through the kinematics; false, steps untouched, when the
        machine cannot reach it. Logs the refusal. */
    bool positionToSteps (const double* position, bool withBacklash, int32_t steps[9]);
    /** Kinematics other than the direct mapping are in force for the run. */
    bool kinematicsActive() const;
    void executeOption (MotionCmd::Data& r);
    void showWaitProgress (double seconds);

    // Comment commands (MotionEngineComments.cpp)
    void executeComment (MotionCmd::Data& r);
    void closeLogFile();
    void appendPoint (const POSITION& p);

    // Dialogs (MotionEngineDialogsImpl.cpp)
    void AlertClosed (bool ok) override;
    void CustomDialogClosed (bool ok, const std::vector<double>& values) override;
    void dialogCancelled();
    void applyCustomResult();
    void closeDialogs();
    /** The end of a run: its custom dialog goes, an alert stays for the
        operator to read (it no longer holds anything). */
    void closeCustomDialog();
    void updateDialogShown();

    //==============================================================================
    MotionMachineCls& machine;
    Interpreter::ProgramCls& program;
    /** The record StartEngine takes the settings from; nothing else reads it. */
    const SettingsStruct& source;
    /** The record the engine thread and the planner work from. The engine
        thread writes it at a run's start (adoptSettings) and when a program
        switches the soft limits; other threads read it only under startLock
        while the engine is ready for a start (nothing writes it then), and
        before the thread runs. */
    SettingsStruct settings;
    /** The settings applied since the last run's start, or null; under settingsLock. */
    std::unique_ptr<SettingsStruct> appliedSettings;
    std::mutex settingsLock;

    MotionCmdRing ring;
    /** The trajectory planner, embedded; only the engine thread steps it. */
    Interpolator_v1 planner;
    MotionControlBlock control;

    MotionEngineHost defaultHost;
    std::atomic<MotionEngineHost*> host { &defaultHost };
    std::atomic<MotionEngineDialogs*> dialogs { nullptr };
    std::atomic<KinematicsRunCheck*> kinematics { nullptr };

    int64_t connectTime = 0;            ///< engine thread
    int64_t motionEndTime = 0;          ///< engine thread
    std::atomic<int64_t> runStartTime { 0 };
    std::atomic<int64_t> stopwatchStart { 0 };
    std::atomic<int32_t> lastLine { -1 };

    // Dialog bookkeeping, under dialogLock.
    juce::CriticalSection dialogLock;
    bool alertOpen = false;
    juce::String alertMessage;
    int alertRepeat = 0;
    bool customOpen = false;
    bool customResultReady = false;
    bool customResultOk = false;
    std::vector<double> customResultValues;
    Interpreter::DlgDataCls::Definition customShown;
    Interpreter::InterpreterCls* customRunner = nullptr;

    juce::CriticalSection startLock;
    std::atomic<bool> runEnded { false };
    std::atomic<bool> runOnEStop { false };
    std::atomic<bool> runStopScript { false };
    std::atomic<bool> runOnStop { false };
    std::atomic<int32_t> lastErrorCode { 0 };
    std::atomic<bool> endRequested { false };
    /** A start dropped requests: the engine's pickup refreshes the display. */
    std::atomic<bool> startDroppedRequests { false };

    std::mutex callbackMutex;
    CompletionCallback completionCallback;
    /** Callbacks of interrupted runs whose contexts were deleted: they are
        reported right after the current run's. */
    std::vector<CompletionCallback> orphanedCallbacks;

    // Waits, holds and resynchronisation: the engine thread's, reset by the
    // starts while it is idle, hence atomics.
    std::atomic<int32_t> waitInput { 0 };
    std::atomic<int64_t> waitStart { 0 };
    std::atomic<int64_t> delayDeadline { 0 };
    int64_t progressStamp = 0;          ///< engine thread
    std::atomic<bool> holdForController { false };
    std::atomic<bool> resyncAfterHold { false };
    std::atomic<bool> resyncPending { false };
    std::atomic<bool> restartPlanner { false };
    std::atomic<int32_t> pendingProbeKind { 0 };
    std::atomic<int32_t> handledAbortCode { 0 };
    std::atomic<bool> abortLatched { false };
    int32_t lastSlotSeen = -2;          ///< engine thread
    /** Read-ahead while the controller's buffer is full (engine thread): the
        runner's result of a step made ahead that ends its records (1 error,
        2 end of range), held until the planner has read what came before it;
        and whether the last record made ahead was other than a plain move,
        which ends the read-ahead until the planner has read it. */
    int readAheadResult = 0;
    bool readingAhead = false;
    bool readAheadBlocked = false;
    /** The stretch end last looked at by stretchLetsReadAhead, and its answer. */
    Interpolator_v1::RecordPos checkedStretchEnd { -1, -1 };
    bool stretchEndsPlain = false;
    int32_t lastMoveSteps[9] = {};      ///< engine thread: the target of the last Move sent
    /** The run being ended sent a hard-limits switch-off (engine thread). */
    bool hardLimitsOffByRun = false;
    std::atomic<bool> pausedByProgram { false };

    // Start values, under startLock.
    bool subroutineMode = false;
    StartParams startParams;

    std::mutex logMutex;
    std::unique_ptr<juce::FileOutputStream> logFile;

    /** The G-code interpreter whose records are being executed: the top
        context's, null for a jog context, the loaded program's when the
        context stack is empty. */
    std::atomic<Interpreter::InterpreterCls*> currentInterpreter { nullptr };
    juce::CriticalSection contextLock;
    std::vector<std::unique_ptr<RunContext>> contexts;

    juce::CriticalSection immediateLock;
    std::vector<std::unique_ptr<MotionCmd::Data>> immediateCmds;
    std::atomic<int> immediatePublished { 0 };

    Corvantix::Poly points;
    juce::WaitableEvent wake;
};
