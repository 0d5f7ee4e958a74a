// The NC drill import options dialog: what it finds in the drill file before
// it opens, and the dialog in its window on the X server driven with xdotool
// as an operator would: every change goes into the record, the formats and
// the zero choices are one choice each, the tool-change offset follows the
// tool change, lengths stay millimetres in inch mode, OK closes with 2 and
// Cancel with 1.
#include "../ModalDialogWindow.h"

#include "import/drill/ImportNCDrillData.h"
#include "settings/SettingsStruct.h"
#include "support/TempFolder.h"
#include "support/gui/ImageCompare.h"
#include "support/gui/LookFixture.h"
#include "windows/import/Comp_DlgImportNCDrill.h"

#include <gtest/gtest.h>

namespace
{
// An inch file with leading zeros suppressed and no format line: the usual 2:4.
const char* const inchTz = "M48\nINCH,TZ\nT13C0.028\n%\nT13\nX000665Y023500\nM30\n";

struct OpenDialog : CorvantixTest::ModalDialogWindow<Comp_DlgImportNCDrill, ImportNCDrillData>
{
    explicit OpenDialog (ImportNCDrillData& record) : ModalDialogWindow (record, 560, 480) {}
};

/** The buttons that are on, as "1" or "0" per button: "010". */
std::string States (const MyRadioButton& group)
{
    std::string s;
    for (int i = 0; i < group.GetCount(); ++i)
        s += group.GetToggleState (i) != 0 ? '1' : '0';
    return s;
}

/** The three zero toggles: keep, suppress leading, suppress trailing. */
std::string ZeroStates (const Comp_DlgImportNCDrill& d)
{
    return States (d.keepZeros) + States (d.suppressLeading) + States (d.suppressTrailing);
}

class DlgImportNCDrillRecord : public CorvantixTest::LookFixture
{
protected:
    ImportNCDrillData RecordOf (const char* text)
    {
        const auto file = folder.File ("board.drl");
        if (text != nullptr)
        {
            EXPECT_TRUE (file.replaceWithText (text, false, false, "\n"));
        }
        return ImportNCDrillData::FromSettings (MySettings, file);
    }

    CorvantixTest::TempFolder folder;
};

class DlgImportNCDrillRealInput : public DlgImportNCDrillRecord
{
protected:
    void SetUp() override
    {
        DlgImportNCDrillRecord::SetUp();
        ASSERT_TRUE (XDo::IsAvailable()) << "xdotool is missing: run scripts/setup.sh";
    }

    static void Click (MyRadioButton& group, int index = 0) { CorvantixTest::ClickButton (group, index); }

    static void TypeInto (MySlider& slider, const juce::String& text) { CorvantixTest::TypeIntoSlider (slider, text); }
};
}

TEST_F (DlgImportNCDrillRecord, RoundTripsThePersistedFieldsOnlyThroughTheSettings)
{
    ImportNCDrillData record = ImportNCDrillData::FromSettings (CorvantixTest::DefaultSettingsRecord(), juce::File ("/tmp/a.drl"));
    EXPECT_DOUBLE_EQ (record.FeedSpeed, 1500.0);
    EXPECT_DOUBLE_EQ (record.PlungeSpeed, 100.0);
    EXPECT_DOUBLE_EQ (record.SafeHeight, 5.0);
    EXPECT_DOUBLE_EQ (record.CutHeight, -3.0);
    EXPECT_TRUE (record.UseSpindle);
    EXPECT_DOUBLE_EQ (record.SpindleSpeed, -1.0);
    record.CutHeight = -1.6;
    record.UseToolChange = true;
    record.UseToolChangeOffset = true;
    record.UseMist = true;
    record.Mirror = true;
    record.SizeX = 80.5;
    SettingsStruct settings = CorvantixTest::DefaultSettingsRecord();
    record.StoreInto (settings);
    EXPECT_EQ (settings.importNCDrill_Mirror, 1);
    EXPECT_EQ (settings.importNCDrill_UseSpindle, 1);
    EXPECT_EQ (ImportNCDrillData::FromSettings (settings, record.File), record);

    // The reading options come from the file each time, never from the settings.
    ImportNCDrillData read = record;
    read.Millimeters = false;
    read.FormatInteger = 2;
    read.FormatDecimal = 4;
    read.StoreInto (settings);
    EXPECT_EQ (ImportNCDrillData::FromSettings (settings, record.File), record);
}

