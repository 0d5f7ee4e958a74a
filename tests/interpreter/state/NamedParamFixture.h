/*
 * Test doubles and a fixture for reading and writing named parameters through a modal state. The
 * fixture gives the state pointers to its own provider, host and settings record and then
 * registers the system parameters, so a test changes a plain member and sees the effect when it
 * reads by name. A machine can reach the state by two routes, as its provider or through the
 * host's machine pointer, and a test may use either or both. Live settings pass through a map in
 * the host that starts empty, so reads fall back to the stored value until something is handed on.
 */
#pragma once

#include "interpreter/state/FakeMachineStateProvider.h"

#include "interpreter/state/HostInfoCls.h"
#include "interpreter/state/ModalStateCls.h"
#include "settings/SettingsStruct.h"

#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <vector>

namespace CorvantixTest
{

/** A machine that reports a distinct, non-zero value for every getter, so that
    a value read through the wrong getter or with the wrong unit shows. */
class BusyMachine : public FakeMachineStateProvider
{
public:
    // These fields are inherited and stay writable, so a test can move the motor or clear the
    // probe flag afterwards, whereas the overridden getters below return constants.
    BusyMachine()
    {
        // The tens digit tells the source and the units digit the axis: 1x is the motor, 2x the
        // probe, 3x the work position, 4x the distance and 5x the group lengths. A read of 38
        // therefore points to the eighth axis of the work position.
        motorPosition = POSITION (11, 12, 13, 14, 15, 16, 17, 18, 19);
        probePosition = POSITION (21, 22, 23, 24, 25, 26, 27, 28, 29);
        probeValid = true;
        // Bits 0, 2 and 31 are set, so both ends of the word and a gap between set bits can be
        // checked.
        outputBits = 0x80000005u;
        for (int i = 0; i < 32; ++i)
        {
            // The two series have different bases and steps, so a mixed-up channel or array shows:
            // index 1 holds 1010 here and 5100 in the duty array.
            pwmFrequency[i] = 1000u + 10u * static_cast<uint32_t> (i);
            pwmDuty[i] = 5000u + 100u * static_cast<uint32_t> (i);
        }
        returnParam = -17;
    }

    int GetSerial() override { return 4711; }
    int GetHwVersion() override { return 302; }
    POSITION GetWorkPosition() override { return POSITION (31, 32, 33, 34, 35, 36, 37, 38, 39); }
    POSITION GetDistance() override { return POSITION (41, 42, 43, 44, 45, 46, 47, 48, 49); }
    VECTOR GetDistanceGroupLengths() override { return VECTOR (51, 52, 53); }
    uint32_t GetAxisLock() override { return 6; }
    double GetSpeed() override { return 1200.0; }
    double GetAccel() override { return 350.0; }
    double GetSpindle() override { return 8000.0; }
    int GetSpindleDir() override { return -1; }
    double GetCtrlSpindleIdxRpm() override { return 7990.0; }
    double GetSpindleEnc() override { return 7995.0; }
    double GetSpindleUi() override { return 7998.0; }
    bool GetMist() override { return true; }
    double GetThc() override { return 1.75; }
    bool IsThcEnabled() override { return true; }
    int GetBuffAvail() override { return 120; }
    double GetBuffUtil() override { return 0.25; }
    int GetSourceIndex() override { return 3; }
    uint32_t GetInput() override { return 0x12u; }
    uint32_t GetLimit() override { return 0x300u; }
    uint32_t GetJog() override { return 0x4u; }
    uint32_t GetCtrl() override { return 0x8u; }
    uint16_t GetJogPot() override { return 512; }
    // Channels 0 to 7 give 100 to 107. Outside that range the answer is 0, not NaN, so a reader
    // that must return NaN has to check the range itself.
    uint16_t GetAux (int channel) override { return channel >= 0 && channel < 8 ? static_cast<uint16_t> (100 + channel) : 0; }
    uint32_t GetExtIn (int word) override { return word == 0 ? 0x11u : word == 1 ? 0x22u : 0u; }
    uint32_t GetExtOut (int word) override { return word == 0 ? 0x33u : word == 1 ? 0x44u : 0u; }
    int GetCtrlSpindleIdxVal() override { return 61; }
    double GetCtrlSpindleRpm() override { return 62.5; }
    int GetCtrlSpindleDir() override { return 1; }
    int GetCtrlSpindleVal() override { return 63; }
    double GetCtrlMpgRpm() override { return 64.5; }
    int GetCtrlMpgDir() override { return -1; }
    int GetCtrlMpgVal() override { return 65; }
    double GetCtrlMpgVelocity() override { return 66.5; }
    double GetCtrlEncRpm() override { return 67.5; }
    int GetCtrlEncDir() override { return 1; }
    int GetCtrlEncVal() override { return 68; }
    int GetMpgMode() override { return 2; }
    int GetMpgAxis() override { return 1; }
    int GetMpgKey() override { return 9; }
    // Larger than the signed 32-bit maximum of 2147483647, so a detour through a signed integer
    // would change the value.
    uint32_t GetMpgValue() override { return 4000000000u; }
    // Negative, so that a read as an unsigned byte would show as 253.
    int8_t GetMpgDelta() override { return -3; }
    int8_t GetMpgAxisNum() override { return 4; }
    double GetMpgVelocity() override { return 0.5; }
};

/** Host information a test sets by hand. */
class FakeHostInfo : public Interpreter::HostInfoCls
{
public:
    // Neither this pointer nor the next is owned. Both stay null until a test sets them, and the
    // object pointed to must outlive the reads.
    Interpreter::MachineStateProviderCls* machine = nullptr;
    const Interpreter::ModalStateCls* mainState = nullptr;
    Interpreter::LoadedProgramInfo program;
    std::vector<POSITION> points;
    int cmdFull = 0, cmdFree = 0, cmdUnread = 0, cmdLevel = 0, lineNumber = 0;
    int changeTool = 0;
    double moveTo[10] = {};
    bool moveToFlag[10] = {};
    bool started = false, uiReady = false;
    double progress = 0, timeToEnd = 0;
    int loop = 0, loopCount = 0, width = 0, height = 0;
    int selectedRow = -1;
    // Undefined stands for no selected line position; it is set independently of the row above.
    POSITION selectedPosition = POSITION::Undefined();

