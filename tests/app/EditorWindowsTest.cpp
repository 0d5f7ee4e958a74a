// The program editor and the script editor as Program/Edit, the settings
// pages' script buttons and a click with Ctrl and Alt open them: each opens
// with its text, takes the operator's keys and clicks in its window, and
// keeps what was typed (Upload makes it the loaded program, Save writes the
// script file). The keys and clicks go to the window's peer, as the window
// system delivers them.
#include "app/MainForm.h"
#include "app/ShellCommandHost.h"
#include "app/ShellHandlerWindows.h"
#include "commands/CommandInfo.h"
#include "commands/GlobalLoadEndHost.h"
#include "handlers/scripts/CommandScripts.h"
#include "interpreter/run/GMCodeTables.h"
#include "shell/Form_Comp.h"
#include "shell/gfx/MyDocumentWindow.h"
#include "support/TempFolder.h"
#include "support/gui/LookFixture.h"
#include "windows/Comp_Edit.h"
#include "windows/Comp_Script.h"
#include "windows/midtab/Comp_MidTab.h"

#include <gtest/gtest.h>

namespace
{
// Upper limit in milliseconds for both pumpUntil and WaitForLoad. The waits end as soon as their
// condition holds, so a large value costs time only in a failing run.
constexpr int waitLimitMs = 20000;

// Runs the message loop in slices of 10 ms until done() holds or the limit is reached. The tests
// occupy the message thread themselves, so sleeping instead would keep posted messages from being
// delivered. The condition is asked once more at the end and may be called often, so it must have
// no side effects.
bool pumpUntil (const std::function<bool()>& done)
{
    for (int waited = 0; ! done() && waited < waitLimitMs; waited += 10)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    return done();
}

/** The text with its line ends as "\n" (the code editor ends a typed line with "\r\n"). */
std::string lf (const juce::String& text) { return text.replace ("\r\n", "\n").toStdString(); }

/** The content of a tool window (its Form_Comp's), as the given class. */
template <class Content>
Content* contentOf (MyDocumentWindow* window)
{
    // Unwraps two layers, window to Form_Comp to content. A closed window (null) or content of
    // another class both end as nullptr, which callers must check before use.
    auto* form = window != nullptr ? dynamic_cast<Form_Comp*> (window->GetContent()) : nullptr;
    return form != nullptr ? dynamic_cast<Content*> (form->GetContent()) : nullptr;
}

/** A left click at a point of the component, through its window's peer. */
void clickAt (juce::Component& c, juce::Point<int> local)
{
    auto* peer = c.getPeer();
    // A component has a peer only while it sits in a window on the desktop. A failed ASSERT leaves
    // just this helper; the calling test goes on.
    ASSERT_NE (peer, nullptr);
    // The peer takes positions relative to its own top-level component, so the local point is
    // converted first.
    const auto pos = peer->getComponent().getLocalPoint (&c, local).toFloat();
    const auto now = juce::Time::currentTimeMillis();
    const auto source = juce::MouseInputSource::InputSourceType::mouse;
    // Three events make the click: a move without buttons that brings the pointer over the target,
    // the press, and the release 10 ms after the move. The times rise, as they would from a real
    // mouse.
    peer->handleMouseEvent (source, pos, {}, juce::MouseInputSource::defaultPressure, 0.0f, now);
    peer->handleMouseEvent (source, pos, juce::ModifierKeys::leftButtonModifier, juce::MouseInputSource::defaultPressure,
                            0.0f, now + 5);
    peer->handleMouseEvent (source, pos, {}, juce::MouseInputSource::defaultPressure, 0.0f, now + 10);
}

void clickToolbarItem (Comp_WithToolbar& window, int itemId)
{
    auto* item = window.FindToolbarItem (itemId);
    ASSERT_NE (item, nullptr) << itemId;
    // Clicks go to a position and not to a component, so a hidden item would let the click land on
    // whatever is there instead.
    ASSERT_TRUE (item->isShowing()) << itemId;
    clickAt (*item, item->getLocalBounds().getCentre());
    // Lets messages that the click has posted run before the caller looks at the result.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
}

/** Clicks into the code editor, then types the text through the window's peer. */
void typeInto (juce::CodeEditorComponent& editor, const juce::String& text)
{
    clickAt (editor, editor.getLocalBounds().getCentre());
    // The peer hands key presses to the focused component, so typing must wait until the editor or
    // one of its children has the focus.
    ASSERT_TRUE (pumpUntil ([&editor] { return editor.hasKeyboardFocus (true); })) << "the click focuses the editor";
    auto* peer = editor.getPeer();
    ASSERT_NE (peer, nullptr);
    // The click left the caret wherever the centre of the editor is. Moving it to the top, without
    // selecting, makes the typed text land before the existing text and replace none of it.
    editor.moveCaretToTop (false);
    // A line break is sent as the return key; other characters carry both a key code and the text
    // character that the editor inserts.
    for (auto ch : text)
        peer->handleKeyPress (ch == '\n' ? juce::KeyPress (juce::KeyPress::returnKey)
                                         : juce::KeyPress ((int) ch, juce::ModifierKeys(), ch));
}

// Builds a main form with its commands on a temporary profile and puts the changed globals back
// afterwards. TearDown undoes the wiring while the objects involved still exist.
class EditorWindows : public CorvantixTest::LookFixture
{
protected:
    void SetUp() override
    {
        LookFixture::SetUp();
        Interpreter::BuildCodeRowIndexes();
        savedProfilesFolder = MyGlobals.profilesFolder;
        savedProfileName = MyGlobals.profileName;
        // Points the profile at a temporary folder, so scripts saved by a test stay out of a real
        // profile and each test starts without any.
        MyGlobals.profilesFolder = profiles.Folder().getFullPathName() + juce::File::getSeparatorString();
        MyGlobals.profileName = "Editors";
        MyGlobals.GetProfileFolder().createDirectory();
        MyGlobals.program.ApplySettings (L"", MySettings);
        MyGlobals.initialised.store (true);
        commands.InitCommands();
        commands.SetLoadEndHost (&loadEnds);
        // The form is built on the finished commands and the host, and only then is the host told
        // about it.
        form = std::make_unique<MainForm> (commands, host);
        host.SetMainForm (form.get());
    }

