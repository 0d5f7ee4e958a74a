/*
 * Runs a single-line editor that listens to itself: an edit reaches textEditorTextChanged, which
 * passes the whole text to the listener, if one is set.
 */
#include "widgets/MyTextEditor.h"

#include "shell/look/Fonts.h"

namespace
{
constexpr float textFontHeight = 15.0f;
}

MyTextEditor::MyTextEditor()
{
    setMultiLine (false);
    setFont (Corvantix::CreateUIFont (textFontHeight));
    addListener (this);
    AttachCaptionTo (*this);
}

MyTextEditor::~MyTextEditor()
{
    removeListener (this);
}

void MyTextEditor::SetCaption (const juce::String& caption)
{
    MyBaseComp::SetCaption (caption);
    NameControl (*this);
}

void MyTextEditor::SetText (const juce::String& text)
{
    // False keeps this from being reported as an edit.
    setText (text, false);
}

void MyTextEditor::textEditorTextChanged (juce::TextEditor&)
{
    if (auto* l = GetListener())
        l->TextChanged (this, getText());
}
