// Network discovery against fake controllers of the maker's family on
// loopback addresses: the discovery binds 127.0.0.1 and sends its request to
// the fakes' loopback addresses through the target seam, on one shared port,
// so nothing leaves the machine.

#include "DiscoveryFixture.h"

#include "../RecordingLog.h"
#include "FakeLarchUdpServer.h"
#include "controllers/discovery/NetAddressText.h"
#include "controllers/discovery/NetEnumCls.h"
#include "controllers/link/LinkProtocol.h"
#include "controllers/link/PacketBytes.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace CorvantixTest;
using FakeController::FakeLarchDevice;
using FakeController::FakeLarchUdpServer;

namespace
{
constexpr int32_t local = 0x0100007F;      // 127.0.0.1

FakeLarchDevice::Config fakeConfig (int n, int32_t serial, int32_t subType = 6)
{
    FakeLarchDevice::Config c;
    c.subType = subType;
    c.serial = serial;
    c.firmware = 20211115;
    c.ip = FakeLarchUdpServer::LoopbackAddress (n);
    c.mask = 0x000000FF;
    c.dhcp = 1;
    const uint8_t mac[6] = { 0x00, 0x1A, 0x02, 0xB3, 0x04, (uint8_t) (0xC0 + n) };
    std::memcpy (c.mac, mac, 6);
    for (int i = 0; i < 16; ++i)
        c.uniqueId[i] = (uint8_t) (n * 16 + i);
    return c;
}

/** A fake on 127.0.0.n serving the device. */
struct Fake
{
    Fake (int n, const FakeLarchDevice::Config& c) : address (FakeLarchUdpServer::LoopbackAddress (n)), device (c), server (device) {}
    bool Start (int port) { return server.StartOn (address, port); }

    int32_t address;
    FakeLarchDevice device;
    FakeLarchUdpServer server;
};

/** Waits, bounded, until the condition holds. */
template <typename Condition>
bool waitFor (Condition condition, int limitMs = 5000)
{
    for (int waited = 0; waited < limitMs; waited += 20)
    {
        if (condition())
            return true;
        std::this_thread::sleep_for (std::chrono::milliseconds (20));
    }
    return condition();
}

/** The list with discovery aimed at the fakes; the port is the one the first fake got. */
struct NetFixture : ListFixture
{
    void Scan (int port, const juce::StringArray& targets)
    {
        settings.connectionPort = port;
        settings.connectionAdapterIP = local;
        list->GetNetEnum().SetTargets (targets);
        list->Scan (false, true, &listener);
    }

    int Count (int32_t kind)
    {
        int n = 0;
        UsbDeviceInfo e;
        for (int i = 0; list->CopyItem (i, e); ++i)
            n += e.kind == kind ? 1 : 0;
        return n;
    }
};
} // namespace

TEST (NetEnum, DiscoveryFindsTheFakeAndFillsTheEntry)
{
    Fake fake (2, fakeConfig (2, 4321));
    ASSERT_TRUE (fake.Start (0));
    NetFixture f;
    f.Scan (fake.server.GetPort(), { "127.0.0.2" });
    ASSERT_TRUE (waitFor ([&] { return f.list->GetCount() == 2; }));

    UsbDeviceInfo e;
    ASSERT_TRUE (f.list->CopyItem (1, e));
    EXPECT_TRUE (e.valid);
    EXPECT_EQ (e.kind, 4097);
    EXPECT_EQ (e.type, 49);
    EXPECT_EQ (e.serialNumber, 4321);
    EXPECT_EQ (e.version, 20211115);
    EXPECT_EQ (e.dhcp, 1);
    EXPECT_EQ (e.ip, 0x0200007Fu);
    EXPECT_EQ (e.netmask, 0xFFu);
    EXPECT_EQ (e.port, 4357u);
    EXPECT_EQ (e.mac, 0xC204B3021A00ull);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ (e.identity[i], 32 + i);
    EXPECT_EQ (e.ident, "IP:127.0.0.2:4357 MAC:0:1A:2:B3:4:C2");

    // The request is the identity request of the protocol, one per cycle.
    const auto request = fake.device.GetLastRequest();
    ASSERT_EQ (request.size(), 512u);
    EXPECT_EQ (request[0], 0xBB);
    EXPECT_EQ (request[1], 1);
    EXPECT_EQ (PacketBytes::GetU16 (request.data(), 4), 255u);
    EXPECT_EQ (request[7], PacketBytes::HeaderChecksum (request.data()));
    f.list->Stop();
    EXPECT_FALSE (f.list->GetNetEnum().IsRunning());
}

