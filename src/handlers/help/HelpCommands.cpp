/*
 * Opens manuals kept beside the executable, asks the update server for a newer version and shows
 * the log and about windows. The update answer arrives later, through a callback into
 * showUpdateAnswer; the other commands give their result directly.
 */
#include "handlers/help/HelpCommands.h"

#include "commands/CommandHost.h"
#include "commands/CommandsCls.h"
#include "core/AppServices.h"
#include "handlers/HandlerHost.h"

namespace
{
constexpr CommandID userManualId = 985, gcodeManualId = 986, checkForUpdatesId = 990, showLogId = 991, aboutId = 992;
}

HelpCommands::HelpCommands (const HandlerContext& c)
    : HandlerFamily (c),
      programFolder (juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory())
{
}

void HelpCommands::registerHandlers()
{
    set (userManualId, &HelpCommands::help_UserManual);
    set (gcodeManualId, &HelpCommands::help_GCodeManual);
    set (checkForUpdatesId, &HelpCommands::help_CheckForUpdates);
    set (showLogId, &HelpCommands::help_ShowLog);
    set (aboutId, &HelpCommands::help_About);
}

bool HelpCommands::openManual (const char* name)
{
    const auto manual = programFolder.getChildFile (name);
    // A missing file and a failed opening end in the same warning and false.
    if (manual.existsAsFile() && context.host.OpenDocument (manual))
        return true;
    context.shell.ShowMessage (2, Corvantix::Translate ("Warning"), Corvantix::Translate ("Help file does not exist!"));
    return false;
}

bool HelpCommands::help_UserManual (const CommandCall&) { return openManual (userManual); }

bool HelpCommands::help_GCodeManual (const CommandCall&) { return openManual (gcodeManual); }

// True says only that the request was handed over, not how it ended. The callback holds a bare
// this, so it relies on updateCheck not calling back once this object is gone.
bool HelpCommands::help_CheckForUpdates (const CommandCall&)
{
    // A check still out answers for this one too.
    updateCheck.Start (UpdateCheck::MakeRequest (updateServer, context.host.GetSettings()),
                       [this] (int status, const juce::String& reply) { showUpdateAnswer (status, reply); });
    return true;
}

void HelpCommands::showUpdateAnswer (int status, const juce::String& reply)
{
    juce::String newer;
    const auto verdict = UpdateCheck::Judge (status, reply, newer);
    // The starting icon, which MessageText may replace according to the verdict.
    int icon = 2;
    const auto text = UpdateCheck::MessageText (verdict, newer, icon);
    context.shell.ShowMessage (icon, {}, text);
    if (verdict != UpdateCheck::Verdict::newer)
        return;
    const juce::URL page (downloadPage.trim());
    // Any other scheme or a malformed address leaves it at the message.
    if (page.isWellFormed() && (page.getScheme() == "http" || page.getScheme() == "https"))
        context.shell.OpenInBrowser (page);
}

bool HelpCommands::help_ShowLog (const CommandCall&)
{
    // Before the host has started, the answer is false and the shell is not asked.
    return context.host.IsStarted() && context.shell.ShowLog();
}

bool HelpCommands::help_About (const CommandCall&)
{
    context.shell.ShowAbout();
    return true;
}
