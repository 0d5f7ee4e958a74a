/*
 * Applies settings records through the command object against fake hosts that write each call down
 * as text, and compares that text with the expected order of steps. The base fake serves the
 * application itself: five tasks on threads of their own, and a list of steps shared under one
 * mutex. Fakes derived from it hold one task back, or add the frame around an application, which
 * is lock, refresh timer, file, save and failure report. Other tests check the parts on their own:
 * the comparison of two records, the derived fields, the throttled progress, the worker's end
 * report and the group of named tasks.
 */
#include "CommandsFixture.h"

#include "commands/NamedTaskGroup.h"
#include "commands/SettingsChange.h"
#include "core/WorkerReport.h"
#include "settings/SettingsStruct.h"
#include "support/RecordingAppServices.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <limits>
#include <set>
#include <thread>

namespace
{
using Strings = std::vector<std::string>;

// Zeroes every byte, padding included, so that two records made here differ only in what a case
// then sets.
std::unique_ptr<SettingsStruct> zeroRecord()
{
    auto s = std::make_unique<SettingsStruct>();
    std::memset (s.get(), 0, sizeof (SettingsStruct));
    return s;
}

/** Waits at most a few seconds for pred; true when it held. */
bool eventually (const std::function<bool()>& pred)
{
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds (5);
    // The condition is asked before the deadline, so one that already holds returns true without a
    // sleep. The steady clock keeps the limit at five seconds even when the system time is
    // changed.
    while (! pred())
    {
        if (std::chrono::steady_clock::now() > limit)
            return false;
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }
    return true;
}

/** Records the steps on the applying thread and where each task ran. The five
    tasks of the host meet before any returns, which only works when they run
    at the same time (a bounded wait: a failure, not a hang). */
struct RecordingApplyHost : SettingsApplyHost
{
    // Guards what the five task threads and the applying thread share: the steps, the thread ids,
    // the arrival count and its flag, and the poll count. mainSteps() reads the steps without it,
    // so call that only when no task is running.
    std::mutex lock;
    std::condition_variable met;
    Strings steps;
    std::set<std::thread::id> taskThreads;
    int arrived = 0;
    bool allMet = false;
    bool pythonAvailable = false;
    bool controllerInit = false;
    int bufferPolls = 0;
    ToolState tools;

    void step (const std::string& s)
    {
        const std::lock_guard<std::mutex> g (lock);
        steps.push_back (s);
    }
    // Notes the thread and the step, then waits for the other tasks. The wait gives the mutex up
    // while it sleeps, which lets the remaining tasks enter; the fifth arrival sets the flag
    // before waking them, so its own wait returns at once.
    void task (const char* name)
    {
        std::unique_lock<std::mutex> g (lock);
        taskThreads.insert (std::this_thread::get_id());
        steps.push_back (std::string ("task ") + name);
        if (++arrived == 5)
        {
            allMet = true;
            met.notify_all();
        }
        met.wait_for (g, std::chrono::seconds (5), [this] { return allMet; });
    }

