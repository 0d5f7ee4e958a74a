/*
 * Checks the handlers that change modal state, offsets and outputs, and the block word helpers at
 * the end. A test calls a handler directly and then looks at the state, the records sent to the
 * command sink, and the message and trace left by a refusal. Handlers return 0 when they accept
 * and 1 when they refuse. The cmdSink switch decides whether records are made, so tests that read
 * records set it first. Positions are kept twice, as machinePos and as programPos, and a change of
 * offset, scale or rotation has to recompute the second from the first.
 */
#include "HandlerFixture.h"

#include "../state/FakeMachineStateProvider.h"
#include "interpreter/run/BlockWords.h"
#include "interpreter/run/LineParseCls.h"
#include "interpreter/run/SubsCls.h"

using namespace HandlerTest;

TEST (HandlersModal, PlaneRefusedWhileCompensating)
{
    Handlers h;
    // Compensation works in XY only. The refused change must leave the plane as it was, while
    // selecting XY again is still accepted.
    h.state.toolCompMode = Interpreter::toolCompLeft;
    EXPECT_EQ (h.Set_Plane (Interpreter::planeZX), 1);
    EXPECT_EQ (h.message(), "Tool compensation can not be used with Plane ZX");
    EXPECT_EQ (h.trace (0), "Set_Plane");
    EXPECT_EQ (h.state.plane, Interpreter::planeXY);
    EXPECT_EQ (h.Set_Plane (Interpreter::planeXY), 0);
}

TEST (HandlersModal, PlaneChangeRecomputesUnderRotation)
{
    Handlers h;
    // With the frame turned by 90 degrees, machine Y 10 reads as X 10. The turn depends on the
    // plane, so a plane change alters the reading although the machine has not moved, and
    // programPos has to be computed anew.
    h.state.rotationAngle = 90;
    h.state.machinePos = POSITION (0, 10, 0);
    h.state.programPos = h.state.ToWork (h.state.machinePos);
    ExpectPosition (h.state.programPos, POSITION (10, 0, 0));
    ASSERT_EQ (h.Set_Plane (Interpreter::planeYZ), 0);
    ExpectPosition (h.state.programPos, h.state.ToWork (h.state.machinePos));
    EXPECT_NEAR (h.state.programPos[0], 0.0, 1e-9);     // the XY turn no longer applies
}

TEST (HandlersModal, ToolNumbers)
{
    Handlers h;
    // Tool numbers end at 999: 1000 and -1 are refused. The accepted 999 becomes the current tool
    // with Cmd_ToolChange, which also clears the pending name.
    EXPECT_EQ (h.Set_ToolSelected (1000), 1);
    EXPECT_EQ (h.message(), "Tool number is not valid");
    EXPECT_EQ (h.Set_ToolSelected (-1), 1);
    EXPECT_EQ (h.Set_ToolSelected (999), 0);
    h.state.toolChangeName = "old";
    EXPECT_EQ (h.Cmd_ToolChange(), 0);
    EXPECT_EQ (h.state.currentTool, 999);
    EXPECT_TRUE (h.state.toolChangeName.empty());
    // Set_ToolSet makes the tool current directly, without a tool change.
    EXPECT_EQ (h.Set_ToolSet (7), 0);
    EXPECT_EQ (h.state.currentTool, 7);
    // A fresh set of handlers, so that entry 0 of the trace belongs to this refusal.
    Handlers bad;
    EXPECT_EQ (bad.Set_ToolSet (1000), 1);
    EXPECT_EQ (bad.trace (0), "Set_ToolSet");
}

