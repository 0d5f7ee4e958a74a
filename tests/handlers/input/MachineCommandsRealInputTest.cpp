// The machine commands in the main window on the X server, against the
// simulated machine: coolant, spindle, outputs, limits and overrides from the
// Machine menu, a key and the text-command pipe, checked by what the
// simulator reports; a command script that moves the machine, and its
// refusal while a program runs or the emergency stop is set; the G92 offset
// typed into the coordinate setter and the program run through it; and a
// table of the program, view, override, I/O, tool, move, points and camera,
// panel, jog speed and operator commands, each from a key (some from their
// menu entry) and over the pipe, checked by their effect.
#include "support/gui/input/MainWindowFixture.h"
#include "commands/RemoteFixture.h"
#include "input/XDo.h"
#include "globals/SimulatedMachine.h"

#include "app/MainForm.h"
#include "app/ShellHandlerWindows.h"
#include "app/ShellLifecycle.h"
#include "commands/CommandArgsStruct.h"
#include "motion/MotionControlBlock.h"
#include "support/TempFolder.h"
#include "support/gui/LookFixture.h"
#include "text/KeyCodes.h"
#include "widgets/MyRadioButton.h"
#include "windows/dialogs/Comp_Coord.h"

#include <cmath>
#include <future>

using PanelsTest::SimulatedMachine;

namespace
{
constexpr CommandID flood = 395, spindle = 396, softLimits = 388, moveToZero = 644, workOffsetTo = 709;
constexpr juce::uint32 menuSettleMs = 350;
const char* const longMove = "G21 G90 G1 X100 F600";

class MachineCommandsRealInput : public CorvantixTest::MainWindowFixture
{
protected:
    MachineCommandsRealInput() : MainWindowFixture (Options().Profile ("Machine").Simulator().CommandPipe().StartUpSettings()) {}

    void SetUpCommands() override
    {
        commands().GetCommand (flood)->SetBinding (KeyCodes::MakeShortcut (juce::KeyPress::F11Key, 0), {}, 0);
        commands().GetCommand (softLimits)->SetBinding (KeyCodes::MakeShortcut (juce::KeyPress::F12Key, 0), {}, 0);
        commands().RebuildCommandMaps();
    }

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

    void ClickMenuItem (const juce::String& menu, const juce::String& item) { ClickMenuPath (menu + "/" + item); }

    /** Opens a menu entry by its path ("View/Show/Show Grid"): the top menu
        with a click, each submenu by resting the pointer on its entry, the
        item with a click. Each level is looked for in the newest pop-up. */
    void ClickMenuPath (const juce::String& path)
    {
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
                for (int i = desktop.getNumComponents(); --i >= 0 && entry == nullptr;)
                    if (desktop.getComponent (i) != &window())
                        entry = FindTitled (*desktop.getComponent (i), parts[level], juce::AccessibilityRole::menuItem);
                return entry != nullptr && entry->isShowing();
            }, 3000);
            ASSERT_NE (entry, nullptr) << path << ": " << parts[level];
            const auto shown = juce::Time::getMillisecondCounter();
            ASSERT_TRUE (XDo::MoveTo (*entry, entry->getLocalBounds().getCentre()));
            SimulatedMachine::WaitFor ([shown] { return juce::Time::getMillisecondCounter() > shown + menuSettleMs; }, menuSettleMs + 100);
            if (level + 1 < parts.size())
                continue;   // a submenu opens under the resting pointer
            ASSERT_TRUE (XDo::Run ({ "mousedown", "1" }));
            XDo::Pump (150);
            ASSERT_TRUE (XDo::Run ({ "mouseup", "1" }));
            XDo::Pump (150);
        }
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
    // The jog speed and the camera offset moves too.
    const double jogSpeed = MySettings.jogSpeedCurrent;
    EXPECT_EQ (Ask ("cmdexecval 996|20"), "0");
    EXPECT_EQ (Ask ("cmdexec 999"), "0");
    EXPECT_EQ (MySettings.jogSpeedCurrent, jogSpeed);
    EXPECT_EQ (Ask ("cmdexec 663"), "0");
    EXPECT_EQ (Ask ("cmdexec 664"), "0");
    EXPECT_EQ (Ask ("cmdexec 833"), "0");

    // Emergency stop: still refused.
    EXPECT_EQ (Ask ("estop_enable"), "1");
    ASSERT_TRUE (SimulatedMachine::WaitFor ([] { return idle(); }, 5000));
    before = x();
    EXPECT_FALSE (commands().RunCommand (moveToZero, nullptr));
    EXPECT_FALSE (commands().RunCommand (663, nullptr));
    EXPECT_FALSE (commands().RunCommand (833, nullptr));
    EXPECT_FALSE (commands().RunCommand (999, nullptr));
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

