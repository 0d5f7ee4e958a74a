// The measuring subroutine library run end to end on a machine that probes:
// each subroutine is called as an MDI line on the probing simulator over the
// work pieces of MeasuringWorld.h, and the measure results must be the known
// geometry within two motor steps (the probe's resolution is one step,
// 0.001 mm, and the ball's contact on a tilted face adds a fraction of one).

#include "MeasuringWorld.h"

#include "handlers/scripts/BuiltInScripts.h"
#include "controllers/ProbingMachine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using Point = CorvantixTest::Point3;
using CorvantixTest::ProbingMachine;
namespace W = MeasuringWorld;

namespace
{
/** The number printed after prefix in the log lines, NaN when none. */
double printedNumber (const juce::StringArray& log, const juce::String& prefix)
{
    // The first matching line wins, and getDoubleValue reads the number at the start of the rest
    // and ignores text after it. A line that has the prefix but no number gives 0, not NaN.
    for (const auto& line : log)
        if (line.startsWith (prefix))
            return line.substring (prefix.length()).getDoubleValue();
    // NaN fails every EXPECT_NEAR, so a line that was not printed cannot pass as a measured zero.
    return std::numeric_limits<double>::quiet_NaN();
}

constexpr double resolution = 0.002;    // mm
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

/** The probing machine over the measuring world with the built-in texts. */
class MeasuringMachine : public ::testing::Test
{
protected:
    // Each test gets its own machine and a freshly built world, so offsets, settings and
    // parameters written by one test do not reach the next.
    void SetUp() override
    {
        // The machine is given the address of scripts, which therefore has to live at least as
        // long as the machine does.
        machine = std::make_unique<ProbingMachine> (&scripts);
        W::Build (machine->world);
    }
    // Destroys the machine while the fixture's other members, scripts among them, still exist.
    void TearDown() override { machine.reset(); }

    /** The tool-length sensor of the world and a tool 50 mm long in the spindle. */
    void UseToolOnSetter()
    {
        // Sensor position and pad top come from the world's constants, so moving the setter in
        // MeasuringWorld.h moves the setting with it.
        SettingsStruct& s = machine->Settings();
        s.tooloffSensorPos[0] = W::setterX;
        s.tooloffSensorPos[1] = W::setterY;
        s.tooloffSensorPos[2] = W::setterTop;
        s.tooloffSafeHeight = 0.0;
        s.tooloffRapidHeight = -5.0;
        s.tooloffSpeed = 3000.0;
        s.tooloffSpeedLow = 600.0;
        s.tooloffSwDist = 1.0;
        machine->world.tip.radius = 0.0;
        // The touching point lies 50 mm below the spindle position. The pad at Z -60 is therefore
        // touched at machine Z -10, and from the rapid height of -5 the tip has 5 mm left to go.
        // The tip has no radius, so no ball correction enters the length.
        machine->world.tip.offset = { 0.0, 0.0, -toolLength };
    }

    static constexpr double toolLength = 50.0;