TEST (HandlersModal, FeedAndSpindleByMode)
{
    Handlers h;
    h.cmdSink = true;
    // One call serves three feed modes, and each mode keeps its value in a field of its own. The
    // maximum in the statistics is still 250 after the inverse time feed of 3.
    h.Set_FeedRate (250);
    EXPECT_EQ (h.state.feedPerMinute, 250.0);
    h.Set_FeedMode (Interpreter::feedInverseTimeMode);
    h.Set_FeedRate (3);
    EXPECT_EQ (h.state.feedInverseTime, 3.0);
    EXPECT_EQ (h.Stats.feedMax, 250.0);
    h.Set_FeedMode (Interpreter::feedPerRevMode);
    h.Set_FeedRate (0.1);
    EXPECT_EQ (h.state.feedPerRev, 0.1);

    EXPECT_EQ (h.Cmd_SpindleSpeed (1200), 0);
    ASSERT_EQ (h.records.size(), 1u);
    EXPECT_EQ (h.records[0].type, MotionCmd::typeSpindleCmd);
    EXPECT_EQ (h.records[0].spindleCmd.command, 3);
    EXPECT_EQ (h.records[0].spindleCmd.speed, 1200.0);
    EXPECT_EQ (h.Stats.spindleMax, 1200.0);

    // In surface speed mode the same call stores its value as a surface speed and leaves the
    // spindle at 1200 rpm.
    h.Set_SpindleMode (Interpreter::spindleSurfaceSpeedMode);
    EXPECT_EQ (h.Cmd_SpindleSpeed (60000), 0);
    EXPECT_EQ (h.state.spindleSurfaceSpeed, 60000.0);
    EXPECT_EQ (h.state.spindleRpm, 1200.0);

    // Mode 7 is none of the known ones. The error comes from the speed command that follows, which
    // finds no case for it.
    h.Set_SpindleMode (7);
    EXPECT_EQ (h.Cmd_SpindleSpeed (10), 1);
    EXPECT_EQ (h.message(), "Unexpected 'SpindleSpeed'");
}

TEST (HandlersModal, MachineCommandRecords)
{
    Handlers h;
    h.cmdSink = true;
    // Set directly in the state, because the spindle records below take their speed from there.
    h.state.spindleRpm = 1000;
    h.Cmd_Spindle (Interpreter::spindleClockwise);
    h.Cmd_Spindle (Interpreter::spindleCounterClockwise);
    h.Cmd_Spindle (Interpreter::spindleStopped);
    h.Cmd_CoolantMist (true);
    h.Cmd_CoolantFlood (false);
    h.Cmd_MotorsEnable (false);
    h.Cmd_LimitsHardEnable (false);
    h.Cmd_LimitsSoftEnable (true);
    // A NaN tolerance stands for one that was not given, and the record then carries 0.0.
    h.Set_MotionMode (Interpreter::blendContinuous, std::nan (""));
    h.Set_MotionMode (Interpreter::blendContinuous, 0.25);
    // Exact path sends a tolerance of 0 in its record even though 0.25 is passed, while the state
    // still holds 0.25 at the end.
    h.Set_MotionMode (Interpreter::blendExactPath, 0.25);
    h.Cmd_Pause (true);
    // Delays of 0 and -1 produce no record, which is why the fifteen calls here leave thirteen.
    h.Cmd_Delay (0);
    h.Cmd_Delay (-1);
    h.Cmd_Delay (1.5);

    ASSERT_EQ (h.records.size(), 13u);
    EXPECT_EQ (h.records[0].spindle.direction, 1);
    EXPECT_EQ (h.records[0].spindle.speed, 1000.0);
    EXPECT_EQ (h.records[1].spindle.direction, -1);
    EXPECT_EQ (h.records[2].spindle.direction, 0);
    EXPECT_EQ (h.records[3].type, MotionCmd::typeCoolantMist);
    EXPECT_EQ (h.records[3].onOff.on, 1);
    EXPECT_EQ (h.records[4].onOff.on, 0);
    EXPECT_EQ (h.records[5].type, MotionCmd::typeMotorsEnable);
    EXPECT_EQ (h.records[6].limits.enable, 0);
    EXPECT_EQ (h.records[7].type, MotionCmd::typeLimitsSoftEnable);
    EXPECT_EQ (h.records[7].limits.enable, 1);
    EXPECT_EQ (h.records[8].motionMode.blend, 1);
    EXPECT_EQ (h.records[8].motionMode.tolerance, 0.0);
    EXPECT_EQ (h.records[9].motionMode.tolerance, 0.25);
    EXPECT_EQ (h.records[10].motionMode.blend, 0);
    EXPECT_EQ (h.records[10].motionMode.tolerance, 0.0);
    EXPECT_EQ (h.records[11].pause.optional, 1);
    EXPECT_EQ (h.records[12].delay.seconds, 1.5);
    for (const MotionCmd::Data& r : h.records)
        EXPECT_EQ (r.line, 7);
    EXPECT_FALSE (h.state.motorsEnabled);
    EXPECT_EQ (h.state.blendTolerance, 0.25);
}