// One command or more of each Part of the program, view and machine commands,
// as a table through the command table: each row's command is bound to a key
// and pressed in the window (some rows also chosen from their menu entry),
// then asked for over the text-command pipe, and each time the effect is
// read back from the window, the settings, the program's state or the
// simulator. A row's arm sets up what it starts from and gives the check.
TEST_F (MachineCommandsRealInput, EachPartsCommandsFromTheMenuAKeyAndThePipeOnTheSimulator)
{
    auto& form = *shell->GetMainForm();
    ShellListing listing (form);
    ShellView3D view (form.GetLayout().GetMid().GetView3D());
    ShellPanels panels (form);
    auto& state = MyGlobals.machineState;
    auto& modal = MyGlobals.program.modalState;
    auto& points = MyGlobals.motionEngine.GetPointList();
    auto& s = MySettings;
    ASSERT_TRUE (Reports (ready));

    const juce::String program = "G21 G90\nG0 X0 Y0\nG1 X5 F600\nG1 X10\nG1 X15\nG1 X20\nM30\n";
    CommandArgsStruct text;
    text.type = CommandArgsStruct::typeText;
    text.text = program.toStdString();
    ASSERT_TRUE (commands().RunCommand (CommandIds::fileOpenCode, &text));
    ASSERT_TRUE (SimulatedMachine::WaitFor ([] { return MyGlobals.IsProgramLoaded(); }, 10000));
    ASSERT_TRUE (Reports (ready));
    modal.workOffset = POSITION::Zero();
    modal.operatorOffset = POSITION::Zero();
    const auto pastedFile = profiles.Folder().getChildFile ("pasted.nc");
    ASSERT_TRUE (pastedFile.replaceWithText ("G21 G90 G0 X1 (from the file)\n"));

    auto programText = [] { return juce::String (MyGlobals.program.lines.GetText (1 << 20)); };
    auto near = [] (double a, double b, double tolerance = 1e-6) { return std::abs (a - b) <= tolerance; };
    auto workX = [] { return MyGlobals.machineState.GetWorkUnitsPosition()[0]; };
    auto moveBy = [] (double dx) {
        const double to = x() + dx;
        SimulatedMachine::Run ("G21 G91 G0 X" + juce::String (dx) + "\nG90\n");
        SimulatedMachine::WaitFor ([to] { return ready() && std::abs (x() - to) < 0.01; }, 10000);
    };
    auto flips = [] (int& setting) {
        const int before = setting;
        return std::function<bool()> ([&setting, before] { return (setting != 0) != (before != 0); });
    };
    int pastes = 0, clears = 0, undos = 0;

    using Check = std::function<bool()>;
    struct Row
    {
        const char* part;
        CommandID id;
        const char* menu;       ///< menu path, or null: no menu route
        bool key;               ///< pressed through a key bound to the command
        std::string pipe;       ///< the request; empty: "cmdexec " + id
        const char* reply;      ///< what the pipe answers
        std::function<Check()> arm;
    };
    const Row rows[] = {
        // 20.122 Program menu
        { "Program/Lines/Next", 307, "Program/Lines/Next", true, {}, "1",
          [&] { const int b = listing.GetSelectedLine(); return Check ([&, b] { return listing.GetSelectedLine() > b; }); } },
        { "Program/Lines/Previous", 309, nullptr, true, {}, "1",
          [&] { const int b = listing.GetSelectedLine(); return Check ([&, b] { return b > 0 && listing.GetSelectedLine() == b - 1; }); } },
        { "Program/Lines/Optional Block Enabled", 318, nullptr, true, {}, "1", [&] { return flips (s.gcodeOptionalBlock); } },
        { "Program/Clear", 338, nullptr, true, {}, "1",
          [&] {
              // Two different shifts, so that the undo list keeps both (an equal one is not pushed again).
              modal.transformation.Shift (clears++ == 0 ? 5.0 : 7.0, 0.0, 0.0);
              return Check ([&] { return ! modal.transformation.IsActive(); });
          } },
        { "Program/Undo", 339, nullptr, true, {}, "1",
          [&] {
              const double shift = undos++ == 0 ? 7.0 : 5.0;
              return Check ([&, shift] { return modal.transformation.IsActive() && modal.transformation.GetShiftX() == shift; });
          } },
        { "Program/Copy To Clipboard", 344, "Program/Copy To Clipboard", true, {}, "1",
          [&] { juce::SystemClipboard::copyTextToClipboard ("-"); return Check ([&] { return juce::SystemClipboard::getTextFromClipboard() == programText(); }); } },
        { "Program/Paste From Clipboard: a text, then a file's path", 346, nullptr, true, {}, "1",
          [&] {
              // The first paste is a program text, the second the path of a file.
              const bool file = (pastes++ % 2) == 1;
              juce::SystemClipboard::copyTextToClipboard (file ? pastedFile.getFullPathName() : juce::String ("G21 G90 G0 X2 (pasted text)\n"));
              const juce::String mark = file ? "(from the file)" : "(pasted text)";
              return Check ([&, mark] { return MyGlobals.IsProgramLoaded() && programText().contains (mark); });
          } },
        // 20.123 View menu
        { "View/Zoom In", 268, "View/Zoom In", true, {}, "1",
          [&] { const double f = view.GetCamera().fieldOfView; return Check ([&, f] { return near (view.GetCamera().fieldOfView, f / 1.15, 1e-5); }); } },
        { "View/Zoom Out", 269, nullptr, true, {}, "1",
          [&] { const double f = view.GetCamera().fieldOfView; return Check ([&, f] { return near (view.GetCamera().fieldOfView, f * 1.15, 1e-5); }); } },
        { "View/Top View", 264, nullptr, true, {}, "1",
          [&] { view.SetRotation ({ 0.3, 0.2, 0.0 }); return Check ([&] { const auto r = view.GetCamera().rotation; return near (r.x, 0.0) && near (r.y, 0.0); }); } },
        { "View/Show/Show Grid", 276, "View/Show/Show Grid", true, {}, "1", [&] { return flips (s.displayGrid); } },
        { "View/Panel/Utilities", 293, nullptr, true, {}, "1", [&] { return flips (s.displayPanelMid); } },
        // 20.131 Override commands
        { "Machine/Override/Feed/Increase", 373, "Machine/Overrides/Feed/Increase", true, {}, "1",
          [&] { s.speedFeedOverride = 1.0; return Check ([&] { return near (s.speedFeedOverride, 1.1); }); } },
        { "Machine/Override/Feed/Decrease", 374, nullptr, true, {}, "1",
          [&] { s.speedFeedOverride = 1.0; return Check ([&] { return near (s.speedFeedOverride, 0.9); }); } },
        { "Machine/Override/Single Step", 385, nullptr, true, {}, "1", [&] { return flips (s.singleStepEnabled); } },
        { "Machine/Override/Speed Override Enable", 364, nullptr, true, {}, "1",
          [&] { const bool b = state.IsOverrideSpeedEnabled(); return Check ([&, b] { return state.IsOverrideSpeedEnabled() != b; }); } },
        // 20.132 Machine I/O commands (coolant, spindle and outputs: the test above)
        // The simulator models neither the motors' enable nor the hard limits
        // (it reports both off), so Motors Enable always switches on here and
        // only the mirror is read back.
        { "Machine/Motors/Motors Enable", 387, nullptr, true, {}, "1",
          [&] { modal.motorsEnabled = false; return Check ([&] { return modal.motorsEnabled; }); } },
        // 20.133 Tool commands
        { "Machine/Tools/Select with a number", 539, nullptr, false, "cmdexecval 539|2", "1",
          [&] { return Check ([&] { return ready() && modal.currentTool == 2; }); } },
        // 20.134 Move and position commands
        { "Machine/Move/Axis To Zero/X", 648, nullptr, true, {}, "1",
          [&] {
              // The program's transformation that the Undo rows restored would shift the work position.
              modal.transformation.Reset();
              moveBy (4.0);
              return Check ([&] { return ready() && near (workX(), 0.0, 0.01); });
          } },
        { "Machine/Move/To Value X 7", 646, nullptr, false, "cmdexecintval 646|0|7", "1",
          [&] { return Check ([&] { return ready() && near (workX(), 7.0, 0.01); }); } },
        { "Machine/Tool Offset/Enabled", 772, nullptr, true, {}, "1",
          [&] { const bool b = modal.toolOffsetActive; return Check ([&, b] { return modal.toolOffsetActive != b; }); } },
        // 20.135 Points and camera commands
        { "Machine/Points/Add From Position", 825, "Machine/Points/Add From Position", true, {}, "1",
          [&] {
              const int n = points.GetCount();
              return Check ([&, n] { return points.GetCount() == n + 1 && near (points.GetVertex (n)->end[0], x(), 1e-6); });
          } },
        { "Machine/Points/Clear", 824, nullptr, true, {}, "1", [&] { return Check ([&] { return points.GetCount() == 0; }); } },
        { "Machine/Camera/Set Offset/Read 1 after Mark", 831, nullptr, true, {}, "1",
          [&] {
              EXPECT_TRUE (commands().RunCommand (830, nullptr)) << "Mark";
              moveBy (2.0);
              return Check ([&] { return near (s.cameraOffset1[0], -2.0, 1e-3); });
          } },
        { "Machine/Camera/Set Offset/Calibrate Scale", 835, nullptr, true, {}, "1",
          [&] { s.displayCamSlider = 50; s.cameraCalDist = 10.0; s.displayCamScale = 1.0; return Check ([&] { return s.displayCamScale == 5.0; }); } },
        // 20.136 Panel and jog speed commands
        { "Machine/Panel/Next", 938, nullptr, true, {}, "1",
          [&] { panels.SetPositionTab (0); return Check ([&] { return panels.GetPositionTab() == 1; }); } },
        { "Machine/Panel/Prev", 939, nullptr, true, {}, "1",
          [&] { panels.SetPositionTab (2); return Check ([&] { return panels.GetPositionTab() == 1; }); } },
        { "Jog/Jog Speed/Increase", 999, nullptr, true, {}, "1",
          [&] { s.jogSpeedCurrent = 10.0; return Check ([&] { return near (s.jogSpeedCurrent, 11.0); }); } },
        { "Jog/Jog Speed/Decrease", 1000, nullptr, true, {}, "1",
          [&] { s.jogSpeedCurrent = 11.0; return Check ([&] { return near (s.jogSpeedCurrent, 10.0); }); } },
        { "Jog/Jog Speed/Set 0", 996, nullptr, false, "cmdexecval 996|0", "1",
          [&] { return Check ([&] { return near (s.jogSpeedCurrent, 0.01); }); } },
        // 20.137 Operator offset and controller commands
        { "Machine/Operator/Axis To Zero X", 968, nullptr, false, "cmdexecval 968|0", "0",
          [&] { modal.operatorOffset[0] = 99.0; return Check ([&] { return near (modal.operatorOffset[0], -x()); }); } },
        { "Machine/Operator/Offset To Y 2.5", 971, nullptr, false, "cmdexecintval 971|1|2.5", "0",
          [&] { return Check ([&] { return modal.operatorOffset[1] == 2.5; }); } },
        { "Machine/Controller/Advanced/Check Memory on the simulator", 978, nullptr, false, {}, "0",
          [&] { return Check ([] { return true; }); } },
    };

    const auto key = KeyCodes::MakeShortcut (juce::KeyPress::F9Key, 0);
    // The key belongs to the row's command alone.
    for (CommandID id = 0; id < commands().GetCommandCount(); ++id)
        if (auto* command = commands().GetCommand (id); command != nullptr && command->keyCode.load() == key)
            command->SetBinding (0, command->GetMdiAlias(), command->inputFlags.load());
    CommandInfo* bound = nullptr;
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.part);
        auto* command = commands().GetCommand (row.id);
        ASSERT_NE (command, nullptr);
        std::vector<std::pair<const char*, std::function<void()>>> routes;
        if (row.menu != nullptr)
            routes.push_back ({ "menu", [&] {
                ClickMenuPath (row.menu);
                // A menu left open by a failed step would take the next steps' clicks and keys.
                juce::PopupMenu::dismissAllActiveMenus();
            } });
        if (row.key)
            routes.push_back ({ "key", [&] { window().grabKeyboardFocus(); XDo::Pump (50); ASSERT_TRUE (XDo::Key ("F9")); } });
        const std::string request = row.pipe.empty() ? "cmdexec " + std::to_string (row.id) : row.pipe;
        routes.push_back ({ "pipe", [&] { EXPECT_EQ (Ask (request), row.reply); } });

        if (bound != nullptr)
            bound->SetBinding (0, bound->GetMdiAlias(), bound->inputFlags.load());
        command->SetBinding (key, command->GetMdiAlias(), command->inputFlags.load());
        commands().RebuildCommandMaps();
        bound = command;
        for (const auto& [route, press] : routes)
        {
            SCOPED_TRACE (route);
            const auto check = row.arm();
            ASSERT_TRUE (SimulatedMachine::WaitFor ([] { return ready(); }, 10000));
            commands().UpdateCommandStates (0, 0);
            press();
            EXPECT_TRUE (SimulatedMachine::WaitFor (check, 10000))
                << "X " << x() << ", work X " << workX() << ", ready " << ready() << ", request " << request
                << ", log ..." << MyGlobals.GetLogText().getLastCharacters (300);
        }
    }
}
