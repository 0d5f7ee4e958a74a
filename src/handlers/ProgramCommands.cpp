/*
 * Connects the listing, transformation, axis mode and clipboard commands to handlers that test a
 * precondition and then pass the work to the listing, the dialogs, the machine or the command
 * table. Where several ids share one handler, the handler tells them apart again by call.id, so
 * the id ranges and the listing table serve both registration and dispatch. Edit, paste and the
 * transformation and axis mode handlers refuse while a controller runs a program. Clear, undo and
 * the axis mode change the state first and redraw afterwards, if the settings ask for an automatic
 * redraw.
 */
#include "handlers/ProgramCommands.h"
#include "core/TextEncoding.h"

#include "commands/CommandHost.h"
#include "commands/CommandStateSource.h"
#include "commands/CommandStateRules.h"
#include "commands/CommandsCls.h"
#include "handlers/HandlerHost.h"
#include "handlers/HandlerWindows.h"
#include "handlers/MachineAccess.h"
#include "interpreter/state/ModalStateCls.h"
#include "interpreter/state/TransformationCls.h"
#include "settings/SettingsStruct.h"

namespace
{
constexpr CommandID redraw = 304, edit = 305, linesForward = 311, linesReverse = 312, linesFind = 313;
constexpr CommandID optionalBlock = 318, toolBlock = 330, spindleBlock = 331;
// The ids from transformFirst to transformLast must stay contiguous, because the distance from
// transformFirst is the kind of window to open: 332 gives 0 and 337 gives 5. Warp lies beyond
// clear and undo, so its kind is set by hand as the next one, 6.
constexpr CommandID transformFirst = 332, transformLast = 337, clear = 338, undo = 339, warp = 340;
// Id 342 lies between these two and has no name here, but the loops over the range cover it as
// well.
constexpr CommandID copyXYZtoUVW = 341, swapXYZandUVW = 343;
constexpr CommandID copyToClipboard = 344, copyLineToClipboard = 345, pasteFromClipboard = 346;
constexpr int warpKind = 6;

/** The listing commands that call one operation of the listing. */
struct ListingCommand
{
    CommandID id;
    // A plain function pointer is enough, because the lambdas in the table capture nothing.
    void (*run) (ProgramListing&);
};

// One row both registers a command and says what it runs, so a further command of this sort needs
// a row and nothing else. The listing commands with their own checks, dialogs or settings, such as
// 311 to 313 and 318, have separate handlers.
const ListingCommand listingCommands[] = {
    { 307, [] (ProgramListing& l) { l.SelectNextLine(); } },
    { 308, [] (ProgramListing& l) { l.SelectNextPage(); } },
    { 309, [] (ProgramListing& l) { l.SelectPreviousLine(); } },
    { 310, [] (ProgramListing& l) { l.SelectPreviousPage(); } },
    { 314, [] (ProgramListing& l) { l.FindNext (true); } },
    { 315, [] (ProgramListing& l) { l.FindComment (true); } },
    { 316, [] (ProgramListing& l) { l.FindToolChange (true); } },
    { 317, [] (ProgramListing& l) { l.FindSpindle (true); } },
    { 320, [] (ProgramListing& l) { l.SetMDIFocus(); } },
    { 321, [] (ProgramListing& l) { l.ShowMDIHistory(); } },
    { 322, [] (ProgramListing& l) { l.ClearMDIHistory(); } },
    { 324, [] (ProgramListing& l) { l.SelectNextBookmark(); } },
    { 325, [] (ProgramListing& l) { l.SelectPreviousBookmark(); } },
    { 326, [] (ProgramListing& l) { l.SelectAllBookmarks(); } },
    { 327, [] (ProgramListing& l) { l.ToggleSelectedBookmarks(); } },
    { 328, [] (ProgramListing& l) { l.ClearBookmarks(); } },
};
} // namespace

ProgramCommands::ProgramCommands (const HandlerContext& c, MachineAccess& m) : MachineFamily (c, m) {}

