// The ends of program loads and imports (the hop from the worker to the
// message thread, once, and what each outcome does), the quit request of
// File/Exit and the profile export's worker.
#include "../interpreter/exec/RunFixture.h"

#include "FakeCommandHost.h"
#include "support/TempFolder.h"
#include "commands/CommandThreadHandler.h"
#include "commands/CommandsCls.h"
#include "commands/FileKinds.h"
#include "commands/ImportSignal.h"
#include "commands/LoadEndHost.h"
#include "commands/OpenSignal.h"
#include "commands/ProfileExportTask.h"
#include "commands/QuitRequest.h"
#include "interpreter/source/ProgramCls.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace
{
// The loop runs this long between two looks at a condition, and the same amount is counted against
// the limit: 20000 / 5 allows at most 4000 slices.
constexpr int loopSliceMs = 5;
/** Generous bound on how long a posted call or a load takes; a test that
    waits longer has failed. */
constexpr int deliveryLimitMs = 20000;

/** Records every step asked of it, in order, as short texts; translations
    are marked "T:" so a test sees which texts were translated. */
class RecordingLoadEndHost : public LoadEndHost
{
public:
    Interpreter::ProgramCls* GetProgram() override { return program; }
    Interpreter::InterpreterPosCls* GetToolpathSink() override { return nullptr; }
    // An empty errorText stands for a failure without a description, for which the message box
    // must fall back to a translated general text.
    juce::String ReportGCodeError() override { add ("error"); return errorText; }
    void ClearToolpath() override { add ("clear"); }
    void CloseProgram() override { add ("close"); }
    void ProgramChanged (bool simulated) override { add (simulated ? "changed:1" : "changed:0"); }
    void StartRefreshTimer() override { add ("timer"); }
    void RefreshMainWindow() override { add ("refresh"); }
    void CallOpenCallback (int value) override { add ("open:" + std::to_string (value)); }
    void AddRecentFile (const std::wstring& path) override { add ("recent:" + juce::String (path.c_str()).toStdString()); }
    bool IsControllerRunning() override { return controllerRunning; }
    void LogNewLine (bool force) override { add (force ? "newline:1" : "newline:0"); }
    void LogLine (const juce::String& text) override { add ("log:" + text.toStdString()); }
    void ShowMessage (int icon, const juce::String& title, const juce::String& text) override
    {
        add ("box:" + std::to_string (icon) + "|" + title.toStdString() + "|" + text.toStdString());
    }
    juce::String Translate (const juce::String& text) override { return "T:" + text; }

    // Every step passes through here, so each one is checked to run on the message thread. A
    // single load can raise the count of ends more than once: "refresh" followed by "open:3" adds
    // two. Tests therefore wait for a count above zero, not for an exact number.
    void add (const std::string& step)
    {
        EXPECT_TRUE (juce::MessageManager::getInstance()->isThisTheMessageThread()) << step;
        steps.push_back (step);
        if (step.rfind ("open:", 0) == 0 || step.rfind ("box:", 0) == 0 || step == "refresh")
            ++ends;
    }

    // Not owned; the fixture points it at its own program.
    Interpreter::ProgramCls* program = nullptr;
    juce::String errorText;
    bool controllerRunning = false;
    // Written on the message thread only (the loop runs on the test's thread).
    std::vector<std::string> steps;
    int ends = 0;
};

/** Stops a load after a few progress reports, as an emergency stop would. */
class StoppingHandler : public Corvantix::ThreadHandler
{
public:
    // Only values strictly between 0 and 100 are counted. The first three go on to the base class;
    // the fourth makes the count 4, which is above 3, and the returned false asks the load to
    // stop. Later fractions get false as well.
    bool ThreadProgress (std::thread::id id, double value) override
    {
        if (value > 0.0 && value < 100.0 && ++fractions > 3)
            return false;
        return Corvantix::ThreadHandler::ThreadProgress (id, value);
    }
    // Atomic because progress is reported from the load's worker, not from the test's thread.
    std::atomic<int> fractions { 0 };
};

// X runs from 0 to 49 and starts again, so the text can be made long without the coordinates
// growing.
std::string manyLines (int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += "G1 X" + std::to_string (i % 50) + " F500\n";
    return text;
}

// Joins a real program and real signals to the recording host. The test's thread is the message
// thread, so nothing posted by a worker arrives until a test runs the loop.
class LoadEndSignals : public ::testing::Test
{
protected:
    LoadEndSignals()
    {
        RunTest::DefaultSettings();
        Interpreter::BuildCodeRowIndexes();
        // The first call creates the manager and makes the calling thread the message thread,
        // which the recording host checks for each step.
        juce::MessageManager::getInstance();
        host.program = &program;
        openSignal.SetHost (&host);
        importSignal.SetHost (&host);
    }

    ~LoadEndSignals() override
    {
        // A load still under way could signal members that are being destroyed, so its end is
        // awaited first. The short loop run then delivers what was already posted while the host
        // still exists.
        program.WaitForLoad (deliveryLimitMs);
        RunLoop (20);
    }

    /** Runs the message loop until pred holds or the limit passes. */
    template <typename Pred>
    bool RunLoopUntil (Pred pred)
    {
        // The condition is looked at before each slice, so one that already holds returns without
        // running the loop. It is asked again at the end, so that a change in the last slice still
        // counts.
        for (int waited = 0; ! pred() && waited < deliveryLimitMs; waited += loopSliceMs)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (loopSliceMs);
        return pred();
    }

    void RunLoop (int ms) { juce::MessageManager::getInstance()->runDispatchLoopUntil (ms); }

    /** Waits for the load's end to reach the host, then lets any second
        delivery arrive before the steps are compared. */
    void WaitForEnd()
    {
        // Both parts are needed: the worker may have finished before its posted end was delivered,
        // and a step may be recorded before the program stops counting as loading. A failed
        // assertion leaves only this helper; the calling test goes on to its own comparison.
        ASSERT_TRUE (RunLoopUntil ([this] { return ! program.IsLoading() && host.ends > 0; }));
        RunLoop (50);
    }

    // Members are destroyed in reverse order, so the signals go before the host and the program
    // they work on. importSignal comes last because it is built from handler and openSignal.
    Interpreter::ProgramCls program;
    RecordingLoadEndHost host;
    CommandThreadHandler handler;
    OpenSignal openSignal;
    ImportSignal importSignal { handler, openSignal };
};

using Steps = std::vector<std::string>;
} // namespace

