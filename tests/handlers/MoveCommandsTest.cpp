// The script commands of the Machine menu through the command table: which
// command's script each one runs, the axis submenus, "To Value" and "To ...",
// the tools, and the refusal of moves while a program runs or the emergency
// stop is set.
#include "MachineHandlersFixture.h"

#include "handlers/MoveCommands.h"
#include "settings/SettingsStruct.h"

#include <iterator>

using namespace HandlersTest;

namespace
{
constexpr CommandID moveToZero = 644, moveTo = 645, moveToValue = 646, moveAxisToZero = 647;
constexpr CommandID unwind = 682, coordinateSystemTo = 739, coordinateSystemToValue = 740;
constexpr CommandID coordinateSystemOffsetTo = 756, toolOffsetEnabled = 772, home = 790;
constexpr CommandID changeTool = 438, selectTool = 539, editToolTable = 640, editCoordinateSystems = 770;

class Moves : public MachineHandlersTest
{
protected:
    Moves() { family.Register(); }

    /** Every command's script file holds "(script N)", so that the text started names the command. */
    void GiveScripts (CommandID first, CommandID last)
    {
        for (CommandID id = first; id <= last; ++id)
        {
            if (auto* record = commands->GetCommand (id))
            {
                ASSERT_TRUE (CommandsCls::SaveTextFile (commands->GetCommandScriptFile (record), Script (id), true));
            }
        }
    }
    static juce::String Script (CommandID id) { return "(script " + juce::String (id) + ")"; }
    juce::String LastStarted() { return host.startedCode.empty() ? juce::String() : host.startedCode.back(); }

    MoveCommands family { Context(), machine };
};
} // namespace

TEST_F (Moves, EachScriptCommandRunsItsOwnScript)
{
    GiveScripts (641, 816);
    for (CommandID id : { 641, 644, 650, 659, 667, 683, 687, 691, 706, 729, 738, 753, 773, 788, 790, 792, 803 })
    {
        commands->RefreshAllStates();
        if (! Record (id).enabled.load())
            continue;   // measuring needs a probe input; that is the state rules'
        EXPECT_TRUE (Run (id)) << id;
        EXPECT_EQ (LastStarted(), Script (id));
    }
}

TEST_F (Moves, AxisSubmenusPickTheirAxisCommandByARoundedNumber)
{
    GiveScripts (643, 790);
    struct Case { const char* name; CommandID id; CommandArgsStruct args; CommandID runs; };
    const Case cases[] = {
        { "2.4 is Z", moveAxisToZero, Number (2.4), 650 },
        { "2.5 rounds away to A", moveAxisToZero, Number (2.5), 651 },
        { "9 is no axis", moveAxisToZero, Number (9.0), 0 },
        { "-1 is no axis", moveAxisToZero, Number (-1.0), 0 },
        { "a text is no number", moveAxisToZero, Text ("2"), 0 },
        { "unwind 0 refuses", unwind, Number (0.0), 0 },
        { "unwind 4 is B", unwind, Number (4.0), 684 },
        { "unwind 5 is C", unwind, Number (5.0), 685 },
        { "tool offset W", 776, Number (8.0), 785 },
    };
    for (const auto& c : cases)
    {
        host.startedCode.clear();
        auto args = c.args;
        commands->RefreshAllStates();
        EXPECT_EQ (Run (c.id, &args), c.runs != 0) << c.name;
        EXPECT_EQ (LastStarted(), c.runs != 0 ? Script (c.runs) : juce::String()) << c.name;
    }
}

