/*
 * Checks the text that the cycle generators write for drilling, pocket milling, facing and
 * threading, plus the list of passes behind a thread. A builder function supplies a baseline
 * parameter set, a test changes the few fields it is about, and a small wrapper runs the generator
 * through a CycleProgramWriter and hands back the text. Some tests compare the whole program,
 * while others split it into lines or pull out only the depths. Tests that index lines depend on
 * the exact order and number of lines written, so an extra or missing line in a generator shifts
 * those that follow.
 */
#include "core/NumberUtils.h"
#include "interpreter/exec/CycleGenerators.h"
#include "interpreter/exec/ThreadCycle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

using Interpreter::CycleCls;
using Interpreter::CycleProgramWriter;

namespace
{
    /** A drilling cycle in plane XY at X10 Y20 from R 2 to -5, back to 20, F100. */
    CycleCls Drill()
    {
        // The depth coordinate of the hole is NAN because the depth comes from the level fields,
        // measured along the axis given by axis. The return level equals the initial level, so the
        // tool goes back to 20 and not to R. Fields not set here keep the defaults of CycleCls,
        // and some tests rely on them, such as the clearance of 0.2 in the pecking tests.
        CycleCls c;
        c.kind = CycleCls::kindDrill;
        c.plane = 0;
        c.axis = 2;
        c.hole = POSITION (10, 20, NAN, 0, 0, 0, 0, 0, 0);
        c.rLevel = 2;
        c.bottomLevel = -5;
        c.initialLevel = 20;
        c.returnLevel = 20;
        c.feed = 100;
        c.repeat = 1;
        return c;
    }

    // The result 1 means that the program was written in full. The check is an EXPECT because the
    // ASSERT macros of GoogleTest cannot be used in a function that returns a value, so the text
    // is returned even when the check fails.
    std::string Drilled (const CycleCls& c, bool g53 = false)
    {
        CycleProgramWriter out (g53);
        EXPECT_EQ (Interpreter::GenCycleDrillCode (out, c), 1);
        return out.GetText();
    }

    // A newline at the end of the text gives no empty last entry, so back() is the last command
    // and size() is the number of commands.
    std::vector<std::string> Lines (const std::string& text)
    {
        std::vector<std::string> lines;
        std::istringstream in (text);
        for (std::string line; std::getline (in, line);)
            lines.push_back (line);
        return lines;
    }

    /** The E values of the depth moves of a program, in order, with their codes. */
    std::string DepthMoves (const std::string& text)
    {
        std::string moves;
        // Only moves along H2 are picked up, so this helper suits cycles in plane XY. "G01 H2
        // E-5.000000" becomes "G01 -5.000000 ", and the space after each entry is why the expected
        // strings end in one. The code is taken from the first three characters, so the program
        // must be written without the G53 prefix.
        for (const std::string& line : Lines (text))
            if (line.find (" H2 E") != std::string::npos)
                moves += line.substr (0, 3) + " " + line.substr (line.find ('E') + 1) + " ";
        return moves;
    }

    /** Z of the Z-only moves (levels) of a pocket or facing program. */
    std::vector<double> LevelsOf (const std::string& text)
    {
        std::vector<double> z;
        // The prefix has to stand at the start of the line, which leaves out moves that name
        // another axis before Z. Both prefixes are five characters long, hence the fixed offset to
        // the number.
        for (const std::string& line : Lines (text))
            if (line.rfind ("G00 Z", 0) == 0 || line.rfind ("G01 Z", 0) == 0)
                z.push_back (Corvantix::StrToDouble (line.c_str() + 5));
        return z;
    }
}

//==============================================================================
TEST (FeatCycleGen, PlainDrillGivesExactlyTheSevenLines)
{
    EXPECT_EQ (Drilled (Drill()),
               "M73\n"
               "G21 G90 G94\n"
               "F100.000000\n"
               "G00 X10.000000 Y20.000000\n"
               "G00 H2 E2.000000\n"
               "G01 H2 E-5.000000\n"
               "G00 H2 E20.000000\n");
}

