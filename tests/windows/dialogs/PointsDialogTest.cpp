// The points dialog on a modal state of its own: the fit of the table, typed
// in millimetres or inches, moves the program run on top of the
// transformation of the opening, Redraw previews and Cancel restores, a table
// that cannot determine the map is refused with a message, and the rows come
// from the choices, the machine points list, the clipboard text and files.
#include "DialogTestTarget.h"

#include "support/TempFolder.h"
#include "support/gui/LookFixture.h"
#include "windows/dialogs/Comp_Points.h"

#include <gtest/gtest.h>

namespace
{
using Ends = std::vector<std::array<double, 3>>;

// GoogleTest builds a new fixture for each test, so transformation, undo list and refusals start
// afresh per test, but several dialogs within one test share them.
class PointsDialog : public CorvantixTest::LookFixture
{
protected:
    // Takes the place of the application behind the dialog: it holds the transformation being
    // changed, collects undo entries and refusal messages, and runs programs to show where the
    // moves end.
    DialogTest::Target target;

    static void ExpectEnds (const Ends& actual, const Ends& expected)
    {
        // The sizes must agree before the loop, which indexes both lists with the same i. A failed
        // ASSERT leaves only this helper; the calling test goes on.
        ASSERT_EQ (actual.size(), expected.size());
        for (size_t i = 0; i < actual.size(); ++i)
            for (int a = 0; a < 3; ++a)
                EXPECT_NEAR (actual[i][(size_t) a], expected[i][(size_t) a], 1e-9) << "move " << i << " axis " << a;
    }

    /** Rows typed into the cells as text. */
    static void Type (Comp_Points& dialog, const std::vector<std::array<const char*, 4>>& rows)
    {
        // Goes through Add and SetCell as the table does, so the text parsing is tested too. Add
        // is pressed first because SetCell needs an existing row, and the new row is taken to be
        // the last one. Columns 1 and 2 are the source X and Y, 3 and 4 the destination X and Y.
        for (const auto& r : rows)
        {
            dialog.buttonClicked (&dialog.addButton);
            const int row = (int) dialog.GetPairs().size() - 1;
            for (int c = 0; c < 4; ++c)
                dialog.SetCell (row, c + 1, r[(size_t) c]);
        }
    }
    // Calls the handler directly, without a window or a modal state, so the dialog object stays
    // usable afterwards.
    static void PressOk (Comp_Points& dialog) { dialog.buttonClicked (&dialog.GetOkButton()); }
};
} // namespace

// In the mm case the map is (x, y) -> (10 - y, x). The opening's shift acts first: program (10, 0)
// becomes (10, 5) and then (5, 10). In the inch case X1 is 25.4 mm, so (25.4, 5) becomes (50.8 -
// 5, 25.4) = (45.8, 25.4).
TEST_F (PointsDialog, TheFitMovesTheRunOnTopOfTheTransformationOfTheOpening)
{
    struct Case
    {
        const char* name;
        bool inches;
        std::vector<std::string> program;
        std::vector<std::array<const char*, 4>> rows;
        Ends expected;   // machine millimetres
    };
    // Rotation by 90 degrees about the origin and a shift of 10 in X (2 in
    // inch tables: 50.8 mm), over a transformation that already shifts Y by 5.
    const Case cases[] = {
        { "mm", false, { "G21 G1 F600 X0 Y0 Z-1", "X10", "M2" },
          { { "0", "0", "10", "0" }, { "1", "0", "10", "1" }, { "0", "1", "9", "0" } },
          { { 5, 0, -1 }, { 5, 10, -1 } } },
        { "inch", true, { "G20 G1 F10 X0 Y0 Z0", "X1", "M2" },
          { { "0", "0", "2", "0" }, { "1", "0", "2", "1" }, { "0", "1", "1", "0" } },
          { { 45.8, 0, 0 }, { 45.8, 25.4, 0 } } },
    };
    for (const auto& k : cases)
    {
        SCOPED_TRACE (k.name);
        MySettings.units = k.inches ? 1 : 0;
        // Both cases use the same target, so the transformation and the undo entry of the first
        // must go before the second starts.
        target.GetTransformation().Reset();
        target.undo.clear();
        ASSERT_TRUE (target.GetTransformation().Shift (0, 5, 0));
        // A copy, taken before the dialog exists, because OK changes the target's transformation
        // and the undo entry is compared with the state before that.
        const TransformationCls opening = target.GetTransformation();
        Comp_Points dialog (target);
        Type (dialog, k.rows);
        PressOk (dialog);
        EXPECT_TRUE (target.refusals.isEmpty());
        ExpectEnds (target.Ends (k.program), k.expected);
        ASSERT_EQ (target.undo.size(), 1u);
        // Compared exactly, without a tolerance: undo has to bring back the very same twelve
        // elements, not a recalculated approximation.
        for (int i = 0; i < 12; ++i)
            EXPECT_EQ (target.undo[0].GetElement (i), opening.GetElement (i)) << "the undo entry is the opening's";
    }
}

