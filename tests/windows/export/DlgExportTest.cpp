// The export option dialogs: their records from and back into the settings,
// the skip toggles that follow "Use Axis Names:", a separator the list does
// not offer, and the CSV dialog in its window on the X server driven with
// xdotool: the clicks go into the record, OK closes with 2 and Escape with 1.
#include "../../widgets/input/XDo.h"
#include "../ModalDialogWindow.h"

#include "import/export/ExportOptions.h"
#include "settings/SettingsStruct.h"
#include "shell/Form_Comp.h"
#include "shell/gfx/MyDocumentWindow.h"
#include "support/gui/LookFixture.h"
#include "windows/export/Comp_DlgExport.h"

#include <gtest/gtest.h>

namespace
{
class DlgExportRecord : public CorvantixTest::LookFixture
{
};

class DlgExportRealInput : public CorvantixTest::LookFixture
{
protected:
    void SetUp() override
    {
        LookFixture::SetUp();
        ASSERT_TRUE (XDo::IsAvailable()) << "xdotool is missing: run scripts/setup.sh";
    }

    static void Click (MyRadioButton& group)
    {
        ASSERT_NE (group.GetButton (0), nullptr);
        auto& button = *group.GetButton (0);
        ASSERT_TRUE (XDo::Click (button, { 9, button.getHeight() / 2 }));
        XDo::Pump (150);
    }
};

/** The dialog in a modal window as the export command shows it. */
template <class Dialog, class Record>
struct OpenDialog : CorvantixTest::ModalDialogWindow<Dialog, Record>
{
    explicit OpenDialog (Record& record) : CorvantixTest::ModalDialogWindow<Dialog, Record> (record, 320, 300) {}
};

bool Shown (const MyRadioButton& group) { return group.GetToggleState (0) == 1; }
}

TEST_F (DlgExportRecord, RecordsComeFromTheSettingsAndGoBack)
{
    // A fresh profile: axis names, tab, skip unused, not skip same; arcs as arcs, forced 2D.
    SettingsStruct settings = CorvantixTest::DefaultSettingsRecord();
    ExportCSVData csv = ExportCSVData::FromSettings (settings, juce::File ("/tmp/a.csv"));
    EXPECT_TRUE (csv.UseAxisNames);
    EXPECT_EQ (csv.Separator, 9);
    EXPECT_TRUE (csv.SkipUnusedValue);
    EXPECT_FALSE (csv.SkipSameValue);
    EXPECT_EQ (csv.File, juce::File ("/tmp/a.csv"));
    ExportDXFData dxf = ExportDXFData::FromSettings (settings, {});
    EXPECT_FALSE (dxf.InterpolateArcs);
    EXPECT_TRUE (dxf.Force2D);

    csv.UseAxisNames = false;
    csv.Separator = 59;
    csv.SkipSameValue = true;
    csv.StoreInto (settings);
    dxf.InterpolateArcs = true;
    dxf.Force2D = false;
    dxf.StoreInto (settings);
    EXPECT_EQ (settings.exportCSV_UseAxisNames, 0);
    EXPECT_EQ (settings.exportCSV_Separator, 59);
    EXPECT_EQ (settings.exportCSV_SkipSameValue, 1);
    EXPECT_EQ (settings.exportDXF_InterpolateArcs, 1);
    EXPECT_EQ (settings.exportDXF_Force2D, 0);

    // A comma from the settings: no item of the list, and it stays in force.
    settings.exportCSV_Separator = 44;
    csv = ExportCSVData::FromSettings (settings, {});
    Comp_DlgExportCSV dialog (&csv);
    EXPECT_EQ (dialog.separatorBox.GetSelectedId(), 0);
    EXPECT_EQ (csv.Separator, 44);
    EXPECT_EQ (dialog.getName(), "ExportCSV");
    EXPECT_EQ (dialog.getWidth(), Comp_DlgExportCSV::width);
    EXPECT_EQ (dialog.getHeight(), Comp_DlgExportCSV::height);
    // Without axis names the skips are disabled and shown off, their fields kept.
    EXPECT_FALSE (dialog.skipSame.isEnabled());
    EXPECT_FALSE (Shown (dialog.skipSame));
    EXPECT_TRUE (csv.SkipSameValue);

    // Picking an item sets the code.
    dialog.separatorBox.SetSelectedId (32, juce::sendNotificationSync);
    EXPECT_EQ (csv.Separator, 32);

    ExportDXFData drawing;
    Comp_DlgExportDXF dxfDialog (&drawing);
    EXPECT_EQ (dxfDialog.getName(), "ExportDXF");
    EXPECT_EQ (dxfDialog.title.getText(), "Export DXF");
    EXPECT_FALSE (Shown (dxfDialog.force2D));
}

TEST_F (DlgExportRealInput, TheSkipsFollowAxisNamesAndOkClosesWithTwo)
{
    ExportCSVData csv;
    csv.UseAxisNames = true;
    csv.SkipUnusedValue = true;
    csv.SkipSameValue = false;
    {
        OpenDialog<Comp_DlgExportCSV, ExportCSVData> open (csv);
        ASSERT_NE (open.dialog.getComponent(), nullptr);
        auto& d = *open.dialog;
        EXPECT_TRUE (d.skipUnused.isEnabled());
        EXPECT_TRUE (Shown (d.skipUnused));

        Click (d.skipSame);
        EXPECT_TRUE (csv.SkipSameValue);
        // Names off: both skips disabled and shown off, their fields kept.
        Click (d.useAxisNames);
        EXPECT_FALSE (csv.UseAxisNames);
        EXPECT_FALSE (d.skipUnused.isEnabled());
        EXPECT_FALSE (d.skipSame.isEnabled());
        EXPECT_FALSE (Shown (d.skipUnused));
        EXPECT_FALSE (Shown (d.skipSame));
        EXPECT_TRUE (csv.SkipUnusedValue);
        EXPECT_TRUE (csv.SkipSameValue);
        // Names back on: the skips show as they were.
        Click (d.useAxisNames);
        EXPECT_TRUE (csv.UseAxisNames);
        EXPECT_TRUE (Shown (d.skipUnused));
        EXPECT_TRUE (Shown (d.skipSame));

        ASSERT_TRUE (XDo::Click (d.GetOkButton(), { d.GetOkButton().getWidth() / 2, d.GetOkButton().getHeight() / 2 }));
        ASSERT_TRUE (open.WaitClosed());
        EXPECT_EQ (open.result, 2);
    }

    ExportDXFData dxf;
    {
        OpenDialog<Comp_DlgExportDXF, ExportDXFData> open (dxf);
        ASSERT_NE (open.dialog.getComponent(), nullptr);
        Click (open.dialog->interpolateArcs);
        Click (open.dialog->force2D);
        EXPECT_TRUE (dxf.InterpolateArcs);
        EXPECT_TRUE (dxf.Force2D);
        ASSERT_TRUE (XDo::Key ("Escape"));
        ASSERT_TRUE (open.WaitClosed());
        EXPECT_EQ (open.result, 1);
    }
}
