/*
 * Feeds G-code blocks of the drilling, pocket, facing and threading cycles to a Host and checks
 * what comes out: the name and text of the queued program, the cycle data kept between blocks, or
 * the error of a refused block. StandAt has to come first where a test sets its own modes, since
 * it overwrites several of them. Executing a cycle block only queues a program and moves nothing,
 * so tests that go on to a following block call AfterCycle to put the host where that program
 * would have ended. Expected texts are compared by line or by substring, so the order of the
 * generated lines matters.
 */
#include "FeatureFixture.h"

#include <sstream>

using FeatureTest::Host;
using namespace Interpreter;

namespace
{
    /** A host standing at a position, in G90 G94 without compensation. */
    void StandAt (Host& h, const POSITION& p)
    {
        // The machine position is derived from the program position with the offsets valid at this
        // moment. A test that sets workOffset afterwards has to compute machinePos again, as the
        // G53 cases do.
        h.state().programPos = p;
        h.state().machinePos = h.state().ToMachine (p);
        h.state().distanceMode = distanceAbsolute;
        h.state().feedMode = feedPerMinuteMode;
        // Return to R is the starting point here, so a test that wants the tool back at its
        // initial height sets cycleReturnToInitial after this call.
        h.state().cycleReturnMode = cycleReturnToR;
    }

    // A newline at the end of the text adds no empty entry, so back() is the last command of a
    // program. An empty text gives an empty vector, on which back() must not be called.
    std::vector<std::string> Lines (const std::string& text)
    {
        std::vector<std::string> lines;
        std::istringstream in (text);
        for (std::string line; std::getline (in, line);)
            lines.push_back (line);
        return lines;
    }

    /** A generated subroutine name: the prefix, then the random number 0 to 9999. */
    bool IsSubName (const std::string& name, const std::string& prefix)
    {
        // The two length tests demand one to four characters after the prefix: "mill_810_1.12_"
        // alone fails, with "37" added it passes, and with "12345" added it fails.
        if (name.compare (0, prefix.size(), prefix) != 0 || name.size() == prefix.size() || name.size() > prefix.size() + 4)
            return false;
        return name.find_first_not_of ("0123456789", prefix.size()) == std::string::npos;
    }

    /** The last queued program. */
    std::string LastText (const Host& h) { return h.queued.empty() ? std::string() : h.queued.back().text; }

    /** Where the generated program leaves the tool: the last hole at the return level. */
    void AfterCycle (Host& h)
    {
        // Cycle.hole is the first hole, and the loop adds the increment once for each further
        // repeat. With hole X10, increment X10 and three repeats the result is X30; with zero or
        // one repeat it stays at the first hole.
        POSITION p = h.features.Cycle.hole;
        for (int r = 1; r < std::max (1, h.features.Cycle.repeat); ++r)
            p += h.features.Cycle.increment;
        // The hole supplies the position in the plane, while the height along the drilling axis
        // comes from the return level, so this assignment has to follow the loop.
        p[h.features.Cycle.axis] = h.features.Cycle.returnLevel;
        // Takes the old program position as its source, so it must run before programPos is
        // overwritten below.
        p.FillUndefined (h.state().programPos);
        h.state().programPos = p;
        h.state().machinePos = h.state().ToMachine (p);
    }
}

