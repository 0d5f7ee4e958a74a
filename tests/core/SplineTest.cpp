/*
 * Checks SplineCls, a weighted B-spline, from its knot vector through point evaluation to its
 * conversion into straight and arc pieces. Fill loads the control points and knots; BuildEvalKnots
 * must then succeed before Evaluate is compared with two independent references, DeBoor and
 * RecursiveSum. The conversion tests call ToVertices instead and measure the resulting vertices
 * against the curve with DistanceToCurve. The last test covers empty, straight and zero-weight
 * splines.
 */
#include "core/SplineCls.h"

#include "core/Biarc.h"
#include "core/SegmentGeometry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using Corvantix::SplineCls;
using Corvantix::Vertex;

namespace
{
struct Cp { double x, y, w; };

void Fill (SplineCls& s, int degree, std::initializer_list<Cp> points, std::initializer_list<double> knots = {})
{
    s.Clear();
    s.degree = degree;
    for (const auto& c : points)
    {
        auto* p = s.AddPoint();
        p->x = c.x;
        p->y = c.y;
        p->weight = c.w;
    }
    for (double k : knots)
        s.AddKnot (k);
}

/** Reference: de Boor's algorithm on the homogeneous control points (w·x, w·y, w)
    over half-open knot spans. */
VECTOR DeBoor (const SplineCls& s, const std::vector<double>& t, double u)
{
    const int p = s.degree;
    const int n = s.GetCount();
    // Finds the span k with t[k] <= u < t[k + 1]; the knots must not decrease. With knots 0 0 0 1
    // 2 3 3 3, degree 2 and five points, u = 1 moves k from 2 to 3. The limit n - 1 keeps u = 3 in
    // the last non-empty span, k = 4.
    int k = p;
    while (k < n - 1 && ! (u < t[size_t (k + 1)]))
        ++k;
    std::vector<std::array<double, 3>> d (size_t (p + 1));
    for (int j = 0; j <= p; ++j)
    {
        const auto* c = s.GetPoint (j + k - p);
        d[size_t (j)] = { c->x * c->weight, c->y * c->weight, c->weight };
    }
    // j runs downwards because d[j] is overwritten in place and still needs d[j - 1] from the
    // previous round.
    for (int r = 1; r <= p; ++r)
        for (int j = p; j >= r; --j)
        {
            const double a = (u - t[size_t (j + k - p)]) / (t[size_t (j + 1 + k - r)] - t[size_t (j + k - p)]);
            for (int c = 0; c < 3; ++c)
                d[size_t (j)][size_t (c)] = (1 - a) * d[size_t (j - 1)][size_t (c)] + a * d[size_t (j)][size_t (c)];
        }
    return { d[size_t (p)][0] / d[size_t (p)][2], d[size_t (p)][1] / d[size_t (p)][2], 0.0 };
}

/** The Cox-de Boor recursion as written in the textbooks (closed intervals),
    over the spline's evaluation knots, and the weighted sum of all points. */
double CoxDeBoor (const std::vector<double>& t, int i, int p, double u)
{
    // Closed intervals let the last knot belong to a span, but an inner knot belongs to two. With
    // knots 0, 1, 2, degree 1 and u = 1, both terms below give 1, so the value is 2 instead of 1.
    // RecursiveSum divides by the sum of the same values, which cancels the doubling.
    if (p == 0)
        return (t[size_t (i)] <= u && u <= t[size_t (i + 1)]) ? 1.0 : 0.0;
    double value = 0.0;
    const double d1 = t[size_t (i + p)] - t[size_t (i)];
    // Repeated knots make the divisor 0; such a term counts as 0.
    if (d1 != 0.0 && u != t[size_t (i)])
        value += (u - t[size_t (i)]) * CoxDeBoor (t, i, p - 1, u) / d1;
    const double d2 = t[size_t (i + p + 1)] - t[size_t (i + 1)];
    if (d2 != 0.0 && u != t[size_t (i + p + 1)])
        value += (t[size_t (i + p + 1)] - u) * CoxDeBoor (t, i + 1, p - 1, u) / d2;
    return value;
}

bool RecursiveSum (const SplineCls& s, double u, VECTOR& point)
{
    double sx = 0.0, sy = 0.0, sw = 0.0;
    for (int i = 0; i < s.GetCount(); ++i)
    {
        const auto* c = s.GetPoint (i);
        if (c->weight == 0.0)
            continue;
        const double b = CoxDeBoor (s.GetEvalKnots(), i, s.degree, u) * c->weight;
        sx += c->x * b;
        sy += c->y * b;
        sw += b;
    }
    // Happens when all weights are 0 or u lies outside every span; point is then left unchanged.
    if (sw == 0.0)
        return false;
    point = VECTOR (sx / sw, sy / sw, 0.0);
    return true;
}

double DistanceToCurve (SplineCls& s, const VECTOR& p, double uMax)
{
    // Only sampled points are measured, so the result can exceed the true distance but not fall
    // below it. If no sample can be evaluated, 1e300 remains and the caller's limit fails.
    double best = 1e300;
    for (int i = 0; i <= 20000; ++i)
    {
        VECTOR c;
        if (s.Evaluate (uMax * i / 20000.0, 0.0, c))
            best = std::min (best, c.DistanceXY (p));
    }
    return best;
}
}

