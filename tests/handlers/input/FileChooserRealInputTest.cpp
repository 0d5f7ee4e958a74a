// The file choosers of the main window on the X server, with real X events
// (xdotool) and no click into them: the keyboard focus starts in the name
// field, a typed full path opens or saves at the first Return, a typed
// folder is entered, a save offers a name, and the window manager's close
// request closes a chooser as Cancel does.
#include "support/gui/input/MainWindowFixture.h"

#include "commands/CommandArgsStruct.h"
#include "commands/CommandID.h"
#include "commands/FileKinds.h"
#include "handlers/FileChooserCls.h"
#include "app/ToolWindows.h"
#include "tooltable/Comp_ToolTable.h"
#include "widgets/MyToolbarButton.h"
#include "windows/log/Comp_Log.h"
#include "motion/MotionControlBlock.h"
#include "text/KeyCodes.h"
#include "shell/input/XWindowGrab.h"

namespace FileChooserRealInputTest
{
using PanelsTest::SimulatedMachine;

/** The chooser while it is the modal window and showing; null otherwise. */
juce::FileChooserDialogBox* ShownChooser()
{
    // dynamic_cast of a null pointer gives null, so this one test covers no modal window as well
    // as a modal window that is not a chooser.
    auto* box = dynamic_cast<juce::FileChooserDialogBox*> (juce::Component::getCurrentlyModalComponent());
    return box != nullptr && box->isShowing() ? box : nullptr;
}

// Depth-first search below root, where each child is tested before its own children; root itself
// is not tested. Null means that no browser was found.
juce::FileBrowserComponent* BrowserOf (juce::Component& root)
{
    for (auto* child : root.getChildren())
    {
        if (auto* browser = dynamic_cast<juce::FileBrowserComponent*> (child))
            return browser;
        if (auto* browser = BrowserOf (*child))
            return browser;
    }
    return nullptr;
}

/** The browser's file-name field (its only text editor of its own). */
juce::TextEditor* NameFieldOf (juce::FileBrowserComponent& browser)
{
    // Unlike BrowserOf this looks at direct children alone, so an editor nested inside another
    // control of the browser is not mistaken for the name field.
    for (auto* child : browser.getChildren())
        if (auto* editor = dynamic_cast<juce::TextEditor*> (child))
            return editor;
    return nullptr;
}

/** What the test saw of an open chooser. */
struct Seen
{
    // Set before the browser and its name field are looked up, so it can be true while the other
    // members still hold their defaults.
    bool opened = false;
    bool nameFocused = false;   ///< the name field had the keyboard focus, untouched
    juce::String offeredName;   ///< the name field's text when it opened
    bool closedByInput = false; ///< the chooser closed on the test's input, not on its time-out
};

// Shared ground of the tests: WithChooser opens a chooser and acts on it from a timer inside its
// modal loop, Browse does the same for a direct call that returns a path, and the Click methods
// open choosers through the user interface. The act callbacks get no click of their own, so their
// keys go wherever the focus already is.
class ChooserRealInput : public CorvantixTest::MainWindowFixture
{
protected:
    ChooserRealInput() : MainWindowFixture (Options().Profile ("Choosers").Simulator().CommandPipe().StartUpSettings()) {}

    /** Pause and Stop on keys that a text field takes as its own. */
    void SetUpCommands() override
    {
        // Backspace would delete a character and Shift+S would type a capital S. A key press
        // therefore shows in one of two places: the machine reacts and the name stays, or the name
        // changes.
        commands().GetCommand (CommandIds::pause)->SetBinding (KeyCodes::MakeShortcut (juce::KeyPress::backspaceKey, 0), {}, 0);
        commands().GetCommand (CommandIds::stop)->SetBinding (KeyCodes::MakeShortcut ('S', juce::ModifierKeys::shiftModifier), {}, 0);
        commands().RebuildCommandMaps();
    }

    static double x() { return SimulatedMachine::MotorPosition (0); }
    static int request() { return MyGlobals.motionEngine.GetControlRequest(); }
    // Both halves are needed: the engine can report idle on its own account while commands still
    // wait in the buffer.
    static bool idle() { return MyGlobals.motionEngine.IsIdle() && MyGlobals.machineState.IsBuffEmpty(); }

