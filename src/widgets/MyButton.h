#pragma once

#include "widgets/MyBaseComp.h"

/** A push button in a form: a container holding a text button (80 x 25 at
    its top left). Each click reports ButtonClicked. */
class MyButton : public MyBaseComp, public juce::Component, private juce::Button::Listener
{
public:
    static constexpr int buttonWidth = 80;
    static constexpr int buttonHeight = 25;

    MyButton();
    ~MyButton() override;

    void SetCaption (const juce::String& caption) override;
    /** Sets the button's text; an unnamed widget is named after it. */
    void SetButtonText (const juce::String& text);

    juce::TextButton& GetButton() noexcept { return button; }

    void setVisible (bool shouldBeVisible) override;

private:
    void buttonClicked (juce::Button*) override;

    juce::TextButton button;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MyButton)
};
