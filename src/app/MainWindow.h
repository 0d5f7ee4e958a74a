#pragma once

#include "app/CompactMenuLook.h"
#include "app/KeyboardJog.h"

#include <functional>

#include "app/MenuLayout.h"
#include "shell/gfx/MyPanelsButton.h"
#include "shell/look/MainTitleBarHost.h"
#include "shell/look/MyLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class CommandsCls;
class CommandStateSource;

/** The program's top-level window: a document window whose title bar carries
    the icon, the menu bar (File, View, Program, Machine, Help) and the three
    panel buttons, with the main form as its content (not owned).

    The menus are stored nowhere: each opening builds the menu from the
    command table by the fixed layout of MenuLayout, after refreshing the
    states of the menu's commands, so texts, enabled and ticked flags and
    shortcut texts are those of that moment. Keys go to the command table's
    key bindings; an unbound printable key would start the MDI line.

    Message thread, except UpdateSettings, which posts itself. */
class UserDefinedCls;

class MainWindow : public juce::DocumentWindow,
                   public juce::MenuBarModel,
                   public juce::KeyListener,
                   public juce::Button::Listener,
                   public MainTitleBarHost
{
public:
    MainWindow (CommandsCls& commands, CommandStateSource& machineFacts, bool hidden);
    ~MainWindow() override;

    void UpdateSettings();
    juce::Rectangle<int> GetMenuBarBounds() const { return menuBar->getBounds(); }
    bool IsMenuBarActive() const noexcept { return menuBarActive; }

    /** Writes the bounds or the full-screen state to the settings (only while shown). */
    void SaveBounds();
    /** The generators and user commands the menus list; null: none. */
    void SetUserLists (const UserDefinedCls* generators, const UserDefinedCls* commands) noexcept
    {
        userGenerators = generators;
        userCommands = commands;
    }

    /** Runs a command chosen from a menu or by a key; true when it ran. */
    bool RunMenuCommand (int commandId);

    /** The menu of index as it would open now (the menu bar's model call). */
    juce::PopupMenu BuildMenu (int index) { return getMenuForIndex (index, {}); }

    // MenuBarModel
    juce::StringArray getMenuBarNames() override;
    juce::PopupMenu getMenuForIndex (int topLevelMenuIndex, const juce::String& menuName) override;
    void menuItemSelected (int menuItemID, int topLevelMenuIndex) override;
    void menuBarActivated (bool isActive) override;

    // DocumentWindow
    void resized() override;
    void closeButtonPressed() override;
    void minimiseButtonPressed() override;
    void maximiseButtonPressed() override;

    // KeyListener
    using juce::Component::keyPressed;
    bool keyPressed (const juce::KeyPress& key, juce::Component* originatingComponent) override;
    bool keyStateChanged (bool isKeyDown, juce::Component* originatingComponent) override;
    void modifierKeysChanged (const juce::ModifierKeys&) override;
    void activeWindowStatusChanged() override;

    /** Where a typed character that no command takes goes: the MDI line
        inserts it at its caret and takes the focus. */
    using MdiHandOff = std::function<void (const juce::String& text)>;
    void SetMdiHandOff (MdiHandOff handOff) { mdiHandOff = std::move (handOff); }
    /** Where a command run from the menus is recorded (the MDI history): "//"
        and the command's display name, with its CommandID. */
    using MenuCommandRecorder = std::function<void (const juce::String& text, int commandId)>;
    void SetMenuCommandRecorder (MenuCommandRecorder recorder) { menuRecorder = std::move (recorder); }
    /** What a menu command leaves in the MDI history: false (nothing) for the
        MDI commands themselves and the jog and axis commands; a recent file
        counts as "Open Last File". */
    static bool MenuHistoryEntry (int commandId, int& recordedId);
    KeyboardJog& GetKeyboardJog() noexcept { return keyboardJog; }

    void buttonClicked (juce::Button*) override;

    // MainTitleBarHost
    int GetMenuBarRight() const override { return menuBar != nullptr ? menuBar->getRight() : 0; }
    /** The loaded program's path; empty while a load runs or nothing is loaded. */
    juce::String GetLoadedFileName() const override;

private:
    void restoreBounds();
    void setIconFromSettings();
    void addPanelButtons();
    void layoutTitleBar();
    /** The width the menu bar takes in the title bar, from the title size and the menu names. */
    static int reservedMenuBarWidth();
    void addNodes (juce::PopupMenu& menu, const std::vector<MenuLayout::Node>& nodes);
    /** The menu in columns that fit beside the menu bar on its screen. */
    juce::PopupMenu fitOnScreen (juce::PopupMenu menu);
    void addCommandItem (juce::PopupMenu& menu, int commandId);
    void addList (juce::PopupMenu& menu, const juce::String& listName);

    void addTools (juce::PopupMenu& menu, int firstCommand);
    void addUserList (juce::PopupMenu& menu, const UserDefinedCls* list, int firstCommand);

    CommandsCls& commands;
    KeyboardJog keyboardJog;
    MdiHandOff mdiHandOff;
    MenuCommandRecorder menuRecorder;
    CommandStateSource& facts;
    const UserDefinedCls* userGenerators = nullptr;
    const UserDefinedCls* userCommands = nullptr;
    bool initialised = false;
    MyLookAndFeel lookAndFeel;
    CompactMenuLook compactMenuLook;
    std::unique_ptr<MyPanelsButton> panelLeft, panelMid, panelRight;
    std::unique_ptr<juce::MenuBarComponent> menuBar;
    int menuBarWidth = 0;
    bool menuBarActive = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainWindow)
};
