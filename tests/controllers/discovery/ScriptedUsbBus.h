/*
 * Stands in for a real USB bus so that discovery code can run without hardware. ScriptedUsbBus
 * hands out its FakeUsbDevice objects through the backend interface, and opening one yields a
 * FakeUsbHandle that reads and writes the state kept in the device itself. Tests therefore change
 * a device's Config at any time and later read back what the code under test did to it. Hot-plug
 * events wait in a queue until HandleEvents passes them to the registered sinks.
 */
#pragma once

#include "controllers/discovery/UsbEnumBackend.h"

#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace CorvantixTest
{

/** A USB device in software: descriptors, strings, the raw configuration
    string, interfaces to claim and, for PoKeys devices, a responder that
    answers each 64-byte request. */
class FakeUsbDevice : public UsbEnumDevice
{
public:
    // The defaults describe an openable device with interface 0 and no serial text. A test sets
    // just the fields that matter to it.
    struct Config
    {
        uint16_t vid = 0x2121;
        uint16_t pid = 0x2130;
        uint8_t bus = 1;
        uint8_t address = 5;
        std::vector<uint8_t> ports { 1 };
        int speed = 2;
        std::string manufacturer = "Maker";
        std::string product = "Controller";
        std::string serial;
        std::vector<uint8_t> configString;      ///< raw descriptor bytes (length, type, data)
        std::vector<UsbConfigSummary::Setting> settings;
        bool descriptorFails = false;
        bool openable = true;
        std::set<int> interfaces { 0 };         ///< interfaces that exist
        bool claimFails = false;
    };

    /** Answers one PoKeys request; false sends nothing (a time-out). */
    using Responder = std::function<bool (const uint8_t* request, uint8_t* reply)>;

    explicit FakeUsbDevice (Config c) : config (std::move (c)) {}

    Config config;
    Responder responder;
    // Counts attempts, including those refused because the device is not openable.
    int opens = 0;
    // Number of the last interface claimed with success; -1 until then.
    int claimed = -1;
    std::vector<std::vector<uint8_t>> requests;     ///< every bulk write, in order

    // On failure ids is left untouched, so the caller keeps whatever it held before.
    int ReadDeviceIds (UsbDeviceIds& ids) override
    {
        if (config.descriptorFails)
            return UsbEnumResult::errorIo;
        ids.vendorId = config.vid;
        ids.productId = config.pid;
        // These indices must match the ones ReadStringAscii tests for, or the strings become
        // unreachable.
        ids.manufacturerIndex = 1;
        ids.productIndex = 2;
        ids.serialIndex = 3;
        return 0;
    }

    int ReadConfigSummary (UsbConfigSummary& c) override
    {
        // Ties in with ControlTransfer, which answers value 0x0304: descriptor type 3 (string) in
        // the high byte, index 4 in the low byte.
        c.stringIndex = 4;
        c.settings = config.settings;
        return 0;
    }

    uint8_t GetBusNumber() override { return config.bus; }
    uint8_t GetAddress() override { return config.address; }
    int GetPortNumbers (uint8_t* ports, int size) override
    {
        const int n = std::min (size, (int) config.ports.size());
        std::memcpy (ports, config.ports.data(), (size_t) n);
        return n;
    }
    int GetSpeed() override { return config.speed; }

    std::unique_ptr<UsbEnumHandle> Open() override;

private:
    friend class FakeUsbHandle;
    // The reply lives in the device, not in the handle, so it outlasts a handle that is closed
    // between the write and the read.
    std::vector<uint8_t> pendingReply;
    bool replyPending = false;
};

class FakeUsbHandle : public UsbEnumHandle
{
public:
    // Keeps a reference, so the device must outlive its handles.
    explicit FakeUsbHandle (FakeUsbDevice& d) : device (d) {}

    // An empty string fails like an unknown index. Longer text is cut to size, and no terminating
    // zero is written.
    int ReadStringAscii (uint8_t index, unsigned char* buffer, int size) override
    {
        const std::string* s = index == 1 ? &device.config.manufacturer
                             : index == 2 ? &device.config.product
                             : index == 3 ? &device.config.serial : nullptr;
        if (s == nullptr || s->empty())
            return UsbEnumResult::errorIo;
        const int n = std::min (size, (int) s->size());
        std::memcpy (buffer, s->data(), (size_t) n);
        return (int) s->size() > size ? size : n;
    }

    int ControlTransfer (uint8_t, uint8_t, uint16_t value, uint16_t, unsigned char* data, int length,
                         unsigned) override
    {
        if (value != 0x0304 || device.config.configString.empty())
            return UsbEnumResult::errorIo;
        const int n = std::min (length, (int) device.config.configString.size());
        std::memcpy (data, device.config.configString.data(), (size_t) n);
        return n;
    }

    // A missing interface is reported before claimFails is looked at, so errorNotFound lets a
    // caller try another number while errorIo means the interface exists but is taken.
    int ClaimInterface (int number) override
    {
        if (device.config.interfaces.count (number) == 0)
            return UsbEnumResult::errorNotFound;
        if (device.config.claimFails)
            return UsbEnumResult::errorIo;
        device.claimed = number;
        return 0;
    }

    // A write to endpoint 0x02 runs the responder at once and stores its answer; a read from 0x82
    // collects that answer a single time. A read with nothing stored returns a time-out
    // immediately, without waiting.
    int BulkTransfer (uint8_t endpoint, unsigned char* data, int length, int& transferred, unsigned) override
    {
        transferred = 0;
        if (endpoint == 0x02)
        {
            // Recorded before the responder runs, so requests to a silent device are kept too.
            device.requests.emplace_back (data, data + length);
            // Cleared first, so bytes the responder leaves alone read as zero and nothing of the
            // previous reply shows through.
            device.pendingReply.assign (64, 0);
            device.replyPending = device.responder && device.responder (data, device.pendingReply.data());
            transferred = length;
            return 0;
        }
        if (endpoint == 0x82 && device.replyPending)
        {
            std::memcpy (data, device.pendingReply.data(), 64);
            device.replyPending = false;
            transferred = 64;
            return 0;
        }
        return UsbEnumResult::errorTimeout;
    }

private:
    FakeUsbDevice& device;
};

inline std::unique_ptr<UsbEnumHandle> FakeUsbDevice::Open()
{
    ++opens;
    if (! config.openable)
        return nullptr;
    return std::make_unique<FakeUsbHandle> (*this);
}

/** A bus of fake devices with scripted hot-plug: Plug and Unplug change the
    bus at once and deliver their event at the next HandleEvents, as libusb
    does. Counts Init and Exit so that a test can see they pair. */
class ScriptedUsbBus : public UsbEnumBackend
{
public:
    bool hotplug = true;
    bool initFails = false;
    int inits = 0;
    int exits = 0;
    int registrations = 0;

    // Puts the device on the bus without an event, as if it had been there from the start. The
    // returned pointer lets the test alter the device afterwards.
    std::shared_ptr<FakeUsbDevice> Add (FakeUsbDevice::Config c)
    {
        auto d = std::make_shared<FakeUsbDevice> (std::move (c));
        devices.push_back (d);
        return d;
    }

    void Plug (const std::shared_ptr<FakeUsbDevice>& d)
    {
        devices.push_back (d);
        pending.push_back ({ d, eventArrived });
    }

    void Unplug (const std::shared_ptr<FakeUsbDevice>& d)
    {
        devices.erase (std::remove (devices.begin(), devices.end(), d), devices.end());
        // Code that still holds the device after it left can no longer open it.
        d->config.openable = false;
        pending.push_back ({ d, eventLeft });
    }

    // Zero when each successful Init has had its Exit; negative if Exit ran without one.
    int Balance() const { return inits - exits; }

    bool Init() override
    {
        if (initFails)
            return false;
        ++inits;
        return true;
    }
    void Exit() override { ++exits; }
    bool HasHotplug() override { return hotplug; }

    int RegisterHotplug (int event, UsbHotplugSink* sink, int& handle) override
    {
        // Handles count up from 1 and are not reused after a deregistration.
        handle = ++registrations;
        sinks[handle] = { event, sink };
        return 0;
    }

    void DeregisterHotplug (int handle) override { sinks.erase (handle); }

    void HandleEvents (int) override
    {
        // The queue is emptied before delivery, so an event added by a sink waits for the next
        // call. Events that match no sink are dropped.
        auto events = std::move (pending);
        pending.clear();
        for (auto& e : events)
            for (auto& [handle, s] : sinks)
                if (s.event == e.event)
                    s.sink->UsbHotplugEvent (e.device, e.event);
    }

    UsbEnumDeviceList GetDevices() override { return { devices.begin(), devices.end() }; }

    int RegisteredCount() const { return (int) sinks.size(); }

private:
    struct Event
    {
        // Shared ownership keeps an unplugged device alive until its event is delivered.
        std::shared_ptr<FakeUsbDevice> device;
        int event;
    };
    struct Sink
    {
        int event;
        UsbHotplugSink* sink;
    };

    std::vector<std::shared_ptr<FakeUsbDevice>> devices;
    std::vector<Event> pending;
    std::map<int, Sink> sinks;
};

} // namespace CorvantixTest
