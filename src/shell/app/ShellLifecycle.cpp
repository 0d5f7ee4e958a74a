#include "shell/app/ShellLifecycle.h"

#include "commands/CommandArgsStruct.h"
#include "commands/CommandID.h"
#include "commands/CommandStateRules.h"
#include "core/TextEncoding.h"
#include "commands/api/ApiContext.h"
#include "globals/MyGlobalsCls.h"


namespace
{
constexpr CommandID commandOpen = 4;
constexpr CommandID commandExit = 261;
constexpr CommandID commandSettings = 224, commandEditProgram = 305, commandToolTable = 640, commandCoordinateSystems = 770;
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
    registerProgramHandlers();
    registerToolWindowHandlers();
}

void ShellLifecycle::registerToolWindowHandlers()
{
    // The commands that open the tool windows, until the menu handlers land.
    auto window = [this] (bool (MainForm::*show)()) {
        return [this, show] (const CommandCall&) { return mainForm != nullptr && (mainForm.get()->*show)(); };
    };
    auto& table = commands.GetHandlers();
    table.Set (commandSettings, window (&MainForm::OpenSettingsWindow));
    table.Set (commandEditProgram, window (&MainForm::ShowEditor));
    table.Set (commandToolTable, window (&MainForm::ShowToolTable));
    table.Set (commandCoordinateSystems, window (&MainForm::ShowCoordinateSystems));
}

void ShellLifecycle::registerProgramHandlers()
{
    // Opening a named file and starting the loaded program, so that a program
    // can be opened and run from the command line, the pipe protocol, keys
    // and toolbars; the command handlers of the File and Machine menus take
    // these over when they land.
    auto& table = commands.GetHandlers();
    table.Set (CommandIds::fileOpenFile, [] (const CommandCall& call) {
        if (call.args == nullptr || call.args->type != CommandArgsStruct::typeText || call.args->text.empty())
            return false;
        const auto path = juce::String::fromUTF8 (call.args->text.c_str()).trim();
        return call.commands.OpenFile (juce::File::getCurrentWorkingDirectory().getChildFile (path), {});
    });
    table.Set (CommandIds::start, [this] (const CommandCall&) {
        if (! MyGlobals.IsProgramLoaded())
            return false;
        return MyGlobals.motionEngine.StartProgram ([this] { programRunEnded(); }, 0, 0, 1);
    });
}

void ShellLifecycle::programRunEnded()
{
    // On the engine's thread: the log takes lines from any thread, and the
    // command states are refreshed by the (any-thread) refresh timer.
    MyGlobals.LogAppend (MyGlobals.Translate ("Program run ended"), true);
    commands.StartRefreshTimer();
}

void ShellLifecycle::CreateMainWindow (bool hidden)
{
    mainWindow = std::make_unique<MainWindow> (commands, commandHost, hidden);
    mainForm = std::make_unique<MainForm> (commands, commandHost);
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
    // The state of File/Open now, not as the last refresh left it: right
    // after start-up no refresh has run yet.
    commands.UpdateCommandState (commandOpen);
    const auto* open = commands.GetCommand (commandOpen);
    return open != nullptr && open->enabled.load() && MyGlobals.IsUIReady() && ! IsControllerRunning (commandHost);
}

void ShellLifecycle::OpenFile (const juce::File& file)
{
    commands.OpenFile (file, {});
}

juce::String ShellLifecycle::ProcessTextCommand (const juce::String& text)
{
    // The protocol's reply is collected rather than printed here, so that a
    // second start that handed the text over gets it back; the caller prints
    // the reply of this start's own command line.
    auto& replies = commands.GetPipeReader();
    if (! replies.BeginLocalCapture())
    {
        commands.ProcessTextCommand (text, false);
        return {};
    }
    commands.ProcessTextCommand (text, false);
    return juce::String::fromUTF8 (replies.EndLocalCapture().c_str()).trimCharactersAtEnd ("\n");
}
