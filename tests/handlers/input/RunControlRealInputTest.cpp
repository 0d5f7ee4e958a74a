// The run controls in the main window on the X server, against the simulated
// machine of a fresh profile: a program is started and each of Emergency
// Stop, Stop and Pause (and the resume) is pressed from the toolbar, the
// Machine menu and its key, with real X events (xdotool); the motion is seen
// to stop or pause and go on. The same commands from the text-command pipe,
// the C API and the pendant, Start File and Start Code over the pipe, File/Open
// through the file chooser, and a command without a handler on the status strip.
#include "commands/RemoteFixture.h"
#include "input/XDo.h"
#include "globals/SimulatedMachine.h"
#include "support/gui/input/MainWindowFixture.h"

#include "app/ShellLifecycle.h"
#include "commands/CommandArgsStruct.h"
#include "commands/PendantCommandHost.h"
#include "handlers/DialogSafety.h"
#include "commands/api/CorvantixApi.h"
#include "motion/MotionControlBlock.h"
#include "motion/MotionInterp.h"
#include "settings/SettingsText.h"
#include "shell/engine/MotionEngineDialogWindows.h"
#include "support/TempFolder.h"
#include "text/KeyCodes.h"
#include "widgets/MyToolbarButton.h"

#include <future>
#include <thread>

using PanelsTest::SimulatedMachine;

namespace
{
constexpr CommandID openDialog = 4, startLoop = 362;

/** A program long enough never to end by itself within a test (195 mm at 10
    mm/s, inside the default soft limits): each source's run starts where the
    one before stopped, and none reaches the end before its stop. */
const char* const longMove = "G21 G90 G1 X195 F600";

/** A popup menu ignores a button release this soon after it opened (ms), with a margin. */
constexpr juce::uint32 menuSettleMs = 350;

enum class Source { toolbar, menu, key };

const char* nameOf (Source s)
{
    return s == Source::toolbar ? "toolbar" : s == Source::menu ? "menu" : "key";
}

class RunControlRealInput : public CorvantixTest::MainWindowFixture
{
protected:
    RunControlRealInput() : MainWindowFixture (Options().Simulator().CommandPipe()) {}

    void SetUpSettings() override
    {
        MySettings.uiDialogType = 0;    // the framework's chooser: no desktop chooser in the test's X server
    }

    /** The table's default keys (Keys.txt), and one for Stop, which has none by default. */
    void SetUpCommands() override
    {
        commands().GetCommand (CommandIds::emergencyStop)->SetBinding (KeyCodes::MakeShortcut (juce::KeyPress::escapeKey, 0), {}, 0);
        commands().GetCommand (CommandIds::pause)->SetBinding (KeyCodes::MakeShortcut (juce::KeyPress::backspaceKey, 0), {}, 0);
        commands().GetCommand (CommandIds::stop)->SetBinding (KeyCodes::MakeShortcut (juce::KeyPress::F8Key, 0), {}, 0);
        commands().RebuildCommandMaps();
    }

    static double x() { return SimulatedMachine::MotorPosition (0); }
    static int request() { return MyGlobals.motionEngine.GetControlRequest(); }
    static bool idle() { return MyGlobals.motionEngine.IsIdle() && MyGlobals.machineState.IsBuffEmpty(); }
    /** The emergency stop is set: requested or done. */
    static bool emergencyStopped()
    {
        return request() == MotionControlBlock::requestImmediateStop || request() == MotionControlBlock::requestStopped;
    }

    /** Loads a program with File/Open Code and waits for the load's end. */
    void Load (const char* code)
    {
        CommandArgsStruct text;
        text.type = CommandArgsStruct::typeText;
        text.text = code;
        ASSERT_TRUE (commands().RunCommand (CommandIds::fileOpenCode, &text));
        ASSERT_TRUE (SimulatedMachine::WaitFor ([] { return MyGlobals.IsProgramLoaded(); }, 10000));
    }

    /** Starts the loaded program with Machine/Start and waits until it moves. */
    void StartMoving()
    {
        ASSERT_TRUE (SimulatedMachine::WaitFor ([] { return idle() && request() == MotionControlBlock::requestNone
                                                            && MyGlobals.motionEngine.IsReadyForCommand(); }, 5000));
        const double start = x();
        startX = start;
        ASSERT_TRUE (commands().RunCommand (CommandIds::start, nullptr));
        ASSERT_TRUE (SimulatedMachine::WaitFor ([start] { return x() > start + 0.5; }, 5000)) << "the program does not move";
    }

