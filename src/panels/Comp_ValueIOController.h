#pragma once

#include "panels/Comp_ValueIO.h"

#include <array>

/** The controller's state flags as lamps, from the right: ER (error), AL
    (axis lock), MT (motors), LM (hard limits), SL (soft limits), TH (torch
    height control), ES (emergency stop). */
class Comp_ValueIOController : public Comp_ValueIO
{
public:
    static constexpr int flagCount = 7;
    enum Flag { error, axisLock, motors, limits, softLimits, thc, estop };

    Comp_ValueIOController();
    ~Comp_ValueIOController() override;

    Comp_LED& GetFlagLamp (int flag) { return flags[(size_t) flag]; }
    /** Whether a flag is on in the machine's state now. */
    static bool IsFlagOn (int flag);

    void RefreshUI() override;
    void SetLedSize (int size) override;
    void resized() override;

protected:
    const char* GetCaptionKey() const override { return "Wnd/IO/Controller"; }

private:
    std::array<Comp_LED, flagCount> flags;
};
