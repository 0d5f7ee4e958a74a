// The machine kinematics between the engine and the motors: every position
// sent becomes motor steps through the kinematics, the machine position is
// read back through them, and a move the machine cannot reach ends the run
// before it, with a message.

#include "EngineTestSupport.h"

#include "motion/kinematics/KinematicsHolder.h"
#include "motion/kinematics/KinematicsRunCheck.h"
#include "motion/kinematics/Kinematics_Bipod.h"
#include "support/RecordingAppServices.h"

#include <cmath>

using namespace EngineTest;

namespace
{
constexpr double motorDistance = 200.0;

double Wire1 (double x, double y) { return std::hypot (x, y); }
double Wire2 (double x, double y) { return std::hypot (motorDistance - x, y); }
}

class EngineKinematics : public Engine
{
protected:
    void SetUp() override
    {
        Engine::SetUp();
        auto bipod = std::make_unique<Kinematics_Bipod>();
        bipod->SetParameters ({ motorDistance });
        holder.Set (std::move (bipod));
        machine.SetKinematics (&holder);
        engine->SetKinematics (&check);

        // The wires hold the effector at (50, 50); the simulator keeps steps.
        MySettings.simPosition[0] = Wire1 (50.0, 50.0) * 1000.0;
        MySettings.simPosition[1] = Wire2 (50.0, 50.0) * 1000.0;
    }

    void TearDown() override
    {
        Engine::TearDown();
        machine.SetKinematics (nullptr);
    }

    /** The machine position of a Move's motor steps. */
    static std::pair<double, double> WorkOf (const ControllerCall& c)
    {
        const double l1 = c.steps[0] / 1000.0, l2 = c.steps[1] / 1000.0;
        const double x = (motorDistance * motorDistance + l1 * l1 - l2 * l2) / (2.0 * motorDistance);
        return { x, std::sqrt (std::max (0.0, l1 * l1 - x * x)) };
    }

    KinematicsHolder holder;
    KinematicsRunCheck check { holder };
};

TEST_F (EngineKinematics, MovesReachTheMotorsAsWireLengthsAndComeBackAsPositions)
{
    Start();
    EXPECT_NEAR (machine.GetMotorPosition()[0], 50.0, 1e-3);
    EXPECT_NEAR (machine.GetMotorPosition()[1], 50.0, 1e-3);
    EXPECT_NEAR (machine.GetMotorJointPosition()[0], Wire1 (50.0, 50.0), 1e-3);

    Load ("G21 G90 G1 X100 Y80 F3000\nM30\n");
    std::atomic<int> ended { 0 };
    ASSERT_TRUE (engine->StartProgram (Counter (ended), 0, 0, 1));
    ASSERT_TRUE (WaitFor ([&] { return ended.load() > 0 && engine->IsIdle(); }));
    ASSERT_TRUE (WaitIdle());
    EXPECT_EQ (ended.load(), 1);

    // The motors stand at the wire lengths of the target, and the machine
    // position read back is the target.
    EXPECT_NEAR (MachineStatus.motorPos[0].load(), Wire1 (100.0, 80.0), 1e-3);
    EXPECT_NEAR (MachineStatus.motorPos[1].load(), Wire2 (100.0, 80.0), 1e-3);
    EXPECT_NEAR (MachineAxis (0), 100.0, 2e-3);
    EXPECT_NEAR (MachineAxis (1), 80.0, 2e-3);

    // Every sample on the way lies on the programmed straight line.
    int moves = 0;
    for (const auto& c : sim->Calls())
    {
        if (c.name != "Move")
            continue;
        ++moves;
        const auto [x, y] = WorkOf (c);
        const double offLine = std::fabs ((x - 50.0) * 30.0 - (y - 50.0) * 50.0) / std::hypot (50.0, 30.0);
        EXPECT_LT (offLine, 5e-3) << x << " " << y;
        EXPECT_GE (x, 50.0 - 2e-3);
        EXPECT_LE (x, 100.0 + 2e-3);
    }
    EXPECT_GT (moves, 10);
}

