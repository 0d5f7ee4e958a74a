/*
 * Tests the state manager from two sides: the lists of expressions it runs on events, and the
 * periodic tick that turns machine state into actions. The list tests load text or files, run a
 * list against a real evaluator, and then look at the result, the reported errors and the lines
 * left in the list. The tick tests replace the machine with FakeHost: a test sets its fields,
 * calls tick() and compares the recorded actions, order included. Since the tick reacts to
 * changes, what one call saw decides what the next one does.
 */
#include "expression/Evaluator.h"
#include "globals/StateManagerCls.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace
{
/** Counts the evaluation errors the lists report. */
struct ErrorCounter : Corvantix::ExpressionUtils::Callback
{
    // Atomic because OnError runs on whichever thread evaluates, and one test runs the same list
    // on four threads.
    std::atomic<int> errors { 0 };
    void OnResult (const std::string&, const std::string&, double) override {}
    void OnError (const std::string&, const std::string&) override { ++errors; }
};

// The manager is given the evaluator's address and the evaluator the counter's. Keep manager
// declared last of the three, so that it is destroyed first.
struct EventExpressionLists : ::testing::Test
{
    Corvantix::ExpressionUtils::Evaluator evaluator;
    ErrorCounter counter;
    StateManagerCls manager;
    juce::TemporaryFile tempFolder { "expr-lists" };
    juce::File folder = tempFolder.getFile();

    EventExpressionLists()
    {
        evaluator.SetCallback (&counter);
        manager.SetEvaluator (&evaluator);
        folder.createDirectory();
    }
    ~EventExpressionLists() override { folder.deleteRecursively(); }

    ExprEventListCls& lists() { return manager.GetEventLists(); }

    std::vector<std::string> list (ExprEventListCls::Event e)
    {
        const auto l = lists().GetList (e);
        std::vector<std::string> out;
        for (int i = 0; i < l.GetCount(); ++i)
            out.push_back (l.GetAt (i));
        return out;
    }

    double symbol (const char* name)
    {
        // Starts at -1 so that a lookup which leaves v untouched cannot pass for a counter value
        // of 0 or more.
        double v = -1.0;
        evaluator.GetSymbolValue (name, v);
        return v;
    }
};

using Strings = std::vector<std::string>;
}

TEST_F (EventExpressionLists, FileFormatSectionsAndSkippedLines)
{
    // Lines before the first header go to the loop list, trimmed. A header must match as a whole
    // word: "#OnInit extra words" opens onInit, but "#OnInitX" does not, so e = 5 still lands in
    // onInit. Comment and blank lines are dropped, and \r\n ends a line just as \n does.
    lists().LoadText ("  a = 1  \n"
                      "#OnInit extra words\n"
                      "b = 2\r\n"
                      "; comment\n"
                      "\n"
                      "#NotAHeader\n"
                      "c = 3\n"
                      "#oninit\n"
                      "d = 4\n"
                      "#OnInitX\n"
                      "e = 5\n"
                      "#OnCmd\n"
                      "f = 6\n");
    EXPECT_EQ (list (ExprEventListCls::loop), (Strings { "a = 1" }));
    // Lower-case headers and unknown '#' lines change nothing.
    EXPECT_EQ (list (ExprEventListCls::onInit), (Strings { "b = 2", "c = 3", "d = 4", "e = 5" }));
    EXPECT_EQ (list (ExprEventListCls::onCmd), (Strings { "f = 6" }));
    EXPECT_TRUE (list (ExprEventListCls::onShutdown).empty());

    // Each file starts in "#Loop"; lists gather over files.
    lists().LoadText ("g = 7\n#OnCmd\nh = 8\n");
    EXPECT_EQ (list (ExprEventListCls::loop), (Strings { "a = 1", "g = 7" }));
    EXPECT_EQ (list (ExprEventListCls::onCmd), (Strings { "f = 6", "h = 8" }));
}