    void StopHid (int ms) override { step ("StopHid " + std::to_string (ms)); }
    void StartHid (int priority) override { step ("StartHid " + std::to_string (priority)); }
    void StopViewTimer() override { step ("StopViewTimer"); }
    void StartViewTimer (int ms) override { step ("StartViewTimer " + std::to_string (ms)); }
    void ApplyView (const float*, const float*, bool rebuild) override { step (rebuild ? "ApplyView rebuild" : "ApplyView"); }
    void ApplyLookAndFeelColours() override { step ("Colours"); }
    // Only kind, model and serial go into the text. The last two arguments are ignored, so no
    // expectation covers them.
    void ConnectController (int32_t kind, int32_t model, int32_t serial, int32_t, int32_t) override
    {
        step ("Connect " + std::to_string (kind) + " " + std::to_string (model) + " " + std::to_string (serial));
    }
    bool IsPythonAvailable() override { return pythonAvailable; }
    void ReloadPython (const juce::String& lib) override { step ("ReloadPython " + lib.toStdString()); }
    void ApplyKinematics (int32_t id, bool changed) override
    {
        step ("Kinematics " + std::to_string (id) + (changed ? " new" : ""));
    }
    ToolState GetToolState() override { step ("GetToolState"); return tools; }
    void RestoreToolState (const ToolState& t) override { step ("RestoreToolState " + std::to_string ((int) t.currentTool)); }
    void LoadUserCommands (const StopFlag&) override { task ("UserCmd"); }
    void LoadUserGenerators (const StopFlag&) override { task ("UserGen"); }
    void LoadDevices (const StopFlag&) override { task ("Devices"); }
    void PrepareProgram (const StopFlag&) override { task ("Program"); }
    void LoadExpressions (const StopFlag&) override { task ("Expressions"); }
    void ApplyTitleAndPanels (const juce::String& title) override { step ("Title " + title.toStdString()); }
    bool IsControllerInit() override { return controllerInit; }
    // Says no twice and yes from the third poll on, so a caller that asked only once would be
    // noticed by the count. The polls are not recorded as steps, because their number may vary.
    bool IsControllerBufferEmpty() override
    {
        const std::lock_guard<std::mutex> g (lock);
        return ++bufferPolls >= 3;
    }

    /** The steps without the tasks, whose order among themselves is free. */
    Strings mainSteps()
    {
        Strings out;
        // Searching backwards from position 0 can match only at the very start, which makes this a
        // test for the prefix: "task Devices" is left out, "StopHid 1000" is kept.
        for (const auto& s : steps)
            if (s.rfind ("task ", 0) != 0)
                out.push_back (s);
        return out;
    }
};

// Fixture whose record is zeroed before Build(), so each test starts from known settings and sets
// only the fields it is about. The fake host is handed over after Build(), before a test applies
// anything.
struct SettingsApplication : CorvantixTest::CommandsTest
{
    RecordingApplyHost apply;
    SettingsApplication()
    {
        std::memset (&host.settings, 0, sizeof (SettingsStruct));
        Build();
        commands->SetSettingsHost (&apply);
    }
};
}

