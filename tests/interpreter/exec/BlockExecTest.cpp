/*
 * Runs short G-code programs through the interpreter and checks what each block does. Machine()
 * runs are judged by the motion records collected in the runner's sink, Simulate() runs by the
 * interpreter state they leave behind, and both return -1 on success and 1 when a block fails.
 * Failing programs are matched by their exact message text. One test skips the program text, fills
 * the parser's block by hand and calls ExecCheck() directly. State such as units, offsets and feed
 * lives in the Runner, so separate scenarios use a new one.
 */
#include "RunFixture.h"

#include <gtest/gtest.h>

#include <cmath>

using MotionCmd::Data;
using RunTest::Runner;

namespace
{
    /** The records of one type from a machine run. */
    std::vector<Data> recordsOf (const Runner& t, int type)
    {
        // The copies keep the order of emission, so an index into the result can be matched to the
        // order of the blocks in the program. No match gives an empty vector.
        std::vector<Data> out;
        for (const Data& r : t.sink.records)
            if (r.type == type)
                out.push_back (r);
        return out;
    }
}

TEST (InterpExec, MessagesOfTheBlockSteps)
{
    struct Case
    {
        std::vector<std::string> program;
        // Empty means that the program must run without an error; the expected return code is
        // derived from this too.
        const char* message;
    };
    // Each failing row pins the message of one check. Limits are probed just outside the range, as
    // with P9 for a range of 1 to 8.
    const Case cases[] = {
        { { "G1 X1 F0" }, "Feed rate must be positive" },
        { { "S-1" }, "Spindle speed must be positive" },
        { { "S0" }, "" },
        { { "G72.1" }, "Cycle is not implemented" },
        { { "G1 H2 E5 Z1 F100" }, "Words 'H' and 'AXIS' can not be used at same time" },
        { { "G10 L3 X1 Z1 A1 B1 C1 I1 J1 K1" }, "Command 'G10 L3' without required 'Y' word" },
        { { "G10 L3 X1 Y1 Z1 A1 B1 C1 I1 J1 K1 P1" }, "Words 'G10 L3' and 'P' can not be used at same time" },
        { { "G10 L1 P1000 Z1" }, "Tool number is not valid" },
        { { "G10 L1 Z1" }, "Command 'G10 L1' without required 'P' word" },
        { { "G10 L20 P0 X1" }, "Coordinate system number is not valid" },
        { { "G10 L9 P1 X1" }, "Words 'G10 L9' and 'P' can not be used at same time" },
        { { "G10 L4 X1" }, "Settings number is not valid" },
        { { "G51 X1 U1" }, "Words 'XYZ' and 'UVW' can not be used at same time" },
        { { "G51 I2 P2" }, "Words 'IJK' and 'P' can not be used at same time" },
        { { "G68 Z1 U1 R30" }, "Words 'XYZ' and 'UVW' can not be used at same time" },
        { { "G54.1 P994" }, "Coordinate system number is not valid" },
        { { "G59 P1000" }, "Coordinate system number is not valid" },
        { { "T1000" }, "Tool number is not valid" },
        { { "M59 P9" }, "Value P must be beween 1 and 8" },
        { { "G41.1 D4", "G28" }, "Tool compensation can not be used with G28" },
        { { "G33 Z-1" }, "Command 'G33' without required 'K' word" },
        { { "G32 Z-10 F0" }, "Feed rate must be positive" },
        { { "G1 X1 F100 M63 P2" }, "Command 'M63' without required 'Q' word" },
        { { "M63 P2 Q1000 R50" }, "Words 'R' and 'Q' can not be used at same time" },
    };

    for (const Case& c : cases)
    {
        // Only the first block names the case in a failure report; the G28 row therefore shows up
        // as G41.1 D4.
        SCOPED_TRACE (c.program.front());
        Runner t;
        const int r = t.Machine (c.program);
        EXPECT_EQ (t.Message(), c.message);
        // The first character decides the code: S0 has an empty message and must return -1, S-1
        // has a text and must return 1.
        EXPECT_EQ (r, c.message[0] == 0 ? -1 : 1);
    }
}