// The number after H is the index of the depth axis: 0 for X, 1 for Y, 2 for Z. In plane 2 the Z
// word comes before the X word, so a hole at X20 Z10 is written as "Z10 X20".
TEST (FeatCycleGen, OtherPlanesNameTheirAxesAndDrillAlongTheirNormal)
{
    CycleCls yz = Drill();
    yz.plane = 1;
    yz.axis = 0;
    yz.hole = POSITION (NAN, 10, 20, 0, 0, 0, 0, 0, 0);
    const auto lines = Lines (Drilled (yz));
    EXPECT_EQ (lines[3], "G00 Y10.000000 Z20.000000");
    EXPECT_EQ (lines[4], "G00 H0 E2.000000");

    CycleCls zx = Drill();
    zx.plane = 2;
    zx.axis = 1;
    zx.hole = POSITION (20, NAN, 10, 0, 0, 0, 0, 0, 0);
    const auto zxLines = Lines (Drilled (zx));
    EXPECT_EQ (zxLines[3], "G00 Z10.000000 X20.000000");
    EXPECT_EQ (zxLines[5], "G01 H1 E-5.000000");
}

TEST (FeatCycleGen, PeckWithFullRetractGoesBackToRThenToTheClearance)
{
    // With R at 0 and a peck of 2 the feeds end at -2 and -4, and the third is cut off at the
    // bottom, -5, instead of going on to -6. After each peck but the last the tool leaves to R and
    // comes back rapidly to 0.2 above the depth already cut: -2 + 0.2 = -1.8. From the bottom it
    // goes straight to the return level, with no stop at R.
    CycleCls c = Drill();
    c.plunge = CycleCls::plungePeckFullRetract;
    c.peck = 2;
    c.rLevel = 0;
    EXPECT_EQ (DepthMoves (Drilled (c)), "G00 0.000000 G01 -2.000000 G00 0.000000 G00 -1.800000 G01 -4.000000 "
                                         "G00 0.000000 G00 -3.800000 G01 -5.000000 G00 20.000000 ");

    // A clearance and a start offset of their own.
    c.clearance = -0.5;
    // The start offset deepens the first peck alone: 0 - 2 - 1 = -3, and the next adds just the
    // peck, giving -5. The clearance counts by its size, so -0.5 still stops the rapid above the
    // cut depth, at -3 + 0.5 = -2.5.
    c.startOffset = 1;
    EXPECT_EQ (DepthMoves (Drilled (c)), "G00 0.000000 G01 -3.000000 G00 0.000000 G00 -2.500000 G01 -5.000000 "
                                         "G00 20.000000 ");
}

TEST (FeatCycleGen, ChipBreakingPeckRetractsFullyEveryEDepth)
{
    CycleCls c = Drill();
    c.plunge = CycleCls::plungeChipBreak;
    c.peck = 1;
    c.rLevel = 0;
    c.bottomLevel = -7;
    c.fullRetractDepth = 3;
    const std::string text = Drilled (c);
    // Backing off by the clearance (0.2) after each peck, leaving the hole after the third and sixth.
    EXPECT_EQ (DepthMoves (text), "G00 0.000000 G01 -1.000000 G00 -0.800000 G01 -2.000000 G00 -1.800000 "
                                  "G01 -3.000000 G00 0.000000 G00 -2.800000 G01 -4.000000 G00 -3.800000 "
                                  "G01 -5.000000 G00 -4.800000 G01 -6.000000 G00 0.000000 G00 -5.800000 "
                                  "G01 -7.000000 G00 20.000000 ");

    // A depth of 0 switches the full retracts off and leaves the short back-offs. The search
    // starts at 1 because the approach to R is itself "G00 0.000000" at position 0 and must not
    // count.
    c.fullRetractDepth = 0;
    const std::string never = DepthMoves (Drilled (c));
    EXPECT_EQ (never.find ("G00 0.000000", 1), std::string::npos) << never;
}