TEST_F (EngineKinematics, AnUnreachableMoveEndsTheRunBeforeAnyOfItsMotion)
{
    CorvantixTest::RecordingAppServices log;
    Start();
    Load ("G21 G90 G1 X100 Y80 F3000\nG1 X150 Y-10\nG1 X60 Y60\nM30\n");
    std::atomic<int> ended { 0 };
    ASSERT_TRUE (engine->StartProgram (Counter (ended), 0, 0, 1));
    ASSERT_TRUE (WaitFor ([&] { return ended.load() > 0 && engine->IsIdle(); }));
    ASSERT_TRUE (WaitIdle());
    std::this_thread::sleep_for (std::chrono::milliseconds (30));
    EXPECT_EQ (ended.load(), 1);

    EXPECT_EQ (log.Count ("can not be reached"), 1) << log.GetLines().joinIntoString ("\n");
    EXPECT_TRUE (dialogs.HasAlert ("Machine limit reached."));
    EXPECT_NEAR (MachineAxis (0), 100.0, 2e-3);
    EXPECT_NEAR (MachineAxis (1), 80.0, 2e-3);
    for (const auto& c : sim->Calls())
        if (c.name == "Move")
        {
            EXPECT_GE (WorkOf (c).second, 50.0 - 2e-3) << "no step towards the refused target";
        }
}

TEST_F (EngineKinematics, StepsAndPositionsThatCannotBeConvertedAreRefused)
{
    CorvantixTest::RecordingAppServices log;
    Start();
    // Below the motors' line no wire can hold the effector: the step never
    // reaches the controller.
    const double down[9] = { 0.0, -1.0 };
    ASSERT_TRUE (engine->StartStepMove (down, 20.0, 60.0));
    ASSERT_TRUE (WaitIdle());
    EXPECT_NEAR (MachineAxis (1), 50.0, 2e-3);
    EXPECT_GE (log.Count ("can not be reached"), 1);

    // Wires that cannot meet have no machine position: every axis is undefined.
    machine.Disconnect();
    MySettings.simPosition[0] = 10000.0;
    MySettings.simPosition[1] = 10000.0;
    ASSERT_TRUE (machine.Connect (0, 0, 0, 0, 0));
    ASSERT_TRUE (WaitFor ([] { return std::fabs (MachineStatus.motorPos[0].load() - 10.0) < 1e-3; }));
    EXPECT_FALSE (std::isfinite (machine.GetMotorPosition()[0]));
    EXPECT_FALSE (std::isfinite (MachineAxis (1)));
    EXPECT_NEAR (machine.GetMotorJointPosition()[0], 10.0, 1e-3);
}

TEST_F (EngineKinematics, AChangeWhileIdleWaitsForNoRunAndRunsUnderTheStartLock)
{
    Start();
    int changes = 0;
    EXPECT_TRUE (engine->ChangeWhileIdle ([&] { ++changes; }));
    EXPECT_EQ (changes, 1);

    // A run held at an operator message: the change is refused, not run.
    Load ("G21 G90 G1 X60 Y50 F3000\n(msg,Go on?)\nG1 X70 Y50\nM30\n");
    std::atomic<int> ended { 0 };
    ASSERT_TRUE (engine->StartProgram (Counter (ended), 0, 0, 1));
    ASSERT_TRUE (WaitFor ([&] { return engine->IsDialogShown(); }));
    EXPECT_FALSE (engine->ChangeWhileIdle ([&] { ++changes; }));
    EXPECT_EQ (changes, 1);

    std::thread ([this] { engine->SendDialogButtonsASync (true, false, nullptr); }).join();
    ASSERT_TRUE (WaitFor ([&] { return ended.load() == 1 && engine->IsIdle(); }));
    ASSERT_TRUE (WaitIdle());
    EXPECT_TRUE (engine->ChangeWhileIdle ([&] { ++changes; }));
    EXPECT_EQ (changes, 2);
}
