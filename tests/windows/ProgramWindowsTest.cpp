// The program listing, its simulation slider, the editors and the find
// dialog through their interfaces, over a program loaded into the toolpath
// store as the program loads it, with one rendered image of the listing.
#include "globals/MyGlobalsCls.h"
#include "interpreter/run/GMCodeTables.h"
#include "interpreter/source/ProgramCls.h"
#include "support/gui/ImageCompare.h"
#include "support/gui/LookFixture.h"
#include "toolpath/GCode_Vertices.h"
#include "windows/Comp_Edit.h"
#include "windows/Comp_FindString.h"
#include "windows/Comp_GCode.h"
#include "windows/Comp_Script.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
// This bounds a failing test. A passing one goes on as soon as its condition holds.
constexpr int waitLimitMs = 20000;

// Runs the message loop in slices of 5 ms and asks the condition before each, at most 20000 / 5 =
// 4000 times. The slices are counted, not the clock, so a busy loop can take longer. The last call
// outside the loop lets a condition that came true in the final slice still count.
template <typename Pred>
bool pumpUntil (Pred pred)
{
    for (int waited = 0; ! pred() && waited < waitLimitMs; waited += 5)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    return pred();
}

// The tests address these lines by row, counted from 0: row 4 is G1 X10, row 5 the comment, row 7
// the tool change, row 9 the spindle start and row 10 the last move. A line added or removed here
// shifts the rows they expect.
const char* const shortProgram = "(listing test)\n"
                                 "G21 G90\n"
                                 "G0 X0 Y0 Z5\n"
                                 "G1 Z-1 F300\n"
                                 "G1 X10\n"
                                 "(turn)\n"
                                 "G1 Y10\n"
                                 "T2\n"
                                 "G2 X20 Y0 I5 J-5\n"
                                 "M3 S1000\n"
                                 "G0 Z5\n"
                                 "M30\n";

/** What the listing asked of the 3D view. */
struct ViewProbe : Comp_GCode::Host
{
    // Keeps the last request. A test that wants to prove that no request came clears markerShown
    // first and looks whether it stayed false.
    void SetSimPosition (bool shown, const POSITION& p) override
    {
        markerShown = shown;
        marker = p;
    }
    bool markerShown = false;
    POSITION marker;
};

// The listing works on the fixture's program and vertex store by reference, so both have to
// outlive it. Tests change the program first and then tell the listing through ProgramChanged,
// which does not happen by itself here.
class ProgramWindows : public CorvantixTest::LookFixture
{
protected:
    void SetUp() override
    {
        LookFixture::SetUp();
        Interpreter::BuildCodeRowIndexes();
        program = std::make_unique<Interpreter::ProgramCls>();
        program->ApplySettings (L"", MySettings);
        listing = std::make_unique<Comp_GCode> (*program, store, nullptr);
        listing->SetHost (&view);
        listing->setBounds (0, 0, 420, 300);
    }

    // The listing refers to the program, so it is destroyed first.
    void TearDown() override
    {
        listing.reset();
        program.reset();
        LookFixture::TearDown();
    }

    /** Loads the text; limitMs only bounds the wait for the load's end. */
    void load (const std::string& text, const std::wstring& name = L"test.nc", int limitMs = waitLimitMs)
    {
        // The text is passed as a pointer and a length, so the caller's string has to stay alive
        // until the wait below has ended. A failed ASSERT leaves this helper but not the calling
        // test, which goes on unless it checks for that itself.
        program->LoadMemory (nullptr, nullptr, &store, false, text.data(), (int) text.size(), name, true);
        ASSERT_TRUE (program->WaitForLoad (limitMs));
        ASSERT_TRUE (program->success);
        listing->ProgramChanged (true);
    }

    juce::Slider& slider() { return listing->GetSim().GetSlider(); }

    GCode_Vertices store;
    std::unique_ptr<Interpreter::ProgramCls> program;
    ViewProbe view;
    std::unique_ptr<Comp_GCode> listing;
};
} // namespace

