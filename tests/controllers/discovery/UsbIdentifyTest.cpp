// Identification of USB devices: the maker's serial texts and configuration
// strings, the PoKeys request/response exchange, the descriptor readers and
// the device listing used by departures and reports.

#include "DiscoveryFixture.h"

#include "controllers/discovery/UsbDescriptorReaders.h"
#include "controllers/discovery/UsbEnumCls.h"
#include "controllers/discovery/UsbIdentify.h"

#include <gtest/gtest.h>

using namespace CorvantixTest;

namespace
{
// Opens the device and identifies it into a fresh record, so fields that identification doesn't
// set show their defaults. The handle is null when the device refuses to open, and it is closed on
// return.
UsbDeviceInfo identify (FakeUsbDevice& device, bool candidatesOnly = true, bool safeMode = true)
{
    UsbDeviceInfo e;
    auto handle = device.Open();
    IdentifyUsbDevice (device, handle.get(), e, candidatesOnly, safeMode);
    return e;
}

/** A PoKeys device that answers request 0 with its identity and request 4
    with identity bytes; pkexFrom: the first request-0 answer that carries
    "PKEx". */
struct FakePoKeys
{
    // Goes into the serial text of the descriptor, while reportedSerial goes into the answer to
    // request 0. Setting them apart simulates a device whose two serials disagree.
    int32_t serial = 31337;
    uint8_t model = 0x20;
    int32_t reportedSerial = 31337;
    int pkexFrom = 1;
    // Runs on for the life of the object, so a test that depends on pkexFrom needs a new
    // FakePoKeys.
    int identityRequests = 0;
    bool answerRequest4 = true;

    FakeUsbDevice::Config Config() const
    {
        FakeUsbDevice::Config c;
        c.vid = 0x1DC3;
        c.pid = 0x1001;
        c.serial = "PoKeys57CNC." + std::to_string (serial);
        c.interfaces = { 0, 3 };
        return c;
    }

    // The returned function captures this object, so it must outlive every use of the device it is
    // given to.
    FakeUsbDevice::Responder Responder()
    {
        return [this] (const uint8_t* request, uint8_t* reply)
        {
            // A request with a wrong start byte or checksum meets silence, so framing mistakes in
            // the code under test show up as time-outs.
            if (request[0] != 0xBB || request[7] != PoKeysChecksum (request))
                return false;
            reply[0] = 0xAA;
            reply[1] = request[1];
            // Echoes the sequence number, by which the caller tells this reply from a stale one.
            reply[6] = request[6];
            if (request[1] == 0)
            {
                // Counted before the comparison: with pkexFrom 2 the first answer lacks the mark
                // and the second has it.
                if (++identityRequests >= pkexFrom)
                    std::memcpy (reply + 8, "PKEx", 4);
                // Lowest byte first: 31337 is 0x7A69, so bytes 12 to 15 become 69 7A 00 00.
                for (int i = 0; i < 4; ++i)
                    reply[12 + i] = (uint8_t) ((uint32_t) reportedSerial >> (8 * i));
                reply[4] = 0x43;        // version 4.3 ...
                reply[5] = 21;          // ... build 21
                reply[18] = model;
            }
            else if (request[1] == 4)
            {
                if (! answerRequest4)
                    return false;
                // Fills bytes 8 to 23 with 0xA0 to 0xAF, so that the first and last identity bytes
                // can be told apart.
                for (int i = 0; i < 16; ++i)
                    reply[8 + i] = (uint8_t) (0xA0 + i);
            }
            // Must come last, after the other bytes are in place, because the checksum is taken
            // over the reply.
            reply[7] = PoKeysChecksum (reply);
            return true;
        };
    }
};
} // namespace

