#include "devices/sound/AudioSoundCls.h"

#include "core/StopJuceThread.h"

#include <cmath>

AudioSoundCls::AudioSoundCls (juce::AudioDeviceManager* manager)
    : juce::Thread ("Corvantix Audio"), deviceManager (manager)
{
}

AudioSoundCls::~AudioSoundCls()
{
    Stop();
}

bool AudioSoundCls::endRunningTone()
{
    const bool ended = Corvantix::StopJuceThread (*this, stopTimeoutMs);
    runsEnded.load (std::memory_order_acquire);
    return ended;
}

void AudioSoundCls::Play (uint32_t durationMs, bool newSweep, double frequencyHz, double volumePercent)
{
    const std::lock_guard<std::mutex> guard (controlLock);

    if (isThreadRunning())
    {
        duration = 1; // the running tone ends within a millisecond
        if (durationMs == 0)
            return;
        // A tone thread that did not end keeps its settings: writing new
        // ones under it would change the tone the audio callback renders.
        if (! endRunningTone())
            return;
    }
    else
    {
        runsEnded.load (std::memory_order_acquire);
    }

    // A frequency that is not a number would put NaN samples into the mix.
    frequency = std::isfinite (frequencyHz) ? float (frequencyHz) : 0.0f;
    const double v = std::isnan (volumePercent) ? 0.0 : volumePercent / 100.0;
    volume = float (juce::jlimit (0.0, 1.0, v));
    duration = durationMs;
    sweep = newSweep;

    startThread (juce::Thread::Priority::low);
}

void AudioSoundCls::Stop()
{
    const std::lock_guard<std::mutex> guard (controlLock);
    endRunningTone();
    detach();
}

void AudioSoundCls::attach()
{
    sourcePlayer.setSource (this);
    if (deviceManager != nullptr)
    {
        deviceManager->removeAudioCallback (&sourcePlayer);
        deviceManager->addAudioCallback (&sourcePlayer);
    }
}

void AudioSoundCls::detach()
{
    sourcePlayer.setSource (nullptr);
    if (deviceManager != nullptr)
        deviceManager->removeAudioCallback (&sourcePlayer);
}

void AudioSoundCls::run()
{
    // The audio callback is detached here, so these belong to this thread.
    level = 0;
    sweepOffset = 0;
    sweepDown = false;
    stopping = false;
    faded = false;

    attach();
    holdForDuration();
    fadeOut();
    detach();
    runsEnded.fetch_add (1, std::memory_order_release);
}

void AudioSoundCls::holdForDuration()
{
    const uint32_t t0 = juce::Time::getMillisecondCounter();
    for (;;)
    {
        const uint32_t limit = duration.load();
        if (limit != 0 && juce::Time::getMillisecondCounter() - t0 >= limit)
            return;
        juce::Thread::sleep (1);
        if (threadShouldExit())
            return;
    }
}

void AudioSoundCls::fadeOut()
{
    stopping = true;
    if (faded)
        return;
    // Bounded: without a running device nobody sets faded.
    juce::Thread::sleep (1);
    for (int i = 1; i < fadeWaitSleeps && ! faded; ++i)
        juce::Thread::sleep (1);
}

void AudioSoundCls::prepareToPlay (int samplesPerBlockExpected, double newSampleRate)
{
    blockSize = samplesPerBlockExpected;
    sampleRate = newSampleRate;
    phaseStep = sampleRate > 0 ? float (double (frequency) * double (twoPi) / sampleRate) : 0.0f;
}

void AudioSoundCls::renderChannel (float* samples, int count, float phase0, float level0, float offset0,
                                   bool isStopping, bool& fadeFinished)
{
    phase = phase0;
    level = level0;
    sweepOffset = offset0;

    // The direction turns only at block starts, so the offset may pass its
    // bounds by up to one block's worth of steps.
    if (offset0 < 0)
        sweepDown = false;
    else if (offset0 > 2 * phaseStep)
        sweepDown = true;

    for (int i = 0; i < count; ++i)
    {
        samples[i] = std::sin (phase) * level;
        phase = std::fmod (phase + phaseStep + sweepOffset, twoPi);
        if (sweep)
            sweepOffset += sweepDown ? -sweepStep : sweepStep;

        if (isStopping)
        {
            level -= levelStep;
            if (level < 0)
            {
                level = 0;
                fadeFinished = true;
            }
        }
        else if (level < volume)
        {
            level = std::min (level + levelStep, volume);
        }
    }
}

void AudioSoundCls::getNextAudioBlock (const juce::AudioSourceChannelInfo& info)
{
    if (! info.buffer->hasBeenCleared())
        info.clearActiveBufferRegion();

    // Every channel gets the same signal; the state left by the last one
    // carries over to the next block.
    const float p0 = phase, l0 = level, o0 = sweepOffset;
    const bool isStopping = stopping.load();
    bool fadeFinished = false;
    for (int channel = 0; channel < info.buffer->getNumChannels(); ++channel)
        renderChannel (info.buffer->getWritePointer (channel, info.startSample), info.numSamples, p0, l0, o0,
                       isStopping, fadeFinished);

    if (isStopping && fadeFinished)
        faded = true;
}
