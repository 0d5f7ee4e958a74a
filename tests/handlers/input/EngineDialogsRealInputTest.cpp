// The motion engine's dialogs in the main window on the X server, against the
// simulated machine: a program's message comments and the engine's own alerts
// open a window and hold the run until the operator closes it; a program's
// dialog waits for the operator, takes the typed value with OK and ends the
// run with Cancel; the cycle entries of the Machine menu and the tool and
// surface measuring scripts ask before they do anything; the toolbar's
// emergency stop still acts while one of these windows is open. The windows
// are answered with real clicks and keys (xdotool).
#include "support/gui/input/MainWindowFixture.h"
#include "commands/RemoteFixture.h"
#include "input/XDo.h"
#include "globals/SimulatedMachine.h"

#include "app/MainForm.h"
#include "app/ShellLifecycle.h"
#include "commands/CommandArgsStruct.h"
#include "motion/MotionControlBlock.h"
#include "shell/engine/MotionEngineDlg.h"
#include "support/gui/LookFixture.h"

#include <cmath>
#include <vector>

using PanelsTest::SimulatedMachine;

namespace
{
// How long the pointer rests on a menu entry before the next step, so that a submenu has time to
// open.
constexpr juce::uint32 menuSettleMs = 350;

// Starts programs through the command layer and answers the resulting windows through real input.
// The Open functions look once and may return null, the WaitFor functions poll them, and
// ClickAndClose presses a button and polls until the window is gone. The returned pointers belong
// to the windows and must not be used after the window has closed. The position helpers read the
// simulated motors, so they show what the machine did and not what was commanded.
class EngineDialogsRealInput : public CorvantixTest::MainWindowFixture
{
protected:
    EngineDialogsRealInput() : MainWindowFixture (Options().Profile ("Dialogs").Simulator().CommandPipe().StartUpSettings()) {}

    static double x() { return SimulatedMachine::MotorPosition (0); }
    static double z() { return SimulatedMachine::MotorPosition (2); }
    static int request() { return MyGlobals.motionEngine.GetControlRequest(); }
    // An engine without work can still have moves waiting in the machine's buffer, so both have to
    // be empty.
    static bool idle() { return MyGlobals.motionEngine.IsIdle() && MyGlobals.machineState.IsBuffEmpty(); }
    // Stricter than idle(): no stop or other request may be pending and the engine must accept a
    // command. This is the state to wait for before starting something new.
    static bool ready() { return idle() && request() == MotionControlBlock::requestNone && MyGlobals.motionEngine.IsReadyForCommand(); }

    /** Loads a program with File/Open Code and starts it with Machine/Start. */
    void Run (const juce::String& code)
    {
        CommandArgsStruct text;
        text.type = CommandArgsStruct::typeText;
        text.text = code.toStdString();
        // An ASSERT that fails in this function leaves only the function, not the calling test.
        // The test then goes on and fails at its next wait for a window.
        ASSERT_TRUE (SimulatedMachine::WaitFor (ready, 5000));
        ASSERT_TRUE (commands().RunCommand (CommandIds::fileOpenCode, &text));
        ASSERT_TRUE (SimulatedMachine::WaitFor ([] { return MyGlobals.IsProgramLoaded(); }, 10000));
        // Loading is itself work for the engine, so readiness is awaited again before the start
        // command.
        ASSERT_TRUE (SimulatedMachine::WaitFor (ready, 5000));
        ASSERT_TRUE (commands().RunCommand (CommandIds::start, nullptr));
    }

    /** The log from here on: it is cleared, and LogSince gives what follows. */
    static int LogMark()
    {
        MyGlobals.LogClear();
        return 0;
    }
    // The argument is ignored: the text begins at the latest LogMark(), which clears the log for
    // everybody. A second mark therefore discards what followed the first.
    static juce::String LogSince (int) { return MyGlobals.GetLogText(); }

