// The main window on the X server, driven with real input: the menus open
// from the menu bar with their commands, a locked interface opens empty
// menus, the close button runs File/Exit, and a snapshot of the window is
// written as a test artefact.
#include "support/gui/input/MainWindowFixture.h"
#include "shell/look/MyLookAndFeel.h"
#include "text/KeyCodes.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <map>
#include <thread>
#include "support/TestPaths.h"

namespace
{
// Drives the window that the fixture's SetUp built by sending pointer and key events through XDo,
// then pumps messages until the effect shows and checks it. Commands are observed through a
// counting handler set under the command's number, so a run is counted rather than inferred from a
// side effect. Toolbar buttons take their enabled state from the command records, which is why the
// command states are refreshed before the toolbars. MySettings and MyGlobals are reached without
// the window, and several tests put back what they changed there, such as the title size, the lamp
// colour or the lock.
constexpr int commandExit = 261;

class MainWindowInput : public CorvantixTest::MainWindowFixture
{
protected:
    MainWindowInput() : MainWindowFixture (Options().At ({ 40, 40, 1000, 700 }).Started()) {}

    // Finds the bar by its type among the window's direct children. It throws when there is none,
    // because the ASSERT macros of GoogleTest return void and cannot be used in a function that
    // returns a reference.
    juce::MenuBarComponent& menuBar()
    {
        for (auto* child : window().getChildren())
            if (auto* bar = dynamic_cast<juce::MenuBarComponent*> (child))
                return *bar;
        throw std::runtime_error ("no menu bar");
    }

    // Counts modal components of every kind, not just menus, so a message box left open would
    // count as well. Tests check for 0 before a click so that the count afterwards belongs to that
    // click.
    static int openPopups() { return juce::ModalComponentManager::getInstance()->getNumModalComponents(); }

};

// Lists the texts of one menu level: the iterator does not descend into submenus unless asked, so
// a submenu appears here by its own title only.
juce::StringArray itemTexts (const juce::PopupMenu& menu)
{
    juce::StringArray texts;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (! it.getItem().isSeparator)
            texts.add (it.getItem().text);
    return texts;
}
} // namespace

// Builds the menus directly, without a click, first unlocked, then locked, then unlocked again.
// The index follows the order of the menu bar names: 0 is File, 3 is Machine.
TEST_F (MainWindowInput, MenusComeFromTheCommandTableAndOpenEmptyWhileLocked)
{
    EXPECT_EQ (window().getMenuBarNames(), juce::StringArray ({ "File", "View", "Program", "Machine", "Help" }));
    const auto fileMenu = window().BuildMenu (0);
    const auto file = itemTexts (fileMenu);
    EXPECT_TRUE (file.contains ("Open ...")) << file.joinIntoString ("|");
    EXPECT_TRUE (file.contains ("Exit"));
    EXPECT_TRUE (file.contains ("Recent Files"));
    for (int i = 0; i < 5; ++i)
        EXPECT_GT (window().BuildMenu (i).getNumItems(), 1) << i;

    // The override is a factor that the menu shows as a percentage with one decimal, so 1.25
    // becomes "125.0%". It is set before BuildMenu because the text is looked for in the menu
    // built next.
    MySettings.speedFeedOverride = 1.25;
    bool found = false;
    const auto machine = window().BuildMenu (3);
    // Passing true makes the iterator enter submenus too, so the entry is found at whatever depth
    // it sits.
    for (juce::PopupMenu::MenuItemIterator it (machine, true); it.next();)
        found = found || it.getItem().text == "Current: 125.0%";
    EXPECT_TRUE (found);

    // Passes if this call took the lock or if it was held already; either way the interface is
    // locked for the loop below.
    ASSERT_TRUE (MyGlobals.SetLock (true) || MyGlobals.IsLocked());
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (window().BuildMenu (i).getNumItems(), 0) << i;
    // Released before the last check, which shows that the menus fill again and that the emptiness
    // came from the lock.
    MyGlobals.SetLock (false);
    EXPECT_GT (window().BuildMenu (0).getNumItems(), 1);
}

