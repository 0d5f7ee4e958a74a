// The File menu's program commands through the command table, with the file
// chooser answered by the test, and the chooser's own choices: the starting
// folder, the filter, the extension and the lock.
#include "HandlersFixture.h"

#include "commands/FileKinds.h"
#include "commands/LoadEndHost.h"
#include "globals/MyGlobalsCls.h"
#include "handlers/FileChooserCls.h"
#include "handlers/ProgramFileCommands.h"
#include "interpreter/run/GMCodeTables.h"
#include "interpreter/source/ProgramCls.h"

using namespace HandlersTest;

namespace
{
// thirdRecentFile has to equal CommandIds::firstRecentFile + 2: the recent files test names the
// entries by their offset from the first and then expects this ID to act on index 2 of the list.
constexpr CommandID openLastFile = 5, importGCode = 109, thirdRecentFile = 11;

/** The chooser answered by the test: the requests it got and the file it "chose". */
class AnsweredChooser : public FileChooserCls
{
public:
    using FileChooserCls::FileChooserCls;
    // A default File stands for Cancel. Set it before running a command, because the chooser is
    // answered at once, inside the call.
    juce::File answer;
    // A request is recorded even when the answer is Cancel, so an empty vector proves that the
    // command gave up before reaching the chooser.
    std::vector<Request> requests;

protected:
    // Replaces the step that would show a window. It answers with an empty array for Cancel and
    // with exactly one address for a choice, the two results the tests need from a chooser.
    juce::Array<juce::URL> runChooser (const Request& request) override
    {
        requests.push_back (request);
        if (answer == juce::File())
            return {};
        return { juce::URL (answer) };
    }
};

/** The load ends on a program of the test's; the steps are counted, the program read. */
class LoadEnds : public LoadEndHost
{
public:
    // A real program and not a fake: loads run on it in the background, so its name and lines may
    // be read only after WaitForLoad has returned.
    Interpreter::ProgramCls program;
    // The controller's side of being busy. It is separate from the engine state of the host, so
    // SetBusy changes the two together.
    bool running = false;
    // Both only count up and are not reset between the steps of a test. Compare with an earlier
    // value, or count from the start of the test.
    int closes = 0, opens = 0;

    Interpreter::ProgramCls* GetProgram() override { return &program; }
    Interpreter::InterpreterPosCls* GetToolpathSink() override { return nullptr; }
    juce::String ReportGCodeError() override { return {}; }
    void ClearToolpath() override {}
    // Counts the call and also really closes the program, so a test can check both that a close
    // was asked for and that the lines are gone.
    void CloseProgram() override { ++closes; program.Close(); }
    void ProgramChanged (bool) override {}
    void StartRefreshTimer() override {}
    void RefreshMainWindow() override {}
    // Called at the end of a load and of a close alike, whatever the argument, so one load
    // followed by one close gives 2.
    void CallOpenCallback (int) override { ++opens; }
    void AddRecentFile (const std::wstring&) override {}
    bool IsControllerRunning() override { return running; }
    void LogNewLine (bool) override {}
    void LogLine (const juce::String&) override {}
    void ShowMessage (int, const juce::String&, const juce::String&) override {}
    juce::String Translate (const juce::String& text) override { return text; }
};

// Runs the real command family against a fake chooser and a fake load end. The members are
// declared in order of use: family holds on to chooser, so chooser has to be built before it and
// destroyed after it.
class ProgramFiles : public HandlersTestBase
{
protected:
    ProgramFiles()
    {
        MyGlobals.ReadSettings();
        Interpreter::BuildCodeRowIndexes();
        // Set before any command can run, so that each load in these tests works on ends.program.
        commands->SetLoadEndHost (&ends);
        family.Register();
    }

    ~ProgramFiles() override
    {
        // A test may finish while its load is still running. The wait comes before the host
        // pointer is cleared and before ends is destroyed, otherwise the load could reach a
        // program that no longer exists.
        ends.program.WaitForLoad (20000);
        commands->SetLoadEndHost (nullptr);
    }

    bool Run (CommandID id, CommandArgsStruct* args = nullptr) { return commands->RunCommand (id, args); }

