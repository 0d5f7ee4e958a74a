// Clipper unit conversion and thinning, the arc segmenter, biarcs, segment
// geometry and bulges.
#include "core/ArcSegmenter.h"
#include "core/Biarc.h"
#include "core/ClipperUnits.h"
#include "core/SegmentGeometry.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Corvantix;

namespace
{
constexpr double pi = 3.14159265358979323846;

Vertex At (double x, double y) { return Vertex (x, y, 0.0); }
// Builds the vertex that ends an arc: end point, centre, then direction, 1 for counter-clockwise
// and -1 for clockwise. The start is the vertex before it.
Vertex Arc (double x, double y, double cx, double cy, int dir) { return Vertex (VECTOR (x, y, 0.0), VECTOR (cx, cy, 0.0), dir); }
}

TEST (PolyClipperUnits, TruncatingConversionAndThinning)
{
    EXPECT_EQ (ToClipperUnits (2.5), 2500000);
    // One unit of length is 1e6 clipper units, and the fraction is cut towards zero: -2500000.4
    // becomes -2500000, and 1.9 below becomes 1 where rounding would give 2.
    EXPECT_EQ (ToClipperUnits (-2.5000004), -2500000);
    EXPECT_EQ (ToClipperUnits (0.0000019), 1);
    EXPECT_EQ (ToClipperUnits (-0.0000019), -1);
    EXPECT_EQ (ToClipperUnits (1.2345678), 1234567);
    EXPECT_DOUBLE_EQ (FromClipperUnits (2500000), 2.5);

    ClipperLib::Path two { { 0, 0 }, { 1, 0 } };
    // The two points are far closer than the step of 100, yet both stay, since the ends of a path
    // are kept.
    ThinPath (two, 100);
    EXPECT_EQ (two.size(), 2u);

    ClipperLib::Path run { { 0, 0 }, { 10, 0 }, { 20, 0 }, { 30, 0 } };
    // Distances count from the last kept point: 10 is within 15 of 0 and goes, 20 stays. 30 is
    // only 10 further on but stays as the last point.
    ThinPath (run, 15);
    ASSERT_EQ (run.size(), 3u);
    EXPECT_EQ (run[1].X, 20);
    EXPECT_EQ (run[2].X, 30);

    // A step of 0 keeps every point away from its anchor and drops repeats.
    ClipperLib::Paths paths { { { 0, 0 }, { 0, 0 }, { 5, 0 }, { 5, 0 }, { 9, 0 } }, {} };
    ThinPaths (paths, 0);
    ASSERT_EQ (paths[0].size(), 3u);
    EXPECT_EQ (paths[0][1].X, 5);
    EXPECT_TRUE (paths[1].empty());
}

