#pragma once

#include "commands/CommandsCls.h"
#include "commands/GlobalCommandHost.h"
#include "shell/app/CommandLineHandler.h"
#include "shell/app/MainForm.h"
#include "shell/app/MainWindow.h"

#include <memory>

/** The application shell's steps of the global start-up and shut-down: the
    command table with its host, the main window and the main form, and the
    command line's actions. The step functions carry the names the global
    sequence calls them by, so that the sequence owns the order.

    Message thread only. */
class ShellLifecycle : public CommandLineHandler::Target,
                       private juce::Timer
{
public:
    ShellLifecycle();
    ~ShellLifecycle() override;

    /** The one global start-up entry; false when a step failed. */
    bool Startup();
    /** The one global shut-down entry; may run more than once. */
    void Shutdown();

    // Steps
    void InitCommands();
    void CreateMainWindow (bool hidden);
    void StoreWindowGeometry();
    void ShutdownCommands();
    void DeleteWindows();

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
    /** TEMPORARY: the main form's refresh until the state manager's timer calls it. */
    void timerCallback() override;

    GlobalCommandHost commandHost;
    CommandsCls commands;
    std::unique_ptr<MainWindow> mainWindow;
    std::unique_ptr<MainForm> mainForm;
};
