// The controller list: the simulation entry, the USB devices of a scan with
// their order, hot-plug arrivals and departures, network entries that are
// refreshed and expire, and the description texts.

#include "DiscoveryFixture.h"

#include <gtest/gtest.h>

using namespace CorvantixTest;

namespace
{
// Two entries of the same kind made here differ in nothing but the address: MAC, serial and type
// are equal. The expiry test relies on that to show that a changed address makes a new entry. The
// first octet sits in the lowest byte, so 0x0A00A8C0 begins with 0xC0 = 192 and ends in 10.
UsbDeviceInfo networkEntry (uint32_t ip, int32_t kind = UsbDeviceInfo::kindNetwork)
{
    UsbDeviceInfo e;
    e.valid = true;
    e.kind = kind;
    e.type = kind == UsbDeviceInfo::kindNetwork ? 49 : 4097;
    e.ip = ip;
    e.netmask = 0x00FFFFFF;
    e.port = 4357;
    e.mac = 0x102030405060ull;
    e.serialNumber = 77;
    e.version = 20211115;
    return e;
}

// Folds kind and type into one number per entry so that a whole list compares in one EXPECT_EQ,
// order included. Kind 1 with type 49 gives 100049. Types must stay below 100000 to remain
// readable, and kinds below about 21000 to fit in 32 bits.
std::vector<int32_t> kindsAndTypes (const ControllerListCls& list)
{
    std::vector<int32_t> v;
    for (int i = 0; i < list.GetCount(); ++i)
        v.push_back (list.GetItem (i)->kind * 100000 + list.GetItem (i)->type);
    return v;
}
} // namespace

TEST (ControllerList, ScanWithoutEnumeratorsHoldsOnlyTheSimulationEntry)
{
    ListFixture f;
    f.list->Scan (false, false, &f.listener);
    ASSERT_EQ (f.list->GetCount(), 1);
    const UsbDeviceInfo* sim = f.list->GetItem (0);
    ASSERT_NE (sim, nullptr);
    EXPECT_EQ (sim->kind, 0);
    EXPECT_EQ (sim->type, 0);
    EXPECT_TRUE (sim->ident.isEmpty());
    EXPECT_EQ (f.listener.calls, 2);        // cleared, then the simulation entry added
    // An index past the end or below zero gives null, not a neighbouring entry.
    EXPECT_EQ (f.list->GetItem (1), nullptr);
    EXPECT_EQ (f.list->GetItem (-1), nullptr);
    // With the USB flag off, the scan must not even initialise the bus.
    EXPECT_EQ (f.bus.inits, 0);
}

TEST (ControllerList, UsbScanSortsByKindModelBusAndPortPath)
{
    ListFixture f;
    f.bus.Add (MakerDevice ("0003004.00000007", 7, 2, { 1 }));      // LARCH/4 on bus 2
    f.bus.Add (MakerDevice ("0003009.00000031", 31, 1, { 3 }));     // LARCH, bus 1 port 3
    f.bus.Add (MakerDevice ("0003009.00000030", 30, 2, { 1 }));     // LARCH, bus 2
    f.bus.Add (MakerDevice ("0003009.00000032", 32, 1, { 2, 1 }));  // LARCH, bus 1 port path 2.1
    FakeUsbDevice::Config mouse;
    // The mouse has foreign vendor and product ids and must not show up, hence five entries below:
    // the simulation and four controllers.
    mouse.vid = 0x046D;
    mouse.pid = 0xC077;
    mouse.serial = "M1";
    f.bus.Add (mouse);

    f.list->Scan (true, false, &f.listener);
    ASSERT_EQ (f.list->GetCount(), 5);
    EXPECT_EQ (f.list->GetItem (0)->kind, 0);
    // The model decides first, so serial 7 (type 50) comes after the three of type 49. Among
    // those, bus 1 precedes bus 2, which puts 30 third. On bus 1 the port paths are compared from
    // the first port on: 2.1 precedes 3, so 32 precedes 31.
    const int32_t expectedSerials[] = { 32, 31, 30, 7 };
    for (int i = 0; i < 4; ++i)
    {
        const UsbDeviceInfo* e = f.list->GetItem (i + 1);
        EXPECT_EQ (e->kind, UsbDeviceInfo::kindUsb) << i;
        EXPECT_EQ (e->serialNumber, expectedSerials[i]) << i;
    }
    // One call for the clearing, one for the simulation entry and four for the controllers.
    EXPECT_EQ (f.listener.calls, 6);
    EXPECT_TRUE (f.list->GetUsbEnum().IsStarted());
    EXPECT_TRUE (f.list->GetUsbEnum().HasHotplug());

    f.list->Stop();
    // Stop has to pair the enumeration's Init with an Exit and withdraw its hot-plug registration.
    EXPECT_EQ (f.bus.Balance(), 0);
    EXPECT_EQ (f.bus.RegisteredCount(), 0);
}