TEST (Spline, KnotVectors)
{
    SplineCls s;
    Fill (s, 3, { { 0, 0, 1 }, { 1, 2, 1 }, { 3, 2, 1 }, { 4, 0, 1 } });
    ASSERT_TRUE (s.BuildEvalKnots());
    EXPECT_EQ (s.GetEvalKnots(), (std::vector<double> { 0, 0, 0, 0, 1, 1, 1, 1 }));

    // Supplied knots are shifted and scaled to the evaluation range: 10 to 20 becomes 0 to 1, the
    // same vector as without knots.
    Fill (s, 3, { { 0, 0, 1 }, { 1, 2, 1 }, { 3, 2, 1 }, { 4, 0, 1 } }, { 10, 10, 10, 10, 20, 20, 20, 20 });
    ASSERT_TRUE (s.BuildEvalKnots());
    EXPECT_EQ (s.GetEvalKnots(), (std::vector<double> { 0, 0, 0, 0, 1, 1, 1, 1 }));

    // Five points of degree 2 need 5 + 2 + 1 = 8 knots: each end value three times and the inner
    // knots 1 and 2.
    Fill (s, 2, { { 0, 0, 1 }, { 1, 0, 1 }, { 2, 0, 1 }, { 3, 0, 1 }, { 4, 0, 1 } });
    ASSERT_TRUE (s.BuildEvalKnots());
    EXPECT_EQ (s.GetEvalKnots(), (std::vector<double> { 0, 0, 0, 1, 2, 3, 3, 3 }));

    // A knot vector of the wrong length is replaced; one of equal values cannot be mapped.
    Fill (s, 1, { { 0, 0, 1 }, { 1, 0, 1 } }, { 0, 1 });
    // Two points of degree 1 need four knots, so the two given are not used.
    ASSERT_TRUE (s.BuildEvalKnots());
    EXPECT_EQ (s.GetEvalKnots().size(), 4u);
    Fill (s, 1, { { 0, 0, 1 }, { 1, 0, 1 } }, { 5, 5, 5, 5 });
    std::vector<Vertex> list;
    EXPECT_EQ (s.ToVertices (8, list, 0.0), 0);
    EXPECT_TRUE (list.empty());

    Fill (s, 1, { { 0, 0, 1 }, { 60, 0, 1 }, { 60, 40, 1 }, { 60, 40, 1 }, { 60, 40, 1 } });
    EXPECT_EQ (s.GetSegmentCount (4, 1, 25), 20);
    EXPECT_EQ (s.GetSegmentCount (1, 1, 25), 8);
}

