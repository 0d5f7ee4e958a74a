#include "core/ArcStepper.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <vector>

namespace
{
const double pi = 3.14159265358979323846;

std::vector<POSITION> RunAll (ArcStepper& s, int count)
{
    std::vector<POSITION> points;
    const int calls = count == 0 ? 1 : count;
    for (int i = 0; i < calls; ++i)
    {
        POSITION p;
        const bool last = s.Next (p);
        EXPECT_EQ (last, i == calls - 1) << "call " << i + 1;
        points.push_back (p);
    }
    return points;
}
}

TEST (GeomArcStepper, HalfCircleSteps)
{
    ArcStepper s;
    const POSITION start (11, 10, 0);   // radius 1 about (10, 10)
    const int n = s.Init (start, POSITION(), VECTOR (10, 10, 0), pi, 1.0, 0.01, POSITION(), VECTOR (0, 0, 1));
    EXPECT_EQ (n, 23);
    EXPECT_EQ (int (std::ceil (pi / std::acos (0.99))), 23);

    const auto points = RunAll (s, n);
    EXPECT_TRUE (points.back().IsEqual (POSITION (9, 10, 0), 1e-12));
    // Counter-clockwise for a positive sweep about +Z, every point on the circle,
    // every chord's middle within the tolerance of it.
    EXPECT_GT (points.front()[1], 10.0);
    POSITION prev (start);
    for (const auto& p : points)
    {
        EXPECT_NEAR (std::hypot (p[0] - 10, p[1] - 10), 1.0, 1e-12);
        const double mid = std::hypot ((p[0] + prev[0]) / 2 - 10, (p[1] + prev[1]) / 2 - 10);
        EXPECT_LE (1.0 - mid, 0.01);
        prev = p;
    }
}

TEST (GeomArcStepper, NegativeSweepTurnsTheOtherWay)
{
    ArcStepper pos, neg;
    const POSITION start (1, 0, 0);
    const int np = pos.Init (start, POSITION(), VECTOR(), pi / 2, 1.0, 0.001, POSITION(), VECTOR (0, 0, 1));
    const int nn = neg.Init (start, POSITION(), VECTOR(), -pi / 2, 1.0, 0.001, POSITION(), VECTOR (0, 0, 1));
    EXPECT_EQ (np, nn);
    const auto a = RunAll (pos, np);
    const auto b = RunAll (neg, nn);
    EXPECT_TRUE (a.back().IsEqual (POSITION (0, 1, 0), 1e-12));
    EXPECT_TRUE (b.back().IsEqual (POSITION (0, -1, 0), 1e-12));
    for (size_t i = 0; i < a.size(); ++i)
    {
        EXPECT_NEAR (a[i][0], b[i][0], 1e-12);
        EXPECT_NEAR (a[i][1], -b[i][1], 1e-12);
    }
}

TEST (GeomArcStepper, HelixMovesAllAxesWithTheAngle)
{
    ArcStepper s;
    // A full turn in XY rising 4 mm in Z, with A turning 360 degrees and U moving 10 mm.
    const POSITION start (5, 0, 1, 0, 7, 0, 0, 0, 0);
    const POSITION travel (0, 0, 4, 360, 0, 0, 10, 0, 0);
    const int n = s.Init (start, POSITION(), VECTOR (0, 0, 0), 2 * pi, 5.0, 0.01, travel, VECTOR (0, 0, 1));
    ASSERT_GT (n, 4);
    const auto points = RunAll (s, n);
    for (int i = 0; i < n; ++i)
    {
        const double f = double (i + 1) / n;
        EXPECT_NEAR (points[(size_t) i][2], 1 + 4 * f, 1e-12);
        EXPECT_NEAR (points[(size_t) i][3], 360 * f, 1e-9);
        EXPECT_NEAR (points[(size_t) i][4], 7, 0);
        EXPECT_NEAR (points[(size_t) i][6], 10 * f, 1e-12);
        EXPECT_NEAR (std::hypot (points[(size_t) i][0], points[(size_t) i][1]), 5.0, 1e-12);
    }
    EXPECT_TRUE (points.back().IsEqual (POSITION (5, 0, 5, 360, 7, 0, 10, 0, 0), 1e-9));
}

