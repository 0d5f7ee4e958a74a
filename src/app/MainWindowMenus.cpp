// MainWindow: the menus, built from the command table at every opening.
#include "app/MainWindow.h"

#include "commands/CommandsCls.h"
#include "commands/CommandStateRules.h"
#include "globals/MyGlobalsCls.h"
#include "app/ToolMenuEntries.h"
#include "handlers/user/UserDefinedCls.h"

namespace
{
constexpr int firstRecentFile = 9;
constexpr int firstLanguage = 228, maxLanguages = 32;
constexpr int firstOutput = 403, maxOutputs = 32;
constexpr int spindleHeader = 396;
constexpr int firstToolChange = 439, firstToolSelect = 540;
constexpr int firstGenerator = 120, firstUserCommand = 837, maxUserItems = 100;
constexpr int currentTool = 437, currentCoordinateSystem = 727;
constexpr int overrideTraverse = 366, overrideFeed = 371, overrideSpindle = 377;

juce::String overrideText (double ratio)
{
    return MyGlobals.Translate ("Current") + ": " + juce::String (ratio * 100.0, 1) + "%";
}
} // namespace

juce::StringArray MainWindow::getMenuBarNames()
{
    juce::StringArray names;
    for (int i = 0; i < MenuLayout::menuCount; ++i)
        names.add (MyGlobals.Translate (MenuLayout::MenuName (i)));
    return names;
}

juce::PopupMenu MainWindow::getMenuForIndex (int index, const juce::String&)
{
    juce::PopupMenu menu;
    if (MyGlobals.IsLocked())
        return menu;
    int first = 0, last = 0;
    MenuLayout::MenuCommandRange (index, first, last);
    if (first > 0)
        commands.UpdateCommandStates (first, last);

    commands.SetCommandName (overrideTraverse, overrideText (MySettings.speedTraverseOverride));
    commands.SetCommandName (overrideFeed, overrideText (MySettings.speedFeedOverride));
    commands.SetCommandName (overrideSpindle, overrideText (MySettings.speedSpindleOverride));

    const auto& modal = MyGlobals.program.modalState;
    commands.SetCommandName (currentTool, MyGlobals.Translate ("Current Tool") + ": "
                                              + (modal.currentTool < 0 ? juce::String ("---") : juce::String (modal.currentTool)));
    commands.SetCommandName (currentCoordinateSystem,
                             MyGlobals.Translate ("Current Coordinate System") + ": " + juce::String (modal.coordSystem));

    addNodes (menu, MenuLayout::ForMenu (index, MySettings.checkForUpdates != 0));
    return fitOnScreen (std::move (menu));
}

namespace
{
/** Where the column breaks of a menu go so that every column is at most
    room pixels high (no column begins with a separator, which is left out):
    the indices of the items that end a column, and the width of all columns. */
struct MenuColumns
{
    std::vector<int> lastOfColumn;
    int width = 0;
};

MenuColumns splitIntoColumns (const juce::PopupMenu& menu, juce::LookAndFeel& look, int room)
{
    MenuColumns result;
    const int border = look.getPopupMenuBorderSize();
    int height = 0, columnWidth = 0, index = 0, last = -1;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next(); ++index)
    {
        const auto& item = it.getItem();
        // The framework measures an item with its shortcut.
        const auto text = item.shortcutKeyDescription.isNotEmpty() ? item.text + "   " + item.shortcutKeyDescription
                                                                   : item.text;
        int w = 0, h = 0;
        look.getIdealPopupMenuItemSize (text, item.isSeparator, -1, w, h);
        if (height > 0 && height + h > room)
        {
            result.lastOfColumn.push_back (last);
            result.width += columnWidth + 2 * border;
            height = columnWidth = 0;
        }
        if (height == 0 && item.isSeparator)
            continue;
        height += h;
        columnWidth = juce::jmax (columnWidth, w);
        last = index;
    }
    result.width += columnWidth + 2 * border;
    return result;
}
} // namespace

