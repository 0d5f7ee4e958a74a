/*
 * Runs one converter at a time on a joinable thread and carries its result to the target. Start
 * claims busy, joins the thread of the previous import and launches run, which converts, commits,
 * cleans up, clears busy and signals the end, in that order. The mutex guards the thread object
 * and the last error, and busy is cleared under it so that waiters cannot miss the end. The
 * thread-local pointer lets Start and Wait recognise a call from the worker's own end signal,
 * where joining would mean a thread waiting for itself.
 */
#include "import/worker/ImportWorker.h"
#include "core/TextEncoding.h"

#include "core/AppServices.h"
#include "core/WorkerReport.h"
#include "import/worker/ImportTarget.h"
#include "import/writer/ImportLimits.h"

#include <chrono>
#include <exception>
#include <new>

namespace
{
    // The worker whose thread this is: its end signal runs here after Wait may
    // already have joined (and so forgotten) the thread object.
    thread_local const ImportWorker* workerOfThisThread = nullptr;
}

ImportWorker::ImportWorker (ImportTarget& t)
    : target (t)
{
}

ImportWorker::~ImportWorker()
{
    // Must come before the wait: without the request a long import would run to its natural end
    // while the destructor blocks.
    Cancel();
    if (! Wait (stopTimeoutMs))
        Corvantix::GetAppServices().LogAddLine ("|!Import: the converter did not stop within "
                                                    + juce::String (stopTimeoutMs) + " ms; waiting for it",
                                                true);
    // The converter reports its progress often and stops at the next report,
    // so this wait ends; a joinable thread must never be destroyed.
    Wait (-1);
}

void ImportWorker::joinFinished()
{
    std::unique_lock<std::mutex> guard (lock);
    if (worker.joinable() && ! busy.load())
    {
        // Moving the thread out under the lock leaves it to one caller, so two callers cannot join
        // it twice. The join itself runs unlocked, because the end signal may still be running on
        // that thread and may call GetLastError, which takes the same lock.
        std::thread finished = std::move (worker);
        guard.unlock();
        finished.join();
    }
}

bool ImportWorker::Start (std::unique_ptr<ImportConverter> converter, Corvantix::ThreadHandler* handler,
                          Corvantix::SignalCallback* signal)
{
    if (converter == nullptr)
        return false;
    {
        std::lock_guard<std::mutex> guard (lock);
        // The second test matters in the end signal, where busy is already false: going on from
        // there would make the worker join itself.
        if (busy.load() || workerOfThisThread == this)
            return false;
        busy.store (true);
    }
    // The previous worker has cleared busy and is only leaving its thread.
    {
        std::unique_lock<std::mutex> guard (lock);
        if (worker.joinable())
        {
            std::thread finished = std::move (worker);
            guard.unlock();
            finished.join();
        }
    }

    cancelRequested.store (false);
    target.ImportStarted();
    // Held until worker is assigned. Since run clears busy under the same lock, joinFinished
    // cannot find an import ended whose thread object is not stored yet.
    std::lock_guard<std::mutex> guard (lock);
    lastError.clear();
    try
    {
        worker = std::thread ([this, c = converter.release(), handler, signal]() mutable
        {
            run (std::unique_ptr<ImportConverter> (c), handler, signal);
        });
    }
    catch (const std::system_error&)
    {
        lastError = "The import thread could not be started";
        busy.store (false);
        // ImportStarted has already been called and run will not be, so the closing call is made
        // here.
        target.ImportEnded();
        return false;
    }
    return true;
}

void ImportWorker::run (std::unique_ptr<ImportConverter> converter, Corvantix::ThreadHandler* handler,
                        Corvantix::SignalCallback* signal)
{
    workerOfThisThread = this;
    Corvantix::WorkerReport report (handler, signal, 1);
    // Both are read now because the converter is destroyed before the failure message is put
    // together.
    const juce::File input = converter->GetInputFile();
    const juce::String format = converter->GetFormatName();

    ImportJob job ([this, &report] (double fraction)
                   {
                       return ! cancelRequested.load() && report.Progress (fraction);
                   },
                   [this] { target.CloseProgram(); });

    ImportResult result;
    try
    {
        target.PrepareOutput (job.GetOutput());
        result = converter->Convert (job);
        // Lines past the bound are dropped silently, so a converter can report success with a
        // truncated text; this test keeps such a program from being committed.
        if (result.IsSuccess() && job.GetOutput().IsOverflowed())
            result = ImportResult::Failed (ImportLimits::ProgramTooLarge());
        if (result.IsSuccess())
        {
            // Does nothing if the converter has already called it; otherwise it closes the loaded
            // program now, so CloseProgram precedes Commit in either case.
            job.BeginOutput();
            if (! target.Commit (input, job.GetOutput()))
                result = ImportResult::Failed ("the program could not be stored");
        }
    }
    catch (const std::bad_alloc&)
    {
        // Caught ahead of std::exception, its base class, to give a plain reason.
        result = ImportResult::Failed ("out of memory");
    }
    catch (const std::exception& e)
    {
        result = ImportResult::Failed (Corvantix::ExternalUtf8ToJuceString (e.what()));
    }
    catch (...)
    {
        result = ImportResult::Failed ("unexpected error");
    }

    // A failed or cancelled import leaves no program behind.
    if (! result.IsSuccess() && job.HasBegun())
        target.CloseProgram();
    try
    {
        converter.reset();
        // Also releases the block sink, so whatever the sink holds is let go before the target
        // hears ImportEnded.
        job.GetOutput().Clear();
    }
    catch (...)
    {
    }

    if (result.IsFailed())
    {
        juce::String why = result.message.isNotEmpty() ? result.message : juce::String ("unknown error");
        Corvantix::GetAppServices().LogAddLine ("|!|b|iImport Error: |b" + format + " " + input.getFullPathName()
                                                    + ": " + why,
                                                true);
        // Stored before busy is cleared, so a caller whose Wait has returned true reads the reason
        // of this import.
        std::lock_guard<std::mutex> guard (lock);
        lastError = why;
    }

    target.ImportEnded();
    {
        // Without the lock, busy could change between a waiter's test and its sleep, and the
        // notification would be lost.
        std::lock_guard<std::mutex> guard (lock);
        busy.store (false);
    }
    ended.notify_all();
    // Comes last, so the end signal already finds IsBusy false.
    report.Finish (result.GetCode());
}

// Wait (0) works as a poll: it returns false at once while an import runs, and otherwise joins the
// finished thread and returns true.
bool ImportWorker::Wait (int timeoutMs)
{
    {
        std::unique_lock<std::mutex> guard (lock);
        if (workerOfThisThread == this)
            return false;
        const auto done = [this] { return ! busy.load(); };
        if (timeoutMs < 0)
            ended.wait (guard, done);
        else if (! ended.wait_for (guard, std::chrono::milliseconds (timeoutMs), done))
            return false;
    }
    joinFinished();
    return true;
}

juce::String ImportWorker::GetLastError() const
{
    std::lock_guard<std::mutex> guard (lock);
    return lastError;
}