TEST (GeomArcStepper, SmallRadiusIsOneStep)
{
    ArcStepper s;
    const int n = s.Init (POSITION (0.01, 0, 0), POSITION(), VECTOR(), pi, 0.01, 0.01, POSITION (0, 0, 2), VECTOR (0, 0, 1));
    EXPECT_EQ (n, 0);
    const auto points = RunAll (s, n);
    ASSERT_EQ (points.size(), 1u);
    EXPECT_TRUE (points[0].IsEqual (POSITION (-0.01, 0, 2), 1e-12));

    // Calls beyond the count keep handing out the end.
    POSITION again;
    EXPECT_TRUE (s.Next (again));
    EXPECT_TRUE (again.IsEqual (points[0], 1e-15));
}

TEST (GeomArcStepper, ZeroSweepGivesTheEndOfTheTravel)
{
    ArcStepper s;
    const POSITION start (3, 4, 5, 1, 2, 3, 0, 0, 0);
    const POSITION travel (0, 0, -2, 1, 0, 0, 0, 0, 0);
    const int n = s.Init (start, POSITION(), VECTOR (1, 1, 0), 0.0, 2.0, 0.01, travel, VECTOR (0, 0, 1));
    EXPECT_EQ (n, 0);
    POSITION out;
    EXPECT_TRUE (s.Next (out));
    EXPECT_TRUE (out.IsDefined());
    EXPECT_TRUE (out.IsEqual (start + travel, 1e-12));
}

TEST (GeomArcStepper, StepCountStaysBounded)
{
    ArcStepper s;
    // A tolerance that vanishes against the radius would otherwise ask for an
    // unbounded number of steps.
    EXPECT_EQ (s.Init (POSITION (1e12, 0, 0), POSITION(), VECTOR(), pi, 1e12, 1e-9, POSITION(), VECTOR (0, 0, 1)),
               ArcStepper::maxSteps);
    EXPECT_EQ (s.Init (POSITION (1, 0, 0), POSITION(), VECTOR(), std::nan (""), 1.0, 0.01, POSITION(), VECTOR (0, 0, 1)), 0);
    EXPECT_EQ (s.Init (POSITION (1, 0, 0), POSITION(), VECTOR(), pi, std::nan (""), 0.01, POSITION(), VECTOR (0, 0, 1)), 0);
}

// The counts of arcs stepped one after the other follow each arc's own
// sweep, radius and tolerance, however few of them change from one to the next.
TEST (GeomArcStepper, StepCountFollowsEachArc)
{
    struct Arc
    {
        double sweep, radius, tolerance;
    };
    const Arc arcs[] = {
        { pi, 1.0, 0.01 }, { pi, 1.0, 0.01 }, { pi, 1.0, 0.02 }, { pi, 2.0, 0.02 }, { 2 * pi, 2.0, 0.02 },
        { 2 * pi, 2.0, 0.02 }, { pi, 1.0, 0.01 }, { 1e-300, 1.0, 0.01 }, { 0.5, 1.0, -1.0 }, { 0.5, 1.0, 0.01 },
    };
    ArcRotationCache cache; // keeps the last count: the same counts, found sooner
    for (const Arc& arc : arcs)
    {
        const double limit = arc.tolerance > 0.0 ? std::acos (1.0 - arc.tolerance / arc.radius) : 0.0;
        const int expected = limit > 0.0 ? std::max (1, (int) std::ceil (arc.sweep / limit)) : ArcStepper::maxSteps;
        ArcStepper computed, cached (&cache);
        for (ArcStepper* s : { &computed, &cached })
            EXPECT_EQ (s->Init (POSITION (arc.radius, 0, 0), POSITION(), VECTOR(), arc.sweep, arc.radius, arc.tolerance,
                                POSITION(), VECTOR (0, 0, 1)),
                       expected)
                << arc.sweep << " " << arc.radius << " " << arc.tolerance << (s == &cached ? " (cached)" : "");
    }
}

