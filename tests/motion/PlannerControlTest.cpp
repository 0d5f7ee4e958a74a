// Pause, resume, stop, override and abort on the sample stream.
#include "PlannerTestSupport.h"

#include "motion/PlanSummaryCls.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using namespace PlannerTest;

namespace
{
/** Requests a pause at a given sample, measures the path travelled until rest and
    resumes after a while. */
struct PauseScript : PlanSummaryCls
{
    int64_t pauseAt;
    double dt;
    bool requested = false, resumed = false;
    double speedAtRequest = 0.0, travelledAfter = 0.0, largestStep = 0.0;
    double previous[9] = {};
    double lastSpeed = 0.0;
    int pausedSteps = 0;
    bool havePrevious = false;

    PauseScript (int capacity, int64_t at, double cycle) : PlanSummaryCls (capacity), pauseAt (at), dt (cycle) {}

    void PlanSampleDone (PlanSimulatorCls& sim, const PlanSample& s) override
    {
        const double d = havePrevious ? Dist3 (s.position, previous) : 0.0;
        largestStep = std::max (largestStep, d);
        if (requested && ! resumed)
            travelledAfter += d;
        lastSpeed = d / dt;
        std::memcpy (previous, s.position, sizeof (previous));
        havePrevious = true;
        if (s.index == pauseAt)
        {
            speedAtRequest = lastSpeed;
            requested = sim.RequestPause();
        }
        PlanSummaryCls::PlanSampleDone (sim, s);
    }

    void PlanStep (PlanSimulatorCls& sim) override
    {
        if (sim.GetPlanner().GetState() == MotionInterp::statePaused && ! resumed && ++pausedSteps > 50)
            resumed = sim.RequestResume();
    }
};
}

TEST (PlannerControl, PauseStopsWithinBrakingDistanceAndResumesWithoutJump)
{
    std::mt19937 rng (7);
    const double accel = 25.0, decel = 15.0;
    for (int trial = 0; trial < 12; ++trial)
    {
        SettingsStruct s = MakeSettings();
        s.motionMaxAcceleration = accel;
        s.motionMaxDeceleration = decel;
        // A straight line for half the trials, a program with corners and arcs for the rest.
        std::vector<Data> program;
        if (trial < 6)
        {
            Program p;
            p.LineTo (300, 0, 0, 2400);
            program = p.Finish();
        }
        else
            program = MakeCamProgram (100 + trial, 200, 0.5, 10.0);

        // Find the run's length in samples first, then pause at a random instant of it.
        int64_t total = 0;
        {
            PlanSimulatorCls sim (s);
            total = sim.Run (program, nullptr).samples;
        }
        const int64_t at = std::uniform_int_distribution<int64_t> (1, total - 2) (rng);
        SCOPED_TRACE (testing::Message() << "trial " << trial << " pause at sample " << at << " of " << total);

        PlanSimulatorCls sim (s);
        PauseScript script (sim.GetRing().GetCapacity(), at, s.cycleTime);
        const auto result = sim.Run (program, &script);
        ASSERT_EQ (result.state, MotionInterp::stateEnd);
        EXPECT_TRUE (script.requested);
        EXPECT_TRUE (script.resumed);
        EXPECT_EQ (result.endSpeedCorrections, 0);

        // The braking distance v²/2d, plus the sample in which the request arrived.
        // On a curve the centripetal acceleration takes its share of d, and
        // braking gets the rest, sqrt(1 - share²)·d at the least.
        const double v = script.speedAtRequest;
        const double share = PlannerMath::blendArcNormalShare;
        const double braking = trial < 6 ? decel : decel * std::sqrt (1.0 - share * share);
        EXPECT_LE (script.travelledAfter, v * v / (2.0 * braking) + 2.0 * v * s.cycleTime + 1e-9);
        // No jump anywhere, resume included: no sample moves further than the speed limit allows.
        EXPECT_LE (script.largestStep, s.motionMaxSpeed * s.cycleTime * (1.0 + 1e-9));
        EXPECT_LE (script.maxDeviation, 1.5 + 1e-9);
        EXPECT_LE (script.maxAccelRatio, accel / 100.0 * (1.0 + 1e-3));

        const double* last = script.havePrevious ? sim.GetPlanner().position : nullptr;
        ASSERT_NE (last, nullptr);
        const auto& end = program[program.size() - 2].move.end;
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR (last[k], end[k], 1e-9);
    }
}

