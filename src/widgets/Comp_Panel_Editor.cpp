/*
 * Lets the operator type a number and cleans it up after every change. The constructor lays out
 * title and field and puts in the initial text; each text change then passes through
 * textEditorTextChanged, which filters characters, repairs the text, remembers it as accepted and
 * refits the field. Corrections are written back with notification on, so the handler runs again
 * on its own output. Return and Escape are caught by the key listener.
 */
#include "widgets/Comp_Panel_Editor.h"

#include "core/AxisLetters.h"
#include "settings/SettingsStruct.h"
#include "shell/look/Fonts.h"

namespace
{
constexpr float panelFontScale = 0.85f;
constexpr int heightExtra = 34;
constexpr float titleFontHeight = 18.0f;
constexpr int margin = 3;
constexpr int titleHeight = 22;
constexpr int titleGap = 8;
constexpr int textExtra = 11;
constexpr double widestValue = 99999.999999;
const char* const expressionCharacters = "=+-*/()0123456789.,";
const char* const numberCharacters = "+-0123456789.,";

/** A sign at the wrong place goes: a first one that is not in front, else a later one. */
juce::String repairSign (const juce::String& text, juce::juce_wchar sign, int& caret)
{
    const int first = text.indexOfChar (sign);
    if (first < 0)
        return text;
    // "5-" loses the sign at index 1 and becomes "5". One sign at most is removed per call.
    if (first != 0)
    {
        caret = first;
        return text.replaceSection (first, 1, {});
    }
    // With a proper sign in front, the last extra one goes: "-5-" becomes "-5" with the caret at
    // 2.
    const int last = text.lastIndexOfChar (sign);
    if (last > 0)
    {
        caret = last;
        return text.replaceSection (last, 1, {});
    }
    return text;
}
}

Comp_Panel_Editor::PanelTextEditor::PanelTextEditor() = default;
Comp_Panel_Editor::PanelTextEditor::~PanelTextEditor() = default;

Comp_Panel_Editor::Comp_Panel_Editor (int axis, int command, const juce::String& commandText,
                                      const juce::String& initialText, bool expressions)
    : axisIndex (axis), commandId (command), allowExpressions (expressions)
{
    setName ("edit");
    const auto font = Corvantix::CreatePanelFont ((float) MySettings.uiPositionSize * panelFontScale);
    const int w = (int) font.getStringWidthFloat (juce::String (widestValue, MySettings.uiPositionNoOfDecimals));
    const int h = MySettings.uiPositionSize + heightExtra;
    setSize (w, h);

    title.setFont (Corvantix::CreateUIFontBold (titleFontHeight));
    title.SetText (MakeTitle (axisIndex, commandText));
    title.setBounds (margin, margin, juce::jmax (0, w - 2 * margin), juce::jmin (juce::jmax (0, h - 2 * margin), titleHeight));
    addAndMakeVisible (title);

    editor.setFont (font);
    const juce::Colour text (MySettings.uiColorText);
    const auto back = juce::Colour (MySettings.uiColorMain).withAlpha ((juce::uint8) 0xff);
    editor.setColour (juce::TextEditor::textColourId, text);
    editor.setColour (juce::TextEditor::highlightedTextColourId, text);
    editor.setColour (juce::TextEditor::backgroundColourId, back);
    // Highlight and highlighted text use the field's normal colours, so the selection made at the
    // first change does not stand out.
    editor.setColour (juce::TextEditor::highlightColourId, back);
    editor.setColour (juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
    editor.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack);
    editor.setColour (juce::TextEditor::shadowColourId, juce::Colours::red);
    editor.setBorder ({});
    const int h1 = juce::jmax (0, h - 2 * margin);
    const int below = juce::jmax (0, h1 - titleHeight);
    // The field's largest area, below the title. For a height of 74, h1 is 68 and below is 46,
    // which puts the field at y = 33 with height 38, ending 3 above the bottom edge.
    home = { margin, margin + juce::jmin (h1, titleHeight) + juce::jmin (below, titleGap), juce::jmax (0, w - 2 * margin),
             juce::jmax (0, below - titleGap) };
    editor.setBounds (home);

    editor.addListener (this);
    editor.addKeyListener (this);
    // The listener is already attached, so a non-empty initial text arrives as the first change,
    // is selected there and becomes the accepted text.
    editor.setText (initialText, true);
    addAndMakeVisible (editor);
}

