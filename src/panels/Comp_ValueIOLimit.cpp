/*
 * Supplies the limit input word; the limit count serves as row length and shown count, giving one
 * row.
 */
#include "panels/Comp_ValueIOLimit.h"

#include "controllers/MachineStateCls.h"

Comp_ValueIOLimit::Comp_ValueIOLimit() : Comp_ValueIOPort (Machine().GetLimitCount(), Machine().GetLimitCount())
{
    UpdateTexts();
}

uint32_t Comp_ValueIOLimit::ReadWord()
{
    return Machine().GetLimit();
}
