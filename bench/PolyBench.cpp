// Benchmarks of the polyline library: Delaunay triangulation, arc segmentation
// and shape processing of a board-sized drawing.
#include "core/ArcSegmenter.h"
#include "core/DelaunayTriangulator.h"
#include "core/PolyList.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

using namespace Corvantix;

// Times three geometry workloads with Google Benchmark: triangulating random points, stepping
// along an arc, and processing a generated set of closed rings. Inputs come from constants and
// fixed-seed generators, so repeated runs measure the same work. Point and board setup stays
// outside the timed part, and DoNotOptimize keeps the results from being optimised away.
static void BM_Delaunay100k (benchmark::State& state)
{
    std::mt19937 rng (7);
    std::uniform_real_distribution<float> d (0.0f, 1000.0f);
    std::vector<DelaunayPoint> points (static_cast<std::size_t> (state.range (0)));
    for (auto& p : points)
        p = { d (rng), d (rng), 0.0f };
    // These pointers refer to elements of points, so that vector must not grow or be reallocated
    // from here on.
    std::vector<const DelaunayPoint*> refs;
    for (const auto& p : points)
        refs.push_back (&p);

    std::vector<DelaunayTriangle> triangles;
    for (auto _ : state)
    {
        // Clearing keeps the vector's capacity, so later iterations can reuse its storage.
        triangles.clear();
        DelaunayTriangulator().Triangulate (refs, triangles, 1e-5f);
        benchmark::DoNotOptimize (triangles.data());
    }
    state.counters["triangles"] = double (triangles.size());
}
BENCHMARK (BM_Delaunay100k)->Arg (100000)->Unit (benchmark::kMillisecond);

static void BM_ArcSegmentation (benchmark::State& state)
{
    const POSITION start (10, 0, 0, 0, 0, 0, 0, 0, 0), end (10, 0, 5, 0, 0, 0, 0, 0, 0);
    std::int64_t points = 0;
    for (auto _ : state)
    {
        ArcSegmenter s;
        s.Init (start, end, VECTOR (0, 0, 0), 2 * 3.14159265358979323846, 10.0, 0.001,
                VECTOR (0, 0, 5), VECTOR (0, 0, 1));
        POSITION p;
        while (s.Next (p) == 0)
            ++points;
        // The call that ends the loop is counted too.
        ++points;
        benchmark::DoNotOptimize (p);
    }
    state.counters["points/s"] = benchmark::Counter (double (points), benchmark::Counter::kIsRate);
}
BENCHMARK (BM_ArcSegmentation);

/** 5,000 closed polylines of 50 points, as the pads of a circuit board: rings
    on a 3 mm grid, every third one with a hole inside. */
static void FillBoard (PolyList& list)
{
    std::mt19937 rng (11);
    std::uniform_real_distribution<double> jitter (-0.2, 0.2);
    auto ring = [&list] (double cx, double cy, double r)
    {
        auto* p = new Poly();
        // The last vertex lies at 48/49 of a turn, so the start is not repeated before Close.
        for (int k = 0; k < 49; ++k)
        {
            const double a = 2 * 3.14159265358979323846 * k / 49;
            p->AddVertex (Vertex (cx + r * std::cos (a), cy + r * std::sin (a), 0.0));
        }
        p->Close (0.0);
        p->SetFilled (1);
        list.AddPoly (p);
    };
    // Three cells give four rings, so 5000 rings take 3750 cells. Neighbouring centres stay at
    // least 2.6 apart, more than two radii of 1.2, so outer rings never touch.
    for (int cell = 0; list.GetCount() < 5000; ++cell)
    {
        const double cx = (cell % 100) * 3.0 + jitter (rng), cy = (cell / 100) * 3.0 + jitter (rng);
        ring (cx, cy, 1.2);
        if (cell % 3 == 0 && list.GetCount() < 5000)
            ring (cx, cy, 0.5);
    }
}

static void BM_ProcessShapesBoard (benchmark::State& state)
{
    for (auto _ : state)
    {
        // Each iteration needs a freshly filled list, and pausing keeps that filling out of the
        // measured time.
        state.PauseTiming();
        PolyList list;
        FillBoard (list);
        state.ResumeTiming();
        list.ProcessShapes (true, false, false, 0.1, true, true);
        benchmark::DoNotOptimize (list.GetCount());
    }
}
BENCHMARK (BM_ProcessShapesBoard)->Unit (benchmark::kMillisecond)->Iterations (3);
