/*
 * Sends arcs to Cmd_MotionArc and checks the motion records it adds, the state it leaves and the
 * error text and trace when it refuses one. A test first puts the program and machine positions at
 * the start of the arc, then makes the call, where 0 means success and 1 an error. An arc comes
 * out as one typeMoveArc record while it is still a circle in its plane for the machine; unequal
 * factors, a turn out of its plane or a general transformation split it into typeMoveLine records.
 * The last test compares two ways to the same record bit by bit.
 */
#include "HandlerFixture.h"

#include <cstdint>
#include <cstring>
#include <limits>

using namespace HandlerTest;

namespace
{
    constexpr double pi = 3.141592653589793;

    /** An arc around the origin of the XY plane from (10, 0) to end. */
    int Arc (Handlers& h, int turns, const POSITION& end, const VECTOR& centre = VECTOR (0, 0, 0), int plane = 0)
    {
        // The end is passed as the machine end too, which fits while both frames are alike. Tests
        // that look at a scaled or turned arc kept whole pass ToMachine (end) there instead.
        return h.Cmd_MotionArc (false, plane, turns, h.state.programPos, end, centre, end, end);
    }

    // Sets both positions to the same point and returns h, so it can stand inside the call. With a
    // scale or a rotation, a test has to work out machinePos again afterwards.
    Handlers& AtTen (Handlers& h)
    {
        h.state.programPos = POSITION (10, 0, 0);
        h.state.machinePos = POSITION (10, 0, 0);
        return h;
    }
}

TEST (HandlersArc, FullCirclesAndTurns)
{
    // The end equals the start, so the turns alone decide the sweep: the sign is the direction and
    // the size the number of full circles, as in -3 for -6 pi. 0 counts as one counter-clockwise
    // circle.
    struct Case { int turns; double sweep; } cases[] = {
        { -1, -2 * pi }, { 1, 2 * pi }, { -3, -6 * pi }, { 3, 6 * pi }, { 0, 2 * pi }
    };
    for (const Case& c : cases)
    {
        Handlers h;
        ASSERT_EQ (Arc (AtTen (h), c.turns, POSITION (10, 0, 0)), 0) << c.turns;
        ASSERT_EQ (h.records.size(), 1u);
        EXPECT_NEAR (h.records[0].move.arcSweep, c.sweep, 1e-12) << c.turns;
        EXPECT_EQ (h.records[0].type, MotionCmd::typeMoveArc);
    }
}

TEST (HandlersArc, RecordFieldsOfAQuarterCircle)
{
    Handlers h;
    // A quarter circle that also rises by 4. The height goes into arcAxial and leaves the radius
    // at 10 and the sweep at pi / 2, since both are measured in the plane.
    ASSERT_EQ (Arc (AtTen (h), 1, POSITION (0, 10, 4)), 0);
    const MotionCmd::MovePayload& mv = h.records[0].move;
    EXPECT_EQ (mv.arcPlane, 0);
    EXPECT_DOUBLE_EQ (mv.arcRadius, 10.0);
    EXPECT_NEAR (mv.arcSweep, pi / 2, 1e-12);
    EXPECT_NEAR (mv.arcStartAngle, 0.0, 1e-12);
    EXPECT_NEAR (mv.arcEndAngle, pi / 2, 1e-12);
    EXPECT_EQ (mv.arcAxial[2], 4.0);
    EXPECT_EQ (mv.arcNormal[2], 1.0);
    EXPECT_EQ (mv.segment, 0);          // arcs do not count moves
    ExpectPosition (h.state.machinePos, POSITION (0, 10, 4));
}