TEST_F (Moves, MovesAreRefusedWithAWordWhileAProgramRunsOrInEmergencyStop)
{
    GiveScripts (643, 790);
    auto x = IndexNumber (0, 10.0);
    const std::function<void()> states[] = {
        [this] { SetRunning(); },
        [this] { host.controlRequest = MotionControlBlock::requestStopped; },
        [this] { machine.estop = true; },
    };
    for (const auto& state : states)
    {
        host.SetIdleMachine();
        machine.estop = false;
        state();
        // The engine would even take a command (a code run that waits): still refused.
        host.readyForCommand = true;
        commands->RefreshAllStates();
        const int logged = host.CountLog ("|!");
        // To zero, to a value, to the selected line (and its XY), the camera
        // offset moves and the home run.
        const CommandID moves[] = { moveToZero, moveToValue, 661, 662, 663, 664, 665, home };
        for (CommandID id : moves)
        {
            auto args = x;
            EXPECT_FALSE (commands->RunCommand (id, id == moveToValue ? &args : nullptr)) << id;
        }
        EXPECT_TRUE (host.startedCode.empty());
        EXPECT_EQ (host.CountLog ("|!"), logged + (int) std::size (moves));
        EXPECT_FALSE (host.statusTexts.empty());
    }
    EXPECT_TRUE (host.GetLog().joinIntoString ("\n").contains ("(Move/To Zero)")) << host.GetLog().joinIntoString ("\n");
}

TEST_F (Moves, ToValueSetsOneTargetAndRunsItsSiblingEvenWithCtrlAndAltHeld)
{
    GiveScripts (643, 790);
    HoldCtrlAlt (true);
    auto y = IndexNumber (1, 25.0);
    EXPECT_TRUE (Run (moveToValue, &y));
    EXPECT_EQ (LastStarted(), Script (moveTo));
    const auto& target = commands->GetPendingTarget();
    for (int axis = 0; axis < 9; ++axis)
    {
        EXPECT_EQ (target.target[axis], axis == 1 ? 25.0 : 0.0) << axis;
        EXPECT_EQ (target.mask[axis], axis == 1 ? 1.0 : 0.0) << axis;
        // What the script reads as "_coord_*".
        EXPECT_EQ (machine.moveValues[axis], target.target[axis]) << axis;
        EXPECT_EQ (machine.moveFlags[axis], target.mask[axis]) << axis;
    }

    // Index 9 is the rotation; the axis flags stay clear.
    auto rotation = IndexNumber (9, 30.0);
    EXPECT_TRUE (Run (coordinateSystemToValue, &rotation));
    EXPECT_EQ (LastStarted(), Script (coordinateSystemTo));
    EXPECT_TRUE (commands->GetPendingTarget().valueSet);
    EXPECT_EQ (commands->GetPendingTarget().value, 30.0);
    EXPECT_TRUE (machine.moveRotationSet);
    EXPECT_EQ (machine.moveRotation, 30.0);
    for (int axis = 0; axis < 9; ++axis)
        EXPECT_EQ (commands->GetPendingTarget().mask[axis], 0.0);

    auto wrong = Number (1.0);
    EXPECT_FALSE (Run (moveToValue, &wrong));
}

TEST_F (Moves, ToAsksTheTargetsAndRunsOnlyOnOk)
{
    GiveScripts (643, 790);
    machine.workUnits = POSITION (1, 2, 3);
    auto& dialogs = windows.dialogWindows;
    EXPECT_TRUE (Run (moveTo));
    EXPECT_TRUE (host.startedCode.empty()) << "nothing runs before the answer";
    EXPECT_TRUE (windows.locked);
    EXPECT_EQ (dialogs.setterTitle, "Move");
    EXPECT_FALSE (dialogs.setterRotation);
    EXPECT_EQ (dialogs.setterInitial.values[2], 3.0);

    // A second one while the first is open is not shown.
    EXPECT_FALSE (Run (668));

    // Cancel unlocks and runs nothing.
    dialogs.setterDone (false, {});
    EXPECT_FALSE (windows.locked);
    EXPECT_TRUE (host.startedCode.empty());

    // OK stores the rows and runs the script.
    EXPECT_TRUE (Run (moveTo));
    HandlerDialogs::Coordinates values;
    values.values = POSITION (5, 6, 7);
    values.axisFlags = POSITION (1, 0, 1);
    dialogs.setterDone (true, values);
    EXPECT_FALSE (windows.locked);
    EXPECT_EQ (LastStarted(), Script (moveTo));
    EXPECT_EQ (commands->GetPendingTarget().target[1], 6.0);
    EXPECT_EQ (commands->GetPendingTarget().mask[1], 0.0);
    EXPECT_EQ (machine.moveValues[2], 7.0);
    EXPECT_EQ (machine.moveFlags[2], 1.0);

    // The coordinate system offset starts from the current entry, with its rotation row.
    machine.state.coordSystemOffset = POSITION (10, 20, 30);
    machine.state.coordSystemRotation = 15.0;
    EXPECT_TRUE (Run (coordinateSystemOffsetTo));
    EXPECT_TRUE (dialogs.setterRotation);
    EXPECT_EQ (dialogs.setterInitial.values[1], 20.0);
    EXPECT_EQ (dialogs.setterInitial.rotation, 15.0);
    dialogs.setterDone (false, {});

    // Ctrl and Alt open the script for editing instead of the dialog.
    HoldCtrlAlt (true);
    dialogs.opened.clear();
    EXPECT_FALSE (Run (moveTo));
    EXPECT_TRUE (dialogs.opened.empty());
    EXPECT_EQ (host.editorShownFor, std::vector<CommandID> { moveTo });
    EXPECT_FALSE (windows.locked);

    // Without a dialog window nothing opens and nothing is left locked.
    HoldCtrlAlt (false);
    windows.dialogs = nullptr;
    EXPECT_FALSE (Run (coordinateSystemTo));
    EXPECT_FALSE (windows.locked);
}

