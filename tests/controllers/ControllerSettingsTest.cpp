// The settings a controller works from: the machine state hands each new
// controller a record of its own, taken from the settings applied before its
// connect, and the controllers' findings (identity, the simulator's position)
// reach a settings record only through CopyControllerFacts.

#include "controllers/engine/EngineRig.h"

#include "MachineStateFixture.h"

#include "controllers/ControllerSim.h"
#include "controllers/MachineStateCls.h"
#include "controllers/MachineStatusData.h"
#include "settings/SettingsDefaults.h"
#include "settings/SettingsStruct.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
using EngineRig::WaitFor;

/** A machine state with the default factory: connection kind 0 gives the
    simulator, made with the machine state's own record. */
class ControllerSettings : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CorvantixTest::RestoreProgramStartStatus();
        record = CorvantixTest::SettingsFrom();
        record->cycleTime = 0.001;
        for (int i = 0; i < 9; ++i)
        {
            record->motorStepsPerUnit[i] = 100.0;
            record->simPosition[i] = 0.0;
            record->simBacklash[i] = 0.0;
            record->motorBacklashSteps[i] = 0.0;
        }
        record->simPosition[0] = 500.0;
        record->uiSpindleRPM = 0;
    }

    void TearDown() override
    {
        machine.ReleaseController();
        CorvantixTest::RestoreProgramStartStatus();
    }

    std::unique_ptr<SettingsStruct> record;
    MachineStateCls machine;
};
}

TEST_F (ControllerSettings, AControllerKeepsTheSettingsOfItsConnectAndTheNextOneTakesThoseAppliedSince)
{
    machine.ApplySettings (*record);
    // The machine state took a copy: what the caller's record does later is
    // no concern of the controller.
    record->motorStepsPerUnit[0] = 7.0;
    record->simPosition[0] = 0.0;

    ASSERT_TRUE (machine.Connect (0, 0, 0, 0, 0));
    EXPECT_DOUBLE_EQ (machine.GetMotorPositionAxis (0), 5.0) << "500 steps at 100 steps per mm";

    // Settings applied while the simulator runs wait for the next connect.
    record->motorStepsPerUnit[0] = 50.0;
    machine.ApplySettings (*record);
    machine.UpdateControllerNow();
    EXPECT_DOUBLE_EQ (machine.GetMotorPositionAxis (0), 5.0);

    // The simulator moves; its position reaches a record through the facts.
    const int32_t steps[9] = { 1234, 0, 0, 0, 0, 0, 0, 0, 0 };
    ASSERT_EQ (machine.SetPosition (1, 1, 1, steps), 1);
    ASSERT_TRUE (WaitFor ([this]
    {
        machine.UpdateControllerNow();
        return machine.GetMotorPositionAxis (0) > 12.0;
    }));
    SettingsStruct saved {};
    machine.CopyControllerFacts (saved);
    EXPECT_EQ (saved.simPosition[0], 1234.0);
    EXPECT_EQ (saved.serial, ControllerSim::simSerialNumber);
    EXPECT_EQ (saved.firmware, kRequiredFirmwareVersion);

    // The next simulator works from the settings applied meanwhile and starts
    // where the last one stopped, not at the applied record's position.
    ASSERT_TRUE (machine.Connect (0, 0, 0, 0, 0));
    EXPECT_DOUBLE_EQ (machine.GetMotorPositionAxis (0), 1234.0 / 50.0);

    // After the release the last position is still there to be saved.
    machine.ReleaseController();
    SettingsStruct atExit {};
    machine.CopyControllerFacts (atExit);
    EXPECT_EQ (atExit.simPosition[0], 1234.0);
}

TEST_F (ControllerSettings, TheValuesReadHereComeFromTheAppliedSettings)
{
    MachineStatus.spindle = 1000;
    MachineStatus.ctrlSpindleIdxRpm = 990;
    record->uiSpindleRPM = 1;
    machine.ApplySettings (*record);
    record->uiSpindleRPM = 0;
    EXPECT_EQ (machine.GetSpindleUi(), 990.0) << "the copy applied, not the caller's record";

    // Nothing connected yet: no identity to hand on, the record keeps its own.
    SettingsStruct kept {};
    kept.firmware = 111;
    kept.serial = 222;
    kept.simPosition[0] = 3.0;
    machine.CopyControllerFacts (kept);
    EXPECT_EQ (kept.firmware, 111);
    EXPECT_EQ (kept.serial, 222);
    EXPECT_EQ (kept.simPosition[0], 3.0);
}
