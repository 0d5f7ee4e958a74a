#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The icon button of the panels: a drawable button, picture fitted, that
    clicks with the left mouse button only; other buttons only show the hover
    state, so a right click on a panel's icon never runs its command. */
class Comp_DrawableButton : public juce::DrawableButton
{
public:
    Comp_DrawableButton();
    ~Comp_DrawableButton() override;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Comp_DrawableButton)
};
