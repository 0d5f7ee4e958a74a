// Limits that depend on the speed: on a curve the centripetal acceleration,
// at a junction the turn within one sample, take less of each limit the slower
// the path runs. The rate's closed forms against a numeric solution, and
// planned runs that slow down on curves and through turns: every axis within
// its limits, and the planned time near the time-optimal bound of the path.
#include "PlannerTestSupport.h"

#include "motion/PlanTimeBoundCls.h"
#include "motion/SpeedRate.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace PlannerTest;
using PlannerMath::SpeedRate;

namespace
{
/** The highest w reached from w0 over length at the rate taken at w, by
    bisection on w - w0 - 2·length·At(w), which rises with w. */
double ReachByBisection (const SpeedRate& rate, double w0, double length)
{
    double lo = w0, hi = w0 + 1.0;
    while (hi - w0 - 2.0 * length * rate.At (hi) < 0.0)
        hi = w0 + 2.0 * (hi - w0);
    for (int i = 0; i < 200; ++i)
    {
        const double mid = 0.5 * (lo + hi);
        (mid - w0 - 2.0 * length * rate.At (mid) < 0.0 ? lo : hi) = mid;
    }
    return lo;
}

struct Measured
{
    double planned = 0.0, bound = 0.0, accelRatio = 0.0;
    int64_t endSpeedCorrections = -1;
    std::string audit;
};

Measured PlanAndMeasure (const SettingsStruct& s, std::vector<Data> records)
{
    struct Watch : PlanTimeBoundCls
    {
        Watch (int capacity, const SettingsStruct& s, const double* start) : PlanTimeBoundCls (capacity), audit (s, start) {}
        void PlanSampleDone (PlanSimulatorCls& sim, const PlanSample& smp) override
        {
            PlanTimeBoundCls::PlanSampleDone (sim, smp);
            audit.Add (smp);
        }
        SampleAudit audit;
    };
    PlanSimulatorCls sim (s, 1024);
    Watch watch (sim.GetRing().GetCapacity(), s, records.front().begin.startPos.values);
    const auto result = sim.Run (records, &watch);
    EXPECT_EQ (result.state, MotionInterp::stateEnd);
    Measured m;
    m.planned = watch.PlannedSeconds();
    m.bound = watch.Seconds();
    m.accelRatio = watch.audit.maxAccelRatio;
    m.endSpeedCorrections = result.endSpeedCorrections;
    m.audit = watch.audit.Result (sim.GetPlanner().position);
    return m;
}
} // namespace

