#pragma once

#include <cstdint>
#include <memory>
#include <vector>

/** One USB device as the device list shows it, before it is opened. */
struct UsbDeviceDescription
{
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    uint8_t busNumber = 0;
    uint8_t portPath[8] {};         ///< port numbers from the root, remaining entries 0
    /** The configuration's first interface (first alternate setting) is the
        maker's vendor interface: class 0xFF, subclass 0, exactly two endpoints. */
    bool vendorInterface = false;
    uint8_t configurationStringIndex = 0;
};

/** Results of the USB operations of the seam. */
enum class UsbResult
{
    ok,
    timeout,        ///< the transfer timed out (a read is tried again)
    error           ///< any other failure
};

/** An opened USB device: the few operations the packet link needs of it. The
    link owns the handle; closing it is its destruction. */
class UsbDeviceHandle
{
public:
    virtual ~UsbDeviceHandle() = default;

    /** The serial-number string as ASCII into text (zero-terminated, at most
        size - 1 characters): its length, or -1 on failure. */
    virtual int ReadSerialNumber (char* text, int size) = 0;
    /** The raw configuration string descriptor (a GET_DESCRIPTOR control
        transfer, 1000 ms): the number of bytes, or -1 on failure. */
    virtual int ReadConfigurationString (uint8_t configurationStringIndex, uint8_t* data, int size) = 0;
    virtual UsbResult ClaimInterface (int number) = 0;
    /** One bulk transfer on the endpoint (0x01 out, 0x81 in) with the time-out;
        transferred receives the number of bytes moved. */
    virtual UsbResult BulkTransfer (uint8_t endpoint, uint8_t* data, int length, int& transferred,
                                    unsigned timeoutMs) = 0;
};

/** The seam between the packet link and USB: the device list and opening a
    device. The program uses the libusb implementation (LibUsbBackend); the
    tests put a fake controller behind it. A backend is used by one thread at
    a time. */
class UsbBackend
{
public:
    virtual ~UsbBackend() = default;

    /** The devices present now; a later Open takes an index into this list. */
    virtual std::vector<UsbDeviceDescription> ListDevices() = 0;
    /** Opens the device at the index of the last list; null on failure. */
    virtual std::unique_ptr<UsbDeviceHandle> Open (int index) = 0;
};