TEST (HandlersModal, SimulationChangesStateWithoutRecords)
{
    // No command sink is set, as in a simulation: spindle, coolant and override calls still change
    // the state that later lines depend on, but send nothing.
    Handlers h;
    h.Cmd_Spindle (Interpreter::spindleClockwise);
    h.Cmd_CoolantFlood (true);
    h.Cmd_SpindleSpeed (500);
    h.Cmd_OverridesEnable (false);
    EXPECT_TRUE (h.records.empty());
    EXPECT_EQ (h.state.spindleState, Interpreter::spindleClockwise);
    EXPECT_TRUE (h.state.flood);
    EXPECT_FALSE (h.state.feedOverrideEnabled);
}

TEST (HandlersModal, OptionRecords)
{
    Handlers h;
    h.cmdSink = true;
    // A negative speed shows that the spindle command records carry the size alone, 300.
    h.state.spindleRpm = -300;
    h.Cmd_OverridesEnable (true);
    h.Cmd_FeedOverrideEnable (false);
    h.Cmd_SpindleOverrideEnable (true);
    h.Cmd_PauseEnable (true);
    h.Cmd_THCEnable (true, true, 120);
    h.Cmd_TransformationEnable (false);
    h.Cmd_MetaEnable (true);
    h.Cmd_WarpEnable (false);
    h.Cmd_SwapEnable (true);

    // The expected option numbers in order, with 0 marking a spindle command record. Nine calls
    // give eleven records, because Cmd_OverridesEnable and Cmd_SpindleOverrideEnable each send a
    // spindle command after their option.
    const int kinds[] = { 1, 0, 2, 3, 0, 4, 5, 6, 7, 8, 9 };
    ASSERT_EQ (h.records.size(), 11u);
    for (size_t i = 0; i < 11; ++i)
    {
        if (kinds[i] == 0)
        {
            EXPECT_EQ (h.records[i].type, MotionCmd::typeSpindleCmd);
            EXPECT_EQ (h.records[i].spindleCmd.speed, 300.0);
        }
        else
        {
            EXPECT_EQ (h.records[i].type, MotionCmd::typeOption);
            EXPECT_EQ (h.records[i].option.option, kinds[i]);
        }
    }
    EXPECT_EQ (h.records[2].option.value, 0);
    EXPECT_EQ (h.records[6].option.flag, 1);
    // The rate goes out per second: 120 / 60 = 2.0.
    EXPECT_EQ (h.records[6].option.rate, 2.0);
    EXPECT_FALSE (h.state.transformationEnabled);
    EXPECT_TRUE (h.state.metaEnabled);
}

TEST (HandlersModal, SetPositionBeginAndEnd)
{
    CorvantixTest::FakeMachineStateProvider machine;
    // Differs from the position the handlers reach by themselves, so the begin record below shows
    // which of the two it was filled from.
    machine.machinePosition = POSITION (1, 2, 3);
    machine.motorDelta = POSITION (0.1, 0.2, 0.3);

    Handlers h;
    h.cmdSink = true;
    h.state.workOffset = POSITION (10, 0, 0);
    // NaN marks an axis that was not given. Y and Z keep their 0, yet the mask names all nine
    // axes. With a work offset of 10 the program then reads 5 - 10 = -5.
    h.Cmd_SetPosition (POSITION (5, std::nan (""), std::nan (""), std::nan (""), std::nan (""), std::nan (""),
                                 std::nan (""), std::nan (""), std::nan ("")));
    ASSERT_EQ (h.records.size(), 1u);
    EXPECT_EQ (h.records[0].setPosition.axisMask, 0x1FF);
    ExpectPosition (h.state.machinePos, POSITION (5, 0, 0));
    ExpectPosition (h.state.programPos, POSITION (-5, 0, 0));

    // From here on the machine supplies the begin record: its position becomes startPos and its
    // motor delta startAux, in place of the X 5 set before.
    h.state.SetMachineStateProvider (&machine);
    h.Cmd_Begin();
    ASSERT_EQ (h.records.size(), 2u);
    ExpectPosition (h.records[1].begin.startPos, POSITION (1, 2, 3));
    ExpectPosition (h.records[1].begin.startAux, POSITION (0.1, 0.2, 0.3));
    EXPECT_EQ (h.records[1].begin.beginFlag, 0);

    h.Cmd_End();
    // The second end must not ask for the start state again, so the count stays at 1.
    h.Cmd_End();
    EXPECT_EQ (h.startStateCalls, 1);
    EXPECT_EQ (h.records[2].type, MotionCmd::typeEnd);
    EXPECT_EQ (h.records[2].line, 3);
}

