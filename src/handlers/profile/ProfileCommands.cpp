/*
 * Moves a whole machine profile in from a zip archive or out to one. The two command handlers only
 * get a path from the chooser; ProfileImport and ProfileExport repeat the state checks and do the
 * work. Import runs straight through on the calling thread: open, inspect, ask, extract, apply the
 * settings. Export takes the interface lock, hands a closure to the worker and returns, so its
 * true means started, not written. The lock is given back by the completion callback, or at once
 * when the worker does not take the job.
 */
#include "handlers/profile/ProfileCommands.h"

#include "commands/CommandHost.h"
#include "commands/CommandStateRules.h"
#include "commands/CommandsCls.h"
#include "commands/FileKinds.h"
#include "core/AppServices.h"
#include "globals/MyGlobalsCls.h"
#include "handlers/FileChooserCls.h"
#include "handlers/HandlerHost.h"
#include "interpreter/source/LineListCls.h"

namespace
{
constexpr CommandID importProfile = 225, exportProfile = 226;
/** At most this many lines of the executable content are listed in the question. */
constexpr int listedLines = 25;

SupportBundle::Entry textEntry (const char* name, const juce::String& text)
{
    // The byte count leaves out the terminating zero, so the entry ends with the last character of
    // the text. MemoryBlock copies the bytes, so text need not outlive the call.
    return { name, juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8()) };
}

/** The loaded program's text as its line list yields it. */
juce::MemoryBlock programText (Interpreter::LineListCls& lines)
{
    juce::MemoryBlock block;
    // The reads below advance through the list, so it is put back to the start first.
    lines.SetPosition (0);
    char buffer[65536];
    // Zero or a negative count ends the loop; an empty program gives an empty block.
    for (int got; (got = lines.Read (buffer, (int) sizeof (buffer))) > 0;)
        block.append (buffer, (size_t) got);
    return block;
}
} // namespace

ProfileCommands::ProfileCommands (const HandlerContext& c, FileChooserCls& f, ExportWorker& e)
    : HandlerFamily (c), chooser (f), exports (e)
{
}

void ProfileCommands::registerHandlers()
{
    set (importProfile, &ProfileCommands::file_ImportProfile);
    set (exportProfile, &ProfileCommands::file_ExportProfile);
}

bool ProfileCommands::busy() { return IsControllerRunning (context.facts); }

//==============================================================================
bool ProfileCommands::file_ImportProfile (const CommandCall&)
{
    // Asked here so that the dialog does not open in vain. ProfileImport asks again, because a
    // program may have started while the dialog was open.
    if (busy())
        return false;
    juce::String extension, filter;
    const auto path = chooser.BrowseForFileToOpen (FileKinds::kindZip, {}, extension, filter);
    return path.isNotEmpty() && ProfileImport (juce::File (path));
}

bool ProfileCommands::ProfileImport (const juce::File& archive)
{
    if (busy() || ! context.host.IsStarted() || ! archive.existsAsFile())
        return false;
    const auto title = Corvantix::Translate ("Import Profile");
    const auto profile = context.host.GetProfileFolder();
    const auto settings = profile.getChildFile (ProfileArchive::settingsName);

    juce::String refused;
    // A null zip leaves its reason in refused, which is copied to inspection.error so that both
    // kinds of refusal share one report below. A default Inspection must have ok false: the code
    // after that report dereferences zip.
    const auto zip = ProfileArchive::Open (archive, refused);
    auto inspection = ProfileArchive::Inspection();
    if (zip != nullptr)
        inspection = ProfileArchive::Inspect (*zip, profile, settings, limits);
    else
        inspection.error = refused;
    if (! inspection.ok)
    {
        context.host.LogLine ("|!" + title + ": " + archive.getFullPathName() + ": " + inspection.error);
        context.shell.ShowMessage (2, title, Corvantix::Translate ("The profile archive cannot be imported:") + "\n\n"
                                                 + inspection.error);
        return false;
    }
    if (! inspection.executable.isEmpty())
    {
        // A copy is shortened, so Extract still receives the full inspection. With 40 entries more
        // is 15, the first 25 stay and a line "... (15 more)" is added; exactly 25 entries are
        // shown as they are.
        auto listed = inspection.executable;
        if (listed.size() > listedLines)
        {
            const int more = listed.size() - listedLines;
            listed.removeRange (listedLines, more);
            listed.add ("... (" + juce::String (more) + " " + Corvantix::Translate ("more") + ")");
        }
        const auto question = Corvantix::Translate ("The profile archive brings content that runs code:") + "\n\n"
                            + listed.joinIntoString ("\n") + "\n\n" + Corvantix::Translate ("Import it?");
        if (! context.shell.AskOkCancel (title, question))
            return false;
    }

    juce::String error;
    // The settings are applied from inside Extract through the callback, so its result can count
    // towards success. The callback holds settings by reference and may only be called before
    // Extract returns.
    const bool applied = ProfileArchive::Extract (*zip, inspection, profile, limits,
                                                  [this, &settings] { return context.commands.ApplySettingsFile (settings, false); },
                                                  error);
    if (! applied)
    {
        context.host.LogLine ("|!" + title + ": " + archive.getFullPathName() + ": " + error);
        context.shell.ShowMessage (2, title, Corvantix::Translate ("The profile archive cannot be imported:") + "\n\n" + error);
    }
    return applied;
}

