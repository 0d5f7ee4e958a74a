/*
 * Checks how the machine state object turns the process-wide MachineStatus record, the linked
 * MotionControlBlock and the applied settings into what its getters and predicates report. The
 * tests write the record and the block directly, standing in for a controller and an engine, and
 * then ask the machine. Plain getters show a written value at once, while a modal state and the
 * derived positions need a call to UpdateModalState or UpdatePositions first. The position tests
 * also replace the millisecond clock, because the warp correction and the distance to go depend on
 * elapsed time.
 */
#include "MachineStateFixture.h"

#include "interpreter/state/ModalStateCls.h"

#include <cmath>
#include <functional>

using CorvantixTest::MachineState;
using CorvantixTest::RecordingController;

// Relies on the fixture's SetUp alone: the status record is back at its program-start values and
// Init has run, but the test makes no Connect call.
TEST_F (MachineState, DisconnectedStateAfterInit)
{
    EXPECT_FALSE (machine.IsInit());
    EXPECT_EQ (machine.GetSourceIndex(), -1);
    EXPECT_EQ (machine.GetReportIdx(), -1);
    EXPECT_TRUE (machine.IsOverrideSpeedEnabled());
    EXPECT_TRUE (machine.IsOverrideSpindleEnabled());
    EXPECT_TRUE (machine.IsOverridePauseEnabled());
    EXPECT_EQ (machine.GetSwVersion(), 20211115);
    EXPECT_EQ (machine.GetDeviceType(), 0);
    EXPECT_EQ (machine.GetConnectTime(), 0);
    EXPECT_FALSE (machine.IsProbeValid());
    // NaN compares unequal to itself, so an undefined probe axis has to be tested with std::isnan;
    // EXPECT_EQ against NaN would fail even on the right value.
    for (int axis = 0; axis < 9; ++axis)
    {
        EXPECT_TRUE (std::isnan (machine.GetProbePositionAxis (axis)));
        EXPECT_EQ (machine.GetMotorPositionAxis (axis), 0.0);
    }

    // The counts of the smallest model, from program start.
    EXPECT_EQ (machine.GetOutputCount(), 8);
    EXPECT_EQ (machine.GetPwmCount(), 4);
    EXPECT_EQ (machine.GetPwmDutyMax(), 100000u);
    EXPECT_EQ (machine.GetInputCount(), 8);
    EXPECT_EQ (machine.GetLimitCount(), 8);
    EXPECT_EQ (machine.GetJogCount(), 11);
    EXPECT_EQ (machine.GetCtrlCount(), 14);
    EXPECT_EQ (machine.GetAuxCount(), 4);
    EXPECT_EQ (machine.GetAuxValueMax(), 1023);
    EXPECT_EQ (machine.GetExtInCount(), 32);
    EXPECT_EQ (machine.GetExtOutCount(), 32);

    // The fixed maxima of the interface.
    EXPECT_EQ (machine.GetOutputMax(), 32);
    EXPECT_EQ (machine.GetPwmMax(), 32);
    EXPECT_EQ (machine.GetInputMax(), 32);
    EXPECT_EQ (machine.GetLimitMax(), 32);
    EXPECT_EQ (machine.GetJogMax(), 32);
    EXPECT_EQ (machine.GetCtrlMax(), 32);
    EXPECT_EQ (machine.GetJogPotMax(), 20000);
    EXPECT_EQ (machine.GetAuxMax(), 8);
    EXPECT_EQ (machine.GetExtInMax(), 2);
    EXPECT_EQ (machine.GetExtOutMax(), 2);
}

