/*
 * Tests the Delaunay triangulator. The Triangulate helper hands a vector of points to the class as
 * a pointer list and returns triangles whose corners are indices into that vector. Three helpers
 * then judge the result: AsSet drops the order for comparing shapes, FirstDifference compares the
 * exact order, and ExpectClockwise checks the winding. Small hand-made inputs cover degenerate
 * cases, data files supply expected triangles for larger sets, and seeded random sets run through
 * both searches of the sweep front, which must agree triangle for triangle.
 */
#include "core/DelaunayTriangulator.h"
#include "core/NumberUtils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include "support/TestPaths.h"

using Corvantix::DelaunayPoint;
using Corvantix::DelaunayTriangle;
using Corvantix::DelaunayTriangulator;

namespace
{
using TriangleSet = std::set<std::array<int, 3>>;

// Runs one triangulation with a fresh triangulator, so no state passes from one call to the next.
// plainFront selects the plain scan of the sweep front instead of the column index.
std::vector<DelaunayTriangle> Triangulate (const std::vector<DelaunayPoint>& points, float eps = 1e-5f,
                                           bool plainFront = false)
{
    // The pointers refer to the caller's vector and keep its order, so a corner index in the
    // result can be used on points directly.
    std::vector<const DelaunayPoint*> refs;
    for (const auto& p : points)
        refs.push_back (&p);
    std::vector<DelaunayTriangle> out;
    DelaunayTriangulator t;
    t.SetPlainFrontSearch (plainFront);
    t.Triangulate (refs, out, eps);
    return out;
}

/** Empty when the two outputs hold the same triangles in the same order with
    the same vertex order, else where they first differ. */
std::string FirstDifference (const std::vector<DelaunayTriangle>& a, const std::vector<DelaunayTriangle>& b)
{
    // The common part is compared first, so a triangle missing from the middle is reported at the
    // place where the sequences part and not merely as a different count.
    for (std::size_t i = 0; i < std::min (a.size(), b.size()); ++i)
        if (a[i].i != b[i].i || a[i].j != b[i].j || a[i].k != b[i].k)
            return "triangle " + std::to_string (i) + ": " + std::to_string (a[i].i) + " " + std::to_string (a[i].j) + " "
                 + std::to_string (a[i].k) + " against " + std::to_string (b[i].i) + " " + std::to_string (b[i].j) + " "
                 + std::to_string (b[i].k);
    // Reached only when one list is the beginning of the other, for example 5 triangles against
    // the same 5 and 2 more.
    if (a.size() != b.size())
        return "counts " + std::to_string (a.size()) + " against " + std::to_string (b.size());
    return {};
}

TriangleSet AsSet (const std::vector<DelaunayTriangle>& tris)
{
    TriangleSet s;
    for (const auto& t : tris)
    {
        // Sorting the corners makes 2 0 1 and 0 2 1 the same key, so neither the starting corner
        // nor the winding counts. The set also drops the order of the triangles and merges
        // repeated ones, which is why callers check the count or the winding separately.
        std::array<int, 3> a { t.i, t.j, t.k };
        std::sort (a.begin(), a.end());
        s.insert (a);
    }
    return s;
}

/** Twice the signed area: negative for clockwise with y up. */
double Cross (const std::vector<DelaunayPoint>& p, const DelaunayTriangle& t)
{
    const auto& a = p[size_t (t.i)];
    const auto& b = p[size_t (t.j)];
    const auto& c = p[size_t (t.k)];
    // For the points (0,0), (4,0) and (1,3), the order 0 1 2 gives 4 * 3 - 0 * 1 = 12, which is
    // counterclockwise, and 0 2 1 gives 1 * 0 - 3 * 4 = -12.
    return double (b.x - a.x) * double (c.y - a.y) - double (b.y - a.y) * double (c.x - a.x);
}

// The comparison is strict, so a triangle without area fails as well as one that turns the wrong
// way.
void ExpectClockwise (const std::vector<DelaunayPoint>& p, const std::vector<DelaunayTriangle>& tris)
{
    for (const auto& t : tris)
        EXPECT_LT (Cross (p, t), 0.0) << t.i << " " << t.j << " " << t.k;
}
}

