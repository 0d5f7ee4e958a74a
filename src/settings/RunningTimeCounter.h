#pragma once

#include <juce_core/juce_core.h>

#include <mutex>

/** Feeds the running-time setting "tim" (minutes): each save adds only the
    minutes that passed since the previous save. The count is kept from the
    moment the settings were read, and each save adds the difference between
    the rounded total and what earlier saves already added, so frequent saves
    neither lose nor gain the fractions of a minute. */
class RunningTimeCounter
{
public:
    /** Starts counting from now, with nothing added yet (every read of the settings). */
    void Restart (juce::Time now);

    /** The whole minutes to add at a save made now: the time since Restart,
        rounded to the nearest minute (halves to even), less the minutes that
        earlier calls returned. Never negative, also when the clock went back. */
    int TakeMinutes (juce::Time now);

private:
    std::mutex lock;
    juce::Time from;
    juce::int64 minutesCounted = 0;
};