TEST (FeatCycleGen, PecksThatCannotAdvanceFeedStraightToTheBottom)
{
    // A peck of half a millionth is handled like zero: one feed from R to the bottom. The line
    // limit test below uses 0.000001, which is still pecked, so any change to the smallest
    // accepted peck has to keep these two values apart.
    for (const double q : { 0.0, 0.0000005 })
    {
        CycleCls c = Drill();
        c.plunge = CycleCls::plungePeckFullRetract;
        c.peck = q;
        EXPECT_EQ (DepthMoves (Drilled (c)), "G00 2.000000 G01 -5.000000 G00 20.000000 ");
    }
    // With the bottom at R there is no depth to divide into pecks, yet the single feed move is
    // still written, with zero length.
    CycleCls above = Drill();
    above.plunge = CycleCls::plungeChipBreak;
    above.peck = 1;
    above.bottomLevel = 2;
    EXPECT_EQ (DepthMoves (Drilled (above)), "G00 2.000000 G01 2.000000 G00 20.000000 ");
}

TEST (FeatCycleGen, DwellSpindleAndTappingLines)
{
    // The order matters here: the spindle starts once the tool is at R, the dwell comes between
    // reaching the bottom and the retract, and the spindle stops after the return move.
    CycleCls c = Drill();
    c.dwell = 1.5;
    c.spindleBefore = CycleCls::spindleCW;
    c.speed = 1200;
    c.spindleAfter = CycleCls::spindleStop;
    auto lines = Lines (Drilled (c));
    EXPECT_EQ (lines[5], "M3 S1200.000000");
    EXPECT_EQ (lines[7], "G04 P1.500000");
    EXPECT_EQ (lines.back(), "M5");

    // Rigid tapping; without a feed the start carries no speed.
    CycleCls tap = Drill();
    // For tapping, peck holds the thread pitch and ends up in the K word. A feed of 0 writes no F
    // line, so the move to the hole is at index 2 here and not at 3.
    tap.plunge = CycleCls::plungeRigidTap;
    tap.peck = 1.25;
    tap.spindleBefore = CycleCls::spindleCW;
    tap.spindleAfter = CycleCls::spindleStop;
    tap.speed = 500;
    tap.feed = 0;
    lines = Lines (Drilled (tap));
    EXPECT_EQ (lines[2], "G00 X10.000000 Y20.000000");
    EXPECT_EQ (lines[4], "M3");
    EXPECT_EQ (lines[5], "G33.1 H2 E-5.000000 K1.250000 P1");
    EXPECT_EQ (lines[6], "G09");
    EXPECT_EQ (lines[8], "M5");

    // Boring with a reversed spindle at the bottom and a feed out to the R
    // level, from where the tool goes on rapidly to the initial level.
    CycleCls bore = Drill();
    bore.spindleBottom = CycleCls::spindleCCW;
    bore.retract = 1;
    bore.spindleAfter = CycleCls::spindleCW;
    lines = Lines (Drilled (bore));
    EXPECT_EQ (lines[6], "M4");
    EXPECT_EQ (lines[7], "G01 H2 E2.000000");
    EXPECT_EQ (lines[8], "G00 H2 E20.000000");
    EXPECT_EQ (lines[9], "M3");
    // The tool already stands at the return level after feeding out to R, so the rapid to 20 drops
    // out and M3 moves up from index 9 to 8.
    bore.returnLevel = 2;
    EXPECT_EQ (Lines (Drilled (bore))[8], "M3");

    // A tool that has to rise on its way to the first hole does so in the same rapid.
    CycleCls rise = Drill();
    // The Z word belongs to the approach to the first hole alone. The second hole, at 10 + 5 = 15,
    // is reached from the return level and needs no rise.
    rise.clearLevel = 20;
    rise.repeat = 2;
    rise.increment = POSITION (5, 0, 0, 0, 0, 0, 0, 0, 0);
    lines = Lines (Drilled (rise));
    EXPECT_EQ (lines[3], "G00 X10.000000 Y20.000000 Z20.000000");
    EXPECT_EQ (lines[7], "G00 X15.000000 Y20.000000");

    // A tool below R rises to it along the depth axis alone, before the first
    // hole only; then it goes across, on to the clear level when there is one.
    CycleCls below = Drill();
    below.riseLevel = below.rLevel;
    below.repeat = 2;
    below.increment = POSITION (5, 0, 0, 0, 0, 0, 0, 0, 0);
    lines = Lines (Drilled (below));
    EXPECT_EQ (lines[3], "G00 H2 E2.000000");
    EXPECT_EQ (lines[4], "G00 X10.000000 Y20.000000");
    EXPECT_EQ (lines[8], "G00 X15.000000 Y20.000000");
    below.clearLevel = 20;
    lines = Lines (Drilled (below));
    EXPECT_EQ (lines[3], "G00 H2 E2.000000");
    EXPECT_EQ (lines[4], "G00 X10.000000 Y20.000000 Z20.000000");
}

