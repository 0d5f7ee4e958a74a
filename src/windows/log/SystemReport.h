#pragma once

#include "controllers/discovery/UsbDeviceInfo.h"
#include "controllers/hid/HidBackend.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>
#include <vector>

class HidDeviceCls;
class HidManager;
class UsbEnumBackend;

/*  The sections of the system report that the log window shows and saves,
    and that the support bundle writes: the computer, the USB devices, the
    HID devices and the connected controller's link. Each writer adds every
    line it makes to the list and, when a file is given, writes the line
    with a line feed (UTF-8) and flushes the file after each line, so that a
    report cut short still holds what was found up to there.

    The writers read the live state; the USB and HID enumerations and the
    controller link are read synchronously (a few milliseconds, at most the
    link's lock time-out). Message thread.
*/
namespace SystemReport
{
void AddLine (juce::StringArray& lines, std::FILE* file, const juce::String& text);

//==============================================================================
/** The Computer section. ouiRegistry: the IEEE registry file that names the
    makers of the network cards (OuiTable). */
void WriteSystemInfo (juce::StringArray& lines, std::FILE* file, const juce::File& ouiRegistry);

/** "  HW: " and the controller's firmware: "simulation" for the simulator
    (device type 1), "not connected" below version 1, else a yyyymmdd
    version as yyyy.mm.dd. */
juce::String HardwareLine (int deviceType, int firmwareVersion);

/** "Network card MAC addresses:", a line per card with its maker when the
    registry names its prefix, then an empty line. */
void WriteNetworkCards (juce::StringArray& lines, std::FILE* file, const juce::Array<juce::MACAddress>& cards,
                        const juce::File& ouiRegistry);

/** "Displays (n):" and the displays' areas, DPI and scale. */
void WriteDisplayList (juce::StringArray& lines, std::FILE* file);
/** "Input Devices (n):" and each mouse, touch or pen source. */
void WriteInputDeviceList (juce::StringArray& lines, std::FILE* file);

//==============================================================================
/** One line of the USB section for a device of the enumeration. */
juce::String UsbDeviceLine (const UsbDeviceInfo& device);
/** "USB devices:" and a line per device of the enumeration over bus (null: the system's). */
void WriteUsbDeviceList (juce::StringArray& lines, std::FILE* file, UsbEnumBackend* bus = nullptr);

//==============================================================================
/** The lines of one HID interface: its identity, and for a device the HID
    manager has open (opened not null) its last report. */
juce::StringArray HidDeviceLines (const HidInterfaceInfo& device, const HidDeviceCls* opened);
/** "HID devices:" and the lines of every interface of the enumeration over
    backend (null: the system's HID library); manager tells which are open. */
void WriteHidInfo (juce::StringArray& lines, std::FILE* file, HidBackend* backend, const HidManager* manager);

//==============================================================================
/** The connected controller's link ("Device not connected!" without one). */
void WriteDeviceInfo (juce::StringArray& lines, std::FILE* file);

/** The five section headers of a saved report, 64 characters before the line feed each. */
juce::String SectionHeader (const juce::String& name);
}
