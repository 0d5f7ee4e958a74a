// Corners of two lines through the planner: the sampled path stays within the
// blend tolerance of the programmed corner, the speed at the corner follows the
// blend rule, and the limits hold (tangential and centripetal sharing them on
// the arc).
#include "PlannerTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace PlannerTest;

namespace
{
constexpr double pi = PlannerMath::pi;

double SegmentDistance (const double* p, const double* a, const double* b)
{
    double ab[3] = { b[0] - a[0], b[1] - a[1], b[2] - a[2] };
    double ap[3] = { p[0] - a[0], p[1] - a[1], p[2] - a[2] };
    const double l2 = PlannerMath::Dot3 (ab, ab);
    double t = l2 > 0.0 ? PlannerMath::Dot3 (ap, ab) / l2 : 0.0;
    t = std::max (0.0, std::min (1.0, t));
    const double q[3] = { a[0] + t * ab[0], a[1] + t * ab[1], a[2] + t * ab[2] };
    return Dist3 (p, q);
}

/** The corner speed the blend rule gives for two long lines meeting at corner
    angle theta (radians between the directions), tolerance tol, feed v (units/s),
    path acceleration a and deceleration d (axis limits higher). */
double ExpectedCornerSpeed (double theta, double tol, double v, double a, double d, double leg1, double leg2, double breakAngle)
{
    if (theta >= breakAngle - 0.001)
        return 0.0;
    const double alpha = pi - theta;
    const double s = std::sin (alpha / 2.0);
    double R = s * tol / (1.0 - s);
    const double ta = std::tan (alpha / 2.0);
    double T = R / ta;
    if (0.75 * leg1 < T) { T = 0.75 * leg1; R = T * ta; }
    if (0.5 * leg2 < T) { T = 0.5 * leg2; R = T * ta; }
    // The arc is no larger than needed at full feed for the centripetal part
    // to take the blender's share of the smaller limit, and the speed on it is
    // capped where it takes the blend arc's share.
    const double sized = PlannerMath::curveNormalShare * std::min (a, d);
    if (v * v / R < sized)
        R = v * v / sized;
    return std::min (v, std::sqrt (PlannerMath::blendArcNormalShare * std::min (a, d) * R));
}
}

