/*
 * Supplies the digital input word; the input count serves as row length and shown count, giving
 * one row.
 */
#include "panels/Comp_ValueIOInput.h"

#include "controllers/MachineStateCls.h"

Comp_ValueIOInput::Comp_ValueIOInput() : Comp_ValueIOPort (Machine().GetInputCount(), Machine().GetInputCount())
{
    UpdateTexts();
}

uint32_t Comp_ValueIOInput::ReadWord()
{
    return Machine().GetInput();
}
