#pragma once

#include "controllers/discovery/UsbEnumBackend.h"

#include <map>
#include <memory>
#include <mutex>

/** The enumeration's seam over libusb-1.0 with the default context. A
    device taken from the list or from a hot-plug event holds a libusb
    reference until it is dropped. Hot-plug registrations are kept here, so
    that their user data lives exactly as long as the registration. */
class LibUsbEnumBackend : public UsbEnumBackend
{
public:
    LibUsbEnumBackend() = default;
    ~LibUsbEnumBackend() override;

    LibUsbEnumBackend (const LibUsbEnumBackend&) = delete;
    LibUsbEnumBackend& operator= (const LibUsbEnumBackend&) = delete;

    bool Init() override;
    void Exit() override;
    bool HasHotplug() override;
    int RegisterHotplug (int event, UsbHotplugSink* sink, int& handle) override;
    void DeregisterHotplug (int handle) override;
    void HandleEvents (int timeoutUs) override;
    UsbEnumDeviceList GetDevices() override;

    /** The user data of one registration. */
    struct Registration
    {
        UsbHotplugSink* sink = nullptr;
    };

private:
    std::mutex lock;
    std::map<int, std::unique_ptr<Registration>> registrations;
};
