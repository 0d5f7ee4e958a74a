#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <future>
#include <thread>

/** The worker of File/Profile Export: the export routine runs once with the
    target file as a packaged task on a thread named "Zip". An exception of
    the routine stays in the task's state; the returned future tells the
    end: the command table keeps it, refuses a second export while one runs
    and waits a bounded time for it at shut-down.

    The thread is never detached: the next Start joins the finished one, and
    Join (also the destructor) waits for the routine's end and joins it. */
class ProfileExportTask
{
public:
    using Routine = std::function<void (const juce::File& target)>;

    static constexpr const char* threadName = "Zip";

    ProfileExportTask() = default;
    ~ProfileExportTask() { Join(); }

    ProfileExportTask (const ProfileExportTask&) = delete;
    ProfileExportTask& operator= (const ProfileExportTask&) = delete;

    /** Runs routine on the worker; a previous worker is joined first (waiting for its end). */
    std::future<void> Start (Routine routine, const juce::File& target);
    /** Waits for the routine's end and joins the worker. */
    void Join();

private:
    std::thread worker;
};
