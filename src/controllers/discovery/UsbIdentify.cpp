/*
 * Turns one USB device into a UsbDeviceInfo record. ReadUsbDeviceBasics fills in what the device
 * tells unopened; IdentifyUsbDevice builds on it, reads the descriptors through the open handle
 * and then branches by kind. The maker's controllers are told apart by their serial and
 * configuration strings alone, the PoKeys devices by an exchange of packets over a claimed
 * interface. The outcome lies in the record, with Reject marking a device that failed its checks,
 * and nothing is kept between calls.
 */
#include "controllers/discovery/UsbIdentify.h"

#include "controllers/discovery/UsbConfigStringCodec.h"
#include "controllers/discovery/UsbDescriptorReaders.h"
#include "core/TextEncoding.h"

#include <cstring>

namespace
{
constexpr int usbSpeedFull = 2;
constexpr int usbSpeedHigh = 3;
constexpr int poKeysPacket = 64;
constexpr int poKeysRetryWaitMs = 100;
constexpr uint8_t poKeysModel57Cnc = 0x20;
constexpr uint8_t poKeysModel57CncDb25 = 0x26;

juce::String serialText (const UsbDeviceInfo& entry)
{
    return Corvantix::CharBufToJuceString (entry.serial.data(), (int) entry.serial.size(), Corvantix::Utf8Decode);
}

int32_t numberAfterLastDot (const juce::String& text)
{
    // Without a dot the whole text is parsed, and text that does not start with a number gives 0.
    // "0003009.1234" gives 1234.
    return text.fromLastOccurrenceOf (".", false, false).getIntValue();
}

// One known form of serial text and what follows from it. With prefix false the whole text must
// match. numbered reads the number after the last dot for comparison, and decode allows the
// configuration string to be decoded.
struct SerialRule
{
    const char* text;
    bool prefix;
    int32_t type;
    bool numbered;
    bool decode;
};

constexpr SerialRule serialRules[] = {
    { "0003009.", true, 49, true, true },
    { "0003004.", true, 50, true, true },
    { "000300e.", true, 51, true, true },
    { "000300d.", true, 52, true, true },
    { "9003009.", true, 305, true, false },
    { "9003004.", true, 306, true, false },
    { "900300e.", true, 307, true, false },
    { "900300d.", true, 308, true, false },
    { "000000030001", false, 33, false, true },
    { "900000030001", false, 34, false, false },
    { "000000020001", false, 17, false, true },
    { "900000020001", false, 18, false, false },
    { "000000010001", false, 1, false, true },
};

const SerialRule* ruleFor (const juce::String& text)
{
    // The comparison is case-sensitive, and the first matching row wins. Keep the patterns
    // distinct, so that the order of the rows does not matter.
    for (const auto& rule : serialRules)
        if (rule.prefix ? text.startsWith (rule.text) : text == rule.text)
            return &rule;
    return nullptr;
}

void identifyMaker (UsbDeviceInfo& entry)
{
    const juce::String text = serialText (entry);
    // Cleared first, so a maker's device with an unknown serial text stays in the record with type
    // 0 instead of being rejected.
    entry.type = entry.serialNumber = entry.version = 0;
    std::memset (entry.identity, 0, sizeof (entry.identity));
    const SerialRule* rule = ruleFor (text);
    if (rule == nullptr)
        return;
    entry.type = rule->type;
    const int32_t number = rule->numbered ? numberAfterLastDot (text) : 0;

    // The first byte counts the two bytes ahead of data as well: length 10 leaves 8 data bytes for
    // decoding, and length 14 leaves 12, just enough for the "VER2" comparison at data + 8.
    const int length = entry.configString[0];
    const uint8_t* data = entry.configString + 2;
    const bool decoded = rule->decode && length >= 10;
    if (decoded)
    {
        const auto values = UsbConfigStringCodec::Decode (data);
        entry.version = UsbConfigStringCodec::VersionOf (values);
        entry.serialNumber = values.serial;
    }
    if (entry.type == 17 && decoded && length >= 14 && UsbConfigStringCodec::SecondVersionMark (data)
        && std::memcmp (data + 8, "VER2", 4) == 0)
        entry.type = 19;
    // The range takes in the dotted rows, 49 to 52 and 305 to 308; the other types lie below 49.
    if (entry.type >= 49 && entry.type <= 308 && length >= 12)
    {
        // From length 12 on, decoded depends on the row alone, so types 49 to 52 are compared and
        // 305 to 308 are not. Text ending in .1234 with a decoded serial of 1235 rejects the
        // device.
        if (decoded && number != entry.serialNumber)
        {
            entry.Reject();
            return;
        }
        std::memcpy (entry.identity, data + 8, sizeof (entry.identity));
    }
}

bool claimPoKeysInterface (UsbEnumDevice& device, UsbEnumHandle& handle)
{
    const int speed = device.GetSpeed();
    // At full speed interface 0 is tried only when interface 3 does not exist; any other error,
    // such as a busy interface, is final. High speed uses interface 0, and other speeds claim
    // nothing.
    if (speed == usbSpeedFull)
    {
        int r = handle.ClaimInterface (3);
        if (r == UsbEnumResult::errorNotFound)
            r = handle.ClaimInterface (0);
        return r == 0;
    }
    return speed == usbSpeedHigh && handle.ClaimInterface (0) == 0;
}

uint32_t le32 (const uint8_t* p) noexcept
{
    // Each byte is widened before its shift, so a top byte of 0x80 or more does not run into the
    // sign bit of an int. Bytes 01 02 00 00 give 513.
    return (uint32_t) p[0] | ((uint32_t) p[1] << 8) | ((uint32_t) p[2] << 16) | ((uint32_t) p[3] << 24);
}

/** The "PKEx" answer to request 0, with one retry after a short wait for a
    device that is still starting. */
bool readPoKeysIdentity (UsbEnumHandle& handle, uint8_t* reply, uint8_t& sequence)
{
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        uint8_t request[poKeysPacket] {};
        // Cleared for each attempt, so a "PKEx" left from earlier cannot pass for an answer.
        std::memset (reply, 0, poKeysPacket);
        // A failed transfer ends the attempts at once; only an answer without the mark earns the
        // second try.
        if (! PoKeysUsbTransfer (&handle, request, reply, sequence))
            return false;
        if (std::memcmp (reply + 8, "PKEx", 4) == 0)
            return true;
        // Blocks the calling thread, which is the timer's when the device came through the queue.
        if (attempt == 0)
            juce::Thread::sleep (poKeysRetryWaitMs);
    }
    return false;
}

