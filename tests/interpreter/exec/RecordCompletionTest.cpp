/*
 * Checks the derived fields that Interpreter::CompleteMotionRecord writes into a motion record,
 * such as lengths, directions, axis ratios and feed. The helpers set only the inputs of a record,
 * a test completes it, and the result is compared with numbers worked out by hand or with a second
 * route to the same values. The two table tests at the end compare bits rather than values, so a
 * rewrite of the arithmetic that changes a rounding or the sign of a zero shows up. A record
 * completed twice and a record that is no move have to come through unchanged.
 */
#include "HandlerFixture.h"

#include <cstring>

using namespace HandlerTest;

namespace
{
    // Written to full double precision, because the half turn expected of a straight move is
    // compared with it to within a few units in the last place.
    constexpr double pi = 3.141592653589793;

    // Fills in the end points and the feed and leaves the derived fields as the Data constructor
    // made them. The feed counts per minute while the completed feed counts per second, so a feedF
    // of 600 completes to 10.
    MotionCmd::Data Line (const POSITION& from, const POSITION& to, double feedF, int type = MotionCmd::typeMoveLine)
    {
        MotionCmd::Data r;
        r.type = type;
        from.ToAxisArray (r.move.start);
        to.ToAxisArray (r.move.end);
        r.move.feedMode = MotionCmd::feedUnitsPerMinute;
        r.move.feedF = feedF;
        return r;
    }

    MotionCmd::Data XYArc (const POSITION& from, const POSITION& to, double radius, double sweep)
    {
        // An arc shares the layout of a line and adds radius and sweep. The feed is fixed at 600,
        // as no test checks the feed of an arc against a number.
        MotionCmd::Data r = Line (from, to, 600, MotionCmd::typeMoveArc);
        r.move.arcRadius = radius;
        r.move.arcSweep = sweep;
        return r;       // centre at the origin, plane XY
    }
}

TEST (RecordCompletion, StraightMove)
{
    // A 3-4-5 triangle gives exact expectations: length 5, directions 3/5 and 4/5, and a feed of
    // 600 / 60 = 10.
    MotionCmd::Data r = Line (POSITION (0, 0, 0), POSITION (3, 4, 0), 600);
    Interpreter::CompleteMotionRecord (&r, nullptr, Interpreter::RunSettings());
    EXPECT_DOUBLE_EQ (r.move.groupLength[0], 5.0);
    EXPECT_DOUBLE_EQ (r.move.direction[0], 0.6);
    EXPECT_DOUBLE_EQ (r.move.direction[1], 0.8);
    EXPECT_DOUBLE_EQ (r.move.axisRatio[0], 0.6);
    EXPECT_DOUBLE_EQ (r.move.axisRatio[1], 0.8);
    EXPECT_EQ (r.move.axisRatio[2], 0.0);
    EXPECT_DOUBLE_EQ (r.move.feed, 10.0);
    // A straight move gets arc fields as well: the centre is the midpoint, (0 + 3) / 2 = 1.5 in X,
    // the sweep is half a turn and the normal is +Z.
    EXPECT_DOUBLE_EQ (r.move.arcCenter[0], 1.5);
    EXPECT_DOUBLE_EQ (r.move.arcSweep, pi);
    EXPECT_EQ (r.move.arcNormal[2], 1.0);
}

