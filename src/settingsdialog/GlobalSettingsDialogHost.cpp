/*
 * Connects the settings dialog to the running program. Queries read the global record, machine
 * state and devices at the moment of the call; changes pass through the command table, the motion
 * engine or the Python object. Choosing an image and reaching the built-in scripts depend on
 * callbacks given beforehand through SetImageChooser and SetScriptAccess; without them the answer
 * is empty or false, or nothing happens.
 */
#include "settingsdialog/GlobalSettingsDialogHost.h"

#include "commands/CommandsCls.h"
#include "commands/python/PythonCls.h"
#include "devices/midi/MidiInDeviceCls.h"
#include "devices/midi/MidiOutDeviceCls.h"
#include "globals/MyGlobalsCls.h"
#include "settingsdialog/SettingsFields.h"
#include "widgets/ControllerListScanSource.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>

// The command table is held by reference and must outlive this host. The scan link is built on the
// global machine state, so IsMachineBusy asks the same machine that a controller scan works with.
GlobalSettingsDialogHost::GlobalSettingsDialogHost (CommandsCls& c) : commands (c), scanMachine (MyGlobals.machineState) {}

GlobalSettingsDialogHost::~GlobalSettingsDialogHost() = default;

const SettingsStruct& GlobalSettingsDialogHost::GetLiveSettings()
{
    return MySettings;
}

void GlobalSettingsDialogHost::SetPageNumber (int page)
{
    // A field of the interface alone, written on the message thread like the
    // window geometry: no run reads it.
    MySettings.settingsPageNumber = page;
}

juce::File GlobalSettingsDialogHost::GetKeysFile()
{
    return commands.GetKeysFile();
}

bool GlobalSettingsDialogHost::RunSafetyCommandForKey (int64_t key)
{
    const CommandID id = commands.FindCommandByKey (key);
    const auto* record = commands.GetCommand (id);
    // Ordinary shortcuts stop here: only a positive id whose record carries flagSafety gets
    // through, so a key pressed in the dialog cannot start any other command.
    if (id <= 0 || record == nullptr || (record->row.flags & CommandTable::flagSafety) == 0)
        return false;
    commands.RunCommand (id, nullptr);
    return true;
}

bool GlobalSettingsDialogHost::IsMachineBusy()
{
    // Either source alone is enough for busy; idle needs both the scan link and the motion engine
    // to agree.
    return scanMachine.IsBusy() || ! MyGlobals.motionEngine.IsIdle();
}

bool GlobalSettingsDialogHost::ApplyEdits (const SettingsEdits& edits)
{
    // The lambda holds edits by reference, so the caller's object must live through the call; the
    // dialog's worker ensures this with its shared pointer.
    return commands.ApplySettingsEdit ([&edits] (SettingsStruct& s) { edits.ApplyTo (s); });
}

void GlobalSettingsDialogHost::ShowMessage (const juce::String& title, const juce::String& text)
{
    // The text comes translated: it may carry a path or an error, which must not be looked up.
    MyGlobals.ShowMessageAsync (2, MyGlobals.Translate (title), text, nullptr);
}

// False has three sources: the scan link is busy, the current kinematics are of another kind than
// typeId, or the engine refuses the change. The kind is compared so that one kind's parameters are
// not written into another.
bool GlobalSettingsDialogHost::ApplyKinematicsParameters (int typeId, const std::vector<double>& values)
{
    // Checked and changed under the engine's start lock: no run or jog can
    // start between the check and the change, and a run keeps the
    // kinematics it started with.
    if (scanMachine.IsBusy() || MyGlobals.kinematics.GetTypeId() != typeId)
        return false;
    return MyGlobals.motionEngine.ChangeWhileIdle ([&values] { MyGlobals.kinematics.SetParameters (values); });
}

void GlobalSettingsDialogHost::AskOkCancel (const juce::String& title, const juce::String& text,
                                            std::function<void (bool)> answer)
{
    // With a callback given, the box returns at once, so answer is moved into the callback to
    // outlive this function.
    juce::AlertWindow::showOkCancelBox (juce::MessageBoxIconType::WarningIcon, MyGlobals.Translate (title), text,
                                        MyGlobals.Translate ("OK"), MyGlobals.Translate ("Cancel"), nullptr,
                                        juce::ModalCallbackFunction::create ([answer = std::move (answer)] (int result) {
                                            // JUCE reports 0 for Cancel and 1 for OK.
                                            answer (result != 0);
                                        }));
}

void GlobalSettingsDialogHost::Log (const juce::String& line)
{
    MyGlobals.LogAppend (line, true);
}

