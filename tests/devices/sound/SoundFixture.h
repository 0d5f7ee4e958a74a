#pragma once

// A sound output whose device is a RenderDevice, and what the tests measure
// in what it rendered.

#include "RenderDevice.h"
#include "devices/sound/SoundCls.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

namespace SoundTest
{
class SoundFixture : public ::testing::Test
{
protected:
    /** A device that renders, or (withDevice false) a machine without one. */
    void Open (bool withDevice = true)
    {
        auto type = std::make_unique<RenderDeviceType> (withDevice);
        deviceType = type.get();
        sound.GetDeviceManager().addAudioDeviceType (std::move (type));
        sound.Initialize();
        if (withDevice)
        {
            ASSERT_NE (Device(), nullptr);
        }
    }

    void TearDown() override
    {
        if (Device() != nullptr)
            Device()->StopClock();
        sound.Shutdown();
    }

    RenderDevice* Device() const { return deviceType != nullptr ? deviceType->Current() : nullptr; }

    SoundCls sound;
    RenderDeviceType* deviceType = nullptr;
};

inline size_t FirstSounding (const std::vector<float>& s, size_t from = 0, float threshold = 1e-6f)
{
    for (size_t i = from; i < s.size(); ++i)
        if (std::abs (s[i]) > threshold)
            return i;
    return s.size();
}

inline size_t LastSounding (const std::vector<float>& s, float threshold = 1e-6f)
{
    for (size_t i = s.size(); i-- > 0;)
        if (std::abs (s[i]) > threshold)
            return i;
    return s.size();
}

inline float Peak (const std::vector<float>& s, size_t from, size_t to)
{
    float peak = 0;
    for (size_t i = from; i < std::min (to, s.size()); ++i)
        peak = std::max (peak, std::abs (s[i]));
    return peak;
}

/** The times (in samples, interpolated) where the signal crosses zero upwards. */
inline std::vector<double> UpCrossings (const std::vector<float>& s, size_t from, size_t to)
{
    std::vector<double> at;
    for (size_t i = from + 1; i < std::min (to, s.size()); ++i)
        if (s[i - 1] < 0 && s[i] >= 0)
            at.push_back (double (i - 1) + double (-s[i - 1]) / double (s[i] - s[i - 1]));
    return at;
}

/** The mean frequency in Hz between the first and last upward crossing. */
inline double MeanFrequency (const std::vector<float>& s, size_t from, size_t to)
{
    const auto at = UpCrossings (s, from, to);
    if (at.size() < 2)
        return 0;
    return double (at.size() - 1) * sampleRate / (at.back() - at.front());
}
}
