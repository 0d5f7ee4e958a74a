#pragma once

#include "RecordingController.h"

#include "controllers/MachineStateCls.h"
#include "controllers/MachineStatusData.h"
#include "settings/SettingsStruct.h"
#include "motion/MotionControlBlock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <vector>

namespace CorvantixTest
{

/** Puts the process's machine status record back to its state at program
    start. Reset alone keeps what a controller reported of its model (the I/O
    counts and full-scale values, spindleOn, lastReportIdx), so a test that
    sets them would otherwise hand them to every test after it. */
inline void RestoreProgramStartStatus()
{
    const MachineStatusData start;
    MachineStatus.Reset();
    MachineStatus.spindleOn = start.spindleOn.load();
    MachineStatus.lastReportIdx = start.lastReportIdx.load();
    MachineStatus.outputCount = start.outputCount.load();
    MachineStatus.pwmCount = start.pwmCount.load();
    MachineStatus.pwmDutyMax = start.pwmDutyMax.load();
    MachineStatus.inputCount = start.inputCount.load();
    MachineStatus.limitCount = start.limitCount.load();
    MachineStatus.jogCount = start.jogCount.load();
    MachineStatus.ctrlCount = start.ctrlCount.load();
    MachineStatus.auxCount = start.auxCount.load();
    MachineStatus.auxValueMax = start.auxValueMax.load();
    MachineStatus.extInCount = start.extInCount.load();
    MachineStatus.extOutCount = start.extOutCount.load();
}

/** A machine state linked to a control block of its own, with a factory that
    hands out RecordingControllers and keeps a pointer to the last one (the
    machine state owns it). Every test starts from the status record of
    program start; the settings record and the status record are put back
    afterwards. */
class MachineState : public ::testing::Test
{
protected:
    struct FactoryCall
    {
        int32_t kind, model, serial, ip, port;
    };

    void SetUp() override
    {
        savedSettings = std::make_unique<SettingsStruct> (MySettings);
        RestoreProgramStartStatus();
        machine.SetControlBlock (&block);
        machine.SetControllerFactory ([this] (int32_t kind, int32_t model, int32_t serial, int32_t ip, int32_t port)
                                          -> std::unique_ptr<ControllerCls>
        {
            factoryCalls.push_back ({ kind, model, serial, ip, port });
            if (! makeController)
                return nullptr;
            auto c = std::make_unique<RecordingController> (1, kRequiredFirmwareVersion, 4711);
            c->openResult = nextOpenResult;
            c->destroyed = &destroyedControllers;
            last = c.get();
            return c;
        });
        machine.Init();
    }

    void TearDown() override
    {
        machine.ReleaseController();
        MySettings = *savedSettings;
        RestoreProgramStartStatus();
    }

    /** Connects a recording controller that opens. */
    RecordingController& ConnectRecorder()
    {
        makeController = true;
        nextOpenResult = true;
        EXPECT_TRUE (machine.Connect (0, 0, 0, 0, 0));
        return *last;
    }

    std::unique_ptr<SettingsStruct> savedSettings;
    std::atomic<int> destroyedControllers { 0 };
    MotionControlBlock block;
    MachineStateCls machine;
    std::vector<FactoryCall> factoryCalls;
    bool makeController = true;
    bool nextOpenResult = true;
    RecordingController* last = nullptr;
};

} // namespace CorvantixTest
