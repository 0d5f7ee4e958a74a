#pragma once

#include "devices/sound/AudioPlayerCls.h"
#include "devices/sound/AudioSoundCls.h"
#include "expression/SoundOutput.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <array>
#include <memory>
#include <mutex>

/** The system's sound output: one audio device, the tone generator of beep
    and siren, and eight sound slots that play sound files.

    Construction opens nothing, so the object can be built with the global
    object during static initialisation. Initialize (a start-up task, run
    again when settings are applied) opens the default audio output and
    attaches the slots; Shutdown stops every sound, closes the device and
    stops the read-ahead thread. Without an audio device every operation
    still works and sounds nothing. The MIDI devices share the device
    manager. A device type added to the device manager before the first
    Initialize replaces the platform's own (the tests render through one). */
class SoundCls : public Corvantix::ExpressionUtils::SoundOutput
{
public:
    SoundCls();
    /** Shuts down first when Initialize ran and Shutdown did not. */
    virtual ~SoundCls();

    SoundCls (const SoundCls&) = delete;
    SoundCls& operator= (const SoundCls&) = delete;

    /** Registers the basic formats (once), opens the default output device
        (an error is not reported: no device means silence), starts the
        read-ahead thread and attaches the slots, which empties them. */
    void Initialize();

    /** Stops the tone, detaches the slots, closes the device and stops the
        read-ahead thread (waiting at most a second, never killing it). */
    void Shutdown();

    AudioSoundCls& GetTone() noexcept { return tone; }
    void PlayTone (uint32_t durationMs, bool sweep, double frequencyHz, double volumePercent) override
    {
        tone.Play (durationMs, sweep, frequencyHz, volumePercent);
    }
    /** Slot k (0 to 7), or null for any other k. */
    AudioPlayerCls* GetPlayer (int k) noexcept override;
    juce::AudioDeviceManager& GetDeviceManager() noexcept { return deviceManager; }

    static constexpr int playerCount = 8;
    static constexpr int inputChannels = 2;
    static constexpr int outputChannels = 2;
    static constexpr int stopTimeoutMs = 1000;

private:
    void openDevice (bool inputGranted);

    // Declared so that what others point to is built first and destroyed last.
    juce::AudioFormatManager formatManager;
    juce::AudioDeviceManager deviceManager;
    juce::TimeSliceThread readAheadThread { "Corvantix Audio" };
    AudioSoundCls tone { &deviceManager };
    std::array<std::unique_ptr<AudioPlayerCls>, playerCount> players;

    std::mutex lifecycleLock;
    bool initialized = false;
};