void ProgramCommands::registerHandlers()
{
    set (redraw, &ProgramCommands::program_Redraw);
    set (edit, &ProgramCommands::program_Edit);
    for (const auto& l : listingCommands)
        set (l.id, &ProgramCommands::program_Listing);
    set (linesForward, &ProgramCommands::program_LinesForward);
    set (linesReverse, &ProgramCommands::program_LinesReverse);
    set (linesFind, &ProgramCommands::program_LinesFind);
    set (optionalBlock, &ProgramCommands::program_LinesOptionalBlockEnabled);
    set (toolBlock, &ProgramCommands::program_BookmarksToolBlock);
    set (spindleBlock, &ProgramCommands::program_BookmarksSpindleBlock);
    for (CommandID id = transformFirst; id <= transformLast; ++id)
        set (id, &ProgramCommands::program_Transformation);
    set (warp, &ProgramCommands::program_Transformation);
    set (clear, &ProgramCommands::program_Clear);
    set (undo, &ProgramCommands::program_Undo);
    for (CommandID id = copyXYZtoUVW; id <= swapXYZandUVW; ++id)
        set (id, &ProgramCommands::program_AxisMode);
    set (copyToClipboard, &ProgramCommands::program_CopyToClipboard);
    set (copyLineToClipboard, &ProgramCommands::program_CopyLineToClipboard);
    set (pasteFromClipboard, &ProgramCommands::program_PasteFromClipboard);
}

bool ProgramCommands::busy() { return IsControllerRunning (context.facts); }

// Call this after the change it is to show, since the redraw works from the state as it is then.
void ProgramCommands::redrawIfAuto()
{
    if (settings().uiAutoRedraw1 != 0)
        context.commands.RedrawProgram();
}

bool ProgramCommands::program_Redraw (const CommandCall&) { return context.commands.RedrawProgram(); }

bool ProgramCommands::program_Edit (const CommandCall&)
{
    if (busy())
        return false;
    // With Shift held the program's own file goes to an external application, which needs a file
    // on disk. Otherwise the built-in editor opens, which needs completed start-up and the dialogs
    // instead.
    if (context.shell.GetModifierKeysNow().isShiftDown())
    {
        const auto file = machine.GetProgramFile();
        return file.existsAsFile() && context.commands.OpenFileExternally (file);
    }
    auto* dialogs = context.shell.GetDialogs();
    return context.host.IsStarted() && dialogs != nullptr && dialogs->ShowEditor();
}

bool ProgramCommands::program_Listing (const CommandCall& call)
{
    auto* listing = context.shell.GetListing();
    if (listing == nullptr)
        return false;
    // The ids in the table are unique, so one row at most runs. The true that follows says that
    // there is a listing, not that the selection moved.
    for (const auto& l : listingCommands)
        if (l.id == call.id)
            l.run (*listing);
    return true;
}

bool ProgramCommands::program_LinesForward (const CommandCall&)
{
    auto* listing = context.shell.GetListing();
    const double length = machine.GetProgramInfo().totalLength;
    // Written as a negated comparison so that a length that is not a number is refused along with
    // zero; the division below relies on it.
    if (listing == nullptr || ! (length > 0.0))
        return false;
    // The step is the reciprocal of the program's total length: a length of 200 gives 0.005.
    listing->StepSimulation (1.0 / length);
    return true;
}

bool ProgramCommands::program_LinesReverse (const CommandCall&)
{
    auto* listing = context.shell.GetListing();
    const double length = machine.GetProgramInfo().totalLength;
    if (listing == nullptr || ! (length > 0.0))
        return false;
    listing->StepSimulation (-1.0 / length);
    return true;
}

bool ProgramCommands::program_LinesFind (const CommandCall&)
{
    auto* dialogs = context.shell.GetDialogs();
    if (! context.host.IsStarted() || dialogs == nullptr)
        return false;
    // The lock is set before the window opens and is taken off by the callback, whether the search
    // was confirmed or cancelled.
    context.shell.SetUILock (true);
    // The callback holds this object by pointer, so the object must outlive the window. It asks
    // for the listing again instead of keeping a pointer from before.
    const bool opened = dialogs->ShowFind ([this] (bool confirmed) {
        context.shell.SetUILock (false);
        if (auto* listing = context.shell.GetListing(); confirmed && listing != nullptr)
            listing->FindNext (true);
        context.commands.StartRefreshTimer();
    });
    // Without a window no callback is to be expected, so the lock has to be taken off here.
    if (! opened)
        context.shell.SetUILock (false);
    return opened;
}

bool ProgramCommands::program_LinesOptionalBlockEnabled (const CommandCall&)
{
    auto& value = settings().gcodeOptionalBlock;
    value = value == 0 ? 1 : 0;
    // A run on the machine follows the switch from the next line it reads;
    // the preview, when it reads the program again.
    machine.PublishLiveSettings();
    refresh (optionalBlock, value != 0);
    context.commands.RedrawProgram();
    return true;
}