namespace
{
bool SameBits (const POSITION& a, const POSITION& b)
{
    return std::memcmp (a.Data(), b.Data(), sizeof (double) * POSITION::numAxes) == 0;
}

/** What Init takes of an arc. */
struct Arc
{
    POSITION start;
    VECTOR centre;
    double sweep, radius, tolerance;
    POSITION travel;
    VECTOR axis;
};
}

// A stepper that takes its rotations from a cache shared over many arcs hands
// out the very points of one that computes every rotation: the arcs of the
// table come back (hits), share angles under other axes and signs (the key is
// the angle and the axis bit for bit: +0 and -0, a flipped axis), and are
// more than the cache holds, so that slots are taken over.
TEST (GeomArcStepper, CachedRotationsGiveTheSamePoints)
{
    const Arc arcs[] = {
        { POSITION (2, 0, -1), VECTOR (1, 0, -1), -pi, 1.0, 0.1, POSITION(), VECTOR (0, 0, 1) },   // G2 half circle
        { POSITION (2, 0, -1), VECTOR (3, 0, -1), pi, 1.0, 0.1, POSITION(), VECTOR (0, 0, 1) },    // G3 half circle
        { POSITION (2, 0, -1), VECTOR (3, 0, -1), pi, 1.0, 0.1, POSITION(), VECTOR (0, 0, -1) },   // same angles, axis flipped
        { POSITION (2, 0, -1), VECTOR (3, 0, -1), pi, 1.0, 0.1, POSITION(), VECTOR (-0.0, 0, 1) }, // -0 in the axis
        { POSITION (0, 5, 0), VECTOR (0, 0, 0), 2 * pi, 5.0, 0.001, POSITION (0, 0, 3, 90, 0, 0, 1, 0, 0), VECTOR (1, 0, 0) },
        { POSITION (4, 0, 3), VECTOR (0, 0, 0), -1.25, 5.0, 0.01, POSITION (0, -1, 0), VECTOR (0, 1, 0) },
        { POSITION (1, 1, 1), VECTOR (0, 0, 0), 1e-300, 1.0, 0.01, POSITION(), VECTOR (0.6, 0.8, 0) },
        { POSITION (1, 1, 1), VECTOR (0, 0, 0), -1e-300, 1.0, 0.01, POSITION(), VECTOR (0.6, 0.8, 0) },
        { POSITION (1, 0, 0), VECTOR (0, 0, 0), 3 * pi, 1.0, 1e-5, POSITION(), VECTOR (0, 0, 1) },  // more angles than slots
        // More axes than the cache keeps: the first ones come back in the second pass.
        { POSITION (0, 2, 0), VECTOR (0, 0, 0), -pi, 1.0, 0.1, POSITION(), VECTOR (0, -1, 0) },
        { POSITION (0, 2, 0), VECTOR (0, 0, 0), pi, 1.0, 0.1, POSITION(), VECTOR (-1, 0, 0) },
        { POSITION (2, 0, 0), VECTOR (0, 0, 0), pi, 1.0, 0.1, POSITION(), VECTOR (0, 0.6, 0.8) },
        { POSITION (0, 2, 0), VECTOR (0, 0, 0), pi, 1.0, 0.1, POSITION(), VECTOR (0.8, 0, 0.6) },
        { POSITION (2, 0, -1), VECTOR (1, 0, -1), -pi, 1.0, 0.1, POSITION(), VECTOR (0, 0, 1) },
    };

    ArcRotationCache cache;
    for (int pass = 0; pass < 2; ++pass)
        for (size_t a = 0; a < std::size (arcs); ++a)
        {
            const Arc& arc = arcs[a];
            ArcStepper computed, cached (&cache);
            const int n = computed.Init (arc.start, POSITION(), arc.centre, arc.sweep, arc.radius, arc.tolerance,
                                         arc.travel, arc.axis);
            ASSERT_EQ (cached.Init (arc.start, POSITION(), arc.centre, arc.sweep, arc.radius, arc.tolerance,
                                    arc.travel, arc.axis), n);
            for (int i = 0; i < std::max (n, 1); ++i)
            {
                POSITION p, q;
                ASSERT_EQ (computed.Next (p), cached.Next (q));
                ASSERT_TRUE (SameBits (p, q)) << "pass " << pass << ", arc " << a << ", step " << i + 1;
            }
        }

    // Angles that compare equal but differ in their bits are told apart.
    Matrix4x4 plus, minus;
    VECTOR (0, 0, 1).RotationMatrix (0.0, plus);
    VECTOR (0, 0, 1).RotationMatrix (-0.0, minus);
    const VECTOR z (0, 0, 1);
    EXPECT_EQ (std::memcmp (&cache.Get (cache.AxisKey (z), z, 0.0), &plus, sizeof plus), 0);
    EXPECT_EQ (std::memcmp (&cache.Get (cache.AxisKey (z), z, -0.0), &minus, sizeof minus), 0);
}