    /** Loads a one-move program at the feed and starts it; true once it moves. */
    ::testing::AssertionResult StartMoving (int feed)
    {
        // The move is absolute and in millimetres. From X0 it takes 195 / 600 min = 19.5 s at F600
        // and 58.5 s at F200, which is the time a test has for everything it does while the
        // machine runs.
        CommandArgsStruct code;
        code.type = CommandArgsStruct::typeText;
        code.text = "G21 G90 G1 X195 F" + std::to_string (feed);
        if (! commands().RunCommand (CommandIds::fileOpenCode, &code))
            return ::testing::AssertionFailure() << "the program is not loaded";
        // Start is sent after the load has ended and the engine takes commands; the
        // AssertionFailure texts tell which stage failed.
        if (! SimulatedMachine::WaitFor ([] { return MyGlobals.IsProgramLoaded() && idle() && MyGlobals.motionEngine.IsReadyForCommand(); },
                                         10000))
            return ::testing::AssertionFailure() << "the machine is not ready";
        // The start position is taken before the command, so the 0.5 mm below is measured from
        // wherever the axis stands and not from zero.
        const double start = x();
        if (! commands().RunCommand (CommandIds::start, nullptr))
            return ::testing::AssertionFailure() << "the program does not start";
        if (! SimulatedMachine::WaitFor ([start] { return x() > start + 0.5; }, 5000))
            return ::testing::AssertionFailure() << "the program does not move";
        return ::testing::AssertionSuccess();
    }

    // ShownChooser recognises nothing but JUCE's own dialog box. A desktop chooser would not be
    // seen, and WithChooser would run out of tries.
    void SetUpSettings() override
    {
        // The framework's chooser, as the desktop's when the desktop has none.
        MySettings.uiDialogType = juce::FileChooser::isPlatformDialogAvailable() ? 0 : 1;
    }

    /** Runs act on the chooser that start opens, from within the chooser's
        own modal loop, once it shows; then waits for the chooser to close
        (and closes it, failing, when it stays open). */
    Seen WithChooser (const std::function<void()>& start, const std::function<void (juce::FileChooserDialogBox&)>& act)
    {
        // The state lives in shared pointers because a timer callback can still be pending when
        // this method returns; locals held by reference would be gone by then.
        auto seen = std::make_shared<Seen>();
        auto tries = std::make_shared<int> (0);
        // The function is held through a pointer so that its own body can schedule it again. That
        // makes it own itself, which is undone at the end of the method.
        auto step = std::make_shared<std::function<void()>>();
        *step = [seen, tries, step, act] {
            // act pumps messages, so other callbacks run while it works; this guard keeps a second
            // call from acting on the same chooser again.
            if (seen->opened)
                return;
            auto* box = ShownChooser();
            if (box == nullptr)
            {
                // 200 tries 50 ms apart give the chooser about 10 s to appear. The 15 s wait after
                // start() is longer, so the tries run out first.
                if (++*tries < 200)
                    juce::Timer::callAfterDelay (50, [step] { if (*step) (*step)(); });
                return;
            }
            seen->opened = true;
            auto* browser = BrowserOf (*box);
            auto* name = browser != nullptr ? NameFieldOf (*browser) : nullptr;
            if (name == nullptr)
            {
                // Without a name field there is nothing to type into. Ending the modal state lets
                // a blocked start() return, and the test then fails on nameFocused.
                box->exitModalState (0);
                return;
            }
            // The focus can arrive a little after the box shows, hence the wait. Focus and offered
            // text are both read before act, which may change them.
            seen->nameFocused = XDo::PumpUntil ([name] { return name->hasKeyboardFocus (false); }, 3000);
            seen->offeredName = name->getText();
            // act usually closes the box, and closing may delete it. The safe pointer turns null
            // in that case, so from here on box itself is not used again.
            juce::Component::SafePointer<juce::FileChooserDialogBox> safe (box);
            act (*box);
            // A deleted box and one that has left its modal state both count as closed. This must
            // be evaluated before the forced close below, which would otherwise look like a
            // success.
            seen->closedByInput = XDo::PumpUntil ([safe] { return safe == nullptr || ! safe->isCurrentlyModal (false); }, 5000);
            if (! seen->closedByInput && safe != nullptr)
                safe->exitModalState (0);   // fail rather than hang
        };
        // The timer is armed before start(), because start() may not return until the chooser has
        // closed. The callback then runs inside the chooser's modal loop.
        juce::Timer::callAfterDelay (50, [step] { if (*step) (*step)(); });
        start();
        // The chooser may still be waiting to open (a menu's answer is posted).
        XDo::PumpUntil ([seen, tries] { return seen->opened || *tries >= 200; }, 15000);
        // Lets the closing finish before the caller looks at results. The outcome is not tested,
        // so a window that stays modal delays the return by up to 10 s without failing here.
        XDo::PumpUntil ([] { return juce::Component::getCurrentlyModalComponent() == nullptr; }, 10000);
        *step = nullptr;    // breaks the step's hold on itself; a timer still pending finds it empty
        return *seen;
    }