TEST (Spline, RationalEvaluationMatchesDeBoor)
{
    SplineCls s;
    Fill (s, 3,
          { { 0, 0, 1 }, { 2, 5, 0.5 }, { 5, 6, 2 }, { 8, 1, 1 }, { 11, -3, 0.7 }, { 14, 2, 1.5 }, { 16, 6, 1 } },
          { 0, 0, 0, 0, 0.2, 0.5, 0.55, 1, 1, 1, 1 });
    ASSERT_TRUE (s.BuildEvalKnots());
    const auto& t = s.GetEvalKnots();
    const double uMax = t.back();
    for (int i = 0; i <= 200; ++i)
    {
        const double u = uMax * i / 200.0;
        VECTOR c;
        ASSERT_TRUE (s.Evaluate (u, 3.0, c)) << u;
        EXPECT_EQ (c.z, 3.0);
        EXPECT_LT (c.DistanceXY (DeBoor (s, t, u)), 1e-9) << "u " << u;
    }
    // At the interior knots, where both neighbouring spans count.
    for (const double k : { 0.2, 0.5, 0.55 })
    {
        // The knots were supplied on 0 to 1 and must be scaled like the evaluation knots. DeBoor
        // takes the span right of the knot; the curve is continuous there, so the left one would
        // give the same point.
        const double u = k * uMax;
        VECTOR c;
        ASSERT_TRUE (s.Evaluate (u, 0.0, c));
        EXPECT_TRUE (c.IsEqual (DeBoor (s, t, u), 1e-9)) << "knot " << k;
    }
}

TEST (Spline, EvaluationIsTheRecursion)
{
    // A Bezier piece (spans of exactly 1), repeated interior knots, knots
    // supplied out of order (every point takes part) and a span wider than
    // the evaluation's own buffer: the values are those of the textbook
    // recursion over every point, up to rounding.
    struct Case
    {
        const char* name;
        int degree;
        int points;
        std::vector<double> knots;
    };
    std::vector<double> shuffled;
    // 74 is 70 points + degree 3 + 1, the length needed for the supplied knots to be used. The
    // values alternate between 0 and 9.25.
    for (int i = 0; i < 74; ++i)
        shuffled.push_back ((i * 37) % 74 * 0.25);
    const Case cases[] = {
        { "cubic piece", 3, 4, {} },
        { "quadratic piece", 2, 3, {} },
        { "repeated knots", 3, 8, { 0, 0, 0, 0, 0.3, 0.3, 0.7, 0.7, 1, 1, 1, 1 } },
        { "degree 5 uniform", 5, 9, {} },
        { "knots out of order, wide", 3, 70, shuffled },
    };
    for (const Case& c : cases)
    {
        SplineCls s;
        s.degree = c.degree;
        for (int i = 0; i < c.points; ++i)
        {
            auto* p = s.AddPoint();
            p->x = std::sin (i * 1.7) * 10.0 + i;
            p->y = std::cos (i * 0.9) * 7.0;
            p->weight = i % 3 == 0 ? 1.0 : 0.5 + 0.1 * i;
        }
        for (double k : c.knots)
            s.AddKnot (k);
        ASSERT_TRUE (s.BuildEvalKnots()) << c.name;
        // With unordered knots the last one need not be the largest.
        const double uMax = *std::max_element (s.GetEvalKnots().begin(), s.GetEvalKnots().end());
        for (int i = 0; i <= 97; ++i)
        {
            const double u = uMax * i / 97.0;
            // The offsets probe just beside each parameter. At the ends they can leave the knot
            // range, so both sides must also agree on whether a point exists at all.
            for (const double at : { u, u + s.epsilon, u - s.epsilon })
            {
                VECTOR got, expected;
                const bool evaluated = s.Evaluate (at, 0.0, got);
                ASSERT_EQ (evaluated, RecursiveSum (s, at, expected)) << c.name << " u " << at;
                if (evaluated)
                {
                    EXPECT_LT (got.DistanceXY (expected), 1e-12) << c.name << " u " << at;
                }
            }
        }
    }
}