TEST (UsbIdentify, MakersSerialTextsAndConfigurationStrings)
{
    struct Case
    {
        const char* serial;
        // Serial number placed in the configuration string, which may differ from the one in the
        // serial text.
        int32_t configSerial;
        int configLength;
        bool listed;
        int32_t type, serialNumber, version;
    };
    // The decoded serial number comes from the configuration string, not from the text: in the row
    // of length 11 the text says 1234 and the string 99, and 99 is expected. Version 20211115 is
    // the date 2021-11-15, built from the 21, 11 and 15 passed to MakerConfigString below.
    const Case cases[] = {
        { "0003009.00001234", 1234, 26, true, 49, 1234, 20211115 },
        { "0003009.00001234", 1235, 26, false, 0, 0, 0 },           // the configuration string disagrees
        { "0003004.00000042", 42, 26, true, 50, 42, 20211115 },
        { "000300e.00000043", 43, 26, true, 51, 43, 20211115 },
        { "000300d.00000044", 44, 26, true, 52, 44, 20211115 },
        { "9003009.00001234", 999, 26, true, 305, 0, 0 },           // bootloader: nothing decoded
        { "900300d.00001234", 1, 26, true, 308, 0, 0 },
        { "0003009.00001234", 99, 11, true, 49, 99, 20211115 },     // shorter than 12: no agreement test
        { "0003009.00001234", 99, 9, true, 49, 0, 0 },              // shorter than 10: nothing decoded
        { "000000030001", 5, 26, true, 33, 5, 20211115 },
        { "900000030001", 5, 26, true, 34, 0, 0 },
        { "000000020001", 6, 26, true, 17, 6, 20211115 },
        { "900000020001", 6, 26, true, 18, 0, 0 },
        { "000000010001", 7, 26, true, 1, 7, 20211115 },
        { "1234", 7, 26, true, 0, 0, 0 },                           // unknown: listed without a model
    };
    for (const auto& c : cases)
    {
        FakeUsbDevice::Config config;
        config.serial = c.serial;
        config.configString = MakerConfigString (c.configSerial, 21, 11, 15, c.configLength);
        FakeUsbDevice device (config);
        const UsbDeviceInfo e = identify (device);
        EXPECT_EQ (e.valid, c.listed) << c.serial << " " << c.configSerial;
        EXPECT_EQ (e.kind, c.listed ? 1 : 0) << c.serial;
        EXPECT_EQ (e.type, c.type) << c.serial << " " << c.configSerial;
        EXPECT_EQ (e.serialNumber, c.serialNumber) << c.serial << " " << c.configSerial;
        EXPECT_EQ (e.version, c.version) << c.serial << " " << c.configSerial;
        if (! c.listed)
        {
            // A rejected device must leave an entirely blank record; even the bus number, which is
            // known before any string is read, is cleared again.
            EXPECT_TRUE (e.ident.isEmpty() && e.serial.empty() && e.bus == 0);
        }
    }
}

TEST (UsbIdentify, SecondHardwareVersionOfTheSecondGeneration)
{
    FakeUsbDevice::Config config;
    config.serial = "000000020001";
    config.configString = MakerConfigString (6);
    // The mark takes up bytes 10 to 13 of the string, so the descriptor must be at least 14 bytes
    // long to hold it. With it, the serial text that otherwise gives type 17 gives 19.
    std::memcpy (config.configString.data() + 10, "VER2", 4);
    FakeUsbDevice device (config);
    EXPECT_EQ (identify (device).type, 19);

    // Just the descriptor's own length byte changes. The mark is still in the vector, so this
    // shows that the stated length decides. The first device is unaffected, as it holds its own
    // copy of the configuration.
    config.configString[0] = 13;        // too short for the mark
    FakeUsbDevice shorter (config);
    EXPECT_EQ (identify (shorter).type, 17);
}

TEST (UsbIdentify, ConfigurationStringCodecRoundTrips)
{
    // The values cover both ends of the 16-bit range, and 0x8001 has only its top and bottom bits
    // set, so a bit lost or shifted in the packing would show.
    for (int32_t serial : { 0, 1, 1234, 0x8001, 0xFFFF })
    {
        UsbConfigStringCodec::Decoded v;
        // The highest day and month together with year 99 check that no date field spills into its
        // neighbour: 2099 * 10000 + 12 * 100 + 31 = 20991231.
        v.day = 31;
        v.month = 12;
        v.year = 99;
        v.serial = serial;
        uint8_t data[8];
        UsbConfigStringCodec::Encode (v, data);
        const auto back = UsbConfigStringCodec::Decode (data);
        EXPECT_EQ (back.serial, serial);
        EXPECT_EQ (UsbConfigStringCodec::VersionOf (back), 20991231);
    }
}

