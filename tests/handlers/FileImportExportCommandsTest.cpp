// The import, export, profile, help and user commands through the command
// table, as a menu entry and by public name as the pipe and the C API run
// them, with the file chooser and the option dialog answered by the test and
// the imports running on the global program's worker.
#include "HandlersFixture.h"

#include "commands/CommandPublicName.h"
#include "commands/FileKinds.h"
#include "commands/LoadEndHost.h"
#include "globals/MyGlobalsCls.h"
#include "handlers/FileChooserCls.h"
#include "handlers/RunControlMachine.h"
#include "handlers/help/HelpCommands.h"
#include "handlers/imports/ImportCommands.h"
#include "handlers/profile/ProfileCommands.h"
#include "handlers/user/UserCommands.h"
#include "import/cad/ImportCADData.h"
#include "import/drill/ImportNCDrillData.h"
#include "import/image/ImportImageData.h"
#include "import/export/ExportOptions.h"
#include "import/worker/ImportFormats.h"
#include "commands/python/PythonCls.h"
#include "handlers/ProgramFileCommands.h"
#include "interpreter/run/GMCodeTables.h"
#include "interpreter/source/ProgramCls.h"
#include "settings/SettingsText.h"
#include "support/ToolRun.h"
#include "text/KeyCodes.h"

using namespace HandlersTest;

namespace
{
// The tests pass these ids to Run, which looks them up in the command table. firstUserCommand and
// firstGenerator are the start of a range each: adding 1 reaches the entry of the next file in the
// profile's folder.
constexpr CommandID importDxf = 110, importPlt = 111, importGerber = 113, importNcDrill = 114, importCsv = 115,
                    importImage = 116, importMidi = 117, importPython = 118, exportGCode = 220, exportDxf = 221,
                    exportCsv = 222, runPython = 223, importProfile = 225, exportProfile = 226, userManual = 985,
                    gcodeManual = 986, checkUpdates = 990, showLog = 991, about = 992, firstUserCommand = 837,
                    firstGenerator = 120;

// The smallest drawing that gives one element. Group codes and values alternate line by line: a
// LINE on layer 0 from (0, 0, 0), codes 10, 20 and 30, to (10, 5, 0), codes 11, 21 and 31.
const char* const lineDxf = "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n0.0\n20\n0.0\n30\n0.0\n11\n10.0\n21\n5.0\n31\n0.0\n0\nENDSEC\n0\nEOF\n";

/** The chooser answered by the test. */
class AnsweredChooser : public FileChooserCls
{
public:
    using FileChooserCls::FileChooserCls;
    // The file the chooser returns. Left default-constructed, it stands for an operator who
    // cancels.
    juce::File answer;
    // Grows with each chooser asked for, cancelled ones included. Tests that count choosers over
    // several steps clear it in between.
    std::vector<Request> requests;

protected:
    // Answers at once instead of opening a window, so the rest of the command runs before Run
    // returns. The request is recorded before the answer is looked at, so that a cancelled chooser
    // is still counted.
    juce::Array<juce::URL> runChooser (const Request& request) override
    {
        requests.push_back (request);
        if (answer == juce::File())
            return {};
        // The answer is not checked for existence here. A test can therefore pick a file that is
        // gone and see the command itself refuse it.
        return { juce::URL (answer) };
    }
};

/** The drawing imports with the option dialog answered at once: result, and an edit of the record. */
class AnsweredImports : public ImportCommands
{
public:
    using ImportCommands::ImportCommands;
    using ImportCommands::exportTimeLimitMs;
    // The button the dialog is closed with: the tests use 2 for OK and 1 for Cancel. It stays set
    // until a test changes it, and is the same for all the dialogs.
    int dialogResult = 2;
    // Plays the operator changing options. It runs under Cancel too, which lets a test prove that
    // the changes of a cancelled dialog are dropped.
    std::function<void (ImportCADData&)> edit;
    std::vector<juce::String> dialogsShown;   ///< the records' format names
    std::function<void (ExportCSVData&)> editCsv;
    std::function<void (ExportDXFData&)> editDxf;
    std::function<void (ImportNCDrillData&)> editDrill;
    std::function<void (ImportImageData&)> editImage;

protected:
    // The five dialog overrides share one order: note the dialog, apply the edit, call closed,
    // return true. As closed is called before the return, everything the command does on closing
    // happens inside Run. The returned true means that the dialog opened, so a command can succeed
    // although its dialog was cancelled.
    bool showImageDialog (std::shared_ptr<ImportImageData> record, ImageDialogClosed closed) override
    {
        dialogsShown.push_back ("Image");
        if (editImage)
            editImage (*record);
        // Called after the edit, since closed receives the record as the operator left it. A test
        // that makes the machine busy within the edit relies on this order as well.
        closed (dialogResult, *record);
        return true;
    }
    bool showNCDrillDialog (std::shared_ptr<ImportNCDrillData> record, NCDrillDialogClosed closed) override
    {
        dialogsShown.push_back ("NC Drill");
        if (editDrill)
            editDrill (*record);
        closed (dialogResult, *record);
        return true;
    }
    bool showCsvDialog (std::shared_ptr<ExportCSVData> record, CsvDialogClosed closed) override
    {
        dialogsShown.push_back ("Export CSV");
        if (editCsv)
            editCsv (*record);
        closed (dialogResult, *record);
        return true;
    }
    bool showDxfDialog (std::shared_ptr<ExportDXFData> record, DxfDialogClosed closed) override
    {
        dialogsShown.push_back ("Export DXF");
        if (editDxf)
            editDxf (*record);
        closed (dialogResult, *record);
        return true;
    }
    bool showCadDialog (std::shared_ptr<ImportCADData> record, DialogClosed closed) override
    {
        // The CAD formats share this one dialog, so the record's own format name tells them apart,
        // such as "DXF". The other dialogs note a fixed name.
        dialogsShown.push_back (record->FormatName);
        if (edit)
            edit (*record);
        closed (dialogResult, *record);
        return true;
    }
};

/** Imports and loads end on the global program, which the import worker fills. */
class GlobalProgramEnds : public LoadEndHost
{
public:
    // The same program that ImportedLines and the tests read, so what a finished import loads is
    // what they check.
    Interpreter::ProgramCls* GetProgram() override { return &MyGlobals.program; }
    Interpreter::InterpreterPosCls* GetToolpathSink() override { return nullptr; }
    juce::String ReportGCodeError() override { return {}; }
    void ClearToolpath() override {}
    void CloseProgram() override { MyGlobals.program.Close(); }
    void ProgramChanged (bool) override {}
    void StartRefreshTimer() override {}
    void RefreshMainWindow() override {}
    void CallOpenCallback (int) override {}
    void AddRecentFile (const std::wstring&) override {}
    // Stays false even in the tests of a running machine. Those set the engine state of the host
    // through SetBusy.
    bool IsControllerRunning() override { return false; }
    void LogNewLine (bool) override {}
    void LogLine (const juce::String&) override {}
    // Title and text are kept as one string with a bar between them. The tests of successful and
    // cancelled imports expect this list to be empty.
    void ShowMessage (int, const juce::String& title, const juce::String& text) override { messages.push_back (title + "|" + text); }
    juce::String Translate (const juce::String& text) override { return text; }
    std::vector<juce::String> messages;
};

// Sets up the four command families on the command table with scripted answers. The program, the
// import worker and the interface lock belong to MyGlobals and outlive a test, so the constructor
// brings them to a known state and the destructor waits for running work and resets them.
class FileCommands : public HandlersTestBase
{
protected:
    FileCommands()
    {
        // Must come before MySettings is copied below. The commands then work on the host's copy,
        // which is where the tests look for changed defaults.
        MyGlobals.ReadSettings();
        Interpreter::BuildCodeRowIndexes();
        host.settings = MySettings;
        host.uiReady = true;
        MyGlobals.program.Close();
        // From here on the ends of loads and imports are reported to this fixture's object. The
        // destructor has to take it back, as the command table is inherited from the base and
        // lives longer than ends.
        commands->SetLoadEndHost (&ends);
        for (HandlerFamily* f : std::initializer_list<HandlerFamily*> { &imports, &profiles, &help, &user })
            f->Register();
        // The manuals are looked up below the temporary profile, so a test decides whether one
        // exists by writing it to Program/Doc.
        help.programFolder = profile.File ("Program");
    }