TEST (ControllerList, UsbEntryOfTheMakersControllerIsFilledFromItsDescriptors)
{
    ListFixture f;
    auto c = MakerDevice ("0003009.00001234", 1234, 1, { 1, 4 });
    c.speed = 3;
    // Two HID interfaces (class 3) with protocols 1 and 2 surround a vendor-specific one (0xFF).
    // The protocols combine to the 3 expected in hidProtocols, and the one in between must not
    // disturb that.
    c.settings = { { 3, 1 }, { 0xFF, 0 }, { 3, 2 } };
    f.bus.Add (c);
    f.list->Scan (true, false, &f.listener);
    ASSERT_EQ (f.list->GetCount(), 2);
    const UsbDeviceInfo& e = *f.list->GetItem (1);
    EXPECT_TRUE (e.valid);
    EXPECT_EQ (e.kind, 1);
    EXPECT_EQ (e.type, 49);
    EXPECT_EQ (e.serialNumber, 1234);
    // The fixture encodes year 21, month 11 and day 15 by default, which read back as 20211115.
    EXPECT_EQ (e.version, 20211115);
    EXPECT_EQ (e.ident, "VID:0x2121 PID:0x2130 Path:1.1.4");
    // The path is the bus number followed by the ports: bus 1 and ports 1, 4 give 1.1.4. Unused
    // port slots stay 0.
    EXPECT_EQ (e.path, "1.1.4");
    EXPECT_EQ (e.speed, "480 Mbit/s (USB HighSpeed)");
    EXPECT_EQ (e.serial, "0003009.00001234");
    EXPECT_EQ (e.manufacturer, "Maker");
    EXPECT_EQ (e.bus, 1);
    EXPECT_EQ (e.ports[0], 1);
    EXPECT_EQ (e.ports[1], 4);
    EXPECT_EQ (e.ports[2], 0);
    EXPECT_TRUE (e.hasHid);
    EXPECT_EQ (e.hidProtocols, 3);
    // The fixture fills the configuration string from byte 10 on with 0x10, 0x11 and so on, so a
    // shifted copy would fail at the first index.
    for (int i = 0; i < UsbDeviceInfo::identitySize; ++i)
        EXPECT_EQ (e.identity[i], 0x10 + i) << i;
    EXPECT_EQ (e.lastSeen, f.clock.load());
}

