#pragma once

#include "controllers/ControllerCls.h"
#include "controllers/SimCycleClock.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

struct SettingsStruct;
struct MachineStatusData;

/** The controller used when no physical controller is chosen: the controller
    list's "Simulation" entry and every connection kind other than the maker's
    own. It needs no hardware. Buffered commands go into a ring of ten slots;
    the thread "Sim" executes one of them per cycle period of real time; Update
    publishes the simulated machine into the machine status record exactly
    where a real controller publishes what its device reports.

    The simulated machine has motors with optional backlash, a spindle with
    direction outputs, a speed PWM and a speed reading that follows slowly with
    a little random jitter, mist and flood coolant, 8 digital outputs, three
    PWM outputs (1, 2 and 6) and two 32-bit extension output ports. It has no
    inputs. Its motor position and backlash take-up are kept in the settings
    record it was given (simPosition, simBacklash), written by Open, Update
    and Close only, so the machine state, which calls them under its
    controller lock, hands them on to the settings file and to the next
    simulator: they survive a reconnection and a restart.

    Threads. The motion engine queues commands and calls Update; the message
    thread asks for the I/O groups; SetEStop may come from any thread; the Sim
    thread consumes the ring. The ring's slots and indices are atomics; queuing
    is serialised by the producer lock, execution by the consumer lock (held
    for the whole of a command, a dwell included), and flushing takes both. The
    simulated state is guarded by a lock of its own that is held only for a few
    instructions at a time, so Update never waits for a dwell. The thread sleeps
    on an event while there is nothing to do, without a time limit, so an idle
    simulator costs nothing: whatever gives it work signals the event (a queued
    command, the emergency stop, the spindle stopped by an emergency stop's
    events, the stop of the thread). Coming to rest, it wakes the engine
    (through the control block), which then publishes the state it ended in. */
