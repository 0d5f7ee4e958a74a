// Asynchronous execution: the hop to the message thread (a message loop run
// by the test), the result written once, the argument record freed and the
// event signalled on every path, shut-down included.
#include "CommandsFixture.h"

#include "commands/CommandArgsStruct.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <thread>

using namespace CorvantixTest;

namespace
{
constexpr int loopSliceMs = 5;
/** Generous bound on how long a posted call takes to arrive; a test that
    waits longer has failed. */
constexpr int deliveryLimitMs = 10000;

class CommandAsync : public CommandsTest
{
protected:
    CommandAsync()
    {
        host.SetIdleMachine();
        host.started = true;
        Build();
        commands->GetHandlers().Set (3, [this] (const CommandCall& call)
        {
            ++closeCalls;
            EXPECT_TRUE (juce::MessageManager::getInstance()->isThisTheMessageThread());
            return call.args == nullptr;
        });
    }

    /** Runs the message loop until done is set (or the limit passes). */
    void RunLoopUntil (const std::atomic<bool>& done)
    {
        for (int waited = 0; ! done.load() && waited < deliveryLimitMs; waited += loopSliceMs)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (loopSliceMs);
    }

    /** A caller on its own thread: executes and waits for the event. */
    struct Caller
    {
        bool result = false;
        juce::WaitableEvent event;
        std::atomic<bool> done { false };
        std::thread thread;

        template <typename Call>
        void Start (Call call)
        {
            thread = std::thread ([this, call]
            {
                call (result, event);
                // The front ends wait without a limit; the test bounds it.
                done = event.wait (deliveryLimitMs);
            });
        }
        void Join() { thread.join(); }
    };

    juce::ScopedJuceInitialiser_GUI messageLoop;
    std::atomic<int> closeCalls { 0 };
};
}

TEST_F (CommandAsync, OffTheMessageThreadTheCommandRunsThereOnce)
{
    host.programLoaded = true;   // "File/Close" needs an idle program
    Caller caller;
    caller.Start ([this] (bool& result, juce::WaitableEvent& event)
    {
        commands->ExecuteCommandASync (3, new CommandArgsStruct(), result, &event);
    });
    RunLoopUntil (caller.done);
    caller.Join();

    EXPECT_TRUE (caller.done.load());
    EXPECT_EQ (closeCalls.load(), 1);
    EXPECT_TRUE (caller.result);    // the argument did not reach a handler that takes none
}

TEST_F (CommandAsync, OnTheMessageThreadItCompletesBeforeReturning)
{
    host.programLoaded = true;
    bool result = false;
    juce::WaitableEvent event;
    commands->ExecuteCommandASync (3, nullptr, result, &event);
    EXPECT_TRUE (event.wait (0));
    EXPECT_TRUE (result);
    EXPECT_EQ (closeCalls.load(), 1);
}

TEST_F (CommandAsync, UnknownDisabledAndEmptySlotsStillSignal)
{
    struct Case { CommandID id; bool preset; bool expected; };
    const Case cases[] = {
        { 0, true, true },         // unknown: the caller's value stays
        { 5000, true, true },
        { -7, true, true },
        { 1056, true, false },     // a slot without a command: written false
        { 3, true, false },        // disabled ("File/Close" without a program)
    };
    for (const auto& k : cases)
    {
        Caller caller;
        caller.result = k.preset;
        caller.Start ([this, id = k.id] (bool& result, juce::WaitableEvent& event)
        {
            auto* args = new CommandArgsStruct();
            args->text = std::string (4096, 'x');   // a leak of it would show
            commands->ExecuteCommandASync (id, args, result, &event);
        });
        RunLoopUntil (caller.done);
        caller.Join();
        EXPECT_TRUE (caller.done.load()) << k.id;
        EXPECT_EQ (caller.result, k.expected) << k.id;
    }
    EXPECT_EQ (closeCalls.load(), 0);
}

TEST_F (CommandAsync, NamesAndAliasesFindTheirCommand)
{
    host.programLoaded = true;
    Record (3).SetBinding (0, "CLS", 0);
    commands->RebuildCommandMaps();

    struct Case { bool byName; std::string text; bool ran; };
    const Case cases[] = {
        { true, "File.Close", true },
        { true, "file.close", false },
        { false, "CLS", true },
        { false, "cls", false },      // compared unchanged: callers pass upper case
        { false, "/CLS", false },
    };
    for (const auto& k : cases)
    {
        closeCalls = 0;
        Caller caller;
        caller.Start ([this, k] (bool& result, juce::WaitableEvent& event)
        {
            if (k.byName)
                commands->ExecCommandFromNameASync (k.text, nullptr, result, &event);
            else
                commands->ExecCommandFromMDIASync (k.text, nullptr, result, &event);
        });
        RunLoopUntil (caller.done);
        caller.Join();
        EXPECT_TRUE (caller.done.load()) << k.text;
        EXPECT_EQ (caller.result, k.ran) << k.text;
        EXPECT_EQ (closeCalls.load(), k.ran ? 1 : 0) << k.text;
    }
}

