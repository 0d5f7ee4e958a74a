/*
 * Finds controllers on USB in two ways: one pass over the bus in Start, and hot-plug events
 * afterwards. An event enters at UsbHotplugEvent, and UsbHotplugCallback hands it to the list
 * named in the record without touching the device further. Tick later empties the arrival and
 * departure queues. Start and Tick both end in offer, which opens a device, identifies it and adds
 * it to the list. queueLock guards the two queues and nothing else. The static ListDevices calls
 * bypass list and queues and fill a vector within their own Init and Exit.
 */
#include "controllers/discovery/UsbEnumCls.h"

#include "controllers/discovery/ControllerListCls.h"
#include "controllers/discovery/LibUsbEnumBackend.h"
#include "controllers/discovery/UsbIdentify.h"

#include <algorithm>
#include <cstring>

namespace
{
constexpr int eventPumpUs = 1000;

bool isControllerIds (uint16_t vid, uint16_t pid) noexcept
{
    return UsbIds::KindOf (vid, pid) != UsbDeviceInfo::kindNone;
}

bool locationBefore (const UsbDeviceInfo& a, const UsbDeviceInfo& b)
{
    if (a.bus != b.bus)
        return a.bus < b.bus;
    // The whole port array is compared, and bytes past the path are 0, so a hub sorts ahead of
    // what hangs on it: ports 1 come before ports 1.4.
    return std::memcmp (a.ports, b.ports, sizeof (a.ports)) < 0;     // bytes compare as unsigned
}
} // namespace

int UsbHotplugCallback (const std::shared_ptr<UsbEnumDevice>& device, int event, const UsbHotplugRecord* record)
{
    if (record == nullptr)
        return 0;
    uint16_t vid = 0, pid = 0;
    UsbDeviceIds ids;
    if (device != nullptr && device->ReadDeviceIds (ids) == 0)
    {
        vid = ids.vendorId;
        pid = ids.productId;
    }
    // An id the device could not give is taken from the record. Start leaves both record ids at 0,
    // so with its record an event without readable ids ends at the check below.
    if (vid == 0)
        vid = record->vendorId;
    if (pid == 0)
        pid = record->productId;
    if (vid == 0 || pid == 0 || record->list == nullptr)
        return 0;

    // An arrival of any make is passed on, because only identification can tell whether it counts.
    // A departure carries nothing but its ids, so the two families are sorted out here.
    if (event == UsbEnumBackend::eventArrived && device != nullptr)
        record->list->QueueUsbArrival (device);
    else if (event == UsbEnumBackend::eventLeft && isControllerIds (vid, pid))
        record->list->QueueUsbDeparture (vid, pid);
    return 0;
}

UsbEnumCls::UsbEnumCls (UsbEnumBackend* b, bool timer) : backend (b), runTimer (timer)
{
    if (backend == nullptr)
    {
        ownedBackend = std::make_unique<LibUsbEnumBackend>();
        backend = ownedBackend.get();
    }
}

UsbEnumCls::~UsbEnumCls()
{
    // Runs while the members still exist: the registrations and the timer both lead back into this
    // object and its backend.
    Stop();
}

bool UsbEnumCls::Start (ControllerListCls* owner, bool safe)
{
    // A second Start keeps the first owner and safe mode; the new arguments are ignored.
    if (initialised)
        return true;
    hotplugEnabled = false;
    arrivedHandle = leftHandle = 0;
    if (! backend->Init())
        return false;
    initialised = true;
    target = owner;
    safeMode = safe;

    hotplugData.reset();
    if (backend->HasHotplug())
    {
        // The record is filled before the handlers are registered, so the first event already
        // finds the list.
        hotplugData = std::make_unique<UsbHotplugRecord>();
        hotplugData->list = owner;
        // If the arrival registration fails, the second is not tried. A handle of 0 stands for no
        // registration when they are undone.
        hotplugEnabled = backend->RegisterHotplug (UsbEnumBackend::eventArrived, this, arrivedHandle) == 0
                         && backend->RegisterHotplug (UsbEnumBackend::eventLeft, this, leftHandle) == 0;
        if (! hotplugEnabled)
        {
            // Without both registrations the list follows the bus only at the next scan.
            if (arrivedHandle != 0)
                backend->DeregisterHotplug (arrivedHandle);
            if (leftHandle != 0)
                backend->DeregisterHotplug (leftHandle);
            arrivedHandle = leftHandle = 0;
        }
    }

    // Comes after the registrations, so a device plugged in during this pass is not missed, and
    // after target and safeMode are set, since offer uses both.
    for (const auto& device : backend->GetDevices())
        offer (*device);
    if (runTimer)
        startTimer (timerPeriodMs);
    return true;
}

