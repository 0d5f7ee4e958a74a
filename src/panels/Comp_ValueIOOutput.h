#pragma once

#include "panels/Comp_ValueIOPort.h"

/** The controller's outputs: a plain output shows its bit, a PWM output
    (frequency not 0) its duty as a partly filled lamp. */
class Comp_ValueIOOutput : public Comp_ValueIOPort
{
public:
    Comp_ValueIOOutput();

protected:
    uint32_t ReadWord() override;
    void ShowLamp (Comp_LED& lamp, int i, uint32_t word) override;
    const char* GetCaptionKey() const override { return "Wnd/IO/Output"; }
};
