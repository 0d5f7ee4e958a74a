#pragma once

#include "handlers/ExportWorker.h"
#include "handlers/HandlerFamily.h"
#include "handlers/profile/ProfileArchive.h"

#include <juce_core/juce_core.h>

class FileChooserCls;

/** File/Import Profile and File/Export Profile: the profile folder and the
    diagnostic folder "Data/" as one zip archive (ProfileArchive).

    Export locks the user interface and writes the archive on the export
    worker (the system report is taken on the message thread first, as it
    reads the desktop); the lock and the progress are cleared on the message
    thread when the archive is written.

    Import is code import: the archive is checked entry by entry before
    anything is written, the operator is shown what executable content it
    brings and asked before it is taken, and the settings it carries are
    applied; a refused or failed import leaves the profile folder as it was.
    Both refuse (false, no message) while the machine runs a program.
    Message thread. */
class ProfileCommands : public HandlerFamily
{
public:
    ProfileCommands (const HandlerContext& context, FileChooserCls& chooser, ExportWorker& exports);

    bool file_ImportProfile (const CommandCall& call);
    bool file_ExportProfile (const CommandCall& call);

    /** Imports archive into the profile folder; true when its settings were applied. */
    bool ProfileImport (const juce::File& archive);
    /** Starts writing the archive; true when the worker took it. */
    bool ProfileExport (const juce::File& target);

    ProfileArchive::Limits limits;

protected:
    void registerHandlers() override;

private:
    bool busy();

    FileChooserCls& chooser;
    ExportWorker& exports;
};
