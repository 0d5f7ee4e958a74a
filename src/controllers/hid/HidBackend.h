#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

/** One HID interface of an enumeration, in the order the system lists them. */
struct HidInterfaceInfo
{
    std::string path;
    uint16_t usagePage = 0;
    // What the system report lists of the interface (texts UTF-8).
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    std::string manufacturer;
    std::string product;
    std::string serial;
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
    interfaces of a vendor and product id, opening one by path, and the wait
    for an interface to appear. The program uses HidApiBackend; tests put
    scripted devices behind it. Used by one thread at a time (the HID thread,
    or a loader while it is stopped); InterruptArrivalWait by any. */
class HidBackend
{
public:
    virtual ~HidBackend() = default;

    /** The interfaces of the ids (0 matches any id), in enumeration order. */
    virtual std::vector<HidInterfaceInfo> Enumerate (uint16_t vendorId, uint16_t productId) = 0;
    /** Opens the interface at the path; null on failure. */
    virtual std::unique_ptr<HidHandle> Open (const std::string& path) = 0;

    /** Waits at most timeoutMs for a HID interface to be added to the system,
        or until InterruptArrivalWait; true when one may have been. A backend
        that cannot watch the system only waits, answering false. */
    virtual bool WaitForArrival (int timeoutMs)
    {
        interrupt.wait (timeoutMs);
        return false;
    }
    /** Ends a WaitForArrival at once (any thread). */
    virtual void InterruptArrivalWait() { interrupt.signal(); }

private:
    juce::WaitableEvent interrupt;
};

/** The HID library's backend (hidraw). The library is initialised when the
    first one is made and shut down when the last one goes. */
std::unique_ptr<HidBackend> MakeHidApiBackend();