//==============================================================================
TEST (HandlersOutputs, RangeChecks)
{
    using Call = int (*) (Handlers&);
    // The lambdas capture nothing, so they convert to the plain function pointer Call. In the
    // parameter calls the second and third arguments are the first parameter and the count, and
    // the last one used is first + count - 1: from 2147483647 with a count of 2 it would be
    // 2147483648, past the largest int. In "param short" four parameters do not fit a total of 2
    // bytes.
    struct Case { const char* name; Call call; const char* message; } cases[] = {
        { "input 9",     [] (Handlers& h) { return h.Cmd_WaitForInput (9); },        "Value P must be beween 1 and 8" },
        { "output 33",   [] (Handlers& h) { return h.Cmd_Output (33, 1); },          "Value P must be beween 1 and 32" },
        { "pwm 0",       [] (Handlers& h) { return h.Cmd_OutputPWM (0, 100, 50); },  "Value P must be beween 1 and 32" },
        { "rc 40",       [] (Handlers& h) { return h.Cmd_OutputRC (40, 50); },       "Value P must be beween 1 and 32" },
        { "spi h3",      [] (Handlers& h) { return h.Cmd_OutputSPI (3, 1, 1); },     "Value H must be beween 1 and 2" },
        { "pin h0",      [] (Handlers& h) { return h.Cmd_OutputSPIpin (0, 1, 1, 1); }, "Value H must be beween 1 and 2" },
        { "serial h2",   [] (Handlers& h) { return h.Cmd_OutputSerial (2, 1); },     "Value H must be beween 0 and 1" },
        { "spi 481",     [] (Handlers& h) { return h.Cmd_OutputSPI (1, 1, 481); },   "Maximum data size is 480" },
        { "param short", [] (Handlers& h) { return h.Cmd_OutputSPIparam (1, 100, 4, 0, 0, 2); }, "Maximum data size is 480" },
        { "param start", [] (Handlers& h) { return h.Cmd_OutputSPIparam (1, 0, 2, 0, 0, 2); },   "Parameter is out of range '0'" },
        { "nan p",       [] (Handlers& h) { return h.Cmd_WaitForInput (std::nan ("")); },        "Value P must be beween 1 and 8" },
        // A run of parameters whose last number would pass the int range.
        { "serial run",  [] (Handlers& h) { return h.Cmd_OutputSerialparam (0, 2147483647, 2, 0, 0); }, "Parameter is out of range '2147483647'" },
        { "i2c run",     [] (Handlers& h) { return h.Cmd_OutputI2Cparam (8, 2147483600, 480, 0, 0); },  "Parameter is out of range '2147483600'" },
        { "spi run",     [] (Handlers& h) { return h.Cmd_OutputSPIparam (1, 2147483647, 2, 0, 0, 2); }, "Parameter is out of range '2147483647'" },
        { "serial big",  [] (Handlers& h) { return h.Cmd_OutputSerialparam (0, 1e12, 1, 0, 0); },       "Parameter is out of range '1000000000000'" },
        { "i2c inf",     [] (Handlers& h) { return h.Cmd_OutputI2Cparam (8, -INFINITY, 1, 0, 0); },     "Parameter is out of range '-INF'" },
    };
    // Each case gets its own handlers, with the sink on, so the absence of records comes from the
    // refusal and not from a missing sink.
    for (const Case& c : cases)
    {
        Handlers h;
        h.cmdSink = true;
        EXPECT_EQ (c.call (h), 1) << c.name;
        EXPECT_EQ (h.message(), c.message) << c.name;
        EXPECT_TRUE (h.records.empty()) << c.name;
    }
}

