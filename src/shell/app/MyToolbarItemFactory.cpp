/*
 * Turns a toolbar's item ids into buttons. The constructor loads the user's definitions, the two
 * id lists tell the toolbar what it may hold and what it starts with, and createItem builds a
 * single button from a built-in command or a loaded definition.
 */
#include "shell/app/MyToolbarItemFactory.h"

#include "commands/CommandTableView.h"
#include "commands/CommandsCls.h"
#include "globals/MyGlobalsCls.h"
#include "shell/app/ToolbarCommandButton.h"

namespace
{
constexpr int lastCommand = 1056;
}

MyToolbarItemFactory::MyToolbarItemFactory (ToolbarItemSets::Bar b, CommandsCls& table, juce::Button::Listener* l)
    : bar (b), commands (table), listener (l)
{
    const CommandTableView view (commands);
    LoadButtonFile (MyGlobals.GetProfileFolder().getChildFile (ToolbarItemSets::FileName (bar)), definitions, view);
}

void MyToolbarItemFactory::getAllToolbarItemIds (juce::Array<int>& ids)
{
    // Only positive ids are taken from the built-in set; the framework's separator and spacers
    // have negative ids and are added once each below.
    for (int id : ToolbarItemSets::DefaultItems (bar, true, MySettings.uiPositionWorkBtnMode, {}))
        if (id > 0)
            ids.add (id);
    ids.add (separatorBarId);
    ids.add (spacerId);
    ids.add (flexibleSpacerId);
    for (const auto& d : definitions)
        if (d->itemId != 0)
            ids.add ((int) d->itemId);
}

void MyToolbarItemFactory::getDefaultItemSet (juce::Array<int>& ids)
{
    for (int id : ToolbarItemSets::DefaultItems (bar, MySettings.uiToolbarButtons != 0, MySettings.uiPositionWorkBtnMode,
                                                 definitions))
        ids.add (id);
}

juce::String MyToolbarItemFactory::CaptionFromPath (const juce::String& path)
{
    // "File/Open_File_." becomes "Open_File_.", then "Open_File", then "Open File". A path without
    // "/" is used whole.
    auto caption = path.fromLastOccurrenceOf ("/", false, false);
    caption = caption.trimCharactersAtEnd (" _.");
    return caption.replaceCharacter ('_', ' ');
}

juce::ToolbarItemComponent* MyToolbarItemFactory::createItem (int itemId)
{
    std::unique_ptr<ToolbarCommandButton> button;
    // Ids from 1 to below definitionIdStep are command numbers themselves; the rest must resolve
    // to an index into definitions. An id that fits neither gives null, so no button is made for
    // it.
    if (itemId > 0 && itemId < ToolbarItemSets::definitionIdStep)
    {
        if (! ToolbarItemSets::IsBuiltIn (bar, itemId, MySettings.uiPositionWorkBtnMode))
            return nullptr;
        const auto text = commands.GetCommandDisplayNamePath (itemId, "/");
        button = std::make_unique<ToolbarCommandButton> (itemId, itemId, CaptionFromPath (text), text);
    }
    else
    {
        const int index = ToolbarItemSets::DefinitionIndex (itemId, (int) definitions.size());
        if (index < 0)
            return nullptr;
        const auto& d = *definitions[(size_t) index];
        // Only a command action with a number from 1 to lastCommand counts as a command. Otherwise
        // the path stays empty and the button gets command id 0.
        const bool isCommand = d.action == ButtonActionCommand && d.itemId >= 1 && (int) d.itemId <= lastCommand;
        const auto path = isCommand ? commands.GetCommandDisplayNamePath ((int) d.itemId, "/") : juce::String();
        auto caption = d.name;
        // A definition with an image but no name keeps an empty caption here, and the button then
        // receives the label instead. For the path "File/Open" with neither name nor image, the
        // caption is "Open" and the tooltip, if none is defined, "File/Open".
        if (d.name.isEmpty() && d.image.isEmpty())
            caption = CaptionFromPath (path);
        const auto label = path.isNotEmpty() ? path : caption;
        const auto tip = d.tooltip.trim().isNotEmpty() ? d.tooltip.trim() : label;
        button = std::make_unique<ToolbarCommandButton> (itemId, isCommand ? (int) d.itemId : 0,
                                                         caption.isNotEmpty() ? caption : label, tip);
        button->action = d.action;
        button->script = d.script;
        button->value = d.val;
    }
    if (listener != nullptr)
        button->addListener (listener);
    button->setEnabled (false);
    // Ownership passes to the caller, as the framework's factory interface expects.
    return button.release();
}
