// The Gerber import options dialog: its record's round trip through the
// settings, and the dialog in its window on the X server driven with xdotool
// as an operator would: every change goes into the record, the tool-change
// offset follows the tool change and the holes follow the pads, the cutting
// paths are one choice, tool numbers snap to whole numbers, lengths show in
// the unit of the settings, OK closes with 2 and Cancel with 1.
#include "../ModalDialogWindow.h"

#include "import/gerber/ImportGerberData.h"
#include "settings/SettingsStruct.h"
#include "support/gui/ImageCompare.h"
#include "support/gui/LookFixture.h"
#include "windows/import/Comp_DlgImportGerber.h"

#include <gtest/gtest.h>

namespace
{
struct OpenDialog : CorvantixTest::ModalDialogWindow<Comp_DlgImportGerber, ImportGerberData>
{
    explicit OpenDialog (ImportGerberData& record) : ModalDialogWindow (record, 800, 680) {}
};

class DlgImportGerberRealInput : public CorvantixTest::LookFixture
{
protected:
    void SetUp() override
    {
        LookFixture::SetUp();
        ASSERT_TRUE (XDo::IsAvailable()) << "xdotool is missing: run scripts/setup.sh";
    }

    static void Click (MyRadioButton& group, int index = 0) { CorvantixTest::ClickButton (group, index); }

    static void TypeInto (MySlider& slider, const juce::String& text) { CorvantixTest::TypeIntoSlider (slider, text); }
};

class DlgImportGerberRecord : public CorvantixTest::LookFixture
{
};
}

TEST_F (DlgImportGerberRecord, RoundTripsThroughTheSettingsAndIsCorrectedBeforeShown)
{
    // Every field reaches its own settings entry and comes back.
    ImportGerberData record = ImportGerberData::FromSettings (CorvantixTest::DefaultSettingsRecord(), juce::File ("/tmp/a.gbr"));
    EXPECT_DOUBLE_EQ (record.FeedSpeed, 1500.0);
    EXPECT_EQ (record.CutModeToolNumber, 3);
    EXPECT_TRUE (record.CutModeIsolation);
    record.FeedSpeed = 1234.5;
    record.Mirror = true;
    record.PCBSizeX = 80.0;
    record.MarkPadsOval = true;
    record.DrillPadsToolNumber = 7;
    record.CutModePasses = 3;
    record.ClearCopperToolDiameter = 1.5;
    record.ClearCopperOutline = false;
    SettingsStruct settings = CorvantixTest::DefaultSettingsRecord();
    record.StoreInto (settings);
    EXPECT_EQ (settings.importGerber_Mirror, 1);
    EXPECT_EQ (settings.importGerber_ClearCopperOutline, 0);
    EXPECT_EQ (ImportGerberData::FromSettings (settings, record.File), record);

    // Settings edited by hand: an offset without tool change, holes without pads.
    record.UseToolChange = false;
    record.UseToolChangeOffset = true;
    record.UsePads = false;
    record.UsePadsWithHoles = true;
    Comp_DlgImportGerber dialog (&record);
    EXPECT_FALSE (record.UseToolChangeOffset);
    EXPECT_FALSE (record.UsePadsWithHoles);
    EXPECT_FALSE (dialog.toolChangeOffset.isEnabled());
    EXPECT_FALSE (dialog.useHoles.isEnabled());
    EXPECT_EQ (dialog.getName(), "ImportGerber");
    EXPECT_EQ (dialog.getWidth(), 770);
    EXPECT_EQ (dialog.getHeight(), 600);
}