TEST (ArcSegmenter, StepsChordsAndExactEnd)
{
    ArcSegmenter s;
    POSITION start (10, 0, 0, 0, 0, 0, 0, 0, 0);
    POSITION end (0, 10, 0, 90, 0, 0, 1, 0, 0);
    const int steps = s.Init (start, end, VECTOR (0, 0, 0), pi / 2, 10.0, 0.01, VECTOR (0, 0, 0), VECTOR (0, 0, 1));
    // The largest step is acos (1 - 0.01 / 10), about 0.0447 rad. A quarter turn holds 35.1 of
    // these, rounded up to 36.
    EXPECT_EQ (steps, 36);

    POSITION p;
    int intermediate = 0;
    // Next returns 0 for points on the way and 1 with the end, so 36 steps give 35 passes through
    // this loop.
    while (s.Next (p) == 0)
    {
        ++intermediate;
        EXPECT_NEAR (std::hypot (p[0], p[1]), 10.0, 1e-9);
        EXPECT_GT (p[1], 0.0);  // counter-clockwise from +X
        EXPECT_NEAR (p[3], 90.0 * intermediate / 36.0, 1e-9);
        // Ends the test if Next never reports the end.
        ASSERT_LT (intermediate, 100);
    }
    EXPECT_EQ (intermediate, 35);
    EXPECT_EQ (p, end);

    // Clockwise helix: a full negative turn raising Z by 5.
    ArcSegmenter h;
    const int n = h.Init (POSITION (1, 0, 0), POSITION (1, 0, 5), VECTOR (0, 0, 0), -2 * pi, 1.0, 0.001,
                          VECTOR (0, 0, 5), VECTOR (0, 0, 1));
    POSITION q;
    h.Next (q);
    // A negative sweep from +X goes to negative Y first, while Z rises by an equal share of the 5
    // in each step.
    EXPECT_LT (q[1], 0.0);
    EXPECT_NEAR (q[2], 5.0 / n, 1e-12);

    // A radius not above the tolerance is one step to the end.
    ArcSegmenter one;
    // The count is 0, yet Next still has to be called once, and that call hands out the end.
    EXPECT_EQ (one.Init (start, end, VECTOR (0, 0, 0), pi / 2, 0.01, 0.01, VECTOR (0, 0, 0), VECTOR (0, 0, 1)), 0);
    EXPECT_EQ (one.Next (p), 1);
    EXPECT_EQ (p, end);

    // A tolerance of 0 is bounded instead of looping for ever.
    ArcSegmenter zero;
    EXPECT_EQ (zero.Init (start, end, VECTOR (0, 0, 0), pi / 2, 10.0, 0.0, VECTOR (0, 0, 0), VECTOR (0, 0, 1)),
               ArcSegmenter::maxSteps);
}

TEST (Biarc, StraightHalfCirclesAndGeneralCase)
{
    BiarcArc a, b;
    EXPECT_EQ (Biarc (a, b, VECTOR (0, 0, 0), VECTOR (1, 0, 0), VECTOR (10, 0, 0), VECTOR (1, 0, 0)), 1);
    // A radius of 0 marks a straight piece; the joint then lies halfway, at (5, 0, 0).
    EXPECT_EQ (a.radius, 0.0);
    EXPECT_EQ (b.radius, 0.0);
    EXPECT_TRUE (BiarcPointAt (a, b, 0.5).IsEqual (VECTOR (5, 0, 0), 1e-9));
    EXPECT_TRUE (a.ToVertex (true).end.GetXYZ().IsEqual (VECTOR (5, 0, 0), 1e-9));

    // Start and end both head along +X with the end straight above, so the curve is an S of two
    // half circles of radius 1 that meet at (0, 2). Parameter 0.25 is the middle of the first one,
    // (1, 1).
    EXPECT_EQ (Biarc (a, b, VECTOR (0, 0, 0), VECTOR (1, 0, 0), VECTOR (0, 4, 0), VECTOR (1, 0, 0)), 1);
    EXPECT_NEAR (a.radius, 1.0, 1e-12);
    EXPECT_TRUE (a.centre.IsEqual (VECTOR (0, 1, 0), 1e-12));
    EXPECT_TRUE (b.centre.IsEqual (VECTOR (0, 3, 0), 1e-12));
    EXPECT_TRUE (BiarcPointAt (a, b, 0.25).IsEqual (VECTOR (1, 1, 0), 1e-9));
    auto joint = a.ToVertex (true);
    EXPECT_TRUE (joint.end.GetXYZ().IsEqual (VECTOR (0, 2, 0), 1e-9));
    EXPECT_EQ (joint.direction, 1);    // up the right side: counter-clockwise
    EXPECT_EQ (b.ToVertex (false).direction, -1);
    EXPECT_EQ (joint.end[3], 0.0);

    // Coinciding end points give no biarc, even with different tangents.
    EXPECT_EQ (Biarc (a, b, VECTOR (1, 1, 0), VECTOR (1, 0, 0), VECTOR (1, 1, 0), VECTOR (0, 1, 0)), 0);

    // A quarter turn: both arcs tangent at the joint, ends and tangents kept.
    const VECTOR p1 (0, 0, 0), t1 (1, 0, 0), p2 (3, 2, 0), t2 (0, 1, 0);
    ASSERT_EQ (Biarc (a, b, p1, t1, p2, t2), 1);
    EXPECT_TRUE (BiarcPointAt (a, b, 0.0).IsEqual (p1, 1e-9));
    EXPECT_TRUE (BiarcPointAt (a, b, 1.0).IsEqual (p2, 1e-9));
    const VECTOR j1 = a.centre + a.radial * std::cos (a.angle) + a.tangent * std::sin (a.angle);
    // The second arc is measured from p2 back to the joint, so both arcs reach the joint at their
    // full angle.
    const VECTOR j2 = b.centre + b.radial * std::cos (b.angle) + b.tangent * std::sin (b.angle);
    EXPECT_TRUE (j1.IsEqual (j2, 1e-9));
    EXPECT_NEAR (BiarcPointAt (a, b, 0.3).Distance (a.centre) - a.radius, 0.0, 1e-9);
}