// An affine map in the plane has six unknowns and a pair gives two equations, so three pairs with
// sources off a common line are the minimum. In the third table the images (1, 1) and (2, 2) lie
// on one line through (0, 0), so the determinant is 1 * 2 - 1 * 2 = 0.
TEST_F (PointsDialog, ATableThatCannotDetermineTheMapIsRefusedAndChangesNothing)
{
    ASSERT_TRUE (target.GetTransformation().Shift (3, 0, 0));
    const Ends before = target.Ends (DialogTest::Square());
    const std::vector<std::vector<std::array<const char*, 4>>> tables = {
        { { "0", "0", "10", "0" }, { "1", "0", "11", "0" } },                               // two pairs
        { { "0", "0", "0", "0" }, { "1", "1", "4", "0" }, { "2", "2", "0", "4" } },         // sources on a line
        { { "0", "0", "0", "0" }, { "1", "0", "1", "1" }, { "0", "1", "2", "2" } },         // the map folds
    };
    // Counts on across the tables because the target keeps its refusals. Each table adds one for
    // Redraw and one for OK, which makes six after the loop.
    int refusals = 0;
    for (const auto& rows : tables)
    {
        Comp_Points dialog (target);
        Type (dialog, rows);
        dialog.buttonClicked (&dialog.redrawButton);
        EXPECT_EQ (target.refusals.size(), ++refusals) << "Redraw tells why";
        PressOk (dialog);
        EXPECT_EQ (target.refusals.size(), ++refusals) << "OK tells why";
        EXPECT_TRUE (target.undo.empty());
        ExpectEnds (target.Ends (DialogTest::Square()), before);
    }
    // An empty table: OK changes nothing and says nothing.
    Comp_Points dialog (target);
    PressOk (dialog);
    EXPECT_EQ (target.refusals.size(), refusals);
    EXPECT_TRUE (target.undo.empty());
    ExpectEnds (target.Ends (DialogTest::Square()), before);
}

// The fit is applied to the transformation found at opening, not to the one left by the previous
// preview. Otherwise the second Redraw would shift X by 20 instead of 10.
TEST_F (PointsDialog, RedrawPreviewsAndCancelRestoresTheOpening)
{
    const Ends before = target.Ends (DialogTest::Square());
    Comp_Points dialog (target);
    Type (dialog, { { "0", "0", "10", "0" }, { "1", "0", "11", "0" }, { "0", "1", "10", "1" } });
    EXPECT_FALSE (target.GetTransformation().IsActive()) << "typed rows wait for Redraw or OK";
    dialog.buttonClicked (&dialog.redrawButton);
    EXPECT_NEAR (target.GetTransformation().GetShiftX(), 10, 1e-9);
    dialog.buttonClicked (&dialog.redrawButton);
    EXPECT_NEAR (target.GetTransformation().GetShiftX(), 10, 1e-9) << "a second preview does not add up";
    // Previews leave no undo entry, so Cancel itself has to put the opening's transformation back.
    dialog.buttonClicked (&dialog.GetCancelButton());
    EXPECT_FALSE (target.GetTransformation().IsActive());
    EXPECT_TRUE (target.undo.empty());
    ExpectEnds (target.Ends (DialogTest::Square()), before);
}

