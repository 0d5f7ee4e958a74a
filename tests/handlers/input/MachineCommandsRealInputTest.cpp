// The machine commands in the main window on the X server, against the
// simulated machine: coolant, spindle, outputs, limits and overrides from the
// Machine menu, a key and the text-command pipe, checked by what the
// simulator reports; a command script that moves the machine, and its
// refusal while a program runs or the emergency stop is set; the G92 offset
// typed into the coordinate setter and the program run through it.
#include "commands/RemoteFixture.h"
#include "input/XDo.h"
#include "panels/SimulatedMachine.h"

#include "app/ShellLifecycle.h"
#include "commands/CommandArgsStruct.h"
#include "motion/MotionControlBlock.h"
#include "support/TempFolder.h"
#include "support/gui/LookFixture.h"
#include "text/KeyCodes.h"
#include "widgets/MyRadioButton.h"
#include "windows/dialogs/Comp_Coord.h"

#include <future>

using PanelsTest::SimulatedMachine;

namespace
{
constexpr CommandID flood = 395, spindle = 396, softLimits = 388, moveToZero = 644, workOffsetTo = 709;
constexpr juce::uint32 menuSettleMs = 350;
const char* const longMove = "G21 G90 G1 X100 F600";

class MachineCommandsRealInput : public CorvantixTest::LookFixture
{
protected:
    void SetUp() override
    {
        LookFixture::SetUp();
        if (! XDo::IsAvailable())
            GTEST_SKIP() << "xdotool is not installed";
        savedProfiles = MyGlobals.profilesFolder;
        savedProfile = MyGlobals.profileName;
        MyGlobals.profilesFolder = profiles.Folder().getFullPathName() + juce::File::getSeparatorString();
        MyGlobals.profileName = "Machine";
        runtime = std::make_unique<CorvantixTest::ScopedRuntimeDir>();
        shell = std::make_unique<ShellLifecycle>();
        shell->InitCommands();
        shell->CreateMainWindow (false);
        machine = std::make_unique<SimulatedMachine> (false);
        // The settings applied as start-up applies them once the window is
        // up: the program takes its feeds and traverse rates from them.
        commands().SetMainSettings (nullptr);
        commands().GetCommand (flood)->SetBinding (KeyCodes::MakeShortcut (juce::KeyPress::F11Key, 0), {}, 0);
        commands().GetCommand (softLimits)->SetBinding (KeyCodes::MakeShortcut (juce::KeyPress::F12Key, 0), {}, 0);
        commands().RebuildCommandMaps();
        window().setBounds (40, 40, 1100, 760);
        window().UpdateSettings();
        window().toFront (true);
        XDo::Pump (400);
    }

    void TearDown() override
    {
        if (shell != nullptr)
        {
            juce::PopupMenu::dismissAllActiveMenus();
            juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
            XDo::Pump (100);
            MyGlobals.machineState.SetEStop (0);
            MyGlobals.motionEngine.RequestStop();
            SimulatedMachine::WaitFor ([] { return MyGlobals.motionEngine.IsIdle(); }, 5000);
            // The settings application started the pendant's thread; shut-down ends it.
            MyGlobals.hidManager.StopThread();
            machine.reset();
            shell->ShutdownCommands();
            shell->DeleteWindows();
            shell.reset();
            MyGlobals.profilesFolder = savedProfiles;
            MyGlobals.profileName = savedProfile;
        }
        runtime.reset();
        LookFixture::TearDown();
    }

    MainWindow& window() { return *shell->GetMainWindow(); }
    CommandsCls& commands() { return shell->GetCommands(); }
    static double x() { return SimulatedMachine::MotorPosition (0); }
    static bool idle() { return MyGlobals.motionEngine.IsIdle() && MyGlobals.machineState.IsBuffEmpty(); }
    static bool ready() { return idle() && MyGlobals.motionEngine.IsReadyForCommand(); }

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
        ASSERT_TRUE (XDo::MoveTo (*entry, entry->getLocalBounds().getCentre()));
        SimulatedMachine::WaitFor ([shown] { return juce::Time::getMillisecondCounter() > shown + menuSettleMs; }, menuSettleMs + 100);
        ASSERT_TRUE (XDo::Run ({ "mousedown", "1" }));
        XDo::Pump (150);
        ASSERT_TRUE (XDo::Run ({ "mouseup", "1" }));
        XDo::Pump (150);
    }