TEST_F (ProgramWindows, SelectingALineMovesTheSliderAndTheSliderSelectsTheLine)
{
    load (shortProgram);
    // Taken before the first selection and compared at the end, to show that moving through the
    // listing leaves the program text as it was.
    const std::string before = program->lines.GetText (1 << 20);
    ASSERT_EQ (listing->GetLineCount(), 12);
    EXPECT_EQ (slider().getMaximum(), 1.0);

    // Line 5 (G1 X10) ends at X10: the marker goes there and the slider to its length.
    listing->SelectRow (4);
    EXPECT_EQ (listing->GetSelectedRow(), 4);
    ASSERT_TRUE (view.markerShown);
    EXPECT_NEAR (view.marker[0], 10.0, 1e-4);
    POSITION end;
    double length = 0.0;
    ASSERT_EQ (store.GetLineEnd (4, end, length), 1);
    // The slider holds the part of the whole path travelled at the line's end, from 0 to 1, so the
    // length is divided by the path length.
    EXPECT_NEAR (listing->GetSim().GetValue(), length / store.GetPathLength(), 2e-6);
    EXPECT_NEAR (listing->GetLinePosition()[0], 10.0, 1e-4);

    // A comment line takes the end of the line before it.
    listing->SelectRow (5);
    EXPECT_NEAR (view.marker[0], 10.0, 1e-4);

    // The slider at the end selects the line of the last vertex; its change arrives asynchronously.
    listing->GetSim().SetValue (1.0);
    // The last vertex belongs to G0 Z5 in row 10. M30 in row 11 moves nothing and so has no vertex
    // to be selected by.
    ASSERT_TRUE (pumpUntil ([this] { return listing->GetSelectedRow() == 10; }));
    EXPECT_NEAR (view.marker[2], 5.0, 1e-4);
    EXPECT_EQ (listing->GetSim().GetValue(), 1.0) << "the selection did not move the slider back";

    // Forward at the end stays at the end.
    listing->StepSimulation (0.1);
    EXPECT_EQ (listing->GetSim().GetValue(), 1.0);

    EXPECT_EQ (program->lines.GetText (1 << 20), before) << "the listing changed the program text";
}

TEST_F (ProgramWindows, NavigationAndFindsFollowTheirRules)
{
    load (shortProgram);
    // From nothing or row 0 or 1, Next selects row 2; Previous from row 1 selects row 0.
    listing->LineNext();
    EXPECT_EQ (listing->GetSelectedRow(), 2);
    listing->SelectRow (0);
    listing->LineNext();
    EXPECT_EQ (listing->GetSelectedRow(), 2);
    listing->SelectRow (1);
    listing->LinePrevious();
    EXPECT_EQ (listing->GetSelectedRow(), 0);
    // Next Page within a page of the end does nothing.
    listing->SelectRow (10);
    listing->LineNextPage();
    EXPECT_EQ (listing->GetSelectedRow(), 10);

    // Find Next starts after the selection and wraps; a match in row 0 is answered, not selected.
    listing->SetFindText ("x");
    listing->SelectRow (4);
    // The search ignores case, so "x" finds X. From row 4 it passes the comment, G1 Y10 and T2 and
    // stops at G2 X20 in row 8. The next one finds no X in rows 9 to 11, wraps, and stops at G0 X0
    // in row 2.
    EXPECT_EQ (listing->FindNext (true), 8);
    EXPECT_EQ (listing->GetSelectedRow(), 8);
    EXPECT_EQ (listing->FindNext (true), 2);
    listing->SetFindText ("listing");
    EXPECT_EQ (listing->FindNext (true), -1) << "comments are not searched";
    listing->SetFindText ("");
    // An empty search text matches nothing, rather than every line.
    EXPECT_EQ (listing->FindNext (true), -1);
    listing->SelectRow (3);
    EXPECT_EQ (listing->FindToolChange (true), 7);
    EXPECT_EQ (listing->FindSpindle (true), 9);
    // The answer is the row after the tool change, not the change itself: T2 stands in row 7, so 8
    // comes back.
    EXPECT_EQ (listing->FindToolChangeBefore (9), 8);

    // A program closed lists nothing and finds nothing.
    program->Close();
    listing->ProgramChanged (true);
    EXPECT_EQ (listing->GetLineCount(), 0);
    listing->LineNext();
    EXPECT_EQ (listing->GetSelectedRow(), -1);
    EXPECT_EQ (listing->FindToolChange (true), -1);
    // Without a path the slider keeps a tiny range instead of an empty one.
    EXPECT_EQ (slider().getMaximum(), 0.000001);
}

