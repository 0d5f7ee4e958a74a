#include "RunFixture.h"

#include <gtest/gtest.h>

using RunTest::Runner;

namespace
{
    bool drawnAt (const Runner& t, double x)
    {
        for (const auto& p : t.preview.GetPoints())
            if (p.position[0] == x)
                return true;
        return false;
    }
}

// The run's handlers read the call frames of the run itself: the preview's
// depth filter sees the subroutine's frame while its lines execute.
TEST (RunHandlers, PreviewDepthFilterFollowsTheRunsCallFrames)
{
    const std::vector<std::string> program = { "O100 sub", "G0 X2", "O100 endsub", "G0 X1", "O100 call", "G0 X3" };
    struct Case { int hideAbove; bool subDrawn; } cases[] = { { 0, true }, { 1, false }, { 2, true } };
    for (const Case& c : cases)
    {
        Runner t;
        t.runner.GetOptions().Settings.ui3DHideSubLevel = c.hideAbove;
        ASSERT_EQ (t.Simulate (program), -1) << t.Message();
        EXPECT_TRUE (drawnAt (t, 1.0)) << c.hideAbove;
        EXPECT_TRUE (drawnAt (t, 3.0)) << c.hideAbove;
        EXPECT_EQ (drawnAt (t, 2.0), c.subDrawn) << c.hideAbove;
    }
}

// The counters of the handlers belong to one run: the next run starts them afresh.
TEST (RunHandlers, CountersStartAgainWithEachRun)
{
    Runner t;
    ASSERT_EQ (t.Machine ({ "G0 X1", "G1 X2 F100", "G0 X0" }), -1) << t.Message();
    EXPECT_EQ (t.Parser().GetHandlers().MoveCounter, 3);
    ASSERT_EQ (t.Machine ({ "G0 X5" }), -1) << t.Message();
    EXPECT_EQ (t.Parser().GetHandlers().MoveCounter, 1);
}
