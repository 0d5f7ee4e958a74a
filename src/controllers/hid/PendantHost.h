#pragma once

#include "core/Position.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <string>

class CommandTableAccess;

/** What the handwheel pendant needs of the rest of the system: the machine
    state it publishes its handwheel state to and reads positions from, the
    emergency stop, commands, the engine's operator dialog, the overrides and
    the actions of key-table items. The global object implements it; the HID
    thread calls it. */
class PendantHost
{
public:
    enum class Override
    {
        feed,
        traverse,
        spindle
    };

    virtual ~PendantHost() = default;

    virtual void SetMpgState (uint16_t key, uint8_t axis, uint8_t mode, int8_t delta, int32_t value,
                              int8_t axisNum) = 0;
    virtual void SetMpgVelocity (double countsPerSecond) = 0;
    /** Positions in display units. */
    virtual POSITION GetMotorUnitsPosition() = 0;
    virtual POSITION GetWorkUnitsPosition() = 0;
    /** Path speed in mm per second. */
    virtual double GetSpeed() = 0;
    /** Spindle speed times direction. */
    virtual double GetSpindle() = 0;

    /** Stops the machine at once through the machine state: no user
        interface, message thread or command queue in between. */
    virtual void EmergencyStop() = 0;
    /** Stop or Pause, acting whatever the user interface is doing. */
    virtual void RunSafetyCommand (int commandId) = 0;

    virtual bool IsUIReady() = 0;
    /** Runs the command when it exists and is enabled, and waits for it to finish. */
    virtual void RunCommandAndWait (int commandId) = 0;
    virtual bool IsDialogShown() = 0;
    /** Presses OK or Cancel of the engine's open dialog and waits for it to take effect. */
    virtual void AnswerDialog (bool ok) = 0;

    /** Adds delta (1.0 = 100 %) within the configured limits. */
    virtual void OverrideIncrease (Override which, double delta) = 0;
    /** Back to 1.0. */
    virtual void OverrideReset (Override which) = 0;
    /** Opens the override controls of the feed (false) or spindle (true) panel
        when an override is not 1.0. */
    virtual void OverrideEnsureVisible (bool spindle) = 0;

    virtual void RunPythonScript (const juce::String& script, bool ownThread) = 0;
    /** Executes a statement list with the application's evaluator; false (and
        value untouched) when it fails. */
    virtual bool ExecuteExpression (const std::string& utf8, double& value) = 0;
    /** Calls the plug-in's function with one argument; false when it has none of that name. */
    virtual bool CallPluginFunction (const juce::String& plugin, const juce::String& function, int32_t argument) = 0;
    /** The command table for reading Handwheel.txt; null leaves only the built-in keys. */
    virtual const CommandTableAccess* GetCommandTable() = 0;

    /** Whether the position display shows an A, B or C axis, and a U, V or W
        axis (the axis bank key skips banks that are not shown). */
    virtual bool DisplayShowsABC() = 0;
    virtual bool DisplayShowsUVW() = 0;
};
