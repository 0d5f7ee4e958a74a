/*
 * Refreshes the lamps of a port word, which is read once so that they all show the same moment.
 */
#include "panels/Comp_ValueIOPort.h"

#include "controllers/MachineStateCls.h"

Comp_ValueIOPort::Comp_ValueIOPort (int perRow, int shown) : Comp_ValueIO (perRow)
{
    GetLamps().SetShownCount (juce::jlimit (0, Comp_LEDArr::lampCount, shown));
}

Comp_ValueIOPort::~Comp_ValueIOPort() = default;

void Comp_ValueIOPort::ShowLamp (Comp_LED& lamp, int i, uint32_t word)
{
    // The bound keeps the shift below the word's 32 bits; a higher lamp is off.
    lamp.SetState (i < 32 && ((word >> i) & 1u) != 0);
}

void Comp_ValueIOPort::RefreshUI()
{
    if (! isShowing())
        return;
    auto& lamps = GetLamps();
    const bool init = Machine().IsInit();
    const uint32_t word = init ? ReadWord() : 0u;
    for (int i = 0; i < lamps.GetShownCount(); ++i)
        if (auto* lamp = lamps.GetLED (i))
        {
            if (init)
                ShowLamp (*lamp, i, word);
            else
                lamp->SetBlank();
        }
    // Also called without a controller, so that subclasses can blank their own lamps.
    RefreshOwnLamps (init);
}