    /** Every showing component of type T on the desktop. */
    template <typename T>
    static std::vector<T*> FindAll (juce::Component& root)
    {
        std::vector<T*> found;
        // A std::function is used because the lambda has to call itself. The root is tested too,
        // and parents come before their children, so the result follows the component tree.
        std::function<void (juce::Component&)> walk = [&] (juce::Component& c) {
            if (auto* t = dynamic_cast<T*> (&c); t != nullptr && t->isShowing())
                found.push_back (t);
            for (auto* child : c.getChildren())
                walk (*child);
        };
        walk (root);
        return found;
    }

    /** The engine's alert, when one is open. */
    static MotionEngineDlg* OpenAlert()
    {
        // Only the top level of the desktop is searched; an alert placed inside another component
        // would not be found.
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* alert = dynamic_cast<MotionEngineDlg*> (desktop.getComponent (i)); alert != nullptr && alert->isShowing())
                return alert;
        return nullptr;
    }

    /** The program's dialog, when one is open: the engine's other window. */
    static juce::AlertWindow* OpenDialog()
    {
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
        {
            auto* c = desktop.getComponent (i);
            // The second cast keeps engine alerts out, so that one window is never reported by
            // both OpenAlert() and OpenDialog().
            if (auto* dialog = dynamic_cast<juce::AlertWindow*> (c);
                dialog != nullptr && dynamic_cast<MotionEngineDlg*> (c) == nullptr && dialog->isShowing())
                return dialog;
        }
        return nullptr;
    }

    // Polls for up to 10 s. The condition stores its last lookup in alert, so the result is null
    // after a timeout and callers have to check it.
    static MotionEngineDlg* WaitForAlert()
    {
        MotionEngineDlg* alert = nullptr;
        SimulatedMachine::WaitFor ([&alert] { return (alert = OpenAlert()) != nullptr; }, 10000);
        return alert;
    }

    // The counterpart of WaitForAlert() for program dialogs, with the same limit and the same null
    // result.
    static juce::AlertWindow* WaitForDialog()
    {
        juce::AlertWindow* dialog = nullptr;
        SimulatedMachine::WaitFor ([&dialog] { return (dialog = OpenDialog()) != nullptr; }, 10000);
        return dialog;
    }

    // Compares the whole label, including case, and returns the first showing match or null.
    static juce::TextButton* Button (juce::Component& window, const juce::String& text)
    {
        for (auto* button : FindAll<juce::TextButton> (window))
            if (button->getButtonText() == text)
                return button;
        return nullptr;
    }

    /** Clicks the window's button of that text and waits until the window has gone. */
    template <typename Window>
    void ClickAndClose (Window* (*open)(), const juce::String& text)
    {
        // The window is passed as a lookup function and not as a pointer, because w may be deleted
        // once the click is handled. The wait below asks open() again and does not touch w.
        // Another window of the same kind that opens straight away would keep that wait going.
        auto* w = open();
        ASSERT_NE (w, nullptr);
        auto* button = Button (*w, text);
        ASSERT_NE (button, nullptr) << text;
        ASSERT_TRUE (XDo::ClickCentre (*button));
        ASSERT_TRUE (SimulatedMachine::WaitFor ([open] { return open() == nullptr; }, 5000)) << text << " did not close the window";
    }

    /** The machine stays where it is for a moment. */
    static bool StaysStill()
    {
        const double bx = x(), bz = z();
        // The condition is never true, so the wait uses up its 400 ms. Only the positions before
        // and after are compared, on X and Z.
        SimulatedMachine::WaitFor ([] { return false; }, 400);
        return std::abs (x() - bx) < 1e-9 && std::abs (z() - bz) < 1e-9;
    }

    /** Waits until the machine has come to rest. */
    static bool ComesToRest()
    {
        double last = x();
        // Each check lets 100 ms pass and compares X with the value of the check before, so two
        // equal readings in a row end the wait. Z is not looked at. A pause longer than 100 ms
        // counts as rest, which is why callers follow up with StaysStill().
        return SimulatedMachine::WaitFor ([&last] {
            juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
            const double now = x();
            const bool still = std::abs (now - last) < 1e-9;
            last = now;
            return still;
        }, 10000);
    }

