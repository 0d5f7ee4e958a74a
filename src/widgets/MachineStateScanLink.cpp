/*
 * Forwards the scan list's machine calls to a MachineStateCls that it references but does not own,
 * so that object must outlive the link.
 */
#include "widgets/MachineStateScanLink.h"

#include "controllers/MachineStateCls.h"

MachineStateScanLink::MachineStateScanLink (MachineStateCls& m) : machine (m) {}

MachineStateScanLink::~MachineStateScanLink() = default;

bool MachineStateScanLink::IsConnected()
{
    return machine.IsInit();
}

bool MachineStateScanLink::IsBusy()
{
    // Without an initialised controller the answer is false and the other states are not asked.
    return machine.IsInit() && (machine.IsProgram() || machine.IsCommand() || machine.IsJog() || ! machine.IsIdle());
}

void MachineStateScanLink::Disconnect()
{
    machine.Disconnect();
}

void MachineStateScanLink::Connect (int32_t kind, int32_t model, int32_t serial, uint32_t ip, int32_t port)
{
    machine.Connect (kind, model, serial, (int32_t) ip, port);
}
