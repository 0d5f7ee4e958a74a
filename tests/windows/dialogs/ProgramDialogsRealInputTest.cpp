// The program dialogs in their windows on the X server, driven with xdotool
// as an operator would: a value typed (also as an expression) and OK change
// the program run or the settings, Cancel and Escape change nothing; and each
// dialog as its committed reference image.
#include "../../widgets/input/XDo.h"
#include "DialogTestTarget.h"

#include "interpreter/state/ModalStateCls.h"
#include "shell/Form_Comp.h"
#include "shell/gfx/MyDocumentWindow.h"
#include "support/gui/ImageCompare.h"
#include "support/gui/LookFixture.h"
#include "windows/dialogs/Comp_CamOffset.h"
#include "windows/dialogs/Comp_ControllerParams.h"
#include "windows/dialogs/Comp_Coord.h"
#include "windows/dialogs/Comp_CoordSys.h"
#include "windows/dialogs/Comp_Points.h"
#include "windows/dialogs/Comp_Trans.h"
#include "windows/dialogs/Comp_TransformSteps.h"
#include "windows/dialogs/Comp_Warp.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
/** A dialog in a modal window of its own, as the application shows them. */
template <typename Dialog>
struct OpenDialog
{
    // The window shows the form that wraps the dialog. The modal callback stores the return value
    // through this, so the object must stay in place until the callback has run.
    explicit OpenDialog (Dialog* d)
    {
        dialog = d;
        auto* form = new Form_Comp (d, true);
        window = new MyDocumentWindow (form, false, false, false, false, d->getWidth(), d->getHeight(), false);
        window->setTopLeftPosition (60, 60);
        window->setVisible (true);
        // The window takes the keyboard focus as it turns modal; without it keys such as Escape
        // would not reach the dialog.
        window->enterModalState (true, juce::ModalCallbackFunction::create ([this] (int r) { result = r; }));
        // Gives the X server and the message loop time to show the window before xdotool clicks
        // into it.
        XDo::Pump (300);
    }
    ~OpenDialog()
    {
        // The window may already be gone after OK or Cancel. The safe pointer is null then, which
        // prevents a second delete; a window still open, as after a failed assertion, is removed
        // here.
        if (auto* w = window.getComponent())
            delete w;
        // Lets pending messages through while this object still exists, because the modal callback
        // writes to it.
        XDo::Pump (50);
    }
    // Closing is asynchronous after a click, so messages are pumped in up to 50 rounds until the
    // callback has stored a result. Returns false if the dialog is still open after that, so a
    // test fails instead of hanging.
    bool WaitClosed()
    {
        for (int i = 0; i < 50 && result < 0; ++i)
            XDo::Pump (100);
        return result >= 0;
    }

    // Safe pointers, because closing can delete the components while a test still holds this
    // object. After WaitClosed, tests read the target or the settings rather than the dialog.
    juce::Component::SafePointer<Dialog> dialog;
    juce::Component::SafePointer<MyDocumentWindow> window;
    // Stays -1 while the dialog is open. The tests expect 1 after Cancel and 2 after OK.
    int result = -1;
};

// A link on which each exchange fails with a negative code and leaves the reply untouched. The
// parameters dialog must then keep OK disabled.
struct NoController final : public ControllerParamsLink
{
    int Exchange (int, int, int, const uint8_t*, uint8_t*) override { return -5; }
    void ShowRefusal (const juce::String&, const juce::String&) override {}
};

/** Answers the read with DHCP on, 192.168.0.10/24, port 4357; keeps what command 2 sends. */
struct Controller final : public ControllerParamsLink
{
    ControllerNetworkParams stored;
    int writes = 0;
    Controller()
    {
        stored.dhcp = true;
        // The first octet is in the lowest byte: 192 at bit 0, 168 at bit 8, 0 at bit 16 and 10 at
        // bit 24. The mask below follows the same order, so its 24 low bits cover the first three
        // octets.
        stored.ip = 192u | (168u << 8) | (10u << 24);
        stored.mask = 0x00ffffffu;
        stored.port = 4357;
        stored.mac = 0x0000563412ab02ull;
    }
    // Answers any command with the stored parameters. After a write the reply therefore already
    // carries the new values.
    int Exchange (int command, int, int, const uint8_t* payload, uint8_t* reply) override
    {
        if (command == 2)
        {
            // The payload comes without the first 8 bytes of the packet, while FromPacket expects
            // a whole one. It is copied behind 8 zero bytes: 8 + 504 = 512.
            uint8_t packet[512] {};
            std::memcpy (packet + 8, payload, 504);
            stored = ControllerNetworkParams::FromPacket (packet);
            ++writes;
        }
        // Cleared first, so that bytes ToPacket does not set read as zero and not as leftovers of
        // the caller's buffer.
        std::memset (reply, 0, 512);
        stored.ToPacket (reply);
        return 0;
    }
    void ShowRefusal (const juce::String&, const juce::String&) override {}
};

