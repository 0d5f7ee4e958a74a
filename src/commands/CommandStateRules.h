#pragma once

#include "commands/CommandStateSource.h"
#include "commands/CommandTableRows.h"

class CommandInfo;
struct SettingsStruct;

/** A controller is connected and initialised and its firmware is the
    required version. Any thread. */
bool IsControllerReady (CommandStateSource& source);
/** The controller is ready and the motion engine is not idle or the
    controller's command buffer is not empty. Any thread. */
bool IsControllerRunning (CommandStateSource& source);

/** The rules that recompute a command's enabled and checked flags from the
    state of the user interface, the loaded program, the controller and the
    motion engine. Each row of the command table names its rules; the facts
    they share are read once into a Facts record, and a rule reads at most one
    further fact.

    The safety commands (Emergency Stop, Stop, Pause; flagSafety in the table)
    have rules that read no fact of the user interface or of the engine's jog
    states: a locked or busy UI, an open dialog, a running jog or a busy worker
    never refuses them. */
class CommandStateRules
{
public:
    /** The connected device types the rules tell apart. */
    static constexpr int deviceTypeSimulator = 1;
    static constexpr int deviceTypeMakerFamily = 258;

    /** The facts read once per recomputation, and the conditions formed from them. */
    struct Facts
    {
        bool uiReady = false;
        bool programLoaded = false;
        bool uiLocked = false;
        bool controllerReady = false;   ///< initialised with the required firmware
        bool controllerInit = false;
        bool running = false;           ///< controller ready, and the engine not idle or its buffer not empty
        bool readyForCommand = false;
        int controlRequest = 0;
        bool undoAvailable = false;     ///< the transformation history is not empty

        bool idleUI = false;            ///< UI ready and not running
        bool idleProgram = false;       ///< idle UI and a program loaded
        bool machineReady = false;      ///< controller ready and UI ready
        bool machineSetting = false;    ///< machine ready and no immediate stop
        bool machineIdle = false;       ///< machine ready, not running, no request
        bool machineCommand = false;    ///< machine ready, ready for a command or not running, no immediate stop
        bool start = false;             ///< machine idle and a program loaded

        bool operator== (const Facts& o) const noexcept
        {
            return uiReady == o.uiReady && programLoaded == o.programLoaded && uiLocked == o.uiLocked
                && controllerReady == o.controllerReady && controllerInit == o.controllerInit && running == o.running
                && readyForCommand == o.readyForCommand && controlRequest == o.controlRequest
                && undoAvailable == o.undoAvailable;
        }
        bool operator!= (const Facts& o) const noexcept { return ! (*this == o); }
    };

    /** Reads the shared facts and forms the conditions. */
    static Facts ReadFacts (CommandStateSource& source, bool undoAvailable);

    /** Applies the row's enable and checked rules to the record's own flags. */
    static void Apply (CommandInfo& record, const Facts& facts, CommandStateSource& source,
                       const SettingsStruct& settings);

    /** The enabled state of a safety command computed from the controller
        alone, for executions that do not wait for the message thread. */
    static bool IsSafetyCommandEnabled (const CommandRow& row, CommandStateSource& source);

    /** A command that a key press runs once, however long the key is held:
        the run controls (Emergency Stop to Start Loop) and every command
        that switches something on and off (it has a checked rule), which the
        key's auto-repeat would switch back and forth. */
    static bool ActsOncePerPress (const CommandRow& row) noexcept;

    /** The checked state a record starts with (CheckRule::keep gives false). */
    static bool InitialChecked (const CommandRow& row, CommandStateSource& source, const SettingsStruct& settings);

private:
    static bool Enabled (const CommandRow& row, bool current, const Facts& facts, CommandStateSource& source,
                         const SettingsStruct& settings);
    static bool Checked (const CommandRow& row, bool current, const Facts& facts, CommandStateSource& source,
                         const SettingsStruct& settings);
};
