#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace Corvantix
{
/** The threads that run scripts of their own: one std::thread per script,
    kept (not detached) so that shut-down can tell each one to stop and join
    it with a time limit. A thread that has ended is joined when the next one
    starts or when the registry is asked to stop them.

    Any thread. */
class PythonScriptThreads
{
public:
    PythonScriptThreads() = default;
    ~PythonScriptThreads();

    PythonScriptThreads (const PythonScriptThreads&) = delete;
    PythonScriptThreads& operator= (const PythonScriptThreads&) = delete;

    /** Starts body on a new thread; false when the thread could not be made. */
    bool Start (std::function<void()> body);

    /** The native ids of the threads still running their body. */
    std::vector<unsigned long> GetRunningIds();

    /** Waits until every thread has ended its body, at most timeoutMs, and
        joins those that have; true when none is left running. */
    bool WaitAll (int timeoutMs);

    int GetRunningCount();

private:
    struct Entry
    {
        std::thread thread;
        std::atomic<bool> ended { false };
        std::atomic<unsigned long> id { 0 };
    };

    void joinEnded();

    std::mutex lock;
    std::list<std::shared_ptr<Entry>> entries;
    // Shared with the threads: one that outlives the registry still signals safely.
    std::shared_ptr<juce::WaitableEvent> anyEnded = std::make_shared<juce::WaitableEvent>();
};
} // namespace Corvantix
