// Benchmarks of the trajectory planner: planning throughput on a dense 3D CAM
// program (planned seconds of motion per second of computing, and heap
// allocations: one per record for the ring's copy, none per sample), the backward pass over a full
// read-ahead of 500 records, and the planned time of a surfacing raster, of
// chords along curves and of corners against the shortest time their path allows.
#include "AllocationCounter.h"

#include "motion/PlannerTestSupport.h"
#include "motion/PlanSummaryCls.h"
#include "motion/PlanTimeBoundCls.h"
#include "settings/SettingsDefaults.h"

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

using namespace PlannerTest;

namespace
{
/** Counts samples and planned time, nothing else. */
struct CountingListener : PlanSimulatorCls::Listener
{
    int64_t samples = 0;
    double seconds = 0.0;
    void PlanSampleDone (PlanSimulatorCls&, const PlanSample& s) override
    {
        ++samples;
        seconds = s.time;
    }
};
}

// A finishing pass as CAM software writes it: 20,000 short moves of 0.05 to 0.5
// units with small Z steps and XY arcs, blended at 0.02 units.
static void BM_PlannerCamProgram (benchmark::State& state)
{
    SettingsStruct s = MakeSettings();
    for (double& t : s.motionBlendTolerance)
        t = 0.02;
    const std::vector<Data> program = MakeCamProgram (5, 20000, 0.05, 0.5);
    PlanSimulatorCls sim (s, 4096);
    CountingListener listener;
    double planned = 0.0;
    int64_t samples = 0;

    const long long allocationsBefore = HeapAllocationCount();
    {
        AllocationCounter counter (state);
        for (auto _ : state)
        {
            sim.Reset();
            listener.samples = 0;
            const auto result = sim.Run (program, &listener);
            benchmark::DoNotOptimize (result.state);
            planned += listener.seconds;
            samples += listener.samples;
        }
    }
    // The command ring copies each record it takes (one allocation per record, and
    // one slot array per run); everything else would be per sample.
    const double made = double (HeapAllocationCount() - allocationsBefore);
    const double iterations = double (state.iterations());
    const double ringCopies = iterations * (double (program.size()) + 1.0);
    state.counters["allocs/record"] = benchmark::Counter (made / (iterations * double (program.size())));
    state.counters["other_allocs/sample"] = benchmark::Counter ((made - ringCopies) / double (samples > 0 ? samples : 1));
    state.counters["planned_s"] = benchmark::Counter (planned / double (state.iterations()));
    state.counters["x_realtime"] = benchmark::Counter (planned, benchmark::Counter::kIsRate);
    state.counters["samples/s"] = benchmark::Counter (double (samples), benchmark::Counter::kIsRate);
}
BENCHMARK (BM_PlannerCamProgram)->Unit (benchmark::kMillisecond);

// One helix of P turns (radius 5, 1 unit of depth, 3000 units/min) as the
// simulator's --plan --quiet runs it: the planner and the run summary with its
// path deviation. The cost per sample must not grow with the turns already run
// or still ahead (a long thread-milling helix or spiral ramp has to keep up with
// the machine); ns/sample should read the same for every P.
static void BM_PlannerHelixTurns (benchmark::State& state)
{
    const int turns = static_cast<int> (state.range (0));
    SettingsStruct s = MakeSettings();
    const double start[9] = { 5.0, 0.0, 0.0 };
    Program p (start);
    p.ArcTo (5.0, 0.0, -1.0, 0.0, 0.0, false, 3000.0, turns - 1);
    const std::vector<Data> program = p.Finish();
    PlanSimulatorCls sim (s);
    int64_t samples = 0;
    double seconds = 0.0;
    for (auto _ : state)
    {
        sim.Reset();
        PlanSummaryCls summary (sim.GetRing().GetCapacity());
        const auto started = std::chrono::steady_clock::now();
        const auto result = sim.Run (program, &summary);
        seconds += std::chrono::duration<double> (std::chrono::steady_clock::now() - started).count();
        benchmark::DoNotOptimize (result.state);
        benchmark::DoNotOptimize (summary.maxDeviation);
        samples += summary.samples;
    }
    state.counters["samples"] = benchmark::Counter (double (samples) / double (state.iterations()));
    state.counters["ns/sample"] = benchmark::Counter (samples > 0 ? seconds * 1e9 / double (samples) : 0.0);
}
BENCHMARK (BM_PlannerHelixTurns)->Arg (10)->Arg (100)->Arg (1000)->Unit (benchmark::kMillisecond)->Iterations (1);