// Each field first gets a value that differs from its reset value, so a field that Reset skipped
// would show up. The second group survives Reset, which is why the fixture restores those fields
// separately; otherwise the 16 outputs set here would reach the next test.
TEST_F (MachineState, ResetClearsStatesAndKeepsTheModel)
{
    MachineStatus.isInit = 1;
    MachineStatus.connectTime = 99;
    MachineStatus.motorPos[3] = 12.5;
    MachineStatus.outputs = 0xff;
    MachineStatus.pwm[31].duty = 5;
    // This flag resets to 1, not to 0: overrides are enabled by default, so the disabled state is
    // the one that has to be written here.
    MachineStatus.ovrdSpeedEnabled = 0;
    MachineStatus.errorEvents = 3;
    MachineStatus.returnParam = 17;
    // Kept over a reset: the model's counts, the spindle-on flag, the last line.
    MachineStatus.outputCount = 16;
    MachineStatus.auxValueMax = 4095;
    MachineStatus.spindleOn = 1;
    MachineStatus.lastReportIdx = 41;

    MachineStatus.Reset();

    EXPECT_FALSE (machine.IsInit());
    EXPECT_EQ (machine.GetConnectTime(), 0);
    EXPECT_EQ (machine.GetMotorPositionAxis (3), 0.0);
    EXPECT_EQ (machine.GetOutput(), 0u);
    EXPECT_EQ (machine.GetPwmDuty (31), 0u);
    EXPECT_TRUE (machine.IsOverrideSpeedEnabled());
    EXPECT_EQ (MachineStatus.errorEvents.load(), 0u);
    EXPECT_EQ (machine.GetReturnParam(), 0);
    EXPECT_TRUE (std::isnan (machine.GetProbePositionAxis (0)));

    EXPECT_EQ (machine.GetOutputCount(), 16);
    EXPECT_EQ (machine.GetAuxValueMax(), 4095);
    EXPECT_EQ (MachineStatus.spindleOn.load(), 1);
    EXPECT_EQ (machine.GetLastReportIdx(), 41);
}

