#include "RunFixture.h"

#include "core/AppServices.h"
#include "interpreter/source/RunEventLists.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
// Notes the calls in order. Start and cmd return the same verdict: 0.0 lets the run go on, NaN
// refuses it.
struct RecordingLists : Interpreter::RunEventLists
{
    std::vector<std::string> calls;
    double startVerdict = 0.0;
    double RunOnStart() override { calls.push_back ("start"); return startVerdict; }
    double RunOnCmd() override { calls.push_back ("cmd"); return startVerdict; }
    double RunOnEnd() override { calls.push_back ("end"); return 0.0; }
};

using Strings = std::vector<std::string>;

/** Keeps the log lines written while it is installed. */
struct CapturedLog : Corvantix::AppServices
{
    // Fetched before the constructor body installs this object, so the destructor can put the
    // earlier services back.
    Corvantix::AppServices* previous = &Corvantix::GetAppServices();
    juce::StringArray lines;
    CapturedLog() { Corvantix::SetAppServices (this); }
    ~CapturedLog() override { Corvantix::SetAppServices (previous); }
    void LogAppend (const juce::String& text, bool) override { lines.add (text); }
    void LogAddLine (const juce::String& text, bool) override { lines.add (text); }
    void LogClear() override {}
    juce::File GetProfileFolder() const override { return {}; }
    juce::String Translate (const juce::String& english) const override { return english; }
};
}

TEST (RunEventLists, EachKindOfRunAsksItsListsAtItsMoments)
{
    struct Case
    {
        const char* what;
        bool eventScripts, noStartCheck;
        Strings expected;
    };
    // A program run asks at its start and end and leaves out cmd; another run asks cmd alone,
    // unless NoStartCheckA drops that too.
    const Case cases[] = {
        { "program run", true, false, { "start", "end" } },
        { "other run", false, false, { "cmd" } },
        { "other run without the check", false, true, {} },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        RunTest::Runner r;
        RecordingLists lists;
        r.runner.SetEventLists (&lists);
        r.runner.GetOptions().EventScripts = c.eventScripts;
        r.runner.GetOptions().NoStartCheckA = c.noStartCheck;
        EXPECT_EQ (r.Machine ({ "G1 X1 F100", "M2" }), -1) << r.Message();
        EXPECT_EQ (lists.calls, c.expected);
        EXPECT_FALSE (r.sink.records.empty());
    }
}

TEST (RunEventLists, NotFiniteStartVerdictRefusesTheRun)
{
    for (const bool programRun : { true, false })
    {
        SCOPED_TRACE (programRun ? "program run" : "other run");
        RunTest::Runner r;
        RecordingLists lists;
        // The value is NaN, so a refusal shows in three places: no records, the abort line in the
        // log, and no call after the first, not even "end".
        lists.startVerdict = std::numeric_limits<double>::quiet_NaN();
        r.runner.SetEventLists (&lists);
        r.runner.GetOptions().EventScripts = programRun;
        CapturedLog log;
        r.Machine ({ "G1 X5 F100", "M2" });
        EXPECT_TRUE (r.sink.records.empty()) << "nothing reaches the machine";
        EXPECT_TRUE (log.lines.contains ("|!Abort"));
        EXPECT_EQ (lists.calls, (Strings { programRun ? "start" : "cmd" }));
    }
}

TEST (RunEventLists, PreviewsEvaluateNothing)
{
    RunTest::Runner r;
    RecordingLists lists;
    r.runner.SetEventLists (&lists);
    // The option is on, so a machine run would ask start and end here.
    r.runner.GetOptions().EventScripts = true;
    EXPECT_EQ (r.Simulate ({ "G1 X1 F100", "M2" }), -1);
    EXPECT_TRUE (lists.calls.empty());
}
