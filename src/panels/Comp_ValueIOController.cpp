/*
 * Shows seven controller flags as lamps on a base that has no shown lamps of its own. A refresh
 * asks IsFlagOn for each flag, or blanks the lamps while the machine is not initialised. IsFlagOn
 * is static because Comp_ValueIOCustom reads the same flags through it.
 */
#include "panels/Comp_ValueIOController.h"

#include "controllers/MachineStateCls.h"
#include "settings/SettingsStruct.h"

namespace
{
// Same order as the Flag enum, since one index picks both label and flag.
const char* const flagLabels[] = { "ER", "AL", "MT", "LM", "SL", "TH", "ES" };
}

Comp_ValueIOController::Comp_ValueIOController() : Comp_ValueIO (0)
{
    for (int i = 0; i < flagCount; ++i)
    {
        UseAnalogColours (flags[(size_t) i]);
        AddOwnLamp (flags[(size_t) i], flagLabels[i]);
    }
    UpdateTexts();
}

Comp_ValueIOController::~Comp_ValueIOController() = default;

bool Comp_ValueIOController::IsFlagOn (int flag)
{
    auto& m = Machine();
    switch (flag)
    {
        case error:      return m.IsError();
        case axisLock:   return m.GetAxisLock() != 0;
        case motors:     return m.IsMotorsEnabled();
        case limits:     return m.IsLimitsEnabled();
        // Read from the settings, not from the machine: the lamp is on while soft limits are not
        // ignored.
        case softLimits: return MySettings.softLimitsIgnore == 0;
        case thc:        return m.IsThcEnabled();
        case estop:      return m.IsEStop();
        default:         return false;
    }
}

void Comp_ValueIOController::RefreshUI()
{
    if (! isShowing())
        return;
    const bool init = Machine().IsInit();
    for (int i = 0; i < flagCount; ++i)
    {
        if (init)
            flags[(size_t) i].SetState (IsFlagOn (i));
        else
            flags[(size_t) i].SetBlank();
    }
}

void Comp_ValueIOController::SetLedSize (int size)
{
    Comp_ValueIO::SetLedSize (size);
    for (auto& l : flags)
        l.SetSize (size);
    resized();
}

void Comp_ValueIOController::resized()
{
    Comp_ValueIO::resized();
    const int s = GetLedSize(), w = getWidth();
    // At size 20 the offsets from the right edge are 20, 52, 68, 89, 105, 121 and 153: steps of
    // 16, with wider gaps after ER and before ES and a small one between MT and LM.
    const int x[] = { w - s, w - 3 * s + 8, w - 4 * s + 12, w - 5 * s + 11, w - 6 * s + 15, w - 7 * s + 19, w - 9 * s + 27 };
    for (int i = 0; i < flagCount; ++i)
        flags[(size_t) i].setBounds (x[i], 5, s, s);
}