TEST_F (Moves, ToolChangeAndSelectSetTheToolNumberAndRunTheirScript)
{
    GiveScripts (changeTool, changeTool);
    GiveScripts (selectTool, selectTool);
    struct Case { const char* name; CommandID id; CommandArgsStruct args; int tool; CommandID runs; };
    const Case cases[] = {
        { "change 3.6 is tool 4", changeTool, Number (3.6), 4, changeTool },
        { "change -1 refuses", changeTool, Number (-1.0), -1, 0 },
        { "select 2", selectTool, Number (2.0), 2, selectTool },
        { "select with a text refuses", selectTool, Text ("2"), -1, 0 },
    };
    for (const auto& c : cases)
    {
        machine.tool = -1;
        host.startedCode.clear();
        auto args = c.args;
        EXPECT_EQ (Run (c.id, &args), c.runs != 0) << c.name;
        EXPECT_EQ (machine.tool, c.tool) << c.name;
        EXPECT_EQ (LastStarted(), c.runs != 0 ? Script (c.runs) : juce::String()) << c.name;
    }

    // Menu items stand for the tools of the map.
    commands->GetToolEntries().Set (2, 17);
    machine.tool = -1;
    EXPECT_TRUE (Run (changeTool + 2));
    EXPECT_EQ (machine.tool, 17);
    EXPECT_FALSE (Run (changeTool + 5)) << "no item 5 in the map";
    EXPECT_TRUE (Run (selectTool + 2));
    EXPECT_EQ (LastStarted(), Script (selectTool));

    // A tool change moves the machine: not while a program runs.
    SetRunning();
    host.readyForCommand = true;
    commands->RefreshAllStates();
    host.startedCode.clear();
    auto three = Number (3.0);
    EXPECT_FALSE (commands->RunCommand (changeTool, &three));
    EXPECT_TRUE (host.startedCode.empty());
}

TEST_F (Moves, EditorsOpenOnceAndToolOffsetEnabledToggles)
{
    EXPECT_TRUE (Run (editToolTable));
    EXPECT_TRUE (Run (editCoordinateSystems));
    EXPECT_EQ (windows.dialogWindows.opened, (std::vector<juce::String> { "tool table", "coordinate systems" }));
    windows.dialogWindows.opens = false;
    EXPECT_FALSE (Run (editToolTable));
    HoldCtrlAlt (true);
    windows.dialogWindows.opens = true;
    EXPECT_FALSE (Run (editCoordinateSystems));
    HoldCtrlAlt (false);

    const bool before = machine.state.toolOffsetActive;
    EXPECT_TRUE (Run (toolOffsetEnabled));
    EXPECT_NE (machine.state.toolOffsetActive, before);
    EXPECT_TRUE (Run (toolOffsetEnabled));
    EXPECT_EQ (machine.state.toolOffsetActive, before);
}
