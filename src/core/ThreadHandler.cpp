#include "core/ThreadHandler.h"

#include <chrono>

namespace Corvantix
{

void ThreadHandler::AddThread (std::thread::id id)
{
    SpinWriteLock guard (lock);
    threads.insert (id);
}

void ThreadHandler::RemoveThread (std::thread::id id)
{
    SpinWriteLock guard (lock);
    threads.erase (id);
    if (threads.empty())
        stopRequested.store (false, std::memory_order_release);
}

int ThreadHandler::GetCount() const
{
    SpinReadLock guard (lock);
    return (int) threads.size();
}

void ThreadHandler::RequestStop() noexcept
{
    // Under the lock, so the last worker's unregistering cannot clear the
    // flag between the test and the store and leave it set for the next one.
    SpinReadLock guard (lock);
    stopRequested.store (! threads.empty(), std::memory_order_release);
}

bool ThreadHandler::WaitUntilIdle (int timeoutMs) const
{
    const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);
    while (GetCount() > 0)
    {
        if (std::chrono::steady_clock::now() >= limit)
            return false;
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }
    return true;
}

bool ThreadHandler::ThreadProgress (std::thread::id, double)
{
    return ! IsStopRequested();
}

} // namespace Corvantix
