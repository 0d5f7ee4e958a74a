#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_audio_devices/juce_audio_devices.h>

#include <atomic>
#include <cstdint>
#include <mutex>

/** The tone generator behind beep and siren: a sine wave that rises to its
    volume, holds for a given time and fades out, optionally gliding between
    its frequency and three times that (the siren).

    Play starts the tone thread ("Corvantix Audio"), which attaches this
    source to the audio device for the tone's time and detaches it after the
    fade-out, so the device renders nothing while no tone sounds. The audio
    callback takes no lock: the only values shared with it while a tone
    sounds are atomics, and the tone settings are written only while the
    thread (and so the attachment) is not running. Play and Stop are
    serialised among themselves; they may wait up to a second for a running
    tone to end, never longer. */
class AudioSoundCls : public juce::AudioSource, public juce::Thread
{
public:
    /** The device manager where the tone is rendered (not owned; null: silent). */
    explicit AudioSoundCls (juce::AudioDeviceManager* deviceManager);
    ~AudioSoundCls() override;

    AudioSoundCls (const AudioSoundCls&) = delete;
    AudioSoundCls& operator= (const AudioSoundCls&) = delete;

    /** Ends a running tone (fading it out) and, unless durationMs is 0 while
        a tone was running, starts a new one: durationMs 0 means until the next
        call; volume in percent, limited to 0..100. */
    void Play (uint32_t durationMs, bool sweep, double frequencyHz, double volumePercent);

    /** Ends a running tone and detaches from the device. */
    void Stop();

    /** True while the tone thread runs (rising, holding or fading). */
    bool IsSounding() const { return isThreadRunning(); }

    void prepareToPlay (int samplesPerBlockExpected, double sampleRate) override;
    void releaseResources() override {}
    void getNextAudioBlock (const juce::AudioSourceChannelInfo& info) override;

    /** The tone thread: attach, hold for the duration, fade out, detach. */
    void run() override;

    static constexpr float twoPi = 6.2831855f;
    static constexpr float levelStep = 0.001f;
    static constexpr float sweepStep = 1e-5f;
    static constexpr int stopTimeoutMs = 1000;
    static constexpr int fadeWaitSleeps = 100;

private:
    void attach();
    void detach();
    void holdForDuration();
    void fadeOut();
    /** Ends the running tone; false when it did not end in time. */
    bool endRunningTone();
    void renderChannel (float* samples, int count, float phase0, float level0, float offset0, bool isStopping,
                        bool& fadeFinished);

    juce::AudioDeviceManager* const deviceManager;
    juce::AudioSourcePlayer sourcePlayer;
    std::mutex controlLock;

    double sampleRate = 0;
    int blockSize = 0;
    float phase = 0;
    float phaseStep = 0;
    bool sweep = false;
    float sweepOffset = 0;
    bool sweepDown = false;
    float frequency = 440;
    float level = 0;
    float volume = 0;
    std::atomic<bool> stopping { false };
    std::atomic<bool> faded { false };
    std::atomic<uint32_t> duration { 100 };
    /** Counts the ends of run(): read (acquire) before the settings and the
        source player are touched again, so that everything a finished tone
        thread and the audio callback it detached wrote is seen. */
    std::atomic<uint32_t> runsEnded { 0 };
};