    void TearDown() override
    {
        // A load still running is waited for first, and the loop then delivers what it posted
        // while the form and the host's pointer to it are still valid.
        MyGlobals.program.WaitForLoad (waitLimitMs);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        // The host must forget the form before the form is destroyed, or it would keep a dangling
        // pointer.
        host.SetMainForm (nullptr);
        form.reset();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        // Members are destroyed in reverse order, so loadEnds goes before commands. Its pointer is
        // therefore taken back here.
        commands.SetLoadEndHost (nullptr);
        MyGlobals.program.Close();
        MyGlobals.initialised.store (false);
        MyGlobals.profilesFolder = savedProfilesFolder;
        MyGlobals.profileName = savedProfileName;
        LookFixture::TearDown();
    }

    // Loads the text from memory and returns after the load has ended, so that an editor opened
    // next finds the whole program.
    void loadProgram (const std::string& text, const std::wstring& name)
    {
        MyGlobals.program.LoadMemory (nullptr, nullptr, nullptr, false, text.data(), (int) text.size(), name, true);
        ASSERT_TRUE (MyGlobals.program.WaitForLoad (waitLimitMs));
    }

    // The largest int as the limit means that the text is not cut.
    static std::string programText() { return MyGlobals.program.lines.GetText (std::numeric_limits<int>::max()); }

    ToolWindows& tools() { return form->GetToolWindows(); }
    // Gives nullptr once the window of that kind is closed; the tests use this to wait for the
    // closing.
    MyDocumentWindow* window (ToolWindows::Kind kind) { return tools().GetWindow (kind); }

    CorvantixTest::TempFolder profiles;
    juce::String savedProfilesFolder, savedProfileName;
    // The order of these members matters: commands keeps to the host it is built with, and
    // loadEnds is built from both. Moving one of them would pass an object that is not constructed
    // yet.
    ShellCommandHost host { MyGlobals };
    CommandsCls commands { host, host };
    GlobalLoadEndHost loadEnds { MyGlobals, commands, host };
    std::unique_ptr<MainForm> form;
};
} // namespace