TEST (HandlersOutputs, OutputsAndPwm)
{
    Handlers h;
    // Pulse widths for 0 and 100 percent. At 50 percent the width is 1500, and at 50 Hz the period
    // is 20000 microseconds, so the duty expected below is 7.5 percent.
    h.Settings.spindleRCLo = 1000;
    h.Settings.spindleRCHi = 2000;
    h.cmdSink = true;
    // The arrays count from 0, so index 1 is output 2.
    h.state.outputPwmDuty[1] = 30;
    h.state.outputPwmFrequency[1] = 100;
    // Output 0 addresses the whole group as a bit mask: 5 switches outputs 1 and 3 on. Output 2 is
    // off in that mask, and its PWM duty is cleared as well.
    h.Cmd_Output (0, 5);
    EXPECT_EQ (h.state.outputs, 5u);
    EXPECT_EQ (h.state.outputPwmDuty[1], 0.0);
    EXPECT_EQ (h.records[0].output.output, 0);
    EXPECT_EQ (h.records[0].output.value, 5);
    // Switching output 3 off clears bit 2 and turns the mask from 5 into 1.
    h.Cmd_Output (3, 0);
    EXPECT_EQ (h.state.outputs, 1u);
    EXPECT_EQ (h.records[1].output.value, 0);

    h.Cmd_OutputPWM (2, 1000, 50);
    EXPECT_EQ (h.state.outputPwmFrequency[1], 1000.0);
    // A duty of 0 ends the PWM, so the stored frequency goes back to 0 too.
    h.Cmd_OutputPWM (2, 1000, 0);
    EXPECT_EQ (h.state.outputPwmFrequency[1], 0.0);
    h.Cmd_OutputRC (1, 50);
    const MotionCmd::Data& rc = h.records.back();
    EXPECT_EQ (rc.type, MotionCmd::typeOutputPWM);
    EXPECT_EQ (rc.outputPWM.frequency, 50.0);
    EXPECT_DOUBLE_EQ (rc.outputPWM.duty, 7.5);

    // Without the sink, output calls leave the state alone, unlike the spindle and coolant calls.
    Handlers sim;
    sim.Cmd_Output (1, 1);
    sim.Cmd_OutputPWM (1, 10, 10);
    EXPECT_EQ (sim.state.outputs, 0u);
    EXPECT_EQ (sim.state.outputPwmDuty[0], 0.0);
    EXPECT_TRUE (sim.records.empty());
}

TEST (HandlersOutputs, BusDataLayouts)
{
    Handlers h;
    h.cmdSink = true;
    // Reads the data of the latest record, up to dataLen. The bytes become ints so that the
    // vectors compare with plain number lists.
    auto bytes = [&] () { const MotionCmd::Data& r = h.records.back(); return std::vector<int> (r.bus.data, r.bus.data + r.bus.dataLen); };

    // SPI sends the high byte first: 258 is 1 * 256 + 2. A length of -1 lets the handler choose,
    // and a longer length pads with zeros in front.
    h.Cmd_OutputSPI (1, 258, -1);
    EXPECT_EQ (bytes(), (std::vector<int> { 1, 2 }));
    h.Cmd_OutputSPI (1, 258, 4);
    EXPECT_EQ (bytes(), (std::vector<int> { 0, 0, 1, 2 }));
    h.Cmd_OutputSPI (1, 0x010203, 3);
    EXPECT_EQ (bytes(), (std::vector<int> { 1, 2, 3 }));
    h.Cmd_OutputSPI (1, 0x01020304, 6);
    EXPECT_EQ (bytes(), (std::vector<int> { 0, 0, 1, 2, 3, 4 }));
    // 70000 is 0x11170 and would fit three bytes, but the chosen length is four, with a leading
    // zero.
    h.Cmd_OutputSPI (2, 70000, -1);
    EXPECT_EQ (bytes(), (std::vector<int> { 0, 1, 0x11, 0x70 }));
    // A length of 0 is kept as given and is not taken as a request to choose one.
    h.Cmd_OutputSPI (1, 5, 0);
    EXPECT_EQ (h.records.back().bus.dataLen, 0);

    h.Cmd_OutputSPIpin (2, 3, 1, 0);
    EXPECT_EQ (h.records.back().bus.arg, 3);
    EXPECT_EQ (bytes(), (std::vector<int> { 1 }));

    // Serial sends the low byte first, the reverse of SPI: 258 gives 2, 1, and 16777216, which is
    // 2 to the power of 24, gives its 1 last.
    h.Cmd_OutputSerial (1, 258);
    EXPECT_EQ (h.records.back().type, MotionCmd::typeSerial);
    EXPECT_EQ (bytes(), (std::vector<int> { 2, 1 }));
    h.Cmd_OutputSerial (0, 16777216);
    EXPECT_EQ (bytes(), (std::vector<int> { 0, 0, 0, 1 }));
    h.Cmd_OutputI2C (80, 3);
    EXPECT_EQ (h.records.back().type, MotionCmd::typeI2C);
    EXPECT_EQ (h.records.back().bus.arg, 80);
    EXPECT_EQ (h.records.back().bus.channel, 0);
    EXPECT_EQ (bytes(), (std::vector<int> { 3 }));

    // Parameter bytes: locals below 1000, the global store above; rounded,
    // negative and unset as 0, low eight bits.
    h.locals = { { 100, 1.4 }, { 101, 255.5 }, { 102, -3 }, { 103, 258 } };
    // Four parameters fill the end of an eight-byte message, with zeros in front. 1.4 rounds to 1,
    // 255.5 rounds to 256 whose low byte is 0, -3 becomes 0, and 258 leaves 2.
    h.Cmd_OutputSPIparam (1, 100, 4, 7, 2, 8);
    EXPECT_EQ (bytes(), (std::vector<int> { 0, 0, 0, 0, 1, 0, 0, 2 }));
    EXPECT_EQ (h.records.back().bus.replyTag, 7);
    EXPECT_EQ (h.records.back().bus.replyLen, 2);

    // The run from 999 to 1001 crosses from the locals to the global store. Only 1000 has a value,
    // so 65 stands between two zeros.
    h.state.parameters.SetValueByKey ("1000", true, true, 65, -1, 0, 0, 0);
    h.Cmd_OutputSerialparam (1, 999, 3, 0, 0);
    EXPECT_EQ (bytes(), (std::vector<int> { 0, 65, 0 }));
    h.Cmd_OutputI2Cparam (8, 100, 2, 0, 1);
    EXPECT_EQ (bytes(), (std::vector<int> { 1, 0 }));

    // The last parameter of a run may be the largest int.
    EXPECT_EQ (h.Cmd_OutputSerialparam (0, 2147483646, 2, 0, 0), 0);
    EXPECT_EQ (bytes(), (std::vector<int> { 0, 0 }));
}

