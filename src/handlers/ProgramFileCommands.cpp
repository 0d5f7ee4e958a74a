/*
 * Turns a chooser result, a command's text or a place in the recent list into a file or a piece of
 * code and passes it to the command table, which does the loading. The handlers that load test the
 * running state first, and those that show the file chooser test it again afterwards, since a run
 * can begin while it is open. A false answer means that nothing was opened, and no message
 * explains it. The language handler works differently: it switches the texts, stores the choice
 * and then renews what was derived from the old texts.
 */
#include "handlers/ProgramFileCommands.h"

#include "commands/CommandArgsStruct.h"
#include "commands/CommandHost.h"
#include "commands/CommandStateRules.h"
#include "commands/CommandsCls.h"
#include "commands/FileKinds.h"
#include "globals/MyGlobalsCls.h"
#include "core/AppServices.h"
#include "core/TextEncoding.h"
#include "handlers/FileChooserCls.h"
#include "handlers/HandlerHost.h"
#include "settings/SettingsText.h"

namespace
{
constexpr CommandID fileOpenLastFile = 5, fileImportGCode = 109, fileSettings = 224;

/** The text of a kind 4 argument; empty for another kind or none. */
juce::String textOf (const CommandArgsStruct* args)
{
    if (args == nullptr || args->type != CommandArgsStruct::typeText)
        return {};
    return Corvantix::ExternalUtf8ToJuceString (args->text);
}
} // namespace

ProgramFileCommands::ProgramFileCommands (const HandlerContext& c, FileChooserCls& f) : HandlerFamily (c), chooser (f) {}

void ProgramFileCommands::registerHandlers()
{
    set (CommandIds::fileClose, &ProgramFileCommands::file_Close);
    set (CommandIds::fileOpenDialog, &ProgramFileCommands::file_Open);
    set (fileOpenLastFile, &ProgramFileCommands::file_OpenLastFile);
    set (CommandIds::fileOpenFile, &ProgramFileCommands::file_OpenFile);
    set (CommandIds::fileOpenCode, &ProgramFileCommands::file_OpenCode);
    // All ids of a family share one handler, which finds out from call.number which entry was
    // meant. The numbers start at 1, so both family handlers subtract 1 to get an index.
    setFamily (CommandFamily::recentFile, &ProgramFileCommands::file_OpenRecent);
    set (fileImportGCode, &ProgramFileCommands::file_ImportGCode);
    set (fileSettings, &ProgramFileCommands::file_Settings);
    setFamily (CommandFamily::language, &ProgramFileCommands::file_Language);
    set (CommandIds::fileExit, &ProgramFileCommands::file_Exit);
}

bool ProgramFileCommands::busy() { return IsControllerRunning (context.facts); }

bool ProgramFileCommands::mayOpen() { return context.host.IsStarted() && ! busy(); }

juce::File ProgramFileCommands::resolve (const juce::String& name)
{
    // juce::File expects a full path, so a relative name must be joined to a folder before a file
    // is made from it.
    if (juce::File::isAbsolutePath (name))
        return juce::File (name);
    return context.host.GetProfileFolder().getChildFile (name);
}

//==============================================================================
bool ProgramFileCommands::file_Close (const CommandCall&)
{
    // No test of its own here: the answer is the one CloseProgram gives.
    return context.commands.CloseProgram();
}

bool ProgramFileCommands::file_Open (const CommandCall&)
{
    if (! mayOpen())
        return false;
    juce::String extension, filter;
    const auto path = chooser.BrowseForFileToOpen (FileKinds::kindOpenable, {}, extension, filter);
    // The machine may have been started from elsewhere while the chooser was open.
    if (path.isEmpty() || busy())
        return false;
    const juce::File file (path);
    return file.existsAsFile() && context.commands.OpenFile (file, {});
}

bool ProgramFileCommands::file_OpenLastFile (const CommandCall&)
{
    // The list must have an entry before entry 0 is asked for.
    if (! mayOpen() || context.commands.GetRecentFiles().GetSize() == 0)
        return false;
    const auto file = context.commands.GetRecentFiles().GetFile (0);
    // Never a settings file: this command opens programs.
    if (! file.existsAsFile() || ! FileKinds::IsOpenableFileKind (file))
        return false;
    return context.commands.OpenFile (file, {});
}