TEST (Biarc, ArcMidpointAndPointTangent)
{
    double x, y;
    // Returns the distance from chord to arc middle, r * (1 - cos (sweep / 2)). The quarter turn
    // gives 1 - cos (pi / 4); clockwise the same points span 3 * pi / 2, hence the larger value
    // below.
    EXPECT_NEAR (ArcMidpoint (1, x, y, 1, 0, 0, 1, 0, 0), 1 - std::cos (pi / 4), 1e-12);
    EXPECT_NEAR (x, std::cos (pi / 4), 1e-12);
    EXPECT_NEAR (ArcMidpoint (-1, x, y, 1, 0, 0, 1, 0, 0), 1 - std::cos (3 * pi / 4), 1e-12);
    EXPECT_NEAR (y, -std::sin (pi / 4), 1e-12);
    // A start equal to the end is a full circle: the midpoint is opposite.
    ArcMidpoint (1, x, y, 1, 0, 1, 0, 0, 0);
    EXPECT_NEAR (x, -1.0, 1e-12);

    VECTOR c;
    double r, angle;
    EXPECT_TRUE (ArcFromPointTangent (c, r, angle, VECTOR (0, 0, 0), VECTOR (1, 0, 0), VECTOR (1, 1, 0)));
    EXPECT_TRUE (c.IsEqual (VECTOR (0, 1, 0), 1e-12));
    EXPECT_NEAR (r, 1.0, 1e-12);
    EXPECT_NEAR (angle, pi / 2, 1e-12);
    // A target straight ahead on the tangent has no circle: the result is false, with radius 0 and
    // the midpoint of the two points as centre.
    EXPECT_FALSE (ArcFromPointTangent (c, r, angle, VECTOR (0, 0, 0), VECTOR (1, 0, 0), VECTOR (4, 0, 0)));
    EXPECT_EQ (r, 0.0);
    EXPECT_TRUE (c.IsEqual (VECTOR (2, 0, 0), 1e-12));
}

TEST (PolySegmentGeometry, AnglesLengthsTangents)
{
    double r, a, b, sweep;
    EXPECT_NEAR (SegmentGeometry (At (1, 0), Arc (0, 1, 0, 0, 1), r, a, b, sweep), pi / 2, 1e-12);
    EXPECT_NEAR (sweep, pi / 2, 1e-12);
    EXPECT_NEAR (SegmentLength (At (1, 0), Arc (0, 1, 0, 0, -1)), 3 * pi / 2, 1e-12);
    // Equal start and end with a direction set mean a full circle: radius 2 times 2 * pi.
    EXPECT_NEAR (SegmentGeometry (At (2, 0), Arc (2, 0, 0, 0, 1), r, a, b, sweep), 4 * pi, 1e-12);
    EXPECT_NEAR (sweep, 2 * pi, 1e-12);

    EXPECT_NEAR (SegmentGeometry (At (0, 0), At (0, 3), r, a, b, sweep), 3.0, 1e-12);
    // For a straight segment b is the heading and a the opposite one, half a turn away.
    EXPECT_NEAR (b, pi / 2, 1e-12);
    EXPECT_NEAR (a, 3 * pi / 2, 1e-12);
    EXPECT_EQ (r, 0.0);

    double t1, t2;
    EXPECT_EQ (SegmentTangents (At (0, 0), At (0, 3), t1, t2), 0);
    EXPECT_NEAR (t1, pi / 2, 1e-12);
    EXPECT_NEAR (t2, pi / 2, 1e-12);
    EXPECT_EQ (SegmentTangents (At (1, 0), Arc (0, 1, 0, 0, 1), t1, t2), 1);
    // The angles are headings of travel, not positions on the circle: counter-clockwise at (1, 0)
    // is up, pi / 2, and at (0, 1) is left, pi.
    EXPECT_NEAR (t1, pi / 2, 1e-12);
    EXPECT_NEAR (t2, pi, 1e-12);
    EXPECT_EQ (SegmentTangents (At (1, 0), Arc (0, -1, 0, 0, -1), t1, t2), 1);
    EXPECT_NEAR (t1, 3 * pi / 2, 1e-12);
    EXPECT_NEAR (t2, pi, 1e-12);

    // The start lies on the centre while the end is 1 away, so no circle fits and the length is
    // NaN.
    EXPECT_TRUE (std::isnan (SegmentGeometry (At (0, 0), Arc (0, 1, 0, 0, 1), r, a, b, sweep)));
}

