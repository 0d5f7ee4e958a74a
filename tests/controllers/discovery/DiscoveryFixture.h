#pragma once

#include "ScriptedUsbBus.h"

#include "controllers/discovery/ControllerListCls.h"
#include "controllers/discovery/UsbConfigStringCodec.h"
#include "settings/SettingsStruct.h"

#include <atomic>
#include <cstring>
#include <string>

namespace CorvantixTest
{

/** Counts the list's change notifications. */
class CountingListener : public ControllerListCls::Listener
{
public:
    void ControllerListChange() override { ++calls; }
    std::atomic<int> calls { 0 };
};

/** The raw configuration string of one of the maker's controllers: firmware
    date and serial scrambled as the firmware writes them, then identity
    bytes 0x10, 0x11, ... */
inline std::vector<uint8_t> MakerConfigString (int32_t serial, int year = 21, int month = 11, int day = 15,
                                               int length = UsbDeviceInfo::configStringSize)
{
    std::vector<uint8_t> raw ((size_t) UsbDeviceInfo::configStringSize, 0);
    raw[0] = (uint8_t) length;
    raw[1] = 3;
    UsbConfigStringCodec::Decoded v;
    v.day = day;
    v.month = month;
    v.year = year;
    v.serial = serial;
    UsbConfigStringCodec::Encode (v, raw.data() + 2);
    for (int i = 10; i < UsbDeviceInfo::configStringSize; ++i)
        raw[(size_t) i] = (uint8_t) (0x10 + i - 10);
    return raw;
}

inline FakeUsbDevice::Config MakerDevice (const std::string& serialText, int32_t configSerial, uint8_t bus,
                                          std::vector<uint8_t> ports)
{
    FakeUsbDevice::Config c;
    c.serial = serialText;
    c.configString = MakerConfigString (configSerial);
    c.bus = bus;
    c.ports = std::move (ports);
    return c;
}

/** A list over a scripted bus and a clock the test moves; no timers run. */
struct ListFixture
{
    ListFixture()
    {
        settings.connectionSafemode = 1;
        ControllerListCls::Options o;
        o.settings = &settings;
        o.usb = &bus;
        o.clockMs = [this] { return clock.load(); };
        o.runTimers = false;
        list = std::make_unique<ControllerListCls> (o);
    }

    ~ListFixture() { list.reset(); }

    ScriptedUsbBus bus;
    SettingsStruct settings {};
    std::atomic<int64_t> clock { 1000000 };
    CountingListener listener;
    std::unique_ptr<ControllerListCls> list;
};

} // namespace CorvantixTest
