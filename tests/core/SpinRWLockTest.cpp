#include "core/SpinRWLock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using Corvantix::SpinReadLock;
using Corvantix::SpinRWLock;
using Corvantix::SpinWriteLock;

TEST (CoreSpinRWLock, SharedHoldsCountUpAndDown)
{
    SpinRWLock lock;
    EXPECT_EQ (lock.GetState(), 0u);
    {
        SpinReadLock a (lock);
        SpinReadLock b (&lock);
        EXPECT_EQ (lock.GetState(), 2u);
    }
    EXPECT_EQ (lock.GetState(), 0u);
    {
        SpinWriteLock w (lock);
        EXPECT_EQ (lock.GetState(), lock.writerMark);
    }
    EXPECT_EQ (lock.GetState(), 0u);
}

// The attempt loop yields once per spinCount + 1 failed attempts, not before.
TEST (CoreSpinRWLock, YieldsAfterEachRunOfFailedAttempts)
{
    int attempts = 0;
    std::vector<int> yieldedAfter;
    SpinRWLock::SpinUntil (
        200, [&] { return ++attempts > 500; }, [&] { yieldedAfter.push_back (attempts); });

    EXPECT_EQ (attempts, 501);
    EXPECT_EQ (yieldedAfter, (std::vector<int> { 201, 402 }));
}

// A writer spins while a reader holds the lock and gets it once the reader is
// gone; the yield hook plays the reader's release.
TEST (CoreSpinRWLock, WriterWaitsForReader)
{
    SpinRWLock lock;
    lock.LockRead();
    int yields = 0;
    lock.LockWriteWith ([&] {
        ++yields;
        EXPECT_EQ (lock.GetState(), 1u);
        if (yields == 2)
            lock.UnlockRead();
    });
    EXPECT_EQ (yields, 2);
    EXPECT_EQ (lock.GetState(), lock.writerMark);
    lock.UnlockWrite();
    EXPECT_EQ (lock.GetState(), 0u);
}

TEST (CoreSpinRWLock, ReaderWaitsForWriter)
{
    SpinRWLock lock;
    lock.LockWrite();
    int yields = 0;
    lock.LockReadWith ([&] {
        ++yields;
        EXPECT_EQ (lock.GetState(), lock.writerMark);
        lock.UnlockWrite();
    });
    EXPECT_EQ (yields, 1);
    EXPECT_EQ (lock.GetState(), 1u);
    lock.UnlockRead();
}

TEST (CoreSpinRWLock, WriterExcludesWriter)
{
    SpinRWLock lock;
    lock.LockWrite();
    int yields = 0;
    lock.LockWriteWith ([&] {
        if (++yields == 3)
            lock.UnlockWrite();
    });
    EXPECT_EQ (yields, 3);
    EXPECT_EQ (lock.GetState(), lock.writerMark);
    lock.UnlockWrite();
}

#if ! JUCE_DEBUG
// A release without a matching hold is a programmer error (asserted in debug
// builds); it must leave the state alone and return instead of spinning forever.
TEST (CoreSpinRWLock, UnmatchedReleaseReturns)
{
    SpinRWLock lock;
    lock.UnlockRead();
    lock.UnlockWrite();
    EXPECT_EQ (lock.GetState(), 0u);

    lock.LockRead();
    lock.UnlockWrite();
    EXPECT_EQ (lock.GetState(), 1u);
    lock.UnlockRead();

    lock.LockWrite();
    lock.UnlockRead();
    EXPECT_EQ (lock.GetState(), lock.writerMark);
    lock.UnlockWrite();
    EXPECT_EQ (lock.GetState(), 0u);
}
#endif

// Several readers and writers hammer one lock. Writers keep two plain counters
// equal; a reader that ever sees them differ, or a writer that sees another
// holder, shows a broken exclusion. The final count shows no lost update.
TEST (CoreSpinRWLock, StressReadersAndWriters)
{
    SpinRWLock lock;
    long first = 0, second = 0;
    std::atomic<int> readersInside { 0 };
    std::atomic<int> faults { 0 };

    constexpr int threads = 6;
    constexpr int rounds = 50000;
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t)
        pool.emplace_back ([&, t] {
            for (int i = 0; i < rounds; ++i)
            {
                if ((i + t) % 4 == 0)
                {
                    SpinWriteLock w (lock);
                    if (readersInside.load() != 0)
                        ++faults;
                    ++first;
                    ++second;
                }
                else
                {
                    SpinReadLock r (lock);
                    ++readersInside;
                    if (first != second)
                        ++faults;
                    --readersInside;
                }
            }
        });
    for (auto& th : pool)
        th.join();

    EXPECT_EQ (faults.load(), 0);
    EXPECT_EQ (first, threads * rounds / 4);
    EXPECT_EQ (second, first);
    EXPECT_EQ (lock.GetState(), 0u);
}
