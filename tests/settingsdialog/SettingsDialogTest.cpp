// The settings dialog over a test host: the page registry's order, what OK
// applies (only the edited fields, nothing when nothing was edited, nothing
// while the machine runs), the page base's binding, conversions and layout,
// a fault in a page, the shortcut list with Keys.txt, the first pages, and a
// rendered reference image of the dialog.
#include "DialogFixture.h"

#include "settings/SettingsPassword.h"
#include "settingsdialog/Form_Settings.h"
#include "settingsdialog/Form_SettingsBase.h"
#include "settingsdialog/SettingsDialog.h"
#include "settingsdialog/SettingsPageList.h"
#include "settingsdialog/pages/Form_Settings_Connection.h"
#include "settingsdialog/pages/Form_Settings_Shortcuts.h"
#include "support/gui/ImageCompare.h"
#include "text/KeyCodes.h"
#include "widgets/MyColorPicker.h"
#include "widgets/MyComboBox.h"
#include "widgets/MyRadioButton.h"
#include "widgets/MySlider.h"
#include "widgets/MyTextEditor.h"

#include <cmath>
#include <stdexcept>

using namespace CorvantixTest;

namespace
{
/** The registrations of the whole dialog, in list order. */
const std::pair<const char*, const char*> fullList[] = {
    { "00", "Set/General" }, { "01", "Set/Connection" }, { "02", "Set/User Interface" },
    { "0201", "Set/User Interface:Menu" }, { "0202", "Set/User Interface:Toolbars" },
    { "0203", "Set/User Interface:Position" }, { "0204", "Set/User Interface:Speed" },
    { "0205", "Set/User Interface:State" }, { "0206", "Set/User Interface:Jog" }, { "0207", "Set/User Interface:3D" },
    { "0208", "Set/User Interface:GCode" }, { "0209", "Set/User Interface:Utilities" }, { "03", "Set/Shortcuts" },
    { "10", "Set/Motors" }, { "101", "Set/Motors:StepsPerUnit" }, { "102", "Set/Motors:Speed" },
    { "103", "Set/Motors:Acceleration" }, { "104", "Set/Motors:Backlash" }, { "105", "Set/Motors:Limits" },
    { "106", "Set/Motors:Limit Switches" }, { "20", "Set/Motion" }, { "202", "Set/Motion:Blend" },
    { "204", "Set/Motion:Advanced" }, { "30", "Set/Jogging" }, { "301", "Set/Jogging:Keyboard" },
    { "302", "Set/Jogging:Handwheel" }, { "40", "Set/Input//Output" }, { "401", "Set/Input//Output:Spindle" },
    { "402", "Set/Input//Output:Coolant" }, { "403", "Set/Input//Output:I2C, TX, Ext" }, { "45", "Set/THC" },
    { "50", "Set/Program Options" }, { "501", "Set/Program Options:Paths" }, { "502", "Set/Program Options:Scripts" },
    { "503", "Set/Program Options:Events" }, { "503", "Set/Program Options:Probe & Measure" },
    { "504", "Set/Program Options:Home" }, { "505", "Set/Program Options:Offsets" },
    { "506", "Set/Program Options:Tool Change" }, { "507", "Set/Program Options:Gantry Square" },
    { "55", "Set/Machine Info" }, { "60", "Set/Motor Drivers" },
};

/** A page outside the registry whose rows fail on purpose. */
class FaultyPage : public Form_SettingsBase
{
public:
    // The title is passed straight to the base class and no SettingsPageList object exists for
    // this page, so it never enters the dialog's list. Tests build it directly with the open form
    // as owner, and its rows then edit that form's copy of the settings.
    explicit FaultyPage (Form_Settings* owner) : Form_SettingsBase (owner, "Set/Faulty")
    {
        // A row is looked up by its field name unless Id gives it another. motorLimitPos needs the
        // ids because it appears twice, once for axis 0 and once for axis 3. The first row throws
        // from its After hook, and the second refuses a value by returning a non-empty text from
        // Checked.
        AddRows ({
            SettingsRow::Slider ("Set/Machine/Spindle Max", "fsSpindleMax").Range (0, 100000, 1, 1, 100)
                .After ([] (Form_SettingsBase&, const SettingsRow&) { throw std::runtime_error ("hook broke"); }),
            SettingsRow::Slider ("Set/Machine/Spindle Min", "fsSpindleMin").Range (0, 100000, 1, 1, 100)
                .Checked ([] (const SettingsStruct& s) { return s.fsSpindleMin > s.fsSpindleMax ? juce::String ("min above max") : juce::String(); }),
            SettingsRow::Slider ("Set/Machine/Spindle Power", "fsSpindlePow").Range (0, 1000, 0.01, 0.1, 100)
                .Convert (SettingsRow::Unit::power).Id ("power"),
            SettingsRow::Slider ("Length", "motorLimitPos", 0).Range (-10000, 10000, 0.001, 1, 100)
                .Convert (SettingsRow::Unit::axisSpeed).Id ("speedX"),
            SettingsRow::Slider ("Angle", "motorLimitPos", 3).Range (-10000, 10000, 0.001, 1, 100)
                .Convert (SettingsRow::Unit::axisSpeed).Id ("speedA"),
            SettingsRow::Slider ("Hidden", "fsSpindleTor").Range (0, 10, 1, 1, 10).Hidden().Id ("hidden"),
            SettingsRow::Slider ("After", "fsSpindleAdj").Range (10, 200, 1, 1, 200).Id ("after"),
        });
    }
};
} // namespace

