/*
 * Builds the buttons of one toolbar from two sources: the built-in commands, and the definitions
 * read from the bar's button file. The item id decides the source: createItem sends ids from 1 up
 * to definitionIdStep to createBuiltIn and the others to createDefined, then gives both kinds the
 * same command table, evaluator and listener. Colours, sizes and modes are read from the settings
 * while a button is being built, so a later change reaches only buttons built after it.
 */
#include "app/MyToolbarItemFactory.h"

#include "commands/CommandTableView.h"
#include "commands/CommandsCls.h"
#include "globals/MyGlobalsCls.h"
#include "commands/CommandID.h"
#include "app/BuiltInToolbarIcons.h"
#include "shell/gfx/IconDrawables.h"
#include "widgets/MyToolbarButtonMenu.h"

namespace
{
// Highest item id that createDefined looks up in the command table.
constexpr int lastCommand = 1056;
constexpr float iconInset = 10.0f, iconSize = 50.0f, builtInStroke = 1.1f;
}

MyToolbarItemFactory::MyToolbarItemFactory (ToolbarItemSets::Bar b, CommandsCls& table, juce::Button::Listener* l)
    : bar (b), commands (table), listener (l)
{
    // The bar must be set before this point, since it selects the file name. The order of the
    // loaded definitions matters later, because createDefined finds them by index.
    const CommandTableView view (commands);
    LoadButtonFile (MyGlobals.GetProfileFolder().getChildFile (ToolbarItemSets::FileName (bar)), definitions, view);
}

void MyToolbarItemFactory::getAllToolbarItemIds (juce::Array<int>& ids)
{
    // Asks for the built-in set by passing no definitions. Ids of zero or below are dropped
    // because JUCE's separator and spacer ids are negative; these are added once each below.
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
    // Ids are passed on unfiltered and in order here, so separators and spacers keep their places
    // between the buttons.
    for (int id : ToolbarItemSets::DefaultItems (bar, MySettings.uiToolbarButtons != 0, MySettings.uiPositionWorkBtnMode,
                                                 definitions))
        ids.add (id);
}

// For example, "File/Open_File..." becomes "Open_File...", then "Open_File", then "Open File". A
// path without a slash is used whole.
juce::String MyToolbarItemFactory::CaptionFromPath (const juce::String& path)
{
    auto caption = path.fromLastOccurrenceOf ("/", false, false);
    caption = caption.trimCharactersAtEnd (" _.");
    return caption.replaceCharacter ('_', ' ');
}

// Returns null for an id that neither source knows. Otherwise the caller takes ownership of the
// button through release.
juce::ToolbarItemComponent* MyToolbarItemFactory::createItem (int itemId)
{
    std::unique_ptr<MyToolbarButton> button;
    if (itemId > 0 && itemId < ToolbarItemSets::definitionIdStep)
        button = createBuiltIn (itemId);
    else
        button = createDefined (itemId);
    if (button == nullptr)
        return nullptr;
    button->SetCommandTable (&commands);
    button->SetEvaluator (&MyGlobals.evaluator);
    if (listener != nullptr)
        button->addListener (listener);
    button->setEnabled (false);
    return button.release();
}

std::unique_ptr<MyToolbarButton> MyToolbarItemFactory::createBuiltIn (int itemId)
{
    // The set of built-in items depends on the work button mode, so an id valid in one mode can be
    // refused in another.
    if (! ToolbarItemSets::IsBuiltIn (bar, itemId, MySettings.uiPositionWorkBtnMode))
        return nullptr;
    const auto text = commands.GetCommandDisplayNamePath (itemId, "/");
    // The icon loader gets a pointer into this string, so the string has to stay alive until that
    // call is done.
    const auto svg = BuiltInToolbarIcons::Svg (itemId);
    // The emergency stop keeps its own colours.
    const bool estop = itemId == CommandIds::emergencyStop;
    auto icon = Corvantix::LoadIconDrawable ({}, svg.toRawUTF8(), svg.getNumBytesAsUTF8(), ! estop, iconInset, iconSize,
                                             estop ? -1.0f : builtInStroke, 1.0f, 0.0f,
                                             estop ? juce::Colour (0xFFFF0000) : juce::Colour (MySettings.uiToolbarColorBtn),
                                             {}, false);
    auto button = std::make_unique<MyToolbarButton> (itemId, text, std::move (icon), nullptr);
    button->setTooltip (text);
    // Only these three built-in buttons are registered with the state manager. It is handed a
    // plain pointer; ownership stays with the unique_ptr and later passes to the toolbar.
    if (itemId == CommandIds::mist || itemId == CommandIds::flood || itemId == CommandIds::spindle)
        MyGlobals.stateManager.Register (button.get());
    return button;
}

