#pragma once

#include "handlers/HandlerFamily.h"

#include <juce_core/juce_core.h>

class FileChooserCls;

/** The File menu commands that put a G-code program into the system, take it
    out again or leave the application: Open (through the file chooser),
    Open Last File, Open File and Open Code by name or text, the recent
    files, Import G-Code, Close, the languages and Exit; and the settings
    file operations that no menu entry calls. Loading itself is the command
    table's (CommandsCls::OpenFile, OpenProgramFile, OpenCode, CloseProgram):
    a load runs on a worker and its end arrives at the open signal.

    Every handler refuses (false, no message) while a controller runs a
    program, and those that load before start-up has completed. Message
    thread. */
class ProgramFileCommands : public HandlerFamily
{
public:
    ProgramFileCommands (const HandlerContext& context, FileChooserCls& chooser);

    bool file_Close (const CommandCall& call);
    bool file_Open (const CommandCall& call);
    bool file_OpenLastFile (const CommandCall& call);
    bool file_OpenFile (const CommandCall& call);
    bool file_OpenCode (const CommandCall& call);
    bool file_OpenRecent (const CommandCall& call);
    bool file_ImportGCode (const CommandCall& call);
    bool file_Settings (const CommandCall& call);
    bool file_Language (const CommandCall& call);
    bool file_Exit (const CommandCall& call);

protected:
    void registerHandlers() override;

private:
    bool busy();
    /** Not busy and start-up completed. */
    bool mayOpen();
    /** A file named by a command's text: relative names lie in the profile folder. */
    juce::File resolve (const juce::String& name);

    FileChooserCls& chooser;
};