TEST (ControllerList, HotplugArrivalsAppendAndDeparturesRemoveOneEntryEach)
{
    ListFixture f;
    auto first = f.bus.Add (MakerDevice ("0003009.00000005", 5, 1, { 2 }));
    f.list->Scan (true, false, &f.listener);
    ASSERT_EQ (f.list->GetCount(), 2);

    // Two devices of the same ids arrive; the handler only queues them, the
    // timer identifies them and appends them unsorted.
    auto second = std::make_shared<FakeUsbDevice> (MakerDevice ("0003009.00000003", 3, 1, { 1 }));
    auto third = std::make_shared<FakeUsbDevice> (MakerDevice ("0003009.00000004", 4, 1, { 3 }));
    f.bus.Plug (second);
    f.bus.Plug (third);
    const int before = f.listener.calls;
    auto& usb = f.list->GetUsbEnum();
    f.bus.HandleEvents (0);
    EXPECT_EQ (usb.GetQueuedCount(), 2);
    EXPECT_EQ (f.list->GetCount(), 2);
    EXPECT_EQ (second->opens, 0);       // nothing was opened inside the event handling
    usb.Tick();
    ASSERT_EQ (f.list->GetCount(), 4);
    EXPECT_EQ (f.listener.calls, before + 2);
    // Serial 3 on port 1 would sort ahead of serial 5 on port 2 in a scan. That 5 keeps index 1
    // shows that arrivals do not reorder the list.
    EXPECT_EQ (f.list->GetItem (1)->serialNumber, 5);

    // Both leave at once: each departure drops one entry.
    f.bus.Unplug (second);
    f.bus.Unplug (first);
    // Tick is enough here; the departures need no separate HandleEvents call.
    usb.Tick();
    ASSERT_EQ (f.list->GetCount(), 2);
    // All three share the same vendor and product ids, so the departures must have been told apart
    // by more than those: 3 and 5 go, 4 stays.
    EXPECT_EQ (f.list->GetItem (1)->serialNumber, 4);
    EXPECT_EQ (f.listener.calls, before + 4);
    EXPECT_EQ (f.bus.Balance(), 1);     // the listings of the departures paired their Init and Exit
}

TEST (ControllerList, DeparturesThatMatchNoEntryChangeNothing)
{
    ListFixture f;
    f.list->Scan (true, false, &f.listener);
    FakeUsbDevice::Config other;
    other.vid = 0x046D;
    other.pid = 0xC077;
    auto mouse = std::make_shared<FakeUsbDevice> (other);
    auto unseen = std::make_shared<FakeUsbDevice> (MakerDevice ("0003009.00000009", 9, 1, { 1 }));
    unseen->config.openable = false;    // it arrives and leaves before it can be opened
    f.bus.Plug (mouse);
    f.bus.Plug (unseen);
    f.list->GetUsbEnum().Tick();
    // Taken after the arrivals were processed, so the check at the end covers the departures
    // alone.
    const int before = f.listener.calls;
    f.bus.Unplug (mouse);
    f.bus.Unplug (unseen);
    f.list->GetUsbEnum().Tick();
    EXPECT_EQ (f.list->GetCount(), 1);
    EXPECT_EQ (f.listener.calls, before);
}

TEST (ControllerList, WithoutHotplugTheListChangesOnlyAtTheNextScan)
{
    ListFixture f;
    // Must be set before the scan, since that is what starts the enumeration and settles whether
    // hot-plug is available.
    f.bus.hotplug = false;
    f.list->Scan (true, false, &f.listener);
    EXPECT_FALSE (f.list->GetUsbEnum().HasHotplug());
    f.bus.Plug (std::make_shared<FakeUsbDevice> (MakerDevice ("0003009.00000003", 3, 1, { 1 })));
    f.list->GetUsbEnum().Tick();
    EXPECT_EQ (f.list->GetCount(), 1);
    f.list->Scan (true, false, &f.listener);
    EXPECT_EQ (f.list->GetCount(), 2);
    EXPECT_EQ (f.bus.Balance(), 1);     // every scan stops the enumeration before starting it again
}