    /** Where the last StartMoving started: each source's run starts where
        the one before it stopped. */
    double startX = 0.0;

    /** The machine stays where it is for a moment (after the engine reported its state). */
    static bool StaysStill()
    {
        const double before = x();
        SimulatedMachine::WaitFor ([] { return false; }, 250);
        return std::abs (x() - before) < 1e-9;
    }

    /** Waits until the machine comes to rest (the controller may still run
        out its buffer after the planner has stopped), then that it stays. */
    static bool ComesToRest()
    {
        double last = x();
        const bool rest = SimulatedMachine::WaitFor ([&last] {
            juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
            const double now = x();
            const bool still = std::abs (now - last) < 1e-9;
            last = now;
            return still;
        }, 5000);
        return rest && StaysStill();
    }

    /** Waits for the run to be over and the machine at rest. */
    static bool Stopped() { return SimulatedMachine::WaitFor ([] { return idle(); }, 5000) && StaysStill(); }

    void ClearEmergencyStop()
    {
        CommandArgsStruct off;
        off.type = CommandArgsStruct::typeNumber;
        off.value = 0.0;
        commands().RunCommand (CommandIds::emergencyStop, &off);
        ASSERT_TRUE (SimulatedMachine::WaitFor ([] { return request() == MotionControlBlock::requestNone; }, 5000));
    }

    /** The toolbar buttons follow the command states as the refresh leaves them. */
    void RefreshToolbars()
    {
        commands().UpdateCommandStates (0, 0);
        shell->GetMainForm()->RefreshToolbars (0);
    }

    juce::Component* ToolbarButton (CommandID id)
    {
        auto* top = shell->GetMainForm()->GetLayout().GetToolbar (0);
        for (int i = 0; top != nullptr && i < top->getNumItems(); ++i)
            if (top->getItemId (i) == id)
                return top->getItemComponent (i);
        return nullptr;
    }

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

    /** The first component of type T below root. */
    template <typename T>
    static T* FindDeep (juce::Component& root)
    {
        for (auto* child : root.getChildren())
        {
            if (auto* t = dynamic_cast<T*> (child))
                return t;
            if (auto* t = FindDeep<T> (*child))
                return t;
        }
        return nullptr;
    }

    /** Opens a menu of the menu bar with a click on its name and clicks one of its items. */
    void ClickMenuItem (const juce::String& menu, const juce::String& item)
    {
        auto* bar = FindTitled (window(), menu, juce::AccessibilityRole::menuItem);
        ASSERT_NE (bar, nullptr) << menu;
        ASSERT_TRUE (XDo::ClickCentre (*bar));
        juce::Component* entry = nullptr;
        SimulatedMachine::WaitFor ([&] {
            auto& desktop = juce::Desktop::getInstance();
            for (int i = 0; i < desktop.getNumComponents() && entry == nullptr; ++i)
                if (desktop.getComponent (i) != &window())
                    entry = FindTitled (*desktop.getComponent (i), item, juce::AccessibilityRole::menuItem);
            return entry != nullptr && entry->isShowing();
        }, 3000);
        ASSERT_NE (entry, nullptr) << item;
        const auto shown = juce::Time::getMillisecondCounter();
        // A menu takes no button release in its first 250 ms, and it follows
        // the mouse on a timer: the pointer rests on the entry, the button is
        // held over one tick of that timer.
        ASSERT_TRUE (XDo::MoveTo (*entry, entry->getLocalBounds().getCentre()));
        SimulatedMachine::WaitFor ([shown] { return juce::Time::getMillisecondCounter() > shown + menuSettleMs; }, menuSettleMs + 100);
        ASSERT_TRUE (XDo::Run ({ "mousedown", "1" }));
        XDo::Pump (150);
        ASSERT_TRUE (XDo::Run ({ "mouseup", "1" }));
        XDo::Pump (150);
    }

