#pragma once

#include "handlers/HandlerFamily.h"
#include "handlers/help/UpdateCheck.h"

#include <juce_core/juce_core.h>

/** The Help menu: the two manuals beside the program, the update check,
    the log window and the About box.

    A manual opens with the desktop's program for its type (an argument
    vector, never a shell); a missing one gives the warning "Help file does
    not exist!". The update check asks the configured server off the message
    thread and shows its answer in a box when it arrives; a found newer
    version also opens the download page. Message thread. */
class HelpCommands : public HandlerFamily
{
public:
    explicit HelpCommands (const HandlerContext& context);

    bool help_UserManual (const CommandCall& call);
    bool help_GCodeManual (const CommandCall& call);
    bool help_CheckForUpdates (const CommandCall& call);
    bool help_ShowLog (const CommandCall& call);
    bool help_About (const CommandCall& call);

    /** The manual files, relative to the folder of the running program. */
    static constexpr const char* userManual = "Doc/Corvantix_Vexo.pdf";
    static constexpr const char* gcodeManual = "Doc/Corvantix_Vexo_GCode.pdf";

    /** Where the manuals are looked for (the running program's folder by default). */
    juce::File programFolder;
    /** The update check's server (plain HTTP) and the page a newer version opens. */
    juce::String updateServer { UpdateCheck::defaultServer };
    juce::String downloadPage { UpdateCheck::defaultDownloadPage };

    UpdateCheck& GetUpdateCheck() noexcept { return updateCheck; }

protected:
    void registerHandlers() override;

private:
    bool openManual (const char* name);
    void showUpdateAnswer (int status, const juce::String& reply);

    UpdateCheck updateCheck;
};