TEST (HandlersArc, PlanesPermuteTheFrame)
{
    // YZ: start (0, 10, 0) around the origin to (0, 0, 10) counter-clockwise,
    // rising 3 along X; ZX: start Z10 to X10.
    Handlers yz;
    yz.state.programPos = yz.state.machinePos = POSITION (0, 10, 0);
    ASSERT_EQ (yz.Cmd_MotionArc (false, 1, 1, yz.state.programPos, POSITION (3, 0, 10), VECTOR (0, 0, 0),
                                 POSITION (3, 0, 10), POSITION (3, 0, 10)), 0);
    const MotionCmd::MovePayload& a = yz.records[0].move;
    // The record holds the plane as a negative number, -1 for YZ and -2 for ZX. The axial rise and
    // the normal move to the axis that stands on the plane, here X.
    EXPECT_EQ (a.arcPlane, -1);
    EXPECT_NEAR (a.arcSweep, pi / 2, 1e-12);
    EXPECT_EQ (a.arcAxial[0], 3.0);
    EXPECT_EQ (a.arcNormal[0], 1.0);

    Handlers zx;
    zx.state.programPos = zx.state.machinePos = POSITION (0, 0, 10);
    ASSERT_EQ (zx.Cmd_MotionArc (false, 2, -1, zx.state.programPos, POSITION (10, 0, 0), VECTOR (0, 0, 0),
                                 POSITION (10, 0, 0), POSITION (10, 0, 0)), 0);
    const MotionCmd::MovePayload& b = zx.records[0].move;
    EXPECT_EQ (b.arcPlane, -2);
    EXPECT_NEAR (b.arcSweep, -3 * pi / 2, 1e-12);   // clockwise from Z towards X the long way
    EXPECT_EQ (b.arcNormal[1], 1.0);
}

TEST (HandlersArc, RadiusChecks)
{
    Handlers ok;
    // The end radius is 10.02 against 10 at the start: a difference of 0.02 is still accepted,
    // while 0.5 below is not.
    EXPECT_EQ (Arc (AtTen (ok), 1, POSITION (0, 10.02, 0)), 0);

    Handlers bad;
    EXPECT_EQ (Arc (AtTen (bad), 1, POSITION (0, 10.5, 0)), 1);
    EXPECT_EQ (bad.message(),
               "Arc radius to end point and arc radius to start point are different \n"
               "\n    Start:    X10 Y0 Z0 From Start To Center: 10.000000"
               "\n    Center:  X0 Y0 Z0"
               "\n    End:      X0 Y10.5 Z0 From End To Center: 10.500000");
    EXPECT_EQ (bad.trace (0), "Cmd_MotionArc");
    // A refused arc adds no record and leaves the machine where it was, so the state still fits
    // the records made so far.
    EXPECT_TRUE (bad.records.empty());
    ExpectPosition (bad.state.machinePos, POSITION (10, 0, 0));

    Handlers tiny;
    // Both radii are 0.00005, so they agree with each other, and it is the separate test for a
    // zero radius that refuses the arc.
    tiny.state.programPos = tiny.state.machinePos = POSITION (0.00005, 0, 0);
    EXPECT_EQ (Arc (tiny, 1, POSITION (0, 0.00005, 0)), 1);
    EXPECT_EQ (tiny.message(), "Arc with zero radius is invalid");

    Handlers nan;
    // Comparisons with NaN are false, so a test for too large a difference would not catch this
    // end; it is refused with a message of its own.
    EXPECT_EQ (Arc (AtTen (nan), 1, POSITION (0, std::nan (""), 0)), 1);
    EXPECT_EQ (nan.message(), "Unexpected");
}

TEST (HandlersArc, ScalingKeepsOrSplitsTheArc)
{
    Handlers equal;
    equal.Settings.ui3DResolution = 0.01;
    equal.state.scaleFactor = VECTOR (2, 2, 1);
    AtTen (equal);
    // AtTen has put the machine at X10, but with a factor of 2 the start lies at X20. Without this
    // line the start and the scaled circle would not fit together.
    equal.state.machinePos = equal.state.ToMachine (equal.state.programPos);
    const POSITION end (0, 10, 0);
    ASSERT_EQ (equal.Cmd_MotionArc (false, 0, 1, equal.state.programPos, end, VECTOR (0, 0, 0), end,
                                    equal.state.ToMachine (end)), 0);
    ASSERT_EQ (equal.records.size(), 1u);
    EXPECT_DOUBLE_EQ (equal.records[0].move.arcRadius, 20.0);   // the machine draws the scaled circle
    ExpectPosition (equal.records[0].move.end, POSITION (0, 20, 0));

    Handlers unequal;
    unequal.Settings.ui3DResolution = 0.01;
    // Different factors in X and Y turn the circle into an ellipse, which an arc record cannot
    // hold, so the arc is drawn as short lines.
    unequal.state.scaleFactor = VECTOR (2, 1, 1);
    AtTen (unequal);
    ASSERT_EQ (Arc (unequal, 1, end), 0);
    EXPECT_GT (unequal.records.size(), 10u);
    for (const MotionCmd::Data& r : unequal.records)
        EXPECT_EQ (r.type, MotionCmd::typeMoveLine);
}

