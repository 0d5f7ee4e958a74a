#pragma once

#include "panels/Comp_ValueIOPort.h"

/** The controller's control inputs: always 14 lamps in rows of 8. */
class Comp_ValueIOCtrl : public Comp_ValueIOPort
{
public:
    Comp_ValueIOCtrl();

protected:
    uint32_t ReadWord() override;
    const char* GetCaptionKey() const override { return "Wnd/IO/Ctrl"; }
};
