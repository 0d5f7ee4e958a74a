/*
 * Keeps the list of selectable controllers and the texts that describe them. Scan empties the
 * list, adds the simulation entry and starts the enumerators, which receive this object to report
 * to; what they find goes through Add. Network entries live only while Add keeps refreshing
 * lastSeen, whereas USB entries leave through RemoveMissingUsb. Changes to the entries happen
 * under the write lock, and the listener is called with it held.
 */
#include "controllers/discovery/ControllerListCls.h"

#include "controllers/discovery/NetAddressText.h"
#include "settings/SettingsStruct.h"

#include <algorithm>
#include <cstring>

namespace
{
bool isUsbKind (int32_t kind) noexcept
{
    // Kind 0 is neither USB nor network, hence the test for a positive value.
    return kind > 0 && (kind & UsbDeviceInfo::kindNetworkBit) == 0;
}

bool isNetworkKind (int32_t kind) noexcept
{
    return kind == UsbDeviceInfo::kindNetwork || kind == UsbDeviceInfo::kindPoKeysNetwork;
}
} // namespace

ControllerListCls::ControllerListCls() : ControllerListCls (Options {}) {}

// usbEnum is built from the stored options, not from the moved-from argument, so options must stay
// declared before usbEnum in the class.
ControllerListCls::ControllerListCls (Options o)
    : options (std::move (o)), usbEnum (options.usb, options.runTimers)
{
}

ControllerListCls::~ControllerListCls()
{
    // The enumerators and the timer are stopped before the entries go, and with the listener
    // forgotten the clearing is silent.
    Stop();
    const juce::ScopedWriteLock g (lock);
    entries.clear();
}

int64_t ControllerListCls::now() const
{
    return options.clockMs ? options.clockMs() : juce::Time::currentTimeMillis();
}

const SettingsStruct& ControllerListCls::settings() const
{
    return options.settings != nullptr ? *options.settings : MySettings;
}

// Callers hold the write lock. The listener may read the list on this same thread, but must not
// wait for another thread that needs the lock.
void ControllerListCls::notify()
{
    if (listener != nullptr)
        listener->ControllerListChange();
}

void ControllerListCls::Scan (bool scanUsb, bool scanNetwork, Listener* newListener)
{
    // Ends the previous scan first. Since this also forgets the listener, the new one is set
    // afterwards, and before Clear so that it hears of the emptying.
    Stop();
    {
        const juce::ScopedWriteLock g (lock);
        listener = newListener;
    }
    Clear();
    Add (UsbDeviceInfo());
    const SettingsStruct& s = settings();
    if (scanUsb)
        usbEnum.Start (this, s.connectionSafemode != 0);
    if (scanNetwork)
        netEnum.Start (s.connectionPort, s.connectionAdapterIP, this);
    {
        // Sorts what has been found so far; network answers that arrive later are appended at the
        // end. Only the owning pointers move, so entries keep their addresses.
        const juce::ScopedWriteLock g (lock);
        std::stable_sort (entries.begin(), entries.end(),
                          [] (const auto& a, const auto& b) { return SortsBefore (*a, *b); });
    }
    if (options.runTimers)
        startTimer (expiryPeriodMs);
}

void ControllerListCls::Stop()
{
    // Done without holding the lock, so that a thread still inside Add can obtain it and finish.
    stopTimer();
    usbEnum.Stop();
    netEnum.Stop();
    const juce::ScopedWriteLock g (lock);
    listener = nullptr;
}

void ControllerListCls::Clear()
{
    const juce::ScopedWriteLock g (lock);
    entries.clear();
    notify();
}

// The address fields count only for the kinds that use them. A network controller that comes back
// with another IP is a different device here: it gets a new entry, and the old one expires.
bool ControllerListCls::SameDevice (const UsbDeviceInfo& a, const UsbDeviceInfo& b)
{
    if (a.kind != b.kind || a.type != b.type)
        return false;
    if (a.kind == UsbDeviceInfo::kindUsb
        && (a.bus != b.bus || a.vid != b.vid || a.pid != b.pid || std::memcmp (a.ports, b.ports, sizeof (a.ports)) != 0))
        return false;
    if (isNetworkKind (a.kind)
        && (a.ip != b.ip || a.netmask != b.netmask || a.port != b.port || a.mac != b.mac || a.dhcp != b.dhcp))
        return false;
    return a.serialNumber == b.serialNumber && a.version == b.version
           && std::memcmp (a.identity, b.identity, sizeof (a.identity)) == 0;
}

void ControllerListCls::Add (const UsbDeviceInfo& entry)
{
    const juce::ScopedWriteLock g (lock);
    const int64_t t = now();
    // Only network entries are merged: they are found again in every
    // discovery cycle, and expire unless refreshed.
    if (isNetworkKind (entry.kind))
        for (auto& e : entries)
            if (SameDevice (*e, entry))
            {
                // Only the time changes, so the listener is not called.
                e->lastSeen = t;
                return;
            }
    auto copy = std::make_unique<UsbDeviceInfo> (entry);
    copy->lastSeen = t;
    entries.push_back (std::move (copy));
    notify();
}

int ControllerListCls::GetCount() const
{
    const juce::ScopedReadLock g (lock);
    return (int) entries.size();
}

const UsbDeviceInfo* ControllerListCls::GetItem (int index) const
{
    const juce::ScopedReadLock g (lock);
    return index >= 0 && index < (int) entries.size() ? entries[(size_t) index].get() : nullptr;
}

