#pragma once

#include "controllers/MachineStateCls.h"
#include "expression/Evaluator.h"
#include "settings/SettingsDefaults.h"
#include "settings/SettingsStruct.h"
#include "interpreter/run/GMCodeTables.h"
#include "interpreter/source/ProgramCls.h"

#include <chrono>
#include <functional>
#include <thread>

/** What the engine's tests and benchmarks set up alike, without a test
    framework: the settings of a fast simulated machine, the loaded program
    linked to a machine state, and a bounded wait. */
namespace EngineRig
{

/** Polls cond every millisecond for at most timeoutMs; true when it held. */
inline bool WaitFor (const std::function<bool()>& cond, int timeoutMs = 20000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);
    while (std::chrono::steady_clock::now() < end)
    {
        if (cond())
            return true;
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }
    return cond();
}

/** Every setting at its default, then path and axis limits (units/s, units/s²),
    1000 steps per unit, 1 ms samples, the simulator at the origin without
    backlash and no stop script. */
inline void SetMachineSettings (double pathSpeed, double pathAcceleration, double axisSpeed, double axisAcceleration,
                                int ringSize)
{
    CorvantixTest::ReadSettingsInto (MySettings);
    MySettings.motionEngineBuffer = ringSize;
    MySettings.cycleTime = 0.001;
    MySettings.motionMaxSpeed = pathSpeed;
    MySettings.motionMaxAcceleration = MySettings.motionMaxDeceleration = pathAcceleration;
    for (int i = 0; i < 9; ++i)
    {
        MySettings.motorMaxSpeed[i] = axisSpeed;
        MySettings.motorMaxAcceleration[i] = MySettings.motorMaxDeceleration[i] = axisAcceleration;
        MySettings.motorStepsPerUnit[i] = 1000.0;
        MySettings.simPosition[i] = 0.0;
        MySettings.simBacklash[i] = 0.0;
    }
    MySettings.speedTraverse = 6000.0;
    MySettings.simBacklashEnabled = 0;
    MySettings.eventOnStop[0] = 0;
    Interpreter::BuildCodeRowIndexes();
}

/** The loaded program reading the machine through machine, with an evaluator. */
inline void PrepareProgram (Interpreter::ProgramCls& program, MachineStateCls& machine,
                            Corvantix::ExpressionUtils::Evaluator& evaluator)
{
    // First: the modal state starts from the settings record it is linked to.
    program.ApplySettings (L"", MySettings);
    program.modalState.Reset (true, true, true);
    program.modalState.SetMachineStateProvider (&machine);
    program.modalState.RegisterSystemParameters();
    evaluator.AddSymbolProvider (&program.modalState);
    program.SetExpressionEvaluator (&evaluator);
}

} // namespace EngineRig