// Runs real loads to each of their outcomes and compares the complete list of steps, so a second
// delivery or a step out of order fails the test.
TEST_F (LoadEndSignals, ALoadEndingOnItsWorkerReachesTheMessageThreadOnce)
{
    struct Case
    {
        const char* name;
        std::string text;
        // Selects the handler that ends the load from its progress reports.
        bool stop;
        const char* errorText;
        Steps expected;
    };
    // The number after "open:" is the count of lines when the load succeeds, here 3, and -1 when
    // it fails or is aborted. A failure clears the toolpath and closes the program before the
    // views are told, and its message box comes last.
    const Case cases[] = {
        { "loaded", "G0 X1\nG1 X2 F100\nM30\n", false, "",
          { "recent:prog.nc", "changed:1", "timer", "refresh", "open:3" } },
        { "error", "G1 X1 F0\n", false, "Feed rate must be positive",
          { "error", "clear", "close", "changed:1", "timer", "refresh", "open:-1", "newline:0",
            "log:Error in G-Code!", "box:2|T:Error in G-Code!|Feed rate must be positive" } },
        { "error without text", "G1 X1 F0\n", false, "",
          { "error", "clear", "close", "changed:1", "timer", "refresh", "open:-1", "newline:0",
            "log:Error in G-Code!", "box:2|T:Error in G-Code!|T:Unknown error!" } },
        { "aborted", manyLines (5000), true, "",
          { "clear", "close", "changed:1", "timer", "refresh", "open:-1", "newline:0",
            "log:Operation is aborted!", "box:2|T:Operation is aborted!|T:Operation is aborted!" } },
    };

    for (const Case& c : cases)
    {
        SCOPED_TRACE (c.name);
        host.steps.clear();
        host.ends = 0;
        host.errorText = c.errorText;
        // A new handler for each row starts its count at zero. It lives until the end of the
        // round, after WaitForEnd has seen the load finish.
        StoppingHandler stopper;
        // The two handlers have different types, so one side is cast to the base class to give the
        // conditional a common type.
        Corvantix::ThreadHandler* h = c.stop ? static_cast<Corvantix::ThreadHandler*> (&stopper) : &handler;

        program.LoadMemory (h, &openSignal, nullptr, false, c.text.data(), (int) c.text.size(), L"prog.nc", true);
        WaitForEnd();
        EXPECT_EQ (host.steps, c.expected);
    }
}