    /** Presses a run control from one source; false when the source was not found. */
    void Press (CommandID id, Source source)
    {
        switch (source)
        {
            case Source::toolbar:
            {
                RefreshToolbars();
                auto* button = ToolbarButton (id);
                ASSERT_NE (button, nullptr) << id;
                ASSERT_TRUE (button->isEnabled()) << id << " is drawn disabled";
                ASSERT_TRUE (XDo::ClickCentre (*button));
                break;
            }
            case Source::menu:
            {
                const char* item = id == CommandIds::emergencyStop ? "Emergency Stop" : id == CommandIds::stop ? "Stop" : "Pause";
                ClickMenuItem ("Machine", item);
                break;
            }
            case Source::key:
                window().grabKeyboardFocus();
                XDo::Pump (50);
                ASSERT_TRUE (XDo::Key (id == CommandIds::emergencyStop ? "Escape" : id == CommandIds::stop ? "F8" : "BackSpace"));
                break;
        }
        XDo::Pump (50);
    }

    /** Sees each press of a key in a window before the window's own handling:
        what the state was at each of them. */
    struct PressWatch : juce::KeyListener
    {
        explicit PressWatch (std::function<int()> s) : state (std::move (s)) {}
        bool keyPressed (const juce::KeyPress&, juce::Component*) override
        {
            seen.push_back (state());
            return false;
        }
        std::function<int()> state;
        std::vector<int> seen;
    };

    /** Holds the key down in the main window until the window has had its
        first press and at least four repeats, then lets it go; the state at
        each press and, last, once the machine had time to act on the last. */
    std::vector<int> Hold (const char* key, std::function<int()> state)
    {
        window().grabKeyboardFocus();
        XDo::Pump (50);
        PressWatch watch (state);
        window().addKeyListener (&watch);
        XDo::Run ({ "keydown", key });
        const bool repeated = XDo::PumpUntil ([&watch] { return watch.seen.size() >= 5; }, 8000);
        XDo::Run ({ "keyup", key });
        window().removeKeyListener (&watch);
        EXPECT_TRUE (repeated) << "the key did not repeat: " << watch.seen.size() << " presses";
        XDo::Pump (300);
        watch.seen.push_back (state());
        return watch.seen;
    }

    /** How often the state changed along the presses. */
    static int Changes (const std::vector<int>& states)
    {
        int n = 0;
        for (size_t i = 1; i < states.size(); ++i)
            n += states[i] != states[i - 1] ? 1 : 0;
        return n;
    }

    /** Asks over the pipe from a thread of its own while the message loop runs here. */
    std::string Ask (const std::string& request)
    {
        auto reply = std::async (std::launch::async, [this, request] {
            CorvantixTest::RawClient client (runtime->SocketPath());
            return client.Ask (request);
        });
        SimulatedMachine::WaitFor ([&reply] { return reply.wait_for (std::chrono::seconds (0)) == std::future_status::ready; }, 20000);
        return reply.get();
    }
};
} // namespace

TEST_F (RunControlRealInput, EmergencyStopFromTheToolbarTheMenuAndItsKeyStopsTheProgram)
{
    Load (longMove);
    for (Source source : { Source::toolbar, Source::menu, Source::key })
    {
        SCOPED_TRACE (nameOf (source));
        StartMoving();
        Press (CommandIds::emergencyStop, source);
        EXPECT_TRUE (SimulatedMachine::WaitFor (emergencyStopped, 3000))
            << "request word " << request();
        EXPECT_TRUE (Stopped()) << "X " << x();
        EXPECT_LT (x() - startX, 50.0) << "from X " << startX;
        EXPECT_LT (x(), 190.0) << "stopped before the program's end";
        ClearEmergencyStop();
    }
}

TEST_F (RunControlRealInput, StopFromTheToolbarTheMenuAndAKeyEndsTheRun)
{
    Load (longMove);
    for (Source source : { Source::toolbar, Source::menu, Source::key })
    {
        SCOPED_TRACE (nameOf (source));
        StartMoving();
        Press (CommandIds::stop, source);
        EXPECT_TRUE (Stopped()) << "X " << x();
        EXPECT_LT (x() - startX, 50.0) << "from X " << startX;
        EXPECT_LT (x(), 190.0) << "stopped before the program's end";
        EXPECT_EQ (request(), MotionControlBlock::requestNone) << "a stop leaves no emergency stop";
    }
}