    std::string Ask (const std::string& request)
    {
        auto reply = std::async (std::launch::async, [this, request] {
            CorvantixTest::RawClient client (runtime->SocketPath());
            return client.Ask (request);
        });
        SimulatedMachine::WaitFor ([&reply] { return reply.wait_for (std::chrono::seconds (0)) == std::future_status::ready; }, 20000);
        return reply.get();
    }

    /** The open dialog of the kind on the desktop, or null. */
    template <typename Dialog>
    static Dialog* FindDialog()
    {
        std::function<Dialog* (juce::Component&)> find = [&find] (juce::Component& c) -> Dialog* {
            if (auto* d = dynamic_cast<Dialog*> (&c))
                return d;
            for (auto* child : c.getChildren())
                if (auto* d = find (*child))
                    return d;
            return nullptr;
        };
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* d = find (*desktop.getComponent (i)))
                return d;
        return nullptr;
    }

    /** Waits until the simulator reports the condition. */
    static bool Reports (const std::function<bool()>& condition) { return SimulatedMachine::WaitFor (condition, 5000); }

    CorvantixTest::TempFolder profiles;
    juce::String savedProfiles, savedProfile;
    std::unique_ptr<CorvantixTest::ScopedRuntimeDir> runtime;
    std::unique_ptr<ShellLifecycle> shell;
    std::unique_ptr<SimulatedMachine> machine;
};
} // namespace

TEST_F (MachineCommandsRealInput, CoolantSpindleAndOutputsFromTheMenuAKeyAndThePipe)
{
    auto& state = MyGlobals.machineState;
    ASSERT_TRUE (Reports (ready));

    struct Step
    {
        const char* name;
        std::function<void()> press;
        std::function<bool()> reported;
    };
    const Step steps[] = {
        { "menu Mist on", [this] { ClickMenuItem ("Machine", "Mist"); }, [&state] { return state.GetMist(); } },
        { "pipe Mist off", [this] { EXPECT_EQ (Ask ("cmdexec 394"), "1"); }, [&state] { return ! state.GetMist(); } },
        { "key Flood on", [this] { window().grabKeyboardFocus(); XDo::Pump (50); ASSERT_TRUE (XDo::Key ("F11")); },
          [&state] { return state.GetFlood(); } },
        { "pipe Flood off", [this] { EXPECT_EQ (Ask ("cmdexec 395"), "1"); }, [&state] { return ! state.GetFlood(); } },
        { "pipe Spindle on", [this] { EXPECT_EQ (Ask ("cmdexec 396"), "1"); }, [&state] { return state.GetSpindleDir() != 0; } },
        { "pipe Spindle off", [this] { EXPECT_EQ (Ask ("cmdexec 396"), "1"); }, [&state] { return state.GetSpindleDir() == 0; } },
        { "pipe Output On 2", [this] { EXPECT_EQ (Ask ("cmdexecval 401|2"), "1"); }, [&state] { return (state.GetOutput() & 4u) != 0; } },
        { "pipe Output Toggle 2", [this] { EXPECT_EQ (Ask ("cmdexecval 400|2"), "1"); }, [&state] { return (state.GetOutput() & 4u) == 0; } },
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.name);
        step.press();
        EXPECT_TRUE (Reports (step.reported));
        commands().UpdateCommandStates (0, 0);
    }
    EXPECT_FALSE (commands().GetCommand (spindle)->checked.load());
}

TEST_F (MachineCommandsRealInput, SoftLimitsAndOverrideResetOverThePipeFollowTheirNumbers)
{
    MySettings.softLimitsIgnore = 3;
    EXPECT_EQ (Ask ("cmdexecval 388|1"), "1");
    EXPECT_EQ (MySettings.softLimitsIgnore, 0) << "1 enables the soft limits";
    EXPECT_EQ (Ask ("cmdexecval 388|0"), "1");
    EXPECT_EQ (MySettings.softLimitsIgnore, 3);
    window().grabKeyboardFocus();
    XDo::Pump (50);
    ASSERT_TRUE (XDo::Key ("F12"));
    EXPECT_TRUE (SimulatedMachine::WaitFor ([] { return MySettings.softLimitsIgnore == 0; }, 3000));

    EXPECT_EQ (Ask ("cmdexecval 372|3.7"), "1");
    EXPECT_EQ (MySettings.speedFeedOverride, MySettings.uiSpeedOverrideFeedMax) << "clamped to the maximum";
    EXPECT_EQ (Ask ("cmdexec 372"), "1");
    EXPECT_EQ (MySettings.speedFeedOverride, 1.0);
}

