// Settings applied while the machine moves. One thread applies new settings
// the way the application does (the record replaced as a whole, then handed
// to the engine, the jog device and the machine state, and the controller's
// findings copied back into it as before a save), another changes the
// overrides, the jog speed, step and rounding and the optional pause the way
// the panels do, a third refreshes the machine state's positions and values
// the way the state refresh and the panels do, while a program runs on the
// simulator and a jog follows it. The engine, its planner, the jog device and
// the simulator read only their own copies and the control block, and the
// simulator's position reaches the record only through the machine state, so
// a ThreadSanitizer build reports nothing here (README: "Thread checks"); in
// every build a run keeps the settings in force at its start and the next
// run takes the ones applied meanwhile.

#include "EngineTestSupport.h"

#include "interpreter/state/ModalStateCls.h"

#include <algorithm>
#include <cstdlib>

using namespace EngineTest;

namespace
{
constexpr double xPlus[9] = { 1.0 };

/** Feed moves and traverses that end at X10 Y10 (mm). */
const char* const tour = "G21 G90 G0 X0 Y0\n"
                         "G1 X10 F1200\n"
                         "G1 Y10\n"
                         "G1 X0\n"
                         "G1 Y0\n"
                         "G0 X5 Y5\n"
                         "G1 X10 Y10\n"
                         "M30\n";

class EngineSettingsRace : public Engine
{
protected:
    void SetUp() override
    {
        Engine::SetUp();
        // The program reads a record of its own; the simulator is made as
        // the machine state's default factory makes it, with the machine
        // state's record, from the settings applied before the connect.
        own = std::make_unique<SettingsStruct> (MySettings);
        machine.ApplySettings (MySettings);
        makeController = [this]
        {
            auto s = std::make_unique<ObservedSim> (machine.MakeControllerContext().settings);
            sim = s.get();
            return std::unique_ptr<ControllerCls> (std::move (s));
        };
        program.ApplySettings (L"", *own);

        device = std::make_unique<JogDeviceCls> (machine, *engine);
        jogHost.device = device.get();
        jogHost.profile = host.profile;
        engine->SetHost (&jogHost);

        fine = std::make_unique<SettingsStruct> (MySettings);
        coarse = std::make_unique<SettingsStruct> (MySettings);
        for (double& s : coarse->motorStepsPerUnit)
            s = 2000.0;
        coarse->motionMaxSpeed = 80.0;
        coarse->jogTimeout = 4000;
    }

    void TearDown() override
    {
        stopThreads();
        engine->StopEngine();
        engine->SetHost (nullptr);
        Engine::TearDown();
        device.reset();
    }

    /** Applies record as the application does: the global record replaced
        as a whole, then handed on. */
    void apply (const SettingsStruct& record)
    {
        MySettings = record;
        engine->ApplySettings (MySettings);
        device->ApplySettings (MySettings);
        machine.ApplySettings (MySettings);
        machine.CopyControllerFacts (MySettings);
    }

    void startThreads()
    {
        running.store (true);
        applier = std::thread ([this]
        {
            for (int k = 0; running.load(); ++k)
            {
                apply (k % 2 == 0 ? *coarse : *fine);
                ++applied;
                std::this_thread::sleep_for (std::chrono::milliseconds (3));
            }
        });
        operatorPanel = std::thread ([this]
        {
            MotionControlBlock& block = engine->GetControlBlock();
            for (int k = 0; running.load(); ++k)
            {
                block.SetFeedOverride (0.5 + (k % 11) / 10.0);
                block.SetTraverseOverride (1.5 - (k % 7) / 10.0);
                block.SetSpindleOverride (0.8 + (k % 5) / 10.0);
                block.SetJogSpeed (2.0 + k % 5);
                block.SetJogStep (k % 2 == 0 ? 0.1 : 1.0);
                block.SetJogRound (k % 3 == 0 ? 0.0 : 0.01);
                block.SetPauseOptionalEnabled (k % 2 == 0);
                double speed = 0.0, step = 0.0, round = 0.0;
                device->GetCurrentJog (speed, step, round);
                ++changed;
                std::this_thread::sleep_for (std::chrono::milliseconds (2));
            }
        });
        refresh = std::thread ([this]
        {
            Interpreter::ModalStateCls state;
            for (int k = 0; running.load(); ++k)
            {
                machine.UpdateModalState (&state);
                machine.UpdatePositions (nullptr, k % 2 == 0);
                const auto positions = machine.GetPositionSnapshot();
                shown.store (positions.motorUnits[0] + machine.GetSpindleUi());
                ++refreshed;
                std::this_thread::sleep_for (std::chrono::milliseconds (2));
            }
        });
    }