TEST_F (ProgramWindows, BookmarksToggleNavigateAndSurviveOnlyTheSameProgram)
{
    load (shortProgram);
    // The second number is the row after the last one toggled, so (6, 8) marks rows 6 and 7, and
    // (2, 3) marks row 2 alone. The list comes back in row order, whatever the order of the calls.
    listing->ToggleBookmarks (6, 8);
    listing->ToggleBookmarks (2, 3);
    EXPECT_EQ (listing->GetBookmarks(), juce::Array<int> ({ 2, 6, 7 }));
    EXPECT_EQ (listing->GetFirstBookmark(), 2);
    EXPECT_EQ (listing->GetLastBookmark(), 7);
    listing->SelectRow (3);
    listing->SelectNextBookmark();
    EXPECT_EQ (listing->GetSelectedRow(), 6);
    listing->SelectPreviousBookmark();
    EXPECT_EQ (listing->GetSelectedRow(), 2);
    listing->SelectPreviousBookmark();
    EXPECT_EQ (listing->GetSelectedRow(), 2) << "nothing before the first bookmark";
    listing->SelectAllBookmarks();
    EXPECT_EQ (listing->GetSelectedLineCount(), 3);
    // All three selected rows carry a bookmark, so toggling them removes the three.
    listing->ToggleSelectedBookmarks();
    EXPECT_TRUE (listing->GetBookmarks().isEmpty());
    // With no bookmarks the answer is 0, the same as for a bookmark in row 0. Callers have to
    // check the list to tell the two apart.
    EXPECT_EQ (listing->GetFirstBookmark(), 0);

    listing->ToggleBookmarks (4, 5);
    load (shortProgram); // the same file again
    EXPECT_TRUE (listing->IsBookmarked (4));
    // The text is the same and the name differs, so it is the name that decides whether bookmarks
    // are kept.
    load (shortProgram, L"other.nc");
    EXPECT_FALSE (listing->IsBookmarked (4));
    listing->ToggleBookmarks (4, 5);
    // False empties the listing and drops its bookmarks although the program itself is still
    // loaded.
    listing->ProgramChanged (false);
    EXPECT_EQ (listing->GetLineCount(), 0);
    EXPECT_TRUE (listing->GetBookmarks().isEmpty());
}

TEST_F (ProgramWindows, TheExecutingLineIsFollowedFromAnyThreadWithoutMovingTheSlider)
{
    load (shortProgram);
    listing->SelectRow (4);
    const double value = listing->GetSim().GetValue();
    // Cleared by hand, so that a marker request caused by the followed line would set it again.
    view.markerShown = false;
    std::thread engine ([this] { listing->SelectRowNoSimUpdateASync (8); });
    // The message loop has not run between the call and the check below, so the old row must still
    // be selected, even though the call has returned.
    engine.join();
    EXPECT_EQ (listing->GetSelectedRow(), 4) << "the call posts itself to the message thread";
    ASSERT_TRUE (pumpUntil ([this] { return listing->GetSelectedRow() == 8; }));
    EXPECT_EQ (listing->GetSim().GetValue(), value);
    EXPECT_FALSE (view.markerShown);
    // A row outside the program deselects.
    listing->SelectRowNoSimUpdate (99);
    EXPECT_EQ (listing->GetSelectedRow(), -1);
}