    // Ends the work in the order in which it can start: an import may start a load, so the worker
    // is waited for before the program. The message loop then delivers what these queued while
    // ends is still attached; only after that is the host detached and the program closed.
    ~FileCommands() override
    {
        MyGlobals.importWorker.Wait (20000);
        exports.Wait (20000);
        MyGlobals.program.WaitForLoad (20000);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        commands->SetLoadEndHost (nullptr);
        MyGlobals.program.Close();
        // The profile export locks the interface and unlocks it later through the message loop. A
        // test that stops at a failed assertion in between would otherwise leave the lock to the
        // next one.
        MyGlobals.SetLock (false);
    }

    /** From the menu (the id) or by public name, as the pipe and the C API run it. */
    bool Run (CommandID id, bool byName = false)
    {
        // The menu path hands back the command's own result. The path by name below returns it
        // through a reference, so both can be checked with the same expectation.
        if (! byName)
            return commands->RunCommand (id, nullptr);
        bool result = false;
        const auto name = GetCommandName (*commands->GetCommand (id));
        // The name must lead back to the same id, otherwise the call below would run another
        // command and the test would judge the wrong one.
        EXPECT_EQ (commands->FindCommandByName (name), id) << name;
        commands->UpdateCommandStates (id, id);
        // Set after the update, so the command counts as enabled whatever state the update left it
        // in. The tests by name are about what the command does, not about when its entry is
        // greyed.
        commands->GetCommand (id)->enabled.store (true);
        commands->ExecCommandFromNameASync (name.toStdString(), nullptr, result, nullptr);
        return result;
    }

    /** Waits until the import (and the load it starts) has ended; the program's lines. */
    int ImportedLines()
    {
        // The conversion runs on the worker and the load it starts needs the message loop. So the
        // worker is waited for first, then messages are dispatched for up to 100 times 20 ms,
        // about two seconds, until no load and no worker thread is left.
        EXPECT_TRUE (MyGlobals.importWorker.Wait (20000));
        for (int i = 0; i < 100 && (MyGlobals.program.IsLoading() || commands->GetThreadHandler().GetCount() > 0); ++i)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        // Gives callbacks queued at the very end of the load a chance to run before the lines are
        // counted. An import that leaves no program gives 0.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
        EXPECT_TRUE (MyGlobals.program.WaitForLoad (20000));
        return MyGlobals.program.lines.GetLineCount();
    }

    // Writes below the temporary profile and creates missing folders, so a name may hold a path
    // such as "Drawings/line.dxf". Line ends are written as a plain line feed on every platform
    // and without a byte order mark, which keeps comparisons with the text exact.
    juce::File Write (const char* name, const juce::String& text)
    {
        const auto f = profile.File (name);
        EXPECT_TRUE (f.getParentDirectory().createDirectory());
        EXPECT_TRUE (f.replaceWithText (text, false, false, "\n"));
        return f;
    }

    // The commands read the state of the engine from the host, so this is enough to make the
    // machine count as running. It can be called from within a dialog edit.
    void SetBusy (bool busy) { host.engineState = busy ? MotionControlBlock::stateRunning : MotionControlBlock::stateIdle; }

    // The order of these members matters. They are constructed from top to bottom, and the
    // families take the chooser, the export worker, the machine and, for the user commands, the
    // imports as arguments. Destruction runs the other way, so the families go before what they
    // were given.
    GlobalProgramEnds ends;
    FakeMachine machine;
    AnsweredChooser chooser { *commands, host };
    ExportWorker exports { commands->GetThreadHandler() };
    AnsweredImports imports { Context(), chooser, exports };
    ProfileCommands profiles { Context(), chooser, exports };
    HelpCommands help { Context() };
    UserCommands user { Context(), machine, imports };
};
} // namespace

// Runs the same import from the menu and by name. Each pass confirms a different scale, 2 and then
// 3, so the second cannot pass on the setting the first one stored.
TEST_F (FileCommands, ImportDxfAsksForADrawingShowsTheOptionsAndLoadsTheConversion)
{
    for (const bool byName : { false, true })
    {
        chooser.requests.clear();
        imports.dialogsShown.clear();
        MyGlobals.program.Close();
        chooser.answer = Write ("Drawings/line.dxf", lineDxf);
        const double scale = byName ? 3.0 : 2.0;
        imports.edit = [scale] (ImportCADData& r) { r.Scale = scale; };
        EXPECT_TRUE (Run (importDxf, byName)) << byName;
        ASSERT_EQ (chooser.requests.size(), 1u);
        EXPECT_EQ (chooser.requests[0].patterns, "*.dxf");
        ASSERT_EQ (imports.dialogsShown.size(), 1u);
        EXPECT_EQ (imports.dialogsShown[0], "DXF");
        EXPECT_GT (ImportedLines(), 0) << byName;
        EXPECT_EQ (host.settings.importCAD_Scale, scale) << "the confirmed options are the new defaults";
        // The program carries the name of the drawing the operator picked, although its lines come
        // from a conversion.
        EXPECT_EQ (juce::String (MyGlobals.program.lines.GetFileName().c_str()), chooser.answer.getFullPathName());
    }
}