TEST_F (RunControlRealInput, AHeldRunControlKeyActsOnceHoweverLongItIsHeld)
{
    // Each key held through several of its repeats: the first press acts,
    // the repeats do nothing. The state is whether the key's action holds.
    struct Case
    {
        CommandID command;
        const char* key;
        bool running;
        std::function<int()> acted;
    };
    const Case cases[] = {
        { CommandIds::emergencyStop, "Escape", false, [] { return emergencyStopped() ? 1 : 0; } },
        { CommandIds::emergencyStop, "Escape", true, [] { return emergencyStopped() ? 1 : 0; } },
        { CommandIds::pause, "BackSpace", true, [] {
              return request() == MotionControlBlock::requestPause || request() == MotionControlBlock::requestPaused ? 1 : 0; } },
        { CommandIds::stop, "F8", true, [] { return MyGlobals.motionEngine.IsIdle() ? 1 : 0; } },
    };
    Load (longMove);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.key) + (c.running ? " while running" : " idle"));
        if (c.running)
            StartMoving();
        const auto states = Hold (c.key, c.acted);
        ASSERT_GE (states.size(), 2u);
        EXPECT_EQ (states.front(), 0) << "before the first press";
        EXPECT_EQ (states.back(), 1) << "the key's action holds after the release";
        EXPECT_EQ (Changes (states), 1) << "the repeats acted again";
        if (c.command == CommandIds::emergencyStop)
            ClearEmergencyStop();
        if (c.command == CommandIds::pause)
            commands().RunCommand (CommandIds::stop, nullptr);
        ASSERT_TRUE (Stopped());
    }
}

TEST_F (RunControlRealInput, PauseFromEachSourceHoldsTheMachineAndThePauseAgainResumes)
{
    Load (longMove);
    StartMoving();
    for (Source source : { Source::toolbar, Source::menu, Source::key })
    {
        SCOPED_TRACE (nameOf (source));
        Press (CommandIds::pause, source);
        ASSERT_TRUE (SimulatedMachine::WaitFor ([] { return request() == MotionControlBlock::requestPaused; }, 3000))
            << "request word " << request();
        ASSERT_TRUE (ComesToRest()) << "X " << x();
        EXPECT_FALSE (MyGlobals.motionEngine.IsIdle()) << "a pause keeps the run";
        const double held = x();
        Press (CommandIds::pause, source);
        EXPECT_TRUE (SimulatedMachine::WaitFor ([held] { return x() > held + 0.5; }, 5000)) << "no resume: X " << x();
    }
    // Start resumes a program that the planner holds at rest (the request word
    // says "paused" from the start of the deceleration).
    Press (CommandIds::pause, Source::toolbar);
    ASSERT_TRUE (SimulatedMachine::WaitFor ([] { return MyGlobals.motionEngine.GetInterpState() == MotionInterp::statePaused; }, 3000));
    ASSERT_TRUE (ComesToRest());
    const double held = x();
    EXPECT_TRUE (commands().RunCommand (CommandIds::start, nullptr)) << "planner state " << (int) MyGlobals.motionEngine.GetInterpState()
        << " engine state " << MyGlobals.motionEngine.GetState();
    EXPECT_TRUE (SimulatedMachine::WaitFor ([held] { return x() > held + 0.5; }, 5000));
    EXPECT_TRUE (commands().RunCommand (CommandIds::stop, nullptr));
    EXPECT_TRUE (Stopped());
}