TEST_F (MainWindowInput, ClickOnTheMenuBarOpensTheMenu)
{
    ASSERT_EQ (openPopups(), 0);
    auto& bar = menuBar();
    // Titles are laid out from the left edge, so 20 pixels in aims at the first one.
    ASSERT_TRUE (XDo::Click (bar, { 20, bar.getHeight() / 2 }));
    // The result of the wait is not used: if no popup came, the EXPECT below fails and reports the
    // count.
    XDo::PumpUntil ([] { return openPopups() >= 1; });
    EXPECT_GE (openPopups(), 1);
    EXPECT_TRUE (window().IsMenuBarActive());
    ASSERT_TRUE (XDo::Key ("Escape"));
    XDo::PumpUntil ([] { return openPopups() == 0; });
    EXPECT_EQ (openPopups(), 0);
}

TEST_F (MainWindowInput, CloseButtonRunsFileExit)
{
    int exits = 0;
    shell->GetCommands().GetHandlers().Set (commandExit, [&exits] (const CommandCall&) {
        ++exits;
        return true;
    });
    shell->GetCommands().UpdateCommandStates (commandExit, commandExit);
    auto* close = window().getCloseButton();
    ASSERT_NE (close, nullptr);
    ASSERT_TRUE (XDo::ClickCentre (*close));
    XDo::PumpUntil ([&exits] { return exits > 0; });
    // Pumps on after the first run so that a second, unwanted run would still arrive and break the
    // exact count below.
    XDo::Pump (100);
    EXPECT_EQ (exits, 1);
    // The counting handler closes nothing, so a window that is still showing proves that the
    // button itself does no more than run the command.
    EXPECT_TRUE (window().isShowing()) << "the window closes only through File/Exit";
}

TEST_F (MainWindowInput, AtTheLargestTitleSizeEveryMenuOpensOnTheScreenAndTheCloseButtonStillWorks)
{
    // At the largest title size the longest menus are far taller than the
    // room below the menu bar: each must still open, inside the screen and
    // clear of the menu bar under the pointer, and leave the window's close
    // button working once it is gone.
    int exits = 0;
    shell->GetCommands().GetHandlers().Set (commandExit, [&exits] (const CommandCall&) {
        ++exits;
        return true;
    });
    // Restores the title size when the scope ends, also when an ASSERT returns early. The old size
    // is read as the object is created, so it must be declared before the setting is changed, and
    // its destructor runs while the window still exists, ahead of TearDown.
    struct TitleSize
    {
        MainWindow& window;
        const int saved = MySettings.uiMenuSize;
        ~TitleSize()
        {
            MySettings.uiMenuSize = saved;
            window.UpdateSettings();
        }
    } restore { window() };
    MySettings.uiMenuSize = 64;   // the largest the settings page allows
    window().UpdateSettings();
    window().setBounds (0, 0, 1000, 700);
    XDo::Pump (200);
    auto& bar = menuBar();
    // The user area leaves out what the desktop reserves, such as a task bar, so the check is
    // stricter than the full size of the display.
    const auto screen = juce::Desktop::getInstance().getDisplays().getDisplayForRect (window().getScreenBounds())->userArea;
    const auto names = window().getMenuBarNames();
    // Left edge of the current title, summed from the widths before it. With widths of 100 and 120
    // the clicks land at 50 and then at 100 + 60 = 160.
    int x = 0;
    for (int i = 0; i < names.size(); ++i)
    {
        SCOPED_TRACE (names[i].toStdString());
        // Asks the look and feel for the width, as the menu bar does for its own layout, so the
        // click stays on the title at this font size.
        const int width = bar.getLookAndFeel().getMenuBarItemWidth (bar, i, names[i]);
        ASSERT_EQ (openPopups(), 0);
        ASSERT_TRUE (XDo::Click (bar, { x + width / 2, bar.getHeight() / 2 }));
        x += width;
        // Waits for the peer as well as the component, since the screen bounds read below mean
        // little until the menu has a native window.
        const bool shown = XDo::PumpUntil ([] {
            // Index 0 is the topmost modal component, here the menu just opened.
            auto* popup = juce::ModalComponentManager::getInstance()->getModalComponent (0);
            return popup != nullptr && popup->isShowing() && popup->getPeer() != nullptr;
        });
        ASSERT_TRUE (shown) << "the menu did not open";
        auto* popup = juce::ModalComponentManager::getInstance()->getModalComponent (0);
        const auto area = popup->getScreenBounds();
        // At size 64 the menu must be taller than 128 pixels, so one squeezed to a sliver fails
        // even if it lies inside the screen.
        EXPECT_GT (area.getHeight(), 2 * MySettings.uiMenuSize) << "menu window of " << area.toString();
        EXPECT_TRUE (screen.contains (area)) << area.toString() << " is not inside " << screen.toString();
        EXPECT_FALSE (area.intersects (bar.getScreenBounds())) << "the menu covers the menu bar: " << area.toString();
        ASSERT_TRUE (XDo::Key ("Escape"));
        // The menu must be gone before the next round, which starts by asserting that no popup is
        // open.
        ASSERT_TRUE (XDo::PumpUntil ([] { return openPopups() == 0; })) << "the menu did not close";
    }
    shell->GetCommands().UpdateCommandStates (commandExit, commandExit);
    auto* close = window().getCloseButton();
    ASSERT_NE (close, nullptr);
    ASSERT_TRUE (XDo::ClickCentre (*close));
    EXPECT_TRUE (XDo::PumpUntil ([&exits] { return exits > 0; })) << "the close button did nothing";
}

