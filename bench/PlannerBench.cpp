// Benchmarks of the trajectory planner: planning throughput on a dense 3D CAM
// program (planned seconds of motion per second of computing, and heap
// allocations: one per record for the ring's copy, none per sample), the backward pass over a full
// read-ahead of 500 records, and the planned time of a surfacing raster against
// the shortest time its path allows.
#include "AllocationCounter.h"

#include "motion/PlannerTestSupport.h"
#include "motion/PlanSummaryCls.h"
#include "motion/PlanTimeBoundCls.h"
#include "settings/SettingsDefaults.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>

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
    planner.Bind (&ring.view, nullptr, s);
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
