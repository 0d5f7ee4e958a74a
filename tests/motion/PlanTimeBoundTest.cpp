// The time-optimal bound of a planned path: the known shortest times of a
// straight move (trapezoid and triangle, equal and unequal acceleration and
// deceleration, a speed cap by feed, by the axis and by the path), a move
// that stands still in between, and that no planned run is ever faster than
// its bound.
#include "PlannerTestSupport.h"

#include "motion/PlanTimeBoundCls.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <initializer_list>
#include <random>
#include <vector>

using namespace PlannerTest;

namespace
{
/** Plans the records and measures the bound along the run's samples. */
struct Bounded
{
    double planned = 0.0, bound = 0.0;
    size_t points = 0;
};

Bounded Plan (const SettingsStruct& s, const std::vector<Data>& moves, const double* start = nullptr)
{
    std::vector<Data> records { MakeBegin (start) };
    records.insert (records.end(), moves.begin(), moves.end());
    records.push_back (MakeEnd());
    PlanSimulatorCls sim (s, 256);
    PlanTimeBoundCls listener (256);
    const auto result = sim.Run (records, &listener);
    EXPECT_EQ (result.state, MotionInterp::stateEnd);
    return { listener.PlannedSeconds(), listener.Seconds(), listener.PointCount() };
}

/** Rest to rest over length at speed cap v with acceleration a and deceleration d. */
double RestToRest (double length, double v, double a, double d)
{
    const double rampLength = v * v / (2.0 * a) + v * v / (2.0 * d);
    if (rampLength <= length)
        return v / a + v / d + (length - rampLength) / v;
    const double top = std::sqrt (2.0 * length * a * d / (a + d));
    return top / a + top / d;
}
} // namespace

