#pragma once

#include "app/ToolbarItemSets.h"
#include "text/ButtonFile.h"
#include "widgets/MyToolbarButton.h"

#include <memory>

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
    /** The icon width of a definition of that size: size x 80 / toolbar size
        on the top and bottom bars, 0 (square) on the side bars. */
    static float IconWidth (ToolbarItemSets::Bar bar, int size, int toolbarSize);

private:
    std::unique_ptr<MyToolbarButton> createBuiltIn (int itemId);
    std::unique_ptr<MyToolbarButton> createDefined (int itemId);
    int toolbarSize() const;

    ToolbarItemSets::Bar bar;
    CommandsCls& commands;
    juce::Button::Listener* listener;
    ButtonFile::DefinitionList definitions;
};
