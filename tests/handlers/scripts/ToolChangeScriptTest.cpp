// The built-in M-code scripts on the probing machine: the spindle scripts and
// the tool change with its moves, operator prompt, changer outputs and the
// measurement of the new tool on the length sensor.

#include "MeasuringWorld.h"

#include "controllers/MachineStatusData.h"
#include "handlers/scripts/BuiltInScripts.h"
#include "controllers/ProbingMachine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using Point = CorvantixTest::Point3;
using CorvantixTest::ProbingMachine;
namespace W = MeasuringWorld;

namespace
{
constexpr double resolution = 0.002;    // mm

// Each test starts from the same tool change settings and switches on only the steps it is about.
// The tool already has its new length in the world, so no test has to swap the tip during the
// change.
class ToolChange : public ::testing::Test
{
protected:
    void SetUp() override
    {
        machine = std::make_unique<ProbingMachine> (&scripts);
        W::Build (machine->world);
        // The new tool, 50 mm long, is what stands in the spindle once the
        // operator or the changer has done the change.
        machine->world.tip.radius = 0.0;
        // With the tip 50 mm below the spindle position, the sensor's pad at Z -60 is touched at
        // machine Z -10.
        machine->world.tip.offset = { 0.0, 0.0, -toolLength };

        // The base settings enable the change with its safe height and position moves, and leave
        // prompt, measurement, offset step and changer off. The order of the assignments does not
        // matter, as nothing runs until the MoveTo below.
        SettingsStruct& s = machine->Settings();
        s.tcEnable = 1;
        // Because of this, a test that changes tools more than once needs a new tool number each
        // time.
        s.tcSkipSame = 1;
        s.tcSpindleCheck = 0;
        s.tcSafeHeightEn = 1;
        s.tcSafeHeight = safeZ;
        s.tcPositionEn = 1;
        // Far from the start at X 100, so an unwanted move to the change position shows in the X
        // checks.
        s.tcPosition[0] = 240;
        s.tcPosition[1] = 100;
        s.tcPosition[2] = safeZ;
        s.tcAction = 0;
        // The tests set 1 to measure into the dynamic offset and 2 to measure into the tool table.
        s.tcToolMeasure = 0;
        s.tcToolOffEn = 0;
        s.tcAutoReturn = 1;
        s.tcATCEnable = 0;
        s.tooloffSensorPos[0] = W::setterX;
        s.tooloffSensorPos[1] = W::setterY;
        s.tooloffSensorPos[2] = W::setterTop;
        s.tooloffSafeHeight = safeZ;
        s.tooloffRapidHeight = -5.0;
        s.tooloffSpeed = 3000.0;
        s.tooloffSpeedLow = 600.0;
        s.tooloffSwDist = 1.0;
        // A failed ASSERT in SetUp keeps GoogleTest from running the test body, so no test begins
        // from a wrong position.
        ASSERT_TRUE (machine->MoveTo ({ 100, 80, -5 }, safeZ));
    }
    void TearDown() override { machine.reset(); }

    // Above the machine's origin, and so above all work pieces of the world.
    static constexpr double toolLength = 50.0, safeZ = 20.0;

