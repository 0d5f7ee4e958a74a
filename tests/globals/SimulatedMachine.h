#pragma once

// The global machine state and motion engine driving the built-in simulator,
// for the tests of the user interface parts that move the machine (panels,
// windows, the 3D view, the handlers): the program's modal state as start-up
// prepares it, a form stand-in so the interface counts as ready, the engine
// running. Runs G-code texts and waits, with the message loop running, for
// conditions.
#include "controllers/MachineStatusData.h"
#include "expression/Evaluator.h"
#include "globals/MyGlobalsCls.h"
#include "interpreter/run/GMCodeTables.h"
#include "globals/FormStandIn.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace PanelsTest
{
using CorvantixTest::FormStandIn;

class SimulatedMachine
{
public:
    /** withForm false: the caller's main window is the interface host. */
    explicit SimulatedMachine (bool withForm = true)
    {
        Interpreter::BuildCodeRowIndexes();
        auto& program = MyGlobals.program;
        program.modalState.Reset (true, true, true);
        program.modalState.SetMachineStateProvider (&MyGlobals.machineState);
        program.modalState.RegisterSystemParameters();
        evaluator.AddSymbolProvider (&program.modalState);
        program.SetExpressionEvaluator (&evaluator);
        if (withForm)
            MyGlobals.SetUIHost (&form);
        ownsForm = withForm;
        MyGlobals.machineState.Init();
        MyGlobals.StartMotionEngine();
        MyGlobals.initialised.store (true);
        WaitFor ([] { return MyGlobals.machineState.IsInit() && MyGlobals.motionEngine.IsReadyForCommand(); }, 5000);
        // The engine thread resets its run contexts when it starts, after
        // StartEngine has returned; a code run started in that moment would be
        // freed under the caller (see the report), so the thread gets time first.
        WaitFor ([] { return false; }, 300);
    }

    ~SimulatedMachine()
    {
        MyGlobals.jogDevice.Stop (true);
        MyGlobals.StopMotionEngine();
        if (ownsForm)
            MyGlobals.SetUIHost (nullptr);
        MyGlobals.program.SetExpressionEvaluator (nullptr);
        MyGlobals.initialised.store (false);
    }

    /** Pumps the message loop (and the derived positions) until done answers true. */
    static bool WaitFor (const std::function<bool()>& done, int timeoutMs)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
        while (juce::Time::getMillisecondCounter() < end)
        {
            Tick();
            if (done())
                return true;
            juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
        }
        Tick();
        return done();
    }

    /** What the state refresh does before the panels read: the derived positions. */
    static void Tick() { MyGlobals.machineState.UpdatePositions (&MyGlobals.program.modalState, MySettings.units == 1); }

    /** Starts a G-code text once the machine is idle and the controller's
        buffer has drained (the engine refuses a start before). */
    static bool Run (const juce::String& code)
    {
        WaitFor ([] { return IsIdle() && MyGlobals.machineState.IsBuffEmpty(); }, 5000);
        return MyGlobals.motionEngine.StartCode (nullptr, code, false, nullptr);
    }

    static bool IsIdle() { return MyGlobals.machineState.IsIdle(); }
    static double MotorPosition (int axis) { return MachineStatus.motorPos[axis].load(); }

private:
    Corvantix::ExpressionUtils::Evaluator evaluator;
    FormStandIn form;
    bool ownsForm = true;
};
}
