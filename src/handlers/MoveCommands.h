#pragma once

#include "handlers/MachineFamily.h"

/** The Machine menu commands that do their work by running their command
    script: moves, machine and work positions and their offsets, coordinate
    systems, tool offsets, homing, cycles and measuring, tool changes and tool
    selection. A plain command runs its own script; an axis submenu entry
    picks one axis's command by a number; a "To Value ..." command stores one
    target and runs its sibling's script; a "To ..." command asks every target
    in the coordinate setter and runs its script when the operator confirms.
    Besides them: Edit Tool Table, Edit Coordinate Systems and Tool Offset
    Enabled.

    Every script command is refused, with a word in the log and the status
    strip, while a program runs or the emergency stop is set. Message thread. */
class MoveCommands : public MachineFamily
{
public:
    MoveCommands (const HandlerContext& context, MachineAccess& machine);

    bool machine_Script (const CommandCall& call);
    bool machine_AxisSubmenu (const CommandCall& call);
    bool machine_ToDialog (const CommandCall& call);
    bool machine_ToValue (const CommandCall& call);
    bool machine_EditCoordinateSystems (const CommandCall& call);
    bool machine_ToolOffsetEnabled (const CommandCall& call);

    bool machine_ChangeToolNumber (const CommandCall& call);
    bool machine_ChangeTool (const CommandCall& call);
    bool machine_SelectToolNumber (const CommandCall& call);
    bool machine_SelectTool (const CommandCall& call);
    bool machine_EditToolTable (const CommandCall& call);

    /** The end of a "To ..." dialog: on OK the targets are stored and the
        command's script runs. */
    void ToDialogDone (CommandID id, bool confirmed);

protected:
    void registerHandlers() override;

private:
    /** Runs the script of id after the move guard. */
    bool run (CommandID id, bool offersEditing = true);
    bool toolScript (CommandID scriptCommand, int tool);
    /** Hands the command table's pending target to what the scripts read. */
    void publishTarget();
};