//==============================================================================
TEST (SettingsPageRegistry, PagesFollowTheTableOrderAndEqualKeysKeepTheirRegistrationOrder)
{
    const auto& list = SettingsPageList::getPageList();
    // Every registration is a row of the table, in the table's order.
    int at = 0;
    for (auto* page : list)
    {
        // The cursor moves forward and never back. Table rows without a registered page are
        // skipped, but a page that belongs before its predecessor runs the cursor off the end.
        // Titles are compared rather than keys because the key 503 occurs twice.
        while (at < (int) std::size (fullList) && page->titlePath != fullList[at].second)
            ++at;
        // This has to be an ASSERT: the next line indexes the table with the cursor, which would
        // be past the end if the title was not found.
        ASSERT_LT (at, (int) std::size (fullList)) << page->titlePath << " is out of order or not in the table";
        EXPECT_EQ (page->sortKey, fullList[at].first) << page->titlePath;
    }
    for (const char* title : { "Set/General", "Set/Connection", "Set/User Interface:Utilities", "Set/Shortcuts", "Set/Machine Info" })
        EXPECT_GE (rowOf (title), 0) << title;
    EXPECT_EQ (list.getFirst()->titlePath, "Set/General");
}

TEST (SettingsPageRegistry, KeysCompareByCodePointAndEqualKeysGoAfterTheLastEqualOne)
{
    // Constructing a Probe registers it and destroying it removes it again, so the lifetime of the
    // objects is what this test drives. create returns null because no dialog is opened while the
    // probes exist.
    struct Probe : SettingsPageList
    {
        using SettingsPageList::SettingsPageList;
        Form_SettingsBase* create (Form_Settings*) const override { return nullptr; }
    };
    // Probes enter the process-wide list; their keys sort behind every real page.
    const int before = SettingsPageList::getPageList().size();
    {
        // The declaration order is shuffled on purpose. "~" is a prefix of "~a" and therefore
        // comes first, although it is registered last; a1, a2 and a3 share a key and must keep
        // their order even with c registered between a1 and a2.
        Probe b ("~b", "b"), a1 ("~a", "a1"), c ("~c", "c"), a2 ("~a", "a2"), a3 ("~a", "a3"), prefix ("~", "prefix");
        const auto& list = SettingsPageList::getPageList();
        juce::StringArray tail;
        // The real keys start with digits, which come before "~" by code point, so the probes
        // occupy the places from the old size onward.
        for (int i = before; i < list.size(); ++i)
            tail.add (list[i]->titlePath);
        EXPECT_EQ (tail.joinIntoString (","), "prefix,a1,a2,a3,b,c");
    }
    // The inner scope has to end before this check, since the probes leave the list in their
    // destructors.
    EXPECT_EQ (SettingsPageList::getPageList().size(), before) << "destroyed registrations leave the list";

    juce::Array<SettingsPageList*> none;
    EXPECT_EQ (SettingsPageList::findInsertIndex (none, "10"), 0);
    // Keys are compared as text, not as numbers: "106" comes before "20" because '1' is less than
    // '2'. That keeps the three-digit Motors pages ahead of Motion. A shorter key comes before its
    // own extensions, so "02" stands above "0201" and a parent page above its children.
    EXPECT_LT (juce::String ("106").compare ("20"), 0);
    EXPECT_LT (juce::String ("45").compare ("50"), 0);
    EXPECT_LT (juce::String ("02").compare ("0201"), 0);
}

//==============================================================================
TEST (SettingsEditsTest, OnlyTheEditedElementsReachTheLiveRecord)
{
    const auto& defaults = DefaultSettingsRecord();
    auto before = std::make_unique<SettingsStruct> (defaults);
    auto after = std::make_unique<SettingsStruct> (defaults);
    after->fsSpindleMax = 12345.0;
    after->motorMaxSpeed[2] = 77.0;
    // Index -1 addresses the field as a whole, while a per-axis field such as motorMaxSpeed takes
    // an axis index from 0 to 8.
    SettingsFieldRef ("description", -1).SetText (*after, "Mill 3");

    // The keys name fields, not elements: the change to motorMaxSpeed[2] is reported as
    // motorMaxSpeed, which gives three keys for the three changes above.
    const auto edits = SettingsEdits::Between (*before, *after);
    EXPECT_TRUE (edits.Contains ("fsSpindleMax"));
    EXPECT_TRUE (edits.Contains ("motorMaxSpeed"));
    EXPECT_TRUE (edits.Contains ("description"));
    EXPECT_EQ (edits.GetKeys().size(), 3);

    // Meanwhile the live record moved on: override, simulated position, another axis.
    auto live = std::make_unique<SettingsStruct> (defaults);
    live->speedFeedOverride = 1.5;
    live->simPosition[0] = 42.0;
    // Same field as the edit, different element. Copying the whole array back would replace this
    // 11 with the default; applying by element sets index 2 to 77 and leaves index 0 alone.
    live->motorMaxSpeed[0] = 11.0;
    live->jogSpeedCurrent = 3.0;
    edits.ApplyTo (*live);
    EXPECT_EQ (live->fsSpindleMax, 12345.0);
    EXPECT_EQ (live->motorMaxSpeed[2], 77.0);
    EXPECT_EQ (live->motorMaxSpeed[0], 11.0) << "an element the dialog did not edit keeps its live value";
    EXPECT_EQ (live->speedFeedOverride, 1.5);
    EXPECT_EQ (live->simPosition[0], 42.0);
    EXPECT_EQ (live->jogSpeedCurrent, 3.0);
    EXPECT_EQ (SettingsFieldRef ("description", -1).GetText (*live), "Mill 3");

    EXPECT_TRUE (SettingsEdits::Between (*before, *before).IsEmpty());
    EXPECT_FALSE (SettingsFieldRef ("noSuchKey", -1).IsValid());
    EXPECT_FALSE (SettingsFieldRef ("motorMaxSpeed", 9).IsValid()) << "nine axes, 0 to 8";
}