TEST_F (MainWindowInput, AMessageBoxFromAnyThreadOpensAboveTheWindowItWasOpenedFromInTheProgramsColours)
{
    // A worker's message box, and one opened from another window of the
    // program (a tool window has the focus): each belongs to its window.
    ApplyLookAndFeelColours();   // as start-up does
    juce::DocumentWindow tool ("Tool", juce::Colours::grey, 0);
    tool.setBounds (300, 300, 300, 200);
    // The main window goes first, while the tool window is still invisible; the second round shows
    // the tool window and gives it the focus.
    for (juce::Component* from : { (juce::Component*) &window(), (juce::Component*) &tool })
    {
        SCOPED_TRACE (from->getName().toStdString());
        from->setVisible (true);
        from->toFront (true);
        // The focus must have arrived before the worker starts, because the box is expected to
        // belong to the window that has it.
        ASSERT_TRUE (XDo::PumpUntil ([from] { return from->getPeer() != nullptr && from->getPeer()->isFocused(); }));
        std::atomic<bool> closed { false };
        // The flag is set after ShowMessage returns. It is atomic because the worker writes it
        // while the message thread polls it.
        std::thread worker ([&closed] {
            MyGlobals.ShowMessage (2, "Worker", "A message from a worker.");
            closed = true;
        });
        // Looks the box up afresh on each call and gives null when nothing is modal or the topmost
        // modal component is not an alert window.
        auto box = [] { return dynamic_cast<juce::AlertWindow*> (juce::ModalComponentManager::getInstance()->getModalComponent (0)); };
        // Kept in a variable instead of asserted here: leaving the test while the worker is still
        // joinable would call std::terminate, so the ASSERT waits until after the join.
        const bool shown = XDo::PumpUntil ([&box] { return box() != nullptr && box()->isShowing(); });
        if (shown)
        {
            EXPECT_EQ (box()->getName(), "Worker");
            // WM_TRANSIENT_FOR is the X property that names the window a dialog belongs to; window
            // managers use it to keep the dialog above that window.
            EXPECT_EQ (XDo::TransientFor (*box()), XDo::WindowId (*from)) << "WM_TRANSIENT_FOR of the box";
            const auto image = box()->createComponentSnapshot (box()->getLocalBounds());
            // Samples a point 6 pixels in from the left and bottom edges, to read plain background
            // instead of the outline or the text.
            EXPECT_EQ (image.getPixelAt (6, image.getHeight() - 6).getARGB(), juce::Colour (MySettings.uiColorBack).getARGB())
                << "the box's background";
            // Ends the box from code, with no click, so that the worker's call can return.
            box()->exitModalState (0);
        }
        // Messages are pumped until the worker is through, and only then is it joined; a join
        // first would block the message thread the box runs on.
        XDo::PumpUntil ([&closed] { return closed.load(); });
        worker.join();
        ASSERT_TRUE (shown) << "the message box did not open";
    }
}

