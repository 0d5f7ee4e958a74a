// Open, close, status, reply events, set-up and I/O groups of the maker's
// controllers, against the fake device behind the USB seam.

#include "CorvantixFixture.h"

#include "controllers/ControllerFactory.h"

using namespace CorvantixTest;
using namespace LinkProtocol;

namespace
{
/** The entries of a group as text: "|" line break, "||" wider break, "_" gap,
    names with "*" for valued indicators. */
std::string Layout (const IOGroupInfo& g)
{
    std::string out;
    for (const auto& e : g.entries)
    {
        // The end entry closes the list, and whatever stands behind it is not part of the group.
        if (e.kind == IOGroupInfo::entryEnd)
            break;
        if (! out.empty())
            out += " ";
        switch (e.kind)
        {
            case IOGroupInfo::entryLineBreak: out += "|"; break;
            case IOGroupInfo::entryWideBreak: out += "||"; break;
            case IOGroupInfo::entryGap: out += "_"; break;
            case IOGroupInfo::entryPwmIndicator: out += "*" + e.name.toStdString(); break;
            default: out += e.name.toStdString(); break;
        }
    }
    return out;
}

/** The command and second argument of each request, "1/0 1/1 ...". */
std::string Commands (const std::vector<std::vector<uint8_t>>& requests, size_t from = 0)
{
    std::string out;
    // The command is byte 1 of the request and the second argument the 16-bit value at offset 4.
    for (size_t i = from; i < requests.size(); ++i)
        out += (out.empty() ? "" : " ") + std::to_string (requests[i][1]) + "/"
               + std::to_string (PacketBytes::GetU16 (requests[i].data(), 4));
    return out;
}

// A blank status block for the tests to fill in. Offsets count from the start of the block,
// without a packet header.
std::vector<uint8_t> Status224()
{
    return std::vector<uint8_t> (224, 0);
}
} // namespace

// Runs the whole opening for each model. The models differ in character and number of groups, but
// share the device type, the first group's layout and the exact sequence of packets.
TEST (ControllerCorvantix, OpensEveryModelAndPublishesItsIdentity)
{
    struct Case
    {
        int subType;
        int modelCharacter;
        int groupCount;
        const char* caption;
    };
    const Case cases[] = {
        { subTypeLarch9, '1', 12, "Larch" },
        { subTypeLarch4, '2', 11, "Larch4" },
        { subTypeLarchEco, '3', 6, "LarchECO" },
        { subTypeLarchDrv, '4', 8, "LarchDRV" },
    };
    for (const auto& c : cases)
    {
        CorvantixRig rig (c.subType, 4321);
        // Made but not opened, so that the result of Open can be checked here.
        auto controller = rig.Make (c.subType);
        ASSERT_TRUE (controller->Open()) << c.caption;
        EXPECT_TRUE (controller->IsReady());
        EXPECT_EQ (controller->GetModelCharacter(), c.modelCharacter);
        EXPECT_EQ (controller->GetConnectionClass(), 1);
        EXPECT_EQ (controller->GetSerialNumber(), 4321);
        EXPECT_EQ (controller->GetDeviceType(), 258);
        EXPECT_EQ (controller->GetIOGroupCount(), c.groupCount);
        IOGroupInfo info;
        ASSERT_TRUE (controller->GetIOGroup (0, info));
        EXPECT_EQ (info.caption, juce::String (c.caption));
        EXPECT_EQ (Layout (info), "ER _ AL MT | LM SL TH _ ES");

        EXPECT_EQ (rig.status.isInit, 1);
        EXPECT_EQ (rig.status.deviceType, 258);
        EXPECT_EQ (rig.status.serialNo, 4321u);
        EXPECT_EQ (rig.status.hwVersion, kRequiredFirmwareVersion);
        EXPECT_EQ (rig.status.versionOk, 1);
        EXPECT_EQ (rig.status.connectTime, rig.ms);
        EXPECT_EQ (rig.status.limitCount, 9);
        // This is the full scale of the duty values: 25000 stands for 25 %.
        EXPECT_EQ (rig.status.pwmDutyMax, 100000u);

        // Identification, the set-up records in their order, the spindle and
        // coolant switched off around them, and the first poll.
        EXPECT_EQ (Commands (rig.device->GetRequests()),
                   "1/0 1/1 1/255 1/2 69/1 2/2 2/5 2/10 2/3 2/4 2/6 2/7 2/8 2/9 2/11 2/12 2/13 69/1 71/0 73/0 1/1")
            << c.caption;
    }
}

