// The PoKeys controllers against a PoKeys device in software: opening and
// its refusals, the order of the setup requests, the publication into the
// status record, outputs and PWM, failures that close the controller, and
// the I/O groups.

#include "FakePoKeys.h"

#include "controllers/ControllerPoLabs57CNC.h"
#include "controllers/ControllerPoLabs57CNCdb25.h"
#include "controllers/MachineStatusData.h"
#include "settings/SettingsStruct.h"

#include <gtest/gtest.h>

#include <atomic>

using namespace CorvantixTest;

namespace
{
// Runs the two PoKeys controllers against a device held in memory, so a test can set its inputs
// and faults and then read back which requests reached it. A test arranges the device and
// settings, builds a controller through the fixture, opens it, moves the clock and calls Update or
// an output method. It then compares the device's call log and registers with the published status
// record. The controller is handed pointers into the fixture, so the fixture has to be declared
// first and outlive it.
struct PoKeysFixture
{
    PoKeysFixture()
    {
        // With 100 steps per unit on each of the nine axes, a device position of -250 steps has to
        // be published as -2.5.
        for (int i = 0; i < 9; ++i)
            settings.motorStepsPerUnit[i] = 100.0;
        context.settings = &settings;
        context.status = &status;
        // Time is read through the fixture, so adding to clock moves the controller's time on
        // without any waiting.
        context.clockMs = [this] { return clock.load(); };
    }

    // The sleeper is replaced by one that only adds up the milliseconds asked for: waits cost no
    // real time, and their total can be checked in slept.
    template <typename Controller>
    std::unique_ptr<Controller> Make (int32_t serial = 31337)
    {
        auto c = std::make_unique<Controller> (serial, context, &library);
        c->SetSleeper ([this] (int ms) { slept += ms; });
        return c;
    }

    // The state belongs to the library, not to a connection, so faults can be planted before Open
    // and the log is still readable after Close.
    FakePoKeysState& Device() { return *library.state; }

    SettingsStruct settings {};
    MachineStatusData status;
    ControllerContext context;
    FakePoKeysLibrary library;
    std::atomic<int64_t> clock { 5000 };
    int slept = 0;
};

// Keeps the configuration and command requests in the order they were sent and drops the rest,
// such as plain status reads. rfind with position 0 matches only at the start of the name, so it
// is a prefix test.
std::vector<std::string> setupCalls (const std::vector<std::string>& calls)
{
    std::vector<std::string> v;
    for (const auto& c : calls)
        if (c.rfind ("Pin", 0) == 0 || c.rfind ("PWMConfiguration", 0) == 0 || c.rfind ("AxisConfiguration", 0) == 0
            || c.rfind ("PulseEngine", 0) == 0 || c.rfind ("Command", 0) == 0)
            v.push_back (c);
    return v;
}
} // namespace