// Stops the import at each point where it can end early: dialog cancelled, chooser cancelled, file
// missing, machine running. The two-line program loaded first is the marker, since a count of 2 at
// the end shows that nothing replaced it.
TEST_F (FileCommands, ACancelledDialogOrChooserLeavesProgramAndSettings)
{
    ASSERT_TRUE (commands->OpenCode ("G0 X1\nG0 X2"));
    ASSERT_TRUE (MyGlobals.program.WaitForLoad (20000));
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    const double scale = host.settings.importCAD_Scale;

    chooser.answer = Write ("Drawings/line.dxf", lineDxf);
    imports.dialogResult = 1;
    // The changed scale makes the check of the settings meaningful: without an edit, a Cancel that
    // stored the record would go unnoticed.
    imports.edit = [] (ImportCADData& r) { r.Scale = 9.0; };
    EXPECT_TRUE (Run (importDxf)) << "the dialog opened";
    EXPECT_EQ (host.settings.importCAD_Scale, scale);
    EXPECT_EQ (MyGlobals.program.lines.GetLineCount(), 2);

    chooser.answer = juce::File();
    EXPECT_FALSE (Run (importDxf));
    chooser.answer = profile.File ("gone.dxf");
    EXPECT_FALSE (Run (importDxf));
    // Only the first run reached the dialog. The cancelled chooser and the missing file ended
    // before it, so the count stays at 1.
    EXPECT_EQ (imports.dialogsShown.size(), 1u);

    // While the machine runs nothing is asked at all.
    SetBusy (true);
    chooser.requests.clear();
    // One command of each kind is enough here: a drawing import, an import without a dialog, and
    // both directions of the profile.
    for (CommandID id : { importDxf, importCsv, importProfile, exportProfile })
        EXPECT_FALSE (Run (id)) << id;
    EXPECT_TRUE (chooser.requests.empty());
    EXPECT_EQ (MyGlobals.program.lines.GetLineCount(), 2);
}

// Goes through Cancel, OK and a machine that starts while the dialog is open. The three runs use
// cut heights that differ from each other where they must be stored, -1.5 and then -2.25, so each
// check sees its own run.
TEST_F (FileCommands, ImportNcDrillConvertsWithTheReadingTheDialogConfirmed)
{
    ASSERT_TRUE (commands->OpenCode ("G0 X1\nG0 X2"));
    ASSERT_TRUE (MyGlobals.program.WaitForLoad (20000));
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    const SettingsStruct before = host.settings;

    // Coordinates without a point: only the digits the operator confirmed place the hole at (1, 2).
    chooser.answer = Write ("Drawings/board.drl", "M48\nMETRIC\nT1C0.8\n%\nT1\nX001000Y002000\nM30\n");
    imports.dialogResult = 1;
    imports.editDrill = [] (ImportNCDrillData& r) { r.CutHeight = -1.5; };
    EXPECT_TRUE (Run (importNcDrill)) << "the dialog opened";
    EXPECT_EQ (host.settings.importNCDrill_CutHeight, before.importNCDrill_CutHeight) << "Cancel keeps nothing";
    EXPECT_EQ (MyGlobals.program.lines.GetLineCount(), 2);

    imports.dialogResult = 2;
    imports.editDrill = [this] (ImportNCDrillData& r) {
        EXPECT_EQ (r.File, chooser.answer);
        r.CutHeight = -1.5;
        r.Mirror = false;
        r.Millimeters = true;
        r.KeepLeadingZeros = true;
        r.KeepTrailingZeros = true;
        // Three digits before and three after the point split X001000 into 001 and 000, which is
        // 1.0, and Y002000 into 2.0. Another split of the same digits would move the hole, so the
        // check of X1.0 Y2.0 below covers the format too.
        r.FormatInteger = 3;
        r.FormatDecimal = 3;
    };
    EXPECT_TRUE (Run (importNcDrill));
    EXPECT_EQ (imports.dialogsShown, (std::vector<juce::String> { "NC Drill", "NC Drill" }));
    EXPECT_GT (ImportedLines(), 4);
    EXPECT_EQ (host.settings.importNCDrill_CutHeight, -1.5) << "the confirmed options are the new defaults";
    const auto text = juce::String (MyGlobals.program.lines.GetText (1 << 20).c_str());
    EXPECT_TRUE (text.contains ("X1.0 Y2.0")) << text;
    EXPECT_TRUE (text.contains ("Z-1.5")) << text;
    EXPECT_TRUE (text.contains ("Format: 3 : 3")) << text;

    // The machine started while the dialog was open: the options are kept, nothing converts.
    imports.editDrill = [this] (ImportNCDrillData& r) {
        r.CutHeight = -2.25;
        SetBusy (true);
    };
    const int lines = MyGlobals.program.lines.GetLineCount();
    EXPECT_TRUE (Run (importNcDrill));
    EXPECT_EQ (host.settings.importNCDrill_CutHeight, -2.25);
    // A conversion started by mistake would report through the message loop. The short run gives
    // it time to show before the lines are compared.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_EQ (MyGlobals.program.lines.GetLineCount(), lines);
    SetBusy (false);
}