TEST (DelaunayTriangulator, SmallSetsAndDegenerateInput)
{
    // Fewer than three points yield an empty result, not an error.
    EXPECT_TRUE (Triangulate ({}).empty());
    EXPECT_TRUE (Triangulate ({ { 0, 0, 0 }, { 1, 0, 0 } }).empty());

    const std::vector<DelaunayPoint> three { { 0, 0, 0 }, { 4, 0, 0 }, { 1, 3, 0 } };
    const auto one = Triangulate (three);
    ASSERT_EQ (one.size(), 1u);
    EXPECT_EQ (AsSet (one), (TriangleSet { { 0, 1, 2 } }));
    ExpectClockwise (three, one);

    // The four corners lie on one circle, so either diagonal makes a valid Delaunay split. The
    // test therefore fixes the count and the winding but not which two triangles come out.
    const std::vector<DelaunayPoint> rect { { 0, 0, 1 }, { 3, 0, 2 }, { 3, 2, 3 }, { 0, 2, 4 } };
    const auto two = Triangulate (rect);
    EXPECT_EQ (two.size(), 2u);
    ExpectClockwise (rect, two);

    // A repeated corner right after its twin (in sweep order) is ignored.
    std::vector<DelaunayPoint> dup (rect);
    // The new point has index 4 and lies about 1e-6 from corner 2, well within the epsilon of
    // 1e-5. Equal sets mean that index 4 appears in no triangle.
    dup.push_back ({ 3.000001f, 2.0f, 9 });
    const auto withDup = Triangulate (dup);
    EXPECT_EQ (AsSet (withDup), AsSet (two));
}

TEST (DelaunayTriangulator, GridUsesOnlyInputPoints)
{
    std::vector<DelaunayPoint> grid;
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            grid.push_back ({ float (x), float (y), 0 });
    // The 3 by 3 points form 4 unit squares of two triangles each, hence 8. An index of 9 or more
    // would name a point that is not in the input.
    const auto tris = Triangulate (grid);
    ASSERT_EQ (tris.size(), 8u);
    for (const auto& t : tris)
    {
        EXPECT_LT (t.i, 9);
        EXPECT_LT (t.j, 9);
        EXPECT_LT (t.k, 9);
    }
    ExpectClockwise (grid, tris);
}

TEST (DelaunayTriangulator, RepeatableOrderAndEpsilonDefault)
{
    std::vector<DelaunayPoint> pts { { 0, 0, 0 }, { 5, 1, 0 }, { 2, 4, 0 }, { 7, 6, 0 }, { 1, 7, 0 }, { 4, 3, 0 } };
    std::vector<const DelaunayPoint*> refs;
    for (const auto& p : pts)
        refs.push_back (&p);

    DelaunayTriangulator t;
    std::vector<DelaunayTriangle> out;
    t.Triangulate (refs, out, 1e-5f);
    const std::size_t first = out.size();
    ASSERT_GT (first, 0u);
    // The same object and the same output vector are used again. The call appends, so the vector
    // must hold both runs one after the other, and the second half repeats the first only if
    // nothing left over from the first run affects it.
    t.Triangulate (refs, out, 1e-5f);
    ASSERT_EQ (out.size(), 2 * first);
    for (std::size_t i = 0; i < first; ++i)
    {
        EXPECT_EQ (out[i].i, out[first + i].i);
        EXPECT_EQ (out[i].j, out[first + i].j);
        EXPECT_EQ (out[i].k, out[first + i].k);
    }

    // An epsilon of 0 or below stands for 2^-23.
    std::vector<DelaunayTriangle> zero, tiny;
    t.Triangulate (refs, zero, 0.0f);
    t.Triangulate (refs, tiny, 1.1920929e-7f);
    ASSERT_EQ (zero.size(), tiny.size());
    for (std::size_t i = 0; i < zero.size(); ++i)
        EXPECT_TRUE (zero[i].i == tiny[i].i && zero[i].j == tiny[i].j && zero[i].k == tiny[i].k);
}