// The backward pass over 500 analysed (blended) records, the largest stretch the
// default read-ahead plans at once.
static void BM_PlannerBackwardPass500 (benchmark::State& state)
{
    SettingsStruct s = MakeSettings();
    const std::vector<Data> program = MakeCamProgram (6, 500, 0.05, 0.5);
    TestRing ring (2048);
    Interpolator_v1 planner;
    planner.Bind (&ring, nullptr, s);
    planner.backlash.Init();
    for (const auto& r : program)
        if (! ring.Push (r))
            state.SkipWithError ("ring too small");
    for (Data* r = ring.Read(); r != nullptr; r = ring.Read())
        planner.backlash.Analyze (r);

    const Interpolator_v1::RecordPos from { 0, 0 }, to { static_cast<int32_t> (program.size()) - 2, 0 };
    AllocationCounter counter (state);
    for (auto _ : state)
    {
        planner.planMode = Interpolator_v1::planStopPoint;
        planner.CalcSpeed (from, to);
        benchmark::DoNotOptimize (planner.region);
    }
    state.counters["records"] = benchmark::Counter (double (to.slot));
}
BENCHMARK (BM_PlannerBackwardPass500)->Unit (benchmark::kMicrosecond);

// How far the planned time of the 3D surfacing raster (bench/make_surface_program.py:
// rows of 1000 G1 moves of 0.2 units over a wavy surface at 1500 units/min) lies
// above the shortest time in which the path it plans could be run under the same
// limits: a fresh profile's settings, the first N moves (120,000: the whole raster).
static void BM_PlannerTimeToBound (benchmark::State& state)
{
    const auto settings = CorvantixTest::SettingsFrom();
    const int moves = static_cast<int> (state.range (0));
    constexpr int perRow = 1000;
    constexpr double width = 200.0, height = 120.0;
    const int rows = 120;
    std::vector<Data> program;
    double from[9] = {};
    auto surface = [&] (int i, double* p) {
        const int row = i / perRow;
        int k = i % perRow;
        if (row % 2 != 0)
            k = perRow - 1 - k;
        p[0] = width * k / (perRow - 1);
        p[1] = height * row / rows;
        p[2] = -2.0 + 1.5 * std::sin (p[0] / 17.0) * std::cos (p[1] / 11.0);
    };
    surface (0, from);
    program.push_back (MakeBegin (from));
    for (int i = 1; i <= moves; ++i)
    {
        double to[9] = {};
        surface (i, to);
        program.push_back (MakeLine (from, to, 1500.0));
        std::copy (to, to + 9, from);
    }
    program.push_back (MakeEnd());

    double planned = 0.0, bound = 0.0, points = 0.0;
    for (auto _ : state)
    {
        PlanSimulatorCls sim (*settings, 4096);
        PlanTimeBoundCls listener (4096);
        sim.Run (program, &listener);
        planned = listener.PlannedSeconds();
        bound = listener.Seconds();
        points = double (listener.PointCount());
    }
    state.counters["planned_s"] = benchmark::Counter (planned);
    state.counters["bound_s"] = benchmark::Counter (bound);
    state.counters["above_bound_%"] = benchmark::Counter (bound > 0.0 ? 100.0 * (planned / bound - 1.0) : 0.0);
    state.counters["points"] = benchmark::Counter (points);
}
BENCHMARK (BM_PlannerTimeToBound)->Arg (20)->Arg (100)->Arg (1000)->Arg (10000)->Arg (120000)->Iterations (1)->Unit (benchmark::kMillisecond);