TEST (FeatCycles, DrillQueuesItsProgramAndKeepsItsWords)
{
    Host h;
    StandAt (h, POSITION (0, 0, 20, 0, 0, 0, 0, 0, 0));
    // Set after StandAt, which selects return to R. It makes the last line of the program go back
    // to the starting height Z20 instead of R2.
    h.state().cycleReturnMode = cycleReturnToInitial;
    ASSERT_EQ (h.exec ("G81 X10 Y10 R2 Z-5 F100"), 0) << h.message();
    ASSERT_EQ (h.queued.size(), 1u);
    // The name holds the code times ten, 810 for G81, followed by the call depth 1. The random
    // tail is why the name is not compared as a whole.
    EXPECT_TRUE (IsSubName (h.queued[0].name, "mill_810_1.12_")) << h.queued[0].name;
    // Moves along the drilling axis are written as H2 E<level>, 2 being the index of Z in a
    // POSITION. The sequence is rapid to the hole, rapid to R 2, feed to -5, rapid back to 20.
    EXPECT_EQ (h.queued[0].text, "M73\nG21 G90 G94\nF100.000000\nG00 X10.000000 Y10.000000\nG00 H2 E2.000000\n"
                                 "G01 H2 E-5.000000\nG00 H2 E20.000000\n");
    EXPECT_EQ (h.state().motionMode, 810);
    EXPECT_EQ (h.unused(), "");
    EXPECT_TRUE (h.records().empty());      // the cycle itself moves nothing
    EXPECT_EQ (h.state().feedPerMinute, 600.0);     // block execution, not the cycle, sets the modal feed

    // The next block of the cycle only moves: R and Z are kept, the feed is
    // the modal one (the F of the first block once block execution applied it).
    AfterCycle (h);
    h.state().feedPerMinute = 100.0;
    // Y is not programmed and comes from the position AfterCycle left, hence X20 Y10. The count of
    // 2 shows that the block continued the cycle and did not start a new one.
    ASSERT_EQ (h.exec ("G81 X20"), 0) << h.message();
    EXPECT_EQ (h.features.Cycle.count, 2);
    EXPECT_EQ (LastText (h), "M73\nG21 G90 G94\nF100.000000\nG00 X20.000000 Y10.000000\nG00 H2 E2.000000\n"
                             "G01 H2 E-5.000000\nG00 H2 E20.000000\n");

    // G99 returns to the R level.
    h.state().cycleReturnMode = cycleReturnToR;
    // The return mode is read again for a following block: the same cycle now ends at R 2,
    // although it began at height 20.
    ASSERT_EQ (h.exec ("G81 X30"), 0);
    EXPECT_EQ (Lines (LastText (h)).back(), "G00 H2 E2.000000");
}

TEST (FeatCycles, IncrementalRepeatsAndFollowingBlocks)
{
    Host h;
    StandAt (h, POSITION (0, 0, 10, 0, 0, 0, 0, 0, 0));
    h.state().distanceMode = distanceIncremental;
    // The levels chain in G91: R is 10 - 2 = 8, and the bottom is measured from there, 8 - 5 = 3.
    // L3 with X10 gives holes at X10, X20 and X30.
    ASSERT_EQ (h.exec ("G81 X10 R-2 Z-5 L3 F50"), 0) << h.message();
    // A reference, so the checks after the second block read the updated cycle and not a copy of
    // the first.
    const CycleCls& c = h.features.Cycle;
    EXPECT_EQ (c.rLevel, 8.0);
    EXPECT_EQ (c.bottomLevel, 3.0);
    EXPECT_EQ (c.hole[0], 10.0);
    EXPECT_EQ (c.increment[0], 10.0);
    // The increment between repeats stays in the plane. A value on the drilling axis would make
    // each further hole start at another height.
    EXPECT_EQ (c.increment[2], 0.0);
    EXPECT_EQ (c.repeat, 3);
    const std::string text = LastText (h);
    for (const char* hole : { "G00 X10.000000 Y0.000000", "G00 X20.000000 Y0.000000", "G00 X30.000000 Y0.000000" })
        EXPECT_NE (text.find (hole), std::string::npos) << hole;

    // The tool stands at the R level of the last hole: the next block starts there.
    AfterCycle (h);
    // The tool is now at X30 Z8, so X10 leads to X40. R and Z are kept as absolute levels;
    // applying R-2 again from Z8 would give 6 instead of 8.
    ASSERT_EQ (h.exec ("G81 X10"), 0) << h.message();
    EXPECT_EQ (c.rLevel, 8.0);
    EXPECT_EQ (c.bottomLevel, 3.0);
    EXPECT_EQ (c.hole[0], 40.0);

    // In G91 the depth counts from the R level: below it is fine, above it is not.
    Host below;
    StandAt (below, POSITION (0, 0, 10, 0, 0, 0, 0, 0, 0));
    below.state().distanceMode = distanceIncremental;
    // R is 10 - 2 = 8 and the bottom 8 - 1 = 7, so the order of the levels is valid.
    EXPECT_EQ (below.exec ("G81 X0 R-2 Z-1"), 0) << below.message();
    EXPECT_EQ (below.features.Cycle.bottomLevel, 7.0);
    // Here the bottom would be 8 + 1 = 9, above R 8, and the block is refused. The tool still
    // counts as standing at Z10, because the first block only queued its program.
    EXPECT_EQ (below.exec ("G81 X0 R-2 Z1"), 1);
    EXPECT_EQ (below.message(), "Cycle is invalid when R is less than Z");
}

