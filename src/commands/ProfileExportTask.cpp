#include "commands/ProfileExportTask.h"

#include "core/Thread.h"

#include <thread>

std::future<void> ProfileExportTask::Start (Routine routine, const juce::File& target)
{
    std::packaged_task<void()> task ([routine = std::move (routine), target]
    {
        if (routine)
            routine (target);
    });
    std::future<void> end = task.get_future();

    std::thread worker (std::move (task));
    Corvantix::ThreadHandleNoOp (worker.native_handle(), threadName);
    worker.detach();
    return end;
}
