#include "core/PolyList.h"

#include "core/ShapeNesting.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <random>

using namespace Corvantix;

namespace
{
Poly* Square (double x0, double y0, double size, bool ccw = true)
{
    auto* p = new Poly();
    const double xs[] = { 0, 1, 1, 0, 0 }, ys[] = { 0, 0, 1, 1, 0 };
    for (int i = 0; i < 5; ++i)
    {
        const int k = ccw ? i : 4 - i;
        p->AddVertex (Vertex (x0 + size * xs[k], y0 + size * ys[k], 0.0));
    }
    return p;
}

Poly* Line (std::initializer_list<std::pair<double, double>> pts)
{
    auto* p = new Poly();
    for (const auto& q : pts)
        p->AddVertex (Vertex (q.first, q.second, 0.0));
    return p;
}

double Area (const Poly& p)
{
    double a = 0;
    for (int i = 1; i < p.GetCount(); ++i)
        a += p.GetPosition (i - 1)[0] * p.GetPosition (i)[1] - p.GetPosition (i)[0] * p.GetPosition (i - 1)[1];
    return a / 2;
}
}

TEST (PolyList, ListOperations)
{
    PolyList list;
    EXPECT_EQ (list.GetPoly (0), nullptr);
    EXPECT_EQ (list.GetLastVertex(), nullptr);
    EXPECT_EQ (list.TakeLastPoly(), nullptr);
    Poly* created = list.GetLastPoly();
    EXPECT_EQ (list.GetCount(), 1);
    EXPECT_EQ (list.GetLastPoly(), created);

    list.AddPoint (1, 2, 3);
    list.AddArcPoint (1, 0, 5, 0, 0, 0, 0);
    list.AddArcPoint (POSITION (9, 9, 9), VECTOR (1, 1, 1), 0);
    EXPECT_EQ (created->GetVertex (1)->direction, 1);
    EXPECT_EQ (created->GetVertex (2)->direction, 0);
    EXPECT_TRUE (std::isnan (created->GetVertex (2)->centre.x));
    list.AddPoly (Square (0, 0, 2));
    list.AddPoly (static_cast<Poly*> (nullptr));
    EXPECT_EQ (list.GetCount(), 2);

    POSITION min, max;
    list.GetBounds (min, max);
    EXPECT_EQ (min[0], 0.0);
    EXPECT_EQ (max[2], 9.0);

    Poly joined;
    EXPECT_EQ (list.JoinInto (&joined), 8);
    EXPECT_EQ (list.JoinInto (nullptr), 0);

    auto first = list.TakeFirstPoly();
    EXPECT_EQ (first.get(), created);
    list.RemovePoly (5);
    list.RemovePoly (0);
    EXPECT_EQ (list.GetCount(), 0);
}

TEST (PolyList, AppendBiarcContinuesTangentially)
{
    PolyList list;
    EXPECT_EQ (list.AppendBiarc (1, 1, 0, 2, 2, 0), 0);
    list.AddPoint (0, 0, 0);
    EXPECT_EQ (list.AppendBiarc (1, 1, 0, 2, 2, 0), 0);
    list.AddPoint (10, 0, 0);
    EXPECT_EQ (list.AppendBiarc (10, 4, 0, 9, 4, 0), 1);  // end tangent pointing back along -X
    Poly* p = list.GetLastPoly();
    ASSERT_EQ (p->GetCount(), 4);
    EXPECT_TRUE (p->GetVertex (3)->end.GetXYZ().IsEqual (VECTOR (10, 4, 0), 1e-9));
    EXPECT_EQ (p->GetVertex (2)->direction, 1);
    EXPECT_EQ (p->GetVertex (3)->direction, 1);
}

