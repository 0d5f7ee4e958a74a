/*
 * Answers the interpreter's questions about the controller with constants, so a program can be
 * simulated without hardware. The class has no data members: queries give the same reply at any
 * time and in any order, and commands leave no trace in later replies. UpdateModalState is the one
 * method that does work, writing the zero position into the caller's modal state.
 */
#pragma once

#include "interpreter/state/MachineStateProviderCls.h"

/** A simulated machine standing at zero on every axis, idle, with motors and
    limits on and nothing connected: what the stand-alone simulation runs
    against in place of a controller. Commands sent to it change nothing. */
class ZeroMachine : public Interpreter::MachineStateProviderCls
{
public:
    /* Sets the state's machine position to zero, clears its warp values and derives the program
       position from that zero through the state's own conversion. The comparison comes before the
       overwrite, so the answer is true only if the position was not yet zero: a state at X 5 gives
       true, and a second call straight after gives false. A null state gives false. */
    bool UpdateModalState (Interpreter::ModalStateCls* state) override;

    bool IsInit() override { return true; }
    int GetSerial() override { return 0; }
    int GetHwVersion() override { return 0; }
    int GetSwVersion() override { return 0; }
    /* The status flags have to agree with each other: idle goes with no stop, pause, program,
       command or jog. If one is changed, check the others. */
    bool IsIdle() override { return true; }
    bool IsEStop() override { return false; }
    bool IsStop() override { return false; }
    bool IsPause() override { return false; }
    bool IsProgram() override { return false; }
    bool IsCommand() override { return false; }
    bool IsJog() override { return false; }
    bool IsError() override { return false; }
    bool IsMotorsEnabled() override { return true; }
    bool IsLimitsEnabled() override { return true; }
    /* A default-built POSITION serves as the zero position here, as it does in UpdateModalState. */
    POSITION GetMotorPosition() override { return POSITION(); }
    /* The axis number is ignored in these queries, so no index is out of range. */
    double GetMotorPositionAxis (int) override { return 0.0; }
    double GetMotorDeltaAxis (int) override { return 0.0; }
    double GetProbePositionAxis (int) override { return 0.0; }
    /* Probe positions read 0.0, but this tells callers that they are not a measurement. */
    bool IsProbeValid() override { return false; }
    POSITION GetWorkPosition() override { return POSITION(); }
    POSITION GetDistance() override { return POSITION(); }
    VECTOR GetDistanceGroupLengths() override { return VECTOR(); }
    uint32_t GetAxisLock() override { return 0; }
    double GetSpeed() override { return 0.0; }
    double GetAccel() override { return 0.0; }
    double GetSpindle() override { return 0.0; }
    int GetSpindleDir() override { return 0; }
    double GetCtrlSpindleIdxRpm() override { return 0.0; }
    double GetSpindleEnc() override { return 0.0; }
    double GetSpindleUi() override { return 0.0; }
    bool GetMist() override { return false; }
    bool GetFlood() override { return false; }
    double GetThc() override { return 0.0; }
    bool IsThcEnabled() override { return false; }
    bool IsOverrideSpeedEnabled() override { return true; }
    bool IsOverrideSpindleEnabled() override { return true; }
    /* Free space stays at 1000 however much is sent, matching the empty buffer and zero use
       reported below, so a caller that waits for room never has to wait. */
    int GetBuffAvail() override { return 1000; }
    bool IsBuffEmpty() override { return true; }
    double GetBuffUtil() override { return 0.0; }
    int GetSourceIndex() override { return 0; }
    uint32_t GetOutput() override { return 0; }
    uint32_t GetInput() override { return 0; }
    uint32_t GetLimit() override { return 0; }
    uint32_t GetJog() override { return 0; }
    uint32_t GetCtrl() override { return 0; }
    uint32_t GetPwmFreq (int) override { return 0; }
    uint32_t GetPwmDuty (int) override { return 0; }
    uint16_t GetJogPot() override { return 0; }
    uint16_t GetAux (int) override { return 0; }
    uint32_t GetExtIn (int) override { return 0; }
    uint32_t GetExtOut (int) override { return 0; }
    int GetCtrlSpindleIdxVal() override { return 0; }
    double GetCtrlSpindleRpm() override { return 0.0; }
    int GetCtrlSpindleDir() override { return 0; }
    int GetCtrlSpindleVal() override { return 0; }
    double GetCtrlMpgRpm() override { return 0.0; }
    int GetCtrlMpgDir() override { return 0; }
    int GetCtrlMpgVal() override { return 0; }
    double GetCtrlMpgVelocity() override { return 0.0; }
    double GetCtrlEncRpm() override { return 0.0; }
    int GetCtrlEncDir() override { return 0; }
    int GetCtrlEncVal() override { return 0; }
    int GetMpgMode() override { return 0; }
    int GetMpgAxis() override { return 0; }
    int GetMpgKey() override { return 0; }
    uint32_t GetMpgValue() override { return 0; }
    int8_t GetMpgDelta() override { return 0; }
    int8_t GetMpgAxisNum() override { return 0; }
    double GetMpgVelocity() override { return 0.0; }
    int32_t GetReturnParam() override { return 0; }
    /* The value is dropped, so GetReturnParam still answers 0 after a set. */
    void SetReturnParam (int32_t) override {}
    /* Both enable commands ignore their arguments and answer 0; IsMotorsEnabled and
       IsLimitsEnabled stay true even after a request to switch off. */
    int MotorsEnable (int32_t, int32_t, int32_t, uint8_t) override { return 0; }
    int LimitsHardEnable (int32_t, int32_t, int32_t, uint8_t) override { return 0; }
    /* Likewise, passing false here does not change the true that IsOverrideSpeedEnabled reports. */
    void SetOverrideSpeedEnabled (bool) override {}
    void SetOverrideSpindleEnabled (bool) override {}
    void SetOverridePauseEnabled (bool) override {}
};