TEST (FeatCycles, RepeatCountsLevelsG53AndInches)
{
    // L is rounded to the nearest whole number with halves going up, and a negative value becomes
    // 0. Zero repeats is accepted and not reported as an error.
    const struct { const char* l; int repeat; } repeats[] = {
        { "L0", 0 }, { "L1", 1 }, { "L2.5", 3 }, { "L2.4", 2 }, { "L-3", 0 },
    };
    for (const auto& r : repeats)
    {
        Host h;
        StandAt (h, POSITION (0, 0, 10, 0, 0, 0, 0, 0, 0));
        ASSERT_EQ (h.exec (std::string ("G81 X1 R2 Z-1 ") + r.l), 0) << r.l;
        EXPECT_EQ (h.features.Cycle.repeat, r.repeat) << r.l;
    }

    Host big;
    // 100001 is the first whole number beyond the limit. 1e12 does not fit into a 32-bit integer,
    // so the limit has to be tested before the word is converted to one.
    EXPECT_EQ (big.exec ("G81 X1 R2 Z-1 L100001"), 1);
    EXPECT_EQ (big.message(), "Cycle is invalid when L is greater than 100000");
    EXPECT_EQ (big.exec ("G81 X1 R2 Z-1 L1e12"), 1);

    // A tool below the R level: the initial and the return level become the R level.
    Host low;
    // The tool is at Z1 and R at 2. Even with return to initial selected both levels must be 2,
    // otherwise the final rapid would go down to 1, below the R level.
    StandAt (low, POSITION (0, 0, 1, 0, 0, 0, 0, 0, 0));
    low.state().cycleReturnMode = cycleReturnToInitial;
    ASSERT_EQ (low.exec ("G81 X1 R2 Z-1"), 0);
    EXPECT_EQ (low.features.Cycle.initialLevel, 2.0);
    EXPECT_EQ (low.features.Cycle.returnLevel, 2.0);

    // G53: machine coordinates and the prefix on every move.
    Host g53;
    StandAt (g53, POSITION (0, 0, 10, 0, 0, 0, 0, 0, 0));
    g53.state().workOffset = POSITION (100, 0, 0, 0, 0, 0, 0, 0, 0);
    // Needed because StandAt computed the machine position before the offset of 100 was set. The
    // machine position is now X100 Z10.
    g53.state().machinePos = g53.state().ToMachine (g53.state().programPos);
    ASSERT_EQ (g53.exec ("G53 G82 X5 Y5 R2 Z-1 P1.5"), 0) << g53.message();
    // The cycle consumes the G53 itself: the slot of the non-modal group is empty again after the
    // block.
    EXPECT_EQ (g53.block.G[FeatureWords::groupNonModal], -1);
    EXPECT_EQ (g53.features.Cycle.initialLevel, 10.0);
    // A line beginning with "G0" is a move that lacks the G53 prefix. The dwell G04 is left out of
    // the test, since it moves nothing and carries no prefix.
    for (const std::string& line : Lines (LastText (g53)))
        if (line.rfind ("G0", 0) == 0 && line.rfind ("G04", 0) != 0)
            ADD_FAILURE() << line;
    // X5 is taken as a machine coordinate and written unchanged; the work offset of 100 is neither
    // added nor subtracted.
    EXPECT_NE (LastText (g53).find ("G53 G00 X5.000000 Y5.000000\n"), std::string::npos);
    EXPECT_NE (LastText (g53).find ("\nG04 P1.500000\n"), std::string::npos);

    // Inch words become millimetres; the program runs in G21.
    Host inch;
    StandAt (inch, POSITION (0, 0, 10, 0, 0, 0, 0, 0, 0));
    inch.state().units = unitsInches;
    // With 25.4 mm to the inch, X1 becomes 25.4, R0.1 becomes 2.54, Z-0.5 becomes -12.7 and F10
    // becomes 254.
    ASSERT_EQ (inch.exec ("G81 X1 R0.1 Z-0.5 F10"), 0);
    EXPECT_NE (LastText (inch).find ("F254.000000\nG00 X25.400000 Y0.000000\nG00 H2 E2.540000\nG01 H2 E-12.700000"),
               std::string::npos) << LastText (inch);

    // Diameter and polar modes are cancelled inside the generated program.
    Host lathe;
    StandAt (lathe, POSITION (0, 0, 10, 0, 0, 0, 0, 0, 0));
    lathe.state().latheMode = latheDiameter;
    lathe.state().polarMode = 1;
    ASSERT_EQ (lathe.exec ("G81 X10 Y0 R2 Z-1"), 0) << lathe.message();
    // Index 1 is the line of modal codes after M73. G8 and G15 are appended to it, so the
    // coordinates that follow are read as plain radius and Cartesian values.
    EXPECT_EQ (Lines (LastText (lathe))[1], "G21 G90 G94 G8 G15");
}