TEST (ControllerPoLabs, OpenConnectsConfiguresAndPublishesTheIdentity)
{
    PoKeysFixture f;
    // Serial 0 names no particular device: the controller takes the one it finds and reports that
    // device's serial 31337 afterwards.
    auto c = f.Make<ControllerPoLabs57CNC> (0);
    EXPECT_EQ (c->GetDeviceType(), 4097);
    ASSERT_TRUE (c->Open());
    EXPECT_TRUE (c->IsReady());
    EXPECT_EQ (c->GetDeviceLink(), nullptr);
    EXPECT_NE (c->GetPoKeysDevice(), nullptr);
    EXPECT_EQ (f.library.searches, std::vector<int> { 500 });
    EXPECT_EQ (c->GetSerialNumber(), 31337);
    // The version packs to 503021, the same number that hwVersion must show in the status record
    // below.
    EXPECT_EQ (c->GetFirmwareVersion(), 100000 * 5 + 3000 + 21);
    EXPECT_EQ (c->GetRequiredVersion(), 0);
    EXPECT_EQ (f.slept, 1000);

    // Each status read reads the PWM configuration too; both models read the
    // axis configuration in place of the pulse engine setup.
    const std::vector<std::string> expected = {
        "Command7/1", "Command7/1",                 // USB: the request is repeated
        "PWMConfigurationGet",
        "PinConfigurationGet", "PWMConfigurationGet", "PinConfigurationSet", "PWMConfigurationSet",
        "AxisConfigurationGet0", "AxisConfigurationGet1", "AxisConfigurationGet2",
        "AxisConfigurationGet0", "AxisConfigurationGet1", "AxisConfigurationGet2",
        "PulseEngineReboot", "PWMConfigurationGet",
    };
    // Comparing whole vectors checks order and number together, so one extra, missing or swapped
    // setup request fails the test.
    EXPECT_EQ (setupCalls (f.Device().calls), expected);
    EXPECT_EQ (f.Device().Count ("PulseEngineSetup"), 0);
    EXPECT_EQ (f.Device().Count ("PulseEngineReboot"), 1);
    EXPECT_EQ (f.Device().pwmPeriod, 1250u);
    // The device arrays count from 0, so pin n is found at index n - 1.
    EXPECT_EQ (f.Device().functions[16], 9);    // pin 17
    EXPECT_EQ (f.Device().functions[44], 132);  // pin 45
    EXPECT_EQ (f.Device().functions[13], 2);    // pin 14
    EXPECT_EQ (f.Device().functions[40], 8);    // pin 41

    const MachineStatusData& m = f.status;
    EXPECT_EQ (m.deviceType.load(), 4097);
    EXPECT_EQ (m.serialNo.load(), 31337u);
    EXPECT_EQ (m.hwVersion.load(), 503021);
    EXPECT_EQ (m.versionOk.load(), 1);
    EXPECT_EQ (m.isInit.load(), 1);
    // The clock has not been moved since the fixture was built, so the connect time is its
    // starting value.
    EXPECT_EQ (m.connectTime.load(), 5000);
    EXPECT_EQ (m.outputCount.load(), 11);
    EXPECT_EQ (m.pwmCount.load(), 2);
    EXPECT_EQ (m.auxCount.load(), 4);
    EXPECT_EQ (m.auxValueMax.load(), 4095);
    EXPECT_EQ (m.inputCount.load(), 0);

    // Closing must undo the identity as well as the connection: the serial goes back to 0, the
    // required version from 0 to the constant, and isInit is cleared in the record.
    c->Close();
    EXPECT_FALSE (c->IsReady());
    EXPECT_EQ (c->GetSerialNumber(), 0);
    EXPECT_EQ (c->GetRequiredVersion(), kRequiredFirmwareVersion);
    EXPECT_EQ (f.Device().disconnects, 1);
    EXPECT_EQ (m.isInit.load(), 0);
}

