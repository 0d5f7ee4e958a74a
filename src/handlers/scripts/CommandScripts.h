#pragma once

#include "commands/CommandID.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <string>

class CommandInfo;

/*  The built-in command scripts: the short G-code programs that the scripted
    commands of the Machine menu run through the motion engine (moves,
    position and offset setting, tool and work measuring, homing, the cycle
    and probing dialogs, the surface scan, gantry squaring). Each text is a
    reviewed file of data/scripts/commands compiled into the program; the
    registry here knows which command has which file, whether the probe pin
    check block goes after its name line, and whether its last line ends
    with a line feed. A profile's own script file of the command replaces
    the text (the command table reads that file first).

    The texts are constant: building one reads no setting, no named
    parameter and no machine state, so any thread may ask at any time. */
namespace Corvantix
{

/** The built-in script of the command as narrow text (ASCII, lines separated
    by a single line feed); empty when the id has none. */
std::string GetCommandScriptUtf8 (CommandID id);

/** The built-in script of command as a wide string; empty for a null
    command or one without a built-in script. */
juce::String GetCommandScript (const CommandInfo* command);

/** The number of commands that have a built-in script. */
int GetCommandScriptCount() noexcept;
/** The id of the index-th of them, in ascending order; -1 outside. */
CommandID GetCommandScriptId (int index) noexcept;

/** The gantry square command, whose script gives the two motor outputs of
    the squared axis to U and V while it runs. */
constexpr CommandID gantrySquareCommand = 816;

/** What the gantry square run must undo when it ends, however it ends: the
    script gives the outputs back in its last lines, which a stop, an
    emergency stop or an error before them never reaches. Every output that
    drives U or V now and drove another axis when the run started (before)
    is given that axis again. Returns the number of outputs put back. */
int RestoreGantryOutputs (const int32_t before[9], int32_t now[9]) noexcept;

} // namespace Corvantix
