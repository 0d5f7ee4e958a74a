/*
 * Runs the import, export and script commands: a file is picked, the operator edits the options
 * where there is a dialog, and the work is handed on to be run apart. An import goes from its Row
 * through ShowImportDialog to startConverter; a CSV or DXF export goes through its dialog to
 * startPathExport. The option dialogs do not block: the work goes on in their closing callback, so
 * conditions such as a running machine are tested again there. Options travel in a record shared
 * by dialog and callback, and are stored in the settings before the work starts.
 */
#include "handlers/imports/ImportCommands.h"
#include "core/TextEncoding.h"

#include "commands/CommandHost.h"
#include "commands/CommandStateRules.h"
#include "commands/CommandStateSource.h"
#include "commands/CommandsCls.h"
#include "commands/FileKinds.h"
#include "commands/python/PythonCls.h"
#include "globals/MyGlobalsCls.h"
#include "handlers/DialogSafety.h"
#include "handlers/FileChooserCls.h"
#include "handlers/HandlerHost.h"
#include "import/cad/ImportCADData.h"
#include "import/export/ExportOptions.h"
#include "import/export/GCode2CSV.h"
#include "import/export/GCode2Dxf.h"
#include "import/ImportSettings.h"
#include "import/drill/ImportNCDrillData.h"
#include "import/drill/NCDrill2GCode.h"
#include "import/gerber/ImportGerberData.h"
#include "import/image/Image2GCode.h"
#include "import/image/ImportImageData.h"
#include "import/worker/ImportConverter.h"
#include "import/worker/ImportFormats.h"
#include "shell/Form_Comp.h"
#include "shell/gfx/MyDocumentWindow.h"
#include "windows/import/Comp_DlgImportCAD.h"
#include "windows/export/Comp_DlgExport.h"
#include "windows/import/Comp_DlgImportGerber.h"
#include "windows/import/Comp_DlgImportImage.h"
#include "windows/import/Comp_DlgImportNCDrill.h"

namespace
{
// The commands outside the row table: each is bound to a method of its own, and rowOf gives
// nullptr for them.
constexpr CommandID importPython = 118, exportGCode = 220, exportDxf = 221, exportCsv = 222, runPython = 223;

/** The options dialog's smallest size; it may grow with its window. */
constexpr int dialogMinWidth = 550, dialogMinHeight = 370;
} // namespace

/** One import command: the kind of file it asks for and the format that converts it. */
struct ImportCommands::Row
{
    // With none the converter starts without asking. ShowImportDialog tests for none, gerber,
    // ncDrill and image and sends whatever is left to the CAD dialog, so a new value needs its own
    // branch above that one.
    enum class Dialog { none, cad, gerber, ncDrill, image };

    CommandID id;
    int kind;
    /** The name of the format table's row; a row holding the kind's default
        extension serves as well, so that a format named otherwise is found. */
    const char* formatName;
    /** The drawing's format as the dialog's title names it. */
    const char* formatText;
    Dialog dialog;
};

// Looks up by command id, or by file kind when the id is negative: kind k is passed as -k. Kinds
// must therefore be positive, since a negative one would turn into a command id. The row with id 0
// ends the loop and is never returned, so an unknown id, or 0, gives nullptr.
const ImportCommands::Row* ImportCommands::rowOf (CommandID id) noexcept
{
    static const Row rows[] = {
        { 110, FileKinds::kindDxf, "DXF", "DXF", Row::Dialog::cad },
        { 111, FileKinds::kindPlt, "HPGL", "HPGL/PLT", Row::Dialog::cad },
        { 112, FileKinds::kindSvg, "SVG", "SVG", Row::Dialog::cad },
        { 113, FileKinds::kindGerber, "Gerber", "Gerber", Row::Dialog::gerber },
        { 114, FileKinds::kindNcDrill, "NCDrill", "NC Drill", Row::Dialog::ncDrill },
        { 115, FileKinds::kindCsv, "CSV", "CSV", Row::Dialog::none },
        { 116, FileKinds::kindImage, "Image", "Image", Row::Dialog::image },
        { 117, FileKinds::kindMidi, "MIDI", "MIDI", Row::Dialog::none },
        { 0, 0, nullptr, nullptr, Row::Dialog::none },
    };
    for (const Row* r = rows; r->id != 0; ++r)
        if (r->id == id || (id < 0 && r->kind == -id))
            return r;
    return nullptr;
}

