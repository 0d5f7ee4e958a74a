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
