#pragma once

#include "commands/GlobalSettingsApplyHost.h"
#include "handlers/user/UserDefinedCls.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <mutex>

class Comp_OpenGL;
class MainWindow;

/** The settings application's host in the application: the global object's,
    with the look and feel, whose colour table and skin image are filled from
    each settings record applied. */
class ShellSettingsApplyHost : public GlobalSettingsApplyHost
{
public:
    using GlobalSettingsApplyHost::GlobalSettingsApplyHost;

    /** Any thread: from a worker (an accepted settings dialog) the look is
        filled on the message thread, before the window's refresh that the
        application posts after it. */
    void ApplyLookAndFeelColours() override;

    /** The 3D view the settings reach (its timer, geometry and scene); null: none. */
    void SetView (Comp_OpenGL* v) noexcept { view = v; }
    void StopViewTimer() override;
    void StartViewTimer (int periodMs) override;
    void ApplyView (const float rotation[3], const float scale[3], bool rebuild) override;

    /** The lists the settings tasks "thrUserDefinedCode" and "thrUserDefinedGen" reload; null: none. */
    void SetUserLists (UserDefinedCls* commands, UserDefinedCls* generators) noexcept
    {
        userCommands.store (commands);
        userGenerators.store (generators);
    }
    void LoadUserCommands (const StopFlag& stop) override;
    void LoadUserGenerators (const StopFlag& stop) override;

    /** The main window each applied record reaches; null: none. Message thread. */
    void SetMainWindow (MainWindow* window);
    /** Any thread: on the message thread the main window takes the title,
        the middle tab area its default tab and, when "uiMidUseForEdit" and
        "displayEditVisible" are set and no editor is shown, the program
        editor as its "Edit" tab. The other panels are built again by
        UpdateMainWindow, at the end of the same application
        (MainForm::UpdateSettings). */
    void ApplyTitleAndPanels (const juce::String& title) override;
    /** Any thread: MainWindow::UpdateSettings on the message thread (title,
        title-bar height, icon, menus and the main form), the one update of
        the main window and its form after new settings. */
    void UpdateMainWindow() override;

private:
    /** A copy taken under the lock on the applying thread; only the message
        thread follows it. */
    juce::Component::SafePointer<MainWindow> getMainWindow() const;

    mutable std::mutex windowLock;
    juce::Component::SafePointer<MainWindow> mainWindow;
    std::atomic<UserDefinedCls*> userCommands { nullptr }, userGenerators { nullptr };
    Comp_OpenGL* view = nullptr;
};