TEST_F (RunControlRealInput, ThePipeTheCApiAndThePendantStopAndPauseTheProgram)
{
    Load (longMove);
    PendantCommandHost pendant (MyGlobals, commands());
    auto onHidThread = [] (auto action) { std::thread (action).join(); };

    struct Way
    {
        const char* name;
        std::function<void()> estop;
    };
    const Way estops[] = {
        { "pipe estop", [this] { EXPECT_EQ (Ask ("estop"), "1"); } },
        { "pipe cmdexec 349", [this] { EXPECT_EQ (Ask ("cmdexec 349"), "1"); } },
        { "C API", [] { EXPECT_EQ (EStop (1), 1); } },
        { "pendant", [&] { onHidThread ([&pendant] { pendant.EmergencyStop(); }); } },
        { "pendant key", [&] { onHidThread ([&pendant] { pendant.RunCommandAndWait (CommandIds::emergencyStop); }); } },
    };
    for (const auto& way : estops)
    {
        SCOPED_TRACE (way.name);
        StartMoving();
        way.estop();
        EXPECT_TRUE (SimulatedMachine::WaitFor (emergencyStopped, 3000));
        EXPECT_TRUE (Stopped());
        ClearEmergencyStop();
    }

    const Way stops[] = {
        { "pipe stop", [this] { EXPECT_EQ (Ask ("stop"), "1"); } },
        { "pipe cmdexec 351", [this] { EXPECT_EQ (Ask ("cmdexec 351"), "1"); } },
        { "C API", [] { EXPECT_EQ (Stop(), 1); } },
        { "pendant", [&] { onHidThread ([&pendant] { pendant.RunSafetyCommand (CommandIds::stop); }); } },
    };
    for (const auto& way : stops)
    {
        SCOPED_TRACE (way.name);
        StartMoving();
        way.estop();
        EXPECT_TRUE (Stopped());
        EXPECT_EQ (request(), MotionControlBlock::requestNone);
    }

    // Pause and resume: the pipe's toggle, the command, the C API.
    StartMoving();
    struct PauseWay { const char* name; std::function<void()> pause, resume; };
    const PauseWay pauses[] = {
        { "pipe pause", [this] { EXPECT_EQ (Ask ("pause"), "1"); }, [this] { EXPECT_EQ (Ask ("pause"), "1"); } },
        { "pipe cmdexec 352", [this] { EXPECT_EQ (Ask ("cmdexec 352"), "1"); }, [this] { EXPECT_EQ (Ask ("cmdexec 352"), "1"); } },
        { "C API", [] { EXPECT_EQ (Pause (1), 1); }, [] { EXPECT_EQ (Pause (0), 1); } },
        { "pendant", [&] { onHidThread ([&pendant] { pendant.RunSafetyCommand (CommandIds::pause); }); },
          [] { EXPECT_EQ (Pause (0), 1); } },
    };
    for (const auto& way : pauses)
    {
        SCOPED_TRACE (way.name);
        way.pause();
        ASSERT_TRUE (SimulatedMachine::WaitFor ([] { return request() == MotionControlBlock::requestPaused; }, 3000));
        ASSERT_TRUE (ComesToRest());
        const double held = x();
        way.resume();
        EXPECT_TRUE (SimulatedMachine::WaitFor ([held] { return x() > held + 0.5; }, 5000));
    }
    EXPECT_EQ (Ask ("stop"), "1");
    EXPECT_TRUE (Stopped());
}

TEST_F (RunControlRealInput, StartFileAndStartCodeOverThePipeRunInTheProgram)
{
    ASSERT_TRUE (SimulatedMachine::WaitFor ([] { return idle() && MyGlobals.motionEngine.IsReadyForCommand(); }, 5000));
    double before = x();
    EXPECT_EQ (Ask ("startcode G21 G91 G1 X2 F1200"), "1");
    EXPECT_TRUE (SimulatedMachine::WaitFor ([before] { return idle() && std::abs (x() - before - 2.0) < 0.01; }, 10000))
        << "X " << x() << " from " << before;

    CorvantixTest::TempFolder folder;
    const auto job = folder.File ("job.nc");
    ASSERT_TRUE (job.replaceWithText ("G21 G91\nG1 X-1.5 F1200\n"));
    ASSERT_TRUE (SimulatedMachine::WaitFor ([] { return MyGlobals.motionEngine.IsReadyForCommand(); }, 5000));
    before = x();
    EXPECT_EQ (Ask ("startfile " + job.getFullPathName().toStdString()), "1");
    EXPECT_TRUE (SimulatedMachine::WaitFor ([before] { return idle() && std::abs (x() - before + 1.5) < 0.01; }, 10000))
        << "X " << x() << " from " << before;

    // A name that is not there starts nothing.
    EXPECT_EQ (Ask ("startfile " + folder.File ("none.nc").getFullPathName().toStdString()), "0");
}

