#pragma once

#include "motioncmd/MotionCmd.h"

#include <cstdint>

/** Everything the trajectory planner asks of the world around it, in one narrow
    interface: the engine's callback for passed records and produced samples, the
    engine's control request word and controller abort code, the engine's
    immediate commands, the few machine-state readings the planner needs (override
    enable, spindle speeds), the path-control mode a run starts in, and the jog
    device. The planner has no thread, clock or controller of its own; the motion
    engine implements this interface on its thread, and tests and offline runs
    implement it with plain values.

    The control operations follow the rules of the engine's control block: a pause
    acknowledgement turns a request word of 0 or 1 into 2, a stop acknowledgement
    one of up to 4 into 5, an immediate-stop acknowledgement one of up to 6 into 7,
    and accepting a resume turns one of up to 3 into 0 (false above 3). */
class InterpolatorHost
{
public:
    virtual ~InterpolatorHost() = default;

    /** Control request word values. */
    enum ControlRequest : int32_t
    {
        requestNone = 0,
        requestPause = 1,
        requestPaused = 2,
        requestResume = 3,
        requestStop = 4,
        requestStopping = 5,
        requestImmediateStop = 6,
        requestStopped = 7
    };

    //==============================================================================
    /** The engine's callback for a record the planner passes (with the present
        position, nine axes) or, with kind 1, for a changed set of per-axis backlash
        directions. Answers non-zero to go on, 0 to abort the run. */
    virtual int ExecuteRecord (int slot, MotionCmd::Data* record, const double* position, int kind) = 0;

    /** The same callback for one finished position sample of the record being run.
        Kept apart so that offline runs can tell samples from record reports; the
        engine forwards both to its one callback. */
    virtual int ExecuteSample (int slot, MotionCmd::Data* record, const double* position)
    {
        return ExecuteRecord (slot, record, position, 0);
    }

    //==============================================================================
    // The engine's control block.
    virtual int GetControlRequest() = 0;
    virtual bool AcknowledgePause() = 0;
    virtual bool AcknowledgeStop() = 0;
    virtual bool AcknowledgeImmediateStop() = 0;
    virtual bool AcceptResume() = 0;
    /** 0 none; positive: motion was cut short (a probe trip); -1: a probing move
        ended without a trip. */
    virtual int GetCtrlAbortCode() = 0;

    /** Queues a record (built with new) for execution between planner steps; true
        when the engine took ownership, false when the caller must delete it. */
    virtual bool AddImmediateCmd (MotionCmd::Data* record) = 0;

    //==============================================================================
    // Machine-state readings.
    virtual bool IsOverrideSpeedEnabled() = 0;
    /** Spindle speed measured from the index input, rpm. */
    virtual double GetCtrlSpindleIdxRpm() = 0;
    /** Signed spindle speed from the control's encoder, rpm. */
    virtual double GetSpindleEnc() = 0;
    /** Spindle speed as the controller reports it, rpm. */
    virtual double GetSpindle() = 0;

    /** The path-control mode in effect when the run started: the exact-stop flag
        (G61) and the path tolerance (the P value of G64, mm; 0 when none). */
    virtual void GetRunPathMode (bool& exactStop, double& tolerance) = 0;

    //==============================================================================
    /** The operator's values that change while a run goes, as the planner
        reads them: the feed and traverse override factors (1 = 100 %) and
        whether an optional pause (M1) stops. */
    struct LiveValues
    {
        double feedOverride = 1.0;
        double traverseOverride = 1.0;
        bool pauseOptional = false;
    };

    /** Fills values with the live values and answers true. The planner asks
        once per step, so that a step works with one set of them. The default
        answers false: the planner then takes them from the settings record it
        was bound to, as offline runs and tests do, where nothing changes them
        under it. */
    virtual bool GetLiveValues (LiveValues& values)
    {
        static_cast<void> (values);
        return false;
    }

    //==============================================================================
    /** Polls the jog device once: the requested jog speed (units/s), the rounding
        step (units, 0 for none) and the nine axis directions. limitHit tells the
        device which axes a soft limit stopped during this jog; the device
        clears the mark of an axis whose direction it has released, so that
        the axis may be jogged again within the same jog. */
    virtual void PollJog (double& speed, double& roundStep, double direction[9], uint8_t limitHit[9]) = 0;
};
