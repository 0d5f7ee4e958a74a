/*
 * Adapts a ControllerListCls to the interface the scan list reads from. Entries come up from the
 * list as copies, and its change notices are passed on through one atomic listener pointer that
 * Scan sets and StopScan clears.
 */
#include "widgets/ControllerListScanSource.h"

ControllerListScanSource::ControllerListScanSource (std::unique_ptr<ControllerListCls> l)
    : list (l != nullptr ? std::move (l) : std::make_unique<ControllerListCls>())
{
}

ControllerListScanSource::~ControllerListScanSource()
{
    // Scan gave the list this object as its listener, so scanning ends before any member is
    // destroyed.
    StopScan();
}

int32_t ControllerListScanSource::GetCount()
{
    return list->GetCount();
}

bool ControllerListScanSource::GetItem (int index, Entry& entry)
{
    UsbDeviceInfo e;
    if (! list->CopyItem (index, e))
        return false;
    entry.kind = e.kind;
    entry.model = e.type;
    entry.serial = e.serialNumber;
    entry.ip = e.ip;
    entry.mask = e.netmask;
    entry.port = (int32_t) e.port;
    entry.mac = e.mac;
    entry.dhcp = e.dhcp != 0;
    entry.firmware = (uint32_t) e.version;
    entry.description = e.ident;
    entry.usbSpeed = juce::String (e.speed);
    return true;
}

juce::String ControllerListScanSource::Describe (const Entry& entry)
{
    // The mask keeps the model out of the kind's bits: kind 2 and model 5 give 0x20005.
    return ControllerListCls::FormatControllerDescription ((entry.kind << 16) | (entry.model & 0xFFFF), entry.serial,
                                                           entry.ip, true);
}

void ControllerListScanSource::Scan (bool useUsb, bool useNetwork, int32_t, ControllerScanSource::Listener* l)
{
    listener.store (l);
    list->Scan (useUsb, useNetwork, this);
}

void ControllerListScanSource::StopScan()
{
    // The list's threads have stopped calling when Stop returns.
    list->Stop();
    listener.store (nullptr);
}

void ControllerListScanSource::ControllerListChange()
{
    // The pointer is loaded once, so a null stored by StopScan cannot slip in between the test and
    // the call.
    if (auto* l = listener.load())
        l->ControllerListChange();
}