TEST (Spline, ConversionFollowsTheCurve)
{
    SplineCls s;
    Fill (s, 3, { { 0, 0, 1 }, { 10, 30, 1 }, { 40, 30, 1 }, { 50, 0, 1 } });
    std::vector<Vertex> list;
    ASSERT_EQ (s.ToVertices (s.GetSegmentCount (4, 1, 25), list, 2.0), 1);
    ASSERT_GE (list.size(), 3u);
    EXPECT_EQ (list.front().end.GetXYZ(), VECTOR (0, 0, 2));
    EXPECT_TRUE (list.back().end.GetXYZ().IsEqual (VECTOR (50, 0, 2), 1e-9));
    EXPECT_TRUE (std::isnan (list.front().end[3]));

    int arcs = 0;
    // list[0] is only the start point; piece i runs from list[i - 1].end to list[i].end.
    for (std::size_t i = 1; i < list.size(); ++i)
    {
        const Vertex& v = list[i];
        EXPECT_LT (DistanceToCurve (s, v.end.GetXYZ(), 1.0), 0.02);
        if (v.direction != 0)
        {
            ++arcs;
            // The middle of every arc stays close to the curve as well.
            double mx, my;
            // Both ends of an arc could lie on the curve while its bulge is wrong, so the middle
            // is measured too.
            Corvantix::ArcMidpoint (v.direction, mx, my, list[i - 1].end[0], list[i - 1].end[1], v.end[0], v.end[1],
                                    v.centre.x, v.centre.y);
            EXPECT_LT (DistanceToCurve (s, VECTOR (mx, my, 0), 1.0), 0.02);
            EXPECT_EQ (v.end[3], 0.0);
        }
    }
    EXPECT_GT (arcs, 0);

    // Consecutive segments meet tangentially.
    for (std::size_t i = 2; i < list.size(); ++i)
    {
        double a1, b1, a2, b2;
        Corvantix::SegmentTangents (list[i - 2], list[i - 1], a1, b1);
        Corvantix::SegmentTangents (list[i - 1], list[i], a2, b2);
        // b1 and a2 are the directions on either side of the shared vertex list[i - 1]. The
        // remainder removes full turns: 3.14 and -3.14 differ by 6.28, which becomes about -0.003.
        double e = std::remainder (a2 - b1, 2 * 3.14159265358979323846);
        // Pieces of 1e-3 or shorter are skipped, as their direction is too sensitive to rounding.
        if (list[i - 1].end.GetXYZ().DistanceXY (list[i].end.GetXYZ()) > 1e-3
            && list[i - 2].end.GetXYZ().DistanceXY (list[i - 1].end.GetXYZ()) > 1e-3)
        {
            EXPECT_LT (std::fabs (e), 0.02) << i;
        }
    }
}

TEST (Spline, DegenerateForms)
{
    SplineCls s;
    std::vector<Vertex> list;
    EXPECT_EQ (s.ToVertices (10, list, 0.0), 0);

    // Degree 1 is the control polygon itself: only straight pieces.
    Fill (s, 1, { { 0, 0, 1 }, { 10, 0, 1 }, { 10, 10, 1 } });
    ASSERT_EQ (s.ToVertices (s.GetSegmentCount (4, 1, 25), list, 0.0), 1);
    for (const auto& v : list)
    {
        EXPECT_EQ (v.direction, 0);
        // Every vertex must lie on one of the two legs, y = 0 or x = 10.
        EXPECT_TRUE (std::fabs (v.end[1]) < 1e-9 || std::fabs (v.end[0] - 10) < 1e-9);
    }

    // All weights 0: nothing can be evaluated, only the end control points remain.
    Fill (s, 2, { { 0, 0, 0 }, { 5, 5, 0 }, { 10, 0, 0 } });
    ASSERT_EQ (s.ToVertices (12, list, 0.0), 1);
    ASSERT_EQ (list.size(), 2u);
    EXPECT_EQ (list[1].end.GetXYZ(), VECTOR (10, 0, 0));

    Fill (s, 2, { { 0, 0, 1 }, { 5, 5, 1 }, { 10, 0, 1 } });
    ASSERT_EQ (s.ToVerticesUniform (6, list), 1);
    EXPECT_EQ (list.size(), 13u);
    // No height is passed to ToVerticesUniform, so z of the start vertex stays undefined.
    EXPECT_TRUE (std::isnan (list.front().end[2]));
    EXPECT_TRUE (list.back().end.GetXYZ().IsEqual (VECTOR (10, 0, 0), 1e-9));
}
