// The calendar functions against date(1) in several time zones, the ISO 8601
// reader, the clock, waiting, and the ranges of the random numbers.
#include "expression/Evaluator.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <set>
#include <sstream>

#include <gtest/gtest.h>
#include "support/TestPaths.h"

namespace
{
/** Sets TZ for its lifetime and restores the previous value. */
class ScopedTimeZone
{
public:
    explicit ScopedTimeZone (const std::string& zone)
    {
        // The value is copied because setenv may invalidate the pointer from getenv. hadOld keeps
        // an unset TZ apart from one that was set but empty.
        if (const char* old = std::getenv ("TZ"))
        {
            hadOld = true;
            previous = old;
        }
        setenv ("TZ", zone.c_str(), 1);
        // Makes the C library take up the new zone. TZ belongs to the whole process, so two of
        // these objects must not be active in different threads.
        tzset();
    }
    ~ScopedTimeZone()
    {
        // An unset TZ is removed again rather than set to an empty string, which the C library
        // treats differently from no value.
        if (hadOld)
            setenv ("TZ", previous.c_str(), 1);
        else
            unsetenv ("TZ");
        tzset();
    }

private:
    bool hadOld = false;
    std::string previous;
};

// A failed run is recorded as a test failure with its message, but the caller goes on with the
// value it got.
double run (Corvantix::ExpressionUtils::Evaluator& evaluator, const std::string& text)
{
    double value = 0;
    std::string error;
    EXPECT_TRUE (evaluator.Execute (text, value, error)) << text << ": " << error;
    return value;
}
}

TEST (ExpressionTime, CalendarFieldsMatchDateInEveryZone)
{
    std::ifstream file (std::string (CORVANTIX_TEST_DATA_DIR) + "/expression/time_zones.tsv");
    ASSERT_TRUE (file.good());
    Corvantix::ExpressionUtils::Evaluator evaluator;
    std::string line;
    int rows = 0;
    while (std::getline (file, line))
    {
        // A row reads "fields", zone, instant and six numbers. rfind at position 0 is a
        // starts-with test, and the 7 below skips the prefix with its tab.
        if (line.rfind ("fields\t", 0) == 0)
        {
            std::istringstream in (line.substr (7));
            std::string zone, instant;
            std::getline (in, zone, '\t');
            // Kept as text and pasted into the calls below, so the evaluator parses the instant
            // itself and no digits are lost on the way.
            std::getline (in, instant, '\t');
            int expected[6];
            for (auto& v : expected)
                in >> v;

            // Lives for one row, so the previous zone is back before the next line is read. The
            // "iso" rows therefore run in the zone of the process.
            ScopedTimeZone tz (zone);
            // Same order as the six numbers in the row, since both are indexed by i.
            const char* names[] = { "year", "month", "day", "hour", "minute", "second" };
            for (int i = 0; i < 6; ++i)
                EXPECT_EQ (run (evaluator, std::string (names[i]) + "(" + instant + ")"), expected[i])
                    << names[i] << " of " << instant << " in " << zone;
            ++rows;
        }
        else if (line.rfind ("iso\t", 0) == 0)
        {
            std::istringstream in (line.substr (4));
            std::string text;
            double seconds = 0;
            std::getline (in, text, '\t');
            in >> seconds;
            EXPECT_NEAR (run (evaluator, "date('" + text + "')"), seconds, 1e-6) << text;
            ++rows;
        }
    }
    // Lines of other kinds are skipped silently; this minimum catches a table that was cut short
    // or is no longer recognised.
    EXPECT_GT (rows, 60);
}

TEST (ExpressionTime, ClockHasWholeMilliseconds)
{
    Corvantix::ExpressionUtils::Evaluator evaluator;
    const double now = run (evaluator, "datetime()");
    // The two clocks are read one after the other and time() gives whole seconds, hence the margin
    // of 2.
    EXPECT_NEAR (now, double (std::time (nullptr)), 2.0);
    const double ms = now * 1000.0;
    // Multiplying by 1000 does not give an exact integer in floating point, so a small distance
    // from the nearest one is accepted.
    EXPECT_NEAR (ms, std::round (ms), 1e-3);
    // For t = 10.25 the right side is 10250 - 10000 = 250, the milliseconds within the second.
    EXPECT_NEAR (run (evaluator, "t = datetime(); (millisec(t) - (t * 1000 - floor(t) * 1000))"), 0.0, 1.0);
}

TEST (ExpressionTime, SleepWaitsOnlyForAWholeMillisecond)
{
    Corvantix::ExpressionUtils::Evaluator evaluator;
    const auto start = std::chrono::steady_clock::now();
    // 0.4 milliseconds is below the shortest wait, yet the call still answers 1.
    EXPECT_EQ (run (evaluator, "sleep(0.0004)"), 1);
    EXPECT_EQ (run (evaluator, "sleep(0.25)"), 1);
    const auto waited = std::chrono::steady_clock::now() - start;
    // One millisecond less than asked for leaves room for rounding. Only the lower limit is
    // checked, as a busy machine may wait longer.
    EXPECT_GE (waited, std::chrono::milliseconds (249));
}

TEST (ExpressionRandom, DrawsStayInTheirRanges)
{
    Corvantix::ExpressionUtils::Evaluator evaluator;
    std::set<double> tens;
    for (int i = 0; i < 2000; ++i)
    {
        const double u = run (evaluator, "rand()");
        EXPECT_GE (u, 0.0);
        EXPECT_LT (u, 1.0);

        const double ten = run (evaluator, "rand(10)");
        EXPECT_EQ (ten, std::floor (ten));
        EXPECT_GE (ten, 0);
        EXPECT_LE (ten, 9);
        // Collects the distinct values. With 2000 draws, missing one of the ten by chance is
        // practically impossible, so the count at the end is a fair check.
        tens.insert (ten);

        for (const char* unreduced : { "rand(0)", "rand(-3)" })
        {
            const double r = run (evaluator, unreduced);
            EXPECT_EQ (r, std::floor (r));
            EXPECT_GE (r, 0);
            EXPECT_LE (r, 16777214);
        }

        // The upper bound is excluded: whole numbers from -10 to -6 can come up, but not -5.
        const double band = run (evaluator, "rand(-10, -5)");
        EXPECT_GE (band, -10);
        EXPECT_LE (band, -6);

        // Both bounds have the whole part 1, which leaves no range between them. The limits
        // checked are those of the unreduced draws above, moved up by 1.
        const double sameBounds = run (evaluator, "rand(1.2, 1.4)");
        EXPECT_GE (sameBounds, 1);
        EXPECT_LE (sameBounds, 16777215);
    }
    EXPECT_EQ (tens.size(), 10u);
}
