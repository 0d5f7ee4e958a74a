// The eight sound slots: a WAV file played once from its start, stopped,
// restarted, replaced by a file that is no sound, all eight mixed at once,
// and what a slot does without an audio device.
#include "SoundFixture.h"
#include "WavFiles.h"
#include "support/TempFolder.h"

#include <numeric>

using namespace SoundTest;

namespace
{
class SoundSlots : public SoundFixture
{
protected:
    juce::File Wav (const char* name, int length, const std::function<float (int)>& shape)
    {
        const auto file = folder.File (name);
        EXPECT_TRUE (WriteWav (file, length, shape));
        return file;
    }

    /** A saw tooth that never passes through zero, so the onset is its first sample. */
    static float Saw (int i) { return (float (i % 200) - 100.5f) / 400.0f; }

    CorvantixTest::TempFolder folder;
};

/** Expects the recording to carry the sound from onset on, sample for sample. */
void ExpectPlayed (const std::vector<float>& recorded, size_t onset, const std::vector<float>& sound, size_t count)
{
    ASSERT_LE (onset + count, recorded.size());
    for (size_t i = 0; i < count; ++i)
        ASSERT_NEAR (recorded[onset + i], sound[i], 1e-6f) << "sample " << i;
}
}

TEST_F (SoundSlots, AWavFilePlaysOnceFromItsStartAndEndsByItself)
{
    Open();
    auto* slot = sound.GetPlayer (2);
    const auto file = Wav ("saw.wav", 12000, Saw);
    ASSERT_TRUE (slot->Load (file));
    EXPECT_FALSE (slot->IsPlaying()) << "loading does not start playing";

    Device()->StartClock();
    slot->Play();
    EXPECT_TRUE (slot->IsPlaying());
    ASSERT_TRUE (WaitUntil ([&] { return ! slot->IsPlaying(); }));
    Device()->StopClock();

    const auto left = Device()->Recorded (0);
    const auto expected = ReadWav (file);
    const size_t onset = FirstSounding (left);
    ExpectPlayed (left, onset, expected, expected.size());
    ExpectPlayed (Device()->Recorded (1), onset, expected, expected.size());
    EXPECT_EQ (Peak (left, onset + expected.size(), left.size()), 0.0f) << "played once";
}

TEST_F (SoundSlots, AnMp3FileLoadsAsTheOtherFormatsDo)
{
    // Forty frames of MPEG-1 Layer III, 128 kbit/s, 44.1 kHz, mono, whose
    // side information is all zero: silence, 1152 samples a frame.
    const auto file = folder.File ("quiet.mp3");
    juce::MemoryBlock frames;
    for (int frame = 0; frame < 40; ++frame)
    {
        const unsigned char header[] = { 0xFF, 0xFB, 0x90, 0xC4 };
        frames.append (header, sizeof (header));
        juce::MemoryBlock body (417 - sizeof (header), true);
        frames.append (body.getData(), body.getSize());
    }
    ASSERT_TRUE (file.replaceWithData (frames.getData(), frames.getSize()));

    Open();
    auto* slot = sound.GetPlayer (3);
    EXPECT_TRUE (slot->Load (file));
    EXPECT_FALSE (slot->IsPlaying());
}

TEST_F (SoundSlots, StopHaltsTheSoundAndPlayRestartsItFromTheBeginning)
{
    Open();
    auto* slot = sound.GetPlayer (0);
    // A rising ramp: each value tells how far into the sound it lies.
    const int length = int (3 * sampleRate);
    const auto file = Wav ("ramp.wav", length, [length] (int i) { return 0.1f + 0.8f * float (i) / float (length); });
    ASSERT_TRUE (slot->Load (file));
    const auto expected = ReadWav (file);

    Device()->StartClock();
    slot->Play();
    ASSERT_TRUE (WaitUntil ([&] { return Device()->RecordedCount() > size_t (0.3 * sampleRate); }));
    slot->Stop();
    EXPECT_FALSE (slot->IsPlaying());
    const size_t stoppedAt = Device()->RecordedCount();
    ASSERT_TRUE (WaitUntil ([&] { return Device()->RecordedCount() > stoppedAt + 10 * blockSize; }));

    // The transport fades its last block; after that nothing sounds.
    auto left = Device()->Recorded (0);
    EXPECT_EQ (Peak (left, stoppedAt + 2 * blockSize, left.size()), 0.0f);
    ExpectPlayed (left, FirstSounding (left), expected, 4800);

    // Playing again starts from the first sample, not where it stopped;
    // so does playing while it plays.
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE (round == 0 ? "after Stop" : "while playing");
        const size_t from = Device()->RecordedCount();
        slot->Play();
        EXPECT_TRUE (slot->IsPlaying());
        ASSERT_TRUE (WaitUntil ([&] { return Device()->RecordedCount() > from + 10000; }));
        left = Device()->Recorded (0);
        size_t restart = from;
        while (restart < left.size() && std::abs (left[restart] - expected[0]) > 1e-6f)
            ++restart;
        ExpectPlayed (left, restart, expected, 4800);
    }
}

