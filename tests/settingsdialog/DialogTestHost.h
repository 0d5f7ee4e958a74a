/*
 * Stands in for the application behind the settings dialog. Questions are answered from plain
 * members that a test sets beforehand, and requests are recorded in others that it reads
 * afterwards. Edits go further: they change the live settings record, which is then written to a
 * file in a temporary profile folder. The scan fakes work the same way, with a source created per
 * request and one machine kept in the host.
 */
#pragma once

#include "commands/CommandsCls.h"
#include "commands/FakeCommandHost.h"
#include "globals/MyGlobalsCls.h"
#include "settingsdialog/SettingsDialogHost.h"
#include "settingsdialog/SettingsFields.h"
#include "support/TempFolder.h"
#include "support/gui/LookFixture.h"

#include <atomic>
#include <memory>
#include <mutex>

namespace CorvantixTest
{
/** A controller list of fixed entries. */
class FakeScanSource : public ControllerScanSource
{
public:
    explicit FakeScanSource (std::vector<Entry> e) : entries (std::move (e)) {}
    int32_t GetCount() override { return (int32_t) entries.size(); }
    bool GetItem (int index, Entry& entry) override
    {
        if (! juce::isPositiveAndBelow (index, (int) entries.size()))
            return false;
        entry = entries[(size_t) index];
        return true;
    }
    juce::String Describe (const Entry& e) override { return "kind " + juce::String (e.kind) + " serial " + juce::String (e.serial); }
    void Scan (bool usb, bool network, int32_t, Listener*) override
    {
        /* Nothing is searched and the listener is not called; the request is counted and its two
           flags kept, so the list stays as constructed. */
        ++scans;
        lastUsb = usb;
        lastNetwork = network;
    }
    void StopScan() override {}

    std::vector<Entry> entries;
    int scans = 0;
    bool lastUsb = false, lastNetwork = false;
};

/* Tracks one connected flag: Connect sets it and Disconnect clears it at once, each adding to its
   counter, and the connection's parameters are ignored. A test sets busy itself. */
class FakeScanMachine : public ControllerScanMachine
{
public:
    bool IsConnected() override { return connected; }
    bool IsBusy() override { return busy; }
    void Disconnect() override { ++disconnects; connected = false; }
    void Connect (int32_t, int32_t, int32_t, uint32_t, int32_t) override { ++connects; connected = true; }

    bool connected = true, busy = false;
    int disconnects = 0, connects = 0;
};

/** The dialog's host over a live record of its own, a command table over a
    fake host with its Keys.txt in a fresh profile folder, and a settings
    file that ApplyEdits writes as the program does (edits into the live
    record, then the record saved). */
class DialogTestHost : public SettingsDialogHost
{
public:
    DialogTestHost()
    {
        /* The record comes first, since SaveSettings at the end of the constructor writes it. */
        live = std::make_unique<SettingsStruct> (DefaultSettingsRecord());
        /* The folder is set before the command table is built and initialised over this host, so
           it is in place for whatever the table asks of it. */
        commandHost.profileFolder = profile.Folder();
        commands = std::make_unique<CommandsCls> (commandHost, commandHost);
        commands->InitCommands();
        commands->RebuildCommandMaps();
        SaveSettings();
    }

