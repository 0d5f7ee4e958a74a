/*
 * Implements the USB enumeration interface on libusb's default context. GetDevices and the
 * hot-plug callback both wrap a libusb device in a shared object holding its own reference, and
 * Open on such an object yields a handle that closes itself. Hot-plug callbacks run while
 * HandleEvents pumps events, so without those calls the sinks hear nothing. Init has to succeed
 * before the other calls, and devices and handles must be released before Exit.
 */
#include "controllers/discovery/LibUsbEnumBackend.h"

#include <libusb-1.0/libusb.h>

#include <sys/time.h>

// Result and event codes pass through this file untranslated, so the interface's constants must
// equal libusb's; a mismatch stops the build.
static_assert (UsbEnumResult::errorIo == LIBUSB_ERROR_IO, "libusb error codes");
static_assert (UsbEnumResult::errorNotFound == LIBUSB_ERROR_NOT_FOUND, "libusb error codes");
static_assert (UsbEnumResult::errorTimeout == LIBUSB_ERROR_TIMEOUT, "libusb error codes");
static_assert (UsbEnumBackend::eventArrived == LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED, "libusb hot-plug events");
static_assert (UsbEnumBackend::eventLeft == LIBUSB_HOTPLUG_EVENT_DEVICE_LEFT, "libusb hot-plug events");

namespace
{
// Owns an open libusb handle and remembers the last interface claimed through it.
class LibUsbEnumHandle : public UsbEnumHandle
{
public:
    explicit LibUsbEnumHandle (libusb_device_handle* h) : handle (h) {}

    ~LibUsbEnumHandle() override
    {
        // Interface 0 is a valid claim, so -1 marks none. The release has to precede the close,
        // which invalidates the handle.
        if (claimed >= 0)
            libusb_release_interface (handle, claimed);
        libusb_close (handle);
    }

    int ReadStringAscii (uint8_t index, unsigned char* buffer, int size) override
    {
        return libusb_get_string_descriptor_ascii (handle, index, buffer, size);
    }

    int ControlTransfer (uint8_t requestType, uint8_t request, uint16_t value, uint16_t index, unsigned char* data,
                         int length, unsigned timeoutMs) override
    {
        // libusb takes a 16-bit length, so length must lie between 0 and 65535.
        return libusb_control_transfer (handle, requestType, request, value, index, data, (uint16_t) length, timeoutMs);
    }

    int ClaimInterface (int number) override
    {
        const int r = libusb_claim_interface (handle, number);
        if (r == 0)
            claimed = number;
        return r;
    }

    int BulkTransfer (uint8_t endpoint, unsigned char* data, int length, int& transferred, unsigned timeoutMs) override
    {
        // Zeroed first so that the caller reads a defined count even if the transfer fails before
        // moving data.
        transferred = 0;
        return libusb_bulk_transfer (handle, endpoint, data, length, &transferred, timeoutMs);
    }

private:
    libusb_device_handle* handle;
    int claimed = -1;
};

class LibUsbEnumDevice : public UsbEnumDevice
{
public:
    // Takes a reference of its own, which keeps the device valid after GetDevices frees its list
    // or the hot-plug callback returns.
    explicit LibUsbEnumDevice (libusb_device* d) : device (libusb_ref_device (d)) {}
    ~LibUsbEnumDevice() override { libusb_unref_device (device); }

    int ReadDeviceIds (UsbDeviceIds& ids) override
    {
        libusb_device_descriptor d {};
        const int r = libusb_get_device_descriptor (device, &d);
        if (r != 0)
            return r;
        ids.vendorId = d.idVendor;
        ids.productId = d.idProduct;
        ids.manufacturerIndex = d.iManufacturer;
        ids.productIndex = d.iProduct;
        ids.serialIndex = d.iSerialNumber;
        return 0;
    }

    int ReadConfigSummary (UsbConfigSummary& summary) override
    {
        libusb_config_descriptor* config = nullptr;
        const int r = libusb_get_config_descriptor (device, 0, &config);
        if (r != 0)
            return r;
        if (config == nullptr)
            return 1;
        summary.stringIndex = config->iConfiguration;
        // Flattens the alternate settings of all interfaces into one list: two interfaces with one
        // and two settings give three entries.
        for (int i = 0; i < config->bNumInterfaces; ++i)
            for (int a = 0; a < config->interface[i].num_altsetting; ++a)
            {
                const auto& alt = config->interface[i].altsetting[a];
                summary.settings.push_back ({ alt.bInterfaceClass, alt.bInterfaceProtocol });
            }
        // The settings were copied by value above, so nothing in summary points into the freed
        // descriptor.
        libusb_free_config_descriptor (config);
        return 0;
    }

