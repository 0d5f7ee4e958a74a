#pragma once

#include "panels/Comp_ValueIOPort.h"

/** The controller's digital inputs, one lamp per input. */
class Comp_ValueIOInput : public Comp_ValueIOPort
{
public:
    Comp_ValueIOInput();

protected:
    uint32_t ReadWord() override;
    const char* GetCaptionKey() const override { return "Wnd/IO/Input"; }
};