juce::PopupMenu MainWindow::fitOnScreen (juce::PopupMenu menu)
{
    // A menu taller than the room beside the menu bar is moved by the
    // framework until it fits on the screen, which puts it over the menu bar
    // itself: the release of the click that opened it then lands on one of
    // its items and closes it (or picks that item) at once. Such a menu is cut
    // into columns that each fit above or below the bar, so that it always
    // opens beside it, away from the pointer; when the columns at the title
    // size are wider than the screen, its items are made smaller until they fit.
    if (menuBar == nullptr || ! menuBar->isShowing())
        return menu;
    const auto bar = menuBar->getScreenBounds();
    const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForPoint (bar.getCentre());
    if (display == nullptr)
        return menu;
    const auto area = display->safeAreaInsets.subtractedFrom (display->totalArea);
    auto& look = menuBar->getLookAndFeel();
    // The framework keeps a few pixels between a menu and the edges of the screen.
    constexpr int edgeGap = 8, sideGap = 24, smallestItem = 12;
    const int room = juce::jmax (area.getBottom() - bar.getBottom(), bar.getY() - area.getY()) - edgeGap
                     - 2 * look.getPopupMenuBorderSize();
    const int maxWidth = area.getWidth() - sideGap;
    if (room <= 0)
        return menu;

    auto columns = splitIntoColumns (menu, look, room);
    if (columns.lastOfColumn.empty())
        return menu;
    juce::LookAndFeel* menuLook = nullptr;
    if (columns.width > maxWidth)
    {
        for (int size = MySettings.uiMenuSize - 1; size >= smallestItem; --size)
        {
            compactMenuLook.SetItemHeight (size);
            columns = splitIntoColumns (menu, compactMenuLook, room);
            if (columns.width <= maxWidth)
                break;
        }
        menuLook = &compactMenuLook;
    }

    juce::PopupMenu fitted;
    size_t column = 0;
    int index = 0;
    bool columnStarted = false;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next(); ++index)
    {
        const auto& item = it.getItem();
        if (! columnStarted && item.isSeparator)
            continue;
        fitted.addItem (item);
        columnStarted = true;
        if (column < columns.lastOfColumn.size() && index == columns.lastOfColumn[column])
        {
            fitted.addColumnBreak();
            ++column;
            columnStarted = false;
        }
    }
    if (menuLook != nullptr)
        fitted.setLookAndFeel (menuLook);
    return fitted;
}

void MainWindow::addNodes (juce::PopupMenu& menu, const std::vector<MenuLayout::Node>& nodes)
{
    for (const auto& node : nodes)
    {
        switch (node.kind)
        {
            case MenuLayout::Node::Kind::command: addCommandItem (menu, node.id); break;
            case MenuLayout::Node::Kind::separator: menu.addSeparator(); break;
            case MenuLayout::Node::Kind::list: addList (menu, node.listName); break;
            case MenuLayout::Node::Kind::submenu:
            {
                const auto* header = commands.GetCommand (node.id);
                if (header == nullptr || header->id < 1)
                    break;
                juce::PopupMenu sub;
                addNodes (sub, node.children);
                menu.addSubMenu (header->GetDisplayName(), sub, header->enabled.load(), nullptr,
                                 header->checked.load(), node.id == spindleHeader ? spindleHeader : 0);
                break;
            }
        }
    }
}

void MainWindow::addCommandItem (juce::PopupMenu& menu, int commandId)
{
    const auto* command = commands.GetCommand (commandId);
    if (command == nullptr || command->id < 1)
        return;
    juce::PopupMenu::Item item (command->GetDisplayName());
    item.itemID = commandId;
    item.isEnabled = command->enabled.load();
    item.isTicked = command->checked.load();
    item.shortcutKeyDescription = command->GetShortcutText();
    menu.addItem (std::move (item));
}