bool identifyPoKeys (UsbEnumDevice& device, UsbEnumHandle& handle, UsbDeviceInfo& entry)
{
    // Holds only until the model byte is known. Each exit with false makes the caller reject the
    // record, so 4096 does not reach the list.
    entry.type = 4096;
    entry.serialNumber = numberAfterLastDot (serialText (entry));
    entry.version = 0;
    std::memset (entry.identity, 0, sizeof (entry.identity));
    if (! claimPoKeysInterface (device, handle))
        return false;

    uint8_t sequence = 0;
    uint8_t reply[poKeysPacket] {};
    if (! readPoKeysIdentity (handle, reply, sequence))
        return false;
    // The serial in the answer must equal the one in the descriptor text.
    if ((int32_t) le32 (reply + 12) != entry.serialNumber)
        return false;
    if (reply[18] == poKeysModel57Cnc)
        entry.type = 4097;
    else if (reply[18] == poKeysModel57CncDb25)
        entry.type = 4113;
    else
        return false;
    // The high half of byte 4 counts from 1. With byte 4 at 0x42 and byte 5 at 7 the version is
    // 100000 * 5 + 1000 * 2 + 7 = 502007.
    entry.version = 100000 * (1 + (reply[4] >> 4)) + 1000 * (reply[4] & 0x0F) + reply[5];

    uint8_t request[poKeysPacket] {};
    // The buffer is used again, so everything needed from the first answer has to be read by now.
    std::memset (reply, 0, poKeysPacket);
    request[1] = 4;
    if (! PoKeysUsbTransfer (&handle, request, reply, sequence))
        return false;
    std::memcpy (entry.identity, reply + 8, sizeof (entry.identity));
    return true;
}
} // namespace

int32_t UsbIds::KindOf (uint16_t vid, uint16_t pid) noexcept
{
    if (vid == makerVendor && pid == makerProduct)
        return UsbDeviceInfo::kindUsb;
    if (vid == poKeysVendor && (pid == poKeysProduct1 || pid == poKeysProduct2))
        return UsbDeviceInfo::kindPoKeysUsb;
    return UsbDeviceInfo::kindNone;
}

