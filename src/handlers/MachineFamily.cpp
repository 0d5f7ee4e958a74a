/*
 * Holds the steps the machine commands share: the checks before a script or a move, the start of
 * scripts and short G-code texts, and the messages on failure. mayRunScript decides whether a
 * script may start, or opens it for editing when Ctrl+Alt is held; runScript starts it with a
 * ScriptEnd that brings the menus up to date afterwards. The redraw after a script reaches the
 * family through the alive holder, so a late one finds null instead of a destroyed object.
 */
#include "handlers/MachineFamily.h"

#include "commands/CommandArgsStruct.h"
#include "commands/CommandHost.h"
#include "commands/CommandStateRules.h"
#include "commands/CommandsCls.h"
#include "core/AppServices.h"
#include "core/SignalCallback.h"
#include "handlers/HandlerHost.h"
#include "handlers/MachineAccess.h"
#include "motion/MotionControlBlock.h"
#include "settings/SettingsStruct.h"

#include <cmath>

namespace
{
constexpr int warningIcon = 2;
}

MachineFamily::MachineFamily (const HandlerContext& c, MachineAccess& m)
    : HandlerFamily (c), machine (m), runEnd (c.commands, c.facts), alive (std::make_shared<MachineFamily*> (this))
{
}

// Empties the holder, so that a redraw still waiting on the message thread does nothing even if
// the shared pointer is held a moment longer.
MachineFamily::~MachineFamily() { *alive = nullptr; }

namespace
{
/** The end of one script run, told once by the engine: the menus are brought
    up to date and, for the runs that change offsets, the program is redrawn
    when the settings ask for it. It deletes itself after the signal. */
class ScriptEnd final : public Corvantix::SignalCallback
{
public:
    ScriptEnd (std::function<void()> refreshIn, std::weak_ptr<MachineFamily*> familyIn, bool redrawIn,
               std::function<void()> afterRunIn)
        : refresh (std::move (refreshIn)), afterRun (std::move (afterRunIn)), family (std::move (familyIn)), redraw (redrawIn)
    {
    }

    void Signal (int) override
    {
        // Runs before the refresh, so that the menus already see what it changed.
        if (afterRun)
            afterRun();
        refresh();
        // The redraw is posted to the message thread, and the lambda takes its own copy of the
        // weak pointer because this object may be gone when it runs.
        if (redraw)
            juce::MessageManager::callAsync ([weak = family] {
                if (auto f = weak.lock(); f != nullptr && *f != nullptr)
                    (*f)->RedrawAfterScript();
            });
        delete this;
    }

private:
    std::function<void()> refresh, afterRun;
    std::weak_ptr<MachineFamily*> family;
    bool redraw;
};
} // namespace

void MachineFamily::RedrawAfterScript()
{
    if (settings().uiAutoRedraw2 != 0)
        context.commands.RedrawProgram();
}

bool MachineFamily::runScript (CommandID id, bool redraw, bool offersEditing, std::function<void()> afterRun)
{
    // Ownership passes on only when the script starts: Signal then deletes the object, otherwise
    // the delete below does. afterRun is therefore not called for a script that did not start.
    auto* end = new ScriptEnd (RunEnd(), alive, redraw, std::move (afterRun));
    if (context.commands.RunCommandScript (id, offersEditing, end))
        return true;
    // Not started: the engine never signals.
    delete end;
    return false;
}

void MachineFamily::openScriptForEditing (CommandID id)
{
    auto* record = context.commands.GetCommand (id);
    if (record == nullptr)
        return;
    bool shift = false;
    context.commands.IsCtrlAltDown (shift);
    // Without Shift the host's script editor opens; with it the script's file is opened
    // externally.
    if (! shift)
    {
        context.host.ShowScriptEditor (*record);
        return;
    }
    const auto file = context.commands.GetCommandScriptFile (record);
    // An empty file first gets the built-in script, so that there is a text to edit.
    if (CommandsCls::LoadTextFile (file).isEmpty())
        CommandsCls::SaveTextFile (file, context.host.GetBuiltInScript (*record), true);
    context.commands.OpenFileExternally (file);
}

// True needs a started host, an enabled command, a ready engine and no Ctrl+Alt edit. False
// therefore also covers a script just opened for editing, which is no error.
bool MachineFamily::mayRunScript (CommandID id)
{
    if (! context.host.IsStarted())
        return false;
    bool result = false;
    if (enabled (id) && context.facts.IsEngineReadyForCommand())
    {
        if (ctrlAltSkip())
            openScriptForEditing (id);
        else
            result = true;
    }
    context.commands.StartRefreshTimer();
    return result;
}

bool MachineFamily::ctrlAltSkip()
{
    bool shift = false;
    // Keys that happen to be held must not turn a start through the API into an edit.
    return ! context.host.IsStartedThroughApi() && context.commands.IsCtrlAltDown (shift);
}

bool MachineFamily::enabled (CommandID id)
{
    const auto* command = context.commands.GetCommand (id);
    return command != nullptr && command->enabled.load();
}

bool MachineFamily::controllerReady() { return IsControllerReady (context.facts); }

bool MachineFamily::mayMove (CommandID id)
{
    const int request = context.facts.GetControlRequest();
    juce::String reason;
    // Tested before the running program, so when both hold the operator reads the emergency stop
    // as the reason.
    if (machine.IsEStop() || request == MotionControlBlock::requestImmediateStop
        || request == MotionControlBlock::requestStopped)
        reason = Corvantix::Translate ("The emergency stop is set: the machine does not move.");
    else if (IsControllerRunning (context.facts))
        reason = Corvantix::Translate ("A program is running: the machine takes no other move.");
    if (reason.isEmpty())
        return true;
    const auto text = reason + " (" + context.commands.GetCommandDisplayNamePath (id, "/") + ")";
    context.host.LogLine ("|!" + text);
    context.host.ShowStatusText (text);
    return false;
}

bool MachineFamily::queue (const MotionCmd::Data& record) { return machine.QueueImmediate (record); }

void MachineFamily::refresh (CommandID id, bool checked)
{
    // An unknown id skips only this store; the state update and the toolbars still follow.
    if (auto* command = context.commands.GetCommand (id))
        command->checked.store (checked);
    context.commands.UpdateCommandState (id);
    context.host.RefreshToolbars();
}

bool MachineFamily::startText (const juce::String& text)
{
    if (machine.StartCode (RunEnd(), text))
        return true;
    showCodeError();
    return false;
}

void MachineFamily::showCodeError()
{
    auto text = machine.GetCodeError();
    // A failed start shows a message even when the engine gives no text.
    if (text.isEmpty())
        text = Corvantix::Translate ("Unknown error!");
    context.shell.ShowMessage (warningIcon, Corvantix::Translate ("Error in G-Code!"), text);
}

SettingsStruct& MachineFamily::settings() { return context.host.GetSettings(); }

// Missing arguments or another type give an empty result, which keeps a given 0 apart from no
// number at all.
std::optional<double> MachineFamily::numberOf (const CommandArgsStruct* args)
{
    if (args == nullptr || args->type != CommandArgsStruct::typeNumber)
        return std::nullopt;
    return args->value;
}

// Halves go away from zero: 2.5 gives 3 and -2.5 gives -3. Larger values are held at one billion,
// so 3e9 gives 1000000000 and the cast to int stays in range. NaN is not below 0 and so gives the
// positive limit.
int MachineFamily::roundHalfAway (double value)
{
    const double r = std::round (value);
    if (! std::isfinite (r) || std::fabs (r) > 1.0e9)
        return value < 0.0 ? -1000000000 : 1000000000;
    return (int) r;
}