    const SettingsStruct& GetLiveSettings() override { return *live; }
    void SetPageNumber (int page) override { live->settingsPageNumber = page; }
    CommandsCls* GetCommands() override { return commands.get(); }
    /* A default-constructed File equals juce::File(), so Keys.txt of the profile is used until a
       test sets keysFile. */
    juce::File GetKeysFile() override { return keysFile != juce::File() ? keysFile : profile.File ("Keys.txt"); }
    bool RunSafetyCommandForKey (int64_t key) override
    {
        const auto id = commands->FindCommandByKey (key);
        const auto* r = commands->GetCommand (id);
        /* A key without a command, or with one that lacks the safety flag, answers false. A
           matching command is noted in safetyRuns and not executed. */
        if (id <= 0 || r == nullptr || (r->row.flags & CommandTable::flagSafety) == 0)
            return false;
        safetyRuns.push_back (id);
        return true;
    }
    bool IsMachineBusy() override { return busy; }
    bool ApplyEdits (const SettingsEdits& edits) override
    {
        /* Held across the edit and the save, so two applications cannot interleave;
           GetLiveSettings hands out the record without it. */
        const std::lock_guard<std::mutex> g (lock);
        ++applies;
        lastEdits = edits.GetKeys();
        edits.ApplyTo (*live);
        SaveSettings();
        return true;
    }
    void ShowMessage (const juce::String& title, const juce::String& text) override { messages.add (title + ": " + text); }
    /** Hands parameters over as the application does: to the active kind only, never while busy. */
    bool ApplyKinematicsParameters (int typeId, const std::vector<double>& values) override
    {
        /* With activeKinematicsId 1, a call for kind 2 is refused and activeKinematicsValues keeps
           what it had. */
        if (busy || typeId != activeKinematicsId)
            return false;
        activeKinematicsValues = values;
        return true;
    }
    /** Records the question and answers okAnswer later, as a message box would. */
    void AskOkCancel (const juce::String& title, const juce::String& text, std::function<void (bool)> answer) override
    {
        questions.add (title + ": " + text);
        /* okAnswer is copied when the question is asked, so changing it later does not alter a
           pending answer. The answer arrives only once the message loop runs. */
        juce::MessageManager::callAsync ([answer = std::move (answer), ok = okAnswer] {
            answer (ok);
        });
    }
    void Log (const juce::String& line) override { logLines.add (line); }
    std::unique_ptr<ControllerScanSource> CreateControllerScanSource() override
    {
        auto source = std::make_unique<FakeScanSource> (scanEntries);
        /* Ownership goes to the caller, so lastSource is valid only as long as the caller keeps
           the source. */
        lastSource = source.get();
        return source;
    }
    ControllerScanMachine& GetControllerScanMachine() override { return machine; }
    juce::StringArray GetMidiInputNames() override { return midiIn; }
    juce::StringArray GetMidiOutputNames() override { return midiOut; }
    juce::String BrowseForImage (const juce::File& start) override
    {
        chooserStarts.add (start.getFullPathName());
        return chosenImage;
    }
    juce::File GetProfileFolder() override { return profile.Folder(); }
    bool HasHandwheelPendant() override { return pendant; }
    bool GetMachinePosition (int axis, double& position) override
    {
        /* Refuses until positionKnown is set, and for axes outside 0 to 8, leaving position
           untouched. */
        if (! positionKnown || ! juce::isPositiveAndBelow (axis, 9))
            return false;
        position = machinePosition[axis];
        return true;
    }
    bool GetToolOffsetZ (double& z) override
    {
        z = toolOffsetZ;
        return true;
    }
    void OpenScriptFile (const juce::File& file, const juce::String& name, bool externally) override
    {
        openedScripts.add ((externally ? "external " : "editor ") + name + " " + file.getFullPathName());
    }
    bool IsPythonDisabled() override { return pythonDisabled; }
    bool LoadPythonLibrary (const juce::File& library, juce::String& version) override
    {
        /* The attempt is noted before the name is checked, so refused libraries appear in
           pythonLoads too, while loadedPython keeps the last accepted one. */
        pythonLoads.add (library.getFullPathName());
        if (! library.getFileName().startsWith ("libpython"))
            return false;
        loadedPython = library.getFullPathName();
        version = "3.11.2";
        return true;
    }
    juce::String GetLoadedPythonLibrary() override { return loadedPython; }
    bool GetSubroutineName (int number, juce::String& name) override
    {
        if (number != 100 && number != 140 && number != 192)
            return false;
        name = number == 100 ? "Help" : number == 140 ? "Measure Inside Corner" : "Measure Surface Angle 5";
        return true;
    }
    juce::String GetMCodeScript (int number) override { return "(built-in M" + juce::String (number) + ")\nM0\n"; }
    juce::String GetSubroutineScript (int number) override { return "(built-in o" + juce::String (number) + ")\n"; }
    juce::String GetCommandScript (int command) override { return "(built-in command " + juce::String (command) + ")\n"; }
    void ShowBuiltInScript (int command, int mCode, int oCode) override
    {
        shownScripts.add (juce::String (command) + " " + juce::String (mCode) + " " + juce::String (oCode));
    }

    /** The live record written as Settings.settings of the profile. */
    void SaveSettings()
    {
        /* The save goes through MyGlobals, whose record pointer is lent to the live record and put
           back afterwards, so that the global does not keep pointing into this host. */
        auto* previous = MyGlobals.settingsRecord;
        MyGlobals.settingsRecord = live.get();
        MyGlobals.SaveSettingsTo (SettingsFile());
        MyGlobals.settingsRecord = previous;
    }
    juce::File SettingsFile() const { return profile.File ("Settings.settings"); }

    /* Members are destroyed in reverse order: the command table goes before the fake host it was
       built over, and the profile folder goes last. */
    TempFolder profile;
    FakeCommandHost commandHost;
    std::unique_ptr<CommandsCls> commands;
    std::unique_ptr<SettingsStruct> live;
    juce::File keysFile;
    bool busy = false;
    std::mutex lock;
    std::atomic<int> applies { 0 };
    juce::StringArray lastEdits, messages, logLines, midiIn, midiOut, chooserStarts;
    juce::String chosenImage;
    bool pendant = false;
    bool positionKnown = false, pythonDisabled = false;
    double machinePosition[9] {};
    double toolOffsetZ = 0.0;
    juce::StringArray openedScripts, pythonLoads, shownScripts, questions;
    bool okAnswer = false;
    int activeKinematicsId = 1;
    std::vector<double> activeKinematicsValues;
    juce::String loadedPython;
    std::vector<int> safetyRuns;
    std::vector<ControllerScanSource::Entry> scanEntries { { 0, 0, 0, 0 } };
    FakeScanSource* lastSource = nullptr;
    FakeScanMachine machine;
};
}