//==============================================================================
TEST (HandlersOffsets, ToolTableEntries)
{
    Handlers h;
    // An undefined axis means "leave this one as it is", so the first entry sets the diameter
    // alone.
    const POSITION none = POSITION::Undefined();
    ASSERT_EQ (h.Set_ToolTableEntry (3, none, "", 4.0), 0);
    EXPECT_EQ (h.state.toolTable.Find (3)->diameter, 4.0);
    EXPECT_TRUE (h.state.toolTable.TakeModified());

    // The current tool with its offset active: the offset follows the table.
    h.state.currentTool = 3;
    h.state.toolOffsetActive = true;
    POSITION z = none;
    z[2] = 25;
    // The NaN diameter keeps the 4.0 from before. The new offset takes effect at once, so Z reads
    // 0 - 25 = -25.
    ASSERT_EQ (h.Set_ToolTableEntry (3, z, "probe", std::nan ("")), 0);
    EXPECT_EQ (h.state.toolTable.Find (3)->comment, "probe");
    EXPECT_EQ (h.state.toolTable.Find (3)->diameter, 4.0);
    EXPECT_EQ (h.state.toolOffset[2], 25.0);
    EXPECT_NEAR (h.state.programPos[2], -25.0, 1e-12);

    // Touch-off: the current point reads Z 10 with the new offset.
    z[2] = 10;
    ASSERT_EQ (h.Set_ToolTableEntryFromPosition (3, z, "", std::nan ("")), 0);
    // Old offset plus old reading minus the wanted reading: 25 - 25 - 10 = -10. Machine Z is 0, so
    // the program then reads 0 - (-10) = 10.
    EXPECT_EQ (h.state.toolTable.Find (3)->offset[2], 25 + -25 - 10.0);
    EXPECT_NEAR (h.state.programPos[2], 10.0, 1e-12);
}

TEST (HandlersOffsets, PreviewMayLeaveToolOffsetsOut)
{
    Handlers h;
    // The setting counts only while a position sink is attached. With posSink off, the same call
    // stores the offset of 5.
    h.Settings.ui3DToolOff = true;
    h.posSink = true;
    POSITION z = POSITION::Undefined();
    z[2] = 5;
    h.Set_ToolOffset (z);
    EXPECT_EQ (h.state.toolOffset[2], 0.0);
    h.posSink = false;
    h.Set_ToolOffset (z);
    EXPECT_EQ (h.state.toolOffset[2], 5.0);
}