TEST (UsbIdentify, DescriptorsOfOtherDevicesAreReadOnlyOutsideSafeMode)
{
    FakeUsbDevice::Config config;
    config.vid = 0x046D;
    config.pid = 0xC077;
    config.serial = "M1";
    // The 3 is the USB class code for HID, which makes hasHid true once the settings are read.
    config.settings = { { 3, 2 } };
    FakeUsbDevice mouse (config);
    // With candidatesOnly off the device is listed even though it is no known controller, but safe
    // mode keeps its strings and settings unread.
    const UsbDeviceInfo safe = identify (mouse, false, true);
    EXPECT_TRUE (safe.valid);
    EXPECT_EQ (safe.kind, 0);
    EXPECT_TRUE (safe.manufacturer.empty());
    EXPECT_FALSE (safe.hasHid);

    const UsbDeviceInfo full = identify (mouse, false, false);
    EXPECT_EQ (full.manufacturer, "Maker");
    EXPECT_EQ (full.serial, "M1");
    EXPECT_TRUE (full.hasHid);
    EXPECT_EQ (full.hidProtocols, 2);

    // Turning safe mode off is not enough: with candidatesOnly on, the strings of a foreign device
    // still stay unread.
    EXPECT_TRUE (identify (mouse, true, false).manufacturer.empty());
}

TEST (UsbIdentify, StringsOutsideOneTo254BytesLeaveTheirFields)
{
    FakeUsbDevice::Config config;
    // One byte over the limit of 254. The empty product below covers the other end, where the fake
    // reports a read error.
    config.manufacturer = std::string (255, 'x');
    config.product = "";
    config.serial = "0003009.00000001";
    FakeUsbDevice device (config);
    UsbDeviceInfo e;
    // Preset so that a field left alone can be told from one that was cleared. This is why the
    // reader is called directly and not through identify, which starts from a blank record.
    e.manufacturer = "kept";
    e.product = "kept too";
    auto handle = device.Open();
    ReadStringDescriptors (device, *handle, e);
    EXPECT_EQ (e.manufacturer, "kept");
    EXPECT_EQ (e.product, "kept too");
    EXPECT_EQ (e.serial, "0003009.00000001");
}

TEST (UsbIdentify, UnreadableDeviceDescriptorLeavesOnlyTheLocation)
{
    FakeUsbDevice::Config config;
    config.descriptorFails = true;
    config.bus = 3;
    FakeUsbDevice device (config);
    // The bus number doesn't depend on the descriptor and survives, in contrast to a device
    // rejected for its serial, whose record is wiped.
    const UsbDeviceInfo e = identify (device);
    EXPECT_FALSE (e.valid);
    EXPECT_EQ (e.bus, 3);
    EXPECT_EQ (e.vid, 0);
    EXPECT_TRUE (e.path.empty());
    // A speed code without a text gives an empty string.
    EXPECT_EQ (UsbSpeedText (5), std::string());
    EXPECT_EQ (UsbSpeedText (1), std::string ("1.5 Mbit/s (USB LowSpeed)"));
}

