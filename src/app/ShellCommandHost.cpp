#include "app/ShellCommandHost.h"

#include "app/MainForm.h"
#include "commands/CommandInfo.h"
#include "core/SignalCallback.h"
#include "globals/MyGlobalsCls.h"
#include "handlers/scripts/CommandScripts.h"

void ShellCommandHost::RefreshToolbars()
{
    if (auto* form = mainForm.load())
        form->RefreshToolbars (0);
}

juce::String ShellCommandHost::GetBuiltInScript (const CommandInfo& command)
{
    return Corvantix::GetCommandScript (&command);
}

bool ShellCommandHost::StartCode (const juce::String& code, Corvantix::SignalCallback* completion)
{
    // The engine calls its callback also when the start fails, and a short
    // run may end before StartCode has returned: the completion is told once,
    // and only of a run that started.
    enum : int { pending = 0, running = 1, ended = 2 };
    auto state = std::make_shared<std::atomic<int>> (pending);
    const bool ok = MyGlobals.motionEngine.StartCode ([completion, state] {
        if (state->exchange (ended) == running && completion != nullptr)
            completion->Signal (0);
    }, code, true, nullptr);
    if (ok && state->exchange (running) == ended && completion != nullptr)
        completion->Signal (0);
    return ok;
}

void ShellCommandHost::ShowScriptEditor (CommandInfo& command)
{
    // A click with Ctrl and Alt held asks for this, on the message thread.
    auto* form = mainForm.load();
    if (form == nullptr || ! juce::MessageManager::existsAndIsCurrentThread())
    {
        GlobalCommandHost::ShowScriptEditor (command);
        return;
    }
    form->ShowScriptEditor (command.id, -1, -1, nullptr);
}
