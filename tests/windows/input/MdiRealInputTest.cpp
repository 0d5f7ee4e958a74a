// The MDI line in the main window on the X server, driven with real key
// presses (xdotool) against the simulated machine: "G0 X10" and Return moves
// the simulator and the position panel shows X 10.000; a multi-line entry
// with Shift+Return; the history opened with Up, an entry taken with Return
// and run; a "/" command by its MDI name; a menu command entry re-run from
// the history; a line refused while a program runs, with the warning box in
// which the safety keys act; Emergency Stop and Stop while the line has the
// focus; a character typed in the main window starts the line; the history
// saved at shut-down and loaded at start-up.
#include "globals/SimulatedMachine.h"
#include "input/XDo.h"
#include "app/ShellLifecycle.h"
#include "panels/SafetyKeys.h"
#include "shell/look/MyLookAndFeel.h"
#include "support/gui/input/MainWindowFixture.h"
#include "text/KeyCodes.h"
#include "windows/mdi/MdiWarningBox.h"

using PanelsTest::SimulatedMachine;

namespace
{
constexpr int emergencyStop = 349, stopCommand = 351, editProgram = 305;

class MdiRealInput : public CorvantixTest::MainWindowFixture
{
protected:
    MdiRealInput() : MainWindowFixture (Options().Simulator()) {}

    void SetUpCommands() override
    {
        // The program's run settings as start-up applies them (traverse speeds).
        MyGlobals.program.ApplySettings (std::wstring(), MySettings);
        auto& commands = shell->GetCommands();
        for (int id : { emergencyStop, stopCommand })
            commands.GetHandlers().Set (id, [this, id] (const CommandCall&) {
                ++(id == emergencyStop ? estops : stops);
                return true;
            });
        commands.GetHandlers().Set (editProgram, [this] (const CommandCall&) { return ++edits, true; });
        commands.GetCommand (emergencyStop)->SetBinding (KeyCodes::MakeShortcut (juce::KeyPress::escapeKey, 0), {}, 0);
        commands.GetCommand (stopCommand)->SetBinding (KeyCodes::MakeShortcut (juce::KeyPress::F5Key, 0), {}, 0);
        commands.GetCommand (editProgram)->SetBinding (0, "EDITME", 0);
        commands.RebuildCommandMaps();
        commands.UpdateCommandStates (0, 0);
    }

    Comp_MDI& mdi() { return shell->GetMainForm()->GetMDI(); }

    /** Gives the line the focus as the View command does and waits for it. */
    void focusLine()
    {
        // Right after the window is mapped the server may not have given it
        // the input focus yet: ask again until the line has it.
        for (int i = 0; i < 60 && ! mdi().hasKeyboardFocus (true); ++i)
        {
            window().toFront (true);
            mdi().grabKeyboardFocus();
            XDo::Pump (50);
        }
        ASSERT_TRUE (mdi().hasKeyboardFocus (true));
    }

    /** The X value the position panel shows, after a refresh of the state. */
    juce::String shownX()
    {
        MyGlobals.stateManager.Tick();
        auto* panels = shell->GetMainForm()->GetLayout().GetLeft().GetPositionTab().GetCurrentPanels();
        auto* x = panels != nullptr ? panels->GetAxisPanel (0) : nullptr;
        return x != nullptr ? x->GetValueLabel().getText() : juce::String ("(no panel)");
    }

    /** The move has ended at the value and the engine takes the next job
        (the line refuses one while the engine is still winding down). */
    static bool idleAt (int axis, double value)
    {
        return SimulatedMachine::WaitFor ([axis, value] {
            return SimulatedMachine::IsIdle() && std::abs (SimulatedMachine::MotorPosition (axis) - value) < 1e-6
                   && MyGlobals.motionEngine.IsReadyForCommand();
        }, 10000);
    }

    static int modalCount() { return juce::ModalComponentManager::getInstance()->getNumModalComponents(); }

    int estops = 0, stops = 0, edits = 0;
};
} // namespace