// A failed Open must leave the object not ready and the status not initialised. The last block is
// the contrast: a different firmware version is reported but does not prevent opening.
TEST (ControllerCorvantix, OpenFailsCleanly)
{
    {
        // The device reports a model this family does not know.
        CorvantixRig rig;
        FakeController::FakeLarchDevice::Config odd;
        // The serial text below still names a known model, so the device is found in the list and
        // its own answer alone gives it away.
        odd.subType = 10;
        FakeController::FakeLarchDevice device (odd);
        FakeController::FakeLarchUsb usb;
        FakeController::FakeLarchUsb::Entry e;
        e.device = &device;
        e.description.vendorId = usbVendorId;
        e.description.productId = usbProductId;
        e.description.vendorInterface = true;
        e.serialText = FakeController::FakeLarchUsb::SerialTextFor (subTypeLarch9, 1234);
        usb.AddEntry (e);
        ControllerContext context = rig.Context();
        context.usb = &usb;
        // Declared last in the block, so it is destroyed before the fake USB layer and the device
        // it points to.
        ControllerCorvantix_Larch9 c (-1, 0, 0, context);
        EXPECT_FALSE (c.Open());
        EXPECT_FALSE (c.IsReady());
        EXPECT_EQ (rig.status.isInit, 0);
    }
    {
        // A serial number that no device has.
        CorvantixRig rig;
        auto c = rig.Make (subTypeLarch9, 999);
        EXPECT_FALSE (c->Open());
        // Not one request was sent, so the serial number is compared before the device is spoken
        // to.
        EXPECT_EQ (rig.device->GetRequestCount(), 0);
    }
    {
        // A cycle time the device cannot take leaves it unconfigured: closed.
        CorvantixRig rig;
        // The other Open calls use a cycle of 0.001 s. The check on the timing record below shows
        // that the device has not stored this one.
        rig.settings.cycleTime = 0.6;
        auto c = rig.Make (subTypeLarch9);
        EXPECT_FALSE (c->Open());
        EXPECT_FALSE (c->IsReady());
        EXPECT_TRUE (rig.device->GetSetupRecord (setupTiming).empty());
    }
    {
        // Other firmware opens, reported as not the required version.
        CorvantixRig rig (subTypeLarch9, 1234, 20200101);
        auto c = rig.Open();
        EXPECT_TRUE (c->IsReady());
        EXPECT_EQ (rig.status.versionOk, 0);
        EXPECT_EQ (c->GetFirmwareVersion(), 20200101);
    }
}

// The settings are written before Open because opening sends the records. Payload offsets are 8
// less than the request offsets given in the remarks, as the header is not stored.
TEST (ControllerCorvantix, SetupRecordsCarryTheSettings)
{
    CorvantixRig rig;
    SettingsStruct& s = rig.settings;
    s.motorOutputReverse[1] = 1;
    s.motorOutputInvert[0] = 1;
    s.motorOutputInvert[8] = 1;
    s.eStopEnabled = 1;
    s.ioMPGPPR = 400;
    s.spindleEncIdxPPRDiv = 3;
    s.ioExtSEL1Timer = 10;
    s.thcAxis = 2;
    s.thcPin[0] = 1;
    s.thcPin[2] = 3;
    s.thcRangeMin = -1.5;
    s.thcRangeMax = 2.25;
    s.thcSpeed = 10.0;
    auto c = rig.Open();

    // Record 2: 0.001 s as 204 MHz ticks, 12 us x 204, the two masks, the order.
    EXPECT_EQ (FirstDifference (rig.device->GetSetupRecord (2),
                                Payload ({ { 0, "e0 1c 03 00 90 09 02 00 00 00 01 01 00 00 00 01 02 03 04 05 06 07 08" } })), "");
    const auto options = rig.device->GetSetupRecord (7);
    // 504 is a full 512-byte request without its 8-byte header.
    ASSERT_EQ (options.size(), 504u);
    EXPECT_EQ (options[0], 1);                              // request offset 8
    EXPECT_EQ (PacketBytes::GetU16 (options.data(), 6), 400u);   // 14
    EXPECT_EQ (PacketBytes::GetU16 (options.data(), 116), 3u);   // 124
    // One millisecond is 204000 ticks at 204 MHz, so the setting of 10 is taken as milliseconds.
    EXPECT_EQ (PacketBytes::GetI32 (rig.device->GetSetupRecord (9).data(), 20), 10 * 204000);   // 28
    // Record 12: pins, axis, the range and speed in steps of axis Z (100/unit).
    EXPECT_EQ (FirstDifference (rig.device->GetSetupRecord (12),
                                Payload ({ { 0, "01 00 03 02 6a ff ff ff e1 00 00 00 00 01 00 00" } })), "");
    // Record 13: microstepping and round(0.5 A x 0.5 / 3.3 x 1024) = 78.
    EXPECT_EQ (FirstDifference (rig.device->GetSetupRecord (13),
                                Payload ({ { 0, "04 00 00 00 4e 00" } })), "");
}

