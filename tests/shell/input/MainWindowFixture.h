#pragma once

// The application's main window on the X server, for the tests that drive it
// with real input (xdotool): built with its commands, placed at the given
// bounds and focused before each test, closed after it.
#include "input/XDo.h"
#include "app/ShellLifecycle.h"
#include "support/gui/LookFixture.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace CorvantixTest
{
class MainWindowFixture : public LookFixture
{
protected:
    explicit MainWindowFixture (juce::Rectangle<int> windowBounds = { 40, 40, 1000, 700 }) : bounds (windowBounds) {}

    void SetUp() override
    {
        LookFixture::SetUp();
        if (! XDo::IsAvailable())
            GTEST_SKIP() << "xdotool is not installed";
        shell = std::make_unique<ShellLifecycle>();
        shell->InitCommands();
        shell->CreateMainWindow (false);
        MyGlobals.initialised.store (true);
        window().setBounds (bounds);
        window().UpdateSettings();
        window().toFront (true);
        // The window takes clicks once it is mapped and has the focus.
        XDo::PumpUntil ([this] { return window().isShowing() && window().getPeer() != nullptr && window().getPeer()->isFocused(); });
        XDo::Pump (200);
    }

    void TearDown() override
    {
        juce::PopupMenu::dismissAllActiveMenus();
        XDo::Pump (100);
        MyGlobals.initialised.store (false);
        if (shell != nullptr)
        {
            shell->ShutdownCommands();
            shell->DeleteWindows();
        }
        shell.reset();
        LookFixture::TearDown();
    }

    MainWindow& window() { return *shell->GetMainWindow(); }

    const juce::Rectangle<int> bounds;
    std::unique_ptr<ShellLifecycle> shell;
};
}
