// Every kind of worker busy at the moment of shut-down: the settings tasks of
// an application running on a worker of its own, workers of the command
// handlers, a program load, the motion engine and the refresh timer. The
// shut-down must end them all, each reporting its end once, with nothing left
// running and nothing used after it was freed (run under the address and the
// thread sanitizers).
#include "../globals/SettingsTestSupport.h"

#include "commands/CommandsCls.h"
#include "commands/CommandsLifecycleHost.h"
#include "commands/GlobalCommandHost.h"
#include "commands/GlobalSettingsApplyHost.h"
#include "core/WorkerReport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <thread>

namespace
{
bool eventually (const std::function<bool()>& pred)
{
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds (10);
    while (! pred())
    {
        if (std::chrono::steady_clock::now() > limit)
            return false;
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }
    return true;
}

/** Settings tasks that keep working until the application is told to stop. */
struct BusyApplyHost : GlobalSettingsApplyHost
{
    using GlobalSettingsApplyHost::GlobalSettingsApplyHost;
    std::atomic<int> busy { 0 };
    std::atomic<int> ended { 0 };

    void work (const StopFlag& stop)
    {
        ++busy;
        while (! stop.load())
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        ++ended;
    }
    void LoadUserCommands (const StopFlag& s) override { work (s); }
    void LoadUserGenerators (const StopFlag& s) override { work (s); }
    void LoadDevices (const StopFlag& s) override { work (s); }
    void PrepareProgram (const StopFlag& s) override { work (s); }
    void LoadExpressions (const StopFlag& s) override { work (s); }
};

struct EndCodes : Corvantix::SignalCallback
{
    std::mutex lock;
    std::vector<int> codes;
    void Signal (int code) override
    {
        const std::lock_guard<std::mutex> g (lock);
        codes.push_back (code);
    }
    size_t count()
    {
        const std::lock_guard<std::mutex> g (lock);
        return codes.size();
    }
};
}

TEST (ShutdownWhileBusy, EveryWorkerEndsOnceAndNothingIsLeftRunning)
{
    CorvantixTest::SettingsFixture fx;
    MyGlobalsCls& globals = *fx.globals;
    GlobalCommandHost commandHost (globals);
    CommandsCls commands (commandHost, commandHost);
    CommandsLifecycleHost lifecycle (commands);
    CommandStateManagerHost refreshHost (globals, commands);
    globals.stateManager.SetHost (&refreshHost);

    ASSERT_TRUE (globals.Startup (lifecycle));
    ASSERT_TRUE (globals.motionEngine.IsEngineRunning());

    // A settings application on a worker of its own, as the settings dialog does it.
    BusyApplyHost busyHost (globals);
    commands.SetSettingsHost (&busyHost);
    const SettingsStruct previous = *fx.record;
    std::atomic<bool> applied { false };
    std::thread dialogWorker ([&] {
        commands.SetMainSettings (&previous);
        applied.store (true);
    });

    // Two workers of command handlers, cancelled only through their handler.
    EndCodes ends;
    constexpr int aborted = 2;
    std::vector<std::thread> workers;
    for (int i = 0; i < 2; ++i)
        workers.emplace_back ([&commands, &ends] {
            Corvantix::WorkerReport report (&commands.GetThreadHandler(), &ends, aborted);
            while (report.Progress (0.5))
                std::this_thread::sleep_for (std::chrono::milliseconds (1));
        });

    // A program load with the same handler.
    std::string program;
    for (int i = 0; i < 20000; ++i)
        program += "G1 X" + std::to_string (i % 100) + " Y" + std::to_string (i % 37) + " F1000\n";
    globals.program.LoadMemory (&commands.GetThreadHandler(), &ends, nullptr, false, program.data(),
                                (int) program.size(), L"busy.ngc", true);

    ASSERT_TRUE (eventually ([&] { return busyHost.busy.load() == 5; }));
    ASSERT_TRUE (eventually ([&] { return commands.GetThreadHandler().GetCount() >= 2; }));

    globals.Shutdown (lifecycle);

    EXPECT_TRUE (eventually ([&] { return applied.load(); })) << "the settings application ended";
    dialogWorker.join();
    for (auto& w : workers)
        w.join();
    EXPECT_TRUE (globals.program.WaitForLoad (10000));

    EXPECT_EQ (busyHost.ended.load(), 5);
    EXPECT_EQ (ends.count(), 3u) << "each worker reported its end exactly once";
    EXPECT_EQ (commands.GetThreadHandler().GetCount(), 0);
    EXPECT_FALSE (commands.GetThreadHandler().IsStopRequested()) << "the next worker starts unhindered";
    EXPECT_FALSE (globals.motionEngine.IsEngineRunning());
    EXPECT_FALSE (globals.stateManager.IsRunning());
    EXPECT_EQ (commands.GetCommandCount(), 0);

    for (int i = 0; i < globals.GetLogLineCount(); ++i)
    {
        juce::String line;
        globals.GetLogLine (i, line);
        EXPECT_FALSE (line.contains ("not ended")) << line;
    }

    // A settings application asked for after shut-down does nothing.
    busyHost.busy.store (0);
    commands.SetMainSettings (&previous);
    EXPECT_EQ (busyHost.busy.load(), 0);
    globals.stateManager.SetHost (nullptr);
}
