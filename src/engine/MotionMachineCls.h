#pragma once

#include "engine/ControllerBufferedCommands.h"
#include "interpreter/state/MachineStateProviderCls.h"

#include <cstdint>
#include <limits>

/** What the motion engine and the jog device need of the machine: the
    interpreter's read-only window onto it, plus the controller's buffered
    commands (ControllerBufferedCommands), its update and the few status
    values a run keeps. The machine state of the controller layer implements
    it, so the engine never reaches the devices themselves. Every command
    answers the controller's result, 0 when no controller is ready. */
class MotionMachineCls : public Interpreter::MachineStateProviderCls, public ControllerBufferedCommands
{
public:
    ~MotionMachineCls() override = default;

    /** The interpreter's window has these two commands too, with the same
        parameters; one implementation answers both. */
    using ControllerBufferedCommands::MotorsEnable;
    using ControllerBufferedCommands::LimitsHardEnable;

    //==============================================================================
    // Status a run keeps
    virtual int64_t GetConnectTime() = 0;
    virtual bool IsVersionOk() = 0;
    virtual POSITION GetProbePosition() = 0;
    /** Forgets the latched probe position (NaN on every axis, not valid). */
    virtual void ClearProbe() = 0;
    virtual int GetLastReportIdx() = 0;
    /** The engine clears the last reported line at the end of a run. */
    virtual void SetLastReportIdx (int32_t line) noexcept = 0;
    /** The engine publishes the index of the command it forwards when the
        controller does not report its own. */
    virtual void SetSourceIndex (int32_t index) noexcept = 0;
    virtual bool ReportsSourceIndex() = 0;

    //==============================================================================
    // Controller update
    /** The periodic update (10 ms minimum interval). */
    virtual int UpdateController() = 0;
    /** The same without a minimum interval, so that the controller polls now. */
    virtual int UpdateControllerNow() = 0;
    /** Waits at most timeoutMs until the controller may have taken a command
        from its buffer, or simply that long when the controller cannot tell;
        the caller reads the buffer again afterwards. */
    virtual void WaitForBufferSpace (int timeoutMs) = 0;
    /** The longest an idle engine may go without an update (ms): the
        controller's poll, or idleUpdateUnbounded for one that reports its
        own changes (it wakes the engine through the control block). */
    virtual int GetIdleUpdateMs() { return 10; }
    static constexpr int idleUpdateUnbounded = std::numeric_limits<int>::max();
};
