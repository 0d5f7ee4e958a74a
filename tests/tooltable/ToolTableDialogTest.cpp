// The tool table dialog over a table of its own: the list and the edited
// tool, Add, Update, Delete, the store on OK (which keeps tools from 1000 up
// and is refused while the host says no), imports that fail, the paste of an
// empty clipboard, the reload of a tool of type 0, the units of the pages and
// the speed and feed page computing and setting a tool's feeds.
#include "core/TextEncoding.h"
#include "interpreter/state/ToolTableCls.h"
#include "settings/SettingsStruct.h"
#include "support/TempFolder.h"
#include "support/gui/LookFixture.h"
#include "tooltable/Comp_ToolTable.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
class TestHost : public ToolTableHost
{
public:
    // Hands out the table itself, so the tests can see in it what the dialog stored and what it
    // left alone.
    ToolTableCls& GetToolTable() override { return table; }
    bool CanStore (juce::String& reason) override
    {
        // The reason is filled in even when storing is allowed; the return value alone decides.
        reason = "busy";
        return allowed;
    }
    bool Stored() override
    {
        ++stored;
        return true;
    }
    juce::File GetProfileFolder() override { return {}; }

    ToolTableCls table;
    bool allowed = true;
    int stored = 0;
};

// Fields not named here keep the defaults of ToolEntry. The spindle speed is then NaN rather than
// 0, which the speed and feed test relies on.
ToolEntry tool (int32_t number, const std::string& name, double diameter, int32_t type = toolKindUnknown)
{
    ToolEntry t;
    t.number = number;
    t.comment = name;
    t.diameter = diameter;
    t.type = type;
    return t;
}

class ToolTableDialog : public CorvantixTest::LookFixture
{
protected:
    void SetUp() override
    {
        LookFixture::SetUp();
        // Add gives the slot for a number and the assignment fills it. The list shows the tools by
        // number, so they sit in rows 0, 1 and 2.
        for (const auto& t : { tool (1, "Drill 1", 3, toolKindTwistDrill), tool (5, "Plain five", 6),
                               tool (1200, "Changer spare", 8) })
            *host.table.Add (t.number) = t;
    }

    // The caller owns the dialog, while the host belongs to the fixture and outlives it. Notices
    // are silenced so that no test waits on a message, but GetLastNotice still reports their text.
    // Tests put their extra tools into the host's table before calling this.
    std::unique_ptr<Comp_ToolTable> open()
    {
        auto dialog = std::make_unique<Comp_ToolTable> (host);
        dialog->showNotice = [] (const juce::String&) {};
        dialog->setSize (900, 700);
        return dialog;
    }

    TestHost host;
};
} // namespace

TEST_F (ToolTableDialog, ListsTheTableAndLoadsTheSelectedToolIntoTheEditor)
{
    auto d = open();
    EXPECT_EQ (d->getNumRows(), 3);
    EXPECT_FALSE (d->addButton.isEnabled());
    d->GetListBox().selectRow (1);
    EXPECT_EQ (d->GetEditedTool().number, 5);
    EXPECT_TRUE (d->updateButton.isEnabled());
    EXPECT_TRUE (d->deleteButton.isEnabled());
    // Add stays off while the number in the editor is one the list already has.
    EXPECT_FALSE (d->addButton.isEnabled());
    EXPECT_EQ (d->GetTabs().general.name.getText(), "Plain five");
}

TEST_F (ToolTableDialog, ANewNumberClearsTheEditorAndAddPutsTheToolIntoTheList)
{
    auto d = open();
    d->GetListBox().selectRow (1);
    auto& general = d->GetTabs().general;
    // The tests call the page's handlers directly, as its controls would. Number 42 is not in the
    // list, so the editor drops the values of tool 5 and starts blank.
    general.ValueChangedDouble (&general.number, 42);
    EXPECT_EQ (d->GetEditedTool().number, 42);
    EXPECT_EQ (d->GetEditedTool().diameter, 0);
    // An unset feed is NaN, unlike the unset diameter of 0.
    EXPECT_TRUE (std::isnan (d->GetEditedTool().feed));
    EXPECT_TRUE (d->addButton.isEnabled());

    general.TextChanged (&general.name, "New mill");
    general.ValueChangedDouble (&general.diameter, 12);
    d->AddTool();
    ASSERT_EQ (d->getNumRows(), 4);
    // The new tool is sorted in by number and selected: 1, 5, 42, 1200 puts it in row 2.
    EXPECT_EQ (d->GetListBox().getSelectedRow(), 2);
    EXPECT_EQ (d->GetList().GetAt (2)->comment, "New mill");
    EXPECT_EQ (d->GetList().GetAt (2)->diameter, 12);
    EXPECT_FALSE (d->addButton.isEnabled());

    // Typing an existing number selects that tool; 0 is never looked up.
    general.ValueChangedDouble (&general.number, 1);
    EXPECT_EQ (d->GetListBox().getSelectedRow(), 0);
    EXPECT_EQ (d->GetEditedTool().comment, "Drill 1");
}

