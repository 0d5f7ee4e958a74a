/*  Canned cycles through the whole interpreter: the generated program runs as
    a call before the next line, restores the caller's modes when it ends, and
    goes once it has returned. */

#include "interpreter/exec/RunFixture.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <iterator>
#include <string>
#include <vector>

namespace
{
    std::vector<double> EndsX (const RunTest::Runner& t)
    {
        std::vector<double> x;
        for (const auto& r : t.sink.records)
            if (r.IsMove())
                x.push_back (r.move.end[0]);
        return x;
    }
}

TEST (FeatCycleRun, GeneratedProgramsGoOnceTheyReturned)
{
    std::vector<std::string> program { "G21 G90 G0 X0 Y0 Z5", "G99 G81 X0 Y0 R1 Z-1 F100" };
    for (int i = 1; i <= 2000; ++i)
        program.push_back ("X" + std::to_string (i));
    program.push_back ("G80");
    program.push_back ("M2");

    RunTest::Runner t;
    t.Program (program);
    t.state.SetMachineStateProvider (&t.machine);
    t.runner.SetSinks (&t.sink, nullptr);
    int r = t.runner.InitInterp (true, nullptr);
    int most = 0;
    for (int guard = 0; r == 0 && guard < 1000000; ++guard)
    {
        r = t.runner.NextInterp();
        most = std::max (most, t.runner.GetSubs().GetCount());
    }
    EXPECT_EQ (r, -1) << t.Message();
    EXPECT_LE (most, 3);
    // Four moves per hole (to the hole, to R, the feed, back to R), 2001 holes.
    EXPECT_EQ (EndsX (t).size(), 1u + 4u * 2001u);
}

TEST (FeatCycleRun, TheCallersModesComeBackAfterTheCycle)
{
    RunTest::Runner t;
    ASSERT_EQ (t.Machine ({ "G20 G91 G0 X0", "G81 X1 Y1 R0.1 Z-0.5 F10", "G80", "G0 X1", "M2" }), -1) << t.Message();
    const auto x = EndsX (t);
    ASSERT_GE (x.size(), 2u);
    EXPECT_DOUBLE_EQ (x[x.size() - 2], 25.4);       // the hole, in millimetres
    EXPECT_DOUBLE_EQ (x.back(), 50.8);              // inch and incremental again after it
    bool found = false;
    for (const auto& rec : t.sink.records)
        found = found || (rec.IsMove() && rec.move.feedF == 254.0);
    EXPECT_TRUE (found);
}

TEST (FeatCycleRun, ACycleInASubroutineEndsWithAnotherMotionAfterTheReturn)
{
    // The cycle stays modal across the return; another motion code at the
    // caller's level ends it, so a later G81 needs its R again.
    RunTest::Runner t;
    const int r = t.Machine ({ "G21 G90 G0 X0 Y0 Z5",
                               "o100 call",
                               "X30",
                               "G0 X40",
                               "G81 X50",
                               "M2",
                               "o100 sub",
                               "G99 G81 X10 Y0 R1 Z-1 F100",
                               "X20",
                               "o100 endsub" });
    EXPECT_EQ (r, 1);
    EXPECT_EQ (t.Message(), "Cycle is invalid without R word");
    const auto x = EndsX (t);
    ASSERT_GE (x.size(), 4u);
    EXPECT_EQ (x[x.size() - 1], 40.0);
    EXPECT_EQ (x[x.size() - 2], 30.0);      // the third hole, drilled after the return
}

TEST (FeatCycleRun, CommentCommandsAndDialogsInARun)
{
    RunTest::Runner t;
    ASSERT_EQ (t.Simulate ({ "(dlgname,Setup)", "(dlg,Depth,def=2.5)", "(dlgshow)", "G0 Z[#<depth>]",
                             "(array,1000,4,5)", "G0 X[#1001 + #1002]", "M2" }), -1) << t.Message();
    EXPECT_EQ (t.state.machinePos[2], 2.5);
    EXPECT_EQ (t.state.machinePos[0], 9.0);

    RunTest::Runner bad;
    EXPECT_EQ (bad.Simulate ({ "G0 X1", "(pointssave,../../points.txt)", "M2" }), 1);
    EXPECT_EQ (bad.Message(), "File name '../../points.txt' must be relative to the profile folder");
}

