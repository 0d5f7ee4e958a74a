#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

/** One HID interface of an enumeration, in the order the system lists them. */
struct HidInterfaceInfo
{
    std::string path;
    uint16_t usagePage = 0;
};

/** An opened HID interface: reads and writes of reports. Closing it is its
    destruction. Results are those of the HID library: bytes moved, 0 for no
    report, -1 for an error. */
class HidHandle
{
public:
    virtual ~HidHandle() = default;

    virtual int Read (uint8_t* data, int size) = 0;
    virtual int ReadTimeout (uint8_t* data, int size, int timeoutMs) = 0;
    virtual int Write (const uint8_t* data, int size) = 0;
    virtual int SendFeatureReport (const uint8_t* data, int size) = 0;
    virtual int GetFeatureReport (uint8_t* data, int size) = 0;
    virtual bool SetNonBlocking (bool nonBlocking) = 0;
};

/** The seam between the HID devices and the system's HID library: the
    interfaces of a vendor and product id, and opening one by path. The
    program uses HidApiBackend; tests put scripted devices behind it. Used by
    one thread at a time (the HID thread, or a loader while it is stopped). */
class HidBackend
{
public:
    virtual ~HidBackend() = default;

    /** The interfaces of the ids (0 matches any id), in enumeration order. */
    virtual std::vector<HidInterfaceInfo> Enumerate (uint16_t vendorId, uint16_t productId) = 0;
    /** Opens the interface at the path; null on failure. */
    virtual std::unique_ptr<HidHandle> Open (const std::string& path) = 0;
};

/** The HID library's backend (hidraw). The library is initialised when the
    first one is made and shut down when the last one goes. */
std::unique_ptr<HidBackend> MakeHidApiBackend();