    /** Waits for the load that a command started; the file name it loaded. */
    juce::String Loaded()
    {
        // Waits up to 20 seconds for the load, then runs the message loop for 20 ms so that work
        // posted to the message thread is done before the test looks at the results. Call it after
        // a command that has started a load.
        EXPECT_TRUE (ends.program.WaitForLoad (20000));
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        return juce::String (ends.program.fileName.c_str());
    }

    // The name is relative to the profile folder and may contain folders, which are created first:
    // "Jobs/part.nc" also makes Jobs. The checks are EXPECT and not ASSERT because ASSERT cannot
    // be used in a function that returns a value.
    juce::File Write (const char* name, const juce::String& text = "G0 X1\n")
    {
        const auto f = profile.File (name);
        EXPECT_TRUE (f.getParentDirectory().createDirectory());
        EXPECT_TRUE (f.replaceWithText (text));
        return f;
    }

    /** The machine runs a program: the controller busy. */
    void SetBusy (bool busy)
    {
        // Both sides are set, the engine state in the host and the answer of the load end, so a
        // command is refused whichever of them it asks.
        host.engineState = busy ? MotionControlBlock::stateRunning : MotionControlBlock::stateIdle;
        ends.running = busy;
    }

    LoadEnds ends;
    AnsweredChooser chooser { *commands, host };
    ProgramFileCommands family { Context(), chooser };
};
} // namespace

TEST_F (ProgramFiles, OpenAsksTheChooserForEveryOpenableFileAndLoadsTheChoice)
{
    const auto program = Write ("Jobs/part.nc");
    chooser.answer = program;
    EXPECT_TRUE (Run (CommandIds::fileOpenDialog));
    // The command answers true as soon as the load has been started, so the name is compared only
    // after Loaded has waited for the end.
    EXPECT_EQ (Loaded(), program.getFullPathName());
    ASSERT_EQ (chooser.requests.size(), 1u);
    EXPECT_FALSE (chooser.requests[0].save);
    EXPECT_EQ (chooser.requests[0].titleKey, "Open");
    EXPECT_TRUE (chooser.requests[0].defaultExtension.isEmpty()) << "opening never appends an extension";

    // Cancelled, or a file that has gone meanwhile: nothing is opened.
    chooser.answer = juce::File();
    EXPECT_FALSE (Run (CommandIds::fileOpenDialog));
    // The chooser does return a file here, but one that was never written. The refusal must
    // therefore come from a check that the file exists, not from an empty choice.
    chooser.answer = profile.File ("gone.nc");
    EXPECT_FALSE (Run (CommandIds::fileOpenDialog));

    // While busy or before start-up the chooser is not even shown.
    chooser.requests.clear();
    SetBusy (true);
    EXPECT_FALSE (Run (CommandIds::fileOpenDialog));
    SetBusy (false);
    // The machine is idle again at this point, so the missing start-up alone has to stop the
    // command.
    host.started = false;
    EXPECT_FALSE (Run (CommandIds::fileOpenDialog));
    EXPECT_TRUE (chooser.requests.empty());
}

TEST_F (ProgramFiles, ImportGCodeUsesTheProgramKindAndLoadsTheFileAsAProgram)
{
    // Type 1 is the native chooser, which shows the patterns of the kind. With type 0 the request
    // would hold "*" and the pattern check below would fail.
    MySettings.uiDialogType = 1;
    const auto program = Write ("Jobs/drill.tap");
    chooser.answer = program;
    EXPECT_TRUE (Run (importGCode));
    EXPECT_EQ (Loaded(), program.getFullPathName());
    ASSERT_EQ (chooser.requests.size(), 1u);
    EXPECT_EQ (chooser.requests[0].patterns, "*.gcode;*.nc;*.tap;*.cnc;*.iso;*.ncf;*.txt");
}