TEST (InterpExec, ModesApplyInOrderBeforeTheWords)
{
    {
        Runner t; // units before the feed: F10 in inches is 254 mm/min
        // All four words share one block, so 10 * 25.4 = 254 comes out only if G20 takes effect
        // before F is read.
        ASSERT_EQ (t.Simulate ({ "G20 G17 G91 F10" }), -1);
        EXPECT_DOUBLE_EQ (t.state.feedPerMinute, 254.0);
        EXPECT_EQ (t.state.units, Interpreter::unitsInches);
        EXPECT_EQ (t.state.distanceMode, Interpreter::distanceIncremental);
    }
    {
        Runner t; // the feed mode before the feed: an inverse-time value is not converted
        // With G20 active a feed per minute would become 50.8; the inverse-time value must stay 2.
        ASSERT_EQ (t.Simulate ({ "G20 G93 F2 G1 X10" }), -1);
        EXPECT_DOUBLE_EQ (t.state.feedInverseTime, 2.0);
    }
    {
        Runner t; // the F of a cycle block is the modal feed too, in inches converted
        t.Simulate ({ "G20 G81 X1 Y1 Z-1 R1 F2" });
        EXPECT_DOUBLE_EQ (t.state.feedPerMinute, 50.8);
    }
    {
        Runner t; // surface speed in feet per minute, the D limit only when positive
        // Read before the run, so the check compares with the runner's own starting limit instead
        // of a fixed number.
        const double limit = t.state.spindleMaxRpm;
        ASSERT_EQ (t.Simulate ({ "G20 G96 S200", "G96 D0 S100" }), -1);
        // G20 carries over from the first block, and the later S100 replaces S200: 100 feet *
        // 304.8 mm = 30480.
        EXPECT_DOUBLE_EQ (t.state.spindleSurfaceSpeed, 100 * 304.8);
        EXPECT_EQ (t.state.spindleMaxRpm, limit);
    }
}

TEST (InterpExec, SpindleCoolantAndPausesOnTheMachine)
{
    Runner t;
    ASSERT_EQ (t.Machine ({ "S1200 M3", "M9", "M7", "M17", "M17 P1", "M11 P10", "M11 P1", "M0" }), -1);

    const auto spindle = recordsOf (t, MotionCmd::typeSpindle);
    // ASSERT rather than EXPECT, because the next lines index the vector and must not run when it
    // is empty.
    ASSERT_EQ (spindle.size(), 1u);
    EXPECT_EQ (spindle[0].spindle.direction, 1);
    EXPECT_EQ (spindle[0].spindle.speed, 1200.0);
    EXPECT_TRUE (recordsOf (t, MotionCmd::typeSpindleCmd).empty());

    // M9: mist and flood off; M7 mist on; M17 alone off, M17 P1 on.
    const auto mist = recordsOf (t, MotionCmd::typeCoolantMist);
    ASSERT_EQ (mist.size(), 4u);
    EXPECT_EQ (mist[0].onOff.on, 0);
    EXPECT_EQ (mist[1].onOff.on, 1);
    EXPECT_EQ (mist[2].onOff.on, 0);
    EXPECT_EQ (mist[3].onOff.on, 1);

    // The two M11 blocks must split into one soft-limit record that disables and one hard-limit
    // record that enables.
    const auto soft = recordsOf (t, MotionCmd::typeLimitsSoftEnable);
    ASSERT_EQ (soft.size(), 1u);
    EXPECT_EQ (soft[0].limits.enable, 0);
    const auto hard = recordsOf (t, MotionCmd::typeLimitsHardEnable);
    ASSERT_EQ (hard.size(), 1u);
    EXPECT_EQ (hard[0].limits.enable, 1);
    EXPECT_EQ (recordsOf (t, MotionCmd::typePause).size(), 1u);

    // Without a machine nothing is emitted, M0 included, but the counter is served.
    Runner s;
    // The modal spindle speed is still updated in a simulated run, although no record carries it
    // out.
    ASSERT_EQ (s.Simulate ({ "S1200 M3", "M0" }), -1);
    EXPECT_EQ (s.state.spindleRpm, 1200.0);
    EXPECT_FALSE (s.Parser().GetQueue().HasCommandsSincePause());
}

