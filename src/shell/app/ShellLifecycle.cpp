#include "shell/app/ShellLifecycle.h"

#include "commands/CommandStateRules.h"
#include "core/TextEncoding.h"
#include "commands/api/ApiContext.h"
#include "globals/MyGlobalsCls.h"


namespace
{
constexpr CommandID commandOpen = 4;
constexpr CommandID commandExit = 261;
constexpr CommandID commandPanelLeft = 291, commandPanel3D = 292, commandPanelUtilities = 293, commandPanelRight = 294;
} // namespace

ShellLifecycle::ShellLifecycle()
    : CommandsLifecycleHost (commands),
      commandHost (MyGlobals),
      commands (commandHost, commandHost),
      settingsHost (MyGlobals),
      loadEndHost (MyGlobals, commands, commandHost),
      stateHost (MyGlobals, commands),
      pendantHost (MyGlobals, commands)
{
}

ShellLifecycle::~ShellLifecycle()
{
    Corvantix::SetPythonDialogHost (nullptr);
    DeleteWindows();
}

bool ShellLifecycle::Startup()
{
    return MyGlobals.Startup (*this);
}

void ShellLifecycle::Shutdown()
{
    MyGlobals.Shutdown (*this);
}

void ShellLifecycle::InitPython()
{
    CommandsLifecycleHost::InitPython();
    Corvantix::SetPythonDialogHost (&pythonDialogs);
}

void ShellLifecycle::FinalizePython()
{
    // No script may stay waiting in a dialog while the runtime stops.
    pythonDialogs.Shutdown();
    Corvantix::SetPythonDialogHost (nullptr);
    CommandsLifecycleHost::FinalizePython();
}

void ShellLifecycle::InitCommands()
{
    // The pipe server starts with the table, so it must be known before.
    commandHost.SetPipeServer (&commands.GetPipeReader());
    commands.SetSettingsHost (&settingsHost);
    commands.SetLoadEndHost (&loadEndHost);
    CommandsLifecycleHost::InitCommands();
    registerShellHandlers();
    MyGlobals.stateManager.SetHost (&stateHost);
    pendantHost.SetEvaluator (&MyGlobals.evaluator);
    MyGlobals.hidManager.UsePendant (pendantHost, MySettings);
    MyApi.AttachCommands (&commands, &commandHost);
}

void ShellLifecycle::ShutdownCommands()
{
    // Nothing may reach the table or its hosts once it is gone.
    MyApi.AttachCommands (nullptr, nullptr);
    MyGlobals.hidManager.SetPendantFinder ({});
    MyGlobals.stateManager.SetHost (nullptr);
    commands.GetHandlers().Clear();
    CommandsLifecycleHost::ShutdownCommands();
    commands.SetSettingsHost (nullptr);
    commands.SetLoadEndHost (nullptr);
    commandHost.SetPipeServer (nullptr);
}

void ShellLifecycle::RegisterMainForm (StateManagerCls& refresh)
{
    if (mainForm != nullptr)
        refresh.Register (mainForm.get());
}

void ShellLifecycle::UnregisterMainForm (StateManagerCls& refresh)
{
    if (mainForm != nullptr)
        refresh.Unregister (mainForm.get());
}

void ShellLifecycle::UpdateMainWindow()
{
    if (mainWindow != nullptr)
        mainWindow->UpdateSettings();
}

void ShellLifecycle::registerShellHandlers()
{
    commands.GetHandlers().Set (commandExit, [] (const CommandCall& call) { return call.commands.file_Exit(); });
    // The panel commands: the setting is toggled here, the form shows the panel.
    auto panel = [this] (int SettingsStruct::*flag, void (MainForm::*show) (bool)) {
        return [this, flag, show] (const CommandCall& call) {
            MySettings.*flag = MySettings.*flag != 0 ? 0 : 1;
            if (mainForm != nullptr)
            {
                (mainForm.get()->*show) (MySettings.*flag != 0);
                mainForm->RefreshToolbars (0);
            }
            commands.UpdateCommandStates (call.id, call.id);
            return true;
        };
    };
    commands.GetHandlers().Set (commandPanelLeft, panel (&SettingsStruct::displayPanelLeft, &MainForm::ShowPanelLeft));
    commands.GetHandlers().Set (commandPanel3D, panel (&SettingsStruct::displayPanel3D, &MainForm::ShowPanel3D));
    commands.GetHandlers().Set (commandPanelUtilities, panel (&SettingsStruct::displayPanelMid, &MainForm::ShowPanelUtilities));
    commands.GetHandlers().Set (commandPanelRight, panel (&SettingsStruct::displayPanelRight, &MainForm::ShowPanelRight));
}

void ShellLifecycle::CreateMainWindow (bool hidden)
{
    mainWindow = std::make_unique<MainWindow> (commands, commandHost, hidden);
    mainForm = std::make_unique<MainForm> (commands);
    mainWindow->setContentNonOwned (mainForm.get(), false);
    MyGlobals.SetUIHost (mainForm.get());
}

void ShellLifecycle::StoreWindowGeometry()
{
    if (mainWindow != nullptr)
        mainWindow->SaveBounds();
}

void ShellLifecycle::DeleteWindows()
{
    MyGlobals.SetUIHost (nullptr);
    if (mainWindow != nullptr)
        mainWindow->clearContentComponent();
    mainForm.reset();
    mainWindow.reset();
}

bool ShellLifecycle::IsStartedThroughApi() { return MyGlobals.startedByApi.load(); }

bool ShellLifecycle::MayOpenFile()
{
    const auto* open = commands.GetCommand (commandOpen);
    return open != nullptr && open->enabled.load() && MyGlobals.IsUIReady() && ! IsControllerRunning (commandHost);
}

void ShellLifecycle::OpenFile (const juce::File& file)
{
    // TEMPORARY until the File/Open handlers land: the file is noted in the log.
    MyGlobals.LogAppend ("Open: " + file.getFullPathName(), true);
}

juce::String ShellLifecycle::ProcessTextCommand (const juce::String& text)
{
    // The protocol's reply goes to this instance's standard output; the
    // second start learns whether the verb was taken.
    return commands.ProcessTextCommand (text, false) != 0 ? "1" : "0";
}