TEST_F (ProgramWindows, TheListingLooksAsItsReference)
{
    // The text size decides the row height and so the image; it is fixed here instead of left to
    // the default settings.
    MySettings.uiGCodeTextSize = 18;
    load (shortProgram);
    listing->setBounds (0, 0, 300, 260);
    listing->ToggleBookmarks (3, 4);
    listing->SelectRow (4);
    // Selecting a row may scroll the list, so the view is put back to the top before the image is
    // taken.
    listing->GetListBox().getViewport()->setViewPosition (0, 0);
    EXPECT_TRUE (CorvantixTest::MatchesReference (CorvantixTest::RenderComponent (*listing), "windows/listing.png",
                                                  { 8, 40 }));
}

TEST_F (ProgramWindows, AMillionLinesAreListedWithoutBeingKept)
{
    std::string text;
    // The longest line has 10 characters, so 20 for each is ample and the text is built without
    // being moved.
    text.reserve (20 * 1000000);
    for (int i = 0; i < 1000000; ++i)
        text += "G1 X" + std::to_string (i % 100) + " Y1\n";
    // A limit of 0 lets all the lines in. The program was given its settings in SetUp, so the
    // change has to be applied again before the load.
    MySettings.uiLineLimit = 0;
    program->ApplySettings (L"", MySettings);
    // A million lines under the sanitizers on a loaded machine may take a
    // good part of a minute to load; the wait is a bound, not a figure.
    ASSERT_NO_FATAL_FAILURE (load (text, L"test.nc", 180000));
    EXPECT_EQ (listing->GetLineCount(), 1000000);
    listing->SelectRow (999998);
    EXPECT_EQ (listing->GetSelectedRow(), 999998);
    // Only the rows on screen exist as components.
    EXPECT_LT (listing->GetListBox().getViewport()->getViewedComponent()->getNumChildComponents(), 100);
    POSITION end;
    double length = 0.0;
    EXPECT_EQ (store.GetLineEnd (999998, end, length), 1);
}

TEST_F (ProgramWindows, ScriptSaveReplacesTheFileWholeAndDeleteBringsBackTheDefault)
{
    // createTempFile gives an unused name and creates nothing, so the name can become a folder. A
    // folder of its own makes the count of files below meaningful.
    const juce::File folder = juce::File::createTempFile ("scripts");
    folder.createDirectory();
    const juce::File file = folder.getChildFile ("user.gcode");
    file.replaceWithText ("old\n");
    {
        Comp_Script editor (true, *program, nullptr);
        editor.setBounds (0, 0, 400, 300);
        editor.SetScript (nullptr, -1, 0, &file);
        EXPECT_TRUE (editor.GetTokeniser().disabled) << "a user file is shown uncoloured";
        EXPECT_EQ (editor.GetDocument().getAllContent().trimEnd(), "old");

        // More than 5 MiB: saved and read back whole.
        std::string bytes;
        // The lines come to about 6.6 million bytes, well over the 5242880 of 5 MiB. The numbers
        // differ from line to line, so a lost or repeated piece would show in the comparison.
        for (int i = 0; i < 450000; ++i)
            bytes += "G1 X" + std::to_string (i) + " Y" + std::to_string (i % 100) + "\n";
        ASSERT_GT (bytes.size(), (size_t) 5 * 1024 * 1024);
        const juce::String big (bytes);
        editor.GetEditor().loadContent (big);
        ASSERT_TRUE (editor.Save());
        EXPECT_EQ (file.loadFileAsString(), big);
        EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), 1) << "no temporary file is left";

        editor.Delete();
        EXPECT_FALSE (file.exists());
        EXPECT_EQ (editor.GetDocument().getAllContent(), "");
    }
    folder.deleteRecursively();
}