const ImportCommands::Row* ImportCommands::rowOfKind (int kind) noexcept { return rowOf (-kind); }

// Tries the name first, then the extension, for which it makes up a file "any" in the working
// directory; that file only carries the extension. The result may be nullptr, which
// ShowImportDialog reports as not available.
const ImportFormat* ImportCommands::formatOf (const Row& row) noexcept
{
    if (const auto* byName = ImportFormats::FindByName (row.formatName))
        return byName;
    const auto extension = FileKinds::GetChooserKind (row.kind).defaultExtension;
    return ImportFormats::FindForFile (juce::File::getCurrentWorkingDirectory().getChildFile ("any" + extension));
}

//==============================================================================
ImportCommands::ImportCommands (const HandlerContext& c, FileChooserCls& f, ExportWorker& e)
    : HandlerFamily (c), chooser (f), exports (e)
{
}

// The importer set by registerHandlers captures this, so it has to be taken back before the object
// goes. Without registration there is nothing of this object's to clear, and an importer set
// elsewhere is left alone.
ImportCommands::~ImportCommands()
{
    if (IsRegistered())
        context.commands.SetFileImporter ({});
}

void ImportCommands::registerHandlers()
{
    // One method serves several ids and finds its row again through call.id, so each id bound here
    // needs a row in rowOf; without one the command just returns false.
    for (CommandID id : { 110, 111, 112, 113, 114 })
        set (id, &ImportCommands::file_ImportDrawing);
    // These differ from the group above by a second busy() test after the chooser, not by lacking
    // a dialog. The row decides about that: 116 still gets the image dialog.
    for (CommandID id : { 115, 116, 117 })
        set (id, &ImportCommands::file_ImportDirect);
    set (importPython, &ImportCommands::file_ImportPythonScript);
    set (exportGCode, &ImportCommands::file_ExportGCode);
    set (exportDxf, &ImportCommands::file_ExportDxf);
    set (exportCsv, &ImportCommands::file_ExportCsv);
    set (runPython, &ImportCommands::file_RunPythonScript);
    // The operator's File/Open and the recent files chose the file; a name
    // from the pipe or the command line comes through the same road, so
    // what runs code asks first.
    context.commands.SetFileImporter ([this] (int kind, const juce::File& file, const juce::String& text) {
        return OpenByKind (kind, file, text, false);
    });
}

// Tells only whether the controller is running. Imports and exports under way are not seen here,
// so the export starts also test the thread handler's count and exports.IsBusy().
bool ImportCommands::busy() { return IsControllerRunning (context.facts); }

// Reports in the log and the status text, without a box, and returns false so that a caller can
// return the call itself.
bool ImportCommands::notAvailable (const juce::String& what)
{
    const auto text = Corvantix::Translate ("Import not available:") + " " + what;
    context.host.LogLine ("|!" + text);
    context.host.ShowStatusText (text);
    return false;
}

// An empty path gives an invalid File, whose existsAsFile() is false, so the import commands need
// one test for both no choice and a file that has vanished.
juce::File ImportCommands::chooseToOpen (int kind)
{
    juce::String extension, filter;
    const auto path = chooser.BrowseForFileToOpen (kind, {}, extension, filter);
    return path.isEmpty() ? juce::File() : juce::File (path);
}

//==============================================================================
bool ImportCommands::file_ImportDrawing (const CommandCall& call)
{
    const auto* row = rowOf (call.id);
    if (row == nullptr || busy())
        return false;
    // The machine may start while the chooser is open; ShowImportDialog tests busy() again before
    // it does anything with the file.
    const auto file = chooseToOpen (row->kind);
    return file.existsAsFile() && ShowImportDialog (call.id, file);
}