class ControllerSim : public ControllerCls,
                      private juce::Thread
{
public:
    static constexpr int ringSlots = 10;
    /** Free places the controller keeps back: it reports free command slots
        only above this many, so the engine fills ringSlots - 1 - reservedPlaces. */
    static constexpr int reservedPlaces = 2;
    /** The spindle reading follows the command by at most this much per pass (rpm). */
    static constexpr double spindleRampPerPass = 10.0;

    /** The simulator's identity. */
    static constexpr int32_t simDeviceType = 1;
    static constexpr int32_t simSerialNumber = 65535;

    /** Settings read and written: those given (the machine state gives the
        controller's record of its own), or the global record. */
    explicit ControllerSim (SettingsStruct* settingsToUse = nullptr);
    ~ControllerSim() override;

    //==============================================================================
    bool Open() override;
    void Close() override;
    int Update (int minIntervalMs) override;
    bool IsReady() override { return true; }
    /** Waits until the thread takes a command, when no slot is free for the
        engine; at most timeoutMs. */
    bool WaitForBufferSpace (int timeoutMs) override;
    /** Polled like a device while the thread has work (commands queued, the
        spindle following its command); at rest the simulated machine changes
        only through calls, and the thread wakes the engine when it comes to
        rest, so the engine need not look. */
    int GetIdleUpdateMs() override;

    int GetIOGroupCount() override { return 12; }
    bool GetIOGroup (int groupIndex, IOGroupInfo& info) override;
    int GetIOGroupState (int groupId, int32_t* states, int32_t* fullScale) override;

    /** The simulator's group at the index; false outside its twelve. Other
        controllers that show the same groups use it too. */
    static bool DescribeIOGroup (int groupIndex, IOGroupInfo& info);
    /** Fills a group from its table row: "|" a break, "_" a gap, "||" a wide
        break, "name*" a PWM indicator, any other word a named indicator. */
    static void BuildIOGroup (int32_t groupId, const char* caption, int32_t layout,
                              const std::vector<const char*>& entries, IOGroupInfo& info);
    /** The states of the simulator's group id from a machine status
        record, the settings and the control block (null: no request). */
    static int FillIOGroupState (int groupId, int32_t* states, int32_t* fullScale, const SettingsStruct& settings,
                                 MotionControlBlock* block, const MachineStatusData& status);
    bool ReportsSourceIndex() override { return true; }

    int Synchronize (int32_t index, int32_t line) override;
    int SetEStop (int32_t on) override;
    int Begin (int32_t index, int32_t line, int32_t startParam, const int32_t* startSteps) override;
    int Abort() override;
    int Move (int32_t index, int32_t line, const int32_t* targetSteps, float velocity,
              float acceleration, const int16_t* backlash, uint8_t flags) override;
    int Backlash (int32_t index, int32_t line, const int16_t* backlash) override;
    int SetPosition (int32_t index, int32_t line, int32_t axisMask, const int32_t* steps) override;
    int Delay (int32_t index, int32_t line, double seconds) override;
    int Spindle (int32_t index, int32_t line, int32_t direction, float speedRpm, uint8_t variant) override;
    int SpindleCmd (int32_t index, int32_t line, int32_t command, float speedRpm, uint8_t variant) override;
    int CoolantMist (int32_t index, int32_t line, int32_t on, uint8_t variant) override;
    int CoolantFlood (int32_t index, int32_t line, int32_t on, uint8_t variant) override;
    int Output (int32_t index, int32_t line, int32_t output, int32_t state, uint8_t variant) override;
    int OutputPWM (int32_t index, int32_t line, int32_t output, double frequencyHz,
                   double dutyPercent, uint8_t variant) override;
    int ExtOut (int32_t index, int32_t line, int32_t port, int32_t mode, const uint8_t* data,
                uint32_t length, int32_t replyIndex, int32_t replyLength) override;
    int ProbeTrigger() override;

    //==============================================================================
    /** The speed output for a spindle speed: frequency (Hz) and duty (percent). */
    struct PwmPair
    {
        float frequency;
        float duty;
    };
    /** The speed output for speed s and a direction, with the spindle settings
        and the override factor k (1 when the override is disabled). */
    static PwmPair ComputeSpindlePwm (const SettingsStruct& s, double speed, int32_t direction, double k) noexcept;

    /** The jitter of the measured spindle speed: |a + (r - 500) / 100| with r
        drawn from the process's generator, or |a| up to 20 rpm. */
    static double MeasureSpindle (double actual);

    /** Cycle periods that found the ring empty right after a period that
        executed a command, while the engine had room in the buffer it had not
        filled, since the last reset: how often the controller ran dry. A run
        that ends counts once. */
    int64_t GetEmptyBufferCount() const noexcept { return emptyMoments.load(); }
    /** When each of those empty moments was found, in the milliseconds of
        juce::Time::getMillisecondCounterHiRes (the first maxRecordedMoments
        since the last reset): a benchmark lays them beside what else happened
        then, such as the whole machine being held up. */
    std::vector<double> GetEmptyBufferTimes() const;
    static constexpr size_t maxRecordedMoments = 4096;
    /** Cycle periods owed because the thread itself woke late, beyond the
        commands the buffer may hold (the engine had filled all it may): the
        catch-up runs past the end of the queue through no fault of the
        engine's. Also the periods found empty within the time such a
        catch-up ran ahead of real time (commands a controller keeping time
        would still have been running, with the engine refilling behind).
        Counted apart from the empty moments. */
    int64_t GetLateCycleCount() const noexcept { return lateCycles.load(); }
    int64_t GetExecutedCount() const noexcept { return executed.load(); }
    void ResetCounters();

    /** The simulated motor position of an axis in steps (tests and tools). */
    double GetMotorSteps (int axis) const;
    /** The backlash take-up of an axis in steps. */
    double GetTakeUp (int axis) const;
    /** Commands waiting in the ring. */
    int GetQueuedCount() const noexcept;

private:
    /** One queued command; kinds as below. */
    struct SimCommand
    {
        enum Kind : int32_t
        {
            kindSynchronize = 1,
            kindMove = 2,
            kindBacklash = 3,
            kindSetPosition = 4,
            kindDelay = 5,
            kindSpindle = 6,
            kindSpindleCmd = 7,
            kindFlood = 8,
            kindMist = 9,
            kindOutput = 10,
            kindOutputPWM = 11,
            kindExtOut = 12
        };

        int32_t kind = 0;
        int32_t index = -1;
        int32_t line = -1;
        int32_t target[9] = {};         ///< steps (move), or the set-position steps
        int16_t backlash[9] = {};
        float velocity = 0.0f, acceleration = 0.0f;
        int32_t mask = 0;               ///< set-position axis mask
        double seconds = 0.0;
        int32_t number = 0;             ///< direction, sub-command, output or port
        int32_t value = 0;              ///< output state, bit number
        int32_t value2 = 0;             ///< extension word
        double speed = 0.0;
        double frequency = 0.0, duty = 0.0;     ///< Hz, percent
    };

    /** The simulated machine, guarded by stateLock. Positions in steps. */
    struct SimState
    {
        double motor[9] = {}, commanded[9] = {}, takeUp[9] = {};
        double stepsPerUnit[9] = {}, backlashSize[9] = {};
        double pathSpeed = 0.0, pathAccel = 0.0;
        int32_t spindleDir = 0;
        double spindleSpeed = 0.0, spindleActual = 0.0, lastSigned = 0.0;
        int32_t savedFreq = 0, savedDuty = 0;
        bool mist = false, flood = false;
        uint32_t outputs = 0;
        int32_t pwmFreq[3] = {}, pwmDuty[3] = {};   ///< outputs 1, 2 and 6; 0.1 Hz and 0.001 %
        uint32_t ext[2] = {};
        int32_t currentIndex = -1, currentLine = -1;
        bool positionChanged = false;   ///< simPosition and simBacklash must be written
    };

    /** The settings the thread uses, copied by Open. */
    struct SimConfig
    {
        bool backlashEnabled = false;
        int32_t backlashType = 0;
        uint32_t periodMs = 1;
        int32_t spindleMode = 0, pinCW = 0, pinCCW = 0, pinSpeed = 0, mistPin = 0, floodPin = 0;
    };

    void run() override;
    void stopSimThread (int timeoutMs);
    /** Runs n cycle periods: one queued command each, while there are any. */
    void processCycles (int64_t n);
    /** Waits until the next period is due for a command to be queued; false
        when none came. */
    bool refilledInTime();
    bool ringIdle() const noexcept;
    /** Sim thread: within the time a late pass's catch-up ran ahead. */
    bool inCatchUpGrace() const noexcept;
    /** Sim thread: counts an empty moment and notes its time. */
    void countEmptyMoment();
    /** Lets an idle engine publish a change the simulator made by itself. */
    void wakeEngine() noexcept;
    void rampSpindle();

    int queue (const SimCommand& command);
    void flushRing();
    void publishBuffer (int freeCount) noexcept;
    int freePlaces() const noexcept;

    void execute (const SimCommand& c);
    void executeMove (SimState& s, const SimCommand& c);
    void executeBacklash (SimState& s, const SimCommand& c);
    void executeSetPosition (SimState& s, const SimCommand& c);
    void executeDelay (const SimCommand& c);
    void executeSpindleCmd (SimState& s, const SimCommand& c);
    void executeOutputPWM (SimState& s, int32_t output, double frequencyHz, double dutyPercent);
    void executeExtOut (SimState& s, const SimCommand& c);
    /** Applies a command that takes effect at once (the immediate variants). */
    void applyNow (const SimCommand& c);
    /** Queues the command, or applies it at once when immediate is set (answer 1). */
    int queueOrApply (const SimCommand& c, uint8_t immediate);
    static SimCommand makeCommand (int32_t kind, int32_t index, int32_t line, int32_t number);

    // Spindle outputs, with stateLock held.
    void applySpindleDirection (SimState& s);
    void applySpindleSpeedOutput (SimState& s, int32_t freq10, int32_t duty1000);
    /** Sets direction and speed outputs for the state's direction and speed (frequency in Hz, duty 0..1),
        and remembers them for a restart. */
    void applySpindleRun (SimState& s, double frequency, double duty);
    void setOutputBit (SimState& s, int32_t pin, bool on);
    void applyEStopEvents();
    void writePositionSettings (const SimState& s);

    SettingsStruct& settings;
    SimConfig config;

    std::atomic<bool> estop { false };
    std::atomic<SimCommand*> ring[ringSlots] {};
    std::atomic<int32_t> writeIndex { 0 };
    std::atomic<int32_t> readIndex { 0 };
    std::mutex producerLock;
    std::mutex consumerLock;

    mutable std::mutex stateLock;
    SimState state;

    juce::WaitableEvent wake;
    /** Signalled whenever the thread takes a command from the ring. */
    juce::WaitableEvent spaceFreed;
    SimCycleClock cycleClock;
    bool lastCycleExecuted = false;     ///< Sim thread only
    bool busy = false;                  ///< Sim thread only: the last pass had work
    uint64_t catchUpGraceEndMs = 0;     ///< Sim thread only
    std::atomic<int64_t> emptyMoments { 0 };
    mutable std::mutex emptyTimesLock;
    std::vector<double> emptyTimes;     ///< under emptyTimesLock
    std::atomic<int64_t> lateCycles { 0 };
    std::atomic<int64_t> executed { 0 };
};