TEST_F (EditorWindows, ProgramEditOpensTheProgramsTextAndUploadLoadsWhatWasTyped)
{
    // With 0 the editor opens in a window of its own; the tab test sets 1.
    MySettings.uiMidUseForEdit = 0;
    loadProgram ("G0 X1\nG1 X2 F100\nM30\n", L"part.nc");
    ShellDialogs dialogs (*form);
    ASSERT_TRUE (dialogs.ShowEditor());
    auto* editor = contentOf<Comp_Edit> (window (ToolWindows::Kind::editor));
    ASSERT_NE (editor, nullptr) << "the window holds the program editor";
    ASSERT_TRUE (pumpUntil ([editor] { return editor->isShowing(); }));
    EXPECT_EQ (editor->GetDocument().getAllContent(), "G0 X1\nG1 X2 F100\nM30\n");
    EXPECT_EQ (editor->GetFileName(), "part.nc");
    EXPECT_GT (editor->GetEditor().getWidth(), 100);
    EXPECT_GT (editor->GetEditor().getHeight(), 100);

    typeInto (editor->GetEditor(), "G0 Z9\n");
    EXPECT_TRUE (editor->FindToolbarItem (Comp_Edit::buttonUndo)->isEnabled()) << "an edit can be undone";
    clickToolbarItem (*editor, Comp_Edit::buttonUpload);
    // The upload is not finished when the click returns. Waiting first for the new first line
    // makes sure that the load has begun; WaitForLoad alone could return before it starts. The
    // second wait then covers the rest of the text.
    ASSERT_TRUE (pumpUntil ([] { return programText().rfind ("G0 Z9", 0) == 0; })) << programText();
    ASSERT_TRUE (MyGlobals.program.WaitForLoad (waitLimitMs));
    // The typed line ends with "\r\n" and the loaded ones with "\n", so the text is compared after
    // lf().
    EXPECT_EQ (lf (programText()), "G0 Z9\nG0 X1\nG1 X2 F100\nM30\n");
    EXPECT_EQ (juce::String (MyGlobals.program.lines.GetFileName().c_str()), "part.nc") << "the program keeps its name";

    // Shown again, the one window fetches the program as it is now.
    loadProgram ("G0 Y3\n", L"other.nc");
    auto* first = window (ToolWindows::Kind::editor);
    ASSERT_TRUE (dialogs.ShowEditor());
    // The same window also means that the editor pointer taken above is still valid for the next
    // check.
    EXPECT_EQ (window (ToolWindows::Kind::editor), first);
    EXPECT_EQ (editor->GetDocument().getAllContent(), "G0 Y3\n");
    EXPECT_TRUE (form->IsEditorShown());
    first->CloseWithResult (0);
    // Closing completes in the message loop. After this wait neither first nor editor may be used.
    ASSERT_TRUE (pumpUntil ([this] { return window (ToolWindows::Kind::editor) == nullptr; }));
    EXPECT_FALSE (form->IsEditorShown());
}

TEST_F (EditorWindows, InTabModeTheEditorIsTheEditTabWithTheProgramAndCloseRemovesIt)
{
    MySettings.uiMidUseForEdit = 1;
    loadProgram ("G0 X1\nM30\n", L"tab.nc");
    auto& midTab = form->GetMidTab();
    midTab.CreateDefaultTabs();
    // Counted after the default tabs exist, so that the Edit tab is exactly one more and its
    // removal brings the count back to this value.
    const int before = midTab.GetTabCount();
    ASSERT_TRUE (form->ShowEditor());
    int index = -1;
    // FindTab also writes the tab's position into index, which the checks for the current tab use
    // below.
    auto* editor = dynamic_cast<Comp_Edit*> (midTab.FindTab ("Edit", index));
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (midTab.GetCurrentTab(), index);
    EXPECT_EQ (editor->GetDocument().getAllContent(), "G0 X1\nM30\n");
    EXPECT_EQ (window (ToolWindows::Kind::editor), nullptr) << "no window besides the tab";
    EXPECT_TRUE (form->IsEditorShown());

    loadProgram ("G0 X7\n", L"tab2.nc");
    // Leaves the Edit tab, so that the next ShowEditor has to bring it to the front again as well
    // as fetch the new program.
    midTab.SelectTab (0);
    ASSERT_TRUE (form->ShowEditor());
    EXPECT_EQ (midTab.GetTabCount(), before + 1) << "the one tab";
    EXPECT_EQ (midTab.GetCurrentTab(), index);
    EXPECT_EQ (editor->GetDocument().getAllContent(), "G0 X7\n");

    // Calls the handler directly instead of clicking. The tab goes away later in the message loop,
    // so the count is waited for and editor must not be used afterwards.
    editor->OnToolbarButton (dynamic_cast<MyToolbarButton*> (editor->FindToolbarItem (Comp_Edit::buttonClose)));
    ASSERT_TRUE (pumpUntil ([&midTab, before] { return midTab.GetTabCount() == before; }));
    EXPECT_FALSE (form->IsEditorShown());
}