TEST_F (DlgImportNCDrillRecord, OpensWithWhatTheFileSays)
{
    struct Case
    {
        const char* what;
        const char* text;   ///< null: no such file
        bool mm, leading, trailing;
        int digits, decimals;
        const char* units;  ///< Inches, Millimeters
        const char* zeros;  ///< keep, suppress leading, suppress trailing
        const char* format2;
        const char* format4;
    };
    const Case cases[] = {
        { "inch, leading zeros suppressed", inchTz, false, false, true, 2, 4, "10", "010", "010", "000" },
        { "a format the dialog does not offer", ";FILE_FORMAT=3:3\nMETRIC,TZ\nT1C0.80\n%\nX12700Y2540\n", true, false, true, 3,
          3, "01", "010", "000", "000" },
        { "both kinds of zeros suppressed", "", true, false, false, 4, 4, "01", "011", "000", "001" },
        { "leading zeros kept", "M48\nINCH,LZ\nT1C0.035\n%\nX0125Y03\n", false, true, false, 2, 4, "10", "001", "010", "000" },
        { "no file: the starting values", nullptr, true, true, true, 0, 0, "01", "100", "000", "000" },
    };
    for (const auto& c : cases)
    {
        folder.File ("board.drl").deleteFile();
        ImportNCDrillData record = RecordOf (c.text);
        Comp_DlgImportNCDrill dialog (&record);
        EXPECT_EQ (record.Millimeters, c.mm) << c.what;
        EXPECT_EQ (record.KeepLeadingZeros, c.leading) << c.what;
        EXPECT_EQ (record.KeepTrailingZeros, c.trailing) << c.what;
        EXPECT_EQ (record.FormatInteger, c.digits) << c.what;
        EXPECT_EQ (record.FormatDecimal, c.decimals) << c.what;
        EXPECT_EQ (States (dialog.units), c.units) << c.what;
        EXPECT_EQ (ZeroStates (dialog), c.zeros) << c.what;
        EXPECT_EQ (States (dialog.format2), c.format2) << c.what;
        EXPECT_EQ (States (dialog.format4), c.format4) << c.what;
    }

    // Settings edited by hand: an offset without tool change.
    ImportNCDrillData record = RecordOf (inchTz);
    record.UseToolChange = false;
    record.UseToolChangeOffset = true;
    Comp_DlgImportNCDrill dialog (&record);
    EXPECT_FALSE (record.UseToolChangeOffset);
    EXPECT_FALSE (dialog.toolChangeOffset.isEnabled());
    EXPECT_EQ (dialog.getName(), "ImportNCDrill");
    EXPECT_EQ (dialog.getWidth(), 515);
    EXPECT_EQ (dialog.getHeight(), 405);
}

TEST_F (DlgImportNCDrillRealInput, EditsTheRecordAndOkClosesWithTwo)
{
    // Inch mode: the drill dialog still shows and takes millimetres.
    MySettings.units = 1;
    ImportNCDrillData record = RecordOf ("");   // both kinds of zeros suppressed, 4:4
    record.UseToolChange = false;
    OpenDialog open (record);
    ASSERT_NE (open.dialog.getComponent(), nullptr);
    Comp_DlgImportNCDrill& d = *open.dialog;
    EXPECT_EQ (d.feedSpeed.GetTextBox()->getText(), "1500.0");
    TypeInto (d.cutHeight, "-1.25");
    EXPECT_DOUBLE_EQ (record.CutHeight, -1.25);
    TypeInto (d.sizeX, "60");
    EXPECT_DOUBLE_EQ (record.SizeX, 60.0);

    // The first zero choice replaces the detected combination; turning a
    // choice off keeps the record's last choice.
    Click (d.suppressLeading);
    EXPECT_EQ (ZeroStates (d), "001") << "it was on already: the click turned it off";
    EXPECT_FALSE (record.KeepLeadingZeros);
    EXPECT_FALSE (record.KeepTrailingZeros);
    Click (d.keepZeros);
    EXPECT_EQ (ZeroStates (d), "100");
    EXPECT_TRUE (record.KeepLeadingZeros && record.KeepTrailingZeros);
    Click (d.suppressTrailing);
    EXPECT_EQ (ZeroStates (d), "001");
    EXPECT_TRUE (record.KeepLeadingZeros);
    EXPECT_FALSE (record.KeepTrailingZeros);
    Click (d.suppressTrailing);
    EXPECT_EQ (ZeroStates (d), "000");
    EXPECT_FALSE (record.KeepTrailingZeros);

    // One format of the six: 2:4, then 4:3.
    Click (d.format2, 1);
    EXPECT_EQ (States (d.format2) + States (d.format4), "010000");
    EXPECT_EQ (record.FormatInteger, 2);
    EXPECT_EQ (record.FormatDecimal, 4);
    Click (d.format4, 1);
    EXPECT_EQ (States (d.format2) + States (d.format4), "000010");
    EXPECT_EQ (record.FormatInteger, 4);
    EXPECT_EQ (record.FormatDecimal, 3);

    Click (d.units, 0);
    EXPECT_FALSE (record.Millimeters);
    Click (d.units, 1);
    EXPECT_TRUE (record.Millimeters);

    // The offset only with the tool change.
    EXPECT_FALSE (d.toolChangeOffset.isEnabled());
    Click (d.toolChange);
    EXPECT_TRUE (record.UseToolChange);
    EXPECT_TRUE (d.toolChangeOffset.isEnabled());
    Click (d.toolChangeOffset);
    EXPECT_TRUE (record.UseToolChangeOffset);
    Click (d.toolChange);
    EXPECT_FALSE (record.UseToolChangeOffset);
    EXPECT_EQ (d.toolChangeOffset.GetToggleState (0), 0);
    EXPECT_FALSE (d.toolChangeOffset.isEnabled());
    Click (d.mirror);
    EXPECT_TRUE (record.Mirror);

    ASSERT_TRUE (XDo::ClickCentre (d.GetOkButton()));
    ASSERT_TRUE (open.WaitClosed());
    EXPECT_EQ (open.result, 2);
}

TEST_F (DlgImportNCDrillRealInput, CancelClosesWithOne)
{
    ImportNCDrillData record = RecordOf (inchTz);
    OpenDialog open (record);
    ASSERT_NE (open.dialog.getComponent(), nullptr);
    ASSERT_TRUE (XDo::ClickCentre (open.dialog->GetCancelButton()));
    ASSERT_TRUE (open.WaitClosed());
    EXPECT_EQ (open.result, 1);
}

TEST_F (DlgImportNCDrillRecord, LooksAsItsReference)
{
    // A fresh profile's options over an inch file with leading zeros suppressed.
    ImportNCDrillData record = RecordOf (inchTz);
    Comp_DlgImportNCDrill dialog (&record);
    EXPECT_TRUE (CorvantixTest::MatchesReference (CorvantixTest::RenderComponent (dialog),
                                                  "windows/import/ncdrill-import-dialog.png", { 8, 40 }));
}
