#pragma once

#include "commands/GlobalCommandHost.h"

#include <atomic>

class MainForm;

/** The command table's host in the application: the global object's, with
    the toolbars of the main form, so that every refresh of the command
    states also brings the toolbar buttons to their commands' states, and
    with the main form's script editor for a command's script. */
class ShellCommandHost : public GlobalCommandHost
{
public:
    using GlobalCommandHost::GlobalCommandHost;

    /** The form whose toolbars follow the commands; null while there is none. */
    void SetMainForm (MainForm* form) noexcept { mainForm.store (form); }

    /** Any thread: off the message thread the form posts the refresh. */
    void RefreshToolbars() override;
    /** The command's built-in script text (empty when it has none). */
    juce::String GetBuiltInScript (const CommandInfo& command) override;
    /** A command script through the motion engine (its O-word subroutines
        collected first); the completion is told the run's end once. */
    bool StartCode (const juce::String& code, Corvantix::SignalCallback* completion) override;
    /** The main form's script editor with the command's script (message thread). */
    void ShowScriptEditor (CommandInfo& command) override;

private:
    std::atomic<MainForm*> mainForm { nullptr };
};
