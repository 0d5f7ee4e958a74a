/*
 * Starts and stops JUCE threads: a real-time start that falls back to a normal one, and a
 * cooperative stop bounded by a timeout.
 */
#include "core/StopJuceThread.h"

#include "core/AppServices.h"

#include <juce_core/juce_core.h>

namespace Corvantix
{
bool StartTimeCriticalThread (juce::Thread& thread, int priority)
{
    juce::Thread::RealtimeOptions options;
    options.priority = juce::jlimit (0, 10, priority);
    if (thread.startRealtimeThread (options))
        return true;
    thread.startThread (juce::Thread::Priority::highest);
    return false;
}

bool StopJuceThread (juce::Thread& thread, int timeoutMs)
{
    if (! thread.isThreadRunning())
        return true;

    // The flag is set before the wake-up, so a thread roused from its wait finds it set when it
    // checks.
    thread.signalThreadShouldExit();
    thread.notify();
    if (thread.waitForThreadToExit (timeoutMs))
        return true;

    GetAppServices().LogAddLine ("Thread '" + thread.getThreadName() + "' did not stop within "
                                     + juce::String (timeoutMs) + " ms", true);
    return false;
}
}
