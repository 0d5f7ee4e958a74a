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
    answer is false. The flag is cleared when the last worker has gone, so the
    next worker starts unhindered. Any thread may register, report or ask to
    stop; the set of ids is under a spinning reader/writer lock and the flag is
    atomic. Subclasses show the progress (the main form's bar). */
class ThreadHandler
{
public:
    ThreadHandler() = default;
    virtual ~ThreadHandler() = default;

    ThreadHandler (const ThreadHandler&) = delete;
    ThreadHandler& operator= (const ThreadHandler&) = delete;

    void AddThread (std::thread::id id);
    /** Removes the id; the stop flag is cleared when no id is left. */
    void RemoveThread (std::thread::id id);
    int GetCount() const;

    /** Asks every registered worker to stop at its next progress report. */
    void RequestStop() noexcept { stopRequested.store (true); }
    bool IsStopRequested() const noexcept { return stopRequested.load(); }

    /** A worker's progress (a fraction 0 to 1; 100 before it starts, 0 at its
        end); false when the work is to be cancelled. */
    virtual bool ThreadProgress (std::thread::id id, double progress);

private:
    mutable SpinRWLock lock;
    std::unordered_set<std::thread::id> threads;
    std::atomic<bool> stopRequested { false };
};

} // namespace Corvantix