TEST (HandlersOffsets, CoordinateSystems)
{
    Handlers h;
    h.state.machinePos = POSITION (30, 0, 0);
    h.state.programPos = POSITION (30, 0, 0);

    POSITION x = POSITION::Undefined();
    x[0] = 0;
    // The offset is chosen so that the current point reads the given value: machine X 30 with a
    // wanted 0 gives 30. The machine position itself must not change.
    ASSERT_EQ (h.Set_CoordinateSystemEntryFromPosition (1, x, std::nan ("")), 0);
    EXPECT_EQ (h.state.coordSystemTable.Find (1)->offset[0], 30.0);
    EXPECT_NEAR (h.state.programPos[0], 0.0, 1e-12);
    ExpectPosition (h.state.machinePos, POSITION (30, 0, 0));

    // Writing the entry comes first; selecting the system then loads its offset and its rotation
    // into the state.
    ASSERT_EQ (h.Set_CoordinateSystemEntry (8, POSITION (1, 2, 3), 15), 0);
    ASSERT_EQ (h.Set_CoordinateSystemSelected (8), 0);
    EXPECT_EQ (h.state.coordSystem, 8);
    EXPECT_EQ (h.state.coordSystemRotation, 15.0);
    ExpectPosition (h.state.programPos, h.state.ToWork (h.state.machinePos));

    ASSERT_EQ (h.Set_CoordinateSystemSelected (50), 0);     // no entry: no offset
    ExpectPosition (h.state.coordSystemOffset, POSITION (0, 0, 0));
    // A number out of range is refused before anything changes, so system 50 stays selected.
    EXPECT_EQ (h.Set_CoordinateSystemSelected (1000), 1);
    EXPECT_EQ (h.message(), "Coordinate system number is not valid");
    EXPECT_EQ (h.state.coordSystem, 50);
}

TEST (HandlersOffsets, HomeWorkLocalScaleRotation)
{
    Handlers h;
    h.state.machinePos = POSITION (4, 5, 6);
    h.state.programPos = POSITION (4, 5, 6);
    h.state.home1 = POSITION (1, 1, 1);
    // With no axis given, the current machine position becomes the home position.
    h.Set_HomePosition (1, POSITION::Undefined());
    ExpectPosition (h.state.home1, POSITION (4, 5, 6));
    POSITION x = POSITION::Undefined();
    x[0] = 10;
    // With X alone given, Y and Z come out as 0 and are not taken from the machine's 5 and 6.
    h.Set_HomePosition (2, x);
    ExpectPosition (h.state.home2, POSITION (10, 0, 0));

    h.Set_WorkOffsetFromPosition (x);          // G92 X10: the current X reads 10
    EXPECT_NEAR (h.state.programPos[0], 10.0, 1e-12);
    // The offset is the machine position minus the wanted reading, 4 - 10 = -6, and reading back
    // gives 4 - (-6) = 10.
    EXPECT_EQ (h.state.workOffset[0], -6.0);
    h.Set_WorkOffset (POSITION());             // G92.1
    EXPECT_NEAR (h.state.programPos[0], 4.0, 1e-12);
    // Here the value is the offset itself and not a wanted reading, so X reads 4 - 10 = -6.
    h.Set_LocalOffset (x);
    EXPECT_NEAR (h.state.programPos[0], -6.0, 1e-12);
    h.Set_LocalOffset (POSITION());

    // A program scaled by 2 covers machine X 4 with X 2, so the reading is the machine position
    // divided by the scale.
    h.Set_ScaleXYZ (VECTOR (0, 0, 0), VECTOR (2, 2, 2));
    EXPECT_NEAR (h.state.programPos[0], 2.0, 1e-12);
    // A scale of 1 takes the scaling out again, so that the rotation below is measured on its own.
    h.Set_ScaleXYZ (VECTOR (0, 0, 0), VECTOR (1, 1, 1));
    // The program frame is turned by 90 degrees, so the machine point is turned back by as much:
    // (4, 5) reads as (5, -4).
    h.Set_RotationXYZ (VECTOR (0, 0, 0), 90);
    EXPECT_NEAR (h.state.programPos[0], 5.0, 1e-12);
    EXPECT_NEAR (h.state.programPos[1], -4.0, 1e-12);

    // Once the offset is active, it is taken off machine Z: 6 - 2 = 4.
    h.Set_ToolOffset (POSITION (0, 0, 2));
    h.Set_ToolOffsetActive (true);
    EXPECT_NEAR (h.state.programPos[2], 4.0, 1e-12);
}