    Interpreter::MachineStateProviderCls* GetMachineState() const override { return machine; }
    const Interpreter::ModalStateCls* GetMainModalState() const override { return mainState; }
    void GetLoadedProgramInfo (Interpreter::LoadedProgramInfo& info) const override { info = program; }
    int GetMeasuredPointCount() const override { return static_cast<int> (points.size()); }
    POSITION GetMeasuredPoint (int index) const override
    {
        // The size is cast to int for the comparison so that a negative index stays negative and
        // is rejected before the vector is accessed.
        return index >= 0 && index < static_cast<int> (points.size()) ? points[static_cast<size_t> (index)] : POSITION::Undefined();
    }
    int GetCmdBuffFull() const override { return cmdFull; }
    int GetCmdBuffFree() const override { return cmdFree; }
    int GetCmdBuffUnread() const override { return cmdUnread; }
    int GetCmdLevel() const override { return cmdLevel; }
    int GetLineNumber() const override { return lineNumber; }
    int GetChangeToolNumber() const override { return changeTool; }
    // Value and flag are separate arrays with ten slots, so a slot can hold a value while its flag
    // is still false.
    double GetMoveToValue (int i) const override { return i >= 0 && i < 10 ? moveTo[i] : 0.0; }
    bool GetMoveToFlag (int i) const override { return i >= 0 && i < 10 && moveToFlag[i]; }
    bool IsStarted() const override { return started; }
    bool IsUIReady() const override { return uiReady; }
    double GetProgress() const override { return progress; }
    double GetProgressTimeToEnd() const override { return timeToEnd; }
    int GetProgressLoop() const override { return loop; }
    int GetProgressLoopCount() const override { return loopCount; }
    int GetUiWidth() const override { return width; }
    int GetUiHeight() const override { return height; }
    int GetSelectedRow() const override { return selectedRow; }
    POSITION GetSelectedLinePosition() const override { return selectedPosition; }

    /** The engine's copy of the live settings, by named-parameter id: what was handed on. */
    mutable std::map<int32_t, double> live;
    // An entry in the map wins over the stored value, even if the stored value changes later. The
    // settings record itself is ignored.
    double GetLiveSetting (int32_t id, const SettingsStruct&, double stored) const override
    {
        const auto found = live.find (id);
        return found != live.end() ? found->second : stored;
    }
    // The map is mutable because this override is const. A second write to the same id replaces
    // the first.
    void SetLiveSetting (int32_t id, const SettingsStruct&, double value) const override { live[id] = value; }
};

/** A modal state with the named system parameters registered, a machine-state
    provider, host information and a settings record of its own (zero-filled, as
    at start-up before the settings are read). */
class NamedParamTest : public ::testing::Test
{
protected:
    // The host's machine and main state remain null here, so a test starts with a provider but
    // without an application machine.
    NamedParamTest()
    {
        state.SetMachineStateProvider (&provider);
        state.SetHostInfo (&host);
        state.SetSettingsRecord (&settings);
        state.RegisterSystemParameters();
    }

    /** Reads a name in millimetres. */
    double Read (const char* name, int32_t index = -1)
    {
        // The first flag chooses millimetres, and -1 is passed when a name takes no index.
        return state.parameters.GetValue (name, true, true, index);
    }
    double ReadInch (const char* name, int32_t index = -1)
    {
        return state.parameters.GetValue (name, false, true, index);
    }
    /** Writes a name in millimetres with the settings flag set. */
    int Write (const char* name, double value, int32_t index = -1, uint8_t permission = 1)
    {
        // The result of the write is returned unchanged; the tests expect 1 when it succeeds.
        return state.parameters.SetValue (name, true, true, value, index, permission, 0, 0);
    }

    // NaN compares unequal to itself, so an expected NaN has to be checked with std::isnan and not
    // with EXPECT_EQ.
    static constexpr double nan = std::numeric_limits<double>::quiet_NaN();

    // The settings, provider and host are declared before the state, so they are constructed first
    // and destroyed last, and the pointers the state was given stay valid for its whole life.
    SettingsStruct settings {};
    FakeMachineStateProvider provider;
    FakeHostInfo host;
    Interpreter::ModalStateCls state;
};

} // namespace CorvantixTest