TEST (PlanTimeBound, AStraightMoveTakesItsKnownShortestTime)
{
    struct Case
    {
        const char* what;
        double length, feedPerMinute, axisSpeed, axisAccel, axisDecel, pathSpeed, pathAccel;
        double speed, accel, decel;     // what binds: the expected profile
    };
    const Case cases[] = {
        { "trapezoid at the feed", 100.0, 1200.0, 60.0, 100.0, 100.0, 0.0, 0.0, 20.0, 100.0, 100.0 },
        { "triangle, too short for the feed", 2.0, 2400.0, 60.0, 100.0, 100.0, 0.0, 0.0, 40.0, 100.0, 100.0 },
        { "slower braking than speeding up", 50.0, 1800.0, 60.0, 100.0, 40.0, 0.0, 0.0, 30.0, 100.0, 40.0 },
        { "the axis's speed below the feed", 100.0, 6000.0, 25.0, 100.0, 100.0, 0.0, 0.0, 25.0, 100.0, 100.0 },
        { "the path's limits below the axis's", 100.0, 6000.0, 60.0, 100.0, 100.0, 35.0, 30.0, 35.0, 30.0, 30.0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        SettingsStruct s = MakeSettings();
        s.motorMaxSpeed[0] = c.axisSpeed;
        s.motorMaxAcceleration[0] = c.axisAccel;
        s.motorMaxDeceleration[0] = c.axisDecel;
        s.motionMaxSpeed = c.pathSpeed;
        s.motionMaxAcceleration = s.motionMaxDeceleration = c.pathAccel;
        const double from[9] = {}, to[9] = { c.length };
        const auto run = Plan (s, { MakeLine (from, to, c.feedPerMinute) });
        EXPECT_NEAR (run.bound, RestToRest (c.length, c.speed, c.accel, c.decel), 1e-3 * run.bound);
        EXPECT_GE (run.planned, run.bound * (1.0 - 1e-3));
        EXPECT_LT (run.points, 2000u) << "a straight run keeps a point per spacing, not per sample";
    }
}

TEST (PlanTimeBound, AMoveAlongTwoAxesIsBoundByTheAxisThatGivesOutFirst)
{
    // 3-4-5 in XY: X moves 0.6 of the path, Y 0.8; Y's limits bind.
    SettingsStruct s = MakeSettings();
    s.motionMaxSpeed = 0.0;
    s.motionMaxAcceleration = s.motionMaxDeceleration = 0.0;
    s.motorMaxSpeed[1] = 20.0;
    s.motorMaxAcceleration[1] = s.motorMaxDeceleration[1] = 40.0;
    const double from[9] = {}, to[9] = { 30.0, 40.0 };
    const auto run = Plan (s, { MakeLine (from, to, 6000.0) });
    EXPECT_NEAR (run.bound, RestToRest (50.0, 20.0 / 0.8, 40.0 / 0.8, 40.0 / 0.8), 1e-3 * run.bound);
}

TEST (PlanTimeBound, AnArcIsRunNoFasterThanItsCurvatureAllows)
{
    // Half a circle of radius 10 with only the axes' limits: the speed on it
    // stays at sqrt(a·R), where one axis takes the whole centripetal part,
    // and the ends add about one ramp's time. Without the curvature the path
    // would be run as a straight move of the same length, in 1.12 s.
    SettingsStruct s = MakeSettings();
    s.motionMaxSpeed = 0.0;
    s.motionMaxAcceleration = s.motionMaxDeceleration = 0.0;
    const double from[9] = { 10.0 }, to[9] = { -10.0 }, centre[9] = {};
    const auto run = Plan (s, { MakeArc (from, to, centre, 0, true, 6000.0) }, from);
    const double curveSpeed = std::sqrt (100.0 * 10.0), ramp = curveSpeed / 100.0;
    const double atCurveSpeed = PlannerMath::pi * 10.0 / curveSpeed;
    EXPECT_GT (run.bound, atCurveSpeed + 0.8 * ramp);
    EXPECT_LT (run.bound, atCurveSpeed + 1.5 * ramp);
    EXPECT_GE (run.planned, run.bound * (1.0 - 1e-3));
}

TEST (PlanTimeBound, NoPlannedRunIsFasterThanItsBound)
{
    // Blended CAM moves, a reversal and arcs: the bound may be reached, never beaten.
    SettingsStruct s = MakeSettings();
    for (double& t : s.motionBlendTolerance)
        t = 0.02;
    const auto moves = MakeCamProgram (11, 400, 0.05, 2.0);
    std::vector<Data> body (moves.begin() + 1, moves.end() - 1);   // without its begin and end
    const auto run = Plan (s, body, moves.front().begin.startPos.values);
    ASSERT_GT (run.bound, 0.0);
    EXPECT_GE (run.planned, run.bound * (1.0 - 1e-3));
    EXPECT_LT (run.planned, run.bound * 3.0) << "a bound far below the plan measures the wrong path";

    const double a[9] = {}, b[9] = { 20.0 }, back[9] = { 5.0 };
    const auto reversal = Plan (s, { MakeLine (a, b, 1200.0), MakeLine (b, back, 1200.0) });
    EXPECT_NEAR (reversal.bound, RestToRest (20.0, 20.0, 25.0, 25.0) + RestToRest (15.0, 20.0, 25.0, 25.0),
                 2e-3 * reversal.bound)
        << "a reversal comes to rest at its corner";
}

namespace
{
/** Chords of shortest to longest units along an ellipse with half axes rx and
    ry about the origin (a circle when they are equal), once round. */
std::vector<std::array<double, 2>> EllipseChords (double rx, double ry, double shortest, double longest, unsigned seed)
{
    std::mt19937 rng (seed);
    std::uniform_real_distribution<double> chord (shortest, longest);
    std::vector<std::array<double, 2>> p { { rx, 0.0 } };
    double want = chord (rng);
    for (double t = 0.0; t < 2.0 * PlannerMath::pi; t += 1e-4)
    {
        const double x = rx * std::cos (t), y = ry * std::sin (t);
        if (std::hypot (x - p.back()[0], y - p.back()[1]) >= want)
        {
            p.push_back ({ x, y });
            want = chord (rng);
        }
    }
    return p;
}

/** Chords of shortest to longest units along a closed wavy outline (radius 25
    to 45 about the origin): its curvature changes all along and changes sign
    at its waists, where neighbouring chords run almost straight on. */
std::vector<std::array<double, 2>> WavyChords (double shortest, double longest, unsigned seed)
{
    std::mt19937 rng (seed);
    std::uniform_real_distribution<double> chord (shortest, longest);
    auto at = [] (double t) {
        const double r = 35.0 + 10.0 * std::sin (3.0 * t) * std::cos (2.0 * t + 0.5);
        return std::array<double, 2> { r * std::cos (t), r * std::sin (t) };
    };
    std::vector<std::array<double, 2>> p { at (0.0) };
    double want = chord (rng);
    for (double t = 0.0; t < 2.0 * PlannerMath::pi; t += 1e-5)
    {
        const auto q = at (t);
        if (std::hypot (q[0] - p.back()[0], q[1] - p.back()[1]) >= want)
        {
            p.push_back (q);
            want = chord (rng);
        }
    }
    return p;
}

/** Moves of 2 to 6 units whose joints turn left and right by the given angles (degrees). */
std::vector<std::array<double, 2>> Corners (std::initializer_list<double> turns)
{
    std::vector<std::array<double, 2>> p { { 0.0, 0.0 } };
    double heading = 0.0;
    int i = 0;
    for (int round = 0; round < 3; ++round)
        for (double t : turns)
        {
            const double length = 2.0 + (i * 3) % 5;
            p.push_back ({ p.back()[0] + length * std::cos (heading), p.back()[1] + length * std::sin (heading) });
            heading += (i % 2 == 0 ? 1.0 : -1.0) * t * PlannerMath::pi / 180.0;
            ++i;
        }
    return p;
}
} // namespace

TEST (PlanTimeBound, ShortChordsAndCornersRunCloseToTheirBoundWithinEveryLimit)
{
    // Many blended joints in a row: the speed on their arcs comes close to
    // what the arcs' curvature allows, and no axis goes beyond its speed or
    // acceleration limit on the way. The path limits bind (the axes allow
    // more), the speed limit on the straight stretches and the acceleration
    // limit on the arcs; or the axes' limits are the path's, as in a fresh
    // profile, and the feed lies below what the curvature allows or above it.
    struct Case
    {
        const char* what;
        std::vector<std::array<double, 2>> points;
        double feedPerMinute;
        bool axesAsPath;
    };
    const Case cases[] = {
        { "chords along a circle of radius 5", EllipseChords (5.0, 5.0, 0.1, 0.5, 1), 3000.0, false },
        { "chords along an ellipse", EllipseChords (30.0, 12.0, 0.1, 0.5, 2), 3000.0, false },
        { "sharp and shallow corners", Corners ({ 90.0, 4.0, 135.0, 1.5, 60.0, 12.0, 25.0, 0.5, 120.0, 2.5 }), 3000.0, false },
        { "chords along a circle of radius 5, the axes' limits the path's", EllipseChords (5.0, 5.0, 0.1, 0.5, 3), 1500.0, true },
        { "chords along a wavy outline, the axes' limits the path's", WavyChords (0.1, 0.5, 4), 2400.0, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        SettingsStruct s = MakeSettings();
        if (c.axesAsPath)
            for (int k = 0; k < 9; ++k)
            {
                s.motorMaxSpeed[k] = s.motionMaxSpeed;
                s.motorMaxAcceleration[k] = s.motorMaxDeceleration[k] = s.motionMaxAcceleration;
            }
        const double start[9] = { c.points[0][0], c.points[0][1] };
        Program p (start);
        for (size_t i = 1; i < c.points.size(); ++i)
            p.LineTo (c.points[i][0], c.points[i][1], 0.0, c.feedPerMinute);
        const auto& program = p.Finish();

        struct Watch : PlanSimulatorCls::Listener
        {
            PlanTimeBoundCls bound { 1024 };
            SampleAudit audit;
            double fastest[9] = {};
            double fastestPath = 0.0, hardestPath = 0.0, last[3] = {};
            Watch (const SettingsStruct& settings, const double* from) : audit (settings, from) {}
            void PlanRecordPushed (PlanSimulatorCls& sim, const Data& r) override { bound.PlanRecordPushed (sim, r); }
            void PlanSampleDone (PlanSimulatorCls& sim, const PlanSample& smp) override
            {
                bound.PlanSampleDone (sim, smp);
                audit.Add (smp);
                for (int k = 0; k < 9; ++k)
                    fastest[k] = std::max (fastest[k], std::fabs (smp.velocity[k]));
                fastestPath = std::max (fastestPath, PlannerMath::Norm3 (smp.velocity));
                const double change[3] = { smp.velocity[0] - last[0], smp.velocity[1] - last[1], smp.velocity[2] - last[2] };
                hardestPath = std::max (hardestPath, PlannerMath::Norm3 (change) / sim.GetSettings().cycleTime);
                std::copy (smp.velocity, smp.velocity + 3, last);
            }
        } watch (s, start);
        PlanSimulatorCls sim (s, 1024);
        ASSERT_EQ (sim.Run (program, &watch).state, MotionInterp::stateEnd);

        EXPECT_EQ (watch.audit.Result (program[program.size() - 2].move.end.values), "");
        EXPECT_LE (watch.audit.maxAccelRatio, 1.0 + 1e-6);
        for (int k = 0; k < 2; ++k)
            EXPECT_LE (watch.fastest[k], s.motorMaxSpeed[k] * (1.0 + 1e-9)) << "axis " << k;
        EXPECT_LE (watch.fastestPath, s.motionMaxSpeed * (1.0 + 1e-9));
        EXPECT_LE (watch.hardestPath, s.motionMaxAcceleration * (1.0 + 1e-6));
        const double planned = watch.bound.PlannedSeconds(), bound = watch.bound.Seconds();
        EXPECT_GE (planned, bound * (1.0 - 1e-3));
        EXPECT_LE (planned, bound * 1.02) << planned << " s planned, bound " << bound << " s";
    }
}

TEST (PlanTimeBound, ALongArcFromRestToRestSpeedsUpWhereItsSpeedLeavesMore)
{
    // Arcs of one region each, started and ended at rest: near its speed
    // limit the curve leaves little to speed up and slow down with, far below
    // it almost all, so the arc is run sooner a little below its limit with
    // the higher rates that leaves than at its limit with the lowest. (On a
    // programmed arc the speed limit keeps half of each limit to brake with,
    // which the bound does not; that share of the time stays.)
    struct Case
    {
        const char* what;
        double radius, sweep, feedPerMinute;
    };
    const Case cases[] = {
        { "half circle of radius 12 at a feed above its limit", 12.0, PlannerMath::pi, 3000.0 },
        { "three quarters of radius 30", 30.0, 1.5 * PlannerMath::pi, 3000.0 },
        { "a quarter of radius 4", 4.0, 0.5 * PlannerMath::pi, 1500.0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        SettingsStruct s = MakeSettings();
        const double from[9] = { c.radius }, centre[9] = {};
        const double to[9] = { c.radius * std::cos (c.sweep), c.radius * std::sin (c.sweep) };
        const auto run = Plan (s, { MakeArc (from, to, centre, 0, true, c.feedPerMinute) }, from);
        ASSERT_GT (run.bound, 0.0);
        EXPECT_GE (run.planned, run.bound * (1.0 - 1e-3));
        EXPECT_LE (run.planned, run.bound * 1.19) << run.planned << " s planned, bound " << run.bound << " s";
    }
}