TEST (FeatCycleGen, RepeatsAdvanceByTheIncrementAndG53PrefixesOnlyMoves)
{
    CycleCls c = Drill();
    c.repeat = 3;
    c.increment = POSITION (10, 0, 0, 0, 0, 0, 0, 0, 0);
    c.dwell = 1;
    // The dwell is there to give the program a line that starts with G0 but is no move, which must
    // stay free of the prefix.
    const std::string text = Drilled (c, true);
    int holes = 0;
    for (const std::string& line : Lines (text))
    {
        // Only the moves across to a hole match this prefix, so holes counts them and also
        // predicts the X of each: 10, 20, then 30.
        if (line.rfind ("G53 G00 X", 0) == 0)
        {
            EXPECT_EQ (line, "G53 G00 X" + std::to_string (10 + 10 * holes++) + ".000000 Y20.000000");
        }
        const bool motion = line.rfind ("G0", 0) == 0 && line.rfind ("G04", 0) != 0;
        EXPECT_FALSE (motion) << line;   // every move carries the prefix
    }
    EXPECT_EQ (holes, 3);
    EXPECT_NE (text.find ("\nG04 P1.000000\n"), std::string::npos);

    // A repeat count of 0 still drills one hole: the seven lines of the plain cycle plus the dwell
    // make eight.
    c.repeat = 0;
    EXPECT_EQ (Lines (Drilled (c)).size(), 8u);
}

TEST (FeatCycleGen, ModalLineCancelsDiameterAndPolarModes)
{
    CycleCls c = Drill();
    c.cancelDiameterMode = true;
    c.cancelPolarMode = true;
    EXPECT_EQ (Lines (Drilled (c))[1], "G21 G90 G94 G8 G15");
}

TEST (FeatCycleGen, UnboundedWorkStopsAtTheLineLimit)
{
    // From R 2 to -1000 in steps of 0.000001 would take about a billion pecks. The writer's limit
    // ends the work: the generator returns 0, and the line count stops exactly at the limit
    // without passing it.
    CycleCls c = Drill();
    c.plunge = CycleCls::plungePeckFullRetract;
    c.peck = 0.000001;
    c.bottomLevel = -1000;
    CycleProgramWriter out (false, 10000);
    EXPECT_EQ (Interpreter::GenCycleDrillCode (out, c), 0);
    EXPECT_TRUE (out.Full());
    EXPECT_EQ (out.GetLineCount(), 10000);
}

//==============================================================================
namespace
{
    // The tool centre can go out to 20 / 2 - 3 = 7 from the pocket centre, which is the largest
    // radius in the expected programs. A level step of 0 cuts the whole depth in one level.
    CycleCls Pocket()
    {
        CycleCls c;
        c.kind = CycleCls::kindPocket;
        c.hole = POSITION (0, 0, NAN, 0, 0, 0, 0, 0, 0);
        c.rLevel = 1;
        c.bottomLevel = -2;
        c.initialLevel = 10;
        c.returnLevel = 10;
        c.feed = 300;
        c.width = 20;
        c.toolRadius = 3;
        c.stepover = 2;
        c.levelStep = 0;
        c.allowance = 0;
        c.rampAngle = 0;
        c.clockwise = false;
        return c;
    }

    std::string Pocketed (const CycleCls& c)
    {
        CycleProgramWriter out (false);
        EXPECT_EQ (Interpreter::GenCyclePocketCode (out, c), 1);
        return out.GetText();
    }
}