void MainWindow::addList (juce::PopupMenu& menu, const juce::String& listName)
{
    if (listName == "recent")
    {
        const auto entries = commands.GetRecentFiles().GetEntries();
        for (int i = 0; i < entries.size(); ++i)
        {
            commands.SetCommandName (firstRecentFile + i, entries[i]);
            addCommandItem (menu, firstRecentFile + i);
        }
    }
    else if (listName == "languages")
    {
        const int count = juce::jmin (maxLanguages, MyGlobals.language.GetLanguageCount());
        for (int i = 0; i < count; ++i)
            if (auto entry = MyGlobals.language.GetLanguage (i))
            {
                commands.SetCommandName (firstLanguage + i, entry->name);
                addCommandItem (menu, firstLanguage + i);
            }
    }
    else if (listName == "outputs")
    {
        const int count = juce::jmin (maxOutputs, MyGlobals.machineState.GetOutputCount());
        for (int i = 0; i < count; ++i)
            addCommandItem (menu, firstOutput + i);
    }
    else if (listName == "toolsChange")
        addTools (menu, firstToolChange);
    else if (listName == "toolsSelect")
        addTools (menu, firstToolSelect);
    else if (listName == "generators" || listName == "userCommands")
        addUserList (menu, listName == "generators" ? userGenerators : userCommands,
                     listName == "generators" ? firstGenerator : firstUserCommand);
}

void MainWindow::addUserList (juce::PopupMenu& menu, const UserDefinedCls* list, int firstCommand)
{
    if (list == nullptr)
        return;
    // Only the first hundred files have a command; a separator before every tenth.
    const int count = juce::jmin (list->GetCount(), maxUserItems);
    for (int i = 0; i < count; ++i)
        if (const auto item = list->GetItem (i))
        {
            if (i % 10 == 0)
                menu.addSeparator();
            commands.SetCommandName (firstCommand + i, item->name);
            addCommandItem (menu, firstCommand + i);
        }
}

void MainWindow::addTools (juce::PopupMenu& menu, int firstCommand)
{
    // The tool table has no lock of its own and a running program may change
    // it (G10 L1), so the lists are read only while no program runs.
    if (IsControllerRunning (facts))
        return;
    const auto entries = ToolMenuEntries::Build (MyGlobals.program.modalState.toolTable,
                                                 [] (const char* word) { return MyGlobals.Translate (word); });
    if (firstCommand == firstToolChange)
        commands.GetToolEntries().Clear();
    for (size_t i = 0; i < entries.size(); ++i)
    {
        const int slot = (int) i + 1;
        if (entries[i].separatorBefore)
            menu.addSeparator();
        commands.GetToolEntries().Set (slot, entries[i].toolNumber);
        commands.SetCommandName (firstCommand + (int) i, entries[i].text);
        addCommandItem (menu, firstCommand + (int) i);
    }
}

bool MainWindow::MenuHistoryEntry (int commandId, int& recordedId)
{
    constexpr int firstMdi = 319, lastMdi = 322, firstJog = 994, lastJog = 1053;
    constexpr int firstRecent = 8, lastRecent = 108, openLastFile = 5;
    if ((commandId >= firstMdi && commandId <= lastMdi) || (commandId >= firstJog && commandId <= lastJog))
        return false;
    recordedId = commandId >= firstRecent && commandId <= lastRecent ? openLastFile : commandId;
    return true;
}

void MainWindow::menuItemSelected (int menuItemID, int)
{
    if (menuItemID <= 0)
        return;
    const bool ran = RunMenuCommand (menuItemID);
    int recorded = 0;
    if (ran && menuRecorder && MenuHistoryEntry (menuItemID, recorded))
        if (const auto* command = commands.GetCommand (recorded))
            menuRecorder ("//" + command->GetDisplayName(), recorded);
}

void MainWindow::menuBarActivated (bool isActive) { menuBarActive = isActive; }
