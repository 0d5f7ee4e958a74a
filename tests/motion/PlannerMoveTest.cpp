// Single moves through the planner, checked on the sample stream: time against
// the closed-form minimum, exact end point, per-axis limits, rest at the end.
#include "PlannerTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace PlannerTest;

namespace
{
/** Shortest time for a rest-to-rest move of length L with speed limit v,
    acceleration a and deceleration d. */
double MinimumTime (double L, double v, double a, double d)
{
    const double peak = std::sqrt (2.0 * L * a * d / (a + d));
    if (peak <= v)
        return peak / a + peak / d;
    return v / a + v / d + (L - v * v / (2.0 * a) - v * v / (2.0 * d)) / v;
}

/** Largest per-axis speed and acceleration of a sample stream (finite differences
    of the positions, starting and ending at p0 / pEnd at rest). */
struct StreamLimits
{
    double speed[9] = {};
    double accel[9] = {};
};

StreamLimits MeasureStream (const std::vector<PlanSample>& samples, const double* start, double dt)
{
    StreamLimits r;
    double prev[9], prevV[9] = {};
    std::memcpy (prev, start, sizeof (prev));
    for (const auto& s : samples)
    {
        for (int k = 0; k < 9; ++k)
        {
            const double v = (s.position[k] - prev[k]) / dt;
            r.speed[k] = std::max (r.speed[k], std::fabs (v));
            r.accel[k] = std::max (r.accel[k], std::fabs (v - prevV[k]) / dt);
            prevV[k] = v;
            prev[k] = s.position[k];
        }
    }
    return r;
}
}

TEST (PlannerMove, RestToRestTimeEndPointAndLimits)
{
    const double lengths[] = { 0.01, 0.1, 1.0, 10.0, 100.0, 1000.0 };
    struct Limits { double a, d; };
    const Limits limits[] = { { 25.0, 50.0 }, { 80.0, 10.0 } };
    const double feeds[] = { 600.0, 2400.0 };
    const double dirs[][3] = { { 1.0, 0.0, 0.0 }, { 1.0, 2.0, -0.5 } };

    for (double L : lengths)
        for (const auto& lim : limits)
            for (double F : feeds)
                for (const auto& dir : dirs)
                {
                    SettingsStruct s = MakeSettings();
                    s.motionMaxAcceleration = lim.a;
                    s.motionMaxDeceleration = lim.d;
                    const double n = std::sqrt (dir[0] * dir[0] + dir[1] * dir[1] + dir[2] * dir[2]);
                    double start[9] = { -400.0, -400.0, 200.0 };
                    double end[9] = { start[0] + L * dir[0] / n, start[1] + L * dir[1] / n, start[2] + L * dir[2] / n };

                    Program p (start);
                    p.LineTo9 (end, F);
                    PlanSimulatorCls sim (s);
                    Recorder rec;
                    const auto result = sim.Run (p.Finish(), &rec);
                    SCOPED_TRACE (testing::Message() << "L " << L << " a " << lim.a << " d " << lim.d << " F " << F << " dir " << dir[1]);

                    ASSERT_EQ (result.state, MotionInterp::stateEnd);
                    const double v = std::min (F / 60.0, s.motionMaxSpeed);
                    const double tMin = MinimumTime (L, v, lim.a, lim.d);
                    // The last sample is the one within which the move ends.
                    const double n0 = double (rec.samples.size());
                    EXPECT_NEAR ((n0 - 0.5) * s.cycleTime, tMin, 0.5 * s.cycleTime + 1e-9);

                    const double* last = rec.LastPosition();
                    ASSERT_NE (last, nullptr);
                    for (int k = 0; k < 9; ++k)
                        EXPECT_EQ (last[k], end[k]) << "axis " << k;

                    const auto m = MeasureStream (rec.samples, start, s.cycleTime);
                    for (int k = 0; k < 3; ++k)
                    {
                        const double u = std::fabs (dir[k] / n);
                        EXPECT_LE (m.speed[k], v * u * (1.0 + 1e-9) + 1e-9) << "axis " << k;
                        EXPECT_LE (m.accel[k], std::max (lim.a, lim.d) * u * (1.0 + 1e-6) + 1e-6) << "axis " << k;
                    }
                    // At rest at the end: the last sample is the end point, standing still.
                    SampleAudit audit (s, start);
                    for (const auto& smp : rec.samples)
                        audit.Add (smp);
                    EXPECT_EQ (audit.Result (end), "");
                    EXPECT_EQ (result.endSpeedCorrections, 0);
                }
}
