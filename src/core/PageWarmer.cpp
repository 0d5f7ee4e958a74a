/*
 * Passes one memory range at a time to a worker thread through fields guarded by a single mutex.
 * Warm fills the waiting slot and signals wake; run empties it, prepares the pages with the mutex
 * released and signals done, on which Settle and the destructor wait. A waiting byte count of 0
 * marks the slot as empty.
 */
#include "core/PageWarmer.h"

#include "core/AppServices.h"
#include "core/HugePageMemory.h"

#include <juce_core/juce_core.h>

#include <chrono>
#include <system_error>

namespace
{
/** A request is one call of a few milliseconds: the thread ends well within this. */
constexpr int stopTimeoutMs = 2000;
}

PageWarmer::~PageWarmer()
{
    std::unique_lock<std::mutex> guard (lock);
    if (! worker.joinable())
        return;
    stopping = true;
    waitingBytes = 0;
    wake.notify_one();
    if (! done.wait_for (guard, std::chrono::milliseconds (stopTimeoutMs), [this] { return ended; }))
        Corvantix::GetAppServices().LogAddLine ("The page warmer thread did not stop within "
                                                    + juce::String (stopTimeoutMs) + " ms",
                                                true);
    // run needs the mutex to leave its loop, so a join that still held it after a timeout would
    // deadlock.
    guard.unlock();
    worker.join();
}

bool PageWarmer::Warm (void* begin, size_t bytes) noexcept
{
    if (begin == nullptr || bytes == 0)
        return false;
    std::lock_guard<std::mutex> guard (lock);
    if (stopping)
        return false;
    if (! worker.joinable())
    {
        try
        {
            worker = std::thread ([this] { run(); });
        }
        catch (const std::system_error&)
        {
            return false;
        }
    }
    // If run is busy the notification wakes nobody, but its next wait tests waitingBytes before
    // sleeping and finds the request.
    waitingBegin = begin;
    waitingBytes = bytes;
    wake.notify_one();
    return true;
}

void PageWarmer::Settle() noexcept
{
    std::unique_lock<std::mutex> guard (lock);
    waitingBytes = 0;
    done.wait (guard, [this] { return ! running; });
}

bool PageWarmer::IsBusy() const noexcept
{
    std::lock_guard<std::mutex> guard (lock);
    return running || waitingBytes != 0;
}

void PageWarmer::run() noexcept
{
    std::unique_lock<std::mutex> guard (lock);
    for (;;)
    {
        wake.wait (guard, [this] { return stopping || waitingBytes != 0; });
        if (stopping)
            break;
        void* const begin = waitingBegin;
        const size_t bytes = waitingBytes;
        // Cleared under the same lock that sets running, so IsBusy and Settle cannot see a taken
        // request as neither waiting nor running.
        waitingBytes = 0;
        running = true;
        guard.unlock();
        HugePageMemory::PrepareForWriting (begin, bytes);
        guard.lock();
        running = false;
        done.notify_all();
    }
    ended = true;
    done.notify_all();
}
