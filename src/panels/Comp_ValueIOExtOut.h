#pragma once

#include "panels/Comp_ValueIOPort.h"

/** Extension output word 1 or 2 (index 0 or 1): 8 lamps, 32 after a double click. */
class Comp_ValueIOExtOut : public Comp_ValueIOPort
{
public:
    explicit Comp_ValueIOExtOut (int word);

    int GetWord() const noexcept { return word; }
    void mouseDoubleClick (const juce::MouseEvent&) override;

protected:
    uint32_t ReadWord() override;

private:
    int word;
};