/** The same triangles as scipy's Delaunay (Qhull) on random point sets. */
TEST (DelaunayTriangulator, AgreesWithScipyOnRandomSets)
{
    for (const char* name : { "delaunay_20.txt", "delaunay_200.txt", "delaunay_2000.txt" })
    {
        SCOPED_TRACE (name);
        std::ifstream in (std::string (CORVANTIX_TEST_DATA_DIR) + "/core/" + name);
        ASSERT_TRUE (in.good());
        std::vector<DelaunayPoint> points;
        TriangleSet expected;
        std::string line;
        while (std::getline (in, line))
        {
            std::istringstream words (line);
            std::string kind, a, b, c;
            words >> kind >> a >> b >> c;
            // P rows give the points in index order and T rows the corners counted from 0. A T row
            // goes into the set as it stands, so its indices must be in ascending order to match
            // the sorted keys of AsSet.
            if (kind == "P")
                points.push_back ({ float (Corvantix::StrToDouble (a.c_str())), float (Corvantix::StrToDouble (b.c_str())), 0 });
            else if (kind == "T")
                expected.insert ({ std::stoi (a), std::stoi (b), std::stoi (c) });
        }
        const auto tris = Triangulate (points);
        // The set comparison below would hide a triangle that was output twice; the plain count
        // does not.
        EXPECT_EQ (tris.size(), expected.size());
        EXPECT_EQ (AsSet (tris), expected);
        ExpectClockwise (points, tris);
    }
}

/** The exact output (order of the triangles, order of their corners) recorded
    from the plain scan of the sweep front, which the STL facets follow. */
TEST (DelaunayTriangulator, KeepsTheRecordedOutputOrder)
{
    for (const char* name : { "delaunay_order_random.txt", "delaunay_order_lattice.txt" })
    {
        SCOPED_TRACE (name);
        std::ifstream in (std::string (CORVANTIX_TEST_DATA_DIR) + "/core/" + name);
        ASSERT_TRUE (in.good());
        std::vector<DelaunayPoint> points;
        std::vector<DelaunayTriangle> expected;
        std::string line;
        while (std::getline (in, line))
        {
            std::istringstream words (line);
            std::string kind, a, b, c;
            words >> kind >> a >> b >> c;
            if (kind == "P")
                points.push_back ({ float (Corvantix::StrToDouble (a.c_str())), float (Corvantix::StrToDouble (b.c_str())), 0 });
            else if (kind == "T")
                expected.push_back ({ std::stoi (a), std::stoi (b), std::stoi (c) });
        }
        // Without any expected triangles, an empty result would pass both comparisons below.
        ASSERT_FALSE (expected.empty());
        // Both searches must reproduce the recording, first the column index and then the plain
        // scan.
        EXPECT_EQ (FirstDifference (Triangulate (points), expected), "");
        EXPECT_EQ (FirstDifference (Triangulate (points, 1e-5f, true), expected), "");
    }
}

/** The column index of the sweep front gives exactly the output of the plain
    scan of every open triangle, on point sets that stress its parts: slivers
    with huge circles along the hull, a box stretched by outliers so that
    nearly everything shares one column, repeated and collinear points, and a
    sort order that is not monotone in y (rows and ladders of y within epsilon),
    where a point may follow a higher one that has already closed a triangle
    whose circle holds it. */