TEST (NetEnum, TwoControllersStayListedOnceEachAndVanishWhenSilent)
{
    Fake first (2, fakeConfig (2, 1));
    ASSERT_TRUE (first.Start (0));
    const int port = first.server.GetPort();
    Fake second (3, fakeConfig (3, 2, 9));
    ASSERT_TRUE (second.Start (port));
    Fake foreign (4, fakeConfig (4, 3, 5));      // a model the list does not offer
    ASSERT_TRUE (foreign.Start (port));

    NetFixture f;
    f.Scan (port, { "127.0.0.2", "127.0.0.3", "127.0.0.4" });
    ASSERT_TRUE (waitFor ([&] { return f.list->GetNetEnum().GetCycles() >= 6; }));
    EXPECT_EQ (f.Count (4097), 2);
    EXPECT_EQ (f.listener.calls, 4);        // clear, simulation, two controllers: refreshes are silent
    // The fake counts a request on its own thread, after the cycle that sent it.
    EXPECT_TRUE (waitFor ([&] { return foreign.device.GetRequestCount() >= 6; }))
        << foreign.device.GetRequestCount() << " requests reached the model the list does not offer";

    // A controller that stops answering is dropped once it has not been
    // seen for more than a second; the one that still answers stays.
    second.server.Stop();
    f.clock += 1001;
    const int cycles = f.list->GetNetEnum().GetCycles();
    ASSERT_TRUE (waitFor ([&] { return f.list->GetNetEnum().GetCycles() >= cycles + 3; }));
    f.list->ExpireEntries();
    ASSERT_EQ (f.Count (4097), 1);
    UsbDeviceInfo e;
    ASSERT_TRUE (f.list->CopyItem (1, e));
    EXPECT_EQ (e.serialNumber, 1);
}

TEST (NetEnum, MalformedAndForeignAnswersAreDroppedAndLogged)
{
    RecordingLog log;
    auto config = fakeConfig (2, 4321);
    config.ip = 0x0A01A8C0;                 // names an address that is not the sender's
    Fake liar (2, config);
    ASSERT_TRUE (liar.Start (0));
    const int port = liar.server.GetPort();
    Fake broken (3, fakeConfig (3, 5));
    broken.device.faults.wrongLengthEveryNth = 1;
    broken.device.faults.wrongLengthBytes = 300;
    ASSERT_TRUE (broken.Start (port));

    NetFixture f;
    f.Scan (port, { "127.0.0.2", "127.0.0.3" });
    ASSERT_TRUE (waitFor ([&] { return f.list->GetNetEnum().GetDroppedAnswers() >= 6; }));
    f.list->Stop();
    EXPECT_EQ (f.list->GetCount(), 1);
    const auto lines = log.Lines().joinIntoString ("\n");
    EXPECT_TRUE (lines.contains ("answer from 127.0.0.3 dropped (length 300)")) << lines;
    EXPECT_TRUE (lines.contains ("answer from 127.0.0.2 dropped (names address 192.168.1.10)")) << lines;
    EXPECT_LE (log.Lines().size(), 4);      // the 1st, 2nd, 4th, ... drop only
}

TEST (NetEnum, AnswerChecks)
{
    uint8_t r[512] {};
    NetEnumCls::BuildRequest (r, 7);
    EXPECT_EQ (r[6], 7);
    r[0] = 0xAA;
    r[7] = PacketBytes::HeaderChecksum (r);
    PacketBytes::PutI32 (r, 8, 8);
    EXPECT_EQ (NetEnumCls::CheckAnswer (r, 512, 7), juce::String());
    EXPECT_EQ (NetEnumCls::CheckAnswer (r, 511, 7), "length 511");
    EXPECT_EQ (NetEnumCls::CheckAnswer (r, 513, 7), "length 513");
    EXPECT_EQ (NetEnumCls::CheckAnswer (r, 512, 8), "late");
    UsbDeviceInfo e;
    ASSERT_TRUE (NetEnumCls::ReadAnswer (r, e));
    EXPECT_EQ (e.type, 51);
    PacketBytes::PutI32 (r, 8, 5);
    EXPECT_FALSE (NetEnumCls::ReadAnswer (r, e));
    PacketBytes::PutI32 (r, 8, 10);
    EXPECT_FALSE (NetEnumCls::ReadAnswer (r, e));

    uint8_t bad[512];
    std::memcpy (bad, r, 512);
    bad[1] = 2;
    bad[7] = PacketBytes::HeaderChecksum (bad);
    EXPECT_EQ (NetEnumCls::CheckAnswer (bad, 512, 7), "command 2");
    std::memcpy (bad, r, 512);
    bad[7] ^= 1;
    EXPECT_EQ (NetEnumCls::CheckAnswer (bad, 512, 7), "checksum");
    std::memcpy (bad, r, 512);
    bad[0] = 0xCC;
    bad[7] = PacketBytes::HeaderChecksum (bad);
    EXPECT_EQ (NetEnumCls::CheckAnswer (bad, 512, 7), "status cc");

    // The sequence number wraps from 255 to 0.
    uint8_t sequence = 255;
    NetEnumCls::BuildRequest (r, ++sequence);
    EXPECT_EQ (r[6], 0);
}