// The time since the last poll must exceed the interval, not just reach it: with 10 ms asked for,
// a poll happens after 11 but not after 10. A call that returns 0 sends nothing, hence only three
// more requests.
TEST (ControllerCorvantix, UpdateKeepsItsInterval)
{
    CorvantixRig rig;
    auto c = rig.Open();
    const int polls = rig.device->GetRequestCount();
    rig.ms += 20;
    EXPECT_EQ (c->Update (10), 1);
    EXPECT_EQ (c->Update (10), 0);
    rig.ms += 10;
    EXPECT_EQ (c->Update (10), 0);
    rig.ms += 1;
    EXPECT_EQ (c->Update (10), 1);
    EXPECT_EQ (c->Update (0), 0);           // the same millisecond
    rig.ms += 1;
    EXPECT_EQ (c->Update (0), 1);
    EXPECT_EQ (rig.device->GetRequestCount(), polls + 3);
}

// Feeds one hand-made status block through Update and checks each value in its published unit. Y
// gets 200 steps per unit so that a mix-up with the 100 of the other axes would show.
TEST (ControllerCorvantix, StatusBlockReachesTheStatusRecord)
{
    CorvantixRig rig;
    rig.settings.motorStepsPerUnit[1] = 200.0;
    rig.settings.thcAxis = 0;
    auto c = rig.Open();

    auto s = Status224();
    PacketBytes::PutU16 (s.data(), 0, 100);                 // free slots
    PacketBytes::PutI32 (s.data(), 4, 42);                  // executing index
    PacketBytes::PutU32 (s.data(), 8, 1u << 7);             // motors off, limits on
    PacketBytes::PutI32 (s.data(), 16, 300);                // Y steps
    PacketBytes::PutI16 (s.data(), 50, -20);                // Y backlash
    PacketBytes::PutI32 (s.data(), 68, 250);                // THC offset
    PacketBytes::PutFloat (s.data(), 72, 12.5f);
    s[84] = 0xFF;                                           // spindle direction -1
    s[86] = 1;                                              // flood
    PacketBytes::PutU32 (s.data(), 88, 0x10);               // output 5
    PacketBytes::PutU32 (s.data(), 96, 5000);               // PWM 2 at 500 Hz
    PacketBytes::PutU32 (s.data(), 108, 25000);             // with 25 %
    PacketBytes::PutU32 (s.data(), 140, 1u << 16);          // error input
    PacketBytes::PutU16 (s.data(), 146, 512);               // aux 2
    PacketBytes::PutI32 (s.data(), 172, 1234);              // handwheel 12.34 rpm
    PacketBytes::PutI32 (s.data(), 180, 5);                 // handwheel counts
    PacketBytes::PutI32 (s.data(), 204, 17);
    PacketBytes::PutU32 (s.data(), 220, 9);
    rig.device->SetStatusOverride (s);
    rig.ms += 20;
    ASSERT_EQ (c->Update (10), 1);

    EXPECT_EQ (rig.status.buffAvail, 100);
    // 127 slots less the 100 free ones leaves 27 in use.
    EXPECT_NEAR (rig.status.buffUtil, 27.0 / 127.0, 1e-12);
    EXPECT_EQ (rig.status.srcIdx, 42);
    EXPECT_EQ (rig.status.motorsEnabled, 0);
    EXPECT_EQ (rig.status.limitsEnabled, 1);
    // 300 / 200 = 1.5, and the backlash of -20 / 200 = -0.1. The THC offset uses the steps of its
    // own axis: 250 / 100 = 2.5.
    EXPECT_DOUBLE_EQ (rig.status.motorPos[1], 1.5);
    EXPECT_DOUBLE_EQ (rig.status.motorDelta[1], -0.1);
    EXPECT_DOUBLE_EQ (rig.status.thc, 2.5);
    EXPECT_DOUBLE_EQ (rig.status.speed, 12.5);
    EXPECT_EQ (rig.status.spindleDir, -1);
    EXPECT_EQ (rig.status.spindleOn, 1);
    EXPECT_EQ (rig.status.flood, 1);
    // Output 5 is bit 4, 0x10, from the block's own output word. Output 2 is not set there, but
    // its running PWM adds bit 1, 0x02.
    EXPECT_EQ (rig.status.outputs, 0x12u);                  // output 2 runs its PWM
    EXPECT_EQ (rig.status.pwm[1].freq, 5000u);
    EXPECT_EQ (rig.status.error, 1);
    EXPECT_EQ (rig.status.aux[1], 512);
    EXPECT_DOUBLE_EQ (rig.status.ctrlMpgRpm, 12.34);
    EXPECT_EQ (rig.status.ctrlMpgVal, 5);
    EXPECT_EQ (rig.status.reportIdx, 17);
    EXPECT_EQ (rig.status.lastReportIdx, 17);
    EXPECT_EQ (rig.status.errorEvents, 9u);

    // The handwheel counts add up; a negative line leaves the last line.
    PacketBytes::PutI32 (s.data(), 204, -1);
    rig.device->SetStatusOverride (s);
    rig.ms += 20;
    c->Update (10);
    // The device reports counts since the last poll, so the same 5 read twice makes 10.
    EXPECT_EQ (rig.status.ctrlMpgVal, 10);
    EXPECT_EQ (rig.status.reportIdx, -1);
    EXPECT_EQ (rig.status.lastReportIdx, 17);

    // THC on no axis publishes 0.
    rig.settings.thcAxis = -1;
    rig.ms += 20;
    c->Update (10);
    EXPECT_DOUBLE_EQ (rig.status.thc, 0.0);

    // Closing resets the running index and line to -1 but keeps the last valid line, so it can
    // still be read after the connection is gone.
    c->Close();
    EXPECT_EQ (rig.status.srcIdx, -1);
    EXPECT_EQ (rig.status.reportIdx, -1);
    EXPECT_EQ (rig.status.lastReportIdx, 17);
    EXPECT_EQ (rig.status.isInit, 0);
}

