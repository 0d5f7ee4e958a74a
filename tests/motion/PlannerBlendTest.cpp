// Corner blending: the blend of two lines on the records (radius, tangent length,
// mid point, leg limits, join and break angles, per-group tolerance, the speed
// rule), and line-arc and arc-arc blends on the sample stream.
#include "PlannerTestSupport.h"

#include "motion/BacklashCls.h"
#include "motion/BlendCls.h"
#include "motion/PlanSummaryCls.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace PlannerTest;

namespace
{
constexpr double pi = PlannerMath::pi;

struct BlendFixture
{
    SettingsStruct s = MakeSettings();
    BlendCls blend;

    BlendFixture() { blend.Bind (&s, nullptr); }

    /** Two lines meeting at K = (lengthA, 0, 0) with the second turned by angle
        (degrees) in XY; the first's corner angle set as the backlash stage would. */
    void Blend (Data& a, Data& b, double lengthA, double lengthB, double angleDeg, double feed, double tolerance)
    {
        const double t = angleDeg * pi / 180.0;
        const double p0[9] = {}, k[9] = { lengthA }, p2[9] = { lengthA + lengthB * std::cos (t), lengthB * std::sin (t) };
        a = MakeLine (p0, k, feed);
        b = MakeLine (k, p2, feed);
        a.move.cornerAngle[0] = t;
        const double tol[3] = { tolerance, tolerance, tolerance };
        blend.SetTolerance (tol);
        blend.AnalyzePoints (&a, &b);
    }
};
}

TEST (PlannerBlend, RightAngleOfTwoLines)
{
    BlendFixture f;
    Data a, b;
    f.Blend (a, b, 10.0, 10.0, 90.0, 6000.0, 0.1);
    ASSERT_EQ (f.blend.blendGroup[0], 1);
    const double s = std::sin (pi / 4.0);
    const double R = 0.1 * s / (1.0 - s);
    EXPECT_NEAR (a.move.exitRadius[0], R, 1e-12);
    EXPECT_NEAR (R, 0.2414, 1e-4);
    EXPECT_NEAR (f.blend.tangentLength[0], R, 1e-12);
    // The mid point lies exactly the tolerance from the corner; each leg shrinks by T.
    const double K[3] = { 10.0, 0.0, 0.0 };
    EXPECT_NEAR (BlendCls::PointDistance (a.move.exitEnd, K), 0.1, 1e-12);
    EXPECT_NEAR (a.move.groupLength[0], 10.0 - R, 1e-12);
    EXPECT_NEAR (b.move.groupLength[0], 10.0 - R, 1e-12);
    EXPECT_NEAR (a.move.end[0], 10.0 - R, 1e-12);
    EXPECT_NEAR (b.move.entryEnd[1], R, 1e-12);
    EXPECT_EQ (a.move.cornerAngle[0], 0.0);
    // The two halves meet at the mid point and together turn the full 90 degrees.
    EXPECT_NEAR (std::fabs (a.move.exitSweep[0]) + std::fabs (b.move.entrySweep[0]), pi / 2.0, 1e-12);
    EXPECT_NEAR (a.move.exitLength[0], R * pi / 4.0, 1e-12);
}

TEST (PlannerBlend, LegLimitsSpeedRuleAndAngles)
{
    BlendFixture f;
    Data a, b;
    // A first leg of 0.2: T at most 0.75 × 0.2, R with it (tan 45° = 1).
    f.Blend (a, b, 0.2, 10.0, 90.0, 6000.0, 0.1);
    EXPECT_NEAR (f.blend.tangentLength[0], 0.15, 1e-12);
    EXPECT_NEAR (f.blend.blendRadius[0], 0.15, 1e-12);

    // A slow feed: the radius shrinks to where the centripetal acceleration takes
    // its share of a, v² = share·a·R, leaving the rest to change speed on it.
    f.Blend (a, b, 10.0, 10.0, 90.0, 60.0, 0.1);   // 1 unit/s, a = 25
    EXPECT_NEAR (f.blend.blendRadius[0], 1.0 / (PlannerMath::curveNormalShare * 25.0), 1e-12);

    // 170 degrees is above the default break angle of 165; 0 is not above the join angle.
    f.Blend (a, b, 10.0, 10.0, 170.0, 6000.0, 0.1);
    EXPECT_EQ (a.move.exitLength[0], 0.0);
    EXPECT_NEAR (a.move.cornerAngle[0], 170.0 * pi / 180.0, 1e-12);
    f.Blend (a, b, 10.0, 10.0, 0.0, 6000.0, 0.1);
    EXPECT_EQ (a.move.exitLength[0], 0.0);
}