TEST_F (CommandAsync, BeforeStartUpNothingRuns)
{
    host.started = false;
    host.programLoaded = true;
    bool result = true;
    juce::WaitableEvent event;
    commands->ExecuteCommandASync (3, nullptr, result, &event);
    EXPECT_TRUE (event.wait (0));
    EXPECT_FALSE (result);      // the states were never computed: all disabled
    EXPECT_EQ (closeCalls.load(), 0);
}

TEST_F (CommandAsync, ShutdownEndsWaitingCallsWithoutRunningThem)
{
    host.programLoaded = true;
    Caller caller;
    caller.result = true;
    std::atomic<bool> posted { false };
    caller.Start ([this, &posted] (bool& result, juce::WaitableEvent& event)
    {
        commands->ExecuteCommandASync (3, new CommandArgsStruct(), result, &event);
        posted = true;
    });
    while (! posted.load())
        std::this_thread::yield();

    // The message loop has not run yet: the call is still on its way.
    commands->Shutdown();
    caller.Join();
    EXPECT_TRUE (caller.done.load());
    EXPECT_TRUE (caller.result);    // not written

    // The posted call arrives after all and does nothing.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_EQ (closeCalls.load(), 0);

    // Calls after the shut-down end at once.
    Caller late;
    late.Start ([this] (bool& result, juce::WaitableEvent& event)
    {
        commands->ExecuteCommandASync (3, new CommandArgsStruct(), result, &event);
    });
    late.Join();
    EXPECT_TRUE (late.done.load());
    EXPECT_FALSE (late.result);
}

TEST_F (CommandAsync, TheEmergencyStopDoesNotWaitForTheMessageThread)
{
    std::atomic<int> stops { 0 };
    commands->GetHandlers().SetAnyThread (CommandIds::emergencyStop, [&] (const CommandCall&)
    {
        ++stops;
        return true;
    });
    // Only the direct commands take an any-thread handler.
    EXPECT_FALSE (commands->GetHandlers().SetAnyThread (CommandIds::stop, [] (const CommandCall&) { return true; }));

    // The UI is locked and nobody runs the message loop.
    host.uiReady = false;
    host.uiLocked = true;
    Caller caller;
    caller.Start ([this] (bool& result, juce::WaitableEvent& event)
    {
        commands->ExecuteCommandASync (CommandIds::emergencyStop, new CommandArgsStruct(), result, &event);
    });
    caller.Join();
    EXPECT_TRUE (caller.done.load());
    EXPECT_TRUE (caller.result);
    EXPECT_EQ (stops.load(), 1);

    // Without a controller the emergency stop has nothing to act on.
    host.controllerInit = false;
    Caller refused;
    refused.Start ([this] (bool& result, juce::WaitableEvent& event)
    {
        commands->ExecuteCommandASync (CommandIds::emergencyStop, nullptr, result, &event);
    });
    refused.Join();
    EXPECT_TRUE (refused.done.load());
    EXPECT_FALSE (refused.result);
    EXPECT_EQ (stops.load(), 1);
}

TEST (CommandAsyncLoop, CallsDroppedWithTheMessageLoopStillEnd)
{
    FakeCommandHost host;
    host.SetIdleMachine();
    host.programLoaded = true;
    host.started = true;
    auto commands = std::make_unique<CommandsCls> (host, host);
    commands->InitCommands();
    int runs = 0;
    commands->GetHandlers().Set (3, [&runs] (const CommandCall&) { ++runs; return true; });

    bool result = true;
    juce::WaitableEvent event;
    {
        juce::ScopedJuceInitialiser_GUI messageLoop;
        std::thread caller ([&] { commands->ExecuteCommandASync (3, new CommandArgsStruct(), result, &event); });
        caller.join();
        EXPECT_FALSE (event.wait (0));
        // The loop ends here with the call still queued.
    }
    EXPECT_TRUE (event.wait (0));
    EXPECT_TRUE (result);
    EXPECT_EQ (runs, 0);
    commands.reset();
}

TEST (CommandAsyncLoop, WithoutAMessageLoopCallsEndAtOnce)
{
    FakeCommandHost host;
    host.SetIdleMachine();
    host.started = true;
    CommandsCls commands (host, host);
    commands.InitCommands();
    if (juce::MessageManager::getInstanceWithoutCreating() != nullptr)
        GTEST_SKIP() << "another test left a message loop";

    bool result = true;
    juce::WaitableEvent event;
    std::thread caller ([&] { commands.ExecuteCommandASync (3, new CommandArgsStruct(), result, &event); });
    caller.join();
    EXPECT_TRUE (event.wait (0));
    EXPECT_TRUE (result);
}
