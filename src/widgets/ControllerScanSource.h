#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

/** What the controller scan list needs of the list of reachable controllers
    (USB devices, controllers found on the network and the simulation entry),
    which the controllers part keeps: the entries as copies, their description
    and the scan. The list may change its entries at any time from its
    enumeration threads, so the scan list never holds on to one: every read
    copies the entry under the list's own lock. */
class ControllerScanSource
{
public:
    /** One reachable controller, copied out of the list. */
    struct Entry
    {
        int32_t kind = 0;       ///< device kind (upper 16 bits of a device word)
        int32_t model = 0;      ///< model (lower 16 bits)
        int32_t serial = 0;
        uint32_t ip = 0;        ///< IPv4 address, 0 for none
        uint32_t mask = 0;      ///< network mask of a network entry
        int32_t port = 0;       ///< UDP port of a network entry
        uint64_t mac = 0;       ///< 48-bit MAC address, first byte in the lowest byte
        bool dhcp = false;
        uint32_t firmware = 0;  ///< firmware version, 0 unknown
        juce::String description {};    ///< location or network identity ("IP:" address ":" port " MAC:" ...)
        juce::String usbSpeed {};       ///< speed text of a USB entry
    };

    /** Told whenever the list changed, possibly on an enumeration thread. */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void ControllerListChange() = 0;
    };

    virtual ~ControllerScanSource() = default;

    virtual int32_t GetCount() = 0;
    /** Copies entry index; false when the list has no such entry (any more). */
    virtual bool GetItem (int index, Entry& entry) = 0;
    /** The row text of an entry: transport, model, serial number and address. */
    virtual juce::String Describe (const Entry& entry) = 0;
    /** Stops a running enumeration, installs the listener, rebuilds the list and starts scanning. */
    virtual void Scan (bool useUsb, bool useNetwork, int32_t option, Listener* listener) = 0;
    /** Stops scanning and detaches the listener; no call reaches it after this returns. */
    virtual void StopScan() = 0;
};
