#pragma once

#include "panels/SafetyKeys.h"
#include "widgets/Comp_Panel_Editor.h"

/** The value editor of the position and jog panels: the widget library's
    editor whose field also hands the Emergency Stop, Stop and Pause keys to
    the command table while it is open. */
class PanelValueEditor : public Comp_Panel_Editor
{
public:
    PanelValueEditor (CommandsCls* commands, int axisIndex, int commandId, const juce::String& commandText,
                      const juce::String& initialText, bool allowExpressions);
    ~PanelValueEditor() override;

private:
    SafetyKeys safety;
};