    Corvantix::BuiltInScriptSource scripts;
    std::unique_ptr<ProbingMachine> machine;
};

TEST_F (ToolChange, SpindleScriptsPrintAndSwitch)
{
    auto run = machine->Run ("M3 S1000");
    ASSERT_TRUE (run.ended) << run.log.joinIntoString ("\n");
    EXPECT_TRUE (run.log.contains ("Start spindle CW"));
    // MachineStatus is shared by the whole process and is not part of the fixture. The closing M5
    // therefore also leaves the spindle direction at 0 for the tests that follow.
    EXPECT_EQ (MachineStatus.spindleDir.load(), 1);
    run = machine->Run ("M4");
    EXPECT_TRUE (run.log.contains ("Start spindle CCW"));
    EXPECT_EQ (MachineStatus.spindleDir.load(), -1);
    run = machine->Run ("M5");
    EXPECT_TRUE (run.log.contains ("Stop spindle"));
    EXPECT_EQ (MachineStatus.spindleDir.load(), 0);
}

TEST_F (ToolChange, MeasuredDynamicOffsetStaysInForceAfterTheChange)
{
    // Measuring with G43.1 and no tool offset step: the measured length must
    // outlast the script, whose modal state is restored when it ends.
    machine->Settings().tcToolMeasure = 1;
    // The G0 after the change is an ordinary program move made once the script has returned, so
    // the offsets read below are those the rest of a program would see.
    const auto run = machine->Run ("T2 M6\nG0 X110");
    ASSERT_TRUE (run.ended) << run.log.joinIntoString ("\n");
    EXPECT_TRUE (run.alerts.empty()) << run.alerts.front();
    EXPECT_EQ (machine->Param ("_current_tool"), 2.0);
    EXPECT_EQ (machine->Param ("_tooloff"), 1.0);
    EXPECT_NEAR (machine->Param ("_tooloff_z"), toolLength, resolution);
    // Whole lines, so the two leading spaces that mark a step below the heading are part of the
    // match.
    for (const char* line : { "Toolchange", "  Move to safe height", "  Move to position", "  Change tool 0 to 2", "  Measure tool" })
        EXPECT_TRUE (run.log.contains (line)) << line << "\n" << run.log.joinIntoString ("\n");
    // indexOf gives -1 for a line that is not in the log. The step must be absent because
    // tcToolOffEn is 0.
    EXPECT_EQ (run.log.indexOf ("  Enable tool offset"), -1);
    EXPECT_EQ (machine->Sim().GetTrips(), 2) << "a fast and a slow touch on the sensor";
    EXPECT_EQ (machine->Sim().GetCrashes(), 0);
    const Point at = machine->Position();
    EXPECT_NEAR (at.x, 110, resolution);
    EXPECT_NEAR (at.y, 80, resolution) << "back at the start in X and Y";
}

TEST_F (ToolChange, MeasuredDynamicOffsetIsKeptByTheToolOffsetStep)
{
    // G43.1 without a value enables the dynamic offset it finds; G43 would
    // put the stale table length in place of the measured one.
    for (int offsetStep : { 1, 2 })
    {
        machine->Settings().tcToolMeasure = 1;
        machine->Settings().tcToolOffEn = offsetStep;
        // Both rounds use one machine. G49 drops the offset of the round before, so the second
        // cannot pass on the first one's result, and the tool numbers 3 and 4 differ so that the
        // change is not skipped as the same tool.
        const auto run = machine->Run ("G49\nT" + std::to_string (offsetStep + 2) + " M6");
        ASSERT_TRUE (run.ended) << run.log.joinIntoString ("\n");
        EXPECT_TRUE (run.log.contains ("  Enable tool offset"));
        EXPECT_EQ (machine->Param ("_tooloff"), 1.0) << offsetStep;
        EXPECT_NEAR (machine->Param ("_tooloff_z"), toolLength, resolution) << offsetStep;
    }
}

TEST_F (ToolChange, TableMeasurementWithG43UsesTheNewLength)
{
    machine->Settings().tcToolMeasure = 2;
    machine->Settings().tcToolOffEn = 2;
    // The table starts with a length of 7 for tool 2. If G43 took effect with the entry from
    // before the measurement, the offset would be 7 and not 50.
    const auto run = machine->Run ("G10 L1 P2 Z7\nT2 M6");
    ASSERT_TRUE (run.ended) << run.log.joinIntoString ("\n");
    EXPECT_NEAR (machine->Param ("_tool_off_z_num|2"), toolLength, resolution);
    EXPECT_EQ (machine->Param ("_tooloff"), 1.0);
    EXPECT_NEAR (machine->Param ("_tooloff_z"), toolLength, resolution);
}

TEST_F (ToolChange, TheSameToolIsNeitherChangedNorMeasured)
{
    machine->Settings().tcToolMeasure = 1;
    // Sets the tool number directly, so T2 asks for the tool already in the spindle without an
    // earlier change having moved the machine.
    machine->SetParam ("_current_tool", 2);
    const auto run = machine->Run ("T2 M6");
    ASSERT_TRUE (run.ended) << run.log.joinIntoString ("\n");
    EXPECT_TRUE (run.log.contains ("  Skip same tool"));
    EXPECT_EQ (run.log.indexOf ("  Measure tool"), -1);
    // Measurement is switched on in this test, so zero probe moves shows that the skip covers it
    // too.
    EXPECT_EQ (machine->Sim().GetProbeMoves(), 0);
    const Point at = machine->Position();
    EXPECT_NEAR (at.x, 100, resolution) << "no move";
    EXPECT_NEAR (at.z, -5, resolution);
}

TEST_F (ToolChange, AnUnconfiguredSensorStopsTheChangeOnTheMachine)
{
    machine->Settings().tcToolMeasure = 1;
    machine->Settings().probePin[0] = 0;
    // G0 X0 shows whether the program went on after the alert.
    const auto run = machine->Run ("T2 M6\nG0 X0");
    ASSERT_TRUE (run.ended) << run.log.joinIntoString ("\n");
    ASSERT_EQ (run.alerts.size(), 1u);
    EXPECT_EQ (run.alerts.front(), "Sensor is not configured");
    EXPECT_EQ (machine->Param ("_current_tool"), 0.0);
    // X 100 rules out two things at once: the G0 X0 behind the change and the move to the change
    // position at X 240.
    EXPECT_NEAR (machine->Position().x, 100, resolution);
}

TEST_F (ToolChange, WithoutTheChangeEnabledOnlyThePlainM6Runs)
{
    machine->Settings().tcEnable = 0;
    machine->Settings().tcToolMeasure = 1;
    // Measuring is still configured, but with tcEnable at 0 it must have no effect; the tool
    // number is taken over all the same.
    const auto run = machine->Run ("T5 M6");
    ASSERT_TRUE (run.ended) << run.log.joinIntoString ("\n");
    EXPECT_EQ (machine->Param ("_current_tool"), 5.0);
    EXPECT_EQ (run.log.indexOf ("Toolchange"), -1);
    EXPECT_EQ (machine->Sim().GetProbeMoves(), 0);
}

TEST_F (ToolChange, TheOperatorIsAskedAndThePausedProgramGoesOn)
{
    machine->Settings().tcAction = 1;
    // The comment behind M6 supplies the tool's description in the prompt.
    const auto run = machine->Run ("T2 M6 (Drill 6 mm)");
    ASSERT_TRUE (run.ended) << run.log.joinIntoString ("\n");
    ASSERT_EQ (run.alerts.size(), 1u);
    EXPECT_EQ (run.alerts.front(), "Change tool to\n  Drill 6 mm");
    // The number changes only if the program continued once the prompt was answered.
    EXPECT_EQ (machine->Param ("_current_tool"), 2.0);
}

TEST_F (ToolChange, TheChangerUnloadsAndLoadsThroughItsPockets)
{
    // Pockets at Y 140 and 150 beside the sensor; each approach comes in along
    // -Y, the outputs clamp (Q1) and release (Q0) output 3.
    SettingsStruct& s = machine->Settings();
    // Unlike the other settings, the changer needs pocket positions for each tool; the program
    // below writes them as parameters.
    s.tcATCEnable = 1;
    s.tcATCSpeed = 3000;
    s.tcATCSpeed2 = 6000;
    // The loop runs over pointers to the settings' own arrays, so each assignment writes straight
    // into the settings.
    for (auto* in : { s.tcATCUnloadIn1, s.tcATCLoadIn1 })
        in[0] = 0, in[1] = 5, in[2] = 0;
    for (auto* in : { s.tcATCUnloadIn2, s.tcATCLoadIn2 })
        in[0] = 0, in[1] = 5, in[2] = 0;
    // The way out is lifted in Z by 10 mm in each of its two stages.
    for (auto* out : { s.tcATCUnloadOut1, s.tcATCLoadOut1 })
        out[0] = 0, out[1] = 0, out[2] = 10;
    for (auto* out : { s.tcATCUnloadOut2, s.tcATCLoadOut2 })
        out[0] = 0, out[1] = 0, out[2] = 10;
    s.tcATCUnloadPin1 = 3;
    s.tcATCUnloadPin1Set1 = 2;
    s.tcATCUnloadPin1Set2 = 0;
    s.tcATCLoadPin1 = 3;
    s.tcATCLoadPin1Set1 = 0;
    s.tcATCLoadPin1Set2 = 1;

    // Both tools get a table entry before their pockets are filled in. Tool 1 is then made the
    // current one, so the change has to unload it before it can load tool 2.
    const auto run = machine->Run ("G10 L1 P1 Z0\nG10 L1 P2 Z0\n"
                                   "#<_tool_tc_x_num|1> = 300\n#<_tool_tc_y_num|1> = 140\n#<_tool_tc_z_num|1> = 0\n"
                                   "#<_tool_tc_x_num|2> = 300\n#<_tool_tc_y_num|2> = 150\n#<_tool_tc_z_num|2> = 0\n"
                                   "#<_current_tool> = 1\nT2 M6");
    ASSERT_TRUE (run.ended) << run.log.joinIntoString ("\n");
    EXPECT_TRUE (run.alerts.empty()) << run.alerts.front();
    EXPECT_EQ (machine->Param ("_current_tool"), 2.0);
    // The offsets of the stages add up. Unloading at Y 140 begins at 140 - 5 - 5 = 130 and ends at
    // Z 0 + 10 + 10 = 20, while the first stage out after loading is at Z 10.
    for (const char* line : { "  ATC enabled", "  Unload tool 1", "  Unload in2 position X300 Y130 Z0",
                              "  Unload position X300 Y140 Z0", "  Unload out2 position X300 Y140 Z20",
                              "  Load tool 2", "  Load position X300 Y150 Z0", "  Load out1 position X300 Y150 Z10" })
        EXPECT_TRUE (run.log.contains (line)) << line << "\n" << run.log.joinIntoString ("\n");
    // Outputs are counted from 1 and bits from 0, so output 3 is bit 2.
    EXPECT_EQ (MachineStatus.outputs.load() & (1u << 2), 0u) << "output 3 set on unloading, cleared on loading";
    EXPECT_EQ (machine->Sim().GetCrashes(), 0);
}

TEST_F (ToolChange, AToolMissingFromTheTableStopsTheChanger)
{
    machine->Settings().tcATCEnable = 1;
    // No G10 line creates an entry for tool 9 here, in contrast to the changer test above.
    const auto run = machine->Run ("T9 M6");
    ASSERT_TRUE (run.ended) << run.log.joinIntoString ("\n");
    ASSERT_EQ (run.alerts.size(), 1u);
    EXPECT_EQ (run.alerts.front(), "Selected tool 9 does not exist in tool table");
    // The alert comes before the change is recorded, so the current tool is still 0.
    EXPECT_EQ (machine->Param ("_current_tool"), 0.0);
}

} // namespace