TEST (UsbIdentify, PoKeysDevicesAreIdentifiedByTheirAnswers)
{
    struct Case
    {
        const char* what;
        uint8_t model;
        int32_t reportedSerial;
        int pkexFrom;
        bool claimFails;
        int speed;
        bool answerRequest4;
        int32_t type;           ///< 0: rejected
    };
    // Each rejected row departs from the accepted first row in a single respect, so a failure
    // points at one check. The rows with pkexFrom 2 and 3 fix the limit: identification asks for
    // the mark twice and then gives up.
    const Case cases[] = {
        { "57CNC", 0x20, 31337, 1, false, 2, true, 4097 },
        { "57CNCdb25", 0x26, 31337, 1, false, 2, true, 4113 },
        { "answers at the second request", 0x20, 31337, 2, false, 2, true, 4097 },
        { "never answers PKEx", 0x20, 31337, 3, false, 2, true, 0 },
        { "claimed by another program", 0x20, 31337, 1, true, 2, true, 0 },
        { "other serial", 0x20, 4, 1, false, 2, true, 0 },
        { "other model", 0x21, 31337, 1, false, 2, true, 0 },
        { "low speed", 0x20, 31337, 1, false, 1, true, 0 },
        { "no identity bytes", 0x20, 31337, 1, false, 2, false, 0 },
    };
    for (const auto& c : cases)
    {
        // A new fake for each case restarts the count of identity requests that pkexFrom is
        // compared with.
        FakePoKeys fake;
        fake.model = c.model;
        fake.reportedSerial = c.reportedSerial;
        fake.pkexFrom = c.pkexFrom;
        fake.answerRequest4 = c.answerRequest4;
        // Built from serial, which stays 31337 in every row; only the reported serial varies.
        auto config = fake.Config();
        config.claimFails = c.claimFails;
        config.speed = c.speed;
        FakeUsbDevice device (config);
        device.responder = fake.Responder();
        const UsbDeviceInfo e = identify (device);
        EXPECT_EQ (e.type, c.type) << c.what;
        EXPECT_EQ (e.valid, c.type != 0) << c.what;
        if (c.type == 0)
            continue;
        EXPECT_EQ (e.kind, 17) << c.what;
        EXPECT_EQ (e.serialNumber, 31337) << c.what;
        // Works out to 503021. The reply's 0x43 gives 5 from its high digit 4 plus one and 3 from
        // its low digit, and 21 is the build.
        EXPECT_EQ (e.version, 100000 * 5 + 3000 + 21) << c.what;
        EXPECT_EQ (e.identity[0], 0xA0) << c.what;
        EXPECT_EQ (e.identity[15], 0xAF) << c.what;
        // Both 0 and 3 exist on this fake, so this shows that 3 is preferred.
        EXPECT_EQ (device.claimed, 3) << c.what;
    }
}

TEST (UsbIdentify, PoKeysClaimsInterfaceZeroWhenThreeIsMissing)
{
    FakePoKeys fake;
    auto config = fake.Config();
    // Claiming 3 now fails with errorNotFound, and identification must go on with 0 instead of
    // rejecting the device.
    config.interfaces = { 0 };
    FakeUsbDevice device (config);
    device.responder = fake.Responder();
    EXPECT_EQ (identify (device).type, 4097);
    EXPECT_EQ (device.claimed, 0);
}

TEST (UsbIdentify, PoKeysTransferFramesRequestsAndRetriesOnce)
{
    FakePoKeys fake;
    // No responder is set yet, so every write succeeds and every read times out.
    FakeUsbDevice device (fake.Config());
    auto handle = device.Open();
    uint8_t request[64] {}, reply[64] {};
    // Chosen so that the two attempts cross the wrap of the 8-bit counter: the first sends 255,
    // the second 0.
    uint8_t sequence = 254;

    // Silent device: two attempts, the counter advances twice (and wraps).
    EXPECT_FALSE (PoKeysUsbTransfer (handle.get(), request, reply, sequence));
    EXPECT_EQ (sequence, 0);
    ASSERT_EQ (device.requests.size(), 2u);
    EXPECT_EQ (device.requests[0][6], 255);
    EXPECT_EQ (device.requests[1][6], 0);
    // The request was passed in as zeros, so the start byte, sequence number and checksum seen
    // here were filled in by the transfer.
    EXPECT_EQ (device.requests[1][0], 0xBB);
    EXPECT_EQ (device.requests[1][7], PoKeysChecksum (device.requests[1].data()));

    // A reply with a stale sequence number is not taken.
    device.responder = [] (const uint8_t* rq, uint8_t* rp)
    {
        rp[0] = 0xAA;
        // Start byte and checksum are valid, which leaves the sequence number as the sole reason
        // to refuse the reply.
        rp[6] = (uint8_t) (rq[6] - 1);
        rp[7] = PoKeysChecksum (rp);
        return true;
    };
    EXPECT_FALSE (PoKeysUsbTransfer (handle.get(), request, reply, sequence));

    device.responder = fake.Responder();
    EXPECT_TRUE (PoKeysUsbTransfer (handle.get(), request, reply, sequence));
    // The two refused attempts above used 1 and 2. The good answer comes at the first attempt with
    // 3, so no retry follows.
    EXPECT_EQ (sequence, 3);
    EXPECT_FALSE (PoKeysUsbTransfer (nullptr, request, reply, sequence));
}