TEST (HandlersOffsets, TransformationMustBeInvertible)
{
    Handlers h;
    // Nine matrix values followed by the shift in X, Y and Z: no turn here, only 5 in X.
    const double shift[12] = { 1, 0, 0, 0, 1, 0, 0, 0, 1, 5, 0, 0 };
    ASSERT_EQ (h.Set_Transformation (shift), 0);
    // The last matrix row is zero, so Z would be lost and no way back exists. The refusal must
    // keep the earlier transformation, which still moves the origin to X 5.
    const double singular[12] = { 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0 };
    EXPECT_EQ (h.Set_Transformation (singular), 1);
    EXPECT_EQ (h.message(), "Transformation is not valid");
    EXPECT_NEAR (h.state.transformation.Apply (POSITION (0, 0, 0))[0], 5.0, 1e-12);
}

TEST (HandlersOffsets, CompensationStartAndEnd)
{
    Handlers h;
    h.state.machinePos = POSITION (3, 4, 0);
    // Compensation starts from the current machine position, and the right side is passed on as
    // -1.
    ASSERT_EQ (h.Cmd_ToolCompensation (Interpreter::toolCompRight, 6), 0);
    EXPECT_TRUE (h.comp.active);
    EXPECT_EQ (h.comp.side, -1);
    EXPECT_EQ (h.comp.x, 3.0);
    EXPECT_EQ (h.state.toolCompMode, Interpreter::toolCompRight);

    h.comp.releasesRecord = true;
    h.comp.lastX = 7;
    h.comp.lastY = 8;
    h.comp.inserted = 2;
    ASSERT_EQ (h.Cmd_ToolCompensation (Interpreter::toolCompOff, 0), 0);
    ExpectPosition (h.state.machinePos, POSITION (7, 8, 0));
    ExpectPosition (h.state.programPos, POSITION (7, 8, 0));
    EXPECT_EQ (h.InsertedCount, 2);
    EXPECT_EQ (h.state.toolCompMode, Interpreter::toolCompOff);

    // Off is accepted in every plane (a lathe header G18 G40); on only in XY.
    h.state.plane = Interpreter::planeZX;
    EXPECT_EQ (h.Cmd_ToolCompensation (Interpreter::toolCompOff, 0), 0);
    EXPECT_EQ (h.Cmd_ToolCompensation (Interpreter::toolCompLeft, 6), 1);
    EXPECT_EQ (h.message(), "Tool compensation can not be used with Plane ZX");
    EXPECT_EQ (h.trace (0), "Cmd_ToolCompensation");
}

//==============================================================================
TEST (BlockWords, LettersAndAxisWords)
{
    Interpreter::ErrorInfoCls errors;
    Interpreter::SubsCls subs;
    Interpreter::LineParseCls parser (&errors, &subs);
    parser.ClearBlock();
    // A reference to the parser's own block, so the second ClearBlock below empties the words set
    // here.
    Interpreter::LineParseCls::Block& b = parser.GetBlock();
    using W = Interpreter::LineParseCls::Word;
    // The G code has no letter in the result, while the M code has one, and the order differs from
    // the order of setting.
    b.G[1] = 10;
    b.Words[W::wX] = { true, 1 };
    b.Words[W::wF] = { true, 100 };
    b.M[3] = 3;
    EXPECT_EQ (Interpreter::WordLetters (b), "MFX");
    EXPECT_TRUE (Interpreter::AnyAxisWord (b));

    parser.ClearBlock();
    // Centre words, N and the polar angle do not count as axis words, though they do appear among
    // the letters, the angle as ^.
    b.Words[W::wI] = { true, 2 };
    b.Words[W::wK] = { true, 4 };
    b.NPresent = true;
    b.Words[W::wPolarAngle] = { true, 30 };
    EXPECT_FALSE (Interpreter::AnyAxisWord (b));
    // The second argument fills in for words that are absent: J is missing and becomes 0. With NaN
    // as the filler, an absent axis can be told from one given as 0.
    const VECTOR ijk = Interpreter::WordsToIJK (b, 0);
    EXPECT_EQ (ijk.x, 2.0);
    EXPECT_EQ (ijk.y, 0.0);
    EXPECT_EQ (ijk.z, 4.0);
    EXPECT_EQ (Interpreter::WordLetters (b), "IK^N");
    EXPECT_TRUE (std::isnan (Interpreter::WordsToPosition (b, std::nan (""))[4]));
}