TEST_F (MainWindowInput, TheCloseButtonOfAWindowThatLostTheFocusRunsFileExitEveryTime)
{
    // The framework dims and disables the title-bar buttons of a window that
    // is not the active one; a first click on them then did nothing. Another
    // window takes the focus before each click, and every click is a close.
    int exits = 0;
    shell->GetCommands().GetHandlers().Set (commandExit, [&exits] (const CommandCall&) {
        ++exits;
        return true;
    });
    shell->GetCommands().UpdateCommandStates (commandExit, commandExit);
    auto* close = window().getCloseButton();
    ASSERT_NE (close, nullptr);

    juce::DocumentWindow other ("Other", juce::Colours::grey, 0);
    // Covers x 700 to 900 and y 500 to 650, which lies over the main window's lower part and
    // leaves the close button in its title bar free for the click.
    other.setBounds (700, 500, 200, 150);
    other.setVisible (true);
    constexpr int closes = 50;
    for (int i = 0; i < closes; ++i)
    {
        SCOPED_TRACE ("close " + std::to_string (i + 1));
        other.toFront (true);
        // The click must come after the main window has really lost its active state, or the round
        // would not try the inactive case.
        ASSERT_TRUE (XDo::PumpUntil ([this] { return ! window().isActiveWindow(); }));
        EXPECT_TRUE (close->isEnabled()) << "the close button of the inactive window stays usable";
        ASSERT_TRUE (XDo::ClickCentre (*close));
        // Round i waits for run i + 1, so a lost click fails in its own round. A doubled run would
        // pass this wait, but the exact count after the loop catches it.
        ASSERT_TRUE (XDo::PumpUntil ([&exits, i] { return exits > i; }));
    }
    XDo::Pump (100);
    EXPECT_EQ (exits, closes) << "one File/Exit per click";
}

TEST_F (MainWindowInput, ToolbarButtonsFollowTheirCommandsAtEveryCommandRefresh)
{
    auto& layout = shell->GetMainForm()->GetLayout();
    auto* top = layout.GetToolbar (0);
    ASSERT_NE (top, nullptr);
    constexpr int topView = 264;
    int runs = 0;
    shell->GetCommands().GetHandlers().Set (topView, [&runs] (const CommandCall&) {
        ++runs;
        return true;
    });
    juce::Component* button = nullptr;
    // Toolbar items carry the command's number as their item id, which is how the button is found.
    for (int i = 0; i < top->getNumItems(); ++i)
        if (top->getItemId (i) == topView)
            button = top->getItemComponent (i);
    ASSERT_NE (button, nullptr);
    // The button as a state change of its command left it (a load, a run);
    // the command refresh that follows the change must bring it back.
    auto* record = shell->GetCommands().GetCommand (topView);
    // Switches the record off directly and copies that to the button with RefreshToolbars, so the
    // test starts from a button known to be disabled.
    record->enabled.store (false);
    layout.RefreshToolbars (0);
    ASSERT_FALSE (button->isEnabled());
    // Runs the refresh at once instead of waiting for the timer's interval.
    shell->GetCommands().GetRefreshTimer().Fire();
    XDo::Pump (50);
    // Checks the record before the button, so a failure tells whether the command state or its
    // copy in the toolbar stayed behind.
    ASSERT_TRUE (record->enabled.load());
    EXPECT_TRUE (button->isEnabled()) << "the toolbar kept the state of before the refresh";
    ASSERT_TRUE (XDo::ClickCentre (*button));
    XDo::PumpUntil ([&runs] { return runs > 0; });
    EXPECT_EQ (runs, 1);
}