    // Searches depth first by accessibility role and exact title, without testing the root itself.
    // Visibility is not checked here; that is left to the caller.
    static juce::Component* FindTitled (juce::Component& root, const juce::String& title, juce::AccessibilityRole role)
    {
        for (auto* child : root.getChildren())
        {
            if (auto* h = child->getAccessibilityHandler(); h != nullptr && h->getRole() == role && h->getTitle() == title)
                return child;
            if (auto* found = FindTitled (*child, title, role))
                return found;
        }
        return nullptr;
    }

    /** Opens a menu entry by its path: the top menu with a click, each
        submenu by resting the pointer on its entry, the item with a click. */
    void ClickMenuPath (const juce::String& path)
    {
        // "Machine/Cycle/Drill" gives three parts: Machine is clicked in the menu bar, the pointer
        // rests on Cycle to open its submenu, and Drill is clicked. At least a menu and an item
        // are required.
        const auto parts = juce::StringArray::fromTokens (path, "/", "");
        ASSERT_GE (parts.size(), 2) << path;
        auto* bar = FindTitled (window(), parts[0], juce::AccessibilityRole::menuItem);
        ASSERT_NE (bar, nullptr) << parts[0];
        ASSERT_TRUE (XDo::ClickCentre (*bar));
        for (int level = 1; level < parts.size(); ++level)
        {
            juce::Component* entry = nullptr;
            SimulatedMachine::WaitFor ([&] {
                auto& desktop = juce::Desktop::getInstance();
                // Goes from the last desktop component to the first, and leaves out the main
                // window, whose menu bar has entries of the same role.
                for (int i = desktop.getNumComponents(); --i >= 0 && entry == nullptr;)
                    if (desktop.getComponent (i) != &window())
                        entry = FindTitled (*desktop.getComponent (i), parts[level], juce::AccessibilityRole::menuItem);
                return entry != nullptr && entry->isShowing();
            }, 3000);
            ASSERT_NE (entry, nullptr) << path << ": " << parts[level];
            const auto shown = juce::Time::getMillisecondCounter();
            // The pointer really has to travel to the entry: submenus open under a resting
            // pointer, not through a call.
            ASSERT_TRUE (XDo::MoveTo (*entry, entry->getLocalBounds().getCentre()));
            // The clock ends this wait after menuSettleMs; the limit is 100 ms longer so that it
            // does not cut the rest short.
            SimulatedMachine::WaitFor ([shown] { return juce::Time::getMillisecondCounter() > shown + menuSettleMs; }, menuSettleMs + 100);
            // Every part but the last is a submenu and gets no click.
            if (level + 1 < parts.size())
                continue;
            // Press and release are sent apart with a pause between them, so that the menu can
            // handle the press before the release arrives.
            ASSERT_TRUE (XDo::Run ({ "mousedown", "1" }));
            XDo::Pump (150);
            ASSERT_TRUE (XDo::Run ({ "mouseup", "1" }));
            XDo::Pump (150);
        }
    }

    juce::Component* ToolbarButton (CommandID id)
    {
        // Command states and toolbar are brought up to date first, so that the lookup sees the
        // current items. Toolbar items carry their command id as item id; the result is null when
        // the toolbar or the button is not there.
        commands().UpdateCommandStates (0, 0);
        shell->GetMainForm()->RefreshToolbars (0);
        auto* top = shell->GetMainForm()->GetLayout().GetToolbar (0);
        for (int i = 0; top != nullptr && i < top->getNumItems(); ++i)
            if (top->getItemId (i) == id)
                return top->getItemComponent (i);
        return nullptr;
    }