TEST_F (EventExpressionLists, FailingExpressionIsReportedOnceAndDropped)
{
    lists().LoadText ("n = 1\nnosuchfunction(1)\n2 + 3\n");
    // A run returns the value of its last expression, here 2 + 3. The failing line in the middle
    // neither stops the run nor changes that result.
    EXPECT_DOUBLE_EQ (lists().RunLoop(), 5.0);
    EXPECT_EQ (counter.errors.load(), 1);
    EXPECT_EQ (list (ExprEventListCls::loop), (Strings { "n = 1", "2 + 3" }));

    // The failing line left the list during the first run, so the second has nothing to report and
    // the count stays at 1.
    EXPECT_DOUBLE_EQ (lists().RunLoop(), 5.0);
    EXPECT_EQ (counter.errors.load(), 1);

    // A failing last expression gives 0; an empty list gives 0.
    lists().LoadText ("#OnEnd\n7\nnosuchfunction(2)\n");
    // The 7 computed before the failure is not carried over as the result.
    EXPECT_DOUBLE_EQ (lists().RunOnEnd(), 0.0);
    EXPECT_DOUBLE_EQ (lists().RunOnJog(), 0.0);
    EXPECT_EQ (counter.errors.load(), 2);
}

TEST_F (EventExpressionLists, ThreadsFailingTogetherNeitherBlocksNorRemovesTwice)
{
    // Several threads can fail on the same line before one of them has removed it. Removing by an
    // outdated position would then take a neighbour, so the good lines "1" and "2" stand directly
    // after the failing ones and must both survive.
    lists().LoadText ("#OnStop\nnosuchfunction(1)\n1\nnosuchfunction(2)\n2\n");
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back ([this] {
            for (int i = 0; i < 20; ++i)
                lists().RunOnStop();
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ (list (ExprEventListCls::onStop), (Strings { "1", "2" }));
}

namespace
{
/** Counts the errors, and holds each failing evaluation until the other
    thread's has failed too, so that both runs are inside their lists at the
    same moment (a bounded wait: a failure, not a hang). */
struct MeetingOnError : Corvantix::ExpressionUtils::Callback
{
    std::mutex lock;
    std::condition_variable met;
    int errors = 0;

    void OnResult (const std::string&, const std::string&, double) override {}
    void OnError (const std::string&, const std::string&) override
    {
        std::unique_lock<std::mutex> g (lock);
        ++errors;
        met.notify_all();
        // Waiting releases the mutex, which lets the other thread enter OnError and raise errors
        // to 2. From then on the condition holds and later errors pass without waiting.
        met.wait_for (g, std::chrono::seconds (5), [this] { return errors >= 2; });
    }
};
}

TEST_F (EventExpressionLists, FailuresInTwoListsAtTheSameMomentAreBothDropped)
{
    MeetingOnError meeting;
    // Takes the place of the fixture's counter, so counter.errors stays at 0 in this test.
    evaluator.SetCallback (&meeting);
    lists().LoadText ("nosuchfunction(1)\n1\n#OnJog\nnosuchfunction(2)\n2\n");
    std::thread loopRun ([this] { lists().RunLoop(); });
    std::thread jogRun ([this] { lists().RunOnJog(); });
    loopRun.join();
    jogRun.join();
    EXPECT_EQ (list (ExprEventListCls::loop), (Strings { "1" }));
    EXPECT_EQ (list (ExprEventListCls::onJog), (Strings { "2" }));

    // Reported once: the next runs find nothing to report.
    EXPECT_DOUBLE_EQ (lists().RunLoop(), 1.0);
    EXPECT_DOUBLE_EQ (lists().RunOnJog(), 2.0);
    const std::lock_guard<std::mutex> g (meeting.lock);
    EXPECT_EQ (meeting.errors, 2);
}

TEST_F (EventExpressionLists, NumberedFilesWithGapsAndUnderscoreNames)
{
    auto write = [this] (const char* name, const char* text) { folder.getChildFile (name).replaceWithText (text); };
    write ("Expr.txt", "base = 1\n");
    write ("Expr1_first.txt", "one = 1\n");
    write ("Expr5.txt", "five = 5\n");
    write ("Expr29.txt", "twentynine = 29\n");
    write ("Expr31.txt", "thirtyone = 31\n");
    write (".Expr2_hidden.txt", "hidden = 2\n");
    write ("Expr3_wrong.text", "wrong = 3\n");

    // Must be gone afterwards: LoadExpressions replaces the lists, whereas LoadText adds to them.
    lists().LoadText ("stale = 1\n");
    manager.LoadExpressions (folder);
    // The gap between 1 and 5 does not end the search, and 29 is still read while 31 is not. The
    // order follows the number rather than the name: sorted as text, Expr29.txt would come before
    // Expr5.txt. The dot file and the .text file are ignored.
    EXPECT_EQ (list (ExprEventListCls::loop), (Strings { "base = 1", "one = 1", "five = 5", "twentynine = 29" }));
}

TEST_F (EventExpressionLists, StartAndStopRunTheirListsOnlyOnStateChanges)
{
    evaluator.SetSymbolValue ("inits", false, 0.0);
    evaluator.SetSymbolValue ("stops", false, 0.0);
    lists().LoadText ("#OnInit\ninits = inits + 1\n#OnShutdown\nstops = stops + 1\n");

    // Stopping a manager that was never started must not run the shutdown list.
    manager.Stop();
    EXPECT_EQ (symbol ("stops"), 0.0);
    manager.Start (100);
    // A second Start while running only changes the period to 50; inits stays at 1.
    manager.Start (50);
    EXPECT_EQ (symbol ("inits"), 1.0);
    EXPECT_EQ (manager.GetPeriodMs(), 50);
    EXPECT_TRUE (manager.IsRunning());
    manager.Stop();
    manager.Stop();
    EXPECT_EQ (symbol ("stops"), 1.0);
    EXPECT_FALSE (manager.IsRunning());
    // After a real stop, Start counts as a new start and runs the init list again.
    manager.Start (100);
    EXPECT_EQ (symbol ("inits"), 2.0);
    manager.Stop();
}

//==============================================================================
namespace
{
/** A scripted machine and interface: the tick's inputs and what it did. */
struct FakeHost : StateManagerCls::Host
{
    bool controllerInit = true;
    uint32_t input = 0;
    uint32_t ext[2] {};
    bool jogActive = false;
    bool uiReady = true;
    bool dialogShown = false;
    // Commands missing from this map count as enabled, so a test lists only those it wants to
    // switch off.
    std::map<int32_t, bool> enabled;
    // With -1 a tick neither shows nor releases a record, so tests that leave it alone see just
    // their own actions.
    int32_t executing = -1;
    StateManagerCls::EventCounts counts;
    bool counterLogged[4] {};

    std::vector<std::string> actions;
    // Counted apart from actions, so that a rescan cannot disturb an expected action list.
    int midiScans = 0;

    int32_t GetExecutingSlot() override { return executing; }
    void ReleaseRecordsBefore (int32_t slot) override { actions.push_back ("release " + std::to_string (slot)); }
    void ShowExecutedRecord (int32_t slot) override { actions.push_back ("show " + std::to_string (slot)); }
    bool IsControllerInit() override { return controllerInit; }
    uint32_t GetInputWord() override { return input; }
    uint32_t GetExtInWord (int w) override { return ext[w]; }
    bool IsJogActive() override { return jogActive; }
    bool IsUIReady() override { return uiReady; }
    bool IsDialogShown() override { return dialogShown; }
    void PressDialogButtons (bool ok, bool cancel) override
    {
        actions.push_back (std::string ("dialog ") + (ok ? "ok" : "") + (cancel ? "cancel" : ""));
    }
    bool IsCommandEnabled (int32_t id) override
    {
        const auto it = enabled.find (id);
        return it == enabled.end() || it->second;
    }
    // The words "exec" and "run" keep the two ways of starting a command apart in the expected
    // lists.
    void ExecuteCommandAndWait (int32_t id) override { actions.push_back ("exec " + std::to_string (id)); }
    void RunCommand (int32_t id) override { actions.push_back ("run " + std::to_string (id)); }
    void RescanMidi() override { ++midiScans; }
    StateManagerCls::EventCounts GetEventCounts() override { return counts; }
    bool IsCounterLogged (int which) override { return counterLogged[which]; }
    void LogLine (const juce::String& text) override { actions.push_back (text.toStdString()); }

    std::vector<std::string> take()
    {
        auto a = std::move (actions);
        // A moved-from vector has an unspecified content, so it is cleared to start the next tick
        // empty.
        actions.clear();
        return a;
    }
};

// host is declared before manager, which holds its address, and is therefore destroyed after it.
struct RefreshTimerTick : ::testing::Test
{
    FakeHost host;
    StateManagerCls manager;
    RefreshTimerTick() { manager.SetHost (&host); }
    std::vector<std::string> tick()
    {
        manager.Tick();
        return host.take();
    }
};
}

TEST_F (RefreshTimerTick, InputsChangingTogetherAllAct)
{
    manager.BindInput (1u << 0, 100);
    manager.BindInput (1u << 1, 101);
    manager.BindExtIn1 (1u << 4, 200);
    manager.BindExtIn2 (1u << 0, 300);

    host.input = 0b11;
    host.ext[0] = 1u << 4;
    host.ext[1] = 1;
    // Within a word the lowest bit acts first, and the input word comes before the two external
    // ones. Its commands are executed and waited for, while the external ones go through
    // RunCommand.
    EXPECT_EQ (tick(), (Strings { "exec 100", "exec 101", "run 200", "run 300" }));
    // Still active: nothing new.
    EXPECT_TRUE (tick().empty());
    // One released and pressed again acts alone.
    host.input = 0b10;
    EXPECT_TRUE (tick().empty());
    // Going from 0b10 to 0b11 makes only bit 0 new, so command 101 on the held bit 1 stays quiet.
    host.input = 0b11;
    EXPECT_EQ (tick(), (Strings { "exec 100" }));
    // The lookups take a mask, not a bit number: 2 is 1u << 1 and 16 is 1u << 4. A mask without a
    // binding gives 0.
    EXPECT_EQ (manager.FindInputBinding (2), 101);
    EXPECT_EQ (manager.FindExtIn1Binding (16), 200);
    EXPECT_EQ (manager.FindExtIn2Binding (2), 0);
}

TEST_F (RefreshTimerTick, StopAndEmergencyStopAreNeverHeldBack)
{
    manager.BindInput (1u << 0, StateManagerCls::emergencyStopCommand);
    manager.BindInput (1u << 1, StateManagerCls::stopCommand);
    manager.BindInput (1u << 2, 42);
    manager.BindExtIn1 (1u << 0, StateManagerCls::emergencyStopCommand);

    struct Case
    {
        const char* what;
        bool uiReady, jog, dialog;
        Strings expected;
    };
    // Command 42 runs only in the first case; a busy interface, a running jog or an open dialog
    // holds it back. The fake dialog stays open after a press, so each stop from the input word
    // records its own cancel first, while the one from the external word records none.
    const Case cases[] = {
        { "ready", true, false, false, { "exec 349", "exec 351", "exec 42", "run 349" } },
        { "busy interface", false, false, false, { "exec 349", "exec 351", "run 349" } },
        { "jog running", true, true, false, { "exec 349", "exec 351", "run 349" } },
        { "dialog open", false, false, true,
          { "dialog cancel", "exec 349", "dialog cancel", "exec 351", "run 349" } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        host.uiReady = c.uiReady;
        host.jogActive = c.jog;
        host.dialogShown = c.dialog;
        host.input = 0b111;
        host.ext[0] = 1;
        EXPECT_EQ (tick(), c.expected);
        // A tick with every input released is needed between cases; otherwise the bits would still
        // count as held and the next case would record nothing.
        host.input = 0;
        host.ext[0] = 0;
        tick();
    }
}

TEST_F (RefreshTimerTick, OtherBindingsWaitForAReadyInterface)
{
    manager.BindInput (1u << 0, StateManagerCls::startCommand);
    manager.BindInput (1u << 1, 77);
    host.enabled[77] = false;

    // Does a whole press and release, but returns only the actions of the press, so each call
    // begins with the inputs low.
    auto press = [this] (uint32_t bits) {
        host.input = bits;
        auto a = tick();
        host.input = 0;
        tick();
        return a;
    };
    EXPECT_EQ (press (0b10), Strings {}) << "a disabled command does not run";
    host.enabled[77] = true;
    EXPECT_EQ (press (0b10), (Strings { "exec 77" })) << "the binding stays";

    host.uiReady = false;
    EXPECT_EQ (press (0b11), Strings {});
    host.dialogShown = true;
    // Bit 0 confirms the dialog instead of starting anything, and command 77 on bit 1 is still
    // held back because uiReady is false.
    EXPECT_EQ (press (0b11), (Strings { "dialog ok" })) << "Start confirms a waiting dialog";
}

TEST_F (RefreshTimerTick, InputsActiveAtConnectionCountAsNew)
{
    manager.BindInput (1u << 3, 55);
    host.input = 1u << 3;
    EXPECT_EQ (tick(), (Strings { "exec 55" }));
    // A tick without a controller does nothing and forgets the earlier input word, so the bit that
    // stayed high acts again once the controller is back.
    host.controllerInit = false;
    EXPECT_TRUE (tick().empty());
    host.controllerInit = true;
    EXPECT_EQ (tick(), (Strings { "exec 55" }));

    manager.ClearInputBindings();
    // The low tick makes the following press a fresh change; without it the empty result would
    // prove nothing about the cleared bindings.
    host.input = 0;
    tick();
    host.input = 1u << 3;
    EXPECT_TRUE (tick().empty());
}

TEST_F (RefreshTimerTick, ExecutedRecordIsShownThenOlderRecordsFreed)
{
    host.executing = 4;
    // No record was shown before slot 4, so it appears at once with nothing to release.
    EXPECT_EQ (tick(), (Strings { "show 4" }));
    EXPECT_TRUE (tick().empty());
    host.executing = 5;
    // Moving from 4 to 5 takes two ticks: the first releases what lies before the previously shown
    // slot 4, the second shows 5.
    EXPECT_EQ (tick(), (Strings { "release 4" }));
    EXPECT_EQ (tick(), (Strings { "show 5" }));
}

TEST_F (RefreshTimerTick, CountersAreLoggedOnlyWhileTheirSettingIsOn)
{
    host.counts.limit = 3;
    // Nothing is logged, but the tick still remembers the 3. That is why switching the setting on
    // below does not report this old change.
    EXPECT_TRUE (tick().empty()) << "a change while the setting is off";
    host.counterLogged[0] = true;
    EXPECT_TRUE (tick().empty()) << "turning it on logs nothing by itself";
    host.counts.limit = 4;
    host.counterLogged[3] = true;
    // Larger than a signed 32-bit integer can hold (2147483647), so the log line comes out right
    // only if the count is printed as unsigned.
    host.counts.errorEStop = 4000000000u;
    EXPECT_EQ (tick(), (Strings { "Limit Count: 4", "Error & EStop Count: 4000000000" }));
}

TEST_F (RefreshTimerTick, MidiRescanEveryEleventhTickAndItemsRefreshInOrder)
{
    struct Item : UIState
    {
        std::vector<int>& log;
        int id;
        Item (std::vector<int>& l, int i) : log (l), id (i) {}
        void RefreshUI() override { log.push_back (id); }
    };
    std::vector<int> refreshed;
    Item a (refreshed, 1), b (refreshed, 2), c (refreshed, 3);
    // b goes in before a, its second registration is ignored and c is taken out again, which
    // leaves b and a in that order.
    manager.Register (&b);
    manager.Register (&a);
    manager.Register (&b);
    manager.Register (&c);
    manager.Unregister (&c);
    EXPECT_EQ (manager.GetItemCount(), 2);

    // 22 ticks give two MIDI rescans, one per eleven ticks, and 22 x 2 = 44 refreshes.
    for (int i = 0; i < 22; ++i)
        manager.Tick();
    EXPECT_EQ (host.midiScans, 2);
    ASSERT_EQ (refreshed.size(), 44u);
    EXPECT_EQ (refreshed[0], 2);
    EXPECT_EQ (refreshed[1], 1);

    // The items are locals and die before the fixture's manager, so their addresses are dropped
    // here.
    manager.Clear();
    EXPECT_EQ (manager.GetItemCount(), 0);
}
