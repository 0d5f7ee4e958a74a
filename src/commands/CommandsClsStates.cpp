// The command table's enabled and checked states with the refresh timer, the
// command-script convention and file helpers, the transformation history and
// the recent files.
#include "commands/CommandsCls.h"

#include "commands/CommandHost.h"
#include "commands/CommandPublicName.h"
#include "commands/CommandStateRules.h"
#include "commands/CommandStateSource.h"
#include "commands/CommandTextFiles.h"
#include "core/AppServices.h"
#include "settings/SettingsStruct.h"

namespace
{
constexpr const char* scriptsFolder = "Scripts";
constexpr const char* scriptExtension = ".gcode";
}

//==============================================================================
bool CommandsCls::UpdateCommandStates (int first, int last)
{
    if (first == 0)
        first = CommandTable::firstCommand;
    if (last == 0)
        last = lastStateSlot;
    first = juce::jmax (first, 0);
    last = juce::jmin (last, GetCommandCount() - 1);
    if (last < first)
        return true;

    const auto f = CommandStateRules::ReadFacts (facts, ! transformHistory.IsEmpty());
    const auto& settings = host.GetSettings();
    for (int id = first; id <= last; ++id)
        CommandStateRules::Apply (*table[(size_t) id], f, facts, settings);
    return true;
}

bool CommandsCls::UpdateCommandState (CommandID id)
{
    return UpdateCommandRange (id, id);
}

bool CommandsCls::UpdateCommandRange (int first, int last)
{
    if (! host.IsStarted())
        return false;
    UpdateCommandStates (first, last);
    return true;
}

void CommandsCls::StartRefreshTimer()
{
    refreshTimer.Start();
}

void CommandsCls::FollowMachineState()
{
    if (! host.IsStarted())
        return;
    const auto now = CommandStateRules::ReadFacts (facts, ! transformHistory.IsEmpty());
    const int engineState = facts.GetEngineState();
    if (now == factsSeen && engineState == engineStateSeen)
        return;
    // Refreshed here and not through the timer: a state that changes again
    // within the timer's countdown would keep putting the refresh off.
    if (RefreshAllStates())
    {
        factsSeen = now;
        engineStateSeen = engineState;
    }
}

bool CommandsCls::RefreshAllStates()
{
    if (! facts.IsUIReady())
        return false;
    if (host.IsStarted())
    {
        UpdateCommandStates (0, 0);
        host.RefreshToolbars();
    }
    return true;
}

//==============================================================================
juce::String CommandsCls::LoadTextFile (const juce::File& file)
{
    return CommandTextFiles::LoadTextFile (file);
}

bool CommandsCls::SaveTextFile (const juce::File& file, const juce::String& text, bool overwrite)
{
    return CommandTextFiles::SaveTextFile (file, text, overwrite);
}

bool CommandsCls::OpenFileExternally (const juce::File& file)
{
    if (! file.existsAsFile())
        return false;
    host.OpenDocument (file);
    return true;
}

juce::File CommandsCls::GetCommandScriptFile (const CommandInfo* command) const
{
    const auto profile = host.GetProfileFolder();
    if (command == nullptr || profile == juce::File())
        return {};
    return profile.getChildFile (scriptsFolder).getChildFile (GetCommandName (*command) + scriptExtension);
}

juce::File CommandsCls::GetMCodeScriptFile (int n) const
{
    const auto profile = host.GetProfileFolder();
    if (profile == juce::File())
        return {};
    return profile.getChildFile (scriptsFolder).getChildFile ("M" + juce::String (n) + scriptExtension);
}

juce::File CommandsCls::GetOCodeScriptFile (int n) const
{
    const auto profile = host.GetProfileFolder();
    if (profile == juce::File())
        return {};
    return profile.getChildFile (scriptsFolder).getChildFile ("o" + juce::String (n) + scriptExtension);
}

bool CommandsCls::RunCommandScript (CommandID id, bool offersEditing, Corvantix::SignalCallback* completion)
{
    if (! host.IsStarted())
        return false;
    auto* record = GetCommand (id);
    if (record == nullptr || ! record->enabled.load() || ! facts.IsEngineReadyForCommand())
        return false;

    const auto file = GetCommandScriptFile (record);
    auto script = LoadTextFile (file);
    const bool ownScript = script.isNotEmpty();
    if (! ownScript)
        script = host.GetBuiltInScript (*record);

    bool result = false;
    bool shift = false;
    if (offersEditing && ! host.IsStartedThroughApi() && IsCtrlAltDown (shift))
    {
        if (shift)
        {
            if (! ownScript)
                SaveTextFile (file, script, true);
            OpenFileExternally (file);
        }
        else
        {
            host.ShowScriptEditor (*record);
        }
    }
    else if (script.trim().isEmpty())
    {
        host.LogLine ("|!" + Corvantix::Translate ("The command has no script:") + " " + GetCommandDisplayNamePath (id, "/"));
    }
    else
    {
        result = host.StartCode (script, completion);
        if (! result)
            host.LogLine ("|!" + Corvantix::Translate ("The motion engine did not take the script of") + " "
                          + GetCommandDisplayNamePath (id, "/"));
    }

    StartRefreshTimer();
    return result;
}

void CommandsCls::PushTransformMatrix (const double* pair)
{
    transformHistory.Push (pair, host.GetProgramTransformation());
}

bool CommandsCls::PopTransformMatrix()
{
    return transformHistory.Pop (host.GetProgramTransformation());
}

//==============================================================================
void CommandsCls::AddRecentFile (const std::wstring& path)
{
    // Under the list's lock, so that the names follow the list even when two
    // threads add files at once.
    const juce::ScopedLock sl (host.GetRecentFilesLock());
    const auto result = recentFiles.Add (path);
    if (result == RecentFilesCls::AddResult::ignored)
        return;
    if (result == RecentFilesCls::AddResult::addedTooLong)
        host.LogLine ("|!" + Corvantix::Translate ("The path is too long to be kept as the last file opened:") + " "
                      + juce::String (path.c_str()));
    nameRecentFileCommands();
}

void CommandsCls::nameRecentFileCommands()
{
    const auto entries = recentFiles.GetEntries();
    for (int i = 0; i < entries.size() && i < RecentFilesCls::maxEntries; ++i)
        SetCommandName (CommandIds::firstRecentFile + i, entries[i]);
}
