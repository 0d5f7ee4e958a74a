#pragma once

#include "commands/CommandID.h"

#include <juce_core/juce_core.h>

#include <cstdint>

class CommandInfo;
struct SettingsStruct;

namespace Corvantix
{
class SignalCallback;
}

class TransformationCls;

/** What the command table needs of the running application besides the state
    facts: the start flags, the settings record, the log, files and folders,
    the recent-file list, the loaded program's transformation, and the parts
    that act on its behalf (toolbars, script editor, desktop, motion engine,
    jog device and state manager, pipe server).

    The global object's implementation (GlobalCommandHost) serves what exists
    and does nothing, or answers "no", for the parts still to come; they take
    over by overriding its functions. Tests give a host of their own.

    Unless said otherwise an operation is called on the message thread. */
class CommandHost
{
public:
    /** The three input tables of the state manager. */
    enum class InputTable { digitalInputs, extensionWord1, extensionWord2 };

    virtual ~CommandHost() = default;

    /** Start-up has completed and shut-down has not begun (any thread). */
    virtual bool IsStarted() = 0;
    /** The application was started by a host program through the C API. */
    virtual bool IsStartedThroughApi() = 0;

    /** The settings record the commands read and write. */
    virtual SettingsStruct& GetSettings() = 0;
    /** The profile folder (profiles folder followed by the profile name). */
    virtual juce::File GetProfileFolder() = 0;
    /** The system's folder of temporary files. */
    virtual juce::File GetTemporaryFolder() = 0;

    /** Adds a line to the log (inline markup allowed); any thread. */
    virtual void LogLine (const juce::String& text) = 0;
    /** Puts a short text where the operator sees it (the main form's status
        strip); any thread. */
    virtual void ShowStatusText (const juce::String& text) { juce::ignoreUnused (text); }

    /** The recent files, newest first, and the lock that guards them. */
    virtual juce::StringArray& GetRecentFiles() = 0;
    virtual juce::CriticalSection& GetRecentFilesLock() = 0;

    /** The loaded program's transformation, or null without a program object. */
    virtual TransformationCls* GetProgramTransformation() = 0;

    /** The modifier keys held at this moment (KeyCodes modifier flags). */
    virtual int32_t GetModifierKeysNow() = 0;

    /** Refreshes every toolbar button from the command records. */
    virtual void RefreshToolbars() = 0;
    /** Shows the script editor for the command's script. */
    virtual void ShowScriptEditor (CommandInfo& command) = 0;
    /** The built-in G-code script of a command; empty when it has none. */
    virtual juce::String GetBuiltInScript (const CommandInfo& command) = 0;
    /** Runs G-code through the motion engine as a code start; completion is
        told the end. False when the engine refused it. */
    virtual bool StartCode (const juce::String& code, Corvantix::SignalCallback* completion) = 0;
    /** Asks the desktop to open file with its default application; false when
        nothing could be started. */
    virtual bool OpenDocument (const juce::File& file) = 0;

    /** Removes every jog input entry of the jog device and empties the state
        manager's input tables (called from the shortcut rebuild's worker). */
    virtual void ClearInputBindings() = 0;
    /** Registers a jog input of a jog command (1001 to 1052). */
    virtual void AddJogInput (CommandID id, int32_t flags) = 0;
    /** Enters mask -> id into one of the state manager's input tables. */
    virtual void BindInput (InputTable table, uint32_t mask, CommandID id) = 0;

    /** Stops the named-pipe server (waiting at most 500 ms) and starts it again. */
    virtual void RestartPipeServer() = 0;
    /** Stops the named-pipe server, waiting at most 500 ms. */
    virtual void StopPipeServer() = 0;

    /** Shows a worker's progress in the main form: the value as the progress
        (0 when not positive) and the user interface locked while it is
        positive. Any thread: off the message thread the display is posted. */
    virtual void ShowWorkerProgress (double value) { juce::ignoreUnused (value); }

    /** Writes the profile export archive to target; runs on the "Zip" worker
        thread. Without an export routine nothing is written. */
    virtual void ExportProfile (const juce::File& target) { juce::ignoreUnused (target); }
};
