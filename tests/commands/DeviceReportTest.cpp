// The device report of the profile export, for every model of the maker's
// family from the fake device's answers, and for hand-made links.

#include "../controllers/CorvantixFixture.h"
#include "FakeLarchUdpServer.h"

#include "commands/DeviceReport.h"
#include "controllers/MachineStateCls.h"

#include <atomic>
#include <thread>

using namespace CorvantixTest;
using namespace LinkProtocol;

namespace
{
/** The sixteen value lines for a link without retries or errors. */
juce::StringArray ValueLines (int serial, int type, int subType, int commCount)
{
    // Reports are compared as whole text, so the spaces after each label count as much as the
    // values. Only the serial, the type, the subtype and the request count vary between callers;
    // the other twelve values are fixed.
    juce::StringArray l;
    l.add ("  Serial:           " + juce::String (serial));
    l.add ("  Type:             " + juce::String (type));
    l.add ("  SubType:          " + juce::String (subType));
    l.add ("  VersionMain:      20211115");
    l.add ("  VersionBoot:      0");
    l.add ("  RequestTimeout:   10");
    l.add ("  ResponseTimeout:  10");
    l.add ("  CommCnt:          " + juce::String (commCount));
    l.add ("  RetriesSendCnt:   0");
    l.add ("  RetriesReadCnt:   0");
    l.add ("  ErrorTransferCnt: 0");
    l.add ("  DuplicateCnt:     0");
    l.add ("  LimitCnt:         5");
    l.add ("  InputCnt:         6");
    l.add ("  JogCnt:           7");
    l.add ("  Error&EStopCnt:   8");
    return l;
}

/** A machine state whose controller is one the rig makes. */
struct ReportRig
{
    // MySettings is global, so a copy is taken before the machine is built and can change it.
    std::unique_ptr<SettingsStruct> savedSettings = std::make_unique<SettingsStruct> (MySettings);
    MachineStateCls machine;

    // The factory ignores its five arguments and returns whatever make() builds. It has to be set
    // before Connect, which obtains the controller through it.
    template <typename Make>
    bool Connect (Make make)
    {
        machine.SetControllerFactory ([make] (int32_t, int32_t, int32_t, int32_t, int32_t) { return make(); });
        machine.Init();
        return machine.Connect (1, '1', -1, 0, 0);
    }

    // The controller goes first, while the fake device it talks to still exists: tests declare
    // their CorvantixRig before the ReportRig, so it is destroyed later. Only then are the global
    // settings put back.
    ~ReportRig()
    {
        machine.ReleaseController();
        MySettings = *savedSettings;
    }
};
} // namespace

TEST (DeviceReport, EveryModelOverUsb)
{
    for (int subType = subTypeLarch9; subType <= subTypeLarchDrv; ++subType)
    {
        CorvantixRig rig (subType, 4321);
        ReportRig r;
        ASSERT_TRUE (r.Connect ([&rig, subType] { return std::unique_ptr<ControllerCls> (rig.Make (subType)); }));

        juce::StringArray lines;
        DeviceReport::AddDeviceReport (lines, r.machine);
        juce::StringArray want;
        want.add ("Device: USB VID: 0x2121 PID: 0x2130");
        // The request count is read after the report was made, so any request the report itself
        // sends is already in the expected CommCnt.
        want.addArray (ValueLines (4321, 1, subType, rig.device->GetRequestCount()));
        EXPECT_EQ (lines.joinIntoString ("\n"), want.joinIntoString ("\n")) << subType;
    }
}

TEST (DeviceReport, NetworkControllerOverUdp)
{
    CorvantixRig rig;
    // The server answers from the rig's own device, so the counts below come from the same object
    // as over USB. The order of declaration lets the controller go before the server, and the
    // server before the device.
    FakeController::FakeLarchUdpServer server (*rig.device);
    ASSERT_TRUE (server.Start());
    ReportRig r;
    ASSERT_TRUE (r.Connect ([&]
    {
        return std::unique_ptr<ControllerCls> (std::make_unique<ControllerCorvantix_Larch9> (
            -1, FakeController::FakeLarchUdpServer::LoopbackAddress(), server.GetPort(), rig.Context()));
    }));

    juce::StringArray lines;
    DeviceReport::AddDeviceReport (lines, r.machine);
    juce::StringArray want;
    // MAC bytes are printed in hex without leading zeros: 00 1A 0B 05 FF 10 becomes 0, 1A, B, 5,
    // FF, 10, joined to 01AB5FF10.
    want.add ("Device: NET IP: 127.0.0.1 MAC: 01AB5FF10 UDP");
    want.addArray (ValueLines (1234, 2, subTypeLarch9, rig.device->GetRequestCount()));
    EXPECT_EQ (lines.joinIntoString ("\n"), want.joinIntoString ("\n"));
}

TEST (DeviceReport, LinkDescriptions)
{
    DeviceLinkCls tcp;
    tcp.Type = linkTcp;
    const uint8_t ip[4] = { 192, 168, 1, 20 };
    const uint8_t mac[6] = { 0x00, 0x1A, 0x0B, 0x05, 0xFF, 0x10 };
    // The identity block holds the IP address in bytes 20 to 23 and the MAC address in bytes 13 to
    // 18.
    std::memcpy (tcp.identity + 20, ip, 4);
    std::memcpy (tcp.identity + 13, mac, 6);
    tcp.Serial = -1;
    juce::StringArray lines;
    DeviceReport::AddLinkReport (lines, &tcp);
    // One device line and the sixteen value lines.
    ASSERT_EQ (lines.size(), 17);
    EXPECT_EQ (lines[0], "Device: NET IP: 192.168.1.20 MAC: 01AB5FF10 TCP");
    // The serial is printed as an unsigned 32-bit number, so -1 shows as 4294967295.
    EXPECT_EQ (lines[1], "  Serial:           4294967295");

    DeviceLinkCls usb;
    usb.Type = linkUsb;
    usb.vendorId = 0x1234;
    usb.productId = 0x00AB;
    lines.clear();
    DeviceReport::AddLinkReport (lines, &usb);
    // The ids are padded to four hex digits in lower case: 0x00AB gives 0x00ab.
    EXPECT_EQ (lines[0], "Device: USB VID: 0x1234 PID: 0x00ab");

    DeviceLinkCls odd;
    odd.Type = 9;
    lines.clear();
    DeviceReport::AddLinkReport (lines, &odd);
    EXPECT_EQ (lines[0], "Device: Unknown");
}

TEST (DeviceReport, WithoutAControllerAndWhileItIsBusy)
{
    ReportRig r;
    // Init without Connect leaves the machine with no controller, and the report is then this
    // single line.
    r.machine.Init();
    juce::StringArray lines;
    DeviceReport::AddDeviceReport (lines, r.machine);
    EXPECT_EQ (lines, juce::StringArray ("Device not connected!"));

    std::atomic<bool> holding { false }, release { false };
    // A second thread has to hold the lock, because a juce::CriticalSection lets its own thread
    // enter again.
    std::thread engine ([&]
    {
        const juce::ScopedLock sl (r.machine.GetLock());
        holding = true;
        while (! release)
            std::this_thread::yield();
    });
    // Waiting for the flag makes sure the lock is taken before the report is asked for.
    while (! holding)
        std::this_thread::yield();
    lines.clear();
    // The lock is released only after this call, so the report must give up by itself. The machine
    // still has no controller, so the busy answer comes ahead of the "not connected" one.
    DeviceReport::AddDeviceReport (lines, r.machine, 20);
    release = true;
    engine.join();
    EXPECT_EQ (lines, juce::StringArray ("Device busy!"));
}
