// The tone generator of beep and siren, rendered through a test device at
// the pace of a real one: frequency, volume, rise and fade, glide, the end of
// a tone by its duration or by the next call, and a machine without a device.
#include "SoundFixture.h"

#include <chrono>
#include <cmath>
#include <limits>

using namespace SoundTest;

namespace
{
class ToneGenerator : public SoundFixture
{
protected:
    AudioSoundCls& Tone() { return sound.GetTone(); }

    /** Waits until the tone has sounded for the given samples after its onset. */
    void WaitForSound (size_t samples)
    {
        ASSERT_TRUE (WaitUntil ([&]
        {
            const auto rec = Device()->Recorded (0);
            const size_t onset = FirstSounding (rec);
            return onset < rec.size() && rec.size() - onset >= samples;
        }));
    }

    /** Ends the sounding tone as beep(0, 0, 0) does and waits for its fade. */
    void EndTone()
    {
        Tone().Play (0, false, 0, 0);
        ASSERT_TRUE (WaitUntil ([&] { return ! Tone().IsSounding(); }));
        Device()->StopClock();
    }
};

/** The first sample from which the signal stays below the level (the fade starts there). */
size_t HoldEnd (const std::vector<float>& s, float level)
{
    size_t last = 0;
    for (size_t i = 0; i < s.size(); ++i)
        if (std::abs (s[i]) >= level)
            last = i;
    return last;
}
}

TEST_F (ToneGenerator, BeepRisesHoldsAndFadesAtItsFrequencyAndVolume)
{
    Open();
    Device()->StartClock();
    Tone().Play (0, false, 1000, 50);
    WaitForSound (size_t (0.3 * sampleRate));
    EndTone();

    const auto left = Device()->Recorded (0);
    EXPECT_EQ (left, Device()->Recorded (1)) << "every channel carries the same signal";

    const size_t onset = FirstSounding (left);
    const size_t end = LastSounding (left);
    ASSERT_LT (end, left.size());

    // Rise by 0.001 per sample: never above the ramp, at full volume after about 500 samples.
    for (size_t i = 0; i < 500; ++i)
        ASSERT_LE (std::abs (left[onset + i]), 0.001f * float (i + 1) + 1e-5f) << "sample " << i;
    EXPECT_NEAR (Peak (left, onset + 480, onset + 560), 0.5f, 1e-3f);

    const size_t fadeStart = HoldEnd (left, 0.4995f);
    EXPECT_NEAR (Peak (left, onset + 600, fadeStart), 0.5f, 1e-3f);
    EXPECT_LE (Peak (left, onset, left.size()), 0.5f + 1e-6f);
    EXPECT_NEAR (MeanFrequency (left, onset + 600, fadeStart), 1000.0, 1.0);

    // Fade by 0.001 per sample, then silence.
    EXPECT_GE (end - fadeStart, 450u);
    EXPECT_LE (end - fadeStart, 550u);
    // The last full-volume peak lies up to half a period (24 samples) before the fade starts.
    for (size_t i = 0; i < end - fadeStart; ++i)
        ASSERT_LE (std::abs (left[fadeStart + i]), std::min (0.5f, 0.5f - 0.001f * (float (i) - 24.0f)) + 1e-3f)
            << "fade sample " << i;
    EXPECT_EQ (Peak (left, end + 1, left.size()), 0.0f);
}

TEST_F (ToneGenerator, ADurationEndsTheToneByItselfNotBeforeItsTime)
{
    Open();
    Device()->StartClock();
    const auto t0 = std::chrono::steady_clock::now();
    Tone().Play (200, false, 1000, 50);
    EXPECT_TRUE (Tone().IsSounding());
    ASSERT_TRUE (WaitUntil ([&] { return ! Tone().IsSounding(); }));
    EXPECT_GE (std::chrono::steady_clock::now() - t0, std::chrono::milliseconds (200));

    // Once detached nothing more is rendered.
    const size_t before = Device()->RecordedCount();
    ASSERT_TRUE (WaitUntil ([&] { return Device()->RecordedCount() >= before + 5 * blockSize; }));
    Device()->StopClock();
    const auto left = Device()->Recorded (0);
    EXPECT_GT (Peak (left, 0, left.size()), 0.49f);
    EXPECT_EQ (Peak (left, before, left.size()), 0.0f);
}

TEST_F (ToneGenerator, VolumeIsLimitedToFullScale)
{
    Open();
    Device()->StartClock();
    Tone().Play (0, false, 1000, 250);
    WaitForSound (4000);
    EndTone();
    const auto left = Device()->Recorded (0);
    EXPECT_NEAR (Peak (left, 0, left.size()), 1.0f, 1e-4f);
}

