// The program panel in the main window on the X server, driven with real
// input (xdotool): a program opened as File/Open opens it fills the listing;
// a click selects a line and moves the slider; dragging the slider selects
// the line being simulated; ctrl-clicks select several lines for the
// bookmarks; the find dialog takes typed text and finds the next match; and
// the script editor saves what was typed into it.
#include "input/XDo.h"
#include "app/ShellLifecycle.h"
#include "globals/MyGlobalsCls.h"
#include "interpreter/run/GMCodeTables.h"
#include "shell/Form_Comp.h"
#include "shell/gfx/MyDocumentWindow.h"
#include "support/TempFolder.h"
#include "support/gui/input/MainWindowFixture.h"
#include "text/KeyCodes.h"
#include "windows/Comp_FindString.h"
#include "windows/Comp_GCode.h"
#include "windows/Comp_Script.h"

namespace
{
constexpr int waitLimitMs = 20000;
constexpr int findNext = 314, nextBookmark = 324, toggleBookmark = 327;

template <typename Pred>
bool waitFor (Pred pred)
{
    for (int waited = 0; ! pred() && waited < waitLimitMs; waited += 10)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    return pred();
}

class WindowsRealInput : public CorvantixTest::MainWindowFixture
{
protected:
    Comp_GCode& listing() { return shell->GetMainForm()->GetLayout().GetRight().GetGCodeView(); }

    /** A program of lines X0 .. X(n-1) at Y = line, opened as File/Open opens a file. */
    void openProgram (int lines)
    {
        juce::String text ("G21 G90\n");
        for (int i = 1; i < lines; ++i)
            text << "G1 X" << (i % 2 == 0 ? 0 : 40) << " Y" << i << " F500\n";
        const juce::File file = folder.File ("program.nc");
        file.replaceWithText (text);
        MyGlobals.program.Close();
        MyGlobals.program.LoadFromFile (&shell->GetCommands().GetThreadHandler(), &shell->GetCommands().GetOpenSignal(),
                                        &MyGlobals.toolpath, false,
                                        file.getFullPathName().toWideCharPointer());
        ASSERT_TRUE (waitFor ([this, lines] { return listing().GetLineCount() == lines; }))
            << "the end of the load refreshes the listing; rows: " << listing().GetLineCount();
    }

    /** Binds a listing command to a key as Keys.txt would, and brings the
        commands' states up to date (the listing has a program by now). */
    void bindKey (int command, const juce::KeyPress& key)
    {
        auto& commands = shell->GetCommands();
        commands.GetCommand (command)->SetBinding (KeyCodes::MakeShortcut (key.getKeyCode(), key.getModifiers().getRawFlags()), {}, 0);
        commands.RebuildCommandMaps();
        commands.UpdateCommandStates (0, 0);
    }

    /** The centre of a row on screen, in the list box. */
    juce::Point<int> rowCentre (int row)
    {
        auto& list = listing().GetListBox();
        return list.getRowPosition (row, true).getCentre();
    }

    CorvantixTest::TempFolder folder;
};
} // namespace

TEST_F (WindowsRealInput, AClickSelectsALineAndTheSliderDragSelectsTheSimulatedLine)
{
    openProgram (40);
    auto& list = listing().GetListBox();
    ASSERT_TRUE (list.isShowing()) << "the listing stands in the main window's program panel";

    ASSERT_TRUE (XDo::Click (list, rowCentre (5)));
    ASSERT_TRUE (waitFor ([this] { return listing().GetSelectedRow() == 5; })) << listing().GetSelectedRow();
    const double afterClick = listing().GetSim().GetValue();
    EXPECT_GT (afterClick, 0.0) << "the slider follows the selected line";
    EXPECT_NEAR (listing().GetLinePosition()[1], 5.0, 1e-4);

    // Dragging the slider's thumb to the right end selects a later line.
    auto& slider = listing().GetSim().GetSlider();
    const int thumb = (int) slider.getPositionOfValue (afterClick);
    ASSERT_TRUE (XDo::Drag (slider, { thumb, slider.getHeight() / 2 }, slider.getWidth() - thumb, 0));
    ASSERT_TRUE (waitFor ([this] { return listing().GetSelectedRow() > 30; })) << listing().GetSelectedRow();
    EXPECT_GT (listing().GetSim().GetValue(), 0.9);
}