TEST (FeatCycleRun, AToolBelowRRisesAlongTheDepthAxisBeforeItMovesInThePlane)
{
    // The moves are worked by hand in the plane's own terms (first plane axis,
    // second plane axis, depth axis) and then placed on X, Y and Z for each
    // plane. A tool left at R2 by G99 and asked for R3 is below R: it rises to
    // R3 where it stands, and only then goes across (a diagonal move could
    // hit the side of a hole or a clamp). With G98 and an initial level above
    // R it rises to R alone first and goes on to the initial level while it
    // moves across, as from the R level.
    struct Plane
    {
        const char* code;
        char first, second, depth;     ///< axis letters
        int firstAxis, secondAxis, depthAxis;
    };
    const Plane planes[] = {
        { "G17", 'X', 'Y', 'Z', 0, 1, 2 },
        { "G18", 'Z', 'X', 'Y', 2, 0, 1 },
        { "G19", 'Y', 'Z', 'X', 1, 2, 0 },
    };
    const double expected[][3] = {
        { 0, 0, 10 },
        { 50, 50, 10 }, { 50, 50, 2 }, { 50, 50, -4 }, { 50, 50, 2 },       // G99 G85 from 10
        { 50, 50, 3 }, { 60, 60, 3 }, { 60, 60, -1 }, { 60, 60, 3 },        // G99 G86 R3 from R2
        { 60, 60, 10 },
        { 10, 10, 10 }, { 10, 10, 2 }, { 10, 10, -4 }, { 10, 10, 2 },       // G99 G81 from 10
        { 10, 10, 3 }, { 20, 20, 10 }, { 20, 20, 3 }, { 20, 20, -1 }, { 20, 20, 10 }, // G98 R3 from R2
    };

    for (const Plane& p : planes)
    {
        auto words = [&p] (double a, double b, double d)
        {
            auto w = [] (char letter, double v) { return std::string (1, letter) + std::to_string ((int) v) + " "; };
            return w (p.first, a) + w (p.second, b) + w (p.depth, d);
        };
        RunTest::Runner t;
        const int r = t.Machine ({ std::string ("G21 G90 ") + p.code, "G0 " + words (0, 0, 10), "M3 S1000",
                                   "G99 G85 " + words (50, 50, -4) + "R2 F100", "G99 G86 " + words (60, 60, -1) + "R3 P0.2",
                                   "G80", std::string ("G0 ") + p.depth + "10",
                                   "G99 G81 " + words (10, 10, -4) + "R2", "G98 " + words (20, 20, -1) + "R3",
                                   "G80", "M5", "M2" });
        ASSERT_EQ (r, -1) << p.code << ": " << t.Message();

        std::vector<std::array<double, 3>> ends;
        for (const auto& rec : t.sink.records)
        {
            if (! rec.IsMove())
                continue;
            const std::array<double, 3> e { rec.move.end[p.firstAxis], rec.move.end[p.secondAxis], rec.move.end[p.depthAxis] };
            if (ends.empty() || std::fabs (ends.back()[0] - e[0]) + std::fabs (ends.back()[1] - e[1]) + std::fabs (ends.back()[2] - e[2]) > 1e-9)
                ends.push_back (e);
        }

        ASSERT_EQ (ends.size(), std::size (expected)) << p.code;
        for (size_t i = 0; i < ends.size(); ++i)
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR (ends[i][(size_t) k], expected[i][k], 1e-9) << p.code << " move " << i << " axis " << k;
    }
}

namespace
{
    /** The feeds of the feed moves (lines and arcs) of a run, in order. */
    std::vector<double> FeedMoveFeeds (const RunTest::Runner& t)
    {
        std::vector<double> f;
        for (const auto& r : t.sink.records)
            if (r.type == MotionCmd::typeMoveLine || r.type == MotionCmd::typeMoveArc)
                f.push_back (r.move.feedF);
        return f;
    }
}

