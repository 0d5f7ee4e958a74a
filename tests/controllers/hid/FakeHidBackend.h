/*
 * Stands in for the system's HID layer, so that device code can be tested without hardware. A test
 * describes interfaces with Add or Arrive and queues input reports; the code under test finds them
 * with Enumerate, opens one by path and gets a Handle that works directly on the shared
 * FakeHidInterface. The test then inspects what was written there. Each interface has a lock for
 * its reports and the backend has another for its list, since a polling thread may run beside the
 * test.
 */
#pragma once

#include "controllers/hid/HidBackend.h"

#include <atomic>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace CorvantixTest
{
/** A scripted HID interface: input reports to replay, and the output and
    feature reports written to it. Unplugging it makes every read fail. */
struct FakeHidInterface
{
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    std::string path;
    uint16_t usagePage = 0;
    bool opens = true;
    int featureAnswer = -1;   ///< bytes a feature report request answers (-1 refused)
    int acceptFeatures = 1000; ///< feature reports taken before the next one is refused

    std::mutex lock;
    std::deque<std::vector<uint8_t>> inputReports;
    std::vector<std::vector<uint8_t>> written;
    std::vector<std::vector<uint8_t>> features;
    bool unplugged = false;
    // openCount only grows, while openHandles falls again when a handle is destroyed, so a test
    // can see whether a device was closed.
    int openCount = 0;
    int openHandles = 0;

    void Queue (std::vector<uint8_t> report)
    {
        const std::lock_guard<std::mutex> hold (lock);
        inputReports.push_back (std::move (report));
    }
    // Returns a copy made under the lock, so a test can examine it while another thread goes on
    // writing.
    std::vector<std::vector<uint8_t>> Written()
    {
        const std::lock_guard<std::mutex> hold (lock);
        return written;
    }
};

class FakeHidBackend final : public HidBackend
{
public:
    FakeHidInterface& Add (uint16_t vendor, uint16_t product, const std::string& path, uint16_t usagePage = 0)
    {
        const std::lock_guard<std::mutex> hold (listLock);
        // Held by pointer, so the returned reference stays valid when the vector grows.
        interfaces.push_back (std::make_unique<FakeHidInterface>());
        FakeHidInterface& i = *interfaces.back();
        i.vendorId = vendor;
        i.productId = product;
        i.path = path;
        i.usagePage = usagePage;
        return i;
    }

    // A vendor or product of 0 matches any value: (0x10, 0) lists every product of vendor 0x10.
    // Interfaces with opens set to false are still listed; only Open refuses them.
    std::vector<HidInterfaceInfo> Enumerate (uint16_t vendor, uint16_t product) override
    {
        const std::lock_guard<std::mutex> hold (listLock);
        std::vector<HidInterfaceInfo> found;
        for (const auto& i : interfaces)
            if ((vendor == 0 || i->vendorId == vendor) && (product == 0 || i->productId == product) && ! i->unplugged)
                found.push_back ({ i->path, i->usagePage, 0, 0, {}, {}, {} });
        return found;
    }

    std::unique_ptr<HidHandle> Open (const std::string& path) override
    {
        const std::lock_guard<std::mutex> hold (listLock);
        for (const auto& i : interfaces)
            if (i->path == path && i->opens && ! i->unplugged)
                return std::make_unique<Handle> (*i);
        return nullptr;
    }

    /** An interface plugged in: a waiting WaitForArrival answers true. */
    FakeHidInterface& Arrive (uint16_t vendor, uint16_t product, const std::string& path)
    {
        // The interface must be in the list before the count and the signal, so that a woken
        // thread already finds it.
        FakeHidInterface& i = Add (vendor, product, path);
        arrivals.fetch_add (1);
        arrived.signal();
        return i;
    }

    bool WaitForArrival (int timeoutMs) override
    {
        // Counted before waiting: once the count has risen by two, at least one whole lap lies
        // between.
        waits.fetch_add (1);
        const int seen = arrivalsTaken;
        // An arrival since the last call is already counted, so it is reported without waiting.
        // Several at once give a single true: with 1 taken and 3 counted, this call answers true
        // and the next one waits.
        if (arrivals.load() == seen)
            arrived.wait (timeoutMs);
        arrivalsTaken = arrivals.load();
        return arrivalsTaken != seen;
    }
    // Wakes the waiter without raising arrivals, so WaitForArrival answers false, as after a
    // time-out.
    void InterruptArrivalWait() override { arrived.signal(); }

    std::vector<std::unique_ptr<FakeHidInterface>> interfaces;
    /** Waits for an arrival begun so far (the HID thread's laps). */
    std::atomic<int> waits { 0 };

private:
    std::mutex listLock;
    std::atomic<int> arrivals { 0 };
    // Touched only by WaitForArrival and not atomic, so one thread at a time may wait.
    int arrivalsTaken = 0;
    juce::WaitableEvent arrived;

    class Handle final : public HidHandle
    {
    public:
        explicit Handle (FakeHidInterface& i) : device (i)
        {
            ++device.openCount;
            ++device.openHandles;
        }
        ~Handle() override { --device.openHandles; }

        // Hands out one report per call, oldest first: -1 when unplugged, even with reports
        // queued, and 0 when there are none. A report longer than size is cut and its rest lost:
        // 65 bytes read with size 8 give 8.
        int Read (uint8_t* data, int size) override
        {
            const std::lock_guard<std::mutex> hold (device.lock);
            if (device.unplugged)
                return -1;
            if (device.inputReports.empty())
                return 0;
            const std::vector<uint8_t> report = device.inputReports.front();
            device.inputReports.pop_front();
            const int n = std::min (size, (int) report.size());
            std::memcpy (data, report.data(), (std::size_t) n);
            return n;
        }
        // Ignores the time-out and returns 0 at once when nothing is queued.
        int ReadTimeout (uint8_t* data, int size, int) override { return Read (data, size); }
        int Write (const uint8_t* data, int size) override
        {
            const std::lock_guard<std::mutex> hold (device.lock);
            if (device.unplugged)
                return -1;
            device.written.emplace_back (data, data + size);
            return size;
        }
        int SendFeatureReport (const uint8_t* data, int size) override
        {
            const std::lock_guard<std::mutex> hold (device.lock);
            if (device.unplugged)
                return -1;
            // With acceptFeatures at 3, the fourth report returns 0 and is not recorded; -1 is
            // kept for an unplugged device.
            if ((int) device.features.size() >= device.acceptFeatures)
                return 0;
            device.features.emplace_back (data, data + size);
            return size;
        }
        int GetFeatureReport (uint8_t*, int size) override
        {
            // Only the byte count is simulated; the caller's buffer is left untouched.
            return device.featureAnswer < 0 ? -1 : std::min (size, device.featureAnswer);
        }
        bool SetNonBlocking (bool) override { return true; }

    private:
        // A reference into the backend's list, so the backend must outlive its handles.
        FakeHidInterface& device;
    };
};
}
