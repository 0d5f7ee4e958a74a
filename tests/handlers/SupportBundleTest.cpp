// The texts of the diagnostic folder of a profile archive.
#include "handlers/profile/SupportBundle.h"

#include "core/NameValueCls.h"
#include "interpreter/state/PointListCls.h"
#include "interpreter/state/TransformationCls.h"

#include <gtest/gtest.h>

#include <clocale>
#include <limits>

// Feeds hand-built input to the SupportBundle text functions and compares the whole result, so
// each tab, line feed and eighth decimal counts. The names go in as b, a, ab and must come out as
// a, ab, b: a name that is the start of another sorts before it.
TEST (SupportBundle, ParametersAreOrderedByNameByteByByte)
{
    Corvantix::NameValueCls parameters;
    parameters.SetValue ("b", true, true, 2.0, -1, 0, 0, 0);
    parameters.SetValue ("a", true, true, 1.5, -1, 0, 0, 0);
    parameters.SetValue ("ab", true, true, -0.25, -1, 0, 0, 0);
    EXPECT_EQ (SupportBundle::ParametersText (parameters), "a\t1.50000000\nab\t-0.25000000\nb\t2.00000000\n");
    EXPECT_EQ (SupportBundle::ParametersText (Corvantix::NameValueCls()), "");
}

TEST (SupportBundle, TransformationAndWarpPoints)
{
    TransformationCls identity;
    const auto lines = juce::StringArray::fromLines (SupportBundle::TransformationText (identity));
    // Two blocks of one heading and 16 values with an empty line between them: 17 + 1 + 17 = 35.
    ASSERT_EQ (lines.size(), 35 + 1);   // the text ends with a line feed
    EXPECT_EQ (lines[0], ";MatrixFor");
    EXPECT_EQ (lines[17], "");
    EXPECT_EQ (lines[18], ";MatrixInv");
    for (int block : { 1, 19 })
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ (lines[block + i], i % 5 == 0 ? "1.00000000" : "0.00000000") << block << " " << i;

    PointListCls points;
    EXPECT_EQ (SupportBundle::WarpText (points), ";Warp\n");
    points.Add (POSITION (1.5, -2.0, 0.125, 0, 0, 0, 0, 0, 90));
    EXPECT_EQ (SupportBundle::WarpText (points),
               ";Warp\nX1.50000000 Y-2.00000000 Z0.12500000 A0.00000000 B0.00000000 C0.00000000 U0.00000000 V0.00000000 W90.00000000\n");
}

TEST (SupportBundle, NumbersKeepTheirPointInAnyLocale)
{
    // With nullptr setlocale only reports the current locale. The name is copied because a later
    // setlocale call may overwrite the returned text.
    const char* previous = std::setlocale (LC_NUMERIC, nullptr);
    const std::string saved = previous != nullptr ? previous : "C";
    // A locale with a decimal comma, where the system has one.
    std::setlocale (LC_NUMERIC, "de_DE.UTF-8");
    EXPECT_EQ (SupportBundle::Number (1.5), "1.50000000");
    // The 4e-9 is less than half of the last printed decimal, so it rounds away.
    EXPECT_EQ (SupportBundle::Number (-1234567.000000004), "-1234567.00000000");
    std::setlocale (LC_NUMERIC, saved.c_str());
}