TEST (SettingsEditsTest, TextFieldsAreCutToTheirSizeAndTerminated)
{
    auto s = std::make_unique<SettingsStruct> (DefaultSettingsRecord());
    const SettingsFieldRef description ("description", -1);
    // The field has room for 260 characters including the terminator. 259 characters fit exactly,
    // and the 262 characters written next are cut back to the same 259, with the zero at index
    // 259.
    const auto text259 = juce::String::repeatedString ("d", 259);
    description.SetText (*s, text259);
    EXPECT_EQ (description.GetText (*s), text259);
    description.SetText (*s, text259 + "xyz");
    EXPECT_EQ (description.GetText (*s), text259) << "259 characters and the terminator";
    EXPECT_EQ (s->description[259], 0);
}

//==============================================================================
TEST_F (SettingsDialogTest, OpeningEveryPageAndClosingWithoutAChangeWritesNothing)
{
    const auto settingsBefore = host->SettingsFile().loadFileAsString();
    juce::MemoryBlock keysBefore;
    ASSERT_TRUE (host->GetKeysFile().loadFileAsData (keysBefore));
    // Guards the comparisons below: if the settings file were missing or empty, "unchanged" would
    // hold without proving anything.
    ASSERT_GT (settingsBefore.length(), 1000);

    // Both ways of closing are run, because OK without edits must leave the same files behind as
    // Cancel does.
    for (bool ok : { true, false })
    {
        auto& form = open();
        const int pages = SettingsPageList::getPageList().size();
        for (int row = 0; row < pages; ++row)
        {
            // Selecting the row builds the page and fills its controls from the copy. A control
            // that reported its initial value as a change, or a conversion that did not give back
            // the stored value, would show up as an edit right after this.
            form.GetPageList().selectRow (row);
            ASSERT_NE (form.GetCurrentPage(), nullptr) << row;
            EXPECT_EQ (form.GetCurrentPage()->getName(), SettingsPageList::getPage (row)->titlePath);
            EXPECT_TRUE (form.GetEdits().IsEmpty()) << "the page of row " << row << " wrote into the copy: "
                                                    << form.GetEdits().GetKeys().joinIntoString (",");
        }
        if (ok)
            pressOkAndWait();
        else
        {
            form.PressCancel();
            // Closing finishes through the message loop, so the test has to pump it. closedWith is
            // negative until then; afterwards it is 2 for OK, 1 for Cancel and 0 for the window's
            // close button.
            ASSERT_TRUE (pumpUntil ([this] { return closedWith >= 0; }));
        }
        EXPECT_EQ (closedWith, ok ? 2 : 1);
        EXPECT_EQ (host->applies.load(), 0);
        EXPECT_EQ (host->SettingsFile().loadFileAsString(), settingsBefore);
        juce::MemoryBlock keysAfter;
        ASSERT_TRUE (host->GetKeysFile().loadFileAsData (keysAfter));
        EXPECT_TRUE (keysAfter == keysBefore) << "Keys.txt is left alone";
        // The page number goes directly into the live record. It is not an edit, so it is kept
        // after Cancel too and causes neither an apply nor a write of the settings file.
        EXPECT_EQ (host->live->settingsPageNumber, pages - 1) << "the page shown last is remembered";
    }
}

TEST_F (SettingsDialogTest, OpensOnThePageShownLastLimitedToTheList)
{
    // A stored number can lie outside the list, for instance when fewer pages are registered than
    // before. It is limited to the range 0 to last on opening, and the limited value is written
    // back to the live record.
    host->live->settingsPageNumber = 99;
    auto& form = open();
    const int last = SettingsPageList::getPageList().size() - 1;
    EXPECT_EQ (form.GetPageList().getSelectedRow(), last);
    EXPECT_EQ (host->live->settingsPageNumber, last);
    form.PressCancel();
    // The first dialog has to be closed completely before open is called again for the negative
    // case.
    pumpUntil ([this] { return closedWith >= 0; });

    host->live->settingsPageNumber = -4;
    EXPECT_EQ (open().GetPageList().getSelectedRow(), 0);
}

TEST_F (SettingsDialogTest, OkAppliesOnlyTheEditedFieldAndLiveValuesSurvive)
{
    open();
    auto& page = show ("Set/Machine Info");
    auto* slider = page.Find<MySlider> ("fsSpindleMax");
    ASSERT_NE (slider, nullptr);
    EXPECT_EQ (slider->GetValue(), host->live->fsSpindleMax);
    // Calls the page's change callback directly, as the slider would after a move by the user. The
    // value goes into the dialog's copy; the live record keeps the old one until OK.
    page.ValueChangedDouble (slider, 18000.0);

    // While the dialog is open, the running system changes live values.
    host->live->speedFeedOverride = 1.3;
    host->live->simPosition[1] = 12.5;
    // These three live changes come after the dialog took its copy, so the copy now holds outdated
    // values for them. If OK wrote the whole copy back, it would undo them; the checks below rely
    // on it applying just the differing elements.
    SettingsFieldRef ("fileLastOpen", -1).SetText (*host->live, "/tmp/part.nc");

    pressOkAndWait();
    EXPECT_EQ (closedWith, 2);
    EXPECT_EQ (host->applies.load(), 1);
    EXPECT_EQ (host->lastEdits, juce::StringArray ("fsSpindleMax"));
    EXPECT_EQ (host->live->fsSpindleMax, 18000.0);
    EXPECT_EQ (host->live->speedFeedOverride, 1.3);
    EXPECT_EQ (host->live->simPosition[1], 12.5);
    EXPECT_EQ (SettingsFieldRef ("fileLastOpen", -1).GetText (*host->live), "/tmp/part.nc");
    EXPECT_TRUE (host->SettingsFile().loadFileAsString().contains ("18000"));
}

