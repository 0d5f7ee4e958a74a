// The planner's state machine at the edges of a run, and the per-move limits and
// regions that the stream tests rely on.
#include "PlannerTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace PlannerTest;

TEST (PlannerState, FirstRecordMustBeBegin)
{
    SettingsStruct s = MakeSettings();
    const double a[9] = {}, b[9] = { 10.0 };
    std::vector<Data> records { MakeLine (a, b, 600), MakeEnd() };
    PlanSimulatorCls sim (s);
    const auto result = sim.Run (records, nullptr);
    EXPECT_EQ (result.state, MotionInterp::stateNoBegin);
    EXPECT_EQ (sim.GetRing().GetUnreadCount(), 1);   // nothing further was taken
    EXPECT_EQ (result.samples, 0);
}

TEST (PlannerState, ZeroSpeedMoveEndsTheRunBeforeIt)
{
    SettingsStruct s = MakeSettings();
    Program p;
    p.LineTo (10, 0, 0, 600).LineTo (20, 0, 0, 0.0);
    PlanSimulatorCls sim (s);
    Recorder rec;
    const auto result = sim.Run (p.Finish(), &rec);
    EXPECT_EQ (result.state, MotionInterp::stateZeroSpeed);
    EXPECT_NEAR (sim.GetPlanner().position[0], 10.0, 1e-12);

    // Nothing to run before it: the state is set at once.
    Program q;
    q.LineTo (10, 0, 0, 0.0);
    PlanSimulatorCls sim2 (s);
    EXPECT_EQ (sim2.Run (q.Finish(), nullptr).state, MotionInterp::stateZeroSpeed);
    EXPECT_EQ (sim2.SampleCount(), 0);
}

TEST (PlannerState, OverridesDisabledAndStartOffsets)
{
    SettingsStruct s = MakeSettings();
    s.speedFeedOverride = 0.5;
    s.speedTraverseOverride = 0.25;
    s.motorBacklashType = 2;
    SetBacklash (s, 0, 0.2);

    const double start[9] = { 5.0, 6.0 };
    Data begin = MakeBegin (start);
    begin.begin.startAux[0] = 0.2;
    std::vector<Data> records { begin, MakeEnd() };

    PlanSimulatorCls sim (s);
    sim.SetOverrideEnabled (false);
    Recorder rec;
    sim.Run (records, &rec);
    EXPECT_EQ (sim.GetPlanner().feedOverride, 1.0);
    EXPECT_EQ (sim.GetPlanner().rapidOverride, 1.0);
    ASSERT_FALSE (rec.passed.empty());
    EXPECT_NEAR (rec.passed.front().position[0], 5.0 - 0.2, 1e-12);   // internal type: Begin minus the motor offset
    EXPECT_NEAR (sim.GetPlanner().backlashOffset[0], 0.2, 1e-12);

    s.motorBacklashType = 1;
    PlanSimulatorCls sim2 (s);
    Recorder rec2;
    sim2.Run (records, &rec2);
    EXPECT_NEAR (rec2.passed.front().position[0], 5.0, 1e-12);
    EXPECT_EQ (sim2.GetPlanner().feedOverride, 0.5);
    EXPECT_EQ (sim2.GetPlanner().rapidOverride, 0.25);
}

TEST (PlannerState, LongRunOfPlainRecordsGetsAForcedStopPoint)
{
    SettingsStruct s = MakeSettings();
    Program p;
    p.LineTo (1, 0, 0, 600);
    Data output;
    output.type = MotionCmd::typeOutput;
    output.output.output = 1;
    for (int i = 0; i < 80; ++i)
        p.Add (output);
    p.LineTo (2, 0, 0, 600);
    PlanSimulatorCls sim (s, 64);
    Recorder rec;
    const auto result = sim.Run (p.Finish(), &rec);
    EXPECT_EQ (result.state, MotionInterp::stateEnd);
    int outputs = 0;
    for (const auto& r : rec.passed)
        outputs += r.type == MotionCmd::typeOutput ? 1 : 0;
    EXPECT_EQ (outputs, 80);
    EXPECT_NEAR (rec.LastPosition()[0], 2.0, 1e-12);
}

