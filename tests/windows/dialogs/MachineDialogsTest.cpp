// The machine data dialogs: the coordinate setter's values, marks and Copy
// From in both units; the camera offset's settings, written only when
// changed; and the controller parameters, read with command 1 and sent with
// command 2 only after a read, only when changed and only when they make a
// usable network setting.
#include "DialogTestTarget.h"

#include "controllers/link/LinkProtocol.h"
#include "interpreter/state/ModalStateCls.h"
#include "support/gui/LookFixture.h"
#include "windows/dialogs/Comp_CamOffset.h"
#include "windows/dialogs/Comp_ControllerParams.h"
#include "windows/dialogs/Comp_Coord.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
// Drives the dialogs as a user would, by setting fields and calling their handlers directly, then
// checks what reached the settings, the controller link, the coordinate system table or the moves
// of a program. The fixture's target holds the modal state that the coordinate dialogs read or
// edit, and programs run through that same state, so a wrong offset shows up in the end points.
// FakeLink takes the controller's place and logs the exchanges, which lets a test prove that
// nothing was sent. Unit-dependent tests set MySettings.units before they build a dialog, as
// values are stored in millimetres and shown in display units.
class MachineDialogs : public CorvantixTest::LookFixture
{
protected:
    DialogTest::Target target;

    static void PressOk (Comp_WithButtons& dialog) { dialog.buttonClicked (&dialog.GetOkButton()); }
};

/** A controller that answers command 1 with its block and command 2 by taking the block. */
struct FakeLink final : public ControllerParamsLink
{
    bool connected = true;
    bool acknowledgeRead = true;
    // What the controller currently holds: command 1 reports it and command 2 replaces it.
    ControllerNetworkParams stored;
    struct Sent { int command, arg1, arg2; ControllerNetworkParams block; };
    // Every exchange that found a connection, in order, including a read that is then left without
    // an answer.
    std::vector<Sent> sent;

    int Exchange (int command, int arg1, int arg2, const uint8_t* payload, uint8_t* reply) override
    {
        // Leaves before logging, so without a connection the log stays empty.
        if (! connected)
            return LinkProtocol::errNoLink;
        // FromPacket decodes a whole packet, so the payload is first put at its place in a cleared
        // one. A null payload is logged as the block decoded from zeros.
        uint8_t packet[LinkProtocol::packetSize] {};
        if (payload != nullptr)
            std::memcpy (packet + LinkProtocol::offPayload, payload, LinkProtocol::payloadSize);
        sent.push_back ({ command, arg1, arg2, ControllerNetworkParams::FromPacket (packet) });
        // The failed read is already logged, but the caller's reply buffer stays untouched.
        if (command == 1 && ! acknowledgeRead)
            return LinkProtocol::errNoReply;
        // Stored before the reply is built, so the answer to a write carries the new block.
        if (command == 2)
            stored = sent.back().block;
        // The caller's buffer must have room for a full packet, not just for the payload.
        std::memset (reply, 0, LinkProtocol::packetSize);
        stored.ToPacket (reply);
        return 0;
    }
    void ShowRefusal (const juce::String&, const juce::String& text) override { refusals.add (text); }
    juce::StringArray refusals;
};

uint32_t address (int a, int b, int c, int d) { return (uint32_t) a | ((uint32_t) b << 8) | ((uint32_t) c << 16) | ((uint32_t) d << 24); }

// A block that passes Check, so each test can change single fields from a valid start.
ControllerNetworkParams usable()
{
    ControllerNetworkParams p;
    p.dhcp = true;
    p.ip = address (192, 168, 0, 10);
    p.mask = address (255, 255, 255, 0);
    p.port = 4357;
    // The lowest byte is the first of the address, which reads 02-00-12-34-56-00.
    p.mac = 0x5634120000ull | 0x02;   // locally administered, not a group address
    return p;
}
}

