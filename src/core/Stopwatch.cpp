/*
 * Times recurring work on the monotonic clock. Each stop overwrites the oldest slot of a ring and,
 * once the ring is full, stores a fresh mean in an atomic. The start time, ring and position have
 * no lock, so one thread must do the measuring; only the mean is for others.
 */
#include "core/Stopwatch.h"

#include <juce_core/juce_core.h>

namespace Corvantix
{
Stopwatch::Stopwatch() : Stopwatch (defaultWindowSize) {}

Stopwatch::Stopwatch (int windowSize)
    : start (Clock::now())
{
    jassert (windowSize >= 1);
    // The assertion does not stop a release build, so a size below 1 becomes 1 and the ring index
    // stays valid.
    samples.assign (static_cast<size_t> (windowSize >= 1 ? windowSize : 1), 0.0);
}

void Stopwatch::Start() { StartAt (Clock::now()); }

double Stopwatch::Stop() { return StopAt (Clock::now()); }

void Stopwatch::StartAt (Clock::time_point now) { start = now; }

double Stopwatch::StopAt (Clock::time_point now)
{
    const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds> (now - start).count();
    // Integer division drops the fraction: 1999 ns gives 1.
    last = static_cast<double> (static_cast<int64_t> (nanoseconds) / 1000);

    samples[static_cast<size_t> (position)] = last;
    if (++position >= static_cast<int32_t> (samples.size()))
    {
        position = 0;
        filled = true;
    }

    if (filled)
    {
        double sum = 0.0;
        for (double s : samples)
            sum += s;
        average.store (sum / static_cast<double> (samples.size()), std::memory_order_relaxed);
    }
    return last;
}

double Stopwatch::NowMicroseconds() { return static_cast<double> (GetTimeMicroseconds()); }

int64_t GetTimeMicroseconds()
{
    const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
    return static_cast<int64_t> (std::chrono::duration_cast<std::chrono::microseconds> (sinceEpoch).count());
}
} // namespace Corvantix
