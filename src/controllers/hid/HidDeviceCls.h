#pragma once

#include "controllers/hid/HidBackend.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

/** One USB HID device of the system: the pendant or a device described by
    Usb.txt. Opens one interface of a vendor and product id, reads input
    reports into a 65-byte buffer and writes output reports; the pendant also
    opens a second interface for its display. Devices are used by the HID
    thread only, apart from the read-only queries of the system report. */
class HidDeviceCls
{
public:
    static constexpr int bufferSize = 65;

    explicit HidDeviceCls (HidBackend& backend);
    virtual ~HidDeviceCls();

    HidDeviceCls (const HidDeviceCls&) = delete;
    HidDeviceCls& operator= (const HidDeviceCls&) = delete;

    /** Opens the interface of the ids at the 1-based position among their
        interfaces; position 0 prefers the last interface with a
        vendor-defined usage page (0xFF00 or above), else the first. */
    virtual bool Open (uint16_t vendorId, uint16_t productId, int32_t position);
    virtual void Close();
    /** One read-and-process pass: the read result (negative on an error). */
    virtual int Update (int timeoutMs) = 0;
    /** One pass that also takes the command texts queued for the device. */
    virtual int UpdateWithCommands (int timeoutMs, std::vector<std::string>& commands);
    /** Writes a raw report through the output interface when it is open, else
        the input interface: bytes written, or -1. */
    virtual int Write (const uint8_t* data, int length);

    bool IsOpen() const noexcept { return input != nullptr; }
    uint16_t GetVendorId() const noexcept { return vendorId; }
    uint16_t GetProductId() const noexcept { return productId; }
    int32_t GetInterfacePosition() const noexcept { return interfacePosition; }
    int32_t GetInterfaceCount() const noexcept { return interfaceCount; }
    std::string GetName() const { return name; }
    void SetName (const std::string& newName) { name = newName; }
    std::string GetPath() const { return path; }
    int32_t GetReadLength() const noexcept { return readLength; }
    const uint8_t* GetReadBuffer() const noexcept { return readBuffer; }

    void ClearBuffers() noexcept;
    /** Reads one input report of at most maxBytes (clamped to the buffer):
        with a time-out when timeoutMs is not 0, else without waiting. A
        positive result becomes the read length. */
    int ReadReport (int maxBytes, int timeoutMs);

protected:
    HidBackend& backend;
    std::unique_ptr<HidHandle> input;
    std::unique_ptr<HidHandle> output;
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    std::string name;
    std::string path;
    int32_t interfacePosition = 0;
    int32_t interfaceCount = 0;
    int32_t readLength = 0;
    uint8_t readBuffer[bufferSize] {};
    uint8_t writeBuffer[bufferSize] {};
};
