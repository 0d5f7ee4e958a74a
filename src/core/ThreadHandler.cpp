#include "core/ThreadHandler.h"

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
        stopRequested.store (false);
}

int ThreadHandler::GetCount() const
{
    SpinReadLock guard (lock);
    return (int) threads.size();
}

bool ThreadHandler::ThreadProgress (std::thread::id, double)
{
    return ! stopRequested.load();
}

} // namespace Corvantix
