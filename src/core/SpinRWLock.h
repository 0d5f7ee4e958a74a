#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>
#include <sched.h>

namespace Corvantix
{
/** A lightweight reader/writer lock that waits by spinning on one atomic word.

    It guards short critical sections shared between the message thread, the
    motion engine thread, program loaders, importers and script threads (the
    program line list, the interpreter's motion record queue, the command table,
    the toolpath vertices). Readers share the lock, a writer holds it alone.
    After every run of spinCount + 1 failed attempts the waiting thread yields
    the processor, so that it does not starve the holder on a busy core; there
    is no kernel wait object, and a waiter waits for as long as the holder keeps
    the lock (the lock is only ever held across a few memory operations).

    There is no fairness: a steady stream of readers keeps a writer waiting.
    Holds are neither re-entrant nor tied to a thread: a thread must not acquire
    a lock it already holds, in either mode. Take the lock through the scoped
    guards SpinReadLock and SpinWriteLock.

    Loads use acquire ordering and the compare-and-exchange acquire-release
    ordering, so what a writer did inside its hold is visible to the next holder. */
class SpinRWLock
{
public:
    SpinRWLock() noexcept = default;

    SpinRWLock (const SpinRWLock&) = delete;
    SpinRWLock& operator= (const SpinRWLock&) = delete;

    /** The state value that means "held by a writer". */
    const uint32_t writerMark = 0xFFFFFFFFu;
    /** Failed attempts allowed in one round before the thread yields. */
    const int32_t spinCount = 200;

    void LockRead() noexcept { LockReadWith (yieldProcessor); }
    void UnlockRead() noexcept { UnlockReadWith (yieldProcessor); }
    void LockWrite() noexcept { LockWriteWith (yieldProcessor); }
    void UnlockWrite() noexcept { UnlockWriteWith (yieldProcessor); }

    /** 0: free; 1 to 0xFFFFFFFE: the number of shared holders; writerMark: held exclusively. */
    uint32_t GetState() const noexcept { return state.load (std::memory_order_acquire); }

    //==============================================================================
    // The four steps with the processor yield as a parameter, so that a test can
    // watch the waiting without timing anything.

    template <typename Yield>
    void LockReadWith (Yield&& yield) noexcept
    {
        SpinUntil (spinCount, [this] {
            uint32_t s = state.load (std::memory_order_acquire);
            return s != writerMark && exchange (s, s + 1);
        }, yield);
    }

    template <typename Yield>
    void UnlockReadWith (Yield&& yield) noexcept
    {
        SpinUntil (spinCount, [this] {
            uint32_t s = state.load (std::memory_order_acquire);
            if (s == writerMark || s == 0)
            {
                // No shared hold to release; waiting would only hang the caller.
                jassertfalse;
                return true;
            }
            return exchange (s, s - 1);
        }, yield);
    }

    template <typename Yield>
    void LockWriteWith (Yield&& yield) noexcept
    {
        SpinUntil (spinCount, [this] {
            uint32_t s = state.load (std::memory_order_acquire);
            return s == 0 && exchange (s, writerMark);
        }, yield);
    }

    template <typename Yield>
    void UnlockWriteWith (Yield&& yield) noexcept
    {
        SpinUntil (spinCount, [this] {
            uint32_t s = state.load (std::memory_order_acquire);
            if (s != writerMark)
            {
                // No exclusive hold to release; waiting would only hang the caller.
                jassertfalse;
                return true;
            }
            return exchange (s, 0);
        }, yield);
    }

    /** The attempt loop of every step: calls tryOnce until it answers true, and
        calls yield after each run of spinCount + 1 failed attempts. */
    template <typename TryOnce, typename Yield>
    static void SpinUntil (int32_t spins, TryOnce&& tryOnce, Yield&& yield)
    {
        int32_t attempts = 0;
        while (! tryOnce())
        {
            if (++attempts > spins)
            {
                yield();
                attempts = 0;
            }
        }
    }

private:
    static void yieldProcessor() noexcept { sched_yield(); }

    /** One compare-and-exchange; a spurious failure counts as a failed attempt. */
    bool exchange (uint32_t expected, uint32_t desired) noexcept
    {
        return state.compare_exchange_weak (expected, desired, std::memory_order_acq_rel,
                                            std::memory_order_acquire);
    }

    std::atomic<uint32_t> state { 0 };
};

//==============================================================================
/** Holds a SpinRWLock shared for its lifetime. */
class SpinReadLock
{
public:
    explicit SpinReadLock (SpinRWLock& l) noexcept : lock (&l) { lock->LockRead(); }
    explicit SpinReadLock (SpinRWLock* l) noexcept : lock (l) { jassert (lock != nullptr); lock->LockRead(); }
    ~SpinReadLock() { lock->UnlockRead(); }

    SpinReadLock (const SpinReadLock&) = delete;
    SpinReadLock& operator= (const SpinReadLock&) = delete;

private:
    SpinRWLock* lock;
};

/** Holds a SpinRWLock exclusively for its lifetime. */
class SpinWriteLock
{
public:
    explicit SpinWriteLock (SpinRWLock& l) noexcept : lock (&l) { lock->LockWrite(); }
    explicit SpinWriteLock (SpinRWLock* l) noexcept : lock (l) { jassert (lock != nullptr); lock->LockWrite(); }
    ~SpinWriteLock() { lock->UnlockWrite(); }

    SpinWriteLock (const SpinWriteLock&) = delete;
    SpinWriteLock& operator= (const SpinWriteLock&) = delete;

private:
    SpinRWLock* lock;
};
} // namespace Corvantix
