/*
 * Adds three named lamps and a potentiometer lamp to the jog input display.
 */
#include "panels/Comp_ValueIOJog.h"

#include "controllers/MachineStateCls.h"
#include "settings/SettingsStruct.h"

#include <cmath>

Comp_ValueIOJog::Comp_ValueIOJog() : Comp_ValueIOPort (Machine().GetJogCount(), Machine().GetJogCount())
{
    const char* labels[] = { "A2", "A1", "S" };
    // The names go to lamps 8 to 10, as far as GetLED returns them.
    for (int i = 0; i < 3; ++i)
        if (auto* lamp = GetLamps().GetLED (8 + i))
            lamp->SetLabel (labels[i]);
    UseAnalogColours (pot);
    AddOwnLamp (pot, "POT");
    UpdateTexts();
}

Comp_ValueIOJog::~Comp_ValueIOJog() = default;

uint32_t Comp_ValueIOJog::ReadWord()
{
    return Machine().GetJog();
}

void Comp_ValueIOJog::RefreshOwnLamps (bool init)
{
    if (! init)
    {
        pot.SetBlank();
        return;
    }
    const double p = Machine().GetJogPot();
    // Logarithmic scale: 0 gives 0, and a reading equal to R0 gives ln 2 / R1. A result that is
    // not finite keeps the last fill.
    const double x = std::log (p / MySettings.jogPotCenterR0 + 1.0) / MySettings.jogPotCenterR1;
    if (std::isfinite (x))
        pot.SetValue ((double) (float) x);
}

void Comp_ValueIOJog::SetLedSize (int size)
{
    Comp_ValueIOPort::SetLedSize (size);
    pot.SetSize (size);
    resized();
}

void Comp_ValueIOJog::resized()
{
    Comp_ValueIOPort::resized();
    const int s = GetLedSize(), w = getWidth();
    // At size 20 this leaves 11.5 steps of 16, or 184 pixels, to the right of the lamp.
    pot.setBounds (w - 2 * s - (int) (11.5 * (s - 4)), 5, 2 * s, s);
}
