#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The OK and Cancel buttons of the dialogs: a plain text button, a type of
    its own so that a dialog tells its buttons from the framework's. */
class MyTextButton : public juce::TextButton
{
public:
    MyTextButton();
    ~MyTextButton() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MyTextButton)
};