TEST_F (ProgramFiles, OpenFileTakesANameRelativeToTheProfileFolder)
{
    const auto relative = Write ("Jobs/a.nc");
    struct Case { const char* name; CommandArgsStruct args; bool result; juce::String loaded; };
    // The blanks case shows that spaces and line ends around the name are cut off: "  Jobs/a.nc
    // \r\n" loads Jobs/a.nc. The last case carries a name that does exist, so only its argument
    // type can be the reason for the refusal.
    const Case cases[] = {
        { "relative", Text ("Jobs/a.nc"), true, relative.getFullPathName() },
        { "absolute", Text (relative.getFullPathName().toStdString()), true, relative.getFullPathName() },
        { "blanks around", Text ("  Jobs/a.nc \r\n"), true, relative.getFullPathName() },
        { "missing", Text ("Jobs/none.nc"), false, {} },
        { "empty", Text (""), false, {} },
        { "not a text", Text ("Jobs/a.nc", CommandArgsStruct::typeNumber), false, {} },
    };
    for (const auto& c : cases)
    {
        // Each case begins with a closed program, so it does not start on the one loaded by the
        // case before.
        ends.program.Close();
        // A copy, because the cases are const and the command takes a pointer to arguments it
        // could change.
        auto args = c.args;
        EXPECT_EQ (Run (CommandIds::fileOpenFile, &args), c.result) << c.name;
        // A refused name starts no load, so there is nothing to wait for.
        if (c.result)
        {
            EXPECT_EQ (Loaded(), c.loaded) << c.name;
        }
    }
    // Without an argument the command gets a null pointer and has to answer false instead of
    // reading through it.
    EXPECT_FALSE (Run (CommandIds::fileOpenFile)) << "no argument";
}

TEST_F (ProgramFiles, OpenCodeLoadsTheTextAndCloseEmptiesTheProgram)
{
    // Two line breaks and none at the end, which makes three lines.
    auto code = Text ("G0 X1\nG0 X2\nG0 X3");
    EXPECT_TRUE (Run (CommandIds::fileOpenCode, &code));
    // Called for the wait only. The text does not come from a file, so the returned name is not
    // looked at.
    Loaded();
    EXPECT_EQ (ends.program.lines.GetLineCount(), 3);

    // Closing while the machine runs does nothing and answers true.
    SetBusy (true);
    // Taken after the load and not assumed to be zero, since loading may itself close the program
    // before. Only the difference made by fileClose counts.
    const int closes = ends.closes;
    EXPECT_TRUE (Run (CommandIds::fileClose));
    EXPECT_EQ (ends.closes, closes);
    // The two commands answer differently while busy: closing is ignored with true, opening code
    // is refused with false.
    EXPECT_FALSE (Run (CommandIds::fileOpenCode, &code));
    SetBusy (false);
    EXPECT_TRUE (Run (CommandIds::fileClose));
    EXPECT_EQ (ends.program.lines.GetLineCount(), 0);
    // One call from the load and one from the close. The two commands run while busy must not add
    // to it.
    EXPECT_EQ (ends.opens, 2) << "the load and the close tell the host program";
}

TEST_F (ProgramFiles, RecentFilesOpenOrLeaveTheListWithCtrlAndAlt)
{
    const auto first = Write ("r1.nc"), second = Write ("r2.nc"), third = Write ("r3.nc"), fourth = Write ("r4.nc");
    // The list and the names of the commands are set side by side. The test later checks that a
    // removal updates both of them.
    host.recentFiles = { first.getFullPathName(), second.getFullPathName(), third.getFullPathName(), fourth.getFullPathName() };
    for (int i = 0; i < 4; ++i)
        commands->SetCommandName (CommandIds::firstRecentFile + i, host.recentFiles[i]);

    EXPECT_TRUE (Run (thirdRecentFile));
    EXPECT_EQ (Loaded(), third.getFullPathName());

    // With Ctrl and Alt held the third entry leaves, the later ones move up, nothing opens.
    ends.program.Close();
    // The keys are read from the shell and do not come with the command, so they stay held until
    // they are reset below.
    shell.modifiers = juce::ModifierKeys (juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::altModifier);
    EXPECT_FALSE (Run (thirdRecentFile));
    juce::StringArray left;
    left.add (first.getFullPathName());
    left.add (second.getFullPathName());
    left.add (fourth.getFullPathName());
    EXPECT_EQ (host.recentFiles, left);
    // The removal also renames the commands: the entry that showed r3.nc now shows r4.nc, and
    // would otherwise offer a file that has left the list.
    EXPECT_EQ (commands->GetCommand (thirdRecentFile)->GetDisplayName(), fourth.getFullPathName());
    EXPECT_EQ (ends.program.lines.GetLineCount(), 0);
    // Released before the busy check. With the keys still held, false would also be the answer of
    // a removal, and would say nothing about being busy.
    shell.modifiers = {};

    // Busy: nothing.
    SetBusy (true);
    EXPECT_FALSE (Run (CommandIds::firstRecentFile));
    SetBusy (false);
    // Three entries are left from the removal above, so the refused run has not taken out another
    // one.
    EXPECT_EQ (host.recentFiles.size(), 3);
}

