// The CAD import options dialog in its window on the X server, driven with
// xdotool as an operator would: it opens on a record of the settings, every
// change goes into the record, OK closes with 2 and the record then round-trips
// through the settings file's store; Cancel and Escape close with 1 and leave
// the settings alone; lengths show in inches where the settings say so.
#include "../../widgets/input/XDo.h"
#include "../ModalDialogWindow.h"

#include "import/cad/ImportCADData.h"
#include "settings/SettingsStruct.h"
#include "shell/Form_Comp.h"
#include "shell/gfx/MyDocumentWindow.h"
#include "support/gui/ImageCompare.h"
#include "support/gui/LookFixture.h"
#include "windows/import/Comp_DlgImportCAD.h"

#include <gtest/gtest.h>

namespace
{
/** The dialog in the program's dialog window, modal, as the import command shows it. */
struct OpenDialog : CorvantixTest::ModalDialogWindow<Comp_DlgImportCAD, ImportCADData>
{
    explicit OpenDialog (ImportCADData& record) : ModalDialogWindow (record, 800, 680) {}
};

class DlgImportCADRealInput : public CorvantixTest::LookFixture
{
protected:
    void SetUp() override
    {
        LookFixture::SetUp();
        ASSERT_TRUE (XDo::IsAvailable()) << "xdotool is missing: run scripts/setup.sh";
    }

    /** Clicks a toggle where its tick box is drawn. */
    static void Click (MyRadioButton& group, int index = 0) { CorvantixTest::ClickButton (group, index); }

    /** Escape with the keyboard focus on the dialog itself (a click on its title). */
    static void Escape (Comp_DlgImportCAD& d)
    {
        ASSERT_TRUE (XDo::Click (d, { 300, 14 }));
        ASSERT_TRUE (XDo::Key ("Escape"));
    }

    static void TypeInto (MySlider& slider, const juce::String& text) { CorvantixTest::TypeIntoSlider (slider, text); }
};
}

TEST_F (DlgImportCADRealInput, EditsTheRecordAndOkStoresItInTheSettings)
{
    ImportCADData record = ImportCADData::FromSettings (MySettings, juce::File ("/tmp/part.dxf"), "DXF");
    OpenDialog open (record);
    ASSERT_NE (open.dialog.getComponent(), nullptr);
    Comp_DlgImportCAD& d = *open.dialog;
    EXPECT_EQ (d.getName(), "ImportCAD");

    Click (d.unitsMetric);                      // metric off: imperial drawing
    EXPECT_EQ (record.Units, 1);
    EXPECT_EQ (d.unitsImperial.GetToggleState (0), 1);

    Click (d.origin.GetToggle (3));             // the centre to X0 Y0
    EXPECT_EQ (record.Origin, 3);
    Click (d.origin.GetToggle (5));
    EXPECT_EQ (record.Origin, 5);
    EXPECT_EQ (d.origin.GetToggle (3).GetToggleState (0), 0);

    TypeInto (d.loops, "3.6");                  // snaps to a whole number
    EXPECT_EQ (record.Loops, 4);
    TypeInto (d.safeHeight, "12");
    EXPECT_DOUBLE_EQ (record.SafeHeight, 12.0);

    Click (d.sort);                             // sorting off takes its reverse option along
    EXPECT_FALSE (record.SortShapes);
    EXPECT_FALSE (record.SortReverseShapes);
    EXPECT_FALSE (d.reverse.isEnabled());

    Click (d.tabEnable);
    EXPECT_TRUE (record.TabEnabled);
    Click (d.mode, 0);                          // 3D: no tabs, the plane row opens
    EXPECT_EQ (record.Mode, 1);
    EXPECT_FALSE (record.TabEnabled);
    EXPECT_TRUE (d.plane.isEnabled());
    Click (d.plane, 1);                         // ZXY: no safe height
    EXPECT_EQ (record.Plane, 1);
    EXPECT_FALSE (record.SafeHeightEnabled);
    EXPECT_FALSE (d.safeHeightEnable.isEnabled());
    Click (d.plane, 1);                         // off again: enabled, still off
    EXPECT_EQ (record.Plane, 0);
    EXPECT_TRUE (d.safeHeightEnable.isEnabled());
    EXPECT_FALSE (record.SafeHeightEnabled);

    Click (d.blocks[2].flood);                  // Top - On: flood
    EXPECT_TRUE (record.TopOnFlood);
    TypeInto (d.blocks[0].delay, "2.5");
    EXPECT_DOUBLE_EQ (record.BottomOffDelay, 2.5);

    ASSERT_TRUE (XDo::ClickCentre (d.GetOkButton()));
    ASSERT_TRUE (open.WaitClosed());
    EXPECT_EQ (open.result, 2);

    // What the import command does on OK, and what the settings file keeps.
    record.StoreInto (MySettings);
    MyGlobals.WriteSettings();
    MySettings = CorvantixTest::DefaultSettingsRecord();
    MyGlobals.ReadSettings();
    EXPECT_EQ (ImportCADData::FromSettings (MySettings, record.File, record.FormatName), record);
}

