/*
 * Checks a stopwatch with a rolling average, the wall-clock readings in microseconds and a
 * polynomial evaluator. Where exact stopwatch results are expected, the tests pass made-up time
 * points to the start and stop calls, so the speed of the machine plays no part. Tests that read
 * the real clock compare against bounds instead.
 */
#include "core/EvalPolynomial.h"
#include "core/Stopwatch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ctime>

using Corvantix::Stopwatch;
using namespace std::chrono;

namespace
{
/** Records one measurement of the given nanoseconds. */
double measure (Stopwatch& sw, int64_t ns)
{
    const auto t0 = Stopwatch::Clock::time_point (seconds (1000));
    sw.StartAt (t0);
    return sw.StopAt (t0 + nanoseconds (ns));
}
} // namespace

TEST (CoreStopwatch, WindowFillsThenRolls)
{
    Stopwatch sw;
    for (int i = 1; i <= 24; ++i)
        EXPECT_EQ (measure (sw, i * 1000), i);
    // The average stays 0 until the default window of 25 samples is full.
    EXPECT_EQ (sw.GetAverage(), 0.0);

    measure (sw, 25 * 1000);
    EXPECT_DOUBLE_EQ (sw.GetAverage(), 13.0); // mean of 1..25

    // The sum goes from 325 to 425, so the mean becomes 17.
    measure (sw, 101 * 1000); // replaces the first sample (1)
    EXPECT_DOUBLE_EQ (sw.GetAverage(), (325.0 - 1.0 + 101.0) / 25.0);
}

TEST (CoreStopwatch, TruncatesToWholeMicroseconds)
{
    Stopwatch sw;
    EXPECT_EQ (measure (sw, 1999), 1.0);
    EXPECT_EQ (measure (sw, 999), 0.0);
    EXPECT_EQ (measure (sw, 2000), 2.0);
}

TEST (CoreStopwatch, StopDoesNotRestart)
{
    Stopwatch sw (2);
    const auto t0 = Stopwatch::Clock::time_point (seconds (5));
    sw.StartAt (t0);
    EXPECT_EQ (sw.StopAt (t0 + microseconds (10)), 10.0);
    // Measured from the same start, not from the previous stop; both results count as samples,
    // hence the mean of 20.
    EXPECT_EQ (sw.StopAt (t0 + microseconds (30)), 30.0);
    EXPECT_DOUBLE_EQ (sw.GetAverage(), 20.0);
}

TEST (CoreStopwatch, SmallWindow)
{
    Stopwatch sw (1);
    measure (sw, 7000);
    EXPECT_DOUBLE_EQ (sw.GetAverage(), 7.0);
    measure (sw, 3000);
    EXPECT_DOUBLE_EQ (sw.GetAverage(), 3.0);
}

TEST (CoreStopwatch, RealClockMeasuresSomething)
{
    Stopwatch sw;
    sw.Start();
    EXPECT_GE (sw.Stop(), 0.0);
}

TEST (CoreStopwatch, WallClockInMicroseconds)
{
    const auto before = static_cast<int64_t> (std::time (nullptr));
    const int64_t us = Corvantix::GetTimeMicroseconds();
    const double usDouble = Stopwatch::NowMicroseconds();
    const auto after = static_cast<int64_t> (std::time (nullptr));

    EXPECT_GE (us / 1000000, before);
    // std::time may read a coarse clock that lags the precise one by a few
    // milliseconds, so across a second boundary it can still show the old second.
    EXPECT_LE (us / 1000000, after + 1);
    // Read after the integer value, so it cannot be smaller unless the clock is set back.
    EXPECT_GE (usDouble, static_cast<double> (us));
    EXPECT_EQ (usDouble, std::floor (usDouble));
}

TEST (CoreEvalPolynomial, AscendingCoefficients)
{
    // 1 + 2 * 2 + 3 * 4 = 17: the constant term comes first.
    EXPECT_EQ (Corvantix::EvalPolynomial ({ 1.0, 2.0, 3.0 }, 2.0), 17.0);
    EXPECT_EQ (Corvantix::EvalPolynomial ({}, 5.0), 0.0);
    EXPECT_EQ (Corvantix::EvalPolynomial ({ 4.0 }, 1e300), 4.0);
    EXPECT_EQ (Corvantix::EvalPolynomial ({ 0.0, 0.0, 1.0 }, -3.0), 9.0);
}
