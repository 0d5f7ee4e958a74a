/*
 * Shows one extension output word; index 0 is captioned "Ext1 Out:".
 */
#include "panels/Comp_ValueIOExtOut.h"

#include "controllers/MachineStateCls.h"

Comp_ValueIOExtOut::Comp_ValueIOExtOut (int w) : Comp_ValueIOPort (8, 8), word (w)
{
    SetCaption ("Ext" + juce::String (word + 1) + " Out:");
}

uint32_t Comp_ValueIOExtOut::ReadWord()
{
    return Machine().GetExtOut (word);
}

void Comp_ValueIOExtOut::mouseDoubleClick (const juce::MouseEvent&)
{
    // Switches between 8 lamps and the full array, which is laid out before the state tab is.
    auto& lamps = GetLamps();
    lamps.SetShownCount (lamps.GetShownCount() == 8 ? Comp_LEDArr::lampCount : 8);
    lamps.resized();
    RelayoutStateTab();
}
