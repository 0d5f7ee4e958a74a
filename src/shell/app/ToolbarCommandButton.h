#pragma once

#include "text/ButtonDefinition.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** A toolbar item that runs a command (or a definition's script, expression
    or plug-in function) when clicked: it shows its caption and keeps a copy
    of what its definition says, never a pointer to it. Its enabled and
    toggled states come from the command at every refresh. */
class ToolbarCommandButton : public juce::ToolbarItemComponent
{
public:
    ToolbarCommandButton (int itemId, int commandId, const juce::String& caption, const juce::String& tooltip);

    int GetCommand() const noexcept { return command; }
    int action = ButtonActionCommand;
    juce::String script;
    juce::String value;

    bool getToolbarItemSizes (int toolbarThickness, bool isToolbarVertical, int& preferredSize, int& minSize,
                              int& maxSize) override;
    void paintButtonArea (juce::Graphics&, int width, int height, bool isMouseOver, bool isMouseDown) override;
    void contentAreaChanged (const juce::Rectangle<int>&) override {}

private:
    int command;
};