TEST_F (MachineDialogs, CoordinateSetterStoresMillimetresAndMarks)
{
    // Display in inches, so the 25.4 mm below have to appear as 1, while the 90 degrees of axis 3
    // stay as they are.
    MySettings.units = 1;
    target.run.state.workOffset = POSITION::Zero();
    target.run.state.workOffset[0] = 25.4;
    target.run.state.workOffset[3] = 90;
    Comp_Coord dialog ("Move To", false, target);
    // Source 4 is the work offset. The handler is called directly with the number of the source.
    dialog.ValueChangedInt (&dialog.GetCopyFrom(), 4);
    EXPECT_DOUBLE_EQ (dialog.GetAxisRow (0).GetValue(), 1);
    EXPECT_DOUBLE_EQ (dialog.GetAxisRow (3).GetValue(), 90);
    // Only axes 0 and 3 are marked; axis 1 stays unmarked to show that the flags are kept per
    // axis.
    dialog.GetMark (0).SetToggleState (0, true);
    dialog.GetMark (3).SetToggleState (0, true);
    CoordSetterValues accepted;
    // Keeps what OK hands over, so the checks see the accepted values and not the fields: 1 inch
    // has to come back as 25.4 mm.
    dialog.onAccepted = [&] (const CoordSetterValues& v) { accepted = v; };
    PressOk (dialog);
    EXPECT_NEAR (accepted.values[0], 25.4, 1e-9);
    EXPECT_DOUBLE_EQ (accepted.values[3], 90);
    EXPECT_EQ (accepted.axisFlags[0], 1.0);
    EXPECT_EQ (accepted.axisFlags[1], 0.0);
    EXPECT_EQ (accepted.axisFlags[3], 1.0);
    // Without the R row: R as the opener left it (0) and not marked.
    EXPECT_EQ (accepted.rotation, 0.0);
    EXPECT_FALSE (accepted.rotationFlag);
    // Row 9 is the R row. It is hidden when the second constructor argument is false, and the
    // dialog is then 430 high instead of 463.
    EXPECT_FALSE (dialog.GetAxisRow (9).isVisible());
    EXPECT_EQ (dialog.getHeight(), 430);
}

TEST_F (MachineDialogs, CoordinateSetterCopyFromSourcesAndTheirConditions)
{
    // Without a program only the first four sources exist.
    {
        Comp_Coord dialog ("To", true, target);
        EXPECT_EQ (dialog.GetCopyFrom().getNumItems(), 4);
        EXPECT_EQ (dialog.getHeight(), 463);
        // R and Y both get a value first, so that choosing Zero can be seen to clear one and keep
        // the other.
        dialog.GetAxisRow (9).SetValue (30);
        dialog.GetAxisRow (1).SetValue (7);
        dialog.ValueChangedInt (&dialog.GetCopyFrom(), 1);
        EXPECT_EQ (dialog.GetAxisRow (1).GetValue(), 0);
        EXPECT_EQ (dialog.GetAxisRow (9).GetValue(), 30);   // Zero leaves R alone

        // A source with an axis not defined changes nothing.
        target.machine = POSITION::Undefined();
        dialog.GetAxisRow (0).SetValue (4);
        // Source 2 is the machine position, undefined here, so X has to keep the 4 typed above.
        dialog.ValueChangedInt (&dialog.GetCopyFrom(), 2);
        EXPECT_EQ (dialog.GetAxisRow (0).GetValue(), 4);
        target.work = POSITION::Zero();
        target.work[2] = -2;
        // Source 3 is the work position, whose axes are all defined, so it is copied.
        dialog.ValueChangedInt (&dialog.GetCopyFrom(), 3);
        EXPECT_EQ (dialog.GetAxisRow (2).GetValue(), -2);
    }
    // With a program: extents corner and centre in program coordinates, and the line.
    target.hasExtents = true;
    target.minimum = POSITION::Zero();
    target.maximum = POSITION::Zero();
    target.minimum.SetXYZ (VECTOR (10, 20, -5));
    target.maximum.SetXYZ (VECTOR (30, 60, 5));
    // With the program shifted by 10 in X, a machine X of 10 is a program X of 0. Y is not shifted
    // and comes through unchanged.
    target.GetTransformation().Shift (10, 0, 0);
    Comp_Coord dialog ("To", false, target);
    EXPECT_EQ (dialog.GetCopyFrom().getNumItems(), 6);
    dialog.ValueChangedInt (&dialog.GetCopyFrom(), 5);
    EXPECT_NEAR (dialog.GetAxisRow (0).GetValue(), 0, 1e-9);
    EXPECT_NEAR (dialog.GetAxisRow (1).GetValue(), 20, 1e-9);
    // The centre is (10 + 30) / 2 = 20 in X and (20 + 60) / 2 = 40 in Y on the machine; the shift
    // turns X into 10.
    dialog.ValueChangedInt (&dialog.GetCopyFrom(), 6);
    EXPECT_NEAR (dialog.GetAxisRow (0).GetValue(), 10, 1e-9);
    EXPECT_NEAR (dialog.GetAxisRow (1).GetValue(), 40, 1e-9);
    // A defined line position adds the seventh source. A new dialog is built for the check, after
    // the target was changed.
    target.line = POSITION::Zero();
    Comp_Coord withLine ("To", false, target);
    EXPECT_EQ (withLine.GetCopyFrom().getNumItems(), 7);
}

