#pragma once

#include <cstdint>
#include <memory>
#include <vector>

/*  The seam between the USB enumeration and USB: the device list with what
    each device tells without being opened, opened devices with descriptor
    reads, control and bulk transfers and the interface claim, and the
    hot-plug notification. The program uses libusb-1.0 with its default
    context (LibUsbEnumBackend); the tests script devices and hot-plug events
    behind it. Results are libusb's: 0 or a byte count for success, a
    negative error code otherwise (the codes below are libusb's values). */
namespace UsbEnumResult
{
constexpr int ok = 0;
constexpr int errorIo = -1;
constexpr int errorNotFound = -5;
constexpr int errorTimeout = -7;
}

/** The device descriptor's ids and string indices. */
struct UsbDeviceIds
{
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    uint8_t manufacturerIndex = 0;
    uint8_t productIndex = 0;
    uint8_t serialIndex = 0;
};

/** Configuration descriptor 0, as far as the identification reads it: the
    configuration's string index and every alternate setting of every
    interface with its class and protocol. */
struct UsbConfigSummary
{
    struct Setting
    {
        uint8_t interfaceClass = 0;
        uint8_t protocol = 0;
    };

    uint8_t stringIndex = 0;
    std::vector<Setting> settings;
};

/** An opened device; closing it is its destruction (a claimed interface is
    released first). */
class UsbEnumHandle
{
public:
    virtual ~UsbEnumHandle() = default;

    /** A string descriptor as ASCII into buffer (at most size bytes): its
        length or an error. */
    virtual int ReadStringAscii (uint8_t index, unsigned char* buffer, int size) = 0;
    /** A control transfer: the bytes moved or an error. */
    virtual int ControlTransfer (uint8_t requestType, uint8_t request, uint16_t value, uint16_t index,
                                 unsigned char* data, int length, unsigned timeoutMs) = 0;
    virtual int ClaimInterface (int number) = 0;
    /** One bulk transfer; transferred receives the bytes moved. */
    virtual int BulkTransfer (uint8_t endpoint, unsigned char* data, int length, int& transferred,
                              unsigned timeoutMs) = 0;
};

/** One device of the bus. Holding it keeps the device's record alive (a
    libusb reference) even after the device has left. */
class UsbEnumDevice
{
public:
    virtual ~UsbEnumDevice() = default;

    virtual int ReadDeviceIds (UsbDeviceIds& ids) = 0;
    /** Configuration descriptor 0: 0, an error, or 1 when the device has none. */
    virtual int ReadConfigSummary (UsbConfigSummary& config) = 0;
    virtual uint8_t GetBusNumber() = 0;
    virtual uint8_t GetAddress() = 0;
    /** Port numbers from the root into ports (at most size): their count, or an error. */
    virtual int GetPortNumbers (uint8_t* ports, int size) = 0;
    /** libusb's speed code. */
    virtual int GetSpeed() = 0;
    /** Null when the device cannot be opened (in use, no permission, gone). */
    virtual std::unique_ptr<UsbEnumHandle> Open() = 0;
};

using UsbEnumDeviceList = std::vector<std::shared_ptr<UsbEnumDevice>>;

/** Receives hot-plug events. Called inside UsbEnumBackend::HandleEvents, on
    the thread that pumps the events: it must only record the event. */
class UsbHotplugSink
{
public:
    virtual ~UsbHotplugSink() = default;
    virtual void UsbHotplugEvent (const std::shared_ptr<UsbEnumDevice>& device, int event) = 0;
};

/** The bus. Init and Exit nest: each successful Init needs one Exit. */
class UsbEnumBackend
{
public:
    static constexpr int eventArrived = 1;
    static constexpr int eventLeft = 2;

    virtual ~UsbEnumBackend() = default;

    virtual bool Init() = 0;
    virtual void Exit() = 0;
    virtual bool HasHotplug() = 0;
    /** Registers the sink for one event (arrival or departure, any device,
        present devices not replayed); 0 and the handle, or an error. */
    virtual int RegisterHotplug (int event, UsbHotplugSink* sink, int& handle) = 0;
    virtual void DeregisterHotplug (int handle) = 0;
    /** Delivers pending events, waiting at most timeoutUs. */
    virtual void HandleEvents (int timeoutUs) = 0;
    virtual UsbEnumDeviceList GetDevices() = 0;
};