TEST (HandlersArc, RotationTurnsAnglesOrSplits)
{
    Handlers xy;
    // A turn about Z keeps an XY arc in its plane and just adds 30 degrees, pi / 6, to both
    // angles: 0 to pi / 2 becomes pi / 6 to 2 pi / 3.
    xy.state.rotationAngle = 30;
    AtTen (xy);
    xy.state.machinePos = xy.state.ToMachine (xy.state.programPos);
    const POSITION end (0, 10, 0);
    ASSERT_EQ (xy.Cmd_MotionArc (false, 0, 1, xy.state.programPos, end, VECTOR (0, 0, 0), end,
                                 xy.state.ToMachine (end)), 0);
    ASSERT_EQ (xy.records.size(), 1u);
    EXPECT_NEAR (xy.records[0].move.arcStartAngle, pi / 6, 1e-12);
    EXPECT_NEAR (xy.records[0].move.arcEndAngle, pi / 2 + pi / 6, 1e-12);

    Handlers yz;
    // The same turn takes a YZ arc out of its plane, so it has to be split into lines.
    yz.state.rotationAngle = 30;
    yz.state.programPos = yz.state.machinePos = POSITION (0, 10, 0);
    ASSERT_EQ (yz.Cmd_MotionArc (false, 1, 1, yz.state.programPos, POSITION (0, 0, 10), VECTOR (0, 0, 0),
                                 POSITION (0, 0, 10), POSITION (0, 0, 10)), 0);
    EXPECT_GT (yz.records.size(), 1u);
    EXPECT_EQ (yz.records[0].type, MotionCmd::typeMoveLine);
}

TEST (HandlersArc, SplitToleranceDependsOnTheRun)
{
    auto pieces = [] (bool machineRun)
    {
        Handlers h;
        h.Settings.ui3DResolution = 0.5;
        h.Settings.curveTolerance = 0.01;
        // With the command sink on, the split follows curveTolerance, otherwise ui3DResolution.
        // The two are set far apart, so the piece count tells which one was used.
        h.cmdSink = machineRun;
        h.state.transformation.Rotate (0, 0, 10);   // a non-identity transformation splits
        AtTen (h);
        Arc (h, 1, POSITION (-10, 0, 0));
        return h.records.size();
    };
    // Half a circle of radius 10: ceil(pi / acos(1 - t / 10)) pieces.
    EXPECT_EQ (pieces (false), (size_t) std::ceil (pi / std::acos (1 - 0.05)));
    EXPECT_EQ (pieces (true), (size_t) std::ceil (pi / std::acos (1 - 0.001)));
}

TEST (HandlersArc, ArcClearsTheWarpMarkers)
{
    Handlers h;
    AtTen (h);
    // The markers are set by hand to values other than the cleared ones, so that finding them
    // cleared shows the arc did it.
    h.state.warpZ = 0.4;
    h.state.warpValid = true;
    h.state.transformationApplied = true;
    ASSERT_EQ (h.Cmd_MotionArc (true, 0, 1, h.state.machinePos, POSITION (0, 10, 0), VECTOR (0, 0, 0),
                                POSITION (0, 10, 0), POSITION (0, 10, 0)), 0);
    EXPECT_EQ (h.state.warpZ, 0.0);
    EXPECT_FALSE (h.state.warpValid);
    EXPECT_FALSE (h.state.transformationApplied);
}

TEST (HandlersArc, InverseTimeFailureCarriesTheArcTag)
{
    Handlers h;
    // The mode is switched on without an inverse time value, so working out the feed fails.
    h.state.feedMode = Interpreter::feedInverseTimeMode;
    EXPECT_EQ (Arc (AtTen (h), 1, POSITION (0, 10, 0)), 1);
    // The trace grows from the inside out: the step that failed comes first and Cmd_MotionArc adds
    // its tag second. In the radius error above it is entry 0, because the arc finds that error
    // itself.
    ASSERT_EQ (h.errors.GetTraceCount(), 2);
    EXPECT_EQ (h.trace (1), "Cmd_MotionArc");
}

