/*
 * Lists the USB devices libusb sees and opens one of them as a handle for string descriptors,
 * interface claim and bulk transfers. ListDevices keeps the libusb list it fetched and Open takes
 * an index into that same list, so a new ListDevices call makes older indexes meaningless. An
 * opened device belongs to its LibUsbHandle, which closes it on destruction. Handles must be gone
 * before the backend, whose destructor shuts the libusb context down.
 */
#include "controllers/link/LibUsbBackend.h"

#include "controllers/link/LinkProtocol.h"

#include <libusb-1.0/libusb.h>

namespace
{
constexpr unsigned descriptorTimeoutMs = 1000;
constexpr uint8_t requestTypeDeviceIn = 0x80;   // device-to-host, standard, device
constexpr uint16_t stringDescriptorValue = 0x0300;

// Fits calls that return 0 for success; a positive byte count would come out as an error.
UsbResult toResult (int code) noexcept
{
    if (code == 0)
        return UsbResult::ok;
    return code == LIBUSB_ERROR_TIMEOUT ? UsbResult::timeout : UsbResult::error;
}

/** The interface test of the maker's devices on the configuration's first
    interface, first alternate setting. */
bool hasVendorInterface (libusb_device* device, uint8_t& stringIndex)
{
    libusb_config_descriptor* config = nullptr;
    if (libusb_get_config_descriptor (device, 0, &config) != 0 || config == nullptr)
        return false;
    // Set before the interface test, so the caller gets the index even when the result is false.
    // If the descriptor can't be read, the caller's value stays as it was.
    stringIndex = config->iConfiguration;
    bool ok = false;
    if (config->bNumInterfaces > 0 && config->interface != nullptr && config->interface[0].num_altsetting > 0)
    {
        const libusb_interface_descriptor& alt = config->interface[0].altsetting[0];
        ok = alt.bInterfaceClass == LinkProtocol::usbInterfaceClass && alt.bInterfaceSubClass == 0
             && alt.bNumEndpoints == LinkProtocol::usbEndpointCount;
    }
    // alt refers into this descriptor, so it is freed after the test.
    libusb_free_config_descriptor (config);
    return ok;
}

class LibUsbHandle : public UsbDeviceHandle
{
public:
    LibUsbHandle (libusb_device_handle* h, uint8_t serialIndex) : handle (h), serialStringIndex (serialIndex) {}

    ~LibUsbHandle() override
    {
        if (claimed)
            libusb_release_interface (handle, 0);
        libusb_close (handle);
    }

    int ReadSerialNumber (char* text, int size) override
    {
        // Index 0 means the device has no serial string. Reading size - 1 characters keeps a place
        // for the zero: with size 32 at most 31 are read, and text[31] is the last byte written.
        if (size <= 0 || serialStringIndex == 0)
            return -1;
        const int n = libusb_get_string_descriptor_ascii (handle, serialStringIndex,
                                                          reinterpret_cast<unsigned char*> (text), size - 1);
        if (n < 0)
            return -1;
        text[n] = 0;
        return n;
    }

    int ReadConfigurationString (uint8_t index, uint8_t* data, int size) override
    {
        // The descriptor type sits in the high byte of the request value and the index in the low
        // byte: index 4 gives 0x0304.
        const int n = libusb_control_transfer (handle, requestTypeDeviceIn, LIBUSB_REQUEST_GET_DESCRIPTOR,
                                               static_cast<uint16_t> (stringDescriptorValue + index), 0, data,
                                               static_cast<uint16_t> (size), descriptorTimeoutMs);
        return n < 0 ? -1 : n;
    }

    UsbResult ClaimInterface (int number) override
    {
        const UsbResult r = toResult (libusb_claim_interface (handle, number));
        claimed = r == UsbResult::ok;
        return r;
    }

    UsbResult BulkTransfer (uint8_t endpoint, uint8_t* data, int length, int& transferred, unsigned timeoutMs) override
    {
        transferred = 0;
        return toResult (libusb_bulk_transfer (handle, endpoint, data, length, &transferred, timeoutMs));
    }

private:
    libusb_device_handle* handle;
    uint8_t serialStringIndex;
    bool claimed = false;
};
} // namespace

LibUsbBackend::LibUsbBackend()
{
    initialised = libusb_init (nullptr) == 0;
}

LibUsbBackend::~LibUsbBackend()
{
    freeList();
    if (initialised)
        libusb_exit (nullptr);
}

void LibUsbBackend::freeList()
{
    // The 1 also drops the list's device references. An open handle holds a reference of its own,
    // so it outlives the list.
    if (list != nullptr)
        libusb_free_device_list (list, 1);
    list = nullptr;
    listCount = 0;
}

std::vector<UsbDeviceDescription> LibUsbBackend::ListDevices()
{
    freeList();
    std::vector<UsbDeviceDescription> result;
    if (! initialised)
        return result;

    const ssize_t n = libusb_get_device_list (nullptr, &list);
    if (n < 0)
    {
        list = nullptr;
        return result;
    }
    listCount = static_cast<int> (n);
    for (int i = 0; i < listCount; ++i)
    {
        UsbDeviceDescription d;
        libusb_device_descriptor desc {};
        // A device whose descriptor can't be read is still listed, with both ids 0, because
        // position i in the result must match list[i] for Open.
        if (libusb_get_device_descriptor (list[i], &desc) == 0)
        {
            d.vendorId = desc.idVendor;
            d.productId = desc.idProduct;
        }
        d.busNumber = libusb_get_bus_number (list[i]);
        libusb_get_port_numbers (list[i], d.portPath, static_cast<int> (sizeof (d.portPath)));
        d.vendorInterface = hasVendorInterface (list[i], d.configurationStringIndex);
        result.push_back (d);
    }
    return result;
}

std::unique_ptr<UsbDeviceHandle> LibUsbBackend::Open (int index)
{
    if (list == nullptr || index < 0 || index >= listCount)
        return nullptr;
    libusb_device_descriptor desc {};
    if (libusb_get_device_descriptor (list[index], &desc) != 0)
        return nullptr;
    libusb_device_handle* handle = nullptr;
    if (libusb_open (list[index], &handle) != 0 || handle == nullptr)
        return nullptr;
    return std::make_unique<LibUsbHandle> (handle, desc.iSerialNumber);
}