TEST (PlannerState, ReadAheadLimitPlansAHalfStretch)
{
    // Collinear short moves: no stop point in sight within a read-ahead of 8.
    SettingsStruct s = MakeSettings();
    s.readAhead = 8;
    Program p;
    for (int i = 1; i <= 40; ++i)
        p.LineTo (0.5 * i, 0, 0, 2400);
    PlanSimulatorCls sim (s);
    Recorder rec;
    const auto result = sim.Run (p.Finish(), &rec);
    EXPECT_EQ (result.state, MotionInterp::stateEnd);
    EXPECT_EQ (result.endSpeedCorrections, 0);
    // With the look-ahead that short, the moves never reach full speed, but they
    // never stop in between either.
    double minSpeed = 1e9;
    for (size_t i = 500; i + 500 < rec.samples.size(); ++i)
        minSpeed = std::min (minSpeed, Dist3 (rec.samples[i].position, rec.samples[i - 1].position) / s.cycleTime);
    EXPECT_GT (minSpeed, 1.0);
    EXPECT_NEAR (rec.LastPosition()[0], 20.0, 1e-12);
}

TEST (PlannerState, TraverseEndsAtRestAndDisabledGroupKeepsMotorLimits)
{
    SettingsStruct s = MakeSettings();
    Program p;
    p.TraverseTo (20, 0, 0).TraverseTo (40, 0, 0);
    PlanSimulatorCls sim (s);
    Recorder rec;
    ASSERT_EQ (sim.Run (p.Finish(), &rec).state, MotionInterp::stateEnd);
    const double mid[3] = { 20.0, 0.0, 0.0 };
    double minSpeed = 1e9;
    for (size_t i = 1; i < rec.samples.size(); ++i)
        if (Dist3 (rec.samples[i].position, mid) < 1.0)
            minSpeed = std::min (minSpeed, Dist3 (rec.samples[i].position, rec.samples[i - 1].position) / s.cycleTime);
    EXPECT_LE (minSpeed, 2.0 * s.motionMaxDeceleration * s.cycleTime);

    // A move of A only with group A/B/C disabled: no path request, but A's own
    // speed limit (and no other) holds.
    SettingsStruct t = MakeSettings();
    t.motionCoordSys[1] = 0;
    t.motorMaxSpeed[3] = 7.0;
    Interpolator_v1 planner;
    planner.Bind (nullptr, nullptr, t);
    planner.groupEnabled[1] = false;
    const double a[9] = {}, b[9] = { 0, 0, 0, 90.0 };
    Data move = MakeLine (a, b, 6000);
    double v[9];
    planner.CalcMaxVelocity (&move, v);
    EXPECT_NEAR (v[4], 7.0, 1e-12);
}