    void stopThreads()
    {
        running.store (false);
        for (std::thread* t : { &applier, &operatorPanel, &refresh })
            if (t->joinable())
                t->join();
    }

    /** Over the Move calls: the largest change of the X or Y steps from one
        call to the next, and the steps of the last call. A sample moves a
        fraction of a millimetre; a run that changed its steps per millimetre
        on the way would jump by thousands of steps. */
    static void moveSteps (const std::vector<ControllerCall>& calls, int32_t& largestJump, int32_t last[2])
    {
        largestJump = 0;
        bool first = true;
        for (const ControllerCall& c : calls)
        {
            if (c.name != "Move")
                continue;
            if (! first)
                largestJump = std::max ({ largestJump, std::abs (c.steps[0] - last[0]), std::abs (c.steps[1] - last[1]) });
            first = false;
            last[0] = c.steps[0];
            last[1] = c.steps[1];
        }
    }

    std::unique_ptr<SettingsStruct> own, fine, coarse;
    std::unique_ptr<JogDeviceCls> device;
    JogHost jogHost;
    std::atomic<bool> running { false };
    std::atomic<int> applied { 0 }, changed { 0 }, refreshed { 0 };
    std::atomic<double> shown { 0.0 };
    std::thread applier, operatorPanel, refresh;
};
}

TEST_F (EngineSettingsRace, ARunKeepsItsSettingsWhileNewOnesAreAppliedAndTheOperatorChangesLiveValues)
{
    Start();
    Load (tour);
    startThreads();
    ASSERT_TRUE (WaitFor ([this] { return applied.load() > 2 && changed.load() > 2 && refreshed.load() > 2; }));

    std::atomic<int> ended { 0 };
    ASSERT_TRUE (engine->StartProgram (Counter (ended), 0, 0, 1));
    ASSERT_TRUE (WaitFor ([&] { return ended.load() > 0 && engine->IsIdle(); }, 60000));
    EXPECT_EQ (ended.load(), 1);

    // The run took 1000 or 2000 steps per mm, whichever was applied last
    // when it started, and kept them whatever was applied meanwhile.
    int32_t jump = 0, last[2] = { -1, -1 };
    moveSteps (sim->Calls(), jump, last);
    EXPECT_LT (jump, 1000);
    EXPECT_TRUE (last[0] == 10000 || last[0] == 20000) << last[0];
    EXPECT_EQ (last[1], last[0]);

    // A jog at the operator's changing speed, with settings still applied.
    const double x0 = MachineAxis (0);
    ASSERT_EQ (device->OperatorJogPressed (xPlus, false, JogDeviceCls::sourceKeyboard), 1);
    ASSERT_TRUE (WaitFor ([&] { return MachineAxis (0) > x0 + 0.05; }));
    device->OperatorJogReleased (JogDeviceCls::sourceKeyboard);
    ASSERT_TRUE (WaitIdle());

    stopThreads();
    apply (*coarse);
    // The simulator's position came back into the record, in its own steps
    // (the record it was made with: the settings of the fixture).
    EXPECT_NEAR (MySettings.simPosition[0], MachineStatus.stepPos[0].load(), 0.5);
    EXPECT_EQ (MySettings.serial, ControllerSim::simSerialNumber);
    sim->ClearCalls();
    ASSERT_TRUE (engine->StartProgram (Counter (ended), 0, 0, 1));
    ASSERT_TRUE (WaitFor ([&] { return ended.load() > 1 && engine->IsIdle(); }, 60000));
    EXPECT_EQ (ended.load(), 2);
    moveSteps (sim->Calls(), jump, last);
    EXPECT_LT (jump, 1000);
    EXPECT_EQ (last[0], 20000) << "the next run works with the settings applied last";
    EXPECT_EQ (last[1], 20000);
}