bool ProgramFileCommands::file_OpenFile (const CommandCall& call)
{
    // White space around a name is dropped, so a name of blanks alone counts as empty and is
    // refused.
    const auto name = textOf (call.args).trim();
    if (name.isEmpty() || ! mayOpen())
        return false;
    const auto file = resolve (name);
    // Tested before the question below, so the operator is not asked about a file that does not
    // exist.
    if (! file.existsAsFile())
        return false;
    // A name from the pipe or the C API never applies settings by itself: the operator is asked.
    if (FileKinds::GetFileKindOfFile (file) == FileKinds::kindSettings
        && ! context.shell.AskOkCancel (Corvantix::Translate ("Open File"),
                                        Corvantix::Translate ("Use the settings of this file?") + "\n\n" + file.getFullPathName()))
        return false;
    return context.commands.OpenFile (file, {});
}

bool ProgramFileCommands::file_OpenCode (const CommandCall& call)
{
    // Unlike a file name, code is not trimmed and reaches OpenCode as it was given.
    const auto code = textOf (call.args);
    if (code.isEmpty() || ! mayOpen())
        return false;
    return context.commands.OpenCode (code);
}

// Opens entry call.number of the recent files, or removes it from the list: number 1 is index 0.
// Only a running controller refuses here; completed start-up is not asked for.
bool ProgramFileCommands::file_OpenRecent (const CommandCall& call)
{
    auto& recent = context.commands.GetRecentFiles();
    const int index = call.number - 1;
    if (busy() || index < 0)
        return false;
    // A copy of the list, used for the range check and, further down, to name the entry that is to
    // be removed.
    const auto entries = recent.GetEntries();
    if (index >= entries.size())
        return false;

    // Ctrl and Alt held: the entry leaves the list and nothing is opened.
    const auto keys = context.shell.GetModifierKeysNow();
    const bool removeOnly = keys.isCtrlDown() && keys.isAltDown();
    const auto file = recent.GetFile (index);
    // An entry whose file no longer exists falls through to the removal, just as with Ctrl and Alt
    // held.
    if (! removeOnly && file.existsAsFile())
        return context.commands.OpenFile (file, {});

    // The entry's text goes along with its index, so the call names the entry as well as its
    // place.
    context.commands.RemoveRecentFile (index, entries[index]);
    context.commands.StartRefreshTimer();
    // The list may have changed, but no file was opened, and that is what the answer reports.
    return false;
}

bool ProgramFileCommands::file_ImportGCode (const CommandCall&)
{
    if (! mayOpen())
        return false;
    juce::String extension, filter;
    const auto path = chooser.BrowseForFileToOpen (FileKinds::kindGCode, {}, extension, filter);
    // An empty path means that the chooser gave no file.
    if (path.isEmpty() || busy())
        return false;
    const juce::File file (path);
    // The import hands the file to OpenProgramFile, not to the more general OpenFile that the
    // other handlers use.
    return file.existsAsFile() && context.commands.OpenProgramFile (file);
}

bool ProgramFileCommands::file_Settings (const CommandCall&)
{
    return mayOpen() && context.shell.OpenSettings();
}

bool ProgramFileCommands::file_Language (const CommandCall& call)
{
    juce::String fileName;
    // The language is selected before anything else, because the names refreshed below are derived
    // from its texts. If that fails, the stored setting keeps its old value.
    if (! MyGlobals.language.SelectLanguage (call.number - 1, fileName))
        return false;
    SettingsText::Set (context.host.GetSettings().lang, fileName);
    // The menus take the new texts at their next opening; the names are derived now.
    auto& commands = context.commands;
    // Command ids start at 1, and an id may have no record, hence the null test. Hidden commands
    // are left out.
    for (CommandID id = 1; id < commands.GetCommandCount(); ++id)
        if (auto* record = commands.GetCommand (id); record != nullptr && ! record->IsHidden())
            commands.RefreshCommandTexts (record);
    commands.StartRefreshTimer();
    MyGlobals.RefreshMainWindow();
    return true;
}

bool ProgramFileCommands::file_Exit (const CommandCall&)
{
    return context.commands.file_Exit();
}

//==============================================================================