TEST (ControllerList, NetworkEntriesAreRefreshedAndExpire)
{
    ListFixture f;
    auto usb = f.bus.Add (MakerDevice ("0003009.00000005", 5, 1, { 2 }));
    f.list->Scan (true, false, &f.listener);
    const int base = f.listener.calls;

    f.list->Add (networkEntry (0x0A00A8C0));
    f.list->Add (networkEntry (0x0B00A8C0, UsbDeviceInfo::kindPoKeysNetwork));
    EXPECT_EQ (f.listener.calls, base + 2);
    ASSERT_EQ (f.list->GetCount(), 4);

    // Answers within the lifetime refresh the entries without a notification.
    for (int i = 0; i < 5; ++i)
    {
        // Five rounds of 600 ms add up to 3000 ms, well past the lifetime, so the entries survive
        // through being refreshed and not because the clock stood still.
        f.clock += 600;
        f.list->Add (networkEntry (0x0A00A8C0));
        f.list->Add (networkEntry (0x0B00A8C0, UsbDeviceInfo::kindPoKeysNetwork));
        f.list->ExpireEntries();
    }
    EXPECT_EQ (f.list->GetCount(), 4);
    EXPECT_EQ (f.listener.calls, base + 2);

    // The controller moves to another address: a new entry, the old one expires.
    f.clock += 600;
    f.list->Add (networkEntry (0x0C00A8C0));
    f.list->Add (networkEntry (0x0B00A8C0, UsbDeviceInfo::kindPoKeysNetwork));
    f.list->ExpireEntries();
    EXPECT_EQ (f.list->GetCount(), 5);
    // The old address was last seen 600 + 401 = 1001 ms ago and goes; the other two are 401 ms old
    // and stay. At 600 ms, just above, the old one was still listed.
    f.clock += 401;
    f.list->ExpireEntries();
    ASSERT_EQ (f.list->GetCount(), 4);
    EXPECT_EQ (f.list->GetItem (2)->ip, 0x0B00A8C0u);
    EXPECT_EQ (f.list->GetItem (3)->ip, 0x0C00A8C0u);
    // Two first additions, the new address and the expiry make four; the refreshes add nothing.
    EXPECT_EQ (f.listener.calls, base + 4);

    // Silence: both network entries go, one notification each; USB and the
    // simulation entry never expire.
    f.clock += 5000;
    f.list->ExpireEntries();
    ASSERT_EQ (f.list->GetCount(), 2);
    EXPECT_EQ (f.list->GetItem (0)->kind, 0);
    EXPECT_EQ (f.list->GetItem (1)->kind, UsbDeviceInfo::kindUsb);
    EXPECT_EQ (f.listener.calls, base + 6);
}

TEST (ControllerList, SameControllerOnUsbAndNetworkIsListedOncePerKind)
{
    ListFixture f;
    f.bus.Add (MakerDevice ("0003009.00000077", 77, 1, { 2 }));
    f.list->Scan (true, false, &f.listener);
    // Carries the same serial number, 77, as the USB controller, yet the two must not merge
    // because their kinds differ.
    auto net = networkEntry (0x0100007F);
    f.list->Add (net);
    f.list->Add (net);
    // The simulation, then USB (kind 1, type 49), then network (kind 4097, type 49). The second
    // Add of the network entry refreshed the first.
    EXPECT_EQ (kindsAndTypes (*f.list), (std::vector<int32_t> { 0, 100049, 409700049 }));
}

TEST (ControllerList, UsbEntriesFoundTwiceAreNotMerged)
{
    ListFixture f;
    f.list->Scan (false, false, &f.listener);
    UsbDeviceInfo e;
    e.kind = UsbDeviceInfo::kindUsb;
    e.type = 49;
    f.list->Add (e);
    f.list->Add (e);
    // The simulation and both identical USB entries: the matching that refreshes network entries
    // does not apply to USB ones.
    EXPECT_EQ (f.list->GetCount(), 3);
}

TEST (ControllerList, StopForgetsTheListener)
{
    ListFixture f;
    f.list->Scan (false, false, &f.listener);
    f.list->Stop();
    // Read after Stop, so notifications from stopping itself would not count.
    const int before = f.listener.calls;
    f.list->Add (networkEntry (0x0100007F));
    f.list->Clear();
    EXPECT_EQ (f.listener.calls, before);
    // The list still takes entries after Stop, and Clear removes the simulation entry too; a scan
    // puts it back.
    EXPECT_EQ (f.list->GetCount(), 0);
}

