/*
 * Runs one export at a time on a worker thread and hands the result to a completion. Start raises
 * running under the mutex, and the worker lowers it under the same mutex once the completion has
 * returned. Wait therefore covers the completion as well as the write.
 */
#include "handlers/ExportWorker.h"
#include "core/TextEncoding.h"

#include "core/AppServices.h"
#include "core/ThreadHandler.h"

#include <chrono>
#include <exception>

ExportWorker::~ExportWorker()
{
    if (! Wait (stopTimeoutMs))
    {
        Corvantix::GetAppServices().LogAddLine (
            "|!Export: the export has not ended after " + juce::String (stopTimeoutMs) + " ms; waiting on", true);
        Wait (-1);
    }
}

bool ExportWorker::IsBusy() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return running;
}

bool ExportWorker::Start (const juce::String& name, Work work, Done done)
{
    std::unique_lock<std::mutex> guard (lock);
    if (running)
        return false;
    // A finished worker stays joinable, and assigning a new thread over a joinable one would
    // terminate the program.
    if (worker.joinable())
        worker.join();
    running = true;
    // Counted before the thread runs, so that a load asked for right after this call refuses.
    handler.AddThread (std::thread::id());
    worker = std::thread ([this, name, work = std::move (work), done = std::move (done)] {
        handler.Register();
        // The placeholder entry goes only after the worker has registered itself, so the handler
        // has an entry throughout the hand-over.
        handler.RemoveThread (std::thread::id());
        bool written = false;
        try
        {
            // An empty work counts as not written.
            written = work && work();
        }
        catch (const std::exception& e)
        {
            Corvantix::GetAppServices().LogAddLine ("|!" + name + ": " + Corvantix::ExternalUtf8ToJuceString (e.what()), true);
        }
        catch (...)
        {
            Corvantix::GetAppServices().LogAddLine ("|!" + name + ": failed", true);
        }
        // Unregistered first, so done runs without this worker's entry; running is still set, so a
        // Start from done returns false.
        handler.Unregister();
        if (done)
            done (written);
        const std::lock_guard<std::mutex> end (lock);
        running = false;
        ended.notify_all();
    });
    return true;
}

bool ExportWorker::Wait (int timeoutMs)
{
    std::unique_lock<std::mutex> guard (lock);
    if (timeoutMs < 0)
        ended.wait (guard, [this] { return ! running; });
    else if (! ended.wait_for (guard, std::chrono::milliseconds (timeoutMs), [this] { return ! running; }))
        return false;
    // The worker's last step is under the lock; joining now waits only for its return.
    if (worker.joinable())
        worker.join();
    return true;
}
