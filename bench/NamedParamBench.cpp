// Reading and writing named system parameters by name through the modal
// state's store, as programs, expressions and panels do, with the heap
// allocations per iteration (expected 0 for lower-case names).
#include "AllocationCounter.h"
#include "interpreter/state/ModalStateCls.h"

#include <benchmark/benchmark.h>

namespace
{
// A modal state for one benchmark, filled before any measuring: the system parameters are
// registered, a position is set and the parameters 1 to 300 are stored, each holding its own
// number.
struct RegisteredState
{
    RegisteredState()
    {
        state.RegisterSystemParameters();
        state.programPos = POSITION (1, 2, 3, 4, 5, 6, 7, 8, 9);
        // A few hundred numbered and user parameters, as a running program has.
        for (int n = 1; n <= 300; ++n)
            state.parameters.SetValue (std::to_string (n), true, true, n, -1, 1, 0, 0);
    }
    Interpreter::ModalStateCls state;
};

// The state is built before the counter, so its allocations are not counted; and as locals are
// destroyed in reverse order, the counter ends before the state is freed. The callers pass -1 as
// the index for names read without one.
void ReadByName (benchmark::State& bench, const char* name, int32_t index, bool metric)
{
    RegisteredState s;
    AllocationCounter counter (bench);
    for (auto _ : bench)
        benchmark::DoNotOptimize (s.state.parameters.GetValue (name, metric, true, index));
}
}

static void BM_NamedParamRead_ProgramX (benchmark::State& b) { ReadByName (b, "_x", -1, true); }
static void BM_NamedParamRead_ProgramXInch (benchmark::State& b) { ReadByName (b, "_x", -1, false); }
// The index 2 goes in as a number here; BM_NamedParamRead_BarIndex writes the same index into the
// name as text.
static void BM_NamedParamRead_WorkAxisIndexed (benchmark::State& b) { ReadByName (b, "_work_axis", 2, true); }
static void BM_NamedParamRead_Setting (benchmark::State& b) { ReadByName (b, "_motorspeed_x", -1, true); }
static void BM_NamedParamRead_LongName (benchmark::State& b) { ReadByName (b, "_tc_unload_pin2delay2", -1, true); }
static void BM_NamedParamRead_MixedCase (benchmark::State& b) { ReadByName (b, "_Current_Tool", -1, true); }
static void BM_NamedParamRead_Missing (benchmark::State& b) { ReadByName (b, "_no_such_name", -1, true); }
BENCHMARK (BM_NamedParamRead_ProgramX);
BENCHMARK (BM_NamedParamRead_ProgramXInch);
BENCHMARK (BM_NamedParamRead_WorkAxisIndexed);
BENCHMARK (BM_NamedParamRead_Setting);
BENCHMARK (BM_NamedParamRead_LongName);
BENCHMARK (BM_NamedParamRead_MixedCase);
BENCHMARK (BM_NamedParamRead_Missing);

static void BM_NamedParamRead_BarIndex (benchmark::State& bench)
{
    RegisteredState s;
    AllocationCounter counter (bench);
    // Whatever it costs to take the index out of the text is measured together with the lookup.
    for (auto _ : bench)
        benchmark::DoNotOptimize (s.state.parameters.GetValueIndexed ("_work_axis|2", true, true));
}
BENCHMARK (BM_NamedParamRead_BarIndex);

static void BM_NamedParamWrite_WorkOffset (benchmark::State& bench)
{
    RegisteredState s;
    AllocationCounter counter (bench);
    double v = 0.0;
    for (auto _ : bench)
    {
        // Counts 1, 2 and so on up to 100, then 0 and up again, so each write differs from the one
        // before it and the offset stays within 0 to 100.
        v = v < 100.0 ? v + 1.0 : 0.0;
        benchmark::DoNotOptimize (s.state.parameters.SetValue ("_workoff_x", true, true, v, -1, 1, 0, 0));
    }
}
BENCHMARK (BM_NamedParamWrite_WorkOffset);
