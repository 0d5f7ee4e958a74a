/*
 * Sets up a text editor as a silent, read-only block: the constructor fixes wrapping, font and
 * height and attaches the caption, and SetText replaces the text with JUCE's change message turned
 * off.
 */
#include "widgets/MyTextBox.h"

#include "shell/look/Fonts.h"

namespace
{
constexpr float textFontHeight = 15.0f;
constexpr int textBoxHeight = 44;
}

MyTextBox::MyTextBox()
{
    preferredHeight = textBoxHeight;
    setPasswordCharacter (0);
    setFont (Corvantix::CreateUIFont (textFontHeight));
    setMultiLine (true, true);
    setReturnKeyStartsNewLine (true);
    setScrollbarsShown (false);
    setReadOnly (true);
    AttachCaptionTo (*this);
}

MyTextBox::~MyTextBox() = default;

void MyTextBox::SetCaption (const juce::String& caption)
{
    MyBaseComp::SetCaption (caption);
    NameControl (*this);
}

void MyTextBox::SetText (const juce::String& text)
{
    setText (text, false);
}