void UsbEnumCls::Stop()
{
    if (initialised)
    {
        stopTimer();
        // The handlers go before the record they read, and both go before the bus is closed.
        if (hotplugEnabled)
        {
            if (arrivedHandle != 0)
                backend->DeregisterHotplug (arrivedHandle);
            if (leftHandle != 0)
                backend->DeregisterHotplug (leftHandle);
            arrivedHandle = leftHandle = 0;
            hotplugEnabled = false;
        }
        hotplugData.reset();
        clearQueues();      // the queued references go before the bus does
        backend->Exit();
        initialised = false;
    }
    target = nullptr;
}

void UsbEnumCls::clearQueues()
{
    const juce::ScopedLock g (queueLock);
    arrivalQueue.clear();
    departureQueue.clear();
}

void UsbEnumCls::QueueArrival (const std::shared_ptr<UsbEnumDevice>& device)
{
    // Tick dereferences each queued arrival without a check, so null must not get in.
    if (device == nullptr)
        return;
    const juce::ScopedLock g (queueLock);
    arrivalQueue.push_back (device);
}

void UsbEnumCls::QueueDeparture (uint16_t vid, uint16_t pid)
{
    const juce::ScopedLock g (queueLock);
    departureQueue.push_back ({ vid, pid });
}

int UsbEnumCls::GetQueuedCount() const
{
    const juce::ScopedLock g (queueLock);
    return (int) (arrivalQueue.size() + departureQueue.size());
}

void UsbEnumCls::UsbHotplugEvent (const std::shared_ptr<UsbEnumDevice>& device, int event)
{
    UsbHotplugCallback (device, event, hotplugData.get());
}

void UsbEnumCls::timerCallback()
{
    Tick();
}

void UsbEnumCls::Tick()
{
    if (! initialised)
        return;
    // Pumped before the swap, so whatever this call adds to the queues is handled in the same
    // tick.
    backend->HandleEvents (eventPumpUs);

    std::vector<std::shared_ptr<UsbEnumDevice>> arrivals;
    std::vector<Departure> departures;
    {
        const juce::ScopedLock g (queueLock);
        // The swap empties the queues in one short lock. Events that come in during identification
        // wait for the next tick.
        arrivals.swap (arrivalQueue);
        departures.swap (departureQueue);
    }
    // Identification talks to the devices, so it runs without the queue lock.
    for (const auto& d : departures)
        if (target != nullptr)
            target->RemoveMissingUsb (d.vid, d.pid);
    // Arrivals follow the departures: for a controller pulled and replugged within one tick, the
    // old entry goes before the new one is added. The newest arrival is taken first.
    for (auto it = arrivals.rbegin(); it != arrivals.rend(); ++it)
        HandleArrival (**it);
}

void UsbEnumCls::HandleArrival (UsbEnumDevice& device)
{
    offer (device);
}

void UsbEnumCls::offer (UsbEnumDevice& device)
{
    auto handle = device.Open();
    // A device that cannot be opened is passed over without a message.
    if (handle == nullptr)
        return;
    UsbDeviceInfo entry;
    IdentifyUsbDevice (device, handle.get(), entry, true, safeMode);
    // The device is closed before the list hears of it, so this handle is not in the way if the
    // list opens it.
    handle.reset();
    if (entry.kind != UsbDeviceInfo::kindNone && target != nullptr)
        target->Add (entry);
}

void UsbEnumCls::ListDevices (UsbEnumBackend& bus, std::vector<UsbDeviceInfo>& out, bool candidatesOnly, bool safe)
{
    ListDevicesById (bus, out, 0, 0, candidatesOnly, safe);
}

void UsbEnumCls::ListDevicesById (UsbEnumBackend& bus, std::vector<UsbDeviceInfo>& out, uint16_t vid, uint16_t pid,
                                  bool candidatesOnly, bool safe)
{
    // Emptied before Init, so a bus that fails to start gives an empty list rather than old
    // records.
    out.clear();
    if (! bus.Init())
        return;
    for (const auto& device : bus.GetDevices())
    {
        UsbDeviceInfo entry;
        if (auto handle = device->Open())
            IdentifyUsbDevice (*device, handle.get(), entry, candidatesOnly, safe);
        else
            ReadUsbDeviceBasics (device.get(), entry);
        // The ids are tested after identification, so each device is opened, whether it matches or
        // not.
        if (vid == 0 || (entry.vid == vid && entry.pid == pid))
            out.push_back (entry);
    }
    bus.Exit();
    if (out.size() >= 2)
        std::stable_sort (out.begin(), out.end(), locationBefore);
}

void UsbEnumCls::ListDevicesById (std::vector<UsbDeviceInfo>& out, uint16_t vid, uint16_t pid, bool candidatesOnly)
{
    ListDevicesById (*backend, out, vid, pid, candidatesOnly, safeMode);
}