    /** The probe pin set, so that the measuring scripts get past their check. */
    static void ConfigureProbe()
    {
        // To be called before the script is started from the menu, since the script makes its
        // check when it runs.
        MySettings.probePin[0] = 1;
        MySettings.probeUseToolTable = 0;
    }

};
} // namespace

// Runs one program twice, first confirmed and then cancelled. The print line and the move stand
// after the dialog, so the log and X both tell whether the run went past it.
TEST_F (EngineDialogsRealInput, AProgramsDialogWaitsForTheOperatorTakesTheTypedValueAndCancelEndsTheRun)
{
    // The dialog has one number field with the default 5, stored in the parameter v. G91 makes the
    // move relative, so a completed run adds exactly 1 to X wherever it starts.
    const char* const program = "(msg,Hello)\n"
                                "(dlgname,T)\n"
                                "(dlg,Value,x=0,def=5,param=v)\n"
                                "(dlgshow)\n"
                                "(print,v=#<v>)\n"
                                "G21 G91 G1 X1 F600\n"
                                "M2\n";

    // OK with a typed value: the run goes on with it.
    int mark = LogMark();
    Run (program);
    auto* hello = WaitForAlert();
    ASSERT_NE (hello, nullptr) << "no message window; log ..." << LogSince (mark);
    EXPECT_TRUE (hello->getDescription().contains ("Hello")) << hello->getDescription();
    ClickAndClose (&EngineDialogsRealInput::OpenAlert, "OK");

    auto* dialog = WaitForDialog();
    ASSERT_NE (dialog, nullptr) << "no dialog; log ..." << LogSince (mark);
    EXPECT_EQ (dialog->getName(), "T");
    // Taken while the dialog holds the run, before the only move of the program.
    const double before = x();
    EXPECT_TRUE (StaysStill());
    // The print line comes directly after dlgshow, so its output would be the first sign of a run
    // that does not wait.
    EXPECT_FALSE (LogSince (mark).contains ("v=")) << "the run went on past the dialog";
    EXPECT_FALSE (idle() && MyGlobals.motionEngine.IsReadyForCommand()) << "the run ended while the dialog is open";
    auto editors = FindAll<juce::TextEditor> (*dialog);
    ASSERT_EQ (editors.size(), 1u);
    EXPECT_EQ (editors[0]->getText().getDoubleValue(), 5.0) << "the default is proposed";
    ASSERT_TRUE (XDo::ClickCentre (*editors[0]));
    // Selects the proposed 5, so that the typed 7 replaces it and is not added to it.
    ASSERT_TRUE (XDo::Key ("ctrl+a"));
    ASSERT_TRUE (XDo::Type ("7"));
    ClickAndClose (&EngineDialogsRealInput::OpenDialog, "OK");
    ASSERT_TRUE (SimulatedMachine::WaitFor ([] { return idle() && MyGlobals.motionEngine.IsReadyForCommand(); }, 10000));
    EXPECT_TRUE (LogSince (mark).contains ("v=7")) << LogSince (mark);
    EXPECT_NEAR (x(), before + 1.0, 0.01) << "the move after the dialog runs";

    // Cancel: the run ends there; nothing after the dialog runs.
    mark = LogMark();
    Run (program);
    ASSERT_NE (WaitForAlert(), nullptr);
    ClickAndClose (&EngineDialogsRealInput::OpenAlert, "OK");
    ASSERT_NE (WaitForDialog(), nullptr);
    // The reference is read with the dialog still open, so a move released by Cancel would show as
    // a difference.
    const double atCancel = x();
    ClickAndClose (&EngineDialogsRealInput::OpenDialog, "Cancel");
    ASSERT_TRUE (SimulatedMachine::WaitFor ([] { return idle() && MyGlobals.motionEngine.IsReadyForCommand(); }, 10000));
    EXPECT_TRUE (StaysStill());
    EXPECT_FALSE (LogSince (mark).contains ("v=")) << LogSince (mark);
    EXPECT_NEAR (x(), atCancel, 1e-9) << "the move after a cancelled dialog ran";
}

