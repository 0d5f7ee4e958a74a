// The simulator's planning mode end to end: gcode-sim --plan prints one line of
// time, nine positions and nine velocities per sample, --plan --quiet one summary
// line with as many samples; a program leaving the working range fails with the
// operator's message.
#include "support/ToolRun.h"

#include <gtest/gtest.h>

#include <juce_core/juce_core.h>
#include "support/TestPaths.h"

namespace
{
using CorvantixTest::ToolRun;

ToolRun RunTool (const juce::StringArray& extra, const char* program, bool errors)
{
    juce::StringArray args;
    args.add (CorvantixTest::BuiltTool ("gcode-sim").getFullPathName());
    args.addArray (extra);
    args.add (juce::File (CORVANTIX_TEST_DATA_DIR).getChildFile ("motion").getChildFile (program).getFullPathName());
    return CorvantixTest::RunTool (args, errors);
}
}

TEST (PlannerTool, PlanPrintsSamplesAndSummary)
{
    const ToolRun samples = RunTool ({ "--plan" }, "plan_pocket.nc", false);
    ASSERT_TRUE (samples.finished);
    ASSERT_EQ (samples.exitCode, 0u);
    juce::StringArray lines;
    lines.addLines (samples.output.trimEnd());
    ASSERT_GT (lines.size(), 1000);
    for (const auto& line : { lines[0], lines[lines.size() / 2], lines[lines.size() - 1] })
    {
        juce::StringArray numbers;
        numbers.addTokens (line, " ", "");
        EXPECT_EQ (numbers.size(), 19) << line;
    }
    // Sample times run on in steps of the 1 ms sample period.
    EXPECT_EQ (lines[0].upToFirstOccurrenceOf (" ", false, false), "0.001000");
    EXPECT_EQ (lines[9].upToFirstOccurrenceOf (" ", false, false), "0.010000");

    const ToolRun quiet = RunTool ({ "--plan", "--quiet" }, "plan_pocket.nc", false);
    ASSERT_TRUE (quiet.finished);
    ASSERT_EQ (quiet.exitCode, 0u);
    juce::StringArray summary;
    summary.addLines (quiet.output.trimEnd());
    ASSERT_EQ (summary.size(), 1);
    EXPECT_TRUE (summary[0].contains (" samples,")) << summary[0];
    const int count = summary[0].fromFirstOccurrenceOf ("planned, ", false, false).upToFirstOccurrenceOf (" ", false, false).getIntValue();
    EXPECT_EQ (count, lines.size());
    // Within the programmed path tolerance of G64 P0.05.
    const double deviation = summary[0].fromLastOccurrenceOf ("deviation ", false, false).getDoubleValue();
    EXPECT_LE (deviation, 0.05 + 1e-9);
}

TEST (PlannerTool, LeavingTheWorkingRangeFails)
{
    const ToolRun r = RunTool ({ "--plan", "--quiet" }, "plan_limit.nc", true);
    ASSERT_TRUE (r.finished);
    EXPECT_EQ (r.exitCode, 1u);
    EXPECT_EQ (r.output.trim(), "Machine limit reached.");
}

TEST (PlannerTool, SpindleSynchronisedMovesFinish)
{
    // Threading, rigid tapping and the threading cycle follow the spindle the
    // program starts; within the working range each runs to its end.
    for (const char* program : { "plan_g33.nc", "plan_g33_1.nc", "plan_g76.nc" })
    {
        SCOPED_TRACE (program);
        const ToolRun r = RunTool ({ "--plan", "--quiet" }, program, false);
        ASSERT_TRUE (r.finished);
        EXPECT_EQ (r.exitCode, 0u) << r.output;
        EXPECT_TRUE (r.output.contains (" samples,")) << r.output;
    }
}

TEST (PlannerTool, CurvesStayWithinTheAxisLimits)
{
    // On a curve the centripetal and the tangential acceleration share each
    // axis's limit: the summary never finds an axis asked for more.
    for (const char* program : { "plan_circle.nc", "plan_short_leg.nc", "plan_pocket.nc" })
    {
        SCOPED_TRACE (program);
        const ToolRun r = RunTool ({ "--plan", "--quiet" }, program, false);
        ASSERT_TRUE (r.finished);
        ASSERT_EQ (r.exitCode, 0u) << r.output;
        const juce::String ratio = r.output.fromFirstOccurrenceOf ("acceleration ", false, false).upToFirstOccurrenceOf (" ", false, false);
        ASSERT_TRUE (ratio.containsOnly ("0123456789.")) << r.output;
        EXPECT_LE (ratio.getDoubleValue(), 1.0) << r.output;
    }
}