// When A to W do not move their values are worked out once per arc; they are
// the very values that the stepping of a moving axis gives. Each case is
// stepped with the tails still, and again with one other axis "moving" (a
// travel without a value), which takes the stepping of every axis: every
// other axis of every point must agree bit for bit.
TEST (GeomArcStepper, StillAxesAreTheValuesOfTheMovingWay)
{
    const double nan = std::nan ("");
    struct Arc
    {
        double sweep, radius;
        POSITION start, travel; // travel of X, Y, Z: the helix; of A to W: 0 or -0
    };
    const Arc arcs[] = {
        { pi, 1.0, POSITION (2, 0, -1, 0, 0, 0, 0, 0, 0), POSITION() },
        { -pi, 1.0, POSITION (2, 0, -1, -0.0, 0.0, 1e300, -5.5, 4.9e-324, -0.0), POSITION (0, 0, 0, -0.0, -0.0, 0, 0, -0.0, 0) },
        { 2.5, 3.0, POSITION (0, 3, 0, nan, 1, 2, 3, 4, 5), POSITION (0, 0, 2, 0, 0, 0, 0, 0, 0) },
        { 1e-300, 1.0, POSITION (1, 0, 0, -0.0, 7, 8, 9, 10, 11), POSITION (0, 0, 0, 0, -0.0, 0, 0, 0, 0) },
        { 0.0, 1.0, POSITION (1, 0, 0, -0.0, 7, -0.0, 9, 10, 11), POSITION (0, 0, 1, -0.0, 0, 0, 0, 0, 0) },
        { pi, 0.001, POSITION (1, 0, 0, -0.0, 7, 8, -0.0, 10, 11), POSITION() },   // one step
        { HUGE_VAL, 0.001, POSITION (1, 0, 0, -0.0, 7, 8, 9, 10, 11), POSITION() }, // an angle not finite
        { nan, 1.0, POSITION (1, 0, 0, -0.0, 7, 8, 9, 10, 11), POSITION() },
    };

    for (size_t a = 0; a < std::size (arcs); ++a)
    {
        const Arc& arc = arcs[a];
        ArcStepper still;
        const int n = still.Init (arc.start, POSITION(), VECTOR (1, 0, -1), arc.sweep, arc.radius, 0.01, arc.travel,
                                  VECTOR (0, 0, 1));
        const auto expected = RunAll (still, n);
        for (int moving = 3; moving < POSITION::numAxes; ++moving)
        {
            POSITION travel (arc.travel);
            travel[moving] = nan; // moves at any sweep, even an infinite one
            ArcStepper general;
            ASSERT_EQ (general.Init (arc.start, POSITION(), VECTOR (1, 0, -1), arc.sweep, arc.radius, 0.01, travel,
                                     VECTOR (0, 0, 1)),
                       n);
            const auto points = RunAll (general, n);
            for (size_t i = 0; i < points.size(); ++i)
                for (int j = 0; j < POSITION::numAxes; ++j)
                {
                    if (j == moving)
                        continue;
                    EXPECT_EQ (std::memcmp (&points[i].Data()[j], &expected[i].Data()[j], sizeof (double)), 0)
                        << "arc " << a << ", point " << i + 1 << ", axis " << j << " (axis " << moving << " moving)";
                }
        }
    }
}