// Sets the program's result fields by hand and signals directly, which reaches combinations of
// outcome and counters without having to find a program text that produces them.
TEST_F (LoadEndSignals, TheMarksAndCountersOfALoadChangeItsEnd)
{
    struct Case
    {
        const char* name;
        // In these rows 0 is a finished load, 1 an error and 2 an abort; -1 goes with a program
        // that was read without simulating.
        int outcome;
        // With notNewProgram a failure neither closes the program nor calls the open callback, so
        // "close" and "open:-1" are missing from those rows.
        int flags;
        int size;
        int toolCompErrors;
        // Logged as a count of one, whichever line it names: 7 gives LineLimitCount=1.
        int stopLine;
        int loopCutoffs;
        Steps expected;
    };
    // In the warnings row the outcome is 0, so "open:4" still reports success, yet the two
    // compensation errors add a message box after it. In the empty program's row the size of 0
    // suppresses the recent file and the warning that five loop cutoffs would otherwise log.
    const Case cases[] = {
        { "failed reload keeps the program and the host is not told", 1, OpenSignal::notNewProgram, 10, 0, 0, 0,
          { "error", "clear", "changed:1", "timer", "refresh", "newline:0", "log:Error in G-Code!",
            "box:2|T:Error in G-Code!|T:Unknown error!" } },
        { "aborted reload", 2, OpenSignal::notNewProgram | 1, 10, 0, 0, 0,
          { "clear", "changed:1", "timer", "refresh", "newline:0", "log:Operation is aborted!",
            "box:2|T:Operation is aborted!|T:Operation is aborted!" } },
        { "read without simulating", -1, OpenSignal::readOnly | 1, 10, 0, 0, 0,
          { "recent:a.nc", "clear", "changed:0", "timer", "refresh", "open:4" } },
        { "warnings in their order, then the compensation message", 0, 1, 10, 2, 7, 3,
          { "recent:a.nc", "log:T:Warning: ToolCompError=2", "log:T:Warning: LineLimitCount=1",
            "log:T:Warning: LoopLimitCount=3", "changed:1", "timer", "refresh", "open:4", "newline:0",
            "log:Error in G-Code!", "box:2|T:Error in G-Code!|T:Tool compensation failed." } },
        { "an empty program is no recent file and logs no warnings", 0, 1, 0, 0, 0, 5,
          { "changed:1", "timer", "refresh", "open:4" } },
        { "an unknown outcome does nothing", 3, 0, 10, 2, 0, 0, {} },
    };

    for (const Case& c : cases)
    {
        SCOPED_TRACE (c.name);
        host.steps.clear();
        program.result = c.outcome;
        program.fileName = L"a.nc";
        program.size = c.size;
        // This is the number that the successful rows expect after "open:".
        program.lineCount = 4;
        program.toolCompErrors = c.toolCompErrors;
        program.stopLine = c.stopLine;
        program.loopCutoffs = c.loopCutoffs;

        // On the message thread the end runs at once.
        openSignal.Signal (c.flags);
        EXPECT_EQ (host.steps, c.expected);
    }
}