TEST_F (RunControlRealInput, FileOpenFromTheToolbarLoadsTheProgramChosenInTheChooser)
{
    CorvantixTest::TempFolder folder;
    const auto program = folder.File ("chosen.nc");
    ASSERT_TRUE (program.replaceWithText ("G21 G90\nG0 X1\nG0 X2\nG0 X3\n"));
    // The chooser starts in the folder of the last program opened.
    SettingsText::Set (MySettings.fileLastOpen, folder.File ("earlier.nc").getFullPathName());

    // The chooser is modal: its answer is typed from within its own loop.
    bool typed = false;
    int tries = 0;
    std::function<void()> answer = [&] {
        auto* modal = juce::Component::getCurrentlyModalComponent();
        auto* name = modal != nullptr ? FindDeep<juce::TextEditor> (*modal) : nullptr;
        if (name == nullptr || ! name->isShowing())
        {
            if (++tries < 200)
                juce::Timer::callAfterDelay (50, answer);
            else if (modal != nullptr)
                modal->exitModalState (0);   // fail rather than hang
            return;
        }
        EXPECT_TRUE (MyGlobals.IsLocked()) << "the interface is locked while the chooser is open";
        XDo::ClickCentre (*name);
        XDo::Type ("chosen.nc");
        XDo::Key ("Return");
        typed = true;
    };
    juce::Timer::callAfterDelay (100, answer);
    Press (openDialog, Source::toolbar);
    EXPECT_TRUE (SimulatedMachine::WaitFor ([&typed] { return typed; }, 10000));
    ASSERT_TRUE (SimulatedMachine::WaitFor ([] { return MyGlobals.IsProgramLoaded(); }, 10000));
    EXPECT_EQ (juce::String (MyGlobals.program.fileName.c_str()), program.getFullPathName());
    EXPECT_EQ (MyGlobals.program.lines.GetLineCount(), 4);
    EXPECT_FALSE (MyGlobals.IsLocked()) << "the lock is lifted again";

    // File/Close from the menu empties it.
    ClickMenuItem ("File", "Close");
    EXPECT_TRUE (SimulatedMachine::WaitFor ([] { return ! MyGlobals.IsProgramLoaded(); }, 3000));
}

TEST_F (RunControlRealInput, TheEmergencyStopButtonActsWhileAHandlersDialogIsOpen)
{
    Load (longMove);
    // The loop count question is modal; its toolbar's Emergency Stop still takes the click.
    RefreshToolbars();
    auto* estop = ToolbarButton (CommandIds::emergencyStop);
    ASSERT_NE (estop, nullptr);
    bool clicked = false, forced = false;
    int tries = 0;
    std::function<void()> press = [&] {
        auto* modal = juce::Component::getCurrentlyModalComponent();
        if (dynamic_cast<juce::AlertWindow*> (modal) == nullptr)
        {
            if (++tries < 200)
                juce::Timer::callAfterDelay (50, press);
            else if (modal != nullptr)
                modal->exitModalState (0);
            return;
        }
        XDo::ClickCentre (*estop);
        clicked = SimulatedMachine::WaitFor (emergencyStopped, 3000);
        // The machine is idle: Escape typed into the question only cancels it.
        modal->toFront (true);
        XDo::Pump (100);
        XDo::Key ("Escape");
        if (SimulatedMachine::WaitFor ([modal] { return juce::Component::getCurrentlyModalComponent() != modal; }, 3000))
            return;
        forced = true;
        modal->exitModalState (0);
    };
    juce::Timer::callAfterDelay (100, press);
    EXPECT_FALSE (commands().RunCommand (startLoop, nullptr)) << "cancelled";
    EXPECT_TRUE (clicked) << "the emergency stop did not pass the dialog";
    EXPECT_FALSE (forced) << "Escape did not cancel the question";
    EXPECT_TRUE (MyGlobals.motionEngine.IsIdle());
    ClearEmergencyStop();
}