TEST (FeatCycles, DrillingCodesSetTheirSpindleAndPlunge)
{
    Host h;
    StandAt (h, POSITION (0, 0, 10, 0, 0, 0, 0, 0, 0));
    // The running direction is set before the block, because G86 has to restore it: a
    // counterclockwise spindle comes back with M4, not M3.
    h.state().spindleState = spindleCounterClockwise;
    ASSERT_EQ (h.exec ("G86 X1 R2 Z-1"), 0) << h.message();
    auto lines = Lines (LastText (h));
    EXPECT_EQ (lines[lines.size() - 3], "M5");      // stops at the bottom
    EXPECT_EQ (lines.back(), "M4");                  // restarts as it ran

    // The pitch comes from K and the speed from S. The state still says counterclockwise, yet G84
    // starts the spindle with M3, so tapping takes its direction from the code and not from the
    // state.
    ASSERT_EQ (h.exec ("G84 X1 R2 Z-1 K1.25 S400 F100"), 0) << h.message();
    lines = Lines (LastText (h));
    EXPECT_EQ (lines[5], "M3 S400.000000");
    EXPECT_EQ (lines[6], "G33.1 H2 E-1.000000 K1.250000 P1");
    EXPECT_EQ (h.unused(), "");

    // For this code D is the clearance, H the start offset and P the dwell, and each value differs
    // so that a mix-up of two words would show.
    ASSERT_EQ (h.exec ("G83 X1 R2 Z-3 Q1 D0.3 H0.5 P0.2"), 0) << h.message();
    EXPECT_EQ (h.features.Cycle.plunge, CycleCls::plungePeckFullRetract);
    EXPECT_EQ (h.features.Cycle.clearance, 0.3);
    EXPECT_EQ (h.features.Cycle.startOffset, 0.5);
    EXPECT_EQ (h.features.Cycle.dwell, 0.2);
    // Leaving out D after G83 had set 0.3 shows that the words of one code do not carry over to
    // another, unlike R and Z between blocks of the same code.
    ASSERT_EQ (h.exec ("G73 X1 R2 Z-3 Q1 E2"), 0) << h.message();
    EXPECT_EQ (h.features.Cycle.fullRetractDepth, 2.0);
    EXPECT_EQ (h.features.Cycle.clearance, 0.0);    // a new code is a new cycle
}