TEST_F (SettingsDialogTest, WhileTheMachineRunsOkIsRefusedWithAMessageAndTheDialogStays)
{
    open();
    auto& page = show ("Set/Machine Info");
    page.ValueChangedDouble (page.Find<MySlider> ("fsSpindleMax"), 9000.0);
    // The machine becomes busy after the edit was made, so the refusal has to come from a check at
    // the time of OK, not from one made on opening.
    host->busy = true;
    dialog->GetForm()->PressOk();
    // The condition is never true, so this pumps the message loop until the limit of 50 runs out.
    // A close that had been posted despite the refusal would take effect here and fail the next
    // check.
    pumpUntil ([] { return false; }, 50);
    EXPECT_TRUE (dialog->IsOpen());
    EXPECT_EQ (host->applies.load(), 0);
    ASSERT_EQ (host->messages.size(), 1);
    EXPECT_TRUE (host->messages[0].contains ("while the machine runs"));

    host->busy = false;
    // The refused OK kept the edit in the copy: the same 9000 is applied now without being entered
    // again.
    pressOkAndWait();
    EXPECT_EQ (host->applies.load(), 1);
    EXPECT_EQ (host->live->fsSpindleMax, 9000.0);
}

// The form handles keys itself while it is open. Escape has two effects here, running the command
// bound to it through the host and closing with the Cancel result, and the command must run
// exactly once.
TEST_F (SettingsDialogTest, EscapeCancelsAndASafetyKeyRunsItsCommand)
{
    auto& form = open();
    // show is evaluated before the argument, which C++17 guarantees for a member call, so
    // GetCurrentPage already returns the Machine Info page when the slider is looked up.
    show ("Set/Machine Info").ValueChangedDouble (dialog->GetForm()->GetCurrentPage()->Find<MySlider> ("fsSpindleMax"), 5.0);
    // Escape is Emergency Stop's key by default: the stop runs, and the dialog closes.
    ASSERT_TRUE (form.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey), nullptr));
    ASSERT_TRUE (pumpUntil ([this] { return closedWith >= 0; }));
    EXPECT_EQ (closedWith, 1);
    EXPECT_EQ (host->safetyRuns, std::vector<int> { 349 });
    EXPECT_EQ (host->applies.load(), 0);
}

TEST_F (SettingsDialogTest, TheWindowsCloseButtonDropsTheEdits)
{
    open();
    show ("Set/Machine Info").ValueChangedDouble (dialog->GetForm()->GetCurrentPage()->Find<MySlider> ("fsSpindleMax"), 5.0);
    // The window's own close button reports 0 instead of Cancel's 1, but treats the edits the same
    // way: the 5.0 stays in the copy and is dropped with it.
    dialog->GetWindow()->closeButtonPressed();
    ASSERT_TRUE (pumpUntil ([this] { return closedWith >= 0; }));
    EXPECT_EQ (closedWith, 0);
    EXPECT_EQ (host->applies.load(), 0);
    EXPECT_NE (host->live->fsSpindleMax, 5.0);
}

//==============================================================================
TEST_F (SettingsDialogTest, AFaultyHookOrARefusedValueLeavesTheCopyAsItWasWithAMessage)
{
    auto& form = open();
    FaultyPage page (&form);
    page.setSize (600, 400);
    // A snapshot of the copy from before the changes, against which both rollbacks are compared.
    const auto before = std::make_unique<SettingsStruct> (*form.GetSettings());

    // The hook runs after the value was accepted, so the exception arrives when 777 is already on
    // its way into the copy. The page has to catch it, put back the old value in the copy and in
    // the slider, and report the text of the exception.
    page.ValueChangedDouble (page.Find<MySlider> ("fsSpindleMax"), 777.0);
    EXPECT_EQ (form.GetSettings()->fsSpindleMax, before->fsSpindleMax) << "the change is undone";
    EXPECT_EQ (page.Find<MySlider> ("fsSpindleMax")->GetValue(), before->fsSpindleMax) << "and shown again";
    ASSERT_EQ (host->messages.size(), 1);
    EXPECT_TRUE (host->messages[0].contains ("hook broke"));
    // The exception must not leave the global lock held, or the next user of the globals would be
    // blocked.
    EXPECT_FALSE (MyGlobals.IsLocked());

    // One above the maximum makes the row's check return its text. The check looks at the whole
    // record, so it can compare the new minimum with the maximum of the same copy.
    page.ValueChangedDouble (page.Find<MySlider> ("fsSpindleMin"), before->fsSpindleMax + 1.0);
    EXPECT_EQ (form.GetSettings()->fsSpindleMin, before->fsSpindleMin);
    ASSERT_EQ (host->messages.size(), 2);
    EXPECT_TRUE (host->messages[1].contains ("min above max"));
    // Both rollbacks restored the exact old values, so comparing the copy with its starting state
    // finds no difference and OK would have nothing to apply.
    EXPECT_TRUE (form.GetEdits().IsEmpty());
}

