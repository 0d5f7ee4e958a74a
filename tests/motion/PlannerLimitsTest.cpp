// Soft-limit clipping of motion records, and soft limits on the sample stream.
#include "PlannerTestSupport.h"

#include "motion/BacklashCls.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace PlannerTest;

namespace
{
/** X limited to -10 .. 100 in both limit sets, the other axes free. */
SettingsStruct LimitSettings()
{
    // Start from the shared test settings; only the limit fields changed below differ from them.
    SettingsStruct s = MakeSettings();
    for (int k = 0; k < 9; ++k)
    {
        // All nine axes are switched off first, so that a clipped move can only be due to the X
        // limits enabled below.
        s.motionLimitNegEn[k] = s.motionLimitPosEn[k] = s.motorLimitNegEn[k] = s.motorLimitPosEn[k] = 0;
    }
    s.motionLimitNeg[0] = s.motorLimitNeg[0] = -10.0;
    s.motionLimitPos[0] = s.motorLimitPos[0] = 100.0;
    s.motionLimitNegEn[0] = s.motionLimitPosEn[0] = s.motorLimitNegEn[0] = s.motorLimitPosEn[0] = 1;
    return s;
}

// Ties one settings object and one ring to the checker under test. The checker is bound to the
// address of s, so a test may change f.s after construction and the next check sees it. For the
// same reason a fixture must not be copied: the copy's checker would still point at the first
// object's members.
struct LimitFixture
{
    SettingsStruct s = LimitSettings();
    TestRing ring { 64 };
    BacklashCls b;

    LimitFixture() { b.Bind (&s, nullptr, &ring); }

    Data Line (double x0, double x1, double y0 = 0.0, double y1 = 0.0)
    {
        // Axes without an initializer are zero, so a line moves in X and Y only.
        const double from[9] = { x0, y0 };
        const double to[9] = { x1, y1 };
        return MakeLine (from, to, 600);
    }
};
}

// Mode 0 tests the motion limits and mode 1 the motor limits. For moveKind 0, softLimitsIgnore 1
// drops the motor set, 2 the motion set and 3 both. The move kind then changes the choice: kind 1
// with ignore 0 keeps the motion set alone, but with ignore 2 the motor set.
TEST (PlannerLimits, WhichSetIsTested)
{
    struct Case { int ignore; int moveKind; bool motionTested; bool motorTested; };
    const Case cases[] = {
        { 0, 0, true, true }, { 1, 0, true, false }, { 2, 0, false, true }, { 3, 0, false, false },
        { 0, 1, true, false }, { 1, 1, false, false }, { 2, 1, false, true },
        { 0, 2, false, true }, { 0, 3, false, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "softLimitsIgnore " << c.ignore << " moveKind " << c.moveKind);
        for (int mode = 0; mode < 2; ++mode)
        {
            // A new fixture and record for each mode, because a check writes the clipped end into
            // the record and can leave state in the checker.
            LimitFixture f;
            f.s.softLimitsIgnore = c.ignore;
            Data d = f.Line (0, 105);
            d.move.moveKind = c.moveKind;
            const bool expected = mode == 0 ? c.motionTested : c.motorTested;
            EXPECT_EQ (f.b.CheckMotionLimits (&d, mode), expected ? 1 : 0);
            EXPECT_NEAR (d.move.end[0], expected ? 100.0 : 105.0, 1e-12);
        }
    }
}

// The line is cut at 100 / 105 of its length, so Y ends at 10.5 * 100 / 105 = 10, and the group
// length has to shrink with it.
TEST (PlannerLimits, LineEndsOnTheLimit)
{
    LimitFixture f;
    Data d = f.Line (0, 105, 0, 10.5);
    // An arbitrary slot number, there to show that limitSlot is taken from the clipped record.
    d.slot = 7;
    ASSERT_EQ (f.b.CheckMotionLimits (&d, 0), 1);
    EXPECT_EQ (f.b.limitReached, 1);
    EXPECT_EQ (f.b.limitSlot, 7);
    EXPECT_NEAR (d.move.end[0], 100.0, 1e-12);
    EXPECT_NEAR (d.move.end[1], 10.0, 1e-12);   // along the move's own direction
    EXPECT_NEAR (d.move.groupLength[0], std::hypot (100.0, 10.0), 1e-9);

    // The same checker has just reported a limit; a move that stays inside must still return 0.
    Data inside = f.Line (0, 50);
    EXPECT_EQ (f.b.CheckMotionLimits (&inside, 0), 0);
}

