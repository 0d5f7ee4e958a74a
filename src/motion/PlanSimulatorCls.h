#pragma once

#include "settings/SettingsStruct.h"
#include "motion/Interpolator_v1.h"
#include "motion/InterpolatorHost.h"
#include "motion/MotionCmdRing.h"
#include "motion/MotionControlBlock.h"

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

/** One position sample of an offline planner run: sample number, its time (the
    end of the sample, seconds from the start of the run), the nine axis
    positions and the planner's per-axis velocities (units/s), and the ring slot
    and program line of the record it belongs to. */
struct PlanSample
{
    int64_t index;
    double time;
    double position[9];
    double velocity[9];
    int32_t slot;
    int32_t line;
};

/** Runs motion records through the trajectory planner the way the motion engine
    would, but without a thread, a clock or a controller: records go into a
    command ring of its own while it has more than three free slots, the planner is stepped,
    every sample and passed record goes to a listener, and records are released
    behind the one being executed. It stands in for the engine's control block
    (pause, resume and stop requests and the abort code, with the engine's
    transition rules), its immediate commands (a spindle stop or reversal changes
    the simulated spindle speed), the spindle as the simulator controller runs it
    (the program's spindle records set its speed and direction as the run passes
    them, so that moves that follow the spindle can run), the machine-state readings (override enable,
    spindle speed) and the jog device, all as plain values that a test or a tool
    sets. Used by the tests, the benchmarks and the simulator's planning mode.

    A program pause (a Pause record that stops) is resumed at once unless the
    listener is asked to decide; operator pauses are left to the listener. */
class PlanSimulatorCls : public InterpolatorHost
{
public:
    /** Receives what the run produces; every function has an empty default. */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        /** A record has been put into the ring (before any planning changed it). */
        virtual void PlanRecordPushed (PlanSimulatorCls&, const MotionCmd::Data&) {}
        virtual void PlanSampleDone (PlanSimulatorCls&, const PlanSample&) {}
        /** A record the planner passed, with the present position; kind 1 reports a
            changed set of backlash directions. */
        virtual void PlanRecordPassed (PlanSimulatorCls&, int /*slot*/, const MotionCmd::Data&, const double* /*position*/, int /*kind*/) {}
        /** Called before every planner step. */
        virtual void PlanStep (PlanSimulatorCls&) {}
    };

    /** Fills the next record and answers true, or answers false at the end. */
    using RecordSource = std::function<bool (MotionCmd::Data& record)>;

    struct Result
    {
        MotionInterp::StateEnum state;
        int64_t samples;
        int64_t records;
        int64_t steps;
        int64_t endSpeedCorrections;
    };

    /** settings are copied; ringCapacity slots are made at once (at least 32). */
    explicit PlanSimulatorCls (const SettingsStruct& settings, int ringCapacity = 2048);
    ~PlanSimulatorCls() override;

    /** The settings the planner reads (overrides may be changed during a run). */
    SettingsStruct& GetSettings() noexcept { return *settings; }
    Interpolator_v1& GetPlanner() noexcept { return planner; }
    MotionCmdRing& GetRing() noexcept { return ring; }
    MotionControlBlock& GetControl() noexcept { return control; }

    /** Empties the ring and returns the planner, the control words and the counts
        to their state before a run, so that the object can run again. */
    void Reset() noexcept;

    /** Runs until the planner ends the run (End record, error, stop) or the source
        is exhausted and nothing moves any more, or after maxSteps planner steps. */
    Result Run (const RecordSource& source, Listener* listener, int64_t maxSteps = 200000000);
    Result Run (const std::vector<MotionCmd::Data>& records, Listener* listener, int64_t maxSteps = 200000000);

    //==============================================================================
    // The control block's requests (the engine's commands and controllers).
    bool RequestPause() { return control.RequestPause(); }
    bool RequestResume() { return control.RequestResume(); }
    bool RequestStop() { return control.RequestStop(); }
    bool RequestImmediateStop() { return control.RequestImmediateStop(); }
    void SetCtrlAbortCode (int code) { control.SetCtrlAbortCode (code); }

    // Machine readings and the jog device.
    void SetOverrideEnabled (bool enabled) noexcept { overrideEnabled = enabled; }
    /** Sets the simulated spindle's signed speed (the program's spindle records
        change it as the run passes them). */
    void SetSpindleRpm (double rpm) noexcept { spindleRpm = rpm; spindleSpeed = std::fabs (rpm); if (rpm != 0.0) lastSpindleRpm = rpm; }
    double GetSpindleRpm() const noexcept { return spindleRpm; }
    void SetRunPathMode (bool exactStop, double tolerance) noexcept { runExactStop = exactStop; runTolerance = tolerance; }
    void SetJog (double speed, double roundStep, const double* direction) noexcept;
    const uint8_t* GetJogLimitHit() const noexcept { return jogLimitHitSeen; }

    /** Program pauses resume at once (default); false leaves them to the listener. */
    bool autoResumeProgramPause = true;
    /** The spindle commands the planner queued (command numbers, in order). */
    std::vector<int> spindleCommands;
    int64_t SampleCount() const noexcept { return sampleCount; }

    //==============================================================================
    // InterpolatorHost.
    int ExecuteRecord (int slot, MotionCmd::Data* record, const double* position, int kind) override;
    int ExecuteSample (int slot, MotionCmd::Data* record, const double* position) override;
    int GetControlRequest() override { return control.GetControlRequest(); }
    bool AcknowledgePause() override { return control.AcknowledgePause(); }
    bool AcknowledgeStop() override { return control.AcknowledgeStop(); }
    bool AcknowledgeImmediateStop() override { return control.AcknowledgeImmediateStop(); }
    bool AcceptResume() override { return control.AcceptResume(); }
    int GetCtrlAbortCode() override { return control.GetCtrlAbortCode(); }
    bool AddImmediateCmd (MotionCmd::Data* record) override;
    bool IsOverrideSpeedEnabled() override { return overrideEnabled; }
    double GetCtrlSpindleIdxRpm() override { return spindleRpm; }
    double GetSpindleEnc() override { return spindleRpm; }
    double GetSpindle() override { return spindleRpm; }
    void GetRunPathMode (bool& exactStop, double& tolerance) override;
    void PollJog (double& speed, double& roundStep, double direction[9], uint8_t limitHit[9]) override;

private:
    void fillRing (const RecordSource& source, bool& sourceDone);
    static bool IsRunOver (MotionInterp::StateEnum s) noexcept;
    void followSpindleRecord (const MotionCmd::Data& record) noexcept;

    std::unique_ptr<SettingsStruct> settings;
    int capacity;
    MotionCmdRing ring;
    MotionControlBlock control;
    Interpolator_v1 planner;
    Listener* listener = nullptr;

    bool overrideEnabled = true;
    double spindleRpm = 0.0;
    double lastSpindleRpm = 0.0;
    /** The set speed (rpm), kept while the spindle stands. */
    double spindleSpeed = 0.0;
    bool runExactStop = false;
    double runTolerance = 0.0;
    double jogSpeed = 0.0, jogRound = 0.0;
    double jogDirection[9] = {};
    uint8_t jogLimitHitSeen[9] = {};

    int64_t sampleCount = 0;
    int64_t recordCount = 0;
    MotionCmd::Data pending;
    bool hasPending = false;
};