TEST_F (MachineDialogs, CameraOffsetShowsDisplayUnitsAndWritesOnlyWhatChanged)
{
    MySettings.units = 1;
    MySettings.cameraCalDist = 25.4;
    MySettings.cameraOffset1[0] = 10.123456789;   // finer than the fields' interval
    MySettings.cameraOffset2[2] = -3;
    {
        Comp_CamOffset dialog (MySettings);
        EXPECT_DOUBLE_EQ (dialog.distance.GetValue(), 1);
        EXPECT_EQ (dialog.distance.GetUnitsText(), "in");
        // OK on an untouched dialog. Writing the fields back here would replace the stored offset
        // by its rounded display value.
        PressOk (dialog);
    }
    // Compared exactly on purpose: a trip through inches and the field's interval would show in
    // the last digits.
    EXPECT_EQ (MySettings.cameraOffset1[0], 10.123456789);
    EXPECT_EQ (MySettings.cameraCalDist, 25.4);
    {
        Comp_CamOffset dialog (MySettings);
        // 2 inches have to arrive as 50.8 mm in the first axis of the second offset, while its
        // third axis keeps -3.
        dialog.point2[0].SetValue (2);
        dialog.distance.SetValue (0);   // no checks of its own: 0 is stored
        PressOk (dialog);
    }
    EXPECT_NEAR (MySettings.cameraOffset2[0], 50.8, 1e-9);
    EXPECT_EQ (MySettings.cameraOffset2[2], -3);
    EXPECT_EQ (MySettings.cameraCalDist, 0);
    EXPECT_EQ (MySettings.cameraOffset1[0], 10.123456789);
}

TEST_F (MachineDialogs, ControllerParametersWithoutAReadCanNeverBeSent)
{
    // Two ways for the read to fail: no connection at all, or a connection on which command 1 gets
    // no answer.
    for (const bool connected : { false, true })
    {
        FakeLink link;
        link.connected = connected;
        link.acknowledgeRead = false;
        Comp_ControllerParams dialog (link);
        EXPECT_FALSE (dialog.WasRead());
        EXPECT_FALSE (dialog.GetOkButton().isEnabled());
        EXPECT_FALSE (dialog.ip.isEnabled());
        EXPECT_FALSE (dialog.port.isEnabled());
        EXPECT_EQ (dialog.port.GetValue(), 1);
        // Return reaches OnOK even with the button disabled: nothing is sent.
        dialog.OnOK();
        // Without a connection the log is empty and the loop checks nothing; with one it holds the
        // unanswered read.
        for (const auto& s : link.sent)
            EXPECT_NE (s.command, 2);
    }
}