TEST_F (RunControlRealInput, EscapeClosesTheEnginesWindowsAndLeavesTheEmergencyStop)
{
    // The engine's alert and its dialog: Escape is theirs, the pause key
    // still acts from inside them while the machine runs.
    struct Closed : MotionEngineDialogs::Listener
    {
        void AlertClosed (bool ok) override { alerts.push_back (ok); }
        void CustomDialogClosed (bool ok, const std::vector<double>&) override { customs.push_back (ok); }
        std::vector<bool> alerts, customs;
    } closed;
    MotionEngineDialogWindows windows;
    windows.SetListener (&closed);
    auto modalOpen = [] { return juce::Component::getCurrentlyModalComponent() != nullptr; };
    Load (longMove);

    for (bool emergencyStopOn : { false, true })
    {
        SCOPED_TRACE (emergencyStopOn ? "with the emergency stop set" : "with the emergency stop clear");
        if (emergencyStopOn)
        {
            CommandArgsStruct on;
            on.type = CommandArgsStruct::typeNumber;
            on.value = 1.0;
            commands().RunCommand (CommandIds::emergencyStop, &on);
            ASSERT_TRUE (SimulatedMachine::WaitFor (emergencyStopped, 3000));
        }
        windows.ShowAlert (MotionEngineDialogs::iconWarning, "Error", "Machine limit reached.");
        ASSERT_TRUE (XDo::PumpUntil (modalOpen));
        juce::Component::getCurrentlyModalComponent()->toFront (true);
        XDo::Pump (100);
        ASSERT_TRUE (XDo::Key ("Escape"));
        EXPECT_TRUE (XDo::PumpUntil ([&] { return closed.alerts.size() == 1; })) << "Escape did not close the alert";
        EXPECT_EQ (closed.alerts, std::vector<bool> { false });

        MotionEngineDialogs::CustomDialog dialog;
        dialog.title = "Tool";
        MotionEngineDialogs::CustomItem number;
        number.caption = "Tool number";
        number.value = 1.0;
        number.maximum = 999.0;
        dialog.items.push_back (number);
        windows.ShowCustom (dialog);
        ASSERT_TRUE (XDo::PumpUntil (modalOpen));
        juce::Component::getCurrentlyModalComponent()->toFront (true);
        XDo::Pump (100);
        ASSERT_TRUE (XDo::Key ("Escape"));
        EXPECT_TRUE (XDo::PumpUntil ([&] { return closed.customs.size() == 1; })) << "Escape did not close the dialog";
        EXPECT_EQ (closed.customs, std::vector<bool> { false }) << "Escape cancels";
        XDo::Pump (200);
        EXPECT_EQ (emergencyStopped(), emergencyStopOn) << "Escape in the engine's windows reached the emergency stop";
        closed.alerts.clear();
        closed.customs.clear();
    }
    ClearEmergencyStop();

    // While a program runs the pause key acts from inside the alert.
    StartMoving();
    windows.ShowAlert (MotionEngineDialogs::iconInformation, "Tool change", "Insert tool 3 and press OK");
    ASSERT_TRUE (XDo::PumpUntil (modalOpen));
    juce::Component::getCurrentlyModalComponent()->toFront (true);
    XDo::Pump (100);
    ASSERT_TRUE (XDo::Key ("BackSpace"));
    EXPECT_TRUE (SimulatedMachine::WaitFor ([] { return request() == MotionControlBlock::requestPaused; }, 3000))
        << "the pause key did not act in the alert: request word " << request();
    EXPECT_TRUE (closed.alerts.empty()) << "and the alert stays open";
    ASSERT_TRUE (XDo::Key ("Return"));
    EXPECT_TRUE (XDo::PumpUntil ([&] { return closed.alerts.size() == 1; }));
    EXPECT_EQ (closed.alerts, std::vector<bool> { true });
    EXPECT_FALSE (emergencyStopped());
    commands().RunCommand (CommandIds::stop, nullptr);
    EXPECT_TRUE (Stopped());
}

TEST_F (RunControlRealInput, EscapeInAHandlersQuestionOnlyClosesItWhileTheMachineRuns)
{
    // A question of the handlers (as Open File asks before it discards a
    // change) open while a program runs: Escape cancels it and leaves the
    // machine running, the pause key still acts from inside it.
    Load (longMove);
    StartMoving();
    SafetyModalWindow<juce::AlertWindow> box (commands(), shell->GetMainForm()->GetFacts(), "Open File",
                                              "Discard the changes?", juce::MessageBoxIconType::QuestionIcon);
    box.addButton ("OK", 1, juce::KeyPress (juce::KeyPress::returnKey));
    box.addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
    int result = -1;
    box.enterModalState (true, juce::ModalCallbackFunction::create ([&result] (int r) { result = r; }), false);
    box.toFront (true);
    XDo::Pump (150);
    ASSERT_TRUE (XDo::Key ("BackSpace"));
    EXPECT_TRUE (SimulatedMachine::WaitFor ([] { return request() == MotionControlBlock::requestPaused; }, 3000))
        << "the pause key did not act in the question: request word " << request();
    ASSERT_TRUE (XDo::Key ("BackSpace"));
    ASSERT_TRUE (SimulatedMachine::WaitFor ([] { return request() == MotionControlBlock::requestNone; }, 3000));
    ASSERT_TRUE (XDo::Key ("Escape"));
    EXPECT_TRUE (XDo::PumpUntil ([&result] { return result >= 0; })) << "Escape did not cancel the question";
    EXPECT_EQ (result, 0);
    XDo::Pump (200);
    EXPECT_FALSE (emergencyStopped()) << "Escape in the question reached the emergency stop";
    const double later = x();
    EXPECT_TRUE (SimulatedMachine::WaitFor ([later] { return x() > later + 0.5; }, 5000)) << "the run did not go on";
    if (box.isCurrentlyModal())
        box.exitModalState (0);
    commands().RunCommand (CommandIds::stop, nullptr);
    EXPECT_TRUE (Stopped());
}