TEST_F (MachineCommandsRealInput, AMoveScriptMovesTheMachineButNotWhileAProgramRunsOrInEmergencyStop)
{
    auto* record = commands().GetCommand (moveToZero);
    ASSERT_NE (record, nullptr);
    ASSERT_TRUE (CommandsCls::SaveTextFile (commands().GetCommandScriptFile (record), "G21 G91 G0 X3\n", true));

    ASSERT_TRUE (Reports (ready));
    double before = x();
    EXPECT_EQ (Ask ("cmdexec 644"), "1");
    EXPECT_TRUE (SimulatedMachine::WaitFor ([before] { return idle() && std::abs (x() - before - 3.0) < 0.01; }, 10000))
        << "X " << x() << " from " << before;

    // A program runs: the move is refused and the program goes on alone.
    CommandArgsStruct text;
    text.type = CommandArgsStruct::typeText;
    text.text = longMove;
    ASSERT_TRUE (commands().RunCommand (CommandIds::fileOpenCode, &text));
    ASSERT_TRUE (SimulatedMachine::WaitFor ([] { return MyGlobals.IsProgramLoaded(); }, 10000));
    ASSERT_TRUE (Reports (ready));
    ASSERT_TRUE (commands().RunCommand (CommandIds::start, nullptr));
    ASSERT_TRUE (SimulatedMachine::WaitFor ([before] { return x() > before + 4.0; }, 5000));
    EXPECT_FALSE (commands().RunCommand (moveToZero, nullptr));
    EXPECT_EQ (Ask ("cmdexec 644"), "0");

    // Emergency stop: still refused.
    EXPECT_EQ (Ask ("estop_enable"), "1");
    ASSERT_TRUE (SimulatedMachine::WaitFor ([] { return idle(); }, 5000));
    before = x();
    EXPECT_FALSE (commands().RunCommand (moveToZero, nullptr));
    SimulatedMachine::WaitFor ([] { return false; }, 300);
    EXPECT_NEAR (x(), before, 1e-9);
    EXPECT_TRUE (MyGlobals.GetLogText().contains ("emergency stop"));
}

TEST_F (MachineCommandsRealInput, AG92OffsetTypedIntoTheCoordinateSetterMovesTheProgram)
{
    ASSERT_TRUE (Reports (ready));
    MyGlobals.program.modalState.workOffset = POSITION::Zero();
    commands().UpdateCommandStates (workOffsetTo, workOffsetTo);
    ASSERT_TRUE (commands().RunCommand (workOffsetTo, nullptr));
    Comp_Coord* dialog = nullptr;
    ASSERT_TRUE (SimulatedMachine::WaitFor ([&dialog] { return (dialog = FindDialog<Comp_Coord>()) != nullptr && dialog->isShowing(); }, 5000));
    XDo::Pump (200);
    auto& row = dialog->GetAxisRow (0);
    ASSERT_TRUE (XDo::ClickCentre (*row.GetTextBox()));
    ASSERT_TRUE (XDo::Key ("ctrl+a"));
    ASSERT_TRUE (XDo::Type ("12.5"));
    ASSERT_TRUE (XDo::Key ("Return"));
    XDo::Pump (100);
    auto* mark = dialog->GetMark (0).GetButton (0);
    ASSERT_NE (mark, nullptr);
    ASSERT_TRUE (XDo::Click (*mark, { 9, mark->getHeight() / 2 }));
    XDo::Pump (100);
    ASSERT_TRUE (XDo::ClickCentre (dialog->GetOkButton()));
    ASSERT_TRUE (SimulatedMachine::WaitFor ([] { return FindDialog<Comp_Coord>() == nullptr; }, 5000));
    ASSERT_TRUE (SimulatedMachine::WaitFor ([] { return MyGlobals.program.modalState.workOffset[0] == 12.5 && ready(); }, 10000))
        << "G92 X " << MyGlobals.program.modalState.workOffset[0];
    EXPECT_EQ (MyGlobals.program.modalState.workOffset[1], 0.0) << "an axis without its mark keeps its offset";

    // A program to X 0 ends at the offset.
    CommandArgsStruct text;
    text.type = CommandArgsStruct::typeText;
    text.text = "G21 G90 G0 X0";
    ASSERT_TRUE (commands().RunCommand (CommandIds::fileOpenCode, &text));
    ASSERT_TRUE (SimulatedMachine::WaitFor ([] { return MyGlobals.IsProgramLoaded(); }, 10000));
    ASSERT_TRUE (Reports (ready));
    ASSERT_TRUE (commands().RunCommand (CommandIds::start, nullptr));
    EXPECT_TRUE (SimulatedMachine::WaitFor ([] { return idle() && std::abs (x() - 12.5) < 0.01; }, 10000)) << "X " << x();
}