TEST_F (MainWindowInput, ToolbarsHoldTheBuiltInButtonsAndAClickRunsTheCommand)
{
    auto& layout = shell->GetMainForm()->GetLayout();
    ASSERT_EQ (layout.GetToolbarCount(), 5);
    auto* top = layout.GetToolbar (0);
    auto* left = layout.GetToolbar (1);
    ASSERT_TRUE (top != nullptr && left != nullptr);
    EXPECT_TRUE (top->isVisible());
    EXPECT_TRUE (left->isVisible());
    // getNumItems counts separators and spacers as well as buttons.
    EXPECT_EQ (top->getNumItems(), 21);
    EXPECT_FALSE (layout.GetToolbar (2)->isVisible()) << "no BtnBottom.txt in the profile";

    constexpr int topView = 264;
    int runs = 0;
    shell->GetCommands().GetHandlers().Set (topView, [&runs] (const CommandCall&) {
        ++runs;
        return true;
    });
    shell->GetCommands().UpdateCommandStates (topView, topView);
    // Comes after the state update, because the toolbars copy the enabled state from the command
    // records.
    layout.RefreshToolbars (0);
    juce::Component* button = nullptr;
    for (int i = 0; i < top->getNumItems(); ++i)
        if (top->getItemId (i) == topView)
            button = top->getItemComponent (i);
    ASSERT_NE (button, nullptr);
    ASSERT_TRUE (button->isEnabled());
    ASSERT_TRUE (XDo::ClickCentre (*button));
    XDo::PumpUntil ([&runs] { return runs > 0; });
    XDo::Pump (100);
    EXPECT_EQ (runs, 1);
}

TEST_F (MainWindowInput, HoveringAToolbarButtonShowsItsHintBesideIt)
{
    auto& form = *shell->GetMainForm();
    auto* top = form.GetLayout().GetToolbar (0);
    ASSERT_NE (top, nullptr);
    // Two buttons that are always enabled (a disabled button takes no hover).
    shell->GetCommands().UpdateCommandStates (0, 0);
    form.GetLayout().RefreshToolbars (0);
    juce::ToolbarItemComponent *start = nullptr, *stop = nullptr;
    for (int i = 0; i < top->getNumItems(); ++i)
    {
        if (top->getItemId (i) == 264)
            start = top->getItemComponent (i);
        if (top->getItemId (i) == 265)
            stop = top->getItemComponent (i);
    }
    ASSERT_TRUE (start != nullptr && stop != nullptr);
    ASSERT_TRUE (start->isEnabled());
    // From off the toolbar (an earlier test may have left the pointer on the button).
    ASSERT_TRUE (XDo::MoveTo (window(), window().getLocalBounds().getCentre()));
    ASSERT_TRUE (XDo::MoveTo (*start, start->getLocalBounds().getCentre()));
    XDo::PumpUntil ([&] { return form.GetBubbleText() == start->getTooltip(); });
    EXPECT_EQ (form.GetBubbleText(), start->getTooltip());
    // Rules out a match between two empty strings, which would pass the comparison above without
    // any hint.
    EXPECT_TRUE (start->getTooltip().isNotEmpty());
    // Moves straight from one button to the other, so the hint has to change without the pointer
    // resting elsewhere first.
    ASSERT_TRUE (XDo::MoveTo (*stop, stop->getLocalBounds().getCentre()));
    XDo::PumpUntil ([&] { return form.GetBubbleText() == stop->getTooltip(); });
    EXPECT_EQ (form.GetBubbleText(), stop->getTooltip());
}

