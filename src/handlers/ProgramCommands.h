#pragma once

#include "handlers/MachineFamily.h"

/** The Program menu: redraw and edit the loaded program; move the listing's
    selection by line, page, simulation step, search and bookmark; steer the
    MDI line; open the transformation windows, clear and undo the
    transformation; the XYZ/UVW axis mode; optional blocks; and the program
    text to and from the clipboard. Every command answers true to the
    dispatcher, also when it found nothing to do. Message thread. */
class ProgramCommands : public MachineFamily
{
public:
    ProgramCommands (const HandlerContext& context, MachineAccess& machine);

    bool program_Redraw (const CommandCall& call);
    bool program_Edit (const CommandCall& call);
    bool program_Listing (const CommandCall& call);
    bool program_LinesForward (const CommandCall& call);
    bool program_LinesReverse (const CommandCall& call);
    bool program_LinesFind (const CommandCall& call);
    bool program_LinesOptionalBlockEnabled (const CommandCall& call);
    bool program_BookmarksToolBlock (const CommandCall& call);
    bool program_BookmarksSpindleBlock (const CommandCall& call);
    bool program_Transformation (const CommandCall& call);
    bool program_Clear (const CommandCall& call);
    bool program_Undo (const CommandCall& call);
    bool program_AxisMode (const CommandCall& call);
    bool program_CopyToClipboard (const CommandCall& call);
    bool program_CopyLineToClipboard (const CommandCall& call);
    bool program_PasteFromClipboard (const CommandCall& call);

    /** The most of the program text that goes to the clipboard: 48 MiB. */
    static constexpr int clipboardLimit = 50331648;

protected:
    void registerHandlers() override;

private:
    bool busy();
    void redrawIfAuto();
    bool block (bool spindle);
};
