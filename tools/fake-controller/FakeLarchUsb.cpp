/*
 * Presents a list of entries as USB devices and turns bulk transfers into direct calls on the
 * device object behind an entry. A write runs Handle at once and puts the replies into the
 * handle's own queue; a later read takes them out in order. Fault settings and the write count
 * live in the FakeLarchUsb object and so act across its handles, while each handle has its own
 * copy of the entry. A handle refers back to that object, which must outlive it.
 */
#include "FakeLarchUsb.h"

#include "controllers/link/LinkProtocol.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace FakeController
{

class FakeLarchUsbHandle : public UsbDeviceHandle
{
public:
    FakeLarchUsbHandle (FakeLarchUsb& o, const FakeLarchUsb::Entry& e) : owner (o), entry (e) {}

    int ReadSerialNumber (char* text, int size) override
    {
        // One byte is kept for the closing NUL, so size must be at least 1 and a longer text is
        // cut to size - 1 characters.
        const int n = std::min<int> ((int) entry.serialText.size(), size - 1);
        if (n > 0)
            std::memcpy (text, entry.serialText.data(), (size_t) n);
        text[n] = 0;
        return n;
    }

    int ReadConfigurationString (uint8_t, uint8_t* data, int size) override
    {
        const int n = std::min<int> ((int) entry.configString.size(), size);
        if (n > 0)
            std::memcpy (data, entry.configString.data(), (size_t) n);
        return n;
    }

    UsbResult ClaimInterface (int) override { return UsbResult::ok; }

    UsbResult BulkTransfer (uint8_t endpoint, uint8_t* data, int length, int& transferred, unsigned) override
    {
        transferred = 0;
        if (endpoint == LinkProtocol::usbEndpointOut)
        {
            // Failed writes count too: with failWriteEveryNth at 3, writes 3, 6 and 9 return an
            // error before the device sees the packet.
            ++owner.writes;
            if (owner.failWriteEveryNth > 0 && owner.writes % owner.failWriteEveryNth == 0)
                return UsbResult::error;
            // The full length is reported even when no reply follows, so a lost packet shows up
            // only as a timeout on the next read.
            transferred = length;
            if (entry.device == nullptr)
                return UsbResult::ok;
            auto out = entry.device->Handle (data, length);
            if (! out.reply.empty() && ! out.fromWrongPort)
                for (int i = 0; i < out.copies; ++i)
                    pending.push_back (out.reply);
            return UsbResult::ok;
        }
        if (pending.empty())
            return UsbResult::timeout;
        auto reply = pending.front();
        pending.pop_front();
        // Runs before the length is worked out, so a hook that shortens or extends the reply also
        // changes what the read returns.
        if (owner.mutateReply)
            owner.mutateReply (reply);
        // The reply has already left the queue, so bytes that do not fit are gone: of 200 bytes
        // read with shortReadBytes at 50, the other 150 never arrive.
        int n = std::min<int> ((int) reply.size(), length);
        if (owner.shortReadBytes > 0)
            n = std::min (n, owner.shortReadBytes);
        if (n > 0)
            std::memcpy (data, reply.data(), (size_t) n);
        transferred = n;
        return UsbResult::ok;
    }

private:
    FakeLarchUsb& owner;
    FakeLarchUsb::Entry entry;
    std::deque<std::vector<uint8_t>> pending;
};

std::string FakeLarchUsb::SerialTextFor (int subType, int32_t serial)
{
    const char* prefix = "00030000";
    switch (subType)
    {
        case LinkProtocol::subTypeLarch9: prefix = "0003009."; break;
        case LinkProtocol::subTypeLarch4: prefix = "0003004."; break;
        case LinkProtocol::subTypeLarchEco: prefix = "000300e."; break;
        case LinkProtocol::subTypeLarchDrv: prefix = "000300d."; break;
        default: break;
    }
    char digits[16];
    // Serial 1234 becomes 00001234. The cast makes a negative serial print as its unsigned value,
    // at most ten digits, which fits the buffer.
    std::snprintf (digits, sizeof (digits), "%08lu", (unsigned long) (uint32_t) serial);
    return std::string (prefix) + digits;
}

void FakeLarchUsb::AddDevice (FakeLarchDevice& device)
{
    Entry e;
    e.device = &device;
    const auto config = device.GetConfig();
    e.description.vendorId = LinkProtocol::usbVendorId;
    e.description.productId = LinkProtocol::usbProductId;
    e.description.busNumber = 1;
    // Numbered from 1 by place in the list, so devices added here differ in their port path.
    e.description.portPath[0] = (uint8_t) (entries.size() + 1);
    e.description.vendorInterface = true;
    e.serialText = SerialTextFor (config.subType, config.serial);
    e.configString = { 26, 3, 'L', 0, 'a', 0, 'r', 0, 'c', 0, 'h', 0 };
    entries.push_back (e);
}

void FakeLarchUsb::AddEntry (const Entry& entry)
{
    entries.push_back (entry);
}

std::vector<UsbDeviceDescription> FakeLarchUsb::ListDevices()
{
    std::vector<UsbDeviceDescription> list;
    for (const auto& e : entries)
        list.push_back (e.description);
    return list;
}

std::unique_ptr<UsbDeviceHandle> FakeLarchUsb::Open (int index)
{
    if (index < 0 || index >= (int) entries.size())
        return nullptr;
    return std::make_unique<FakeLarchUsbHandle> (*this, entries[(size_t) index]);
}

} // namespace FakeController
