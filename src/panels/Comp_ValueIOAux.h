#pragma once

#include "panels/Comp_ValueIO.h"

#include <array>

/** The controller's analog aux inputs, up to four, each as a double-width
    lamp filled to its value over the full scale. */
class Comp_ValueIOAux : public Comp_ValueIO
{
public:
    static constexpr int maxAux = 4;

    Comp_ValueIOAux();
    ~Comp_ValueIOAux() override;

    int GetAuxLampCount() const noexcept { return count; }
    Comp_LED& GetAuxLamp (int i) { return auxLamps[(size_t) i]; }
    void RefreshUI() override;
    void SetLedSize (int size) override;
    void resized() override;

protected:
    const char* GetCaptionKey() const override { return "Wnd/IO/Aux"; }

private:
    std::array<Comp_LED, maxAux> auxLamps;
    int count = 0;
};