    // Returns the path that BrowseForFile gave, which the tests expect to be empty after a cancel.
    // What the test saw comes back through seen. The lambda may hold locals by reference, since
    // WithChooser calls start before it returns.
    juce::String Browse (int kind, const juce::File& start, bool save, const std::function<void (juce::FileChooserDialogBox&)>& act,
                         Seen& seen)
    {
        juce::String path;
        seen = WithChooser ([&] {
            juce::String extension, filter;
            path = shell->GetHandlers().GetFileChooser().BrowseForFile (kind, start, save, extension, filter);
        }, act);
        return path;
    }

    // Finds a menu name or menu entry by its accessibility title. The role is compared too, so a
    // button or label with the same text does not match.
    static juce::Component* FindTitled (juce::Component& root, const juce::String& title)
    {
        for (auto* child : root.getChildren())
        {
            if (auto* h = child->getAccessibilityHandler();
                h != nullptr && h->getRole() == juce::AccessibilityRole::menuItem && h->getTitle() == title)
                return child;
            if (auto* found = FindTitled (*child, title))
                return found;
        }
        return nullptr;
    }

    /** Opens a menu of the menu bar with a click on its name and clicks one of its items. */
    void ClickMenuItem (const juce::String& menu, const juce::String& item)
    {
        // The ASSERT macros leave this method alone and not its caller. Inside WithChooser a
        // failure here means that no chooser opens, and the caller sees opened as false.
        auto* bar = FindTitled (window(), menu);
        ASSERT_NE (bar, nullptr) << menu;
        ASSERT_TRUE (XDo::ClickCentre (*bar));
        juce::Component* entry = nullptr;
        // An open menu is a desktop window of its own, so the entry is sought in every top-level
        // component but the main window. Once found, the entry is kept and just its visibility is
        // polled.
        SimulatedMachine::WaitFor ([&] {
            auto& desktop = juce::Desktop::getInstance();
            for (int i = 0; i < desktop.getNumComponents() && entry == nullptr; ++i)
                if (desktop.getComponent (i) != &window())
                    entry = FindTitled (*desktop.getComponent (i), item);
            return entry != nullptr && entry->isShowing();
        }, 3000);
        ASSERT_NE (entry, nullptr) << item;
        // A menu takes no click in its first moments after it opened.
        const auto shown = juce::Time::getMillisecondCounter();
        // The pointer is moved onto the entry first and rests there while the 350 ms pass, so that
        // the press comes with the entry already under the mouse.
        ASSERT_TRUE (XDo::MoveTo (*entry, entry->getLocalBounds().getCentre()));
        SimulatedMachine::WaitFor ([shown] { return juce::Time::getMillisecondCounter() > shown + 350; }, 500);
        // Press and release are sent apart with messages pumped between them, so the menu handles
        // the press before the release arrives.
        ASSERT_TRUE (XDo::Run ({ "mousedown", "1" }));
        XDo::Pump (150);
        ASSERT_TRUE (XDo::Run ({ "mouseup", "1" }));
    }

    // The keys go to whatever has the X focus; no component is named or clicked. The results of
    // the two calls are dropped, so a key that went astray shows in closedByInput or in the
    // returned path.
    static void TypeAndReturn (const juce::String& text)
    {
        XDo::Type (text);
        XDo::Key ("Return");
    }

    // Same search order as BrowserOf, for a type given by the caller. Part appears in no argument,
    // so it has to be written out at each call, the recursive one included.
    template <typename Part>
    static Part* FindIn (juce::Component& root)
    {
        for (auto* child : root.getChildren())
        {
            if (auto* part = dynamic_cast<Part*> (child))
                return part;
            if (auto* part = FindIn<Part> (*child))
                return part;
        }
        return nullptr;
    }

    ToolWindows& toolWindows() { return shell->GetMainForm()->GetToolWindows(); }

