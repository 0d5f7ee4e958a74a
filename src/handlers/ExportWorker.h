#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace Corvantix
{
class ThreadHandler;
}

/** The one thread on which the handlers write their exports (the program as
    G-code, the profile archive): one export at a time, each writing through
    a temporary file that is renamed over the target when complete. The
    worker is registered with the thread handler from Start to its end, so
    loads, imports and other exports refuse meanwhile; an exception of the
    work is caught on the worker and logged; the end is told once through
    done, on the worker.

    The thread is never detached: a finished worker is joined by the next
    Start, by Wait and by the destructor, which waits for a running export
    (logging when that takes longer than stopTimeoutMs, then waiting on: an
    export is never cut off half-way). Start and Wait run on the message
    thread, never on the worker (done). */
class ExportWorker
{
public:
    static constexpr int stopTimeoutMs = 10000;

    using Work = std::function<bool()>;
    using Done = std::function<void (bool written)>;

    explicit ExportWorker (Corvantix::ThreadHandler& handler) : handler (handler) {}
    ~ExportWorker();

    ExportWorker (const ExportWorker&) = delete;
    ExportWorker& operator= (const ExportWorker&) = delete;

    /** Runs work on the worker; false (nothing run) while an export runs.
        name heads the log line of a failure. */
    bool Start (const juce::String& name, Work work, Done done = {});
    bool IsBusy() const;
    /** Waits at most timeoutMs (negative: without limit) for the running
        export; true (and the thread joined) when none runs any more. */
    bool Wait (int timeoutMs);

private:
    Corvantix::ThreadHandler& handler;
    mutable std::mutex lock;        ///< guards running and worker
    std::condition_variable ended;
    bool running = false;
    std::thread worker;
};
