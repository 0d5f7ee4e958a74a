/*
 * Shows one extension input word, captioned from 1 though indexed from 0.
 */
#include "panels/Comp_ValueIOExtIn.h"

#include "controllers/MachineStateCls.h"

Comp_ValueIOExtIn::Comp_ValueIOExtIn (int w) : Comp_ValueIOPort (8, 8), word (w)
{
    SetCaption ("Ext" + juce::String (word + 1) + " In:");
}

uint32_t Comp_ValueIOExtIn::ReadWord()
{
    return Machine().GetExtIn (word);
}

void Comp_ValueIOExtIn::mouseDoubleClick (const juce::MouseEvent&)
{
    auto& lamps = GetLamps();
    // Toggles between 8 lamps and the full array; the state tab then adapts to the new height.
    lamps.SetShownCount (lamps.GetShownCount() == 8 ? Comp_LEDArr::lampCount : 8);
    lamps.resized();
    RelayoutStateTab();
}
