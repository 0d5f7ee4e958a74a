// Whole programs through the planner, checked on the sample stream: per-axis
// limits (tangential and centripetal together on arcs), the sample audit, deviation within the blend
// tolerance, rest at stop points, soft limits, and plans that never need the
// end-speed correction.
#include "PlannerTestSupport.h"

#include "motion/PlanSummaryCls.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace PlannerTest;

namespace
{
/** Checks rest at every dwell: the last sample before it is at most one sample's
    worth of acceleration away from standing still. */
/** Where the last move of a program ends. */
const double* LastEndPoint (const std::vector<Data>& program)
{
    for (auto r = program.rbegin(); r != program.rend(); ++r)
        if (r->IsMove())
            return r->move.end.values;
    return nullptr;
}

struct StopWatcher : PlanSummaryCls
{
    StopWatcher (int capacity, const SettingsStruct& s, const double* start)
        : PlanSummaryCls (capacity), audit (s, start) {}
    SampleAudit audit;
    double lastSpeed = 0.0;
    double worstStopSpeed = 0.0;
    double previousPosition[9] = {};
    bool started = false;
    int stops = 0;

    void PlanSampleDone (PlanSimulatorCls& sim, const PlanSample& s) override
    {
        if (started)
            lastSpeed = Dist3 (s.position, previousPosition) / sim.GetSettings().cycleTime;
        std::memcpy (previousPosition, s.position, sizeof (previousPosition));
        started = true;
        audit.Add (s);
        PlanSummaryCls::PlanSampleDone (sim, s);
    }

    void PlanRecordPassed (PlanSimulatorCls& sim, int slot, const Data& r, const double* p, int kind) override
    {
        if (r.type == MotionCmd::typeDelay || r.type == MotionCmd::typeEnd)
        {
            ++stops;
            worstStopSpeed = std::max (worstStopSpeed, lastSpeed);
        }
        PlanSummaryCls::PlanRecordPassed (sim, slot, r, p, kind);
    }
};
}

TEST (PlannerStream, CamProgramsStayWithinLimitsAndTolerance)
{
    struct Variant
    {
        const char* name;
        double pathAccel, pathDecel, axisAccel, axisDecel;
        double tolerance;
    };
    const Variant variants[] = {
        { "path limits bind", 25.0, 25.0, 100.0, 100.0, 0.05 },
        { "axis limits bind", 200.0, 200.0, 20.0, 40.0, 0.5 },
        { "accel differs from decel", 50.0, 15.0, 100.0, 100.0, 1.5 },
    };

    for (const auto& v : variants)
        for (unsigned seed : { 11u, 12u })
        {
            SCOPED_TRACE (testing::Message() << v.name << " seed " << seed);
            SettingsStruct s = MakeSettings();
            s.motionMaxAcceleration = v.pathAccel;
            s.motionMaxDeceleration = v.pathDecel;
            for (int k = 0; k < 9; ++k)
            {
                s.motorMaxAcceleration[k] = v.axisAccel;
                s.motorMaxDeceleration[k] = v.axisDecel;
            }
            for (double& t : s.motionBlendTolerance)
                t = v.tolerance;

            PlanSimulatorCls sim (s);
            const std::vector<Data> program = MakeCamProgram (seed, 700);
            StopWatcher watch (sim.GetRing().GetCapacity(), s, program.front().begin.startPos.values);
            const auto result = sim.Run (program, &watch);

            ASSERT_EQ (result.state, MotionInterp::stateEnd);
            EXPECT_EQ (result.endSpeedCorrections, 0);
            EXPECT_GT (watch.samples, 1000);
            // Path speed at most 40 of the axes' 60.
            EXPECT_LE (watch.maxSpeedRatio, 40.0 / 60.0 * (1.0 + 1e-9));
            // Tangential and centripetal acceleration together within the limit, on
            // curves as on straight moves.
            const double axisShare = std::min (v.pathAccel, v.pathDecel) >= std::max (v.axisAccel, v.axisDecel)
                                   ? 1.0 : std::max (v.pathAccel, v.pathDecel) / std::min (v.axisAccel, v.axisDecel);
            EXPECT_LE (watch.audit.maxAccelRatio, std::min (1.0, axisShare) * (1.0 + 1e-6) + 1e-9);
            // The differences of positions mix the slowing down and the speeding up
            // of a sample in which the machine comes to rest at a stop point and
            // moves on; within that, the same limits.
            EXPECT_LE (watch.maxAccelRatio, std::sqrt (2.0) * std::min (1.0, axisShare) * (1.0 + 1e-3) + 1e-6)
                << "axis " << watch.maxAccelAxis;
            EXPECT_LE (watch.maxDeviation, v.tolerance + 1e-9);
            EXPECT_GE (watch.stops, 4);
            EXPECT_LE (watch.worstStopSpeed, 2.0 * std::max (v.pathDecel, v.axisDecel) * s.cycleTime);
            EXPECT_EQ (watch.audit.Result (sim.GetPlanner().position), "");
            EXPECT_EQ (watch.audit.Result (LastEndPoint (program)), "");
        }
}

