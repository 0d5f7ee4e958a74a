#pragma once

#include "controllers/link/UsbBackend.h"

struct libusb_device;

/** The USB seam over libusb-1.0 with its default context: the device list with
    the interface test of the maker's devices, and opened devices with string
    descriptors, interface claim and bulk transfers. The context is taken when
    the backend is made and released when it goes, so a link that owns its
    backend releases libusb when it closes. */
class LibUsbBackend : public UsbBackend
{
public:
    LibUsbBackend();
    ~LibUsbBackend() override;

    LibUsbBackend (const LibUsbBackend&) = delete;
    LibUsbBackend& operator= (const LibUsbBackend&) = delete;

    std::vector<UsbDeviceDescription> ListDevices() override;
    std::unique_ptr<UsbDeviceHandle> Open (int index) override;

private:
    void freeList();

    bool initialised = false;
    libusb_device** list = nullptr;
    int listCount = 0;
};