TEST_F (RunControlRealInput, TheToolbarFollowsTheEmergencyStopAndStartWorksAfterItsRelease)
{
    // The main form refreshes on the state manager's ticks, as in the program
    // (its start-up checks find nothing to tell).
    MyGlobals.settingsWritable.store (true);
    shell->RegisterMainForm (MyGlobals.stateManager);
    MyGlobals.stateManager.Start (MySettings.uiRefreshRate);
    struct Unregister
    {
        ShellLifecycle& shell;
        ~Unregister()
        {
            MyGlobals.stateManager.Stop();
            shell.UnregisterMainForm (MyGlobals.stateManager);
        }
    } unregister { *shell };
    Load (longMove);
    RefreshToolbars();
    XDo::Pump (300);
    auto* estop = dynamic_cast<MyToolbarButton*> (ToolbarButton (CommandIds::emergencyStop));
    auto* start = dynamic_cast<MyToolbarButton*> (ToolbarButton (CommandIds::start));
    ASSERT_NE (estop, nullptr);
    ASSERT_NE (start, nullptr);
    ASSERT_TRUE (SimulatedMachine::WaitFor ([start] { return start->isEnabled(); }, 3000)) << "Start is enabled with a program loaded";
    ASSERT_FALSE (estop->getToggleState());

    // The toolbar is never refreshed by hand from here on: it follows by itself.
    ASSERT_TRUE (XDo::ClickCentre (*estop));
    ASSERT_TRUE (SimulatedMachine::WaitFor (emergencyStopped, 3000));
    EXPECT_TRUE (XDo::PumpUntil ([&] { return estop->getToggleState() && ! start->isEnabled(); }, 3000))
        << "the toolbar shows no emergency stop: stop " << (int) estop->getToggleState() << ", Start enabled "
        << (int) start->isEnabled();

    ASSERT_TRUE (XDo::ClickCentre (*estop));
    ASSERT_TRUE (SimulatedMachine::WaitFor ([] { return request() == MotionControlBlock::requestNone; }, 3000));
    EXPECT_TRUE (XDo::PumpUntil ([&] { return ! estop->getToggleState() && start->isEnabled(); }, 3000))
        << "the toolbar still shows the emergency stop";

    // Start from the toolbar now starts the program.
    const double before = x();
    ASSERT_TRUE (XDo::ClickCentre (*start));
    EXPECT_TRUE (SimulatedMachine::WaitFor ([before] { return x() > before + 0.5; }, 5000)) << "the toolbar's Start did nothing";
    EXPECT_TRUE (XDo::PumpUntil ([&] { return ! start->isEnabled(); }, 3000)) << "Start stays enabled while the program runs";

    // An emergency stop from outside the window (the C API) is followed too.
    EXPECT_EQ (EStop (1), 1);
    ASSERT_TRUE (SimulatedMachine::WaitFor (emergencyStopped, 3000));
    EXPECT_TRUE (XDo::PumpUntil ([&] { return estop->getToggleState() && ! start->isEnabled(); }, 3000))
        << "the toolbar did not follow an emergency stop from another source";
    ClearEmergencyStop();
    EXPECT_TRUE (XDo::PumpUntil ([&] { return ! estop->getToggleState() && start->isEnabled(); }, 3000));
}

TEST_F (RunControlRealInput, ACommandWithoutAHandlerTellsTheOperatorOnTheStatusStrip)
{
    // A command of the table whose handler is still to come (the families fill the table over time).
    CommandID missing = 0;
    for (CommandID id = 1; id < commands().GetCommandCount() && missing == 0; ++id)
        if (const auto* record = commands().GetCommand (id); record != nullptr && record->row.dispatch == CommandDispatch::handler
                                                               && ! record->row.takesArgs && record->row.family == CommandFamily::none
                                                               && commands().GetHandlers().Find (id) == nullptr)
            missing = id;
    if (missing == 0)
        GTEST_SKIP() << "every command has its handler";
    EXPECT_FALSE (commands().RunCommand (missing, nullptr));
    EXPECT_TRUE (shell->GetMainForm()->GetStatusText().startsWith ("Command not available:"))
        << shell->GetMainForm()->GetStatusText();
}