TEST_F (ProgramFiles, OpenLastFileOpensOnlyAProgramThatExists)
{
    EXPECT_FALSE (Run (openLastFile)) << "empty list";
    // The file exists, so only its kind can be the reason why it is not opened.
    const auto settings = Write ("Other.settings", "<Settings/>");
    host.recentFiles = { settings.getFullPathName() };
    EXPECT_FALSE (Run (openLastFile)) << "never a settings file";
    host.recentFiles = { profile.File ("gone.nc").getFullPathName() };
    EXPECT_FALSE (Run (openLastFile));
    const auto program = Write ("last.nc");
    host.recentFiles = { program.getFullPathName(), settings.getFullPathName() };
    EXPECT_TRUE (Run (openLastFile));
    EXPECT_EQ (Loaded(), program.getFullPathName());
}

TEST_F (ProgramFiles, SettingsOpensTheDialogOnlyOnAnIdleStartedMachine)
{
    constexpr CommandID fileSettings = 224;
    EXPECT_TRUE (Run (fileSettings));
    // Counted in the fake shell. The same count of 1 at the end shows that neither refused run
    // opened the dialog.
    EXPECT_EQ (shell.settingsOpened, 1);

    SetBusy (true);
    EXPECT_FALSE (Run (fileSettings)) << "never while the machine runs";
    SetBusy (false);
    // Idle again, so that this refusal rests on the start-up alone.
    host.started = false;
    EXPECT_FALSE (Run (fileSettings)) << "never before start-up has completed";
    EXPECT_EQ (shell.settingsOpened, 1);
}

TEST_F (ProgramFiles, ACommandWithoutHandlerIsShownAsNotAvailable)
{
    constexpr CommandID firstGenerator = 120;
    // Cleared so that the one text counted below is the one from this command.
    host.statusTexts.clear();
    EXPECT_FALSE (Run (firstGenerator));
    ASSERT_EQ (host.statusTexts.size(), 1u);
    // Only the start is compared, because what follows depends on the command.
    EXPECT_TRUE (host.statusTexts[0].startsWith ("Command not available:")) << host.statusTexts[0];
}

//==============================================================================
namespace
{
// Tests the choices of the chooser without showing one. MakeRequest is static and takes what it
// needs from a Settings value, so these tests can set each input directly.
class Chooser : public ::testing::Test
{
protected:
    Chooser()
    {
        settings.profileFolder = profile.Folder();
        settings.dialogType = 1;
        // A folder apart from the profile, so that the folder in a request tells which of the two
        // it came from. The file last.nc is only named here; a test that needs it on disk writes
        // it.
        lastFolder.Folder().createDirectory();
        lastOpen = lastFolder.Folder().getChildFile ("last.nc");
    }

    // Both texts are set to a marker before the call, as MakeRequest may overwrite them. A marker
    // that survives shows that the kind left the caller's text alone.
    FileChooserCls::Request Make (int kind, const juce::File& initial, bool save)
    {
        extension = "caller's";
        filter = "caller's";
        return FileChooserCls::MakeRequest (kind, initial, save, extension, filter, settings);
    }

    CorvantixTest::TempFolder profile, lastFolder;
    juce::File lastOpen;
    FileChooserCls::Settings settings;
    juce::String extension, filter;
};
} // namespace