// The import signal must release the program when the converter fails, when a program is running
// and when no lines arrived. In none of these cases is the open callback called.
TEST_F (LoadEndSignals, AnImportThatFailsOrCannotBeShownDiscardsTheProgram)
{
    // Shared by all rows; only a failed converter adds a message box to it.
    const Steps discard { "clear", "close", "changed:1", "timer", "refresh" };
    const std::string text = "G0 X1\n";

    struct Case
    {
        const char* name;
        int result;
        bool lines;
        bool running;
        Steps expected;
    };
    Steps failed = discard;
    failed.push_back ("box:2|T:Error in import!|T:Error in import!");
    const Case cases[] = {
        { "converter failed", 3, true, false, failed },
        { "controller runs a program", 0, true, true, discard },
        { "no lines imported", 0, false, false, discard },
    };

    for (const Case& c : cases)
    {
        SCOPED_TRACE (c.name);
        host.steps.clear();
        host.ends = 0;
        host.controllerRunning = c.running;
        // The program is shared by the rows, so lines from an earlier round would otherwise hide
        // the case without lines.
        program.lines.Clear();
        if (c.lines)
            program.lines.LoadFromMemory (text.data(), (int) text.size(), L"imported.nc", true);

        // The signal comes from another thread, as from a real converter. Joining it before the
        // loop runs leaves its call waiting in the queue, so the steps can only be recorded by the
        // loop run below.
        std::thread converter ([this, &c] { importSignal.Signal (c.result); });
        converter.join();
        // The rows without a message box end the wait through "refresh", which is counted as an
        // end too. The extra loop time lets any later step arrive before the comparison.
        ASSERT_TRUE (RunLoopUntil ([this] { return host.ends > 0; }));
        RunLoop (50);
        EXPECT_EQ (host.steps, c.expected);
        EXPECT_FALSE (program.IsLoading());
    }
}

// The lines are put into the program beforehand, as a converter would leave them; signal 0 then
// starts a load of those lines.
TEST_F (LoadEndSignals, ASuccessfulImportLoadsTheImportedProgram)
{
    const std::string text = "G0 X1\nG1 X5 F100\n";
    program.lines.LoadFromMemory (text.data(), (int) text.size(), L"imported.nc", true);

    std::thread converter ([this] { importSignal.Signal (0); });
    converter.join();
    // The import's end starts a second worker, so the wait covers both the recorded steps and the
    // end of that load.
    ASSERT_TRUE (RunLoopUntil ([this] { return host.ends > 0 && ! program.IsLoading(); }));
    RunLoop (50);

    // The load went through the command thread handler and ended at the open signal.
    EXPECT_EQ (host.steps, (Steps { "recent:imported.nc", "changed:1", "timer", "refresh", "open:2" }));
    // Zero shows that the load's worker was taken off the handler again; one left behind would
    // make later opens refuse.
    EXPECT_EQ (handler.GetCount(), 0);
    EXPECT_TRUE (program.success);
}

TEST_F (LoadEndSignals, AnEndPostedToASignalThatIsGoneIsDropped)
{
    // A finished load would normally record steps, so an empty list means that the call was
    // dropped.
    program.result = 0;
    {
        OpenSignal shortLived;
        shortLived.SetHost (&host);
        // The worker is joined inside the scope, so the signal outlives its use on that thread but
        // is destroyed before the loop can deliver the posted call.
        std::thread worker ([&shortLived] { shortLived.Signal (1); });
        worker.join();
    }
    RunLoop (50);
    EXPECT_TRUE (host.steps.empty());
}

