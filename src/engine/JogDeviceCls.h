#pragma once

#include "expression/ScriptJogSink.h"
#include "engine/JogInputEntry.h"
#include "engine/JogOperatorInput.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class MotionControlBlock;
class MotionEngineCls;
class MotionMachineCls;
struct SettingsStruct;

/** The one meeting point of everything that can jog the machine: the
    keyboard and the on-screen jog buttons (through JogOperatorInput), the
    controller's jog input pins and handwheel input, the handwheel pendant
    reported through the machine state, the expression function "jog"
    (ScriptJogSink) and the C API's Jog, Jog9 and JogStop.

    It holds the current jog request (nine direction factors, speed, rounding
    step, step or continuous, and which source made it), starts jogs through
    the motion engine (StartJog for a continuous jog, StartStepMove for one
    step) and answers the planner's polls while a continuous jog runs. The
    engine polls the device sources (pins, handwheels, script, API) between
    runs with PollInputs and keeps a running jog fed with UpdateJog.

    Priority, when several sources ask at once: the jog input pins, then a
    new script request, then a new API request, then the pendant, then the
    controller's handwheel; a continuous jog from the keyboard or the buttons
    is refused while a device source drives the jog, and no step starts while
    one is pending or while any jog runs.

    Every continuous jog ends: on release or loss of focus (operator
    sources), when its source goes quiet or away (device sources), and in
    any case once nothing kept it alive for the jog time-out, which never
    counts as less than minTimeoutMs even when the setting says 0.

    Locks: lock guards the request and the input table; it is taken before
    the engine's own locks (the starts are called with it held) and never
    while one of them is held. The values the planner polls every sample are
    atomics, so GetDirection, GetSpeed and GetRoundStep take no lock. */