TEST (PlannerCorner, DeviationCornerSpeedAndLimits)
{
    const double angles[] = { 1.0, 5.0, 30.0, 60.0, 90.0, 120.0, 150.0, 164.0, 166.0, 179.0 };
    const double tolerances[] = { 0.01, 0.1, 0.5, 1.5 };
    const double feeds[] = { 300.0, 2400.0 };
    struct Limits { double a, d; };
    const Limits limits[] = { { 25.0, 25.0 }, { 40.0, 20.0 } };
    const double leg = 50.0;

    for (double deg : angles)
        for (double tol : tolerances)
            for (double F : feeds)
                for (const auto& lim : limits)
                {
                    SCOPED_TRACE (testing::Message() << "angle " << deg << " tol " << tol << " F " << F << " a " << lim.a << " d " << lim.d);
                    SettingsStruct s = MakeSettings();
                    s.motionMaxAcceleration = lim.a;
                    s.motionMaxDeceleration = lim.d;
                    for (double& t : s.motionBlendTolerance)
                        t = tol;

                    const double theta = deg * pi / 180.0;
                    const double K[3] = { leg, 0.0, 0.0 };
                    const double B[3] = { leg + leg * std::cos (theta), leg * std::sin (theta), 0.0 };
                    const double A[3] = { 0.0, 0.0, 0.0 };
                    Program p;
                    p.LineTo (K[0], K[1], K[2], F).LineTo (B[0], B[1], B[2], F);

                    PlanSimulatorCls sim (s);
                    Recorder rec;
                    const auto result = sim.Run (p.Finish(), &rec);
                    ASSERT_EQ (result.state, MotionInterp::stateEnd);
                    EXPECT_EQ (result.endSpeedCorrections, 0);

                    const double v = std::min (F / 60.0, s.motionMaxSpeed);
                    const double expected = ExpectedCornerSpeed (theta, tol, v, lim.a, lim.d, leg, leg, s.motionBreakAngle[0]);

                    double worst = 0.0, cornerSpeed = 1e9, maxAccel = 0.0, maxSpeed = 0.0;
                    double prev[3] = { 0.0, 0.0, 0.0 }, prevV[3] = { 0.0, 0.0, 0.0 };
                    const double dt = s.cycleTime;
                    for (const auto& smp : rec.samples)
                    {
                        const double* q = smp.position;
                        worst = std::max (worst, std::min (SegmentDistance (q, A, K), SegmentDistance (q, K, B)));
                        const double vel[3] = { (q[0] - prev[0]) / dt, (q[1] - prev[1]) / dt, (q[2] - prev[2]) / dt };
                        const double speed = PlannerMath::Norm3 (vel);
                        if (Dist3 (q, K) < 2.0 + 2.0 * v * dt)
                            cornerSpeed = std::min (cornerSpeed, speed);
                        for (int k = 0; k < 3; ++k)
                        {
                            maxAccel = std::max (maxAccel, std::fabs (vel[k] - prevV[k]) / dt);
                            maxSpeed = std::max (maxSpeed, std::fabs (vel[k]));
                            prevV[k] = vel[k];
                            prev[k] = q[k];
                        }
                    }

                    EXPECT_LE (worst, tol + 1e-9);
                    EXPECT_NEAR (cornerSpeed, expected, 0.01 * expected + 2.0 * std::max (lim.a, lim.d) * dt);
                    EXPECT_LE (maxSpeed, v * (1.0 + 1e-9));
                    // Tangential and centripetal together, on the arc as on the lines.
                    EXPECT_LE (maxAccel, std::max (lim.a, lim.d) * (1.0 + 1e-3));

                    const double* last = rec.LastPosition();
                    for (int k = 0; k < 3; ++k)
                        EXPECT_NEAR (last[k], B[k], 1e-12);
                }
}

TEST (PlannerCorner, ATraverseThatTurnsIntoTheNextMoveStopsAtTheCornerWithTheFullLimits)
{
    // A traverse breaks the chain of joined moves, and its corner into the
    // next move is still a corner: above the join angle the motion comes to
    // rest there and the moves on either side keep their whole acceleration.
    // Taken as a turn within one sample, a reversal was passed at a hundredth
    // of a unit per second and left the plunge after it 5 % of the path limit
    // to speed up and slow down with.
    SettingsStruct s = MakeSettings();
    for (double& t : s.motionBlendTolerance)
        t = 0.0;
    auto seconds = [&s] (Program& p) {
        PlanSimulatorCls sim (s);
        const auto result = sim.Run (p.Finish(), nullptr);
        EXPECT_EQ (result.state, MotionInterp::stateEnd);
        EXPECT_EQ (result.endSpeedCorrections, 0);
        return double (result.samples) * s.cycleTime;
    };
    // Rest to rest over L with the path's 25 on a triangle: 2·sqrt(L/25).
    auto triangle = [] (double length) { return 2.0 * std::sqrt (length / 25.0); };

    struct Case
    {
        const char* name;
        double plungeX;     ///< where the plunge ends in X: 0 reverses the traverse
    };
    for (const Case& c : { Case { "reversal", 0.0 }, Case { "right angle", 7.0 } })
    {
        SCOPED_TRACE (c.name);
        Program traverse;
        traverse.TraverseTo (0.0, 0.0, 5.0);
        const double alone = seconds (traverse);

        Program p;
        p.TraverseTo (0.0, 0.0, 5.0);
        p.LineTo (c.plungeX, 0.0, c.plungeX > 0.0 ? 5.0 : -2.0, 1500.0);
        p.LineTo (c.plungeX + 10.0, 0.0, c.plungeX > 0.0 ? 5.0 : -2.0, 1500.0);
        // The right angle's two lines run on in X as one stretch of 17.
        const double expected = alone + (c.plungeX > 0.0 ? triangle (17.0) : triangle (7.0) + triangle (10.0));
        EXPECT_NEAR (seconds (p), expected, 0.01 * expected);
    }
}
