#pragma once

#include "controllers/ControllerEnvironment.h"
#include "controllers/MachineStatusData.h"
#include "settings/SettingsStruct.h"

#include <cstdint>
#include <functional>

class MotionControlBlock;
class UsbBackend;

/** Where a controller finds the rest of the system: the settings it works
    from, the status record it writes, the motion engine's control block it
    posts stops to, the application environment, the USB seam and the clocks.
    The machine state hands one to the factory, with a settings record of its
    own that nothing else reads or writes while the controller lives (the
    simulator keeps its position in it); the defaults are the process's own
    records with no engine, no environment, libusb and the wall clock, so a
    controller made without a context still works. Tests give their own
    records, a fake USB backend and clocks they step. Nothing here is owned. */
struct ControllerContext
{
    SettingsStruct* settings = &MySettings;
    MachineStatusData* status = &MachineStatus;
    MotionControlBlock* controlBlock = nullptr;
    ControllerEnvironment* environment = nullptr;
    UsbBackend* usb = nullptr;                      ///< null: libusb
    std::function<int64_t()> clockMs;               ///< wall-clock ms; empty: the system clock
    std::function<double()> clockSeconds;           ///< wall-clock seconds; empty: the system clock
};
