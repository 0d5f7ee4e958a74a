#pragma once

#include "FakeLarchDevice.h"

#include "controllers/link/UsbBackend.h"

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace FakeController
{

/** Puts FakeLarchDevices behind the packet link's USB seam, without a bus:
    each listed device answers its serial string and configuration string, a
    bulk write hands the packet to the device, and a bulk read takes the next
    queued reply or times out when there is none (a lost reply). A reply from
    the "wrong port" is lost, since USB has no ports to confuse. Devices can
    be added with other ids, interfaces or serial strings to exercise the
    search. Used from one thread, like the seam. */
class FakeLarchUsb : public UsbBackend
{
public:
    struct Entry
    {
        FakeLarchDevice* device = nullptr;      ///< null: a device that never answers
        UsbDeviceDescription description;
        std::string serialText;
        std::vector<uint8_t> configString;
    };

    /** A device of the maker's with the serial string for its sub-type and serial. */
    void AddDevice (FakeLarchDevice& device);
    void AddEntry (const Entry& entry);
    /** The serial string a device of this sub-type and serial number shows. */
    static std::string SerialTextFor (int subType, int32_t serial);

    /** Bulk transfers that failed on purpose (every Nth write). */
    int failWriteEveryNth = 0;
    /** When set, reads answer this many bytes of each reply (a short read). */
    int shortReadBytes = 0;

    std::vector<UsbDeviceDescription> ListDevices() override;
    std::unique_ptr<UsbDeviceHandle> Open (int index) override;

    /** Called with every reply before it is read (fuzzing); may change its
        bytes and length. */
    std::function<void (std::vector<uint8_t>&)> mutateReply;

    int writes = 0;

private:
    friend class FakeLarchUsbHandle;
    std::vector<Entry> entries;
};

} // namespace FakeController
