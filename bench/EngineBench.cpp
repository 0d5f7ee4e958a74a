// Benchmarks of the motion engine on the simulator, in real time: a dense 3D
// surfacing program streamed through interpreter, engine, planner and
// simulator (records per second through the engine, and how often the
// controller's buffer ran dry after the start), and the CPU time the idle
// engine and simulator take over ten seconds.

#include "controllers/ControllerSim.h"
#include "controllers/MachineStateCls.h"
#include "controllers/MachineStatusData.h"
#include "expression/Evaluator.h"
#include "globals/MyGlobalsCls.h"
#include "settings/SettingsStruct.h"
#include "interpreter/source/GMCodeTables.h"
#include "interpreter/source/ProgramCls.h"
#include "motion/engine/MotionEngineCls.h"

#include "../tests/motion/engine/EngineRig.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>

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

    double processCpuSeconds()
    {
        rusage u {};
        getrusage (RUSAGE_SELF, &u);
        return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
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

    double seconds = 0.0, records = 0.0, empty = 0.0, executed = 0.0;
    for (auto _ : state)
    {
        std::atomic<bool> done { false };
        rig.sim->ResetCounters();
        const auto start = std::chrono::steady_clock::now();
        rig.engine->StartProgram ([&done] { done.store (true); }, 0, 0, 1);
        while (! done.load())
            std::this_thread::sleep_for (std::chrono::milliseconds (5));
        seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
        records = rig.program.recordCount;
        // The run's own end leaves the buffer empty once.
        empty = (double) std::max<int64_t> (0, rig.sim->GetEmptyBufferCount() - 1);
        executed = (double) rig.sim->GetExecutedCount();
        state.SetIterationTime (seconds);
    }
    state.counters["records_per_s"] = records / seconds;
    state.counters["empty_buffer_moments"] = empty;
    state.counters["controller_commands"] = executed;
    state.counters["run_s"] = seconds;
}
BENCHMARK (BM_EngineSurfaceStream)->Arg (100000)->Iterations (1)->UseManualTime()->Unit (benchmark::kSecond);

static void BM_EngineIdleCpu (benchmark::State& state)
{
    Rig rig;
    std::this_thread::sleep_for (std::chrono::milliseconds (200));
    double percent = 0.0;
    for (auto _ : state)
    {
        const double before = processCpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        std::this_thread::sleep_for (std::chrono::seconds (10));
        const double wall = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
        percent = 100.0 * (processCpuSeconds() - before) / wall;
        state.SetIterationTime (wall);
    }
    state.counters["idle_cpu_percent_of_a_core"] = percent;
}
BENCHMARK (BM_EngineIdleCpu)->Iterations (1)->UseManualTime()->Unit (benchmark::kSecond);
