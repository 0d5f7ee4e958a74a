// The File menu steps that run off the handlers' own code, and the end
// signals of the loads and imports the handlers start.
#include "commands/CommandsCls.h"

#include "commands/CommandHost.h"
#include "commands/QuitRequest.h"

void CommandsCls::SetLoadEndHost (LoadEndHost* h) noexcept
{
    openSignal.SetHost (h);
    importSignal.SetHost (h);
}

bool CommandsCls::file_Exit()
{
    QuitRequest::Post (&QuitRequest::QuitApplication);
    return true;
}

std::future<void> CommandsCls::file_ProfileExport (const juce::File& target)
{
    CommandHost& h = host;
    return ProfileExportTask::Start ([&h] (const juce::File& file) { h.ExportProfile (file); }, target);
}