TEST (ControllerPoLabs, OpenRefusesWhatItCannotDrive)
{
    struct Case
    {
        const char* what;
        int32_t deviceType;
        int32_t connection;
        // Name of the request the device is to refuse, spelled as it appears in the call log.
        const char* failing;
        bool present;
        int32_t serial;
        bool opens;
    };
    const Case cases[] = {
        { "57CNC on USB", 32, 0, "", true, 31337, true },
        { "57CNC on fast USB", 32, 2, "", true, 31337, true },
        { "57CNC on the network", 32, 1, "", true, 31337, true },
        { "db25 through the 57CNC class", 38, 0, "", true, 31337, true },
        { "another PoKeys model", 30, 0, "", true, 31337, false },
        { "unknown connection", 32, 5, "", true, 31337, false },
        { "init request fails", 32, 0, "Command7/1", true, 31337, false },
        { "no such device", 32, 0, "", false, 31337, false },
        { "another serial", 32, 0, "", true, 4, false },
        { "status fails", 32, 0, "Status2Get", true, 31337, false },
        { "reboot fails", 32, 0, "PulseEngineReboot", true, 31337, false },
        { "PWM setup fails", 32, 0, "PWMConfigurationSet", true, 31337, false },
    };
    for (const auto& k : cases)
    {
        // Each row gets its own device, status record and controller, so a fault planted for one
        // case cannot reach the next.
        PoKeysFixture f;
        f.Device().deviceType = k.deviceType;
        f.Device().connectionType = k.connection;
        if (*k.failing != 0)
            f.Device().failing.insert (k.failing);
        f.library.present = k.present;
        auto c = f.Make<ControllerPoLabs57CNC> (k.serial);
        EXPECT_EQ (c->Open(), k.opens) << k.what;
        EXPECT_EQ (c->IsReady(), k.opens) << k.what;
        EXPECT_EQ (f.status.isInit.load(), k.opens ? 1 : 0) << k.what;
        // A refused Open must leave no half-open device behind, and a later Update has to answer
        // 0.
        if (! k.opens)
        {
            EXPECT_EQ (c->GetPoKeysDevice(), nullptr) << k.what;
            EXPECT_EQ (c->Update (0), 0) << k.what;
        }
    }
    // On the network the init request is sent once, where USB sends it twice as the first test
    // expects.
    PoKeysFixture network;
    network.Device().connectionType = 1;
    auto c = network.Make<ControllerPoLabs57CNC>();
    ASSERT_TRUE (c->Open());
    EXPECT_EQ (network.Device().Count ("Command7/1"), 1);
}

TEST (ControllerPoLabs, UpdatePublishesAtMostOncePerInterval)
{
    PoKeysFixture f;
    auto c = f.Make<ControllerPoLabs57CNC>();
    ASSERT_TRUE (c->Open());
    // Counted after Open, so that only reads made by the two updates below are measured.
    const int reads = f.Device().Count ("StatusGet");
    // 11 ms exceeds the interval of 10, so the first update reads the device. The 5 ms that follow
    // do not, so the second answers 0 without a status read.
    f.clock += 11;
    EXPECT_EQ (c->Update (10), 1);
    f.clock += 5;
    EXPECT_EQ (c->Update (10), 0);
    EXPECT_EQ (f.Device().Count ("StatusGet"), reads + 1);
}

TEST (ControllerPoLabs, The57CncPublishesPositionsInputsAndPwm)
{
    PoKeysFixture f;
    f.Device().inputs[44] = 0;                  // pin 45 reads 0: its output shows on
    f.Device().analog[40] = 1000;
    f.Device().analog[43] = 4000;
    f.Device().externalOutputs[1] = 0x81;
    auto c = f.Make<ControllerPoLabs57CNC>();
    ASSERT_TRUE (c->Open());
    // A stale value on an axis the device will not report: with three axes, the update must write
    // 0 to axes 3 to 8, not leave them alone.
    f.status.stepPos[5] = 99;

    f.Device().positions[1] = -250;
    f.Device().axes = 3;
    f.clock += 100;
    ASSERT_EQ (c->Update (0), 1);
    const MachineStatusData& m = f.status;
    EXPECT_DOUBLE_EQ (m.motorPos[0].load(), 1.0);
    EXPECT_DOUBLE_EQ (m.motorPos[1].load(), -2.5);
    EXPECT_EQ (m.stepPos[1].load(), -250);
    for (int axis = 3; axis < 9; ++axis)
    {
        EXPECT_EQ (m.stepPos[axis].load(), 0) << axis;
        EXPECT_DOUBLE_EQ (m.motorPos[axis].load(), 0.0) << axis;
    }
    EXPECT_EQ (m.buffAvail.load(), 64);
    EXPECT_EQ (m.buffEmpty.load(), 1);
    EXPECT_EQ (m.limits.load(), 0x05u);
    EXPECT_EQ (m.extIn[0].load(), 0xF0u);
    EXPECT_EQ (m.extIn[1].load(), 0x0Fu);
    EXPECT_EQ (m.aux[0].load(), 1000);
    EXPECT_EQ (m.aux[3].load(), 4000);
    // 0x81 comes from the external output register, and bit 8 is output 9, which is on because pin
    // 45 reads 0.
    EXPECT_EQ (m.outputs.load(), 0x81u | 0x100u);
    // 1000000000 / (1250 * 40) gives 20000.
    EXPECT_EQ (m.pwm[0].freq.load(), 1000000000u / (1250u * 40u));

    // Output 10 drives PWM channel 5, 11 channel 2.
    ASSERT_EQ (c->OutputPWM (-1, -1, 10, 1000.0, 50.0, 0), 1);
    // Half of the 1250 period is 625. The record holds the same duty on a scale where 100000 is
    // fully on, hence 50000.
    EXPECT_EQ (f.Device().pwmDuty[5], 625u);
    EXPECT_EQ (m.pwm[0].duty.load(), 50000u);
    // The mask takes outputs 10 and 11, bits 9 and 10. Only the one with a duty above zero shows
    // on.
    EXPECT_EQ (m.outputs.load() & 0x600u, 0x200u);
    // Switching a PWM output on without a duty means the full period, 1250 of 1250.
    ASSERT_EQ (c->Output (-1, -1, 11, 1, 0), 1);
    EXPECT_EQ (f.Device().pwmDuty[2], 1250u);
    EXPECT_EQ (m.pwm[1].duty.load(), 100000u);
}