TEST_F (Chooser, TheStartingFolderComesFromTheInitialFileTheLastProgramOrTheProfile)
{
    ASSERT_TRUE (lastOpen.replaceWithText ("G0 X1"));
    const auto given = profile.File ("Given/part.dxf");
    ASSERT_TRUE (given.getParentDirectory().createDirectory());
    ASSERT_TRUE (given.replaceWithText ("0"));
    // Neither the file nor its folder exists, so nothing of this path can be used and the fallback
    // has to decide.
    const auto missing = profile.File ("nowhere/part.dxf");

    struct Case { const char* name; int kind; juce::File initial; bool withLastOpen; juce::File folder; };
    // With the missing DXF file and last.nc as the last program, the request starts in lastFolder.
    // The same input for SVG starts in the profile, so the fallback depends on the kind and not
    // only on what is set.
    const Case cases[] = {
        { "an existing file: its folder", FileKinds::kindDxf, given, true, given.getParentDirectory() },
        { "a folder: itself", FileKinds::kindSvg, given.getParentDirectory(), true, given.getParentDirectory() },
        { "DXF falls back to the last program", FileKinds::kindDxf, missing, true, lastFolder.Folder() },
        { "DXF without a last program: the profile", FileKinds::kindDxf, missing, false, profile.Folder() },
        { "SVG never looks at the last program", FileKinds::kindSvg, missing, true, profile.Folder() },
        { "everything openable falls back too", FileKinds::kindOpenable, {}, true, lastFolder.Folder() },
    };
    for (const auto& c : cases)
    {
        // An empty text means that no program was opened before.
        settings.lastOpen = c.withLastOpen ? lastOpen.getFullPathName() : juce::String();
        // Opening, so initialFile is the bare folder. A save would have a file name added to it.
        const auto r = Make (c.kind, c.initial, false);
        EXPECT_EQ (r.initialFile, c.folder) << c.name;
    }
}

TEST_F (Chooser, TheKindSetsTheCallersTextsAndTheChooserShowsItsPatterns)
{
    auto r = Make (FileKinds::kindDxf, {}, false);
    EXPECT_EQ (extension, ".dxf");
    // The filter is made of pairs of description and pattern, separated by bars. The request's
    // patterns are taken from the first pair, here *.dxf, and not from the "All Files" pair.
    EXPECT_EQ (filter, "DXF Files|*.dxf|All Files|*");
    EXPECT_TRUE (r.native);
    EXPECT_EQ (r.patterns, "*.dxf");

    // Kind 0 keeps the caller's texts.
    r = Make (FileKinds::kindGiven, {}, false);
    EXPECT_EQ (extension, "caller's");
    EXPECT_EQ (filter, "caller's");

    // The framework's own chooser lists every file, whatever the kind.
    settings.dialogType = 0;
    r = Make (FileKinds::kindDxf, {}, false);
    EXPECT_FALSE (r.native);
    EXPECT_EQ (r.patterns, "*");
    settings.dialogType = 7;    // out of range: clamped to native
    EXPECT_TRUE (Make (FileKinds::kindDxf, {}, false).native);
}

TEST_F (Chooser, ASaveOffersANameAndAppendsTheExtensionToANameWithoutADot)
{
    const auto r = Make (FileKinds::kindGCode, profile.Folder(), true);
    EXPECT_TRUE (r.save);
    EXPECT_EQ (r.titleKey, "Save");
    // The fixture sets no program file, so the name is the kind's word plus its extension, placed
    // in the folder that was passed in.
    EXPECT_EQ (r.initialFile, profile.File ("Program.nc")) << "no program loaded: a name of the kind";
    EXPECT_EQ (r.defaultExtension, ".nc");
    // The same call for opening. Only a save may complete a name; when opening, that could turn
    // the chosen file into another one.
    EXPECT_TRUE (Make (FileKinds::kindGCode, profile.Folder(), false).defaultExtension.isEmpty());

    juce::String path;
    const auto folder = profile.Folder();
    // The extension is added only to a name without a dot: "part" becomes part.nc, while notes.txt
    // below keeps its own although .nc is asked for.
    EXPECT_TRUE (FileChooserCls::GetChosenFilePath ({ juce::URL (folder.getChildFile ("part")) }, ".nc", path));
    EXPECT_EQ (path, folder.getChildFile ("part.nc").getFullPathName());
    EXPECT_TRUE (FileChooserCls::GetChosenFilePath ({ juce::URL (folder.getChildFile ("notes.txt")) }, ".nc", path));
    EXPECT_EQ (path, folder.getChildFile ("notes.txt").getFullPathName());
    // An address writes the space and the percent sign in escaped form. Without decoding, the path
    // would name a file that does not exist.
    EXPECT_TRUE (FileChooserCls::GetChosenFilePath ({ juce::URL (folder.getChildFile ("a b%.nc")) }, "", path));
    EXPECT_EQ (path, folder.getChildFile ("a b%.nc").getFullPathName()) << "the address is decoded";

    // Nothing, or not a local file, counts as cancelled.
    EXPECT_FALSE (FileChooserCls::GetChosenFilePath ({}, ".nc", path));
    // The path still held the file of the call before, so this shows that a failed call clears it
    // and leaves no old name behind.
    EXPECT_TRUE (path.isEmpty());
    EXPECT_FALSE (FileChooserCls::GetChosenFilePath ({ juce::URL ("https://example.invalid/a.nc") }, "", path));
    EXPECT_TRUE (path.isEmpty());
}

