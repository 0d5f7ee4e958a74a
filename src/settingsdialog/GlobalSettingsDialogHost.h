#pragma once

#include "settingsdialog/SettingsDialogHost.h"
#include "widgets/MachineStateScanLink.h"

#include <functional>

/** The settings dialog's host over the global object and the program's
    command table. */
class GlobalSettingsDialogHost : public SettingsDialogHost
{
public:
    explicit GlobalSettingsDialogHost (CommandsCls& commands);
    ~GlobalSettingsDialogHost() override;

    const SettingsStruct& GetLiveSettings() override;
    void SetPageNumber (int page) override;
    CommandsCls* GetCommands() override { return &commands; }
    juce::File GetKeysFile() override;
    bool RunSafetyCommandForKey (int64_t key) override;
    bool IsMachineBusy() override;
    bool ApplyEdits (const SettingsEdits& edits) override;
    void ShowMessage (const juce::String& title, const juce::String& text) override;
    bool ApplyKinematicsParameters (int typeId, const std::vector<double>& values) override;
    void AskOkCancel (const juce::String& title, const juce::String& text, std::function<void (bool)> answer) override;
    void Log (const juce::String& line) override;
    std::unique_ptr<ControllerScanSource> CreateControllerScanSource() override;
    ControllerScanMachine& GetControllerScanMachine() override { return scanMachine; }
    juce::StringArray GetMidiInputNames() override;
    juce::StringArray GetMidiOutputNames() override;
    juce::String BrowseForImage (const juce::File& start) override;
    juce::File GetProfileFolder() override;
    bool HasHandwheelPendant() override;
    bool GetMachinePosition (int axis, double& position) override;
    bool GetToolOffsetZ (double& z) override;
    void OpenScriptFile (const juce::File& file, const juce::String& name, bool externally) override;
    bool IsPythonDisabled() override;
    bool LoadPythonLibrary (const juce::File& library, juce::String& version) override;
    juce::String GetLoadedPythonLibrary() override;
    bool GetSubroutineName (int number, juce::String& name) override;
    juce::String GetMCodeScript (int number) override;
    juce::String GetSubroutineScript (int number) override;
    juce::String GetCommandScript (int command) override;
    void ShowBuiltInScript (int command, int mCode, int oCode) override;

    /** The application's file chooser for images (the handlers live above this part). */
    using ImageChooser = std::function<juce::String (const juce::File& start)>;
    void SetImageChooser (ImageChooser chooser) { imageChooser = std::move (chooser); }

    /** The built-in scripts and the script editor window, which live above this part. */
    struct ScriptAccess
    {
        std::function<bool (int number, juce::String& name)> subroutineName;
        std::function<juce::String (int number)> mCodeScript, subroutineScript;
        std::function<juce::String (int command)> commandScript;
        /** Shows a command's (above 0), an M code's (0 or more) or a subroutine's
            script, or the file when file is not null. */
        std::function<void (int command, int mCode, int oCode, const juce::File* file)> showEditor;
    };
    void SetScriptAccess (ScriptAccess access) { scripts = std::move (access); }

    /** Where the Connection page's network discovery sends its request: the
        limited broadcast address while empty (the default), else these
        addresses (the tests name loopback ones). Taken by the next page. */
    void SetDiscoveryTargets (const juce::StringArray& addresses) { discoveryTargets = addresses; }

private:
    CommandsCls& commands;
    ImageChooser imageChooser;
    ScriptAccess scripts;
    juce::StringArray discoveryTargets;
    MachineStateScanLink scanMachine;
};