// Follows OpenFile from its refusals to a complete load; the refusals differ in whether they stay
// silent or report to the operator.
TEST_F (LoadEndSignals, OpeningAFileLoadsItAsTheProgramOrReportsWhyNot)
{
    CorvantixTest::FakeCommandHost facts;
    // The same fake serves as both arguments, so the facts set on it below are the ones the
    // commands see.
    CommandsCls commands (facts, facts);
    commands.SetLoadEndHost (&host);
    CorvantixTest::TempFolder folder;
    const juce::File programFile = folder.Folder().getChildFile ("part one.nc");
    ASSERT_TRUE (programFile.replaceWithText ("G0 X1\nG1 X2 F100\nM30\n"));
    const juce::File missing = folder.Folder().getChildFile ("gone.nc");

    // Before start-up has completed, and while a program runs, nothing happens.
    EXPECT_FALSE (commands.OpenFile (programFile, {}));
    facts.started = true;
    host.controllerRunning = true;
    EXPECT_FALSE (commands.OpenFile (programFile, {}));
    host.controllerRunning = false;
    EXPECT_TRUE (host.steps.empty());

    const std::string notFound = "T:File not found: " + missing.getFullPathName().toStdString();
    EXPECT_FALSE (commands.OpenFile (missing, {}));
    EXPECT_FALSE (commands.OpenFile (folder.Folder(), {})) << "a folder is not a file";
    EXPECT_EQ (host.steps[0], "newline:0");
    EXPECT_EQ (host.steps[1], "log:|!" + notFound);
    EXPECT_EQ (host.steps[2], "box:2|T:Open File|" + notFound);
    // Each of the two refusals adds a new line, a log text and a message box: 2 x 3 = 6.
    EXPECT_EQ (host.steps.size(), 6u);

    host.steps.clear();
    host.ends = 0;
    // True says only that the load was started; its result arrives later through the open signal.
    EXPECT_TRUE (commands.OpenFile (programFile, {}));
    WaitForEnd();
    // The toolpath and the program before go first.
    EXPECT_EQ (host.steps, (Steps { "clear", "close", "recent:" + programFile.getFullPathName().toStdString(), "changed:1",
                                    "timer", "refresh", "open:3" }));
    EXPECT_EQ (program.lines.GetLineCount(), 3);
    commands.SetLoadEndHost (nullptr);
    EXPECT_FALSE (commands.OpenFile (programFile, {})) << "without a host nothing is opened";
}

