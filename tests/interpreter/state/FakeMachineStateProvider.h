/*
 * Answers the interpreter's questions about a machine from plain public fields, with no controller
 * and no motion behind it. A test assigns the fields, then either lets the code under test call
 * the getters or has UpdateModalState copy them into a modal state. The few working setters write
 * to the same fields, so a change made by the interpreter shows in the next getter call or
 * refresh. Nothing changes with time: a position stays until a test assigns another.
 */
#pragma once

#include "interpreter/state/MachineStateProviderCls.h"
#include "interpreter/state/ModalStateCls.h"

namespace CorvantixTest
{

/** A machine for interpreter tests: positions, outputs and enables that a test
    sets by hand, refreshed into a modal state the way the machine state object
    does it (warp correction at the machine's XY, program position converted with
    it). Every other value reads as a quiet, idle machine. */
class FakeMachineStateProvider : public Interpreter::MachineStateProviderCls
{
public:
    // Reaches the interpreter through UpdateModalState alone; no getter returns it.
    // GetMotorPosition reads motorPosition, so a test that needs both to agree has to set both.
    POSITION machinePosition;
    POSITION motorPosition;
    POSITION motorDelta;
    double spindle = 0.0;           ///< the reported spindle speed, rpm
    double spindleIndexRpm = 0.0;   ///< measured at the index input
    double spindleEncoder = 0.0;    ///< encoder rpm, signed
    POSITION probePosition;
    // GetProbePositionAxis returns probePosition whatever this flag says, so a caller has to ask
    // IsProbeValid to know whether the value counts.
    bool probeValid = false;
    bool motorsEnabled = true;
    bool limitsHardEnabled = true;
    // Seen only through UpdateModalState, since IsLimitsEnabled reports the hard limits.
    bool limitsSoftEnabled = true;
    uint32_t outputBits = 0;
    // The size 32 is repeated in the copy loop of UpdateModalState and in the range checks of
    // GetPwmFreq and GetPwmDuty; all of them have to change together.
    uint32_t pwmFrequency[32] = {};
    uint32_t pwmDuty[32] = {};
    int32_t returnParam = 0;
    int updateCount = 0;

    // Returns whether the machine position differs from the one the state held, not whether the
    // refresh worked. Changed outputs or enables alone still give false, although they are copied.
    // A null state gives false too but is counted in updateCount.
    bool UpdateModalState (Interpreter::ModalStateCls* state) override
    {
        ++updateCount;
        if (state == nullptr)
            return false;

        // Has to be compared before the next line overwrites the old position, or the result would
        // be false on every call.
        const bool moved = ! machinePosition.IsEqual (state->machinePos);
        state->machinePos = machinePosition;

        double z = 0.0;
        if (state->warpEnabled && state->warpPoints.HasEnoughPoints())
        {
            // If no height can be found for this XY, the correction counts as 0. warpValid is set
            // all the same: it says that warp is on with enough points, not that this position was
            // interpolated.
            if (! state->warpPoints.InterpolateZ (machinePosition.GetXYZ(), z))
                z = 0.0;
            state->warpValid = true;
        }
        else
        {
            state->warpValid = false;
        }
        state->warpZ = z;

        // Needs the final z from above and the offsets already in the state. With a work offset of
        // X 10 and the machine at X 15, the program position becomes X 5.
        state->programPos = state->MachineToWork (machinePosition, true, z, true, true);
        state->motorsEnabled = motorsEnabled;
        state->limitsHardEnabled = limitsHardEnabled;
        state->limitsSoftEnabled = limitsSoftEnabled;
        state->outputs = outputBits;
        for (int i = 0; i < 32; ++i)
        {
            state->outputPwmFrequency[i] = pwmFrequency[i];
            state->outputPwmDuty[i] = pwmDuty[i];
        }
        return moved;
    }

    bool IsInit() override { return true; }
    int GetSerial() override { return 0; }
    int GetHwVersion() override { return 0; }
    int GetSwVersion() override { return 20000000; }
    // Stays true whatever a test assigns, so code that waits for the machine to come to rest goes
    // on at once.
    bool IsIdle() override { return true; }
    bool IsEStop() override { return false; }
    bool IsStop() override { return false; }
    bool IsPause() override { return false; }
    bool IsProgram() override { return false; }
    bool IsCommand() override { return false; }
    bool IsJog() override { return false; }
    bool IsError() override { return false; }
    bool IsMotorsEnabled() override { return motorsEnabled; }
    bool IsLimitsEnabled() override { return limitsHardEnabled; }

    POSITION GetMotorPosition() override { return motorPosition; }
    double GetMotorPositionAxis (int axis) override { return motorPosition.Get (axis); }
    double GetMotorDeltaAxis (int axis) override { return motorDelta.Get (axis); }
    double GetProbePositionAxis (int axis) override { return probePosition.Get (axis); }
    bool IsProbeValid() override { return probeValid; }
    POSITION GetWorkPosition() override { return POSITION(); }
    POSITION GetDistance() override { return POSITION(); }
    VECTOR GetDistanceGroupLengths() override { return VECTOR(); }
    uint32_t GetAxisLock() override { return 0; }

    double GetSpeed() override { return 0.0; }
    double GetAccel() override { return 0.0; }
    double GetSpindle() override { return spindle; }
    int GetSpindleDir() override { return 0; }
    double GetCtrlSpindleIdxRpm() override { return spindleIndexRpm; }
    double GetSpindleEnc() override { return spindleEncoder; }
    double GetSpindleUi() override { return 0.0; }
    bool GetMist() override { return false; }
    bool GetFlood() override { return false; }
    double GetThc() override { return 0.0; }
    bool IsThcEnabled() override { return false; }
    // Both overrides read as enabled even after SetOverrideSpeedEnabled (false) or
    // SetOverrideSpindleEnabled (false), because those setters do nothing.
    bool IsOverrideSpeedEnabled() override { return true; }
    bool IsOverrideSpindleEnabled() override { return true; }

    int GetBuffAvail() override { return 0; }
    bool IsBuffEmpty() override { return true; }
    double GetBuffUtil() override { return 0.0; }
    int GetSourceIndex() override { return 0; }

    uint32_t GetOutput() override { return outputBits; }
    uint32_t GetInput() override { return 0; }
    uint32_t GetLimit() override { return 0; }
    uint32_t GetJog() override { return 0; }
    uint32_t GetCtrl() override { return 0; }
    // The range check comes before the array access: channel 31 is the last one read, while -1 or
    // 32 gives 0.
    uint32_t GetPwmFreq (int channel) override { return channel >= 0 && channel < 32 ? pwmFrequency[channel] : 0; }
    uint32_t GetPwmDuty (int channel) override { return channel >= 0 && channel < 32 ? pwmDuty[channel] : 0; }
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

    int32_t GetReturnParam() override { return returnParam; }
    void SetReturnParam (int32_t value) override { returnParam = value; }

    // Just the third argument counts, and any non-zero value means on. A modal state keeps its old
    // enable flag until the next UpdateModalState copies the new one.
    int MotorsEnable (int32_t, int32_t, int32_t on, uint8_t) override { motorsEnabled = on != 0; return 1; }
    int LimitsHardEnable (int32_t, int32_t, int32_t on, uint8_t) override { limitsHardEnabled = on != 0; return 1; }
    void SetOverrideSpeedEnabled (bool) override {}
    void SetOverrideSpindleEnabled (bool) override {}
    void SetOverridePauseEnabled (bool) override {}
};

} // namespace CorvantixTest