TEST (FeatCycleRun, TheFeedOfACycleBlockIsTheModalFeedFromThenOn)
{
    // A CAM program writes F once: the moves after the cycle, and a cycle of
    // another code that gives no F, run at it, never at a feed set long before.
    const struct
    {
        const char* what;
        std::vector<std::string> program;
        double feed;            ///< every feed move from the first cycle on
    } cases[] = {
        { "line after G80", { "G21 G90 G17", "G0 X0 Y0 Z10", "G81 X0 Y0 Z-2 R2 F100", "G80", "G1 X10", "M2" }, 100.0 },
        { "new cycle code", { "G21 G90 G17", "G0 X0 Y0 Z10", "G99 G81 X0 Y0 Z-2 R2 F100", "G98 G82 X10 Y0 Z-2 R2 P0.5",
                              "G80", "M2" }, 100.0 },
        { "pecking, then boring feed out", { "G21 G90 G17", "G0 X0 Y0 Z10", "M3 S1000", "G99 G83 X0 Y0 Z-6 R2 Q2 F150",
                                             "G85 X10 Z-2 R2", "G80", "G2 X20 I5", "M5", "M2" }, 150.0 },
        { "inches", { "G20 G90 G17", "G0 X0 Y0 Z1", "G81 X0 Y0 Z-0.1 R0.1 F4", "G80", "G1 X1", "M2" }, 101.6 },
        { "pocket", { "G21 G90 G17", "G0 X0 Y0 Z10", "G13 X0 Y0 Z-1 R1 W20 D6 P2 F300", "G80", "G1 X10", "M2" }, 300.0 },
    };
    for (const auto& c : cases)
    {
        RunTest::Runner t;
        ASSERT_EQ (t.Machine (c.program), -1) << c.what << ": " << t.Message();
        const auto feeds = FeedMoveFeeds (t);
        ASSERT_FALSE (feeds.empty()) << c.what;
        for (size_t i = 0; i < feeds.size(); ++i)
            EXPECT_NEAR (feeds[i], c.feed, 1e-9) << c.what << ", feed move " << i;
    }

    // An F on a line of its own between two holes: the next hole is drilled at it.
    RunTest::Runner t;
    ASSERT_EQ (t.Machine ({ "G21 G90 G17", "G0 X0 Y0 Z10", "G99 G81 X0 Y0 Z-2 R2 F300", "F50", "X10", "G80", "M2" }), -1)
        << t.Message();
    EXPECT_EQ (FeedMoveFeeds (t), (std::vector<double> { 300.0, 50.0 }));
}

TEST (FeatCycleRun, G98ReturnsToTheLevelBeforeTheFirstCycleBlockWhileTheCodeChanges)
{
    // G99 leaves the tool at R; a G98 block of another cycle code still asks
    // for the level the tool stood at before the cycles began. G80 or another
    // motion ends the cycles, and the next cycle takes its own initial level.
    const struct
    {
        const char* what;
        std::vector<std::string> program;
        double lastZ;           ///< where the last hole ends
    } cases[] = {
        { "G81 then G82", { "G21 G90 G17", "G0 X0 Y0 Z10", "G99 G81 X0 Y0 Z-2 R2 F100", "G98 G82 X10 Y0 Z-2 R2 P0.5",
                            "G80", "M2" }, 10.0 },
        { "same code", { "G21 G90 G17", "G0 X0 Y0 Z10", "G99 G81 X0 Y0 Z-2 R2 F100", "G98 X10", "G80", "M2" }, 10.0 },
        { "three codes", { "G21 G90 G17", "G0 X0 Y0 Z12", "G99 G81 X0 Y0 Z-2 R2 F100", "G83 X10 Z-4 R3 Q1",
                           "G98 G73 X20 Z-3 R2 Q1", "G80", "M2" }, 12.0 },
        { "after G80", { "G21 G90 G17", "G0 X0 Y0 Z10", "G99 G81 X0 Y0 Z-2 R2 F100", "G80", "G0 Z5",
                         "G99 G81 X10 Y0 Z-2 R2", "G98 G82 X20 Z-2 R2 P0.5", "G80", "M2" }, 5.0 },
        { "after G0", { "G21 G90 G17", "G0 X0 Y0 Z10", "G99 G81 X0 Y0 Z-2 R2 F100", "G0 X5",
                        "G98 G82 X20 Z-2 R2 P0.5", "G80", "M2" }, 2.0 },
        { "R above it", { "G21 G90 G17", "G0 X0 Y0 Z10", "G99 G81 X0 Y0 Z-2 R2 F100", "G98 G82 X10 Z-2 R15 P0.5",
                          "G80", "M2" }, 15.0 },
    };
    for (const auto& c : cases)
    {
        RunTest::Runner t;
        ASSERT_EQ (t.Machine (c.program), -1) << c.what << ": " << t.Message();
        std::vector<double> z;
        for (const auto& r : t.sink.records)
            if (r.IsMove())
                z.push_back (r.move.end[2]);
        ASSERT_FALSE (z.empty()) << c.what;
        EXPECT_NEAR (z.back(), c.lastZ, 1e-9) << c.what;
    }
}