TEST_F (DlgImportCADRealInput, CancelAndEscapeLeaveTheSettings)
{
    for (const bool escape : { false, true })
    {
        const SettingsStruct before = MySettings;
        ImportCADData record = ImportCADData::FromSettings (MySettings, {}, "SVG");
        OpenDialog open (record);
        ASSERT_NE (open.dialog.getComponent(), nullptr);
        TypeInto (open.dialog->loops, "7");
        EXPECT_EQ (record.Loops, 7);
        if (escape)
            Escape (*open.dialog);
        else
            ASSERT_TRUE (XDo::ClickCentre (open.dialog->GetCancelButton()));
        ASSERT_TRUE (open.WaitClosed());
        EXPECT_EQ (open.result, 1);
        EXPECT_EQ (MySettings.importCAD_Loops, before.importCAD_Loops);
    }
}

TEST_F (DlgImportCADRealInput, LengthsAndFeedsShowInTheUnitOfTheSettings)
{
    MySettings.units = 1;
    ImportCADData record = ImportCADData::FromSettings (MySettings, {}, "HPGL/PLT");
    record.SafeHeight = 5.0;
    record.FeedSpeed = 1500.0;
    record.Mode = 1;
    record.TangKnifeEnabled = true;
    OpenDialog open (record);
    ASSERT_NE (open.dialog.getComponent(), nullptr);
    Comp_DlgImportCAD& d = *open.dialog;
    EXPECT_EQ (d.safeHeight.GetTextBox()->getText(), "0.1969");
    EXPECT_EQ (d.feedSpeed.GetTextBox()->getText(), "59.06");
    EXPECT_EQ (record.SafeHeight, 5.0);         // unchanged until edited
    // Opened in 3D: the knife keeps its state but cannot be changed.
    EXPECT_EQ (d.knifeEnable.GetToggleState (0), 1);
    EXPECT_FALSE (d.knifeEnable.isEnabled());
    TypeInto (d.safeHeight, "1");
    EXPECT_DOUBLE_EQ (record.SafeHeight, 25.4);
    Escape (d);
    ASSERT_TRUE (open.WaitClosed());
}

TEST_F (DlgImportCADRealInput, LooksAsItsReference)
{
    // A fresh profile's options: 2D, XY, safe height on; the plane row and
    // the tool-change offset disabled.
    ImportCADData record = ImportCADData::FromSettings (CorvantixTest::DefaultSettingsRecord(), {}, "DXF");
    Comp_DlgImportCAD dialog (&record);
    EXPECT_TRUE (CorvantixTest::MatchesReference (CorvantixTest::RenderComponent (dialog), "windows/import/cad-import-dialog.png",
                                                  { 8, 40 }));
}
