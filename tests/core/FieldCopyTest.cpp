/*
 * Checks that a table of member pairs copies fields from one struct to another of different types.
 * The table is built at compile time and applied twice to one target, with the source changed in
 * between.
 */
#include "core/FieldCopy.h"

#include <gtest/gtest.h>

namespace
{
struct Source
{
    int flag = 0;
    double rate = 0.0;
    int choice = 0;
    double axes[9] = {};
};

struct Target
{
    // The starting values differ from what the test copies in, so a skipped pair shows up.
    bool flag = false;
    double rate = -1.0;
    double choice = -1.0;
    float axes[3] = {};
    int untouched = 42;
};

using Copy = Corvantix::FieldCopy<Target, Source>;
constexpr auto fields = std::make_tuple (Copy::Field (&Target::flag, &Source::flag),
                                         Copy::Field (&Target::rate, &Source::rate),
                                         Copy::Field (&Target::choice, &Source::choice),
                                         Copy::Field (&Target::axes, &Source::axes));
} // namespace

TEST (FieldCopy, CopiesEveryPairConvertingFlagsAndTakingTheHeadOfLongerArrays)
{
    Source s;
    s.flag = 2;
    s.rate = 1234.5;
    s.choice = 3;
    for (int i = 0; i < 9; ++i)
        s.axes[i] = 10.0 + i;

    Target t;
    Copy::Apply (t, s, fields);
    EXPECT_TRUE (t.flag) << "any flag but 0 is set";
    EXPECT_DOUBLE_EQ (t.rate, 1234.5);
    EXPECT_DOUBLE_EQ (t.choice, 3.0);
    EXPECT_FLOAT_EQ (t.axes[0], 10.0f);
    EXPECT_FLOAT_EQ (t.axes[2], 12.0f);
    EXPECT_EQ (t.untouched, 42) << "a field outside the table keeps its value";

    // The target's flag is still true here, so the copy must also clear it.
    s.flag = 0;
    Copy::Apply (t, s, fields);
    EXPECT_FALSE (t.flag);
}