TEST (InterpExec, BlockChecksNameWhatIsLeft)
{
    // One runner and parser serve all the cases here, so the loop has to reset errors and block
    // each time.
    Runner t;
    Interpreter::LineParseCls& p = t.Parser();

    struct Case
    {
        // A group of -1 leaves that table untouched. G codes are stored times ten, so 121 is G12.1
        // and 170 is G17, while M codes are stored as they are: 7 is M7.
        int gGroup, gCode, mGroup, mCode;
        std::vector<Interpreter::LineParseCls::Word> words;
        const char* message;
    };
    using P = Interpreter::LineParseCls;
    const Case cases[] = {
        { 1, 121, -1, 0, {}, "Command 'G12.1' is not implemented" },
        { 3, 170, -1, 0, {}, "Command 'G17' is not implemented" },
        { 1, 800, -1, 0, {}, "Command 'G80' is not implemented" },
        { -1, 0, 5, 7, {}, "Command 'M7' is not implemented" },
        { -1, 0, -1, 0, { P::wF, P::wS, P::wPolarDist }, "Word 'FS@' without command that uses it" },
        { -1, 0, -1, 0, {}, "" },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE (c.message);
        // Without this reset the message read below could stem from the previous case.
        // ClearBlock() likewise removes the codes and words set before.
        t.errors.Clear();
        p.ClearBlock();
        if (c.gGroup >= 0)
            p.GetBlock().G[c.gGroup] = c.gCode;
        // Group 5 also holds a code in the G17 case, yet the message must name G17: the lower
        // group is reported first.
        if (c.gGroup == 3)
            p.GetBlock().G[5] = 901; // a later group does not win
        if (c.mGroup >= 0)
            p.GetBlock().M[c.mGroup] = c.mCode;
        for (auto w : c.words)
            p.GetBlock().Words[w] = { true, 1.0 };
        // ExecCheck() reports success as 0, unlike the program runs, which report it as -1.
        EXPECT_EQ (p.ExecCheck(), c.message[0] == 0 ? 0 : 1);
        EXPECT_EQ (t.Message(), c.message);
    }
}

TEST (InterpExec, SettingCommandsChangeOffsetsWithoutMoving)
{
    {
        Runner t;
        // At X10, G92 X0 renames the position to 0 and so stores an offset of 10; the following X5
        // then lands at machine 5 + 10 = 15.
        ASSERT_EQ (t.Simulate ({ "G0 X10 Y10", "G92 X0", "G0 X5" }), -1);
        EXPECT_DOUBLE_EQ (t.state.machinePos[0], 15.0);
        EXPECT_DOUBLE_EQ (t.state.workOffset[0], 10.0);
    }
    {
        Runner t; // G92.1 alone clears all; G92.1 Y2 sets only Y
        // G92 works its offset out from the current position, whereas the value of G92.1 Y2 is the
        // offset itself: 2, although the machine stands at Y10.
        ASSERT_EQ (t.Simulate ({ "G0 X10 Y10", "G92 X0 Y0", "G92.1", "G92.1 Y2" }), -1);
        EXPECT_EQ (t.state.workOffset[0], 0.0);
        EXPECT_EQ (t.state.workOffset[1], 2.0);
    }
    {
        Runner t; // tool 5 diameter from R; G43 with the tool's offset, G44 negated
        // R3 is a radius, hence the diameter 6 for tool 5. G44 H3 applies the Z4 of tool 3 with
        // its sign turned, so Z0 ends at machine -4.
        ASSERT_EQ (t.Simulate ({ "G10 L1 P5 R3 Z2", "G10 L1 P3 Z4", "G44 H3", "G0 Z0" }), -1);
        ASSERT_NE (t.state.toolTable.Find (5), nullptr);
        EXPECT_DOUBLE_EQ (t.state.toolTable.GetDiameter (5), 6.0);
        EXPECT_DOUBLE_EQ (t.state.machinePos[2], -4.0);
    }
    {
        Runner t; // G43 H0 switches the offset on without changing it
        // Set directly in the state, so the 7 can't come from a tool table entry; H0 must leave it
        // alone, and Z0 ends at 7.
        t.state.toolOffset = POSITION (0, 0, 7);
        ASSERT_EQ (t.Simulate ({ "G43 H0", "G0 Z0" }), -1);
        EXPECT_DOUBLE_EQ (t.state.machinePos[2], 7.0);
    }
    {
        Runner t; // G41 with a tool of diameter 0 switches compensation off without an error
        // The order matters: the table entry comes first, then T2 M6 loads the tool, and G41
        // without a D word falls back on the loaded tool.
        ASSERT_EQ (t.Simulate ({ "G10 L1 P2 D0", "T2 M6", "G41" }), -1);
        EXPECT_EQ (t.state.toolCompMode, Interpreter::toolCompOff);
    }
    {
        Runner t; // G54.1 P1 selects system 7, G59 P12 system 12
        // P of G54.1 counts on from the six systems before it, 6 + 1 = 7, while P of G59 is the
        // system number itself.
        ASSERT_EQ (t.Simulate ({ "G54.1 P1" }), -1);
        EXPECT_EQ (t.state.coordSystem, 7);
        Runner u;
        ASSERT_EQ (u.Simulate ({ "G59 P12" }), -1);
        EXPECT_EQ (u.state.coordSystem, 12);
    }
    {
        Runner t; // G51 I2 scales X only; G68 R30 rotates XYZ
        ASSERT_EQ (t.Simulate ({ "G51 I2", "G68 R30" }), -1);
        EXPECT_EQ (t.state.scaleFactor.x, 2.0);
        EXPECT_EQ (t.state.scaleFactor.y, 1.0);
        EXPECT_EQ (t.state.rotationAngle, 30.0);
    }
}