TEST_F (EditorWindows, TheScriptEditorShowsTheScriptAndSaveWritesWhatWasTyped)
{
    // An M code's script: none in the profile yet.
    ASSERT_TRUE (form->ShowScriptEditor (-1, 6, -1, nullptr));
    // In the call above only the second number is set: 6 selects the M code, while -1 and the null
    // file leave the other kinds of script out.
    auto* script = contentOf<Comp_Script> (window (ToolWindows::Kind::script));
    ASSERT_NE (script, nullptr) << "the window holds the script editor";
    ASSERT_TRUE (pumpUntil ([script] { return script->isShowing(); }));
    const juce::File m6 = commands.GetMCodeScriptFile (6);
    EXPECT_EQ (script->GetScriptFile(), m6);
    // The window's title is the script's path relative to the profile folder.
    EXPECT_EQ (window (ToolWindows::Kind::script)->getName(), m6.getRelativePathFrom (MyGlobals.GetProfileFolder()));
    // Read from the editor before typing, so the later comparisons hold whatever text is offered
    // for a script without a file.
    const juce::String builtIn = script->GetDocument().getAllContent();

    typeInto (script->GetEditor(), "(mine)\n");
    clickToolbarItem (*script, Comp_Script::buttonSave);
    ASSERT_TRUE (m6.existsAsFile()) << m6.getFullPathName();
    EXPECT_EQ (lf (m6.loadFileAsString()), lf ("(mine)\n" + builtIn));

    // Shown again: the same window, with the saved text.
    auto* first = window (ToolWindows::Kind::script);
    ASSERT_TRUE (form->ShowScriptEditor (-1, 6, -1, nullptr));
    EXPECT_EQ (window (ToolWindows::Kind::script), first);
    EXPECT_EQ (lf (script->GetDocument().getAllContent()), lf ("(mine)\n" + builtIn));

    // A user file.
    const juce::File user = profiles.File ("user.gcode");
    ASSERT_TRUE (user.replaceWithText ("G0 X1\n", false, false, "\n"));
    ASSERT_TRUE (form->ShowScriptEditor (-1, -1, -1, &user));
    // The open window changes over to the user file, so script still points to the live editor.
    EXPECT_EQ (lf (script->GetDocument().getAllContent()), "G0 X1\n");
    EXPECT_EQ (script->GetScriptFile(), user);
}

TEST_F (EditorWindows, ACtrlAltClickOnACommandOpensItsScriptInTheEditor)
{
    // Guards the index 0 used next.
    ASSERT_GT (Corvantix::GetCommandScriptCount(), 0);
    const CommandID id = Corvantix::GetCommandScriptId (0);
    CommandInfo* command = commands.GetCommand (id);
    ASSERT_NE (command, nullptr);
    const juce::String builtIn = Corvantix::GetCommandScript (command);
    ASSERT_TRUE (builtIn.isNotEmpty());

    CommandHost& commandHost = host;
    commandHost.ShowScriptEditor (*command);
    auto* script = contentOf<Comp_Script> (window (ToolWindows::Kind::script));
    ASSERT_NE (script, nullptr);
    // The profile is fresh and has no file for this command, so the editor shows the built-in
    // text, yet already names the file that belongs to the command.
    EXPECT_EQ (script->GetDocument().getAllContent(), builtIn);
    EXPECT_EQ (script->GetScriptFile(), commands.GetCommandScriptFile (command));
}