TEST_F (ToolTableDialog, UpdateAndDeleteChangeOnlyTheListUntilOk)
{
    auto d = open();
    d->GetListBox().selectRow (1);
    auto& offset = d->GetTabs().offset;
    offset.ValueChangedDouble (&offset.axes[2], -35.5);
    EXPECT_EQ (host.table.Find (5)->offset[2], 0) << "the editor never writes the machine's table";
    // Changes pass through two steps: UpdateTool copies the editor into the dialog's list, and
    // StoreList later writes that list to the host's table.
    d->UpdateTool();
    EXPECT_EQ (d->GetList().GetAt (1)->offset[2], -35.5);

    d->GetListBox().selectRow (0);
    d->DeleteTool();
    EXPECT_EQ (d->getNumRows(), 2);
    EXPECT_EQ (d->GetEditedTool().number, 1) << "the deleted number stays in the editor";
    // The number left in the editor is no longer in the list, so Add could bring the tool back.
    EXPECT_TRUE (d->addButton.isEnabled());

    ASSERT_TRUE (d->StoreList());
    EXPECT_EQ (host.stored, 1);
    EXPECT_EQ (host.table.Find (1), nullptr);
    EXPECT_EQ (host.table.Find (5)->offset[2], -35.5);
    EXPECT_NE (host.table.Find (1200), nullptr) << "tools from 1000 up are kept";
}

TEST_F (ToolTableDialog, OkIsRefusedWhileTheHostSaysNoAndNothingIsWritten)
{
    auto d = open();
    d->GetListBox().selectRow (0);
    d->DeleteTool();
    // Permission is withdrawn only after the delete, so there is a pending change that the refused
    // store must not write.
    host.allowed = false;
    EXPECT_FALSE (d->StoreList());
    EXPECT_EQ (host.stored, 0);
    EXPECT_NE (host.table.Find (1), nullptr);
    // The text that CanStore put into its argument becomes the notice.
    EXPECT_EQ (d->GetLastNotice(), "busy");
}

TEST_F (ToolTableDialog, AnImportThatFailsLeavesTheListAndSaysSo)
{
    CorvantixTest::TempFolder temp;
    auto d = open();
    EXPECT_EQ (d->ImportFile (temp.File ("none.txt")), ToolListCls::ImportResult::unreadable);
    EXPECT_EQ (d->getNumRows(), 3);
    EXPECT_TRUE (d->GetLastNotice().isNotEmpty());
    // The extension is in capitals on purpose, and the unit column says inches, so the diameter
    // has to arrive as 0.25 x 25.4 = 6.35 mm.
    temp.File ("list.TSV").replaceWithText ("number\tdescription\tunit\tdiameter\toverall-length\n"
                                            "7\tSeven\tinches\t0.25\t2\n");
    EXPECT_EQ (d->ImportFile (temp.File ("list.TSV")), ToolListCls::ImportResult::merged);
    EXPECT_EQ (d->getNumRows(), 4);
    EXPECT_NEAR (d->GetList().GetAt (d->GetList().IndexOf (7))->diameter, 6.35, 1e-9);
    // The location is static, shared by all dialogs rather than kept in one of them.
    EXPECT_EQ (Comp_ToolTable::SharedLocation(), temp.File ("list.TSV"));

    ASSERT_TRUE (d->ExportFile (temp.File ("back.tsv")));
    // A fresh table reads the export back, so the four tools (1, 5, 7 and 1200) can only come from
    // the file.
    ToolTableCls read;
    EXPECT_EQ (read.ImportTsv (temp.Path ("back.tsv")), 4);
}

TEST_F (ToolTableDialog, PastingAnEmptyClipboardChangesNothingAndALinePastesKeepingTheNumber)
{
    auto d = open();
    d->GetListBox().selectRow (1);
    // The clipboard outlives a single test, so it is emptied here rather than assumed empty.
    juce::SystemClipboard::copyTextToClipboard ({});
    EXPECT_FALSE (d->PasteTool());
    EXPECT_EQ (d->GetList().GetAt (1)->comment, "Plain five");
    EXPECT_EQ (d->GetList().GetAt (1)->diameter, 6);

    juce::SystemClipboard::copyTextToClipboard ("T99 D2.5 Z-7;pasted");
    ASSERT_TRUE (d->PasteTool());
    // The T99 of the pasted line is ignored. The tool keeps its own number and so its row, while
    // the diameter and the comment are replaced.
    EXPECT_EQ (d->GetList().GetAt (1)->number, 5);
    EXPECT_EQ (d->GetList().GetAt (1)->comment, "pasted");
    EXPECT_EQ (d->GetEditedTool().diameter, 2.5);

    d->GetListBox().selectRow (0);
    d->CopyTool();
    EXPECT_TRUE (juce::SystemClipboard::getTextFromClipboard().startsWith ("T1 "));
}