// Three kinds of answer are told apart: nothing is touched while opening is not allowed, the
// program is released when there is nothing to load, and otherwise a load starts.
TEST_F (LoadEndSignals, TheLoadsOfTheTableRefuseReleaseOrStart)
{
    CorvantixTest::FakeCommandHost facts;
    CommandsCls commands (facts, facts);
    commands.SetLoadEndHost (&host);
    Interpreter::LineListCls empty;
    const std::string text = "G0 X1\n";

    // Before start-up has completed and while a program runs nothing is touched.
    for (bool running : { false, true })
    {
        // One variable drives both facts, so the first round is refused because start-up is not
        // complete and the second, with start-up complete, because a program runs.
        facts.started = running;
        host.controllerRunning = running;
        EXPECT_FALSE (commands.OpenCode ("G0 X1"));
        EXPECT_FALSE (commands.OpenLineList (empty));
        EXPECT_FALSE (commands.OpenProgramFromMemory (text.data(), (int) text.size(), L"a.nc", true));
        EXPECT_FALSE (commands.OpenProgramFile (juce::File ("/nonexistent/a.nc")));
        if (running)
        {
            EXPECT_TRUE (commands.CloseProgram()) << "closing while busy answers true";
        }
        EXPECT_TRUE (host.steps.empty()) << running;
    }
    host.controllerRunning = false;

    // Nothing to load: the program is released and the views follow.
    const Steps released { "clear", "close", "changed:1", "refresh" };
    struct Refusal { const char* name; std::function<bool()> open; };
    const Refusal refusals[] = {
        { "empty text", [&] { return commands.OpenCode (""); } },
        { "only line ends and tabs", [&] { return commands.OpenCode ("\r\n\t\n\n"); } },
        { "empty line list", [&] { return commands.OpenLineList (empty); } },
        { "no bytes", [&] { return commands.OpenProgramFromMemory (text.data(), 0, L"a.nc", true); } },
        { "missing file", [&] { return commands.OpenProgramFile (juce::File ("/nonexistent/a.nc")); } },
    };
    for (const auto& r : refusals)
    {
        host.steps.clear();
        EXPECT_FALSE (r.open()) << r.name;
        EXPECT_EQ (host.steps, released) << r.name;
    }

    // While another worker (an import, an export) runs, an open also releases.
    std::thread::id worker;
    // The thread exists only to supply an id other than the test's. It is joined before the id is
    // read, and AddThread then registers it as if it were still at work.
    std::thread ([&worker] { worker = std::this_thread::get_id(); }).join();
    commands.GetThreadHandler().AddThread (worker);
    host.steps.clear();
    EXPECT_FALSE (commands.OpenCode ("G0 X1"));
    EXPECT_EQ (host.steps, released);
    // Without this the handler would still count a worker, and the open below would be refused.
    commands.GetThreadHandler().RemoveThread (worker);

    // A text is cut at its line feeds; carriage returns and tabs go, a line of blanks stays.
    host.steps.clear();
    host.ends = 0;
    // The text has four pieces between its line feeds. The empty one is dropped, the one of tabs
    // and blanks keeps its two blanks, and the two G-code lines stay, which makes 3.
    EXPECT_TRUE (commands.OpenCode ("G0 X1\r\n\n\t  \t\nG1 X2 F100\n"));
    WaitForEnd();
    EXPECT_EQ (program.lines.GetLineCount(), 3);
    EXPECT_EQ (host.steps.front(), "clear");
    EXPECT_EQ (host.steps[1], "close");
    EXPECT_EQ (host.steps.back(), "open:3");

    host.steps.clear();
    // A close by command also tells the host program, with 0 for no lines.
    EXPECT_TRUE (commands.CloseProgram());
    EXPECT_EQ (host.steps, (Steps { "clear", "close", "changed:1", "refresh", "open:0" }));
    commands.SetLoadEndHost (nullptr);
}

TEST_F (LoadEndSignals, ARedrawSimulatesTheLinesAgainOrOnlyRefreshesTheViews)
{
    CorvantixTest::FakeCommandHost facts;
    CommandsCls commands (facts, facts);
    commands.SetLoadEndHost (&host);
    facts.started = true;
    // No "close" among these steps: a refused redraw clears the toolpath but leaves the program
    // loaded.
    const Steps viewsOnly { "clear", "changed:1", "refresh" };

    // Nothing loaded, a locked interface, a worker running: the program stays, the views refresh.
    EXPECT_FALSE (commands.RedrawProgram());
    EXPECT_EQ (host.steps, viewsOnly);

    const std::string text = "G0 X1\nG1 X2 F100\n";
    // Loaded without a handler or a signal, so this load records no steps on the host; WaitForLoad
    // is what tells the test that it has ended.
    program.LoadMemory (nullptr, nullptr, nullptr, true, text.data(), (int) text.size(), L"p.nc", true);
    ASSERT_TRUE (program.WaitForLoad (deliveryLimitMs));
    facts.uiLocked = true;
    host.steps.clear();
    EXPECT_FALSE (commands.RedrawProgram());
    EXPECT_EQ (host.steps, viewsOnly);
    facts.uiLocked = false;

    // A redraw is no new program: the host program is not told.
    host.steps.clear();
    host.ends = 0;
    EXPECT_TRUE (commands.RedrawProgram());
    WaitForEnd();
    EXPECT_EQ (host.steps.front(), "clear");
    // rfind with position 0 looks only at the start of the text, so a result of 0 means that the
    // step begins with "open:".
    for (const auto& step : host.steps)
        EXPECT_NE (step.rfind ("open:", 0), 0u) << step;
    EXPECT_EQ (program.lines.GetLineCount(), 2) << "the program stays loaded";
    commands.SetLoadEndHost (nullptr);
}