    // Declared ahead of machine on purpose: members are destroyed in reverse order, so the source
    // outlives the machine that points to it.
    Corvantix::BuiltInScriptSource scripts;
    std::unique_ptr<ProbingMachine> machine;
};

//==============================================================================
/** One measurement: where the probe stands, the call, the results it must
    leave and where the probe must stand afterwards. */
struct MeasureCase
{
    // Becomes the last part of the test's name, so it must be unique in the table and hold only
    // letters, digits and underscores.
    const char* name;
    Point start;
    const char* call;
    // Parameter names with the values they must have. A parameter left out is not checked, so the
    // shorter variants list only what differs from the fuller case before them.
    std::vector<std::pair<const char*, double>> results;
    // Compared on all three axes, so a subroutine that leaves the probe at another height than
    // expected fails too.
    Point end;
    // Whole log lines, leading spaces included; a line that merely begins like one of these does
    // not count.
    std::vector<const char*> printed;
};

// The table is built once, on the first call, and handed out by reference.
const std::vector<MeasureCase>& measureCases()
{
    using namespace W;
    // Expected values are written as formulas of the world's constants. The slot runs from X 60 to
    // 75, so its centre is 67.5 and its size 15; the tab runs from 195 to 205, which gives 200 and
    // 10. Starts are mostly off centre, as for the hole at (27, 38) around (30, 35), so an echoed
    // start position cannot pass for a measured centre. Where the end is written as top + 2 + 1,
    // the probe stands 3 mm above the piece, for example at Z -37 over the stock.
    static const std::vector<MeasureCase> cases = {
        { "EdgePositionX", { 5, 35, -50 }, "G65 P130 H0 E1",
          { { "_return", 0 }, { "_measure_x", stockLowX }, { "_measure_y", 35 }, { "_measure_z", -50 }, { "_measure", 1 } },
          { 5, 35, -50 }, {} },
        { "EdgePositionMinusY", { 50, 65, -50 }, "G65 P130 H1 E-1",
          { { "_return", 0 }, { "_measure_y", stockHighY } }, { 50, 65, -50 }, {} },
        { "EdgePositionZ", { 80, 15, -35 }, "G65 P130 H2 E-1",
          { { "_return", 0 }, { "_measure_z", stockTop } }, { 80, 15, -35 }, {} },
        { "SurfaceHeight", { 80, 15, -35 }, "G65 P190",
          { { "_return", stockTop }, { "_measure_z", stockTop } }, { 80, 15, -35 }, { "|!Measure Surface Height" } },
        { "InsideCorner", { 70, 45, -45 }, "G65 P140 H0 E1",
          { { "_return", 0 }, { "_measure_x", pocketHighX }, { "_measure_y", pocketHighY } }, { 70, 45, -45 },
          { "|!Measure Inside Corner" } },
        { "InsideCornerTowardsMinusXPlusY", { 65, 45, -45 }, "G65 P140 H1 E1",
          { { "_measure_x", pocketLowX }, { "_measure_y", pocketHighY } }, { 65, 45, -45 }, {} },
        { "OutsideCorner", { 15, 15, -35 }, "G65 P145 H0 E1 D5",
          { { "_return", 0 }, { "_measure_x", stockLowX }, { "_measure_y", stockLowY } },
          { stockLowX, stockLowY, stockTop + 2 + 1 }, { "|!Measure Outside Corner" } },
        { "Hole", { 27, 38, -45 }, "G65 P150",
          { { "_return", 0 }, { "_measure_x", boreX }, { "_measure_y", boreY }, { "_measure_sizex", boreDiameter },
            { "_measure_sizey", boreDiameter } },
          { boreX, boreY, -45 }, { "|!Measure Hole", "|!  Hole size:" } },
        { "Slot", { 67, 35, -45 }, "G65 P160 H0",
          { { "_return", 0 }, { "_measure_x", (pocketLowX + pocketHighX) / 2 }, { "_measure_sizex", pocketHighX - pocketLowX } },
          { (pocketLowX + pocketHighX) / 2, 35, -45 }, { "|!Measure Slot", "|!  Slot width:" } },
        { "SlotAlongY", { 67, 30, -45 }, "G65 P160 H1",
          { { "_measure_y", (pocketLowY + pocketHighY) / 2 }, { "_measure_sizey", pocketHighY - pocketLowY } },
          { 67, (pocketLowY + pocketHighY) / 2, -45 }, {} },
        { "Protrusion", { 152, 33, -40 }, "G65 P155 I30 J30",
          { { "_return", 0 }, { "_measure_x", bossX }, { "_measure_y", bossY }, { "_measure_sizex", bossDiameter },
            { "_measure_sizey", bossDiameter } },
          { bossX, bossY, bossTop + 2 + 1 }, { "|!Measure Protrusion", "|!  Protrusion size:" } },
        { "ProtrusionGuessedSmall", { 149, 36, -40 }, "G65 P155 I10 J12",
          { { "_measure_x", bossX }, { "_measure_y", bossY }, { "_measure_sizex", bossDiameter }, { "_measure_sizey", bossDiameter } },
          { bossX, bossY, bossTop + 2 + 1 }, {} },
        { "Tab", { 201, 35, -45 }, "G65 P165 H0 D10",
          { { "_return", 0 }, { "_measure_x", (ribLowX + ribHighX) / 2 }, { "_measure_sizex", ribHighX - ribLowX } },
          { (ribLowX + ribHighX) / 2, 35, ribTop + 2 + 1 }, { "|!Measure Tab", "|!  Tab width:" } },
    };
    return cases;
}

// GoogleTest finds this overload through the type's namespace and shows the G65 call in its
// messages instead of the bytes of the struct.
void PrintTo (const MeasureCase& c, std::ostream* out)
{
    *out << c.call;
}

// Joins the fixture to the parameter interface, so every row of the table runs as a separate test
// on a new machine.
class Measurements : public MeasuringMachine, public ::testing::WithParamInterface<MeasureCase>
{
};

TEST_P (Measurements, GiveTheKnownGeometry)
{
    const MeasureCase& c = GetParam();
    // Fatal, because results measured from another start would say nothing about the subroutine.
    ASSERT_TRUE (machine->MoveTo (c.start));
    const auto run = machine->Run (c.call);
    // Fatal as well, with the whole log as the message: a run that did not end leaves parameters
    // that are not worth comparing.
    ASSERT_TRUE (run.ended) << run.log.joinIntoString ("\n");
    // The streamed text is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE (run.alerts.empty()) << run.alerts.front();

    // The name goes into the message because all values share this one line. A parameter that is
    // still NaN fails here too.
    for (const auto& [name, value] : c.results)
        EXPECT_NEAR (machine->Param (name), value, resolution) << name;

    const Point at = machine->Position();
    EXPECT_NEAR (at.x, c.end.x, resolution);
    EXPECT_NEAR (at.y, c.end.y, resolution);
    EXPECT_NEAR (at.z, c.end.z, resolution);
    for (const char* line : c.printed)
        EXPECT_TRUE (run.log.contains (line)) << line << "\n" << run.log.joinIntoString ("\n");
    // Results and end position can be right even if the probe was driven through material on the
    // way; only this count shows it.
    EXPECT_EQ (machine->Sim().GetCrashes(), 0) << "no move ran the probe into a work piece";
}

// The generator puts the row's name in place of its index, as in
// Library/Measurements.GiveTheKnownGeometry/Hole, so adding a row does not rename the others.
INSTANTIATE_TEST_SUITE_P (Library, Measurements, ::testing::ValuesIn (measureCases()),
                          [] (const ::testing::TestParamInfo<MeasureCase>& info) { return std::string (info.param.name); });

//==============================================================================
TEST_F (MeasuringMachine, EdgeAngleOfATurnedFace)
{
    // The -X face of the turned block: stepping 10 mm along +Y moves it by
    // -10 tan 3 degrees in X, so the line through the touches lies at 93 degrees.
    ASSERT_TRUE (machine->MoveTo ({ 120, 125, -50 }));
    // D10 is the step between the two touches, here from Y 125 to Y 135, both made towards +X.
    const auto run = machine->Run ("G65 P135 H0 E1 D10");
    ASSERT_TRUE (run.ended) << run.log.joinIntoString ("\n");
    EXPECT_TRUE (run.alerts.empty());
    // Over the 10 mm base an error of 0.02 degrees is about 0.0035 mm in X, so this limit leaves
    // room for the two touches to disagree by a few motor steps.
    EXPECT_NEAR (machine->Param ("_measure_rot"), 90.0 + W::turnedDegrees, 0.02);
    EXPECT_EQ (machine->Param ("_return"), 0.0);
    const Point at = machine->Position();
    EXPECT_NEAR (at.x, 120, resolution) << "the probe stands where the second touch started";
    EXPECT_NEAR (at.y, 135, resolution);
}

TEST_F (MeasuringMachine, EdgeAngleOfAStraightFaceIsNinetyDegrees)
{
    // With D-10 the touches are at Y 25 and Y 15, both on the stock's face, which runs from Y 10
    // to 60. The line through them points along -Y, hence -90 and not 90.
    ASSERT_TRUE (machine->MoveTo ({ 5, 25, -50 }));
    ASSERT_TRUE (machine->Run ("G65 P135 H0 E1 D-10").ended);
    EXPECT_NEAR (machine->Param ("_measure_rot"), -90.0, 0.02) << "a negative D steps the other way";
}

TEST_F (MeasuringMachine, SurfaceAngleThreeReportsTheMeanAndTheLargestDifference)
{
    using namespace W;
    // The points lie on the circle of radius D / 2 at 270, 30 and 150 degrees.
    const double r = 10.0, dx = r * std::cos (M_PI / 6), dy = r * std::sin (M_PI / 6);
    // With r = 10 the offsets are dx = 8.66 and dy = 5, and the heights come to about -39.900,
    // -39.877 and -40.223. The three points lie evenly around the centre of a plane, so their mean
    // is the centre height of -40.
    const double z1 = TiltHeight (tiltX, tiltY - r), z2 = TiltHeight (tiltX + dx, tiltY + dy), z3 = TiltHeight (tiltX - dx, tiltY + dy);
    ASSERT_TRUE (machine->MoveTo ({ tiltX, tiltY, -30 }));
    const auto run = machine->Run ("G65 P191 D20");
    ASSERT_TRUE (run.ended) << run.log.joinIntoString ("\n");
    EXPECT_NEAR (machine->Param ("_measure_z"), (z1 + z2 + z3) / 3, resolution);
    EXPECT_NEAR (machine->Param ("_return"), (z1 + z2 + z3) / 3, resolution);
    // All three pairs are compared, since the largest difference may be between any two points;
    // here it is the second and third, about 0.346.
    const double maxDelta = std::max ({ std::fabs (z1 - z2), std::fabs (z2 - z3), std::fabs (z1 - z3) });
    EXPECT_TRUE (run.log.contains ("|!Measure Surface Angle 3"));
    // The difference is checked in the printed text, so changing the wording of that line breaks
    // this test even if the measurement stays right.
    EXPECT_NEAR (printedNumber (run.log, "|!  Max delta: "), maxDelta, resolution);
    const Point at = machine->Position();
    EXPECT_NEAR (at.x, tiltX, resolution) << "back at the start";
    EXPECT_NEAR (at.y, tiltY, resolution);
    EXPECT_NEAR (at.z, -30, resolution);
}

TEST_F (MeasuringMachine, SurfaceAngleFiveReportsTheCentreAndTheLargestDifferenceFromIt)
{
    using namespace W;
    // The four outer points are the corners of a square of side D, each 10 mm from the centre in X
    // and in Y.
    const double d = 10.0, z0 = TiltHeight (tiltX, tiltY);
    double maxDelta = 0.0;
    // The differences from the centre are -0.1, 0.3, 0.1 and -0.3 mm, so the expected maximum is
    // 0.3. Unlike the three-point test, corners are not compared with each other, which would give
    // 0.6.
    for (const auto& [x, y] : { std::pair { -d, -d }, { d, -d }, { d, d }, { -d, d } })
        maxDelta = std::max (maxDelta, std::fabs (TiltHeight (tiltX + x, tiltY + y) - z0));
    ASSERT_TRUE (machine->MoveTo ({ tiltX, tiltY, -30 }));
    const auto run = machine->Run ("G65 P192 D20");
    ASSERT_TRUE (run.ended) << run.log.joinIntoString ("\n");
    EXPECT_NEAR (machine->Param ("_measure_z"), z0, resolution);
    EXPECT_NEAR (machine->Param ("_return"), z0, resolution);
    EXPECT_NEAR (printedNumber (run.log, "|!  Max delta: "), maxDelta, resolution);
    EXPECT_NEAR (machine->Position().x, tiltX, resolution);
    EXPECT_EQ (machine->Sim().GetCrashes(), 0);
}

//==============================================================================
// Offsets

TEST_F (MeasuringMachine, WorkOffsetSetsTheWorkOffsetOfZ)
{
    machine->Settings().workoffUseProbe = 1;
    ASSERT_TRUE (machine->MoveTo ({ 80, 15, -35 }));
    // R1 makes the subroutine store the result as well as return it, so the two values checked
    // next must agree.
    ASSERT_TRUE (machine->Run ("G65 P120 R1").ended);
    EXPECT_NEAR (machine->Param ("_return"), W::stockTop, resolution);
    EXPECT_NEAR (machine->Param ("_workoff_z"), W::stockTop, resolution);
    // Measuring without R changes nothing.
    ASSERT_TRUE (machine->Run ("G92.1 Z0\nG65 P120").ended);
    EXPECT_NEAR (machine->Param ("_return"), W::stockTop, resolution);
    // The program set this offset to zero itself before the call, so any write by the subroutine
    // would show as -40. No touch enters the value, which is why the limit is far tighter than the
    // resolution.
    EXPECT_NEAR (machine->Param ("_workoff_z"), 0.0, 1e-9);
}

TEST_F (MeasuringMachine, WorkOffsetWithoutTheProbeSubtractsTheTouchPlate)
{
    // A touch plate of 1.6 mm under a tool: its size is taken off the latched Z.
    UseToolOnSetter();
    machine->Settings().workoffUseProbe = 0;
    machine->Settings().workoffSize = 1.6;
    // The tip then stands at Z -55, 5 mm above the pad.
    ASSERT_TRUE (machine->MoveTo ({ W::setterX, W::setterY, -5 }));
    ASSERT_TRUE (machine->Run ("G65 P120").ended);
    // The pad is met at machine Z -60 + 50 = -10, and taking off the plate leaves -11.6.
    EXPECT_NEAR (machine->Param ("_return"), W::setterTop + toolLength - 1.6, resolution);
}

TEST_F (MeasuringMachine, CoordinateSystemGetsTheZOffsetOfTheNamedSystem)
{
    machine->Settings().workoffUseProbe = 1;
    ASSERT_TRUE (machine->MoveTo ({ 80, 15, -35 }));
    // Q selects the coordinate system and R1 asks for the write; the parameter read below carries
    // the same number 3 after the bar.
    ASSERT_TRUE (machine->Run ("G65 P121 Q3 R1").ended);
    EXPECT_NEAR (machine->Param ("_return"), W::stockTop, resolution);
    EXPECT_NEAR (machine->Param ("_coordsystem_z_num|3"), W::stockTop, resolution);
}

TEST_F (MeasuringMachine, ToolOffsetWithR1StaysInForceAfterTheReturn)
{
    UseToolOnSetter();
    // Away from the sensor at (260, 130) in both axes, so the position checks at the end prove a
    // real return.
    ASSERT_TRUE (machine->MoveTo ({ 240, 100, -5 }));
    const auto run = machine->Run ("G65 P122 R1");
    ASSERT_TRUE (run.ended) << run.log.joinIntoString ("\n");
    EXPECT_TRUE (run.alerts.empty());
    EXPECT_NEAR (machine->Param ("_return"), toolLength, resolution);
    EXPECT_EQ (machine->Param ("_tooloff"), 1.0);
    EXPECT_NEAR (machine->Param ("_tooloff_z"), toolLength, resolution);
    const Point at = machine->Position();
    EXPECT_NEAR (at.x, 240, resolution) << "back over the start, at the safe height";
    EXPECT_NEAR (at.y, 100, resolution);
    // The height is tooloffSafeHeight, not the -5 the run started from: only X and Y go back to
    // the start.
    EXPECT_NEAR (at.z, 0, resolution);
}

TEST_F (MeasuringMachine, ToolOffsetWithR2WritesTheToolTableOfToolQ)
{
    UseToolOnSetter();
    ASSERT_TRUE (machine->MoveTo ({ 240, 100, -5 }));
    // The G10 line sets the table length of tool 3 to zero first, so the 50 mm read afterwards can
    // only come from the measurement.
    ASSERT_TRUE (machine->Run ("G10 L1 P3 Z0\nG65 P122 Q3 R2").ended);
    EXPECT_NEAR (machine->Param ("_tool_off_z_num|3"), toolLength, resolution);
    EXPECT_NE (machine->Param ("_tooloff"), 1.0) << "R2 only writes the table";
}

TEST_F (MeasuringMachine, ToolOffsetSkipsAMarkedToolWithoutMoving)
{
    UseToolOnSetter();
    ASSERT_TRUE (machine->MoveTo ({ 240, 100, -5 }));
    // Tool 4 gets its table entry before the skip mark is set on it, and the call then names the
    // same tool with Q4.
    const auto run = machine->Run ("G10 L1 P4 Z0\n#<_tool_skipmeasure_num|4> = 1\nG65 P122 Q4 R2");
    ASSERT_TRUE (run.ended) << run.log.joinIntoString ("\n");
    EXPECT_TRUE (run.log.contains ("Measuring skipped"));
    EXPECT_TRUE (std::isnan (machine->Param ("_return")));
    EXPECT_EQ (machine->Sim().GetProbeMoves(), 0);
    // A measurement would have ended at the safe height of 0, as the R1 test shows, so Z -5 means
    // that not even the retract was made.
    EXPECT_NEAR (machine->Position().z, -5, resolution);
}

//==============================================================================
TEST_F (MeasuringMachine, ProbeCalibrationFindsTipSizeAndRunOut)
{
    // A ball of 1.5 mm radius whose centre runs 0.2 mm off the spindle axis
    // in X and -0.1 mm in Y; turning the probe by half a turn turns the offset.
    machine->world.tip.radius = 1.5;
    machine->world.tip.offset = { 0.2, -0.1, 0.0 };
    // Starts off the ring's centre by 0.5 and -0.3 mm, so the calibration has to find the centre
    // itself.
    ASSERT_TRUE (machine->MoveTo ({ W::ringX + 0.5, W::ringY - 0.3, -60 }));
    // The callback plays the operator. It gets the text of each prompt and turns the simulated tip
    // to match, so the touches after the prompt see the turned probe. The texts must equal those
    // of the script: with another wording the tip would not turn and the run-out found would be
    // wrong.
    const auto run = machine->Run ("G65 P108 D25", [this] (const juce::String& text)
    {
        if (text == "Rotate probe to 180 degree!")
            machine->world.tip.offset = { -0.2, 0.1, 0.0 };
        else if (text == "Rotate probe to 0 degree!")
            machine->world.tip.offset = { 0.2, -0.1, 0.0 };
    });
    ASSERT_TRUE (run.ended) << run.log.joinIntoString ("\n");
    // One prompt for the half turn and one for turning back. The second matters for the bore check
    // below, which needs the tip in its first position again.
    ASSERT_EQ (run.alerts.size(), 2u);
    // The size is the ball's radius of 1.5 mm, not its diameter.
    EXPECT_NEAR (machine->Param ("_probe_sizex"), 1.5, resolution);
    EXPECT_NEAR (machine->Param ("_probe_sizey"), 1.5, resolution);
    EXPECT_NEAR (machine->Param ("_probe_offx"), 0.2, resolution);
    EXPECT_NEAR (machine->Param ("_probe_offy"), -0.1, resolution);
    EXPECT_EQ (machine->Param ("_return"), 0.0);
    EXPECT_TRUE (run.log.contains ("|!Calibration:"));

    // The calibrated probe now measures the bore's edge exactly.
    ASSERT_TRUE (machine->MoveTo ({ W::boreX, W::boreY, -45 }));
    ASSERT_TRUE (machine->Run ("G65 P110 H0 E1").ended);
    // The edge is at X 30 + 10 = 40. The spindle itself stops near 38.3, short by the radius of
    // 1.5 and the run-out of 0.2, so the right value needs both corrections.
    EXPECT_NEAR (machine->Param ("_measure_x"), W::boreX + W::boreDiameter / 2, resolution);
}

//==============================================================================
// Touches that find nothing

TEST_F (MeasuringMachine, ATouchThatFindsNothingEndsWithTheProbeError)
{
    // An empty spot between the work pieces, so the 5 mm move towards +X meets nothing.
    ASSERT_TRUE (machine->MoveTo ({ 110, 80, -50 }));
    // G0 X0 is there as a marker: if the program went on after the error, X would end at 0 and not
    // at 115.
    const auto run = machine->Run ("G65 P110 H0 E1 D5\nG0 X0");
    ASSERT_TRUE (run.ended) << run.log.joinIntoString ("\n");
    ASSERT_FALSE (run.alerts.empty());
    EXPECT_EQ (run.alerts.front(), "Probe was expected to trip.");
    EXPECT_TRUE (std::isnan (machine->Param ("_return")));
    // A successful touch sets this to 1, as the EdgePositionX case expects. The position is NaN,
    // so a failed touch does not leave an older result behind.
    EXPECT_EQ (machine->Param ("_measure"), 0.0);
    EXPECT_TRUE (std::isnan (machine->Param ("_measure_x")));
    EXPECT_NEAR (machine->Position().x, 115, resolution) << "the run ends where the probe move ended";
}

TEST_F (MeasuringMachine, SurfaceHeightOverNothingProbesOnlyTheProbeLength)
{
    ASSERT_TRUE (machine->MoveTo ({ 110, 80, -35 }));
    const auto run = machine->Run ("G65 P190");
    ASSERT_TRUE (run.ended) << run.log.joinIntoString ("\n");
    ASSERT_FALSE (run.alerts.empty());
    EXPECT_EQ (run.alerts.front(), "Probe was expected to trip.");
    EXPECT_TRUE (std::isnan (machine->Param ("_return")));
    // The depth is taken from the machine's settings, so the test holds for whatever probe length
    // they contain.
    EXPECT_NEAR (machine->Position().z, -35 - machine->Settings().probeLength, resolution);
}

TEST_F (MeasuringMachine, EdgeFindGivesUpAfterABoundedSearch)
{
    // The block goes on far beyond what D promises: twenty steps outwards find
    // no edge, and the search ends with the error instead of stepping on.
    ASSERT_TRUE (machine->MoveTo ({ 15, 15, -35 }));
    const auto run = machine->Run ("G65 P131 H0 E1 D0.1");
    ASSERT_TRUE (run.ended) << run.log.joinIntoString ("\n");
    // The message tests for an empty list itself, because this size check also fails when there
    // was no alert at all.
    ASSERT_EQ (run.alerts.size(), 1u) << (run.alerts.empty() ? juce::String ("no alert") : run.alerts.front())
                                      << " after " << machine->Sim().GetProbeMoves() << " probe moves";
    EXPECT_EQ (run.alerts.front(), "Measure error: Measure Edge Find");
    EXPECT_TRUE (std::isnan (machine->Param ("_return")));
    // A loose bound that only proves the search stayed near its start instead of travelling across
    // the block.
    EXPECT_LT (machine->Position().x, W::pocketLowX);
    // The surface touch counts as two probe moves and each of the twenty steps as one, 22
    // together. Changing the step limit in the script means changing this number.
    EXPECT_EQ (machine->Sim().GetProbeMoves(), 1 * 2 + 20) << "the surface touch, then one descent per step";
}

TEST_F (MeasuringMachine, EdgeFindWithKMakesNoSurfaceTouch)
{
    ASSERT_TRUE (machine->MoveTo ({ 85, 35, -35 }));
    // A value no touch here could give, so a surface touch would overwrite it with about -40 and
    // be noticed.
    machine->SetParam ("_measure_z", 7.0);
    ASSERT_TRUE (machine->Run ("G65 P131 H0 E1 D5 K-40").ended);
    EXPECT_EQ (machine->Param ("_return"), 0.0);
    EXPECT_EQ (machine->Param ("_measure_z"), 7.0) << "K: no surface touch";
    EXPECT_EQ (machine->Sim().GetProbeMoves(), 1) << "beyond the edge after the first move";
    const Point at = machine->Position();
    // The stock ends at X 90, so at X 92 the probe is already beside it and one descent is enough.
    EXPECT_NEAR (at.x, 85 + 5 + 2, resolution);
    EXPECT_NEAR (at.z, W::stockTop - 2, resolution) << "below the surface beside the edge";
}

//==============================================================================
// Checks before any motion

struct RefusalCase
{
    const char* call;
    // Compared as the full text of the alert.
    const char* message;
};

void PrintTo (const RefusalCase& c, std::ostream* out)
{
    *out << c.call;
}

class Refusals : public MeasuringMachine, public ::testing::WithParamInterface<RefusalCase>
{
};

// The refusal must be the only alert, and the probe must not have moved. The program still counts
// as ended, because the script stops it with M2.
TEST_P (Refusals, EndTheProgramBeforeAnyMotion)
{
    const RefusalCase& c = GetParam();
    ASSERT_TRUE (machine->MoveTo ({ 110, 80, -35 }));
    // The added G0 X0 would take the machine from X 110 to 0 if the refusal did not end the whole
    // program.
    const auto run = machine->Run (std::string (c.call) + "\nG0 X0");
    ASSERT_TRUE (run.ended) << run.log.joinIntoString ("\n");
    ASSERT_EQ (run.alerts.size(), 1u);
    EXPECT_EQ (run.alerts.front(), c.message);
    EXPECT_EQ (machine->Sim().GetProbeMoves(), 0);
    EXPECT_NEAR (machine->Position().x, 110, resolution) << "M2 ended the program";
}

// These rows have no name generator, so the tests are numbered by position and a row inserted in
// the middle renumbers those after it. The rows cover absent words, as in P110 without H, and
// values out of range, as in E0, E2 or H0.5. For P131 an absent D and D0 lead to the same message.
INSTANTIATE_TEST_SUITE_P (Library, Refusals, ::testing::Values (
    RefusalCase { "G65 P110 E1", "Axis value missing" },
    RefusalCase { "G65 P110 H3 E1", "Axis value incorrect" },
    RefusalCase { "G65 P110 H0", "Direction value missing" },
    RefusalCase { "G65 P110 H0 E0", "Direction value incorrect" },
    RefusalCase { "G65 P110 H0 E2", "Direction value incorrect" },
    RefusalCase { "G65 P130 H0", "Direction value missing" },
    RefusalCase { "G65 P131 H2 E1 D5", "Axis value incorrect" },
    RefusalCase { "G65 P131 H0 E1 D0", "Distance value incorrect" },
    RefusalCase { "G65 P131 H0 E1", "Distance value incorrect" },
    RefusalCase { "G65 P135 H0 E-2 D5", "Direction value incorrect" },
    RefusalCase { "G65 P135 H0 E1", "Dist value incorrect" },
    RefusalCase { "G65 P135 H0.5 E1 D5", "Axis and/or Dir values incorrect" },
    RefusalCase { "G65 P140 H2 E1", "Axis and/or Dir values incorrect" },
    RefusalCase { "G65 P145 H0 E1 D-1", "Size value incorrect" },
    RefusalCase { "G65 P155 I10", "Size value incorrect" },
    RefusalCase { "G65 P160 H2", "Axis value incorrect" },
    RefusalCase { "G65 P165 H0 D0", "Size value incorrect" },
    RefusalCase { "G65 P191", "Distance value missing" },
    RefusalCase { "G65 P192", "Distance value missing" },
    RefusalCase { "G65 P108", "Calibration ring size value missing" },
    RefusalCase { "G65 P102 E1", "Axis value missing" },
    RefusalCase { "G65 P102 H3", "Axis value incorrect" }));

TEST_F (MeasuringMachine, WithoutAProbeInputEverySubroutineStops)
{
    // Takes away the probe input; the start and the call are otherwise those of the Hole case,
    // which succeeds.
    machine->Settings().probePin[0] = 0;
    ASSERT_TRUE (machine->MoveTo ({ 27, 38, -45 }));
    const auto run = machine->Run ("G65 P150");
    ASSERT_TRUE (run.ended) << run.log.joinIntoString ("\n");
    ASSERT_EQ (run.alerts.size(), 1u);
    // The alert names the subroutine that was called, while the reason is found only in the log.
    EXPECT_EQ (run.alerts.front(), "Probe error: Measure Hole");
    EXPECT_TRUE (run.log.contains ("Probe pin is not configured"));
    EXPECT_EQ (machine->Sim().GetProbeMoves(), 0);
}

TEST_F (MeasuringMachine, ProbeCheckTestsTheToolTypeOnlyWhenAsked)
{
    machine->Settings().probeUseToolTable = 1;
    // The same settings serve both calls, so the Q word alone makes the difference between them.
    auto run = machine->Run ("G65 P109 Q0");
    EXPECT_EQ (machine->Param ("_return"), 0.0) << "Q0 tests the inputs only";
    // Replaces the first result, so the log and alert checks below concern the call without Q.
    run = machine->Run ("G65 P109");
    EXPECT_TRUE (std::isnan (machine->Param ("_return")));
    EXPECT_TRUE (run.log.contains ("Current tool is not probe"));
    EXPECT_TRUE (run.alerts.empty()) << "Probe Check only prints";
}

} // namespace