    /** The content of a tool window, opening it when it is not open. */
    template <typename Content>
    Content* ToolContent (ToolWindows::Kind kind)
    {
        // Every kind other than toolTable opens the log here, so a further kind needs a branch of
        // its own.
        if (toolWindows().GetWindow (kind) == nullptr)
        {
            if (kind == ToolWindows::Kind::toolTable)
                toolWindows().ShowToolTable();
            else
                toolWindows().ShowLog();
        }
        // Asked for again, because the first lookup gave null if the window had to be opened.
        auto* window = toolWindows().GetWindow (kind);
        if (window == nullptr || ! XDo::PumpUntil ([window] { return window->isShowing(); }, 3000))
            return nullptr;
        // A real click lands on whatever is topmost at that point of the screen. The window is
        // raised, and the pause lets the X server carry that out before the caller clicks.
        window->toFront (true);
        XDo::Pump (200);
        return FindIn<Content> (*window);
    }

    /** Clicks the tool table's Import or Export button. */
    void ClickToolTable (bool save)
    {
        auto* table = ToolContent<Comp_ToolTable> (ToolWindows::Kind::toolTable);
        ASSERT_NE (table, nullptr);
        table->showNotice = [] (const juce::String&) {};   // an import's notice would hold the next click
        ASSERT_TRUE (XDo::ClickCentre (save ? table->exportButton : table->importButton));
    }

    /** Closes the tool table's modal window (its Cancel), which keeps the clicks from the other windows. */
    void CloseToolTable()
    {
        // Returning quietly when the table is not open lets callers use this without checking
        // first.
        auto* window = toolWindows().GetWindow (ToolWindows::Kind::toolTable);
        if (window == nullptr)
            return;
        // triggerClick posts the click instead of running it at once, so the window is still there
        // afterwards and the wait below is needed.
        if (auto* table = FindIn<Comp_ToolTable> (*window))
            table->GetCancelButton().triggerClick();
        XDo::PumpUntil ([this] { return toolWindows().GetWindow (ToolWindows::Kind::toolTable) == nullptr; }, 3000);
    }

    /** Clicks the Save button of the log window. */
    void ClickLogSave()
    {
        // The order counts: the modal table has to be gone before the log is clicked, and the
        // setting is made before ToolContent asks for the log as a tool window.
        CloseToolTable();
        MySettings.uiMidUseForLog = 0;
        auto* log = ToolContent<Comp_Log> (ToolWindows::Kind::log);
        ASSERT_NE (log, nullptr);
        MyToolbarButton* save = nullptr;
        // FindIn would stop at the first toolbar button, whichever it is, so this walk compares
        // the item id. It is a std::function so that the lambda can call itself by name.
        std::function<void (juce::Component&)> find = [&] (juce::Component& c) {
            for (auto* child : c.getChildren())
            {
                if (auto* b = dynamic_cast<MyToolbarButton*> (child); b != nullptr && b->GetItemId() == Comp_Log::itemSave)
                    save = b;
                find (*child);
            }
        };
        find (*log);
        ASSERT_NE (save, nullptr);
        ASSERT_TRUE (XDo::ClickCentre (*save));
    }

    /** What a script's dlgFileOpen shows, for a file name's kind. */
    juce::String ScriptBrowse (const juce::String& fileName)
    {
        // BrowseForFile gives back the script's choice as its result, so the openers can store it
        // after the chooser has closed. The modal table is closed first here too.
        CloseToolTable();
        return shell->GetPythonDialogs().BrowseForFile (fileName);
    }

    /** The choosers of the tool table, the log and the scripts, as the operator opens them. */
    struct Opener
    {
        // open takes the fixture as an argument because the list is built in a static method. Just
        // the dlgFileOpen entry writes scriptPath; the others leave it as it was.
        const char* name;
        bool save;
        std::function<void (ChooserRealInput&, juce::String& scriptPath)> open;
    };
    static std::vector<Opener> Openers()
    {
        // The order is part of the contract: one test pairs these entries by index with its
        // expected values and treats 0 as the import and 3 as the script. Another finds the last
        // entry by its name.
        return {
            { "Tool Table > Import", false, [] (ChooserRealInput& t, juce::String&) { t.ClickToolTable (false); } },
            { "Tool Table > Export", true, [] (ChooserRealInput& t, juce::String&) { t.ClickToolTable (true); } },
            { "Log > Save", true, [] (ChooserRealInput& t, juce::String&) { t.ClickLogSave(); } },
            { "dlgFileOpen", false, [] (ChooserRealInput& t, juce::String& path) { path = t.ScriptBrowse ("macro.py"); } },
        };
    }

