/*
 * Checks the log queue, the error reports, the UI lock and the message boxes of the global object,
 * mostly on local instances so that the tests share little state. The log is read back line by
 * line, while output to the host is caught by two callbacks that write into one file-level record,
 * and view updates and lock overlays by a fake form. The last line of the log stays open: an
 * append extends it, and ending it starts a new empty one. Many expected lists therefore finish
 * with an empty line, and counts are one above the number of ended lines.
 */
#include "globals/MyGlobalsCls.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace
{
// Returns an empty string when the line does not exist, after reporting the failure. EXPECT is
// used because the ASSERT macros need a function that returns void.
juce::String lineOf (const MyGlobalsCls& g, int n)
{
    juce::String s;
    EXPECT_TRUE (g.GetLogLine (n, s));
    return s;
}

juce::StringArray linesOf (const MyGlobalsCls& g)
{
    juce::StringArray lines;
    for (int i = 0; i < g.GetLogLineCount(); ++i)
        lines.add (lineOf (g, i));
    return lines;
}

/** What the host's output callbacks received, in call order; "8:" or "W:" tells which callback.
    The callbacks are plain function pointers, so the record has to be reachable without a capture. */
std::vector<std::string> hostCalls;

// Receives the text as UTF-8 and copies it into the record before freeing it.
void onOutput (char* text)
{
    hostCalls.push_back ("8:" + std::string (text));
    std::free (text);  // the host owns the copy
}

void onOutputW (wchar_t* text)
{
    hostCalls.push_back ("W:" + juce::String (text).toStdString());
    // Each callback gets a copy of its own, so this one is freed separately from the 8-bit text.
    std::free (text);
}

// Connects both callbacks for the life of a test. The record is file-level and outlives a test, so
// it is emptied first. Declare this after the object it refers to, so that the callbacks are taken
// out while that object still exists.
struct HostCallbacks
{
    explicit HostCallbacks (MyGlobalsCls& g) : globals (g)
    {
        hostCalls.clear();
        g.outputCB = onOutput;
        g.outputWCB = onOutputW;
    }
    ~HostCallbacks()
    {
        globals.outputCB = nullptr;
        globals.outputWCB = nullptr;
    }
    MyGlobalsCls& globals;
};

struct FakeHost : MyGlobalsCls::UIHost
{
    int logUpdates = 0;
    std::vector<bool> overlays;
    bool busy = false;

    void LogUpdated() override { ++logUpdates; }
    void SetLockOverlay (bool locked) override { overlays.push_back (locked); }
    bool IsModalBusy() override { return busy; }
    // The event has to be signalled even though no text is shown, or a caller waiting on it would
    // hang; it may also be null.
    void SetStatusText (const juce::String&, juce::WaitableEvent* done) override { if (done) done->signal(); }
    void SetProgressText (const juce::String&) override {}
    void SetProgress (double) override {}
    double* GetProgressValue() override { return nullptr; }
    void RefreshMainWindow() override {}
};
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
    // The index equal to the count is one past the end: the call returns false and leaves the
    // string alone.
    EXPECT_FALSE (g.GetLogLine (g.GetLogLineCount(), untouched));
    EXPECT_EQ (untouched, "x");
}

