#pragma once

#include "controllers/discovery/UsbDeviceInfo.h"
#include "controllers/discovery/UsbEnumBackend.h"

#include <juce_core/juce_core.h>

/*  Identification of one USB device: what it tells without being opened
    (location, ids, speed), and, opened, which of the maker's or PoKeys
    controllers it is, with model code, serial number, firmware version and
    identity bytes. Shared by the enumeration of the controller list and the
    USB device reports. */

/** The maker's controllers and the PoKeys devices on USB. */
namespace UsbIds
{
constexpr uint16_t makerVendor = 0x2121;
constexpr uint16_t makerProduct = 0x2130;
constexpr uint16_t poKeysVendor = 0x1DC3;
constexpr uint16_t poKeysProduct1 = 0x1001;
constexpr uint16_t poKeysProduct2 = 0x1002;

/** 1 for the maker's ids, 17 for the PoKeys ids, else 0. */
int32_t KindOf (uint16_t vid, uint16_t pid) noexcept;
}

/** "VID:0x2121 PID:0x2130 Path:1.1.4": ids in four lower-case hex digits,
    then the bus and the port numbers. */
juce::String FormatUsbIdentity (UsbEnumDevice& device, uint16_t vid, uint16_t pid);

/** The speed text of a libusb speed code; codes above 4 give "". */
const char* UsbSpeedText (int code) noexcept;

/** Location, ids, kind, identity text, path and speed; without a device the
    record is cleared. valid is left false. */
void ReadUsbDeviceBasics (UsbEnumDevice* device, UsbDeviceInfo& entry);

/** Full identification of an opened device. safeMode is the setting
    "connectionSafemode"; with candidatesOnly false and safeMode off the
    descriptors of every device are read, else only those of the two
    controller families. A rejected device comes back cleared (valid false). */
void IdentifyUsbDevice (UsbEnumDevice& device, UsbEnumHandle* handle, UsbDeviceInfo& entry, bool candidatesOnly,
                        bool safeMode);
