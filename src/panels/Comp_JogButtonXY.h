#pragma once

#include "panels/Comp_JogButton.h"

/** The jog cross of two axes (X and Y, or U and V): the four directions of
    each axis, continuous and step, and the four continuous diagonals. */
class Comp_JogButtonXY : public Comp_JogButton
{
public:
    void Init (int axis, juce::Button::Listener* listener) override;
    int GetPreferredWidth() const override { return 3 * unitSize + 6; }
    void resized() override;

private:
    juce::Label labelA, labelB;
};
