#pragma once

/** The identity of a command: an index into the command table. Commands are
    1 to 1055 (CommandTable::firstCommand to lastCommand); 0 is never a
    command, so lookups answer it for "none". */
using CommandID = int;

/** The commands that code names by identity (the rest are reached through
    their rows, names and families). A test checks each against its path. */
namespace CommandIds
{
    constexpr CommandID none = 0;
    constexpr CommandID fileClose = 3;
    constexpr CommandID fileOpenDialog = 4;         ///< "File/Open ..."
    constexpr CommandID fileOpenFile = 6;
    constexpr CommandID fileOpenCode = 7;
    constexpr CommandID recentFiles = 8;            ///< "File/Recent Files", heading of the recent files
    constexpr CommandID firstRecentFile = 9;        ///< recent file 1; the family runs to 108
    constexpr CommandID fileExit = 261;
    constexpr CommandID emergencyStop = 349;
    constexpr CommandID start = 350;
    constexpr CommandID stop = 351;
    constexpr CommandID pause = 352;
    constexpr CommandID startFile = 355;
    constexpr CommandID startCode = 356;
    constexpr CommandID lastRunControl = 362;       ///< "Machine/Start Option/Start Loop ...": 349 to here control the run
    constexpr CommandID mist = 394;
    constexpr CommandID flood = 395;
    constexpr CommandID spindle = 396;
    constexpr CommandID output = 399;               ///< "@Machine/Output": index and state
    constexpr CommandID firstOutput = 403;          ///< "Machine/Outputs/Output 1"; the family runs to 434
    constexpr int outputCount = 32;
    constexpr CommandID outputPwm = 435;            ///< "@Machine/Output PWM": index, duty, frequency
    constexpr CommandID firstJog = 1001;            ///< "Jog/Jog Axis X-"
    constexpr CommandID lastJog = 1052;             ///< "Jog/Jog Axis U+V+ Step"
}
