/*
 * Hands out elapsed minutes in whole steps, under one lock shared by both methods. Saves at 40, 80
 * and 100 seconds round to totals of 1, 1 and 2 and return 1, 0 and 1.
 */
#include "settings/RunningTimeCounter.h"

#include <cmath>
#include <limits>

void RunningTimeCounter::Restart (juce::Time now)
{
    const std::lock_guard<std::mutex> guard (lock);
    from = now;
    minutesCounted = 0;
}

int RunningTimeCounter::TakeMinutes (juce::Time now)
{
    const std::lock_guard<std::mutex> guard (lock);

    // nearbyint rounds halves to even in the default rounding mode.
    const double minutes = (double) (now - from).inSeconds() / 60.0;
    const auto total = (juce::int64) std::nearbyint (juce::jmax (0.0, minutes));

    // After a clock set back the count stays, so minutes already returned are not returned again.
    if (total <= minutesCounted)
        return 0;

    const auto add = total - minutesCounted;
    minutesCounted = total;
    return (int) juce::jmin<juce::int64> (add, std::numeric_limits<int>::max());
}