// Input goes through the real X server, so focus, hit testing and the modal state take part,
// unlike in tests that call the handlers directly.
class ProgramDialogsRealInput : public CorvantixTest::LookFixture
{
protected:
    void SetUp() override
    {
        LookFixture::SetUp();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so a missing tool gives
        // one clear message and not a series of failed clicks.
        ASSERT_TRUE (XDo::IsAvailable()) << "xdotool is missing: run scripts/setup.sh";
    }

    // Ctrl+A selects the old text so that typing replaces it, and Return commits the value.
    // Without the pump at the end a test could read the slider before the change has been handled.
    // A failed ASSERT leaves only this helper.
    static void TypeInto (MySlider& slider, const juce::String& text)
    {
        ASSERT_TRUE (XDo::ClickCentre (*slider.GetTextBox()));
        ASSERT_TRUE (XDo::Key ("ctrl+a"));
        ASSERT_TRUE (XDo::Type (text));
        ASSERT_TRUE (XDo::Key ("Return"));
        XDo::Pump (100);
    }

    // Clicks near the left edge at half height, on the first button of the group. It toggles: the
    // same call that ticks an axis switches DHCP off in the controller test.
    static void Tick (MyRadioButton& group)
    {
        auto* button = group.GetButton (0);
        ASSERT_NE (button, nullptr);
        ASSERT_TRUE (XDo::Click (*button, { 9, button->getHeight() / 2 }));
        XDo::Pump (100);
    }

    // Outlives the dialogs opened in a test, so a second dialog finds the transformation the first
    // one left.
    DialogTest::Target target;
};
}

TEST_F (ProgramDialogsRealInput, ShiftTypedAsAnExpressionInInchMovesTheProgram)
{
    MySettings.units = 1;
    // With expressions switched on, the text 4/2 is evaluated to 2 when Return commits it.
    MySettings.enableExprEval = 1;
    OpenDialog<Comp_Shift> open (new Comp_Shift (target));
    ASSERT_NE (open.dialog.getComponent(), nullptr);
    TypeInto (open.dialog->shift[0], "4/2");
    EXPECT_DOUBLE_EQ (open.dialog->shift[0].GetValue(), 2);
    ASSERT_TRUE (XDo::ClickCentre (open.dialog->GetOkButton()));
    ASSERT_TRUE (open.WaitClosed());
    EXPECT_EQ (open.result, 2);
    // X1 under G20 is 25.4 mm and the typed shift of 2 inch is 50.8 mm, so the move ends at 76.2
    // mm.
    const auto ends = target.Ends ({ "G20 G0 X1 Y0", "M2" });
    ASSERT_EQ (ends.size(), 1u);
    EXPECT_NEAR (ends[0][0], 25.4 + 50.8, 1e-9);
    EXPECT_EQ (target.undo.size(), 1u);
}

// Index 1 is Y: after OK the program point (3, 4) ends at (3, -4). The cancelled dialog has its
// own block, so its window is gone before the next one opens.
TEST_F (ProgramDialogsRealInput, MirrorTickAndOkMirrorsCancelDoesNothing)
{
    {
        OpenDialog<Comp_Mirror> open (new Comp_Mirror (target));
        Tick (open.dialog->axes[1]);
        ASSERT_TRUE (XDo::ClickCentre (open.dialog->GetCancelButton()));
        ASSERT_TRUE (open.WaitClosed());
        EXPECT_EQ (open.result, 1);
        EXPECT_FALSE (target.GetTransformation().IsActive());
        EXPECT_TRUE (target.undo.empty());
    }
    OpenDialog<Comp_Mirror> open (new Comp_Mirror (target));
    Tick (open.dialog->axes[1]);
    ASSERT_TRUE (XDo::ClickCentre (open.dialog->GetOkButton()));
    ASSERT_TRUE (open.WaitClosed());
    EXPECT_EQ (open.result, 2);
    const auto ends = target.Ends ({ "G21 G0 X3 Y4", "M2" });
    ASSERT_EQ (ends.size(), 1u);
    EXPECT_DOUBLE_EQ (ends[0][0], 3);
    EXPECT_DOUBLE_EQ (ends[0][1], -4);
}