TEST (InterpExec, MovesAndTheirEndPoints)
{
    {
        Runner t; // axis by number, G53, incremental moves
        // Ends in X: 5, then 5 + 10 = 15, then 15 again because H2 E5 moves only Z, then 0. The
        // G10 block shifts the origin by 3 without a move, and G53 ignores that shift, otherwise
        // the last end would be 3.
        ASSERT_EQ (t.Machine ({ "G0 X5", "G91 G0 X10", "G90 G1 H2 E5 F100", "G54 G10 L2 P1 X3", "G53 G0 X0" }), -1);
        std::vector<double> x, z;
        for (const Data& r : t.sink.records)
            if (r.IsMove())
            {
                x.push_back (r.move.end[0]);
                z.push_back (r.move.end[2]);
            }
        EXPECT_EQ (x, (std::vector<double> { 5, 15, 15, 0 }));
        EXPECT_EQ (z[2], 5.0);
    }
    {
        Runner t; // G38.1 probes 100000 mm towards the sign of the word; no motion mode change
        ASSERT_EQ (t.Machine ({ "G1 X1 F100", "G38.1 X-1", "X7" }), -1);
        const auto probes = recordsOf (t, MotionCmd::typeProbe);
        ASSERT_EQ (probes.size(), 1u);
        EXPECT_EQ (probes[0].probe.probeKind, 1);
        const auto lines = recordsOf (t, MotionCmd::typeMoveLine);
        ASSERT_EQ (lines.size(), 3u);
        // The probe starts at X1 and the word is negative, so its end is 1 - 100000 = -99999. It
        // sits between the line to X1 and the line to X7.
        EXPECT_DOUBLE_EQ (lines[1].move.end[0], 1.0 - 100000.0);
        EXPECT_EQ (lines[1].noBlend, 1);
        EXPECT_EQ (lines[2].move.end[0], 7.0); // still G1 after the probe
        EXPECT_EQ (recordsOf (t, MotionCmd::typeSynchronize).size(), 1u);
    }
    {
        Runner t; // G33 in inches: the pitch in mm
        ASSERT_EQ (t.Machine ({ "G20 G33 Z-20 K1.5" }), -1);
        const auto lines = recordsOf (t, MotionCmd::typeMoveLine);
        ASSERT_EQ (lines.size(), 1u);
        // K1.5 in inches is 1.5 * 25.4 = 38.1 mm, carried in the feed field of the move.
        EXPECT_DOUBLE_EQ (lines[0].move.feedF, 38.1);
        EXPECT_EQ (lines[0].move.feedMode, MotionCmd::feedSpindleSync);
    }
    {
        Runner t; // G2 with P3 turns three times; G9 synchronises or sets the position
        ASSERT_EQ (t.Machine ({ "G2 X10 Y0 I5 J0 P3", "G9", "G9 X0" }), -1);
        const auto arcs = recordsOf (t, MotionCmd::typeMoveArc);
        ASSERT_EQ (arcs.size(), 1u);
        // From (0,0) to (10,0) around (5,0) clockwise is half a turn, -pi; P3 adds two full turns
        // of -2 pi each, giving -5 pi.
        EXPECT_NEAR (arcs[0].move.arcSweep, -3.141592653589793 - 4 * 3.141592653589793, 1e-12);
        EXPECT_EQ (recordsOf (t, MotionCmd::typeSynchronize).size(), 1u);
        const auto set = recordsOf (t, MotionCmd::typeSetPosition);
        ASSERT_EQ (set.size(), 1u);
        // All nine low bits are set: the record covers nine axes, although only X was programmed.
        EXPECT_EQ (set[0].setPosition.axisMask, 0x1FF);
        EXPECT_EQ (set[0].setPosition.setPos[0], 0.0);
    }
    {
        Runner t; // record completion: a 3-4-5 move at F600
        ASSERT_EQ (t.Machine ({ "G1 X3 Y4 F600" }), -1);
        const auto lines = recordsOf (t, MotionCmd::typeMoveLine);
        ASSERT_EQ (lines.size(), 1u);
        // The length is sqrt(9 + 16) = 5, so the direction is 3/5 = 0.6 in X and 4/5 = 0.8 in Y.
        EXPECT_DOUBLE_EQ (lines[0].move.groupLength[0], 5.0);
        EXPECT_DOUBLE_EQ (lines[0].move.direction[0], 0.6);
        EXPECT_DOUBLE_EQ (lines[0].move.axisRatio[1], 0.8);
        // The record holds the feed per second: 600 / 60 = 10.
        EXPECT_DOUBLE_EQ (lines[0].move.feed, 10.0);
    }
}