TEST (ControllerList, ModelNames)
{
    // For the older models the bootloader code is the model code plus 1 (17 and 18, 33 and 34).
    // From 49 on it is plus 256, as 50 is already another model: 49 becomes 305 and 52 becomes
    // 308. The last three rows are codes next to or outside the known ones.
    const std::pair<int32_t, const char*> cases[] = {
        { 0, "Simulation" }, { 1, "Corvantix ALDER" }, { 2, "Corvantix ALDER (bootloader)" },
        { 17, "Corvantix BIRCH" }, { 19, "Corvantix BIRCH" }, { 18, "Corvantix BIRCH (bootloader)" },
        { 20, "Corvantix BIRCH (bootloader)" }, { 33, "Corvantix LARCH (v1)" },
        { 34, "Corvantix LARCH (v1) (bootloader)" }, { 49, "Corvantix LARCH" }, { 50, "Corvantix LARCH/4" },
        { 51, "Corvantix LARCH ECO" }, { 52, "Corvantix LARCH DRV" }, { 305, "Corvantix LARCH (bootloader)" },
        { 306, "Corvantix LARCH/4 (bootloader)" }, { 307, "Corvantix LARCH ECO (bootloader)" },
        { 308, "Corvantix LARCH DRV (bootloader)" }, { 4096, "PoLabs PoKeys" }, { 4097, "PoLabs PoKeys57CNC" },
        { 4113, "PoLabs PoKeys57CNCdb25" }, { 3, "Unknown" }, { 53, "Unknown" }, { -1, "Unknown" },
    };
    for (const auto& [code, name] : cases)
        EXPECT_EQ (ControllerListCls::ModelName (code), name) << code;
}

TEST (ControllerList, ControllerDescriptions)
{
    struct Case
    {
        int32_t kind, model, serial;
        uint32_t address;
        bool transport;
        const char* text;
    };
    // A model, serial or address of 0 leaves its part out. Without transport the USB or NET prefix
    // and the IP go, but "Simulation" stays, also for the unknown kind 99. Kind 4113 shows no IP
    // even though an address is given. The address ending in 0xC8 = 200 has its top bit set, so it
    // must be handled as unsigned.
    const Case cases[] = {
        { 0, 0, 0, 0, true, "Simulation" },
        { 0, 0, 0, 0, false, "Simulation" },
        { 1, 49, 1234, 0, true, "USB, Corvantix LARCH, Serial: 1234" },
        { 1, 49, 1234, 0, false, "Corvantix LARCH, Serial: 1234" },
        { 1, 50, 0, 0, true, "USB, Corvantix LARCH/4" },
        { 17, 4097, 31337, 0, true, "USB, PoLabs PoKeys57CNC, Serial: 31337" },
        { 4097, 49, 5, 0x0A01A8C0, true, "NET, Corvantix LARCH, Serial: 5, IP:192.168.1.10" },
        { 4097, 49, 5, 0xC801A8C0, true, "NET, Corvantix LARCH, Serial: 5, IP:192.168.1.200" },
        { 4097, 49, 5, 0x0A01A8C0, false, "Corvantix LARCH, Serial: 5" },
        { 4097, 49, 5, 0, true, "NET, Corvantix LARCH, Serial: 5" },
        { 4113, 4113, 9, 0x0A01A8C0, true, "NET, PoLabs PoKeys57CNCdb25, Serial: 9" },
        { 4097, 0, 0, 0x0A01A8C0, true, "NET, IP:192.168.1.10" },
        { 99, 0, 0, 0, true, "Simulation" },
        { 99, 49, 3, 0, false, "Simulation, Corvantix LARCH, Serial: 3" },
    };
    // The kind goes into the upper 16 bits and the model into the lower 16, so a model must stay
    // below 65536. Kind 1 with model 49 is 65536 + 49 = 65585.
    for (const auto& c : cases)
        EXPECT_EQ (ControllerListCls::FormatControllerDescription ((c.kind << 16) | c.model, c.serial, c.address,
                                                                   c.transport),
                   c.text)
            << c.kind << "/" << c.model;
}