TEST (FeatCycleGen, PocketOneLevelSpiralsOutInHalfCircles)
{
    EXPECT_EQ (Pocketed (Pocket()),
               "M73\n"
               "G21 G90 G91.1 G94\n"
               "G00 X0.000000 Y0.000000\n"
               "G00 Z1.000000\n"
               "F300.000000\n"
               "G01 Z-2.000000\n"
               "G03 X1.000000 Y0.000000 I0.500000 J0.000000\n"
               "G03 X-2.000000 Y0.000000 I-1.500000 J0.000000\n"
               "G03 X3.000000 Y0.000000 I2.500000 J0.000000\n"
               "G03 X-4.000000 Y0.000000 I-3.500000 J0.000000\n"
               "G03 X5.000000 Y0.000000 I4.500000 J0.000000\n"
               "G03 X-6.000000 Y0.000000 I-5.500000 J0.000000\n"
               "G03 X7.000000 Y0.000000 I6.500000 J0.000000\n"
               "G03 X-7.000000 Y0.000000 I-7.000000 J-0.000000\n"
               "G03 X7.000000 Y0.000000 I7.000000 J0.000000\n"
               "G03 X0.000000 Y0.000000 I-3.500000 J-0.000000\n"
               "G00 Z10.000000\n");
}

TEST (FeatCycleGen, PocketLevelsRampAndAllowance)
{
    // Levels of 1 mm from R 1 to -2 with a 2 degree helix of 0.9 x r = 2.7 mm:
    // 0.59 mm per turn at that angle, so two turns of 0.5 mm per level.
    CycleCls c = Pocket();
    c.levelStep = 1;
    c.rampAngle = 2;
    c.clockwise = true;
    c.plungeFeed = 50;
    const std::string text = Pocketed (c);
    const auto lines = Lines (text);
    EXPECT_EQ (lines[2], "G00 X2.700000 Y0.000000");
    // The rapid stops one level step above R, at 1 + 1 = 2. The first helix therefore covers 2 mm
    // in four turns, while the later levels take two turns each, and this puts the return to the
    // milling feed at index 9.
    EXPECT_EQ (lines[3], "G00 Z2.000000");
    EXPECT_EQ (lines[4], "F50.000000");
    EXPECT_EQ (lines[5], "G02 I-2.700000 Z1.500000");
    EXPECT_EQ (lines[9], "F300.000000");
    std::vector<double> helix;
    // A helix turn is a full circle and has no X or Y word, so "G02 I" tells it from the spiral
    // arcs, which start with "G02 X".
    for (const std::string& line : lines)
        if (line.rfind ("G02 I", 0) == 0)
            helix.push_back (Corvantix::StrToDouble (line.c_str() + line.find ('Z') + 1));
    EXPECT_EQ (helix, (std::vector<double> { 1.5, 1, 0.5, 0, -0.5, -1, -1.5, -2 }));
    EXPECT_EQ (lines.back(), "G00 Z10.000000");

    // Ramp angles above 20 degrees are limited to 20 (5.80 mm per turn: 4 turns
    // over 21 mm, where 30 degrees would take 3); 0 means a straight plunge.
    CycleCls deep = Pocket();
    deep.bottomLevel = -20;
    deep.rampAngle = 30;
    // The number of turns is rounded up and the depth shared equally among them: 21 / 4 = 5.25, so
    // the first turn ends at 1 - 5.25 = -4.25.
    EXPECT_EQ (Lines (Pocketed (deep))[5], "G03 I-2.700000 Z-4.250000");
    deep.rampAngle = 0;
    EXPECT_EQ (Lines (Pocketed (deep))[2], "G00 X0.000000 Y0.000000");

    // A pocket only a little wider than the tool keeps its helix inside.
    CycleCls narrow = Pocket();
    // The tool centre has only 7 / 2 - 3 = 0.5 of room, less than the usual helix radius of 2.7,
    // so the helix takes 0.5.
    narrow.width = 7;
    narrow.rampAngle = 10;
    EXPECT_EQ (Lines (Pocketed (narrow))[2], "G00 X0.500000 Y0.000000");

    // A finishing allowance: the spiral stops short and the last rings are cut after it.
    CycleCls fin = Pocket();
    // The spiral ends at 7 - 1 = 6, one half circle earlier than without an allowance, so its
    // closing circle starts and ends at X-6. The tool then widens to 6.5 and 7 and cuts the final
    // circle there. That circle ends at X-7, which is why the way back to the centre has a
    // positive I.
    fin.allowance = 1;
    const auto finLines = Lines (Pocketed (fin));
    EXPECT_EQ (finLines[11], "G03 X-6.000000 Y0.000000 I-5.500000 J0.000000");
    EXPECT_EQ (finLines[12], "G03 X6.000000 Y0.000000 I6.000000 J-0.000000");    // full circle at 6
    EXPECT_EQ (finLines[14], "G03 X6.500000 Y0.000000 I6.250000 J0.000000");     // + qa / 2
    EXPECT_EQ (finLines[15], "G03 X-7.000000 Y0.000000 I-6.750000 J0.000000");
    EXPECT_EQ (finLines[16], "G03 X7.000000 Y0.000000 I7.000000 J-0.000000");    // final circle at 7
    EXPECT_EQ (finLines[18], "G03 X0.000000 Y0.000000 I3.500000 J-0.000000");
}

