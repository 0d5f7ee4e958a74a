#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A title-bar button of the program's document windows ("close",
    "minimise" or "maximise"): a flat shape in the button's own colour, a
    translucent square while the mouse is over it, and a second shape while
    its toggle state is on (the maximise button of a maximised window). Made
    by MyLookAndFeel::createDocumentWindowButton. */
class MyDocumentWindowButton : public juce::Button
{
public:
    MyDocumentWindowButton (const juce::String& name, juce::Colour colour, const juce::Path& normalShape,
                            const juce::Path& toggledShape);
    ~MyDocumentWindowButton() override;

    void paintButton (juce::Graphics&, bool isMouseOverButton, bool isButtonDown) override;

private:
    juce::Colour colour;
    juce::Path normalShape;
    juce::Path toggledShape;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MyDocumentWindowButton)
};