TEST (FeatCycles, CheckMessages)
{
    // The tag is the expected first trace entry and tells at which stage the block was refused,
    // ExecCode or ExecCycle. The last row asks for pecks of 0.000001 over a depth of 1001, about a
    // thousand million of them, which is far beyond the line limit.
    const struct
    {
        const char* block;
        const char* message;
        const char* tag;
        // A plain function pointer is enough, as the lambdas capture nothing. A null pointer means
        // the state StandAt leaves.
        void (*setup) (Host&);
    } cases[] = {
        { "G81 Y0 Z1 R0", "Cycle is invalid when R is less than Z", "ExecCycle", nullptr },
        { "G81 Y0 Z-1", "Cycle is invalid without R word", "ExecCycle", nullptr },
        { "G81 Y0 R1", "Cycle is invalid without X word", "ExecCycle", [] (Host& h) { h.state().plane = planeYZ; } },
        { "G81 X0 Z0 R1", "Cycle is invalid without Y word", "ExecCycle", [] (Host& h) { h.state().plane = planeZX; } },
        { "G85 X0 R1 Z-1", "Cycle G85 with spindle off is invalid", "ExecCycle", nullptr },
        { "G89 X0 R1 Z-1", "Cycle G89 with spindle off is invalid", "ExecCycle", nullptr },
        { "G83 X0 R1 Z-1", "Cycle is invalid without Q word", "ExecCycle", nullptr },
        { "G73 X0 R1 Z-1", "Cycle is invalid without Q word", "ExecCycle", nullptr },
        { "G84 X0 R1 Z-1", "Cycle is invalid without K word", "ExecCycle", nullptr },
        { "G12 X0 R1 Z-1 W0", "Cycle with invalid value W", "ExecCycle", nullptr },
        { "G13 X0 R1 Z-1 W5 D6", "Cycle with invalid value W", "ExecCycle", nullptr },
        { "G12 X0 R1 Z-1 W10 Q-1", "Cycle is invalid when Q is less than 0", "ExecCycle", nullptr },
        { "G12 X0 Z-1 W10", "Cycle is invalid in ZX plane", "ExecCode", [] (Host& h) { h.state().plane = planeZX; } },
        { "G72 X0 R1 Z-1 W10 H10", "Cycle is invalid without D word", "ExecCycle", nullptr },
        { "G72 X0 R1 Z-1 W10 H10 D0", "Cycle is invalid when D is less than 0", "ExecCycle", nullptr },
        { "G72 X0 R1 Z-1 D6 H10", "Cycle with invalid value W", "ExecCycle", nullptr },
        { "G72 X0 R1 Z-1 D6 W10", "Cycle with invalid value H", "ExecCycle", nullptr },
        { "G72.2", "Cycle is not implemented", "ExecCode", nullptr },
        { "G79", "Cycle is not implemented", "ExecCode", nullptr },
        { "G81 X0 R1 Z-1", "Cycle is invalid with feed mode G93", "ExecCycle",
          [] (Host& h) { h.state().feedMode = feedInverseTimeMode; } },
        { "G72 X0 R1 Z-1", "Cycle is invalid with feed mode G95", "ExecCode",
          [] (Host& h) { h.state().feedMode = feedPerRevMode; } },
        { "G81 X0 R1 Z-1", "Cycle is invalid with_tool compensation", "ExecCycle",
          [] (Host& h) { h.state().toolCompMode = toolCompLeft; } },
        { "G83 X0 R1 Z-1000 Q0.000001", "Cycle program is longer than 1000000 lines", "ExecCycle", nullptr },
    };
    for (const auto& c : cases)
    {
        // A new host for every row, because a cycle remembers its words: an R from an earlier row
        // would satisfy a later one that tests for a missing R.
        Host h;
        StandAt (h, POSITION (0, 0, 10, 0, 0, 0, 0, 0, 0));
        // The setup must come after StandAt, which would otherwise put the feed mode back to G94
        // and undo the G93 and G95 rows.
        if (c.setup != nullptr)
            c.setup (h);
        EXPECT_EQ (h.exec (c.block), 1) << c.block;
        EXPECT_EQ (h.message(), c.message) << c.block;
        EXPECT_EQ (h.trace (0), c.tag) << c.block;
        EXPECT_TRUE (h.queued.empty()) << c.block;
    }
}

