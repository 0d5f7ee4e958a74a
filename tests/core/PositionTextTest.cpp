/*
 * Checks how POSITION is read from axis words with FromString and written back with ToString.
 * AxesAre compares all nine axes of a parsed position, and OnlyAxis builds a position with one
 * defined axis for the writer. NaN marks an undefined axis throughout. The last test repeats both
 * directions under another process locale.
 */
#include "core/Position.h"

#include "support/ScopedLocale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace
{
const double NaN = std::numeric_limits<double>::quiet_NaN();
const double inf = std::numeric_limits<double>::infinity();

::testing::AssertionResult AxesAre (const POSITION& p, std::vector<double> expected)
{
    // expected is indexed unchecked, so it must hold nine values in the order X Y Z A B C U V W.
    // The sign bit is compared separately because -0.0 == 0.0 holds.
    for (int i = 0; i < 9; ++i)
    {
        const double a = p.Get (i), e = expected[(size_t) i];
        const bool same = std::isnan (e) ? std::isnan (a) : a == e;
        if (! same || std::signbit (a) != std::signbit (e))
            return ::testing::AssertionFailure() << "axis " << i << " is " << a << ", expected " << e;
    }
    return ::testing::AssertionSuccess();
}

POSITION OnlyAxis (int axis, double v)
{
    POSITION p (POSITION::Undefined());
    p[axis] = v;
    return p;
}
}

TEST (GeomPosition, FromStringReadsAxisWords)
{
    struct Case { const char* text; bool ok; std::vector<double> axes; };
    // A failing text keeps the axes read before the bad word: "X1 Ynan Z2" leaves X at 1 and Z
    // undefined. A line end, ';' or '/' stops the reading with success.
    const Case cases[] = {
        { "", true, { NaN, NaN, NaN, NaN, NaN, NaN, NaN, NaN, NaN } },
        { "X", false, { NaN, NaN, NaN, NaN, NaN, NaN, NaN, NaN, NaN } },
        { "X1 Q2", false, { 1, NaN, NaN, NaN, NaN, NaN, NaN, NaN, NaN } },
        { "x1;Y2", true, { 1, NaN, NaN, NaN, NaN, NaN, NaN, NaN, NaN } },
        { "X1 X2", true, { 2, NaN, NaN, NaN, NaN, NaN, NaN, NaN, NaN } },
        { "X10 Y-2.5 z3", true, { 10, -2.5, 3, NaN, NaN, NaN, NaN, NaN, NaN } },
        { "\tx1.5\ty2 a90 b-1 c0 u.5 v1e2 w-0", true, { 1.5, 2, NaN, 90, -1, 0, 0.5, 100, -0.0 } },
        { "X1 Y2\nZ3", true, { 1, 2, NaN, NaN, NaN, NaN, NaN, NaN, NaN } },
        { "X1\rZ3", true, { 1, NaN, NaN, NaN, NaN, NaN, NaN, NaN, NaN } },
        { "X1/Z3", true, { 1, NaN, NaN, NaN, NaN, NaN, NaN, NaN, NaN } },
        { "X1 Yabc", false, { 1, NaN, NaN, NaN, NaN, NaN, NaN, NaN, NaN } },
        { "X1 Yinf", false, { 1, NaN, NaN, NaN, NaN, NaN, NaN, NaN, NaN } },
        { "X1 Ynan Z2", false, { 1, NaN, NaN, NaN, NaN, NaN, NaN, NaN, NaN } },
        { "1 X2", false, { NaN, NaN, NaN, NaN, NaN, NaN, NaN, NaN, NaN } },
        { "X1,5", false, { 1, NaN, NaN, NaN, NaN, NaN, NaN, NaN, NaN } },   // ',' is never a decimal point
    };
    for (const auto& c : cases)
    {
        // Starts as the opposite of the expected result, so a call that leaves ok unwritten fails.
        bool ok = ! c.ok;
        const POSITION p = POSITION::FromString (c.text, &ok);
        EXPECT_EQ (ok, c.ok) << '"' << c.text << '"';
        EXPECT_TRUE (AxesAre (p, c.axes)) << '"' << c.text << '"';
    }

    const POSITION fromStd = POSITION::FromString (std::string ("Y7"), nullptr);
    EXPECT_TRUE (AxesAre (fromStd, { NaN, 7, NaN, NaN, NaN, NaN, NaN, NaN, NaN }));
    bool ok = false;
    // A null text counts as an empty one: no axis defined, yet ok turns true.
    EXPECT_FALSE (POSITION::FromString (static_cast<const char*> (nullptr), &ok).IsAnyDefined());
    EXPECT_TRUE (ok);
}

TEST (GeomPosition, ToStringWritesDefinedAxesOnly)
{
    // The blank belongs to the axis word, so X has one even when alone; W, the last axis, has
    // none.
    EXPECT_EQ (OnlyAxis (0, 1).ToString(), "X1.000000 ");
    EXPECT_EQ (OnlyAxis (8, 2).ToString(), "W2.000000");
    EXPECT_EQ (POSITION::Undefined().ToString(), "");
    EXPECT_EQ (POSITION (1, 2, 3, NaN, NaN, NaN, NaN, NaN, NaN).ToString(), "X1.000000 Y2.000000 Z3.000000 ");
    // Infinity is left out just like NaN, so Z is missing here. Rounding to six decimals turns
    // -0.0000006 into -0.000001.
    EXPECT_EQ (POSITION (NaN, -0.0, inf, -1.25, NaN, NaN, 1234567.5, 0.0000004, -0.0000006).ToString(),
               "Y-0.000000 A-1.250000 U1234567.500000 V0.000000 W-0.000001");

    // Text written and read back gives the same position within the six decimals.
    const POSITION p (1.5, -2.25, 0, 90, NaN, 180.125, NaN, 0.001, -7);
    bool ok = false;
    EXPECT_TRUE (POSITION::FromString (p.ToString(), &ok).IsEqual (p));
    EXPECT_TRUE (ok);
}

TEST (GeomPosition, TextDoesNotFollowTheProcessLocale)
{
    const POSITION p (1.5, -2.25, NaN, 0, 0, 0, 0, 0, 3.125);
    const std::string inC = p.ToString();

    CorvantixTest::ScopedLocale german (CorvantixTest::germanLocale);
    // Without a locale that uses a decimal comma the checks below would prove nothing.
    ASSERT_TRUE (german.isActive());
    EXPECT_EQ (p.ToString(), inC);
    EXPECT_EQ (inC, "X1.500000 Y-2.250000 A0.000000 B0.000000 C0.000000 U0.000000 V0.000000 W3.125000");
    bool ok = false;
    EXPECT_TRUE (AxesAre (POSITION::FromString ("X1.5 Y-2.25", &ok), { 1.5, -2.25, NaN, NaN, NaN, NaN, NaN, NaN, NaN }));
    EXPECT_TRUE (ok);
}