TEST (RecordCompletion, QuarterCircleAndHelix)
{
    MotionCmd::Data quarter = XYArc (POSITION (10, 0, 0), POSITION (0, 10, 0), 10, pi / 2);
    Interpreter::CompleteMotionRecord (&quarter, nullptr, Interpreter::RunSettings());
    EXPECT_DOUBLE_EQ (quarter.move.groupLength[0], 10 * pi / 2);
    // X carries the full path speed at the end of this quarter and Y at its start, so both ratios
    // are 1.0, although neither axis takes the whole length of the path.
    EXPECT_DOUBLE_EQ (quarter.move.axisRatio[0], 1.0);
    EXPECT_DOUBLE_EQ (quarter.move.axisRatio[1], 1.0);
    EXPECT_EQ (quarter.move.axisRatio[2], 0.0);
    // Tangents: +Y at the start, -X at the end.
    EXPECT_NEAR (quarter.move.direction[0], 0.0, 1e-15);
    EXPECT_NEAR (quarter.move.direction[1], 1.0, 1e-15);
    EXPECT_NEAR (quarter.move.endDirection[0], -1.0, 1e-15);

    // One full turn that climbs 5: the ends differ in Z alone, so the length has to come from the
    // sweep. The arc is 20 * pi, about 62.83, and with the rise about 63.03.
    MotionCmd::Data helix = XYArc (POSITION (10, 0, 0), POSITION (10, 0, 5), 10, 2 * pi);
    Interpreter::CompleteMotionRecord (&helix, nullptr, Interpreter::RunSettings());
    EXPECT_DOUBLE_EQ (helix.move.groupLength[0], std::hypot (20 * pi, 5.0));
    // Rise per radian, about 0.796. For one radian the tool goes 10 in the plane and 0.796 along
    // Z, so the unit tangent has a Z part of about 0.079.
    const double rise = 5.0 / (2 * pi);
    EXPECT_NEAR (helix.move.direction[2], rise / std::hypot (10.0, rise), 1e-15);

    // The negative sweep turns the start tangent round: from +X the tool leaves towards -Y, where
    // the quarter above left towards +Y.
    MotionCmd::Data clockwise = XYArc (POSITION (10, 0, 0), POSITION (0, -10, 0), 10, -pi / 2);
    Interpreter::CompleteMotionRecord (&clockwise, nullptr, Interpreter::RunSettings());
    EXPECT_NEAR (clockwise.move.direction[1], -1.0, 1e-15);
}

TEST (RecordCompletion, InverseTimeIsStableWhenCompletedTwice)
{
    // The length is 50 and an inverse time feed of 2 means two such moves a minute, so the feed is
    // 50 * 2 / 60, about 1.67 per second.
    MotionCmd::Data r = Line (POSITION (0, 0, 0), POSITION (30, 40, 0), 2);
    r.move.feedMode = MotionCmd::feedInverseTime;
    Interpreter::CompleteMotionRecord (&r, nullptr, Interpreter::RunSettings());
    EXPECT_DOUBLE_EQ (r.move.feed, 50 * 2 / 60.0);
    // The mode changes with the feed. If it stayed inverse time, the second completion would
    // multiply by the length again.
    EXPECT_EQ (r.move.feedMode, MotionCmd::feedUnitsPerMinute);
    const MotionCmd::Data once = r;
    Interpreter::CompleteMotionRecord (&r, nullptr, Interpreter::RunSettings());
    // Raw bytes are compared, so a changed sign of a zero or a changed field that has no check of
    // its own is found too. The cast limits the comparison to the Fields base of the record.
    EXPECT_EQ (std::memcmp (static_cast<const MotionCmd::Fields*> (&once), static_cast<const MotionCmd::Fields*> (&r),
                            sizeof (MotionCmd::Fields)), 0);
}

TEST (RecordCompletion, OtherRecordsPassUnchanged)
{
    MotionCmd::Data delay;
    delay.type = MotionCmd::typeDelay;
    delay.delay.seconds = 2.5;
    const MotionCmd::Data before = delay;
    // The result is 0 for a record that is no move, and its bytes stay as they were.
    EXPECT_EQ (Interpreter::CompleteMotionRecord (&delay, nullptr, Interpreter::RunSettings()), 0);
    EXPECT_EQ (std::memcmp (static_cast<const MotionCmd::Fields*> (&before), static_cast<const MotionCmd::Fields*> (&delay),
                            sizeof (MotionCmd::Fields)), 0);
    // A null record is accepted and also gives 0.
    EXPECT_EQ (Interpreter::CompleteMotionRecord (nullptr, nullptr, Interpreter::RunSettings()), 0);
}