TEST (PolySegmentGeometry, BulgesBothWays)
{
    double bulge;
    EXPECT_EQ (ArcBulge (1, bulge, 1, 0, 0, 1, 0, 0), 1);
    // The bulge is tan (sweep / 4), signed by direction: tan (pi / 8) for the quarter turn, and
    // -tan (3 * pi / 8) for the long way round.
    EXPECT_NEAR (bulge, 0.41421356237309503, 1e-12);
    ArcBulge (-1, bulge, 1, 0, 0, 1, 0, 0);
    EXPECT_NEAR (bulge, -std::tan (3 * pi / 8), 1e-12);
    ArcBulge (-1, bulge, 1, 0, 1, 0, 0, 0);
    // A full circle would need tan (pi / 2), so it is given as infinity with the sign of the
    // direction.
    EXPECT_EQ (bulge, -std::numeric_limits<double>::infinity());
    ArcBulge (1, bulge, 0, 0, 1, 0, 0, 0);
    EXPECT_EQ (bulge, 0.0);
    ArcBulge (0, bulge, 1, 0, 0, 1, 0, 0);
    EXPECT_EQ (bulge, 0.0);

    double r, cx, cy, sweep, t1, t2;
    BulgeToArc (0, 0, 2, 0, 1.0, r, cx, cy, sweep, t1, t2);
    EXPECT_NEAR (r, 1.0, 1e-12);
    EXPECT_NEAR (cx, 1.0, 1e-12);
    EXPECT_NEAR (cy, 0.0, 1e-12);
    EXPECT_NEAR (sweep, pi, 1e-12);
    BulgeToArc (0, 0, 2, 0, 0.5, r, cx, cy, sweep, t1, t2);
    // With chord 2 and bulge 0.5 the radius is 2 * (1 + 0.25) / (4 * 0.5) = 1.25, and the centre
    // lies 1 * (1 - 0.25) / (2 * 0.5) = 0.75 to the left of the chord.
    EXPECT_NEAR (r, 1.25, 1e-12);
    EXPECT_NEAR (cy, 0.75, 1e-12);
    BulgeToArc (0, 0, 2, 0, -2.0, r, cx, cy, sweep, t1, t2);
    EXPECT_LT (r, 0.0);  // more than half a circle

    // Round trip: the bulge of the arc a bulge describes.
    for (const double k : { 0.2, -0.7, 1.5, -3.0 })
    {
        BulgeToArc (1, 2, 4, -1, k, r, cx, cy, sweep, t1, t2);
        // ArcBulge takes only the centre and the direction, so the sign of k must supply the
        // latter. Values beyond 1 in size test arcs of more than half a circle: -3 is a sweep of
        // about 286 degrees.
        ArcBulge (k > 0 ? 1 : -1, bulge, 1, 2, 4, -1, cx, cy);
        EXPECT_NEAR (bulge, k, 1e-9) << k;
    }
}