TEST_F (WindowsRealInput, CtrlClickedLinesBecomeBookmarks)
{
    openProgram (30);
    auto& list = listing().GetListBox();
    ASSERT_TRUE (XDo::Click (list, rowCentre (3)));
    ASSERT_TRUE (XDo::ClickWith ("ctrl", list, rowCentre (8)));
    ASSERT_TRUE (XDo::ClickWith ("ctrl", list, rowCentre (12)));
    ASSERT_TRUE (waitFor ([this] { return listing().GetSelectedLineCount() == 3; }));
    // Program/Bookmarks/Toggle on Tab, Select Next on Ctrl+B (their defaults).
    bindKey (toggleBookmark, juce::KeyPress (juce::KeyPress::tabKey));
    bindKey (nextBookmark, juce::KeyPress ('b', juce::ModifierKeys::ctrlModifier, 0));
    ASSERT_TRUE (XDo::Key ("Tab"));
    ASSERT_TRUE (waitFor ([this] { return listing().GetBookmarks().size() == 3; })) << listing().GetBookmarks().size();
    EXPECT_EQ (listing().GetBookmarks(), juce::Array<int> ({ 3, 8, 12 }));
    EXPECT_EQ (listing().GetLastBookmark(), 12);
    ASSERT_TRUE (XDo::Click (list, rowCentre (4)));
    ASSERT_TRUE (waitFor ([this] { return listing().GetSelectedRow() == 4; }));
    ASSERT_TRUE (XDo::Key ("ctrl+b"));
    ASSERT_TRUE (waitFor ([this] { return listing().GetSelectedRow() == 8; })) << listing().GetSelectedRow();
    ASSERT_TRUE (XDo::Key ("ctrl+b"));
    ASSERT_TRUE (waitFor ([this] { return listing().GetSelectedRow() == 12; })) << listing().GetSelectedRow();

    // Tab on a bookmarked line takes its bookmark away; the others stay.
    ASSERT_TRUE (XDo::Key ("Tab"));
    ASSERT_TRUE (waitFor ([this] { return listing().GetBookmarks().size() == 2; }));
    EXPECT_EQ (listing().GetBookmarks(), juce::Array<int> ({ 3, 8 }));
}

TEST_F (WindowsRealInput, TheFindDialogFindsTheTypedText)
{
    openProgram (30);
    ASSERT_TRUE (XDo::Click (listing().GetListBox(), rowCentre (2)));
    ASSERT_TRUE (waitFor ([this] { return listing().GetSelectedRow() == 2; }));
    bool closed = false;
    auto* dialog = Comp_FindString::Show (&listing(), [&closed] { closed = true; });
    ASSERT_NE (dialog, nullptr);
    EXPECT_TRUE (MyGlobals.IsLocked()) << "the dialog locks the user interface";
    XDo::Pump (300);
    auto* form = dynamic_cast<Form_Comp*> (dynamic_cast<MyDocumentWindow*> (dialog)->GetContent());
    ASSERT_NE (form, nullptr);
    auto* find = dynamic_cast<Comp_FindString*> (form->GetContent());
    ASSERT_NE (find, nullptr);
    ASSERT_TRUE (XDo::ClickCentre (find->GetTextBox()));
    ASSERT_TRUE (XDo::Type ("x40 y1"));
    ASSERT_TRUE (XDo::Key ("Return"));
    ASSERT_TRUE (waitFor ([&closed] { return closed; }));
    EXPECT_FALSE (MyGlobals.IsLocked());
    EXPECT_EQ (listing().GetFindText(), "x40 y1");
    EXPECT_EQ (listing().GetSelectedRow(), 11) << "the first match after the selected line, whatever the case";

    // Program/Lines/Find Next (Ctrl+F, its default) goes on from the match to the next one.
    bindKey (findNext, juce::KeyPress ('f', juce::ModifierKeys::ctrlModifier, 0));
    ASSERT_TRUE (XDo::Key ("ctrl+f"));
    ASSERT_TRUE (waitFor ([this] { return listing().GetSelectedRow() == 13; })) << listing().GetSelectedRow();
    ASSERT_TRUE (XDo::Key ("ctrl+f"));
    ASSERT_TRUE (waitFor ([this] { return listing().GetSelectedRow() == 15; })) << listing().GetSelectedRow();
}

TEST_F (WindowsRealInput, TheScriptEditorSavesWhatWasTyped)
{
    const juce::File file = folder.File ("Scripts").getChildFile ("user.gcode");
    auto* editor = new Comp_Script (true, MyGlobals.program, &shell->GetCommands());
    editor->setSize (500, 300);
    auto* window = new MyDocumentWindow (new Form_Comp (editor, true), true, true, false, false, 0, 0, false);
    window->setVisible (true);
    editor->SetScript (nullptr, -1, 0, &file);
    XDo::Pump (300);
    ASSERT_TRUE (XDo::ClickCentre (editor->GetEditor()));
    ASSERT_TRUE (XDo::Type ("G0 X1"));
    ASSERT_TRUE (waitFor ([editor] { return editor->GetDocument().getAllContent() == "G0 X1"; }))
        << editor->GetDocument().getAllContent();
    auto* save = dynamic_cast<MyToolbarButton*> (editor->FindToolbarItem (Comp_Script::buttonSave));
    ASSERT_NE (save, nullptr);
    ASSERT_TRUE (XDo::ClickCentre (*save));
    ASSERT_TRUE (waitFor ([&file] { return file.existsAsFile(); })) << "the folder is made and the file written";
    EXPECT_EQ (file.loadFileAsString(), "G0 X1");
    delete window;
}
