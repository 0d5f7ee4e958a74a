/*
 * Runs the scripts behind the move, offset, measuring and tool commands, and opens the related
 * editors. Tables of command ids decide which handler a command gets, whether its run redraws the
 * program and which sibling or axis it stands for. Commands that need a target or a tool number
 * hand it to the machine first and start the script afterwards. A target comes either from the
 * command's argument or from a dialog, and both ways pass through the pending target kept by the
 * commands object. The dialog holds the UI lock until it is closed, so its script starts from the
 * completion callback.
 */
#include "handlers/MoveCommands.h"

#include "commands/CommandArgsStruct.h"
#include "commands/CommandHost.h"
#include "commands/CommandStateSource.h"
#include "commands/CommandsCls.h"
#include "core/AppServices.h"
#include "handlers/HandlerHost.h"
#include "handlers/HandlerWindows.h"
#include "handlers/MachineAccess.h"
#include "handlers/scripts/CommandScripts.h"
#include "interpreter/state/ModalStateCls.h"
#include "settings/SettingsStruct.h"

#include <algorithm>
#include <array>
#include <memory>
#include <utility>

namespace
{
constexpr CommandID changeTool = 438, selectTool = 539, editToolTable = 640, editCoordinateSystems = 770;
constexpr CommandID toolOffsetEnabled = 772, moveTo = 645;
constexpr int axisCount = 9;
constexpr double millimetresPerInch = 25.4;

/** The script commands, each a range of ids, and whether their run changes
    what the program's preview shows (offsets, positions). */
struct ScriptRange
{
    // Both ends belong to the range.
    CommandID first, last;
    bool redraw;
};

// The ranges do not overlap, so an id has one answer. The gaps hold commands with handlers of
// their own, such as 645 or 668, and a script command left out here gets no handler from the loop
// in registerHandlers.
constexpr ScriptRange scriptRanges[] = {
    { 641, 642, true },     // measure current tool, all tools
    { 644, 644, false },    // move to zero
    { 648, 665, false },    // axis to zero, G28, G30, selected line, camera
    { 667, 667, true },
    { 671, 686, true },     // machine position axes, unwind
    { 687, 689, false },    // as G28, as G30, reset THC
    { 691, 691, true },
    { 695, 706, true },
    { 708, 708, true },
    { 712, 725, true },
    { 729, 738, true },     // coordinate system select, to zero
    { 742, 753, true },
    { 755, 755, true },
    { 759, 769, true },
    { 773, 773, true },
    { 777, 790, true },     // tool offset axes, measure, from table, home
    { 792, 801, true },     // cycles
    { 803, 816, true },     // measuring
};

// 700 falls in 695 to 706 and gives true, 650 falls in 648 to 665 and gives false. An id outside
// the table also gives false.
bool isRedraw (CommandID id)
{
    for (const auto& r : scriptRanges)
        if (id >= r.first && id <= r.last)
            return r.redraw;
    return false;
}

/** Axis submenu entry -> the command of axis 0; Unwind takes only A, B and C. */
struct AxisSubmenu
{
    // The command to run is firstAxis plus the axis number, so firstAxis is a base and need not be
    // a valid target itself. Unwind has base 680 and axes 3 to 5, which gives 683 to 685.
    CommandID entry, firstAxis;
    int lowest, highest;
};

constexpr AxisSubmenu axisSubmenus[] = {
    { 647, 648, 0, 8 }, { 670, 671, 0, 8 }, { 682, 680, 3, 5 }, { 694, 695, 0, 8 },
    { 711, 712, 0, 8 }, { 741, 742, 0, 8 }, { 758, 759, 0, 8 }, { 776, 777, 0, 8 },
};

/** "To ..." command and its "To Value ..." sibling. */
enum class Initial { work, machine, workOffset, coordinateSystem, coordinateSystemEntry, toolOffset };
struct ToCommand
{
    // The script belongs to the dialog id; the value id only brings its target along and runs the
    // same script.
    CommandID dialog, value;
    Initial initial;
};

constexpr ToCommand toCommands[] = {
    { 645, 646, Initial::work },
    { 668, 669, Initial::machine },
    { 692, 693, Initial::work },
    { 709, 710, Initial::workOffset },
    { 739, 740, Initial::coordinateSystem },
    { 756, 757, Initial::coordinateSystemEntry },
    { 774, 775, Initial::toolOffset },
};

// Finds the pair from either of its ids, so both handlers can share the table.
const ToCommand* findTo (CommandID id)
{
    for (const auto& t : toCommands)
        if (t.dialog == id || t.value == id)
            return &t;
    return nullptr;
}

// Works on a copy, leaving the modal state in millimetres. Axes 3 to 5 are skipped because they
// are rotary and hold angles: with inches, 50.8 on axis 0 becomes 2 while 90 on axis 3 stays 90.
POSITION toDisplayUnits (const Interpreter::ModalStateCls& state, POSITION p)
{
    if (state.OperatorUnitsAreInches())
        for (int axis : { 0, 1, 2, 6, 7, 8 })
            p[axis] /= millimetresPerInch;
    return p;
}
} // namespace

