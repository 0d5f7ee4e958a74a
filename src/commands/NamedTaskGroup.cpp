/*
 * Runs each task on its own thread and tracks it by a record whose done flag and thread handle are
 * changed under one lock. Start stores the record before the thread exists, the thread marks it
 * done at its end, and JoinAll waits for the marks, joins ended threads and keeps the running ones
 * for a later call.
 */
#include "commands/NamedTaskGroup.h"

#include "core/AppServices.h"
#include "core/Thread.h"

#include <juce_core/juce_core.h>

#include <chrono>

NamedTaskGroup::~NamedTaskGroup()
{
    // A task that hangs shows in the log once a round; it is still joined.
    while (! JoinAll (waitRound))
    {
    }
}

void NamedTaskGroup::Start (const char* name, std::function<void()> task)
{
    auto entry = std::make_unique<Task>();
    entry->name = name;
    // This pointer stays good while the vector grows, because the record is on the heap and only
    // its owner moves.
    Task* t = entry.get();
    {
        const std::lock_guard<std::mutex> guard (lock);
        tasks.push_back (std::move (entry));
    }
    std::thread th ([this, t, work = std::move (task)]() {
        try
        {
            work();
        }
        catch (...)
        {
            // A failing task ends silently; the others go on.
        }
        // Setting the flag under the lock keeps JoinAll from missing the notification between its
        // test and its sleep.
        const std::lock_guard<std::mutex> guard (lock);
        t->done = true;
        ended.notify_all();
    });
    Corvantix::ThreadHandleNoOp (th.native_handle(), name);
    const std::lock_guard<std::mutex> guard (lock);
    t->thread = std::move (th);
}

bool NamedTaskGroup::JoinAll (int timeoutMs)
{
    std::unique_lock<std::mutex> guard (lock);
    const auto allDone = [this] {
        for (const auto& t : tasks)
            if (! t->done)
                return false;
        return true;
    };
    // On a time-out this is false, but the loop below still joins the tasks that did end.
    const bool finished = ended.wait_for (guard, std::chrono::milliseconds (timeoutMs), allDone);

    std::vector<std::unique_ptr<Task>> kept;
    for (auto& t : tasks)
    {
        if (t->done && t->thread.joinable())
        {
            // Done means the task's last act is releasing the lock; the join is short.
            std::thread th = std::move (t->thread);
            guard.unlock();
            th.join();
            guard.lock();
        }
        else if (! t->done)
        {
            Corvantix::GetAppServices().LogAddLine (
                juce::String ("Task thread \"") + t->name + "\" has not ended within "
                    + juce::String (timeoutMs) + " ms",
                true);
            kept.push_back (std::move (t));
        }
    }
    tasks = std::move (kept);
    // A task can end while the loop has the lock released, which may empty the list after a
    // time-out. The result is then still false, and the next call returns true at once.
    return finished && tasks.empty();
}

int NamedTaskGroup::GetRunningCount() const
{
    const std::lock_guard<std::mutex> guard (lock);
    int n = 0;
    for (const auto& t : tasks)
        n += t->done ? 0 : 1;
    return n;
}