TEST (NetEnum, AnAdapterAddressNotOnThisMachineKeepsDiscoverySilent)
{
    NetFixture f;
    f.settings.connectionPort = 4357;
    f.settings.connectionAdapterIP = (int32_t) ParseIPv4 ("192.0.2.1");   // documentation range: never assigned
    f.list->GetNetEnum().SetTargets ({ "127.0.0.2" });
    f.list->Scan (false, true, &f.listener);
    ASSERT_TRUE (waitFor ([&] { return ! f.list->GetNetEnum().IsRunning(); }));
    EXPECT_EQ (f.list->GetNetEnum().GetCycles(), 0);
    EXPECT_EQ (f.list->GetCount(), 1);
}

TEST (NetEnum, AddressTexts)
{
    EXPECT_EQ (FormatMAC (0xC504B3021A00ull), "0:1A:2:B3:4:C5");
    EXPECT_EQ (FormatMAC (0), "0:0:0:0:0:0");
    EXPECT_EQ (FormatIPv4 (0x0A01A8C0), "192.168.1.10");
    EXPECT_EQ (ParseIPv4 ("192.168.1.10"), 0x0A01A8C0u);
    EXPECT_EQ (ParseIPv4 ("127.1"), 0x0100007Fu);       // inet_addr's short forms
    EXPECT_EQ (ParseIPv4 ("not an address"), 0xFFFFFFFFu);
    NetEnumCls discovery;
    EXPECT_EQ (discovery.GetTargets(), juce::StringArray ("255.255.255.255"));
}

TEST (NetEnum, ScriptedHotplugAndDiscoveryAnswersTogether)
{
    Fake controller (2, fakeConfig (2, 900));
    ASSERT_TRUE (controller.Start (0));
    NetFixture f;
    f.bus.Add (MakerDevice ("0003004.00000002", 2, 1, { 1 }));      // LARCH/4
    f.bus.Add (MakerDevice ("0003009.00000001", 1, 2, { 1 }));      // LARCH, bus 2
    f.bus.Add (MakerDevice ("0003009.00000003", 3, 1, { 4 }));      // LARCH, bus 1
    f.settings.connectionPort = controller.server.GetPort();
    f.settings.connectionAdapterIP = local;
    f.list->GetNetEnum().SetTargets ({ "127.0.0.2" });
    f.list->Scan (true, true, &f.listener);

    // The scan's own entries are sorted: simulation, then the maker's USB
    // controllers by model, bus and port path.
    auto serials = [&f]
    {
        std::vector<int32_t> v;
        UsbDeviceInfo e;
        for (int i = 0; f.list->CopyItem (i, e); ++i)
            v.push_back (e.kind == 0 ? -1 : e.serialNumber);
        return v;
    };
    EXPECT_EQ (serials(), (std::vector<int32_t> { -1, 3, 1, 2 }));
    EXPECT_EQ (f.listener.calls, 5);

    // The network answer arrives later and is appended; refreshes are silent.
    ASSERT_TRUE (waitFor ([&] { return f.list->GetCount() == 5; }));
    const int cycles = f.list->GetNetEnum().GetCycles();
    ASSERT_TRUE (waitFor ([&] { return f.list->GetNetEnum().GetCycles() >= cycles + 3; }));
    EXPECT_EQ (serials(), (std::vector<int32_t> { -1, 3, 1, 2, 900 }));
    EXPECT_EQ (f.listener.calls, 6);

    // A hot-plugged controller is appended after it, unsorted.
    auto plugged = std::make_shared<FakeUsbDevice> (MakerDevice ("0003009.00000004", 4, 1, { 2 }));
    f.bus.Plug (plugged);
    f.list->GetUsbEnum().Tick();
    EXPECT_EQ (serials(), (std::vector<int32_t> { -1, 3, 1, 2, 900, 4 }));
    EXPECT_EQ (f.listener.calls, 7);

    // It leaves again; then the network controller falls silent and expires.
    f.bus.Unplug (plugged);
    f.list->GetUsbEnum().Tick();
    EXPECT_EQ (f.listener.calls, 8);
    controller.server.Stop();
    f.clock += 1001;
    f.list->ExpireEntries();
    EXPECT_EQ (serials(), (std::vector<int32_t> { -1, 3, 1, 2 }));
    EXPECT_EQ (f.listener.calls, 9);
}
