/*
 * Runs a multi-line text box that listens to itself: an edit calls textEditorTextChanged, which
 * rereads the text, checks it with IsOverLimits, recolours the outline and passes the text on to
 * the listener. The registration made in the constructor is undone in the destructor.
 */
#include "widgets/MyTextMulti.h"

#include "shell/look/Fonts.h"

namespace
{
constexpr float textFontHeight = 15.0f;
constexpr int multiHeight = 88;

/** The text cut at its line breaks; a trailing break adds an empty line. */
juce::StringArray linesOf (const juce::String& text)
{
    juce::StringArray lines;
    lines.addLines (text);
    // An empty text yields no lines at all, so one is added and it counts as a single empty line;
    // "a" followed by a break already gives two.
    if (lines.isEmpty())
        lines.add ({});
    return lines;
}
}

MyTextMulti::MyTextMulti()
{
    preferredHeight = multiHeight;
    setFont (Corvantix::CreateUIFont (textFontHeight));
    addListener (this);
    setMultiLine (true, false);
    setReturnKeyStartsNewLine (true);
    setScrollbarsShown (true);
    AttachCaptionTo (*this);
}

MyTextMulti::~MyTextMulti()
{
    removeListener (this);
}

void MyTextMulti::SetCaption (const juce::String& caption)
{
    MyBaseComp::SetCaption (caption);
    NameControl (*this);
}

void MyTextMulti::SetText (const juce::String& text)
{
    // The false keeps textEditorTextChanged from running, so text set by the program is not
    // reported as an edit.
    setText (text, false);
}

void MyTextMulti::SetMaxLength (int32_t length)
{
    maxLength = length;
    setInputRestrictions (juce::jmax (0, length), {});
}

bool MyTextMulti::IsOverLimits (const juce::String& text) const
{
    // The field stops typing at maxLength, so reaching it is the only sign a user can get, hence
    // >=. With a limit of 10, ten characters count here, whereas ten lines against a maxLines of
    // 10 do not.
    if (maxLength > 0 && text.length() >= maxLength)
        return true;
    if (maxLines <= 0 && maxLineLength <= 0)
        return false;
    const auto lines = linesOf (text);
    if (maxLines > 0 && lines.size() > maxLines)
        return true;
    if (maxLineLength > 0)
        for (const auto& line : lines)
            if (line.length() > maxLineLength)
                return true;
    return false;
}

void MyTextMulti::setVisible (bool shouldBeVisible)
{
    juce::TextEditor::setVisible (shouldBeVisible);
    SetLabelsVisible (shouldBeVisible);
}

void MyTextMulti::textEditorTextChanged (juce::TextEditor&)
{
    const auto text = getText();
    if (IsOverLimits (text))
    {
        setColour (juce::TextEditor::outlineColourId, juce::Colours::orange);
        setColour (juce::TextEditor::focusedOutlineColourId, juce::Colours::orange);
    }
    else
    {
        // Dropping the override, instead of setting a normal colour, brings back the outline of
        // the current look.
        removeColour (juce::TextEditor::outlineColourId);
        removeColour (juce::TextEditor::focusedOutlineColourId);
    }
    if (auto* l = GetListener())
        l->TextChanged (this, text);
    repaint();
}
