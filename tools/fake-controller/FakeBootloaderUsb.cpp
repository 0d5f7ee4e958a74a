/*
 * Presents in-memory bootloader fakes as devices on a USB bus. ListDevices asks each added device
 * whether it is present and notes which entry every listed one came from; Open takes an index into
 * that last list, so a list must come before it. On a handle, a transfer to the out endpoint runs
 * the request through the device at once and queues the reply, and a transfer on any other
 * endpoint takes the oldest queued reply. Handles and entries only refer to the devices, which
 * must outlive them.
 */
#include "FakeBootloaderUsb.h"

#include "controllers/link/LinkProtocol.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <string>

namespace FakeController
{
namespace
{
// Keeps the device's generation from the moment of opening, so one restart makes the handle fail
// for good, even after the device is back.
class FakeBootloaderHandle : public UsbDeviceHandle
{
public:
    explicit FakeBootloaderHandle (FakeBootloaderDevice& d) : device (d), generation (d.Generation()) {}

    int ReadSerialNumber (char* text, int size) override
    {
        if (gone())
            return -1;
        const std::string serial = device.SerialText();
        // One byte stays free for the closing zero: with size 5, "123456" is cut to "1234". The
        // size must be at least 1.
        const int n = std::min<int> ((int) serial.size(), size - 1);
        std::memcpy (text, serial.data(), (size_t) n);
        text[n] = 0;
        return n;
    }

    int ReadConfigurationString (uint8_t, uint8_t* data, int size) override
    {
        if (gone())
            return -1;
        const auto bytes = device.ConfigString();
        const int n = std::min<int> ((int) bytes.size(), size);
        std::memcpy (data, bytes.data(), (size_t) n);
        return n;
    }

    UsbResult ClaimInterface (int) override { return gone() ? UsbResult::error : UsbResult::ok; }

    UsbResult BulkTransfer (uint8_t endpoint, uint8_t* data, int length, int& transferred, unsigned) override
    {
        transferred = 0;
        if (endpoint == LinkProtocol::usbEndpointOut)
        {
            // Tested before Handle, so a dead handle's request never reaches the restarted device,
            // while the request that causes the restart still returns ok.
            if (gone())
                return UsbResult::error;
            transferred = length;
            auto reply = device.Handle (data, length);
            if (! reply.empty())
                pending.push_back (std::move (reply));
            return UsbResult::ok;
        }
        // The answer to the request that restarted the device still arrives.
        if (pending.empty())
            return gone() ? UsbResult::error : UsbResult::timeout;
        const auto reply = pending.front();
        pending.pop_front();
        // The reply has already left the queue, so whatever exceeds the buffer is lost rather than
        // kept for the next read.
        const int n = std::min<int> ((int) reply.size(), length);
        std::memcpy (data, reply.data(), (size_t) n);
        transferred = n;
        return UsbResult::ok;
    }

private:
    bool gone() const { return device.Generation() != generation; }

    FakeBootloaderDevice& device;
    const int generation;
    std::deque<std::vector<uint8_t>> pending;
};
} // namespace

void FakeBootloaderUsb::AddDevice (FakeBootloaderDevice& device, uint8_t port)
{
    entries.push_back ({ &device, port });
}

std::vector<UsbDeviceDescription> FakeBootloaderUsb::ListDevices()
{
    ++lists;
    listed.clear();
    std::vector<UsbDeviceDescription> list;
    for (int i = 0; i < (int) entries.size(); ++i)
    {
        if (! entries[(size_t) i].device->Present())
            continue;
        UsbDeviceDescription d;
        d.vendorId = LinkProtocol::usbVendorId;
        d.productId = LinkProtocol::usbProductId;
        d.busNumber = 1;
        d.portPath[0] = entries[(size_t) i].port;
        d.vendorInterface = true;
        d.configurationStringIndex = 4;
        list.push_back (d);
        // Absent devices shift the indexes: with entry 0 away and entry 1 present, listed holds
        // {1} and Open (0) opens entry 1.
        listed.push_back (i);
    }
    return list;
}

std::unique_ptr<UsbDeviceHandle> FakeBootloaderUsb::Open (int index)
{
    if (index < 0 || index >= (int) listed.size())
        return nullptr;
    return std::make_unique<FakeBootloaderHandle> (*entries[(size_t) listed[(size_t) index]].device);
}

} // namespace FakeController