bool ImportCommands::file_ImportDirect (const CommandCall& call)
{
    const auto* row = rowOf (call.id);
    if (row == nullptr || busy())
        return false;
    const auto file = chooseToOpen (row->kind);
    // The machine may have been started from elsewhere while the chooser was open.
    if (! file.existsAsFile() || busy())
        return false;
    return ShowImportDialog (call.id, file);
}

// Takes a chosen file to its options dialog, or straight to the converter for the rows without one
// (CSV and MIDI). With a dialog, true means only that it was opened: whether a conversion follows
// is decided later in the callback, and the caller does not learn of it.
bool ImportCommands::ShowImportDialog (CommandID id, const juce::File& file)
{
    const auto* row = rowOf (id);
    if (row == nullptr || ! context.host.IsStarted() || busy())
        return false;
    // Looked up before a dialog opens, so that nobody fills in options for a format that is not
    // there. The Gerber and CAD callbacks keep this pointer until their dialog closes, so the
    // format has to live at least that long.
    const auto* format = formatOf (*row);
    if (format == nullptr)
        return notAvailable (row->formatText);
    if (row->dialog == Row::Dialog::none)
        return startFormat (*format, file);

    if (row->dialog == Row::Dialog::gerber)
    {
        // Filled from the stored settings and the chosen file. It is shared because this method
        // returns while the dialog is still open.
        auto record = std::make_shared<ImportGerberData> (ImportGerberData::FromSettings (context.host.GetSettings(), file));
        return showGerberDialog (record, [this, format, file] (int result, const ImportGerberData& edited) {
            if (result != 2)
                return;
            // Storing has to come first: startFormat lets the converter take its options from the
            // settings, so the other order would convert with the former ones.
            edited.StoreInto (context.host.GetSettings());
            // The machine may have been started while the dialog was open; the options are then
            // kept, but no import begins.
            if (! busy())
                startFormat (*format, file);
        });
    }

    if (row->dialog == Row::Dialog::ncDrill)
    {
        auto record = std::make_shared<ImportNCDrillData> (ImportNCDrillData::FromSettings (context.host.GetSettings(), file));
        return showNCDrillDialog (record, [this] (int result, const ImportNCDrillData& edited) {
            if (result != 2)
                return;
            // Here the settings only receive the new defaults. startNCDrill gets the record
            // itself, so this conversion does not depend on what StoreInto keeps.
            edited.StoreInto (context.host.GetSettings());
            if (! busy())
                startNCDrill (edited);
        });
    }

    if (row->dialog == Row::Dialog::image)
    {
        auto record = std::make_shared<ImportImageData> (ImportImageData::FromSettings (context.host.GetSettings(), file));
        return showImageDialog (record, [this] (int result, const ImportImageData& edited) {
            if (result != 2)
                return;
            edited.StoreInto (context.host.GetSettings());
            if (! busy())
                startImage (edited);
        });
    }

    // The rows that are left, DXF, HPGL and SVG, share the CAD dialog; formatText tells it which
    // of them to name.
    auto record = std::make_shared<ImportCADData> (ImportCADData::FromSettings (context.host.GetSettings(), file, row->formatText));
    return showCadDialog (record, [this, format, file] (int result, const ImportCADData& edited) {
        if (result != 2)
            return;
        // The confirmed options are the new defaults even when the machine started meanwhile.
        edited.StoreInto (context.host.GetSettings());
        if (! busy())
            startFormat (*format, file);
    });
}

bool ImportCommands::startFormat (const ImportFormat& format, const juce::File& file)
{
    // The converter copies the options of the settings as they are now.
    auto converter = format.create (file, context.host.GetSettings());
    // Without a converter nothing is started, and no message is given here; the caller sees only
    // false.
    if (converter == nullptr)
        return false;
    return startConverter (std::move (converter));
}

bool ImportCommands::startNCDrill (const ImportNCDrillData& record)
{
    // The settings do not hold the reading options the dialog found and the
    // operator confirmed, so the converter takes the record, not the settings.
    return startConverter (std::make_unique<NCDrill2GCode> (record, ImportSettings::From (context.host.GetSettings())));
}