// The second dialog works on top of the rotation left by the first, so the factor 3 stretches
// along the machine's X and not along the program's.
TEST_F (ProgramDialogsRealInput, RotateAndScaleTypedThenOk)
{
    {
        OpenDialog<Comp_Rotate> open (new Comp_Rotate (target));
        TypeInto (open.dialog->planeXY, "90");
        ASSERT_TRUE (XDo::ClickCentre (open.dialog->GetOkButton()));
        ASSERT_TRUE (open.WaitClosed());
    }
    {
        OpenDialog<Comp_Scale> open (new Comp_Scale (target));
        TypeInto (open.dialog->factors[0], "3");
        // A refused factor keeps the window open and the transformation as it was.
        for (auto& f : open.dialog->factors)
            f.SetValue (0.0001);
        ASSERT_TRUE (XDo::ClickCentre (open.dialog->GetOkButton()));
        // Only time can show that nothing closes: the messages are pumped first, then the window
        // must still exist.
        XDo::Pump (200);
        EXPECT_NE (open.window.getComponent(), nullptr);
        EXPECT_EQ (target.refusals.size(), 1);
        // The loop above has overwritten all factors, including the 3 typed before, so each one is
        // typed again.
        TypeInto (open.dialog->factors[0], "3");
        for (int i : { 1, 2 })
            TypeInto (open.dialog->factors[(size_t) i], "1");
        ASSERT_TRUE (XDo::ClickCentre (open.dialog->GetOkButton()));
        ASSERT_TRUE (open.WaitClosed());
    }
    // Rotate first, then scale X: (1, 0) -> (0, 1) -> (0, 1); (0, 1) -> (-1, 0) -> (-3, 0).
    const auto ends = target.Ends ({ "G21 G0 X1 Y0", "X0 Y1", "M2" });
    ASSERT_EQ (ends.size(), 2u);
    EXPECT_NEAR (ends[0][0], 0, 1e-9);
    EXPECT_NEAR (ends[0][1], 1, 1e-9);
    EXPECT_NEAR (ends[1][0], -3, 1e-9);
    EXPECT_NEAR (ends[1][1], 0, 1e-9);
}

// Coefficient 9 is the shift in X. The first dialog shows that a value committed with Return stays
// inside the dialog and that Escape discards it; the second that OK hands it over.
TEST_F (ProgramDialogsRealInput, TransformationTypedCoefficientAndOkOrEscape)
{
    {
        OpenDialog<Comp_Trans> open (new Comp_Trans (target));
        TypeInto (open.dialog->coefficients[9], "12.5");
        EXPECT_FALSE (target.GetTransformation().IsActive());   // typed values wait for OK
        ASSERT_TRUE (XDo::Key ("Escape"));
        ASSERT_TRUE (open.WaitClosed());
        EXPECT_FALSE (target.GetTransformation().IsActive());
    }
    OpenDialog<Comp_Trans> open (new Comp_Trans (target));
    TypeInto (open.dialog->coefficients[9], "12.5");
    ASSERT_TRUE (XDo::ClickCentre (open.dialog->GetOkButton()));
    ASSERT_TRUE (open.WaitClosed());
    EXPECT_EQ (open.result, 2);
    EXPECT_DOUBLE_EQ (target.GetTransformation().GetShiftX(), 12.5);
}