//==============================================================================
// Programs of many short moves and of corners, and the time the planner takes
// for them against the shortest time their programmed path allows under the
// same limits, worked out here on its own: a forward and a backward pass over
// the programmed polyline with the arcs the blender lays at its joints, at
// rest at both ends. Each move may run at most at its feed, the path speed
// limit and every axis's speed limit over its share of the direction, and
// speed up and slow down at most at the path limits and every axis's limit
// over its share. Each joint may be passed at most at the speed the planner
// may take it at: a joint that is not blended (at or below the join angle) at
// the speed at which neither an axis's velocity nor the whole velocity steps
// by more than its acceleration limit allows within one sample period; a
// blended joint at sqrt(a·R) on the arc the blender would lay (tolerance, leg
// and slow-feed rules, a the lowest acceleration limit of the axes that move
// on it and of the path); a joint too sharp to blend at rest. On a blend arc
// the centripetal acceleration stands across the path, so the speed changes
// there only by what it leaves of the path limits (of the axes' limits
// together where the path has none), down to nothing at sqrt(a·R).
namespace
{
struct ShortMoveCase
{
    const char* name;
    std::vector<std::array<double, 3>> points;    // programmed XYZ, the first is the start
    double feedPerMinute;
};

/** A stretch of the bound's path: its length, the speed it allows, and its
    acceleration and deceleration limits; on a blend arc also the arc's radius
    and the budgets of the whole acceleration vector there (radius 0: straight). */
struct Span
{
    double length, top, acc, dec;
    double radius = 0.0, vectorAcc = 0.0, vectorDec = 0.0;
};

/*  On an arc of radius R the centripetal acceleration w/R (w the squared
    speed) stands across the path, so of a budget B of the whole acceleration
    vector the speed may change at sqrt(B² − (w/R)²) at most, and by no more
    than the straight rate A along the span. Speeding up (or, backwards,
    slowing down) over a length L from w0 then follows dw/ds = 2·min(A,
    sqrt(B² − (w/R)²)): at A up to w* = R·sqrt(B² − A²), above it w = B·R·sin θ
    with θ growing by 2/R per unit of length, up to θ = π/2 (w = B·R, where the
    curve takes the whole budget). */
double ReachOnArc (double w0, double length, double rate, double budget, double radius)
{
    using PlannerMath::pi;
    if (radius <= 0.0 || ! (budget < std::numeric_limits<double>::infinity()))
        return w0 + 2.0 * rate * length;
    const double top = budget * radius;
    if (w0 >= top)
        return w0;
    const double straightUpTo = rate < budget ? radius * std::sqrt (budget * budget - rate * rate) : 0.0;
    if (w0 < straightUpTo)
    {
        const double along = (straightUpTo - w0) / (2.0 * rate);
        if (length <= along)
            return w0 + 2.0 * rate * length;
        length -= along;
        w0 = straightUpTo;
    }
    const double theta = std::asin (std::min (1.0, w0 / top)) + 2.0 * length / radius;
    return theta >= pi / 2.0 ? top : top * std::sin (theta);
}

/** The shortest time over spans run one after the other, at rest at both
    ends, with caps[i] the speed allowed where span i starts (one more for the
    end): forward at the highest acceleration, backward at the highest
    deceleration, and each span from its start speed up towards its limit and
    down to its end speed. On an arc the rate depends on the speed
    (ReachOnArc): its profile is the least of the two passes and its limit at
    every point of a fine division, each piece run at a constant rate between
    the speeds at its ends. */
double ForwardBackward (const std::vector<Span>& spans, std::vector<double> caps)
{
    const size_t n = spans.size();
    std::vector<double> w (n + 1);
    for (size_t j = 0; j <= n; ++j)
        w[j] = caps[j] * caps[j];
    w.front() = w.back() = 0.0;
    auto up = [] (const Span& q, double from, double length) { return ReachOnArc (from, length, q.acc, q.vectorAcc, q.radius); };
    auto down = [] (const Span& q, double from, double length) { return ReachOnArc (from, length, q.dec, q.vectorDec, q.radius); };
    for (size_t i = 0; i < n; ++i)
        w[i + 1] = std::min ({ w[i + 1], up (spans[i], w[i], spans[i].length), spans[i].top * spans[i].top });
    for (size_t i = n; i-- > 0;)
        w[i] = std::min ({ w[i], down (spans[i], w[i + 1], spans[i].length), spans[i].top * spans[i].top });

    double seconds = 0.0;
    for (size_t i = 0; i < n; ++i)
    {
        const Span& q = spans[i];
        if (q.length <= 0.0)
            continue;
        const double w0 = w[i], w1 = w[i + 1], a = q.acc, d = q.dec;
        if (q.radius > 0.0)
        {
            constexpr int pieces = 64;
            auto at = [&] (int j) {
                const double s = q.length * j / pieces;
                return std::min ({ up (q, w0, s), down (q, w1, q.length - s), q.top * q.top });
            };
            double before = std::sqrt (at (0));
            for (int j = 1; j <= pieces; ++j)
            {
                const double after = std::sqrt (at (j));
                if (before + after > 0.0)
                    seconds += 2.0 * q.length / pieces / (before + after);
                before = after;
            }
            continue;
        }
        const double peak = std::min ((2.0 * a * d * q.length + d * w0 + a * w1) / (a + d), q.top * q.top);
        const double v0 = std::sqrt (w0), v1 = std::sqrt (w1), vp = std::sqrt (std::max ({ peak, w0, w1 }));
        const double rise = (vp * vp - w0) / (2.0 * a), fall = (vp * vp - w1) / (2.0 * d);
        const double cruise = std::max (0.0, q.length - rise - fall);
        seconds += (vp - v0) / a + (vp - v1) / d + (vp > 0.0 ? cruise / vp : 0.0);
    }
    return seconds;
}

/** The bounds over the programmed points (mm, s): with each joint's speed
    limit at the joint only, and over the whole blend the blender would lay
    there (its two halves, each as long as half the arc). */
struct PathBounds
{
    double atJoints = 0.0, overBlends = 0.0;
};

PathBounds PolylineBound (const SettingsStruct& s, const std::vector<std::array<double, 3>>& p, double feedPerMinute)
{
    using PlannerMath::pi;
    constexpr double none = std::numeric_limits<double>::infinity();
    auto limit = [] (double v) { return v > 1e-11 ? v : none; };
    const size_t n = p.size();
    if (n < 2)
        return {};
    const size_t segments = n - 1;
    std::vector<Span> moves (segments);
    std::vector<std::array<double, 3>> dir (segments);
    for (size_t i = 0; i < segments; ++i)
    {
        double d[3], len = 0.0;
        for (int k = 0; k < 3; ++k)
        {
            d[k] = p[i + 1][k] - p[i][k];
            len += d[k] * d[k];
        }
        len = std::sqrt (len);
        double v = std::min (feedPerMinute / 60.0, limit (s.motionMaxSpeed));
        double a = limit (s.motionMaxAcceleration), b = limit (PlannerMath::MotionDecel (s));
        for (int k = 0; k < 3; ++k)
        {
            dir[i][k] = len > 0.0 ? d[k] / len : 0.0;
            const double u = std::fabs (dir[i][k]);
            if (u <= 1e-11)
                continue;
            v = std::min (v, limit (s.motorMaxSpeed[k]) / u);
            a = std::min (a, limit (s.motorMaxAcceleration[k]) / u);
            b = std::min (b, limit (PlannerMath::MotorDecel (s, k)) / u);
        }
        moves[i] = { len, v, a, b };
    }

    // The joints' caps, with the blender's leg rules: a blend takes at most
    // three quarters of what the move before it has left and half of the move
    // after it.
    std::vector<double> joint (n, 0.0), tangent (n, 0.0), halfArc (n, 0.0);
    std::vector<double> arcRadius (n, 0.0), vectorAcc (n, none), vectorDec (n, none);
    std::vector<double> left (segments);
    for (size_t i = 0; i < segments; ++i)
        left[i] = moves[i].length;
    const double tolerance = s.motionBlendTolerance[0];
    for (size_t j = 1; j + 1 < n; ++j)
    {
        const auto& a = dir[j - 1];
        const auto& b = dir[j];
        const double turn = PlannerMath::SafeAcos (a[0] * b[0] + a[1] * b[1] + a[2] * b[2]);
        double budget = std::min (limit (s.motionMaxAcceleration), limit (PlannerMath::MotionDecel (s)));
        for (int k = 0; k < 3; ++k)
            if (std::fabs (a[k]) > 1e-10 || std::fabs (b[k]) > 1e-10)
                budget = std::min ({ budget, limit (s.motorMaxAcceleration[k]), limit (PlannerMath::MotorDecel (s, k)) });
        double cap = std::min (moves[j - 1].top, moves[j].top);
        if (turn <= s.motionJoinAngle[0] + 0.001)
        {
            // The direction turns within one sample: each axis's velocity
            // steps by v·|Δk| and the whole velocity by v·|Δ| (the path limits
            // bound the whole acceleration vector).
            double jump = 0.0;
            for (int k = 0; k < 3; ++k)
            {
                const double step = std::fabs (b[k] - a[k]);
                jump += step * step;
                const double axis = std::min (limit (s.motorMaxAcceleration[k]), limit (PlannerMath::MotorDecel (s, k)));
                if (step > 1e-12)
                    cap = std::min (cap, axis * s.cycleTime / step);
            }
            const double path = std::min (limit (s.motionMaxAcceleration), limit (PlannerMath::MotionDecel (s)));
            if (jump > 1e-24)
                cap = std::min (cap, path * s.cycleTime / std::sqrt (jump));
        }
        else if (turn >= s.motionBreakAngle[0] - 0.001 || tolerance < 1e-10)
        {
            cap = 0.0;
        }
        else
        {
            const double opening = pi - turn;
            const double sine = std::sin (opening / 2.0);
            double radius = sine * tolerance / (1.0 - sine);
            double t = radius / std::tan (opening / 2.0);
            const double legBefore = 0.75 * left[j - 1], legAfter = 0.5 * moves[j].length;
            if (legBefore < t)
            {
                t = legBefore;
                radius = t * std::tan (opening / 2.0);
            }
            if (legAfter < t)
            {
                t = legAfter;
                radius = t * std::tan (opening / 2.0);
            }
            // At a slow feed the blender lays a smaller arc, the one whose
            // centripetal acceleration at the feed takes the share of the
            // budget a curve's speed cap gives it (the blender's rule), which
            // still passes at the feed and deviates less from the corner.
            const double feed = std::min (feedPerMinute / 60.0, limit (s.motionMaxSpeed));
            const double sized = PlannerMath::curveNormalShare * budget;
            if (feed < none && feed * feed / sized < radius)
            {
                radius = feed * feed / sized;
                t = radius / std::tan (opening / 2.0);
            }
            // Each leg keeps what the blend it ends up with leaves of it.
            left[j - 1] -= t;
            left[j] -= t;
            tangent[j] = t;
            halfArc[j] = radius * turn / 2.0;
            cap = std::min (cap, std::sqrt (budget * radius));
            // What bounds the whole acceleration vector on the arc: the path
            // limits, or else the moving axes' limits together.
            arcRadius[j] = radius;
            vectorAcc[j] = limit (s.motionMaxAcceleration);
            vectorDec[j] = limit (PlannerMath::MotionDecel (s));
            double axesAcc = 0.0, axesDec = 0.0;
            for (int k = 0; k < 3; ++k)
                if (std::fabs (a[k]) > 1e-10 || std::fabs (b[k]) > 1e-10)
                {
                    axesAcc += limit (s.motorMaxAcceleration[k]) * limit (s.motorMaxAcceleration[k]);
                    axesDec += limit (PlannerMath::MotorDecel (s, k)) * limit (PlannerMath::MotorDecel (s, k));
                }
            vectorAcc[j] = std::min (vectorAcc[j], std::sqrt (axesAcc));
            vectorDec[j] = std::min (vectorDec[j], std::sqrt (axesDec));
        }
        joint[j] = cap;
    }

    PathBounds bounds;
    bounds.atJoints = ForwardBackward (moves, joint);

    // Each move as the part of the blend before it that lies on it, its
    // straight middle and the part of the blend after it.
    std::vector<Span> spans;
    std::vector<double> caps { 0.0 };
    for (size_t i = 0; i < segments; ++i)
    {
        const Span& m = moves[i];
        const double entry = std::min (m.top, joint[i] > 0.0 ? joint[i] : m.top);
        const double exit = std::min (m.top, joint[i + 1] > 0.0 ? joint[i + 1] : m.top);
        spans.push_back ({ halfArc[i], entry, m.acc, m.dec, arcRadius[i], vectorAcc[i], vectorDec[i] });
        caps.push_back (entry);
        spans.push_back ({ std::max (0.0, m.length - tangent[i] - tangent[i + 1]), m.top, m.acc, m.dec });
        caps.push_back (exit);
        spans.push_back ({ halfArc[i + 1], exit, m.acc, m.dec, arcRadius[i + 1], vectorAcc[i + 1], vectorDec[i + 1] });
        caps.push_back (joint[i + 1]);
    }
    bounds.overBlends = ForwardBackward (spans, caps);
    return bounds;
}

/** Points along a circle of the given radius about the origin, at chord lengths
    drawn evenly between shortest and longest, for the given number of turns. */
std::vector<std::array<double, 3>> CircleChords (double radius, double shortest, double longest, double turns, unsigned seed)
{
    std::mt19937 rng (seed);
    std::uniform_real_distribution<double> chord (shortest, longest);
    std::vector<std::array<double, 3>> p { { radius, 0.0, -1.0 } };
    const double end = 2.0 * PlannerMath::pi * turns;
    for (double angle = 0.0; angle < end;)
    {
        angle = std::min (end, angle + 2.0 * std::asin (std::min (1.0, chord (rng) / (2.0 * radius))));
        p.push_back ({ radius * std::cos (angle), radius * std::sin (angle), -1.0 });
    }
    return p;
}

/** Points along a closed uniform cubic B-spline through a wavy outline of
    control points (radius 25 to 45 mm), at chord lengths between shortest and
    longest: the curvature changes all along. */
std::vector<std::array<double, 3>> SplineChords (double shortest, double longest, unsigned seed)
{
    std::vector<std::array<double, 2>> control;
    constexpr int controls = 16;
    for (int i = 0; i < controls; ++i)
    {
        const double a = 2.0 * PlannerMath::pi * i / controls;
        const double r = 35.0 + 10.0 * std::sin (3.0 * a) * std::cos (2.0 * a + 0.5);
        control.push_back ({ r * std::cos (a), r * std::sin (a) });
    }
    auto at = [&] (double t) {
        const int seg = static_cast<int> (std::floor (t)) % controls;
        const double u = t - std::floor (t);
        const double b0 = (1 - u) * (1 - u) * (1 - u) / 6.0, b1 = (3 * u * u * u - 6 * u * u + 4) / 6.0;
        const double b2 = (-3 * u * u * u + 3 * u * u + 3 * u + 1) / 6.0, b3 = u * u * u / 6.0;
        std::array<double, 3> q { 0.0, 0.0, -1.0 };
        const double b[4] = { b0, b1, b2, b3 };
        for (int i = 0; i < 4; ++i)
            for (int k = 0; k < 2; ++k)
                q[k] += b[i] * control[(seg + i) % controls][k];
        return q;
    };
    std::mt19937 rng (seed);
    std::uniform_real_distribution<double> chord (shortest, longest);
    std::vector<std::array<double, 3>> p { at (0.0) };
    double want = chord (rng);
    for (double t = 0.0; t < controls; t += 1e-4)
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

/** A zigzag of straight moves of 3 to 8 mm whose joints turn by sharp and by
    shallow angles in turn (degrees), left and right. */
std::vector<std::array<double, 3>> CornerPath()
{
    const double turns[] = { 90.0, 4.0, 135.0, 1.5, 60.0, 12.0, 170.0, 25.0, 0.5, 45.0, 8.0, 120.0, 2.5, 30.0 };
    std::vector<std::array<double, 3>> p { { 0.0, 0.0, -1.0 } };
    double heading = 0.0;
    int i = 0;
    for (int round = 0; round < 12; ++round)
        for (double t : turns)
        {
            const double length = 3.0 + 5.0 * ((i * 7) % 11) / 10.0;
            p.push_back ({ p.back()[0] + length * std::cos (heading), p.back()[1] + length * std::sin (heading), -1.0 });
            heading += (i % 2 == 0 ? 1.0 : -1.0) * t * PlannerMath::pi / 180.0;
            ++i;
        }
    return p;
}

/** The points moved into the middle of a fresh profile's working range. */
std::vector<std::array<double, 3>> InRange (std::vector<std::array<double, 3>> p)
{
    for (auto& q : p)
    {
        q[0] += 90.0;
        q[1] += 160.0;
    }
    return p;
}

const std::vector<ShortMoveCase>& ShortMoveCases()
{
    static const std::vector<ShortMoveCase> cases {
        { "circle R5, chords 0.1-0.5", InRange (CircleChords (5.0, 0.1, 0.5, 3.0, 1)), 1500.0 },
        { "circle R20, chords 0.1-0.5", InRange (CircleChords (20.0, 0.1, 0.5, 2.0, 2)), 2400.0 },
        { "circle R60, chords 0.1-0.5", InRange (CircleChords (60.0, 0.1, 0.5, 1.0, 3)), 2400.0 },
        { "spline, chords 0.1-0.5", InRange (SplineChords (0.1, 0.5, 4)), 2400.0 },
        { "spline, chords 0.1-0.3, slow", InRange (SplineChords (0.1, 0.3, 5)), 900.0 },
        { "sharp and shallow corners", InRange (CornerPath()), 2400.0 },
    };
    return cases;
}

struct BoundedRun : PlanSimulatorCls::Listener
{
    PlanTimeBoundCls bound;
    SampleAudit audit;
    BoundedRun (const SettingsStruct& s, const double* start) : bound (4096), audit (s, start) {}
    void PlanRecordPushed (PlanSimulatorCls& sim, const Data& r) override { bound.PlanRecordPushed (sim, r); }
    void PlanSampleDone (PlanSimulatorCls& sim, const PlanSample& smp) override
    {
        bound.PlanSampleDone (sim, smp);
        audit.Add (smp);
    }
};
}

// The planned time of each program against the polyline bound above (ratio),
// against the bound along the path the planner ran (PlanTimeBoundCls, which
// sees the blend arcs it laid), and the highest axis acceleration as a share
// of its limit (1 or below: within the limits). A fresh profile's settings.
static void BM_PlannerShortMovesToBound (benchmark::State& state)
{
    const auto& c = ShortMoveCases()[static_cast<size_t> (state.range (0))];
    const auto settings = CorvantixTest::SettingsFrom();
    const double start[9] = { c.points[0][0], c.points[0][1], c.points[0][2] };
    Program p (start);
    for (size_t i = 1; i < c.points.size(); ++i)
        p.LineTo (c.points[i][0], c.points[i][1], c.points[i][2], c.feedPerMinute);
    const std::vector<Data> program = p.Finish();
    const PathBounds bounds = PolylineBound (*settings, c.points, c.feedPerMinute);

    double planned = 0.0, pathBound = 0.0, accel = 0.0;
    for (auto _ : state)
    {
        PlanSimulatorCls sim (*settings, 4096);
        BoundedRun run (*settings, start);
        if (sim.Run (program, &run).state != MotionInterp::stateEnd)
            state.SkipWithError ("the run did not reach its end");
        planned = run.bound.PlannedSeconds();
        pathBound = run.bound.Seconds();
        accel = run.audit.maxAccelRatio;
    }
    state.SetLabel (c.name);
    state.counters["moves"] = benchmark::Counter (double (c.points.size() - 1));
    state.counters["planned_s"] = benchmark::Counter (planned);
    state.counters["bound_s"] = benchmark::Counter (bounds.overBlends);
    state.counters["ratio"] = benchmark::Counter (bounds.overBlends > 0.0 ? planned / bounds.overBlends : 0.0);
    state.counters["joints_ratio"] = benchmark::Counter (bounds.atJoints > 0.0 ? planned / bounds.atJoints : 0.0);
    state.counters["path_ratio"] = benchmark::Counter (pathBound > 0.0 ? planned / pathBound : 0.0);
    state.counters["accel/limit"] = benchmark::Counter (accel);
}
BENCHMARK (BM_PlannerShortMovesToBound)->DenseRange (0, 5)->Iterations (1)->Unit (benchmark::kMillisecond);
