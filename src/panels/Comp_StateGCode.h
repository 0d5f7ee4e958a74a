#pragma once

#include "panels/Comp_StatePanels.h"

class Comp_ValueGCodes;
class Comp_ValueMCodes;
class Comp_ValueOtherCodes;

/** The fixed G-code window of the state tab: active G-codes, active M-codes
    and feed, spindle speed and tool. */
class Comp_StateGCode : public Comp_StatePanels
{
public:
    Comp_StateGCode();
    ~Comp_StateGCode() override;

    void UpdateAppearance() override;
    Comp_ValueGCodes* GetGCodes() const noexcept { return gcodes; }
    Comp_ValueMCodes* GetMCodes() const noexcept { return mcodes; }
    Comp_ValueOtherCodes* GetOtherCodes() const noexcept { return others; }

private:
    Comp_ValueGCodes* gcodes = nullptr;
    Comp_ValueMCodes* mcodes = nullptr;
    Comp_ValueOtherCodes* others = nullptr;
};