// The four checks build on each other through motionNegLatch and must keep this order. X starts at
// -15, beyond -10, which sets the latch without counting as a hit. While it is set, a move further
// out is cancelled and a move back is allowed; the latch clears once a move ends inside.
TEST (PlannerLimits, StartOutsideLatchesUntilBackInside)
{
    LimitFixture f;
    double start[9] = { -15.0 };
    Data begin = MakeBegin (start);
    EXPECT_EQ (f.b.CheckMotionLimits (&begin, 0), 0);
    EXPECT_EQ (f.b.motionNegLatch[0], 1);

    Data further = f.Line (-15, -20);
    EXPECT_EQ (f.b.CheckMotionLimits (&further, 0), 1);
    EXPECT_NEAR (further.move.end[0], -15.0, 1e-12);        // cancelled: the end falls back on the start
    EXPECT_NEAR (further.move.groupLength[0], 0.0, 1e-12);

    Data back = f.Line (-15, -12);
    EXPECT_EQ (f.b.CheckMotionLimits (&back, 0), 0);        // heads back in: left alone, still outside
    EXPECT_EQ (f.b.motionNegLatch[0], 1);
    Data inside = f.Line (-12, 0);
    EXPECT_EQ (f.b.CheckMotionLimits (&inside, 0), 0);
    EXPECT_EQ (f.b.motionNegLatch[0], 0);
}

TEST (PlannerLimits, ArcCutAtTheNearestCrossingAndCollapsedWhenLatched)
{
    LimitFixture f;
    // Counter-clockwise quarter from (90, -10) about (90, 0) via (100, 0) to (90, 10): crosses X 100.
    f.s.motionLimitPos[0] = 98.0;
    // The arc runs from -90 to 90 degrees with radius 10. X 98 is 8 from the centre, so it is
    // crossed at Y -6 and again at Y 6; the cut belongs at the first, at angle -acos (0.8).
    const double from[9] = { 90.0, -10.0 };
    const double to[9] = { 90.0, 10.0 };
    const double c[3] = { 90.0, 0.0, 0.0 };
    Data arc = MakeArc (from, to, c, MotionCmd::arcPlaneXY, true, 600);
    ASSERT_EQ (f.b.CheckMotionLimits (&arc, 0), 1);
    EXPECT_NEAR (arc.move.end[0], 98.0, 1e-9);
    EXPECT_LT (arc.move.end[1], 0.0);                       // the crossing nearest to the start
    EXPECT_NEAR (std::hypot (arc.move.end[0] - 90.0, arc.move.end[1]), 10.0, 1e-12);
    EXPECT_NEAR (arc.move.arcEndAngle, -std::acos (0.8), 1e-9);

    // Set by hand on an axis whose own limits are off: any latch has to collapse an arc, whichever
    // axis it belongs to.
    f.b.motorPosLatch[3] = 1;
    Data arc2 = MakeArc (from, to, c, MotionCmd::arcPlaneXY, true, 600);
    // Moved out of the arc's reach, so the result of 1 can only come from the latch. The arc then
    // has no sweep and ends on its start.
    f.s.motionLimitPos[0] = 200.0;
    ASSERT_EQ (f.b.CheckMotionLimits (&arc2, 0), 1);
    EXPECT_NEAR (arc2.move.arcSweep, 0.0, 1e-12);
    EXPECT_NEAR (arc2.move.end[0], 90.0, 1e-9);
    EXPECT_NEAR (arc2.move.end[1], -10.0, 1e-9);
}

// The second line crosses X 100 halfway, so the run must end there and the third line must not
// bring X back to 0.
TEST (PlannerLimits, StreamStopsOnTheLimitAndReportsIt)
{
    SettingsStruct s = LimitSettings();
    Program p;
    p.LineTo (50, 0, 0, 2400).LineTo (150, 5, 0, 2400).LineTo (0, 0, 0, 2400);
    PlanSimulatorCls sim (s);
    Recorder rec;
    const auto result = sim.Run (p.Finish(), &rec);
    EXPECT_EQ (result.state, MotionInterp::stateLimit);
    EXPECT_EQ (result.endSpeedCorrections, 0);
    double maxX = -1e9;
    for (const auto& smp : rec.samples)
        maxX = std::max (maxX, smp.position[0]);
    EXPECT_LE (maxX, 100.0 + 1e-10);
    EXPECT_NEAR (sim.GetPlanner().position[0], 100.0, 1e-10);
    const double dt = s.cycleTime;
    const auto& a = rec.samples[rec.samples.size() - 1].position;
    const auto& b = rec.samples[rec.samples.size() - 2].position;
    // The distance between the last two samples divided by the cycle time is the final speed. It
    // may be no more than two cycles of braking can remove, which shows that the stream slowed
    // down to the limit instead of halting abruptly.
    EXPECT_LE (Dist3 (a, b) / dt, 2.0 * s.motionMaxDeceleration * dt);
}