MoveCommands::MoveCommands (const HandlerContext& c, MachineAccess& m) : MachineFamily (c, m) {}

void MoveCommands::registerHandlers()
{
    for (const auto& r : scriptRanges)
        for (CommandID id = r.first; id <= r.last; ++id)
            set (id, &MoveCommands::machine_Script);
    // Entry 682 also lies inside the script range 671 to 686, so it is set twice, the submenu
    // handler last. Keep this loop after the one above.
    for (const auto& a : axisSubmenus)
        set (a.entry, &MoveCommands::machine_AxisSubmenu);
    for (const auto& t : toCommands)
    {
        set (t.dialog, &MoveCommands::machine_ToDialog);
        set (t.value, &MoveCommands::machine_ToValue);
    }
    set (editCoordinateSystems, &MoveCommands::machine_EditCoordinateSystems);
    set (toolOffsetEnabled, &MoveCommands::machine_ToolOffsetEnabled);
    set (changeTool, &MoveCommands::machine_ChangeToolNumber);
    setFamily (CommandFamily::changeTool, &MoveCommands::machine_ChangeTool);
    set (selectTool, &MoveCommands::machine_SelectToolNumber);
    setFamily (CommandFamily::selectTool, &MoveCommands::machine_SelectTool);
    set (editToolTable, &MoveCommands::machine_EditToolTable);
}

bool MoveCommands::run (CommandID id, bool offersEditing)
{
    // Tested before anything is prepared, so a refused command takes no copy of the outputs and
    // starts no script.
    if (! mayMove (id))
        return false;
    if (id == Corvantix::gantrySquareCommand)
    {
        // The script gives the gantry's motors to U and V and back; a stop
        // or an error on the way must not leave them there.
        SettingsStruct& s = settings();
        // The callback runs after this function has returned, so it shares ownership of the copy
        // instead of referring to a local.
        auto before = std::make_shared<std::array<int32_t, 9>>();
        std::copy (s.motorOutputOrder, s.motorOutputOrder + 9, before->begin());
        return runScript (id, isRedraw (id), offersEditing, [&s, before] {
            Corvantix::RestoreGantryOutputs (before->data(), s.motorOutputOrder);
        });
    }
    return runScript (id, isRedraw (id), offersEditing);
}

bool MoveCommands::machine_Script (const CommandCall& call) { return run (call.id); }

bool MoveCommands::machine_AxisSubmenu (const CommandCall& call)
{
    const auto number = numberOf (call.args);
    if (! number)
        return false;
    const int axis = roundHalfAway (*number);
    // The range test stands before run, so an axis outside the submenu cannot reach a neighbouring
    // command. For entry 647, axis 2 runs 650 and axis 9 is refused.
    for (const auto& a : axisSubmenus)
        if (a.entry == call.id)
            return axis >= a.lowest && axis <= a.highest && run (a.firstAxis + axis);
    return false;
}

//==============================================================================
// "To Value ..." and "To ..."

bool MoveCommands::machine_ToValue (const CommandCall& call)
{
    const auto* to = findTo (call.id);
    if (to == nullptr || call.args == nullptr || call.args->type != CommandArgsStruct::typeIndexNumber)
        return false;
    // The dialog's id is tested because its script is the one that will run: 646 runs the script
    // of 645.
    if (! mayMove (to->dialog))
        return false;
    // Order matters: the argument goes into the pending target, that is published to the machine,
    // and only then does the script start. Otherwise it would start with the previous target.
    context.commands.ApplyAxisArgument (call.args);
    publishTarget();
    // The value was given: Ctrl and Alt never turn this into an edit.
    return runScript (to->dialog, to->dialog != moveTo, false);
}

// Copies the pending target to the machine. Call it after each change of the target and before the
// script is started.
void MoveCommands::publishTarget()
{
    const auto& t = context.commands.GetPendingTarget();
    machine.SetMoveTarget (t.target, t.mask, t.value, t.valueSet);
}