// A move of X Y Z alone is completed without the arithmetic of the A B C and
// U V W groups. Each case is completed as it is and once more with a W delta of
// 1e-100, which takes the general steps and changes nothing else: the two
// records must agree bit for bit outside U V W.
TEST (RecordCompletion, MovesOfXYZAloneMatchTheGeneralSteps)
{
    // The squares of these leave the range of a double: 1e300 squared overflows to infinity and
    // 1e-200 squared underflows to 0. They show whether both routes treat extreme lengths alike.
    const double big = 1e300, tiny = 1e-200;
    struct Case { const char* name; MotionCmd::Data record; };
    // Changes only the plane of an XY arc. The caller gives end points that lie in the chosen
    // plane about the origin, since the centre is not set here.
    auto planeArc = [] (int plane, const POSITION& from, const POSITION& to, double radius, double sweep) {
        MotionCmd::Data r = XYArc (from, to, radius, sweep);
        r.move.arcPlane = plane;
        return r;
    };
    // Takes the record by value, so it can wrap a temporary from Line inside the table. The
    // spindle speed is there for the feed per revolution case, which passes a negative one.
    auto withFeedMode = [] (MotionCmd::Data r, int mode, double spindle) {
        r.move.feedMode = mode;
        r.move.spindleForFeed = spindle;
        return r;
    };
    // W starts at 0 in every case, which the 1e-100 added below relies on. The rotary case has
    // axes away from 0 but with equal start and end, so it still counts as a move of X Y Z alone.
    const Case cases[] = {
        { "XY line", Line (POSITION (0, 0, 0), POSITION (3, 4, 0), 600) },
        { "XYZ line", Line (POSITION (1.25, -2, 7), POSITION (-0.2002, 0.1, -1.9823), 1200) },
        { "Z alone", Line (POSITION (0, 0, 5), POSITION (0, 0, -1), 300) },
        { "no move", Line (POSITION (2, 2, 2), POSITION (2, 2, 2), 600) },
        { "traverse", Line (POSITION (0, 0, 0), POSITION (10, -5, 2), 0, MotionCmd::typeMoveTraverse) },
        { "negative zeros", Line (POSITION (0.0, -0.0, 0.0, -0.0, 0.0, -0.0, 0.0, -0.0, 0.0),
                                  POSITION (-0.0, 0.0, 1.0, 0.0, -0.0, 0.0, -0.0, 0.0, 0.0), 600) },
        { "rotary axes at rest away from 0", Line (POSITION (0, 0, 0, 90, -45, 12.5, 3, 4, 0),
                                                   POSITION (1, 1, 1, 90, -45, 12.5, 3, 4, 0), 600) },
        { "tiny", Line (POSITION (0, 0, 0), POSITION (tiny, -tiny, tiny), 600) },
        { "huge", Line (POSITION (-big, 0, 0), POSITION (big, big, -big), 600) },
        { "inverse time", withFeedMode (Line (POSITION (0, 0, 0), POSITION (30, 40, 0), 2), MotionCmd::feedInverseTime, 0.0) },
        { "per revolution", withFeedMode (Line (POSITION (0, 0, 0), POSITION (0, 0, -8), 0.1), MotionCmd::feedPerRevolution, -1200.0) },
        { "quarter circle", XYArc (POSITION (10, 0, 0), POSITION (0, 10, 0), 10, pi / 2) },
        { "clockwise helix", XYArc (POSITION (10, 0, 0), POSITION (0, -10, 3), 10, -pi / 2) },
        { "arc in Y Z", planeArc (MotionCmd::arcPlaneYZ, POSITION (0, 10, 0), POSITION (0, 0, 10), 10, pi / 2) },
        { "arc in Z X", planeArc (MotionCmd::arcPlaneZX, POSITION (0, 0, 10), POSITION (10, 0, 0), 10, -pi / 2) },
        { "arc of zero sweep", XYArc (POSITION (10, 0, 0), POSITION (10, 0, 0), 10, 0.0) },
    };

    for (const Case& c : cases)
    {
        SCOPED_TRACE (c.name);
        MotionCmd::Data alone = c.record;
        MotionCmd::Data general = c.record;
        // Index 8 is W. Starting from 0 the sum is exactly 1e-100; starting from 4 it would round
        // back to 4 and leave no delta.
        general.move.end[8] = general.move.start[8] + 1e-100;
        Interpreter::CompleteMotionRecord (&alone, nullptr, Interpreter::RunSettings());
        Interpreter::CompleteMotionRecord (&general, nullptr, Interpreter::RunSettings());

        // Guards the comparison: with a W delta of 0 both records would take the same route and
        // the test would prove nothing.
        ASSERT_NE (general.move.delta[8], 0.0);
        // Copies the U V W values over, since these are the ones the tiny W move may change. What
        // still differs afterwards is a real disagreement in X Y Z, A B C, the feed or the arc
        // fields.
        for (int i = 6; i < 9; ++i)
        {
            general.move.end[i] = alone.move.end[i];
            general.move.delta[i] = alone.move.delta[i];
            general.move.direction[i] = alone.move.direction[i];
            general.move.endDirection[i] = alone.move.endDirection[i];
            general.move.axisRatio[i] = alone.move.axisRatio[i];
        }
        EXPECT_EQ (alone.move.groupLength[2], 0.0);
        general.move.groupLength[2] = alone.move.groupLength[2];
        EXPECT_EQ (std::memcmp (static_cast<const MotionCmd::Fields*> (&alone), static_cast<const MotionCmd::Fields*> (&general),
                                sizeof (MotionCmd::Fields)), 0);
        // The byte comparison shows only that the two records agree, and both could hold -0.0.
        // These checks require the plain positive zero for the axes at rest.
        EXPECT_FALSE (std::signbit (alone.move.groupLength[1]));
        EXPECT_FALSE (std::signbit (alone.move.direction[4]));
        EXPECT_FALSE (std::signbit (alone.move.axisRatio[5]));
    }
}

