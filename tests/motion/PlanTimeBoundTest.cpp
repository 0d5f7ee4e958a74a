// The time-optimal bound of a planned path: the known shortest times of a
// straight move (trapezoid and triangle, equal and unequal acceleration and
// deceleration, a speed cap by feed, by the axis and by the path), a move
// that stands still in between, and that no planned run is ever faster than
// its bound.
#include "PlannerTestSupport.h"

#include "motion/PlanTimeBoundCls.h"

#include <gtest/gtest.h>

#include <cmath>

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