TEST_F (MdiRealInput, TypedGCodeMovesTheSimulatorAndThePositionPanelFollows)
{
    focusLine();
    ASSERT_TRUE (XDo::Type ("g0 x10"));
    XDo::Pump (100);
    EXPECT_EQ (mdi().getText(), "G0 X10") << "upper case while typed";
    ASSERT_TRUE (XDo::Key ("Return"));
    EXPECT_TRUE (idleAt (0, 10.0)) << "X " << SimulatedMachine::MotorPosition (0);
    EXPECT_TRUE (SimulatedMachine::WaitFor ([this] { return shownX() == "10.000"; }, 5000)) << shownX();
    EXPECT_EQ (mdi().getText(), juce::String()) << "the line is emptied";
    EXPECT_FALSE (mdi().hasKeyboardFocus (true)) << "the main window has the focus back";
    ASSERT_GE (mdi().GetHistoryCount(), 1);
    EXPECT_EQ (mdi().GetHistoryText (0), "G0 X10");

    // Several lines, separated with Shift+Return, run as one job.
    focusLine();
    ASSERT_TRUE (XDo::Type ("g0 x3"));
    ASSERT_TRUE (XDo::Key ("shift+Return"));
    ASSERT_TRUE (XDo::Type ("g0 y4"));
    XDo::Pump (100);
    EXPECT_EQ (mdi().GetLineCount(), 2);
    ASSERT_TRUE (XDo::Key ("Return"));
    EXPECT_TRUE (idleAt (1, 4.0));
    EXPECT_NEAR (SimulatedMachine::MotorPosition (0), 3.0, 1e-6);
    EXPECT_EQ (mdi().GetHistoryText (0), "G0 X3\nG0 Y4");

    // Up opens the history; Down and Return take the older entry, Return runs it.
    focusLine();
    ASSERT_TRUE (XDo::Key ("Up"));
    XDo::Pump (300);
    auto* box = mdi().GetHistoryBox();
    ASSERT_NE (box, nullptr) << "the history box opened";
    ASSERT_TRUE (XDo::Key ("Down"));
    ASSERT_TRUE (XDo::Key ("Return"));
    XDo::Pump (300);
    EXPECT_EQ (mdi().GetHistoryBox(), nullptr);
    EXPECT_EQ (mdi().getText(), "G0 X10");
    ASSERT_TRUE (XDo::Key ("Return"));
    EXPECT_TRUE (idleAt (0, 10.0));
    EXPECT_EQ (mdi().GetHistoryCount(), 2) << "G0 X10 is among the newest entries: not added again";
}

TEST_F (MdiRealInput, CommandsRunByTheirMdiNameAndMenuEntriesFromTheHistory)
{
    focusLine();
    ASSERT_TRUE (XDo::Type ("/editme"));
    ASSERT_TRUE (XDo::Key ("Return"));
    EXPECT_EQ (edits, 1);
    ASSERT_GE (mdi().GetHistoryCount(), 1);
    EXPECT_EQ (mdi().GetHistoryText (0), "/editme") << "the whole text as typed";
    EXPECT_EQ (mdi().GetHistoryEntry (0)->command, editProgram);

    // A menu command leaves its entry; chosen from the history it runs again.
    window().menuItemSelected (editProgram, 0);
    EXPECT_EQ (edits, 2);
    const auto entry = "//" + shell->GetCommands().GetCommand (editProgram)->GetDisplayName();
    EXPECT_EQ (mdi().GetHistoryText (0), entry);
    focusLine();
    ASSERT_TRUE (XDo::Key ("Tab"));
    XDo::Pump (300);
    ASSERT_NE (mdi().GetHistoryBox(), nullptr);
    ASSERT_TRUE (XDo::Key ("Return"));
    XDo::Pump (300);
    EXPECT_EQ (mdi().getText(), entry);
    ASSERT_TRUE (XDo::Key ("Return"));
    EXPECT_EQ (edits, 3);

    // Typed by hand the same text runs nothing.
    focusLine();
    ASSERT_TRUE (XDo::Type (entry));
    ASSERT_TRUE (XDo::Key ("Return"));
    EXPECT_EQ (edits, 3);
}