// A reply numbered n puts its element count in parameter n - 1 and its elements from n on. For
// numbers from 100001 the event key is n - 100000, so reply 100010 signals key 10.
TEST (ControllerCorvantix, SecondStatusWritesParametersAndSignalsItsEvent)
{
    CorvantixRig rig;
    auto c = rig.Open();
    juce::WaitableEvent* ten = c->CreateReplyEvent (10);
    // Asking again for a key gives the same event, so a waiter and the code that prepared the wait
    // share one signal.
    EXPECT_EQ (c->CreateReplyEvent (10), ten);

    rig.device->QueueStatusB (100010, 3, 1, { 7, 8, 250 });
    rig.ms += 20;
    c->Update (10);
    EXPECT_EQ (rig.status.returnParam, 100010);
    EXPECT_EQ (rig.environment.parameters[100009], 3.0);
    EXPECT_EQ (rig.environment.parameters[100010], 7.0);
    EXPECT_EQ (rig.environment.parameters[100011], 8.0);
    EXPECT_EQ (rig.environment.parameters[100012], 250.0);
    // A timeout of 0 only asks whether the event is signalled and does not block.
    EXPECT_TRUE (ten->wait (0));

    // An element size the device does not use: the count, and zeros.
    rig.environment.parameters.clear();
    // 6 bytes with element size 3 give the count 2. The bytes themselves are not interpreted, so
    // both elements read 0.
    rig.device->QueueStatusB (100010, 6, 3, { 1, 2, 3, 4, 5, 6 });
    rig.ms += 20;
    c->Update (10);
    EXPECT_EQ (rig.environment.parameters.size(), 3u);
    EXPECT_EQ (rig.environment.parameters[100009], 2.0);
    EXPECT_EQ (rig.environment.parameters[100010], 0.0);
    EXPECT_EQ (rig.environment.parameters[100011], 0.0);

    // A length beyond the device's 480 bytes cannot flood the table.
    rig.environment.parameters.clear();
    // The stated length is kept as the count, but at most 480 elements are written: with the count
    // that makes 481 entries.
    rig.device->QueueStatusB (500, 60000, 1, { 9 });
    rig.ms += 20;
    c->Update (10);
    EXPECT_EQ (rig.environment.parameters[499], 60000.0);
    EXPECT_EQ (rig.environment.parameters[500], 9.0);
    EXPECT_EQ (rig.environment.parameters.size(), 481u);

    // A probe result: positions, no parameters, the event of key 1.
    rig.environment.parameters.clear();
    juce::WaitableEvent* probe = c->CreateReplyEvent (1);
    // Nine 32-bit positions, one for each axis, so offset 32 is the ninth axis. At 100 steps per
    // unit, 150 becomes 1.5 and -300 becomes -3.0.
    std::vector<uint8_t> data (36, 0);
    PacketBytes::PutI32 (data.data(), 0, 150);
    PacketBytes::PutI32 (data.data(), 32, -300);
    rig.device->QueueStatusB (100001, 36, 4, data);
    rig.ms += 20;
    c->Update (10);
    EXPECT_EQ (rig.status.probeValid, 1);
    EXPECT_DOUBLE_EQ (rig.status.probePos[0], 1.5);
    EXPECT_DOUBLE_EQ (rig.status.probePos[8], -3.0);
    EXPECT_TRUE (rig.environment.parameters.empty());
    EXPECT_TRUE (probe->wait (0));
}