TEST_F (ToolTableDialog, ReloadingAToolOfTypeZeroKeepsItsValuesAndATypeChangeClearsWhatTheTypeDoesNotUse)
{
    // No type is given, so the tool has the default type 0. Its corner radius is there to be
    // cleared further down.
    ToolEntry measured = tool (8, "measured", 6.5);
    measured.totalLength = 55;
    measured.cornerRadius = 0.5;
    *host.table.Add (8) = measured;
    auto d = open();
    d->GetListBox().selectRow (d->GetList().IndexOf (8));
    // Refreshing twice, with a tab change between, gives the pages every chance to write back
    // values wrongly; a type without parameters must not lose its measurements.
    d->UpdateAllPages();
    d->GetTabs().setCurrentTabIndex (4);
    d->UpdateAllPages();
    EXPECT_EQ (d->GetEditedTool().diameter, 6.5);
    EXPECT_EQ (d->GetEditedTool().totalLength, 55);
    EXPECT_TRUE (d->GetTabs().general.diameter.isVisible());
    EXPECT_EQ (d->GetTabs().params.heading.getText(), "No parameters for this tool type");

    auto& general = d->GetTabs().general;
    general.ValueChangedInt (&general.type, 1000 + toolKindBallNose);
    EXPECT_EQ (d->GetEditedTool().type, toolKindBallNose);
    // Only a type change clears values. The corner radius, which the page hides for a ball nose,
    // goes from 0.5 to 0, while the total length and diameter stay.
    EXPECT_EQ (d->GetEditedTool().cornerRadius, 0);
    EXPECT_EQ (d->GetEditedTool().totalLength, 55);
    EXPECT_EQ (d->GetEditedTool().diameter, 6.5);
    EXPECT_FALSE (d->GetTabs().params.fields[Comp_ToolTablePanelParams::cornerRadius].isVisible());
}

TEST_F (ToolTableDialog, PagesShowAndTakeTheUnitsOfTheSettings)
{
    // Units 1 means inches on the pages. The tools themselves stay in millimetres, so the pages
    // convert both ways.
    MySettings.units = 1;
    auto d = open();
    d->GetListBox().selectRow (1);
    auto& tabs = d->GetTabs();
    EXPECT_NEAR (tabs.general.diameter.GetValue(), 6 / 25.4, 0.001);
    EXPECT_EQ (tabs.general.diameter.GetUnitsText(), "in");
    tabs.general.ValueChangedDouble (&tabs.general.diameter, 1);
    EXPECT_DOUBLE_EQ (d->GetEditedTool().diameter, 25.4);
    tabs.offset.ValueChangedDouble (&tabs.offset.axes[1], 2);
    tabs.offset.ValueChangedDouble (&tabs.offset.axes[4], 45);
    EXPECT_DOUBLE_EQ (d->GetEditedTool().offset[1], 50.8);
    // Index 4 is taken as typed, while index 1 above is a length and becomes 2 x 25.4 = 50.8.
    EXPECT_DOUBLE_EQ (d->GetEditedTool().offset[4], 45);
    tabs.custom.ValueChangedDouble (&tabs.custom.params[2], 3.25);
    EXPECT_DOUBLE_EQ (d->GetEditedTool().params[2], 3.25);
    tabs.toolChange.ValueChangedDouble (&tabs.toolChange.position[0], 2);
    EXPECT_DOUBLE_EQ (d->GetEditedTool().toolChangePos[0], 50.8);
}