// OpenFile chooses by the kind of file. The importer set here stands for the imports, so its list
// shows which files went that way and which were loaded or applied instead.
TEST_F (LoadEndSignals, OpeningByKindAppliesSettingsImportsOrLoadsAProgram)
{
    CorvantixTest::FakeCommandHost facts;
    CommandsCls commands (facts, facts);
    commands.SetLoadEndHost (&host);
    facts.started = true;
    CorvantixTest::TempFolder folder;
    // Writes a small file into the temporary folder and returns it, so that each call below opens
    // a file that exists.
    auto file = [&folder] (const char* name, const char* text) {
        const auto f = folder.Folder().getChildFile (name);
        EXPECT_TRUE (f.replaceWithText (text));
        return f;
    };

    // A drawing without an importer: the operator reads that the command is not there.
    EXPECT_FALSE (commands.OpenFile (file ("part.DXF", "0\nEOF\n"), {}));
    ASSERT_EQ (facts.statusTexts.size(), 1u);
    EXPECT_TRUE (facts.statusTexts[0].contains ("File/Import DXF")) << facts.statusTexts[0];

    std::vector<std::pair<int, juce::String>> imported;
    // Records the kind, the name and the note it is given; its true is the answer that OpenFile is
    // expected to pass on.
    commands.SetFileImporter ([&imported] (int kind, const juce::File& f, const juce::String& note) {
        imported.emplace_back (kind, f.getFileName() + "|" + note);
        return true;
    });
    EXPECT_TRUE (commands.OpenFile (file ("cut.py", "print(1)\n"), "argument"));
    EXPECT_TRUE (commands.OpenFile (file ("board.gbl", "G04*\n"), {}));
    ASSERT_EQ (imported.size(), 2u);
    EXPECT_EQ (imported[0], (std::pair<int, juce::String> (FileKinds::kindPython, "cut.py|argument")));
    EXPECT_EQ (imported[1].first, FileKinds::kindGerber);

    // A zip archive is opened as a G-code program.
    host.steps.clear();
    host.ends = 0;
    // The content is plain text, so this checks only where the name leads: to the program loader,
    // with two lines counted, and not to the importer.
    EXPECT_TRUE (commands.OpenFile (file ("job.zip", "G0 X1\nG0 X2\n"), {}));
    WaitForEnd();
    EXPECT_EQ (host.steps.back(), "open:2");
    EXPECT_TRUE (imported.size() == 2u);

    // A settings file is applied and marked as not to be saved over the profile's.
    facts.settings.readOnly = 0;
    EXPECT_TRUE (commands.OpenFile (file ("Other.settings", "<?xml version=\"1.0\"?>\n<Settings/>\n"), {}));
    EXPECT_EQ (facts.settings.readOnly, 1);

    // Only a file that exists is opened through OpenFileIfExists, and never while busy.
    EXPECT_FALSE (commands.OpenFileIfExists (folder.Folder().getChildFile ("gone.nc")));
    host.controllerRunning = true;
    EXPECT_FALSE (commands.OpenFileIfExists (file ("idle.nc", "G0 X1\n")));
    host.controllerRunning = false;
    commands.SetLoadEndHost (nullptr);
}

// A request from another thread has to survive a caller that stops waiting for it, and must still
// run only once.
TEST (QuitRequestTest, RunsOnTheMessageThreadAndOutlivesTheCallersWait)
{
    juce::MessageManager::getInstance();
    std::atomic<int> quits { 0 };
    std::atomic<bool> onMessageThread { false };
    // Notes the thread it runs on and how often it ran. It refers to locals of the test, which
    // stay alive until the posted call has been delivered.
    auto quit = [&] {
        onMessageThread = juce::MessageManager::getInstance()->isThisTheMessageThread();
        ++quits;
    };

    // On the message thread: at once.
    EXPECT_TRUE (QuitRequest::Post (quit));
    EXPECT_EQ (quits.load(), 1);
    EXPECT_TRUE (onMessageThread.load());

    // From a worker while nobody runs the loop: the caller gives up after its
    // wait, and the request still runs, once, when the loop gets to it.
    quits = 0;
    onMessageThread = false;
    // Starts as true, so a false can only be Post's answer.
    std::atomic<bool> answered { true };
    // Nobody runs the loop while this thread waits its 20 ms, so the request cannot have run by
    // the time of the join.
    std::thread caller ([&] { answered = QuitRequest::Post (quit, 20); });
    caller.join();
    EXPECT_FALSE (answered.load());
    EXPECT_EQ (quits.load(), 0);
    for (int waited = 0; quits.load() == 0 && waited < deliveryLimitMs; waited += loopSliceMs)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (loopSliceMs);
    // Gives a wrongly repeated request time to show up before the count is compared.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_EQ (quits.load(), 1);
    EXPECT_TRUE (onMessageThread.load());
}