// Four corners of a 10 by 10 square, all at Z 1, surround the point X5 Y5. The correction there is
// 1 whatever the weighting between the corners, so Z0 ends at 1.
TEST_F (ProgramDialogsRealInput, WarpTakesTheMachinePointsAndCorrectsZ)
{
    target.points.AddVertex (Corvantix::Vertex (POSITION (0, 0, 1)));
    target.points.AddVertex (Corvantix::Vertex (POSITION (10, 0, 1)));
    target.points.AddVertex (Corvantix::Vertex (POSITION (0, 10, 1)));
    target.points.AddVertex (Corvantix::Vertex (POSITION (10, 10, 1)));
    // Run before the points are taken, to show that the height comes from the warp and not from
    // the program.
    const auto before = target.Ends ({ "G21 G1 F600 X5 Y5 Z0", "M2" });
    OpenDialog<Comp_Warp> open (new Comp_Warp (target));
    ASSERT_TRUE (XDo::ClickCentre (open.dialog->pointsButton));
    XDo::Pump (100);
    // The button writes straight into the state of the run, without waiting for OK. The resolution
    // below likewise reaches the settings as soon as Return commits it.
    EXPECT_EQ (target.run.state.warpPoints.GetCount(), 4);
    EXPECT_TRUE (open.dialog->countLabel.getText().endsWith (": 4"));
    TypeInto (open.dialog->resolution, "2.5");
    EXPECT_DOUBLE_EQ (MySettings.warpResolution, 2.5);
    // Cancel closes the window but keeps the points, as the program run after it shows.
    ASSERT_TRUE (XDo::ClickCentre (open.dialog->GetCancelButton()));
    ASSERT_TRUE (open.WaitClosed());
    const auto after = target.Ends ({ "G21 G1 F600 X5 Y5 Z0", "M2" });
    ASSERT_FALSE (before.empty());
    ASSERT_FALSE (after.empty());
    EXPECT_NEAR (before.back()[2], 0, 1e-9);
    // The last move is checked, not the first, so the result does not depend on how many pieces
    // the move is divided into.
    EXPECT_NEAR (after.back()[2], 1, 1e-9);
}

TEST_F (ProgramDialogsRealInput, PointsTypedIntoTheCellsFitTheProgramAndACollinearSetIsRefused)
{
    // Double-clicks a cell, types the value and confirms it with Return.
    const auto typeCell = [] (Comp_Points& dialog, int row, int column, const juce::String& text) {
        // The column comes before the row here, the reverse of SetCell and GetCell. The result is
        // null if the cell has no component at the moment, which would otherwise crash the next
        // step.
        auto* cell = dialog.table.getCellComponent (column, row);
        ASSERT_NE (cell, nullptr) << row << " " << column;
        ASSERT_TRUE (XDo::MoveTo (*cell, cell->getLocalBounds().getCentre()));
        // Both clicks go out in one xdotool call, 80 ms apart, so they count as one double click,
        // which opens the cell's editor.
        ASSERT_TRUE (XDo::Run ({ "click", "--repeat", "2", "--delay", "80", "1" }));
        XDo::Pump (100);
        ASSERT_TRUE (XDo::Key ("ctrl+a"));
        ASSERT_TRUE (XDo::Type (text));
        ASSERT_TRUE (XDo::Key ("Return"));
        XDo::Pump (100);
    };
    // Adds each row just before filling it. Columns count from 1 in the table and from 0 in the
    // array, hence c + 1.
    const auto typeTable = [&] (Comp_Points& dialog, const std::vector<std::array<const char*, 4>>& rows) {
        for (size_t r = 0; r < rows.size(); ++r)
        {
            ASSERT_TRUE (XDo::ClickCentre (dialog.addButton));
            XDo::Pump (100);
            for (int c = 0; c < 4; ++c)
                typeCell (dialog, (int) r, c + 1, rows[r][(size_t) c]);
        }
    };
    {
        // Sources on one line: OK says why and the window stays open; Cancel closes it.
        OpenDialog<Comp_Points> open (new Comp_Points (target));
        // The sources (0, 0), (1, 1) and (2, 2) lie on one line, so they say nothing about the
        // direction across it and no map can be determined.
        typeTable (*open.dialog, { { "0", "0", "0", "0" }, { "1", "1", "5", "0" }, { "2", "2", "0", "5" } });
        ASSERT_EQ (open.dialog->GetPairs().size(), 3u);
        EXPECT_DOUBLE_EQ (open.dialog->GetCell (2, 4), 5);
        ASSERT_TRUE (XDo::ClickCentre (open.dialog->GetOkButton()));
        // There is no closing to wait for after a refusal. The pump gives a wrongly accepted OK
        // time to show up in result.
        XDo::Pump (300);
        EXPECT_EQ (open.result, -1) << "refused: the dialog stays open";
        EXPECT_EQ (target.refusals.size(), 1);
        EXPECT_FALSE (target.GetTransformation().IsActive());
        ASSERT_TRUE (XDo::ClickCentre (open.dialog->GetCancelButton()));
        ASSERT_TRUE (open.WaitClosed());
    }
    const auto before = target.Ends ({ "G21 G0 X1 Y0", "M2" });
    OpenDialog<Comp_Points> open (new Comp_Points (target));
    // The three pairs describe a plain shift of 10 in X, so X1 ends at 11. The last cell is typed
    // with a comma, which must read as 1.0; otherwise the fit would not keep Y at 0.
    typeTable (*open.dialog, { { "0", "0", "10", "0" }, { "1", "0", "11", "0" }, { "0", "1", "10", "1,0" } });
    ASSERT_TRUE (XDo::ClickCentre (open.dialog->GetOkButton()));
    ASSERT_TRUE (open.WaitClosed());
    EXPECT_EQ (open.result, 2);
    EXPECT_EQ (target.undo.size(), 1u);
    const auto after = target.Ends ({ "G21 G0 X1 Y0", "M2" });
    ASSERT_EQ (before.size(), 1u);
    ASSERT_EQ (after.size(), 1u);
    EXPECT_NEAR (before[0][0], 1, 1e-9);
    EXPECT_NEAR (after[0][0], 11, 1e-9);
    EXPECT_NEAR (after[0][1], 0, 1e-9);
}

