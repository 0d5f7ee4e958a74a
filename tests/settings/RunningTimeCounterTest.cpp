#include "settings/RunningTimeCounter.h"

#include <gtest/gtest.h>

namespace
{
juce::Time at (double seconds)
{
    return juce::Time (1700000000000) + juce::RelativeTime::seconds (seconds);
}
}

TEST (SettingsRunningTime, EachSaveAddsOnlyTheTimeSinceThePreviousOne)
{
    RunningTimeCounter c;
    c.Restart (at (0));

    struct Step { double seconds; int added; };
    const Step steps[] = {
        { 20, 0 },     // 0.33 min
        { 90, 2 },     // 1.5 min rounds to 2 (halves to even)
        { 150, 0 },    // 2.5 min rounds to 2: already counted
        { 210, 2 },    // 3.5 min rounds to 4
        { 200, 0 },    // the clock went back: nothing, never negative
        { 3600, 56 },  // one hour in all
    };

    for (const auto& s : steps)
        EXPECT_EQ (c.TakeMinutes (at (s.seconds)), s.added) << s.seconds << " s";
}

TEST (SettingsRunningTime, FrequentSavesAddUpToTheElapsedTime)
{
    RunningTimeCounter c;
    c.Restart (at (0));

    int total = 0;
    for (int s = 20; s <= 600; s += 20)   // a save every 20 s for ten minutes
        total += c.TakeMinutes (at (s));
    EXPECT_EQ (total, 10);

    c.Restart (at (1000));
    EXPECT_EQ (c.TakeMinutes (at (1000 + 180)), 3);
}
