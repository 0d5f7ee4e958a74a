// Clock and numeric helpers: polynomial interpolation, integer logarithm,
// wall-clock seconds and the shared random generator.
#include "core/Clock.h"
#include "core/NumericUtils.h"
#include "core/Random.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

using namespace Corvantix;

TEST (NumericInterpolate, CoefficientsInAscendingPowers)
{
    // The vector starts longer than any result and full of nines, so coefficients left over from
    // before the call would show up in the size or in the values.
    std::vector<double> coefficients = { 9, 9, 9, 9, 9 };
    // The points (0, 1), (1, 3), (2, 7) lie on 1 + x + x^2, so all three coefficients are 1; the
    // return value is the number of coefficients.
    EXPECT_EQ (3, InterpolatePolynomial ({ { 0, 1 }, { 1, 3 }, { 2, 7 } }, coefficients));
    ASSERT_EQ (3u, coefficients.size());
    for (double c : coefficients)
        EXPECT_NEAR (1.0, c, 1e-12);

    EXPECT_EQ (1, InterpolatePolynomial ({ { 5, 2 } }, coefficients));
    EXPECT_EQ (std::vector<double> { 2 }, coefficients);

    EXPECT_EQ (0, InterpolatePolynomial ({}, coefficients));
    EXPECT_TRUE (coefficients.empty());

    // A cubic through four points comes back exactly: 2 - x + 0.5 x^2 + 3 x^3.
    auto cubic = [] (double x) { return 2 - x + 0.5 * x * x + 3 * x * x * x; };
    std::vector<std::pair<double, double>> points;
    for (double x : { -2.0, -0.5, 1.0, 4.0 })
        points.emplace_back (x, cubic (x));
    EXPECT_EQ (4, InterpolatePolynomial (points, coefficients));
    const std::vector<double> expected = { 2, -1, 0.5, 3 };
    for (std::size_t k = 0; k < expected.size(); ++k)
        EXPECT_NEAR (expected[k], coefficients[k], 1e-12) << "coefficient " << k;
}

TEST (NumericLogInt, DigitSearchResults)
{
    // The exact comparison pins the last bit: the result is one double step below 2, so a caller
    // that truncates it to an integer gets 1, not 2.
    EXPECT_EQ (1.9999999999999998, LogInt (10, 100));
    EXPECT_EQ (3.0, LogInt (2, 8));
    EXPECT_NEAR (std::log (1000.0) / std::log (7.0), LogInt (7, 1000), 1e-14);
    EXPECT_NEAR (std::log (2147483647.0) / std::log (2.0), LogInt (2, 2147483647), 1e-13);

    // Zero and negative values must give the same near-zero result as the logarithm of 1, not NaN
    // or minus infinity, so the result alone can't tell them apart.
    for (int value : { 1, 0, -5 })
    {
        const double result = LogInt (10, value);
        EXPECT_GE (result, 0.0) << value;
        EXPECT_LT (result, 1e-15) << value;
    }

    // Bases without a logarithm end at once instead of searching forever.
    EXPECT_TRUE (std::isnan (LogInt (1, 10)));
    EXPECT_TRUE (std::isnan (LogInt (0, 10)));
    EXPECT_TRUE (std::isnan (LogInt (-2, 10)));
}

TEST (NumericClock, WallSecondsSinceEpoch)
{
    const double now = GetTimeSeconds();
    const double reference = std::chrono::duration<double> (std::chrono::system_clock::now().time_since_epoch()).count();
    EXPECT_NEAR (reference, now, 1.0);
    // Near 1.7e15 doubles lie 0.25 apart, so a fraction of a microsecond would survive the
    // multiplication and make the floor differ.
    EXPECT_EQ (std::floor (now * 1e6), now * 1e6) << "whole microseconds";

    const double before = GetTimeSeconds();
    std::this_thread::sleep_for (std::chrono::milliseconds (50));
    const double elapsed = GetTimeSeconds() - before;
    // The lower bound leaves 5 ms for clock granularity and adjustment, the upper one allows for a
    // busy machine.
    EXPECT_GT (elapsed, 0.045);
    EXPECT_LT (elapsed, 5.0);
}

TEST (NumericRandom, UniformInUnitIntervalFromManyThreads)
{
    // Eight threads draw at once; the shared generator is locked, so every
    // draw is a clean step (a sanitizer run shows any race).
    std::atomic<int> outOfRange { 0 };
    std::vector<std::thread> threads;
    // Each thread adds to its own element and the main thread reads them after the joins, so the
    // sums need no lock.
    std::vector<double> sums (8, 0.0);
    for (int t = 0; t < 8; ++t)
        threads.emplace_back ([&, t]
        {
            for (int i = 0; i < 20000; ++i)
            {
                const double u = RandomDouble01();
                // The negated form also counts NaN, for which both comparisons are false.
                if (! (u >= 0.0 && u < 1.0))
                    ++outOfRange;
                sums[static_cast<std::size_t> (t)] += u;
            }
        });
    for (auto& thread : threads)
        thread.join();

    EXPECT_EQ (0, outOfRange.load());
    double total = 0;
    for (double s : sums)
        total += s;
    // The mean of 160000 uniform draws has a standard deviation of about 0.0007, so 0.01 doesn't
    // fail by chance but catches a skewed generator.
    EXPECT_NEAR (0.5, total / (8 * 20000), 0.01);
}