    // googletest builds a new fixture for each test, so each one starts with a folder of its own.
    CorvantixTest::TempFolder files;
};

TEST_F (ChooserRealInput, FileOpenTakesATypedFullPathAtTheFirstReturn)
{
    const auto program = files.File ("typed/part.nc");
    ASSERT_TRUE (program.getParentDirectory().createDirectory());
    ASSERT_TRUE (program.replaceWithText ("G0 X0 Y0\nG1 X10 F600\nM30\n", false, false, "\n"));

    const auto seen = WithChooser ([this] { ClickMenuItem ("File", "Open ..."); },
                                   [&] (juce::FileChooserDialogBox&) { TypeAndReturn (program.getFullPathName()); });
    ASSERT_TRUE (seen.opened);
    EXPECT_TRUE (seen.nameFocused) << "the name field has no keyboard focus when the chooser opens";
    EXPECT_TRUE (seen.closedByInput) << "one Return did not open the typed path";
    // A closed chooser does not yet mean a loaded program, so this polls. Comparing the name keeps
    // a program that was loaded earlier from passing.
    EXPECT_TRUE (SimulatedMachine::WaitFor ([&program] {
        return MyGlobals.IsProgramLoaded() && juce::String (MyGlobals.program.fileName.c_str()) == program.getFullPathName();
    }, 20000)) << "the typed program was not opened";
    // Waits the load out before the test ends and the folder with the program goes with the
    // fixture.
    MyGlobals.program.WaitForLoad (20000);
}

TEST_F (ChooserRealInput, EveryChooserHasTheFocusInItsNameFieldAndTakesATypedPathAtTheFirstReturn)
{
    const auto existing = files.File ("in/part.nc");
    const auto drawing = files.File ("in/plate.dxf");
    const auto points = files.File ("in/holes.csv");
    const auto settingsFile = files.File ("in/mill.settings");
    ASSERT_TRUE (existing.getParentDirectory().createDirectory());
    // One line of text is enough even for the drawing and the settings, because BrowseForFile
    // returns a path and the test loads nothing from it.
    for (const auto& f : { existing, drawing, points, settingsFile })
        ASSERT_TRUE (f.replaceWithText ("0\n"));
    // The folder exists but the files to save do not, so no question about overwriting can come
    // between the Return and the closing.
    ASSERT_TRUE (files.File ("out").createDirectory());

    struct Case { const char* name; int kind; bool save; juce::File typed; };
    const Case cases[] = {
        { "File > Open", FileKinds::kindOpenable, false, existing },
        { "File > Import DXF", FileKinds::kindDxf, false, drawing },
        { "Points > Load", FileKinds::kindPoints, false, points },
        { "File > Load Settings", FileKinds::kindSettings, false, settingsFile },
        { "File > Export G-Code", FileKinds::kindGCode, true, files.File ("out/cut.nc") },
        { "File > Export Profile", FileKinds::kindZip, true, files.File ("out/profile.zip") },
        { "Points > Save", FileKinds::kindPoints, true, files.File ("out/holes.csv") },
    };
    for (const auto& c : cases)
    {
        Seen seen;
        // Browsing starts in the parent of in and out, so the expected result can come from the
        // typed full path but not from a bare name taken in the start folder.
        const auto path = Browse (c.kind, files.Folder(), c.save,
                                  [&c] (juce::FileChooserDialogBox&) { TypeAndReturn (c.typed.getFullPathName()); }, seen);
        ASSERT_TRUE (seen.opened) << c.name;
        EXPECT_TRUE (seen.nameFocused) << c.name << ": the name field has no keyboard focus";
        EXPECT_TRUE (seen.closedByInput) << c.name << ": one Return did not take the typed path";
        EXPECT_EQ (path, c.typed.getFullPathName()) << c.name;
    }
}

TEST_F (ChooserRealInput, ATypedFolderIsEnteredAndANameTypedThereIsTaken)
{
    const auto folder = files.File ("deeper/jobs");
    const auto program = folder.getChildFile ("part.nc");
    ASSERT_TRUE (folder.createDirectory());
    ASSERT_TRUE (program.replaceWithText ("M30\n"));

    for (bool save : { false, true })
    {
        juce::File rootAfterFolder;
        bool stillOpen = false, stillFocused = false;
        Seen seen;
        const auto path = Browse (FileKinds::kindGCode, files.Folder(), save, [&] (juce::FileChooserDialogBox& box) {
            TypeAndReturn (folder.getFullPathName());
            auto* browser = BrowserOf (box);
            // The second entry is a bare name and is resolved against the current root. Typed
            // before the root has changed, it would land in the start folder.
            XDo::PumpUntil ([&] { return browser->getRoot() == folder; }, 3000);
            // These are read before the second entry, which closes the chooser; afterwards box and
            // browser may no longer exist.
            rootAfterFolder = browser->getRoot();
            stillOpen = box.isCurrentlyModal (false);
            stillFocused = NameFieldOf (*browser)->hasKeyboardFocus (false);
            TypeAndReturn (save ? "new.nc" : "part.nc");
        }, seen);
        EXPECT_EQ (rootAfterFolder, folder) << "save " << save;
        EXPECT_TRUE (stillOpen) << "save " << save << ": a folder closed the chooser";
        EXPECT_TRUE (stillFocused) << "save " << save;
        // The opened part.nc exists and the saved new.nc does not, and both must come back inside
        // the entered folder, not in the start folder.
        EXPECT_EQ (path, folder.getChildFile (save ? "new.nc" : "part.nc").getFullPathName()) << "save " << save;
    }
}

TEST_F (ChooserRealInput, ASaveOffersTheLoadedProgramsNameAndATypedNameTakesTheExtension)
{
    // The extension differs from the export's on purpose: bracket.tap has to be offered as
    // bracket.nc, which shows that the name is kept and the extension replaced.
    const auto program = files.File ("bracket.tap");
    ASSERT_TRUE (program.replaceWithText ("G0 X0 Y0\nG1 X10 F600\nM30\n", false, false, "\n"));
    WithChooser ([this] { ClickMenuItem ("File", "Open ..."); },
                 [&] (juce::FileChooserDialogBox&) { TypeAndReturn (program.getFullPathName()); });
    ASSERT_TRUE (SimulatedMachine::WaitFor ([&program] {
        return MyGlobals.IsProgramLoaded() && juce::String (MyGlobals.program.fileName.c_str()) == program.getFullPathName();
    }, 20000));
    MyGlobals.program.WaitForLoad (20000);

    Seen seen;
    // Typing cut while bracket.nc is offered must give cut.nc. Had the letters been added to the
    // offered text, the result would still contain bracket.
    const auto path = Browse (FileKinds::kindGCode, files.Folder(), true,
                              [] (juce::FileChooserDialogBox&) { TypeAndReturn ("cut"); }, seen);
    EXPECT_EQ (seen.offeredName, "bracket.nc") << "the G-code export offers the program's name";
    EXPECT_EQ (path, files.File ("cut.nc").getFullPathName()) << "the kind's extension is appended";
}

TEST_F (ChooserRealInput, TheWindowManagersCloseRequestClosesEveryChooserAsCancel)
{
    const auto points = files.File ("holes.csv");
    ASSERT_TRUE (points.replaceWithText ("1,2\n"));
    struct Case { const char* name; int kind; bool save; juce::File start; };
    // The first case starts on an existing file. An empty path there shows that closing does not
    // hand back the file it started with.
    const Case cases[] = {
        { "Points > Load", FileKinds::kindPoints, false, points },
        { "File > Open", FileKinds::kindOpenable, false, files.Folder() },
        { "File > Export G-Code", FileKinds::kindGCode, true, files.Folder() },
    };
    for (const auto& c : cases)
    {
        Seen seen;
        const auto path = Browse (c.kind, c.start, c.save, [] (juce::FileChooserDialogBox& box) {
            auto* peer = box.getPeer();
            // In a lambda this leaves the lambda alone. The chooser then stays open, and
            // WithChooser closes it after its wait with closedByInput false.
            ASSERT_NE (peer, nullptr);
            // JUCE hands out the native handle as a void pointer, though on X11 it is a window
            // number. It goes through an integer of pointer size before it is narrowed to the type
            // the call takes.
            EXPECT_TRUE (XWindowRequest::SendCloseRequest ((unsigned long) (juce::pointer_sized_uint) peer->getNativeHandle()));
        }, seen);
        ASSERT_TRUE (seen.opened) << c.name;
        EXPECT_TRUE (seen.closedByInput) << c.name << ": the close request was ignored";
        EXPECT_TRUE (path.isEmpty()) << c.name << ": " << path;
    }
}
TEST_F (ChooserRealInput, PauseAndStopKeysActFromTheNameFieldWhileTheMachineRuns)
{
    ASSERT_TRUE (StartMoving (600));

    bool paused = false, resumed = false, stopped = false;
    juce::String afterPause, afterIdleBackspace;
    Seen seen;
    const auto path = Browse (FileKinds::kindOpenable, files.Folder(), false, [&] (juce::FileChooserDialogBox& box) {
        // No null checks are needed, since WithChooser found both the browser and the name field
        // before it called this.
        auto* name = NameFieldOf (*BrowserOf (box));
        // Two letters make the outcome plain: if the field took the Backspace, the text would be
        // "a"; if the pause command took it, the text stays "ab".
        XDo::Type ("ab");
        XDo::Key ("BackSpace");
        paused = SimulatedMachine::WaitFor ([] { return request() == MotionControlBlock::requestPaused; }, 3000);
        afterPause = name->getText();
        // The same key toggles, so resuming is proved by motion: the axis must get more than 0.5
        // mm past where it was when the pause was seen.
        const double held = x();
        XDo::Key ("BackSpace");
        resumed = SimulatedMachine::WaitFor ([held] { return x() > held + 0.5; }, 5000);
        XDo::Key ("shift+s");
        stopped = SimulatedMachine::WaitFor ([] { return idle(); }, 5000);
        // With the machine at rest the keys are the field's again.
        XDo::Key ("BackSpace");
        // The key travels through the X server and has to be dispatched first, so the text is
        // polled and not read straight away.
        XDo::PumpUntil ([name] { return name->getText() == "a"; }, 3000);
        afterIdleBackspace = name->getText();
        XDo::Key ("Escape");
    }, seen);
    // Without the focus the keys prove nothing, so the test stops here. This also covers a chooser
    // that did not open, as nameFocused is then still false.
    ASSERT_TRUE (seen.nameFocused);
    EXPECT_TRUE (paused) << "the pause key did not act from the name field: request word " << request();
    EXPECT_EQ (afterPause, "ab") << "the pause key edited the name instead";
    EXPECT_TRUE (resumed) << "the pause key again did not resume";
    EXPECT_TRUE (stopped) << "the stop key did not act from the name field";
    EXPECT_EQ (afterIdleBackspace, "a");
    EXPECT_TRUE (seen.closedByInput) << "Escape did not cancel the chooser";
    EXPECT_TRUE (path.isEmpty());
    MyGlobals.motionEngine.RequestStop();
}

TEST_F (ChooserRealInput, TheToolTableTheLogAndTheScriptsChooseWithTheFocusInTheNameFieldAndOneReturn)
{
    const auto tools = files.File ("in/tools.txt");
    const auto script = files.File ("in/macro.py");
    ASSERT_TRUE (tools.getParentDirectory().createDirectory());
    ASSERT_TRUE (tools.replaceWithText ("\n"));
    ASSERT_TRUE (script.replaceWithText ("print(1)\n"));
    ASSERT_TRUE (files.File ("out").createDirectory());

    struct Expected { juce::String offered; juce::File typed; };
    // Same order as Openers(). The empty names belong to the two open choosers, for which the
    // offered name is not compared.
    const Expected expected[] = {
        { {}, tools },
        { "ToolTable.csv", files.File ("out/tools.csv") },
        { "Text.txt", files.File ("out/report.txt") },
        { {}, script },
    };
    const auto openers = Openers();
    for (size_t i = 0; i < openers.size(); ++i)
    {
        const auto& o = openers[i];
        const auto& e = expected[i];
        // A reference to state that outlasts the round. Resetting it gives each chooser the same
        // start, and for the import it makes sure the later match with tools.txt comes from this
        // round.
        Comp_ToolTable::SharedLocation() = files.Folder();
        juce::String scriptPath;
        const auto seen = WithChooser ([&] { o.open (*this, scriptPath); },
                                       [&e] (juce::FileChooserDialogBox&) { TypeAndReturn (e.typed.getFullPathName()); });
        ASSERT_TRUE (seen.opened) << o.name;
        EXPECT_TRUE (seen.nameFocused) << o.name << ": the name field has no keyboard focus";
        if (o.save)
            EXPECT_EQ (seen.offeredName, e.offered) << o.name;
        EXPECT_TRUE (seen.closedByInput) << o.name << ": one Return did not take the typed path";
        // Each kind leaves a different trace: the import moves the shared location to the file,
        // the script gets its path back, and the two saves write a file, which is polled because
        // it may appear after the chooser has closed.
        if (i == 0)
            EXPECT_EQ (Comp_ToolTable::SharedLocation().getFullPathName(), tools.getFullPathName()) << o.name << ": the typed file was not imported";
        else if (i == 3)
            EXPECT_EQ (scriptPath, script.getFullPathName()) << o.name;
        else
            EXPECT_TRUE (XDo::PumpUntil ([&e] { return e.typed.existsAsFile(); }, 3000)) << o.name << ": nothing was saved";
    }
}

TEST_F (ChooserRealInput, TheWindowManagersCloseRequestClosesTheToolTableLogAndScriptChoosersAsCancel)
{
    const auto before = files.File ("before.txt");
    ASSERT_TRUE (before.replaceWithText ("\n"));
    for (const auto& o : Openers())
    {
        Comp_ToolTable::SharedLocation() = before;
        // A marker that differs from an empty result: dlgFileOpen has to overwrite it with an
        // empty path, while the other openers leave it, which is why the check below is tied to
        // the name.
        juce::String scriptPath = "untouched";
        const auto seen = WithChooser ([&] { o.open (*this, scriptPath); }, [] (juce::FileChooserDialogBox& box) {
            auto* peer = box.getPeer();
            ASSERT_NE (peer, nullptr);
            EXPECT_TRUE (XWindowRequest::SendCloseRequest ((unsigned long) (juce::pointer_sized_uint) peer->getNativeHandle()));
        });
        ASSERT_TRUE (seen.opened) << o.name;
        EXPECT_TRUE (seen.closedByInput) << o.name << ": the close request was ignored";
        EXPECT_EQ (Comp_ToolTable::SharedLocation().getFullPathName(), before.getFullPathName()) << o.name << ": a file was taken";
        if (juce::String (o.name) == "dlgFileOpen")
            EXPECT_TRUE (scriptPath.isEmpty()) << scriptPath;
    }
    // before.txt is the one file in the folder. An export written next to it would make the count
    // 2; subfolders are not searched.
    EXPECT_EQ (files.Folder().getNumberOfChildFiles (juce::File::findFiles), 1) << "a cancelled save wrote a file";
}

TEST_F (ChooserRealInput, PauseActsFromTheToolTableLogAndScriptChoosersWhileTheMachineRuns)
{
    // A slower feed than in the single chooser test, because this one move has to last through
    // four choosers: about 58 s from X0, not counting the pauses.
    ASSERT_TRUE (StartMoving (200));

    for (const auto& o : Openers())
    {
        ASSERT_FALSE (idle()) << o.name << ": the program ended before the chooser opened";
        bool paused = false, resumed = false;
        juce::String afterPause;
        juce::String scriptPath;
        const auto seen = WithChooser ([&] { o.open (*this, scriptPath); }, [&] (juce::FileChooserDialogBox& box) {
            auto* name = NameFieldOf (*BrowserOf (box));
            // The save choosers open with a name such as ToolTable.csv. Clearing it makes the
            // later comparison with exactly "ab" hold for all of them.
            name->setText ({}, false);
            XDo::Type ("ab");
            XDo::Key ("BackSpace");
            paused = SimulatedMachine::WaitFor ([] { return request() == MotionControlBlock::requestPaused; }, 3000);
            afterPause = name->getText();
            const double held = x();
            XDo::Key ("BackSpace");
            // At F200 the axis makes 3.33 mm/s, so 0.2 mm takes 0.06 s, close to the 0.05 s that
            // 0.5 mm takes at F600. The machine is left running for the next chooser.
            resumed = SimulatedMachine::WaitFor ([held] { return x() > held + 0.2; }, 5000);
            XDo::Key ("Escape");
        });
        ASSERT_TRUE (seen.opened) << o.name;
        EXPECT_TRUE (paused) << o.name << ": the pause key did not act from the name field: request word " << request();
        EXPECT_EQ (afterPause, "ab") << o.name << ": the pause key edited the name instead";
        EXPECT_TRUE (resumed) << o.name << ": the pause key again did not resume";
        EXPECT_TRUE (seen.closedByInput) << o.name << ": Escape did not cancel the chooser";
    }
    MyGlobals.motionEngine.RequestStop();
}
} // namespace FileChooserRealInputTest
