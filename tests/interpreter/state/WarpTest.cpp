#include "interpreter/state/PointListCls.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    PointListCls Points (std::initializer_list<VECTOR> xyz)
    {
        PointListCls list;
        for (const VECTOR& v : xyz)
            list.Add (POSITION (v.x, v.y, v.z));
        return list;
    }

    const double undef = std::numeric_limits<double>::quiet_NaN();
}

TEST (InterpStateWarp, InterpolationOnASquareGrid)
{
    const PointListCls grid = Points ({ { 0, 0, 0 }, { 10, 0, 10 }, { 0, 10, 20 }, { 10, 10, 30 } });

    struct Case { double x, y, z; };
    const Case cases[] =
    {
        { 5, 5, 15 },       // bilinear inside
        { 10, 10, 30 },     // exact hit
        { 0, 5, 10 },       // on the left edge: both corners to the right, copied across
        { 2.5, 0, 2.5 },    // on the lower edge
        { 15, 5, 20 },      // right of the grid: the right column repeats
        { -5, -5, 0 },      // outside, one quadrant: its point everywhere
        { 7.5, 2.5, 12.5 },
    };

    for (const Case& c : cases)
    {
        double z = -1;
        EXPECT_TRUE (grid.InterpolateZ ({ c.x, c.y, 0 }, z)) << c.x << " " << c.y;
        EXPECT_NEAR (z, c.z, 1e-12) << c.x << " " << c.y;
    }
}

TEST (InterpStateWarp, QuadrantRules)
{
    double z = -1;

    // Three points all upper right of the query: every corner is the nearest one.
    EXPECT_TRUE (Points ({ { 1, 1, 7 }, { 5, 5, 9 }, { 2, 8, 11 } }).InterpolateZ ({ 0, 0, 0 }, z));
    EXPECT_DOUBLE_EQ (z, 7);

    // Only upper left and lower right are occupied: diagonally opposite.
    EXPECT_FALSE (Points ({ { -1, 1, 1 }, { 1, -1, 2 }, { -2, 3, 3 } }).InterpolateZ ({ 0, 0, 0 }, z));
    EXPECT_EQ (z, 0.0);

    // A point on the vertical line through the query, above it, counts as upper
    // right: with it and a lower-right point the two corners form the right
    // column, and the interpolation along Y runs between them.
    EXPECT_TRUE (Points ({ { 0, 2, 10 }, { 1, -2, 20 }, { 1, -3, 40 } }).InterpolateZ ({ 0, 0, 0 }, z));
    EXPECT_NEAR (z, 15, 1e-12);
    // Were it upper left, upper left and lower right would be diagonal and fail.

    // Two equally near points in one quadrant: the later one wins.
    EXPECT_TRUE (Points ({ { 1, 1, 5 }, { 1, 1, 6 }, { 3, 3, 9 } }).InterpolateZ ({ 0, 0, 0 }, z));
    EXPECT_DOUBLE_EQ (z, 6);

    // Three quadrants: the empty corner copies the nearer neighbour; here the
    // lower-left corner copies lower right (same row), which is nearer.
    {
        const PointListCls three = Points ({ { -1, 1, 10 }, { 1, 1, 20 }, { 0.5, -0.5, 30 } });
        EXPECT_TRUE (three.InterpolateZ ({ 0, 0, 0 }, z));
        // lower row: LL = LR (same X): 30; upper row at x 0: 15; Y between -0.5 and 1.
        EXPECT_NEAR (z, 30 + (0 + 0.5) * (15 - 30) / 1.5, 1e-12);
    }

    // Points without a defined X or Y take no part; with the rest diagonal the
    // interpolation fails, and with none left it fails as well.
    EXPECT_FALSE (Points ({ { undef, 1, 1 }, { 1, undef, 2 }, { undef, undef, 3 } }).InterpolateZ ({ 0, 0, 0 }, z));
}

TEST (InterpStateWarp, TooFewPointsAndPointAccess)
{
    double z = -1;
    const PointListCls two = Points ({ { 0, 0, 5 }, { 10, 10, 5 } });
    EXPECT_FALSE (two.HasEnoughPoints());
    EXPECT_FALSE (two.InterpolateZ ({ 0, 0, 0 }, z));
    EXPECT_EQ (z, 0.0);
    EXPECT_FALSE (two.InterpolateZ ({ 5, 5, 0 }, z));

    EXPECT_FALSE (two.GetPoint (-1).IsAnyDefined());
    EXPECT_FALSE (two.GetPoint (2).IsAnyDefined());
    EXPECT_EQ (two.GetPoint (1).Get (0), 10.0);

    PointListCls copy;
    copy.CopyFrom (two);
    EXPECT_EQ (copy.GetCount(), 2);
    copy.Clear();
    EXPECT_EQ (copy.GetCount(), 0);
    EXPECT_EQ (two.GetCount(), 2);
}

TEST (InterpStateWarp, WarpLine)
{
    // A plane rising 1 mm per 10 mm in X.
    const PointListCls slope = Points ({ { 0, 0, 0 }, { 100, 0, 10 }, { 0, 100, 0 }, { 100, 100, 10 } });
    const POSITION start (0, 50, -1, 0, 0, 0, 0, 0, 0);
    const POSITION end (10, 50, -1, 0, 0, 0, 0, 0, 0);

    std::vector<POSITION> out;
    double endZ = -1;
    slope.WarpLine (out, start, end, 1.0, true, endZ);
    ASSERT_EQ (out.size(), 10u);                       // 9 intermediate points and the end
    EXPECT_NEAR (out[0].Get (0), 1.0, 1e-12);
    EXPECT_NEAR (out[0].Get (2), -1.0 + 0.1, 1e-12);
    EXPECT_NEAR (out[9].Get (0), 10.0, 1e-12);
    EXPECT_NEAR (out[9].Get (2), 0.0, 1e-12);
    EXPECT_NEAR (endZ, 1.0, 1e-12);

    out.clear();
    slope.WarpLine (out, start, end, 1.0, false, endZ);   // rapid: only the end
    ASSERT_EQ (out.size(), 1u);
    EXPECT_NEAR (out[0].Get (2), 0.0, 1e-12);

    out.clear();
    slope.WarpLine (out, start, end, 0.0, true, endZ);    // no segment length: end uncorrected
    ASSERT_EQ (out.size(), 1u);
    EXPECT_EQ (out[0].Get (2), -1.0);
    EXPECT_EQ (endZ, 0.0);

    // Where the interpolation fails at the end, the end is still last and uncorrected.
    const PointListCls diagonal = Points ({ { -1, 1, 5 }, { 1, -1, 5 }, { -2, 2, 5 } });
    out.clear();
    diagonal.WarpLine (out, POSITION(), POSITION(), 1.0, true, endZ);
    ASSERT_EQ (out.size(), 1u);
    EXPECT_EQ (out[0].Get (2), 0.0);
    EXPECT_EQ (endZ, 0.0);

    // A tiny segment length over a long move is bounded.
    out.clear();
    slope.WarpLine (out, POSITION (0, 0, 0), POSITION (1.0e6, 0, 0), 1e-9, true, endZ);
    EXPECT_EQ ((int) out.size(), PointListCls::maxSegments);
}