TEST (FeatCycleGen, PocketWithoutLevelsWritesError)
{
    // NAN stands for a level that was not given. The generator returns 0 and the text holds the
    // error line alone, with no modal lines before it.
    CycleCls c = Pocket();
    c.rLevel = NAN;
    CycleProgramWriter out (false);
    EXPECT_EQ (Interpreter::GenCyclePocketCode (out, c), 0);
    EXPECT_EQ (out.GetText(), "ERROR\n");
}

//==============================================================================
namespace
{
    // Width runs along X and height along Y. A step of 0 means one cut straight to the bottom
    // level.
    CycleCls Face (double allowance, double step)
    {
        CycleCls c;
        c.kind = CycleCls::kindFace;
        c.hole = POSITION (0, 0, NAN, 0, 0, 0, 0, 0, 0);
        c.rLevel = 0;
        c.bottomLevel = -3;
        c.initialLevel = 5;
        c.returnLevel = 5;
        c.feed = 500;
        c.width = 20;
        c.height = 10;
        c.toolRadius = 5;
        c.stepover = 4;
        c.levelStep = step;
        c.allowance = allowance;
        return c;
    }

    std::string Faced (const CycleCls& c)
    {
        CycleProgramWriter out (false);
        EXPECT_EQ (Interpreter::GenCycleFaceCode (out, c), 1);
        return out.GetText();
    }
}

// Between cuts the tool lifts to R plus the level step, or to R itself when the step is 0, and the
// last value is the return level 5. With a step of 1.25 and an allowance of 0.5 the roughing floor
// is -3 + 0.5 = -2.5, reached in two steps.
TEST (FeatCycleGen, FacingLevelsWithAndWithoutAllowance)
{
    // With and without a finishing allowance: equal steps, the floor once more without the allowance, then the bottom.
    EXPECT_EQ (LevelsOf (Faced (Face (0.5, 1.25))),
               (std::vector<double> { 1.25, -1.25, 1.25, -2.5, 1.25, -2.5, 1.25, -3, 1.25, 5 }));
    EXPECT_EQ (LevelsOf (Faced (Face (0, 1))), (std::vector<double> { 1, -1, 1, -2, 1, -3, 1, 5 }));
    // One level without K.
    EXPECT_EQ (LevelsOf (Faced (Face (0, 0))), (std::vector<double> { 0, -3, 0, 5 }));
}

TEST (FeatCycleGen, FacingOneLevelRows)
{
    // The rows lie one stepover apart, at Y 6, 2 and -2, and are cut in alternating directions.
    // They are joined by half circles of radius 2, so the arc code switches between G02 and G03
    // while J stays -2. The rapid down to the cutting depth happens at X-17.5, 2 mm outside the X
    // at which the rows turn.
    EXPECT_EQ (Faced (Face (0, 0)),
               "M73\n"
               "G21 G90 G91.1 G94\n"
               "F500.000000\n"
               "G00 X-17.500000 Y6.000000\n"
               "G00 Z0.000000\n"
               "G00 Z-3.000000\n"
               "G01 X15.500000\n"
               "G02 Y2.000000 J-2.000000\n"
               "G01 X-15.500000\n"
               "G03 Y-2.000000 J-2.000000\n"
               "G01 X15.500000\n"
               "G00 Z0.000000\n"
               "G00 Z5.000000\n");
}

