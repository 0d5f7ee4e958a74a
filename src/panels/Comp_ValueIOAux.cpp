/*
 * Fills one double-width lamp per aux input with its share of the full scale, for a lamp count
 * fixed at construction.
 */
#include "panels/Comp_ValueIOAux.h"

#include "controllers/MachineStateCls.h"

Comp_ValueIOAux::Comp_ValueIOAux() : Comp_ValueIO (0)
{
    count = juce::jlimit (0, maxAux, Machine().GetAuxCount());
    for (int i = 0; i < count; ++i)
    {
        UseAnalogColours (auxLamps[(size_t) i]);
        AddOwnLamp (auxLamps[(size_t) i], "Aux" + juce::String (i + 1));
    }
    // Virtual calls made by the base constructor can't reach this class's caption key, so the
    // caption is set here.
    UpdateTexts();
}

Comp_ValueIOAux::~Comp_ValueIOAux() = default;

void Comp_ValueIOAux::RefreshUI()
{
    if (! isShowing())
        return;
    auto& m = Machine();
    const bool init = m.IsInit();
    const double full = (double) m.GetAuxValueMax();
    for (int i = 0; i < count; ++i)
    {
        auto& lamp = auxLamps[(size_t) i];
        // 512 of 1024 fills half the lamp; a full scale of 0 gives plain on or off.
        if (! init)
            lamp.SetBlank();
        else
            lamp.SetValue (full != 0 ? (double) m.GetAux (i) / full : (m.GetAux (i) != 0 ? 1.0 : 0.0));
    }
}

void Comp_ValueIOAux::SetLedSize (int size)
{
    Comp_ValueIO::SetLedSize (size);
    for (auto& l : auxLamps)
        l.SetSize (size);
    resized();
}

void Comp_ValueIOAux::resized()
{
    Comp_ValueIO::resized();
    const int s = GetLedSize(), w = getWidth();
    // At size 20 the lamps are 40 wide but step by 34, so neighbours overlap by 6.
    for (int i = 0; i < count; ++i)
        auxLamps[(size_t) i].setBounds (w - (i + 1) * (2 * s - 6), 5, 2 * s, s);
}
