/*
 * Checks the long and the short text form of a vector, where an undefined axis is left out, and
 * that both keep the decimal point under a German locale.
 */
#include "core/Vector.h"

#include "support/ScopedLocale.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
const double NaN = std::numeric_limits<double>::quiet_NaN();
}

TEST (GeomVector, TextForms)
{
    EXPECT_EQ (VECTOR (1.5, -2, 0).ToString(), "X1.500000 Y-2.000000 Z0.000000");
    EXPECT_EQ (VECTOR (1.5, -2, 0).ToStringShort(), "X1.5 Y-2 Z0");
    EXPECT_EQ (VECTOR (1, 2, NaN).ToStringShort(), "X1 Y2 ");
    EXPECT_EQ (VECTOR (1, NaN, 3).ToStringShort(), "X1 Z3");
    // 0.1234567 rounds to 0.123457 at the sixth decimal; -0.0000004 rounds to zero there but keeps
    // its sign, hence Y-0.
    EXPECT_EQ (VectorToText (VECTOR (0.1234567, -0.0000004, 100)), "X0.123457 Y-0 Z100");
    EXPECT_EQ (VECTOR (NaN, NaN, -0.25).ToString(), "Z-0.250000");
    EXPECT_EQ (VECTOR::Undefined().ToString(), "");
    EXPECT_EQ (VECTOR::Undefined().ToStringShort(), "");

    CorvantixTest::ScopedLocale german (CorvantixTest::germanLocale);
    ASSERT_TRUE (german.isActive());
    EXPECT_EQ (VECTOR (1.5, -2, 0).ToString(), "X1.500000 Y-2.000000 Z0.000000");
    EXPECT_EQ (VECTOR (1.5, -2, 0.125).ToStringShort(), "X1.5 Y-2 Z0.125");
}
