// Benchmarks of the nine-axis position arithmetic that the interpreter and the
// planner run for every block, with a count of heap allocations per iteration
// (expected: 0). The count comes from replacing the global operator new of the
// benchmark executable here, once for all benchmarks (AllocationCounter.h); it
// is a relaxed atomic increment, cheap enough not to disturb the other
// benchmarks linked into the same executable.
#include "AllocationCounter.h"
#include "core/Position.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace
{
std::atomic<long long> heapAllocations { 0 };

void* CountedAllocate (std::size_t size)
{
    heapAllocations.fetch_add (1, std::memory_order_relaxed);
    if (void* p = std::malloc (size != 0 ? size : 1))
        return p;
    throw std::bad_alloc();
}
}

long long HeapAllocationCount() noexcept
{
    return heapAllocations.load (std::memory_order_relaxed);
}

void* operator new (std::size_t size) { return CountedAllocate (size); }
void* operator new[] (std::size_t size) { return CountedAllocate (size); }
// The non-throwing forms too (the motion ring allocates with them): left to
// the library, their blocks would come from its allocator and be freed here.
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    heapAllocations.fetch_add (1, std::memory_order_relaxed);
    return std::malloc (size != 0 ? size : 1);
}
void* operator new[] (std::size_t size, const std::nothrow_t& tag) noexcept { return operator new (size, tag); }
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }

// A typical block step: work offset added, end point filled from the current
// position, a feed interpolated and the result compared with the last one.
static void BM_PositionBlockArithmetic (benchmark::State& state)
{
    POSITION current (10, 20, 30, 0, 0, 0, 0, 0, 0);
    const POSITION offset (1.5, -2.5, 0.25, 0, 0, 0, 0, 0, 0);
    POSITION word (POSITION::Undefined());
    word.SetX (12.5);
    word.SetZ (-1);
    AllocationCounter counter (state);
    double t = 0.0;
    for (auto _ : state)
    {
        POSITION end (word);
        end += offset;
        end.FillUndefined (current);
        const POSITION mid = POSITION::Lerp (current, end, t);
        const POSITION delta = (end - current) * 0.5 + mid / 4.0;
        const bool same = delta.IsEqual (current);
        benchmark::DoNotOptimize (same);
        benchmark::DoNotOptimize (current = end);
        t = t < 1.0 ? t + 0.125 : 0.0;
    }
}
BENCHMARK (BM_PositionBlockArithmetic);

static void BM_PositionAddScale (benchmark::State& state)
{
    POSITION a (1, 2, 3, 4, 5, 6, 7, 8, 9);
    const POSITION b (0.5, 0.25, 0.125, 1, 1, 1, 2, 2, 2);
    AllocationCounter counter (state);
    for (auto _ : state)
    {
        a = a + b * 0.001 - b * 0.001;
        benchmark::DoNotOptimize (a);
    }
}
BENCHMARK (BM_PositionAddScale);

static void BM_PositionDistance (benchmark::State& state)
{
    const POSITION a (1, 2, 3, 4, 5, 6, 7, 8, 9);
    POSITION b (9, 8, 7, 6, 5, 4, 3, 2, 1);
    AllocationCounter counter (state);
    for (auto _ : state)
    {
        benchmark::DoNotOptimize (b);
        benchmark::DoNotOptimize (a.Distance (b));
    }
}
BENCHMARK (BM_PositionDistance);
