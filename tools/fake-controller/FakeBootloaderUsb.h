#pragma once

#include "FakeBootloaderDevice.h"

#include "controllers/link/UsbBackend.h"

#include <vector>

namespace FakeController
{

/** Puts FakeBootloaderDevices behind the packet link's USB seam, each at a
    port of bus 1. A device list shows only the devices present at that moment
    (a restarting one misses a few lists) with the serial string of their
    present mode, so the link finds a device in or out of its bootloader as a
    real bus would show it. A handle opened before a restart fails every
    transfer, like the handle of a device that has gone. A bulk read takes the
    next reply or times out when there is none (a lost reply). Used from one
    thread at a time, like the seam. */
class FakeBootloaderUsb : public UsbBackend
{
public:
    void AddDevice (FakeBootloaderDevice& device, uint8_t port);

    std::vector<UsbDeviceDescription> ListDevices() override;
    std::unique_ptr<UsbDeviceHandle> Open (int index) override;

    int lists = 0;      ///< device lists asked for

private:
    struct Entry
    {
        FakeBootloaderDevice* device;
        uint8_t port;
    };
    std::vector<Entry> entries;
    std::vector<int> listed;    ///< entry of each device of the last list
};

} // namespace FakeController