bool ImportCommands::startImage (const ImportImageData& record)
{
    // The record as confirmed: it also carries what the settings do not keep (the spindle speed).
    return startConverter (std::make_unique<Image2GCode> (record, ImportSettings::From (context.host.GetSettings())));
}

// Formats, NC drill files and images all start here. The converter is moved on and must not be
// used afterwards; the thread handler and the signal belong to the commands object and are passed
// as pointers, so they have to outlive the import.
bool ImportCommands::startConverter (std::unique_ptr<ImportConverter> converter)
{
    return MyGlobals.StartImport (std::move (converter), &context.commands.GetThreadHandler(),
                                  &context.commands.GetImportSignal());
}

namespace
{
/** Shows dialog in a modal window that lets the safety commands through and
    deletes itself (and the dialog) as it closes; closed gets the result. */
void showOptions (CommandsCls& commands, CommandStateSource& facts, Comp_WithButtons* dialog,
                  std::function<void (int)> closed, int minWidth, int minHeight)
{
    // Built from the inside out, because the window takes its size and its name from the finished
    // form.
    auto* form = new Form_Comp (dialog, true);
    auto* window = new SafetyModalWindow<MyDocumentWindow> (commands, facts, form, false, true, false,
                                                            false, form->getWidth(), form->getHeight(), true);
    window->setName (form->GetTitle());
    window->setResizeLimits (minWidth, minHeight, 10000, 10000);
    window->setVisible (true);
    form->InitWindow();
    // Returns at once; closed runs when the modal state ends. The argument that would let JUCE
    // delete the window stays at its default, false, because the window deletes itself.
    window->enterModalState (true, juce::ModalCallbackFunction::create (std::move (closed)));
}

void showImportOptions (CommandsCls& commands, CommandStateSource& facts, Comp_WithButtons* dialog,
                        std::function<void (int)> closed)
{
    showOptions (commands, facts, dialog, std::move (closed), dialogMinWidth, dialogMinHeight);
}

/** The export dialogs may grow from their own size. */
void showExportOptions (CommandsCls& commands, CommandStateSource& facts, Comp_WithButtons* dialog,
                        std::function<void (int)> closed)
{
    // The dialog's size is read here, before it is put into a form and a window, so the smallest
    // size is the one it was built with.
    showOptions (commands, facts, dialog, std::move (closed), dialog->getWidth(), dialog->getHeight());
}
}

// The dialog works on the record through a plain pointer, and closed receives that same record in
// whatever state the dialog left it. The callback therefore has to test the result before it uses
// the values.
bool ImportCommands::showGerberDialog (std::shared_ptr<ImportGerberData> record, GerberDialogClosed closed)
{
    // The record lives on in the callback until the options are taken.
    showImportOptions (context.commands, context.facts, new Comp_DlgImportGerber (record.get()),
                       [record, closed] (int result) { closed (result, *record); });
    return true;
}

bool ImportCommands::showNCDrillDialog (std::shared_ptr<ImportNCDrillData> record, NCDrillDialogClosed closed)
{
    // Its two fixed columns are laid out for its own size, its smallest one.
    auto* dialog = new Comp_DlgImportNCDrill (record.get());
    showOptions (context.commands, context.facts, dialog, [record, closed] (int result) { closed (result, *record); },
                 dialog->getWidth(), dialog->getHeight());
    return true;
}

bool ImportCommands::showImageDialog (std::shared_ptr<ImportImageData> record, ImageDialogClosed closed)
{
    // The dialog cancels and joins its preview worker as it is deleted with its window.
    showImportOptions (context.commands, context.facts, new Comp_DlgImportImage (record.get()),
                       [record, closed] (int result) { closed (result, *record); });
    return true;
}

bool ImportCommands::showCsvDialog (std::shared_ptr<ExportCSVData> record, CsvDialogClosed closed)
{
    // Opens at its own size and cannot be made smaller, unlike the image and Gerber dialogs with
    // their common minimum of 550 by 370.
    showExportOptions (context.commands, context.facts, new Comp_DlgExportCSV (record.get()),
                       [record, closed] (int result) { closed (result, *record); });
    return true;
}