TEST (ControllerPoLabs, The57CncSwitchesItsOutputs)
{
    PoKeysFixture f;
    f.settings.mistPin = 3;
    f.settings.floodPin = 0;
    auto c = f.Make<ControllerPoLabs57CNC>();
    ASSERT_TRUE (c->Open());
    auto& d = f.Device();

    // The log is cleared so that the counts below cover this one call. Output 12 lies beyond the
    // eleven, and is answered with 1 though nothing is sent.
    d.calls.clear();
    EXPECT_EQ (c->Output (-1, -1, 12, 1, 0), 1);
    EXPECT_EQ (d.Count ("ExternalOutputsSet") + d.Count ("PWMUpdate") + d.Count ("SetSingle44"), 0);

    // Number 0 writes the value as a whole word: 5 sets bits 0 and 2. Output 8 then adds bit 7
    // (0x85), and switching output 1 off clears bit 0, leaving 0x84.
    EXPECT_EQ (c->Output (-1, -1, 0, 5, 0), 1);
    EXPECT_EQ (d.externalOutputs[1], 5);
    EXPECT_EQ (c->Output (-1, -1, 8, 1, 0), 1);
    EXPECT_EQ (c->Output (-1, -1, 1, 0, 0), 1);
    EXPECT_EQ (d.externalOutputs[1], 0x84);
    // Mist pin 3 is bit 2, which the word 5 had already set, so the register keeps its value.
    EXPECT_EQ (c->CoolantMist (-1, -1, 1, 0), 1);
    EXPECT_EQ (d.externalOutputs[1], 0x84 | 0x04);
    d.calls.clear();
    EXPECT_EQ (c->CoolantFlood (-1, -1, 1, 0), 1);   // no flood pin: nothing sent
    EXPECT_TRUE (d.calls.empty());
    EXPECT_EQ (c->Output (-1, -1, 9, 1, 0), 1);
    EXPECT_EQ (d.outputs[44], 1);
    EXPECT_EQ (c->Spindle (-1, -1, 1, 1000.0f, 0), 1);
    EXPECT_EQ (c->Move (0, 0, nullptr, 1.0f, 1.0f, nullptr, 0), 0);

    // A failed request closes the controller.
    d.failing.insert ("ExternalOutputsSet");
    EXPECT_EQ (c->Output (-1, -1, 2, 1, 0), 0);
    EXPECT_FALSE (c->IsReady());
    EXPECT_EQ (c->GetPoKeysDevice(), nullptr);
    // The fault is still in place, but the controller is already closed, so these calls answer 0
    // for want of a device.
    EXPECT_EQ (c->Output (-1, -1, 2, 1, 0), 0);
    EXPECT_EQ (c->Spindle (-1, -1, 1, 1000.0f, 0), 0);
    EXPECT_EQ (c->CoolantMist (-1, -1, 1, 0), 0);
    EXPECT_EQ (f.status.isInit.load(), 0);
}