TEST (ControllerCorvantix, DeviceStopsReachTheEngine)
{
    CorvantixRig rig;
    // Spindle and flood are chosen for the emergency stop and mist is not, so a mixed-up flag
    // shows in the three checks below.
    rig.settings.eventEStopSpindle = 1;
    rig.settings.eventEStopFlood = 1;
    auto c = rig.Open();

    rig.device->SetStateBits (1);           // emergency stop
    rig.ms += 20;
    c->Update (10);
    EXPECT_EQ (rig.block.GetControlRequest(), MotionControlBlock::requestImmediateStop);
    EXPECT_EQ (rig.environment.clears, 1);
    EXPECT_TRUE (rig.environment.spindle);
    EXPECT_FALSE (rig.environment.mist);
    EXPECT_TRUE (rig.environment.flood);

    // When the device leaves its emergency stop, the next poll has to take the stop request back.
    rig.device->SetStateBits (0);
    rig.ms += 20;
    c->Update (10);
    EXPECT_EQ (rig.block.GetControlRequest(), MotionControlBlock::requestNone);

    // Stopped by an input while a program runs: 122; with a probe hit: 201.
    rig.block.SetState (MotionControlBlock::stateRunning);
    rig.device->SetStateBits (2);
    rig.ms += 20;
    c->Update (10);
    EXPECT_EQ (rig.block.GetCtrlAbortCode(), 122);
    // Cleared so that 201 can only come from the next poll. The device still reports the input
    // stop, and the probe reply arriving with it turns 122 into 201.
    rig.block.SetCtrlAbortCode (0);
    rig.device->QueueStatusB (100002, 36, 4, std::vector<uint8_t> (36, 0));
    rig.ms += 20;
    c->Update (10);
    EXPECT_EQ (rig.block.GetCtrlAbortCode(), 201);
}

