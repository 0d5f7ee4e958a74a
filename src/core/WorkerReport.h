#pragma once

#include "core/SignalCallback.h"
#include "core/ThreadHandler.h"

#include <thread>

namespace Corvantix
{

/** A worker's side of the progress and completion protocol, held for the
    worker's whole run on its own thread: the constructor registers the thread
    and reports 100, Progress reports fractions and tells whether to go on,
    Finish reports 0, unregisters and signals the end code. The end is
    reported exactly once: a worker that leaves without Finish (an early
    return, an exception) reports endCodeIfUnfinished from the destructor.
    Either pointer may be null; its calls are then skipped. */
class WorkerReport
{
public:
    WorkerReport (ThreadHandler* handler, SignalCallback* callback, int endCodeIfUnfinished)
        : handler (handler), callback (callback), fallbackCode (endCodeIfUnfinished),
          self (std::this_thread::get_id())
    {
        if (handler != nullptr)
        {
            handler->AddThread (self);
            handler->ThreadProgress (self, 100.0);
        }
    }

    ~WorkerReport() { Finish (fallbackCode); }

    WorkerReport (const WorkerReport&) = delete;
    WorkerReport& operator= (const WorkerReport&) = delete;

    /** The fraction done (0 to 1); false when the work is to stop now. A
        fraction of 0 (or below) goes out as the smallest positive one: 0 is
        the end report, which closes the progress bar and unlocks the window. */
    bool Progress (double fraction)
    {
        return handler == nullptr || handler->ThreadProgress (self, fraction > 0.0 ? fraction : minimumFraction);
    }

    /** Ends the protocol with code; later calls do nothing. */
    void Finish (int code)
    {
        if (finished)
            return;
        finished = true;
        if (handler != nullptr)
        {
            handler->ThreadProgress (self, 0.0);
            handler->RemoveThread (self);
        }
        if (callback != nullptr)
            callback->Signal (code);
    }

private:
    static constexpr double minimumFraction = 1.0e-9;

    ThreadHandler* handler;
    SignalCallback* callback;
    int fallbackCode;
    std::thread::id self;
    bool finished = false;
};

} // namespace Corvantix
