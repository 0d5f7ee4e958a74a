#pragma once

#include "widgets/ControllerScanMachine.h"
#include "widgets/ControllerScanSource.h"

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class CommandsCls;
class SettingsEdits;
struct SettingsStruct;

/** What the settings dialog and its pages need of the running program: the
    live settings record (read when the dialog opens; the dialog writes only
    the page number into it), the command table with its key file, whether a
    program runs, the application of the edited fields, messages, the
    controller list and the MIDI device names. The program's implementation
    is GlobalSettingsDialogHost; tests give their own. Every operation but
    ApplyEdits is called on the message thread. */
class SettingsDialogHost
{
public:
    virtual ~SettingsDialogHost() = default;

    /** The live record. */
    virtual const SettingsStruct& GetLiveSettings() = 0;
    /** Remembers the page shown last in the live record ("settingsPageNumber"),
        so that the next opening shows it again even after Cancel. */
    virtual void SetPageNumber (int page) = 0;

    /** The command table whose shortcuts the dialog edits; null for none. */
    virtual CommandsCls* GetCommands() = 0;
    /** The profile's "Keys.txt"; a default File when there is no profile folder. */
    virtual juce::File GetKeysFile() = 0;
    /** User generator n (from 0) and user command n (from 0) exist. */
    virtual bool HasUserGenerator (int n) { juce::ignoreUnused (n); return false; }
    virtual bool HasUserCommand (int n) { juce::ignoreUnused (n); return false; }
    /** Runs the command bound to key when it is Emergency Stop, Stop or Pause
        (which act from every window); false when the key is bound to none of them. */
    virtual bool RunSafetyCommandForKey (int64_t key) { juce::ignoreUnused (key); return false; }

    /** A program, a command or a jog runs on the machine: settings are not applied then. */
    virtual bool IsMachineBusy() = 0;
    /** Applies the edited fields to the live record, saves and applies it; on
        the dialog's worker thread. False when it was not applied (the reason
        is reported by the application itself). */
    virtual bool ApplyEdits (const SettingsEdits& edits) = 0;

    /** A message box that does not wait; the title is translated here, the
        text comes translated (it may carry a path or an error text). */
    virtual void ShowMessage (const juce::String& title, const juce::String& text) = 0;
    /** Asks the operator, with the buttons OK and Cancel, without waiting;
        answer runs later on the message thread, true for OK. A host that
        cannot ask answers false, so that nothing unsafe is chosen unasked.
        Title and text as for ShowMessage. */
    virtual void AskOkCancel (const juce::String& title, const juce::String& text, std::function<void (bool)> answer)
    {
        juce::ignoreUnused (title, text);
        juce::MessageManager::callAsync ([answer = std::move (answer)] { answer (false); });
    }
    /** Hands a kinematics kind's edited parameters (millimetres) to the
        machine's current kinematics at once, when they are of that kind and
        no program, command or jog runs; a run keeps the kinematics it started
        with. False when not handed over: they then take effect when the
        dialog's settings are applied. */
    virtual bool ApplyKinematicsParameters (int typeId, const std::vector<double>& values)
    {
        juce::ignoreUnused (typeId, values);
        return false;
    }
    virtual void Log (const juce::String& line) = 0;

    /** The controller list for the Connection page, and the machine it disconnects while scanning. */
    virtual std::unique_ptr<ControllerScanSource> CreateControllerScanSource() = 0;
    virtual ControllerScanMachine& GetControllerScanMachine() = 0;

    virtual juce::StringArray GetMidiInputNames() { return {}; }
    virtual juce::StringArray GetMidiOutputNames() { return {}; }

    /** The image file chooser (open mode) starting at start; the chosen path,
        empty when the operator cancelled. */
    virtual juce::String BrowseForImage (const juce::File& start) { juce::ignoreUnused (start); return {}; }
    /** The profile folder, where the image chooser first starts. */
    virtual juce::File GetProfileFolder() { return {}; }
    /** A wireless handwheel pendant is connected now. */
    virtual bool HasHandwheelPendant() { return false; }

    /** The machine position of axis (millimetres, degrees for A, B, C) when a
        controller is connected and reports where the machine is; false
        otherwise, and position is left as it was. */
    virtual bool GetMachinePosition (int axis, double& position) { juce::ignoreUnused (axis, position); return false; }
    /** The Z part of the loaded program's current tool offset (millimetres);
        false when there is no program state to take it from. */
    virtual bool GetToolOffsetZ (double& z) { juce::ignoreUnused (z); return false; }

    /** Opens a script file of the profile: in the program's script editor, or
        with the desktop's application for it when externally is set. name is
        the script's name as the settings give it. */
    virtual void OpenScriptFile (const juce::File& file, const juce::String& name, bool externally)
    {
        juce::ignoreUnused (file, name, externally);
    }

    /** Python is never used in this process (it was started through the C API). */
    virtual bool IsPythonDisabled() { return false; }
    /** Loads the Python library at path into the running program; true with
        its version text when it loaded. */
    virtual bool LoadPythonLibrary (const juce::File& library, juce::String& version)
    {
        juce::ignoreUnused (library, version);
        return false;
    }
    /** The Python library the program runs on now; empty when none is loaded. */
    virtual juce::String GetLoadedPythonLibrary() { return {}; }

    /** The built-in scripts: the name of library subroutine number (false
        when there is none), and the built-in texts of an M code, a
        subroutine and a command (empty when there is none). */
    virtual bool GetSubroutineName (int number, juce::String& name) { juce::ignoreUnused (number, name); return false; }
    virtual juce::String GetMCodeScript (int number) { juce::ignoreUnused (number); return {}; }
    virtual juce::String GetSubroutineScript (int number) { juce::ignoreUnused (number); return {}; }
    virtual juce::String GetCommandScript (int command) { juce::ignoreUnused (command); return {}; }
    /** Shows a built-in script in the script editor: of the command (above 0),
        else of the M code (0 or more), else of the subroutine. */
    virtual void ShowBuiltInScript (int command, int mCode, int oCode) { juce::ignoreUnused (command, mCode, oCode); }
};