// Runs a table of set and get pairs against one record. The rows share that record and nothing is
// reset between them, so a row must set whatever its getter depends on.
TEST_F (MachineState, GettersReadTheRecordAtTheMomentOfTheCall)
{
    // The getters return flags, integers and floating-point values; passing them through double
    // lets one table hold them. A double represents every 32-bit integer exactly, and the
    // fractions used, such as 0.75 and -0.25, are exact in binary, so comparing with EXPECT_EQ
    // needs no tolerance.
    struct Case
    {
        const char* name;
        std::function<void()> set;
        std::function<double()> get;
        double expected;
    };
    auto& m = machine;
    auto& s = MachineStatus;
    // Most rows write the record and read through the machine, but the returnParam and override
    // pause rows write through the machine and read the record. The encoder row combines two
    // fields: 500 rpm with direction -1 reads as -500. The outputs row sets bit 31, and its
    // expected 2147483649 shows that the mask is not taken as a negative number.
    const Case cases[] = {
        { "serial", [&] { s.serialNo = 65535; }, [&] { return m.GetSerial(); }, 65535 },
        { "hwVersion", [&] { s.hwVersion = 20211115; }, [&] { return m.GetHwVersion(); }, 20211115 },
        { "versionOk", [&] { s.versionOk = 1; }, [&] { return m.IsVersionOk(); }, 1 },
        { "motorDelta", [&] { s.motorDelta[8] = -0.25; }, [&] { return m.GetMotorDeltaAxis (8); }, -0.25 },
        { "motorDelta pos", [&] { s.motorDelta[2] = 3; }, [&] { return m.GetMotorDelta()[2]; }, 3 },
        { "thc", [&] { s.thc = 1.5; }, [&] { return m.GetThc(); }, 1.5 },
        { "thcEnabled", [&] { s.thcEnabled = 1; }, [&] { return m.IsThcEnabled(); }, 1 },
        { "speed", [&] { s.speed = 12; }, [&] { return m.GetSpeed(); }, 12 },
        { "accel", [&] { s.accel = 300; }, [&] { return m.GetAccel(); }, 300 },
        { "spindle", [&] { s.spindle = 18000; }, [&] { return m.GetSpindle(); }, 18000 },
        { "spindleDir", [&] { s.spindleDir = -1; }, [&] { return m.GetSpindleDir(); }, -1 },
        { "index rpm", [&] { s.ctrlSpindleIdxRpm = 900; }, [&] { return m.GetSpindleIdx(); }, 900 },
        { "index rpm 2", [&] { s.ctrlSpindleIdxRpm = 901; }, [&] { return m.GetCtrlSpindleIdxRpm(); }, 901 },
        { "encoder", [&] { s.ctrlSpindleRpm = 500; s.ctrlSpindleDir = -1; }, [&] { return m.GetSpindleEnc(); }, -500 },
        { "mist", [&] { s.mist = 1; }, [&] { return m.GetMist(); }, 1 },
        { "flood", [&] { s.flood = 1; }, [&] { return m.GetFlood(); }, 1 },
        { "buffAvail", [&] { s.buffAvail = 120; }, [&] { return m.GetBuffAvail(); }, 120 },
        { "buffEmpty", [&] { s.buffEmpty = 1; }, [&] { return m.IsBuffEmpty(); }, 1 },
        { "buffUtil", [&] { s.buffUtil = 0.75; }, [&] { return m.GetBuffUtil(); }, 0.75 },
        { "srcIdx", [&] { m.SetSourceIndex (77); }, [&] { return m.GetSourceIndex(); }, 77 },
        { "reportIdx", [&] { s.reportIdx = 12; }, [&] { return m.GetReportIdx(); }, 12 },
        { "lastReportIdx", [&] { m.SetLastReportIdx (-1); }, [&] { return m.GetLastReportIdx(); }, -1 },
        { "outputs", [&] { s.outputs = 0x80000001u; }, [&] { return m.GetOutput(); }, 2147483649.0 },
        { "inputs", [&] { s.inputs = 5; }, [&] { return m.GetInput(); }, 5 },
        { "limits", [&] { s.limits = 6; }, [&] { return m.GetLimit(); }, 6 },
        { "jog", [&] { s.jogInputs = 7; }, [&] { return m.GetJog(); }, 7 },
        { "jogPot", [&] { s.jogPot = 20000; }, [&] { return m.GetJogPot(); }, 20000 },
        { "ctrl", [&] { s.ctrlInputs = 8; }, [&] { return m.GetCtrl(); }, 8 },
        { "error", [&] { s.error = 1; }, [&] { return m.IsError(); }, 1 },
        { "motorsEnabled", [&] { s.motorsEnabled = 1; }, [&] { return m.IsMotorsEnabled(); }, 1 },
        { "limitsEnabled", [&] { s.limitsEnabled = 1; }, [&] { return m.IsLimitsEnabled(); }, 1 },
        { "axisLock", [&] { s.axisLock = 0x1ff; }, [&] { return m.GetAxisLock(); }, 511 },
        { "spindle idx val", [&] { s.ctrlSpindleIdxVal = -3; }, [&] { return m.GetCtrlSpindleIdxVal(); }, -3 },
        { "spindle rpm", [&] { s.ctrlSpindleRpm = 250; }, [&] { return m.GetCtrlSpindleRpm(); }, 250 },
        { "spindle dir", [&] { s.ctrlSpindleDir = -1; }, [&] { return m.GetCtrlSpindleDir(); }, -1 },
        { "spindle val", [&] { s.ctrlSpindleVal = 44; }, [&] { return m.GetCtrlSpindleVal(); }, 44 },
        { "mpg rpm", [&] { s.ctrlMpgRpm = 2; }, [&] { return m.GetCtrlMpgRpm(); }, 2 },
        { "mpg dir", [&] { s.ctrlMpgDir = -1; }, [&] { return m.GetCtrlMpgDir(); }, -1 },
        { "mpg val", [&] { s.ctrlMpgVal = -100; }, [&] { return m.GetCtrlMpgVal(); }, -100 },
        { "mpg velocity", [&] { s.ctrlMpgVelocity = 0.5; }, [&] { return m.GetCtrlMpgVelocity(); }, 0.5 },
        { "enc rpm", [&] { s.ctrlEncRpm = 3; }, [&] { return m.GetCtrlEncRpm(); }, 3 },
        { "enc dir", [&] { s.ctrlEncDir = 1; }, [&] { return m.GetCtrlEncDir(); }, 1 },
        { "enc val", [&] { s.ctrlEncVal = 9; }, [&] { return m.GetCtrlEncVal(); }, 9 },
        { "returnParam", [&] { m.SetReturnParam (-42); }, [&] { return MachineStatus.returnParam.load(); }, -42 },
        { "override pause", [&] { m.SetOverridePauseEnabled (false); }, [&] { return s.ovrdPauseEnabled.load(); }, 0 },
        { "override speed", [&] { m.SetOverrideSpeedEnabled (false); }, [&] { return m.IsOverrideSpeedEnabled(); }, 0 },
        { "override spindle", [&] { m.SetOverrideSpindleEnabled (false); }, [&] { return m.IsOverrideSpindleEnabled(); }, 0 },
    };
    for (const auto& c : cases)
    {
        c.set();
        EXPECT_EQ (c.get(), c.expected) << c.name;
    }
}

