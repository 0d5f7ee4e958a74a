// The machine kinematics in the planner: moves the machine cannot reach end
// the run before them, a jog brakes before it leaves the reach, and the path
// check follows lines and arcs between their end points.
#include "../PlannerTestSupport.h"

#include "motion/kinematics/KinematicsHolder.h"
#include "motion/kinematics/KinematicsPathCheck.h"
#include "motion/kinematics/KinematicsRunCheck.h"
#include "motion/kinematics/Kinematics_Bipod.h"
#include "motion/kinematics/Kinematics_Trivial.h"
#include "support/RecordingAppServices.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace PlannerTest;

namespace
{
/** Reaches everything except a ball of radius 1 about (cx, cy, 0). */
class HoleKinematics : public KinematicsKind<HoleKinematics, 9901>
{
public:
    HoleKinematics (double x, double y) : cx (x), cy (y) {}
    void SetParameters (const Parameters&) override {}
    void GetParameters (Parameters&) const override {}
    bool MotorToWork (const double m[9], double w[9]) const override { CopyAxes (m, w, 0); return true; }
    bool WorkToMotor (const double w[9], double m[9]) const override
    {
        if (std::hypot (w[0] - cx, w[1] - cy, w[2]) < 1.0)
            return false;
        CopyAxes (w, m, 0);
        return true;
    }

private:
    double cx, cy;
};

std::unique_ptr<KinematicsBase> Bipod (double distance)
{
    auto b = std::make_unique<Kinematics_Bipod>();
    b->SetParameters ({ distance });
    return b;
}

struct MinY : Recorder
{
    double minY = 1e300;
    void PlanSampleDone (PlanSimulatorCls& sim, const PlanSample& s) override
    {
        minY = std::min (minY, s.position[1]);
        Recorder::PlanSampleDone (sim, s);
    }
};
}

TEST (KinematicsPlanner, AnUnreachableMoveEndsTheRunBeforeIt)
{
    CorvantixTest::RecordingAppServices log;
    KinematicsHolder holder;
    holder.Set (Bipod (200.0));
    KinematicsRunCheck check (holder);

    const double start[9] = { 50.0, 50.0 };
    Program p (start);
    p.LineTo (100.0, 80.0, 0.0, 1200.0);
    p.records.back().line = 1;
    p.LineTo (150.0, -10.0, 0.0, 1200.0);      // past the motors' line: no wire holds it
    p.records.back().line = 2;
    p.LineTo (60.0, 60.0, 0.0, 1200.0);
    const auto records = p.Finish();

    PlanSimulatorCls sim (MakeSettings());
    sim.GetPlanner().SetReachCheck (&check);
    MinY rec;
    const auto result = sim.Run (records, &rec);

    EXPECT_EQ (result.state, MotionInterp::stateLimit);
    // The first move ran to its end, at rest; the refused one never started.
    ASSERT_FALSE (rec.samples.empty());
    EXPECT_NEAR (rec.samples.back().position[0], 100.0, 1e-9);
    EXPECT_NEAR (rec.samples.back().position[1], 80.0, 1e-9);
    for (auto& passed : rec.passed)
        EXPECT_NE (passed.slot, 2);
    EXPECT_GE (rec.minY, 50.0 - 1e-9);
    EXPECT_EQ (check.GetRefusedCount(), 1);
    ASSERT_EQ (log.Count ("can not be reached"), 1);
    EXPECT_TRUE (log.GetLines()[0].contains ("Y-10.000000")) << log.GetLines()[0];
    EXPECT_TRUE (log.GetLines()[0].contains ("line 3")) << log.GetLines()[0];

    // The same program with the direct mapping runs to its end.
    holder.Set (nullptr);
    PlanSimulatorCls direct (MakeSettings());
    direct.GetPlanner().SetReachCheck (&check);
    EXPECT_EQ (direct.Run (records, nullptr).state, MotionInterp::stateEnd);
}