TEST_F (ProgramWindows, DownloadTakesTheWholeProgramAndUploadHandsItOn)
{
    std::string text;
    // The lines average 10.89 bytes, about 5.4 million in all. The margin over 5 MiB is small:
    // below roughly 481000 lines the size check fails.
    for (int i = 0; i < 500000; ++i)
        text += "G1 X" + std::to_string (i % 1000) + " Y" + std::to_string (i % 7) + "\n";
    ASSERT_GT (text.size(), (size_t) 5 * 1024 * 1024);
    MySettings.uiLineLimit = 0;
    program->ApplySettings (L"", MySettings);
    load (text, L"big.nc");

    Comp_Edit editor (true, *program);
    editor.setBounds (0, 0, 400, 300);
    EXPECT_EQ (MySettings.displayEditVisible, 1);
    editor.Download();
    EXPECT_EQ (editor.GetFileName(), "big.nc");
    std::string uploaded;
    // The uploader gets a pointer and a size, so the bytes are copied into the string during the
    // call.
    editor.SetUploader ([&uploaded] (const char* data, size_t size, const juce::String&) { uploaded.assign (data, size); });
    editor.Upload();
    EXPECT_EQ (uploaded, text) << "the editor must hold the whole program, not its first 5 MiB";
}

TEST_F (ProgramWindows, VerifyRunsOffTheMessageThread)
{
    std::string text = "G21\n";
    for (int i = 0; i < 100000; ++i)
        text += "G1 X" + std::to_string (i % 50) + " F100\n";
    text += "G1 X[1/]\n";
    CodeVerifier verifier (*program);
    bool messageRan = false, ranBeforeResult = false;
    // A correct text reports an empty string, so the start value has to be something else for the
    // waits below to tell a result from none.
    juce::String error = "(none)";
    ASSERT_TRUE (verifier.Start (text, [&] (const juce::String& e) {
        error = e;
        // Records whether the posted message had already run when the result came. The check takes
        // long enough over 100002 lines for the message to get in first, provided the message
        // thread is not blocked.
        ranBeforeResult = messageRan;
    }));
    EXPECT_FALSE (verifier.Start (text, {})) << "one check at a time";
    // The message thread is free while the check runs.
    juce::MessageManager::callAsync ([&messageRan] { messageRan = true; });
    ASSERT_TRUE (pumpUntil ([&error] { return error != "(none)"; }));
    EXPECT_TRUE (ranBeforeResult);
    EXPECT_TRUE (error.contains ("100002")) << error;

    // A correct text reports no error; a cancelled run reports nothing.
    error = "(none)";
    // The same verifier can start again once its result has been delivered.
    ASSERT_TRUE (verifier.Start ("G0 X1\nM30\n", [&error] (const juce::String& e) { error = e; }));
    ASSERT_TRUE (pumpUntil ([&error] { return error != "(none)"; }));
    EXPECT_EQ (error, "");
}

TEST_F (ProgramWindows, TheFindDialogTakesAtMostEightyCharactersAndStoresTheText)
{
    load (shortProgram);
    Comp_FindString dialog (listing.get());
    EXPECT_EQ (dialog.getWidth(), 400);
    EXPECT_EQ (dialog.GetTextBox().getText(), "") << "the dialog starts empty";
    dialog.GetTextBox().setText (juce::String::repeatedString ("a", 80), false);
    dialog.GetTextBox().moveCaretToEnd();
    // The box is full with 80 characters, so the b is refused and the length stays at 80.
    dialog.GetTextBox().insertTextAtCaret ("b");
    EXPECT_EQ (dialog.GetTextBox().getText().length(), 80);
    dialog.GetTextBox().setText ("T2", false);
    dialog.OnOK();
    EXPECT_EQ (listing->GetFindText(), "T2");
    // A dialog without a listing must take OK without reaching through the null pointer.
    Comp_FindString orphan (nullptr);
    orphan.GetTextBox().setText ("x", false);
    orphan.OnOK(); // nothing to store into
}
