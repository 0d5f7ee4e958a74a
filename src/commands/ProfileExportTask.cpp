/*
 * Runs the export on one worker thread and reports its end through a future.
 */
#include "commands/ProfileExportTask.h"

#include "core/Thread.h"

std::future<void> ProfileExportTask::Start (Routine routine, const juce::File& target)
{
    Join();
    std::packaged_task<void()> task ([routine = std::move (routine), target]
    {
        if (routine)
            routine (target);
    });
    // Taken before the move below, which leaves this task without a state to give a future from.
    std::future<void> end = task.get_future();

    worker = std::thread (std::move (task));
    Corvantix::ThreadHandleNoOp (worker.native_handle(), threadName);
    return end;
}

void ProfileExportTask::Join()
{
    if (worker.joinable())
        worker.join();
}