TEST (PolyList, PointFiles)
{
    CorvantixTest::TempFolder dir;
    PolyList list;
    list.AddPoly (Line ({ { 1, 2 }, { 3, 4 } }));
    Poly* arcs = new Poly();
    arcs->AddVertex (Vertex (5, 0, 0));
    arcs->AddVertex (Vertex (VECTOR (0, 5, 0), VECTOR (0, 0, 0), 1));
    list.AddPoly (arcs);
    EXPECT_EQ (list.SaveToFile (dir.Path ("l.txt")), 4);
    EXPECT_EQ (dir.File ("l.txt").loadFileAsString(),
               "X1.000000 Y2.000000 Z0.000000 \nX3.000000 Y4.000000 Z0.000000 \n"
               "X5.000000 Y0.000000 Z0.000000 \nX0.000000 Y5.000000 Z0.000000 \n");

    PolyList back;
    back.AddPoly (Line ({ { 9, 9 } }));
    EXPECT_EQ (back.LoadFromFile (dir.Path ("l.txt")), 4);
    ASSERT_EQ (back.GetCount(), 1);
    EXPECT_EQ (back.GetPoly (0)->GetCount(), 5);
    EXPECT_EQ (back.LoadFromFile (dir.Path ("none.txt")), 0);
    EXPECT_EQ (back.GetPoly (0)->GetCount(), 5);

    // A point file with arc words, as a single polyline saves it, loads whole.
    arcs->SaveToFile (dir.Path ("arc.txt"));
    PolyList arcList;
    EXPECT_EQ (arcList.LoadFromFile (dir.Path ("arc.txt")), 2);
    EXPECT_EQ (arcList.GetPoly (0)->GetVertex (1)->direction, 1);

    EXPECT_EQ (list.SaveToFile (dir.Path ("missing/l.txt")), 0);
}

TEST (PolyShapes, NestedSquaresBecomeOutlineAndHole)
{
    PolyList list;
    list.AddPoly (Square (0, 0, 10));
    list.AddPoly (Square (3, 3, 4, false));
    list.ProcessShapes (true, false, false, 0.0, false, false);
    ASSERT_EQ (list.GetCount(), 2);
    EXPECT_TRUE (list.GetPoly (0)->IsClosed());
    EXPECT_GT (Area (*list.GetPoly (0)), 99.9);
    EXPECT_TRUE (list.GetPoly (1)->IsClosed());
    EXPECT_LT (Area (*list.GetPoly (1)), -15.9);  // the hole runs clockwise
    EXPECT_EQ (list.GetPoly (0)->GetFilled(), 0);

    // Offset 1 with round joins: the outline grows by 1 with rounded corners, the hole shrinks by 1.
    list.ProcessShapes (true, false, false, 1.0, false, true);
    ASSERT_EQ (list.GetCount(), 2);
    POSITION min, max;
    min.SetHighest();
    max.SetLowest();
    list.GetPoly (0)->GetBounds (min, max);
    EXPECT_NEAR (min[0], -1.0, 1e-3);
    EXPECT_NEAR (max[1], 11.0, 1e-3);
    EXPECT_NEAR (Area (*list.GetPoly (0)), 100 + 40 + 3.14159, 0.1);
    EXPECT_NEAR (Area (*list.GetPoly (1)), -4.0, 1e-3);

    list.ProcessShapes (false, false, false, 0.0, false, false);
    EXPECT_EQ (list.GetCount(), 0);
}

TEST (PolyShapes, StrokedLineBecomesStadium)
{
    PolyList list;
    Poly* line = Line ({ { 0, 0 }, { 10, 0 } });
    line->SetStrokeWidth (2);
    list.AddPoly (line);
    list.ProcessShapes (false, true, false, 0.0, true, true);
    ASSERT_EQ (list.GetCount(), 1);
    const Poly& s = *list.GetPoly (0);
    EXPECT_TRUE (s.IsClosed());
    POSITION min, max;
    min.SetHighest();
    max.SetLowest();
    s.GetBounds (min, max);
    EXPECT_NEAR (min[0], -1.0, 1e-3);
    EXPECT_NEAR (max[0], 11.0, 1e-3);
    EXPECT_NEAR (max[1], 1.0, 1e-3);
    EXPECT_NEAR (std::fabs (Area (s)), 20 + 3.14159, 0.05);
}

