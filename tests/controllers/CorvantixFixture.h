/*
 * Puts a controller under test on top of a simulated device, so that its requests can be read back
 * without hardware. CorvantixRig owns the settings, status, control block, environment, device and
 * USB seam, and Context() hands the controller pointers to them. Make() builds a controller from
 * that context, and Open() builds one and opens it. Tests change the settings, device faults or
 * clocks in place and then look at the recorded calls or at RequestsOf(). The rig has to outlive
 * each controller made from it.
 */
#pragma once

#include "FakeLarchDevice.h"
#include "FakeLarchUsb.h"
#include "LinkFixture.h"

#include "controllers/ControllerCorvantix_Larch4.h"
#include "controllers/ControllerCorvantix_Larch9.h"
#include "controllers/ControllerCorvantix_LarchDRV.h"
#include "controllers/ControllerCorvantix_LarchECO.h"
#include "motion/MotionControlBlock.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>

namespace CorvantixTest
{

/** Records what a controller does to the application above it. */
struct RecordingEnvironment : ControllerEnvironment
{
    // Holds the last value written per number; an earlier write to the same number is lost.
    std::map<int, double> parameters;
    int clears = 0;
    bool spindle = false, mist = false, flood = false;

    void SetNumberedParameter (int number, double value) override { parameters[number] = value; }
    // Keeps the flags of the latest call, while clears tells how many calls there were.
    void ClearModalOutputs (bool s, bool m, bool f) override
    {
        ++clears;
        spindle = s;
        mist = m;
        flood = f;
    }
};

/** Settings for the maker's controllers: zero but for what the commands read. */
inline SettingsStruct CorvantixSettings()
{
    SettingsStruct s;
    // Overwrites the whole struct, so a field not set below is zero whatever default it may
    // declare.
    std::memset (&s, 0, sizeof (s));
    s.cycleTime = 0.001;
    s.motorStepWidth = 12;
    for (int i = 0; i < 9; ++i)
    {
        s.motorStepsPerUnit[i] = 100.0;
        // Identity mapping: output i drives axis i, so axis order and packet order agree in the
        // tests.
        s.motorOutputOrder[i] = i;
    }
    s.deviceBuffer = 128;
    s.deviceBufferSync = 32;
    s.deviceMaxPacket = 20;
    s.thcAxis = -1;
    s.spindleSpeedMax = 24000.0;
    s.speedSpindleOverride = 1.0;
    s.driverMicrostepping = 4;
    s.driverCurrent = 0.5;
    return s;
}

/** One fake device behind the USB seam and everything a controller needs,
    with clocks the test moves. */
struct CorvantixRig
{
    SettingsStruct settings = CorvantixSettings();
    MachineStatusData status;
    MotionControlBlock block;
    RecordingEnvironment environment;
    std::unique_ptr<FakeController::FakeLarchDevice> device;
    FakeController::FakeLarchUsb usb;
    // Both clocks stand still until a test changes them, so time-outs measured with them never run
    // out by themselves.
    int64_t ms = 1000;
    double seconds = 100.0;

    explicit CorvantixRig (int subType = LinkProtocol::subTypeLarch9, int32_t serial = 1234,
                           int32_t firmware = kRequiredFirmwareVersion)
    {
        FakeController::FakeLarchDevice::Config c;
        c.subType = subType;
        c.serial = serial;
        c.firmware = firmware;
        // Four different counts, so that a mix-up between the groups shows.
        c.eventCounts[0] = 5;
        c.eventCounts[1] = 6;
        c.eventCounts[2] = 7;
        c.eventCounts[3] = 8;
        device = std::make_unique<FakeController::FakeLarchDevice> (c);
        usb.AddDevice (*device);
    }

    // The two clock functions capture this, and the other fields are plain addresses of members. A
    // rig that was moved or copied would leave them pointing at the old object.
    ControllerContext Context()
    {
        ControllerContext c;
        c.settings = &settings;
        c.status = &status;
        c.controlBlock = &block;
        c.environment = &environment;
        c.usb = &usb;
        c.clockMs = [this] { return ms; };
        c.clockSeconds = [this] { return seconds; };
        return c;
    }

    /** The model class for a sub-type, on USB, not opened. */
    std::unique_ptr<ControllerCorvantix> Make (int subType, int32_t serial = -1)
    {
        switch (subType)
        {
            case LinkProtocol::subTypeLarch4: return std::make_unique<ControllerCorvantix_Larch4> (serial, 0, 0, Context());
            case LinkProtocol::subTypeLarchEco: return std::make_unique<ControllerCorvantix_LarchECO> (serial, 0, 0, Context());
            case LinkProtocol::subTypeLarchDrv: return std::make_unique<ControllerCorvantix_LarchDRV> (serial, 0, 0, Context());
            // A sub-type without a case of its own also becomes a Larch9.
            default: return std::make_unique<ControllerCorvantix_Larch9> (serial, 0, 0, Context());
        }
    }

    /** A Larch9 that opened. */
    std::unique_ptr<ControllerCorvantix> Open()
    {
        // The model follows the device's configured sub-type. A failed open is reported but does
        // not stop the test, and the unopened controller is still returned.
        auto c = Make (device->GetConfig().subType);
        EXPECT_TRUE (c->Open());
        return c;
    }

    /** Requests of one command number that reached the device since index from. */
    std::vector<std::vector<uint8_t>> RequestsOf (int command, size_t from = 0) const
    {
        // from counts requests of all commands, as GetRequestCount() does, so a count taken before
        // an action selects what came after it. Byte 1 of a request is its command number.
        std::vector<std::vector<uint8_t>> out;
        const auto all = device->GetRequests();
        for (size_t i = from; i < all.size(); ++i)
            if (all[i][1] == command)
                out.push_back (all[i]);
        return out;
    }
};

} // namespace CorvantixTest
