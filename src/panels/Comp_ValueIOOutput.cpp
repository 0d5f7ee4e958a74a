#include "panels/Comp_ValueIOOutput.h"

#include "controllers/MachineStateCls.h"

Comp_ValueIOOutput::Comp_ValueIOOutput() : Comp_ValueIOPort (Machine().GetOutputCount(), Machine().GetOutputCount())
{
    UpdateTexts();
}

uint32_t Comp_ValueIOOutput::ReadWord()
{
    return Machine().GetOutput();
}

void Comp_ValueIOOutput::ShowLamp (Comp_LED& lamp, int i, uint32_t word)
{
    auto& m = Machine();
    if (m.GetPwmFreq (i) == 0)
    {
        Comp_ValueIOPort::ShowLamp (lamp, i, word);
        return;
    }
    // A full scale of 0 has no fraction: the lamp shows the duty as on or off.
    const uint32_t full = m.GetPwmDutyMax();
    const uint32_t duty = m.GetPwmDuty (i);
    lamp.SetValue (full != 0 ? (double) duty / (double) full : (duty != 0 ? 1.0 : 0.0));
}
