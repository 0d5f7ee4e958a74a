#pragma once

#include "panels/SafetyKeys.h"
#include "widgets/Comp_Panel_Editor.h"

#include <functional>

/** The value editor of the position and jog panels: the widget library's
    editor whose field also hands the Emergency Stop, Stop and Pause keys to
    the command table while it is open (except the keys that edit the text), and which hands a committed entry to
    its panel only while that panel still exists (the call-out box that holds
    the editor may outlive it). */
class PanelValueEditor : public Comp_Panel_Editor,
                         private juce::ChangeListener
{
public:
    using Commit = std::function<void (PanelValueEditor&)>;

    PanelValueEditor (CommandsCls* commands, int axisIndex, int commandId, const juce::String& commandText,
                      const juce::String& initialText, bool allowExpressions);
    ~PanelValueEditor() override;

    /** commit runs on Return while owner exists; the editor closes in any case. */
    void SetCommit (juce::Component* owner, Commit commit);

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    SafetyKeys safety;
    juce::Component::SafePointer<juce::Component> owner;
    Commit commit;
};
