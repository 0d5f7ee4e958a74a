#pragma once

#include "handlers/ExportWorker.h"
#include "handlers/HandlerFamily.h"
#include "import/export/ProgramExport.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>

class FileChooserCls;
class ImportConverter;
struct ImportCADData;
struct ImportGerberData;
struct ImportImageData;
struct ImportNCDrillData;
struct ImportFormat;
struct ExportCSVData;
struct ExportDXFData;

/** The File menu commands that turn a drawing, a board file, a point list,
    an image, a MIDI file or a Python script into the loaded program, that
    write the loaded program out, and that run a Python script; and the
    importer of CommandsCls::OpenFile, which opens an import kind of file the
    same way as its command.

    The converters come from the import format table (ImportFormats): each
    command names its format and the kind of file it asks for, and a format
    the table does not hold yet is reported as not available. A drawing
    import (DXF, HPGL/PLT, SVG) shows the options dialog filled from the
    settings; OK makes the options the new defaults and, unless the machine
    runs meanwhile, starts the converter on the import worker, whose end
    arrives at the import signal (which loads the program for preview). The
    Gerber and NC drill imports show their own options dialogs in the same
    way; the drill dialog's reading options (units, zeros, digits) come from
    the file and go to the converter, not into the settings. The image import
    shows its options dialog with the preview, and OK starts the image
    converter with the record as confirmed. The other formats start at once
    with the options of the settings.

    A Python script that arrives by name (the pipe, the C API, the command
    line, a recent file) runs only once the operator has said yes to it.

    Exports are written on the export worker (one at a time, through a
    temporary file renamed over the target). Every handler refuses (false,
    no message) while the machine runs a program. Message thread. */
class ImportCommands : public HandlerFamily
{
public:
    ImportCommands (const HandlerContext& context, FileChooserCls& chooser, ExportWorker& exports);
    ~ImportCommands() override;

    bool file_ImportDrawing (const CommandCall& call);
    bool file_ImportDirect (const CommandCall& call);
    bool file_ImportPythonScript (const CommandCall& call);
    bool file_ExportGCode (const CommandCall& call);
    bool file_ExportDxf (const CommandCall& call);
    bool file_ExportCsv (const CommandCall& call);
    bool file_RunPythonScript (const CommandCall& call);

    /** Opens a file of an import kind as its command does, without the chooser;
        text is a Python script's argument. */
    bool OpenByKind (int kind, const juce::File& file, const juce::String& text, bool operatorChose);

    /** The import of one command: its options dialog where it has one. True
        when the dialog opened or the converter started. */
    bool ShowImportDialog (CommandID id, const juce::File& file);
    /** Runs a Python script that builds the program; text: its argument. */
    bool ImportPython (const juce::File& file, const juce::String& text);
    /** Writes the loaded program to path on the export worker; true when started. */
    bool ExportGCode (const juce::String& path);
    /** Writes the loaded program's path to the record's file as a table of
        values, or as a drawing, on the export worker; true when started. The
        run works on copies of the program's modal state and runs the whole
        program; a G-code error ends it with the path up to the error in the
        file and a line in the log. The progress bar shows the run and a stop
        request of the workers (the emergency stop) cancels it; a program that
        has not ended after exportTimeLimitMs fails with a message. Neither
        writes a file nor adds one to the recent files. */
    bool ExportCSV (const ExportCSVData& options);
    bool ExportDXF (const ExportDXFData& options);

    /** What the drawing imports' dialog reports when it closes: the modal
        result (2 OK) and the record as the operator left it. */
    using DialogClosed = std::function<void (int result, const ImportCADData& record)>;
    /** The same for the Gerber import's dialog. */
    using GerberDialogClosed = std::function<void (int result, const ImportGerberData& record)>;
    /** The same for the NC drill import's dialog. */
    using NCDrillDialogClosed = std::function<void (int result, const ImportNCDrillData& record)>;
    /** The same for the image import's dialog. */
    using ImageDialogClosed = std::function<void (int result, const ImportImageData& record)>;
    /** The same for the export dialogs. */
    using CsvDialogClosed = std::function<void (int result, const ExportCSVData& record)>;
    using DxfDialogClosed = std::function<void (int result, const ExportDXFData& record)>;

protected:
    void registerHandlers() override;

    /** Shows the options dialog of the drawing imports over record, modal
        without waiting; closed is called once when it closes. */
    virtual bool showCadDialog (std::shared_ptr<ImportCADData> record, DialogClosed closed);
    /** Shows the Gerber import's options dialog over record, in the same way. */
    virtual bool showGerberDialog (std::shared_ptr<ImportGerberData> record, GerberDialogClosed closed);
    /** Shows the NC drill import's options dialog over record, in the same
        way; the dialog first reads how the file is written into the record. */
    virtual bool showNCDrillDialog (std::shared_ptr<ImportNCDrillData> record, NCDrillDialogClosed closed);
    /** Shows the image import's options dialog with its preview over record, in the same way. */
    virtual bool showImageDialog (std::shared_ptr<ImportImageData> record, ImageDialogClosed closed);
    /** Shows the options dialog of the CSV or DXF export over record, in the same way. */
    virtual bool showCsvDialog (std::shared_ptr<ExportCSVData> record, CsvDialogClosed closed);
    virtual bool showDxfDialog (std::shared_ptr<ExportDXFData> record, DxfDialogClosed closed);
    /** Hands a converter to the import worker of the loaded program. */
    virtual bool startConverter (std::unique_ptr<ImportConverter> converter);

    /** How long a CSV or DXF export may run before it fails as a program that never ends, ms. */
    int exportTimeLimitMs = ProgramExportSetup::defaultTimeLimitMs;

private:
    struct Row;
    static const Row* rowOf (CommandID id) noexcept;
    static const Row* rowOfKind (int kind) noexcept;
    static const ImportFormat* formatOf (const Row& row) noexcept;

    bool busy();
    bool notAvailable (const juce::String& what);
    juce::File chooseToOpen (int kind);
    bool startFormat (const ImportFormat& format, const juce::File& file);
    /** The drill import with the record as the operator confirmed it, its reading options included. */
    bool startNCDrill (const ImportNCDrillData& record);
    /** The image converter with the options the operator confirmed. */
    bool startImage (const ImportImageData& record);
    /** The chooser for the target of an export of the path; empty when none was chosen. */
    juce::File chooseExportTarget (int kind);
    bool mayWrite (const juce::File& target);
    bool startPathExport (const juce::String& name, const juce::File& target,
                          std::function<ProgramExportResult (const ProgramExportSetup&)> run);

    FileChooserCls& chooser;
    ExportWorker& exports;
};