//==============================================================================
namespace
{
    // Cutting goes towards smaller X, as the negative crest offset shows. Depths count from the
    // start X and include that offset, so the passes run from 0.5 + 0.2 = 0.7 to 0.5 + 1 = 1.5.
    Interpreter::ThreadCycleData Thread()
    {
        Interpreter::ThreadCycleData d;
        d.start = POSITION (10, 0, 5, 0, 0, 0, 0, 0, 0);
        d.end = POSITION (10, 0, -20, 0, 0, 0, 0, 0, 0);
        d.pitch = 1.5;
        d.crestOffset = -0.5;
        d.firstDepth = 0.2;
        d.threadDepth = 1;
        return d;
    }

    std::string Threaded (const Interpreter::ThreadCycleData& d)
    {
        CycleProgramWriter out (d.g53);
        EXPECT_EQ (Interpreter::GenThreadCycleCode (out, d), 1);
        return out.GetText();
    }

    std::vector<double> PassDepths (const Interpreter::ThreadCycleData& d)
    {
        std::vector<Interpreter::ThreadPass> passes;
        EXPECT_TRUE (Interpreter::ComputeThreadPasses (d, passes));
        std::vector<double> depths;
        for (const auto& p : passes)
            depths.push_back (p.depth);
        return depths;
    }
}

TEST (FeatThreadGen, ExternalThreadPassesGrowLinearly)
{
    // Each of the five passes takes four moves: to the start at a clear X, in to the cutting X,
    // the synchronised cut, and out again. The first cuts at 10 - 0.7 = 9.3, the last at 10 - 1.5
    // = 8.5. The clear X stays 1.5 away from the cut, so it moves in with the passes.
    EXPECT_EQ (Threaded (Thread()),
               "M73\n"
               "G21 G90 G91.1 G94\n"
               "G00 X10.800000 Z5.000000\n"
               "G00 X9.300000 Z5.000000\n"
               "G33 Z-20.000000 K1.500000\n"
               "G00 X10.800000\n"
               "G00 X10.600000 Z5.000000\n"
               "G00 X9.100000 Z5.000000\n"
               "G33 Z-20.000000 K1.500000\n"
               "G00 X10.600000\n"
               "G00 X10.400000 Z5.000000\n"
               "G00 X8.900000 Z5.000000\n"
               "G33 Z-20.000000 K1.500000\n"
               "G00 X10.400000\n"
               "G00 X10.200000 Z5.000000\n"
               "G00 X8.700000 Z5.000000\n"
               "G33 Z-20.000000 K1.500000\n"
               "G00 X10.200000\n"
               "G00 X10.000000 Z5.000000\n"
               "G00 X8.500000 Z5.000000\n"
               "G33 Z-20.000000 K1.500000\n"
               "G00 X10.000000\n"
               "G00 X10.000000 Y0.000000\n");
}

TEST (FeatThreadGen, DegressionSpringPassesAndCompoundAngle)
{
    auto d = Thread();
    d.degression = 2;
    const auto depths = PassDepths (d);
    // 0.5 + 0.2 x sqrt (n) stays below 1.5 up to n = 24; then one pass at the full depth.
    ASSERT_EQ (depths.size(), 25u);
    for (int n = 1; n <= 24; ++n)
        EXPECT_NEAR (depths[n - 1], 0.5 + 0.2 * std::sqrt (n), 1e-12);
    // At n = 25 the formula gives 0.5 + 0.2 x 5 = 1.5, the full depth. This pass is compared
    // without a tolerance because the last depth has to be the full depth itself.
    EXPECT_EQ (depths[24], 1.5);

    d = Thread();
    // Spring passes repeat the full depth after the five growing ones, which makes seven passes.
    d.springPasses = 2;
    EXPECT_EQ (PassDepths (d), (std::vector<double> { 0.7, 0.9, 1.1, 1.3, 1.5, 1.5, 1.5 }));

    // Q 29.5 cutting towards -Z: passes start further back and all end at the Z word plus the rest depth.
    d = Thread();
    d.compoundAngle = 29.5 * 3.141592653589793 / 180.0;
    const auto lines = Lines (Threaded (d));
    const double t = std::tan (d.compoundAngle);
    // The Z shift follows the depth below the crest. The first pass is 0.2 deep, so it starts 0.2
    // x t further back and, with 0.8 still to go, ends 0.8 x t short of Z-20. The last pass has no
    // rest depth and ends at Z-20 exactly; its cut is third from the end, before the move out and
    // the final return.
    EXPECT_EQ (lines[2], "G00 X10.800000 Z" + Corvantix::FormatDouble (5 - 0.2 * t, 6, false));
    EXPECT_EQ (lines[4], "G33 Z" + Corvantix::FormatDouble (-20 + 0.8 * t, 6, false) + " K1.500000");
    EXPECT_EQ (lines[lines.size() - 3], "G33 Z-20.000000 K1.500000");
}

