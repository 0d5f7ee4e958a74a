#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <string>

/** One found controller or USB device, and one entry of the controller list:
    what the USB enumeration learns of a device (location, descriptors, the
    identification of the maker's and of the PoKeys controllers), what the
    network discovery learns of a controller that answered, and the simulation
    entry (all zero). The record owns its texts; copies are deep. */
struct UsbDeviceInfo
{
    /** Connection kinds (kind); bit 0x1000 marks the network. */
    enum Kind : int32_t
    {
        kindNone = 0,
        kindUsb = 1,
        kindPoKeysUsb = 17,
        kindNetwork = 4097,
        kindPoKeysNetwork = 4113,
        kindNetworkBit = 0x1000
    };

    static constexpr int portCount = 8;
    static constexpr int configStringSize = 26;
    static constexpr int identitySize = 16;

    bool valid = false;         ///< non-zero ids and not rejected by the identification
    int32_t kind = 0;
    juce::String ident;         ///< identity text (USB location, or network address and MAC)
    uint8_t bus = 0;
    uint16_t vid = 0;
    uint16_t pid = 0;
    uint8_t ports[portCount] {};    ///< port numbers from the root hub, the rest 0
    uint8_t address = 0;        ///< USB device address
    std::string path;           ///< bus, then "." and each port number
    std::string speed;          ///< speed text
    std::string manufacturer;
    std::string product;
    std::string serial;         ///< serial-number string descriptor, ASCII
    uint8_t configString[configStringSize] {};  ///< raw configuration string descriptor (length, type, data)
    bool hasHid = false;
    int32_t hidProtocols = 0;   ///< OR of the HID interface protocols (1 keyboard, 2 mouse)
    uint32_t ip = 0;            ///< network: IPv4 address, first number in the lowest byte
    uint32_t netmask = 0;
    uint32_t port = 0;          ///< network: UDP port
    uint64_t mac = 0;           ///< network: 48-bit MAC address, first byte in the lowest byte
    uint8_t dhcp = 0;
    int32_t type = 0;           ///< model code
    int32_t serialNumber = 0;
    int32_t version = 0;        ///< firmware version number
    uint8_t identity[identitySize] {};
    int64_t lastSeen = 0;       ///< wall-clock ms of the last sighting; kept by the controller list

    /** Clears everything a rejected device must not keep: validity, kind,
        location, texts, descriptors and the identification. */
    void Reject();

    bool IsNetwork() const noexcept { return (kind & kindNetworkBit) != 0; }
};