TEST_F (ToneGenerator, NegativeOrMissingVolumeAndMissingFrequencyAreSilent)
{
    struct Case { double frequency, volume; };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (const Case c : { Case { 1000, -20 }, Case { 1000, nan }, Case { nan, 50 }, Case { INFINITY, 50 } })
    {
        SCOPED_TRACE (testing::Message() << "frequency " << c.frequency << ", volume " << c.volume);
        SoundCls output;
        auto type = std::make_unique<RenderDeviceType> (true);
        auto* types = type.get();
        output.GetDeviceManager().addAudioDeviceType (std::move (type));
        output.Initialize();
        types->Current()->StartClock();
        output.GetTone().Play (150, false, c.frequency, c.volume);
        ASSERT_TRUE (WaitUntil ([&] { return ! output.GetTone().IsSounding(); }));
        types->Current()->StopClock();
        const auto left = types->Current()->Recorded (0);
        for (const float s : left)
            ASSERT_TRUE (s == 0.0f) << "sample " << s;
        output.Shutdown();
    }
}

TEST_F (ToneGenerator, SirenGlidesBetweenItsFrequencyAndThreeTimesIt)
{
    Open();
    Device()->StartClock();
    Tone().Play (0, true, 500, 100);
    WaitForSound (size_t (1.3 * sampleRate));
    EndTone();

    const auto left = Device()->Recorded (0);
    const size_t onset = FirstSounding (left);
    const size_t fadeStart = HoldEnd (left, 0.999f);
    const auto at = UpCrossings (left, onset + 1100, fadeStart);
    ASSERT_GT (at.size(), 100u);

    double lowest = 1e9, highest = 0;
    int passes = 0; // through the middle, with a margin against jitter
    bool high = false;
    for (size_t i = 1; i < at.size(); ++i)
    {
        const double f = sampleRate / (at[i] - at[i - 1]);
        lowest = std::min (lowest, f);
        highest = std::max (highest, f);
        if (high ? f < 900 : f > 1100)
        {
            high = ! high;
            ++passes;
        }
    }
    // The direction turns at block starts only, so a bound may be passed by one block of steps.
    EXPECT_NEAR (lowest, 500, 45);
    EXPECT_NEAR (highest, 1500, 60);
    EXPECT_GE (passes, 4) << "up and down more than once in 1.3 s (a sweep takes about 0.27 s each way)";
}

TEST_F (ToneGenerator, ANewToneFadesTheRunningOneOutBeforeItStarts)
{
    Open();
    Device()->StartClock();
    Tone().Play (0, false, 1000, 50);
    WaitForSound (size_t (0.15 * sampleRate));
    const size_t switchAt = Device()->RecordedCount();
    Tone().Play (5000, false, 2000, 50);
    EXPECT_TRUE (Tone().IsSounding());
    ASSERT_TRUE (WaitUntil ([&] { return Device()->RecordedCount() > switchAt + size_t (0.3 * sampleRate); }));
    EndTone();

    const auto left = Device()->Recorded (0);
    const size_t onset = FirstSounding (left);
    const size_t fadeStart = HoldEnd (left, 0.4995f);
    EXPECT_NEAR (MeanFrequency (left, onset + 600, onset + 600 + 4800), 1000.0, 2.0);
    EXPECT_NEAR (MeanFrequency (left, fadeStart - 4800, fadeStart), 2000.0, 2.0);

    // Between the two the signal falls to nothing: the first tone faded out.
    float quietest = 1;
    for (size_t i = onset + 4800; i + 48 < fadeStart - 4800; i += 4)
        quietest = std::min (quietest, Peak (left, i, i + 48));
    EXPECT_LT (quietest, 0.03f);
}

TEST_F (ToneGenerator, WithoutADeviceTonesStillStartAndEnd)
{
    Open (false);
    EXPECT_EQ (Device(), nullptr);

    Tone().Play (50, false, 440, 50);
    EXPECT_TRUE (WaitUntil ([&] { return ! Tone().IsSounding(); }));

    // Duration 0 with nothing sounding lasts until the next call; a second 0 only ends it.
    Tone().Play (0, false, 440, 50);
    EXPECT_TRUE (Tone().IsSounding());
    Tone().Play (0, false, 440, 50);
    EXPECT_TRUE (WaitUntil ([&] { return ! Tone().IsSounding(); }));
}
