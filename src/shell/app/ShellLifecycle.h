#pragma once

#include "commands/CommandsCls.h"
#include "commands/CommandsLifecycleHost.h"
#include "commands/GlobalCommandHost.h"
#include "commands/GlobalLoadEndHost.h"
#include "commands/GlobalSettingsApplyHost.h"
#include "commands/PendantCommandHost.h"
#include "shell/app/CommandLineHandler.h"
#include "shell/app/MainForm.h"
#include "shell/app/MainWindow.h"
#include "shell/app/PythonDialogs.h"

#include <memory>

/** The application shell's steps of the global start-up and shut-down: the
    command table with its hosts (settings application, refresh timer,
    programming interface, pipe server, pendant), the main window and the
    main form, and the command line's actions. The global object's sequences
    own the order and call these steps.

    Message thread only. */
class ShellLifecycle : public CommandsLifecycleHost,
                       public CommandLineHandler::Target
{
public:
    ShellLifecycle();
    ~ShellLifecycle() override;

    /** The one global start-up entry; false when a step failed. */
    bool Startup();
    /** The one global shut-down entry; may run more than once. */
    void Shutdown();

    // Steps
    void InitPython() override;
    void InitCommands() override;
    void CreateMainWindow (bool hidden) override;
    void RegisterMainForm (StateManagerCls& refresh) override;
    void UnregisterMainForm (StateManagerCls& refresh) override;
    void UpdateMainWindow() override;
    void StoreWindowGeometry() override;
    void FinalizePython() override;
    void ShutdownCommands() override;
    void DeleteWindows() override;

    CommandsCls& GetCommands() noexcept { return commands; }
    MainWindow* GetMainWindow() noexcept { return mainWindow.get(); }
    MainForm* GetMainForm() noexcept { return mainForm.get(); }

    // CommandLineHandler::Target
    bool IsStartedThroughApi() override;
    bool MayOpenFile() override;
    void OpenFile (const juce::File& file) override;
    juce::String ProcessTextCommand (const juce::String& text) override;

private:
    void registerShellHandlers();
    void registerProgramHandlers();
    void registerToolWindowHandlers();
    void programRunEnded();

    GlobalCommandHost commandHost;
    CommandsCls commands;
    GlobalSettingsApplyHost settingsHost;
    GlobalLoadEndHost loadEndHost;
    CommandStateManagerHost stateHost;
    PendantCommandHost pendantHost;
    PythonDialogs pythonDialogs;
    std::unique_ptr<MainWindow> mainWindow;
    std::unique_ptr<MainForm> mainForm;
};