TEST_F (DlgImportGerberRealInput, EditsTheRecordAndOkStoresItInTheSettings)
{
    ImportGerberData record = ImportGerberData::FromSettings (MySettings, juce::File ("/tmp/board.gbr"));
    record.UseToolChange = false;
    OpenDialog open (record);
    ASSERT_NE (open.dialog.getComponent(), nullptr);
    Comp_DlgImportGerber& d = *open.dialog;

    // Tool change on leaves the offset off but lets it be chosen.
    Click (d.toolChange);
    EXPECT_TRUE (record.UseToolChange);
    EXPECT_FALSE (record.UseToolChangeOffset);
    EXPECT_TRUE (d.toolChangeOffset.isEnabled());
    Click (d.toolChangeOffset);
    EXPECT_TRUE (record.UseToolChangeOffset);
    Click (d.toolChange);
    EXPECT_FALSE (record.UseToolChangeOffset);
    EXPECT_EQ (d.toolChangeOffset.GetToggleState (0), 0);

    // Pads off takes the holes along; on again leaves them off.
    Click (d.usePads);
    EXPECT_FALSE (record.UsePads);
    EXPECT_FALSE (record.UsePadsWithHoles);
    EXPECT_FALSE (d.useHoles.isEnabled());
    Click (d.usePads);
    EXPECT_TRUE (d.useHoles.isEnabled());
    EXPECT_FALSE (record.UsePadsWithHoles);

    // The cutting paths are one choice.
    Click (d.cutMode, 1);
    EXPECT_FALSE (record.CutModeIsolation);
    EXPECT_TRUE (record.CutModeCenterline);
    EXPECT_FALSE (record.CutModeOutline);
    Click (d.cutMode, 2);
    EXPECT_FALSE (record.CutModeCenterline);
    EXPECT_TRUE (record.CutModeOutline);

    Click (d.mark.shapes[2]);
    Click (d.drill.shapes[4]);
    EXPECT_TRUE (record.MarkPadsOval);
    EXPECT_TRUE (record.DrillPadsOther);
    TypeInto (d.cutTool, "2.5");
    EXPECT_EQ (record.CutModeToolNumber, 3);
    EXPECT_EQ (d.cutTool.GetTextBox()->getText(), "3");
    TypeInto (d.cutDiameter, "0.3");
    EXPECT_DOUBLE_EQ (record.CutModeToolDiameter, 0.3);
    TypeInto (d.passes, "4");
    EXPECT_EQ (record.CutModePasses, 4);
    Click (d.clearEnable);
    EXPECT_TRUE (record.ClearCopperEnabled);

    ASSERT_TRUE (XDo::ClickCentre (d.GetOkButton()));
    ASSERT_TRUE (open.WaitClosed());
    EXPECT_EQ (open.result, 2);

    record.StoreInto (MySettings);
    MyGlobals.WriteSettings();
    MySettings = CorvantixTest::DefaultSettingsRecord();
    MyGlobals.ReadSettings();
    EXPECT_EQ (ImportGerberData::FromSettings (MySettings, record.File), record);
}

TEST_F (DlgImportGerberRealInput, CancelLeavesTheSettingsAndInchesShowAsInches)
{
    MySettings.units = 1;
    const SettingsStruct before = MySettings;
    ImportGerberData record = ImportGerberData::FromSettings (MySettings, {});
    record.FeedSpeed = 1500.0;
    OpenDialog open (record);
    ASSERT_NE (open.dialog.getComponent(), nullptr);
    Comp_DlgImportGerber& d = *open.dialog;
    EXPECT_EQ (d.feedSpeed.GetTextBox()->getText(), "59.06");
    EXPECT_EQ (d.spindleSpeed.GetTextBox()->getText(), "24000.0");
    TypeInto (d.feedSpeed, "60");
    EXPECT_DOUBLE_EQ (record.FeedSpeed, 1524.0);
    ASSERT_TRUE (XDo::ClickCentre (d.GetCancelButton()));
    ASSERT_TRUE (open.WaitClosed());
    EXPECT_EQ (open.result, 1);
    EXPECT_EQ (MySettings.importGerber_FeedSpeed, before.importGerber_FeedSpeed);
}

TEST_F (DlgImportGerberRecord, LooksAsItsReference)
{
    // A fresh profile's options: isolation, the offset disabled.
    ImportGerberData record = ImportGerberData::FromSettings (CorvantixTest::DefaultSettingsRecord(), {});
    Comp_DlgImportGerber dialog (&record);
    EXPECT_TRUE (CorvantixTest::MatchesReference (CorvantixTest::RenderComponent (dialog),
                                                  "windows/import/gerber-import-dialog.png", { 8, 40 }));
}
