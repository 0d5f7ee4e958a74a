#pragma once

#include "panels/Comp_JogButton.h"

/** The jog column of one axis: plus, plus step, minus step and minus, with
    the axis letter below. */
class Comp_JogButtonV : public Comp_JogButton
{
public:
    void Init (int axis, juce::Button::Listener* listener) override;
    int GetPreferredWidth() const override { return unitSize; }
    void resized() override;

private:
    juce::Label label;
};
