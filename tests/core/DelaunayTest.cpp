#include "core/DelaunayTriangulator.h"
#include "core/NumberUtils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

using Corvantix::DelaunayPoint;
using Corvantix::DelaunayTriangle;
using Corvantix::DelaunayTriangulator;

namespace
{
using TriangleSet = std::set<std::array<int, 3>>;

std::vector<DelaunayTriangle> Triangulate (const std::vector<DelaunayPoint>& points, float eps = 1e-5f)
{
    std::vector<const DelaunayPoint*> refs;
    for (const auto& p : points)
        refs.push_back (&p);
    std::vector<DelaunayTriangle> out;
    DelaunayTriangulator().Triangulate (refs, out, eps);
    return out;
}

TriangleSet AsSet (const std::vector<DelaunayTriangle>& tris)
{
    TriangleSet s;
    for (const auto& t : tris)
    {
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
    return double (b.x - a.x) * double (c.y - a.y) - double (b.y - a.y) * double (c.x - a.x);
}

void ExpectClockwise (const std::vector<DelaunayPoint>& p, const std::vector<DelaunayTriangle>& tris)
{
    for (const auto& t : tris)
        EXPECT_LT (Cross (p, t), 0.0) << t.i << " " << t.j << " " << t.k;
}
}

TEST (DelaunayTriangulator, SmallSetsAndDegenerateInput)
{
    EXPECT_TRUE (Triangulate ({}).empty());
    EXPECT_TRUE (Triangulate ({ { 0, 0, 0 }, { 1, 0, 0 } }).empty());

    const std::vector<DelaunayPoint> three { { 0, 0, 0 }, { 4, 0, 0 }, { 1, 3, 0 } };
    const auto one = Triangulate (three);
    ASSERT_EQ (one.size(), 1u);
    EXPECT_EQ (AsSet (one), (TriangleSet { { 0, 1, 2 } }));
    ExpectClockwise (three, one);

    const std::vector<DelaunayPoint> rect { { 0, 0, 1 }, { 3, 0, 2 }, { 3, 2, 3 }, { 0, 2, 4 } };
    const auto two = Triangulate (rect);
    EXPECT_EQ (two.size(), 2u);
    ExpectClockwise (rect, two);

    // A repeated corner right after its twin (in sweep order) is ignored.
    std::vector<DelaunayPoint> dup (rect);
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
            if (kind == "P")
                points.push_back ({ float (Corvantix::StrToDouble (a.c_str())), float (Corvantix::StrToDouble (b.c_str())), 0 });
            else if (kind == "T")
                expected.insert ({ std::stoi (a), std::stoi (b), std::stoi (c) });
        }
        const auto tris = Triangulate (points);
        EXPECT_EQ (tris.size(), expected.size());
        EXPECT_EQ (AsSet (tris), expected);
        ExpectClockwise (points, tris);
    }
}