TEST (PlannerBlend, ToleranceZeroInOneGroupBlendsOnlyTheOther)
{
    BlendFixture f;
    const double p0[9] = {}, k[9] = { 10.0, 0, 0, 10.0 }, p2[9] = { 10.0, 10.0, 0, 10.0, 10.0 };
    Data a = MakeLine (p0, k, 6000), b = MakeLine (k, p2, 6000);
    a.move.cornerAngle[0] = a.move.cornerAngle[1] = pi / 2.0;
    const double tol[3] = { 0.05, 0.0, 0.05 };
    f.blend.SetTolerance (tol);
    f.blend.AnalyzePoints (&a, &b);
    EXPECT_GT (a.move.exitLength[0], 0.0);
    EXPECT_EQ (a.move.exitLength[1], 0.0);
    EXPECT_NEAR (a.move.cornerAngle[1], pi / 2.0, 1e-12);
}

TEST (PlannerBlend, HelixAndOffPlaneLineArcAreNotBlended)
{
    SettingsStruct s = MakeSettings();
    TestRing ring (16);
    BacklashCls b;
    b.Bind (&s, nullptr, &ring);
    const double p0[9] = { 0, -10, 0 }, k[9] = { 10, 0, 0 }, c[3] = { 0, 0, 0 };
    const double kUp[9] = { 10, 0, 5 };
    Data line = MakeLine (p0, k, 600);
    Data helix = MakeArc (k, kUp, c, MotionCmd::arcPlaneXY, true, 600, 0);
    EXPECT_FALSE (b.AnalyzePlane (&line, &helix));
    const double kz[9] = { 10, 0, 0 }, e[9] = { 10, 0, 10 }, cz[3] = { 10, 0, 5 };
    Data zArc = MakeArc (kz, e, cz, MotionCmd::arcPlaneZX, true, 600);
    EXPECT_FALSE (b.AnalyzePlane (&line, &zArc));
    const double e2[9] = { -10, 0, 0 };
    Data flat = MakeArc (k, e2, c, MotionCmd::arcPlaneXY, true, 600);
    EXPECT_TRUE (b.AnalyzePlane (&line, &flat));
}

TEST (PlannerBlend, LineArcAndArcArcCornersOnTheStream)
{
    // A line into an arc, the arc into a line, and arcs meeting arcs, at several
    // corner angles and both arc senses: the stream stays within the tolerance of
    // the programmed path, never jumps, and keeps the acceleration rule.
    const double tolerances[] = { 0.02, 0.5 };
    const double turns[] = { 20.0, 60.0, 110.0 };
    for (double tol : tolerances)
        for (double turnDeg : turns)
            for (bool ccw : { true, false })
                for (int shape = 0; shape < 3; ++shape)
                {
                    SCOPED_TRACE (testing::Message() << "tol " << tol << " turn " << turnDeg << " ccw " << ccw << " shape " << shape);
                    SettingsStruct s = MakeSettings();
                    for (double& t : s.motionBlendTolerance)
                        t = tol;
                    const double turn = turnDeg * pi / 180.0;
                    const double R = 8.0;
                    const double side = ccw ? 1.0 : -1.0;
                    Program p;

                    auto arcFrom = [&] (double heading, double sweep) {
                        const double cx = p.pos[0] - side * R * std::sin (heading);
                        const double cy = p.pos[1] + side * R * std::cos (heading);
                        const double a0 = std::atan2 (p.pos[1] - cy, p.pos[0] - cx);
                        const double a1 = a0 + side * sweep;
                        p.ArcTo (cx + R * std::cos (a1), cy + R * std::sin (a1), 0, cx, cy, ccw, 1800);
                        return heading + side * sweep;
                    };

                    p.LineTo (20, 0, 0, 1800);
                    double heading = 0.0;
                    if (shape == 0)
                    {
                        // line, then an arc whose start tangent is turned by the corner
                        heading = arcFrom (turn, 1.5);
                    }
                    else if (shape == 1)
                    {
                        heading = arcFrom (0.0, 1.5);      // tangent into the arc
                        heading += turn;                    // then a corner into a line
                        p.LineTo (p.pos[0] + 20.0 * std::cos (heading), p.pos[1] + 20.0 * std::sin (heading), 0, 1800);
                    }
                    else
                    {
                        heading = arcFrom (0.0, 1.2);
                        heading = arcFrom (heading + turn, 1.2);    // arc into arc with a corner
                    }
                    p.LineTo (p.pos[0] + 20.0 * std::cos (heading), p.pos[1] + 20.0 * std::sin (heading), 0, 1800);

                    PlanSimulatorCls sim (s);
                    struct Watch : PlanSummaryCls
                    {
                        using PlanSummaryCls::PlanSummaryCls;
                        std::vector<double> speeds;
                        double last[9] = {};
                        void PlanSampleDone (PlanSimulatorCls& sm, const PlanSample& smp) override
                        {
                            speeds.push_back (Dist3 (smp.position, last) / sm.GetSettings().cycleTime);
                            std::memcpy (last, smp.position, sizeof (last));
                            PlanSummaryCls::PlanSampleDone (sm, smp);
                        }
                    } summary (sim.GetRing().GetCapacity());
                    const auto result = sim.Run (p.Finish(), &summary);
                    // Every corner is blended: no stop between the first and the last second.
                    double slowest = 1e9;
                    for (size_t i = 1200; i + 1200 < summary.speeds.size(); ++i)
                        slowest = std::min (slowest, summary.speeds[i]);
                    EXPECT_GT (slowest, 0.2);
                    ASSERT_EQ (result.state, MotionInterp::stateEnd);
                    EXPECT_EQ (result.endSpeedCorrections, 0);
                    EXPECT_LE (summary.maxDeviation, tol + 1e-9);
                    EXPECT_LE (summary.maxSpeedRatio, 30.0 / 60.0 * (1.0 + 1e-9));
                    EXPECT_LE (summary.maxAccelRatio, std::sqrt (2.0) * 25.0 / 100.0 * (1.0 + 1e-3));
                    for (int k = 0; k < 2; ++k)
                        EXPECT_NEAR (sim.GetPlanner().position[k], p.pos[k], 1e-9);
                }
}