// Handed out in batches of any size the points are those of Next one by one,
// bit for bit, with and without the cache: one point (a radius within the
// tolerance, a zero sweep), a few, and more than a batch holds.
TEST (GeomArcStepper, BatchesGiveThePointsOfSingleSteps)
{
    const Arc arcs[] = {
        { POSITION (2, 0, -1), VECTOR (1, 0, -1), -pi, 1.0, 0.5, POSITION(), VECTOR (0, 0, 1) },
        { POSITION (2, 0, -1), VECTOR (3, 0, -1), pi, 1.0, 0.01, POSITION(), VECTOR (0, 0, 1) },
        { POSITION (0, 5, 0, 10, 0, 0, 1, 2, 3), VECTOR (0, 0, 0), 2 * pi, 5.0, 0.001,
          POSITION (0, 0, 3, 90, 0, 0, 1, 0, -4), VECTOR (1, 0, 0) },
        { POSITION (4, 0, 3, -0.0, 7, 0, 0, 0, 0), VECTOR (0, 0, 0), -1.25, 5.0, 0.01, POSITION (0, -1, 0), VECTOR (0, 1, 0) },
        { POSITION (0.01, 0, 0), VECTOR(), pi, 0.01, 0.01, POSITION (0, 0, 2), VECTOR (0, 0, 1) },
        { POSITION (3, 4, 5, 1, 2, 3, 0, 0, 0), VECTOR (1, 1, 0), 0.0, 2.0, 0.01, POSITION (0, 0, -2, 1, 0, 0, 0, 0, 0), VECTOR (0, 0, 1) },
    };
    const int capacities[] = { 1, 2, 3, 5, 32, 10000 };

    for (bool withCache : { false, true })
        for (size_t a = 0; a < std::size (arcs); ++a)
        {
            const Arc& arc = arcs[a];
            ArcRotationCache cache;
            ArcStepper single (withCache ? &cache : nullptr);
            const int n = single.Init (arc.start, POSITION(), arc.centre, arc.sweep, arc.radius, arc.tolerance,
                                       arc.travel, arc.axis);
            const auto expected = RunAll (single, n);
            for (int capacity : capacities)
            {
                ArcStepper batched (withCache ? &cache : nullptr);
                ASSERT_EQ (batched.Init (arc.start, POSITION(), arc.centre, arc.sweep, arc.radius, arc.tolerance,
                                         arc.travel, arc.axis),
                           n);
                std::vector<POSITION> points;
                std::vector<POSITION> batch ((size_t) capacity);
                while (! batched.Done())
                {
                    const int got = batched.Next (batch.data(), capacity);
                    ASSERT_GE (got, 1);
                    ASSERT_LE (got, capacity);
                    points.insert (points.end(), batch.begin(), batch.begin() + got);
                }
                EXPECT_EQ (batched.Next (batch.data(), capacity), 0) << "after the last point";
                ASSERT_EQ (points.size(), expected.size()) << "arc " << a << ", batches of " << capacity;
                for (size_t i = 0; i < points.size(); ++i)
                    EXPECT_TRUE (SameBits (points[i], expected[i]))
                        << "arc " << a << ", batches of " << capacity << ", point " << i + 1
                        << (withCache ? " (cached)" : "");
            }
        }
}
