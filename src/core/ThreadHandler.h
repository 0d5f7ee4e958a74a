#pragma once

#include "core/SpinRWLock.h"

#include <atomic>
#include <thread>
#include <unordered_set>

namespace Corvantix
{

/** The registry of running worker threads (program loads, imports, exports)
    with a stop flag: a worker registers its thread at its start and removes it
    at its end, reports its progress through ThreadProgress and stops when the
    answer is false. A stop request reaches every worker registered at that
    moment; the flag is cleared when the last worker has gone, so the next
    worker starts unhindered, and a request while none runs leaves it clear.
    Any thread may register, report or ask to stop; the set of ids is under a
    spinning reader/writer lock and the flag is atomic. Subclasses show the
    progress (the main form's bar).

    The protocol of a worker (WorkerReport follows it): register; progress 100
    once at the start; fractions 0 to 1 as the work advances, ending early on
    false; progress 0 once at the end; unregister; then its end signal. */
class ThreadHandler
{
public:
    ThreadHandler() = default;
    /** Forgets the registered ids without waiting for anything. */
    virtual ~ThreadHandler() = default;

    ThreadHandler (const ThreadHandler&) = delete;
    ThreadHandler& operator= (const ThreadHandler&) = delete;

    void AddThread (std::thread::id id);
    /** Removes the id; the stop flag is cleared when no id is left. */
    void RemoveThread (std::thread::id id);
    /** AddThread and RemoveThread of the calling thread. */
    void Register() { AddThread (std::this_thread::get_id()); }
    void Unregister() { RemoveThread (std::this_thread::get_id()); }
    int GetCount() const;

    /** Asks every registered worker to stop at its next progress report; with
        no worker registered the flag stays clear. */
    void RequestStop() noexcept;
    bool IsStopRequested() const noexcept { return stopRequested.load (std::memory_order_acquire); }

    /** Waits at most timeoutMs for every worker to unregister; true when none is left. */
    bool WaitUntilIdle (int timeoutMs) const;

    /** A worker's progress (a fraction 0 to 1; 100 before it starts, 0 at its
        end); false when the work is to be cancelled. */
    virtual bool ThreadProgress (std::thread::id id, double progress);

private:
    mutable SpinRWLock lock;
    std::unordered_set<std::thread::id> threads;
    std::atomic<bool> stopRequested { false };
};

} // namespace Corvantix