// Runs three absolute moves with a message after the first and the second. In each comment the bar
// separates the window title from its text, and both spellings, msg and msgdlg, are covered.
TEST_F (EngineDialogsRealInput, MessageCommentsShowAWindowAndHoldTheMotionUntilItIsClosed)
{
    Run ("G21 G90 G0 X0\n"
         "G1 X10 F3000\n"
         "(msg,Tool change|Insert tool 3 and press OK)\n"
         "G1 X20\n"
         "(msgdlg,Second|Check the part)\n"
         "G1 X30\n"
         "M2\n");

    // The position is the end of the move before the message: X10 for the first window and X20 for
    // the second. Less would mean a move cut short, more that the next one had begun.
    struct Stop { const char* title; const char* text; double at; };
    for (const Stop stop : { Stop { "Tool change", "Insert tool 3 and press OK", 10.0 }, Stop { "Second", "Check the part", 20.0 } })
    {
        SCOPED_TRACE (stop.title);
        auto* alert = WaitForAlert();
        ASSERT_NE (alert, nullptr) << "no message window; X " << x();
        EXPECT_EQ (alert->getName(), stop.title);
        EXPECT_TRUE (alert->getDescription().contains (stop.text)) << alert->getDescription();
        // The window may be up while the last move is still running out, so rest is awaited before
        // standstill and position are judged.
        ASSERT_TRUE (ComesToRest());
        EXPECT_TRUE (StaysStill()) << "the motion goes on while the message is open";
        EXPECT_NEAR (x(), stop.at, 0.01);
        ClickAndClose (&EngineDialogsRealInput::OpenAlert, "OK");
    }
    ASSERT_TRUE (SimulatedMachine::WaitFor ([] { return idle() && MyGlobals.motionEngine.IsReadyForCommand(); }, 10000));
    EXPECT_NEAR (x(), 30.0, 0.01);
}

TEST_F (EngineDialogsRealInput, ARunStoppedAtTheSoftLimitShowsTheMachineLimitAlert)
{
    // The limits have to be in force for this test, and the changed setting is published before
    // the run starts.
    MySettings.softLimitsIgnore = 0;
    MyGlobals.PublishLiveSettings();
    // X250 lies beyond the limit of 200 that the check below expects, so the move cannot finish.
    Run ("G21 G90 G0 X0\nG1 X250 F3000\nM2\n");
    auto* alert = WaitForAlert();
    ASSERT_NE (alert, nullptr) << "no alert; X " << x() << ", log ..." << MyGlobals.GetLogText().getLastCharacters (300);
    EXPECT_TRUE (alert->getDescription().contains ("Machine limit reached.")) << alert->getDescription();
    ASSERT_TRUE (ComesToRest());
    // An upper bound only: where exactly the axis halts before the limit is left open.
    EXPECT_LE (x(), 200.0 + 0.01);
    ClickAndClose (&EngineDialogsRealInput::OpenAlert, "OK");
    // Closing the alert has to leave the engine usable again, not stuck in the stopped run.
    EXPECT_TRUE (SimulatedMachine::WaitFor ([] { return idle() && MyGlobals.motionEngine.IsReadyForCommand(); }, 10000));
}

