#include "shell/app/ShellLifecycle.h"

#include "commands/CommandStateRules.h"
#include "core/TextEncoding.h"
#include "globals/MyGlobalsCls.h"


namespace
{
constexpr CommandID commandOpen = 4;
constexpr CommandID commandExit = 261;
constexpr CommandID commandPanelLeft = 291, commandPanel3D = 292, commandPanelUtilities = 293, commandPanelRight = 294;
} // namespace

ShellLifecycle::ShellLifecycle() : commandHost (MyGlobals), commands (commandHost, commandHost) {}

ShellLifecycle::~ShellLifecycle()
{
    stopTimer();
    DeleteWindows();
}

// TEMPORARY until the global start-up sequence (MyGlobalsCls::Startup with a
// lifecycle host) is merged: the integrator replaces the body with that call,
// this class then serving as the host's steps.
bool ShellLifecycle::Startup()
{
    try
    {
        MyGlobals.startTime = juce::Time::getCurrentTime();
        MyGlobals.ResolveProfile();
        MyGlobals.LoadSettingsFile();
        MyGlobals.language.LoadLanguageList();
        MyGlobals.language.LoadLanguageFile (juce::String (Corvantix::WideToUtf8 (MySettings.lang).c_str()));
        MyGlobals.machineState.Init();
        InitCommands();
        MyGlobals.StartMotionEngine();
        CreateMainWindow (MyGlobals.hiddenStart.load());
        MyGlobals.initialised.store (true);
        MyGlobals.SetLock (false);
        MyGlobals.SetProgress (0.0);
        commands.StartRefreshTimer();
        mainWindow->UpdateSettings();
        startTimer (juce::jlimit (25, 1000, (int) MySettings.uiRefreshRate));
        return true;
    }
    catch (const std::exception& e)
    {
        MyGlobals.LogAppend (juce::String ("Start-up failed: ") + e.what(), true);
        return false;
    }
}

// TEMPORARY, as Startup: becomes MyGlobalsCls::Shutdown with the lifecycle host.
void ShellLifecycle::Shutdown()
{
    stopTimer();
    const bool wasInitialised = MyGlobals.initialised.exchange (false);
    StoreWindowGeometry();
    MyGlobals.StopMotionEngine();
    if (wasInitialised)
        MyGlobals.SaveSettingsFile();
    ShutdownCommands();
    DeleteWindows();
}

void ShellLifecycle::timerCallback()
{
    if (mainForm != nullptr)
        mainForm->RefreshUI();
}

void ShellLifecycle::InitCommands()
{
    commands.InitCommands();
    registerShellHandlers();
}

void ShellLifecycle::registerShellHandlers()
{
    commands.GetHandlers().Set (commandExit, [] (const CommandCall&) {
        juce::JUCEApplicationBase::quit();
        return true;
    });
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

void ShellLifecycle::ShutdownCommands()
{
    commands.GetHandlers().Clear();
    commands.Shutdown();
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
    // TEMPORARY until the text-command processor lands: the reply says so.
    return "Text commands are not available: " + text;
}
