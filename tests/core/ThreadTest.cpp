#include "core/SpinRWLock.h"
#include "core/Thread.h"

#include <juce_core/juce_core.h>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

using Corvantix::Thread;

namespace
{
/** Runs a function once on its thread and signals when it has finished. */
class FunctionThread : public Thread
{
public:
    explicit FunctionThread (std::function<void()> f) : body (std::move (f)) {}

    void Run() override
    {
        runningOn.store (pthread_self());
        body();
        finished.signal();
    }

    std::function<void()> body;
    std::atomic<pthread_t> runningOn { pthread_t {} };
    juce::WaitableEvent finished;
};

constexpr int waitLimitMs = 10000;
} // namespace

TEST (CoreThread, StartRunsOnADetachedThreadOnce)
{
    std::atomic<int> runs { 0 };
    FunctionThread t ([&] { ++runs; });
    EXPECT_EQ (t.GetHandle(), pthread_t {});

    ASSERT_TRUE (t.StartThread (0, "test"));
    ASSERT_TRUE (t.finished.wait (waitLimitMs));
    EXPECT_EQ (runs.load(), 1);
    EXPECT_NE (t.GetHandle(), pthread_t {});
    EXPECT_TRUE (pthread_equal (t.GetHandle(), t.runningOn.load()));
    EXPECT_FALSE (pthread_equal (t.runningOn.load(), pthread_self()));

#if ! JUCE_DEBUG
    // A second start is refused rather than running the body twice at once.
    EXPECT_FALSE (t.StartThread (0, "again"));
    EXPECT_EQ (runs.load(), 1);
#endif
}

// Threads started at any level run, whether or not this process may raise
// them to real-time scheduling.
TEST (CoreThread, StartAtEveryLevel)
{
    std::atomic<int> runs { 0 };
    std::vector<std::unique_ptr<FunctionThread>> threads;
    for (int level : { -3, 0, 1, 5, 10, 42 })
    {
        threads.push_back (std::make_unique<FunctionThread> ([&] { ++runs; }));
        ASSERT_TRUE (threads.back()->StartThread (level, "level"));
    }
    for (auto& t : threads)
        ASSERT_TRUE (t->finished.wait (waitLimitMs));
    EXPECT_EQ (runs.load(), 6);
}

TEST (CoreThread, SchedulingForLevel)
{
    struct Case { int level, policy, priority; };
    const Case cases[] = {
        { -3, SCHED_OTHER, 0 }, { 0, SCHED_OTHER, 0 }, { 1, SCHED_RR, 10 },
        { 5, SCHED_RR, 50 },    { 10, SCHED_RR, 99 },  { 42, SCHED_RR, 99 },
    };
    for (const auto& c : cases)
    {
        const auto s = Thread::SchedulingForLevel (c.level);
        EXPECT_EQ (s.policy, c.policy) << c.level;
        EXPECT_EQ (s.priority, c.priority) << c.level;
    }
}

// Run on a thread of its own, so that a granted real-time priority does not
// outlive the test.
TEST (CoreThread, SetPriorityOfTheCallingThread)
{
    std::thread worker ([] {
        int policy = -1;
        sched_param p {};

        EXPECT_TRUE (Thread::SetPriority (pthread_t {}, 0));
        ASSERT_EQ (pthread_getschedparam (pthread_self(), &policy, &p), 0);
        EXPECT_EQ (policy, SCHED_OTHER);

        // Granted only with the privilege; either way the answer tells the truth.
        const bool raised = Thread::SetPriority (pthread_t {}, 5);
        ASSERT_EQ (pthread_getschedparam (pthread_self(), &policy, &p), 0);
        if (raised)
        {
            EXPECT_EQ (policy, SCHED_RR);
            EXPECT_EQ (p.sched_priority, 50);
            EXPECT_TRUE (Thread::SetPriority (pthread_self(), -3));
            ASSERT_EQ (pthread_getschedparam (pthread_self(), &policy, &p), 0);
        }
        EXPECT_EQ (policy, SCHED_OTHER);
    });
    worker.join();
}

TEST (CoreThread, SleepSplitsMilliseconds)
{
    struct Case { int ms; long sec, nsec; };
    for (const auto& c : { Case { 1500, 1, 500000000 }, Case { 1000, 1, 0 }, Case { 999, 0, 999000000 },
                           Case { 1, 0, 1000000 } })
    {
        const timespec t = Thread::SleepInterval (c.ms);
        EXPECT_EQ (t.tv_sec, c.sec) << c.ms;
        EXPECT_EQ (t.tv_nsec, c.nsec) << c.ms;
    }
    // Zero and negative only yield.
    Thread::Sleep (0);
    Thread::Sleep (-5);
    Thread::Sleep (1);
}

// Many started threads share a SpinRWLock-guarded table and a counter; every
// thread reaches its end and no update is lost.
TEST (CoreThread, StressManyThreadsWithASharedLock)
{
    Corvantix::SpinRWLock lock;
    std::vector<int> table (64, 0);
    std::atomic<int> badReads { 0 };

    constexpr int threadCount = 12;
    constexpr int rounds = 4000;
    std::vector<std::unique_ptr<FunctionThread>> threads;
    for (int n = 0; n < threadCount; ++n)
        threads.push_back (std::make_unique<FunctionThread> ([&, n] {
            for (int i = 0; i < rounds; ++i)
            {
                if (i % 3 == 0)
                {
                    Corvantix::SpinWriteLock w (lock);
                    for (auto& v : table)
                        ++v;
                }
                else
                {
                    Corvantix::SpinReadLock r (lock);
                    for (auto v : table)
                        if (v != table.front())
                            ++badReads;
                }
                if (i % 500 == n)
                    Thread::Sleep (0);
            }
        }));

    for (auto& t : threads)
        ASSERT_TRUE (t->StartThread (0, "stress"));
    for (auto& t : threads)
        ASSERT_TRUE (t->finished.wait (60000));

    EXPECT_EQ (badReads.load(), 0);
    const int writesPerThread = (rounds + 2) / 3;
    for (auto v : table)
        EXPECT_EQ (v, threadCount * writesPerThread);
}