bool ProgramCommands::block (bool spindle)
{
    auto* listing = context.shell.GetListing();
    if (listing == nullptr)
        return false;
    const int row = listing->GetSelectedLine();
    // The old bookmarks go first, because the marking below toggles lines and is meant to start
    // from unmarked ones.
    listing->ClearBookmarks();
    int first = spindle ? listing->FindSpindleBackward (row) : listing->FindToolChangeBackward (row);
    // A negative row means that nothing was found above, so the block starts at the top of the
    // program.
    if (first < 0)
        first = 0;
    int end = spindle ? listing->FindSpindleForward (row) : listing->FindToolChangeForward (row);
    // The spindle line that ends a spindle block belongs to it; a tool block
    // stops before the next tool change.
    if (end < 0)
        end = listing->GetLineCount();
    else if (spindle)
        ++end;
    // An empty listing gives 0 for both ends and marks nothing. ToggleBookmarks takes the last
    // line itself, hence end - 1.
    if (end > first)
        listing->ToggleBookmarks (first, end - 1);
    return true;
}

bool ProgramCommands::program_BookmarksToolBlock (const CommandCall&) { return block (false); }
bool ProgramCommands::program_BookmarksSpindleBlock (const CommandCall&) { return block (true); }

bool ProgramCommands::program_Transformation (const CommandCall& call)
{
    auto* dialogs = context.shell.GetDialogs();
    if (busy() || ! context.host.IsStarted() || dialogs == nullptr)
        return false;
    // Id 335 opens kind 3. The same subtraction would give 8 for warp, so warp takes its own
    // constant.
    return dialogs->ShowTransformWindow (call.id == warp ? warpKind : call.id - transformFirst);
}

bool ProgramCommands::program_Clear (const CommandCall&)
{
    auto* transformation = context.host.GetProgramTransformation();
    if (busy() || transformation == nullptr)
        return false;
    // The push has to come before the reset, so that program_Undo finds an entry to pop for the
    // state that is about to go.
    context.commands.PushTransformMatrix (nullptr);
    transformation->Reset();
    redrawIfAuto();
    return true;
}

bool ProgramCommands::program_Undo (const CommandCall&)
{
    // The running test comes first, so a refused undo leaves the stack as it was.
    if (busy() || ! context.commands.PopTransformMatrix())
        return false;
    redrawIfAuto();
    return true;
}

bool ProgramCommands::program_AxisMode (const CommandCall& call)
{
    if (busy() || ! enabled (call.id))
        return false;
    // The modes count from 1 in the order of the ids: 341 is mode 1, 343 is mode 3.
    const int mode = call.id - copyXYZtoUVW + 1;
    auto& state = machine.GetModalState();
    // Choosing the mode that is already active switches it off.
    state.axisMapMode = state.axisMapMode == mode ? Interpreter::axisMapNone : mode;
    // At most one of the three commands ends up checked, and none after a switch-off, because the
    // test reads the mode just stored.
    for (CommandID id = copyXYZtoUVW; id <= swapXYZandUVW; ++id)
        if (auto* command = context.commands.GetCommand (id))
            command->checked.store (id == call.id && state.axisMapMode == mode);
    redrawIfAuto();
    return true;
}

bool ProgramCommands::program_CopyToClipboard (const CommandCall&)
{
    const auto text = machine.GetProgramText (clipboardLimit);
    context.shell.SetClipboardText (Corvantix::ExternalUtf8ToJuceString (text));
    return true;
}

bool ProgramCommands::program_CopyLineToClipboard (const CommandCall&)
{
    auto* listing = context.shell.GetListing();
    // Without a listing the row is -1, and the clipboard takes what GetProgramLine returns for it.
    const int row = listing != nullptr ? listing->GetSelectedLine() : -1;
    const auto text = machine.GetProgramLine (row);
    context.shell.SetClipboardText (Corvantix::ExternalUtf8ToJuceString (text));
    return true;
}

bool ProgramCommands::program_PasteFromClipboard (const CommandCall&)
{
    if (busy())
        return false;
    const auto text = context.shell.GetClipboardText();
    const auto trimmed = text.trim();
    // The trimmed copy serves only the path test, so a path copied with a line break still opens
    // its file, while code is passed on with its white space. The absolute test comes first
    // because juce::File expects a full path.
    if (juce::File::isAbsolutePath (trimmed) && juce::File (trimmed).existsAsFile())
        return context.commands.OpenFile (juce::File (trimmed), {});
    return text.isNotEmpty() && context.commands.OpenCode (text);
}
