// What command scripts read of the command layer and write to the engine,
// run by the motion engine on the simulator: the pending target of the "To
// ..." commands and the tool number of the tool commands as the handlers'
// machine access sets them, and the override and jog values, which a script
// reads and changes in the engine's copy that the running machine uses.
#include "handlers/GlobalMachineAccess.h"
#include "handlers/scripts/CommandScripts.h"
#include "globals/SimulatedMachine.h"

#include "motion/MotionControlBlock.h"
#include "support/gui/LookFixture.h"

#include <memory>

using Corvantix::GetCommandScriptUtf8;
using PanelsTest::SimulatedMachine;

namespace
{
class ScriptHostInfo : public CorvantixTest::LookFixture
{
protected:
    void SetUp() override
    {
        LookFixture::SetUp();
        access = std::make_unique<GlobalMachineAccess> (MyGlobals);
        machine = std::make_unique<SimulatedMachine>();
        // What the settings application hands the program: its feeds and rates.
        MyGlobals.program.ApplySettings (std::wstring(), MySettings);
    }

    void TearDown() override
    {
        MyGlobals.motionEngine.RequestStop();
        SimulatedMachine::WaitFor ([] { return MyGlobals.motionEngine.IsIdle(); }, 5000);
        machine.reset();
        access.reset();
        LookFixture::TearDown();
    }

    /** Runs the text on the engine and waits for its end. */
    static bool RunToEnd (const std::string& text)
    {
        if (! SimulatedMachine::Run (juce::String (text)))
            return false;
        return SimulatedMachine::WaitFor ([] {
            return MyGlobals.motionEngine.IsIdle() && MyGlobals.machineState.IsBuffEmpty() && SimulatedMachine::IsIdle();
        }, 10000);
    }

    static MotionControlBlock& Engine() { return MyGlobals.motionEngine.GetControlBlock(); }

    std::unique_ptr<GlobalMachineAccess> access;
    std::unique_ptr<SimulatedMachine> machine;
};
} // namespace

TEST_F (ScriptHostInfo, TheMoveToScriptGoesToThePendingTargetOfItsEnabledAxes)
{
    ASSERT_TRUE (RunToEnd ("G21 G90 G1 X1 Y1 Z1 F1200"));
    // X and Z are given, Y is not: it stays where it is.
    access->SetMoveTarget (POSITION (12.0, -40.0, -3.5), POSITION (1.0, 0.0, 1.0), 0.0, false);
    ASSERT_TRUE (RunToEnd (GetCommandScriptUtf8 (645)));
    EXPECT_NEAR (SimulatedMachine::MotorPosition (0), 12.0, 1e-6);
    EXPECT_NEAR (SimulatedMachine::MotorPosition (1), 1.0, 1e-6);
    EXPECT_NEAR (SimulatedMachine::MotorPosition (2), -3.5, 1e-6);
}

TEST_F (ScriptHostInfo, TheSelectScriptTakesTheToolNumberTheCommandSet)
{
    for (int tool : { 7, 0, 12 })
    {
        SCOPED_TRACE (tool);
        access->SetToolNumber (tool);
        RunToEnd (GetCommandScriptUtf8 (539));
        EXPECT_EQ (MyGlobals.program.modalState.currentTool, tool);
    }
}

TEST_F (ScriptHostInfo, OverrideAndJogWritesOfAScriptActOnTheEngine)
{
    ASSERT_TRUE (RunToEnd ("#<_ovrd_speedfeed> = 0.5\n#<_jog_speed> = 7"));
    EXPECT_DOUBLE_EQ (Engine().GetFeedOverride(), 0.5) << "the factor the planner runs with";
    EXPECT_DOUBLE_EQ (Engine().GetJogSpeed(), 7.0);
    EXPECT_DOUBLE_EQ (MySettings.speedFeedOverride, 0.5) << "and the record the panels show";

    // The factor in force is the engine's: a script reads that one.
    Engine().SetSpindleOverride (1.25);
    ASSERT_TRUE (RunToEnd ("#<_ovrd_speedtraverse> = [#<_ovrd_spindle> / 2]"));
    EXPECT_DOUBLE_EQ (Engine().GetTraverseOverride(), 0.625);
}

TEST_F (ScriptHostInfo, TheMoveToSelectedLineScriptGoesToTheLineTheListingPublished)
{
    ASSERT_TRUE (RunToEnd ("G21 G90 G1 X1 Y1 Z1 F1200"));

    // No line selected: the script leaves the machine where it is.
    GlobalHostInfo::InterfaceState state;
    access->GetHostInfo().PublishInterface (state);
    ASSERT_TRUE (RunToEnd (GetCommandScriptUtf8 (661)));
    EXPECT_NEAR (SimulatedMachine::MotorPosition (0), 1.0, 1e-6);

    state.selectedRow = 4;
    state.selectedPosition = POSITION (5.0, -6.0, -2.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0);
    access->GetHostInfo().PublishInterface (state);
    ASSERT_TRUE (RunToEnd (GetCommandScriptUtf8 (661)));
    EXPECT_NEAR (SimulatedMachine::MotorPosition (0), 5.0, 1e-6);
    EXPECT_NEAR (SimulatedMachine::MotorPosition (1), -6.0, 1e-6);
    EXPECT_NEAR (SimulatedMachine::MotorPosition (2), -2.0, 1e-6);
}

TEST_F (ScriptHostInfo, ScriptsReadTheMeasuredPointsTheEngineKeeps)
{
    ASSERT_TRUE (RunToEnd ("(pointsclear)\n(point,X3 Y4 Z-1)\n(point,X7 Y-2 Z0)"));
    ASSERT_EQ (MyGlobals.motionEngine.GetPointList().GetCount(), 2);
    // The second point's X and Y, and the count as the Z of the move.
    ASSERT_TRUE (RunToEnd ("G21 G90 G53 G0 X#<_point_x_num|1> Y#<_point_y_num|1> Z[-#<_pointcnt>]"));
    EXPECT_NEAR (SimulatedMachine::MotorPosition (0), 7.0, 1e-6);
    EXPECT_NEAR (SimulatedMachine::MotorPosition (1), -2.0, 1e-6);
    EXPECT_NEAR (SimulatedMachine::MotorPosition (2), -2.0, 1e-6);
}

TEST_F (ScriptHostInfo, InterfaceValuesReadZeroUntilTheStartAndThenWhatTheFormPublished)
{
    GlobalHostInfo::InterfaceState state;
    state.uiReady = true;
    state.width = 1024;
    state.height = 700;
    state.progress = 0.25;
    access->GetHostInfo().PublishInterface (state);

    const auto moveTo = [] (const char* name) {
        return RunToEnd (std::string ("G21 G90 G53 G0 X[#<") + name + "> / 100]");
    };
    ASSERT_TRUE (moveTo ("_ui_width"));
    EXPECT_NEAR (SimulatedMachine::MotorPosition (0), 0.0, 1e-6) << "before the start-up has ended";

    access->GetHostInfo().SetStarted (true);
    ASSERT_TRUE (moveTo ("_ui_width"));
    EXPECT_NEAR (SimulatedMachine::MotorPosition (0), 10.24, 1e-6);
    ASSERT_TRUE (moveTo ("_isuiready"));
    EXPECT_NEAR (SimulatedMachine::MotorPosition (0), 0.01, 1e-6);
    access->GetHostInfo().SetStarted (false);
}
