/*
 * Wraps a text button as a form widget: clicks go on to the widget's listener, if one is set, and
 * visibility changes reach the labels and the button too.
 */
#include "widgets/MyButton.h"

MyButton::MyButton()
{
    setMouseClickGrabsKeyboardFocus (false);
    button.setBounds (0, 0, buttonWidth, buttonHeight);
    button.setMouseClickGrabsKeyboardFocus (false);
    button.addListener (this);
    addAndMakeVisible (button);
    AttachCaptionTo (*this);
}

MyButton::~MyButton()
{
    button.removeListener (this);
}

void MyButton::SetCaption (const juce::String& caption)
{
    MyBaseComp::SetCaption (caption);
    NameControl (*this);
}

void MyButton::SetButtonText (const juce::String& text)
{
    button.setButtonText (text);
    // The first non-empty text becomes the name; once a name exists, later texts change only the
    // button.
    if (getName().isEmpty())
    {
        setName (text);
        GetCaptionLabel().setName (text);
    }
}

void MyButton::setVisible (bool shouldBeVisible)
{
    juce::Component::setVisible (shouldBeVisible);
    SetLabelsVisible (shouldBeVisible);
    button.setVisible (shouldBeVisible);
}

void MyButton::buttonClicked (juce::Button*)
{
    if (auto* l = GetListener())
        l->ButtonClicked (this);
}