TEST (ControllerPoLabs, FailedStatusReadClosesTheController)
{
    PoKeysFixture f;
    auto c = f.Make<ControllerPoLabs57CNCdb25>();
    ASSERT_TRUE (c->Open());
    f.Device().failing.insert ("DigitalIOGet");
    // 50 ms is well past the interval of 10, so this update does go to the device and meets the
    // failing read.
    f.clock += 50;
    EXPECT_EQ (c->Update (10), 0);
    EXPECT_FALSE (c->IsReady());
    EXPECT_EQ (c->GetPoKeysDevice(), nullptr);
    EXPECT_EQ (f.Device().disconnects, 1);
}

TEST (ControllerPoLabs, TheDb25SwitchesAndShowsItsFourOutputs)
{
    PoKeysFixture f;
    f.Device().deviceType = 38;
    // An input at 1 means the output is off, so with all pins at 1 only pin 14, set to 0 next,
    // shows on: bit 1, or 0x2.
    for (int i = 0; i < PoKeysDevice::pinCount; ++i)
        f.Device().inputs[i] = 1;
    f.Device().inputs[13] = 0;                  // pin 14: output 2 shows on
    auto c = f.Make<ControllerPoLabs57CNCdb25>();
    ASSERT_TRUE (c->Open());
    EXPECT_EQ (f.status.outputCount.load(), 4);
    EXPECT_EQ (f.status.pwmCount.load(), 0);
    EXPECT_EQ (f.status.outputs.load(), 0x2u);
    EXPECT_EQ (f.Device().functions[0], 4);     // pin 1 an output
    EXPECT_EQ (f.Device().functions[9], 2);     // pin 10 an input
    EXPECT_EQ (f.Device().functions[1], 0);     // pin 2 a step pin
    EXPECT_EQ (f.Device().Count ("DigitalIOSet"), 1);

    EXPECT_EQ (c->Output (-1, -1, 3, 1, 0), 1);
    EXPECT_EQ (f.Device().outputs[15], 1);
    // On this model number 0 switches all four outputs alike, pins 1, 14, 16 and 17, where the
    // 57CNC takes the value as a bit pattern.
    EXPECT_EQ (c->Output (-1, -1, 0, 1, 0), 1);
    for (int p : { 0, 13, 15, 16 })
        EXPECT_EQ (f.Device().outputs[p], 1) << p;
    f.Device().calls.clear();
    EXPECT_EQ (c->Output (-1, -1, 5, 1, 0), 1);
    EXPECT_EQ (f.Device().Count ("SetSingle0") + f.Device().Count ("SetSingle13"), 0);
    // Coolant, spindle and PWM requests are answered 0 on this model, yet the controller stays
    // open, as the next step needs.
    EXPECT_EQ (c->CoolantMist (-1, -1, 1, 0), 0);
    EXPECT_EQ (c->Spindle (-1, -1, 1, 1.0f, 0), 0);
    EXPECT_EQ (c->OutputPWM (-1, -1, 10, 1.0, 50.0, 0), 0);

    // The outputs are written in pin order: pin 1 is already cleared when pin 14 fails, and pin 16
    // keeps its 1.
    f.Device().failing.insert ("SetSingle13");
    EXPECT_EQ (c->Output (-1, -1, 0, 0, 0), 0);
    EXPECT_EQ (f.Device().outputs[0], 0);
    EXPECT_EQ (f.Device().outputs[15], 1);      // stopped at the first failure
    EXPECT_FALSE (c->IsReady());
}

