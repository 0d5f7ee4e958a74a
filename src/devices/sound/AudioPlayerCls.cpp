/*
 * Plays one sound file through a chain of reader source, buffering transport and source player,
 * the last being the callback registered at the device manager. Attach links the chain and Detach
 * undoes it, Load puts a sound into it, and Play rewinds and starts it. The device side reports
 * back through the transport's prepareToPlay and releaseResources, which keep the flag that Play
 * and IsPlaying consult. Attach, Detach and Load all empty the slot first, under the lock.
 */
#include "devices/sound/AudioPlayerCls.h"

void AudioPlayerCls::Transport::prepareToPlay (int samplesPerBlockExpected, double sampleRate)
{
    juce::AudioTransportSource::prepareToPlay (samplesPerBlockExpected, sampleRate);
    runByDevice = true;
}

void AudioPlayerCls::Transport::releaseResources()
{
    runByDevice = false;
    juce::AudioTransportSource::releaseResources();
}

AudioPlayerCls::AudioPlayerCls (juce::AudioDeviceManager* device, juce::AudioFormatManager* formats,
                                juce::TimeSliceThread* thread)
    : deviceManager (device), formatManager (formats), readAheadThread (thread)
{
}

AudioPlayerCls::~AudioPlayerCls()
{
    Detach();
}

void AudioPlayerCls::Attach()
{
    const std::lock_guard<std::mutex> guard (lock);
    unloadLocked();
    sourcePlayer.setSource (&transport);
    if (deviceManager != nullptr)
    {
        // Removing first keeps a repeated Attach from registering the callback twice.
        deviceManager->removeAudioCallback (&sourcePlayer);
        deviceManager->addAudioCallback (&sourcePlayer);
    }
}

void AudioPlayerCls::Detach()
{
    const std::lock_guard<std::mutex> guard (lock);
    unloadLocked();
    sourcePlayer.setSource (nullptr);
    if (deviceManager != nullptr)
        deviceManager->removeAudioCallback (&sourcePlayer);
}

void AudioPlayerCls::unloadLocked()
{
    transport.stop();
    // The transport holds only a raw pointer to currentSound, so it must let go before the reset
    // destroys the source.
    transport.setSource (nullptr);
    currentSound.reset();
}

bool AudioPlayerCls::Load (const juce::File& file)
{
    const std::lock_guard<std::mutex> guard (lock);
    unloadLocked();

    if (formatManager == nullptr || readAheadThread == nullptr)
        return false;
    auto* reader = formatManager->createReaderFor (file);
    if (reader == nullptr)
        return false;

    // The source owns the reader from the next line on (the true argument). The transport needs
    // the file's rate to resample to the device's.
    const double fileRate = reader->sampleRate;
    currentSound = std::make_unique<juce::AudioFormatReaderSource> (reader, true);
    transport.setSource (currentSound.get(), readAheadSamples, readAheadThread, fileRate, maxChannels);
    return true;
}

void AudioPlayerCls::Unload()
{
    const std::lock_guard<std::mutex> guard (lock);
    unloadLocked();
}

void AudioPlayerCls::Play()
{
    const std::lock_guard<std::mutex> guard (lock);
    if (currentSound == nullptr || ! transport.IsRunByDevice())
        return;
    if (transport.isPlaying())
        transport.stop();
    transport.setPosition (0);
    transport.start();
}

void AudioPlayerCls::Stop()
{
    const std::lock_guard<std::mutex> guard (lock);
    transport.stop();
}

bool AudioPlayerCls::IsPlaying() const
{
    // A device that stopped under a playing sound would leave it playing for ever.
    return transport.isPlaying() && transport.IsRunByDevice();
}
