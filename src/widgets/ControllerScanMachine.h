#pragma once

#include <cstdint>

/** What the controller scan list does to the machine: scanning needs the
    connection, so the list disconnects the controller while it exists and
    connects the chosen one again afterwards. A controller that is busy (a
    program runs, a jog moves) is never disconnected or switched. The program's
    implementation is MachineStateScanLink over the machine state. */
class ControllerScanMachine
{
public:
    virtual ~ControllerScanMachine() = default;

    /** A controller is connected and initialised. */
    virtual bool IsConnected() = 0;
    /** The connected controller runs a program, a command or a jog. */
    virtual bool IsBusy() = 0;
    /** Closes the controller and installs the placeholder. */
    virtual void Disconnect() = 0;
    virtual void Connect (int32_t kind, int32_t model, int32_t serial, uint32_t ip, int32_t port) = 0;
};