// Fills the arrays with non-zero values first, so that a zero answer for a bad index can only come
// from the range check and not from an entry that happens to be empty.
TEST_F (MachineState, IndexedGettersAnswerZeroOutsideTheirRange)
{
    // Frequency and duty differ for each channel and from each other: channel 31 holds 131 and
    // 231. A wrong index or a mix-up of the two fields therefore gives a wrong number.
    for (int i = 0; i < 32; ++i)
    {
        MachineStatus.pwm[i].freq = 100u + (uint32_t) i;
        MachineStatus.pwm[i].duty = 200u + (uint32_t) i;
    }
    for (int i = 0; i < 8; ++i)
        MachineStatus.aux[i] = (uint16_t) (10 + i);
    MachineStatus.extIn[0] = 1;
    MachineStatus.extIn[1] = 2;
    MachineStatus.extOut[0] = 3;
    MachineStatus.extOut[1] = 4;

    EXPECT_EQ (machine.GetPwmFreq (0), 100u);
    EXPECT_EQ (machine.GetPwmFreq (31), 131u);
    EXPECT_EQ (machine.GetPwmDuty (31), 231u);
    EXPECT_EQ (machine.GetAux (7), 17);
    EXPECT_EQ (machine.GetExtIn (1), 2u);
    EXPECT_EQ (machine.GetExtOut (1), 4u);

    // The values just outside the range matter most here: -1 lies below the first of the 32
    // channels and 32 is the first index past the last one, 31.
    for (int bad : { -1, 32, 1000 })
    {
        EXPECT_EQ (machine.GetPwmFreq (bad), 0u) << bad;
        EXPECT_EQ (machine.GetPwmDuty (bad), 0u) << bad;
    }
    for (int bad : { -1, 8 })
        EXPECT_EQ (machine.GetAux (bad), 0) << bad;
    for (int bad : { -1, 2 })
    {
        EXPECT_EQ (machine.GetExtIn (bad), 0u) << bad;
        EXPECT_EQ (machine.GetExtOut (bad), 0u) << bad;
    }
}

// Clearing has to drop both parts of a probe result, the valid flag and the nine coordinates. The
// coordinates become NaN rather than zero, because zero is a possible probe position.
TEST_F (MachineState, ProbeLatchAndClear)
{
    for (int i = 0; i < 9; ++i)
        MachineStatus.probePos[i] = 1.0 + i;
    MachineStatus.probeValid = 1;
    EXPECT_TRUE (machine.IsProbeValid());
    EXPECT_EQ (machine.GetProbePosition()[4], 5.0);

    machine.ClearProbe();
    EXPECT_FALSE (machine.IsProbeValid());
    for (int i = 0; i < 9; ++i)
        EXPECT_TRUE (std::isnan (machine.GetProbePositionAxis (i)));
}

// The setting selects the source of the displayed speed: 1 takes the index speed, 2 takes the
// encoder speed with its direction as sign (980 with -1 gives -980), and 0 takes the spindle
// value. The unlisted value 3 falls back to the spindle value as well. The three speeds differ, so
// each result identifies its source.
TEST_F (MachineState, SpindleShownFollowsTheSetting)
{
    MachineStatus.spindle = 1000;
    MachineStatus.ctrlSpindleIdxRpm = 990;
    MachineStatus.ctrlSpindleRpm = 980;
    MachineStatus.ctrlSpindleDir = -1;

    const struct { int setting; double shown; } cases[] = { { 0, 1000 }, { 1, 990 }, { 2, -980 }, { 3, 1000 } };
    SettingsStruct settings {};
    for (const auto& c : cases)
    {
        settings.uiSpindleRPM = c.setting;
        // The machine learns of the setting through ApplySettings, so it has to be called again
        // for each row before the speed is read.
        machine.ApplySettings (settings);
        EXPECT_EQ (machine.GetSpindleUi(), c.shown) << c.setting;
    }
}