std::unique_ptr<MyToolbarButton> MyToolbarItemFactory::createDefined (int itemId)
{
    const int index = ToolbarItemSets::DefinitionIndex (itemId, (int) definitions.size());
    if (index < 0)
        return nullptr;
    const auto& d = *definitions[(size_t) index];
    // Only a command action with an id from 1 to lastCommand has a path; for other definitions the
    // path stays empty.
    const bool isCommand = d.action == ButtonActionCommand && d.itemId >= 1 && (int) d.itemId <= lastCommand;
    const auto path = isCommand ? commands.GetCommandDisplayNamePath ((int) d.itemId, "/") : juce::String();
    auto caption = d.name;
    // The path supplies the caption only when both name and image are missing. With an image and
    // no name the caption stays empty.
    if (d.name.isEmpty() && d.image.isEmpty())
        caption = CaptionFromPath (path);
    const juce::File image = d.image.isNotEmpty() ? MyGlobals.GetProfileFolder().getChildFile (d.image) : juce::File();
    // A colour of 0 means that none was chosen, and the general button colour from the settings
    // applies.
    const juce::Colour colour (d.colour != 0 ? d.colour : (uint32_t) MySettings.uiToolbarColorBtn);
    const float width = IconWidth (bar, d.size, toolbarSize());
    auto icon = Corvantix::LoadIconDrawable (image, nullptr, 0, d.imageChange, iconInset, iconSize, d.stroke, 1.0f, width,
                                             colour, caption, d.style == ButtonDefinition::styleMenu);
    // The command path wins over the caption, so a named command button is still labelled with its
    // full path, while a button without a path shows its own name.
    const auto label = path.isNotEmpty() ? path : caption;

    std::unique_ptr<MyToolbarButton> button;
    if (d.style == ButtonDefinition::styleMenu)
        button = std::make_unique<MyToolbarButtonMenu> ((int) d.itemId, label, std::move (icon), nullptr);
    else
        button = std::make_unique<MyToolbarButton> ((int) d.itemId, label, std::move (icon), nullptr);
    // A tooltip of nothing but blanks counts as missing.
    button->setTooltip (d.tooltip.trim().isNotEmpty() ? d.tooltip.trim() : label);
    button->SetAction (d.action);
    button->SetScript (d.script.toStdString());
    button->SetSize (d.size);
    button->SetUpDown (d.updown.toStdString());
    button->SetEnable (d.enable.toStdString());
    button->SetValue (d.val);
    button->SetParam (d.param.toStdString());
    // The update flag alone is not enough: a definition with neither an updown nor an enable text
    // is not registered.
    if (d.update && (d.updown.isNotEmpty() || d.enable.isNotEmpty()))
        MyGlobals.stateManager.Register (button.get());
    return button;
}

// Size 50 on a top bar of size 64 gives 50 x 80 / 64 = 62.5. A toolbar size of zero or less gives
// 0, which also avoids a division by zero.
float MyToolbarItemFactory::IconWidth (ToolbarItemSets::Bar bar, int size, int toolbarSize)
{
    const bool alongX = bar == ToolbarItemSets::Bar::top || bar == ToolbarItemSets::Bar::bottom1
                        || bar == ToolbarItemSets::Bar::bottom2;
    return alongX && toolbarSize > 0 ? (float) size * 80.0f / (float) toolbarSize : 0.0f;
}

int MyToolbarItemFactory::toolbarSize() const
{
    const SettingsStruct& s = MySettings;
    switch (bar)
    {
        case ToolbarItemSets::Bar::top: return s.uiToolbarSizeTop;
        case ToolbarItemSets::Bar::left: return s.uiToolbarSizeLeft;
        case ToolbarItemSets::Bar::right: return s.uiToolbarSizeRight;
        // Both bottom bars share one size setting.
        default: return s.uiToolbarSizeBottom;
    }
}
