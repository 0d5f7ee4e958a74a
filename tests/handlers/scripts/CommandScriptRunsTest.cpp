// The built-in command scripts run end to end on the probing simulator, as
// the Machine menu starts them: where the machine ends and what offsets,
// settings, points and texts the run leaves. The work pieces and the
// tool-length sensor are those of MeasuringWorld.h; the homing and squaring
// runs add limit switches to the machine frame.

#include "MeasuringWorld.h"

#include "handlers/scripts/BuiltInScripts.h"
#include "handlers/scripts/CommandScripts.h"
#include "controllers/ProbingMachine.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using Point = CorvantixTest::Point3;
using CorvantixTest::ProbeWorld;
using CorvantixTest::ProbingMachine;
namespace W = MeasuringWorld;

namespace
{
constexpr double resolution = 0.002;    // mm: two motor steps

// Each test gets a machine of its own, with the work pieces already in its world. A test changes
// the settings, moves to a start position, prepares the dialog answers and then calls RunScript.
// The result holds the alerts, the log and whether the run ended; position, parameters, points and
// dialogs are read from the machine afterwards.
class ScriptMachine : public ::testing::Test
{
protected:
    void SetUp() override
    {
        machine = std::make_unique<ProbingMachine> (&scripts);
        machine->scriptMode = true;
        W::Build (machine->world);
    }
    void TearDown() override { machine.reset(); }

    /** The time limit is generous: a scan of 63 points takes half a minute on a loaded machine. */
    ProbingMachine::RunResult RunScript (CommandID id, std::function<void (const juce::String&)> onAlert = {})
    {
        return machine->Run (Corvantix::GetCommandScriptUtf8 (id), std::move (onAlert), 240000);
    }

    /** The one dialog of the run answered with values at item indexes. */
    void Answer (std::vector<std::pair<int, double>> values)
    {
        // The answers are captured by value because the dialog comes up later, during RunScript,
        // when this call's argument is gone. Items not listed keep the value they came with, and
        // at throws for an index the dialog does not have.
        machine->onDialog = [values] (const MotionEngineDialogs::CustomDialog&, std::vector<double>& v) {
            for (const auto& [index, value] : values)
                v.at ((size_t) index) = value;
            return true;
        };
    }

