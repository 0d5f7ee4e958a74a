#pragma once

#include "widgets/MyBaseComp.h"

/** A multi-line text field (scripts, notes, lists) with optional limits: a
    maximum length that the field enforces, and a maximum line count and line
    length that it only marks. While the text is at or over a limit the
    outline turns orange. Every edit reports the whole text with TextChanged;
    SetText does not. */
class MyTextMulti : public MyBaseComp, public juce::TextEditor, private juce::TextEditor::Listener
{
public:
    MyTextMulti();
    ~MyTextMulti() override;

    void SetCaption (const juce::String& caption) override;
    void SetText (const juce::String& text);

    /** At most that many characters can be entered; 0 lifts the limit. */
    void SetMaxLength (int32_t length);
    /** Marks lines longer than this (0: no limit). */
    void SetMaxLineLength (int32_t length) noexcept { maxLineLength = length; }
    /** Marks texts of more lines than this (0: no limit). */
    void SetMaxLines (int32_t lines) noexcept { maxLines = lines; }

    /** True when the text reaches the maximum length or exceeds a line limit. */
    bool IsOverLimits (const juce::String& text) const;

    void setVisible (bool shouldBeVisible) override;

private:
    void textEditorTextChanged (juce::TextEditor&) override;

    int32_t maxLength = 0;
    int32_t maxLineLength = 0;
    int32_t maxLines = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MyTextMulti)
};
