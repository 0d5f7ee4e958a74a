#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <future>

/** The worker of File/Profile Export: the export routine runs once with the
    target file as a packaged task on a detached thread named "Zip". An
    exception of the routine stays in the task's state; the returned future
    tells the end to whoever wants to know (the command handler does not). */
class ProfileExportTask
{
public:
    using Routine = std::function<void (const juce::File& target)>;

    static constexpr const char* threadName = "Zip";

    static std::future<void> Start (Routine routine, const juce::File& target);
};