namespace
{
    /** An arc's tangent worked out the long way: the radius vector turned into
        the plane frame, turned a quarter towards the sweep, given the rise per
        radian and turned back, then normalised. */
    VECTOR TangentInPlaneFrame (const AxisArray& point, const double* centre, int plane, double sweep, double rise)
    {
        VECTOR r (point[0] - centre[0], point[1] - centre[1], point[2] - centre[2]);
        // Turns the radius vector so that the arc lies in x and y and its axis is z. The caller
        // passes the record's plane negated, and the opposite sign below turns the tangent back.
        r.RotateXYZ (plane);
        // A radius vector of (10, 0) becomes (0, 10) for a positive sweep and (0, -10) for a
        // negative one. A sweep of -0.0 compares as >= 0.0 and goes the positive way, while NaN
        // fails the comparison and goes the negative way.
        VECTOR t = sweep >= 0.0 ? VECTOR (-r.y, r.x, 0.0) : VECTOR (r.y, -r.x, 0.0);
        // The sweep's size is used without its sign, since the sense is already in x and y. A zero
        // sweep divides by zero here: a rise of 2 gives infinity and a rise of 0 gives NaN.
        t.z = rise / std::fabs (sweep);
        t.RotateXYZ (-plane);
        const double l = t.Length();
        // The comparison is false for a length of 0 and for NaN, so a point on the centre of a
        // flat arc gets the zero vector instead of a division by zero.
        return l > 0.0 ? t / l : VECTOR (0.0, 0.0, 0.0);
    }

    // Unlike ==, this tells 0.0 from -0.0 and accepts two NaNs with the same bits.
    bool SameBits (double a, double b) { return std::memcmp (&a, &b, sizeof a) == 0; }
}