TEST (ControllerPoLabs, IOGroups)
{
    PoKeysFixture f;
    // Neither controller is opened: the groups can be described without a device, and the states
    // come from the status record filled in below.
    auto cnc = f.Make<ControllerPoLabs57CNC>();
    auto db25 = f.Make<ControllerPoLabs57CNCdb25>();
    EXPECT_EQ (cnc->GetIOGroupCount(), 12);
    EXPECT_EQ (db25->GetIOGroupCount(), 2);

    IOGroupInfo info;
    ASSERT_TRUE (cnc->GetIOGroup (0, info));
    // The id is 100 plus the group's index, and GetIOGroupState takes the id, not the index.
    EXPECT_EQ (info.groupId, 100);
    EXPECT_EQ (info.caption, "PoKeys57CNC");
    ASSERT_TRUE (cnc->GetIOGroup (1, info));
    EXPECT_EQ (info.caption, "Output");
    EXPECT_EQ (info.entries[0].name, "S2");
    // Line breaks take up an entry of their own, so an entry's index is not its output number.
    EXPECT_EQ (info.entries[4].kind, IOGroupInfo::entryLineBreak);
    EXPECT_EQ (info.entries[10].name, "45");
    EXPECT_EQ (info.entries[12].kind, IOGroupInfo::entryPwmIndicator);
    EXPECT_EQ (info.entries[12].name, "17");
    EXPECT_EQ (info.entries[14].kind, IOGroupInfo::entryEnd);
    ASSERT_TRUE (cnc->GetIOGroup (2, info));
    EXPECT_EQ (info.groupId, 102);
    EXPECT_EQ (info.entries[0].kind, IOGroupInfo::entryEnd);
    ASSERT_TRUE (cnc->GetIOGroup (7, info));
    EXPECT_EQ (info.caption, "Aux");
    EXPECT_EQ (info.entries[0].name, "41");
    EXPECT_EQ (info.entries[3].kind, IOGroupInfo::entryPwmIndicator);
    ASSERT_TRUE (cnc->GetIOGroup (11, info));
    EXPECT_EQ (info.caption, "Ext2 Out");
    EXPECT_FALSE (cnc->GetIOGroup (12, info));
    ASSERT_TRUE (db25->GetIOGroup (0, info));
    EXPECT_EQ (info.caption, "PoKeys57CNCdb25");
    EXPECT_EQ (info.entries[9].name, "ES");
    ASSERT_TRUE (db25->GetIOGroup (1, info));
    EXPECT_EQ (info.entries[3].name, "4");
    EXPECT_FALSE (db25->GetIOGroup (2, info));

    // Bits 0 to 8 and bit 10 are set, bit 9 is not. The PWM entries must ignore these bits and
    // show the duties: 25000 at index 9 and 75000 at index 10, with 100000 as full scale.
    f.status.outputs = 0x1FFu | 0x400u;
    f.status.pwm[0].duty = 25000;
    f.status.pwm[1].duty = 75000;
    f.status.pwmDutyMax = 100000;
    // The 57CNC still answers with 11 states although the record now says 4 outputs.
    f.status.outputCount = 4;
    int32_t states[32], full[32];
    ASSERT_EQ (cnc->GetIOGroupState (101, states, full), 11);
    EXPECT_EQ (states[8], 1);
    EXPECT_EQ (states[9], 25000);
    EXPECT_EQ (full[10], 100000);
    EXPECT_EQ (states[10], 75000);
    EXPECT_EQ (cnc->GetIOGroupState (100, states, full), 7);
    // Group 102 begins with its end entry, so it has no states to give.
    EXPECT_EQ (cnc->GetIOGroupState (102, states, full), 0);
    EXPECT_EQ (db25->GetIOGroupState (101, states, full), 4);
    EXPECT_EQ (db25->GetIOGroupState (103, states, full), 0);
}