juce::String FormatUsbIdentity (UsbEnumDevice& device, uint16_t vid, uint16_t pid)
{
    juce::String text = "VID:0x" + juce::String::toHexString ((int) vid).paddedLeft ('0', 4)
                        + " PID:0x" + juce::String::toHexString ((int) pid).paddedLeft ('0', 4)
                        + " Path:" + juce::String ((int) device.GetBusNumber());
    uint8_t ports[UsbDeviceInfo::portCount] {};
    const int n = device.GetPortNumbers (ports, UsbDeviceInfo::portCount);
    // A count of 0 or less adds nothing and leaves the bus number alone as the path.
    for (int i = 0; i < n; ++i)
        text << "." << (int) ports[i];
    return text;
}

const char* UsbSpeedText (int code) noexcept
{
    static constexpr const char* texts[] = { "", "1.5 Mbit/s (USB LowSpeed)", "12 Mbit/s (USB FullSpeed)",
                                             "480 Mbit/s (USB HighSpeed)", "5000 Mbit/s (USB SuperSpeed)" };
    // Negative codes get the empty text too, so the result is never null.
    return code >= 0 && code <= 4 ? texts[code] : texts[0];
}

void ReadUsbDeviceBasics (UsbEnumDevice* device, UsbDeviceInfo& entry)
{
    entry.valid = false;
    entry.kind = UsbDeviceInfo::kindNone;
    if (device == nullptr)
    {
        entry.Reject();
        return;
    }
    entry.bus = device->GetBusNumber();
    entry.address = device->GetAddress();
    entry.manufacturer.clear();
    entry.product.clear();
    entry.serial.clear();
    std::memset (entry.configString, 0, sizeof (entry.configString));
    entry.hasHid = false;
    entry.hidProtocols = 0;

    UsbDeviceIds ids;
    if (device->ReadDeviceIds (ids) != 0)
    {
        // Location and identity text are carried across Reject, so a report can still say where
        // the unreadable device sits. The text is the one the record came in with, as this call
        // has not built its own yet.
        const juce::String ident = entry.ident;
        const uint8_t bus = entry.bus, address = entry.address;
        entry.Reject();
        entry.ident = ident;
        entry.bus = bus;
        entry.address = address;
        return;
    }
    entry.vid = ids.vendorId;
    entry.pid = ids.productId;
    entry.kind = UsbIds::KindOf (entry.vid, entry.pid);
    entry.ident = FormatUsbIdentity (*device, entry.vid, entry.pid);
    // The unused places must be 0, because sorting by location compares the whole array. Bus 1
    // with ports 1 and 4 gives the path "1.1.4".
    std::memset (entry.ports, 0, sizeof (entry.ports));
    const int n = device->GetPortNumbers (entry.ports, UsbDeviceInfo::portCount);
    entry.path = std::to_string ((int) entry.bus);
    for (int i = 0; i < n; ++i)
        entry.path += "." + std::to_string ((int) entry.ports[i]);
    entry.speed = UsbSpeedText (device->GetSpeed());
}

void IdentifyUsbDevice (UsbEnumDevice& device, UsbEnumHandle* handle, UsbDeviceInfo& entry, bool candidatesOnly,
                        bool safeMode)
{
    entry.valid = false;
    entry.kind = UsbDeviceInfo::kindNone;
    if (handle == nullptr)
    {
        entry.Reject();
        return;
    }
    ReadUsbDeviceBasics (&device, entry);
    // Also catches a device whose ids could not be read; it leaves with valid still false.
    if (entry.vid == 0 || entry.pid == 0)
        return;
    entry.valid = true;

    const bool candidate = entry.kind == UsbDeviceInfo::kindUsb || entry.kind == UsbDeviceInfo::kindPoKeysUsb;
    // Other devices have their descriptors read only when both candidatesOnly and safeMode are
    // off.
    if (candidate || (! candidatesOnly && ! safeMode))
    {
        // Has to precede the branches below, since both take the serial text from the record.
        ReadStringDescriptors (device, *handle, entry);
        ReadConfigInfo (device, *handle, entry);
    }
    if (entry.kind == UsbDeviceInfo::kindUsb)
        identifyMaker (entry);
    else if (entry.kind == UsbDeviceInfo::kindPoKeysUsb && ! identifyPoKeys (device, *handle, entry))
        entry.Reject();
}