TEST (DelaunayTriangulator, ColumnIndexMatchesThePlainFrontScan)
{
    // The fixed seed makes a failure repeatable with the same standard library. All cases draw
    // from this one generator in turn, so adding or moving a case changes the points of those
    // after it.
    std::mt19937 rng (12345);
    auto uniform = [&rng] (float lo, float hi) { return std::uniform_real_distribution<float> (lo, hi) (rng); };
    auto draw = [] (int count, auto&& make)
    {
        std::vector<DelaunayPoint> points (static_cast<std::size_t> (count));
        for (auto& p : points)
            p = make();
        return points;
    };

    // One point set with the epsilon it runs at; the name labels a failure in the test log.
    struct Case
    {
        const char* name;
        std::vector<DelaunayPoint> points;
        float eps;
    };
    std::vector<Case> cases;
    cases.push_back ({ "uniform", draw (5000, [&] { return DelaunayPoint { uniform (0, 1000), uniform (0, 1000), 0 }; }), 1e-5f });
    cases.push_back ({ "uniform, default epsilon",
                       draw (3000, [&] { return DelaunayPoint { uniform (0, 1), uniform (0, 1), 0 }; }), 0.0f });
    // Near 1e6 neighbouring floats are 0.0625 apart, so the range of 100 offers only about 1600
    // different values per axis and many points share an x or a y.
    cases.push_back ({ "far from the origin",
                       draw (3000, [&] { return DelaunayPoint { 1e6f + uniform (0, 100), 1e6f + uniform (0, 100), 0 }; }), 1e-5f });
    cases.push_back ({ "clusters", draw (4000, [&]
    {
        // The centres stand on an 8 by 8 grid 100 apart, while the spread is only 3, so dense
        // groups alternate with wide empty gaps.
        const float cx = float (rng() % 8) * 100.0f, cy = float (rng() % 8) * 100.0f;
        std::normal_distribution<float> spread (0.0f, 3.0f);
        return DelaunayPoint { cx + spread (rng), cy + spread (rng), 0 };
    }), 1e-5f });
    // 3000 draws fall on 40 * 40 = 1600 places, so at least 1400 of them repeat an earlier point.
    cases.push_back ({ "lattice with repeats",
                       draw (3000, [&] { return DelaunayPoint { float (rng() % 40), float (rng() % 40), 0 }; }), 1e-5f });
    cases.push_back ({ "circle", draw (2000, [&]
    {
        const float a = uniform (0.0f, 6.2831853f);
        return DelaunayPoint { 500.0f * std::cos (a), 500.0f * std::sin (a), 0 };
    }), 1e-5f });
    auto outliers = draw (3000, [&] { return DelaunayPoint { uniform (0, 10), uniform (0, 10), 0 }; });
    // These two points widen the box from 10 to 200000, while their y stays within the range of
    // the others.
    outliers.push_back ({ -1e5f, 3.0f, 0 });
    outliers.push_back ({ 1e5f, 7.0f, 0 });
    cases.push_back ({ "outliers", outliers, 1e-5f });
    cases.push_back ({ "rows jittered within epsilon", draw (4000, [&]
    {
        // Two points of one row differ by at most about 8e-6 in y, less than the epsilon of 1e-5,
        // while the rows themselves are 1 apart.
        return DelaunayPoint { uniform (0, 100), float (rng() % 60) + uniform (-4e-6f, 4e-6f), 0 };
    }), 1e-5f });
    cases.push_back ({ "ladder of y steps below epsilon", draw (4000, [&]
    {
        // One step of 0.006 is within the epsilon of 0.01 but two steps, 0.012, are not. Closeness
        // in y therefore does not carry over: 0 is close to 0.006 and 0.006 to 0.012, yet 0 is not
        // close to 0.012.
        return DelaunayPoint { uniform (0, 100), float (rng() % 500) * 0.006f, 0 };
    }), 0.01f });

    for (const Case& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto indexed = Triangulate (c.points, c.eps);
        // Two empty results would count as equal, so the comparison needs at least one triangle.
        ASSERT_FALSE (indexed.empty());
        EXPECT_EQ (FirstDifference (indexed, Triangulate (c.points, c.eps, true)), "");
    }
}