TEST (PolyShapes, PrefilteredNestingEqualsPlainTest)
{
    std::mt19937 rng (12345);
    std::uniform_real_distribution<double> pos (0, 200), size (1, 60);
    ClipperLib::Paths paths;
    for (int i = 0; i < 300; ++i)
    {
        const double x = pos (rng), y = pos (rng), s = size (rng);
        ClipperLib::Path p;
        const int corners = 3 + int (rng() % 6);
        for (int k = 0; k < corners; ++k)
        {
            const double a = 6.283185307179586 * k / corners;
            p.push_back ({ ClipperLib::cInt ((x + s * std::cos (a)) * 1e6), ClipperLib::cInt ((y + s * std::sin (a)) * 1e6) });
        }
        paths.push_back (p);
    }
    paths.push_back ({});
    ClipperLib::Paths a (paths), b (paths), holesA, holesB;
    SplitByNestingDepth (a, holesA, true);
    SplitByNestingDepth (b, holesB, false);
    EXPECT_EQ (a, b);
    EXPECT_EQ (holesA, holesB);
    EXPECT_GT (holesA.size(), 10u);
    EXPECT_GT (a.size(), 10u);
}

TEST (PolyShapes, SortJoinAndDash)
{
    PolyList list;
    list.AddPoly (Line ({ { 10, 0 }, { 20, 0 } }));
    list.AddPoly (Line ({ { 30, 0 }, { 20.5, 0 } }));
    list.AddPoly (new Poly());
    list.AddPoly (Line ({ { 1, 0 }, { 5, 0 } }));
    list.SortShapes (true, 0, 0, 0, 0, 0);
    ASSERT_EQ (list.GetCount(), 3);
    EXPECT_EQ (list.GetPoly (0)->GetPosition (0)[0], 1.0);
    EXPECT_EQ (list.GetPoly (1)->GetPosition (0)[0], 10.0);
    EXPECT_EQ (list.GetPoly (2)->GetPosition (0)[0], 20.5);  // reversed

    // A second sort (the first left its marks behind) keeps every polyline; joining
    // merges the start within 1 in X of the previous end.
    list.SortShapes (false, 1, 0, 1, 0, 0);
    ASSERT_EQ (list.GetCount(), 2);
    EXPECT_EQ (list.GetPoly (1)->GetCount(), 4);

    PolyList join;
    join.AddPoly (Line ({ { 0, 0 }, { 1, 1 } }));
    join.AddPoly (Line ({ { 1.0003, 1 }, { 2, 1 } }));
    join.AddPoly (Line ({ { 2, 1 }, { 3, 1 } }));
    Poly* stroked = Line ({ { 3, 1 }, { 4, 1 } });
    stroked->SetStrokeWidth (1);
    join.AddPoly (stroked);
    join.JoinShapes (5e-4);
    ASSERT_EQ (join.GetCount(), 2);
    EXPECT_EQ (join.GetPoly (0)->GetCount(), 5);  // the shared (2, 1) only once
    EXPECT_EQ (join.GetPoly (1)->GetCount(), 2);  // its first point stays although it touches

    PolyList dash;
    dash.AddPoly (Line ({ { 0, 0 }, { 30, 0 } }));
    dash.AddPoly (Line ({ { 5, 5 } }));
    dash.DashShapes (10, 2, 2.5);
    ASSERT_EQ (dash.GetCount(), 5);
    const double expected[4][2] = { { 0, 2.5 }, { 4.5, 14.5 }, { 16.5, 26.5 }, { 28.5, 30 } };
    for (int i = 0; i < 4; ++i)
    {
        const Poly& piece = *dash.GetPoly (i);
        ASSERT_EQ (piece.GetCount(), 2);
        EXPECT_NEAR (piece.GetPosition (0)[0], expected[i][0], 1e-9);
        EXPECT_NEAR (piece.GetPosition (1)[0], expected[i][1], 1e-9);
    }
    EXPECT_EQ (dash.GetPoly (4)->GetCount(), 1);

    // Along an arc the pieces stay on the circle; lengths that cannot advance change nothing.
    PolyList arc;
    Poly* half = new Poly();
    half->AddVertex (Vertex (10, 0, 0));
    half->AddVertex (Vertex (VECTOR (-10, 0, 0), VECTOR (0, 0, 0), 1));
    arc.AddPoly (half);
    arc.DashShapes (0, 0, 0);
    EXPECT_EQ (arc.GetCount(), 1);
    arc.DashShapes (10, 5, 0);
    ASSERT_GE (arc.GetCount(), 2);
    for (int i = 0; i < arc.GetCount(); ++i)
        for (int k = 0; k < arc.GetPoly (i)->GetCount(); ++k)
            EXPECT_NEAR (std::hypot (arc.GetPoly (i)->GetPosition (k)[0], arc.GetPoly (i)->GetPosition (k)[1]), 10.0, 1e-9);
}