    uint8_t GetBusNumber() override { return libusb_get_bus_number (device); }
    uint8_t GetAddress() override { return libusb_get_device_address (device); }
    int GetPortNumbers (uint8_t* ports, int size) override { return libusb_get_port_numbers (device, ports, size); }
    int GetSpeed() override { return libusb_get_device_speed (device); }

    std::unique_ptr<UsbEnumHandle> Open() override
    {
        libusb_device_handle* h = nullptr;
        // The reason for a failed open is dropped; the caller sees only null.
        if (libusb_open (device, &h) != 0 || h == nullptr)
            return nullptr;
        return std::make_unique<LibUsbEnumHandle> (h);
    }

private:
    libusb_device* device;
};

// Called by libusb with the Registration as user data. It forwards the event on the thread that is
// pumping events, so a slow sink holds up that thread.
int LIBUSB_CALL hotplugTrampoline (libusb_context*, libusb_device* device, libusb_hotplug_event event, void* user)
{
    auto* registration = static_cast<LibUsbEnumBackend::Registration*> (user);
    if (registration != nullptr && registration->sink != nullptr)
    {
        const std::shared_ptr<UsbEnumDevice> d = device != nullptr ? std::make_shared<LibUsbEnumDevice> (device) : nullptr;
        registration->sink->UsbHotplugEvent (d, (int) event);
    }
    return 0;   // stay registered
}
} // namespace

LibUsbEnumBackend::~LibUsbEnumBackend()
{
    // Registrations still held belong to a context that was exited already.
    const std::lock_guard<std::mutex> g (lock);
    registrations.clear();
}

bool LibUsbEnumBackend::Init()
{
    if (libusb_init (nullptr) != 0)
    {
        libusb_exit (nullptr);
        return false;
    }
    return true;
}

void LibUsbEnumBackend::Exit()
{
    libusb_exit (nullptr);
}

bool LibUsbEnumBackend::HasHotplug()
{
    return libusb_has_capability (LIBUSB_CAP_HAS_CAPABILITY) > 0 && libusb_has_capability (LIBUSB_CAP_HAS_HOTPLUG) > 0;
}

int LibUsbEnumBackend::RegisterHotplug (int event, UsbHotplugSink* sink, int& handle)
{
    // Allocated on the heap because libusb keeps its address; moving the unique_ptr into the map
    // leaves that address unchanged. If registering fails, it is freed on return.
    auto registration = std::make_unique<Registration>();
    registration->sink = sink;
    libusb_hotplug_callback_handle h = 0;
    // With flags 0 libusb reports only later changes; devices already attached have to come from
    // GetDevices.
    const int r = libusb_hotplug_register_callback (nullptr, (libusb_hotplug_event) event, (libusb_hotplug_flag) 0,
                                                    LIBUSB_HOTPLUG_MATCH_ANY, LIBUSB_HOTPLUG_MATCH_ANY,
                                                    LIBUSB_HOTPLUG_MATCH_ANY, hotplugTrampoline,
                                                    registration.get(), &h);
    if (r != LIBUSB_SUCCESS)
        return r;
    handle = h;
    const std::lock_guard<std::mutex> g (lock);
    registrations[h] = std::move (registration);
    return 0;
}

void LibUsbEnumBackend::DeregisterHotplug (int handle)
{
    // Deregistered before the erase, because the callback reads the registration through a raw
    // pointer.
    libusb_hotplug_deregister_callback (nullptr, handle);
    const std::lock_guard<std::mutex> g (lock);
    registrations.erase (handle);
}

void LibUsbEnumBackend::HandleEvents (int timeoutUs)
{
    // The whole timeout goes into the microseconds field, so it must stay below 1000000.
    timeval tv { 0, timeoutUs };
    // The event lock is held around the locked variant, as libusb asks of a
    // thread that pumps events itself.
    libusb_lock_events (nullptr);
    libusb_handle_events_locked (nullptr, &tv);
    libusb_unlock_events (nullptr);
}

UsbEnumDeviceList LibUsbEnumBackend::GetDevices()
{
    UsbEnumDeviceList result;
    libusb_device** list = nullptr;
    const ssize_t n = libusb_get_device_list (nullptr, &list);
    // A negative count is an error and leaves no list to free; the caller gets an empty result,
    // the same as with no devices.
    if (n < 0)
        return result;
    for (ssize_t i = 0; i < n; ++i)
        result.push_back (std::make_shared<LibUsbEnumDevice> (list[i]));
    // The 1 also drops the list's reference on each device; those wrapped above survive through
    // their own.
    libusb_free_device_list (list, 1);
    return result;
}