TEST_F (ProgramDialogsRealInput, CoordinateSetterTypedMarkedAndOk)
{
    MySettings.units = 1;
    OpenDialog<Comp_Coord> open (new Comp_Coord ("Move To", true, target));
    CoordSetterValues accepted;
    // The accepted values leave the dialog only through this callback. They are copied, because
    // the dialog is closed when they are checked.
    open.dialog->onAccepted = [&] (const CoordSetterValues& v) { accepted = v; };
    TypeInto (open.dialog->GetAxisRow (1), "2");
    Tick (open.dialog->GetMark (1));
    // Row 9 is the rotation. Its 45 is an angle and comes out unchanged, while the 2 in row 1 is a
    // length in inches and comes out as 50.8 mm.
    TypeInto (open.dialog->GetAxisRow (9), "45");
    Tick (open.dialog->GetMark (9));
    ASSERT_TRUE (XDo::ClickCentre (open.dialog->GetOkButton()));
    ASSERT_TRUE (open.WaitClosed());
    EXPECT_EQ (open.result, 2);
    EXPECT_NEAR (accepted.values[1], 50.8, 1e-9);
    EXPECT_EQ (accepted.axisFlags[1], 1.0);
    // An axis that was not marked keeps its flag at 0; only marked rows are handed on as chosen.
    EXPECT_EQ (accepted.axisFlags[0], 0.0);
    EXPECT_DOUBLE_EQ (accepted.rotation, 45);
    EXPECT_TRUE (accepted.rotationFlag);
}

// Typed points stay in the dialog until OK: after Cancel the setting still has its starting value
// 0, after OK it holds 7.5.
TEST_F (ProgramDialogsRealInput, CameraOffsetTypedOkAndCancel)
{
    {
        OpenDialog<Comp_CamOffset> open (new Comp_CamOffset (MySettings));
        TypeInto (open.dialog->point1[0], "7.5");
        ASSERT_TRUE (XDo::ClickCentre (open.dialog->GetCancelButton()));
        ASSERT_TRUE (open.WaitClosed());
        EXPECT_EQ (MySettings.cameraOffset1[0], 0);
    }
    OpenDialog<Comp_CamOffset> open (new Comp_CamOffset (MySettings));
    TypeInto (open.dialog->point1[0], "7.5");
    ASSERT_TRUE (XDo::ClickCentre (open.dialog->GetOkButton()));
    ASSERT_TRUE (open.WaitClosed());
    EXPECT_EQ (MySettings.cameraOffset1[0], 7.5);
}

