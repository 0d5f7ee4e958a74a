#pragma once

#include "RecordingController.h"

#include "controllers/MachineStateCls.h"
#include "globals/SettingsStruct.h"
#include "motion/MotionControlBlock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <vector>

namespace CorvantixTest
{

/** A machine state linked to a control block of its own, with a factory that
    hands out RecordingControllers and keeps a pointer to the last one (the
    machine state owns it). The settings record and the status record are put
    back afterwards. */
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
        MachineStatus.Reset();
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
        MachineStatus.Reset();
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