bool MoveCommands::machine_ToDialog (const CommandCall& call)
{
    const auto* to = findTo (call.id);
    auto* dialogs = context.shell.GetDialogs();
    if (to == nullptr || ! mayMove (call.id) || ! mayRunScript (call.id) || dialogs == nullptr)
        return false;

    auto& state = machine.GetModalState();
    HandlerDialogs::Coordinates initial;
    switch (to->initial)
    {
        case Initial::work:
        // These positions come from the machine ready for display, while the offsets below are
        // read from the modal state and need toDisplayUnits.
        case Initial::coordinateSystem:      initial.values = machine.GetWorkUnitsPosition(); break;
        case Initial::machine:               initial.values = machine.GetMotorUnitsPosition(); break;
        case Initial::workOffset:            initial.values = toDisplayUnits (state, state.workOffset); break;
        case Initial::coordinateSystemEntry: initial.values = toDisplayUnits (state, state.coordSystemOffset); break;
        case Initial::toolOffset:            initial.values = toDisplayUnits (state, state.toolOffset); break;
    }
    // Only the two coordinate system commands have a rotation to edit, so the others open without
    // that row.
    const bool rotationRow = to->initial == Initial::coordinateSystem || to->initial == Initial::coordinateSystemEntry;
    if (rotationRow)
        initial.rotation = state.coordSystemRotation;

    const auto* record = context.commands.GetCommand (call.id);
    // The title comes from the parent menu entry, the last part of its path. A name such as "Tool
    // Offset ..." loses its trailing dots and blanks and becomes "Tool Offset".
    auto title = Corvantix::Translate (context.commands.GetCommandDisplayNamePath (record->parentId, "/")
                                           .fromLastOccurrenceOf ("/", false, false));
    title = title.trimCharactersAtEnd (" .");

    // Taken after all the tests that can refuse, so no early return above has a lock to give back.
    if (! context.shell.SetUILock (true))
        return false;
    // Copied because the callback may run long after the call object is gone.
    const CommandID id = call.id;
    const bool opened = dialogs->ShowCoordinateSetter (title, rotationRow, initial,
        [this, id] (bool confirmed, const HandlerDialogs::Coordinates& values) {
            if (confirmed)
            {
                CommandsCls::PendingTarget target;
                target.target = values.values;
                target.mask = values.axisFlags;
                target.value = values.rotation;
                target.valueSet = values.rotationFlag;
                context.commands.SetPendingTarget (target);
                publishTarget();
            }
            ToDialogDone (id, confirmed);
        });
    // A dialog that did not open will not report back, so the lock has to be released here instead
    // of in ToDialogDone.
    if (! opened)
        context.shell.SetUILock (false);
    return opened;
}

void MoveCommands::ToDialogDone (CommandID id, bool confirmed)
{
    // Released before the answer is looked at, so that cancelling unlocks the window too.
    context.shell.SetUILock (false);
    if (! confirmed)
        return;
    context.commands.UpdateCommandState (id);
    // The machine may have started a program while the dialog was open.
    if (mayMove (id))
        runScript (id, id != moveTo, false);
}

//==============================================================================
// Editors and the tool offset switch

bool MoveCommands::machine_EditCoordinateSystems (const CommandCall&)
{
    auto* dialogs = context.shell.GetDialogs();
    if (ctrlAltSkip() || ! context.host.IsStarted() || dialogs == nullptr)
        return false;
    return dialogs->ShowCoordinateSystems();
}

bool MoveCommands::machine_EditToolTable (const CommandCall&)
{
    auto* dialogs = context.shell.GetDialogs();
    if (ctrlAltSkip() || ! context.host.IsStarted() || dialogs == nullptr)
        return false;
    return dialogs->ShowToolTable();
}

bool MoveCommands::machine_ToolOffsetEnabled (const CommandCall&)
{
    if (ctrlAltSkip() || ! enabled (toolOffsetEnabled))
        return false;
    auto& state = machine.GetModalState();
    // Only the modal state is switched; nothing is queued to the engine. The mark is then set from
    // the new value, so the two agree.
    state.toolOffsetActive = ! state.toolOffsetActive;
    refresh (toolOffsetEnabled, state.toolOffsetActive);
    return true;
}

//==============================================================================
// Tools

bool MoveCommands::toolScript (CommandID scriptCommand, int tool)
{
    // These tests refuse silently and come before mayMove, which reports its refusal to the
    // operator.
    if (! enabled (scriptCommand) || tool < 0 || ! context.facts.IsEngineReadyForCommand())
        return false;
    if (! mayMove (scriptCommand))
        return false;
    // Must precede the run, as the script takes no tool argument and would otherwise start with
    // the number set before.
    machine.SetToolNumber (tool);
    return runScript (scriptCommand, false);
}

bool MoveCommands::machine_ChangeToolNumber (const CommandCall& call)
{
    const auto number = numberOf (call.args);
    // Without a number nothing runs. Rounding comes before the sign test in toolScript: 3.4 means
    // tool 3, -0.4 means tool 0, and -0.5 becomes -1 and is refused.
    return number && toolScript (changeTool, roundHalfAway (*number));
}

bool MoveCommands::machine_SelectToolNumber (const CommandCall& call)
{
    const auto number = numberOf (call.args);
    return number && toolScript (selectTool, roundHalfAway (*number));
}

bool MoveCommands::machine_ChangeTool (const CommandCall& call)
{
    int tool = 0;
    // The menu item's number is not the tool number, so it is looked up in the tool entries. The
    // tool is used only when the lookup succeeds; an unknown item runs nothing.
    return context.commands.GetToolEntries().Find (call.number, tool) && toolScript (changeTool, tool);
}

bool MoveCommands::machine_SelectTool (const CommandCall& call)
{
    int tool = 0;
    return context.commands.GetToolEntries().Find (call.number, tool) && toolScript (selectTool, tool);
}