TEST (MyGlobalsLog, NewLineOnlyForcedAfterAnEndedLine)
{
    MyGlobalsCls g;
    g.LogNewLine (false);
    EXPECT_EQ (g.GetLogLineCount(), 0);
    g.LogAppend ("x", true);
    // The append left "x" and an open empty line, so there are already two lines and an unforced
    // new line adds none. Only the forced one below makes it three.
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

TEST (MyGlobalsLog, HostCallbacksReceiveEveryPieceInOrder)
{
    MyGlobalsCls g;
    HostCallbacks host (g);

    g.LogNewLine (false);                                               // empty queue: no line, still an LF
    g.LogAppend (juce::String::fromUTF8 ("Fr\xc3\xa4se"), false);
    g.LogAppend (" 2", true);
    g.LogNewLine (true);
    g.LogAddLine ("own", false);                                        // 8-bit callback only
    g.LogAppendString ("\xe2\x82\xac", true);

    const std::vector<std::string> expected = {
        "8:\n", "W:\n",
        "8:Fr\xc3\xa4se", "W:Fr\xc3\xa4se",
        "8: 2\n", "W: 2\n",
        "8:\n", "W:\n",
        "8:own\n",
        "8:\xe2\x82\xac\n", "W:\xe2\x82\xac\n",
    };
    EXPECT_EQ (hostCalls, expected);

    // The queue differs from what the host saw. The first LF made no line, and "own" went out with
    // an LF although its line stayed open, so the euro sign joined it.
    juce::StringArray lines;
    lines.add (juce::String::fromUTF8 ("Fr\xc3\xa4se 2"));
    lines.add ({});
    lines.add (juce::String::fromUTF8 ("own\xe2\x82\xac"));
    lines.add ({});
    EXPECT_EQ (linesOf (g), lines);
}

TEST (MyGlobalsLog, ViewIsToldOnlyOnceTheSystemIsInitialised)
{
    MyGlobalsCls g;
    FakeHost host;
    g.SetUIHost (&host);

    g.LogAppend ("early", true);
    EXPECT_EQ (host.logUpdates, 0);

    // Set by hand in place of a full start-up; the form is told of log changes only while this is
    // true.
    g.initialised = true;
    g.LogAppend ("late", true);
    g.LogNewLine (true);  // no view update of its own
    g.LogClear();
    // One update comes from "late" and one from LogClear.
    EXPECT_EQ (host.logUpdates, 2);
    EXPECT_EQ (g.GetLogLineCount(), 0);
}

TEST (MyGlobalsLog, FormattedAppendsAreCut)
{
    MyGlobalsCls g;
    // The text would be 300 + 2 = 302 characters long; it is cut to 255, which loses the "|5".
    g.LogPrintf ("%s|%d", std::string (300, 'x').c_str(), 5);
    EXPECT_EQ (g.GetLastLogLineLength(), 255);
    g.LogClear();

    g.LogPrintfW (L"%ls=%d", L"axis", 3);
    // The 3 is a character count, so "abc" is added to the line that the formatted append left
    // open.
    g.LogAppendWide (L"abcdef", 3);
    EXPECT_EQ (lineOf (g, 0), "axis=3abc");
}

TEST (MyGlobalsLog, ConcurrentWritersKeepTheirLinesWhole)
{
    MyGlobalsCls g;
    std::vector<std::thread> writers;
    for (int t = 0; t < 4; ++t)
        writers.emplace_back ([&g, t]
        {
            for (int i = 0; i < 500; ++i)
                g.LogAppend ("thread " + juce::String (t) + " line " + juce::String (i), true);
        });
    for (auto& w : writers)
        w.join();

    // 2000 ended lines and the open one. The order between threads is free; only torn or mixed
    // lines would fail the pattern below.
    ASSERT_EQ (g.GetLogLineCount(), 4 * 500 + 1);
    for (int i = 0; i < 4 * 500; ++i)
        EXPECT_TRUE (lineOf (g, i).matchesWildcard ("thread ? line *", false)) << lineOf (g, i);
}

TEST (MyGlobalsErrors, GCodeErrorReport)
{
    MyGlobalsCls g;
    g.LogAppend ("before", false);
    // The line number is passed counting from 0 and shown counting from 1, so 4 becomes "Line:5".
    // The open line "before" is ended first, so the report starts on a line of its own.
    g.LogGCodeError ("Unknown G code", "G12.7 X1", 4, {});

    EXPECT_EQ (linesOf (g), juce::StringArray ({ "before", "|!|b|iGCode Error:", "|!  Line:5 G12.7 X1",
                                                 "|!|i  Unknown G code", "", "" }));

    MyGlobalsCls withFile;
    // Without a message its line is left out, and a given file gets a line instead.
    withFile.LogGCodeError ({}, "M98 P1", 0, "/sub/a.sub");
    EXPECT_EQ (linesOf (withFile), juce::StringArray ({ "|!|b|iGCode Error:", "|!  Line:1 M98 P1",
                                                        "|!  /sub/a.sub", "", "" }));

    MyGlobalsCls nothing;
    // With neither a message nor a code line nothing is logged, even though a line number and a
    // file are given.
    nothing.LogGCodeError ({}, {}, 3, "/sub/a.sub");
    EXPECT_EQ (nothing.GetLogLineCount(), 0);
}

TEST (MyGlobalsErrors, ExpressionErrorReport)
{
    MyGlobalsCls g;
    g.OnError ("1+; c=1", "Expected expression after \"+\"");
    EXPECT_EQ (linesOf (g), juce::StringArray ({ "|!|b|iExpression Error:", "|!  1+; c=1",
                                                 "|!|i  Expected expression after \"+\"", "" }));
}

TEST (MyGlobalsUILock, LockUnlockAndReadiness)
{
    MyGlobalsCls g;
    EXPECT_FALSE (g.IsUIReady());  // no main form yet
    EXPECT_TRUE (g.SetLock (false));
    EXPECT_TRUE (g.SetLock (true));
    // A second lock is refused with false, which lets a caller see that the UI was already taken;
    // unlocking returns true either way.
    EXPECT_FALSE (g.SetLock (true));
    EXPECT_TRUE (g.IsLocked());
    EXPECT_TRUE (g.SetLock (false));

    FakeHost host;
    g.SetUIHost (&host);
    EXPECT_TRUE (g.IsUIReady());

    EXPECT_TRUE (g.SetLock (true));
    EXPECT_FALSE (g.IsUIReady());
    EXPECT_TRUE (g.SetLock (false));
    EXPECT_TRUE (g.SetLock (false));  // unlocking an unlocked UI leaves the form alone
    // Just the lock and the first unlock made after the form was set; earlier changes had no form
    // to reach.
    EXPECT_EQ (host.overlays, std::vector<bool> ({ true, false }));

    host.busy = true;
    EXPECT_FALSE (g.IsUIReady());
    host.busy = false;

    // This counter is shared by the whole process, so the increment is taken back below.
    ++openMessageBoxes;
    EXPECT_FALSE (g.IsUIReady());
    --openMessageBoxes;
    EXPECT_TRUE (g.IsUIReady());
}

TEST (MyGlobalsMessages, WithoutAMessageLoopNothingWaitsForever)
{
    // Tests run without a message loop: a box can never be shown or closed, so
    // callers must come back at once and the open count must not stick.
    MyGlobalsCls g;
    juce::WaitableEvent done;
    // The calls come from a second thread, as a worker would make them. The join returns only if
    // both come back.
    std::thread worker ([&] { g.ShowMessageAsync (2, "Title", "Text", &done); g.ShowMessage (3, "T", "x"); });
    worker.join();
    // A wait of 0 merely polls, so the event must already have been signalled.
    EXPECT_TRUE (done.wait (0));
    g.PostMessageBox (2, "Title", "Text");
    EXPECT_EQ (g.GetOpenMessageBoxCount(), 0);

    juce::WaitableEvent status;
    g.SetStatusText ("no form", &status);
    EXPECT_TRUE (status.wait (0));
}

TEST (MyGlobalsLog, LowerPartsLogThroughTheGlobalObject)
{
    // The global object installs itself as the application services; one a
    // test builds beside it does not take over, nor remove it when it goes.
    EXPECT_EQ (&Corvantix::GetAppServices(), static_cast<Corvantix::AppServices*> (&MyGlobals));
    {
        MyGlobalsCls other;
        EXPECT_EQ (&Corvantix::GetAppServices(), static_cast<Corvantix::AppServices*> (&MyGlobals));
    }
    EXPECT_EQ (&Corvantix::GetAppServices(), static_cast<Corvantix::AppServices*> (&MyGlobals));

    MyGlobals.LogClear();
    Corvantix::GetAppServices().LogAppend ("from below", true);
    Corvantix::GetAppServices().LogAddLine ("|!|bWAITING FOR BUFFER", true);
    const auto lines = linesOf (MyGlobals);
    EXPECT_TRUE (lines.contains ("from below")) << lines.joinIntoString ("|");
    EXPECT_TRUE (lines.contains ("|!|bWAITING FOR BUFFER")) << lines.joinIntoString ("|");
    MyGlobals.LogClear();

    // No profile resolved: no profile folder for the lower parts either.
    const auto savedFolder = MyGlobals.profilesFolder;
    // Emptied only for this check and restored afterwards, since other tests use the same global
    // object.
    MyGlobals.profilesFolder = {};
    EXPECT_EQ (Corvantix::GetAppServices().GetProfileFolder(), juce::File());
    MyGlobals.profilesFolder = savedFolder;
}
