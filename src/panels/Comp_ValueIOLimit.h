#pragma once

#include "panels/Comp_ValueIOPort.h"

/** The controller's limit inputs, one lamp per input. */
class Comp_ValueIOLimit : public Comp_ValueIOPort
{
public:
    Comp_ValueIOLimit();

protected:
    uint32_t ReadWord() override;
    const char* GetCaptionKey() const override { return "Wnd/IO/Limit"; }
};
