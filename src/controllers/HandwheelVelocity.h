#pragma once

#include <cstdint>

/** The velocity estimate of the controller's handwheel: counts and durations
    of the last ten samples in a ring, the estimate being their sums' ratio
    (counts per second), scaled by 0.2. A reversal publishes 0 until a
    window's counts agree with the new direction, so a jog never jumps
    straight from one direction to the other. Owned by one controller and
    kept across its Close; used on the controller's thread only. */
class HandwheelVelocity
{
public:
    static constexpr int windowSize = 10;
    static constexpr double minSampleSeconds = 0.01;
    static constexpr double scale = 0.2;

    /** Handwheel counts received since the previous status. */
    void AddCounts (int32_t counts) noexcept { pending += counts; }

    /** Takes a sample when more than 0.01 s passed since the last one and
        answers true with the velocity to publish. The first call only starts
        the clock. */
    bool Sample (double nowSeconds, double& velocity) noexcept;

private:
    struct Entry
    {
        int64_t count = 0;
        double duration = 0.0;
    };

    Entry ring[windowSize];
    int index = 0;
    int64_t windowCount = 0;
    double windowDuration = 0.0;
    int64_t pending = 0;
    double lastSample = 0.0;
    bool started = false;
    double previousVelocity = 0.0;
};
