#include "globals/MyGlobalsCls.h"

#include <gtest/gtest.h>

namespace
{
juce::String lineOf (const MyGlobalsCls& g, int n)
{
    juce::String s;
    EXPECT_TRUE (g.GetLogLine (n, s));
    return s;
}
}

TEST (MyGlobalsLog, AppendBuildsLinesAndEndsThem)
{
    MyGlobalsCls g;
    g.LogAppend ("a", false);
    g.LogAppend ("b", false);
    EXPECT_EQ (g.GetLogLineCount(), 1);
    EXPECT_EQ (lineOf (g, 0), "ab");

    g.LogAppend ("c", true);
    EXPECT_EQ (g.GetLogLineCount(), 2);
    EXPECT_EQ (lineOf (g, 0), "abc");
    EXPECT_EQ (g.GetLastLogLineLength(), 0);

    juce::String untouched ("x");
    EXPECT_FALSE (g.GetLogLine (g.GetLogLineCount(), untouched));
    EXPECT_EQ (untouched, "x");
}

TEST (MyGlobalsLog, NewLineOnlyForcedAfterAnEndedLine)
{
    MyGlobalsCls g;
    g.LogNewLine (false);
    EXPECT_EQ (g.GetLogLineCount(), 0);
    g.LogAppend ("x", true);
    g.LogNewLine (false);
    EXPECT_EQ (g.GetLogLineCount(), 2);
    g.LogNewLine (true);
    EXPECT_EQ (g.GetLogLineCount(), 3);
}

TEST (MyGlobalsLog, QueueKeepsTheNewestTenThousandLines)
{
    MyGlobalsCls g;
    for (int i = 0; i <= MyGlobalsCls::maxLogLines; ++i)
        g.LogAppend (juce::String (i), true);

    ASSERT_EQ (g.GetLogLineCount(), MyGlobalsCls::maxLogLines);
    EXPECT_EQ (lineOf (g, 0), juce::String (2));
    EXPECT_EQ (lineOf (g, MyGlobalsCls::maxLogLines - 2), juce::String (MyGlobalsCls::maxLogLines));
    EXPECT_EQ (lineOf (g, MyGlobalsCls::maxLogLines - 1), "");
}