TEST_F (MdiRealInput, SafetyKeysActWhileTheLineHasTheFocusAndInItsWarningWhichEscapeOnlyCloses)
{
    focusLine();
    ASSERT_TRUE (XDo::Type ("g0 x1"));
    ASSERT_TRUE (XDo::Key ("F5"));
    EXPECT_EQ (stops, 1) << "Stop by its key while the line has the focus";
    EXPECT_EQ (mdi().getText(), "G0 X1") << "the text stays";
    ASSERT_TRUE (XDo::Key ("Escape"));
    EXPECT_EQ (estops, 1) << "Escape is the emergency stop";
    EXPECT_FALSE (mdi().hasKeyboardFocus (true)) << "and gives the focus back to the main window";

    // While a program runs a line is refused at once with a warning box. The
    // safety keys act in the box, except its own closing keys: Escape (the
    // emergency stop's key) and Return only close it.
    ASSERT_TRUE (SimulatedMachine::Run ("G90 G1 X40 F200"));
    ASSERT_TRUE (SimulatedMachine::WaitFor ([] { return SimulatedMachine::MotorPosition (0) > 0.5; }, 5000));
    focusLine();
    mdi().setText ({}, true);
    ASSERT_TRUE (XDo::Type ("g0 y7"));
    ASSERT_TRUE (XDo::Key ("Return"));
    XDo::PumpUntil ([] { return modalCount() == 1; });
    ASSERT_EQ (modalCount(), 1) << "the warning box is open";
    auto* box = dynamic_cast<MdiWarningBox*> (juce::ModalComponentManager::getInstance()->getModalComponent (0));
    ASSERT_NE (box, nullptr);
    EXPECT_TRUE (box->GetMessageText().contains ("Motion engine is not ready!"));
    EXPECT_GT (SimulatedMachine::MotorPosition (0), 0.5) << "the message thread went on while the box is open";
    ASSERT_TRUE (XDo::Key ("F5"));
    EXPECT_TRUE (XDo::PumpUntil ([&] { return stops == 2; })) << "Stop by its key inside the box";
    EXPECT_EQ (modalCount(), 1) << "and the box stays open";
    ASSERT_TRUE (XDo::Key ("Escape"));
    EXPECT_TRUE (XDo::PumpUntil ([&] { return modalCount() == 0; }, 15000)) << "Escape closes the box";
    XDo::Pump (200);
    EXPECT_EQ (estops, 1) << "Escape that closed the box reached the emergency stop";

    // Return closes it too, and nothing else.
    focusLine();
    mdi().setText ({}, true);
    ASSERT_TRUE (XDo::Type ("g0 y8"));
    ASSERT_TRUE (XDo::Key ("Return"));
    ASSERT_TRUE (XDo::PumpUntil ([] { return modalCount() == 1; }));
    ASSERT_TRUE (XDo::Key ("Return"));
    EXPECT_TRUE (XDo::PumpUntil ([&] { return modalCount() == 0; }, 15000)) << "Return closes the box";
    XDo::Pump (200);
    EXPECT_EQ (estops, 1);
    EXPECT_EQ (stops, 2);
    MyGlobals.motionEngine.RequestStop();
    ASSERT_TRUE (SimulatedMachine::WaitFor (SimulatedMachine::IsIdle, 10000));
    EXPECT_NEAR (SimulatedMachine::MotorPosition (1), 0.0, 1e-9) << "the refused line never ran";
    EXPECT_FALSE (mdi().GetHistoryText (0) == "G0 Y7");
}

TEST_F (MdiRealInput, TheWarningOfAWrongLineIsTitledByTheErrorInTheProgramsLookAboveTheMainWindow)
{
    ApplyLookAndFeelColours();   // as start-up does
    focusLine();
    ASSERT_TRUE (XDo::Type ("G1 X"));
    ASSERT_TRUE (XDo::Key ("Return"));
    ASSERT_TRUE (XDo::PumpUntil ([] { return modalCount() == 1; })) << "the warning box did not open";
    auto* box = dynamic_cast<MdiWarningBox*> (juce::ModalComponentManager::getInstance()->getModalComponent (0));
    ASSERT_NE (box, nullptr);
    EXPECT_EQ (box->getName(), "Error in G-Code!") << "the title the operator reads";
    ASSERT_TRUE (XDo::PumpUntil ([box] { return box->isShowing() && box->getPeer() != nullptr; }));

    // Drawn in the colours of the program, as every other window.
    const auto image = box->createComponentSnapshot (box->getLocalBounds());
    EXPECT_EQ (image.getPixelAt (6, box->getHeight() - 6).getARGB(), juce::Colour (MySettings.uiColorBack).getARGB())
        << "the box's background";

    // Its native window belongs to the main window's, so that a window
    // manager keeps it above the main window.
    EXPECT_EQ (XDo::TransientFor (*box), XDo::WindowId (window())) << "WM_TRANSIENT_FOR of the box";

    ASSERT_TRUE (XDo::Key ("Return"));
    EXPECT_TRUE (XDo::PumpUntil ([] { return modalCount() == 0; })) << "Return closes the box";
}

TEST_F (MdiRealInput, ACharacterTypedInTheMainWindowStartsTheLine)
{
    window().grabKeyboardFocus();
    XDo::Pump (150);
    ASSERT_FALSE (mdi().hasKeyboardFocus (true));
    ASSERT_TRUE (XDo::Type ("g1"));
    XDo::Pump (150);
    EXPECT_TRUE (mdi().hasKeyboardFocus (true));
    EXPECT_EQ (mdi().getText(), "G1");
}

TEST_F (MdiRealInput, TheHistoryIsSavedAtShutDownAndLoadedAtStartUp)
{
    mdi().AddToHistory ("G0 X5", 0);
    mdi().AddToHistory ("//" + shell->GetCommands().GetCommand (editProgram)->GetDisplayName(), editProgram);
    shell->SaveMdiHistory();
    EXPECT_EQ (MyGlobals.settingsStore.getValue ("mdiHistoryCount"), "2");
    mdi().ClearHistory();
    EXPECT_EQ (mdi().GetHistoryCount(), 0);
    shell->LoadMdiHistory();
    ASSERT_EQ (mdi().GetHistoryCount(), 2);
    EXPECT_EQ (mdi().GetHistoryEntry (0)->command, editProgram);
    EXPECT_EQ (mdi().GetHistoryText (1), "G0 X5");
}
