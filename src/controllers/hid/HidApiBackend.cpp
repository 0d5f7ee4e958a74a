#include "controllers/hid/HidBackend.h"

#include <hidapi.h>

#include <mutex>

namespace
{
// hid_init and hid_exit are process-wide: count the backends that use them.
std::mutex libraryLock;
int libraryUsers = 0;

class HidApiHandle final : public HidHandle
{
public:
    explicit HidApiHandle (hid_device* d) : device (d) {}
    ~HidApiHandle() override { hid_close (device); }

    int Read (uint8_t* data, int size) override { return hid_read (device, data, (size_t) size); }
    int ReadTimeout (uint8_t* data, int size, int timeoutMs) override
    {
        return hid_read_timeout (device, data, (size_t) size, timeoutMs);
    }
    int Write (const uint8_t* data, int size) override { return hid_write (device, data, (size_t) size); }
    int SendFeatureReport (const uint8_t* data, int size) override
    {
        return hid_send_feature_report (device, data, (size_t) size);
    }
    int GetFeatureReport (uint8_t* data, int size) override
    {
        return hid_get_feature_report (device, data, (size_t) size);
    }
    bool SetNonBlocking (bool nonBlocking) override { return hid_set_nonblocking (device, nonBlocking ? 1 : 0) == 0; }

private:
    hid_device* device;
};

class HidApiBackend final : public HidBackend
{
public:
    HidApiBackend()
    {
        std::lock_guard<std::mutex> hold (libraryLock);
        if (libraryUsers++ == 0)
            hid_init();
    }

    ~HidApiBackend() override
    {
        std::lock_guard<std::mutex> hold (libraryLock);
        if (--libraryUsers == 0)
            hid_exit();
    }

    std::vector<HidInterfaceInfo> Enumerate (uint16_t vendorId, uint16_t productId) override
    {
        std::vector<HidInterfaceInfo> found;
        hid_device_info* list = hid_enumerate (vendorId, productId);
        for (const hid_device_info* d = list; d != nullptr; d = d->next)
            found.push_back ({ d->path != nullptr ? d->path : "", d->usage_page });
        hid_free_enumeration (list);
        return found;
    }

    std::unique_ptr<HidHandle> Open (const std::string& path) override
    {
        hid_device* d = hid_open_path (path.c_str());
        if (d == nullptr)
            return nullptr;
        return std::make_unique<HidApiHandle> (d);
    }
};
}

std::unique_ptr<HidBackend> MakeHidApiBackend()
{
    return std::make_unique<HidApiBackend>();
}