TEST (PlannerControl, APauseOnARowOfTurnedJointsKeepsThePathAcceleration)
{
    // A row of short moves bent a little at every joint, turned within one
    // sample: a pause brakes through the joints, and the turn takes its share
    // of the path limit there as it does in the plan being left. The whole
    // acceleration vector of the X/Y/Z group stays within the path limit, and
    // every axis within its own (braking with all of the path limit at a
    // joint asked for 1.32 times it).
    SettingsStruct s = MakeSettings();
    for (int k = 0; k < 9; ++k)
        s.motorMaxAcceleration[k] = s.motorMaxDeceleration[k] = 100.0;
    s.motionMaxAcceleration = s.motionMaxDeceleration = 25.0;
    Program p;
    double heading = 0.08;
    for (int i = 0; i < 400; ++i)
    {
        p.LineTo (p.pos[0] + 0.2 * std::cos (heading), 0.0, p.pos[2] + 0.2 * std::sin (heading), 1500.0);
        heading += 0.00099;
    }
    const std::vector<Data> program = p.Finish();

    struct Watch : PauseScript
    {
        using PauseScript::PauseScript;
        double velocity[3] = {}, maxPathAccel = 0.0, maxPathAccelPausing = 0.0;
        void PlanSampleDone (PlanSimulatorCls& sim, const PlanSample& smp) override
        {
            double change[3];
            for (int i = 0; i < 3; ++i)
                change[i] = (smp.velocity[i] - velocity[i]) / dt;
            const double a = PlannerMath::Norm3 (change);
            maxPathAccel = std::max (maxPathAccel, a);
            if (requested && ! resumed)
                maxPathAccelPausing = std::max (maxPathAccelPausing, a);
            std::memcpy (velocity, smp.velocity, sizeof (velocity));
            PauseScript::PlanSampleDone (sim, smp);
        }
    };
    int64_t total = 0;
    {
        PlanSimulatorCls sim (s);
        total = sim.Run (program, nullptr).samples;
    }
    for (const double at : { 0.2, 0.45, 0.7 })
    {
        SCOPED_TRACE (testing::Message() << "pause at " << at << " of the run");
        PlanSimulatorCls sim (s);
        Watch watch (sim.GetRing().GetCapacity(), static_cast<int64_t> (at * double (total)), s.cycleTime);
        const auto result = sim.Run (program, &watch);
        ASSERT_EQ (result.state, MotionInterp::stateEnd);
        EXPECT_TRUE (watch.requested);
        EXPECT_TRUE (watch.resumed);
        EXPECT_GT (watch.maxPathAccelPausing, 0.5 * s.motionMaxDeceleration) << "the pause brakes";
        // The sample in which the request arrives mixes the run's last speed
        // change with the first of the braking.
        EXPECT_LE (watch.maxPathAccel, s.motionMaxAcceleration * (1.0 + 1e-3));
        EXPECT_LE (watch.maxAccelRatio, 25.0 / 100.0 * (1.0 + 1e-6));
    }
}

namespace
{
/** Changes the feed override at given samples and records the path speed. */
struct OverrideScript : PlanSimulatorCls::Listener
{
    std::vector<std::pair<int64_t, double>> changes;
    std::vector<double> speeds;
    double previous[9] = {};
    bool havePrevious = false;