Comp_Panel_Editor::~Comp_Panel_Editor()
{
    editor.removeKeyListener (this);
    editor.removeListener (this);
}

juce::String Comp_Panel_Editor::MakeTitle (int axis, const juce::String& commandText)
{
    juce::String t;
    if (axis >= 0)
        t << juce::String::charToString ((juce::juce_wchar) (juce::uint8) AxisIndexToLetter (axis));
    if (commandText.isNotEmpty())
    {
        if (t.isNotEmpty())
            t << " - ";
        t << commandText;
    }
    return t;
}

void Comp_Panel_Editor::Dismiss()
{
    if (auto* box = dynamic_cast<juce::CallOutBox*> (getParentComponent()))
        box->dismiss();
}

// Signs are repaired before points, and caret keeps the position of the latest removal or stays as
// passed in when nothing was removed.
juce::String Comp_Panel_Editor::repair (const juce::String& text, const juce::String& typed, int& caret)
{
    auto t = repairSign (text, '-', caret);
    t = repairSign (t, '+', caret);
    const int first = t.indexOfChar ('.');
    if (first >= 0 && t.lastIndexOfChar ('.') != first)
    {
        // The point typed last goes: a point typed after the old one, or the
        // old one when the new one stands in front of it.
        if (first == typed.indexOfChar ('.'))
        {
            // Typed "1.2.5" has its first point at 1 in both strings, so the last one, at 3, goes
            // and leaves "1.25".
            caret = t.lastIndexOfChar ('.');
            t = t.replaceSection (caret, 1, {});
        }
        else
        {
            // The first point was typed as a comma, or a removed sign shifted it. Typed "1,2.5"
            // arrives here as "1.2.5": first is 1 but typed has its point at 3, so the former
            // comma goes and leaves "12.5".
            caret = first;
            t = t.replaceSection (first, 1, {});
        }
    }
    return t;
}

void Comp_Panel_Editor::textEditorTextChanged (juce::TextEditor&)
{
    if (firstChange)
    {
        // Selects the whole text once, so that the first key typed replaces the old value.
        firstChange = false;
        editor.moveCaretToTop (false);
        editor.moveCaretToEnd (true);
    }
    const bool expressionsOn = MySettings.enableExprEval != 0;
    const juce::String typed = editor.getText();
    const juce::String kept = typed.retainCharacters (allowExpressions && expressionsOn ? expressionCharacters
                                                                                         : numberCharacters);
    if (kept != typed)
    {
        // The whole change is undone, so a paste with one bad character is refused entirely. The
        // caret steps back over the refused character: "1x2" with the caret at 2 returns to "12"
        // with the caret at 1.
        const int caret = editor.getCaretPosition();
        editor.setText (lastAcceptedText, true);
        editor.setCaretPosition (juce::jmax (0, caret - 1));
        return;
    }
    // One character replaces one, so caret positions stay valid.
    juce::String text = kept.replaceCharacter (',', '.');
    int caret = -1;
    if (expressionsOn)
    {
        if (text.startsWithChar ('.'))
            text = "0" + text;
    }
    else
    {
        text = repair (text, typed, caret);
    }
    // This triggers another pass. The passes come to an end because each repair shortens the text
    // and converted commas or an added zero need no second conversion.
    if (text != editor.getText())
        editor.setText (text, true);
    // Must follow setText, which can move the caret itself.
    if (caret >= 0)
        editor.setCaretPosition (caret);
    lastAcceptedText = text;
    fitToText();
}

void Comp_Panel_Editor::fitToText()
{
    // With home at x = 3 and width 194, a needed width of 50 gives x = 144 and width 50; a needed
    // width of 300 is held to the full home area.
    const int tw = editor.getFont().getStringWidth (editor.getText()) + textExtra;
    const int x = juce::jmax (home.getX(), home.getWidth() - tw);
    const int w = juce::jmin (home.getX() + home.getWidth() - x, tw);
    editor.setBounds (x, editor.getY(), w, editor.getHeight());
}

// JUCE asks key listeners before the field itself, so returning true keeps these keys from the
// text editor. Return only notifies and leaves the box open; Return with a modifier goes on to the
// field.
bool Comp_Panel_Editor::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    if (key.getKeyCode() == juce::KeyPress::escapeKey)
    {
        Dismiss();
        return true;
    }
    if (key.getKeyCode() == juce::KeyPress::returnKey && key.getModifiers().withoutMouseButtons() == juce::ModifierKeys())
    {
        sendChangeMessage();
        return true;
    }
    return false;
}
