// Benchmarks of the motion engine on the simulator, in real time: a dense 3D
// surfacing program streamed through interpreter, engine, planner and
// simulator (records per second through the engine, and how often the
// controller's buffer ran dry after the start, the engine's doing apart from
// the moments the whole machine was held up), and the CPU time the idle
// engine and simulator take over ten seconds, thread by thread.

#include "controllers/ControllerSim.h"
#include "controllers/MachineStateCls.h"
#include "controllers/MachineStatusData.h"
#include "expression/Evaluator.h"
#include "globals/MyGlobalsCls.h"
#include "settings/SettingsStruct.h"
#include "interpreter/run/GMCodeTables.h"
#include "interpreter/source/ProgramCls.h"
#include "engine/MotionEngineCls.h"

#include "controllers/engine/EngineRig.h"
#include "MachinePauseWatch.h"
#include "ThreadTimes.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{
    /** A raster over a wavy surface: rows of 0.01 mm steps at a high feed.
        The heights carry six decimals: rounded to four, the surface becomes a
        staircase whose corners, a few thousandths of a radian each, hold the
        planned speed far below the feed, and the run then measures the corners
        rather than the engine. */
    std::string surfaceProgram (int moves)
    {
        std::string text = "G21 G90 G17 G94\nG0 X0 Y0 Z1\nG1 Z0 F3000\nF30000\n";
        text.reserve ((size_t) moves * 32);
        const int perRow = 2000;
        char line[96];
        for (int i = 0; i < moves; ++i)
        {
            const int row = i / perRow;
            int k = i % perRow;
            if (row % 2)
                k = perRow - 1 - k;
            const double x = 0.01 * k, y = 0.5 * row;
            const double z = -1.0 + 0.5 * std::sin (x / 3.0) * std::cos (y / 2.0);
            std::snprintf (line, sizeof (line), "G1 X%.4f Y%.4f Z%.6f\n", x, y, z);
            text += line;
        }
        text += "G0 Z5\nM30\n";
        return text;
    }

    /** The engine, the loaded program and the simulator, as the application has them. */
    struct Rig
    {
        Rig()
        {
            // A fast router (500 mm/s feed, 2 g): the simulator moves in real
            // time, so the machine's own limits must leave the engine as the
            // part that is measured.
            EngineRig::SetMachineSettings (600.0, 20000.0, 700.0, 40000.0, 32768);
            EngineRig::PrepareProgram (program, machine, evaluator);
            engine = std::make_unique<MotionEngineCls> (machine, program);
            machine.SetControlBlock (&engine->GetControlBlock());
            machine.SetControllerFactory ([this] (int32_t, int32_t, int32_t, int32_t, int32_t) -> std::unique_ptr<ControllerCls>
            {
                auto s = std::make_unique<ControllerSim>();
                sim = s.get();
                return s;
            });
            machine.Init();
            machine.Connect (0, 0, 0, 0, 0);
            engine->StartEngine();
        }

        ~Rig()
        {
            engine->StopEngine();
            machine.ReleaseController();
            machine.SetControlBlock (nullptr);
        }

        MachineStateCls machine;
        Corvantix::ExpressionUtils::Evaluator evaluator;
        Interpreter::ProgramCls program;
        std::unique_ptr<MotionEngineCls> engine;
        ControllerSim* sim = nullptr;
    };
}

static void BM_EngineSurfaceStream (benchmark::State& state)
{
    const int moves = (int) state.range (0);
    Rig rig;
    const std::string text = surfaceProgram (moves);
    rig.program.LoadMemory (nullptr, nullptr, nullptr, true, text.data(), (int) text.size(), L"surface.nc", true);
    rig.program.WaitForLoad();

    double seconds = 0.0, records = 0.0, empty = 0.0, late = 0.0, executed = 0.0;
    double inPause = 0.0, pauses = 0.0, pausedMs = 0.0, longestPauseMs = 0.0;
    for (auto _ : state)
    {
        std::atomic<bool> done { false };
        rig.sim->ResetCounters();
        MachinePauseWatch watch;
        const auto start = std::chrono::steady_clock::now();
        rig.engine->StartProgram ([&done] { done.store (true); }, 0, 0, 1);
        while (! done.load())
            std::this_thread::sleep_for (std::chrono::milliseconds (5));
        seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
        const std::vector<MachinePauseWatch::Pause> held = watch.Stop();
        records = rig.program.recordCount;
        // The run's own end leaves the buffer empty once, last.
        std::vector<double> moments = rig.sim->GetEmptyBufferTimes();
        if (! moments.empty())
            moments.pop_back();
        // An empty buffer while the whole machine was held up, or before the
        // engine could refill a buffer's worth after it, is the machine's;
        // the others are the engine's.
        const double bufferMs = (ControllerSim::ringSlots - 1 - ControllerSim::reservedPlaces) * MySettings.cycleTime * 1000.0;
        inPause = MachinePauseWatch::CountWithin (moments, held, bufferMs);
        empty = (double) std::max<int64_t> (0, rig.sim->GetEmptyBufferCount() - 1) - inPause;
        late = (double) rig.sim->GetLateCycleCount();
        executed = (double) rig.sim->GetExecutedCount();
        pauses = (double) held.size();
        pausedMs = longestPauseMs = 0.0;
        for (const auto& p : held)
        {
            pausedMs += p.endMs - p.startMs;
            longestPauseMs = std::max (longestPauseMs, p.endMs - p.startMs);
        }
        state.SetIterationTime (seconds);
    }
    state.counters["records_per_s"] = records / seconds;
    // Moments the engine let the controller's buffer run dry.
    state.counters["empty_buffer_moments"] = empty;
    // Empty moments while the whole machine was held up (no thread of the
    // process ran for longer than the buffer lasts), and those hold-ups.
    state.counters["empty_in_machine_pause"] = inPause;
    state.counters["machine_pauses"] = pauses;
    state.counters["machine_paused_ms"] = pausedMs;
    state.counters["longest_machine_pause_ms"] = longestPauseMs;
    // Periods the simulator's own thread owed after waking late with the
    // buffer full to the engine's window: its delay, not an underrun.
    state.counters["simulator_late_cycles"] = late;
    state.counters["controller_commands"] = executed;
    state.counters["run_s"] = seconds;
}
BENCHMARK (BM_EngineSurfaceStream)->Arg (100000)->Arg (500000)->Iterations (1)->UseManualTime()->Unit (benchmark::kSecond);

static void BM_EngineIdleCpu (benchmark::State& state)
{
    Rig rig;
    std::this_thread::sleep_for (std::chrono::milliseconds (200));
    for (auto _ : state)
    {
        // The whole process, this thread's sleep included: what an idle
        // engine and simulator cost, thread by thread.
        const ThreadTimes before = ThreadTimes::Read();
        const auto start = std::chrono::steady_clock::now();
        std::this_thread::sleep_for (std::chrono::seconds (10));
        const ThreadTimes after = ThreadTimes::Read();
        const double wall = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
        ThreadTimes::AddCounters (state, ThreadTimes::Difference (before, after), wall);
        state.SetIterationTime (wall);
    }
}
BENCHMARK (BM_EngineIdleCpu)->Iterations (1)->UseManualTime()->Unit (benchmark::kSecond);