TEST_F (SettingsDialogTest, UnitsConvertForDisplayAndStorage)
{
    auto& form = open();
    auto& s = *form.GetSettings();
    // One conversion: the units setting, the row's unit and axis index, the stored and the
    // displayed value, and the unit text in UTF-8.
    struct Case
    {
        int units;
        SettingsRow::Unit unit;
        int index;
        double stored, shown;
        const char* text;
    };
    using U = SettingsRow::Unit;
    // Speeds are stored per second and shown per minute: 25.4 mm/s is 1 in/s, shown as 60 in/min.
    // Axes 3 and 4 are rotary here, so they show degrees and ignore the inch setting: 90 stays 90
    // with units 1. Units 2 displays lengths in mm, as units 0 does.
    const Case cases[] = {
        { 0, U::length, -1, 25.4, 25.4, "mm" },          { 1, U::length, -1, 25.4, 1.0, "in" },
        { 2, U::length, -1, 25.4, 25.4, "mm" },          { 1, U::axisLength, 4, 90.0, 90.0, "\xc2\xb0" },
        { 1, U::speed, -1, 25.4, 60.0, "in/min" },       { 0, U::axisSpeed, 3, 2.0, 120.0, "\xc2\xb0/min" },
        { 0, U::percent, -1, 1.25, 125.0, "%" },         { 0, U::degrees, -1, juce::MathConstants<double>::pi, 180.0, "\xc2\xb0" },
        { 1, U::power, -1, 0.745699872, 1.0, "HP" },     { 0, U::power, -1, 2.0, 2.0, "kW" },
        { 1, U::torque, -1, 1.0, 1.0 / 0.0070615518333333, "oz/in" }, { 0, U::torque, -1, 1.0, 1.0, "Nm" },
    };
    for (const auto& c : cases)
    {
        // The setting is changed before the page is built, and each case gets a new page, so no
        // case depends on the units of the previous one.
        s.units = c.units;
        FaultyPage page (&form);
        SettingsRow row;
        row.unit = c.unit;
        row.index = c.index;
        // Each case is checked in both directions. A factor applied in just one of them would
        // change the stored value whenever the user confirmed what was displayed.
        EXPECT_NEAR (page.ToDisplay (row, c.stored), c.shown, 1e-9) << c.text;
        EXPECT_NEAR (page.FromDisplay (row, c.shown), c.stored, 1e-9) << c.text;
        // The degree sign is two bytes in UTF-8, and a plain char pointer given to juce::String is
        // meant for ASCII, so the expected text is wrapped explicitly.
        EXPECT_EQ (page.GetUnitsText (row), juce::String (juce::CharPointer_UTF8 (c.text)));
    }
    s.units = 1;
    FaultyPage page (&form);
    // The callback receives the displayed value. The page converts it before storing: 2 HP times
    // 0.745699872 gives 1.491399744 kW.
    page.ValueChangedDouble (page.Find<MySlider> ("power"), 2.0);
    EXPECT_NEAR (s.fsSpindlePow, 1.491399744, 1e-12) << "2 HP";
}

TEST_F (SettingsDialogTest, TheLayoutStacksRowsAndAHiddenRowTakesNoRoom)
{
    auto& form = open();
    FaultyPage page (&form);
    // The height of 10 is deliberately too small; UpdateLayout works out the height from the rows
    // and sets it itself.
    page.setSize (600, 10);
    page.UpdateLayout();
    EXPECT_EQ (dynamic_cast<juce::Component*> (page.FindWidget ("fsSpindleMax"))->getY(), 65);
    const int afterY = dynamic_cast<juce::Component*> (page.FindWidget ("after"))->getY();
    // Making the widget visible is enough for its row to count in the next UpdateLayout. The row
    // adds 22 + 11 = 33 pixels, so the row after it moves down by that amount and the page ends
    // another 33 below that row's top.
    dynamic_cast<juce::Component*> (page.FindWidget ("hidden"))->setVisible (true);
    page.UpdateLayout();
    EXPECT_EQ (dynamic_cast<juce::Component*> (page.FindWidget ("after"))->getY(), afterY + 22 + 11);
    EXPECT_EQ (page.getHeight(), afterY + 22 + 11 + 22 + 11) << "the page is as tall as its content";
}

//==============================================================================
TEST_F (SettingsDialogTest, GeneralPageSetsBothUnitsAndKeepsThePasswordAsAHash)
{
    open();
    auto& page = show ("Set/General");
    auto* units = page.Find<MyRadioButton> ("units");
    ASSERT_NE (units, nullptr);
    EXPECT_EQ (units->GetToggleState (0), 1);
    // One radio choice sets two fields, units and programUnits, and both are checked so that
    // neither can be left behind at the old unit.
    page.ToggleChanged (units, 1, 1, 2);
    EXPECT_EQ (dialog->GetForm()->GetSettings()->units, 1);
    EXPECT_EQ (dialog->GetForm()->GetSettings()->programUnits, 1);

    auto* password = page.Find<MyTextEditor> ("password");
    ASSERT_NE (password, nullptr);
    EXPECT_EQ (password->getPasswordCharacter(), (juce::juce_wchar) 0x2022);
    // The page hands the typed password on without putting it into the settings copy. The hash is
    // what appears in the live record after OK.
    page.TextChanged (password, "sesame");
    EXPECT_EQ (dialog->GetForm()->GetSettings()->password[0], 0) << "the copy never holds the typed text";
    pressOkAndWait();
    const auto stored = SettingsFieldRef ("password", -1).GetText (*host->live);
    EXPECT_TRUE (SettingsPassword::IsHashForm (stored));
    // The entered text is checked with Verify against the stored form, not by comparing it with an
    // expected hash string.
    EXPECT_TRUE (SettingsPassword::Verify ("sesame", stored));
    EXPECT_FALSE (host->SettingsFile().loadFileAsString().contains ("sesame"));
    for (const auto& line : host->logLines)
        EXPECT_FALSE (line.contains ("sesame"));
    EXPECT_EQ (host->live->units, 1);

    // Reopened: the field shows nothing of the hash; untouched, the password stays.
    open();
    auto& again = show ("Set/General");
    EXPECT_TRUE (again.Find<MyTextEditor> ("password")->getText().isEmpty());
    EXPECT_EQ (again.Find<MyRadioButton> ("units")->GetToggleState (1), 1);
    // The edit to another field gives OK something to apply. Without it nothing would be written,
    // and the test could not show that an untouched password field leaves the stored hash as it
    // was.
    again.TextChanged (again.Find<MyTextEditor> ("description"), "Router");
    pressOkAndWait();
    EXPECT_EQ (SettingsFieldRef ("password", -1).GetText (*host->live), stored);

    // Emptied: no password.
    open();
    auto& third = show ("Set/General");
    // An empty password field means two things: untouched, as in the previous round, it keeps the
    // hash; reported through TextChanged, it removes the password. The page must go by the change
    // callback, not by the field's content.
    third.TextChanged (third.Find<MyTextEditor> ("password"), "");
    pressOkAndWait();
    EXPECT_EQ (host->live->password[0], 0);
}