TEST (FeatCycles, PocketAndFacingBlocks)
{
    Host h;
    StandAt (h, POSITION (0, 0, 10, 0, 0, 0, 0, 0, 0));
    // D is the tool diameter, so D6 gives a radius of 3.
    ASSERT_EQ (h.exec ("G13 X0 Y0 R1 Z-2 W20 D6 P2 F300"), 0) << h.message();
    EXPECT_EQ (h.features.Cycle.kind, CycleCls::kindPocket);
    EXPECT_EQ (h.features.Cycle.toolRadius, 3.0);
    EXPECT_TRUE (IsSubName (h.queued.back().name, "mill_130_1.12_"));
    // A half circle: from X0 with its centre 0.5 away it ends at X1. G13 cuts counterclockwise,
    // hence G03.
    EXPECT_EQ (Lines (LastText (h))[6], "G03 X1.000000 Y0.000000 I0.500000 J0.000000");
    EXPECT_EQ (h.unused(), "");

    ASSERT_EQ (h.exec ("G72 X0 Y0 R0 Z-1 W20 H10 D10"), 0) << h.message();
    // D10 is a radius of 5, and 0.8 x 5 = 4. No stepover word is given, so this is the default.
    EXPECT_EQ (h.features.Cycle.stepover, 4.0);     // 0.8 x the tool radius
    EXPECT_EQ (h.unused(), "");
}

TEST (FeatCycles, ResetByG80AndByOtherMotionAtTheCycleDepth)
{
    Host h;
    StandAt (h, POSITION (0, 0, 10, 0, 0, 0, 0, 0, 0));
    ASSERT_EQ (h.exec ("G81 X1 R2 Z-1"), 0);
    ASSERT_EQ (h.exec ("G80"), 0);
    EXPECT_EQ (h.state().motionMode, 800);
    // X alone would continue a running G81. After G80 the stored R and Z are gone, so the same
    // block counts as a new cycle and fails for want of R.
    EXPECT_EQ (h.exec ("G81 X1"), 1);
    EXPECT_EQ (h.message(), "Cycle is invalid without R word");

    // A cycle in a subroutine: its depth is in the name, and the generated program's
    // moves (one level deeper) do not end it, a move at its own level does.
    Host sub;
    StandAt (sub, POSITION (0, 0, 10, 0, 0, 0, 0, 0, 0));
    // The depth must be set before the cycle block, since the cycle records it and later motions
    // are compared with it.
    sub.callDepth = 2;
    ASSERT_EQ (sub.exec ("G81 X1 R2 Z-1"), 0);
    EXPECT_TRUE (IsSubName (sub.queued.back().name, "mill_810_2.12_"));
    // The arguments are the motion code, 0 for G00, and the call depth of that motion. Depth 3 is
    // deeper than the cycle's 2 and leaves it alone; depth 2 or 1 ends it and sets the code to -1.
    sub.features.EndCycleOnOtherMotion (0, 3);
    EXPECT_EQ (sub.features.Cycle.code, 810);
    sub.features.EndCycleOnOtherMotion (0, 2);
    EXPECT_EQ (sub.features.Cycle.code, -1);
    // The cycle has ended, so it is started again with R and Z before the case of the lower depth
    // can be tried.
    ASSERT_EQ (sub.exec ("G81 X1 R2 Z-1"), 0);
    sub.features.EndCycleOnOtherMotion (0, 1);     // returned to the caller
    EXPECT_EQ (sub.features.Cycle.code, -1);
}

