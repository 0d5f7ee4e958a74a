/*
 * Runs script bodies on threads of their own and keeps an entry for each until it is joined.
 * Thread and registry share the entry and an event: the thread stores its native id, runs the
 * body, sets ended and signals, while Start and WaitAll join the entries marked as ended. One
 * mutex guards the list; the marks are atomic, so the threads set them without it.
 */
#include "commands/python/PythonScriptThreads.h"

#include "core/AppServices.h"

#include <chrono>
#include <pthread.h>

namespace Corvantix
{
PythonScriptThreads::~PythonScriptThreads()
{
    // A thread still running here was reported when shut-down gave up on it;
    // it holds its own entry and event, so it is let go, never ended.
    std::lock_guard<std::mutex> guard (lock);
    for (auto& e : entries)
    {
        // A std::thread destroyed while still joinable ends the process, so each one is joined or
        // detached.
        if (e->ended.load())
            e->thread.join();
        else
            e->thread.detach();
    }
}

bool PythonScriptThreads::Start (std::function<void()> body)
{
    joinEnded();
    auto entry = std::make_shared<Entry>();
    try
    {
        std::lock_guard<std::mutex> guard (lock);
        // The lambda holds its own references to entry and event. An exception leaving body would
        // end the process, so body has to catch its own.
        entry->thread = std::thread ([entry, event = anyEnded, body = std::move (body)] {
            entry->id.store (static_cast<unsigned long> (::pthread_self()));
            body();
            // Set before the signal, so that a woken WaitAll finds the mark.
            entry->ended.store (true);
            event->signal();
        });
        entries.push_back (std::move (entry));
    }
    catch (const std::system_error&)
    {
        return false;
    }
    return true;
}

void PythonScriptThreads::joinEnded()
{
    std::lock_guard<std::mutex> guard (lock);
    for (auto it = entries.begin(); it != entries.end();)
    {
        if ((*it)->ended.load())
        {
            (*it)->thread.join();
            it = entries.erase (it);
        }
        else
        {
            ++it;
        }
    }
}

std::vector<unsigned long> PythonScriptThreads::GetRunningIds()
{
    std::vector<unsigned long> ids;
    std::lock_guard<std::mutex> guard (lock);
    // An id of 0 means the thread has not stored its own yet; GetRunningCount counts it
    // nevertheless.
    for (auto& e : entries)
        if (! e->ended.load() && e->id.load() != 0)
            ids.push_back (e->id.load());
    return ids;
}

int PythonScriptThreads::GetRunningCount()
{
    std::lock_guard<std::mutex> guard (lock);
    int n = 0;
    for (auto& e : entries)
        n += e->ended.load() ? 0 : 1;
    return n;
}

bool PythonScriptThreads::WaitAll (int timeoutMs)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);
    for (;;)
    {
        joinEnded();
        if (GetRunningCount() == 0)
            return true;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds> (end - std::chrono::steady_clock::now()).count();
        if (left <= 0)
            return false;
        // Waits in slices of at most 50 ms, since another waiter may take the signal: 120 ms
        // become 50, 50 and 20 if nothing ends.
        anyEnded->wait (static_cast<int> (juce::jmin<long long> (left, 50)));
    }
}
} // namespace Corvantix