TEST (ControllerCorvantix, RawPacketsAndAPulledCable)
{
    CorvantixRig rig;
    auto c = rig.Open();
    const int before = rig.device->GetRequestCount();
    // A missing packet is refused before the link is used, so the request count must not move.
    EXPECT_EQ (c->SendRawPacket (nullptr, nullptr), 0);
    EXPECT_EQ (rig.device->GetRequestCount(), before);

    uint8_t packet[512] = {};
    uint8_t reply[512] = {};
    // Builds the packet in the link's own request buffer. It is copied out so that the raw send
    // gets a separate buffer.
    DeviceLinkCls::PreparePacket (c->GetDeviceLink(), cmdMemoryCheck, 0, 0);
    std::memcpy (packet, c->GetDeviceLink()->request, sizeof (packet));
    EXPECT_EQ (c->SendRawPacket (packet, reply), 1);
    EXPECT_EQ (reply[0], replyAck);

    // From this request on, the device no longer answers. The next poll fails and closes the
    // controller: the link is gone, so a pointer fetched earlier must not be used, and later
    // commands return 0.
    rig.device->faults.silentAfter = rig.device->GetRequestCount();
    rig.ms += 20;
    EXPECT_EQ (c->Update (10), 0);
    EXPECT_FALSE (c->IsReady());
    EXPECT_EQ (c->GetDeviceLink(), nullptr);
    EXPECT_EQ (rig.status.isInit, 0);
    EXPECT_EQ (c->Synchronize (1, 1), 0);

    // Plugged in again, the same object opens the same device.
    rig.device->faults.silentAfter = -1;
    EXPECT_TRUE (c->Open());
    EXPECT_EQ (c->GetSerialNumber(), 1234);
}

// The groups come from the model alone, so the controllers are made but never opened. For each
// model, one index without a group is asked for as well.
TEST (ControllerCorvantix, IOGroupsOfEveryModel)
{
    struct Case
    {
        int subType;
        int index;
        const char* caption;        // null: no such group
        int layoutFlag;
        // A null layout leaves the arrangement unchecked, while id, caption and layout flag are
        // still compared.
        const char* layout;
    };
    const Case cases[] = {
        { subTypeLarch9, 1, "Output", 0, "1 2 3 4 | 5 6 7 8" },
        { subTypeLarch9, 2, "PWM", 0, "*PWM1 *PWM2 | *PWM6" },
        { subTypeLarch9, 4, "Limit", 0, "1 2 3 4 | 5 6 7 8 | S" },
        { subTypeLarch9, 5, "Jog", 0, "1 2 3 4 | 5 6 7 8 | A2 A1 S | *POT" },
        { subTypeLarch9, 6, "Ctrl", 0, "1 2 3 4 | 5 6 7 8 || 9 10 11 12 | 13 14" },
        { subTypeLarch9, 7, "Aux", 0, "*1 *2 *3 *4" },
        { subTypeLarch9, 11, "Ext2 Out", 1,
          "1 2 3 4 | 5 6 7 8 || 9 10 11 12 | 13 14 15 16 || 17 18 19 20 | 21 22 23 24 || 25 26 27 28 | 29 30 31 32" },
        { subTypeLarch9, 12, nullptr, 0, "" },
        { subTypeLarch4, 1, "Output", 0, "1 2 | 6" },
        { subTypeLarch4, 3, "Input", 0, "1 2 3 4" },
        { subTypeLarch4, 6, "Ctrl", 0, "E _ I A B" },
        { subTypeLarch4, 7, "Ext1 In", 1, nullptr },
        { subTypeLarch4, 11, nullptr, 0, "" },
        { subTypeLarchEco, 3, "Input", 0, "1 2" },
        { subTypeLarchEco, 5, "Ctrl", 0, "E _ I" },
        { subTypeLarchEco, 6, nullptr, 0, "" },
        { subTypeLarchDrv, 7, "Ext2 In", 1, nullptr },
        { subTypeLarchDrv, 8, "Ext1 Out", 1, nullptr },
        { subTypeLarchDrv, 9, "Ext2 Out", 1, nullptr },
        { subTypeLarchDrv, 10, nullptr, 0, "" },
    };
    for (const auto& c : cases)
    {
        CorvantixRig rig (c.subType);
        auto controller = rig.Make (c.subType);
        IOGroupInfo info;
        const bool found = controller->GetIOGroup (c.index, info);
        ASSERT_EQ (found, c.caption != nullptr) << c.subType << "/" << c.index;
        if (! found)
            continue;
        EXPECT_EQ (info.groupId, 100 + c.index);
        EXPECT_EQ (info.caption, juce::String (c.caption));
        EXPECT_EQ (info.layout, c.layoutFlag);
        if (c.layout != nullptr)
        {
            EXPECT_EQ (Layout (info), c.layout) << c.caption;
        }
    }
}