TEST (InterpExec, ArcTurnCountsBelowOneFailTheBlock)
{
    // The turn count carries the direction: a G2 must never cut the other way.
    struct Case
    {
        const char* block;
        int turns;     ///< 0: the block fails
    };
    // A fraction is not rounded to a count: 0.6 and 2.5 both fail, while 2.00001 is close enough
    // to count as 2. The value 10**10 exceeds a 32-bit int and must fail as well. A missing P
    // means one turn.
    const Case cases[] = {
        { "G2 X0 Y0 I5 J0 P-3 F100", 0 }, { "G2 X0 Y0 I5 J0 P0 F100", 0 },  { "G2 X0 Y0 I5 J0 P0.4 F100", 0 },
        { "G3 X0 Y0 I5 J0 P0.6 F100", 0 }, { "G2 X0 Y0 I5 J0 P2.5 F100", 0 }, { "G2 X0 Y0 I5 J0 P[-0.5] F100", 0 },
        { "G3 X0 Y0 I5 J0 P-1 F100", 0 },  { "G2 X0 Y0 I5 J0 P[10**10] F100", 0 },
        { "G2 X0 Y0 I5 J0 F100", 1 },      { "G2 X0 Y0 I5 J0 P1 F100", 1 },  { "G2 X0 Y0 I5 J0 P3 F100", 3 },
        { "G3 X0 Y0 I5 J0 P2.00001 F100", 2 },
    };
    const double twoPi = 2.0 * std::acos (-1.0);
    for (const Case& c : cases)
    {
        Runner t;
        // The end equals the start at the origin, so each turn is a full circle around (5,0).
        const int r = t.Machine ({ "G21 G90 G17", c.block, "M30" });
        const std::vector<Data> arcs = recordsOf (t, MotionCmd::typeMoveArc);
        if (c.turns == 0)
        {
            EXPECT_EQ (r, 1) << c.block;
            EXPECT_EQ (t.Message(), "P value should be 1 or greater") << c.block;
            EXPECT_TRUE (arcs.empty()) << c.block;
            continue;
        }
        ASSERT_EQ (r, -1) << c.block << ": " << t.Message();
        ASSERT_EQ (arcs.size(), 1u) << c.block;
        // The second character of the block is the digit of G2 or G3; clockwise G2 sweeps are
        // negative, so G2 with P3 expects -6 pi.
        const double sign = c.block[1] == '2' ? -1.0 : 1.0;
        EXPECT_NEAR (arcs[0].move.arcSweep, sign * c.turns * twoPi, 1e-9) << c.block;
    }
}
