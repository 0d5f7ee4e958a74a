#pragma once

#include "interpreter/state/MachineStateProviderCls.h"

#include <cstdint>
#include <limits>

/** What the motion engine and the jog device need of the machine: the
    interpreter's read-only window onto it, plus the controller's command
    queue, its update and the few status values a run keeps. The machine
    state of the controller layer implements it, so the engine never reaches
    the devices themselves. Every command answers the controller's result,
    0 when no controller is ready. */
class MotionMachineCls : public Interpreter::MachineStateProviderCls
{
public:
    ~MotionMachineCls() override = default;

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
    /** The engine publishes the slot it forwards when the controller does not
        report its own. */
    virtual void SetSourceIndex (int32_t slot) noexcept = 0;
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

    //==============================================================================
    // Commands
    virtual int Synchronize (int32_t slot, int32_t line) = 0;
    virtual int Begin (int32_t slot, int32_t line, int32_t flag, const int32_t* steps) = 0;
    virtual int Abort() = 0;
    virtual int Flush() = 0;
    virtual int ClearBuffer() = 0;
    virtual int Move (int32_t slot, int32_t line, const int32_t* steps, float speed, float acceleration,
                      const int16_t* backlash, uint8_t moveCode) = 0;
    virtual int Backlash (int32_t slot, int32_t line, const int16_t* backlash) = 0;
    virtual int SetPosition (int32_t slot, int32_t line, int32_t axisMask, const int32_t* steps) = 0;
    virtual int Probe (int32_t slot, int32_t line, int32_t probeKind) = 0;
    virtual int Delay (int32_t slot, int32_t line, double seconds) = 0;
    virtual int Spindle (int32_t slot, int32_t line, int32_t direction, float speed, uint8_t immediate) = 0;
    virtual int SpindleCmd (int32_t slot, int32_t line, int32_t command, float speed, uint8_t immediate) = 0;
    virtual int CoolantMist (int32_t slot, int32_t line, int32_t on, uint8_t immediate) = 0;
    virtual int CoolantFlood (int32_t slot, int32_t line, int32_t on, uint8_t immediate) = 0;
    virtual int Output (int32_t slot, int32_t line, int32_t output, int32_t value, uint8_t immediate) = 0;
    virtual int OutputPWM (int32_t slot, int32_t line, int32_t output, double frequencyHz, double dutyPercent,
                           uint8_t immediate) = 0;
    virtual int ExtOut (int32_t slot, int32_t line, int32_t channel, int32_t arg, const uint8_t* data,
                        uint32_t length, int32_t replyTag, int32_t replyLength) = 0;
    virtual int Serial (int32_t slot, int32_t line, int32_t channel, const uint8_t* data, uint32_t length,
                        int32_t replyTag, int32_t replyLength) = 0;
    virtual int I2C (int32_t slot, int32_t line, int32_t address, const uint8_t* data, uint32_t length,
                     int32_t replyTag, int32_t replyLength) = 0;
    virtual int Option (int32_t slot, int32_t line, int32_t enable, double rate, uint8_t immediate) = 0;
    virtual int THCTrigger (int32_t arm, int32_t mode) = 0;
    virtual int ProbeTrigger() = 0;
};