// The status record is written directly and never polled in between, as a poll would replace the
// values. The result is the number of entries with a state: line breaks and gaps take no place in
// the arrays.
TEST (ControllerCorvantix, IOGroupStatesFollowTheStatus)
{
    CorvantixRig rig (subTypeLarch4);
    rig.settings.jogPotCenterR0 = 100.0;
    rig.settings.jogPotCenterR1 = 2.0;
    auto c = rig.Open();
    // Room for the largest group, the 32 points of an extension.
    int32_t states[32], values[32];

    rig.status.outputs = 0x23;                      // outputs 1, 2 and 6 on
    rig.status.pwm[5].freq = 100;
    rig.status.pwm[5].duty = 40000;                 // output 6 runs a PWM
    // This model shows outputs 1, 2 and 6, so bit 5 of 0x23 lands in the third place. A running
    // PWM gives its duty as the state and the full scale of 100000 as the value, instead of plain
    // on or off.
    ASSERT_EQ (c->GetIOGroupState (101, states, values), 3);
    EXPECT_EQ (states[0], 1);
    EXPECT_EQ (states[1], 1);
    EXPECT_EQ (states[2], 40000);
    EXPECT_EQ (values[2], 100000);

    rig.status.ctrlInputs = (1u << 7) | (1u << 9);  // E gap I A B: bits 0, 7, 8, 9
    ASSERT_EQ (c->GetIOGroupState (106, states, values), 4);
    EXPECT_EQ (std::vector<int32_t> (states, states + 4), (std::vector<int32_t> { 0, 1, 0, 1 }));

    rig.status.jogPot = 100;                        // ln (2) x 20000 / 2
    rig.status.jogInputs = 1u << 10;                // S
    // Eight numbered inputs, A2, A1, S and the potentiometer make 12, so S is at 10 and the
    // potentiometer at 11. Its 6931.47 is stored as a whole number, out of 20000.
    ASSERT_EQ (c->GetIOGroupState (105, states, values), 12);
    EXPECT_EQ (states[10], 1);
    EXPECT_EQ (states[11], 6931);
    EXPECT_EQ (values[11], 20000);

    rig.status.motorsEnabled = 1;
    // The last entry, ES, follows the control block's stop request, while MT follows the motor
    // flag of the status.
    rig.block.RequestImmediateStop();
    ASSERT_EQ (c->GetIOGroupState (100, states, values), 7);  // ER AL MT LM SL TH ES
    EXPECT_EQ (std::vector<int32_t> (states, states + 7), (std::vector<int32_t> { 0, 0, 1, 1, 1, 0, 1 }));

    // The lowest and the highest bit check both ends of the word. The top bit must come out as a
    // plain 1.
    rig.status.extOut[1] = 0x80000001u;
    EXPECT_EQ (c->GetIOGroupState (110, states, values), 32);
    EXPECT_EQ (states[0], 1);
    EXPECT_EQ (states[31], 1);
    // Group ids run from 100 to 110 on this model. An id on either side returns 0 entries.
    EXPECT_EQ (c->GetIOGroupState (111, states, values), 0);
    EXPECT_EQ (c->GetIOGroupState (99, states, values), 0);

    // Without the centre calibration the potentiometer reads 0, not garbage.
    rig.settings.jogPotCenterR0 = 0.0;
    c->GetIOGroupState (105, states, values);
    EXPECT_EQ (states[11], 0);
}

// The model character picks the class: '3' gives the model with 6 groups. For connection class
// 4097 the factory knows '1' but returns null for '2', so a caller has to check the pointer before
// use.
TEST (ControllerCorvantix, FactoryMakesTheModelOfTheEntry)
{
    CorvantixRig rig (subTypeLarchEco, 77);
    auto c = ControllerFactory (1, '3', 77, 0, 0, rig.Context());
    ASSERT_NE (c, nullptr);
    // Already known before Open, unlike the copy in the status record, which opening fills in.
    EXPECT_EQ (c->GetDeviceType(), 258);
    EXPECT_TRUE (c->Open());
    EXPECT_EQ (c->GetIOGroupCount(), 6);
    EXPECT_NE (ControllerFactory (4097, '1', 77, 0x0100007F, 4357, rig.Context()), nullptr);
    EXPECT_EQ (ControllerFactory (4097, '2', 77, 0x0100007F, 4357, rig.Context()), nullptr);
}
