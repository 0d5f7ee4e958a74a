#pragma once

// The main window on the X server against the simulated machine, with a
// profile folder of its own and the settings applied as the start-up applies
// them once the window is up (the program takes its feeds and traverse
// rates from them). A test class derives from it, names its profile, and
// binds the keys it presses in BindKeys.
#include "commands/RemoteFixture.h"
#include "input/XDo.h"
#include "globals/SimulatedMachine.h"

#include "app/MainWindow.h"
#include "app/ShellLifecycle.h"
#include "globals/MyGlobalsCls.h"
#include "support/TempFolder.h"
#include "support/gui/LookFixture.h"

#include <memory>

namespace CorvantixTest
{
class SimulatorWindowFixture : public LookFixture
{
protected:
    explicit SimulatorWindowFixture (const char* profileName) : profile (profileName) {}

    /** Key bindings of the test, set before the window takes its settings. */
    virtual void BindKeys() {}

    void SetUp() override
    {
        LookFixture::SetUp();
        if (! XDo::IsAvailable())
            GTEST_SKIP() << "xdotool is not installed";
        savedProfiles = MyGlobals.profilesFolder;
        savedProfile = MyGlobals.profileName;
        MyGlobals.profilesFolder = profiles.Folder().getFullPathName() + juce::File::getSeparatorString();
        MyGlobals.profileName = profile;
        runtime = std::make_unique<ScopedRuntimeDir>();
        shell = std::make_unique<ShellLifecycle>();
        shell->InitCommands();
        shell->CreateMainWindow (false);
        machine = std::make_unique<PanelsTest::SimulatedMachine> (false);
        commands().SetMainSettings (nullptr);
        BindKeys();
        window().setBounds (40, 40, 1100, 760);
        window().UpdateSettings();
        window().toFront (true);
        XDo::Pump (400);
    }

    void TearDown() override
    {
        if (shell != nullptr)
        {
            juce::PopupMenu::dismissAllActiveMenus();
            juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
            XDo::Pump (100);
            MyGlobals.machineState.SetEStop (0);
            MyGlobals.motionEngine.RequestStop();
            PanelsTest::SimulatedMachine::WaitFor ([] { return MyGlobals.motionEngine.IsIdle(); }, 5000);
            // The settings application started the pendant's thread; shut-down ends it.
            MyGlobals.hidManager.StopThread();
            machine.reset();
            shell->ShutdownCommands();
            shell->DeleteWindows();
            shell.reset();
            MyGlobals.profilesFolder = savedProfiles;
            MyGlobals.profileName = savedProfile;
        }
        runtime.reset();
        LookFixture::TearDown();
    }

    MainWindow& window() { return *shell->GetMainWindow(); }
    CommandsCls& commands() { return shell->GetCommands(); }

    TempFolder profiles;
    /** The per-user folder of the text-command pipe. */
    std::unique_ptr<ScopedRuntimeDir> runtime;
    std::unique_ptr<ShellLifecycle> shell;
    std::unique_ptr<PanelsTest::SimulatedMachine> machine;

private:
    const char* profile;
    juce::String savedProfiles, savedProfile;
};
} // namespace CorvantixTest