bool ImportCommands::showDxfDialog (std::shared_ptr<ExportDXFData> record, DxfDialogClosed closed)
{
    showExportOptions (context.commands, context.facts, new Comp_DlgExportDXF (record.get()),
                       [record, closed] (int result) { closed (result, *record); });
    return true;
}

// Goes through the same steps as showOptions, with the common minimum size of the import dialogs,
// but has them written out. A change to the window's set-up there has to be repeated here.
bool ImportCommands::showCadDialog (std::shared_ptr<ImportCADData> record, DialogClosed closed)
{
    auto* dialog = new Comp_DlgImportCAD (record.get());
    auto* form = new Form_Comp (dialog, true);
    auto* window = new SafetyModalWindow<MyDocumentWindow> (context.commands, context.facts, form, false, true, false,
                                                            false, form->getWidth(), form->getHeight(), true);
    window->setName (form->GetTitle());
    window->setResizeLimits (dialogMinWidth, dialogMinHeight, 10000, 10000);
    window->setVisible (true);
    form->InitWindow();
    // The window deletes itself (and the dialog) as it closes; the record
    // lives on in the callback until the options are taken.
    window->enterModalState (true, juce::ModalCallbackFunction::create ([record, closed] (int result) {
        closed (result, *record);
    }));
    return true;
}

//==============================================================================
bool ImportCommands::OpenByKind (int kind, const juce::File& file, const juce::String& text, bool operatorChose)
{
    // Python has no row and is handled apart. Refusing the question returns before ImportPython is
    // reached, so the loaded program is not closed.
    if (kind == FileKinds::kindPython)
    {
        if (! operatorChose
            && ! context.shell.AskOkCancel (Corvantix::Translate ("Python Script"),
                                            Corvantix::Translate ("Run this Python script to build the program?") + "\n\n"
                                                + file.getFullPathName()))
            return false;
        return ImportPython (file, text);
    }
    // The text plays no part for these kinds; they are converted from the file. A kind without a
    // row gives false.
    const auto* row = rowOfKind (kind);
    return row != nullptr && ShowImportDialog (row->id, file);
}

bool ImportCommands::file_ImportPythonScript (const CommandCall&)
{
    // Tested before the chooser opens, so that nobody picks a file in vain. ImportPython repeats
    // both tests, as the machine may start in the meantime. The question of OpenByKind is not
    // asked, because the operator picks the script here.
    if (busy() || ! MyPython.IsAvailable())
        return false;
    const auto file = chooseToOpen (FileKinds::kindPython);
    return file.existsAsFile() && ImportPython (file, {});
}

bool ImportCommands::ImportPython (const juce::File& file, const juce::String& text)
{
    if (busy())
        return false;
    context.commands.CloseProgram();
    if (! file.existsAsFile() || ! MyPython.IsAvailable())
        return false;
    // Set after CloseProgram, so that the name goes to the program the script is about to build
    // and not to the one being closed.
    MyGlobals.program.lines.SetFileName (file.getFullPathName().toWideCharPointer());
    auto& handler = context.commands.GetThreadHandler();
    auto& signal = context.commands.GetImportSignal();
    // Text that was handed in is run instead of the file's contents, with the file's path passed
    // along. Empty text counts as none, and the script is then read from the file.
    if (text.isNotEmpty())
        return MyPython.RunFromStringThread (text, file.getFullPathName(), &handler, &signal);
    return MyPython.RunFromFileThread (file.getFullPathName(), {}, &handler, &signal);
}

bool ImportCommands::file_RunPythonScript (const CommandCall&)
{
    // Unlike ImportPython, this neither tests busy() nor closes the program, so a script can be
    // started beside a running machine and a loaded program.
    if (! MyPython.IsAvailable())
        return false;
    const auto file = chooseToOpen (FileKinds::kindPython);
    if (! file.existsAsFile())
    {
        context.commands.StartRefreshTimer();
        return false;
    }
    // Neither a worker of the handlers nor cancelled by them: the operator's own script.
    return MyPython.RunFromFileThread (file.getFullPathName(), {}, nullptr, nullptr);
}

