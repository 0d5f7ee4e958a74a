#pragma once

#include "controllers/discovery/UsbDeviceInfo.h"
#include "controllers/discovery/UsbEnumBackend.h"

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

#include <memory>
#include <vector>

class ControllerListCls;

/** The user data of the two hot-plug registrations: vendor and product
    filters (0: any device), a text (empty) and the list to update. */
struct UsbHotplugRecord
{
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    juce::String text;
    ControllerListCls* list = nullptr;
};

/** The hot-plug handler. It only records: an arrival is queued for
    identification, the departure of a controller of the two families is
    queued for the list to drop its entry; both are handled by the
    enumeration's timer, outside libusb's event handling. Answers 0 (stay
    registered). */
int UsbHotplugCallback (const std::shared_ptr<UsbEnumDevice>& device, int event, const UsbHotplugRecord* record);

/** Finds the motion controllers plugged into USB (the maker's family and the
    PoKeys devices), identifies them and keeps the controller list current
    while devices come and go. Everything runs on the message thread: Start
    and Stop from the list's scan, a 500 ms timer that pumps USB events and
    identifies the devices the hot-plug handler queued. The queues hold a
    device reference each, because a device may leave before the timer
    handles it. */
class UsbEnumCls : private juce::Timer,
                   private UsbHotplugSink
{
public:
    static constexpr int timerPeriodMs = 500;

    /** backend: the bus to use, not owned; null uses libusb. runTimer false
        leaves the periodic work to explicit Tick calls (tests). */
    explicit UsbEnumCls (UsbEnumBackend* backend = nullptr, bool runTimer = true);
    ~UsbEnumCls() override;

    UsbEnumCls (const UsbEnumCls&) = delete;
    UsbEnumCls& operator= (const UsbEnumCls&) = delete;

    /** Initialises the bus, registers the hot-plug handlers when the bus can,
        hands every controller present to the list and starts the timer. True
        when it runs (also when it ran already, then nothing happens); false
        when the bus cannot be initialised. safeMode: "connectionSafemode". */
    bool Start (ControllerListCls* owner, bool safeMode = true);
    /** Harmless when not started. */
    void Stop();
    bool IsStarted() const noexcept { return initialised; }
    bool HasHotplug() const noexcept { return hotplugEnabled; }

    /** Queues an arrived device for identification (under the queue lock). */
    void QueueArrival (const std::shared_ptr<UsbEnumDevice>& device);
    /** Queues the departure of a device with these ids. */
    void QueueDeparture (uint16_t vid, uint16_t pid);
    /** Devices and departures waiting for the timer. */
    int GetQueuedCount() const;

    /** The timer's work: pumps pending USB events (at most 1 ms), then hands
        each departure to the list and identifies each queued arrival. */
    void Tick();
    /** Identifies one arrived device and hands a controller to the list. */
    void HandleArrival (UsbEnumDevice& device);

    /** One record per device present, sorted by bus and port path; a
        rejected device appears cleared. The bus is initialised for the call. */
    static void ListDevices (UsbEnumBackend& bus, std::vector<UsbDeviceInfo>& out, bool candidatesOnly,
                             bool safeMode = true);
    /** The same, only devices with these ids (vid 0: every device). */
    static void ListDevicesById (UsbEnumBackend& bus, std::vector<UsbDeviceInfo>& out, uint16_t vid, uint16_t pid,
                                 bool candidatesOnly, bool safeMode = true);
    /** The same over the enumeration's own bus. */
    void ListDevicesById (std::vector<UsbDeviceInfo>& out, uint16_t vid, uint16_t pid, bool candidatesOnly);

    UsbEnumBackend& GetBackend() noexcept { return *backend; }

private:
    struct Departure
    {
        uint16_t vid;
        uint16_t pid;
    };

    void timerCallback() override;
    void UsbHotplugEvent (const std::shared_ptr<UsbEnumDevice>& device, int event) override;
    void offer (UsbEnumDevice& device);
    void clearQueues();

    std::unique_ptr<UsbEnumBackend> ownedBackend;
    UsbEnumBackend* backend;
    bool runTimer;
    bool safeMode = true;

    ControllerListCls* target = nullptr;
    std::unique_ptr<UsbHotplugRecord> hotplugData;
    bool initialised = false;
    bool hotplugEnabled = false;
    int arrivedHandle = 0;
    int leftHandle = 0;
    std::vector<std::shared_ptr<UsbEnumDevice>> arrivalQueue;
    std::vector<Departure> departureQueue;
    juce::CriticalSection queueLock;
};
