/*
 * Feeds the control input word to the port display's 14 lamps.
 */
#include "panels/Comp_ValueIOCtrl.h"

#include "controllers/MachineStateCls.h"

Comp_ValueIOCtrl::Comp_ValueIOCtrl() : Comp_ValueIOPort (8, 14)
{
    UpdateTexts();
}

uint32_t Comp_ValueIOCtrl::ReadWord()
{
    return Machine().GetCtrl();
}
