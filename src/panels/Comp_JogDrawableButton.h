#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** One arrow of the on-screen jog strip: the jog direction bits it stands
    for (axis i minus = bit 2i, plus = bit 2i+1) and whether it moves one
    step or jogs while held. Its name and text are the arrow's name ("X+",
    "X- Step", "X-Y+"). */
class Comp_JogDrawableButton : public juce::DrawableButton
{
public:
    Comp_JogDrawableButton (const juce::String& arrowName, int jogMask, bool step);
    ~Comp_JogDrawableButton() override;

    int GetJogMask() const noexcept { return mask; }
    bool IsStep() const noexcept { return step; }
    /** The arrow's picture; the button keeps the path data alive. */
    void SetArrow (juce::MemoryBlock data, juce::Colour colour, float w, float h, float dx, float dy, float rotation);

private:
    int mask;
    bool step;
    juce::MemoryBlock arrowData;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Comp_JogDrawableButton)
};