// The vertices are values in one array per polyline: joining leaves every
// array at its size (a drawing's worth of them is held until it is written)
// and clearing frees it.
TEST (PolyShapes, JoinedArraysHoldNoSpareRoomAndClearFreesThem)
{
    PolyList join;
    for (int n : { 3, 100, 1000, 1, 37 })
    {
        Poly* p = new Poly();
        for (int k = 0; k < n; ++k)
            p->AddVertex (Vertex (k, n, 0.0));   // each starts apart from the one before
        join.AddPoly (p);
    }
    join.AddPoly (Line ({ { 36, 37 }, { 50, 50 } }));   // joins the last one
    join.JoinShapes (5e-4);
    ASSERT_EQ (join.GetCount(), 5);
    EXPECT_EQ (join.GetPoly (4)->GetCount(), 38);
    for (int i = 0; i < join.GetCount(); ++i)
        EXPECT_EQ (join.GetPoly (i)->Vertices().capacity(), join.GetPoly (i)->Vertices().size()) << i;

    Poly* large = join.GetPoly (2);
    large->Clear();
    EXPECT_EQ (large->Vertices().capacity(), 0u);
}

namespace
{
Poly* Closed (std::initializer_list<std::pair<double, double>> pts)
{
    Poly* p = Line (pts);
    p->AddVertex (Vertex (pts.begin()->first, pts.begin()->second, 0.0));
    return p;
}
}

// Open lines that run back along themselves beside overlapping filled areas:
// the clipping library's union of open and closed paths together faults on
// such input.
TEST (PolyShapes, UnionOfFilledAreasWithOpenLinesBackTrackingOverThem)
{
    PolyList list;
    list.AddPoly (Closed ({ { -0.5, 0 }, { 0.5, 1 }, { 0.5, -1 } }));
    list.AddPoly (Closed ({ { -1, -0.5 }, { 1, 1 }, { 0.5, 1 } }));
    list.AddPoly (Line ({ { -1, -0.5 }, { 1, -0.5 }, { 0, -0.5 }, { 0, 1 } }));
    list.AddPoly (Line ({ { 1, -1 }, { 1, 1 }, { 0, 1 }, { -0.5, 0.5 } }));
    EXPECT_EQ (list.ProcessShapes (true, false, false, 0.0, true, false), juce::String());

    int outlines = 0, lines = 0;
    double area = 0.0;
    for (int i = 0; i < list.GetCount(); ++i)
    {
        const Poly& p = *list.GetPoly (i);
        if (p.IsClosed())
        {
            ++outlines;
            area += Area (p);
        }
        else
        {
            ++lines;
        }
    }
    EXPECT_GE (outlines, 1);
    EXPECT_GE (lines, 1);
    EXPECT_GT (area, 1.0);
}