//==============================================================================
TEST (FeatThread, BlockQueuesThePasses)
{
    Host h;
    StandAt (h, POSITION (10, 0, 5, 0, 0, 0, 0, 0, 0));
    // Switched off so that no M50 lines appear among the passes; the line indices below depend on
    // it.
    h.state().feedOverrideEnabled = false;
    ASSERT_EQ (h.exec ("G76 X10 Z-20 P1.5 I-0.5 J0.2 K1"), 0) << h.message();
    ASSERT_EQ (h.queued.size(), 1u);
    EXPECT_TRUE (IsSubName (h.queued[0].name, "turn_0_1.12_")) << h.queued[0].name;
    const auto lines = Lines (h.queued[0].text);
    ASSERT_EQ (lines.size(), 23u);
    EXPECT_EQ (lines[2], "G00 X10.800000 Z5.000000");
    // X10 with I-0.5 puts the crest at 9.5, and the first cut of J0.2 goes on to 9.3.
    EXPECT_EQ (lines[3], "G00 X9.300000 Z5.000000");
    EXPECT_EQ (lines.back(), "G00 X10.000000 Y0.000000");
    EXPECT_EQ (h.state().motionMode, 760);
    EXPECT_EQ (h.unused(), "");

    // Diameter mode halves I, J and K and cancels itself for the passes.
    Host d;
    StandAt (d, POSITION (10, 0, 5, 0, 0, 0, 0, 0, 0));
    d.state().feedOverrideEnabled = false;
    d.state().latheMode = latheDiameter;
    // X20 as a diameter is the radius 10 of the start position, and the halved words equal those
    // of the first block. The program must therefore match the earlier one line for line, apart
    // from the added G8.
    ASSERT_EQ (d.exec ("G76 X20 Z-20 P1.5 I-1 J0.4 K2"), 0) << d.message();
    auto expected = lines;
    expected[1] += " G8";
    EXPECT_EQ (Lines (d.queued[0].text), expected);

    // With the feed override on, every pass switches it off around its cut.
    Host f;
    StandAt (f, POSITION (10, 0, 5, 0, 0, 0, 0, 0, 0));
    f.state().feedOverrideEnabled = true;
    // K1 in steps of J0.2 makes five depths and H2 adds two more passes, so seven cuts are
    // expected. X is left out and stays at the start position.
    ASSERT_EQ (f.exec ("G76 Z-20 P1.5 I-0.5 J0.2 K1 H2"), 0);
    int off = 0, on = 0;
    for (const auto& line : Lines (f.queued[0].text))
    {
        off += line == "M50P0";
        on += line == "M50P1";
    }
    EXPECT_EQ (off, 7);
    EXPECT_EQ (on, 7);

    // G53: the start is the machine position and every move carries the prefix.
    Host m;
    StandAt (m, POSITION (10, 0, 5, 0, 0, 0, 0, 0, 0));
    m.state().workOffset = POSITION (0, 0, 100, 0, 0, 0, 0, 0, 0);
    m.state().machinePos = m.state().ToMachine (m.state().programPos);
    m.state().feedOverrideEnabled = false;
    ASSERT_EQ (m.exec ("G53 G76 Z80 P1.5 I-0.5 J0.2 K1"), 0) << m.message();
    const auto mLines = Lines (m.queued[0].text);
    // The start is Z5 plus the offset of 100, thus 105, while the programmed Z80 is already a
    // machine coordinate. In the G33 line the pitch from P is written as K.
    EXPECT_EQ (mLines[2], "G53 G00 X10.800000 Z105.000000");
    EXPECT_EQ (mLines[4], "G53 G33 Z80.000000 K1.500000");
}