// Idle needs both an empty buffer and engine state 0; either one alone is not enough. State 4
// counts as a program at context depth 0 and as a command at depth 1, while states 1 and 3 count
// as a jog. Pause and emergency stop follow the request word independently of the run state:
// requests 1 and 2 give pause, 6 and 7 give emergency stop.
TEST_F (MachineState, RunStatePredicatesFromBufferAndControlBlock)
{
    struct Case
    {
        bool buffEmpty;
        int32_t state, request, depth;
        bool idle, estop, pause, prog, cmd, jog;
    };
    const Case cases[] = {
        // buffer empty and engine idle: nothing runs, whatever else is set
        { true, 0, 0, 0,   true, false, false, false, false, false },
        { true, 0, 7, 0,   true, true, false, false, false, false },
        { true, 0, 1, 0,   true, false, true, false, false, false },
        // buffer still busy while the engine is idle: not idle, not a run
        { false, 0, 0, 0,  false, false, false, false, false, false },
        // a program, a command run (nested), a jog
        { false, 4, 0, 0,  false, false, false, true, false, false },
        { true, 4, 0, 0,   false, false, false, true, false, false },
        { false, 5, 0, 2,  false, false, false, false, true, false },
        { false, 4, 2, 1,  false, false, true, false, true, false },
        { false, 3, 0, 0,  false, false, false, false, false, true },
        { false, 1, 0, 0,  false, false, false, false, false, true },
        { false, 2, 0, 0,  false, false, false, false, false, false },
        { false, 6, 6, 0,  false, true, false, false, false, false },
    };
    for (const auto& c : cases)
    {
        // All four inputs are written for each row, so no row depends on what the one before it
        // left behind.
        MachineStatus.buffEmpty = c.buffEmpty ? 1 : 0;
        block.SetState (c.state);
        block.SetControlRequest (c.request);
        block.SetContextDepth (c.depth);
        const auto where = ::testing::Message() << "buff " << c.buffEmpty << " state " << c.state
                                                << " request " << c.request << " depth " << c.depth;
        EXPECT_EQ (machine.IsIdle(), c.idle) << where;
        EXPECT_EQ (machine.IsEStop(), c.estop) << where;
        EXPECT_EQ (machine.IsPause(), c.pause) << where;
        EXPECT_EQ (machine.IsProgram(), c.prog) << where;
        EXPECT_EQ (machine.IsCommand(), c.cmd) << where;
        EXPECT_EQ (machine.IsJog(), c.jog) << where;
    }

    // Without an engine the machine is idle once the buffer is empty.
    machine.SetControlBlock (nullptr);
    // The last row left the buffer busy, so it has to be marked empty before the machine can be
    // idle. The unlinked block still holds state 6 and request 6; that IsEStop is now false shows
    // the block is no longer consulted.
    MachineStatus.buffEmpty = 1;
    EXPECT_TRUE (machine.IsIdle());
    EXPECT_FALSE (machine.IsEStop());
}

// The order of the steps matters: the stop is first seen while its request is set, then checked
// again after the request is withdrawn, and the latch is released only by an idle machine.
TEST_F (MachineState, StopStaysVisibleFromTheRequestUntilIdle)
{
    MachineStatus.buffEmpty = 1;
    EXPECT_TRUE (machine.IsStop());             // idle counts as stopped

    MachineStatus.buffEmpty = 0;
    block.SetState (MotionControlBlock::stateRunning);
    // The earlier true answer came from being idle and must not have set the latch, or this check
    // would fail.
    EXPECT_FALSE (machine.IsStop());

    block.SetControlRequest (MotionControlBlock::requestStop);
    EXPECT_TRUE (machine.IsStop());
    block.SetControlRequest (MotionControlBlock::requestNone);
    EXPECT_TRUE (machine.IsStop());             // latched while the run winds down

    block.SetState (MotionControlBlock::stateIdle);
    MachineStatus.buffEmpty = 1;
    EXPECT_TRUE (machine.IsStop());             // idle: the latch is cleared
    // The buffer is still marked empty, but a running engine is enough to make the machine not
    // idle. The false answer below therefore proves that the latch was dropped, as neither
    // idleness nor a request can hide it.
    block.SetState (MotionControlBlock::stateRunning);
    EXPECT_FALSE (machine.IsStop());
}

// The six arguments have different values, so two of them swapped on the way in or out would be
// noticed. Before the first call the axis number is -1, which keeps it apart from axis 0.
TEST_F (MachineState, HandwheelState)
{
    EXPECT_EQ (machine.GetMpgAxisNum(), -1);
    machine.SetMpgState (0x1234, 3, 2, -5, -7, 4);
    machine.SetMpgVelocity (2.5);
    EXPECT_EQ (machine.GetMpgKey(), 0x1234);
    EXPECT_EQ (machine.GetMpgAxis(), 3);
    EXPECT_EQ (machine.GetMpgMode(), 2);
    EXPECT_EQ (machine.GetMpgDelta(), -5);
    // The cast makes the comparison a signed 32-bit one, so that the -7 passed in is compared as
    // -7.
    EXPECT_EQ ((int32_t) machine.GetMpgValue(), -7);
    EXPECT_EQ (machine.GetMpgAxisNum(), 4);
    EXPECT_EQ (machine.GetMpgVelocity(), 2.5);
}