    // Declared before machine, which is given its address, so that it is destroyed after it.
    Corvantix::BuiltInScriptSource scripts;
    std::unique_ptr<ProbingMachine> machine;
};

void expectAt (const Point& at, const Point& expected)
{
    // The axes are checked one by one, each with the full tolerance, and a miss on one does not
    // hide the others.
    EXPECT_NEAR (at.x, expected.x, resolution);
    EXPECT_NEAR (at.y, expected.y, resolution);
    EXPECT_NEAR (at.z, expected.z, resolution);
}

//==============================================================================
/** A move or position script: the set-up (G-code and the coordinate
    setter), the script, the machine position it must end at and the named
    parameters it must leave. */
struct PositionCase
{
    const char* name;
    Point start;
    // Run as G-code once the machine stands at start; an empty string runs nothing.
    const char* setup;
    std::vector<int> ticks;             ///< coordinate setter entries ticked (9: rotation)
    // Needs an entry for each tick, since the test reads both lists with the same index.
    std::vector<double> values;         ///< their values, in the same order
    CommandID id;
    Point end;
    std::vector<std::pair<const char*, double>> params;
    // Changes the settings before the first move; null leaves them as the fixture made them.
    void (*configure) (SettingsStruct&) = nullptr;
};

/** A camera 10 mm along +X and 5 mm along -Y from the spindle, at every height. */
void cameraBesideTheSpindle (SettingsStruct& s)
{
    // The two reference points share X and Y and differ only in the third value, so the offset
    // does not change with height. From 20, 30 PositionToCamera therefore ends at 30, 25, and
    // CameraToPosition goes the other way, to 10, 35.
    const double first[3] = { 10, -5, 0 }, second[3] = { 10, -5, -100 };
    std::copy (first, first + 3, s.cameraOffset1);
    std::copy (second, second + 3, s.cameraOffset2);
}

const std::vector<PositionCase>& positionCases()
{
    // A work coordinate is the machine position less the offset in force, which gives the expected
    // values. With the machine at X20 a work offset of 4 leaves _x at 16; at Y30 a coordinate
    // system offset of 7 leaves _y at 23; at Z-5 a tool offset of 3 leaves _z at -8. Where a
    // command only changes an offset, end repeats start. Ticks and values pair up by place: { 0, 2
    // } with { 3, 4 } gives X 3 and Z 4 and leaves Y at 30.
    static const std::vector<PositionCase> cases = {
        { "MoveToZero", { 20, 30, -5 }, "G92.1\nG54", {}, {}, 644, { 0, 0, 0 }, {} },
        { "MoveToZeroInTheWorkCoordinates", { 20, 30, -5 }, "G10 L2 P1 X5 Y6 Z-1\nG54", {}, {}, 644, { 5, 6, -1 }, {} },
        { "MoveToOneAxisValue", { 5, 7, -3 }, "", { 1 }, { 10 }, 645, { 5, 10, -3 }, {} },
        { "MoveToNoAxisTickedStays", { 5, 7, -3 }, "", {}, {}, 645, { 5, 7, -3 }, {} },
        { "MoveAxisToZeroXY", { 5, 7, -3 }, "", {}, {}, 657, { 0, 0, -3 }, {} },
        { "MachinePositionToZero", { 20, 30, -5 }, "", {}, {}, 667, { 0, 0, 0 },
          { { "_machine_x", 0 }, { "_machine_y", 0 }, { "_machine_z", 0 } } },
        { "MachinePositionTo", { 20, 30, -5 }, "", { 0, 2 }, { 3, 4 }, 668, { 3, 30, 4 },
          { { "_machine_x", 3 }, { "_machine_y", 30 }, { "_machine_z", 4 } } },
        { "WorkPositionToZero", { 20, 30, -5 }, "", {}, {}, 691, { 20, 30, -5 },
          { { "_x", 0 }, { "_y", 0 }, { "_z", 0 }, { "_machine_x", 20 } } },
        { "WorkPositionTo", { 20, 30, -5 }, "", { 1 }, { 2 }, 692, { 20, 30, -5 }, { { "_y", 2 }, { "_x", 20 } } },
        { "WorkOffsetTo", { 20, 30, -5 }, "", { 0 }, { 4 }, 709, { 20, 30, -5 }, { { "_workoff_x", 4 }, { "_x", 16 } } },
        { "WorkOffsetToZeroCancels", { 20, 30, -5 }, "G92 X0", {}, {}, 708, { 20, 30, -5 }, { { "_x", 20 } } },
        { "CoordinateSystemToZero", { 20, 30, -5 }, "G54", {}, {}, 738, { 20, 30, -5 },
          { { "_coordsys_x", 20 }, { "_coordsys_y", 30 }, { "_x", 0 }, { "_y", 0 } } },
        { "CoordinateSystemAxisToZeroZ", { 20, 30, -5 }, "G54", {}, {}, 744, { 20, 30, -5 }, { { "_coordsys_z", -5 }, { "_x", 20 } } },
        { "CoordinateSystemSelect2", { 20, 30, -5 }, "G54", {}, {}, 730, { 20, 30, -5 }, { { "_coordsys", 2 } } },
        { "CoordinateSystemOffsetTo", { 20, 30, -5 }, "G54\nG10 L2 P1 X0 Y0", { 1 }, { 7 }, 756, { 20, 30, -5 },
          { { "_coordsys_y", 7 }, { "_coordsys_x", 0 }, { "_y", 23 } } },
        { "CoordinateSystemOffsetToZero", { 20, 30, -5 }, "G54\nG10 L2 P1 X3 Y4", {}, {}, 755, { 20, 30, -5 },
          { { "_coordsys_x", 0 }, { "_coordsys_y", 0 } } },
        { "ToolOffsetTo", { 20, 30, -5 }, "", { 2 }, { 3 }, 774, { 20, 30, -5 }, { { "_tooloff_z", 3 }, { "_z", -8 } } },
        { "ToolOffsetAxisToZeroZ", { 20, 30, -5 }, "G43.1 Z3", {}, {}, 779, { 20, 30, -5 }, { { "_tooloff_z", 0 } } },
        { "UnwindA", { 20, 30, -5 }, "G10 L9 A370", {}, {}, 683, { 20, 30, -5 }, { { "_machine_a", 10 } } },
        { "PositionToCamera", { 20, 30, -5 }, "", {}, {}, 663, { 30, 25, -5 }, {}, cameraBesideTheSpindle },
        { "CameraToPosition", { 20, 30, -5 }, "", {}, {}, 664, { 10, 35, -5 }, {}, cameraBesideTheSpindle },
    };
    return cases;
}

// GoogleTest finds this by the argument's type and prints the name in its messages in place of the
// raw bytes.
void PrintTo (const PositionCase& c, std::ostream* out) { *out << c.name; }

class PositionScripts : public ScriptMachine, public ::testing::WithParamInterface<PositionCase>
{
};

TEST_P (PositionScripts, EndWhereTheCommandSays)
{
    const PositionCase& c = GetParam();
    // The order counts: settings first, then the move, then the set-up code, because a word such
    // as G92 X0 makes its offset out of the place where the machine stands. The ticks come last,
    // just before the script that reads them.
    if (c.configure != nullptr)
        c.configure (machine->Settings());
    ASSERT_TRUE (machine->MoveTo (c.start));
    if (*c.setup != 0)
    {
        ASSERT_TRUE (machine->Run (c.setup).ended);
    }
    for (size_t i = 0; i < c.ticks.size(); ++i)
    {
        machine->moveToFlags[c.ticks[i]] = true;
        machine->moveToValues[c.ticks[i]] = c.values[i];
    }
    const auto run = RunScript (c.id);
    ASSERT_TRUE (run.ended) << run.log.joinIntoString ("\n");
    // The text after the check is evaluated only when the check fails, so front is not called on
    // an empty list.
    EXPECT_TRUE (run.alerts.empty()) << run.alerts.front();
    expectAt (machine->Position(), c.end);
    for (const auto& [name, value] : c.params)
        EXPECT_NEAR (machine->Param (name), value, resolution) << name;
    EXPECT_EQ (machine->Sim().GetCrashes(), 0);
}

INSTANTIATE_TEST_SUITE_P (Commands, PositionScripts, ::testing::ValuesIn (positionCases()),
                          [] (const ::testing::TestParamInfo<PositionCase>& info) { return std::string (info.param.name); });

TEST_F (ScriptMachine, MoveToSelectedLineGoesThereOnlyWhenTheLineHasAPosition)
{
    ASSERT_TRUE (machine->MoveTo ({ 5, 6, -2 }));
    ASSERT_TRUE (RunScript (661).ended);
    expectAt (machine->Position(), { 5, 6, -2 });

    POSITION p = POSITION::Undefined();
    for (int i = 0; i < 9; ++i)
        p[i] = 0.0;
    p[0] = 12;
    p[1] = 34;
    p[2] = -6;
    machine->selectedLine = p;
    ASSERT_TRUE (RunScript (661).ended);
    expectAt (machine->Position(), { 12, 34, -6 });
    // A Z different from where the machine stands: a script that used it would end at -1 and not
    // at -6.
    machine->selectedLine[2] = -1;
    ASSERT_TRUE (RunScript (662).ended);
    SCOPED_TRACE ("the XY form keeps Z");
    expectAt (machine->Position(), { 12, 34, -6 });
}

TEST_F (ScriptMachine, MoveScriptsRestoreTheModalStateTheyFound)
{
    // The mode is read from the machine and not written here as a number. The check that G91 gives
    // a different value keeps the last comparison from passing when the parameter does not follow
    // the mode at all.
    const double absolute = machine->Param ("_distancemode");
    ASSERT_TRUE (machine->Run ("G91").ended);
    const double incremental = machine->Param ("_distancemode");
    ASSERT_NE (incremental, absolute);
    ASSERT_TRUE (RunScript (644).ended);
    EXPECT_EQ (machine->Param ("_distancemode"), incremental);
    expectAt (machine->Position(), { 0, 0, 0 });
}

//==============================================================================
TEST_F (ScriptMachine, MeasureWorkHeightSetsTheWorkOffsetFromTheSurface)
{
    machine->Settings().workoffUseProbe = 1;
    ASSERT_TRUE (machine->MoveTo ({ 80, 15, -35 }));
    const auto run = RunScript (706);
    ASSERT_TRUE (run.ended) << run.log.joinIntoString ("\n");
    EXPECT_TRUE (run.alerts.empty());
    EXPECT_NEAR (machine->Param ("_workoff_z"), W::stockTop, resolution);
}

TEST_F (ScriptMachine, MeasureScriptsStopWithoutAProbePin)
{
    machine->Settings().probePin[0] = 0;
    ASSERT_TRUE (machine->MoveTo ({ 80, 15, -35 }));
    // One machine serves all these commands, so the counts after the loop cover the six runs
    // together.
    for (CommandID id : { 641, 706, 753, 788, 809, 815 })
    {
        const auto run = RunScript (id);
        ASSERT_TRUE (run.ended) << id;
        ASSERT_EQ (run.alerts.size(), 1u) << id;
        EXPECT_EQ (run.alerts.front(), "Probe pin is not configured") << id;
    }
    EXPECT_EQ (machine->Sim().GetProbeMoves(), 0);
    EXPECT_TRUE (machine->Dialogs().empty()) << "the check comes before any question";
    expectAt (machine->Position(), { 80, 15, -35 });
}

TEST_F (ScriptMachine, MeasureCurrentToolStoresItsLengthInTheToolTable)
{
    SettingsStruct& s = machine->Settings();
    s.tooloffSensorPos[0] = W::setterX;
    s.tooloffSensorPos[1] = W::setterY;
    s.tooloffSensorPos[2] = W::setterTop;
    s.tooloffSafeHeight = 0.0;
    s.tooloffRapidHeight = -5.0;
    s.tooloffSpeed = 3000.0;
    s.tooloffSpeedLow = 600.0;
    s.tooloffSwDist = 1.0;
    // A point for a tip, 50 mm below the spindle, which is the length the script has to find.
    machine->world.tip.radius = 0.0;
    machine->world.tip.offset = { 0.0, 0.0, -50.0 };
    ASSERT_TRUE (machine->MoveTo ({ 240, 100, -5 }));
    // Makes tool 3 the current one and clears its length in the table, so the 50 read at the end
    // can only come from the measurement.
    ASSERT_TRUE (machine->Run ("M61 Q3\nG10 L1 P3 Z0").ended);
    const auto run = RunScript (641);
    ASSERT_TRUE (run.ended) << run.log.joinIntoString ("\n");
    EXPECT_TRUE (run.alerts.empty());
    EXPECT_NEAR (machine->Param ("_tool_off_z_num|3"), 50.0, resolution);
}

//==============================================================================
/** A probing command: where the probe starts, the dialog's choice and
    values (item index, value) and what the measurement must give. */
struct ProbeCase
{
    const char* name;
    CommandID id;
    Point start;
    std::vector<std::pair<int, double>> answers;
    std::vector<std::pair<const char*, double>> results;
};

const std::vector<ProbeCase>& probeCases()
{
    using namespace W;
    // Item 2 is the choice of direction, counted from 1: EdgePositionXPlus answers 1 and
    // EdgePositionYMinus 4, matching the order X+, X-, Y+, Y- that ProbingDialogsShowTheirFields
    // expects of its dialog. The slot's expected centre is the mean of its two walls and its size
    // the distance between them.
    static const std::vector<ProbeCase> cases = {
        { "EdgePositionXPlus", 805, { 5, 35, -50 }, { { 2, 1 } }, { { "_measure_x", stockLowX } } },
        { "EdgePositionYMinus", 805, { 50, 65, -50 }, { { 2, 4 } }, { { "_measure_y", stockHighY } } },
        { "InsideCornerXPlusYMinus", 807, { 70, 25, -45 }, { { 2, 2 } },
          { { "_measure_x", pocketHighX }, { "_measure_y", pocketLowY } } },
        { "Hole", 809, { 27, 38, -45 }, {},
          { { "_measure_x", boreX }, { "_measure_y", boreY }, { "_measure_sizex", boreDiameter } } },
        { "SlotAcrossX", 811, { 67, 35, -45 }, { { 2, 1 } },
          { { "_measure_x", (pocketLowX + pocketHighX) / 2 }, { "_measure_sizex", pocketHighX - pocketLowX } } },
        { "SurfaceHeight", 813, { 80, 15, -35 }, {}, { { "_measure_z", stockTop } } },
    };
    return cases;
}

void PrintTo (const ProbeCase& c, std::ostream* out) { *out << c.name; }

class ProbingScripts : public ScriptMachine, public ::testing::WithParamInterface<ProbeCase>
{
};

TEST_P (ProbingScripts, MeasureWhatTheDialogChose)
{
    const ProbeCase& c = GetParam();
    ASSERT_TRUE (machine->MoveTo (c.start));
    Answer (c.answers);
    const auto run = RunScript (c.id);
    ASSERT_TRUE (run.ended) << run.log.joinIntoString ("\n");
    EXPECT_TRUE (run.alerts.empty()) << run.alerts.front();
    ASSERT_EQ (machine->Dialogs().size(), 1u);
    // A NaN differs from itself, so this comparison passes only when _return holds a real number.
    EXPECT_EQ (machine->Param ("_return"), machine->Param ("_return")) << "a result";
    for (const auto& [name, value] : c.results)
        EXPECT_NEAR (machine->Param (name), value, resolution) << name;
    EXPECT_EQ (machine->Sim().GetCrashes(), 0);
}

INSTANTIATE_TEST_SUITE_P (Commands, ProbingScripts, ::testing::ValuesIn (probeCases()),
                          [] (const ::testing::TestParamInfo<ProbeCase>& info) { return std::string (info.param.name); });

TEST_F (ScriptMachine, ProbingDialogsShowTheirFields)
{
    ASSERT_TRUE (machine->MoveTo ({ 5, 35, -50 }));
    // The choice has four entries, so 7 selects nothing: the script must give its alert and not
    // probe, yet the dialog was shown and its items can be examined.
    Answer ({ { 2, 7 } });      // no such choice
    const auto run = RunScript (804);
    ASSERT_TRUE (run.ended);
    ASSERT_EQ (run.alerts.size(), 1u);
    EXPECT_EQ (run.alerts.front(), "Error");
    EXPECT_EQ (machine->Sim().GetProbeMoves(), 0);

    const auto dialogs = machine->Dialogs();
    ASSERT_EQ (dialogs.size(), 1u);
    const auto& d = dialogs.front();
    EXPECT_EQ (d.title, "Measure Edge Find");
    ASSERT_EQ (d.items.size(), 4u);
    using Item = MotionEngineDialogs::CustomItem;
    EXPECT_EQ (d.items[0].kind, Item::kindLabel);
    EXPECT_EQ (d.items[0].caption, "Select start postition");
    EXPECT_EQ (d.items[1].kind, Item::kindPicture);
    EXPECT_EQ (d.items[2].kind, Item::kindChoice);
    EXPECT_EQ (d.items[2].choices.joinIntoString ("|"), "X+|X-|Y+|Y-");
    EXPECT_EQ (d.items[3].caption, "Distance");
    EXPECT_NEAR (d.items[3].value, 10.0, 1e-9);
}

//==============================================================================
TEST_F (ScriptMachine, SurfaceScanWritesTheHeightMapOfTheTiltedBlock)
{
    using namespace W;
    machine->Settings().probeSafeHeight = -10.0;
    const Point start { 20, 110, -30 };
    ASSERT_TRUE (machine->MoveTo (start));
    // Size 40 by 30, step 5 by 5, exact step, return 3.
    Answer ({ { 2, 40 }, { 3, 30 }, { 5, 5 }, { 6, 5 }, { 7, 1 }, { 9, 3 } });
    const auto run = RunScript (815);
    ASSERT_TRUE (run.ended) << run.log.joinIntoString ("\n");
    EXPECT_TRUE (run.alerts.empty()) << run.alerts.front();

    const auto& points = machine->Points();
    ASSERT_EQ (points.GetCount(), 63) << "9 points per row, 7 rows";
    for (int i = 0; i < points.GetCount(); ++i)
    {
        // Odd rows are probed backwards. Point 8 ends row 0 at X60; point 9 has row 1 and column 8
        // - 0, so it is also at X60 but at Y115, and point 17 is back at X20.
        const int row = i / 9, column = row % 2 == 0 ? i % 9 : 8 - i % 9;     // serpentine
        const double x = start.x + 5.0 * column, y = start.y + 5.0 * row;
        const POSITION& p = points.GetVertex (i)->end;
        EXPECT_NEAR (p[0], x, resolution) << i;
        EXPECT_NEAR (p[1], y, resolution) << i;
        EXPECT_NEAR (p[2], TiltHeight (x, y), resolution) << i;
    }
    EXPECT_TRUE (run.log.contains ("  Number of points: 63")) << run.log.joinIntoString ("\n");
    // The last point, number 62, is in row 6, an even row, so the scan ends at column 8: X 20 + 40
    // and Y 110 + 30, raised to the safe height of -10.
    expectAt (machine->Position(), { 60, 140, -10 });
    EXPECT_EQ (machine->Sim().GetCrashes(), 0);
}

TEST_F (ScriptMachine, SurfaceScanWithoutExactStepDividesTheAreaEvenly)
{
    machine->Settings().probeSafeHeight = -10.0;
    ASSERT_TRUE (machine->MoveTo ({ 20, 110, -30 }));
    // 40 by 6 gives 7 steps of 40 / 7; 30 by 30 one step, so two rows.
    Answer ({ { 2, 40 }, { 3, 30 }, { 5, 6 }, { 6, 30 }, { 7, 0 }, { 9, 3 } });
    const auto run = RunScript (815);
    ASSERT_TRUE (run.ended) << run.log.joinIntoString ("\n");
    const auto& points = machine->Points();
    ASSERT_EQ (points.GetCount(), 16);
    // Each relative step of 40 / 7 mm is rounded to a motor step.
    const double steps = 7 * 0.0005 + resolution;
    EXPECT_NEAR (points.GetVertex (7)->end[0], 60, steps) << "the width stays 40";
    EXPECT_NEAR (points.GetVertex (1)->end[0], 20 + 40.0 / 7, resolution);
    EXPECT_NEAR (points.GetVertex (15)->end[0], 20, 2 * steps) << "the second row runs back";
    EXPECT_NEAR (points.GetVertex (15)->end[1], 140, resolution);
}

//==============================================================================
TEST_F (ScriptMachine, CycleDialogsGiveTheSpindleSpeedInRpmInBothUnits)
{
    for (const char* units : { "G21", "G20" })
    {
        // The speed is set in both unit modes and must come back as the same S word; a length
        // conversion applied to it would turn 1200 into another number under G20.
        ASSERT_TRUE (machine->Run (std::string (units) + "\nS1200").ended);
        const auto run = RunScript (796);     // Drill, action "Nothing"
        ASSERT_TRUE (run.ended) << run.log.joinIntoString ("\n");
        EXPECT_TRUE (run.alerts.empty());
        const std::string block = machine->NamedText ("cmdline");
        EXPECT_NE (block.find (" S1200"), std::string::npos) << units << ": " << block;
        EXPECT_EQ (block.rfind ("G98 G73 ", 0), 0u) << block;
        EXPECT_TRUE (run.log.contains ("|!Cycle Drill")) << run.log.joinIntoString ("\n");
        EXPECT_TRUE (run.log.contains (juce::String ("  ") + block)) << run.log.joinIntoString ("\n");
    }
    EXPECT_EQ (machine->Sim().GetProbeMoves(), 0);
    expectAt (machine->Position(), { 0, 0, 0 });
}

//==============================================================================
/** The limit switches of the homing tests, on the machine frame. */
void addHomeSwitches (ProbeWorld& world)
{
    // Axis, side, position and pin. These have to match homeSettings: X is switched at -30 on its
    // negative side by pin 1, Y at -20 on its negative side by pin 2, and Z at 20 on its positive
    // side by pin 3.
    world.AddLimitSwitch ({ 0, -1, -30, 1 });
    world.AddLimitSwitch ({ 1, -1, -20, 2 });
    world.AddLimitSwitch ({ 2, 1, 20, 3 });
}

void homeSettings (SettingsStruct& s, double speedLow)
{
    for (int i = 0; i < 9; ++i)
        s.homeOrder[i] = s.homeDir[i] = 0;
    s.homeOrder[0] = 1;     // X and Z first, in axis order, then Y
    s.homeOrder[1] = 2;
    s.homeOrder[2] = 1;
    s.homeDir[0] = -1;
    s.homeDir[1] = -1;
    s.homeDir[2] = 1;
    s.motorLimitPinNeg[0] = 1;
    s.motorLimitPinNeg[1] = 2;
    s.motorLimitPinPos[2] = 3;
    s.homeSpeed = 3000;
    // 0 makes homing touch each switch once; a speed above 0 adds a second touch.
    s.homeSpeedLow = speedLow;
    s.homeSwDist = 1;
    // The machine coordinate an axis has at its switch, equal to the switch's place on the frame,
    // so that after homing the machine's coordinates and the frame's agree.
    s.homeSwPos[0] = -30;
    s.homeSwPos[1] = -20;
    s.homeSwPos[2] = 20;
    s.homeMoveTo[0] = 5;
    s.homeMoveTo[1] = 6;
    s.homeMoveTo[2] = 0;
}

TEST_F (ScriptMachine, HomeRunsTheAxesInTheirOrderAndSetsTheMachinePosition)
{
    for (double speedLow : { 0.0, 600.0 })
    {
        SCOPED_TRACE (speedLow);
        // GoogleTest calls SetUp once for the whole test, so the loop replaces the machine by
        // hand; otherwise the switch trips of the first speed would be counted with those of the
        // second.
        TearDown();
        SetUp();
        addHomeSwitches (machine->world);
        homeSettings (machine->Settings(), speedLow);
        const double absolute = machine->Param ("_distancemode");
        // The machine has lost its position: its coordinates are 7, -3, 2 off the frame's.
        ASSERT_TRUE (machine->Run ("G10 L9 X7 Y-3 Z2").ended);
        const auto run = RunScript (790);
        ASSERT_TRUE (run.ended) << run.log.joinIntoString ("\n");
        EXPECT_TRUE (run.alerts.empty()) << run.alerts.front();

        // Each entry is a bit for the axis, 1 for X, 2 for Y and 4 for Z. X and Z share order 1
        // and go in axis order, so the list reads 1, 4, 2, with each entry doubled when there is a
        // second touch.
        const std::vector<uint32_t> once = { 1u, 4u, 2u }, twice = { 1u, 1u, 4u, 4u, 2u, 2u };
        EXPECT_EQ (machine->Sim().GetSwitchTrips(), speedLow > 0 ? twice : once) << "X, Z, then Y";
        expectAt (machine->Position(), { 5, 6, 0 });
        EXPECT_NEAR (machine->Param ("_machine_x"), 5, resolution);
        // The frame agrees: back on the X switch means machine X -30 again.
        ASSERT_TRUE (machine->Run ("G53 G38.1 X-1 F3000").ended);
        EXPECT_NEAR (machine->Position().x, -30, resolution);
        EXPECT_EQ (machine->Param ("_distancemode"), absolute) << "the modal state is restored";
    }
}

TEST_F (ScriptMachine, HomeStopsAtAnAxisWithoutDirectionOrSwitch)
{
    addHomeSwitches (machine->world);
    homeSettings (machine->Settings(), 0);
    // Y is second in order, so X and Z are homed before its missing direction is found. With the
    // low speed at 0 each gives one trip, two in all.
    machine->Settings().homeDir[1] = 0;
    auto run = RunScript (790);
    ASSERT_TRUE (run.ended);
    ASSERT_EQ (run.alerts.size(), 1u);
    EXPECT_EQ (run.alerts.front(), "Direction is not configured");
    EXPECT_EQ (machine->Sim().GetSwitchTrips().size(), 2u) << "X and Z were homed before Y's turn";

    // Puts Y's direction back, so that X's missing pin is what stops the run. The trips add up
    // over the runs on this machine, so a count still at 2 means that no switch was reached this
    // time.
    homeSettings (machine->Settings(), 0);
    machine->Settings().motorLimitPinNeg[0] = 0;
    run = RunScript (790);
    ASSERT_EQ (run.alerts.size(), 1u);
    EXPECT_EQ (run.alerts.front(), "Limit switch is not configured");
    EXPECT_EQ (machine->Sim().GetSwitchTrips().size(), 2u) << "X is the first";

    for (int i = 0; i < 9; ++i)
        machine->Settings().homeOrder[i] = 0;
    run = RunScript (790);
    EXPECT_TRUE (run.alerts.empty()) << "no axis to home";
    EXPECT_EQ (machine->Sim().GetSwitchTrips().size(), 2u);
}

//==============================================================================
/** A gantry on Y with its motors on outputs 2 and 4, squared in +: the U
    side's switch at 30, the V side's 0.7 further (the gantry is skewed). */
class GantryMachine : public ScriptMachine
{
protected:
    void SetUp() override
    {
        ScriptMachine::SetUp();
        SettingsStruct& s = machine->Settings();
        // The index is the output and the value the axis it drives: outputs 2 and 4, at indexes 1
        // and 3, both drive axis 1, which is Y, and -1 leaves an output without an axis.
        const int32_t order[9] = { 0, 1, 2, 1, -1, -1, -1, -1, -1 };
        std::copy (order, order + 9, s.motorOutputOrder);
        std::copy (order, order + 9, before);
        s.gantrySquareAxis = 1;
        s.gantrySquareDir = 1;
        s.gantrySquareSpeed = 600;
        // How far each side backs off its switch. The values differ so that a mix-up of U and V
        // shows: the sides end at 30 - 2 = 28 and 30.7 - 2.5 = 28.2.
        s.gantrySquareMoveU = 2;
        s.gantrySquareMoveV = 2.5;
        // Index 6 is U and 7 is V. During squaring the two Y motors run as these axes, so each
        // side can stop at its own switch.
        s.motorLimitPinPos[6] = 4;
        s.motorLimitPinPos[7] = 5;
        machine->world.AddLimitSwitch ({ 6, 1, 30, 4 });
        machine->world.AddLimitSwitch ({ 7, 1, 30.7, 5 });
    }