TEST_F (SettingsDialogTest, MachineInfoPageShowsInchUnitsAndTheMachineTypes)
{
    // The live values are set before open because the dialog works on a copy taken when it opens.
    host->live->units = 1;
    host->live->fsSpindlePow = 0.745699872;
    host->live->fsSpindleTor = 1.0;
    host->live->machineType = 1500;
    open();
    auto& page = show ("Set/Machine Info");
    EXPECT_NEAR (page.Find<MySlider> ("fsSpindlePow")->GetValue(), 1.0, 1e-9);
    EXPECT_EQ (page.Find<MySlider> ("fsSpindlePow")->GetUnitsText(), "HP");
    // 1 Nm divided by 0.0070615518 Nm per oz/in gives about 141.61.
    EXPECT_NEAR (page.Find<MySlider> ("fsSpindleTor")->GetValue(), 141.61, 0.01);
    auto* type = page.Find<MyComboBox> ("machineType");
    // A stored type without a matching item selects nothing, which JUCE reports as id 0. The item
    // ids are the type numbers themselves, so choosing 2000 stores 2000.
    EXPECT_EQ (type->GetSelectedId(), 0) << "1500 is no item";
    EXPECT_EQ (type->getNumItems(), 18);
    page.ValueChangedInt (type, 2000);
    EXPECT_EQ (dialog->GetForm()->GetSettings()->machineType, 2000);
    // The field takes whole numbers, so the page rounds: 57.5 becomes 58, where cutting off the
    // fraction would give 57.
    page.ValueChangedDouble (page.Find<MySlider> ("fsSpindleAdj"), 57.5);
    EXPECT_EQ (dialog->GetForm()->GetSettings()->fsSpindleAdj, 58) << "halves away from zero";
}

TEST_F (SettingsDialogTest, UtilitiesPageMatchesColoursAndKeepsAMissingMidiDevice)
{
    SettingsFieldRef ("midiIn", -1).SetText (*host->live, "Keyboard");
    SettingsFieldRef ("midiOut", -1).SetText (*host->live, "Synth");
    // Two devices share a name, and the setting stores just the name. The item ids count up from
    // 1000, so the match at index 2 gives 1002 and the one at index 0 would give 1000.
    host->midiOut = { "Synth", "Other", "Synth" };
    open();
    auto& page = show ("Set/User Interface:Utilities");
    auto* in = page.Find<MyComboBox> ("midiIn");
    EXPECT_EQ (in->getNumItems(), 0);
    EXPECT_EQ (in->getText(), "Keyboard") << "a device not connected keeps its name";
    EXPECT_EQ (page.Find<MyComboBox> ("midiOut")->GetSelectedId(), 1002) << "the later of two equal names";

    auto& s = *dialog->GetForm()->GetSettings();
    s.uiColorMain = 0xff102030;
    s.uiColorText = 0xffa0b0c0;
    // The button has no settings field and is found by the page title plus its caption. It copies
    // the main colour to the background and the text colour to both the text and the buttons, and
    // must refresh the pickers as well as the copy.
    page.ButtonClicked (page.FindWidget ("Set/User Interface:Utilities/Find Match"));
    EXPECT_EQ (s.uiMidColorBack, 0xff102030u);
    EXPECT_EQ (s.uiMidColorText, 0xffa0b0c0u);
    EXPECT_EQ (s.uiMidColorBtn, 0xffa0b0c0u);
    EXPECT_EQ (page.Find<MyColorPicker> ("uiMidColorBack")->GetColour().getARGB(), 0xff102030u);

    auto* debug = dynamic_cast<juce::Component*> (page.FindWidget ("midiInDbg"));
    EXPECT_EQ (debug->getY(), dynamic_cast<juce::Component*> (in)->getY()) << "on the row of the MIDI input";
    EXPECT_EQ (debug->getX(), 150 + 320);
}

