/*
 * Plays the part of a sound card: RenderDeviceType creates a RenderDevice on request and publishes
 * it through an atomic pointer, which the device's destructor clears. Each block is filled by the
 * callback that start installed, or stays silent without one, and is then appended to a recording
 * per channel. Blocks come from Render on the caller's thread or from the clock thread, which
 * passes a gate before each block. Callback, recording and gate have a mutex each, so a test can
 * start, stop and read while the clock runs.
 */
#pragma once

// An audio device for the tests: the device manager opens it like a sound
// card, and the test renders through the framework's audio callback
// interface, either block by block or with a clock thread at the pace of a
// real device. Everything rendered is recorded.

#include <juce_audio_devices/juce_audio_devices.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace SoundTest
{
constexpr double sampleRate = 48000.0;
// StartClock waits 10 ms per block, which is 480 / 48000 s. A change here or to the sample rate
// needs the same change there.
constexpr int blockSize = 480; // 10 ms

class RenderDevice final : public juce::AudioIODevice
{
public:
    // The slot belongs to the device type, which must outlive the device because the destructor
    // writes to it.
    explicit RenderDevice (std::atomic<RenderDevice*>& slotToClear)
        : juce::AudioIODevice ("Render", "Render"), slot (slotToClear)
    {
    }

    ~RenderDevice() override
    {
        // The clock thread uses the members, so it must end before they go; destroying a
        // std::thread that is still joinable would also terminate the program.
        StopClock();
        slot = nullptr;
    }

    juce::StringArray getOutputChannelNames() override { return { "Left", "Right" }; }
    juce::StringArray getInputChannelNames() override { return {}; }
    juce::Array<double> getAvailableSampleRates() override { return { sampleRate }; }
    juce::Array<int> getAvailableBufferSizes() override { return { blockSize }; }
    int getDefaultBufferSize() override { return blockSize; }

    // The requested channels, rate and block size are ignored, since only one of each is offered.
    // An empty string means success.
    juce::String open (const juce::BigInteger&, const juce::BigInteger&, double, int) override
    {
        opened = true;
        return {};
    }
    void close() override
    {
        stop();
        opened = false;
    }
    bool isOpen() override { return opened; }

    void start (juce::AudioIODeviceCallback* newCallback) override
    {
        // The callback prepares itself before it is installed, so a running clock cannot ask it
        // for a block too early.
        if (newCallback != nullptr)
            newCallback->audioDeviceAboutToStart (this);
        const std::lock_guard<std::mutex> guard (renderLock);
        callback = newCallback;
    }

    void stop() override
    {
        juce::AudioIODeviceCallback* old = nullptr;
        {
            // Taking the lock waits for a block in progress. After that no block can reach the old
            // callback, and it is told so outside the lock. A second stop finds null and does
            // nothing.
            const std::lock_guard<std::mutex> guard (renderLock);
            old = callback;
            callback = nullptr;
        }
        if (old != nullptr)
            old->audioDeviceStopped();
    }

    bool isPlaying() override
    {
        const std::lock_guard<std::mutex> guard (renderLock);
        return callback != nullptr;
    }

    juce::String getLastError() override { return {}; }
    int getCurrentBufferSizeSamples() override { return blockSize; }
    double getCurrentSampleRate() override { return sampleRate; }
    int getCurrentBitDepth() override { return 32; }
    // A bit mask: 3 sets bits 0 and 1, the left and right channel.
    juce::BigInteger getActiveOutputChannels() const override { return 3; }
    juce::BigInteger getActiveInputChannels() const override { return 0; }
    int getOutputLatencyInSamples() override { return 0; }
    int getInputLatencyInSamples() override { return 0; }

    /** Renders whole blocks until at least numSamples more are recorded. */
    void Render (int numSamples)
    {
        // Rounds up to whole blocks: 500 samples render two blocks, 960 samples. Zero or less
        // renders nothing.
        for (int done = 0; done < numSamples; done += blockSize)
            renderBlock();
    }

    /** Renders one block every 10 ms on a thread of its own until StopClock. */
    void StartClock()
    {
        StopClock();
        clockRuns = true;
        clock = std::thread ([this]
        {
            // The due time advances by fixed steps from the start, so small delays do not add up.
            // After a late block the sleep returns at once and the clock catches up.
            auto next = std::chrono::steady_clock::now();
            while (clockRuns)
            {
                {
                    std::unique_lock<std::mutex> hold (gateLock);
                    gateChanged.wait (hold, [this] { return ! gateClosed || ! clockRuns; });
                }
                renderBlock();
                next += std::chrono::milliseconds (10);
                std::this_thread::sleep_until (next);
            }
        });
    }

    void StopClock()
    {
        // The flag is cleared before the lock is taken and the notification sent. A thread about
        // to wait at the gate therefore either sees the flag or is already waiting when notified,
        // and the join cannot hang on it.
        clockRuns = false;
        {
            const std::lock_guard<std::mutex> guard (gateLock);
            gateClosed = false;
        }
        gateChanged.notify_all();
        if (clock.joinable())
            clock.join();
    }

    /** While closed the clock renders nothing (and so sounds start together). */
    void SetGateClosed (bool closed)
    {
        {
            const std::lock_guard<std::mutex> guard (gateLock);
            gateClosed = closed;
        }
        gateChanged.notify_all();
    }

    // Returns a copy, so the caller can examine it while the clock goes on recording. The channel
    // must be 0 or 1.
    std::vector<float> Recorded (int channel) const
    {
        const std::lock_guard<std::mutex> guard (recordLock);
        return recorded[size_t (channel)];
    }

    size_t RecordedCount() const
    {
        const std::lock_guard<std::mutex> guard (recordLock);
        // Both channels grow by the same amount under one lock, so the first speaks for both.
        return recorded[0].size();
    }

private:
    void renderBlock()
    {
        std::vector<float> left (blockSize, 0.0f), right (blockSize, 0.0f);
        float* outputs[] = { left.data(), right.data() };
        {
            // Held during the whole callback, which is what lets stop wait for it. The mutex is
            // not recursive, so the callback must not call start, stop or isPlaying on this
            // device.
            const std::lock_guard<std::mutex> guard (renderLock);
            if (callback != nullptr)
                callback->audioDeviceIOCallbackWithContext (nullptr, 0, outputs, 2, blockSize, {});
        }
        const std::lock_guard<std::mutex> guard (recordLock);
        recorded[0].insert (recorded[0].end(), left.begin(), left.end());
        recorded[1].insert (recorded[1].end(), right.begin(), right.end());
    }

    std::atomic<RenderDevice*>& slot;
    bool opened = false;
    std::mutex renderLock;
    juce::AudioIODeviceCallback* callback = nullptr;

    mutable std::mutex recordLock;
    std::vector<float> recorded[2];

    std::thread clock;
    std::atomic<bool> clockRuns { false };
    std::mutex gateLock;
    std::condition_variable gateChanged;
    bool gateClosed = false;
};

/** Offers one RenderDevice, or none (a machine without a sound card). */
class RenderDeviceType final : public juce::AudioIODeviceType
{
public:
    explicit RenderDeviceType (bool offersDevice) : juce::AudioIODeviceType ("Render"), offers (offersDevice) {}

    void scanForDevices() override {}
    juce::StringArray getDeviceNames (bool wantInputNames) const override
    {
        if (! offers || wantInputNames)
            return {};
        return { "Render" };
    }
    int getDefaultDeviceIndex (bool) const override { return 0; }
    // There is one output, so any device has index 0 as an output; null or a question about inputs
    // gives -1.
    int getIndexOfDevice (juce::AudioIODevice* device, bool asInput) const override
    {
        return device != nullptr && ! asInput ? 0 : -1;
    }
    bool hasSeparateInputsAndOutputs() const override { return true; }
    juce::AudioIODevice* createDevice (const juce::String& outputName, const juce::String&) override
    {
        if (! offers || outputName != "Render")
            return nullptr;
        // The caller owns the device. The pointer kept here only observes it and becomes null when
        // the device is deleted.
        auto* device = new RenderDevice (current);
        current = device;
        return device;
    }

    /** The open device, null when there is none. */
    RenderDevice* Current() const { return current.load(); }

private:
    const bool offers;
    std::atomic<RenderDevice*> current { nullptr };
};

/** Waits (polling) until the condition holds or the limit passes; a hang
    guard, not a timing check. */
inline bool WaitUntil (const std::function<bool()>& condition, int limitMs = 10000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (limitMs);
    // The condition is checked before the time, so one that already holds succeeds even with a
    // limit of 0. It runs on the calling thread, about every 2 ms.
    while (! condition())
    {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for (std::chrono::milliseconds (2));
    }
    return true;
}
}
