/*  Canned cycles through the whole interpreter: the generated program runs as
    a call before the next line, restores the caller's modes when it ends, and
    goes once it has returned. */

#include "interpreter/exec/RunFixture.h"

#include <gtest/gtest.h>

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
