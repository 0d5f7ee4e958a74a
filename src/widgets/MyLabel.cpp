/*
 * Sets up a JUCE label as fixed form text that a click does not focus. SetText bypasses label
 * listeners; SetCaption hands the caption to the base before NameControl runs.
 */
#include "widgets/MyLabel.h"

#include "shell/look/Fonts.h"

namespace
{
constexpr float labelFontHeight = 14.0f;
}

MyLabel::MyLabel()
{
    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);
    setFont (Corvantix::CreateUIFontBold (labelFontHeight));
    setJustificationType (juce::Justification::centredLeft);
    AttachCaptionTo (*this);
}

MyLabel::~MyLabel() = default;

void MyLabel::SetCaption (const juce::String& caption)
{
    MyBaseComp::SetCaption (caption);
    NameControl (*this);
}

void MyLabel::SetText (const juce::String& text)
{
    setText (text, juce::dontSendNotification);
}