// What the clipping library cannot take never reaches it: a coordinate that is
// not a number or lies beyond its range ends the processing with a reason; a
// ring with no area (fewer than three distinct points, all on one line, or
// collapsed to one point at the library's resolution) is dropped.
TEST (PolyShapes, UnusableGeometryIsRefusedOrDropped)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case
    {
        const char* name;
        std::function<Poly*()> make;
        bool refused;
    };
    const Case cases[] = {
        { "not a number", [nan] { return Closed ({ { 0, 0 }, { nan, 0 }, { 1, 1 } }); }, true },
        { "infinite", [inf] { return Closed ({ { 0, 0 }, { 1, 0 }, { 1, inf } }); }, true },
        { "beyond the range", [] { return Closed ({ { 0, 0 }, { 1e300, 0 }, { 1, 1 } }); }, true },
        { "beyond the range, open", [] { return Line ({ { -9e12, 0 }, { 9e12, 1 } }); }, true },
        { "two distinct points", [] { return Closed ({ { 0, 0 }, { 2, 2 }, { 2, 2 } }); }, false },
        { "one point", [] { return Closed ({ { 3, 3 }, { 3, 3 }, { 3, 3 } }); }, false },
        { "on one line", [] { return Closed ({ { 0, 0 }, { 1, 1 }, { 2, 2 }, { 0.5, 0.5 } }); }, false },
        { "collapsed by the resolution", [] { return Closed ({ { 1, 1 }, { 1 + 3e-7, 1 }, { 1, 1 + 4e-7 } }); }, false },
    };
    for (const Case& c : cases)
        for (const double offset : { 0.0, 0.5 })
        {
            SCOPED_TRACE (std::string (c.name) + ", offset " + std::to_string (offset));
            PolyList list;
            list.AddPoly (Square (10, 10, 2));
            list.AddPoly (c.make());
            list.AddPoly (Line ({ { 20, 0 }, { 30, 0 }, { 25, 0 } }));
            const juce::String error = list.ProcessShapes (true, false, false, offset, true, true);
            if (c.refused)
            {
                EXPECT_TRUE (error.contains ("coordinate")) << error;
                EXPECT_EQ (list.GetCount(), 0);
                continue;
            }
            EXPECT_EQ (error, juce::String());
            // The square and the line stay, nothing else.
            double area = 0.0;
            int closed = 0;
            for (int i = 0; i < list.GetCount(); ++i)
                if (list.GetPoly (i)->IsClosed())
                {
                    ++closed;
                    area += Area (*list.GetPoly (i));
                }
            EXPECT_EQ (closed, offset == 0.0 ? 1 : 2);
            EXPECT_NEAR (area, offset == 0.0 ? 4.0 : (4.0 + 4.0 + 0.7854) + (10.0 + 0.7854), 0.2);
        }
}

// An outline of more points than an offset or union can work through in
// reasonable time ends the processing with a reason instead of running on.
TEST (PolyShapes, OutlinesBeyondTheWorkLimitAreRefused)
{
    const auto ring = [] (int points, double radius)
    {
        auto* p = new Poly();
        for (int i = 0; i <= points; ++i)
        {
            const double a = 2 * 3.14159265358979 * (i % points) / points;
            p->AddVertex (Vertex (radius * std::cos (a), radius * std::sin (a), 0.0));
        }
        return p;
    };
    PolyList list;
    list.AddPoly (ring (PolyList::maxShapePoints + 1, 1000.0));
    const juce::String error = list.ProcessShapes (true, false, false, 0.5, false, true);
    EXPECT_TRUE (error.contains (juce::String (PolyList::maxShapePoints))) << error;
    EXPECT_EQ (list.GetCount(), 0);

    // Within the limit the offset is made.
    PolyList fits;
    fits.AddPoly (ring (1000, 10.0));
    EXPECT_EQ (fits.ProcessShapes (true, false, false, 0.5, false, true), juce::String());
    ASSERT_EQ (fits.GetCount(), 1);
    EXPECT_NEAR (Area (*fits.GetPoly (0)), 3.14159 * 10.5 * 10.5, 0.5);
}

namespace
{
/** Makes a fixed list of vertices and counts how often it is asked. */
struct CountingRecipe : VertexSource
{
    CountingRecipe (std::vector<Vertex> v, int& calls) : made (std::move (v)), calls (calls) {}
    void AppendVertices (std::vector<Vertex>& out) const override
    {
        ++calls;
        out.insert (out.end(), made.begin(), made.end());
    }
    std::size_t GetBytes() const noexcept override { return 16; }

    std::vector<Vertex> made;
    int& calls;
};

/** A polyline of the vertices, deferred when asked (its recipe makes them again). */
std::unique_ptr<Poly> MakePoly (const std::vector<Vertex>& vertices, bool defer, int& calls)
{
    auto p = std::make_unique<Poly>();
    for (const Vertex& v : vertices)
        p->AddVertex (v);
    if (defer)
        p->Defer (std::make_unique<CountingRecipe> (vertices, calls));
    return p;
}

std::vector<Vertex> VerticesOf (const Poly& p)
{
    std::vector<Vertex> out;
    p.ForEachVertex ([&out] (const Vertex& v) { out.push_back (v); });
    return out;
}

bool SameBits (const std::vector<Vertex>& a, const std::vector<Vertex>& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
    {
        if (! (a[i] == b[i]))
            return false;
        for (int axis = 0; axis < POSITION::numAxes; ++axis)
        {
            const double x = a[i].end.Get (axis), y = b[i].end.Get (axis);
            if (std::memcmp (&x, &y, sizeof (double)) != 0)
                return false;
        }
    }
    return true;
}
}

