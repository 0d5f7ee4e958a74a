#pragma once

// A count of heap allocations for benchmarks. The benchmark executable replaces
// the global operator new once (in PositionBench.cpp); every benchmark that
// wants its allocations per iteration reports them with AllocationCounter.
#include <benchmark/benchmark.h>

/** Heap allocations made by the benchmark executable so far. */
long long HeapAllocationCount() noexcept;

/** Reports the allocations made while the benchmark loop ran, per iteration,
    as the counter "allocs/iter" (expected 0 on the hot paths). */
class AllocationCounter
{
public:
    explicit AllocationCounter (benchmark::State& s) : state (s), start (HeapAllocationCount()) {}
    ~AllocationCounter()
    {
        const double made = double (HeapAllocationCount() - start);
        state.counters["allocs/iter"] = benchmark::Counter (made / double (state.iterations() > 0 ? state.iterations() : 1));
    }

    AllocationCounter (const AllocationCounter&) = delete;
    AllocationCounter& operator= (const AllocationCounter&) = delete;

private:
    benchmark::State& state;
    long long start;
};