TEST (HandlersArc, UnturnedXYArcGivesTheBitsOfTheTurnedOne)
{
    // An XY arc with neither rotation and factors of 1 takes its vectors,
    // centre and angles without the factors and turns. A rotation of 1e-300
    // degrees is below every rotation test, so the same arc goes through the
    // factors and the turns with everything else alike: the records must agree
    // to the bit, signed zeros included. Offsets, inverse time, whole turns and
    // the cases the short way does not take (other factors, UVW arcs) too.
    const double undef = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        const char* what;
        VECTOR factors;
        double zeroAngle;       // the angle of the unturned arc: 0 or -0
        POSITION start, end;
        VECTOR centre;
        int turns;
        POSITION offset;        // work, local, tool and coordinate-system offsets alike
        bool inverseTime = false;
        int axisMapMode = Interpreter::axisMapNone;
    };
    const POSITION none (0, 0, 0);
    // The nine values are X, Y, Z, A, B, C, U, V, W, so the offset moves X, Y, Z and U.
    const POSITION shifted (0.1, -2.7, 3.3, 0, 0, 0, 1.5, 0, 0);
    // Start, end and centre are chosen so that zeros of both signs turn up in the coordinates,
    // rises and angles. A case that leaves out the last fields gets no inverse time and no axis
    // mapping.
    const Case cases[] = {
        { "plain half circle", VECTOR (1, 1, 1), 0.0, POSITION (0, 0, -1), POSITION (2, 0, -1), VECTOR (1, 0, -1), -1, none },
        { "negative zero angles", VECTOR (1, 1, 1), -0.0, POSITION (2, 0, 0), POSITION (0, 0, 0), VECTOR (1, 0, 0), 1, none },
        { "negative zero start angle", VECTOR (1, 1, 1), 0.0, POSITION (2, -0.0, 0), POSITION (0, 0, 0), VECTOR (1, 0, 0), 1, none },
        { "helix down", VECTOR (1, 1, 1), 0.0, POSITION (10, 0, 4), POSITION (0, 10, -2.5), VECTOR (0, 0, -2.5), 1, none },
        { "negative zero rise", VECTOR (1, 1, 1), 0.0, POSITION (10, 0, 0), POSITION (0, -10, -0.0), VECTOR (0, 0, -0.0), -2, none },
        { "three turns", VECTOR (1, 1, 1), 0.0, POSITION (0.3, 0.1, 0), POSITION (0.3, 0.1, 1), VECTOR (0.1, 0.1, 1), 3, none },
        { "offsets", VECTOR (1, 1, 1), 0.0, POSITION (1.1, 2.2, 0.7), POSITION (3.1, 2.2, 0.7), VECTOR (2.1, 2.2, 0.7), -1, shifted },
        { "offsets, -0 angles", VECTOR (1, 1, 1), -0.0, POSITION (-4, 1e-7, 2), POSITION (4, 0, 2.5), VECTOR (0, 0, 2.5), 1, shifted },
        { "inverse time", VECTOR (1, 1, 1), 0.0, POSITION (0, 0, -1), POSITION (2, 0, -1), VECTOR (1, 0, -1), -1, none, true },
        { "UVW arc", VECTOR (1, 1, 1), 0.0, POSITION (0, 0, 0, 0, 0, 0, 0, 0, 1), POSITION (0, 0, 0, 0, 0, 0, 2, 0, 1),
          VECTOR (1, 0, 1), 1, none, false, Interpreter::axisMapSwap },
        { "undefined factors", VECTOR (undef, undef, undef), 0.0, POSITION (1, 1, 1), POSITION (3, 1, 2), VECTOR (2, 1, 2), 1, none },
        { "equal factors", VECTOR (2, 2, 0.5), 0.0, POSITION (10, 0, 1), POSITION (-10, 0, 3), VECTOR (0, 0, 3), -1, shifted },
        { "mirroring factors", VECTOR (-1, -1, -3), -0.0, POSITION (0.1, 0.2, 0.3), POSITION (0.3, 0.2, 0.7), VECTOR (0.2, 0.2, 0.7), 3, none },
    };

    // Comparing with == would take 0.0 and -0.0 as equal and a NaN as different from itself.
    // Comparing the copied bits tells the zeros apart and accepts the same NaN on both sides.
    const auto bits = [] (double v)
    {
        uint64_t b = 0;
        std::memcpy (&b, &v, sizeof b);
        return b;
    };

    for (const Case& c : cases)
    {
        Handlers unturned, turned;
        for (Handlers* h : { &unturned, &turned })
        {
            h->state.scaleFactor = c.factors;
            h->state.workOffset = h->state.localOffset = h->state.toolOffset = h->state.coordSystemOffset = c.offset;
            h->state.toolOffsetActive = true;
            h->state.axisMapMode = c.axisMapMode;
            h->state.axisMapEnabled = false;   // a mode without the mapping on: the arc stays whole
            if (c.inverseTime)
            {
                h->state.feedMode = Interpreter::feedInverseTimeMode;
                h->state.feedInverseTime = 3.0;
            }
            h->state.programPos = c.start;
            // Worked out before the angles are set below, so both handlers start from the same
            // machine position to the bit.
            h->state.machinePos = h->state.ToMachine (c.start);
        }
        unturned.state.rotationAngle = unturned.state.coordSystemRotation = c.zeroAngle;
        turned.state.rotationAngle = turned.state.coordSystemRotation = 1e-300;

        for (Handlers* h : { &unturned, &turned })
            ASSERT_EQ (h->Cmd_MotionArc (false, 0, c.turns, c.start, c.end, c.centre, c.end, h->state.ToMachine (c.end)), 0)
                << c.what;
        // Both must have kept the arc whole. Split into lines, the two could agree without the arc
        // fields being tested at all.
        ASSERT_EQ (unturned.records.size(), 1u) << c.what;
        ASSERT_EQ (turned.records.size(), 1u) << c.what;

        const MotionCmd::Data& ra = unturned.records[0];
        const MotionCmd::Data& rb = turned.records[0];
        EXPECT_EQ (ra.type, rb.type) << c.what;
        EXPECT_EQ (ra.line, rb.line) << c.what;
        const MotionCmd::MovePayload& a = ra.move;
        const MotionCmd::MovePayload& b = rb.move;
        EXPECT_EQ (a.arcPlane, b.arcPlane) << c.what;
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_EQ (bits (a.arcAxial[i]), bits (b.arcAxial[i])) << c.what << " axial " << i;
            EXPECT_EQ (bits (a.arcNormal[i]), bits (b.arcNormal[i])) << c.what << " normal " << i;
            EXPECT_EQ (bits (a.arcCenter[i]), bits (b.arcCenter[i])) << c.what << " centre " << i;
        }
        EXPECT_EQ (bits (a.arcRadius), bits (b.arcRadius)) << c.what;
        EXPECT_EQ (bits (a.arcSweep), bits (b.arcSweep)) << c.what;
        EXPECT_EQ (bits (a.arcStartAngle), bits (b.arcStartAngle)) << c.what;
        EXPECT_EQ (bits (a.arcEndAngle), bits (b.arcEndAngle)) << c.what;
        EXPECT_EQ (a.segment, b.segment) << c.what;
        EXPECT_EQ (a.feedMode, b.feedMode) << c.what;
        EXPECT_EQ (bits (a.feedF), bits (b.feedF)) << c.what;
        EXPECT_EQ (bits (a.feed), bits (b.feed)) << c.what;
        EXPECT_EQ (0, std::memcmp (a.axisFlags, b.axisFlags, sizeof a.axisFlags)) << c.what;
        // All nine axes are compared, in the record and in the positions left behind, since the
        // next move starts from those and would carry a difference on.
        for (int i = 0; i < 9; ++i)
        {
            EXPECT_EQ (bits (a.start[i]), bits (b.start[i])) << c.what << " start " << i;
            EXPECT_EQ (bits (a.end[i]), bits (b.end[i])) << c.what << " end " << i;
            EXPECT_EQ (bits (unturned.state.machinePos[i]), bits (turned.state.machinePos[i])) << c.what << " machine " << i;
            EXPECT_EQ (bits (unturned.state.programPos[i]), bits (turned.state.programPos[i])) << c.what << " program " << i;
        }
    }
}