TEST_F (MachineDialogs, ControllerParametersReadShowSendOnlyChanges)
{
    FakeLink link;
    link.stored = usable();
    Comp_ControllerParams dialog (link);
    ASSERT_TRUE (dialog.WasRead());
    // Building the dialog performs the read by itself, with exactly one exchange.
    ASSERT_EQ (link.sent.size(), 1u);
    EXPECT_EQ (link.sent[0].command, 1);
    EXPECT_EQ (link.sent[0].arg1, 0);
    EXPECT_EQ (link.sent[0].arg2, 0);
    EXPECT_EQ (dialog.GetFields(), usable());
    EXPECT_TRUE (dialog.GetOkButton().isEnabled());
    // The port is shown but cannot be edited, even after a good read.
    EXPECT_FALSE (dialog.port.isEnabled());

    dialog.OnOK();    // nothing changed: nothing sent
    EXPECT_EQ (link.sent.size(), 1u);

    // DHCP has to be off for the address to count, so both fields change and go out together in
    // one write.
    dialog.dhcp.SetToggleState (0, false);
    dialog.ip.SetAddress (address (192, 168, 0, 20));
    dialog.OnOK();
    ASSERT_EQ (link.sent.size(), 2u);
    EXPECT_EQ (link.sent[1].command, 2);
    EXPECT_EQ (link.sent[1].arg1, 0);
    EXPECT_EQ (link.sent[1].arg2, 1);
    auto expected = usable();
    expected.dhcp = false;
    expected.ip = address (192, 168, 0, 20);
    // The complete block is sent, with mask, MAC and port as they were read, not just the two
    // changed fields.
    EXPECT_EQ (link.sent[1].block, expected);
    EXPECT_EQ (link.stored.port, 4357u);   // the port goes back as reported
    // A completed write switches OK off again.
    EXPECT_FALSE (dialog.GetOkButton().isEnabled());
}

TEST_F (MachineDialogs, ControllerParametersRefuseUnusableNetworkSettings)
{
    // One row for each rule of Check; ok tells whether the settings have to be accepted.
    struct Case { const char* what; bool dhcp; uint32_t ip, mask; uint64_t mac; bool ok; };
    const Case cases[] = {
        { "static host", false, address (10, 0, 0, 5), address (255, 0, 0, 0), 0x02, true },
        { "address 0.0.0.0", false, 0, address (255, 255, 255, 0), 0x02, false },
        { "DHCP ignores address", true, 0, 0, 0x02, true },
        { "loopback", false, address (127, 0, 0, 1), address (255, 0, 0, 0), 0x02, false },
        { "multicast", false, address (224, 0, 0, 5), address (255, 255, 255, 0), 0x02, false },
        { "broadcast of the net", false, address (192, 168, 1, 255), address (255, 255, 255, 0), 0x02, false },
        { "network's own address", false, address (192, 168, 1, 0), address (255, 255, 255, 0), 0x02, false },
        { "holes in the mask", false, address (192, 168, 1, 7), address (255, 0, 255, 0), 0x02, false },
        { "mask without hosts", false, address (192, 168, 1, 7), address (255, 255, 255, 255), 0x02, false },
        { "mask zero", false, address (192, 168, 1, 7), 0, 0x02, false },
        { "MAC zero", true, 0, 0, 0, false },
        { "group MAC", true, 0, 0, 0x01, false },
    };
    for (const auto& c : cases)
    {
        ControllerNetworkParams p;
        p.dhcp = c.dhcp;
        p.ip = c.ip;
        p.mask = c.mask;
        p.mac = c.mac;
        // The same port in each row, so only the fields of the row decide the result.
        p.port = 4357;
        // Check returns the reason for a refusal as text; an empty text means accepted.
        EXPECT_EQ (p.Check().isEmpty(), c.ok) << c.what;
    }

    // In the dialog: a refused set is not sent and the dialog stays open.
    FakeLink link;
    link.stored = usable();
    auto* window = new juce::DocumentWindow ("w", juce::Colours::black, 0);
    auto* dialog = new Comp_ControllerParams (link);
    // The window takes ownership of the dialog, so deleting the window at the end deletes both.
    // The link is a local declared earlier and outlives them.
    window->setContentOwned (dialog, true);
    dialog->dhcp.SetToggleState (0, false);
    dialog->ip.SetAddress (0);
    dialog->buttonClicked (&dialog->GetOkButton());
    // The one exchange is the read made by the constructor; the refused block never reached the
    // link.
    EXPECT_EQ (link.sent.size(), 1u);
    EXPECT_TRUE (dialog->GetLastRefusal().isNotEmpty());
    EXPECT_EQ (link.refusals.size(), 1);
    EXPECT_TRUE (dialog->GetOkButton().isEnabled());
    delete window;
}