    void PlanSampleDone (PlanSimulatorCls& sim, const PlanSample& s) override
    {
        speeds.push_back (havePrevious ? Dist3 (s.position, previous) / sim.GetSettings().cycleTime : 0.0);
        std::memcpy (previous, s.position, sizeof (previous));
        havePrevious = true;
        for (const auto& c : changes)
            if (c.first == s.index)
                sim.GetSettings().speedFeedOverride = c.second;
    }
};

/** Index of the first sample at or after from whose speed is within tol of target. */
int64_t FirstAt (const std::vector<double>& speeds, int64_t from, double target, double tol)
{
    for (int64_t i = from; i < static_cast<int64_t> (speeds.size()); ++i)
        if (std::fabs (speeds[static_cast<size_t> (i)] - target) <= tol)
            return i;
    return -1;
}
}

TEST (PlannerControl, FeedOverrideReachesTheNewSpeedInDvOverA)
{
    SettingsStruct s = MakeSettings();
    s.motionMaxSpeed = 100.0;
    for (double& m : s.motorMaxSpeed)
        m = 100.0;
    const double accel = 25.0, decel = 20.0;
    s.motionMaxAcceleration = accel;
    s.motionMaxDeceleration = decel;
    Program p;
    p.LineTo (1000, 0, 0, 1200);   // 20 units/s at 100 %

    PlanSimulatorCls sim (s);
    OverrideScript script;
    const int64_t t1 = 3000, t2 = 6000;   // at 3 s and 6 s, cruising
    script.changes = { { t1, 0.3 }, { t2, 1.5 } };
    const auto result = sim.Run (p.Finish(), &script);
    ASSERT_EQ (result.state, MotionInterp::stateEnd);
    EXPECT_EQ (result.endSpeedCorrections, 0);

    const double dt = s.cycleTime;
    ASSERT_NEAR (script.speeds[static_cast<size_t> (t1)], 20.0, 1e-6);
    const int64_t reachedLow = FirstAt (script.speeds, t1, 6.0, 1e-6);
    ASSERT_GE (reachedLow, 0);
    EXPECT_NEAR (double (reachedLow - t1) * dt, (20.0 - 6.0) / decel, 2.0 * dt);
    const int64_t reachedHigh = FirstAt (script.speeds, t2, 30.0, 1e-6);
    ASSERT_GE (reachedHigh, 0);
    EXPECT_NEAR (double (reachedHigh - t2) * dt, (30.0 - 6.0) / accel, 2.0 * dt);
    // The speed never overshoots the new target on the way.
    for (int64_t i = t1; i < t2; ++i)
        EXPECT_LE (script.speeds[static_cast<size_t> (i)], 20.0 + 1e-6);
    for (int64_t i = t2; i < t2 + 2000; ++i)
        EXPECT_LE (script.speeds[static_cast<size_t> (i)], 30.0 + 1e-6);
}

TEST (PlannerControl, StopDeceleratesToRestAndEndsInStopped)
{
    SettingsStruct s = MakeSettings();
    Program p;
    p.LineTo (300, 0, 0, 2400);
    PlanSimulatorCls sim (s);
    struct StopAt : PlanSimulatorCls::Listener
    {
        double last[9] = {};
        double lastStep = 0.0;
        void PlanSampleDone (PlanSimulatorCls& sim, const PlanSample& smp) override
        {
            lastStep = Dist3 (smp.position, last);
            std::memcpy (last, smp.position, sizeof (last));
            if (smp.index == 4000)
                sim.RequestStop();
        }
    } stopAt;
    const auto result = sim.Run (p.Finish(), &stopAt);
    EXPECT_EQ (result.state, MotionInterp::stateStopped);
    EXPECT_EQ (sim.GetControlRequest(), InterpolatorHost::requestStopping);
    // At 40 units/s a stop needs 1.6 s (40 / 25): about 1600 samples after the request.
    EXPECT_NEAR (double (result.samples), 4000.0 + 1600.0, 3.0);
    EXPECT_LE (stopAt.lastStep, s.motionMaxDeceleration * s.cycleTime * s.cycleTime * 2.0);
    EXPECT_LT (stopAt.last[0], 300.0);
}