TEST_F (MainWindowInput, PanelButtonHidesTheLeftColumnAndKeepsTheSetting)
{
    auto& layout = shell->GetMainForm()->GetLayout();
    // Sets both the setting and the panel, so the first click is known to hide the column whatever
    // the stored setting was.
    MySettings.displayPanelLeft = 1;
    shell->GetMainForm()->ShowPanelLeft (true);
    ASSERT_TRUE (layout.GetLeft().isVisible());
    juce::Button* panelLeft = nullptr;
    for (auto* child : window().getChildren())
        if (child->getName() == "PanelLeft")
            panelLeft = dynamic_cast<juce::Button*> (child);
    ASSERT_NE (panelLeft, nullptr);
    // Measured while the left column is visible, as the base for the comparison after it is
    // hidden.
    const int rightWidth = layout.GetRight().getWidth();
    ASSERT_TRUE (XDo::ClickCentre (*panelLeft));
    XDo::PumpUntil ([] { return MySettings.displayPanelLeft == 0; });
    XDo::Pump (100);
    EXPECT_EQ (MySettings.displayPanelLeft, 0);
    EXPECT_FALSE (layout.GetLeft().isVisible());
    EXPECT_GT (layout.GetRight().getWidth(), rightWidth) << "the right part takes the room";
    ASSERT_TRUE (XDo::ClickCentre (*panelLeft));
    XDo::PumpUntil ([] { return MySettings.displayPanelLeft == 1; });
    EXPECT_EQ (MySettings.displayPanelLeft, 1);
    EXPECT_TRUE (layout.GetLeft().isVisible());
}

TEST_F (MainWindowInput, UnderTheLockOnlyEmergencyStopStopAndPauseTakeClicks)
{
    auto& layout = shell->GetMainForm()->GetLayout();
    auto* top = layout.GetToolbar (0);
    ASSERT_NE (top, nullptr);
    std::map<int, int> runs;
    for (int id : { 349, 350, 351, 352, 264 })
    {
        // Each handler keeps its own copy of the id but shares the map, so the runs are counted
        // per command.
        shell->GetCommands().GetHandlers().Set (id, [&runs, id] (const CommandCall&) {
            ++runs[id];
            return true;
        });
        shell->GetCommands().UpdateCommandStates (id, id);
    }
    shell->GetMainForm()->SetLock (true);
    ASSERT_TRUE (shell->GetMainForm()->IsLocked());
    layout.RefreshToolbars (0);
    for (int i = 0; i < top->getNumItems(); ++i)
    {
        const int id = top->getItemId (i);
        // Skips items outside the five commands tried here; an id gets into the map only through
        // one of their handlers.
        if (runs.count (id) == 0 && id != 349 && id != 350 && id != 351 && id != 352 && id != 264)
            continue;
        auto* button = top->getItemComponent (i);
        // Without a controller the machine commands are disabled; the cover
        // is what is tried here, so every button takes its click.
        button->setEnabled (true);
        ASSERT_TRUE (XDo::ClickCentre (*button));
        XDo::Pump (200);
    }
    // Waits for the three commands that should act, then pumps longer so that a run of a covered
    // command would also show before the counts are read.
    XDo::PumpUntil ([&runs] { return runs[349] > 0 && runs[351] > 0 && runs[352] > 0; });
    XDo::Pump (200);
    EXPECT_EQ (runs[350], 0) << "Start is covered";
    EXPECT_EQ (runs[264], 0) << "Top View is covered";
    for (int id : { 349, 351, 352 })
        EXPECT_EQ (runs[id], 1) << id << " acts under the lock";
    shell->GetMainForm()->SetLock (false);
}