//==============================================================================
#include "support/TempFolder.h"
#include "windows/dialogs/Comp_CoordSys.h"

namespace
{
// Sets all axes to zero before X, so that no axis of the new system is left undefined.
CoordSystemEntry* addSystem (CoordSystemTableCls& table, int n, double x, const char* name)
{
    auto* e = table.Add (n);
    e->number = n;
    e->offset = POSITION::Zero();
    e->offset[0] = x;
    e->comment = name;
    return e;
}
}

TEST_F (MachineDialogs, CoordinateSystemsEditTheTableThatTheProgramSelects)
{
    MySettings.units = 1;
    // A reference into the runner's own state: what OK writes here is what the program at the end
    // of the test runs with.
    auto& table = target.run.state.coordSystemTable;
    addSystem (table, 3, 0, "three");
    addSystem (table, 12, 0, "twelve");
    addSystem (table, 0, 5, "zero is never listed");

    Comp_CoordSys dialog (table, {}, {});
    // Three systems are in the table, but 0 is not listed, which leaves 3 and 12.
    ASSERT_EQ (dialog.getNumRows(), 2);

    // A number nobody has enables Add; 7 goes between 3 and 12 and is selected.
    dialog.number.SetValue (7);
    // Calls the change handler by hand; it compares the number with the list and sets the buttons
    // and the selection.
    dialog.ValueChangedDouble (&dialog.number, 7);
    EXPECT_TRUE (dialog.addButton.isEnabled());
    dialog.offsetXYZ.first.SetValue (1);     // inch: 25.4 mm
    dialog.offsetABC.first.SetValue (1);     // degrees: unconverted
    dialog.name.SetText ("G59.1 fixture");
    dialog.OnOtherButton (&dialog.addButton);
    ASSERT_EQ (dialog.getNumRows(), 3);
    EXPECT_EQ (dialog.GetEntries()[1].number, 7);
    EXPECT_NEAR (dialog.GetEntries()[1].offset[0], 25.4, 1e-9);
    EXPECT_EQ (dialog.GetEntries()[1].offset[3], 1);
    EXPECT_EQ (dialog.list.getSelectedRow(), 1);
    // Number 7 now exists, so Add gives way to Update.
    EXPECT_FALSE (dialog.addButton.isEnabled());
    EXPECT_TRUE (dialog.updateButton.isEnabled());

    // A number that exists selects and shows it; Add of it again is refused.
    dialog.number.SetValue (3);
    dialog.ValueChangedDouble (&dialog.number, 3);
    EXPECT_EQ (dialog.name.getText(), "three");
    dialog.OnOtherButton (&dialog.addButton);
    EXPECT_EQ (dialog.getNumRows(), 3);
    // Deletes system 3, selected through its number above, and leaves 7 and 12.
    dialog.OnOtherButton (&dialog.deleteButton);
    EXPECT_EQ (dialog.getNumRows(), 2);

    // Nothing reaches the table before OK.
    EXPECT_EQ (table.Find (7), nullptr);
    // OK carries over the whole edited list: 3 disappears and 7 appears in the table.
    dialog.OnOK();
    EXPECT_EQ (table.Find (3), nullptr);
    ASSERT_NE (table.Find (7), nullptr);
    ASSERT_NE (table.Find (0), nullptr);   // numbers 0 and below are never touched

    // G59.1 selects system 7: the program lands at its offset.
    const auto ends = target.Ends ({ "G21 G59.1 G0 X0 Y0", "M2" });
    ASSERT_EQ (ends.size(), 1u);
    EXPECT_NEAR (ends[0][0], 25.4, 1e-9);
}