TEST_F (SettingsDialogTest, ConnectionPageChoosesThePrimaryControllerOnlyFromTheCurrentGeneration)
{
    // The default entry is the simulation. old and current share a kind and differ in model, while
    // poKeys has the same model as old but another kind, so a page that judged by the model alone
    // would refuse the wrong one.
    ControllerScanSource::Entry sim, old, current, poKeys;
    old.kind = 4097, old.model = 3, old.serial = 11;
    current.kind = 4097, current.model = 50, current.serial = 22, current.ip = 0x0100007f, current.port = 4357;
    current.mac = 0x0000aabbccddeeffull, current.firmware = 7, current.mask = 0x00ffffff;
    poKeys.kind = 17, poKeys.model = 3, poKeys.serial = 33, poKeys.description = "usb:1-2";
    host->scanEntries = { sim, old, current, poKeys };
    // The primary device packs the kind into the upper 16 bits and the model into the lower ones.
    // This start value matches none of the scanned entries, and the cycle time differs from the
    // 0.001 expected later, so each choice below leaves a visible change.
    host->live->connectionPrimaryDevice = (1 << 16) | 50;
    host->live->cycleTime = 0.004;
    open();
    auto& page = static_cast<Form_Settings_Connection&> (show ("Set/Connection"));
    EXPECT_EQ (host->machine.disconnects, 1) << "the list scans with the controller disconnected";
    auto& s = *page.GetSettings();

    page.ControllerDoubleClicked (nullptr, &old);
    EXPECT_EQ (s.connectionPrimaryDevice, (1 << 16) | 50) << "an older generation is refused";

    // Selecting an entry just shows its details, with the address field visible for a network
    // controller and hidden for the simulation. The primary controller changes on a double click.
    page.ControllerSelected (nullptr, &current);
    EXPECT_TRUE (dynamic_cast<juce::Component*> (page.FindWidget ("ip"))->isVisible());
    EXPECT_EQ (page.Find<MyTextEditor> ("info")->getText(), "Version: 7");
    page.ControllerSelected (nullptr, &sim);
    EXPECT_FALSE (dynamic_cast<juce::Component*> (page.FindWidget ("ip"))->isVisible());

    page.ControllerDoubleClicked (nullptr, &current);
    EXPECT_EQ (s.connectionPrimaryDevice, (4097 << 16) | 50);
    EXPECT_EQ (s.connectionPrimaryIP, 0x0100007f);
    EXPECT_EQ (s.connectionPrimaryPort, 4357);
    // Changing from a network controller to this one has to clear the address left by the previous
    // choice, store the description as the identification and set the cycle time to 0.001.
    page.ControllerDoubleClicked (nullptr, &poKeys);
    EXPECT_EQ (s.cycleTime, 0.001);
    EXPECT_EQ (s.connectionPrimaryIP, 0);
    EXPECT_EQ (SettingsFieldRef ("connectionPrimaryIdent", -1).GetText (s), "usb:1-2");
    // The simulation has kind 0 and model 0, so the packed value is 0, and the serial number of
    // the previous controller must be cleared with it.
    page.ControllerDoubleClicked (nullptr, &sim);
    EXPECT_EQ (s.connectionPrimaryDevice, 0);
    EXPECT_EQ (s.connectionPrimarySerial, 0);
    EXPECT_EQ (page.Find<MyTextEditor> ("primary")->getText(), "Simulation");

    // The count is taken before the toggle so that the check proves exactly one new scan, and
    // lastNetwork shows that this scan already used the new network setting.
    const int scans = host->lastSource->scans;
    page.ToggleChanged (page.FindWidget ("connectionTypeNetwork"), 0, 1, 1);
    EXPECT_EQ (s.connectionTypeNetwork, 1);
    EXPECT_EQ (host->lastSource->scans, scans + 1);
    EXPECT_TRUE (host->lastSource->lastNetwork);

    // The applied primary controller comes back when the page goes; the one
    // chosen here is connected only when OK has applied the settings.
    show ("Set/General");
    EXPECT_EQ (host->machine.connects, 1);
}

// Leaving the page reconnects what entering it disconnected. With a busy controller the first step
// is skipped, so the second has to be skipped too: both counters stay at 0.
TEST_F (SettingsDialogTest, ConnectionPageNeverDisconnectsABusyController)
{
    host->machine.busy = true;
    open();
    show ("Set/Connection");
    show ("Set/General");
    EXPECT_EQ (host->machine.disconnects, 0);
    EXPECT_EQ (host->machine.connects, 0);
}

//==============================================================================
namespace
{
// Finds the list entry of a command id by a linear search and returns null if the list leaves the
// command out. row is written on a match alone, so callers start it at -1. The index is the one
// the shortcut page's SetKey, SetMdi, SetPin and ClearTriggers take.
const ShortcutEntry* entryFor (Form_Settings& form, int id, int* row = nullptr)
{
    for (int i = 0; i < form.GetShortcutCount(); ++i)
        if (form.GetShortcut (i)->id == id)
        {
            if (row != nullptr)
                *row = i;
            return form.GetShortcut (i);
        }
    return nullptr;
}
constexpr int commandOpen = 4, commandClose = 3, commandSpeedSet = 996, commandStop = 351;
}

TEST_F (SettingsDialogTest, ShortcutListLeavesOutTheListsAndValueCommands)
{
    auto& form = open();
    // 996 is commandSpeedSet: it can hold a binding although the user cannot see it in this list,
    // which the next test depends on.
    for (int id : { 8, 50, 108, 227, 366, 646, 975, 996, 1054, 120, 837 })
        EXPECT_EQ (entryFor (form, id), nullptr) << id;
    const auto* file = entryFor (form, 2);
    ASSERT_NE (file, nullptr);
    EXPECT_EQ (file->level, 2);
    EXPECT_EQ (file->depth, 1);
    ASSERT_NE (entryFor (form, commandOpen), nullptr);
    EXPECT_EQ (entryFor (form, commandOpen)->depth, 2);
    for (int code : { 0x101, 0x220, 0x401, 0x1008, 0x2001, 0x4003, 0x8008 })
        EXPECT_TRUE (ShortcutList::PinText (code).isNotEmpty()) << code;
    EXPECT_EQ (ShortcutList::PinText (0x2003), "Jog 3+S");
    // A code that names no input gives an empty text: 0x101 has a name, 0x109 has none.
    EXPECT_EQ (ShortcutList::PinText (0x109), "");
}