TEST_F (MainWindowInput, ConnectionLedMarksTheSimulatorInTheColoursOfTheSettings)
{
    auto* form = shell->GetMainForm();
    // The form hands out a const lamp, but drawing it in a chosen state means resizing it and
    // changing its value.
    auto& led = const_cast<Comp_LED&> (form->GetConnectionLed());
    // The lamp's colours: on dark green, partial and off red, warning orange.
    // The on colour is drawn as a shaded lamp: compared with a lamp given it.
    auto onColourDrawn = [] (Comp_LED& lamp) {
        // Switching the lamp on overwrites its value, so value and bounds are saved here and put
        // back after the snapshot. The fixed size of 24 by 24 gives both lamps the same shading at
        // the centre pixel.
        const double value = lamp.GetValue();
        const auto size = lamp.getBounds();
        lamp.setSize (24, 24);
        lamp.SetState (true);
        const auto image = lamp.createComponentSnapshot (lamp.getLocalBounds());
        lamp.SetValue (value);
        lamp.setBounds (size);
        return image.getPixelAt (image.getWidth() / 2, image.getHeight() / 2);
    };
    auto lampOn = [&onColourDrawn] (juce::Colour on) {
        Comp_LED lamp;
        // Giving the same colour to all five places makes the on colour certain, whichever place
        // it has.
        lamp.SetColours (on, on, on, on, on);
        return onColourDrawn (lamp);
    };
    EXPECT_EQ (onColourDrawn (led), lampOn (juce::Colour (MySettings.uiLEDColorDarkGreen)));
    EXPECT_EQ (led.GetBackgroundColour (0.5), juce::Colour (MySettings.uiLEDColorRed)) << "partial";
    EXPECT_EQ (led.GetBackgroundColour (0.0), juce::Colour (MySettings.uiLEDColorRed)) << "off";
    EXPECT_EQ (led.GetBackgroundColour (Comp_LED::valueWarning), juce::Colour (MySettings.uiLEDColorOrange));
    const auto savedGreen = MySettings.uiLEDColorDarkGreen;
    MySettings.uiLEDColorDarkGreen = 0xff2040c0u;
    form->UpdateSettings();
    EXPECT_EQ (onColourDrawn (led), lampOn (juce::Colour (0xff2040c0u))) << "a changed setting reaches the lamp";
    MySettings.uiLEDColorDarkGreen = savedGreen;
    form->UpdateSettings();
    MyGlobals.settingsWritable.store (true);   // no start-up message box
    for (int tick = 0; tick < 10; ++tick)      // the form waits ten ticks
        form->RefreshUI();
    EXPECT_TRUE (led.isShowing());
    if (MyGlobals.machineState.GetDeviceType() < 2)
    {
        EXPECT_EQ (led.GetLabel(), "S");
    }
    if (! MyGlobals.machineState.IsInit())
    {
        // A negative value stands for a blank lamp, as distinct from 0.0, which is drawn in the
        // off colour.
        EXPECT_LT (led.GetValue(), 0.0) << "blank without a controller";
    }
}

TEST_F (MainWindowInput, AShortcutKeyRunsItsCommand)
{
    constexpr int topView = 264;
    const auto f1 = KeyCodes::MakeShortcut (juce::KeyPress::F1Key, 0);
    shell->GetCommands().GetCommand (topView)->SetBinding (f1, {}, 0);
    // The binding is changed in the command's record; the maps are rebuilt so that the lookup by
    // key finds it, which the next line confirms before a real key is sent.
    shell->GetCommands().RebuildCommandMaps();
    ASSERT_EQ (shell->GetCommands().FindCommandByKey (f1), topView);
    int runs = 0;
    shell->GetCommands().GetHandlers().Set (topView, [&runs] (const CommandCall&) {
        ++runs;
        return true;
    });
    window().grabKeyboardFocus();
    XDo::Pump (200);
    ASSERT_TRUE (XDo::Key ("F1"));
    // A fixed time, not a wait for the first run, so that a repeated run would be counted too.
    XDo::Pump (300);
    EXPECT_EQ (runs, 1);
}