TEST (PlannerControl, ImmediateStopEndsAtOnce)
{
    SettingsStruct s = MakeSettings();
    Program p;
    p.LineTo (300, 0, 0, 2400);
    PlanSimulatorCls sim (s);
    struct StopNow : PlanSimulatorCls::Listener
    {
        void PlanSampleDone (PlanSimulatorCls& sim, const PlanSample& smp) override
        {
            if (smp.index == 100)
                sim.RequestImmediateStop();
        }
    } stopNow;
    const auto result = sim.Run (p.Finish(), &stopNow);
    EXPECT_EQ (result.state, MotionInterp::stateImmediateStopped);
    EXPECT_EQ (result.samples, 101);
    EXPECT_EQ (sim.GetControlRequest(), InterpolatorHost::requestStopped);
}

TEST (PlannerControl, ControllerAbortCodes)
{
    SettingsStruct s = MakeSettings();
    struct AbortAt : PlanSimulatorCls::Listener
    {
        int code;
        int64_t samplesAfter = 0;
        bool posted = false;
        void PlanSampleDone (PlanSimulatorCls& sim, const PlanSample& smp) override
        {
            if (posted)
                ++samplesAfter;
            if (smp.index == 3000)
            {
                sim.SetCtrlAbortCode (code);
                posted = true;
            }
        }
    };

    {
        // A probe trip ends the run without a further sample.
        Program p;
        p.LineTo (300, 0, 0, 2400);
        PlanSimulatorCls sim (s);
        AbortAt a;
        a.code = 201;
        const auto result = sim.Run (p.Finish(), &a);
        EXPECT_EQ (result.state, MotionInterp::stateAborted);
        EXPECT_EQ (a.samplesAfter, 0);
    }
    {
        // A negative code decelerates to rest first.
        Program p;
        p.LineTo (300, 0, 0, 2400);
        PlanSimulatorCls sim (s);
        AbortAt a;
        a.code = -1;
        const auto result = sim.Run (p.Finish(), &a);
        EXPECT_EQ (result.state, MotionInterp::stateAborted);
        EXPECT_NEAR (double (a.samplesAfter), 1600.0, 3.0);
    }
}

TEST (PlannerControl, ProgramPauseRecordStopsAndResumes)
{
    SettingsStruct s = MakeSettings();
    Program p;
    Data pause;
    pause.type = MotionCmd::typePause;
    p.LineTo (10, 0, 0, 1200).Add (pause).LineTo (20, 0, 0, 1200);

    PlanSimulatorCls sim (s);
    Recorder rec;
    const auto result = sim.Run (p.Finish(), &rec);
    ASSERT_EQ (result.state, MotionInterp::stateEnd);
    bool sawPause = false;
    for (const auto& r : rec.passed)
        if (r.type == MotionCmd::typePause)
        {
            sawPause = true;
            EXPECT_NEAR (r.position[0], 10.0, 1e-12);
        }
    EXPECT_TRUE (sawPause);
    EXPECT_NEAR (rec.LastPosition()[0], 20.0, 1e-12);

    // Optional pauses stop only while the setting says so; otherwise the pause
    // record is passed on the way.
    s.pauseOptionalEnabled = 0;
    pause.pause.optional = 1;
    Program q;
    q.LineTo (10, 0, 0, 1200).Add (pause).LineTo (20, 0, 0, 1200);
    PlanSimulatorCls sim2 (s);
    sim2.autoResumeProgramPause = false;
    Recorder rec2;
    EXPECT_EQ (sim2.Run (q.Finish(), &rec2).state, MotionInterp::stateEnd);
}