//==============================================================================
bool ImportCommands::file_ExportGCode (const CommandCall&)
{
    if (busy())
        return false;
    if (! context.facts.IsProgramLoaded())
    {
        context.commands.StartRefreshTimer();
        return false;
    }
    juce::String extension, filter;
    const auto path = chooser.BrowseForFile (FileKinds::kindGCode, {}, true, extension, filter);
    // The empty path of a chooser without a choice is refused there, as is a machine that was
    // started meanwhile.
    return ExportGCode (path);
}

// An early test that spares a run bound to fail. Writing can still go wrong later, on a full disk
// for instance, so the export callbacks report a failure of their own.
bool ImportCommands::mayWrite (const juce::File& target)
{
    // A file the program may not replace is reported before anything is written.
    if ((target.exists() && ! target.hasWriteAccess()) || target.isDirectory() || ! target.getParentDirectory().hasWriteAccess())
    {
        context.shell.ShowMessage (2, {}, Corvantix::Translate ("Error saving file."));
        return false;
    }
    return true;
}

bool ImportCommands::ExportGCode (const juce::String& path)
{
    // One job at a time: the export reads the program's lines while it saves, so it does not start
    // beside a registered worker or another export.
    if (busy() || context.commands.GetThreadHandler().GetCount() > 0 || exports.IsBusy() || path.isEmpty())
        return false;
    const juce::File target (path);
    if (! mayWrite (target))
        return false;
    const auto wide = std::wstring (target.getFullPathName().toWideCharPointer());
    // The result of the first function reaches the second as written; a SaveToFile result of 0 or
    // less counts as a failure. Neither captures this, and the path is a copy, so both can run
    // after this call has returned.
    return exports.Start ("Export G-Code",
                          [wide] { return MyGlobals.program.lines.SaveToFile (wide) > 0; },
                          [] (bool written) {
                              if (! written)
                                  MyGlobals.PostMessageBox (2, {}, Corvantix::Translate ("Error saving file."));
                          });
}

// Gives an empty File for each reason not to go on: the machine runs, no program is loaded or no
// file was chosen. The callers compare with juce::File() and need not know which it was.
juce::File ImportCommands::chooseExportTarget (int kind)
{
    if (busy())
        return {};
    if (! context.facts.IsProgramLoaded())
    {
        context.commands.StartRefreshTimer();
        return {};
    }
    juce::String extension, filter;
    const auto path = chooser.BrowseForFile (kind, {}, true, extension, filter);
    return path.isEmpty() ? juce::File() : juce::File (path);
}

bool ImportCommands::file_ExportCsv (const CommandCall&)
{
    const auto target = chooseExportTarget (FileKinds::kindCsv);
    if (target == juce::File())
        return false;
    auto record = std::make_shared<ExportCSVData> (ExportCSVData::FromSettings (context.host.GetSettings(), target));
    return showCsvDialog (record, [this] (int result, const ExportCSVData& edited) {
        if (result != 2)
            return;
        // The confirmed options are the new defaults even when the export cannot start.
        edited.StoreInto (context.host.GetSettings());
        // The result is dropped, since the command returned when the dialog opened.
        // startPathExport tests its conditions afresh, because the program may have been closed or
        // the machine started while the dialog was up.
        ExportCSV (edited);
    });
}

bool ImportCommands::file_ExportDxf (const CommandCall&)
{
    const auto target = chooseExportTarget (FileKinds::kindDxf);
    if (target == juce::File())
        return false;
    auto record = std::make_shared<ExportDXFData> (ExportDXFData::FromSettings (context.host.GetSettings(), target));
    return showDxfDialog (record, [this] (int result, const ExportDXFData& edited) {
        if (result != 2)
            return;
        edited.StoreInto (context.host.GetSettings());
        ExportDXF (edited);
    });
}

bool ImportCommands::ExportCSV (const ExportCSVData& options)
{
    // Read now and copied into the function, so the axis order is fixed when the export starts and
    // a later change of the settings cannot alter it halfway.
    const auto order = GCode2CSV::AxisOrderOf (context.host.GetSettings());
    return startPathExport ("Export CSV", options.File, [options, order] (const ProgramExportSetup& setup) {
        return GCode2CSV (options, order).Run (setup);
    });
}