TEST_F (Chooser, ASaveOffersTheStartFilesTheProgramsTheProfilesOrTheKindsName)
{
    const auto lastPoints = profile.File ("holes.txt");
    ASSERT_TRUE (lastPoints.replaceWithText ("1,2"));
    // Never written to disk: the offered name is built from the program's name alone. Its folder
    // differs from the profile, so a save that took over the folder as well would fail the check
    // below.
    const auto program = lastFolder.Folder().getChildFile ("bracket.tap");
    const auto folder = profile.Folder();

    struct Case { const char* name; int kind; juce::File initial; bool programLoaded; juce::String offered; };
    // With bracket.tap loaded, a G-code save offers bracket.nc. For holes.txt the extension stays
    // when the kind lists it, as points do, and is replaced otherwise, giving holes.stl.
    const Case cases[] = {
        { "the program's name, in the kind's extension", FileKinds::kindGCode, folder, true, "bracket.nc" },
        { "a CSV export of the program", FileKinds::kindCsv, folder, true, "bracket.csv" },
        { "no program: the kind's word", FileKinds::kindDxf, folder, false, "Program.dxf" },
        { "the profile archive: the profile's name", FileKinds::kindZip, {}, true, "Mill 2.zip" },
        { "a settings file: the profile's name", FileKinds::kindSettings, folder, true, "Mill 2.settings" },
        { "points: the kind's word, never the program's", FileKinds::kindPoints, folder, true, "Points.csv" },
        { "the file last chosen, in an extension the kind lists", FileKinds::kindPoints, lastPoints, true, "holes.txt" },
        { "the file last chosen, in another kind's extension", FileKinds::kindStl, lastPoints, true, "holes.stl" },
    };
    settings.profileName = "Mill 2";
    for (const auto& c : cases)
    {
        settings.programFile = c.programLoaded ? program : juce::File();
        const auto r = Make (c.kind, c.initial, true);
        EXPECT_EQ (r.initialFile.getFileName(), c.offered) << c.name;
        // A start file that exists gives its own folder. The other cases all end in the profile
        // folder, also the archive, which is given no start at all and has no last program to fall
        // back on.
        EXPECT_EQ (r.initialFile.getParentDirectory(), c.initial.existsAsFile() ? c.initial.getParentDirectory() : folder)
            << c.name;
    }
    // An open chooser offers no name: it starts in the folder.
    settings.programFile = program;
    EXPECT_EQ (Make (FileKinds::kindGCode, folder, false).initialFile, folder);
}

TEST_F (Chooser, TheLockFoundBeforeTheChooserIsTheLockAfterIt)
{
    CorvantixTest::FakeCommandHost host;
    // The fake host serves as both of the interfaces that the command table asks for.
    CommandsCls commands (host, host);
    // Looks at the lock at the one moment when a real chooser would be open, then answers Cancel,
    // so the test covers the way back without a chosen file.
    struct Seeing : FileChooserCls
    {
        using FileChooserCls::FileChooserCls;
        bool lockedWhileOpen = false;
        juce::Array<juce::URL> runChooser (const Request&) override
        {
            lockedWhileOpen = MyGlobals.IsLocked();
            return {};
        }
    } chooser (commands, host);
    juce::String e, f;
    // Starting from both states shows that the old value is put back. Code that simply unlocked at
    // the end would pass for false and fail for true.
    for (bool before : { false, true })
    {
        MyGlobals.SetLock (before);
        chooser.BrowseForFileToOpen (FileKinds::kindGCode, {}, e, f);
        EXPECT_TRUE (chooser.lockedWhileOpen) << before;
        EXPECT_EQ (MyGlobals.IsLocked(), before);
    }
    // The lock is global and the loop leaves it set, so it is released here for the tests that run
    // afterwards.
    MyGlobals.SetLock (false);
}
