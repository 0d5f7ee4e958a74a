#pragma once

#include "expression/SoundSlot.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>
#include <memory>
#include <mutex>

/** One sound slot: a sound file loaded from disk and played from its start
    through the audio device, buffered ahead on the read-ahead thread.

    A slot is empty, or holds one sound that is stopped or playing; playing
    ends by itself at the end of the sound. The slot sounds only while it is
    attached to a running audio device: without one, Play does nothing, so a
    program that waits for the end of a sound does not wait forever. Load,
    Unload, Play and Stop may be called from any thread; they are serialised
    among themselves by the slot's own lock, which the audio callback never
    takes (the transport guards what it shares with the callback). */
class AudioPlayerCls : public Corvantix::ExpressionUtils::SoundSlot
{
public:
    /** All three are owned by the caller and must outlive the slot. */
    AudioPlayerCls (juce::AudioDeviceManager* deviceManager, juce::AudioFormatManager* formatManager,
                    juce::TimeSliceThread* readAheadThread);
    virtual ~AudioPlayerCls();

    AudioPlayerCls (const AudioPlayerCls&) = delete;
    AudioPlayerCls& operator= (const AudioPlayerCls&) = delete;

    /** Empties the slot and registers it at the device manager (once). */
    void Attach();
    /** Empties the slot and removes it from the device manager. */
    void Detach();

    /** Replaces the slot's sound by the file: true when a reader for it was
        made (the slot then holds it, stopped), false when not (the slot is
        then empty). */
    bool Load (const juce::File& file) override;
    void Unload() override;
    /** Plays the sound once from its beginning; nothing without a sound or a device. */
    void Play() override;
    /** Stops the sound where it is. */
    void Stop() override;
    bool IsPlaying() const override;

    static constexpr int readAheadSamples = 32768;
    static constexpr int maxChannels = 2;

private:
    /** The transport, told by the source player whether a device runs it. */
    class Transport : public juce::AudioTransportSource
    {
    public:
        void prepareToPlay (int samplesPerBlockExpected, double sampleRate) override;
        void releaseResources() override;
        bool IsRunByDevice() const noexcept { return runByDevice.load(); }

    private:
        std::atomic<bool> runByDevice { false };
    };

    void unloadLocked();

    juce::AudioSourcePlayer sourcePlayer;
    Transport transport;
    std::unique_ptr<juce::AudioFormatReaderSource> currentSound;
    juce::AudioDeviceManager* const deviceManager;
    juce::AudioFormatManager* const formatManager;
    juce::TimeSliceThread* const readAheadThread;
    mutable std::mutex lock;
};
