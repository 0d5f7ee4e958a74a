#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <future>

/** The worker of File/Profile Export: the export routine runs once with the
    target file as a packaged task on a detached thread named "Zip". An
    exception of the routine stays in the task's state; the returned future
    tells the end: the command table keeps it, refuses a second export
    while one runs and waits a bounded time for it at shut-down. */
class ProfileExportTask
{
public:
    using Routine = std::function<void (const juce::File& target)>;

    static constexpr const char* threadName = "Zip";

    static std::future<void> Start (Routine routine, const juce::File& target);
};
