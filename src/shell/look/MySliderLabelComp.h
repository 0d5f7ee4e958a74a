#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The text box of the framework sliders: a label that ignores the mouse
    wheel, so that turning the wheel over a slider's value neither edits the
    value nor reaches the slider. Made by MyLookAndFeel::createSliderTextBox. */
class MySliderLabelComp : public juce::Label
{
public:
    MySliderLabelComp();
    ~MySliderLabelComp() override;

    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MySliderLabelComp)
};
