#include "ZeroMachine.h"

#include "interpreter/state/ModalStateCls.h"

bool ZeroMachine::UpdateModalState (Interpreter::ModalStateCls* state)
{
    if (state == nullptr)
        return false;

    // The machine never moves: once the state stands at zero, nothing changes.
    const POSITION zero;
    const bool moved = ! zero.IsEqual (state->machinePos);
    state->machinePos = zero;
    state->warpZ = 0.0;
    state->warpValid = false;
    state->programPos = state->MachineToWork (zero, true, 0.0, true, true);
    return moved;
}