TEST_F (ProgramDialogsRealInput, ControllerParametersEditedAndSent)
{
    {
        // Declared before the dialog that uses it. Locals are destroyed in reverse order, so the
        // link outlives the dialog; the same holds for the controller below.
        NoController none;
        OpenDialog<Comp_ControllerParams> open (new Comp_ControllerParams (none));
        EXPECT_FALSE (open.dialog->GetOkButton().isEnabled());
        ASSERT_TRUE (XDo::ClickCentre (open.dialog->GetCancelButton()));
        ASSERT_TRUE (open.WaitClosed());
    }
    Controller controller;
    OpenDialog<Comp_ControllerParams> open (new Comp_ControllerParams (controller));
    // The first read has succeeded, so OK is enabled as soon as the dialog opens.
    ASSERT_TRUE (open.dialog->GetOkButton().isEnabled());
    Tick (open.dialog->dhcp);   // off: the address must now be a usable host address
    ASSERT_TRUE (XDo::ClickCentre (open.dialog->GetOkButton()));
    ASSERT_TRUE (open.WaitClosed());
    // Exactly one write command for one OK. The port was not touched and must survive the way
    // through the packet and back.
    EXPECT_EQ (controller.writes, 1);
    EXPECT_FALSE (controller.stored.dhcp);
    EXPECT_EQ (controller.stored.port, 4357u);
}

TEST_F (ProgramDialogsRealInput, CoordinateSystemsTypedAddedAndOkMoveTheProgramCancelKeepsTheTable)
{
    MySettings.units = 1;
    MySettings.enableExprEval = 1;
    // A reference into the state of the run, so what OK writes to the table is what the later
    // program uses.
    auto& table = target.run.state.coordSystemTable;
    auto* g54 = table.Add (1);
    g54->number = 1;
    g54->offset = POSITION::Zero();
    // Table offsets are in millimetres even though the display unit is inch, so this system shifts
    // X by 5 mm.
    g54->offset[0] = 5;
    g54->comment = "vice";
    // Unlike TypeInto this sends no Return; the name is taken from the editor when Add is pressed.
    const auto typeName = [] (MyTextEditor& editor, const juce::String& text) {
        ASSERT_TRUE (XDo::ClickCentre (editor));
        ASSERT_TRUE (XDo::Key ("ctrl+a"));
        ASSERT_TRUE (XDo::Type (text));
        XDo::Pump (100);
    };
    {
        // Deleting the one system and cancelling leaves the table as it was.
        OpenDialog<Comp_CoordSys> open (new Comp_CoordSys (table, {}, {}));
        ASSERT_EQ (open.dialog->getNumRows(), 1);
        // Typing a number that exists selects its row and loads its name, which gives Delete
        // something to work on.
        TypeInto (open.dialog->number, "1");
        EXPECT_EQ (open.dialog->list.getSelectedRow(), 0);
        EXPECT_EQ (open.dialog->name.getText(), "vice");
        ASSERT_TRUE (XDo::ClickCentre (open.dialog->deleteButton));
        XDo::Pump (100);
        EXPECT_EQ (open.dialog->getNumRows(), 0);
        ASSERT_TRUE (XDo::ClickCentre (open.dialog->GetCancelButton()));
        ASSERT_TRUE (open.WaitClosed());
        EXPECT_EQ (open.result, 1);
        // The dialog edits its own copy of the list, so the row deleted there is still in the
        // table after Cancel.
        ASSERT_NE (table.Find (1), nullptr);
        EXPECT_EQ (table.Find (1)->offset[0], 5);
    }
    OpenDialog<Comp_CoordSys> open (new Comp_CoordSys (table, {}, {}));
    // System 2 (G55): a number nobody has enables Add; offsets in inch, one as an expression.
    TypeInto (open.dialog->number, "2");
    EXPECT_TRUE (open.dialog->addButton.isEnabled());
    typeName (open.dialog->name, "fixture");
    // An expression in inches: 1/2 inch is 12.7 mm, and the -2 below is -50.8 mm.
    TypeInto (open.dialog->offsetXYZ.first, "1/2");
    TypeInto (open.dialog->offsetXYZ.second, "-2");
    ASSERT_TRUE (XDo::ClickCentre (open.dialog->addButton));
    XDo::Pump (100);
    ASSERT_EQ (open.dialog->getNumRows(), 2);
    EXPECT_EQ (open.dialog->list.getSelectedRow(), 1);
    EXPECT_EQ (table.Find (2), nullptr) << "nothing reaches the table before OK";
    ASSERT_TRUE (XDo::ClickCentre (open.dialog->GetOkButton()));
    ASSERT_TRUE (open.WaitClosed());
    EXPECT_EQ (open.result, 2);
    ASSERT_NE (table.Find (2), nullptr);
    EXPECT_EQ (table.Find (2)->comment, "fixture");

    // G55 puts the point (1, 1) at 12.7 + 1 = 13.7 and -50.8 + 1 = -49.8. G54 still has its X
    // offset of 5 mm and gives (6, 1), so adding a system has not disturbed the existing one.
    const auto ends = target.Ends ({ "G21 G55 G0 X1 Y1", "G54 X1 Y1", "M2" });
    ASSERT_EQ (ends.size(), 2u);
    EXPECT_NEAR (ends[0][0], 12.7 + 1, 1e-9);
    EXPECT_NEAR (ends[0][1], -50.8 + 1, 1e-9);
    EXPECT_NEAR (ends[1][0], 5 + 1, 1e-9);
    EXPECT_NEAR (ends[1][1], 1, 1e-9);
}