//==============================================================================
bool ProfileCommands::file_ExportProfile (const CommandCall&)
{
    if (busy())
        return false;
    juce::String extension, filter;
    const auto path = chooser.BrowseForFile (FileKinds::kindZip, {}, true, extension, filter);
    return path.isNotEmpty() && ProfileExport (juce::File (path));
}

bool ProfileCommands::ProfileExport (const juce::File& target)
{
    if (busy() || exports.IsBusy() || context.commands.GetThreadHandler().GetCount() > 0 || target.isDirectory())
        return false;
    // Taken last among the checks, so the refusals above have no lock to undo. From here on, each
    // way out must lead to SetLock (false).
    if (! MyGlobals.SetLock (true))
        return false;

    // The system report reads the desktop: taken here, the rest on the worker.
    auto system = SupportBundle::SystemLines();
    const auto profile = context.host.GetProfileFolder();
    // The closure holds copies of the paths and the system lines, because this function returns
    // while the worker is still writing.
    const bool started = exports.Start (
        "Profile export",
        [target, profile, system] {
            auto& program = MyGlobals.program;
            std::vector<SupportBundle::Entry> entries;
            entries.push_back ({ "Data/gcode.txt", programText (program.lines) });
            entries.push_back (textEntry ("Data/params.txt", SupportBundle::ParametersText (program.modalState.parameters)));
            entries.push_back (textEntry ("Data/trans.txt", SupportBundle::TransformationText (program.modalState.transformation)));
            entries.push_back (textEntry ("Data/warp.txt", SupportBundle::WarpText (program.modalState.warpPoints)));
            entries.push_back (textEntry ("Data/log_system.txt", SupportBundle::LinesText (system)));
            entries.push_back (textEntry ("Data/log_device.txt", SupportBundle::LinesText (SupportBundle::DeviceLines())));
            entries.push_back (textEntry ("Data/log_usb.txt", SupportBundle::LinesText (SupportBundle::UsbLines())));
            const juce::String sourcePath (program.lines.GetFileName().c_str());
            // juce::File expects an absolute path, so an empty or relative name becomes an empty
            // File instead.
            const auto source = juce::File::isAbsolutePath (sourcePath) ? juce::File (sourcePath) : juce::File();
            juce::String error;
            if (! ProfileArchive::Write (target, profile, source, entries, MyGlobals.GetProgressValue(), error))
            {
                Corvantix::GetAppServices().LogAddLine ("|!Profile export: " + target.getFullPathName() + ": " + error, true);
                return false;
            }
            return true;
        },
        [] (bool) {
            // The success flag is ignored: a failed write must free the interface too. The inner
            // lambda captures nothing, so it does not depend on this object.
            juce::MessageManager::callAsync ([] {
                MyGlobals.SetLock (false);
                MyGlobals.SetProgress (0.0);
            });
        });
    if (! started)
        MyGlobals.SetLock (false);
    return started;
}
