#include "devices/sound/SoundCls.h"

#include "core/StopJuceThread.h"

SoundCls::SoundCls()
{
    for (auto& player : players)
        player = std::make_unique<AudioPlayerCls> (&deviceManager, &formatManager, &readAheadThread);
}

SoundCls::~SoundCls()
{
    Shutdown();
}

AudioPlayerCls* SoundCls::GetPlayer (int k) noexcept
{
    return k >= 0 && k < playerCount ? players[size_t (k)].get() : nullptr;
}

void SoundCls::Initialize()
{
    const std::lock_guard<std::mutex> guard (lifecycleLock);

    if (formatManager.getNumKnownFormats() == 0)
        formatManager.registerBasicFormats();

    // On Linux the framework asks for nothing and calls back at once, on this thread.
    juce::RuntimePermissions::request (juce::RuntimePermissions::recordAudio,
                                       [this] (bool granted) { openDevice (granted); });

    if (! readAheadThread.isThreadRunning())
        readAheadThread.startThread (juce::Thread::Priority::normal);

    for (auto& player : players)
        player->Attach();
    initialized = true;
}

void SoundCls::openDevice (bool inputGranted)
{
    // No device is a normal case (a machine without sound): the error text is not shown.
    const juce::String error = deviceManager.initialise (inputGranted ? inputChannels : 0, outputChannels,
                                                         nullptr, true, {}, nullptr);
    juce::ignoreUnused (error);
}

void SoundCls::Shutdown()
{
    const std::lock_guard<std::mutex> guard (lifecycleLock);
    if (! initialized)
        return;

    tone.Stop();
    for (auto& player : players)
        player->Detach();
    deviceManager.closeAudioDevice();
    Corvantix::StopJuceThread (readAheadThread, stopTimeoutMs);
    initialized = false;
}