namespace
{
/** A picture of black rectangles on white, written as a PNG: one per 40 x 40
    pixels of the picture, so a large one keeps the tracing busy a while. */
juce::File WriteRectangles (const juce::File& file, int width, int height)
{
    juce::Image picture (juce::Image::RGB, width, height, true);
    juce::Graphics g (picture);
    g.fillAll (juce::Colours::white);
    g.setColour (juce::Colours::black);
    // Each rectangle needs 20 free pixels after its corner. For 100 x 60 that leaves the corners
    // (10, 10) and (50, 10), sized 20 x 20 and 21 x 20; 2400 x 2400 gives 60 x 60, so 3600. The
    // sizes vary up to 26 x 24, which is below the step of 40, so neighbours do not touch.
    for (int y = 10; y + 20 < height; y += 40)
        for (int x = 10; x + 20 < width; x += 40)
            g.fillRect (x, y, 20 + (x / 40) % 7, 20 + (y / 40) % 5);
    file.getParentDirectory().createDirectory();
    // A JUCE file stream opened on an existing file writes at its end, so an old picture has to go
    // first.
    file.deleteFile();
    juce::FileOutputStream out (file);
    EXPECT_TRUE (out.openedOk() && juce::PNGImageFormat().writeImageToStream (picture, out));
    return file;
}

/** The options an operator picks in the dialog for a traced drawing. */
void PickOutlines (ImportImageData& r)
{
    // The same four values stand in Image.settings, which the comparison with the tool uses. A
    // change here needs the same change there, or the two programs will differ.
    r.EdgeDetection = 1;
    r.BackgroundColorUse = true;
    r.SizeX = 50.0;
    r.CutHeight = -0.5;
}
} // namespace

// Checks the import against a separate program, the built gcode-import tool. The dialog's record
// and the tool's settings file hold the same options, so both have to produce the same lines.
TEST_F (FileCommands, ImportImageShowsItsDialogAndLoadsWhatTheToolConvertsWithTheSameOptions)
{
    ASSERT_TRUE (commands->OpenCode ("G0 X1\nG0 X2"));
    ASSERT_TRUE (MyGlobals.program.WaitForLoad (20000));
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    const int edgeDetection = host.settings.importImage_EdgeDetection;
    chooser.answer = WriteRectangles (profile.File ("Pictures/rects.png"), 100, 60);

    // Cancel: neither the program nor the remembered options change.
    imports.dialogResult = 1;
    imports.editImage = PickOutlines;
    EXPECT_TRUE (Run (importImage)) << "the dialog opened";
    EXPECT_EQ (imports.dialogsShown, (std::vector<juce::String> { "Image" }));
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_EQ (host.settings.importImage_EdgeDetection, edgeDetection);
    EXPECT_EQ (MyGlobals.program.lines.GetLineCount(), 2);

    // OK, from the menu and by name: the program is the tool's for the same options.
    imports.dialogResult = 2;
    imports.editImage = [this] (ImportImageData& r) {
        EXPECT_EQ (r.File, chooser.answer);
        PickOutlines (r);
    };
    for (const bool byName : { false, true })
    {
        EXPECT_TRUE (Run (importImage, byName)) << byName;
        EXPECT_GT (ImportedLines(), 10) << byName;
        EXPECT_EQ (host.settings.importImage_EdgeDetection, 1) << "the confirmed options are the new defaults";
        EXPECT_DOUBLE_EQ (host.settings.importImage_SizeX, 50.0);
        EXPECT_EQ (juce::String (MyGlobals.program.lines.GetFileName().c_str()), chooser.answer.getFullPathName());
    }
    // The streamed text is evaluated only when the expectation fails. At that point the list holds
    // at least one message, so the first element exists.
    EXPECT_TRUE (ends.messages.empty()) << ends.messages[0];

    const auto settings = Write ("Image.settings", "<?xml version=\"1.0\"?>\n<Settings>\n"
                                                   "  <importImage_EdgeDetection>1</importImage_EdgeDetection>\n"
                                                   "  <importImage_BackgroundColorUse>1</importImage_BackgroundColorUse>\n"
                                                   "  <importImage_SizeX>50</importImage_SizeX>\n"
                                                   "  <importImage_CutHeight>-0.5</importImage_CutHeight>\n"
                                                   "</Settings>\n");
    const auto tool = CorvantixTest::RunTool ({ CorvantixTest::BuiltTool ("gcode-import").getFullPathName(), "--settings",
                                                settings.getFullPathName(), "--format", "Image",
                                                chooser.answer.getFullPathName() }, false);
    ASSERT_TRUE (tool.finished);
    ASSERT_EQ (tool.exitCode, 0u);
    const auto loaded = juce::String (MyGlobals.program.lines.GetText (1 << 22).c_str());
    EXPECT_FALSE (loaded.contains ("(no elements)")) << loaded;
    // Compared line by line and without trailing blanks, because the output of a process may end
    // its lines differently from the text of the loaded program.
    juce::StringArray expected, actual;
    expected.addLines (tool.output.trimEnd());
    actual.addLines (loaded.trimEnd());
    EXPECT_EQ (actual.joinIntoString ("\n"), expected.joinIntoString ("\n"));
}