//==============================================================================
// Refresh of a modal state

TEST_F (MachineState, UpdateModalStateWithoutAStateTouchesNothing)
{
    auto& c = ConnectRecorder();
    // Drops the calls recorded while connecting, so the empty list below speaks for the refresh
    // alone and shows that a null state stops it before the controller is asked.
    c.ClearCalls();
    EXPECT_FALSE (machine.UpdateModalState (nullptr));
    EXPECT_TRUE (c.Calls().empty());
}

TEST_F (MachineState, UpdateModalStateCopiesTheMachineIntoTheState)
{
    auto& c = ConnectRecorder();
    c.ClearCalls();

    Interpreter::ModalStateCls state;
    state.coordSystemOffset = POSITION (10, 20, 0, 0, 0, 0, 0, 0, 0);
    // The four corners lie on the plane Z = X + 2Y, so the expected correction is easy to work
    // out: at X5 Y5 it is 5 + 10 = 15. The lookup uses machine coordinates; the program position
    // of X-5 Y-15 would give -35 instead.
    state.warpPoints.Add (POSITION (0, 0, 0));
    state.warpPoints.Add (POSITION (10, 0, 10));
    state.warpPoints.Add (POSITION (0, 10, 20));
    state.warpPoints.Add (POSITION (10, 10, 30));

    MachineStatus.motorPos[0] = 5;
    MachineStatus.motorPos[1] = 5;
    MachineStatus.motorPos[2] = 100;
    MachineStatus.motorsEnabled = 1;
    MachineStatus.limitsEnabled = 0;
    MachineStatus.outputs = 0x5;
    MachineStatus.pwm[0].freq = 10000;
    MachineStatus.pwm[31].duty = 50000;
    // The soft limits come from the live values of the engine's control block
    // where one is linked, else from the settings applied last.
    SettingsStruct applied {};
    applied.softLimitsIgnore = 3;
    machine.ApplySettings (applied);
    // The fixture links its own block, which this local pointer's name hides inside the if.
    // Setting both sources to 3 keeps the expected result the same whichever of them is read.
    if (auto* block = machine.GetControlBlock())
        block->SetSoftLimitsIgnore (3);
    // Both flags start out opposite to the record, so each must really be overwritten for the
    // checks below to pass.
    state.motorsEnabled = false;
    state.limitsHardEnabled = true;

    EXPECT_TRUE (machine.UpdateModalState (&state));
    // One refresh asks the controller for exactly one update.
    EXPECT_EQ (c.Calls(), std::vector<std::string> { "Update 0" });

    EXPECT_EQ (state.machinePos[2], 100.0);
    EXPECT_TRUE (state.warpValid);
    EXPECT_NEAR (state.warpZ, 15.0, 1e-12);                  // the grid at X5 Y5
    EXPECT_NEAR (state.programPos[0], -5.0, 1e-12);          // 5 - 10
    EXPECT_NEAR (state.programPos[1], -15.0, 1e-12);         // 5 - 20
    EXPECT_NEAR (state.programPos[2], 85.0, 1e-12);          // 100 - warp 15
    EXPECT_TRUE (state.motorsEnabled);
    EXPECT_FALSE (state.limitsHardEnabled);
    EXPECT_FALSE (state.limitsSoftEnabled);
    EXPECT_EQ (state.outputs, 5u);
    EXPECT_EQ (state.outputPwmFrequency[0], 10000.0);
    EXPECT_EQ (state.outputPwmDuty[31], 50000.0);

    // Unmoved machine: false. Warp switched off: no correction.
    EXPECT_FALSE (machine.UpdateModalState (&state));
    // The return value reports movement only. Although the warp switch and the soft limits change
    // here, the next call must still return false, and yet it must carry both changes into the
    // state.
    state.warpEnabled = false;
    applied.softLimitsIgnore = 0;
    machine.ApplySettings (applied);
    if (auto* block = machine.GetControlBlock())
        block->SetSoftLimitsIgnore (0);
    MachineStatus.motorPos[8] = 1e-10;          // below the equality tolerance
    EXPECT_FALSE (machine.UpdateModalState (&state));
    EXPECT_FALSE (state.warpValid);
    EXPECT_EQ (state.warpZ, 0.0);
    EXPECT_NEAR (state.programPos[2], 100.0, 1e-12);
    EXPECT_TRUE (state.limitsSoftEnabled);
    // This step is above the tolerance that swallowed 1e-10, so the same axis now counts as moved.
    // Using the ninth axis also shows that the comparison reaches the last one.
    MachineStatus.motorPos[8] = 1e-6;
    EXPECT_TRUE (machine.UpdateModalState (&state));
}