TEST (SettingsChangeFlags, WhatEachChangeRebuilds)
{
    struct Case
    {
        const char* what;
        std::function<void (SettingsStruct&)> change;
        bool view, kinematics;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Each case changes one thing in an otherwise equal pair of records. The array cases change a
    // late element, such as index 8 of the axis order, so a comparison that looked only at the
    // first elements would fail here.
    const Case cases[] = {
        { "nothing", [] (SettingsStruct&) {}, false, false },
        { "3D refresh and resolution only", [] (SettingsStruct& s) { s.ui3DRefresh = 99; s.ui3DResolution = 0.5; }, false, false },
        { "kinematics", [] (SettingsStruct& s) { s.motionKinematicsId = 3; }, false, true },
        { "last colour", [] (SettingsStruct& s) { s.ui3DColorWireSkin = 0xff00ff00; }, true, false },
        { "scale NaN on both sides", [nan] (SettingsStruct& s) { s.ui3DScaleX = nan; }, true, false },
        { "ninth axis order", [] (SettingsStruct& s) { s.uiPositionAxisOrder[8] = 4; }, true, false },
        { "third sensor value", [] (SettingsStruct& s) { s.tooloffSensorPos[2] = 1.0; }, true, false },
        { "motor limit", [] (SettingsStruct& s) { s.motorLimitPos[5] = 10.0; }, true, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto before = zeroRecord();
        auto after = zeroRecord();
        c.change (*after);
        // NaN is unequal to itself, so a comparison by value reports a change even though both
        // records hold the same NaN. The case fixes that outcome: the view counts as changed.
        if (std::string (c.what) == "scale NaN on both sides")
            before->ui3DScaleX = nan;
        const auto f = SettingsChange::Compare (before.get(), *after);
        EXPECT_EQ (f.viewChanged, c.view);
        EXPECT_EQ (f.kinematicsChanged, c.kinematics);
    }
    const auto f = SettingsChange::Compare (nullptr, *zeroRecord());
    EXPECT_TRUE (f.viewChanged && f.kinematicsChanged) << "no previous record rebuilds everything";
}

TEST (SettingsChangeFlags, DerivedFieldsAndTitle)
{
    struct Case
    {
        int rows;
        std::vector<int> order;
        int xyz, abc, uvw;
    };
    // Only the first rows entries of the order count, and axes 0 to 2, 3 to 5 and 6 to 8 form the
    // three groups. With 2 rows and the order 0, 7, 3, the entries 0 and 7 show XYZ and UVW, while
    // the 3 lies beyond the rows and leaves ABC hidden. Zero and negative rows show no group.
    const Case cases[] = {
        { 0, { 0, 3, 6 }, 0, 0, 0 },
        { 2, { 0, 7, 3 }, 1, 0, 1 },
        { 9, { 8, 8, 8, 8, 8, 8, 8, 8, 5 }, 0, 1, 1 },
        { -1, { 0 }, 0, 0, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.rows);
        auto s = zeroRecord();
        // Starting from 1 makes an expected 0 mean something: the flags must be cleared, not
        // merely left unset.
        s->positionShowsXYZ = s->positionShowsABC = s->positionShowsUVW = 1;
        s->uiPositionNoOfRows = c.rows;
        for (size_t i = 0; i < c.order.size(); ++i)
            s->uiPositionAxisOrder[i] = c.order[i];
        // Each axis gets limits of its own, so a mixed-up index would show: axis 3 has -3 and 3,
        // with the negative limit enabled. The 55.0 is an old motion limit that has to be
        // overwritten.
        for (int i = 0; i < 9; ++i)
        {
            s->motorLimitNeg[i] = -i;
            s->motorLimitPos[i] = i;
            s->motorLimitNegEn[i] = i % 2;
            s->motorLimitPosEn[i] = 1;
            s->motionLimitNeg[i] = 55.0;
        }
        SettingsChange::WriteDerivedFields (*s);
        EXPECT_EQ (s->positionShowsXYZ, c.xyz);
        EXPECT_EQ (s->positionShowsABC, c.abc);
        EXPECT_EQ (s->positionShowsUVW, c.uvw);
        for (int i = 0; i < 9; ++i)
        {
            // The motion limits and their enable flags must equal the motor limits axis by axis.
            // Small whole numbers are exact in floating point, so plain equality is enough.
            EXPECT_EQ (s->motionLimitNeg[i], -i);
            EXPECT_EQ (s->motionLimitPos[i], i);
            EXPECT_EQ (s->motionLimitNegEn[i], i % 2);
            EXPECT_EQ (s->motionLimitPosEn[i], 1);
        }
    }
    auto s = zeroRecord();
    // An empty description falls back to the program's name; a description that is set replaces it
    // entirely.
    EXPECT_EQ (SettingsChange::WindowTitle (*s), "Corvantix");
    std::wcscpy (s->description, L"Mill 2");
    EXPECT_EQ (SettingsChange::WindowTitle (*s), "Mill 2");
}

TEST_F (SettingsApplication, StepsInOrderWithTasksOnTheirOwnThreadsAtOnce)
{
    // Kind and model share one number: the kind sits above bit 16 and the model in the low bits.
    // Here 3 and 2 are packed, and the connect step below has to show them apart again as "3 2".
    host.settings.connectionPrimaryDevice = (3 << 16) | 2;
    host.settings.connectionPrimarySerial = 1234;
    host.settings.motionKinematicsId = 1;
    host.settings.ui3DRefresh = 40;
    // One row with axis order 0 shows an axis of the XYZ group, so the application must turn
    // positionShowsXYZ from 0 to 1. Together with the motor limit of the next line this shows that
    // the derived fields are written into the host's record.
    host.settings.uiPositionNoOfRows = 1;
    host.settings.motorLimitPos[0] = 300.0;
    apply.controllerInit = true;

    commands->SetMainSettings (nullptr);

    // Input from the HID stops first and starts last, and the view timer pauses inside that span,
    // so neither runs while the settings change. The tool state is fetched even without a previous
    // record, but no restoring step may follow.
    EXPECT_EQ (apply.mainSteps(), (Strings { "StopHid 1000", "StopViewTimer", "Colours", "Connect 3 2 1234",
                                             "ApplyView rebuild", "ReloadPython ", "GetToolState", "Kinematics 1 new",
                                             "Title Corvantix", "StartViewTimer 40", "StartHid 4" }))
        << "no previous record: a runtime not loaded is loaded, nothing is restored";
    EXPECT_TRUE (apply.allMet);
    EXPECT_EQ (apply.taskThreads.size(), 5u);
    // The applying thread must not be among the task threads: five distinct ids, none of them its
    // own.
    EXPECT_EQ (apply.taskThreads.count (std::this_thread::get_id()), 0u);
    EXPECT_GE (apply.bufferPolls, 3) << "the controller's buffer is awaited";
    EXPECT_EQ (host.settings.motionLimitPos[0], 300.0);
    EXPECT_EQ (host.settings.positionShowsXYZ, 1);
}

TEST_F (SettingsApplication, PreviousRecordDecidesRebuildsPythonAndToolState)
{
    // The copy equals the current record, so the comparison finds nothing changed. The library
    // name is then set alike on both sides, which together with an available runtime means that no
    // reload is due.
    auto previous = std::make_unique<SettingsStruct> (host.settings);
    std::wcscpy (previous->pythonLib, L"libpy.so");
    std::wcscpy (host.settings.pythonLib, L"libpy.so");
    apply.pythonAvailable = true;
    apply.tools.currentTool = 7;

    commands->SetMainSettings (previous.get());
    // Compared with the run without a previous record, the view is applied without a rebuild, the
    // kinematics are not new, Python is not reloaded, and the tool state is restored after the
    // title. The timer gets 0 because the zeroed record holds no refresh value.
    EXPECT_EQ (apply.mainSteps(), (Strings { "StopHid 1000", "StopViewTimer", "Colours", "Connect 0 0 0", "ApplyView",
                                             "GetToolState", "Kinematics 0", "Title Corvantix",
                                             "RestoreToolState 7", "StartViewTimer 0", "StartHid 4" }));

    apply.steps.clear();
    // The count and the flag have to be reset together before a second application. With the flag
    // still set, the tasks would go on without meeting, and with the old count the fifth arrival
    // would be missed.
    apply.arrived = 0;
    apply.allMet = false;
    std::wcscpy (host.settings.pythonLib, L"other.so");
    host.settings.motionKinematicsId = 2;
    commands->SetMainSettings (previous.get());
    // The test changes only the library name and the kinematics id, yet a rebuild of the view is
    // expected as well. Python is reloaded although a runtime is available, because the names
    // differ.
    const auto steps = apply.mainSteps();
    EXPECT_NE (std::find (steps.begin(), steps.end(), "ReloadPython other.so"), steps.end());
    EXPECT_NE (std::find (steps.begin(), steps.end(), "Kinematics 2 new"), steps.end());
    EXPECT_NE (std::find (steps.begin(), steps.end(), "ApplyView rebuild"), steps.end());
}

//==============================================================================
TEST (CommandWorkerProgress, ShownAtMostEvery200msExceptStartAndEnd)
{
    uint32_t now = 1000;
    std::vector<double> shown;
    // The handler reads its time through the second function, so the test moves the clock by
    // assigning now and needs no sleep.
    CommandThreadHandler handler ([&shown] (double v) { shown.push_back (v); }, [&now] { return now; });
    const auto id = std::this_thread::get_id();

    struct Report
    {
        uint32_t at;
        double value;
    };
    // By the 200 ms rule, 0.30 at 1001 comes 1 ms after the first showing and is dropped, and at
    // 1250 it comes 250 ms after and is shown; 1300 and 1400 are again too early. The values 0.0
    // and 100.0 pass at 1410 and 1411 whatever the interval. The last report comes 389 ms later
    // and is shown.
    const Report reports[] = {
        { 1000, 100.0 }, { 1001, 0.30 }, { 1250, 0.30 }, { 1300, 0.31 }, { 1400, 0.32 },
        { 1410, 0.0 },   { 1411, 100.0 }, { 1412, -5.0 }, { 1413, std::nan ("") }, { 1800, 0.5 },
    };
    for (const auto& r : reports)
    {
        now = r.at;
        // A report that is not shown still returns true: the result tells the worker to go on, not
        // whether the value was displayed.
        EXPECT_TRUE (handler.ThreadProgress (id, r.value));
    }
    EXPECT_EQ (shown, (std::vector<double> { 100.0, 0.30, 0.0, 100.0, 0.5 }));

    // Across the counter's wrap the interval still counts.
    shown.clear();
    // In unsigned 32-bit arithmetic 0x10 minus 0xffffff00 is 0x110, which is 272 ms and thus more
    // than 200. Comparing the two times directly would take the later one for the earlier and hold
    // the value back.
    now = 0xffffff00u;
    handler.ThreadProgress (id, 100.0);
    now = 0x10u;
    handler.ThreadProgress (id, 0.7);
    EXPECT_EQ (shown, (std::vector<double> { 100.0, 0.7 }));
}

TEST (CommandWorkerProgress, StopReachesEveryRegisteredWorkerUntilTheLastEnds)
{
    Corvantix::ThreadHandler handler;
    handler.RequestStop();
    EXPECT_FALSE (handler.IsStopRequested()) << "a request with no worker does nothing";

    const auto a = std::thread::id();
    std::thread other ([] {});
    // The id must be taken before join(), since a joined thread object returns the default id,
    // which is the one already used for a. The ids serve only as keys here; neither worker really
    // runs.
    const auto b = other.get_id();
    other.join();
    handler.AddThread (a);
    handler.AddThread (b);
    handler.RequestStop();
    EXPECT_FALSE (handler.ThreadProgress (a, 0.5));
    handler.RemoveThread (a);
    // The request outlives the end of the first worker, so the second still learns of it. Only the
    // removal of the last one clears it, after which progress returns true again.
    EXPECT_FALSE (handler.ThreadProgress (b, 0.5));
    handler.RemoveThread (b);
    EXPECT_TRUE (handler.ThreadProgress (b, 0.5));
    EXPECT_TRUE (handler.WaitUntilIdle (0));
}

TEST (CommandWorkerProgress, WorkerReportsItsEndExactlyOnce)
{
    struct Ends : Corvantix::SignalCallback
    {
        std::vector<int> codes;
        void Signal (int c) override { codes.push_back (c); }
    };
    Corvantix::ThreadHandler handler;
    Ends ends;
    {
        // Construction registers the worker with the handler. The first Finish() reports 0, and
        // both the second call and the destructor then stay silent, so this block adds one code.
        Corvantix::WorkerReport report (&handler, &ends, 2);
        EXPECT_EQ (handler.GetCount(), 1);
        report.Finish (0);
        report.Finish (1);
    }
    try
    {
        // No Finish() is reached here, so the destructor reports during unwinding with the code
        // given at construction, 2. That makes the expected list 0, 2, and the count returns to 0.
        Corvantix::WorkerReport report (&handler, &ends, 2);
        throw std::runtime_error ("work failed");
    }
    catch (const std::runtime_error&)
    {
    }
    {
        // Without handler and callback the report does nothing, and Progress() returns true, so
        // work can run unattended with the same code.
        Corvantix::WorkerReport nothing (nullptr, nullptr, 5);
        EXPECT_TRUE (nothing.Progress (0.5));
    }
    EXPECT_EQ (ends.codes, (std::vector<int> { 0, 2 }));
    EXPECT_EQ (handler.GetCount(), 0);
}

TEST (NamedTasks, FailingTaskEndsAloneAndLateTaskIsLoggedNotKilled)
{
    // Both are declared outside the block of the group, because its tasks hold references to them
    // until they have been joined.
    std::atomic<bool> release { false };
    std::atomic<int> done { 0 };
    {
        NamedTaskGroup group;
        group.Start ("thrA", [&done] { ++done; });
        group.Start ("thrB", [] { throw std::runtime_error ("fails"); });
        group.Start ("thrSlow", [&release, &done] {
            eventually ([&release] { return release.load(); });
            ++done;
        });
        // Only the slow task outlasts the 20 ms, so the join fails with one task running. The
        // group stays usable: once released, the same task is joined by a second call.
        EXPECT_FALSE (group.JoinAll (20));
        EXPECT_EQ (group.GetRunningCount(), 1);
        release.store (true);
        EXPECT_TRUE (group.JoinAll (5000));
    }
    // The two counted ends are those of thrA and thrSlow. The exception of thrB stayed inside its
    // own task and neither ended the process nor stopped the others.
    EXPECT_EQ (done.load(), 2);
}

TEST (NamedTasks, DestroyingTheGroupJoinsALateTaskInsteadOfLeavingIt)
{
    CorvantixTest::RecordingAppServices services;
    std::atomic<bool> release { false }, ended { false }, endedBeforeGone { false };
    auto group = std::make_unique<NamedTaskGroup> (20);
    group->Start ("thrLate", [&release, &ended] {
        // The wait is bounded, so the task ends by itself after some seconds even if the release
        // never comes, and the destructor cannot hang the test.
        eventually ([&release] { return release.load(); });
        ended.store (true);
    });
    // Destroying the group blocks until the task ends, so it runs on a thread of its own while the
    // test watches the log. Reading ended directly after reset() shows whether the destructor
    // really waited.
    std::thread destroying ([&] {
        group.reset();
        endedBeforeGone.store (ended.load());
    });
    // Round after round the task is logged as late, and the group waits on.
    EXPECT_TRUE (eventually ([&services] { return services.Count ("thrLate") >= 2; }));
    EXPECT_FALSE (ended.load());
    release.store (true);
    destroying.join();
    EXPECT_TRUE (endedBeforeGone.load());
}

namespace
{
/** The expression task runs until the test lets it end. */
struct LateTaskHost : RecordingApplyHost
{
    // The test sets release and the task sets ended as its very last act. The task first meets the
    // other four, so only this one is late.
    std::atomic<bool> release { false }, ended { false };
    void LoadExpressions (const StopFlag&) override
    {
        task ("Expressions");
        eventually ([this] { return release.load(); });
        ended.store (true);
    }
};
}

TEST_F (SettingsApplication, ATaskThatOutlastsTheWaitIsJoinedBeforeTheApplicationEnds)
{
    LateTaskHost late;
    commands->SetSettingsHost (&late);
    commands->SetSettingsTasksWait (20);
    std::atomic<bool> returned { false }, endedBeforeReturn { false };
    // The application blocks until the late task is released, so it needs its own thread. Reading
    // late.ended right after the return, before anything else, records whether the task had been
    // joined by then.
    std::thread applying ([&] {
        commands->SetMainSettings (nullptr);
        endedBeforeReturn.store (late.ended.load());
        returned.store (true);
    });
    const auto waitsLogged = [this] {
        int n = 0;
        for (const auto& line : host.GetLog())
            n += line.contains ("still waiting") ? 1 : 0;
        return n;
    };
    // Each wait that runs out is logged, and the application waits on.
    EXPECT_TRUE (eventually ([&] { return waitsLogged() >= 3; }));
    // Three waits have run out by now and the application still has not returned, so a logged
    // timeout is a notice and not a reason to give up.
    EXPECT_FALSE (returned.load());
    late.release.store (true);
    applying.join();
    EXPECT_TRUE (endedBeforeReturn.load());
    // The late task does not cut the run short: the steps after the tasks still follow, down to
    // the start of the HID.
    EXPECT_EQ (late.mainSteps().back(), "StartHid 4");
}

//==============================================================================
namespace
{
/** The frame of an application: lock, timers, file, save and report. */
struct FrameHost : RecordingApplyHost
{
    // Must point to the same record the command host uses, because reading the fake file writes
    // into it. The fixture sets it before any application.
    SettingsStruct* current = nullptr;
    bool locked = false;
    bool saveThrows = false;
    /** The Python library the file names; null: the file names the current one. */
    const wchar_t* fileLibrary = nullptr;
    Strings frame;

    // Every attempt is recorded, also a refused one. Locking fails while the lock is held and
    // leaves it as it is; unlocking succeeds in either state.
    bool LockUserInterface (bool lock) override
    {
        frame.push_back (lock ? "lock" : "unlock");
        if (lock && locked)
            return false;
        locked = lock;
        return true;
    }
    void StopStateManager() override { frame.push_back ("stop refresh"); }
    void StartStateManager (int ms) override { frame.push_back ("start refresh " + std::to_string (ms)); }
    void CloseProgram() override { frame.push_back ("close program"); }
    bool ReloadSettingsFile (const juce::File&) override
    {
        // What a file brings: its own window place and a password.
        frame.push_back ("read file");
        current->displaySetX = 999;
        current->uiRefreshRate = 75;
        std::wcscpy (current->password, L"hash");
        if (fileLibrary != nullptr)
            std::wcscpy (current->pythonLib, fileLibrary);
        return true;
    }
    bool SaveSettingsFile() override
    {
        frame.push_back ("save");
        // Fails by exception and not by a false result, so the tests can check that the frame is
        // also closed when an application is left that way.
        if (saveThrows)
            throw std::runtime_error ("disk full");
        return true;
    }
    void ReportFailure (const juce::String& text) override { frame.push_back ("report " + text.toStdString()); }
};

struct NewSettings : CorvantixTest::CommandsTest
{
    FrameHost apply;
    juce::File file;
    NewSettings()
    {
        std::memset (&host.settings, 0, sizeof (SettingsStruct));
        // 12 and 150 differ from the 999 and 75 that the fake file brings, so each expectation can
        // tell whose value was kept.
        host.settings.displaySetX = 12;
        host.settings.uiRefreshRate = 150;
        apply.current = &host.settings;
        Build();
        commands->SetSettingsHost (&apply);
        file = profile.File ("Other.settings");
        // Only the existence of the file matters, since the fake host does not read its content.
        file.replaceWithText ("<Settings/>");
    }
    // Switches the three facts together: a running machine has an initialised controller of the
    // right version whose buffer is not empty.
    void machineRuns (bool runs)
    {
        host.controllerInit = runs;
        host.versionOk = runs;
        host.bufferEmpty = ! runs;
    }
};
}

TEST_F (NewSettings, SettingsFileIsAppliedInsideTheLockedFrame)
{
    for (const bool notToSave : { false, true })
    {
        SCOPED_TRACE (notToSave);
        apply.frame.clear();
        EXPECT_TRUE (commands->ApplySettingsFile (file, notToSave));
        Strings expected { "lock", "stop refresh", "close program", "read file" };
        if (! notToSave)
            expected.push_back ("save");
        // The refresh restarts with the 75 from the file and not the earlier 150, so the rate must
        // be read after the file has been applied.
        for (const char* s : { "unlock", "start refresh 75" })
            expected.push_back (s);
        EXPECT_EQ (apply.frame, expected);
        EXPECT_EQ (host.settings.displaySetX, 12) << "the settings window keeps its place";
        // The file brought a password, which must not reach the record; the window place is put
        // back in the same way. Applying without saving also marks the record read-only.
        EXPECT_EQ (host.settings.password[0], 0);
        EXPECT_EQ (host.settings.readOnly, notToSave ? 1 : 0);
        EXPECT_FALSE (apply.locked);
    }
}

TEST_F (NewSettings, ALibraryNamedByASettingsFileIsNotLoaded)
{
    std::wcscpy (host.settings.pythonLib, L"/usr/lib/current/libpython3.11.so.1.0");
    apply.fileLibrary = L"/tmp/other/libpython.so";
    // The call still succeeds: only the library name is put back to the current one, and the
    // refused name goes to the log so that the operator can see it.
    EXPECT_TRUE (commands->ApplySettingsFile (file, false));
    EXPECT_STREQ (host.settings.pythonLib, L"/usr/lib/current/libpython3.11.so.1.0");
    EXPECT_TRUE (host.GetLog().joinIntoString ("\n").contains ("/tmp/other/libpython.so"))
        << host.GetLog().joinIntoString ("\n");
    // The application's run kept the library: nothing asked for another one.
    EXPECT_EQ (std::count_if (apply.steps.begin(), apply.steps.end(),
                              [] (const std::string& s) { return s.find ("/tmp/other") != std::string::npos; }),
               0);
}

TEST_F (NewSettings, RefusalsChangeNothing)
{
    EXPECT_FALSE (commands->ApplySettingsFile (profile.File ("Missing.settings"), false));
    machineRuns (true);
    EXPECT_FALSE (commands->ApplySettingsFile (file, false));
    // Both refusals, the missing file and the running machine, come before the frame is entered,
    // so not even a lock attempt is recorded.
    EXPECT_TRUE (apply.frame.empty());
    EXPECT_EQ (host.settings.displaySetX, 12);
}

TEST_F (NewSettings, DialogSettingsWaitForAnIdleMachine)
{
    auto wanted = std::make_unique<SettingsStruct> (host.settings);
    wanted->uiRefreshRate = 60;

    machineRuns (true);
    EXPECT_FALSE (commands->ApplyNewSettings (*wanted, 30));
    EXPECT_EQ (host.settings.uiRefreshRate, 150);
    // The single entry is the report, so the machine is checked before the lock is taken. Unlike
    // the settings file above, which is refused without a report, the dialog tells the user.
    ASSERT_EQ (apply.frame.size(), 1u);
    EXPECT_NE (apply.frame[0].find ("still running"), std::string::npos) << "the failure is reported";
    EXPECT_FALSE (apply.locked);

    machineRuns (false);
    apply.frame.clear();
    EXPECT_TRUE (commands->ApplyNewSettings (*wanted, 30));
    EXPECT_EQ (host.settings.uiRefreshRate, 60);
    // Settings from the dialog go through the same frame as a file, but the program stays open and
    // no file is read.
    EXPECT_EQ (apply.frame, (Strings { "lock", "stop refresh", "save", "unlock", "start refresh 60" }));
}

TEST_F (NewSettings, FailedApplicationLeavesTheInterfaceUnlockedAndSaysSo)
{
    auto wanted = std::make_unique<SettingsStruct> (host.settings);
    apply.saveThrows = true;
    EXPECT_FALSE (commands->ApplyNewSettings (*wanted, 30));
    EXPECT_FALSE (apply.locked);
    ASSERT_FALSE (apply.frame.empty());
    // The report is the last entry, so the interface is unlocked and the refresh restarted before
    // the user is told. The rate is the 150 of the unchanged record.
    EXPECT_EQ (apply.frame.back(), "report Settings not applied: disk full");
    EXPECT_NE (std::find (apply.frame.begin(), apply.frame.end(), "start refresh 150"), apply.frame.end());

    apply.frame.clear();
    EXPECT_FALSE (commands->ApplySettingsFile (file, false));
    EXPECT_FALSE (apply.locked);
    // One line for each of the two failed calls, the dialog's and the file's.
    EXPECT_EQ (host.CountLog ("not applied: disk full"), 2);

    // Locked by another operation: refused, and that lock is left alone.
    apply.saveThrows = false;
    // Set directly, as if another operation held the lock. A caller whose lock attempt was refused
    // must not unlock on its way out, or it would open the other's frame.
    apply.locked = true;
    apply.frame.clear();
    EXPECT_FALSE (commands->ApplyNewSettings (*wanted, 30));
    EXPECT_TRUE (apply.locked);
}