TEST (PlannerStream, SlowRecordReadLastStillLeavesRoomToStop)
{
    // A fast record after the first horizon, then slow short ones and a dwell: the
    // second horizon must not end on the slow record while the fast one still
    // needs its stopping length.
    SettingsStruct s = MakeSettings();
    Program p;
    p.LineTo (40, 0, 0, 2400).LineTo (60, 0, 0, 2400).LineTo (60.01, 0, 0, 300).LineTo (60.02, 0, 0, 300)
     .Add (MakeDelay (0.5)).LineTo (100, 0, 0, 2400);
    PlanSimulatorCls sim (s);
    StopWatcher watch (sim.GetRing().GetCapacity(), s, p.records.front().begin.startPos.values);
    const double end[9] = { 100.0 };
    const auto result = sim.Run (p.Finish(), &watch);
    ASSERT_EQ (result.state, MotionInterp::stateEnd);
    EXPECT_EQ (result.endSpeedCorrections, 0);
    EXPECT_EQ (watch.stops, 2);
    EXPECT_EQ (watch.audit.Result (end), "");
    EXPECT_LE (watch.worstStopSpeed, 2.0 * s.motionMaxDeceleration * s.cycleTime);
}

TEST (PlannerStream, PlanningWhatIsReadWhenTheSupplyLagsKeepsTheLimits)
{
    // The engine plans what the look-ahead has read when the program cannot be
    // read as fast as the machine runs it. Done at every chance, or now and
    // then, the path stays the program's, within every limit, and ends where
    // the program ends; only the speed gives way.
    struct Starving : StopWatcher
    {
        using StopWatcher::StopWatcher;
        int every = 1, chances = 0, plans = 0;
        void PlanStep (PlanSimulatorCls& sim) override
        {
            Interpolator_v1& p = sim.GetPlanner();
            if (p.GetState() != MotionInterp::statePlanning)
                return;
            if (++chances % every == 0 && p.PlanWhatIsRead())
                ++plans;
        }
    };

    SettingsStruct s = MakeSettings();
    for (double& t : s.motionBlendTolerance)
        t = 0.05;
    const std::vector<Data> program = MakeCamProgram (11, 700);
    int64_t fedSamples = 0;
    {
        PlanSimulatorCls sim (s);
        StopWatcher watch (sim.GetRing().GetCapacity(), s, program.front().begin.startPos.values);
        ASSERT_EQ (sim.Run (program, &watch).state, MotionInterp::stateEnd);
        fedSamples = watch.samples;
    }
    for (const int every : { 1, 7 })
    {
        SCOPED_TRACE (testing::Message() << "planned at every " << every << ". chance");
        PlanSimulatorCls sim (s);
        Starving watch (sim.GetRing().GetCapacity(), s, program.front().begin.startPos.values);
        watch.every = every;
        const auto result = sim.Run (program, &watch);
        ASSERT_EQ (result.state, MotionInterp::stateEnd);
        EXPECT_GT (watch.plans, 10);
        EXPECT_EQ (result.endSpeedCorrections, 0);
        EXPECT_GE (watch.samples, fedSamples) << "a shorter look-ahead is never faster";
        EXPECT_LE (watch.audit.maxAccelRatio, 1.0 + 1e-6);
        EXPECT_LE (watch.maxDeviation, 0.05 + 1e-9);
        EXPECT_LE (watch.worstStopSpeed, 2.0 * s.motionMaxDeceleration * s.cycleTime);
        EXPECT_EQ (watch.audit.Result (sim.GetPlanner().position), "");
        EXPECT_EQ (watch.audit.Result (LastEndPoint (program)), "");
    }

    // Nothing to plan: not while the look-ahead is not reading for a horizon.
    PlanSimulatorCls idle (s);
    EXPECT_FALSE (idle.GetPlanner().PlanWhatIsRead());
}
