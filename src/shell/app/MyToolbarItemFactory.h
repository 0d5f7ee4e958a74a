#pragma once

#include "shell/app/ToolbarItemSets.h"
#include "text/ButtonFile.h"

#include <juce_gui_basics/juce_gui_basics.h>

class CommandsCls;

/** The items of one of the main window's five toolbars: reads the bar's
    button file from the profile once, when constructed, and builds a button
    for each item id of the bar's set. Every button it builds gets the
    listener (the main layout) and starts disabled until its first refresh. */
class MyToolbarItemFactory : public juce::ToolbarItemFactory
{
public:
    MyToolbarItemFactory (ToolbarItemSets::Bar bar, CommandsCls& commands, juce::Button::Listener* listener);

    void getAllToolbarItemIds (juce::Array<int>& ids) override;
    void getDefaultItemSet (juce::Array<int>& ids) override;
    juce::ToolbarItemComponent* createItem (int itemId) override;

    bool HasDefinitions() const noexcept { return ! definitions.empty(); }
    ToolbarItemSets::Bar GetBar() const noexcept { return bar; }

    /** The caption of a definition without a name or image: the last part of
        the command's path, trailing blanks, "_" and "." removed, "_" as blanks. */
    static juce::String CaptionFromPath (const juce::String& path);

private:
    ToolbarItemSets::Bar bar;
    CommandsCls& commands;
    juce::Button::Listener* listener;
    ButtonFile::DefinitionList definitions;
};
