#pragma once

#include "controllers/discovery/NetEnumCls.h"
#include "controllers/discovery/UsbDeviceInfo.h"
#include "controllers/discovery/UsbEnumCls.h"

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

#include <functional>
#include <memory>
#include <vector>

struct SettingsStruct;

/** The list of controllers the operator can choose from: one entry for the
    simulator, the devices found on USB and the controllers that answer the
    network discovery. It owns the two enumerators that fill it, follows USB
    hot-plug, keeps a network entry only while its controller keeps
    answering (a one-second timer drops entries not seen for more than a
    second), sorts the entries of a scan and tells its one listener about
    every change.

    The entries are guarded by a reader/writer lock: the thread that scans,
    the USB enumeration's timer, the network discovery thread and the expiry
    timer write; GetCount and GetItem read. The listener is called on the
    thread that made the change while that thread holds the write lock. */
class ControllerListCls : private juce::Timer
{
public:
    static constexpr int expiryPeriodMs = 1000;
    static constexpr int64_t networkLifetimeMs = 1000;

    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void ControllerListChange() = 0;
    };

    /** What the list works with; the defaults are the program's own. */
    struct Options
    {
        const SettingsStruct* settings = nullptr;   ///< null: the global record
        UsbEnumBackend* usb = nullptr;              ///< null: libusb
        std::function<int64_t()> clockMs;           ///< wall-clock ms; empty: the system clock
        bool runTimers = true;                      ///< false: the tests call the ticks themselves
    };

    ControllerListCls();
    explicit ControllerListCls (Options options);
    ~ControllerListCls() override;

    ControllerListCls (const ControllerListCls&) = delete;
    ControllerListCls& operator= (const ControllerListCls&) = delete;

    /** Rebuilds the list: the simulation entry, then the USB devices present
        (scanUsb) and the network discovery (scanNetwork, answers arrive
        later), sorted; then the expiry timer runs. */
    void Scan (bool scanUsb, bool scanNetwork, Listener* listener);
    /** Stops the timer and both enumerators and forgets the listener. */
    void Stop();
    /** Deletes every entry and tells the listener. */
    void Clear();
    /** Appends a copy, or only refreshes an equal network entry. */
    void Add (const UsbDeviceInfo& entry);
    int GetCount() const;
    /** The entry at the index, or null. The pointer stays the list's and is
        valid only until the entry is removed (expiry, departure, the next
        scan or clear). */
    const UsbDeviceInfo* GetItem (int index) const;
    /** Copies the entry at the index; false when there is none. */
    bool CopyItem (int index, UsbDeviceInfo& entry) const;

    /** Hands an arrived USB device to the USB enumeration's queue. */
    void QueueUsbArrival (const std::shared_ptr<UsbEnumDevice>& device);
    /** Hands the departure of a USB device to the USB enumeration's queue. */
    void QueueUsbDeparture (uint16_t vid, uint16_t pid);
    /** Drops at most one entry of a USB device with these ids that is no
        longer present. */
    void RemoveMissingUsb (uint16_t vid, uint16_t pid);

    /** The expiry timer's work: removes every network entry not seen for
        more than networkLifetimeMs. */
    void ExpireEntries();

    UsbEnumCls& GetUsbEnum() noexcept { return usbEnum; }
    NetEnumCls& GetNetEnum() noexcept { return netEnum; }

    /** The display name of a model code; "Unknown" for a code not known. */
    static juce::String ModelName (int32_t model);
    /** The one-line description of a controller: transport ("USB", "NET";
        "Simulation" for the other kinds), model name, serial number and, for
        the maker's network kind, the address. code: kind in the upper 16 bits,
        model in the lower. */
    static juce::String FormatControllerDescription (int32_t code, int32_t serial, uint32_t address,
                                                     bool withTransport);
    /** Whether a sorts before b: kind, model, then for USB kinds bus and port path. */
    static bool SortsBefore (const UsbDeviceInfo& a, const UsbDeviceInfo& b);
    /** Whether a found entry is the same device as a listed one. */
    static bool SameDevice (const UsbDeviceInfo& a, const UsbDeviceInfo& b);

private:
    void timerCallback() override;
    void notify();
    int64_t now() const;
    const SettingsStruct& settings() const;
    static bool expires (const UsbDeviceInfo& entry) noexcept;

    Options options;
    UsbEnumCls usbEnum;
    NetEnumCls netEnum;
    Listener* listener = nullptr;       // written under the write lock
    juce::ReadWriteLock lock;
    std::vector<std::unique_ptr<UsbDeviceInfo>> entries;
};