TEST (FeatThreadGen, TapersFeedOverrideAndG53)
{
    auto d = Thread();
    d.entryTaper = true;
    d.exitTaper = true;
    d.taper = 2;
    d.feedOverride = true;
    const auto lines = Lines (Threaded (d));
    // On a taper the tool moves 2 along Z and 1 along X, so the pitch is scaled by the path length
    // over its Z part: 1.5 x 2.236 / 2 = 1.677. The tapers take their length from the straight
    // cut, which runs from Z3 to Z-18.
    const std::string pt = Corvantix::FormatDouble (1.5 * std::hypot (2.0, 1.0) / 2.0, 6, false);
    EXPECT_EQ (lines[2], "G00 X10.800000 Z5.000000");
    EXPECT_EQ (lines[3], "M50P0");
    EXPECT_EQ (lines[4], "G33 X10.300000 Z5.000000 K" + pt);
    EXPECT_EQ (lines[5], "G33 X9.300000 Z3.000000 K" + pt);
    EXPECT_EQ (lines[6], "G33 Z-18.000000 K1.500000");
    EXPECT_EQ (lines[7], "G33 X10.300000 Z-20.000000 K" + pt);
    EXPECT_EQ (lines[8], "G00 X10.800000");
    EXPECT_EQ (lines[9], "M50P1");

    // A taper of 0 leaves the L bits without effect.
    auto plain = Thread();
    plain.entryTaper = plain.exitTaper = true;
    EXPECT_EQ (Threaded (plain), Threaded (Thread()));

    auto g53 = Thread();
    g53.g53 = true;
    g53.feedOverride = true;
    // Only the M73, modal and M50 lines may lack the prefix, so a move written without it fails
    // here.
    for (const std::string& line : Lines (Threaded (g53)))
        EXPECT_TRUE (line == "M73" || line.rfind ("G21", 0) == 0 || line.rfind ("M50P", 0) == 0
                     || line.rfind ("G53 ", 0) == 0) << line;
}

TEST (FeatThreadGen, PassesThatNeverReachTheDepthAreRefused)
{
    auto d = Thread();
    // With no growth the depth would stay at 0.5 and never get to 1.5. The generator refuses
    // before writing anything, so the text is empty, unlike the pocket cycle with its error line.
    d.firstDepth = 0;   // the depth never grows
    std::vector<Interpreter::ThreadPass> passes;
    EXPECT_FALSE (Interpreter::ComputeThreadPasses (d, passes));
    CycleProgramWriter out (false);
    EXPECT_EQ (Interpreter::GenThreadCycleCode (out, d), 0);
    EXPECT_TRUE (out.GetText().empty());

    d = Thread();
    // The limit covers depth passes and spring passes together, so spring passes that fill it
    // alone leave no room for the cuts. A total that just meets the limit is accepted.
    d.springPasses = Interpreter::maxThreadPasses;
    EXPECT_FALSE (Interpreter::ComputeThreadPasses (d, passes));
    d.springPasses = Interpreter::maxThreadPasses - 5;  // four depth passes: 1000 in all
    EXPECT_TRUE (Interpreter::ComputeThreadPasses (d, passes));
    EXPECT_EQ (passes.size(), 1000u);
}