// Takes the same road as ExportCSV, with no axis order to look up. The options are captured by
// value because the run outlasts this call.
bool ImportCommands::ExportDXF (const ExportDXFData& options)
{
    return startPathExport ("Export DXF", options.File, [options] (const ProgramExportSetup& setup) {
        return GCode2Dxf (options).Run (setup);
    });
}

// Starts run on the export worker and turns its outcome into messages, for CSV and DXF alike. The
// name heads the log lines and, translated, serves as the title of a box. False means that nothing
// was started.
bool ImportCommands::startPathExport (const juce::String& name, const juce::File& target,
                                      std::function<ProgramExportResult (const ProgramExportSetup&)> run)
{
    if (busy() || context.commands.GetThreadHandler().GetCount() > 0 || exports.IsBusy()
        || target.getFullPathName().isEmpty() || ! context.facts.IsProgramLoaded())
        return false;
    if (! mayWrite (target))
        return false;

    // The run reads the program while nothing else may change it: loads,
    // imports and program starts are refused while the export worker is registered.
    auto& program = MyGlobals.program;
    ProgramExportSetup setup;
    // Lines and modal state go over as pointers, not copies, so the program must stay alive and
    // unchanged until the run has ended.
    setup.lines = &program.lines;
    setup.modalState = &program.modalState;
    setup.subsPath = program.subsPath;
    setup.options = program.simulationOptions;
    setup.evaluator = program.GetExpressionEvaluator();
    setup.scripts = program.GetBuiltInScripts();
    // The progress bar shows the run, and a stop request (the emergency stop, shut-down) cancels it.
    setup.progress = &context.commands.GetThreadHandler();
    setup.timeLimitMs = exportTimeLimitMs;

    // Carries the outcome from the working function to the closing one. The bool passed between
    // them is too little to tell a cancelled run from one that timed out or stopped at an error.
    auto result = std::make_shared<ProgramExportResult>();
    // Taken as a plain pointer so that the closing function need not capture this.
    auto* commands = &context.commands;
    const std::wstring path = target.getFullPathName().toWideCharPointer();
    return exports.Start (
        name,
        [setup, run, result] {
            *result = run (setup);
            // False only for notWritten. A run that was cancelled, timed out or grew too large
            // returns true as well, so written in the closing function does not yet mean that
            // there is a file.
            return result->outcome != ProgramExportResult::Outcome::notWritten;
        },
        [result, commands, path, name] (bool written) {
            if (! written)
            {
                MyGlobals.PostMessageBox (2, {}, Corvantix::Translate ("Error saving file."));
                return;
            }
            // Has to stay above the IsWritten() test: a cancelled run leaves no file, so that test
            // would return without a word to the operator.
            if (result->outcome == ProgramExportResult::Outcome::cancelled)
            {
                MyGlobals.LogAddLine ("|!" + name + ": " + Corvantix::Translate ("cancelled; no file is written"), true);
                return;
            }
            if (result->outcome == ProgramExportResult::Outcome::timedOut
                || result->outcome == ProgramExportResult::Outcome::tooLarge)
            {
                // The error text is UTF-8 and is converted once, for both the log and the box.
                const auto why = Corvantix::ExternalUtf8ToJuceString (result->error);
                MyGlobals.LogAddLine ("|!" + name + ": " + why, true);
                MyGlobals.PostMessageBox (2, Corvantix::Translate (name), why);
                return;
            }
            if (! result->IsWritten())
                return; // an empty program: nothing to write
            // Only a complete export enters the recent files. One stopped by a G-code error has a
            // file too, but a shortened one, and is logged instead.
            if (result->complete)
            {
                commands->AddRecentFile (path);
                return;
            }
            // The file holds the path up to the error; the operator learns why it ends there.
            MyGlobals.LogAddLine ("|!" + name + ": " + Corvantix::Translate ("stopped by a G-code error") + ": "
                                      + Corvantix::ExternalUtf8ToJuceString (result->error).replace ("\n", " "),
                                  true);
        });
}