TEST (PlannerBlend, CornersAtTheJoinAngleKeepEveryAxisWithinItsLimit)
{
    // Rows of short moves bent a little at every joint, as the rows of a 3D
    // surfacing program are: a joint at or below the join angle is run through
    // without a blend and turns the direction within one sample, one above it
    // is blended. On both, with the axes' limits binding, no axis may be asked
    // for more than its acceleration, and the row still runs without stopping.
    struct Case
    {
        const char* name;
        std::vector<double> bends;      ///< radians per joint, repeated
        double feed;                    ///< mm/min
        bool diagonal;                  ///< in XY at 45 degrees, else in XZ
    };
    const Case cases[] = {
        { "XZ, 0.5 mrad", { 0.0005 }, 1500.0, false },
        { "XZ, just below the join angle", { 0.00099 }, 1500.0, false },
        { "XZ, below and above the join angle", { 0.0005, 0.00099, 0.0005, 0.0012, 0.0 }, 1500.0, false },
        { "XY diagonal, just below, fast", { 0.00099, 0.0009 }, 2400.0, true },
    };
    for (const Case& c : cases)
    {
        SettingsStruct s = MakeSettings();
        for (int k = 0; k < 9; ++k)
            s.motorMaxAcceleration[k] = s.motorMaxDeceleration[k] = 25.0;

        Program p;
        double heading = 0.08;
        const double length = 0.2;
        for (int i = 0; i < 400; ++i)
        {
            const double a = c.diagonal ? PlannerMath::pi / 4.0 + heading : heading;
            if (c.diagonal)
                p.LineTo (p.pos[0] + length * std::cos (a), p.pos[1] + length * std::sin (a), 0.0, c.feed);
            else
                p.LineTo (p.pos[0] + length * std::cos (a), 0.0, p.pos[2] + length * std::sin (a), c.feed);
            heading += c.bends[(size_t) i % c.bends.size()];
        }

        PlanSimulatorCls sim (s);
        struct Watch : PlanSummaryCls
        {
            using PlanSummaryCls::PlanSummaryCls;
            std::vector<double> speeds;
            double last[9] = {};
            void PlanSampleDone (PlanSimulatorCls& sm, const PlanSample& smp) override
            {
                speeds.push_back (Dist3 (smp.position, last) / sm.GetSettings().cycleTime);
                std::memcpy (last, smp.position, sizeof (last));
                PlanSummaryCls::PlanSampleDone (sm, smp);
            }
        } summary (sim.GetRing().GetCapacity());
        const auto result = sim.Run (p.Finish(), &summary);
        ASSERT_EQ (result.state, MotionInterp::stateEnd) << c.name;
        EXPECT_EQ (result.endSpeedCorrections, 0) << c.name;
        EXPECT_LE (summary.maxAccelRatio, 1.0 + 1e-6) << c.name << ": axis " << summary.maxAccelAxis;
        double slowest = 1e9;
        for (size_t i = summary.speeds.size() / 4; i < 3 * summary.speeds.size() / 4; ++i)
            slowest = std::min (slowest, summary.speeds[i]);
        EXPECT_GT (slowest, 0.25 * c.feed / 60.0) << c.name << ": the joints are passed without stopping";
    }
}
