#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <vector>

namespace Corvantix
{
/** Measures how long a recurring piece of work takes, in whole microseconds,
    and keeps the last measurements (25 by default) in a ring so that the
    system report can show their mean under "Timers:".

    The owner's thread calls Start and Stop around each period of work. The
    mean is published through an atomic when a measurement is recorded, so
    GetAverage may be read from any other thread (the system report reads the
    stopwatches of the refresh timer, the HID polling and the 3D view while
    they keep measuring).

    Durations are taken from the monotonic clock: the wall clock of a machine
    without a battery-backed clock jumps when the network time arrives, and a
    jump inside one period would otherwise record a nonsense sample. */
class Stopwatch
{
public:
    using Clock = std::chrono::steady_clock;

    static constexpr int defaultWindowSize = 25;

    Stopwatch();
    /** A window of n samples; n must be at least 1. */
    explicit Stopwatch (int windowSize);
    virtual ~Stopwatch() = default;

    Stopwatch (const Stopwatch&) = delete;
    Stopwatch& operator= (const Stopwatch&) = delete;

    /** Begins a measurement now. */
    void Start();
    /** Measures the time since the last Start in whole microseconds (truncated),
        records it in the window and returns it. Does not restart the stopwatch. */
    double Stop();

    /** Start and Stop with the clock reading given by the caller. */
    void StartAt (Clock::time_point now);
    double StopAt (Clock::time_point now);

    /** Mean of the window in microseconds; 0 until the window has been filled
        once. Safe to call from any thread. */
    double GetAverage() const { return average.load (std::memory_order_relaxed); }

    /** The system clock's current time since its epoch in whole microseconds. */
    static double NowMicroseconds();

private:
    bool filled = false;
    double last = 0.0;
    Clock::time_point start;
    std::vector<double> samples;
    int32_t position = 0;
    std::atomic<double> average { 0.0 };
};

/** The system (wall) clock's current time since the Unix epoch in whole
    microseconds. */
int64_t GetTimeMicroseconds();
} // namespace Corvantix
