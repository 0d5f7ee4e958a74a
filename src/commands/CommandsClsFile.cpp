// The File menu steps that run off the handlers' own code, and the end
// signals of the loads and imports the handlers start.
#include "commands/CommandsCls.h"

#include "commands/CommandHost.h"
#include "commands/LoadEndHost.h"
#include "commands/QuitRequest.h"
#include "interpreter/source/ProgramCls.h"

namespace
{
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
    juce::ignoreUnused (text);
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

    if (file.hasFileExtension ("settings"))
        return ApplySettingsFile (file, true);

    Interpreter::ProgramCls* program = h->GetProgram();
    if (program == nullptr)
        return false;
    program->LoadFromFile (&threadHandler, &openSignal, h->GetToolpathSink(), true,
                           file.getFullPathName().toWideCharPointer());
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
    profileExport = ProfileExportTask::Start ([&h] (const juce::File& file) { h.ExportProfile (file); }, target).share();
    return profileExport;
}