TEST_F (ToolTableDialog, TheSpeedAndFeedPageComputesTheWorkedExampleAndSetStoresItInMillimetres)
{
    SettingsStruct& s = MySettings;
    // The machine's limits are fixed here so that the expected numbers do not depend on the
    // defaults of the global settings.
    s.units = 0;
    s.fsSpindleMin = 500;
    s.fsSpindleMax = 24000;
    s.fsSpindlePow = 2.2;
    s.fsSpindleTor = 1.5;
    s.motionMaxSpeed = 100;
    s.motionMaxAcceleration = 1000;
    s.fsMaterial = 1000;
    ToolEntry mill = tool (3, "Mill", 10, toolKindEndMill);
    mill.material = toolMaterialCarbide;
    mill.fluteCount = 3;
    mill.coolant = 1;
    *host.table.Add (3) = mill;
    auto d = open();
    d->GetListBox().selectRow (d->GetList().IndexOf (3));
    auto& sf = d->GetTabs().speedFeed;
    // The inputs have to be in place before the tab is switched, because the switch is what runs
    // the calculation.
    sf.material.SetSelectedId (1000);
    sf.hardness.SetValue (90);
    sf.cutDepth.SetValue (2.54);
    sf.cutWidth.SetValue (5.08);
    d->GetTabs().setCurrentTabIndex (5);   // updates and calculates
    EXPECT_TRUE (sf.calcButton.isEnabled());
    // 8732.52 equals 3.82 x 900 / (10 / 25.4), with 3.82 as the usual rounding of 12 / pi. The
    // unrounded factor would give about 8731.88 and miss the tolerance.
    EXPECT_NEAR (sf.fixed[Comp_ToolTablePanelSpeedFeed::rpm].field.GetValue(), 8732.52, 0.005);
    // 2095.80 mm/min, which is 8732.52 rpm x 3 flutes x 0.08 mm.
    EXPECT_NEAR (sf.fixed[Comp_ToolTablePanelSpeedFeed::feed].field.GetValue(), 82.512 * 25.4, 0.01);
    EXPECT_NEAR (sf.fixed[Comp_ToolTablePanelSpeedFeed::surface].field.GetValue(), 900 * 0.3048, 0.01);
    // A depth typed in millimetres comes back as typed and is kept in millimetres.
    EXPECT_NEAR (sf.cutDepth.GetValue(), 2.54, 1e-9);
    EXPECT_NEAR (s.fsCutDepth, 2.54, 1e-9);

    sf.ButtonClicked (&sf.setButton);
    EXPECT_NEAR (d->GetEditedTool().spindleSpeed, 8732.52, 0.005);
    EXPECT_NEAR (d->GetEditedTool().feed, 82.512 * 25.4, 0.01);
    // The plunge feed is a third of the feed: 82.512 / 3 = 27.504 in/min.
    EXPECT_NEAR (d->GetEditedTool().feedZ, 27.504 * 25.4, 0.01);
    EXPECT_TRUE (std::isnan (host.table.Find (3)->spindleSpeed)) << "Set writes the edited tool only";

    // In inches the same cut is typed as 0.1 in and kept as 2.54 mm.
    s.units = 1;
    // A second dialog is opened after the change of units, with the first still alive. Both use
    // the same host table and settings.
    auto inch = open();
    inch->GetListBox().selectRow (inch->GetList().IndexOf (3));
    auto& sfi = inch->GetTabs().speedFeed;
    sfi.material.SetSelectedId (1000);
    sfi.hardness.SetValue (90);
    sfi.cutDepth.SetValue (0.1);
    sfi.cutWidth.SetValue (0.2);
    inch->GetTabs().setCurrentTabIndex (5);
    EXPECT_NEAR (s.fsCutDepth, 2.54, 1e-9);
    // The same feed as before, now shown in inches per minute and so without the factor 25.4.
    EXPECT_NEAR (sfi.fixed[Comp_ToolTablePanelSpeedFeed::feed].field.GetValue(), 82.512, 0.001);
}

TEST_F (ToolTableDialog, ACommentThatIsNotUtf8IsShownWithReplacements)
{
    // A tool table file written by another program may hold any bytes in a
    // comment; the editor shows the well-formed part and U+FFFD for the rest.
    const std::string wrongBytes[] = { "\xf0", "\xff\xfe", "\xed\xa0\x80", "\xf8\x88\x80\x80\x80", "\xc0\xaf" };
    // Tools of earlier passes stay in the host's table, so each pass opens a new dialog on a
    // longer list. In pass 3 the tool is number 10 in row 5, and 1200 stays last.
    for (int i = 0; i < (int) std::size (wrongBytes); ++i)
    {
        // Tools 7, 8, ... list after tools 1 and 5.
        *host.table.Add (7 + i) = tool (7 + i, "End mill " + wrongBytes[i] + " 6mm", 6);
        auto d = open();
        d->GetListBox().selectRow (2 + i);
        // Guards the row arithmetic: with the wrong tool loaded, the checks below would say
        // nothing about these bytes.
        ASSERT_EQ (d->GetEditedTool().number, 7 + i);
        const juce::String shown = d->GetTabs().general.name.getText();
        const std::string bytes = shown.toStdString();
        EXPECT_TRUE (Corvantix::IsWellFormedUtf8 (bytes.data(), bytes.size())) << juce::String::toHexString (bytes.data(), (int) bytes.size());
        EXPECT_TRUE (shown.startsWith ("End mill ")) << shown;
        // The bad bytes must not swallow what follows them, so the space and the size after them
        // have to survive.
        EXPECT_TRUE (shown.endsWith (" 6mm")) << shown;
        // At least one replacement character is required; how many a sequence gives is left open.
        EXPECT_TRUE (shown.containsChar ((juce::juce_wchar) 0xfffd)) << shown;
    }
}
