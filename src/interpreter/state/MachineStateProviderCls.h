#pragma once

#include "core/Position.h"
#include "core/Vector.h"

#include <cstdint>

namespace Interpreter
{

class ModalStateCls;

/** The interpreter's window onto the machine: everything the modal state and the
    named system parameters read of the controller, its status record, the motion
    engine and the handwheel pendant.

    The machine state object of the controller layer implements it; the program's
    main modal state borrows one, every other modal state has none. Tests give the
    interpreter a small fake. Lengths are millimetres, angles degrees, speeds units
    per minute unless a comment says otherwise. Every operation may be called from
    the thread that runs the interpreter, so an implementation guards its own data. */
class MachineStateProviderCls
{
public:
    virtual ~MachineStateProviderCls() = default;

    /** Refreshes the modal state from the machine: machinePos, the warp correction
        in force (warpZ, warpValid), programPos converted from machinePos with that
        correction, the motor and limit enables, the outputs and the 32 PWM channels.
        Answers true when the machine position moved by more than 1e-9 on some axis;
        a null modal state gives false and changes nothing. */
    virtual bool UpdateModalState (ModalStateCls* state) = 0;

    //==============================================================================
    // Controller identity and run state
    virtual bool IsInit() = 0;
    virtual int GetSerial() = 0;
    virtual int GetHwVersion() = 0;
    /** 20000000 + two-digit year x 10000 + month x 100 + day of the build. */
    virtual int GetSwVersion() = 0;
    virtual bool IsIdle() = 0;
    virtual bool IsEStop() = 0;
    virtual bool IsStop() = 0;
    virtual bool IsPause() = 0;
    virtual bool IsProgram() = 0;
    virtual bool IsCommand() = 0;
    virtual bool IsJog() = 0;
    virtual bool IsError() = 0;
    virtual bool IsMotorsEnabled() = 0;
    virtual bool IsLimitsEnabled() = 0;

    //==============================================================================
    // Positions
    /** The nine motor positions, mm (degrees for A B C). */
    virtual POSITION GetMotorPosition() = 0;
    /** One motor position; axis 0 to 8. */
    virtual double GetMotorPositionAxis (int axis) = 0;
    /** The motor delta of one axis (what the controller's step position lies
        beyond the motor position); axis 0 to 8. A run's Begin record carries it. */
    virtual double GetMotorDeltaAxis (int axis) = 0;
    /** The latched probe position of one axis; axis 0 to 8. */
    virtual double GetProbePositionAxis (int axis) = 0;
    virtual bool IsProbeValid() = 0;
    /** The displayed work position. */
    virtual POSITION GetWorkPosition() = 0;
    /** The remaining distance of the move in progress, per axis. */
    virtual POSITION GetDistance() = 0;
    /** The lengths of the remaining distance over X Y Z, A B C and U V W. */
    virtual VECTOR GetDistanceGroupLengths() = 0;
    virtual uint32_t GetAxisLock() = 0;

    //==============================================================================
    // Motion, spindle and coolant
    virtual double GetSpeed() = 0;
    virtual double GetAccel() = 0;
    virtual double GetSpindle() = 0;
    virtual int GetSpindleDir() = 0;
    /** Spindle rpm measured at the index input. */
    virtual double GetCtrlSpindleIdxRpm() = 0;
    /** Encoder rpm times the encoder direction. */
    virtual double GetSpindleEnc() = 0;
    /** The spindle value the user interface shows (index, encoder or commanded, by a setting). */
    virtual double GetSpindleUi() = 0;
    virtual bool GetMist() = 0;
    virtual bool GetFlood() = 0;
    virtual double GetThc() = 0;
    virtual bool IsThcEnabled() = 0;
    virtual bool IsOverrideSpeedEnabled() = 0;
    virtual bool IsOverrideSpindleEnabled() = 0;

    //==============================================================================
    // Device buffer
    virtual int GetBuffAvail() = 0;
    virtual bool IsBuffEmpty() = 0;
    virtual double GetBuffUtil() = 0;
    virtual int GetSourceIndex() = 0;

    //==============================================================================
    // Inputs and outputs (bit sets, bit n-1 for pin n)
    virtual uint32_t GetOutput() = 0;
    virtual uint32_t GetInput() = 0;
    virtual uint32_t GetLimit() = 0;
    virtual uint32_t GetJog() = 0;
    virtual uint32_t GetCtrl() = 0;
    /** Raw PWM frequency of channel 0 to 31; 0 for any other channel. */
    virtual uint32_t GetPwmFreq (int channel) = 0;
    /** Raw PWM duty of channel 0 to 31; 0 for any other channel. */
    virtual uint32_t GetPwmDuty (int channel) = 0;
    virtual uint16_t GetJogPot() = 0;
    /** Auxiliary input 0 to 7; 0 for any other channel. */
    virtual uint16_t GetAux (int channel) = 0;
    /** Extension input word 0 or 1; 0 for any other word. */
    virtual uint32_t GetExtIn (int word) = 0;
    /** Extension output word 0 or 1; 0 for any other word. */
    virtual uint32_t GetExtOut (int word) = 0;

    //==============================================================================
    // Controller counters of the status record
    virtual int GetCtrlSpindleIdxVal() = 0;
    virtual double GetCtrlSpindleRpm() = 0;
    virtual int GetCtrlSpindleDir() = 0;
    virtual int GetCtrlSpindleVal() = 0;
    virtual double GetCtrlMpgRpm() = 0;
    virtual int GetCtrlMpgDir() = 0;
    virtual int GetCtrlMpgVal() = 0;
    virtual double GetCtrlMpgVelocity() = 0;
    virtual double GetCtrlEncRpm() = 0;
    virtual int GetCtrlEncDir() = 0;
    virtual int GetCtrlEncVal() = 0;

    //==============================================================================
    // Handwheel pendant
    virtual int GetMpgMode() = 0;
    virtual int GetMpgAxis() = 0;
    virtual int GetMpgKey() = 0;
    virtual uint32_t GetMpgValue() = 0;
    virtual int8_t GetMpgDelta() = 0;
    virtual int8_t GetMpgAxisNum() = 0;
    virtual double GetMpgVelocity() = 0;

    //==============================================================================
    // The status record's return parameter, read and written by programs.
    virtual int32_t GetReturnParam() = 0;
    virtual void SetReturnParam (int32_t value) = 0;

    //==============================================================================
    // Commands the interpreter forwards at once, outside the motion stream:
    // two of the controller's buffered commands, with the parameters they
    // have there (ControllerBufferedCommands of the motion engine, a layer
    // above this one). Each answers the controller's result, 0 when none is
    // ready.
    /** Forwards a motors-enable command when the controller is ready. */
    virtual int MotorsEnable (int32_t index, int32_t line, int32_t on, uint8_t variant) = 0;
    /** Forwards a hard-limits-enable command when the controller is ready. */
    virtual int LimitsHardEnable (int32_t index, int32_t line, int32_t on, uint8_t variant) = 0;
    virtual void SetOverrideSpeedEnabled (bool enable) = 0;
    virtual void SetOverrideSpindleEnabled (bool enable) = 0;
    virtual void SetOverridePauseEnabled (bool enable) = 0;
};

} // namespace Interpreter