//==============================================================================
// Derived positions

class MachineStatePositions : public MachineState
{
protected:
    // The base SetUp runs first, as it prepares the machine that then gets the test clock. The
    // lambda reads nowMs at each call, so adding to the field is all it takes to let time pass.
    void SetUp() override
    {
        MachineState::SetUp();
        machine.SetMillisecondClock ([this] { return nowMs; });
    }

    // Only writes the record; the derived positions follow at the next UpdatePositions.
    void SetMotor (const POSITION& p)
    {
        for (int i = 0; i < 9; ++i)
            MachineStatus.motorPos[i] = p[i];
    }

    // Stands still unless a test adds to it, so the limits of 100 and 250 ms can be tested to the
    // exact millisecond.
    uint32_t nowMs = 5000;
};

// The defaults are not alike: work and display-unit positions are undefined until the first
// refresh, whereas the operator position and the distance to go start as a default POSITION.
TEST_F (MachineStatePositions, PositionsBeforeTheFirstRefreshAreUndefined)
{
    EXPECT_FALSE (machine.GetWorkPosition().IsAnyDefined());
    EXPECT_FALSE (machine.GetWorkUnitsPosition().IsAnyDefined());
    EXPECT_FALSE (machine.GetMotorUnitsPosition().IsAnyDefined());
    EXPECT_EQ (machine.GetOperatorPosition(), POSITION());
    EXPECT_EQ (machine.GetDistance(), POSITION());
}

// The work position is the motor position minus the coordinate offset, 25.4 - 1 = 24.4 on X, and
// the operator offset is added to that, 10 + 90 = 100 on axis 3. With the flag set to true, linear
// axes are divided by 25.4 for display, so axis 6 turns 254 into 10.
TEST_F (MachineStatePositions, WorkOperatorAndDisplayUnitPositions)
{
    Interpreter::ModalStateCls main;
    main.coordSystemOffset = POSITION (1, 2, 3, 0, 0, 0, 0, 0, 0);
    main.operatorOffset = POSITION (0, 0, 0, 90, 0, 0, 0, 0, 0);
    SetMotor (POSITION (25.4, 50.8, 3, 10, 0, 0, 254, 0, 0));

    machine.UpdatePositions (&main, true);

    const POSITION work = machine.GetWorkPosition();
    EXPECT_NEAR (work[0], 24.4, 1e-12);
    EXPECT_NEAR (work[2], 0.0, 1e-12);
    EXPECT_NEAR (machine.GetOperatorPosition()[3], 100.0, 1e-12);

    const POSITION motorInch = machine.GetMotorUnitsPosition();
    EXPECT_NEAR (motorInch[0], 1.0, 1e-12);
    EXPECT_NEAR (motorInch[1], 2.0, 1e-12);
    EXPECT_NEAR (motorInch[3], 10.0, 1e-12);    // rotary: never converted
    EXPECT_NEAR (motorInch[6], 10.0, 1e-12);
    EXPECT_NEAR (machine.GetWorkUnitsPosition()[0], 24.4 / 25.4, 1e-12);
    EXPECT_NEAR (machine.GetOperatorUnitsPosition()[3], 100.0, 1e-12);

    machine.UpdatePositions (&main, false);
    EXPECT_NEAR (machine.GetMotorUnitsPosition()[0], 25.4, 1e-12);

    // Without a modal state the work position is the motor position.
    machine.UpdatePositions (nullptr, false);
    EXPECT_NEAR (machine.GetWorkPosition()[0], 25.4, 1e-12);
}

// Motor Z stays at 100 throughout, so a change in work Z can only come from the correction. Moving
// does not refresh the cached correction; only its age does.
TEST_F (MachineStatePositions, WarpCorrectionIsReusedForAQuarterSecond)
{
    Interpreter::ModalStateCls main;
    main.warpPoints.Add (POSITION (0, 0, 0));
    main.warpPoints.Add (POSITION (10, 0, 10));
    main.warpPoints.Add (POSITION (0, 10, 20));
    main.warpPoints.Add (POSITION (10, 10, 30));

    SetMotor (POSITION (5, 5, 100));
    machine.UpdatePositions (&main, false);
    EXPECT_NEAR (machine.GetWorkPosition()[2], 85.0, 1e-12);

    SetMotor (POSITION (10, 10, 100));
    // At an age of exactly 250 ms the value is still reused, so Z keeps the old correction of 15
    // although the grid gives 10 + 20 = 30 at the new place. One millisecond later it is
    // recomputed, and 100 - 30 = 70.
    nowMs += 250;
    machine.UpdatePositions (&main, false);
    EXPECT_NEAR (machine.GetWorkPosition()[2], 85.0, 1e-12);    // cached value

    nowMs += 1;
    machine.UpdatePositions (&main, false);
    EXPECT_NEAR (machine.GetWorkPosition()[2], 70.0, 1e-12);    // recomputed at X10 Y10
}

