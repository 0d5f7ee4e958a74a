#pragma once

#include "commands/CommandsCls.h"
#include "commands/CommandsLifecycleHost.h"
#include "commands/GlobalLoadEndHost.h"
#include "commands/PendantCommandHost.h"
#include "app/CommandLineHandler.h"
#include "app/MainForm.h"
#include "app/MainWindow.h"
#include "app/PythonDialogs.h"
#include "app/ShellApiHost.h"
#include "app/ShellCommandHost.h"
#include "app/ShellSettingsApplyHost.h"
#include "app/XDisplayWatch.h"
#include "app/ShellHandlerHost.h"
#include "app/View3DLinks.h"
#include "handlers/CommandHandlers.h"
#include "handlers/scripts/BuiltInScripts.h"
#include "panels/SafetyKeys.h"
#include "shell/engine/MotionEngineDialogWindows.h"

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
    void LoadMdiHistory() override;
    void SaveMdiHistory() override;
    void StoreWindowGeometry() override;
    void FinalizePython() override;
    void ShutdownCommands() override;
    void DeleteWindows() override;
    void StopViewTimer() override;

    CommandsCls& GetCommands() noexcept { return commands; }
    CommandHandlers& GetHandlers() noexcept { return handlers; }
    PythonDialogs& GetPythonDialogs() noexcept { return pythonDialogs; }
    MainWindow* GetMainWindow() noexcept { return mainWindow.get(); }
    MainForm* GetMainForm() noexcept { return mainForm.get(); }

    // CommandLineHandler::Target
    bool IsStartedThroughApi() override;
    bool MayOpenFile() override;
    void OpenFile (const juce::File& file) override;
    juce::String ProcessTextCommand (const juce::String& text) override;

private:

    /** The program listing's calls into the main window (keys the listing does not use). */
    class ListingHost : public Comp_GCode::Host
    {
    public:
        explicit ListingHost (ShellLifecycle& s) : shell (s) {}
        bool KeyPressed (const juce::KeyPress& key, juce::Component* from) override;
        bool KeyStateChanged (bool down, juce::Component* from) override;
        void SetSimPosition (bool shown, const POSITION& p) override;
        void RequestRepaint() override;
        void TriggerRepaint() override;

    private:
        ShellLifecycle& shell;
    };

    /** Hands what the main form and the listing show to the interpreter's
        host information at every refresh tick. */
    class InterfacePublisher : public UIState
    {
    public:
        explicit InterfacePublisher (ShellLifecycle& s) : shell (s) {}
        void RefreshUI() override { shell.publishInterface(); }

    private:
        ShellLifecycle& shell;
    };

    /** The main form's progress, the main window's size and the listing's
        selected line, to the host information; message thread. */
    void publishInterface();

    ShellCommandHost commandHost;
    CommandsCls commands;
    ShellSettingsApplyHost settingsHost;
    GlobalLoadEndHost loadEndHost;
    CommandStateManagerHost stateHost;
    PendantCommandHost pendantHost;
    PythonDialogs pythonDialogs;
    ShellApiHost apiHost;
    ShellHandlerHost handlerHost;
    // After the table and its hosts: the families use them until they go.
    CommandHandlers handlers { HandlerContext { commands, commandHost, commandHost, handlerHost } };
    /** The safety commands' keys inside the boxes of the parts below (BoxKeys). */
    SafetyKeys boxSafetyKeys { &commands };
    /** The built-in M-code scripts and measuring subroutines the interpreter runs. */
    Corvantix::BuiltInScriptSource builtInScripts;
    /** The motion engine's alerts and program dialogs as windows: installed
        in the engine with the main window, removed before the windows go.
        Without them (the tools, the headless instance) the engine only logs. */
    MotionEngineDialogWindows engineDialogs;
    std::unique_ptr<MainWindow> mainWindow;
    std::unique_ptr<MainForm> mainForm;
    // A main window destroyed behind the program's back (or a display that
    // went away) ends the program as its close button does.
    XDisplayWatch windowWatch;
    ListingHost listingHost { *this };
    InterfacePublisher interfacePublisher { *this };
    std::unique_ptr<ListingViewLink> viewLink;
    /** The 3D view of the main form; null without one. */
    Comp_OpenGL* view3D();
};