// Opens each cycle entry, cancels it and looks for the block it would have printed. A last pass
// confirms one dialog instead.
TEST_F (EngineDialogsRealInput, TheCycleEntriesShowTheirDialogsAndCancelRunsNothing)
{
    struct Entry
    {
        const char* item;
        const char* title;
        size_t numbers;     ///< number fields
        const char* block;  ///< the start of the block the script prints
    };
    // "Drill" is also the start of "Drill Tap", so this relies on FindTitled() comparing whole
    // titles. The block texts stop after the X, so they do not depend on the proposed coordinates.
    const Entry entries[] = {
        { "Mill Facing", "Cycle Mill Facing", 10, "G98 G72 X" },
        { "Mill Circular Pocket", "Cycle Mill Circular Pocket", 10, "G98 G12 X" },
        { "Drill", "Cycle Drill", 9, "G98 G73 X" },
        { "Drill Tap", "Cycle Drill Tap", 6, "G98 G84 X" },
    };
    for (const auto& entry : entries)
    {
        SCOPED_TRACE (entry.item);
        // Each entry gets a fresh log, so a block printed by an earlier one cannot be taken for
        // its own.
        const int mark = LogMark();
        ASSERT_TRUE (SimulatedMachine::WaitFor (ready, 5000));
        ClickMenuPath (juce::String ("Machine/Cycle/") + entry.item);
        auto* dialog = WaitForDialog();
        ASSERT_NE (dialog, nullptr) << "no dialog; log ..." << LogSince (mark);
        EXPECT_EQ (dialog->getName(), entry.title);
        EXPECT_EQ (FindAll<juce::TextEditor> (*dialog).size(), entry.numbers);
        // The one choice box is the action. It has to propose "Nothing", so that a quick OK does
        // not start the machine.
        const auto choices = FindAll<juce::ComboBox> (*dialog);
        ASSERT_EQ (choices.size(), 1u) << "the Action choice";
        EXPECT_EQ (choices[0]->getText(), "Nothing") << "the proposed action";
        // Looked for while the dialog is open and again after Cancel, as a script could print too
        // early as well as too late.
        EXPECT_FALSE (LogSince (mark).contains (entry.block)) << "the block was printed before the dialog closed";
        ClickAndClose (&EngineDialogsRealInput::OpenDialog, "Cancel");
        ASSERT_TRUE (SimulatedMachine::WaitFor (ready, 10000));
        EXPECT_FALSE (LogSince (mark).contains (entry.block)) << LogSince (mark);
    }

    // OK with the proposed "Nothing": the block is printed, nothing moves.
    const int mark = LogMark();
    const double before = x();
    ClickMenuPath ("Machine/Cycle/Drill");
    ASSERT_NE (WaitForDialog(), nullptr);
    ClickAndClose (&EngineDialogsRealInput::OpenDialog, "OK");
    ASSERT_TRUE (SimulatedMachine::WaitFor (ready, 10000));
    EXPECT_TRUE (LogSince (mark).contains ("G98 G73 X")) << LogSince (mark);
    EXPECT_NEAR (x(), before, 1e-9);
}

// Starts the script from the menu and cancels its first question. Neither motion nor probing may
// come before the tool number is given or after the refusal.
TEST_F (EngineDialogsRealInput, MeasureAllToolsAsksForTheToolNumberAndCancelStopsTheScript)
{
    ConfigureProbe();
    const int mark = LogMark();
    ASSERT_TRUE (SimulatedMachine::WaitFor (ready, 5000));
    ClickMenuPath ("Machine/Tools/Measure All Tools");
    auto* dialog = WaitForDialog();
    ASSERT_NE (dialog, nullptr) << "no tool number dialog; log ..." << LogSince (mark);
    EXPECT_EQ (dialog->getName(), "Measure All Tools");
    const auto editors = FindAll<juce::TextEditor> (*dialog);
    ASSERT_EQ (editors.size(), 1u);
    // Nothing entered yet: the proposal of 0 is shown as the lowest tool
    // number, the one that OK would confirm.
    EXPECT_EQ (editors[0]->getText(), "1");
    // Rest is awaited first, so that a movement still running out is not taken for the start of a
    // measurement.
    ASSERT_TRUE (ComesToRest());
    EXPECT_TRUE (StaysStill()) << "a tool is measured before its number is given";
    ClickAndClose (&EngineDialogsRealInput::OpenDialog, "Cancel");
    ASSERT_TRUE (SimulatedMachine::WaitFor (ready, 10000));
    // Checked only after the engine is ready again, when a script that went on to ask for another
    // tool would have its dialog open.
    EXPECT_EQ (OpenDialog(), nullptr) << "the script asked again after Cancel";
    EXPECT_TRUE (StaysStill());
    // The short word is chosen wide on purpose: a log line that mentions "Probe" in any wording
    // fails the test.
    EXPECT_FALSE (LogSince (mark).contains ("Probe")) << LogSince (mark);
}

