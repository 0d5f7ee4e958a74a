#pragma once

#include "controllers/hid/HidGenericDevice.h"

#include <memory>
#include <string>
#include <vector>

/** Reads the lines of Usb.txt into scripted HID devices: each "hid" section
    opens a device and configures its reads, expressions and commands. Opened
    devices are appended to the device list, which also serves to skip a
    section whose interface is already open (the pendant, or an earlier
    section). A line that cannot be used is logged with its number and
    skipped; an interface that cannot be opened is logged and its section
    skipped. Runs while the HID thread is stopped. */
class UsbTxtLoader
{
public:
    UsbTxtLoader (HidBackend& backend, HidGenericShared& shared, Corvantix::ExpressionUtils::Evaluator* evaluator,
                  std::vector<std::unique_ptr<HidDeviceCls>>& devices);

    void Load (const std::vector<std::string>& lines);

private:
    enum class Key
    {
        hid, name, cmd, readsize, read, writetime, writereportid, writecmdid, writesize, write, expr, exectime, exec,
        none
    };

    static Key keyOf (const std::string& token);
    void line (const std::string& text, int lineNumber);
    void hidLine (const std::string& text, const std::string& value);
    void key (Key k, const std::string& value, int lineNumber);
    void readItem (const std::string& value, int lineNumber);
    void writeItem (const std::string& value, int lineNumber);
    HidGenericDevice::HidDeviceCommandCls& writeTarget();
    void bad (int lineNumber, const std::string& why);

    HidBackend& backend;
    HidGenericShared& shared;
    Corvantix::ExpressionUtils::Evaluator* evaluator;
    std::vector<std::unique_ptr<HidDeviceCls>>& devices;

    HidGenericDevice* device = nullptr;
    HidGenericDevice::HidDeviceCommandCls* command = nullptr;
    bool readSide = true;   ///< which list an "expr" outside a command joins
};