// The tangents at start and end agree bit for bit with the turn through the
// plane frame, and the length with the hypot of arc and rise, in every plane
// and sense, with helices, negative zeros, an end on the centre, a zero, NaN or
// multi-turn sweep, extreme radii and moving rotary axes.
TEST (RecordCompletion, ArcTangentsAndLengthMatchTheGeneralSteps)
{
    // The radius enters the expected length only, while the tangents come from the points and the
    // centre. So the default of 10 need not fit the points, and a case can try an extreme radius
    // on its own.
    struct Case { const char* name; int plane; POSITION from, to; double centre[3]; double sweep; double radius = 10; };
    const Case cases[] = {
        { "XY quarter", MotionCmd::arcPlaneXY, POSITION (10, 0, 0), POSITION (0, 10, 0), { 0, 0, 0 }, pi / 2 },
        { "XY clockwise off centre", MotionCmd::arcPlaneXY, POSITION (2.0000, 0, -1), POSITION (0.3, 1.7, -1), { 1.0, 0, -1 }, -2.1 },
        { "XY helix, three turns", MotionCmd::arcPlaneXY, POSITION (1, 0, 0), POSITION (1, 0, -3.7), { 0, 0, 0 }, -6 * pi },
        { "XY negative zeros", MotionCmd::arcPlaneXY, POSITION (-0.0, 1, -0.0), POSITION (-1, -0.0, 0.0), { -0.0, -0.0, 0.0 }, pi / 2 },
        { "XY end on the centre", MotionCmd::arcPlaneXY, POSITION (1, 1, 0), POSITION (0, 0, 0), { 0, 0, 0 }, pi },
        { "XY zero sweep", MotionCmd::arcPlaneXY, POSITION (1, 0, 0), POSITION (1, 0, 2), { 0, 0, 0 }, 0.0 },
        { "XY negative zero sweep", MotionCmd::arcPlaneXY, POSITION (1, 0, 0), POSITION (1, 0, 0), { 0, 0, 0 }, -0.0 },
        { "XY with A and W", MotionCmd::arcPlaneXY, POSITION (3, 0, 0, 0, 0, 0, 0, 0, 0), POSITION (0, 3, 1, 45, 0, 0, 0, 0, 2), { 0, 0, 0 }, pi / 2 },
        { "YZ", MotionCmd::arcPlaneYZ, POSITION (5, 0, 10), POSITION (5, 10, 0), { 5, 0, 0 }, -pi / 2 },
        { "YZ helix", MotionCmd::arcPlaneYZ, POSITION (0.25, 1, 0), POSITION (-1.5, 0, 1), { 0, 0, 0 }, 4.3 },
        { "ZX", MotionCmd::arcPlaneZX, POSITION (0, 0, 10), POSITION (10, 0, 0), { 0, 0, 0 }, pi / 2 },
        { "ZX helix clockwise", MotionCmd::arcPlaneZX, POSITION (1, 2, 0), POSITION (0, -0.5, 1), { 0, 0, 0 }, -1.9 },
        { "XY flat, huge radius", MotionCmd::arcPlaneXY, POSITION (1, 0, -0.0), POSITION (0, 1, 0.0), { 0, 0, 0 }, -pi / 2, 1e300 },
        { "XY flat, infinite radius", MotionCmd::arcPlaneXY, POSITION (1, 0, 0), POSITION (0, 1, 0), { 0, 0, 0 }, pi / 2, INFINITY },
        { "XY flat, subnormal radius", MotionCmd::arcPlaneXY, POSITION (1, 0, 0), POSITION (0, 1, 0), { 0, 0, 0 }, pi / 2, 1e-310 },
        { "XY flat, zero radius", MotionCmd::arcPlaneXY, POSITION (1, 0, 0), POSITION (0, 1, 0), { 0, 0, 0 }, -pi / 2, 0.0 },
        { "XY flat, NaN sweep", MotionCmd::arcPlaneXY, POSITION (1, 0, 0), POSITION (0, 1, 0), { 0, 0, 0 }, -NAN },
        { "YZ flat", MotionCmd::arcPlaneYZ, POSITION (5, 0, 10), POSITION (5, 10, 0), { 5, 0, 0 }, -pi / 2, 10.000001 },
    };

    for (const Case& c : cases)
    {
        SCOPED_TRACE (c.name);
        MotionCmd::Data r = XYArc (c.from, c.to, c.radius, c.sweep);
        // XYArc leaves the plane and the centre at their defaults, so both are set here, before
        // the record is completed.
        r.move.arcPlane = c.plane;
        for (int i = 0; i < 3; ++i)
            r.move.arcCenter[i] = c.centre[i];
        Interpreter::CompleteMotionRecord (&r, nullptr, Interpreter::RunSettings());

        const int plane = -c.plane;
        // The rise is the part of the move along the arc's axis. It is taken from the delta that
        // completion has just written, so this line has to follow the call.
        const double rise = VECTOR::RotatedXYZ (VECTOR (r.move.delta[0], r.move.delta[1], r.move.delta[2]), plane).z;
        const VECTOR atStart = TangentInPlaneFrame (r.move.start, c.centre, plane, c.sweep, rise);
        const VECTOR atEnd = TangentInPlaneFrame (r.move.end, c.centre, plane, c.sweep, rise);
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_TRUE (SameBits (r.move.direction[i], atStart[i])) << i << ": " << r.move.direction[i] << " " << atStart[i];
            EXPECT_TRUE (SameBits (r.move.endDirection[i], atEnd[i])) << i << ": " << r.move.endDirection[i] << " " << atEnd[i];
        }
        // hypot drops the signs: for the three-turn helix it joins -60 * pi and -3.7 to about
        // 188.53.
        const double length = std::hypot (c.sweep * c.radius, rise);
        EXPECT_TRUE (SameBits (r.move.groupLength[0], length)) << r.move.groupLength[0] << " " << length;
    }
}