TEST (FeatThread, CheckMessages)
{
    // The rows take a valid block and remove, spoil or add words. The limit of 12.5 for E is half
    // the thread length, which runs from Z5 to Z-20 and is 25. With J0 the depth K1 is never
    // reached, which the limit of 1000 passes catches.
    const struct
    {
        const char* block;
        const char* message;
    } cases[] = {
        { "G76 P1.5 I-0.5 J0.2 K1", "Cycle is invalid without Z word" },
        { "G76 Z-20 I-0.5 J0.2 K1", "Cycle is invalid without P word" },
        { "G76 Z-20 P-1 I-0.5 J0.2 K1", "Cycle is invalid when P is less than 0.0" },
        { "G76 Z-20 P1.5 J0.2 K1", "Cycle is invalid without I word" },
        { "G76 Z-20 P1.5 I-0.5 J-0.2 K1", "Cycle is invalid when J is less than 0.0" },
        { "G76 Z-20 P1.5 I-0.5 J0.2", "Cycle is invalid without K word" },
        { "G76 Z-20 P1.5 I-0.5 J0.2 K-1", "Cycle is invalid when K is less than 0.0" },
        { "G76 Z-20 P1.5 I-0.5 J0.2 K1 R0.5", "Cycle is invalid when R is less than 1.0" },
        { "G76 Z-20 P1.5 I-0.5 J0.2 K1 L-1", "Cycle is invalid when L is less than 0" },
        { "G76 Z-20 P1.5 I-0.5 J0.2 K1 L4", "Cycle is invalid when L is greater than 3" },
        { "G76 Z-20 P1.5 I-0.5 J0.2 K1 E1 A30", "Cycle is invalid with E word" },
        { "G76 Z-20 P1.5 I-0.5 J0.2 K1 E13", "Cycle is invalid when E is greater than 12.5" },
        { "G76 Z-20 P1.5 I-0.5 J0.2 K1 A89.9", "Cycle is invalid with A word" },
        { "G76 Z-20 P1.5 I-0.5 J0.2 K1 H-1", "Cycle is invalid when H is less than 0" },
        { "G76 Z-20 P1.5 I-0.5 J0.2 K1 H5000", "Cycle is invalid when H is greater than 999" },
        { "G76 Z-20 P1.5 I-0.5 J0 K1", "Cycle needs more than 1000 passes" },
    };
    for (const auto& c : cases)
    {
        Host h;
        StandAt (h, POSITION (10, 0, 5, 0, 0, 0, 0, 0, 0));
        EXPECT_EQ (h.exec (c.block), 1) << c.block;
        EXPECT_EQ (h.message(), c.message) << c.block;
        // Threading errors carry the ExecCode tag throughout, whereas most of the drilling rows
        // above expect ExecCycle.
        EXPECT_EQ (h.trace (0), "ExecCode") << c.block;
        EXPECT_TRUE (h.queued.empty()) << c.block;
    }

    Host g93;
    g93.state().feedMode = feedInverseTimeMode;
    EXPECT_EQ (g93.exec ("G76 Z-20 P1.5 I-0.5 J0.2 K1"), 1);
    EXPECT_EQ (g93.message(), "Cycle is invalid with feed mode G93");
    Host comp;
    comp.state().toolCompMode = toolCompRight;
    EXPECT_EQ (comp.exec ("G76 Z-20 P1.5 I-0.5 J0.2 K1"), 1);
    EXPECT_EQ (comp.message(), "Cycle is invalid with_tool compensation");

    // J0 with K0: no depth passes, only the spring pass at the crest.
    Host flat;
    StandAt (flat, POSITION (10, 0, 5, 0, 0, 0, 0, 0, 0));
    // J0 alone is no error: with K0 there is no depth to reach, so the limit on passes that stops
    // J0 with K1 does not apply.
    EXPECT_EQ (flat.exec ("G76 Z-20 P1.5 I-0.5 J0 K0"), 0) << flat.message();
}