// Probing would move Z, so Z is compared with its height before the menu click, both while the
// dialog is open and after Cancel.
TEST_F (EngineDialogsRealInput, MeasureSurfaceShowsItsDialogBeforeProbing)
{
    ConfigureProbe();
    const int mark = LogMark();
    ASSERT_TRUE (SimulatedMachine::WaitFor (ready, 5000));
    // Read before the menu is opened, so a movement made before the dialog appears is caught too.
    const double startZ = z();
    ClickMenuPath ("Machine/Measure/Surface");
    auto* dialog = WaitForDialog();
    ASSERT_NE (dialog, nullptr) << "no dialog; log ..." << LogSince (mark);
    EXPECT_EQ (dialog->getName(), "Measure Surface");
    EXPECT_TRUE (StaysStill()) << "the surface is probed before the dialog is answered";
    EXPECT_NEAR (z(), startZ, 1e-9);
    ClickAndClose (&EngineDialogsRealInput::OpenDialog, "Cancel");
    ASSERT_TRUE (SimulatedMachine::WaitFor (ready, 10000));
    EXPECT_NEAR (z(), startZ, 1e-9);
    EXPECT_FALSE (LogSince (mark).contains ("Probe was expected to trip.")) << LogSince (mark);
}

// Covers both kinds of engine window with the same pattern: a move, a window that holds the run,
// and a second move that must not be needed for the stop to act.
TEST_F (EngineDialogsRealInput, TheToolbarEmergencyStopActsWhileAnEngineWindowIsOpen)
{
    struct Case { const char* name; const char* code; bool alert; };
    const Case cases[] = {
        { "message", "G21 G91 G1 X1 F600\n(msg,Wait|Press OK)\nG1 X1\nM2\n", true },
        { "dialog", "G21 G91 G1 X1 F600\n(dlgname,T)\n(dlg,Value,x=0,def=5,param=v)\n(dlgshow)\nG1 X1\nM2\n", false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Run (c.code);
        // The alert flag selects the kind of window to wait for, as each lookup ignores the other
        // kind.
        ASSERT_TRUE (c.alert ? WaitForAlert() != nullptr : WaitForDialog() != nullptr);
        auto* button = ToolbarButton (CommandIds::emergencyStop);
        ASSERT_NE (button, nullptr);
        // A real click, not RunCommand: the point is that the button still gets the mouse while
        // the window is open.
        ASSERT_TRUE (XDo::ClickCentre (*button));
        // Either value is accepted, because the immediate stop may already have become the stopped
        // state between two looks at the request word.
        EXPECT_TRUE (SimulatedMachine::WaitFor ([] {
            return request() == MotionControlBlock::requestImmediateStop || request() == MotionControlBlock::requestStopped;
        }, 3000)) << "request word " << request();
        // Nobody answers the window here; it has to go away because of the stop.
        EXPECT_TRUE (SimulatedMachine::WaitFor ([] { return OpenAlert() == nullptr && OpenDialog() == nullptr; }, 5000))
            << "the window stays open after the emergency stop";
        // Ends whatever modal state is left, so that the next case starts without it.
        juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
        CommandArgsStruct off;
        // A number argument of 0 switches the emergency stop off. The request word must return to
        // none, because Run() waits for ready() in the next case and that needs it.
        off.type = CommandArgsStruct::typeNumber;
        off.value = 0.0;
        commands().RunCommand (CommandIds::emergencyStop, &off);
        ASSERT_TRUE (SimulatedMachine::WaitFor ([] { return request() == MotionControlBlock::requestNone; }, 5000));
    }
}
