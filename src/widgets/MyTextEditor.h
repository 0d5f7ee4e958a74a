#pragma once

#include "widgets/MyBaseComp.h"

/** A one-line text field. Every edit of the operator (keystroke, paste, cut)
    reports the whole text with TextChanged; SetText does not. Return, Escape
    and focus loss mean nothing to it. */
class MyTextEditor : public MyBaseComp, public juce::TextEditor, private juce::TextEditor::Listener
{
public:
    MyTextEditor();
    ~MyTextEditor() override;

    void SetCaption (const juce::String& caption) override;
    void SetText (const juce::String& text);

private:
    void textEditorTextChanged (juce::TextEditor&) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MyTextEditor)
};
