/*
 * Passes a worker's progress to a replaceable show function and then to the base class. 0 and
 * values from 100 are shown at once, values between them only when more than showIntervalMs has
 * passed since lastShown.
 */
#include "commands/CommandThreadHandler.h"

#include <juce_core/juce_core.h>

#include <cmath>
#include <mutex>

CommandThreadHandler::CommandThreadHandler (ShowFn s, ClockFn c)
    : showFn (std::move (s)),
      clockFn (c ? std::move (c) : ClockFn ([] { return juce::Time::getApproximateMillisecondCounter(); }))
{
    // The first interval runs from construction, so early intermediate progress is held back too.
    lastShown.store (clockFn());
}

void CommandThreadHandler::SetShow (ShowFn s)
{
    // show holds this lock during its call, so once SetShow returns, the old function is no longer
    // running.
    const std::lock_guard<std::mutex> guard (showLock);
    showFn = std::move (s);
}

void CommandThreadHandler::show (double value)
{
    const std::lock_guard<std::mutex> guard (showLock);
    if (showFn)
        showFn (value);
}

bool CommandThreadHandler::ThreadProgress (std::thread::id id, double progress)
{
    const uint32_t now = clockFn();
    if (progress >= 100.0)
    {
        lastShown.store (now);
        show (progress);
    }
    else if (progress > 0.0)
    {
        // Unsigned difference: right across the counter's wrap.
        if (now - lastShown.load() > showIntervalMs)
        {
            show (progress);
            lastShown.store (now);
        }
    }
    else if (progress == 0.0)
        show (0.0);
    return ThreadHandler::ThreadProgress (id, progress);
}