// A deferred polyline holds its recipe, not its vertices, and reads as the
// vertices it was made of: count and ends without making them, every vertex
// through ForEachVertex, CopyTo and the bounds for the one call, and for good
// through a pointer.
TEST (PolyShapes, DeferredPolylinesReadAsTheVerticesTheyWereMadeOf)
{
    const std::vector<Vertex> vertices { Vertex (0, 0, 0), Vertex (10, 0, 0),
                                         Vertex (VECTOR (10, 10, 0), VECTOR (10, 5, 0), 1),
                                         Vertex (VECTOR (0, 10, 0), VECTOR (5, 10, 0), -1), Vertex (0, 0, 0) };
    int calls = 0;
    auto deferred = MakePoly (vertices, true, calls);
    int unused = 0;
    auto plain = MakePoly (vertices, false, unused);
    ASSERT_TRUE (deferred->IsDeferred());
    EXPECT_EQ (calls, 0) << "deferring makes nothing";
    EXPECT_LT (deferred->GetVertexBytes(), plain->GetVertexBytes());

    EXPECT_EQ (deferred->GetCount(), 5);
    EXPECT_TRUE (deferred->GetPosition (0) == plain->GetPosition (0));
    EXPECT_TRUE (deferred->GetPosition (4) == plain->GetPosition (4));
    EXPECT_TRUE (deferred->IsClosed());
    EXPECT_EQ (calls, 0);

    EXPECT_TRUE (SameBits (VerticesOf (*deferred), vertices));
    POSITION min1, max1, min2, max2;
    min1.SetHighest(); max1.SetLowest(); min2.SetHighest(); max2.SetLowest();
    deferred->GetBounds (min1, max1);
    plain->GetBounds (min2, max2);
    EXPECT_TRUE (min1 == min2 && max1 == max2);
    Poly copy;
    deferred->CopyTo (copy);
    EXPECT_TRUE (SameBits (copy.Vertices(), vertices));
    EXPECT_EQ (calls, 3);
    EXPECT_TRUE (deferred->IsDeferred());

    // A pointer to a vertex makes them for good.
    ASSERT_NE (deferred->GetVertex (2), nullptr);
    EXPECT_FALSE (deferred->IsDeferred());
    EXPECT_EQ (calls, 4);
    EXPECT_TRUE (SameBits (deferred->Vertices(), vertices));
    deferred->Reverse();
    plain->Reverse();
    EXPECT_TRUE (SameBits (deferred->Vertices(), plain->Vertices()));

    // Clearing drops the recipe; a polyline that repeats a point (which the
    // joining drops) or holds nothing is not deferred.
    auto cleared = MakePoly (vertices, true, calls);
    cleared->Clear();
    EXPECT_FALSE (cleared->IsDeferred());
    EXPECT_EQ (cleared->GetCount(), 0);
    EXPECT_FALSE (MakePoly ({ Vertex (0, 0, 0), Vertex (1, 0, 0), Vertex (1, 0, 0) }, true, calls)->IsDeferred());
    EXPECT_FALSE (MakePoly ({}, true, calls)->IsDeferred());
}

