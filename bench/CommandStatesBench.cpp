// The recomputation of every command's enabled and checked state, as the
// refresh timer runs it after each change of state, over the global object's
// view of the system.
#include "commands/CommandsCls.h"
#include "commands/GlobalCommandHost.h"
#include "globals/MyGlobalsCls.h"

#include <benchmark/benchmark.h>

static void BM_UpdateAllCommandStates (benchmark::State& state)
{
    GlobalCommandHost host (MyGlobals);
    CommandsCls commands (host, host);
    commands.InitCommands();

    for (auto _ : state)
        benchmark::DoNotOptimize (commands.UpdateCommandStates (0, 0));
    state.SetItemsProcessed (state.iterations() * CommandsCls::lastStateSlot);
}
BENCHMARK (BM_UpdateAllCommandStates)->Unit (benchmark::kMicrosecond);