TEST_F (PointsDialog, RowsFromTheChoicesAndTheMachinePoints)
{
    MySettings.units = 1;
    target.machine = POSITION::Zero();
    // Positions are held in millimetres while the cells show inches: 25.4 and 50.8 read as 1 and
    // 2.
    target.machine.SetXYZ (VECTOR (25.4, 50.8, -10));
    target.cameraOffset = POSITION::Zero();
    target.cameraOffset.SetXYZ (VECTOR (25.4, 0, 0));
    Comp_Points dialog (target);
    // Set without a notification, so the choice alone triggers nothing; Add reads both choices
    // when it is pressed.
    dialog.sourceChoice.SetSelectedId (Comp_Points::zero, juce::dontSendNotification);
    dialog.destinationChoice.SetSelectedId (Comp_Points::position, juce::dontSendNotification);
    dialog.buttonClicked (&dialog.addButton);
    ASSERT_EQ (dialog.GetPairs().size(), 1u);
    EXPECT_EQ (dialog.GetSelectedRow(), 0);
    EXPECT_NEAR (dialog.GetCell (0, 3), 1, 1e-12) << "display units";
    EXPECT_NEAR (dialog.GetCell (0, 4), 2, 1e-12);

    dialog.destinationChoice.SetSelectedId (Comp_Points::camera, juce::dontSendNotification);
    // Refills only the destination of the selected row. The camera is the machine position plus
    // the camera offset: 25.4 + 25.4 = 50.8 mm, shown as 2.
    dialog.buttonClicked (&dialog.destinationTake);
    EXPECT_NEAR (dialog.GetCell (0, 3), 2, 1e-12);
    // A choice whose value is not defined leaves its side as it is; "---" too.
    target.line = POSITION::Undefined();
    dialog.sourceChoice.SetSelectedId (Comp_Points::programLine, juce::dontSendNotification);
    dialog.SetCell (0, 1, "1,5");
    EXPECT_DOUBLE_EQ (dialog.GetCell (0, 1), 1.5) << "a comma reads as a point";
    dialog.buttonClicked (&dialog.updateButton);
    EXPECT_DOUBLE_EQ (dialog.GetCell (0, 1), 1.5);
    dialog.SetCell (0, 2, "abc");
    EXPECT_EQ (dialog.GetCell (0, 2), 0) << "text that is no number stores 0";

    // From Points into the destinations from the selected row on, appending rows.
    dialog.GetPairs().assign (3, PointPair {});
    dialog.Refresh();
    dialog.SelectRow (2);
    target.points.AddVertex (Corvantix::Vertex (POSITION (1, 2, 0)));
    target.points.AddVertex (Corvantix::Vertex (POSITION::Undefined()));
    target.points.AddVertex (Corvantix::Vertex (POSITION (3, 4, 0)));
    // The undefined point takes no row with either choice: row 2 gets (1, 2) and the appended row
    // 3 gets (3, 4). The second pass starts at row 2 again and overwrites the same rows, so the
    // count stays 4. The numbers arrive unconverted although the display unit is inch.
    for (const int id : { (int) Comp_Points::fromPoints, (int) Comp_Points::fromPointsGap })
    {
        dialog.destinationChoice.SetSelectedId (id, juce::dontSendNotification);
        dialog.ValueChangedInt (&dialog.destinationChoice, id);
        // These entries act at once, and the choice then falls back to none.
        EXPECT_EQ (dialog.destinationChoice.GetSelectedId(), (int) Comp_Points::none);
        ASSERT_EQ (dialog.GetPairs().size(), 4u) << id;
        EXPECT_EQ (dialog.GetCell (2, 3), 1);
        EXPECT_EQ (dialog.GetCell (2, 4), 2);
        EXPECT_EQ (dialog.GetCell (3, 3), 3);
        EXPECT_EQ (dialog.GetCell (3, 1), 0) << "the sources are not touched";
    }

    // Delete selects the same index, or the one before at the end.
    dialog.SelectRow (3);
    // Of four rows the last is deleted; index 3 no longer exists, so the selection moves to 2.
    dialog.buttonClicked (&dialog.deleteButton);
    EXPECT_EQ (dialog.GetSelectedRow(), 2);
    dialog.SelectRow (-1);
    dialog.buttonClicked (&dialog.deleteButton);
    EXPECT_EQ (dialog.GetPairs().size(), 3u) << "without a selected row nothing is deleted";
}

TEST_F (PointsDialog, CopyPasteAndFilesKeepTheRows)
{
    Comp_Points dialog (target);
    dialog.GetPairs() = { { 1, 2, 3, 4 } };
    // Six decimals per value, and a space after each one including the last.
    EXPECT_EQ (dialog.CopyText(), "X1.000000 Y2.000000 U3.000000 V4.000000 ");
    dialog.GetPairs().push_back ({ -0.5, 0, 10.25, 7 });
    const auto text = dialog.CopyText();
    // The comment line and the row without a V are skipped and the leading blanks do no harm.
    // Pasting replaces the table: two rows remain, not four.
    dialog.PasteText ("; a comment\n  " + text + "\nX1 Y2 U3\n");
    ASSERT_EQ (dialog.GetPairs().size(), 2u);
    EXPECT_EQ (dialog.GetCell (1, 1), -0.5);
    EXPECT_EQ (dialog.GetCell (1, 3), 10.25);
    // Text without a single complete row still replaces the table and so empties it.
    dialog.PasteText ("nothing here");
    EXPECT_TRUE (dialog.GetPairs().empty());

    CorvantixTest::TempFolder folder;
    const auto file = folder.File ("pairs.csv");
    dialog.PasteText (text);
    ASSERT_TRUE (dialog.SaveFile (file));
    // A second dialog with an empty table, so its rows can only have come from the file.
    Comp_Points other (target);
    ASSERT_TRUE (other.LoadFile (file));
    ASSERT_EQ (other.GetPairs().size(), 2u);
    EXPECT_EQ (other.CopyText(), text);
    EXPECT_FALSE (other.LoadFile (folder.File ("missing.csv")));
}
