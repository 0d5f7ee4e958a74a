#pragma once

#include "panels/Comp_ValueIOPort.h"

/** The controller's jog inputs, with the potentiometer as an analog lamp. */
class Comp_ValueIOJog : public Comp_ValueIOPort
{
public:
    Comp_ValueIOJog();
    ~Comp_ValueIOJog() override;

    Comp_LED& GetPotLamp() noexcept { return pot; }
    void SetLedSize (int size) override;
    void resized() override;

protected:
    uint32_t ReadWord() override;
    void RefreshOwnLamps (bool init) override;
    const char* GetCaptionKey() const override { return "Wnd/IO/Jog"; }

private:
    Comp_LED pot;
};