TEST_F (MainWindowInput, AnUnboundCharacterGoesToTheMdiLineAndAJogKeyRunsNoCommand)
{
    juce::StringArray handedOff;
    window().SetMdiHandOff ([&handedOff] (const juce::String& text) { handedOff.add (text); });
    constexpr int jogXPlus = 1002;
    int jogRuns = 0;
    shell->GetCommands().GetHandlers().Set (jogXPlus, [&jogRuns] (const CommandCall&) {
        ++jogRuns;
        return true;
    });
    window().grabKeyboardFocus();
    XDo::Pump (200);
    ASSERT_TRUE (XDo::Key ("g"));
    ASSERT_TRUE (XDo::Key ("ctrl+Right"));   // Jog Axis X+ by its default key
    XDo::Pump (300);
    // Exactly one entry shows that "g" was handed over and that the jog key was not.
    EXPECT_EQ (handedOff, juce::StringArray ("g"));
    EXPECT_EQ (jogRuns, 0) << "jog keys are the keyboard jog's, never a command run";
    EXPECT_EQ (window().GetKeyboardJog().GetLastMask(), 0) << "the key is released again";
    // Clears the callback, which refers to the local list, before that list goes out of scope.
    window().SetMdiHandOff ({});
}

TEST_F (MainWindowInput, AtIdleTheRefreshTicksRepaintNothing)
{
    // A transparent cover over the whole form is painted whenever anything
    // under it is, so its paint count counts the form's repaints.
    struct PaintCounter : juce::Component
    {
        // Lets the pointer through, so the cover does not change what the form below it receives.
        PaintCounter() { setInterceptsMouseClicks (false, false); }
        void paint (juce::Graphics&) override { ++paints; }
        int paints = 0;
    } counter;
    auto* form = shell->GetMainForm();
    form->addAndMakeVisible (counter);
    counter.setBounds (form->getLocalBounds());
    MyGlobals.settingsWritable.store (true);
    MyGlobals.stateManager.Register (form);
    // The pointer off the window: a button an earlier test left it on is
    // hovered, and its hover state settles in its own time.
    ASSERT_TRUE (XDo::MoveTo (window(), { window().getWidth() + 40, window().getHeight() + 40 }));
    for (int tick = 0; tick < 12; ++tick)   // past the start-up checks and the first lamp state
        MyGlobals.stateManager.Tick();
    // What the start-up left to paint is painted first, and a state still
    // settling (the simulator's connection on a slow machine) is followed by
    // the toolbars: a quiet moment without paints, two ticks long.
    for (int quiet = 0, quietTicks = 0; quiet < 50 && quietTicks < 2; ++quiet)
    {
        counter.paints = 0;
        MyGlobals.stateManager.Tick();
        XDo::Pump (300);
        // A paint sets the count back to zero. Paints of 3, 0, 1, 0, 0 give 0, 1, 0, 1, 2 and end
        // the loop after five rounds; without two quiet rounds in a row it gives up after fifty.
        quietTicks = counter.paints == 0 ? quietTicks + 1 : 0;
    }
    counter.paints = 0;
    for (int tick = 0; tick < 20; ++tick)
    {
        MyGlobals.stateManager.Tick();
        XDo::Pump (30);
    }
    XDo::Pump (200);
    EXPECT_EQ (counter.paints, 0);

    // The counter does see a change: a new status text is painted.
    form->SetStatusText ("changed", nullptr);
    XDo::Pump (200);
    EXPECT_GT (counter.paints, 0);
    // Taken off the manager while the form still exists, since TearDown deletes the windows.
    MyGlobals.stateManager.Unregister (form);
    form->removeChildComponent (&counter);
}

TEST_F (MainWindowInput, SnapshotOfTheMainWindowIsWritten)
{
    // Rendered from the component itself, not read from the screen, so other windows on top do not
    // show in it.
    const auto image = window().createComponentSnapshot (window().getLocalBounds());
    ASSERT_TRUE (image.isValid());
    const juce::File out (juce::String (CORVANTIX_TEST_OUTPUT_DIR) + "/MainWindow.png");
    out.getParentDirectory().createDirectory();
    // FileOutputStream appends to an existing file, so an older snapshot is deleted first.
    out.deleteFile();
    juce::FileOutputStream stream (out);
    ASSERT_TRUE (stream.openedOk());
    ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, stream));
    // The stream buffers its output; without the flush the size read below could fall short.
    stream.flush();
    EXPECT_GT (out.getSize(), 1000);
}
