#pragma once

#include "widgets/ControllerScanMachine.h"

class MachineStateCls;

/** The scan list's link to the machine state of the running program. */
class MachineStateScanLink : public ControllerScanMachine
{
public:
    explicit MachineStateScanLink (MachineStateCls& machineState);
    ~MachineStateScanLink() override;

    bool IsConnected() override;
    bool IsBusy() override;
    void Disconnect() override;
    void Connect (int32_t kind, int32_t model, int32_t serial, uint32_t ip, int32_t port) override;

private:
    MachineStateCls& machine;
};