// The wait runs from the last time the distance was cleared, and idling, a stop and a jog each
// clear it. The steps build on one another, since clock, latch and target carry over from one to
// the next.
TEST_F (MachineStatePositions, DistanceToGoWaitsAfterEveryClear)
{
    const POSITION target (10, 0, -5, 0, 0, 0, 0, 0, 0);
    machine.SetExecTarget (&target);
    // A null target is ignored rather than clearing the stored one; the 6.0 expected further down
    // is 10 - 4 and depends on the target being kept.
    machine.SetExecTarget (nullptr);            // leaves the target
    SetMotor (POSITION (4, 0, 0));

    // Idle: zero.
    MachineStatus.buffEmpty = 1;
    machine.UpdatePositions (nullptr, false);
    EXPECT_EQ (machine.GetDistance(), POSITION());

    // A run starts: zero for the first 100 ms, then target minus motor.
    MachineStatus.buffEmpty = 0;
    block.SetState (MotionControlBlock::stateRunning);
    // The idle update cleared the distance at 5000. At 5100 the wait is not yet over, and at 5101
    // it is, so the limit itself still counts as waiting.
    nowMs += 100;
    machine.UpdatePositions (nullptr, false);
    EXPECT_EQ (machine.GetDistance(), POSITION());
    nowMs += 1;
    machine.UpdatePositions (nullptr, false);
    EXPECT_NEAR (machine.GetDistance()[0], 6.0, 1e-12);
    EXPECT_NEAR (machine.GetDistance()[2], -5.0, 1e-12);
    // The first group combines the distances 6, 0 and -5 into the root of 36 + 0 + 25 = 61. The
    // other axes have nothing left to travel, so the second length is exactly zero.
    const VECTOR lengths = machine.GetDistanceGroupLengths();
    EXPECT_NEAR (lengths.x, std::sqrt (61.0), 1e-12);
    EXPECT_EQ (lengths.y, 0.0);

    // A stop request: zero from then on, even after the word is back to 0,
    // until the machine is idle.
    block.SetControlRequest (MotionControlBlock::requestStop);
    machine.UpdatePositions (nullptr, false);
    EXPECT_EQ (machine.GetDistance(), POSITION());
    block.SetControlRequest (MotionControlBlock::requestNone);
    // A full second rules out the 100 ms wait as the reason for the zero, which leaves the latched
    // stop as its cause.
    nowMs += 1000;
    machine.UpdatePositions (nullptr, false);
    EXPECT_EQ (machine.GetDistance(), POSITION());

    // Idle again, then a jog: zero throughout.
    MachineStatus.buffEmpty = 1;
    block.SetState (MotionControlBlock::stateIdle);
    // This is the only call on the machine while it is idle, so it must not be dropped: here the
    // machine can notice that the stop has ended, and without that the final check would still
    // read zero.
    machine.UpdatePositions (nullptr, false);
    MachineStatus.buffEmpty = 0;
    block.SetState (MotionControlBlock::stateJogging);
    nowMs += 1000;
    machine.UpdatePositions (nullptr, false);
    EXPECT_EQ (machine.GetDistance(), POSITION());

    // The jog has ended and a run goes on: again only after 100 ms.
    block.SetState (MotionControlBlock::stateRunning);
    // The jog update cleared the distance at 7101, so 7151 is still within the wait and 7202 is
    // 101 ms after it. The update at 7151 must not restart the wait, or only 51 ms would have
    // passed at the last check and the distance would still be zero.
    nowMs += 50;
    machine.UpdatePositions (nullptr, false);
    EXPECT_EQ (machine.GetDistance(), POSITION());
    nowMs += 51;
    machine.UpdatePositions (nullptr, false);
    EXPECT_NEAR (machine.GetDistance()[0], 6.0, 1e-12);
}