std::unique_ptr<ControllerScanSource> GlobalSettingsDialogHost::CreateControllerScanSource()
{
    auto source = std::make_unique<ControllerListScanSource>();
    // An empty list leaves the enumerator's own targets in place. The addresses are handed over
    // once, so a later SetDiscoveryTargets reaches only sources created after it.
    if (! discoveryTargets.isEmpty())
        source->GetList().GetNetEnum().SetTargets (discoveryTargets);
    return source;
}

juce::StringArray GlobalSettingsDialogHost::GetMidiInputNames()
{
    juce::StringArray names;
    // Names are added in device order, so a name's place in the list is its device index. Without
    // a device object the list stays empty.
    if (auto* in = MyGlobals.devices.GetMidiInDevice())
        for (int i = 0; i < in->GetDeviceCount(); ++i)
            names.add (in->GetDeviceName (i));
    return names;
}

juce::StringArray GlobalSettingsDialogHost::GetMidiOutputNames()
{
    juce::StringArray names;
    if (auto* out = MyGlobals.devices.GetMidiOutDevice())
        for (int i = 0; i < out->GetDeviceCount(); ++i)
            names.add (out->GetDeviceName (i));
    return names;
}

juce::String GlobalSettingsDialogHost::BrowseForImage (const juce::File& start)
{
    return imageChooser ? imageChooser (start) : juce::String();
}

juce::File GlobalSettingsDialogHost::GetProfileFolder()
{
    return MyGlobals.GetProfileFolder();
}

bool GlobalSettingsDialogHost::HasHandwheelPendant()
{
    return MyGlobals.hidManager.GetPendant() != nullptr;
}

bool GlobalSettingsDialogHost::GetMachinePosition (int axis, double& position)
{
    auto& machine = MyGlobals.machineState;
    // Axes 0 to 8 pass; 9 or a negative number is refused before the machine is asked.
    if (! juce::isPositiveAndBelow (axis, 9) || ! machine.IsInit() || machine.IsError())
        return false;
    // Read into a local first, so that a value that is not finite leaves position untouched.
    const double value = machine.GetMotorPositionAxis (axis);
    if (! std::isfinite (value))
        return false;
    position = value;
    return true;
}

bool GlobalSettingsDialogHost::GetToolOffsetZ (double& z)
{
    // Unlike GetMachinePosition, this writes z before testing it; callers may use z only when the
    // result is true.
    z = MyGlobals.program.modalState.toolOffset[2];
    return std::isfinite (z);
}

void GlobalSettingsDialogHost::OpenScriptFile (const juce::File& file, const juce::String&, bool externally)
{
    // The script's name plays no part here. For the editor, the three -1 values select no built-in
    // script and the file pointer decides.
    if (externally)
        commands.OpenFileExternally (file);
    else if (scripts.showEditor)
        scripts.showEditor (-1, -1, -1, &file);
}

bool GlobalSettingsDialogHost::IsPythonDisabled()
{
    return MyGlobals.startedByApi.load();
}

bool GlobalSettingsDialogHost::LoadPythonLibrary (const juce::File& library, juce::String& version)
{
    // Loading the same library again keeps the running one.
    if (! (MyPython.IsAvailable() && juce::File (MyPython.GetLibraryPath()) == library))
    {
        // The running library is unloaded before the new one is tried, so a failed load does not
        // leave the earlier one in use, and version is then not written.
        MyPython.Unload();
        if (! MyPython.LoadLibrary (library.getFullPathName()))
            return false;
    }
    version = MyPython.GetVersion();
    return true;
}

juce::String GlobalSettingsDialogHost::GetLoadedPythonLibrary()
{
    return MyPython.IsAvailable() ? MyPython.GetLibraryPath() : juce::String();
}

bool GlobalSettingsDialogHost::GetSubroutineName (int number, juce::String& name)
{
    // The callback is tested first because calling an empty std::function throws; name then stays
    // as it was.
    return scripts.subroutineName && scripts.subroutineName (number, name);
}

juce::String GlobalSettingsDialogHost::GetMCodeScript (int number)
{
    return scripts.mCodeScript ? scripts.mCodeScript (number) : juce::String();
}

juce::String GlobalSettingsDialogHost::GetSubroutineScript (int number)
{
    return scripts.subroutineScript ? scripts.subroutineScript (number) : juce::String();
}

juce::String GlobalSettingsDialogHost::GetCommandScript (int command)
{
    return scripts.commandScript ? scripts.commandScript (command) : juce::String();
}

void GlobalSettingsDialogHost::ShowBuiltInScript (int command, int mCode, int oCode)
{
    if (scripts.showEditor)
        scripts.showEditor (command, mCode, oCode, nullptr);
}