TEST (PlannerSpeedRate, ReachAndAtAgreeWithTheNumericSolution)
{
    // Budgets and shares as a curve of radius 2 (planar 1 and 0.8) and turns
    // give them, alone and together, with and without a constant limit.
    SpeedRate curve;
    curve.AddCurve (25.0, 1.0 / 2.0);
    SpeedRate helix;
    helix.AddCurve (25.0, 0.64 / 2.0);
    helix.AddCurve (100.0 / 0.8, 0.8 / 2.0);
    helix.Lower (60.0);
    SpeedRate turn;
    turn.AddTurn (25.0, 12.5, 20.0);
    SpeedRate across;
    across.AddTurnAcross (25.0, 4.0, 10.0);
    SpeedRate all = helix;
    all.AddTurn (40.0, 5.0, 8.0);
    all.AddTurnAcross (30.0, 2.0, 12.0);
    SpeedRate constant;
    constant.Lower (25.0);

    struct Case
    {
        const char* name;
        const SpeedRate& rate;
        double w0, length;
    };
    const Case cases[] = {
        { "curve from rest", curve, 0.0, 1.0 },
        { "curve, short", curve, 4.0, 0.01 },
        { "curve, long: the centripetal part ends up with nearly all", curve, 4.0, 100.0 },
        { "helix with its axial limit", helix, 9.0, 2.0 },
        { "turn below its speed", turn, 1.0, 0.5 },
        { "turn passing its speed", turn, 100.0, 20.0 },
        { "turn entered above its speed", turn, 900.0, 3.0 },
        { "turn across the path below its speed", across, 4.0, 0.5 },
        { "turn across the path passing its speed", across, 4.0, 8.0 },
        { "curve and turns", all, 16.0, 3.0 },
        { "constant only", constant, 4.0, 2.0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const double w = c.rate.Reach (c.w0, c.length);
        EXPECT_NEAR (w, ReachByBisection (c.rate, c.w0, c.length), 1e-9 * std::max (1.0, w));
        EXPECT_GE (w, c.w0);
        // The rate taken at w brings the speed there over the length, and no
        // speed on the way asks for more than it has.
        EXPECT_NEAR (c.w0 + 2.0 * c.length * c.rate.At (w), w, 1e-9 * std::max (1.0, w));
        EXPECT_LE (c.rate.At (w), c.rate.At (c.w0) + 1e-12);
    }

    // The centripetal part alone takes the whole budget: no rate is left.
    EXPECT_EQ (curve.Reach (50.0, 1.0), 50.0);
    EXPECT_EQ (curve.At (50.0), 0.0);
    EXPECT_EQ (turn.At (0.0), 25.0);
    EXPECT_DOUBLE_EQ (turn.At (100.0), 25.0 - 12.5 * 10.0 / 20.0);
    EXPECT_DOUBLE_EQ (turn.At (1e6), 12.5) << "no junction runs faster than its turn was taken at";
    EXPECT_DOUBLE_EQ (across.At (25.0), std::sqrt (625.0 - 100.0));
    EXPECT_DOUBLE_EQ (across.At (1e6), std::sqrt (625.0 - 400.0));
}

TEST (PlannerSpeedRate, TermsBeyondItsRoomStillLimitTheRate)
{
    // More curve terms than it keeps: the rate never rises above any of them.
    SpeedRate rate;
    const double budgets[] = { 40.0, 35.0, 30.0, 28.0, 26.0, 25.0, 24.0, 20.0 };
    const double alphas[] = { 0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.9, 0.05 };
    for (int i = 0; i < 8; ++i)
        rate.AddCurve (budgets[i], alphas[i]);
    rate.AddTurn (30.0, 10.0, 5.0);
    rate.AddTurn (28.0, 12.0, 6.0);
    rate.AddTurn (20.0, 2.0, 4.0);
    for (double w : { 0.0, 4.0, 16.0, 25.0, 30.0 })
    {
        for (int i = 0; i < 8; ++i)
        {
            const double c = alphas[i] * w;
            EXPECT_LE (rate.At (w), PlannerMath::SafeSqrt (budgets[i] * budgets[i] - c * c) + 1e-12) << "w " << w << " term " << i;
        }
        EXPECT_LE (rate.At (w), 2.0 + 1e-12) << "the third turn, kept at its lowest";
    }
}

TEST (PlannerSpeedRate, AScaledRateIsThePartsRateInTheTimingLength)
{
    // A group that runs half the timing length: its speed is half the timing
    // speed, and its rate, given in the timing length, twice its own.
    SpeedRate part;
    part.AddCurve (25.0, 0.5);
    part.AddTurn (30.0, 10.0, 8.0);
    part.AddTurnAcross (26.0, 3.0, 9.0);
    part.Lower (28.0);
    SpeedRate scaled;
    scaled.AddScaled (part, 2.0);
    for (double v : { 0.0, 1.0, 4.0, 9.0, 16.0, 30.0 })
        EXPECT_NEAR (scaled.At (v * v), 2.0 * part.At (v * v / 4.0), 1e-12) << "at " << v;
}

TEST (PlannerSpeedRate, SlowingDownOnCurvesAndThroughTurnsUsesWhatTheLowerSpeedLeaves)
{
    // Rows of short moves bent a little at every joint (run through without a
    // blend, turned within one sample), a full circle, and blended corners,
    // each coming to rest at its end. Where a row slows down, the turns take
    // less of the limits than at the top speed, and the plan brakes with what
    // they leave: the row of 100 moves was planned 15.6 % above its bound when
    // its braking kept to what the turns leave at the top speed, half the
    // limit. On a long curve, and on blends sized for the feed, the curve's
    // speed limit sets the time, where the centripetal part takes its share of
    // the limit that the bound gives it all of.
    struct Case
    {
        const char* name;
        std::vector<Data> records;
        double blendTolerance;
        double aboveBound;      ///< at most this share above the bound
    };
    auto row = [] (int moves, double height) {
        Program p;
        for (int i = 1; i <= moves; ++i)
        {
            const double x = 0.2 * i;
            p.LineTo (x, 0.0, -2.0 + height * std::sin (x / 17.0), 1500.0);
        }
        return p.Finish();
    };
    auto circle = [] {
        const double start[9] = { 10.0 };
        Program p (start);
        p.ArcTo (-10.0, 0.0, 0.0, 0.0, 0.0, true, 3000.0);
        p.ArcTo (10.0, 0.0, 0.0, 0.0, 0.0, true, 3000.0);
        return p.Finish();
    };
    auto zigzag = [] {
        Program p;
        for (int i = 1; i <= 20; ++i)
            p.LineTo (5.0 * i, (i % 2) * 2.0, 0.0, 3000.0);
        return p.Finish();
    };
    const Case cases[] = {
        { "row of 100 moves turned within a sample", row (100, 1.5), 0.0, 0.06 },
        { "row of 400 moves turned within a sample", row (400, 0.5), 0.0, 0.02 },
        { "full circle", circle(), 0.0, 0.20 },
        { "blended zigzag", zigzag(), 0.05, 0.06 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        SettingsStruct s = MakeSettings();
        for (int k = 0; k < 9; ++k)
            s.motorMaxAcceleration[k] = s.motorMaxDeceleration[k] = 25.0;
        for (double& t : s.motionBlendTolerance)
            t = c.blendTolerance;
        const Measured m = PlanAndMeasure (s, c.records);
        EXPECT_EQ (m.endSpeedCorrections, 0);
        EXPECT_EQ (m.audit, "");
        EXPECT_LE (m.accelRatio, 1.0 + 1e-6);
        ASSERT_GT (m.bound, 0.0);
        EXPECT_GE (m.planned, m.bound * (1.0 - 1e-3));
        EXPECT_LE (m.planned, m.bound * (1.0 + c.aboveBound)) << m.planned << " s planned, bound " << m.bound << " s";
    }
}
