#pragma once

// A count of heap allocations for the benchmarks: the benchmark executable
// replaces the global operator new (AllocationCounter.cpp) with one that bumps a
// relaxed atomic counter, cheap enough not to disturb the other benchmarks linked
// into the same executable. A benchmark reports the allocations its loop made per
// iteration (expected: 0 for the hot paths) by holding an AllocationCounter.

#include <benchmark/benchmark.h>

#include <atomic>

namespace BenchSupport
{
/** Allocations made by the process so far. */
long long HeapAllocations() noexcept;

/** Reports the allocations made while it lived as "allocs/iter", and optionally
    per unit of work (for example per sample) under a name of its own. */
class AllocationCounter
{
public:
    explicit AllocationCounter (benchmark::State& s) : state (s), start (HeapAllocations()) {}
    ~AllocationCounter()
    {
        const double made = double (HeapAllocations() - start);
        state.counters["allocs/iter"] = benchmark::Counter (made / double (state.iterations() > 0 ? state.iterations() : 1));
        if (units > 0.0)
            state.counters[unitName] = benchmark::Counter (made / units);
    }

    /** Also report the allocations per unit of work, units being the total over all iterations. */
    void PerUnit (const char* name, double totalUnits) { unitName = name; units = totalUnits; }

private:
    benchmark::State& state;
    long long start;
    const char* unitName = "";
    double units = 0.0;
};
}