// A deferred polyline keeps a bound of what its vertices span: a magnitude no
// smaller than any end's X, Y, Z or arc centre's X, Y, steps no larger than
// its smallest straight step (over X Y, and X Y Z), in floats rounded
// outwards; none where a number is undefined. Its vertices are appended for
// the call and it stays deferred.
TEST (PolyShapes, DeferredPolylinesKeepABoundOfTheirSpan)
{
    const double third = 1.0 / 3.0;
    const std::vector<Vertex> vertices { Vertex (0, 0, 0), Vertex (10 + third, 0, 0),
                                         Vertex (VECTOR (10, 10, 0), VECTOR (-123.1, 5, 0), 1),
                                         Vertex (10, 10 + 0.1, 0.7), Vertex (10 + third, 11, -0.05) };
    int calls = 0;
    auto deferred = MakePoly (vertices, true, calls);
    const Poly::Span* span = deferred->GetDeferredSpan();
    ASSERT_NE (span, nullptr);
    EXPECT_GE ((double) span->magnitude, 123.1);
    EXPECT_LT ((double) span->magnitude, 123.1 * (1 + 1e-6));
    // Straight steps: 10 1/3; 0.1 (0.7 with Z); 0.9 (0.9 with Z).
    EXPECT_LE ((double) span->smallestStepXY, 0.1 + 1e-16);
    EXPECT_GT ((double) span->smallestStepXY, 0.1 * (1 - 1e-6));
    EXPECT_LE ((double) span->smallestStepXYZ, 0.7);
    EXPECT_GT ((double) span->smallestStepXYZ, 0.7 * (1 - 1e-6));

    std::vector<Vertex> made { Vertex (1, 2, 3) };
    deferred->AppendVerticesTo (made);
    EXPECT_TRUE (deferred->IsDeferred());
    EXPECT_EQ (calls, 1);
    ASSERT_EQ (made.size(), vertices.size() + 1);
    EXPECT_TRUE (SameBits (std::vector<Vertex> (made.begin() + 1, made.end()), vertices));

    const double nan = GeomValue::Undefined();
    const std::vector<std::vector<Vertex>> untold {
        { Vertex (0, 0, 0), Vertex (1, 1, nan) },
        { Vertex (0, 0, 0), Vertex (VECTOR (1, 1, 0), VECTOR (nan, 0, 0), -1) },
        { Vertex (0, 0, 0), Vertex (std::numeric_limits<double>::infinity(), 1, 0) },
    };
    for (const auto& list : untold)
    {
        auto p = MakePoly (list, true, calls);
        EXPECT_TRUE (p->IsDeferred());
        EXPECT_EQ (p->GetDeferredSpan(), nullptr);
    }
    EXPECT_EQ (MakePoly (vertices, false, calls)->GetDeferredSpan(), nullptr);
}

// Sorting and joining a list of deferred polylines gives what they give on
// the same polylines held whole; a deferred polyline that nothing joins stays
// deferred, one that another joins is made and continued.
TEST (PolyShapes, SortAndJoinTakeDeferredPolylinesAsTheyAre)
{
    std::mt19937 random (11);
    std::uniform_real_distribution<double> place (0.0, 100.0);
    std::vector<std::vector<Vertex>> shapes;
    for (int i = 0; i < 40; ++i)
    {
        std::vector<Vertex> v;
        const double x = place (random), y = place (random);
        v.push_back (Vertex (x, y, 0.0));
        v.push_back (Vertex (x + 3.0, y, 0.0));
        v.push_back (Vertex (VECTOR (x + 3.0, y + 3.0, 0.0), VECTOR (x + 3.0, y + 1.5, 0.0), i % 2 == 0 ? 1 : -1));
        if (i % 5 == 0)
            v.push_back (Vertex (x + 3.0, y + 3.0, 0.0));   // repeats its point: stays whole
        shapes.push_back (v);
        if (i % 4 == 1)
        {
            // The next one starts where this one ends (within the gap): joined.
            const Vertex& end = v.back();
            shapes.push_back ({ Vertex (end.end[0] + 1e-4, end.end[1], 0.0), Vertex (end.end[0] + 4.0, end.end[1] + 1.0, 0.0) });
        }
    }

    int calls = 0;
    PolyList deferred, plain;
    for (const auto& s : shapes)
    {
        deferred.AddPoly (MakePoly (s, true, calls));
        plain.AddPoly (MakePoly (s, false, calls));
    }
    for (PolyList* list : { &deferred, &plain })
    {
        list->JoinShapes (5e-4);
        list->SortShapes (false, 0, 0, 0, 0, 0);
        list->JoinShapes (5e-4);
    }
    ASSERT_EQ (deferred.GetCount(), plain.GetCount());
    ASSERT_LT (plain.GetCount(), (int) shapes.size());
    int stillDeferred = 0;
    for (int i = 0; i < plain.GetCount(); ++i)
    {
        stillDeferred += deferred.GetPoly (i)->IsDeferred() ? 1 : 0;
        EXPECT_TRUE (SameBits (VerticesOf (*deferred.GetPoly (i)), plain.GetPoly (i)->Vertices())) << i;
    }
    EXPECT_GT (stillDeferred, 0);
    EXPECT_LT (stillDeferred, plain.GetCount());
}