// The copy is made under the lock and belongs to the caller, so a later expiry or departure cannot
// invalidate it as it can GetItem's pointer.
bool ControllerListCls::CopyItem (int index, UsbDeviceInfo& entry) const
{
    const juce::ScopedReadLock g (lock);
    if (index < 0 || index >= (int) entries.size())
        return false;
    entry = *entries[(size_t) index];
    return true;
}

void ControllerListCls::QueueUsbArrival (const std::shared_ptr<UsbEnumDevice>& device)
{
    usbEnum.QueueArrival (device);
}

void ControllerListCls::QueueUsbDeparture (uint16_t vid, uint16_t pid)
{
    usbEnum.QueueDeparture (vid, pid);
}

void ControllerListCls::RemoveMissingUsb (uint16_t vid, uint16_t pid)
{
    const juce::ScopedWriteLock g (lock);
    std::vector<UsbDeviceInfo> present;
    usbEnum.ListDevicesById (present, vid, pid, true);
    for (int i = (int) entries.size(); --i >= 0;)
    {
        const UsbDeviceInfo& e = *entries[(size_t) i];
        if (e.vid != vid || e.pid != pid)
            continue;
        // Ids alone cannot tell two devices of the same model apart, so ident decides which of
        // them has gone.
        const bool stillThere = std::any_of (present.begin(), present.end(),
                                             [&e] (const UsbDeviceInfo& p) { return p.ident == e.ident; });
        if (! stillThere)
        {
            entries.erase (entries.begin() + i);
            notify();
            // One call removes one entry; two unplugged devices with equal ids need two calls.
            return;
        }
    }
}

bool ControllerListCls::expires (const UsbDeviceInfo& entry) noexcept
{
    return isNetworkKind (entry.kind);
}

void ControllerListCls::ExpireEntries()
{
    const juce::ScopedWriteLock g (lock);
    const int64_t t = now();
    // Runs backwards so that erasing does not shift entries still to be checked. An entry last
    // seen 1000 ms ago stays, one at 1001 ms goes.
    for (int i = (int) entries.size(); --i >= 0;)
        if (expires (*entries[(size_t) i]) && t - entries[(size_t) i]->lastSeen > networkLifetimeMs)
        {
            entries.erase (entries.begin() + i);
            notify();
        }
}

void ControllerListCls::timerCallback()
{
    ExpireEntries();
}

bool ControllerListCls::SortsBefore (const UsbDeviceInfo& a, const UsbDeviceInfo& b)
{
    if (a.kind != b.kind)
        return a.kind < b.kind;
    if (a.type != b.type)
        return a.type < b.type;
    // Network entries of the same kind and model count as equal, so the stable sort leaves them in
    // the order found.
    if (! isUsbKind (a.kind))
        return false;
    if (a.bus != b.bus)
        return a.bus < b.bus;
    return std::memcmp (a.ports, b.ports, sizeof (a.ports)) < 0;     // bytes compare as unsigned
}

juce::String ControllerListCls::ModelName (int32_t model)
{
    switch (model)
    {
        case 0: return "Simulation";
        case 1: return "Corvantix ALDER";
        case 2: return "Corvantix ALDER (bootloader)";
        case 17: case 19: return "Corvantix BIRCH";
        case 18: case 20: return "Corvantix BIRCH (bootloader)";
        case 33: return "Corvantix LARCH (v1)";
        case 34: return "Corvantix LARCH (v1) (bootloader)";
        case 49: return "Corvantix LARCH";
        case 50: return "Corvantix LARCH/4";
        case 51: return "Corvantix LARCH ECO";
        case 52: return "Corvantix LARCH DRV";
        // For models 49 to 52 the bootloader code is the model plus 256, as in 49 and 305; the
        // lower codes use the next number instead, as in 33 and 34.
        case 305: return "Corvantix LARCH (bootloader)";
        case 306: return "Corvantix LARCH/4 (bootloader)";
        case 307: return "Corvantix LARCH ECO (bootloader)";
        case 308: return "Corvantix LARCH DRV (bootloader)";
        case 4096: return "PoLabs PoKeys";
        case 4097: return "PoLabs PoKeys57CNC";
        case 4113: return "PoLabs PoKeys57CNCdb25";
        default: return "Unknown";
    }
}

juce::String ControllerListCls::FormatControllerDescription (int32_t code, int32_t serial, uint32_t address,
                                                             bool withTransport)
{
    // Code 0x00010031, for example, splits into kind 1 and model 49.
    const int32_t kind = code >> 16;
    const int32_t model = code & 0xFFFF;
    juce::String text;
    if (kind == UsbDeviceInfo::kindUsb || kind == UsbDeviceInfo::kindPoKeysUsb)
        text = withTransport ? "USB" : "";
    else if (isNetworkKind (kind))
        text = withTransport ? "NET" : "";
    else
        text = "Simulation";

    if (model != 0)
    {
        // Without transport the text is still empty here, and the description starts with the
        // model name.
        if (text.isNotEmpty())
            text << ", ";
        text << ModelName (model);
        if (serial > 0)
            text << ", Serial: " << serial;
    }
    // Any address but 0 is shown: as a signed number an address whose last
    // octet is 128 or more would be negative.
    if (kind == UsbDeviceInfo::kindNetwork && address != 0 && withTransport)
        text << ", IP:" << FormatIPv4 (address);
    return text;
}
