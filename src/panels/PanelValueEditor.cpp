/*
 * Joins the library editor to the safety keys and to the panel that opened it. A change message
 * from the editor runs the commit callback if the panel still exists, then closes the editor;
 * without SetCommit the entry is dropped.
 */
#include "panels/PanelValueEditor.h"

PanelValueEditor::PanelValueEditor (CommandsCls* commands, int axisIndex, int commandId, const juce::String& commandText,
                                    const juce::String& initialText, bool allowExpressions)
    : Comp_Panel_Editor (axisIndex, commandId, commandText, initialText, allowExpressions), safety (commands, SafetyKeys::Field::text)
{
    // Listeners run last-added first: the safety keys before the editor's own Escape.
    GetEditor().addKeyListener (&safety);
    addChangeListener (this);
}

PanelValueEditor::~PanelValueEditor()
{
    // The base class outlives the safety member, so both listeners must be taken off here.
    removeChangeListener (this);
    GetEditor().removeKeyListener (&safety);
}

void PanelValueEditor::SetCommit (juce::Component* panel, Commit onCommit)
{
    owner = panel;
    commit = std::move (onCommit);
}

void PanelValueEditor::changeListenerCallback (juce::ChangeBroadcaster*)
{
    if (owner != nullptr && commit)
        commit (*this);
    Dismiss();
}
