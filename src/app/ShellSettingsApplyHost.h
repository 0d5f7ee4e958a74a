#pragma once

#include "commands/GlobalSettingsApplyHost.h"
#include "handlers/user/UserDefinedCls.h"

#include <atomic>

class Comp_OpenGL;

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

private:
    std::atomic<UserDefinedCls*> userCommands { nullptr }, userGenerators { nullptr };
    Comp_OpenGL* view = nullptr;
};