TEST_F (SettingsDialogTest, ShortcutsOkWritesKeysTxtDropsAConflictAndKeepsUnlistedCommands)
{
    const auto ctrlO = KeyCodes::MakeShortcut ('O', KeyCodes::ctrlModifier);
    const auto f9 = KeyCodes::MakeShortcut (juce::KeyPress::F9Key, 0);
    // The bindings are set before open, as the dialog fills its rows from the commands. Speed Set
    // gets a key and an MDI code although it has no row.
    host->commands->GetCommand (commandOpen)->SetBinding (ctrlO, {}, 0);
    host->commands->GetCommand (commandSpeedSet)->SetBinding (f9, "JS", 0);
    auto& form = open();
    auto& page = static_cast<Form_Settings_Shortcuts&> (show ("Set/Shortcuts"));
    int closeRow = -1, stopRow = -1;
    ASSERT_NE (entryFor (form, commandClose, &closeRow), nullptr);
    ASSERT_NE (entryFor (form, commandStop, &stopRow), nullptr);
    // Ctrl+O already belongs to Open, so the conflict is marked on the row being edited and Open's
    // row keeps the key.
    page.SetKey (closeRow, ctrlO);
    EXPECT_TRUE (form.GetShortcut (closeRow)->keyConflict);
    page.SetMdi (stopRow, "st");
    page.SetPin (stopRow, 0x103);
    EXPECT_FALSE (form.GetShortcut (stopRow)->HasConflict());
    pressOkAndWait();

    // Shortcuts do not travel through the settings edits. OK writes them to Keys.txt and to the
    // commands while the count of applied settings stays at 0.
    EXPECT_EQ (host->applies.load(), 0) << "no setting changed";
    EXPECT_EQ (host->commands->GetCommand (commandOpen)->keyCode.load(), ctrlO) << "the other command keeps Ctrl+O";
    EXPECT_EQ (host->commands->GetCommand (commandClose)->keyCode.load(), 0) << "the conflicting row keeps nothing";
    // The MDI code was entered as "st" and is stored in upper case.
    EXPECT_EQ (host->commands->GetCommand (commandStop)->GetMdiAlias(), "ST");
    EXPECT_EQ (host->commands->GetCommand (commandStop)->inputFlags.load(), 0x103);
    // The lookup goes through the command maps, which this test never rebuilds itself, so a
    // correct answer shows that OK rebuilt them from the new bindings.
    EXPECT_EQ (host->commands->FindCommandByKey (ctrlO), commandOpen);
    EXPECT_EQ (host->commands->FindCommandByKey (f9), commandSpeedSet) << "an unlisted command keeps its key";
    const auto keys = host->GetKeysFile().loadFileAsString();
    EXPECT_TRUE (keys.contains ("File/Open ...=" + juce::String (ctrlO) + "\n"));
    // A line holds the command's name, the key code and, if there is one, the MDI code in quotes
    // after a slash. A command without any trigger gets no line, which is why Close must be
    // missing.
    EXPECT_TRUE (keys.contains ("=" + juce::String (f9) + "/\"JS\"")) << keys;
    EXPECT_FALSE (keys.contains ("File/Close="));
}

TEST_F (SettingsDialogTest, AFailedKeysWriteKeepsTheOldFileAndTheShortcutsInForce)
{
    const auto ctrlO = KeyCodes::MakeShortcut ('O', KeyCodes::ctrlModifier);
    host->commands->GetCommand (commandOpen)->SetBinding (ctrlO, {}, 0);
    // SetBinding alone does not bring the key into the lookup maps. OK is meant to fail in this
    // test and change nothing, so the maps have to be built here for the lookup at the end.
    host->commands->RebuildCommandMaps();
    // A folder in the way of the temporary file makes the write fail.
    host->keysFile = host->profile.File ("Keys.txt");
    const auto before = host->keysFile.loadFileAsString();
    ASSERT_TRUE (host->profile.Folder().getChildFile ("Blocked").createDirectory());
    // The target lies in a subfolder that does not exist, inside a folder that is made read-only
    // next, so the subfolder cannot be created either.
    host->keysFile = host->profile.Folder().getChildFile ("Blocked").getChildFile ("Missing").getChildFile ("Keys.txt");
    ASSERT_TRUE (host->profile.Folder().getChildFile ("Blocked").setReadOnly (true));

    auto& form = open();
    auto& page = static_cast<Form_Settings_Shortcuts&> (show ("Set/Shortcuts"));
    int openRow = -1;
    ASSERT_NE (entryFor (form, commandOpen, &openRow), nullptr);
    page.ClearTriggers (openRow);
    pressOkAndWait();
    // Write permission comes back before the checks, so that the profile folder can be deleted
    // afterwards even if one of them fails.
    host->profile.Folder().getChildFile ("Blocked").setReadOnly (false);

    // The cleared row must not reach the command or the key map when the file could not be
    // written; otherwise the running program and the file would disagree until the next start.
    EXPECT_EQ (host->commands->GetCommand (commandOpen)->keyCode.load(), ctrlO);
    EXPECT_EQ (host->commands->FindCommandByKey (ctrlO), commandOpen);
    EXPECT_EQ (host->profile.File ("Keys.txt").loadFileAsString(), before);
    ASSERT_EQ (host->messages.size(), 1);
    EXPECT_TRUE (host->messages[0].contains ("shortcuts"));
}

TEST_F (SettingsDialogTest, ShortcutConflictsAreDecidedForTheEditedRowOnly)
{
    auto& form = open();
    auto& page = static_cast<Form_Settings_Shortcuts&> (show ("Set/Shortcuts"));
    int a = -1, b = -1;
    entryFor (form, commandOpen, &a);
    entryFor (form, commandClose, &b);
    page.SetMdi (a, "G0");
    page.SetMdi (b, "g0");
    EXPECT_TRUE (form.GetShortcut (b)->mdiConflict) << "MDI codes compare without case";
    // Row a gives up the code, so nothing clashes any more, yet b keeps its mark: an edit
    // re-evaluates its own row and leaves the others alone.
    page.SetMdi (a, "G1");
    EXPECT_TRUE (form.GetShortcut (b)->mdiConflict) << "until the row itself is edited again";
    page.SetPin (b, 0x101);
    // -1 means no pin and is stored as 0, the same value as a row that never had one.
    page.SetPin (b, -1);
    EXPECT_EQ (form.GetShortcut (b)->pin, 0);
    // Clearing the triggers counts as an edit of row b, so its outdated conflict mark goes
    // together with the MDI code.
    page.ClearTriggers (b);
    EXPECT_FALSE (form.GetShortcut (b)->HasConflict());
    EXPECT_TRUE (form.GetShortcut (b)->mdiCode.isEmpty());
}

//==============================================================================
TEST_F (SettingsDialogTest, RenderedDialogMatchesItsReference)
{
    auto& form = open();
    show ("Set/Machine Info");
    // A fixed size keeps the rendering independent of the size the dialog opened with, so that it
    // can be compared with the stored image.
    form.setSize (780, 560);
    EXPECT_TRUE (MatchesReference (RenderComponent (form), "settingsdialog/dialog-machine-info.png", { 8, 40 }));
}