TEST (UsbIdentify, ListingByIdsIsSortedByLocationAndPairsBusInitialisation)
{
    ScriptedUsbBus bus;
    // Added out of order on purpose: the devices sit at 2.1, 1.3, 1.2.1 and 1.2.2, so the sorted
    // result can't arise from the order of adding.
    bus.Add (MakerDevice ("0003009.00000001", 1, 2, { 1 }));
    bus.Add (MakerDevice ("0003009.00000002", 2, 1, { 3 }));
    bus.Add (MakerDevice ("0003009.00000003", 3, 1, { 2, 1 }));
    auto busy = bus.Add (MakerDevice ("0003009.00000004", 4, 1, { 2, 2 }));
    busy->config.openable = false;
    FakeUsbDevice::Config other;
    other.vid = 0x046D;
    other.pid = 0xC077;
    bus.Add (other);

    std::vector<UsbDeviceInfo> found;
    UsbEnumCls::ListDevicesById (bus, found, 0x2121, 0x2130, true);
    ASSERT_EQ (found.size(), 4u);
    EXPECT_EQ (found[0].path, "1.2.1");
    EXPECT_EQ (found[1].path, "1.2.2");
    EXPECT_FALSE (found[1].valid);          // not opened: basics only
    EXPECT_EQ (found[2].path, "1.3");
    EXPECT_EQ (found[3].path, "2.1");
    // The device added third comes first, which shows that the details move along with the paths.
    EXPECT_EQ (found[0].serialNumber, 3);

    UsbEnumCls::ListDevices (bus, found, false);
    // Five and not nine: the second listing replaces the contents of the vector and, having no id
    // filter, includes the foreign device.
    EXPECT_EQ (found.size(), 5u);
    EXPECT_EQ (bus.Balance(), 0);
}

TEST (UsbIdentify, EnumerationStartsOnceAndStopsHarmlessly)
{
    ScriptedUsbBus bus;
    UsbEnumCls usb (&bus, false);
    // Stopping before any start must not call Exit, which would unbalance the bus.
    usb.Stop();
    EXPECT_EQ (bus.exits, 0);
    EXPECT_TRUE (usb.Start (nullptr));
    // A second start reports success without another Init or further registrations; the counts
    // below prove it.
    EXPECT_TRUE (usb.Start (nullptr));
    EXPECT_EQ (bus.inits, 1);
    EXPECT_EQ (bus.RegisteredCount(), 2);
    usb.Stop();
    EXPECT_EQ (bus.Balance(), 0);
    EXPECT_EQ (bus.RegisteredCount(), 0);

    bus.initFails = true;
    // A failed Init must leave the object stopped.
    EXPECT_FALSE (usb.Start (nullptr));
    EXPECT_FALSE (usb.IsStarted());
}

TEST (UsbIdentify, HotplugHandlerOnlyQueues)
{
    ListFixture f;
    f.list->Scan (true, false, &f.listener);
    auto device = std::make_shared<FakeUsbDevice> (MakerDevice ("0003009.00000003", 3, 1, { 1 }));
    UsbHotplugRecord record;
    record.list = f.list.get();
    EXPECT_EQ (UsbHotplugCallback (device, UsbEnumBackend::eventArrived, &record), 0);
    EXPECT_EQ (UsbHotplugCallback (device, UsbEnumBackend::eventLeft, &record), 0);
    // Event code 3 is neither constant used above; it is accepted with 0 but adds nothing, so the
    // queue holds two entries.
    EXPECT_EQ (UsbHotplugCallback (device, 3, &record), 0);
    // The handler must not open the device; it just leaves a queue entry for later work.
    EXPECT_EQ (device->opens, 0);
    EXPECT_EQ (f.list->GetUsbEnum().GetQueuedCount(), 2);

    // Zero ids from the descriptor fall back to the record's; still zero: nothing.
    auto anonymous = std::make_shared<FakeUsbDevice> (FakeUsbDevice::Config {});
    anonymous->config.vid = 0;
    UsbHotplugCallback (anonymous, UsbEnumBackend::eventArrived, &record);
    EXPECT_EQ (f.list->GetUsbEnum().GetQueuedCount(), 2);
    // Only the vendor id is missing from the descriptor, so supplying it here completes the pair
    // and the same arrival is now queued.
    record.vendorId = 0x2121;
    UsbHotplugCallback (anonymous, UsbEnumBackend::eventArrived, &record);
    EXPECT_EQ (f.list->GetUsbEnum().GetQueuedCount(), 3);
}