    double motor (int axis) { return machine->Sim().GetMotorSteps (axis) / 1000.0; }
    int32_t before[9] = {};
};

TEST_F (GantryMachine, SquaresASkewedGantryAndGivesTheMotorsBack)
{
    const auto run = RunScript (816);
    ASSERT_TRUE (run.ended) << run.log.joinIntoString ("\n");
    EXPECT_TRUE (run.alerts.empty()) << run.alerts.front();
    EXPECT_NEAR (motor (6), 30 - 2, resolution);
    EXPECT_NEAR (motor (7), 30.7 - 2.5, resolution) << "each side backs off its own switch";
    bool printed = false;
    // The number is the last word of the line and must be the distance between the two switches,
    // 30.7 - 30 = 0.7.
    for (const auto& line : run.log)
        if (line.startsWith ("Gantry is square, V axis difference was "))
            printed = std::fabs (line.fromLastOccurrenceOf (" ", false, false).getDoubleValue() - 0.7) < resolution;
    EXPECT_TRUE (printed) << run.log.joinIntoString ("\n");
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ (machine->Settings().motorOutputOrder[i], before[i]) << i;
}

TEST_F (GantryMachine, RefusesWhenAnOutputAlreadyDrivesUOrV)
{
    // Output 6 now drives axis 7, which is V. The script needs U and V for itself, so it has to
    // refuse before moving and leave the Y motors where they are.
    machine->Settings().motorOutputOrder[5] = 7;
    const auto run = RunScript (816);
    ASSERT_EQ (run.alerts.size(), 1u);
    EXPECT_EQ (run.alerts.front(), "Can not perform script if U or V axis is assigned to output");
    EXPECT_EQ (machine->Sim().GetSwitchTrips().size(), 0u);
    EXPECT_EQ (machine->Settings().motorOutputOrder[3], 1);
}

TEST_F (GantryMachine, AWrongMotorCountStillGivesTheMotorsBack)
{
    machine->Settings().motorOutputOrder[4] = 1;    // three motors on Y
    auto run = RunScript (816);
    ASSERT_EQ (run.alerts.size(), 1u);
    EXPECT_EQ (run.alerts.front(), "More that two axes not allowed");
    EXPECT_EQ (machine->Sim().GetSwitchTrips().size(), 0u);
    EXPECT_EQ (machine->Settings().motorOutputOrder[1], 1);
    EXPECT_EQ (machine->Settings().motorOutputOrder[3], 1);

    // Only output 2 is left on Y: one motor, where squaring needs two.
    machine->Settings().motorOutputOrder[3] = machine->Settings().motorOutputOrder[4] = -1;
    run = RunScript (816);
    ASSERT_EQ (run.alerts.size(), 1u);
    EXPECT_EQ (run.alerts.front(), "Less that two axes not allowed");
    EXPECT_EQ (machine->Settings().motorOutputOrder[1], 1);
}

TEST_F (GantryMachine, AnAbortPartWayLeavesNoMotorOnUOrV)
{
    // Stopped during the slow move towards the switches, the script never
    // reaches its own restore: the run's end gives the motors back.
    std::atomic<bool> done { false };
    // Watches the U motor from a second thread, as RunScript returns only when the run is over.
    // The limit of 5 mm is well short of the switch at 30, and done ends the wait when the run
    // finishes without getting that far, so that join does not wait for ever.
    std::thread stopper ([this, &done] {
        while (! done.load() && motor (6) < 5.0)
            std::this_thread::sleep_for (std::chrono::milliseconds (5));
        machine->Stop();
    });
    const auto run = RunScript (816);
    done.store (true);
    stopper.join();
    ASSERT_TRUE (run.ended);
    EXPECT_LT (motor (6), 29.0) << "stopped part-way";

    int32_t now[9];
    // Works on a copy, so the settings stay as the script left them. The return value counts the
    // outputs that had to be given back, here those of the two Y motors.
    std::copy (machine->Settings().motorOutputOrder, machine->Settings().motorOutputOrder + 9, now);
    EXPECT_EQ (Corvantix::RestoreGantryOutputs (before, now), 2) << "the script left both motors on U and V";
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ (now[i], before[i]) << i;
}
} // namespace
