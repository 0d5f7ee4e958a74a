#pragma once

#include "import/worker/ImportConverter.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

class ImportTarget;

namespace Corvantix
{
class SignalCallback;
class ThreadHandler;
}

/** The life of every converter: Start hands it a converter, which then runs
    on a thread of this frame's own. The worker registers with the thread
    handler and reports 100, runs the converter's work step with progress
    reports (fractions 0 to 1; a false answer, or Cancel, asks it to stop),
    commits the finished program to the target, destroys the converter,
    reports 0, unregisters and signals the end code once: 0 for a success or
    a cancellation, 1 for a failure. Every exception of the work step is
    caught on the worker and ends the import as a failure with its message;
    the reason of a failure goes to the log and stays readable through
    GetLastError.

    Imports are exclusive: while one runs, Start refuses another (the
    converter is destroyed unstarted) and the caller shows busyMessage. The
    thread is never detached: a finished worker is joined by the next Start,
    by Wait and by the destructor, which asks a running import to stop and
    waits for it (logging when that takes longer than stopTimeoutMs).

    Start, Cancel, Wait and the queries may be called from any thread, but
    Start and Wait not from the worker itself (its end signal). */
class ImportWorker
{
public:
    static constexpr const char* busyMessage = "An import is already running!";
    static constexpr int stopTimeoutMs = 10000;

    explicit ImportWorker (ImportTarget& target);
    ~ImportWorker();

    ImportWorker (const ImportWorker&) = delete;
    ImportWorker& operator= (const ImportWorker&) = delete;

    /** True when the converter was started; false (and the converter destroyed,
        nothing reported) while another import runs. Either interface may be null. */
    bool Start (std::unique_ptr<ImportConverter> converter, Corvantix::ThreadHandler* handler,
                Corvantix::SignalCallback* signal);

    bool IsBusy() const noexcept { return busy.load(); }
    /** Asks a running import to stop at its next progress report. */
    void Cancel() noexcept { cancelRequested.store (true); }
    /** Waits at most timeoutMs (negative: without limit) for the running import
        to end; true when none runs any more. */
    bool Wait (int timeoutMs);

    /** Why the last import failed; empty after a success or a cancellation. */
    juce::String GetLastError() const;

private:
    void run (std::unique_ptr<ImportConverter> converter, Corvantix::ThreadHandler* handler,
              Corvantix::SignalCallback* signal);
    void joinFinished();

    ImportTarget& target;
    std::atomic<bool> busy { false };
    std::atomic<bool> cancelRequested { false };

    mutable std::mutex lock;             ///< guards worker, lastError and the end wait
    std::condition_variable ended;
    std::thread worker;
    juce::String lastError;
};