TEST (KinematicsPlanner, TheRunKeepsTheKinematicsItStartedWith)
{
    KinematicsHolder holder;
    holder.Set (Bipod (200.0));
    KinematicsRunCheck check (holder);
    check.StartRun();
    holder.Set (nullptr);
    EXPECT_EQ (check.GetRunKinematics().GetTypeId(), 200);
    EXPECT_TRUE (check.IsActive());

    const double work[9] = { 100.0, 100.0 };
    const double spu[9] = { 10, 10, 10, 10, 10, 10, 10, 10, 10 };
    int32_t steps[9] = {};
    ASSERT_TRUE (check.WorkToSteps (work, nullptr, spu, steps));
    EXPECT_EQ (steps[0], (int32_t) std::nearbyint (std::sqrt (20000.0) * 10.0));

    check.StartRun();
    EXPECT_FALSE (check.IsActive());
}

TEST (KinematicsPlanner, ThePathIsCheckedBetweenItsEnds)
{
    // A chord that misses the hole, and the arc over the same ends that runs through it.
    const double from[9] = { -10.0, 0.0 }, to[9] = { 10.0, 0.0 }, centre[3] = { 0.0, 0.0, 0.0 };
    const HoleKinematics hole (0.0, -10.0);
    const auto chord = MakeLine (from, to, 600.0);
    EXPECT_TRUE (KinematicsPathCheck::IsReachable (hole, chord));
    const auto arc = MakeArc (from, to, centre, MotionCmd::arcPlaneXY, true, 600.0);   // ccw through (0, −10)
    double at[9];
    EXPECT_FALSE (KinematicsPathCheck::IsReachable (hole, arc, at));
    EXPECT_LT (std::hypot (at[0], at[1] + 10.0), 1.0);
    const auto other = MakeArc (from, to, centre, MotionCmd::arcPlaneXY, false, 600.0);  // cw through (0, +10)
    EXPECT_TRUE (KinematicsPathCheck::IsReachable (hole, other));

    // Both ends reachable, the middle of a long line not.
    const double a[9] = { 0.0, 0.0 }, b[9] = { 100.0, 0.0 };
    EXPECT_FALSE (KinematicsPathCheck::IsReachable (HoleKinematics (50.0, 0.3), MakeLine (a, b, 600.0), at));
    EXPECT_NEAR (at[1], 0.0, 1e-12);

    // The point along an arc lies on the circle and rises with the helix.
    double mid[9];
    const double up[9] = { 10.0, 0.0, 4.0 };
    KinematicsPathCheck::PointAt (MakeArc (from, up, centre, MotionCmd::arcPlaneXY, true, 600.0), 0.5, mid);
    EXPECT_NEAR (mid[0], 0.0, 1e-9);
    EXPECT_NEAR (mid[1], -10.0, 1e-9);
    EXPECT_NEAR (mid[2], 2.0, 1e-9);
}

TEST (KinematicsPlanner, AJogBrakesBeforeItLeavesTheReach)
{
    KinematicsHolder holder;
    holder.Set (Bipod (200.0));
    KinematicsRunCheck check (holder);

    struct Watch : PlanSimulatorCls::Listener
    {
        double minY = 1e300;
        int64_t releaseAt = 6000;
        void PlanSampleDone (PlanSimulatorCls& sim, const PlanSample& s) override
        {
            minY = std::min (minY, s.position[1]);
            if (s.index == releaseAt)
                sim.SetJog (10.0, 0.0, nullptr);
        }
    } watch;

    Data jog;
    jog.type = MotionCmd::typeJog;
    const double start[9] = { 100.0, 20.0 };
    const std::vector<Data> records { MakeBegin (start), jog, MakeEnd() };
    const double down[9] = { 0.0, -1.0 };

    PlanSimulatorCls sim (MakeSettings());
    sim.GetPlanner().SetReachCheck (&check);
    sim.SetJog (10.0, 0.0, down);
    EXPECT_EQ (sim.Run (records, &watch).state, MotionInterp::stateEnd);
    EXPECT_GE (watch.minY, 0.0);
    EXPECT_LT (sim.GetPlanner().position[1], 1.0);     // it came close to the line
    EXPECT_EQ (sim.GetJogLimitHit()[1], 1);
}