class JogDeviceCls : public Corvantix::ExpressionUtils::ScriptJogSink,
                     public JogOperatorInput
{
public:
    /** Who made the current request. 1 to 5 are polled by the device itself. */
    enum Source : int32_t
    {
        sourceNone = 0,
        sourceInputs = 1,       ///< the controller's jog input pins
        sourceHandwheel = 2,    ///< the controller's handwheel input
        sourcePendant = 3,      ///< the handwheel pendant
        sourceScript = 4,       ///< the expression function "jog"
        sourceApi = 5,          ///< the C API
        sourceKeyboard = 6,
        sourceButtons = 7
    };

    static constexpr int axisCount = 9;
    /** A direction component below this counts as zero. */
    static constexpr double zeroTolerance = 1e-13;
    /** The planner's tolerance for a direction it is handed. */
    static constexpr double plannerTolerance = 1e-11;
    /** Slowest jog speed a start stores (units/s). */
    static constexpr double minSpeed = 0.01;
    /** The jog time-out never counts as shorter (ms), whatever the setting. */
    static constexpr int minTimeoutMs = 1000;
    /** A step from the pins or a handwheel ends this long after its last touch (s). */
    static constexpr double stepReleaseSeconds = 0.3;
    /** Slowest continuous handwheel factor (a slow turn still moves). */
    static constexpr double minWheelFactor = 0.025;

    using ClockFn = std::function<double()>;
    using ReadyFn = std::function<bool()>;

    /** The settings the device works with, taken when the settings are
        applied. The current jog speed, step and rounding are not among them:
        the operator changes them at any time, and the device reads them from
        the engine's control block. */
    struct JogSettings
    {
        double keyboardSpeed = 12.0;        ///< jogSpeedKbd, units/s
        int32_t timeoutMs = 5000;           ///< jogTimeout
        double potCenterR0 = 0.0;           ///< jogPotCenterR0
        double potCenterR1 = 0.0;           ///< jogPotCenterR1
        bool wheelEnabled = false;          ///< ioMPGEnabled
        int32_t wheelAxisDir[9] = {};       ///< ioMPGAxisDir
        int32_t wheelModeStep[5] = {};      ///< ioMPGModeStep
        double wheelModeSpeed[5] = {};      ///< ioMPGModeSpeed, units/s
        double wheelModeRound[5] = {};      ///< ioMPGModeRound, units

        static JogSettings FromRecord (const SettingsStruct& record) noexcept;
    };

    /** settings: the record the device takes its settings from now (the
        global record when null). machine and engine must outlive the device. */
    JogDeviceCls (MotionMachineCls& machine, MotionEngineCls& engine, const SettingsStruct* settings = nullptr);
    virtual ~JogDeviceCls();

    JogDeviceCls (const JogDeviceCls&) = delete;
    JogDeviceCls& operator= (const JogDeviceCls&) = delete;

    /** New settings, where the application applies them (any thread; record
        must not change during the call). */
    void ApplySettings (const SettingsStruct& record);

    /** The seconds clock (tests); set before use. */
    void SetClock (ClockFn clock);
    /** Whether the user interface takes device jogs now (the global object's
        IsUIReady); without one the device sources are always polled. */
    void SetUiReadyQuery (ReadyFn query);

    /** One of the application's start-up tasks; nothing to do. */
    void StartUp() {}

    //==============================================================================
    // Jog input table (rebuilt with the shortcuts)

    void ClearInputEntries();
    void AddInputEntry (int commandId, int binding);
    std::vector<JogInputEntry> GetInputEntries() const;

    //==============================================================================
    // Requests

    bool IsJogActive() const;
    bool IsJogActive (bool& step) const;
    /** The keyboard's and the jog buttons' start: the jog panel's current
        speed, and its step or rounding. */
    int StartJog (const double vector[9], bool step, int source);
    /** A continuous jog; refused (0) while a device source drives the jog. */
    int StartContinuous (const double vector[9], int source, double speed, double roundStep);
    /** One step of stepSize; refused (0), leaving the request as it is,
        while a step is pending or the engine runs a jog. The step lands on
        the grid of the jog panel's rounding (see
        MotionEngineCls::StartStepMove). */
    int StartStep (const double vector[9], int source, double speed, double stepSize);
    /** Clears every request; clearStep also ends a pending step. Nothing
        while the firmware is wrong or a controller abort code is pending. */
    void Stop (bool clearStep);
    void SetScriptJog (int step, const double vector[9], double speed, double value) override;
    /** From the engine's control block. */
    void GetCurrentJog (double& speed, double& step, double& round) const override;
    void SetApiJog (int step, const double vector[9]);
    bool IsDeviceSource() const;
    int32_t GetSource() const noexcept { return source.load(); }

    //==============================================================================
    // The C API's jog functions; each answers 1.

    int Jog (int mode, double x, double y, double z);
    int JogStop();

    //==============================================================================
    // JogOperatorInput

    int OperatorJogPressed (const double direction[9], bool step, int source) override;
    void OperatorJogHeld (int source) override;
    void OperatorJogReleased (int source) override;
    void OperatorFocusLost() override;
    void OperatorSourceGone (int source) override;
    int GetKeepAliveIntervalMs() const override { return GetTimeoutMs() / 4; }

    /** The jog time-out in force (ms): the setting, at least minTimeoutMs. */
    int GetTimeoutMs() const;

    //==============================================================================
    // The engine's side

    /** For the planner, every sample: the direction of each axis; an axis
        stopped at a limit (limitHit) stays at 0 until its direction is
        released, which clears its mark. */
    void GetDirection (double out[9], uint8_t limitHit[9]) const;
    double GetSpeed() const noexcept { return speed.load(); }
    double GetRoundStep() const noexcept { return roundStep.load(); }
    /** The engine's loop while it feeds no jog: settles the running request
        and starts what the device sources ask for; non-zero when a jog was
        handed to the engine. */
    int PollInputs();
    /** The engine, after every planner step of a jog: the time-out, and the
        device sources' fresh values. */
    void UpdateJog();
    /** The engine ended the jog (stop, emergency stop, failure): the request
        is dropped, and its source is not heard again until it has gone quiet
        (key or button released, focus lost, pins released, wheel at rest, a
        poll without a new script or API request). */
    void Interrupted();
    /** True while the idle engine must keep polling: a request or a silenced
        source is settled only by looking (pins, wheels, releases, time-outs).
        A device at rest is woken by whatever asks it for a jog. */
    bool NeedsPolling() const noexcept
    {
        return source.load() != sourceNone || silenced.load() != sourceNone || stepMode.load();
    }
    /** The source an interruption silenced, sourceNone when none. */
    int32_t GetSilencedSource() const noexcept { return silenced.load(); }

private:
    struct Wheel
    {
        bool valid = false;
        int axis = -1;
        int preset = 0;   ///< 1-5
        double velocity = 0.0;
    };

    double now() const;
    static bool isNonZero (const double v[9]) noexcept;
    void storeVector (const double v[9]) noexcept;
    void zeroVector() noexcept;
    /** Stop's work, lock held. */
    void clearLocked (bool clearStep);
    bool startsAllowed() const;
    /** The engine runs a jog or is starting one (a step move counts too). */
    bool engineJogs() const;

    double potSpeed() const;
    uint32_t activeMask() const;
    /** Sums the entries the mask touches; stepOnly: only steps, noSteps: only continuous ones. */
    bool sumEntries (uint32_t mask, double out[9], bool skipSteps) const;
    Wheel controllerWheel() const;
    Wheel pendantWheel() const;
    /** Step or continuous jog from a handwheel; 1 when handed on. */
    int wheelJog (const Wheel& w, int src);
    bool wheelDirection (const Wheel& w, double out[9]) const;
    void settleRequest (uint32_t pins);
    /** Lifts the silence of a device source that has gone quiet. */
    void liftSilence (uint32_t pins, bool newScript, bool newApi);
    /** Lifts the silence of src (an operator source let go). */
    void releaseSilence (int src) noexcept;
    static void keepBeyondHalf (const double in[9], double out[9]) noexcept;

    /** A copy of the settings in force (any thread). */
    JogSettings current() const;
    const MotionControlBlock& live() const noexcept;

    MotionMachineCls& machine;
    MotionEngineCls& engine;
    mutable std::mutex settingsLock;
    JogSettings settings;               ///< under settingsLock
    ClockFn clock;
    ReadyFn uiReady;

    mutable juce::CriticalSection lock;

    // The request; written under lock, read by the planner without it.
    std::atomic<int32_t> source { sourceNone };
    std::atomic<double> jogVector[axisCount];
    std::atomic<bool> stepMode { false };
    std::atomic<double> speed { 0.0 };
    std::atomic<double> roundStep { 0.0 };
    std::atomic<double> lastTouch { 0.0 };
    /** The operator key or button behind the request is down. */
    std::atomic<bool> operatorHeld { false };
    /** See Interrupted. */
    std::atomic<int32_t> silenced { sourceNone };

    // Script and API requests, under lock.
    double scriptVector[axisCount] = {};
    uint8_t scriptStep = 0;
    uint8_t scriptNew = 0;
    double scriptSpeed = 12.0;
    double scriptValue = 0.0;
    double apiVector[axisCount] = {};
    uint8_t apiStep = 0;
    uint8_t apiNew = 0;

    std::vector<std::unique_ptr<JogInputEntry>> entries;
};