TEST_F (MachineDialogs, CoordinateSystemsWriteTheFileOnlyWhenChangedAndExportImport)
{
    CorvantixTest::TempFolder folder;
    const auto file = folder.File ("CoordinateSystem.txt");
    ASSERT_TRUE (file.replaceWithText ("N1 X10\nN2 X20\n"));
    CoordSystemTableCls table;
    ASSERT_GE (table.Load (file.getFullPathName().toWideCharPointer()), 0);
    // The file is overwritten after loading, so any later write by a dialog would replace this
    // marker text and be noticed.
    ASSERT_TRUE (file.replaceWithText ("left as it was"));
    {
        Comp_CoordSys dialog (table, {}, {});
        dialog.OnOK();
    }
    EXPECT_EQ (file.loadFileAsString(), "left as it was");

    Comp_CoordSys dialog (table, {}, {});
    const auto exported = folder.File ("out.txt");
    ASSERT_TRUE (dialog.Export (exported));
    // A second dialog over the same table, which still holds both systems, since exporting changes
    // nothing in it.
    Comp_CoordSys other (table, {}, {});
    other.OnOtherButton (&other.deleteButton);   // nothing selected: nothing deleted
    other.number.SetValue (1);
    other.ValueChangedDouble (&other.number, 1);
    other.OnOtherButton (&other.deleteButton);
    ASSERT_EQ (other.getNumRows(), 1);
    // Brings back system 1 deleted just before. The list then equals the table again, so OK has
    // nothing to write although there were edits.
    ASSERT_TRUE (other.Import (exported));
    EXPECT_EQ (other.getNumRows(), 2);
    other.OnOK();
    EXPECT_EQ (file.loadFileAsString(), "left as it was");   // the same systems: nothing written

    // An empty list exports as an empty file.
    other.number.SetValue (1);
    other.ValueChangedDouble (&other.number, 1);
    other.OnOtherButton (&other.deleteButton);
    other.number.SetValue (2);
    other.ValueChangedDouble (&other.number, 2);
    other.OnOtherButton (&other.deleteButton);
    ASSERT_TRUE (other.Export (exported));
    EXPECT_EQ (exported.getSize(), 0);
}

TEST_F (MachineDialogs, EachCoordinateSystemSelectionRunsAtTheOffsetTheDialogGave)
{
    auto& table = target.run.state.coordSystemTable;
    {
        Comp_CoordSys dialog (table, {}, {});
        // Each system gets its own offset, 10 n in X and -n in Y, so a selection that picks the
        // wrong one cannot pass by chance.
        for (int n = 1; n <= 9; ++n)
        {
            dialog.number.SetValue (n);
            dialog.ValueChangedDouble (&dialog.number, n);
            dialog.offsetXYZ.first.SetValue (10.0 * n);
            dialog.offsetXYZ.second.SetValue (-n);
            // Works whether or not the table already has the number: Add is enabled only for a new
            // one, otherwise the existing entry is updated.
            dialog.OnOtherButton (dialog.addButton.isEnabled() ? &dialog.addButton : &dialog.updateButton);
        }
        dialog.OnOK();
    }
    const char* const selections[] = { "G54", "G55", "G56", "G57", "G58", "G59", "G59.1", "G59.2", "G59.3" };
    for (int n = 1; n <= 9; ++n)
    {
        // Names the G code in a failure message, as the checks below are the same for all nine.
        SCOPED_TRACE (selections[n - 1]);
        const auto ends = target.Ends ({ std::string ("G21 ") + selections[n - 1] + " G0 X1 Y1", "M2" });
        ASSERT_EQ (ends.size(), 1u);
        // The end point is the offset plus the programmed 1. For G59.1, n is 7, which gives X 71
        // and Y -6.
        EXPECT_NEAR (ends[0][0], 10.0 * n + 1, 1e-9);
        EXPECT_NEAR (ends[0][1], 1 - n, 1e-9);
    }
}