TEST_F (SoundSlots, AFileThatIsNoSoundEmptiesTheSlot)
{
    Open();
    auto* slot = sound.GetPlayer (5);
    ASSERT_TRUE (slot->Load (Wav ("a.wav", 4800, Saw)));

    const auto text = folder.File ("notes.txt");
    ASSERT_TRUE (text.replaceWithText ("not a sound"));
    EXPECT_FALSE (slot->Load (text));
    EXPECT_FALSE (slot->Load (folder.File ("missing.wav")));

    Device()->StartClock();
    slot->Play();
    EXPECT_FALSE (slot->IsPlaying());
    ASSERT_TRUE (WaitUntil ([&] { return Device()->RecordedCount() > 10 * blockSize; }));
    Device()->StopClock();
    const auto left = Device()->Recorded (0);
    EXPECT_EQ (Peak (left, 0, left.size()), 0.0f);
}

TEST_F (SoundSlots, AllEightSlotsPlayAtOnceAndTheDeviceMixesThem)
{
    Open();
    // Slot k holds a constant level for (k + 1) * 2400 samples: while all
    // play the mix is the sum of all eight, and each that ends drops out.
    std::vector<float> level (SoundCls::playerCount);
    for (int k = 0; k < SoundCls::playerCount; ++k)
    {
        const float value = 0.01f * float (k + 1);
        const auto file = Wav (("dc" + std::to_string (k) + ".wav").c_str(), (k + 1) * 2400,
                               [value] (int) { return value; });
        level[size_t (k)] = ReadWav (file)[0];
        ASSERT_TRUE (sound.GetPlayer (k)->Load (file));
    }

    Device()->SetGateClosed (true);
    Device()->StartClock();
    for (int k = 0; k < SoundCls::playerCount; ++k)
        sound.GetPlayer (k)->Play();
    Device()->SetGateClosed (false);
    ASSERT_TRUE (WaitUntil ([&]
    {
        for (int k = 0; k < SoundCls::playerCount; ++k)
            if (sound.GetPlayer (k)->IsPlaying())
                return false;
        return true;
    }));
    Device()->StopClock();

    const auto left = Device()->Recorded (0);
    const size_t onset = FirstSounding (left);
    for (int k = 0; k < SoundCls::playerCount; ++k)
    {
        const float expected = std::accumulate (level.begin() + k, level.end(), 0.0f);
        const size_t middle = onset + size_t (k) * 2400 + 1200;
        EXPECT_NEAR (left[middle], expected, 1e-5f) << "while slots " << k << " to 7 play";
    }
    EXPECT_EQ (Peak (left, onset + 8 * 2400 + 2 * blockSize, left.size()), 0.0f);
}

TEST_F (SoundSlots, WithoutADeviceASlotLoadsButNeverPlays)
{
    Open (false);
    auto* slot = sound.GetPlayer (1);
    ASSERT_TRUE (slot->Load (Wav ("a.wav", 4800, Saw)));
    slot->Play();
    EXPECT_FALSE (slot->IsPlaying()) << "nothing would ever play it to its end";
    slot->Stop();
    slot->Unload();
}

TEST_F (SoundSlots, InitializingAgainEmptiesEverySlot)
{
    Open();
    auto* slot = sound.GetPlayer (7);
    ASSERT_TRUE (slot->Load (Wav ("a.wav", 4800, Saw)));
    sound.Initialize();
    Device()->StartClock();
    slot->Play();
    EXPECT_FALSE (slot->IsPlaying());
    EXPECT_EQ (sound.GetPlayer (8), nullptr);
    EXPECT_EQ (sound.GetPlayer (-1), nullptr);
}