// Renders the dialogs without opening windows. The target and the controller are declared before
// the list of shots, so they outlive the dialogs that refer to them.
TEST_F (ProgramDialogsRealInput, LookAsTheirReferences)
{
    NoController none;
    Controller controller;
    // Owns the dialog as a plain component, which lets dialogs of different types share one list.
    struct Shot { std::unique_ptr<juce::Component> dialog; const char* file; };
    std::vector<Shot> shots;
    shots.push_back ({ std::make_unique<Comp_Mirror> (target), "windows/dialogs/mirror.png" });
    shots.push_back ({ std::make_unique<Comp_Rotate> (target), "windows/dialogs/rotate.png" });
    shots.push_back ({ std::make_unique<Comp_Scale> (target), "windows/dialogs/scale.png" });
    shots.push_back ({ std::make_unique<Comp_Shift> (target), "windows/dialogs/shift.png" });
    shots.push_back ({ std::make_unique<Comp_Trans> (target), "windows/dialogs/transformation.png" });
    shots.push_back ({ std::make_unique<Comp_Warp> (target), "windows/dialogs/warp.png" });
    {
        auto points = std::make_unique<Comp_Points> (target);
        points->GetPairs() = { { 0, 0, 10, 0 }, { 1, 0, 11, 0 }, { 0, 1, 10, 1 } };
        // The rows were set directly in the list, so the table has to be refreshed before it is
        // drawn.
        points->Refresh();
        shots.push_back ({ std::move (points), "windows/dialogs/points.png" });
    }
    shots.push_back ({ std::make_unique<Comp_Coord> ("Move To", true, target), "windows/dialogs/coordinate-setter.png" });
    shots.push_back ({ std::make_unique<Comp_CamOffset> (MySettings), "windows/dialogs/camera-offset.png" });
    {
        auto& table = target.run.state.coordSystemTable;
        // The entries are added before the dialog is created, because it works on the systems it
        // finds at that time. Their X offsets are 10, 20 and 70.
        for (int n : { 1, 2, 7 })
        {
            auto* e = table.Add (n);
            e->number = n;
            e->offset = POSITION::Zero();
            e->offset[0] = 10.0 * n;
            e->comment = n == 7 ? "G59.1 fixture" : "vice";
        }
        auto systems = std::make_unique<Comp_CoordSys> (table, Comp_CoordSys::Chooser(), juce::File());
        systems->setSize (610, 385);
        // Selects the second row, the system with number 2, so that the image also shows a
        // highlighted row and the fields filled from it.
        systems->list.selectRow (1);
        shots.push_back ({ std::move (systems), "windows/dialogs/coordinate-systems.png" });
    }
    shots.push_back ({ std::make_unique<Comp_ControllerParams> (controller), "windows/dialogs/controller-parameters.png" });
    for (auto& s : shots)
    {
        // Lays the dialog out explicitly, since no window does it here.
        s.dialog->resized();
        // EXPECT instead of ASSERT: one differing image does not keep the remaining dialogs from
        // being compared, and the file name tells which one failed.
        EXPECT_TRUE (CorvantixTest::MatchesReference (CorvantixTest::RenderComponent (*s.dialog), s.file, { 8, 40 })) << s.file;
    }
}
