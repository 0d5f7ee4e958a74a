// Opening files by their kind, the loads of the program on the command
// thread handler's workers, the File menu steps that run off the handlers'
// own code, and the end signals of the loads and imports.
#include "commands/CommandsCls.h"

#include "commands/CommandHost.h"
#include "commands/CommandStateSource.h"
#include "commands/FileKinds.h"
#include "commands/LoadEndHost.h"
#include "core/WStringList.h"
#include "commands/QuitRequest.h"
#include "interpreter/source/ProgramCls.h"

namespace
{
/** The import command of an import kind, named when no importer is installed. */
CommandID importCommandOf (int kind) noexcept
{
    switch (kind)
    {
        case FileKinds::kindDxf:     return 110;
        case FileKinds::kindPlt:     return 111;
        case FileKinds::kindSvg:     return 112;
        case FileKinds::kindGerber:  return 113;
        case FileKinds::kindNcDrill: return 114;
        case FileKinds::kindCsv:     return 115;
        case FileKinds::kindImage:   return 116;
        case FileKinds::kindMidi:    return 117;
        default:                     return 118;   // Python
    }
}

/** Why the file cannot be opened; empty when it can be read. */
juce::String unreadableReason (const juce::File& file)
{
    if (! file.existsAsFile())
        return "File not found:";
    juce::FileInputStream in (file);
    return in.openedOk() ? juce::String() : juce::String ("File cannot be read:");
}
} // namespace

void CommandsCls::SetLoadEndHost (LoadEndHost* h) noexcept
{
    loadEndHost.store (h);
    openSignal.SetHost (h);
    importSignal.SetHost (h);
}

bool CommandsCls::OpenFile (const juce::File& file, const juce::String& text)
{
    LoadEndHost* h = loadEndHost.load();
    if (h == nullptr || ! host.IsStarted() || h->IsControllerRunning())
        return false;

    const juce::String reason = unreadableReason (file);
    if (reason.isNotEmpty())
    {
        const juce::String shown = h->Translate (reason) + " " + file.getFullPathName();
        h->LogNewLine (false);
        h->LogLine ("|!" + shown);
        h->ShowMessage (2, h->Translate ("Open File"), shown);
        return false;
    }

    const int kind = FileKinds::GetFileKindOfFile (file);
    if (kind == FileKinds::kindSettings)
        return ApplySettingsFile (file, true);
    if (FileKinds::IsImportKind (kind))
    {
        if (fileImporter)
            return fileImporter (kind, file, text);
        return notAvailable (CommandTable::GetRow (importCommandOf (kind)));
    }
    return OpenProgramFile (file);
}

bool CommandsCls::OpenFileIfExists (const juce::File& file)
{
    LoadEndHost* h = loadEndHost.load();
    if (h == nullptr || h->IsControllerRunning() || ! file.existsAsFile())
        return false;
    return OpenFile (file, {});
}

//==============================================================================
bool CommandsCls::mayLoad (LoadEndHost*& h)
{
    h = loadEndHost.load();
    return h != nullptr && host.IsStarted() && ! h->IsControllerRunning() && h->GetProgram() != nullptr;
}

bool CommandsCls::releaseProgram (LoadEndHost& h)
{
    h.ClearToolpath();
    h.CloseProgram();
    h.ProgramChanged (true);
    StartRefreshTimer();
    h.RefreshMainWindow();
    return false;
}

template <typename Start>
bool CommandsCls::startLoad (bool usable, Start start)
{
    LoadEndHost* h = nullptr;
    if (! mayLoad (h))
        return false;
    // A second worker would race the one running (a load, an import, an
    // export) for the program; an open that is refused leaves no program.
    if (threadHandler.GetCount() > 0 || ! usable)
        return releaseProgram (*h);
    h->ClearToolpath();
    h->CloseProgram();
    start (*h->GetProgram(), h->GetToolpathSink());
    return true;
}

bool CommandsCls::OpenProgramFile (const juce::File& file)
{
    const auto path = std::wstring (file.getFullPathName().toWideCharPointer());
    return startLoad (file.existsAsFile(), [this, &path] (Interpreter::ProgramCls& p, Interpreter::InterpreterPosCls* sink) {
        p.LoadFromFile (&threadHandler, &openSignal, sink, true, path);
    });
}

bool CommandsCls::OpenLineList (Interpreter::LineListCls& lines)
{
    return startLoad (lines.GetLineCount() > 0, [this, &lines] (Interpreter::ProgramCls& p, Interpreter::InterpreterPosCls* sink) {
        p.LoadLineList (&threadHandler, &openSignal, sink, true, &lines);
    });
}

bool CommandsCls::OpenProgramFromMemory (const char* data, int byteCount, const std::wstring& name, bool utf8)
{
    return startLoad (data != nullptr && byteCount > 0,
                      [this, data, byteCount, &name, utf8] (Interpreter::ProgramCls& p, Interpreter::InterpreterPosCls* sink) {
                          p.LoadMemory (&threadHandler, &openSignal, sink, true, data, byteCount, name, utf8);
                      });
}

bool CommandsCls::OpenCode (const juce::String& code)
{
    const Corvantix::WStringList lines (std::wstring (code.toWideCharPointer()));
    return startLoad (code.isNotEmpty() && lines.GetCount() > 0,
                      [this, &lines] (Interpreter::ProgramCls& p, Interpreter::InterpreterPosCls* sink) {
                          p.LoadWStringList (&threadHandler, &openSignal, sink, true, &lines, {});
                      });
}

bool CommandsCls::ReloadProgram (bool newProgram)
{
    LoadEndHost* h = nullptr;
    if (! mayLoad (h))
    {
        if (h == nullptr)
            return false;
    }
    else if (! facts.IsUILocked() && (facts.IsProgramLoaded() || h->GetProgram()->HasLines())
             && threadHandler.GetCount() == 0)
    {
        h->ClearToolpath();
        h->GetProgram()->Load (&threadHandler, &openSignal, h->GetToolpathSink(), true, newProgram);
        return true;
    }
    // The program stays; the views show that nothing is drawn.
    h->ClearToolpath();
    h->ProgramChanged (true);
    StartRefreshTimer();
    h->RefreshMainWindow();
    return false;
}

bool CommandsCls::CloseProgram()
{
    LoadEndHost* h = loadEndHost.load();
    if (h == nullptr || h->IsControllerRunning())
        return true;
    h->ClearToolpath();
    h->CloseProgram();
    h->ProgramChanged (true);
    StartRefreshTimer();
    h->RefreshMainWindow();
    h->CallOpenCallback (0);
    return true;
}

bool CommandsCls::RemoveRecentFile (int index, const juce::String& text)
{
    const juce::ScopedLock sl (host.GetRecentFilesLock());
    if (! recentFiles.Remove (index, text))
        return false;
    nameRecentFileCommands();
    return true;
}

bool CommandsCls::file_Exit()
{
    QuitRequest::Post (&QuitRequest::QuitApplication);
    return true;
}

std::shared_future<void> CommandsCls::file_ProfileExport (const juce::File& target)
{
    if (profileExport.valid() && profileExport.wait_for (std::chrono::seconds (0)) != std::future_status::ready)
    {
        host.LogLine ("Profile export: an export is still running");
        return {};
    }
    CommandHost& h = host;
    profileExport = profileExportTask.Start ([&h] (const juce::File& file) { h.ExportProfile (file); }, target).share();
    return profileExport;
}
