#pragma once

#include "controllers/hid/HidDeviceCls.h"
#include "controllers/hid/HidGenericDevice.h"
#include "controllers/hid/HidMpg_HB04B.h"
#include "core/Stopwatch.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

/** Owns the HID devices (the pendant first, then the devices of Usb.txt) and
    polls them one after the other on its thread "USBHID". Other threads post
    command texts for the scripted devices by device name; the thread hands
    each device the texts queued for it. The device list changes only while
    the thread is stopped. With no device open the thread waits for the
    system to add a HID interface, and tells its owner when the pendant has
    arrived. */
class HidManager : private juce::Thread
{
public:
    /** Finds and opens the pendant; null when there is none. */
    using PendantFinder = std::function<std::unique_ptr<HidDeviceCls> (HidBackend&)>;

    /** A null backend uses the system's HID library, from the first load on. */
    explicit HidManager (std::unique_ptr<HidBackend> backend = nullptr);
    ~HidManager() override;

    /** Starts polling (priority 4). */
    void Start();
    /** Asks the thread to stop and waits at most a second; the thread is never
        killed: false (and a log line) when it has not ended. */
    bool StopThread();
    /** Rebuilds the device list: the pendant, then the devices of Usb.txt in
        the profile folder. Queued texts survive. Answers whether the file
        exists. The thread stays stopped; when it cannot be stopped the list is
        left as it is. */
    bool LoadDevices();
    /** The same from given lines of Usb.txt (no file), for the loader's users
        that have the text already. */
    void LoadDevicesFromLines (const std::vector<std::string>& lines);
    /** Stops the thread, then closes and deletes every device. */
    void Stop();

    /** Any thread: queues a command text ("name,1.5,2") for the devices of that name. */
    void PostDeviceCommand (const std::string& deviceName, const std::string& commandText);
    /** Appends and removes the texts queued for the name, in posting order. */
    void TakeCommands (const std::string& deviceName, std::vector<std::string>& out);

    /** The first open device with that path, or null. */
    HidDeviceCls* FindDevice (const std::string& path) const;
    HidDeviceCls* GetPendant() const noexcept { return pendant; }
    int GetDeviceCount() const noexcept { return (int) devices.size(); }
    HidDeviceCls* GetDevice (int index) const;
    /** The average pass in microseconds (the system report's "Usb:" line). */
    double GetAveragePassMicroseconds() const { return stopwatch.GetAverage(); }

    void SetEvaluator (Corvantix::ExpressionUtils::Evaluator* e) noexcept { evaluator = e; }
    void SetPendantFinder (PendantFinder finder)
    {
        lookForPendant.store (finder != nullptr);
        pendantFinder = std::move (finder);
    }
    /** Looks for the HB04B pendant at every load, working through host and
        reading the settings record. */
    void UsePendant (PendantHost& host, const SettingsStruct& settings);
    /** Called on the HID thread when, with no device open, the pendant has
        appeared on the system; the handler has the list reloaded from another
        thread (ReloadDevices), since the list changes only with the thread
        stopped. Set before Start. */
    void SetArrivalHandler (std::function<void()> handler);
    /** Not on the HID thread: LoadDevices and Start, unless the manager has
        not been started or was stopped (Stop). */
    void ReloadDevices();
    /** Tests: the clock and the state the pendant keeps across loads. */
    PendantSharedState& GetPendantShared() noexcept { return pendantShared; }
    /** Tests: the clock of the scripted devices. */
    HidGenericShared& GetGenericShared() noexcept { return genericShared; }
    bool IsPolling() const { return isThreadRunning(); }
    /** Any thread: whether a device of the list is open (the thread polls it). */
    bool AnyDeviceOpen() const noexcept { return devicesOpen.load(); }

    /** One polling pass over the devices (the thread's loop body). */
    void PollOnce();

private:
    void run() override;
    bool anyDeviceOpen() const;
    void deleteDevices();
    void deviceLost (HidDeviceCls& device);
    /** With no device open: waits for an interface to appear and reports the pendant's arrival. */
    void waitForArrival();

    std::unique_ptr<HidBackend> backend;
    std::atomic<bool> devicesOpen { false };
    HidGenericShared genericShared;
    PendantSharedState pendantShared;
    Corvantix::ExpressionUtils::Evaluator* evaluator = nullptr;
    PendantFinder pendantFinder;
    std::mutex arrivalLock;                 ///< guards arrivalHandler
    std::function<void()> arrivalHandler;
    std::atomic<bool> lookForPendant { false };
    bool arrivalReported = false;           ///< HID thread
    std::atomic<bool> started { false };
    /** Serialises the rebuilds of the list (a settings application, a reload on arrival). */
    std::mutex loadLock;
    Corvantix::Stopwatch stopwatch;
    std::vector<std::unique_ptr<HidDeviceCls>> devices;
    HidDeviceCls* pendant = nullptr;

    juce::CriticalSection queueLock;
    std::unordered_map<std::string, std::vector<std::string>> queues;
};