// The arc passes through (15, 0) and first meets X 12 at Y -9, since 12 and 9 give radius 15. Each
// sample is checked, as a correct end point alone would not reveal an overshoot.
TEST (PlannerLimits, StreamOfArcsNeverLeavesTheLimits)
{
    SettingsStruct s = LimitSettings();
    s.motionLimitPos[0] = s.motorLimitPos[0] = 12.0;
    // Circles about the origin of radius 15 cross X 12.
    const double start[9] = { 0.0, -15.0, 0.0 };
    Program p (start);
    p.ArcTo (0, 15, 0, 0, 0, true, 1200);
    PlanSimulatorCls sim (s);
    Recorder rec;
    const auto result = sim.Run (p.Finish(), &rec);
    EXPECT_EQ (result.state, MotionInterp::stateLimit);
    for (const auto& smp : rec.samples)
        ASSERT_LE (smp.position[0], 12.0 + 1e-10);
    EXPECT_NEAR (sim.GetPlanner().position[0], 12.0, 1e-9);
}

//==============================================================================
// Probing moves and the soft limits

namespace
{
/** A probing record as the interpreter makes it: moveKind 3, no blending, a stop. */
Data ProbeLine (LimitFixture& f, int probeKind, double x0, double x1)
{
    Data d = f.Line (x0, x1);
    d.move.probeKind = probeKind;
    // Without a probe kind, moveKind 3 is exempt from both limit sets, so the probe kind alone
    // decides whether this record is clipped.
    d.move.moveKind = 3;
    d.noBlend = 1;
    d.stopHere = 1;
    return d;
}
}

// endX applies only where the mode's limit set is in force; otherwise the end stays at 105. With
// ignore 1, for example, mode 0 clips to 100 and mode 1 leaves the move alone.
TEST (PlannerLimits, ProbingMovesStopAtTheSoftLimitsInForceButTheSwitchSearchDoesNot)
{
    struct Case { int probeKind; int ignore; double endX; };
    const Case cases[] = {
        { 2, 0, 100.0 }, { 3, 0, 100.0 }, { 4, 0, 100.0 }, { 5, 0, 100.0 },    // G38.2 to G38.5, G31
        { 2, 1, 100.0 },                                                        // the motion limits alone
        { 2, 3, 105.0 },                                                        // soft limits switched off
        { 1, 0, 105.0 },                                                        // G38.1 seeks the switch past them
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "probe kind " << c.probeKind << " softLimitsIgnore " << c.ignore);
        for (int mode = 0; mode < 2; ++mode)
        {
            LimitFixture f;
            f.s.softLimitsIgnore = c.ignore;
            Data d = ProbeLine (f, c.probeKind, 0, 105);
            f.b.CheckMotionLimits (&d, mode);
            const bool setTested = mode == 0 ? c.ignore <= 1 : (c.ignore == 0 || c.ignore == 2);
            EXPECT_NEAR (d.move.end[0], setTested ? c.endX : 105.0, 1e-12) << "mode " << mode;
        }
    }
}

// Both passes send the same path from 50 to 150 and must come to rest at X 100; only the final
// state differs. Probe kind 0 serves as the plain move, and its moveKind goes back to 0 because
// kind 3 would skip the limits.
TEST (PlannerLimits, AProbeClippedAtTheLimitEndsAsAProbeNotAsALimitStop)
{
    // The probe runs on to the limit and the run ends there as a probe move does
    // (the engine then tells a probe that did not trip); a plain move past the
    // limit ends the run with the limit state.
    for (int probeKind : { 0, 2 })
    {
        SCOPED_TRACE (testing::Message() << "probe kind " << probeKind);
        SettingsStruct s = LimitSettings();
        // Only needed to build the record; the simulator works with s.
        LimitFixture f;
        Program p;
        p.LineTo (50, 0, 0, 2400);
        Data probe = ProbeLine (f, probeKind, 50, 150);
        if (probeKind == 0)
            probe.move.moveKind = 0;
        p.Add (probe);
        Data sync;
        sync.type = MotionCmd::typeSynchronize;
        sync.synchronize.resync = 1;
        p.Add (sync);
        // The probe was added as a finished record, so the program's position is set to its
        // programmed end by hand before the next line is built.
        p.pos[0] = 150;
        p.LineTo (0, 0, 0, 2400);
        PlanSimulatorCls sim (s);
        Recorder rec;
        const auto result = sim.Run (p.Finish(), &rec);
        EXPECT_EQ (result.state, probeKind != 0 ? MotionInterp::stateProbeEnded : MotionInterp::stateLimit);
        double maxX = -1e9;
        for (const auto& smp : rec.samples)
            maxX = std::max (maxX, smp.position[0]);
        EXPECT_LE (maxX, 100.0 + 1e-10);
        EXPECT_NEAR (sim.GetPlanner().position[0], 100.0, 1e-9);
    }
}
