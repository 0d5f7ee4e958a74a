#pragma once

#include "widgets/MyLabel.h"

/** The small editor in which the operator types a new number for a panel
    value (the position panels, the jog speed), shown by its owner in a
    call-out box beside the panel. A title line names the axis and the command
    that will apply the value; the one-line field takes only the characters of
    a number, or of a simple expression when expressions are allowed and the
    setting "enableExprEval" is on, keeps signs and points well-formed while
    expressions are off, and widens to the left as the text grows. Return
    (without modifier keys) sends a change message to the owner, which reads
    GetText; Escape closes the call-out box.

    A refused character brings back the editor's own last accepted text; no
    text is shared between editors. Message thread only. */
class Comp_Panel_Editor : public juce::Component,
                          public juce::ChangeBroadcaster,
                          private juce::TextEditor::Listener,
                          private juce::KeyListener
{
public:
    /** The input field. */
    class PanelTextEditor : public juce::TextEditor
    {
    public:
        PanelTextEditor();
        ~PanelTextEditor() override;
    };

    /** commandText: the display text of the command, empty when the table has no such command. */
    Comp_Panel_Editor (int axisIndex, int commandId, const juce::String& commandText, const juce::String& initialText,
                       bool allowExpressions);
    ~Comp_Panel_Editor() override;

    juce::String GetText() const { return editor.getText(); }
    PanelTextEditor& GetEditor() noexcept { return editor; }
    MyLabel& GetTitle() noexcept { return title; }
    int GetAxisIndex() const noexcept { return axisIndex; }
    int GetCommandId() const noexcept { return commandId; }
    juce::Rectangle<int> GetEditorHomeBounds() const noexcept { return home; }
    /** Closes the call-out box when that is the parent. */
    void Dismiss();

    /** The title text: the axis letter, " - " and the command's text. */
    static juce::String MakeTitle (int axisIndex, const juce::String& commandText);

private:
    void textEditorTextChanged (juce::TextEditor&) override;
    bool keyPressed (const juce::KeyPress&, juce::Component*) override;
    bool keyStateChanged (bool, juce::Component*) override { return false; }
    /** Sign and point repairs while expressions are off; caret: where a removal happened. */
    static juce::String repair (const juce::String& text, const juce::String& typed, int& caret);
    void fitToText();

    int axisIndex = -1;
    int commandId = 0;
    bool allowExpressions = false;
    bool firstChange = true;
    MyLabel title;
    PanelTextEditor editor;
    juce::Rectangle<int> home;
    juce::String lastAcceptedText;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Comp_Panel_Editor)
};