TEST (PlannerState, MoveLimitsAndRegions)
{
    SettingsStruct s = MakeSettings();
    s.motorMaxSpeed[1] = 10.0;
    s.motorMaxAcceleration[1] = 5.0;
    Interpolator_v1 planner;
    planner.Bind (nullptr, nullptr, s);

    // A single line: min(request, path limit, each axis's limit / |component|).
    const double a[9] = {}, b[9] = { 3.0, 4.0 };
    Data line = MakeLine (a, b, 3000);   // 50 units/s requested
    double v[9], acc[9];
    planner.CalcMaxVelocity (&line, v);
    planner.CalcMaxAcceleration (&line, acc);
    EXPECT_NEAR (v[1], std::min (40.0, 10.0 / 0.8), 1e-12);
    EXPECT_NEAR (acc[1], std::min (25.0, 5.0 / 0.8), 1e-12);

    // A move without blends runs in region 3 only.
    planner.CalcRegions (&line);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ (line.move.regionEnd[k], 0.0);
    for (int k = 3; k < 7; ++k)
        EXPECT_EQ (line.move.regionEnd[k], 1.0);

    // Entry fractions sorted.
    Data blended = MakeLine (a, b, 3000);
    blended.move.entryLength[0] = 3.0;
    blended.move.entryLength[1] = 1.0;
    blended.move.entryLength[2] = 2.0;
    for (int g = 0; g < 3; ++g)
        blended.move.groupLength[g] = 10.0 - blended.move.entryLength[g];
    planner.CalcRegions (&blended);
    EXPECT_NEAR (blended.move.regionEnd[0], 0.1, 1e-12);
    EXPECT_NEAR (blended.move.regionEnd[1], 0.2, 1e-12);
    EXPECT_NEAR (blended.move.regionEnd[2], 0.3, 1e-12);

    // An arc of radius R in XY: centripetal and tangential acceleration share the
    // limit of Y (5, the tightest in-plane axis): the speed is capped where the
    // centripetal part takes its share, the tangential limits get the rest.
    const double from[9] = { 2.0, 0.0 }, to[9] = { -2.0, 0.0 }, c[3] = {};
    Data arc = MakeArc (from, to, c, MotionCmd::arcPlaneXY, true, 3000);
    double dec[9];
    planner.CalcMaxVelocity (&arc, v);
    planner.CalcMaxAcceleration (&arc, acc);
    planner.CalcMaxDeceleration (&arc, dec);
    const double centripetal = v[1] * v[1] / 2.0;
    EXPECT_NEAR (centripetal, PlannerMath::curveNormalShare * 5.0, 1e-9);
    EXPECT_NEAR (centripetal * centripetal + acc[1] * acc[1], 25.0, 1e-9);
    EXPECT_NEAR (centripetal * centripetal + dec[1] * dec[1], 25.0 * 25.0, 1e-9);     // Y slows at 100: the path's 25 binds
    // A slow feed leaves the tangential part all the speed does not need.
    Data slowArc = MakeArc (from, to, c, MotionCmd::arcPlaneXY, true, 60);    // 1 unit/s
    planner.CalcMaxVelocity (&slowArc, v);
    planner.CalcMaxAcceleration (&slowArc, acc);
    EXPECT_NEAR (v[1], 1.0, 1e-12);
    EXPECT_NEAR (acc[1], std::sqrt (25.0 - 0.25), 1e-9);

    // Stopping length: distances against distances; no limit gives no length.
    double d[3];
    planner.CalcMinDistance (&line, d);
    EXPECT_NEAR (d[0], 50.0 * 50.0 / (2.0 * std::min (25.0, 100.0 / 0.8)), 1e-9);
    SettingsStruct none = MakeSettings();
    none.motionMaxDeceleration = none.motionMaxAcceleration = 0.0;
    for (int k = 0; k < 9; ++k)
        none.motorMaxDeceleration[k] = none.motorMaxAcceleration[k] = 0.0;
    planner.Bind (nullptr, nullptr, none);
    planner.CalcMinDistance (&line, d);
    EXPECT_EQ (d[0], 0.0);
}

TEST (PlannerState, ZeroDecelerationFallsBackToAcceleration)
{
    // A deceleration limit of 0 must not stop a pause within one sample.
    SettingsStruct s = MakeSettings();
    s.motionMaxDeceleration = 0.0;
    for (double& d : s.motorMaxDeceleration)
        d = 0.0;
    Program p;
    p.LineTo (300, 0, 0, 2400);
    PlanSimulatorCls sim (s);
    struct PauseAt : PlanSimulatorCls::Listener
    {
        int64_t requestedAt = -1;
        double atRequest[9] = {}, last[9] = {};
        void PlanSampleDone (PlanSimulatorCls& sim, const PlanSample& smp) override
        {
            std::memcpy (last, smp.position, sizeof (last));
            if (smp.index == 4000 && sim.RequestPause())
            {
                requestedAt = smp.index;
                std::memcpy (atRequest, smp.position, sizeof (atRequest));
            }
        }
        void PlanStep (PlanSimulatorCls& sim) override
        {
            if (sim.GetPlanner().GetState() == MotionInterp::statePaused)
                sim.RequestStop();
        }
    } pause;
    const auto result = sim.Run (p.Finish(), &pause);
    EXPECT_EQ (result.state, MotionInterp::stateStopped);
    // 40 units/s braked with the acceleration limit 25: 32 units.
    EXPECT_NEAR (pause.last[0] - pause.atRequest[0], 40.0 * 40.0 / (2.0 * 25.0), 0.1);
}