// Cancels a conversion halfway and checks the whole series of progress values. The picture has
// 3600 rectangles, so that the tracing lasts long enough to report a value before it is done.
TEST_F (FileCommands, ImportImageShowsItsProgressAndStopsWhenTheWorkersAreStopped)
{
    ASSERT_TRUE (commands->OpenCode ("G0 X1\nG0 X2"));
    ASSERT_TRUE (MyGlobals.program.WaitForLoad (20000));
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    chooser.answer = WriteRectangles (profile.File ("Pictures/large.png"), 2400, 2400);
    imports.editImage = PickOutlines;

    // The first progress shown within the conversion stops the workers, as
    // the emergency stop does: the conversion ends there, not at its end.
    std::mutex lock;
    std::vector<double> shown;
    auto& handler = commands->GetThreadHandler();
    // The callback holds references to local variables of this test. It has to be replaced by an
    // empty one before they go out of scope, which happens after the import has ended.
    handler.SetShow ([&] (double value) {
        const std::lock_guard<std::mutex> guard (lock);
        shown.push_back (value);
        // 100 opens the bar and 0 closes it; the values in between are fractions of the work. The
        // test for a fraction keeps the opening value from stopping the import before it has
        // begun.
        if (value > 0.0 && value < 1.0)
            handler.RequestStop();
    });
    // The message loop runs with a timer meanwhile, as in the program: the
    // timers keep the coarse clock current by which the progress is shown.
    struct Ticking : juce::Timer
    {
        void timerCallback() override {}
    } ticking;
    ticking.startTimer (20);
    EXPECT_TRUE (Run (importImage));
    // Up to 2000 rounds of 20 ms, about 40 seconds, which leaves room for slow builds. The loop
    // ends as soon as the import does.
    for (int i = 0; i < 2000 && MyGlobals.IsImportRunning(); ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    ticking.stopTimer();
    EXPECT_EQ (imports.dialogsShown, (std::vector<juce::String> { "Image" }));
    EXPECT_EQ (ImportedLines(), 0) << "a cancelled import leaves no program";
    handler.SetShow ({});
    EXPECT_TRUE (ends.messages.empty()) << "a cancellation is no error";
    EXPECT_TRUE (MyGlobals.importWorker.GetLastError().isEmpty()) << MyGlobals.importWorker.GetLastError();
    const std::lock_guard<std::mutex> guard (lock);
    // At least three values: the opening 100, the fraction that requested the stop, and the
    // closing 0. The checks below index the list, so this one has to end the test when it fails.
    ASSERT_GE (shown.size(), 3u);
    EXPECT_EQ (shown.front(), 100.0) << "the progress bar opens";
    EXPECT_GT (shown[1], 0.0);
    EXPECT_LT (shown[1], 0.95) << "stopped within the tracing";
    EXPECT_EQ (shown.back(), 0.0) << "and closes";
    EXPECT_EQ (handler.GetCount(), 0);
}

// The chooser is still shown with the patterns of the format, and the refusal comes only once a
// file is picked. It goes to the status line and not to a message box.
TEST_F (FileCommands, FormatsTheTableDoesNotHoldAreReportedAsNotAvailable)
{
    struct Case
    {
        CommandID id;
        const char* file;
        const char* patterns;
    };
    // The rows the import format table holds today: a format added to it later needs no change here.
    const Case cases[] = {
        { importPlt, "Drawings/a.plt", "*.plt;*.plo;*.hg;*.hgl;*.hpg;*.hpgl;*.hpgl2" },
        { importNcDrill, "Drawings/a.ncd", "*.ncd;*.nc;*.drl;*.drd;*.txt" },
        { importImage, "Drawings/a.png", "*.png;*.jpg" },
        { importMidi, "Drawings/a.mid", "*.mid" },
    };
    for (const auto& c : cases)
    {
        chooser.requests.clear();
        host.statusTexts.clear();
        chooser.answer = Write (c.file, "x");
        // A format found in the table would really be converted, and the file holds no more than
        // an "x".
        if (ImportFormats::FindForFile (chooser.answer) != nullptr)
            continue;
        EXPECT_FALSE (Run (c.id)) << c.id;
        ASSERT_EQ (chooser.requests.size(), 1u) << c.id;
        EXPECT_EQ (chooser.requests[0].patterns, c.patterns) << c.id;
        ASSERT_EQ (host.statusTexts.size(), 1u) << c.id;
        EXPECT_TRUE (host.statusTexts[0].startsWith ("Import not available:")) << host.statusTexts[0];
    }
}

// The two halves share one list of dialogs. The CSV import must leave it empty, so the single
// entry after the drawing is opened comes from OpenFile alone.
TEST_F (FileCommands, ImportCsvConvertsAtOnceAndOpeningADrawingShowsItsDialog)
{
    chooser.answer = Write ("Points/p.csv", "X,Y,Z\n1,2,0\n3,4,0\n");
    EXPECT_TRUE (Run (importCsv));
    EXPECT_TRUE (imports.dialogsShown.empty());
    EXPECT_GT (ImportedLines(), 0);

    // File/Open, a recent file or a name from the pipe open a drawing through its import.
    MyGlobals.program.Close();
    EXPECT_TRUE (commands->OpenFile (Write ("Drawings/line.dxf", lineDxf), {}));
    ASSERT_EQ (imports.dialogsShown.size(), 1u);
    EXPECT_GT (ImportedLines(), 0);
}

// The operator answers no throughout, so each OpenFile or run by name has to return false after
// exactly one question more.
TEST_F (FileCommands, APythonScriptByNameRunsOnlyOnceTheOperatorSaysYes)
{
    const auto script = Write ("Scripts/build.py", "import gcode\n");
    shell.answerOk = false;
    EXPECT_FALSE (commands->OpenFile (script, {}));
    ASSERT_EQ (shell.questions.size(), 1u);
    EXPECT_TRUE (shell.questions[0].contains (script.getFullPathName()));

    // A settings file named by the pipe is not applied without the operator either.
    const auto settings = Write ("Other.settings", "<Settings/>");
    CommandArgsStruct name;
    name.type = CommandArgsStruct::typeText;
    name.text = settings.getFullPathName().toStdString();
    // The fixture does not register this family, so the command that opens a file by name is added
    // here for this test.
    ProgramFileCommands programFiles (Context(), chooser);
    programFiles.Register();
    // Starts from 0 so that a settings file applied for viewing would show as a changed value
    // below.
    host.settings.readOnly = 0;
    EXPECT_FALSE (commands->RunCommand (CommandIds::fileOpenFile, &name));
    EXPECT_EQ (shell.questions.size(), 2u);
    EXPECT_EQ (host.settings.readOnly, 0) << "the settings file was not applied for viewing";

    // Without the Python library the import and run commands refuse before any chooser.
    chooser.requests.clear();
    if (! MyPython.IsAvailable())
    {
        EXPECT_FALSE (Run (importPython));
        EXPECT_FALSE (Run (runPython));
        EXPECT_TRUE (chooser.requests.empty());
    }
}

// Covers a successful export, where a missing extension is added, and one that cannot replace its
// target. In both cases the folder is looked at as well as the file, since the text goes through a
// temporary one.
TEST_F (FileCommands, ExportGCodeWritesTheLoadedProgramThroughATemporaryFile)
{
    // Without a loaded program nothing is asked.
    host.programLoaded = false;
    EXPECT_FALSE (Run (exportGCode));
    EXPECT_TRUE (chooser.requests.empty());

    ASSERT_TRUE (commands->OpenCode ("G0 X1\nG1 X2 F100"));
    ASSERT_TRUE (MyGlobals.program.WaitForLoad (20000));
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    // The export asks the host whether a program is loaded. The test sets this itself, as loading
    // the code does not do it here.
    host.programLoaded = true;

    // The name has no extension on purpose: "part" becomes "part.nc".
    const auto target = profile.File ("Out/part");
    target.getParentDirectory().createDirectory();
    chooser.answer = target;
    EXPECT_TRUE (Run (exportGCode));
    ASSERT_EQ (chooser.requests.size(), 1u);
    EXPECT_TRUE (chooser.requests[0].save);
    ASSERT_TRUE (exports.Wait (20000));
    const auto written = profile.File ("Out/part.nc");
    EXPECT_EQ (written.loadFileAsString().trim(), "G0 X1\nG1 X2 F100");
    EXPECT_EQ (written.getParentDirectory().getNumberOfChildFiles (juce::File::findFiles), 1) << "no temporary file is left";

    // A target the program may not replace: the box, and the file as it was.
    ASSERT_TRUE (written.setReadOnly (true));
    const auto folder = written.getParentDirectory();
    // Protecting the file alone is not enough where replacing it needs only the right to write to
    // its folder, as on POSIX systems. So the folder is made read-only too.
    ASSERT_TRUE (folder.setReadOnly (true));
    chooser.answer = written;
    // An account with full rights can write in spite of the read-only mark, and then the failure
    // cannot be produced.
    if (folder.hasWriteAccess())
        GTEST_SKIP() << "the test runs with rights to every file";
    EXPECT_FALSE (Run (exportGCode));
    ASSERT_EQ (shell.messages.size(), 1u);
    EXPECT_EQ (shell.messages[0], "|Error saving file.");
    folder.setReadOnly (false);
    written.setReadOnly (false);
}

// Exports a profile, changes it, and imports the archive again. The tool diameter tells which
// state is in place: D6 is the exported one and D3 the later one.
TEST_F (FileCommands, ProfileExportThenImportRoundTripsAndAsksForCode)
{
    Write ("Settings.settings", "<?xml version=\"1.0\"?>\n<Settings>\n  <units>0</units>\n  <password>pbkdf2$x$y</password>\n</Settings>\n");
    Write ("ToolTable.txt", "T1 D6");
    // This script makes the import ask for consent: an archive that carries code names it in the
    // question.
    Write ("Scripts/M6.gcode", "(change)\nM2");

    const auto archive = profile.File ("Backups/profile");
    archive.getParentDirectory().createDirectory();
    chooser.answer = archive;
    EXPECT_TRUE (Run (exportProfile));
    EXPECT_TRUE (MyGlobals.IsLocked()) << "the interface is locked while the archive is written";
    ASSERT_TRUE (exports.Wait (20000));
    // The worker is done at this point, but the lock is released through the message loop, so a
    // few rounds may be needed.
    for (int i = 0; i < 50 && MyGlobals.IsLocked(); ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_FALSE (MyGlobals.IsLocked());

    const auto zipFile = profile.File ("Backups/profile.zip");
    ASSERT_TRUE (zipFile.existsAsFile());
    {
        // The scope closes the archive and its streams before the import opens the same file.
        juce::ZipFile zip (zipFile);
        // The Data entries are reports made for the export, as the test wrote none of them. They
        // are for reading only: the import further down must not create a Data folder.
        for (const char* name : { "Settings.settings", "ToolTable.txt", "Scripts/M6.gcode", "Data/gcode.txt", "Data/params.txt",
                                  "Data/trans.txt", "Data/warp.txt", "Data/log_system.txt", "Data/log_device.txt", "Data/log_usb.txt" })
            EXPECT_GE (zip.getIndexOfFileName (name), 0) << name;
        std::unique_ptr<juce::InputStream> system (zip.createStreamForEntry (zip.getIndexOfFileName ("Data/log_system.txt")));
        const auto text = system->readEntireStreamAsString();
        EXPECT_TRUE (text.startsWith ("Files:\n")) << text.substring (0, 100);
        EXPECT_TRUE (text.contains ("\nDisplays (")) << "the display report";
        EXPECT_TRUE (text.contains ("\nNetwork card MAC addresses:\n"));
        std::unique_ptr<juce::InputStream> usb (zip.createStreamForEntry (zip.getIndexOfFileName ("Data/log_usb.txt")));
        EXPECT_TRUE (usb->readEntireStreamAsString().startsWith ("USB devices:\n"));
    }

    // The profile changes; the import asks, as the archive carries a script.
    Write ("ToolTable.txt", "T1 D3");
    Write ("Scripts/M6.gcode", "(mine)\nM2");
    chooser.answer = zipFile;
    // With the answer no the import has to leave every file alone, also the tool table, which
    // holds no code.
    shell.answerOk = false;
    EXPECT_FALSE (Run (importProfile));
    ASSERT_EQ (shell.questions.size(), 1u);
    EXPECT_TRUE (shell.questions[0].contains ("Scripts/M6.gcode")) << shell.questions[0];
    EXPECT_EQ (profile.File ("ToolTable.txt").loadFileAsString(), "T1 D3");

    shell.answerOk = true;
    EXPECT_TRUE (Run (importProfile));
    EXPECT_EQ (profile.File ("ToolTable.txt").loadFileAsString(), "T1 D6");
    EXPECT_EQ (profile.File ("Scripts/M6.gcode").loadFileAsString(), "(change)\nM2");
    EXPECT_FALSE (profile.File ("Data").exists());
    // The file written at the start held a password entry. It must not come back with the imported
    // settings.
    EXPECT_FALSE (profile.File ("Settings.settings").loadFileAsString().contains ("pbkdf2"));

    // A hostile archive: refused with a message, nothing asked.
    juce::ZipFile::Builder builder;
    // The builder takes over the streams and deletes them. The text is not copied, which works
    // because a literal outlives the builder; 11 is the length of "<Settings/>".
    builder.addEntry (new juce::MemoryInputStream ("<Settings/>", 11, false), 0, "Settings.settings", juce::Time());
    // A name that leads out of the profile folder. One such entry is enough to refuse the whole
    // archive, although the settings entry beside it is acceptable.
    builder.addEntry (new juce::MemoryInputStream ("x", 1, false), 0, "../evil.txt", juce::Time());
    const auto hostile = profile.File ("Backups/hostile.zip");
    {
        juce::FileOutputStream out (hostile);
        ASSERT_TRUE (builder.writeToStream (out, nullptr));
    }
    shell.questions.clear();
    chooser.answer = hostile;
    EXPECT_FALSE (Run (importProfile));
    EXPECT_TRUE (shell.questions.empty());
    ASSERT_FALSE (shell.messages.empty());
    EXPECT_TRUE (shell.messages.back().contains ("climbs")) << shell.messages.back();
    // The place where the entry would have landed: one level up, beside the profile folder.
    EXPECT_FALSE (profile.Folder().getSiblingFile ("evil.txt").exists());
}

// The manual is first asked for without a file, which gives the message, and then with one. The
// two manuals have separate files, so the first failure does not affect the second command.
TEST_F (FileCommands, HelpManualsLogAndAbout)
{
    EXPECT_FALSE (Run (userManual));
    ASSERT_EQ (shell.messages.size(), 1u);
    EXPECT_EQ (shell.messages[0], "Warning|Help file does not exist!");
    Write ("Program/Doc/Corvantix_Vexo_GCode.pdf", "%PDF");
    EXPECT_TRUE (Run (gcodeManual, true));
    ASSERT_EQ (host.openedDocuments.size(), 1u);
    EXPECT_EQ (host.openedDocuments[0], profile.File ("Program/Doc/Corvantix_Vexo_GCode.pdf"));

    EXPECT_TRUE (Run (showLog));
    EXPECT_EQ (shell.logsShown, 1);
    EXPECT_TRUE (Run (about));
    EXPECT_TRUE (Run (about));
    EXPECT_EQ (shell.aboutsShown, 2) << "each About is a splash of its own";
    // Before the program has started the log is refused. The count staying at 1 shows that no
    // window was opened.
    host.started = false;
    EXPECT_FALSE (Run (showLog));
    EXPECT_EQ (shell.logsShown, 1);
}

TEST_F (FileCommands, CheckForUpdatesShowsTheAnswerOfTheServer)
{
    // No server listens here: the failure box, and the command has done its work.
    juce::StreamingSocket probe;
    // Port 0 lets the system pick a free port. It has to be read before the socket closes;
    // afterwards nothing listens there and the connection fails quickly.
    ASSERT_TRUE (probe.createListener (0, "127.0.0.1"));
    const int port = probe.getBoundPort();
    probe.close();
    help.updateServer = "http://127.0.0.1:" + juce::String (port) + "/";
    EXPECT_TRUE (Run (checkUpdates));
    // The command returns true before the answer is there. The box appears through the message
    // loop, which is run for up to 300 times 50 ms, 15 seconds.
    for (int i = 0; i < 300 && shell.messages.empty(); ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    ASSERT_EQ (shell.messages.size(), 1u);
    EXPECT_TRUE (shell.messages[0].startsWith ("|Unable to check for updates!")) << shell.messages[0];
    EXPECT_TRUE (shell.browsed.empty());
}

// User commands start their file on the machine, while generators load theirs as the program. The
// files are found in UserCmd and UserGen below the profile folder.
TEST_F (FileCommands, UserCommandsRunTheirFileAndGeneratorsOpenTheirs)
{
    Write ("UserCmd/10_probe.nc", "(name Probe Z)\nG0 Z5\n");
    Write ("UserCmd/20_empty.nc", "");
    Write ("UserGen/drill.nc", "(name Drill pattern)\nG0 X1\nG0 X2\nG0 X3\n");
    // One of the two files counts, because the empty one is left out. The ids follow the list, so
    // Probe Z is the first user command.
    EXPECT_EQ (user.GetUserCommands().Reload (profile.Folder()), 1);
    EXPECT_EQ (user.GetGenerators().Reload (profile.Folder()), 1);
    // Called after both reloads, as the names come from the files: the "(name Probe Z)" line gives
    // the last part of the command's display path.
    user.NameCommands();
    EXPECT_TRUE (commands->GetCommandDisplayNamePath (firstUserCommand, "/").endsWith ("Probe Z"));

    host.uiReady = true;
    auto* record = commands->GetCommand (firstUserCommand);
    record->enabled.store (true);
    EXPECT_TRUE (Run (firstUserCommand));
    ASSERT_EQ (machine.codeStarts.size(), 1u);
    EXPECT_EQ (machine.codeStarts[0].trim(), "(name Probe Z)\nG0 Z5");

    // Ctrl and Alt: the file opens for editing and nothing runs.
    host.modifiers = KeyCodes::ctrlModifier | KeyCodes::altModifier;
    EXPECT_TRUE (Run (firstUserCommand));
    EXPECT_EQ (machine.codeStarts.size(), 1u);
    EXPECT_EQ (host.openedDocuments.size(), 1u);
    host.modifiers = 0;

    // Not ready, or no such entry: nothing runs.
    machine.readyForCommand = false;
    EXPECT_FALSE (Run (firstUserCommand));
    machine.readyForCommand = true;
    // Enabled by hand so that the refusal comes from the missing entry and not from a disabled
    // command.
    commands->GetCommand (firstUserCommand + 1)->enabled.store (true);
    EXPECT_FALSE (Run (firstUserCommand + 1)) << "the empty file is not listed";
    EXPECT_EQ (machine.codeStarts.size(), 1u);

    EXPECT_TRUE (Run (firstGenerator));
    ASSERT_TRUE (MyGlobals.program.WaitForLoad (20000));
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    // The name line and the three moves. The comment is part of the program and counts as a line.
    EXPECT_EQ (MyGlobals.program.lines.GetLineCount(), 4);
    EXPECT_FALSE (Run (firstGenerator + 1));
}

// Follows the options of both exports from the dialog to the settings and into the file, with
// Cancel and a busy machine as the cases where nothing may be written.
TEST_F (FileCommands, ExportCsvAndDxfShowTheirOptionsStoreThemAndWriteThePath)
{
    // Without a loaded program nothing is asked.
    host.programLoaded = false;
    EXPECT_FALSE (Run (exportCsv));
    EXPECT_FALSE (Run (exportDxf));
    EXPECT_TRUE (chooser.requests.empty());

    ASSERT_TRUE (commands->OpenCode ("G21 G90\nG0 X1 Y2\nG1 X3 F100\nG1 Y4"));
    ASSERT_TRUE (MyGlobals.program.WaitForLoad (20000));
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    host.programLoaded = true;
    profile.File ("Out").createDirectory();

    // Cancel: nothing written, the settings as they were.
    const auto csv = profile.File ("Out/path.csv");
    chooser.answer = csv;
    imports.dialogResult = 1;
    imports.editCsv = [] (ExportCSVData& r) { r.Separator = 59; };
    EXPECT_TRUE (Run (exportCsv));
    EXPECT_EQ (host.settings.exportCSV_Separator, 9);
    // If the cancelled export had started after all, it would be finished after this wait and its
    // file would be found below.
    EXPECT_TRUE (exports.Wait (20000));
    EXPECT_FALSE (csv.exists());

    // OK: the edited options are stored and used.
    imports.dialogResult = 2;
    // 59 is the semicolon. Without axis names a row starts "1.0;2.0;" and not with the axis
    // letter, as in the rows the loop test reads.
    imports.editCsv = [] (ExportCSVData& r) { r.Separator = 59; r.UseAxisNames = false; };
    EXPECT_TRUE (Run (exportCsv));
    EXPECT_EQ (host.settings.exportCSV_Separator, 59);
    EXPECT_EQ (host.settings.exportCSV_UseAxisNames, 0);
    ASSERT_TRUE (exports.Wait (20000));
    const auto rows = juce::StringArray::fromLines (csv.loadFileAsString().trimEnd());
    ASSERT_GE (rows.size(), 3);
    EXPECT_TRUE (rows[0].startsWith ("1.0;2.0;")) << rows[0];
    // The last move gives only Y4, so X keeps the 3 of the move before and the row reads 3.0 and
    // 4.0.
    EXPECT_TRUE (rows[rows.size() - 1].startsWith ("3.0;4.0;")) << rows[rows.size() - 1];

    const auto dxf = profile.File ("Out/path.dxf");
    chooser.answer = dxf;
    imports.editDxf = [] (ExportDXFData& r) { r.Force2D = true; r.InterpolateArcs = true; };
    EXPECT_TRUE (Run (exportDxf, true));
    EXPECT_EQ (host.settings.exportDXF_InterpolateArcs, 1);
    ASSERT_TRUE (exports.Wait (20000));
    const auto drawing = dxf.loadFileAsString();
    EXPECT_TRUE (drawing.contains ("POLYLINE"));
    EXPECT_TRUE (drawing.trimEnd().endsWith ("EOF"));
    // The two files are path.csv and path.dxf.
    EXPECT_EQ (dxf.getParentDirectory().getNumberOfChildFiles (juce::File::findFiles), 2) << "no temporary file is left";
    EXPECT_EQ (imports.dialogsShown, (std::vector<juce::String> { "Export CSV", "Export CSV", "Export DXF" }));

    // While the machine runs, the confirmed options are kept but nothing is exported.
    const auto late = profile.File ("Out/late.csv");
    chooser.answer = late;
    // The machine turns busy inside the dialog, before closed is called. The options are stored
    // all the same, and only the export is left out.
    imports.editCsv = [this] (ExportCSVData& r) { r.SkipSameValue = true; SetBusy (true); };
    EXPECT_TRUE (Run (exportCsv));
    SetBusy (false);
    EXPECT_EQ (host.settings.exportCSV_SkipSameValue, 1);
    EXPECT_TRUE (exports.Wait (20000));
    EXPECT_FALSE (late.exists());
}

// Shows that an export follows the program to its end, bounded by its own time limit and not by
// the limits of the preview, and that a failed or cancelled export leaves neither a file nor a
// recent entry.
TEST_F (FileCommands, ExportsRunTheWholeProgramAndFailWhenItNeverEnds)
{
    host.programLoaded = true;
    profile.File ("Out").createDirectory();
    const auto recent = [this] (const juce::File& f) {
        return commands->GetRecentFiles().GetEntries().contains (f.getFullPathName());
    };
    // A failed assertion in here leaves only the lambda, not the test, so the checks that follow
    // still run.
    const auto load = [this] (const char* text) {
        ASSERT_TRUE (commands->OpenCode (text));
        ASSERT_TRUE (MyGlobals.program.WaitForLoad (20000));
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    };

    // The preview's limits of a fresh profile, which the export is to leave out.
    auto& preview = MyGlobals.program.simulationOptions;
    const auto before = preview;
    preview.LoopLimit = 100;
    preview.LineLimit = 500000;
    preview.TimeLimit = 60;
    // The options belong to the global program and would reach the tests that follow. The
    // destructor puts them back on every way out, also when an assertion ends the test early.
    struct Restore
    {
        Interpreter::LineParseCls::Options& options;
        Interpreter::LineParseCls::Options saved;
        ~Restore() { options = saved; }
    } restore { preview, before };

    // More passes than the preview's loop limit: every one is exported, and the file is a recent one.
    load ("G21 G91\nG0 X0\no100 repeat [300]\nG1 X0.1 F100\no100 endrepeat\nM30");
    const auto csv = profile.File ("Out/loops.csv");
    chooser.answer = csv;
    EXPECT_TRUE (Run (exportCsv));
    ASSERT_TRUE (exports.Wait (20000));
    const auto rows = juce::StringArray::fromLines (csv.loadFileAsString().trimEnd());
    ASSERT_EQ (rows.size(), 301) << "the traverse and every pass";
    EXPECT_TRUE (rows[300].startsWith ("X30.0")) << rows[300];
    EXPECT_TRUE (recent (csv));

    // A program that never ends: the time limit fails the export with a message, and no file is written.
    load ("G21 G91\nG0 X0\no100 while [1]\nG1 X0.1 F100\no100 endwhile\nM30");
    // Short, so that the endless program fails quickly. The limit belongs to the imports object
    // and has to be set back before the cancelled export below.
    imports.exportTimeLimitMs = 50;
    for (const char* name : { "Out/endless.csv", "Out/endless.dxf" })
    {
        const auto target = profile.File (name);
        chooser.answer = target;
        // The command has done its part once the export is started, so it returns true. The
        // failure happens on the worker and is seen only after the wait, in the log and in the
        // missing file.
        EXPECT_TRUE (Run (target.hasFileExtension ("csv") ? exportCsv : exportDxf));
        ASSERT_TRUE (exports.Wait (20000));
        EXPECT_FALSE (target.exists()) << name;
        EXPECT_FALSE (recent (target)) << name;
    }
    EXPECT_TRUE (MyGlobals.GetLogText().contains ("Export DXF: The program has not ended within 50 ms"))
        << MyGlobals.GetLogText();

    // Cancelled as the emergency stop cancels every worker: no file either.
    imports.exportTimeLimitMs = ProgramExportSetup::defaultTimeLimitMs;
    const auto cancelled = profile.File ("Out/cancelled.csv");
    chooser.answer = cancelled;
    EXPECT_TRUE (Run (exportCsv));
    // Requested right after the start. The program loaded is still the endless one, so the export
    // cannot finish by itself before the request arrives.
    commands->GetThreadHandler().RequestStop();
    ASSERT_TRUE (exports.Wait (20000));
    EXPECT_FALSE (cancelled.exists());
    EXPECT_FALSE (recent (cancelled));
    EXPECT_TRUE (MyGlobals.GetLogText().contains ("Export CSV: cancelled")) << MyGlobals.GetLogText();
    // Only loops.csv from the first part remains.
    EXPECT_EQ (csv.getParentDirectory().getNumberOfChildFiles (juce::File::findFiles), 1) << "no temporary file is left";
}