TEST (ProfileExportTaskTest, RunsTheRoutineOnceOnItsOwnThreadAndKeepsItsException)
{
    const juce::File target = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("export.zip");
    const std::thread::id caller = std::this_thread::get_id();

    std::atomic<int> runs { 0 };
    std::atomic<bool> elsewhere { false };
    // An ordinary string is enough although the worker writes it: the test reads it only after the
    // future is ready, and that orders the two accesses.
    juce::String seen;
    ProfileExportTask task;
    auto done = task.Start ([&] (const juce::File& f) {
        seen = f.getFullPathName();
        elsewhere = std::this_thread::get_id() != caller;
        ++runs;
    }, target);
    ASSERT_EQ (done.wait_for (std::chrono::milliseconds (deliveryLimitMs)), std::future_status::ready);
    // get would rethrow an exception from the routine, so this line also checks that it ended
    // normally.
    done.get();
    EXPECT_EQ (runs.load(), 1);
    EXPECT_TRUE (elsewhere.load());
    EXPECT_EQ (seen, target.getFullPathName());

    // The same task starts again once its first run has ended. The exception must not escape on
    // the worker, where it would end the process, but wait in the future for the caller.
    auto failed = task.Start ([] (const juce::File&) { throw std::runtime_error ("disk full"); }, target);
    ASSERT_EQ (failed.wait_for (std::chrono::milliseconds (deliveryLimitMs)), std::future_status::ready);
    EXPECT_THROW (failed.get(), std::runtime_error);
}

namespace
{
/** A host whose profile export holds until the test lets it go. */
class BlockingExportHost final : public CorvantixTest::FakeCommandHost
{
public:
    void ExportProfile (const juce::File&) override
    {
        ++exports;
        // The limit lets the worker end by itself if the test fails before it signals.
        release.wait (10000);
    }
    std::atomic<int> exports { 0 };
    // A signal given before the worker reaches its wait is kept, so the order of the two does not
    // matter.
    juce::WaitableEvent release;
};
} // namespace

TEST (ProfileExportTaskTest, OneExportAtATimeAndShutdownWaitsForIt)
{
    BlockingExportHost host;
    CommandsCls commands (host, host);
    const juce::File target = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("export.zip");

    auto first = commands.file_ProfileExport (target);
    ASSERT_TRUE (first.valid());
    // The first export cannot finish before the signal below, so this call is sure to overlap it.
    // An invalid future is how the refusal is reported.
    auto second = commands.file_ProfileExport (target);
    EXPECT_FALSE (second.valid()) << "a second export is refused while one runs";
    EXPECT_TRUE (host.GetLog().joinIntoString ("\n").contains ("an export is still running"));

    // The release must come before Shutdown, which waits for the export; the other way round it
    // would sit until the worker's own limit of 10 seconds.
    host.release.signal();
    commands.Shutdown();   // returns once the export has ended
    // A wait of zero only asks whether the result is there, which proves that Shutdown itself did
    // the waiting.
    EXPECT_EQ (first.wait_for (std::chrono::seconds (0)), std::future_status::ready);
    // Still 1, so the refused call never reached the host.
    EXPECT_EQ (host.exports.load(), 1);
}
