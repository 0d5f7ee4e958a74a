#pragma once

// The application's main window on the X server, for the tests that drive it
// with real input (xdotool): made with its commands before each test, placed,
// given its settings and focused; after it the machine is stopped with the
// emergency stop cleared, the work the window started is waited for, and the
// window and its commands are shut down as the program shuts them down.
#include "commands/RemoteFixture.h"
#include "globals/SimulatedMachine.h"
#include "widgets/input/XDo.h"

#include "app/MainForm.h"
#include "app/MainWindow.h"
#include "app/ShellLifecycle.h"
#include "app/ToolWindows.h"
#include "globals/MyGlobalsCls.h"
#include "interpreter/run/GMCodeTables.h"
#include "support/TempFolder.h"
#include "support/gui/LookFixture.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace CorvantixTest
{
class MainWindowFixture : public LookFixture
{
protected:
    /** What the window stands on: the parts of start-up that a test needs. */
    struct Options
    {
        /** Where the window is placed on the screen. */
        juce::Rectangle<int> bounds { 40, 40, 1100, 760 };
        /** A profile of this name in a folder of the test's own (created
            empty), or null for the process's. */
        const char* profile = nullptr;
        /** The built-in simulator as the machine (the program then counts as started). */
        bool simulator = false;
        /** The program counts as started, as at the end of start-up, without the simulator. */
        bool started = false;
        /** A per-user folder of the test's own for the text-command pipe. */
        bool commandPipe = false;
        /** The settings applied as the start-up applies them once the window
            is up (the program takes its feeds and traverse rates from them;
            the pendant's thread starts, and the tear-down stops it). */
        bool startUpSettings = false;

        Options& At (juce::Rectangle<int> area) { bounds = area; return *this; }
        Options& Profile (const char* name) { profile = name; return *this; }
        Options& Simulator() { simulator = true; return *this; }
        Options& Started() { started = true; return *this; }
        Options& CommandPipe() { commandPipe = true; return *this; }
        Options& StartUpSettings() { startUpSettings = true; return *this; }
    };

    MainWindowFixture() : MainWindowFixture (Options()) {}
    explicit MainWindowFixture (const Options& windowOptions) : options (windowOptions) {}

    /** Settings and files of the test: after the settings are set to their
        defaults (and the test's profile is chosen), before the window is made. */
    virtual void SetUpSettings() {}

    /** Key bindings and command handlers of the test: once the commands (and
        the machine) exist, before the window takes its settings. */
    virtual void SetUpCommands() {}

    void SetUp() override
    {
        LookFixture::SetUp();
        if (! XDo::IsAvailable())
            GTEST_SKIP() << "xdotool is not installed";
        // The log is the process's: a test reads only what its own steps wrote.
        MyGlobals.LogClear();
        Interpreter::BuildCodeRowIndexes();
        if (options.profile != nullptr)
        {
            savedProfilesFolder = MyGlobals.profilesFolder;
            savedProfileName = MyGlobals.profileName;
            MyGlobals.profilesFolder = profiles.Folder().getFullPathName() + juce::File::getSeparatorString();
            MyGlobals.profileName = options.profile;
            MyGlobals.GetProfileFolder().createDirectory();
        }
        SetUpSettings();
        if (options.commandPipe)
            runtime = std::make_unique<ScopedRuntimeDir>();
        shell = std::make_unique<ShellLifecycle>();
        shell->InitCommands();
        shell->CreateMainWindow (false);
        if (options.simulator)
            machine = std::make_unique<PanelsTest::SimulatedMachine> (false);
        else if (options.started)
            MyGlobals.initialised.store (true);
        if (options.startUpSettings)
            commands().SetMainSettings (nullptr);
        SetUpCommands();
        window().setBounds (options.bounds);
        window().UpdateSettings();
        window().toFront (true);
        // The window takes clicks and keys once it is mapped and has the focus.
        XDo::PumpUntil ([this] { return window().isShowing() && window().getPeer() != nullptr && window().getPeer()->isFocused(); });
        XDo::Pump (200);
    }

    void TearDown() override
    {
        if (shell != nullptr)
        {
            // A test that failed half-way may have left a button held, a menu
            // or a modal window open.
            XDo::Run ({ "mouseup", "1" });
            juce::PopupMenu::dismissAllActiveMenus();
            juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
            XDo::Pump (200);
            if (machine != nullptr)
            {
                MyGlobals.machineState.SetEStop (0);
                MyGlobals.motionEngine.RequestStop();
                PanelsTest::SimulatedMachine::WaitFor ([] { return MyGlobals.motionEngine.IsIdle(); }, 5000);
            }
            MyGlobals.importWorker.Wait (20000);
            MyGlobals.program.WaitForLoad (20000);
            shell->GetMainForm()->GetToolWindows().WaitForSettingsWorker (10000);
            // The settings application starts the pendant's thread; shut-down ends it.
            MyGlobals.hidManager.StopThread();
            machine.reset();
            MyGlobals.initialised.store (false);
            MyGlobals.program.Close();
            MyGlobals.toolpath.Clear();
            shell->ShutdownCommands();
            shell->DeleteWindows();
            shell.reset();
        }
        if (options.profile != nullptr)
        {
            MyGlobals.profilesFolder = savedProfilesFolder;
            MyGlobals.profileName = savedProfileName;
        }
        runtime.reset();
        LookFixture::TearDown();
    }

    MainWindow& window() { return *shell->GetMainWindow(); }
    CommandsCls& commands() { return shell->GetCommands(); }

    const Options options;
    /** The folder of the test's profile (Options::profile). */
    TempFolder profiles;
    /** The per-user folder of the text-command pipe (Options::commandPipe). */
    std::unique_ptr<ScopedRuntimeDir> runtime;
    std::unique_ptr<ShellLifecycle> shell;
    /** The simulator (Options::simulator). */
    std::unique_ptr<PanelsTest::SimulatedMachine> machine;

private:
    juce::String savedProfilesFolder, savedProfileName;
};
} // namespace CorvantixTest
