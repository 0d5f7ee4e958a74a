// The pages of the program options through their binding tables: every row
// loaded, edited and stored in millimetres and in inches, and the pages'
// own behaviours: the homing order without duplicates, the transformation
// that stays invertible, the copies of the motor limits, the tool change's
// enabled inputs and action bits, the machine position taken only from a
// connected controller, the event scripts kept inside the profile's Scripts
// folder, and the Python library shown where it is loaded from.
#include "DialogFixture.h"

#include "settingsdialog/pages/Form_Settings_ProgramOptions.h"
#include "settingsdialog/pages/Form_Settings_ProgramOptionsScripts.h"
#include "settingsdialog/pages/Form_Settings_ProgramOptionsToolChange.h"
#include "widgets/MyButton.h"
#include "widgets/MyComboBox.h"
#include "widgets/MyLabel.h"
#include "widgets/MyRadioButton.h"
#include "widgets/MySlider.h"
#include "widgets/MySlider3.h"
#include "widgets/MyTextEditor.h"

#include <cmath>
#include <cstring>

using namespace CorvantixTest;

namespace
{
// The titles by which show() and rowOf() find the pages. The first is the group's own page; the
// others put the page name after the group title and a colon.
const char* const options = "Set/Program Options";
const char* const paths = "Set/Program Options:Paths";
const char* const events = "Set/Program Options:Events";
const char* const probe = "Set/Program Options:Probe & Measure";
const char* const home = "Set/Program Options:Home";
const char* const offsets = "Set/Program Options:Offsets";
const char* const toolChange = "Set/Program Options:Tool Change";
const char* const gantry = "Set/Program Options:Gantry Square";
const char* const scripts = "Set/Program Options:Scripts";
// Drives the test that opening writes nothing, so a page left out here is not checked there. The
// test of the page order keeps its own list, and a new page needs an entry in both.
const char* const allPages[] = { options, paths, scripts, events, probe, home, offsets, toolChange, gantry };

// Reads the setting behind a widget as a number, so that one table can check plain keys and array
// elements alike.
double number (const SettingsStruct& s, const juce::String& name)
{
    // A widget name is the key, followed by the element index for an indexed key.
    const int digits = juce::CharacterFunctions::isDigit (name.getLastCharacter()) ? 1 : 0;
    // An element index is the last digit (the arrays have at most nine elements).
    SettingsFieldRef field (name.toRawUTF8(), -1);
    // The whole name is tried first because some plain keys end in a digit themselves.
    // tcATCUnloadPin1Set1 resolves as it stands, while homeSwPos4 is no key and becomes element 4
    // of homeSwPos. Only one digit is cut, so tcATCUnloadIn10 means element 0 of tcATCUnloadIn1.
    if (! field.IsValid() && digits > 0)
        field = SettingsFieldRef (name.dropLastCharacters (1).toRawUTF8(), name.getLastCharacter() - '0');
    // A function that returns a value cannot use ASSERT_TRUE, so the failure is recorded here and
    // execution goes on to the return.
    EXPECT_TRUE (field.IsValid()) << name;
    // NaN compares unequal to every number, so the caller's own comparison fails too instead of
    // passing by chance on a made-up value.
    return field.IsValid() ? field.GetNumber (s) : std::nan ("");
}

// The writing counterpart of number(). It resolves names in the same order, and the two must stay
// alike, or a case would write one field and check another.
void setNumber (SettingsStruct& s, const juce::String& name, double value)
{
    const int digits = juce::CharacterFunctions::isDigit (name.getLastCharacter()) ? 1 : 0;
    // An element index is the last digit (the arrays have at most nine elements).
    SettingsFieldRef field (name.toRawUTF8(), -1);
    if (! field.IsValid() && digits > 0)
        field = SettingsFieldRef (name.dropLastCharacters (1).toRawUTF8(), name.getLastCharacter() - '0');
    // ASSERT_TRUE leaves only this function. The calling test runs on with the setting unwritten,
    // but is already marked as failed.
    ASSERT_TRUE (field.IsValid()) << name;
    field.SetNumber (s, value);
}

// Common steps of the page tests. A test puts its starting values into host->live, opens the
// dialog on a page, calls the page's change handlers directly with a widget and a value, and then
// reads the result from copy(). Values meant to be loaded by the page have to be in host->live
// before openOn().
class ProgramOptionsPagesTest : public SettingsDialogTest
{
protected:
    // The settings being edited in the open dialog, as opposed to host->live, which they are
    // compared with. The reference belongs to the current form, so fetch it again after each
    // openOn().
    SettingsStruct& copy() { return *dialog->GetForm()->GetSettings(); }

    // Opens a new dialog and switches it to the titled page. The returned page belongs to this
    // dialog and must not be used after cancel().
    Form_SettingsBase& openOn (const char* title)
    {
        open();
        return show (title);
    }

    // Closes the dialog without saving and waits until closedWith is no longer negative. Loops
    // call it at the end of each pass, so that the next openOn() starts after the previous dialog
    // has ended.
    void cancel()
    {
        dialog->GetForm()->PressCancel();
        ASSERT_TRUE (pumpUntil ([this] { return closedWith >= 0; }));
    }

    // Looks a widget up by name and by class. The name must belong to a T on this page, because
    // callers go on to read values special to that class, such as a slider's interval or a list's
    // selected id.
    template <class T>
    T& widget (Form_SettingsBase& page, const juce::String& name)
    {
        auto* w = page.Find<T> (name);
        if (w == nullptr)
            ADD_FAILURE() << "no widget " << name;
        return *w;
    }
};
} // namespace

//==============================================================================
TEST_F (ProgramOptionsPagesTest, ThePagesFollowOneAnotherInTheProgramOptionsGroup)
{
    const char* const order[] = { options, paths, scripts, events, probe, home, offsets, toolChange, gantry };
    int previous = -1;
    for (const char* title : order)
    {
        const int row = rowOf (title);
        // The first title is compared with its own row and so passes wherever the group starts;
        // from then on each row must be exactly one below the last. If the group's page is in row
        // 4, Paths must be in row 5.
        EXPECT_EQ (row, previous < 0 ? row : previous + 1) << title;
        previous = row;
    }
}

TEST_F (ProgramOptionsPagesTest, OpeningAPageWritesNothing)
{
    // Both units are tried because a page that wrote its displayed values back while loading could
    // pass in millimetres and still alter lengths by rounding in inches.
    for (int units : { 0, 1 })
    {
        host->live->units = units;
        for (const char* title : allPages)
        {
            SCOPED_TRACE (title);
            openOn (title);
            auto& s = copy();
            // The page number is taken over from the live settings first, so a difference in it
            // does not count as a write.
            s.settingsPageNumber = host->live->settingsPageNumber;
            // A comparison of the raw bytes covers the fields without a widget too, and notices a
            // change in the last bit of a double.
            EXPECT_EQ (std::memcmp (&s, host->live.get(), sizeof (SettingsStruct)), 0);
            cancel();
        }
    }
}

TEST_F (ProgramOptionsPagesTest, EveryNumberRoundTripsInMillimetresAndInches)
{
    // A length shows stored / 25.4 in inches and stores what is typed times
    // 25.4; a plain number (degrees, revolutions, seconds) is never converted.
    struct Case
    {
        const char* page;
        juce::String name;
        bool length;
        double stored = 12.7, typed = 25.4;
    };
    // A case without numbers uses 12.7 and 25.4, which are 0.5 and 1 inch. Speeds use 254 and 508,
    // that is 10 and 20 inches, or a tenth of that for the low speeds. The probe offsets change
    // sign between the stored and the typed value, so both signs are loaded and stored.
    std::vector<Case> cases = {
        { options, "speedTraverse", true, 254, 508 }, { options, "speedTraverseABC", false, 254, 508 },
        { options, "speedFeed", true, 254, 508 },     { options, "speedSpindle", false, 12000, 18000 },
        { probe, "probeSpeed", true, 254, 508 },       { probe, "probeSpeedLow", true, 25.4, 50.8 },
        { probe, "probeSizeZ", true },  { probe, "probeSizeX", true }, { probe, "probeSizeY", true },
        { probe, "probeOffX", true, 5.08, -2.54 },     { probe, "probeOffY", true, -5.08, 2.54 },
        { probe, "probeTravel", true }, { probe, "probeLength", true }, { probe, "probeSafeHeight", true },
        { probe, "probeSwDist", true },
        { home, "homeSpeed", true, 254, 508 },         { home, "homeSpeedLow", true, 25.4, 50.8 },
        { home, "homeSwDist", true },
        { offsets, "workoffSpeed", true, 254, 508 },   { offsets, "workoffSpeedLow", true, 25.4, 50.8 },
        { offsets, "workoffSize", true }, { offsets, "workoffSwDist", true },
        { offsets, "tooloffSpeed", true, 254, 508 },   { offsets, "tooloffSpeedLow", true, 25.4, 50.8 },
        { offsets, "tooloffSafeHeight", true }, { offsets, "tooloffRapidHeight", true },
        { offsets, "tooloffSwDist", true },
        { toolChange, "tcSafeHeight", true },
        { toolChange, "tcATCSpeed", true, 254, 508 },  { toolChange, "tcATCSpeed2", true, 254, 508 },
        { gantry, "gantrySquareSpeed", true, 254, 508 }, { gantry, "gantrySquareMoveU", true },
        { gantry, "gantrySquareMoveV", true },
    };
    // Axes 0 to 2 and 6 to 8 are lengths, axes 3 to 5 are angles. With inches set, typing 1 for
    // homeSwPos0 must store 25.4, while homeSwPos4 stores the typed 25.4 as it is.
    for (int axis = 0; axis < 9; ++axis)
        for (const char* key : { "homeSwPos", "homeMoveTo" })
            cases.push_back ({ home, key + juce::String (axis), axis < 3 || axis > 5 });
    for (int axis = 0; axis < 3; ++axis)
    {
        cases.push_back ({ offsets, "tooloffSensorPos" + juce::String (axis), true });
        cases.push_back ({ toolChange, "tcPosition" + juce::String (axis), true });
        // Two phases, four points and three axes give 24 cases. A name such as tcATCLoadOut22 is
        // element 2 of the key tcATCLoadOut2.
        for (const char* phase : { "Unload", "Load" })
            for (const char* point : { "In1", "In2", "Out1", "Out2" })
                cases.push_back ({ toolChange, juce::String ("tcATC") + phase + point + juce::String (axis), true });
    }
    // The eight delays are times, so their 2.5 and 12.5 must show and store unchanged in inches as
    // well.
    for (const char* phase : { "Unload", "Load" })
        for (const char* d : { "Pin1Delay1", "Pin1Delay2", "Pin2Delay1", "Pin2Delay2" })
            cases.push_back ({ toolChange, juce::String ("tcATC") + phase + d, false, 2.5, 12.5 });

    for (const auto& c : cases)
        for (int units : { 0, 1 })
        {
            SCOPED_TRACE (c.name + (units == 1 ? " in inches" : " in millimetres"));
            host->live->units = units;
            // With the changer switched off its inputs are disabled, so it is on for the cases
            // that edit them. The other pages' cases run with the same setting.
            host->live->tcATCEnable = 1;
            // The value has to be in the live settings before the dialog opens, because the page
            // fills its sliders from the settings it is opened with.
            setNumber (*host->live, c.name, c.stored);
            auto& page = openOn (c.page);
            auto& slider = widget<MySlider> (page, c.name);
            // The factor applies only when both conditions hold. A stored 254 is expected as 10
            // for a length in inches, and as 254 in millimetres or for a plain number.
            const double f = units == 1 && c.length ? 25.4 : 1.0;
            // The slider shows the value snapped to its interval from its minimum.
            EXPECT_NEAR (slider.GetValue(), c.stored / f, slider.GetInterval() / 2 + 0.001);
            // The handler is given the typed number itself, so the slider's interval does not
            // round it on the way to the settings.
            page.ValueChangedDouble (&slider, c.typed / f);
            // The tolerance only absorbs the error of dividing by 25.4 here and multiplying by it
            // in the page.
            EXPECT_NEAR (number (copy(), c.name), c.typed, 1e-9);
            cancel();
        }
}

// The units must make no difference to codes and texts, so each case runs in both. Each is entered
// through the page's handler for its kind and then read from the dialog's settings.
TEST_F (ProgramOptionsPagesTest, ListsTogglesAndTextsStoreTheirCodesInEitherUnits)
{
    // Selects the page handler to call: ValueChangedInt for a list, ToggleChanged for a toggle and
    // TextChanged for a text.
    enum Kind { list, toggle, text };
    struct Case
    {
        const char* page;
        const char* name;
        Kind kind;
        // For toggles with several positions the index selects the code; for a single box the
        // index is 0 and the state decides. Texts use neither.
        int value, state;   // list: the chosen id; toggle: index and state
        double stored;
        const char* typed = "";
    };
    // List ids and stored codes differ. Plain lists store the id less one, so id 2 gives 1. Pins
    // store the id less 1000 (1003 gives 3), and the homing order and gantry axis the id less 10
    // (19 gives 9, 11 gives 1). Id 1 is the empty entry of those three and stores 0, or -1 for the
    // gantry axis. Direction toggles 0 and 1 store -1 and 1, and the pin state toggles 0, 1 and 2
    // store 0, 2 and 1.
    const Case cases[] = {
        { options, "programUnits", list, 2, 0, 1 },          { options, "programPlane", list, 2, 0, 1 },
        { options, "programPlane", list, 3, 0, 2 },          { options, "programDistanceMode", list, 2, 0, 1 },
        { options, "programDistanceModeIJK", list, 1, 0, 0 }, { options, "programDistanceModeABC", list, 2, 0, 1 },
        { options, "programCycleReturnMode", list, 1, 0, 0 }, { options, "programCycleReturnMode", list, 2, 0, 1 },
        { options, "programLatheMode", list, 1, 0, 0 },      { options, "programLatheMode", list, 2, 0, 1 },
        { options, "programUseEWord", toggle, 0, 1, 1 },
        { probe, "probePin0", list, 1003, 0, 3 },            { probe, "probePin1", list, 1, 0, 0 },
        { probe, "probeUseToolTable", toggle, 0, 1, 1 },     { probe, "probeEStop", toggle, 0, 0, 0 },
        { offsets, "workoffUseProbe", toggle, 0, 1, 1 },
        { toolChange, "tcEnable", toggle, 0, 1, 1 },         { toolChange, "tcSkipSame", toggle, 0, 0, 0 },
        { toolChange, "tcSpindleCheck", toggle, 0, 1, 1 },   { toolChange, "tcSafeHeightEn", toggle, 0, 0, 0 },
        { toolChange, "tcPositionEn", toggle, 0, 1, 1 },     { toolChange, "tcAutoReturn", toggle, 0, 1, 1 },
        { toolChange, "tcATCEnable", toggle, 0, 1, 1 },
        { toolChange, "tcToolMeasure", toggle, 2, 1, 2 },    { toolChange, "tcToolOffEn", toggle, 1, 1, 1 },
        { toolChange, "tcATCUnloadPin1", list, 1003, 0, 3 }, { toolChange, "tcATCLoadPin2", list, 1008, 0, 8 },
        { toolChange, "tcATCUnloadPin2", list, 1, 0, 0 },
        { toolChange, "tcATCUnloadPin1Set1", toggle, 1, 1, 2 }, { toolChange, "tcATCLoadPin2Set2", toggle, 2, 1, 1 },
        { toolChange, "tcATCLoadPin1Set2", toggle, 0, 1, 0 },
        { gantry, "gantrySquareAxis", list, 11, 0, 1 },      { gantry, "gantrySquareAxis", list, 1, 0, -1 },
        { gantry, "gantrySquareDir", toggle, 0, 1, -1 },     { gantry, "gantrySquareDir", toggle, 1, 1, 1 },
        { home, "homeDir4", toggle, 1, 1, 1 },               { home, "homeDir8", toggle, 0, 1, -1 },
        { home, "homeOrder5", list, 19, 0, 9 },              { home, "homeOrder0", list, 1, 0, 0 },
        { events, "eventStartFromState", toggle, 0, 0, 0 },  { events, "eventStartFromMist", toggle, 0, 0, 0 },
        { events, "eventStartFromFlood", toggle, 0, 0, 0 },  { events, "eventStartFromSpindle", toggle, 0, 0, 0 },
        { events, "eventStartFromPosition", toggle, 0, 0, 0 }, { events, "eventEStopOutputs", toggle, 0, 1, 1 },
        { events, "eventEStopMist", toggle, 0, 0, 0 },       { events, "eventEStopFlood", toggle, 0, 0, 0 },
        { events, "eventEStopSpindle", toggle, 0, 0, 0 },
        { events, "eventOnStart", text, 0, 0, 0, "Begin.nc" }, { events, "eventOnEnd", text, 0, 0, 0, "" },
        { events, "eventOnStop", text, 0, 0, 0, "Halt.gcode" },
        { paths, "pythonLib", text, 0, 0, 0, "lib/libpython3.11.so" },
        { paths, "gcodeSubprocedureFolders", text, 0, 0, 0, "./Scripts\n/srv/cnc/subs\n" },
    };
    for (const auto& c : cases)
        for (int units : { 0, 1 })
        {
            SCOPED_TRACE (juce::String (c.name) + " " + juce::String (c.value) + (units == 1 ? " in inches" : ""));
            host->live->units = units;
            host->live->tcATCEnable = 1;
            auto& page = openOn (c.page);
            auto* w = page.FindWidget (c.name);
            // ASSERT_NE ends the test here, before a null widget can reach a handler.
            ASSERT_NE (w, nullptr);
            if (c.kind == list)
                page.ValueChangedInt (w, c.value);
            else if (c.kind == toggle)
                page.ToggleChanged (w, c.value, c.state, 2);
            else
                page.TextChanged (w, c.typed);
            // Texts are compared as text and may be empty, as for eventOnEnd; number() serves only
            // the numeric fields.
            if (c.kind == text)
                EXPECT_EQ (SettingsFieldRef (c.name, -1).GetText (copy()), juce::String (c.typed));
            else
                EXPECT_EQ (number (copy(), c.name), c.stored);
            cancel();
        }
}

// The opposite direction to the test above: codes already in the settings must select the right
// item when a page loads.
TEST_F (ProgramOptionsPagesTest, StoredCodesShowTheirItems)
{
    host->live->programPlane = 2;
    host->live->gantrySquareAxis = 8;
    host->live->probePin[1] = 0;
    host->live->homeOrder[1] = 4;
    host->live->tcATCUnloadPin1Set1 = 7;   // outside the codes: no toggle on
    auto& page = openOn (options);
    EXPECT_EQ (widget<MyComboBox> (page, "programPlane").getText(), "G18");
    EXPECT_EQ (widget<MyComboBox> (show (gantry), "gantrySquareAxis").getText(), "W");
    EXPECT_EQ (widget<MyComboBox> (show (probe), "probePin1").getText(), "---");
    EXPECT_EQ (widget<MyComboBox> (show (home), "homeOrder1").getText(), "4");
    auto& tc = show (toolChange);
    auto& state = widget<MyRadioButton> (tc, "tcATCUnloadPin1Set1");
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE (state.GetToggleState (i));
}

// A place taken by another axis is refused by resetting the axis that asked for it; the axis that
// already holds it is left alone.
TEST_F (ProgramOptionsPagesTest, NoTwoAxesShareAPlaceInTheHomingOrder)
{
    host->live->homeOrder[0] = 1;
    host->live->homeOrder[1] = 2;
    auto& page = openOn (home);
    // Id 12 asks for place 2, which axis 1 holds. Axis 0 does not fall back to its former place 1
    // but drops to 0, shown as list id 1.
    page.ValueChangedInt (page.FindWidget ("homeOrder0"), 12);
    EXPECT_EQ (copy().homeOrder[0], 0) << "the choosing axis is cleared";
    EXPECT_EQ (copy().homeOrder[1], 2);
    EXPECT_EQ (widget<MyComboBox> (page, "homeOrder0").getSelectedId(), 1);
    // Id 19 asks for place 9, which no other axis was given here, so it is stored.
    page.ValueChangedInt (page.FindWidget ("homeOrder2"), 19);
    EXPECT_EQ (copy().homeOrder[2], 9);
}

// A homing direction of -1 takes the negative limit, 1 the positive one, and 0 gives 0.
TEST_F (ProgramOptionsPagesTest, CopyMotorLimitsTakesTheLimitOnTheHomingSide)
{
    host->live->units = 1;
    for (int a = 0; a < 9; ++a)
    {
        // The limits differ for each axis and side, so a copy from the wrong axis or side gives a
        // wrong number. The switch positions start at 3, which matches none of the limits and so
        // shows whether a position was touched.
        host->live->motorLimitPos[a] = 25.4 * (a + 1);
        host->live->motorLimitNeg[a] = -5.0 * (a + 1);
        host->live->homeSwPos[a] = 3;
    }
    host->live->homeDir[0] = -1;
    host->live->homeDir[1] = 1;
    host->live->homeDir[2] = 0;
    host->live->homeDir[4] = 1;
    host->live->homeDir[3] = -1;
    auto& page = openOn (home);
    // The right-click entry acts on its own axis only.
    page.ValueChangedInt (page.FindWidget ("homeSwPos4"), 1);
    // Axis 4 homes in the positive direction and takes 25.4 * 5 = 127. The limits are copied as
    // stored, without conversion, so the comparison can be exact.
    EXPECT_EQ (copy().homeSwPos[4], 25.4 * 5);
    EXPECT_EQ (widget<MySlider> (page, "homeSwPos4").GetValue(), 127) << "degrees are not converted";
    EXPECT_EQ (copy().homeSwPos[0], 3);
    // The button copies for the other axes as well: axis 0 takes its negative limit -5, axis 1 its
    // positive limit 50.8, and axis 3 its negative limit -20.
    page.ButtonClicked (page.FindWidget ("copyMotorLimits"));
    EXPECT_EQ (copy().homeSwPos[0], -5);
    EXPECT_EQ (copy().homeSwPos[1], 50.8);
    EXPECT_NEAR (widget<MySlider> (page, "homeSwPos1").GetValue(), 2, 1e-9);
    EXPECT_EQ (copy().homeSwPos[2], 0) << "no direction, no limit";
    EXPECT_EQ (copy().homeSwPos[3], -20);
}

TEST_F (ProgramOptionsPagesTest, SafeHeightsCopyTheUpperLimitOfZIncludingAnUnsavedChange)
{
    struct Case
    {
        const char* page;
        const char* key;
    };
    // Each of the three heights is filled in two ways, from the slider's menu entry 1 and from the
    // page's button, and both must give the same result.
    for (const Case c : { Case { probe, "probeSafeHeight" }, Case { toolChange, "tcSafeHeight" }, Case { offsets, "tooloffSafeHeight" } })
        for (bool viaMenu : { false, true })
        {
            SCOPED_TRACE (c.key);
            host->live->units = 1;
            openOn (options);
            // The limit is changed only in the dialog's settings. A page that read host->live
            // would copy the old limit and fail.
            copy().motorLimitPos[2] = 50.8;   // as another page of the open dialog would
            auto& page = show (c.page);
            if (viaMenu)
                page.ValueChangedInt (page.FindWidget (c.key), 1);
            else
                page.ButtonClicked (page.FindWidget ("copyMotorLimits"));
            // The height is stored in millimetres as 50.8, and the slider shows 50.8 / 25.4 = 2
            // inches.
            EXPECT_EQ (number (copy(), c.key), 50.8);
            EXPECT_NEAR (widget<MySlider> (page, c.key).GetValue(), 2, 1e-9);
            cancel();
        }
}

TEST_F (ProgramOptionsPagesTest, TheTransformationIsStoredOnlyWhileItStaysInvertible)
{
    auto& page = openOn (options);
    auto& a0 = widget<MySlider> (page, Form_Settings_ProgramOptions::MatrixName (0));
    const auto alert = juce::Colour ((juce::uint32) host->live->uiToolbarColorBtnAlert);
    const auto text = juce::Colour ((juce::uint32) host->live->uiColorText);
    // The slider is set as well as reported, because the page judges the matrix by the values its
    // sliders show. The refused 0 therefore remains in the slider while the settings keep 1.
    a0.SetValue (0);
    page.ValueChangedDouble (&a0, 0);
    EXPECT_EQ (copy().programTrans[0], 1) << "a singular matrix is never stored";
    EXPECT_EQ (a0.GetCaptionLabel().findColour (juce::Label::textColourId), alert);

    auto& shift = widget<MySlider> (page, Form_Settings_ProgramOptions::MatrixName (9));
    shift.SetValue (5);
    // A valid entry in another slider does not get stored on its own: the shown A0 is still 0,
    // although the stored one is 1.
    page.ValueChangedDouble (&shift, 5);
    EXPECT_EQ (copy().programTrans[9], 0) << "still singular: A0 is 0";

    a0.SetValue (2);
    // Once the shown matrix is invertible again, the 5 entered earlier is stored together with the
    // new A0.
    page.ValueChangedDouble (&a0, 2);
    EXPECT_EQ (copy().programTrans[0], 2);
    EXPECT_EQ (copy().programTrans[9], 5) << "all twelve are stored";
    // The alert colour must be gone from each of the twelve captions, not only from the one edited
    // last.
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ (widget<MySlider> (page, Form_Settings_ProgramOptions::MatrixName (i)).GetCaptionLabel().findColour (juce::Label::textColourId), text);
}

TEST_F (ProgramOptionsPagesTest, TheChangerInputsFollowTheirSwitchesAndKeepTheirValues)
{
    // A value other than 0, to show at the end that switching the changer off does not clear its
    // inputs.
    host->live->tcATCUnloadIn1[0] = 7;
    auto& page = openOn (toolChange);
    auto& tc = static_cast<Form_Settings_ProgramOptionsToolChange&> (page);
    EXPECT_EQ (tc.GetChangerInputs().size(), 30u);
    // The inputs are handed out as MyBaseComp, while isEnabled() belongs to juce::Component, hence
    // the dynamic_cast. isEnabled() is also false if a parent is disabled.
    auto enabled = [] (MyBaseComp* w) { return dynamic_cast<juce::Component*> (w)->isEnabled(); };
    EXPECT_FALSE (enabled (page.FindWidget ("tcPosition")));
    for (auto* w : tc.GetChangerInputs())
        EXPECT_FALSE (enabled (w));
    page.ToggleChanged (page.FindWidget ("tcATCEnable"), 0, 1, 1);
    for (auto* w : tc.GetChangerInputs())
        EXPECT_TRUE (enabled (w));
    // The tool change position has a switch of its own: it is still needed after the changer
    // inputs have been enabled.
    page.ToggleChanged (page.FindWidget ("tcPositionEn"), 0, 1, 1);
    EXPECT_TRUE (enabled (page.FindWidget ("tcPosition")));
    page.ToggleChanged (page.FindWidget ("tcATCEnable"), 0, 0, 1);
    EXPECT_FALSE (enabled (page.FindWidget ("tcATCUnloadIn1")));
    EXPECT_EQ (copy().tcATCUnloadIn1[0], 7);

    // The action's boxes are one bit each.
    copy().tcAction = 3;
    // The action was written straight into the settings, so the rows are loaded again to bring the
    // boxes up to date.
    page.LoadRows();
    auto& action = widget<MyRadioButton> (page, "tcAction");
    EXPECT_TRUE (action.GetToggleState (0) && action.GetToggleState (1));
    // Clearing box 0 takes bit 0 out of 3 and leaves 2. Setting it gives 3 again, and clearing box
    // 1 then leaves 1, so one box never disturbs the other's bit.
    page.ToggleChanged (&action, 0, 0, 2);
    EXPECT_EQ (copy().tcAction, 2);
    page.ToggleChanged (&action, 0, 1, 2);
    page.ToggleChanged (&action, 1, 0, 2);
    EXPECT_EQ (copy().tcAction, 1);
}

TEST_F (ProgramOptionsPagesTest, SetFromPositionActsOnlyWithAKnownMachinePosition)
{
    host->live->units = 1;
    host->live->tooloffSensorPos[0] = 12;
    auto& page = openOn (offsets);
    auto* x = page.FindWidget ("tooloffSensorPos0");
    // Entry 1 of the slider's menu takes over the machine position. While the position is unknown,
    // it leaves the stored 12 and shows one message.
    page.ValueChangedInt (x, 1);
    EXPECT_EQ (copy().tooloffSensorPos[0], 12) << "no controller: nothing changes";
    ASSERT_EQ (host->messages.size(), 1);
    EXPECT_TRUE (host->messages[0].contains ("No position"));

    host->positionKnown = true;
    host->machinePosition[0] = 100;
    host->machinePosition[2] = -40;
    // The position arrives in millimetres and is stored as it is; only the slider converts it, to
    // 100 / 25.4 = 3.937 inches.
    page.ValueChangedInt (x, 1);
    EXPECT_EQ (copy().tooloffSensorPos[0], 100);
    EXPECT_NEAR (widget<MySlider> (page, "tooloffSensorPos0").GetValue(), 3.937, 0.0001);
    page.ValueChangedInt (page.FindWidget ("tooloffSensorPos2"), 1);
    EXPECT_EQ (copy().tooloffSensorPos[2], -40);

    host->toolOffsetZ = 2.5;
    // Entry 2 adds the tool offset to the stored value: -40 becomes -37.5 and then -35. It does
    // not read the machine position again.
    page.ValueChangedInt (page.FindWidget ("tooloffSensorPos2"), 2);
    page.ValueChangedInt (page.FindWidget ("tooloffSensorPos2"), 2);
    EXPECT_EQ (copy().tooloffSensorPos[2], -35) << "each entry adds the offset once";
    page.ValueChangedInt (page.FindWidget ("tooloffSensorPos1"), 2);
    EXPECT_EQ (copy().tooloffSensorPos[1], 0) << "X and Y have no tool offset entry";
}

TEST_F (ProgramOptionsPagesTest, TheHeadingNamesTheMeasuringCommandOfTheWorkButtons)
{
    for (int mode : { 0, 2 })
    {
        host->live->uiPositionWorkBtnMode = mode;
        auto& page = openOn (offsets);
        const auto heading = widget<MyLabel> (page, "workHeading").getText();
        // Mode 2 expects the name of command 753, and mode 0 that of command 706.
        EXPECT_EQ (heading, host->commands->GetCommandDisplayNamePath (mode == 2 ? 753 : 706, "/"));
        // Without this check the comparison above would also pass if both names were empty.
        EXPECT_TRUE (heading.isNotEmpty());
        cancel();
    }
}

TEST_F (ProgramOptionsPagesTest, ScriptNamesStayInsideTheProfilesScriptsFolder)
{
    auto& page = openOn (events);
    auto* name = page.FindWidget ("eventOnStart");
    // Only a bare file name is accepted. The list covers a subfolder, the parent folder, absolute
    // and home paths, a backslash and a drive letter; even a subfolder inside Scripts is refused.
    for (const char* refused : { "Sub/Start.nc", "..", "../Settings.settings", "/etc/passwd", "a\\b.gcode", "C:x", "~/x" })
    {
        SCOPED_TRACE (refused);
        // Cleared in each pass so that the count below is exactly the one message of this name.
        host->messages.clear();
        page.TextChanged (name, refused);
        EXPECT_EQ (juce::String (copy().eventOnStart), "OnStart.gcode");
        EXPECT_EQ (host->messages.size(), 1);
        EXPECT_EQ (widget<MyTextEditor> (page, "eventOnStart").getText(), "OnStart.gcode") << "the editor shows the name kept";
    }
    page.TextChanged (name, "Begin.nc");
    EXPECT_EQ (juce::String (copy().eventOnStart), "Begin.nc");
}

TEST_F (ProgramOptionsPagesTest, EditScriptCreatesAMissingScriptAndOpensIt)
{
    auto& page = openOn (events);
    const auto file = host->profile.Folder().getChildFile ("Scripts/Begin.nc");
    // The new name is only in the open dialog, not yet saved, and the edit button must already use
    // it.
    page.TextChanged (page.FindWidget ("eventOnStart"), "Begin.nc");
    page.ButtonClicked (page.FindWidget ("editOnStart"));
    ASSERT_TRUE (file.existsAsFile());
    EXPECT_EQ (file.loadFileAsString().trimEnd(), "(print,Begin script @ Line: #<line,0>)");
    ASSERT_EQ (host->openedScripts.size(), 1);
    EXPECT_EQ (host->openedScripts[0], "editor Begin.nc " + file.getFullPathName());

    // The line feed is given explicitly because replaceWithText() writes "\r\n" by default, and
    // the text is compared exactly below.
    file.replaceWithText ("G0 X1\n", false, false, "\n");
    page.ButtonClicked (page.FindWidget ("editOnStart"));
    EXPECT_EQ (file.loadFileAsString(), juce::String ("G0 X1\n")) << "an existing script is opened unchanged";
    EXPECT_EQ (host->openedScripts.size(), 2);

    // An empty name does nothing.
    page.TextChanged (page.FindWidget ("eventOnEnd"), "");
    page.ButtonClicked (page.FindWidget ("editOnEnd"));
    EXPECT_EQ (host->openedScripts.size(), 2);
    // The former name must not be used in place of the cleared one, so no OnEnd.gcode may appear.
    EXPECT_FALSE (host->profile.Folder().getChildFile ("Scripts/OnEnd.gcode").exists());
}

TEST_F (ProgramOptionsPagesTest, ThePythonLibraryIsShownWhereItLoadsFromAndCheckedThere)
{
    host->loadedPython = "/usr/lib/libpython3.11.so.1.0";
    auto& page = openOn (paths);
    const auto profile = host->profile.Folder();
    auto resolved = [&page, this] { return widget<MyLabel> (page, "resolved").getText(); };
    page.TextChanged (page.FindWidget ("pythonLib"), "lib/libpython3.so");
    EXPECT_EQ (resolved(), profile.getChildFile ("lib/libpython3.so").getFullPathName()) << "relative: below the profile";
    EXPECT_EQ (widget<MyLabel> (page, "running").getText(), "/usr/lib/libpython3.11.so.1.0");

    // Presses the check button and returns its message. If there is not exactly one, the returned
    // text gives the count instead, so the comparison fails and shows how many there were.
    auto check = [&page, this] {
        host->messages.clear();
        page.ButtonClicked (page.FindWidget ("check"));
        return host->messages.size() == 1 ? host->messages[0] : juce::String ("messages: ") + juce::String (host->messages.size());
    };
    EXPECT_EQ (check(), ": File is not available.");
    EXPECT_TRUE (host->pythonLoads.isEmpty()) << "nothing is loaded from a file that is not there";

    page.TextChanged (page.FindWidget ("pythonLib"), "");
    // An empty path resolves to the profile folder itself. It exists, but not as a file, so the
    // check stops before loading.
    EXPECT_EQ (resolved(), profile.getFullPathName());
    EXPECT_EQ (check(), ": File is not available.") << "the profile folder is no file";

    profile.getChildFile ("notes.txt").replaceWithText ("x");
    page.TextChanged (page.FindWidget ("pythonLib"), "notes.txt");
    // This file exists, so the check gets past the missing-file message and reports that it yields
    // no Python.
    EXPECT_EQ (check(), ": Python is not available");

    const auto library = profile.getChildFile ("libpython3.11.so");
    library.replaceWithText ("x");
    // An absolute path is used as it is and not placed below the profile. The file holds just "x",
    // so the version reported comes from the test host and no real library is needed.
    page.TextChanged (page.FindWidget ("pythonLib"), library.getFullPathName());
    EXPECT_EQ (check(), ": Python version: 3.11.2");
    EXPECT_EQ (host->pythonLoads.strings.getLast(), library.getFullPathName());
    // After a successful check the label names the newly loaded library instead of the one set at
    // the start.
    EXPECT_EQ (widget<MyLabel> (page, "running").getText(), library.getFullPathName());

    // The library that has just passed is checked again, so the changed message can only come from
    // Python being disabled.
    host->pythonDisabled = true;
    EXPECT_EQ (check(), ": Python is disabled.");
}

//==============================================================================
TEST_F (ProgramOptionsPagesTest, TheScriptListsOfferTheirScriptsAndRememberOneChoice)
{
    using Scripts = Form_Settings_ProgramOptionsScripts;
    // The remembered choice is static and outlives the page and the dialog, so it is reset to keep
    // an earlier test's choice out of this one.
    Scripts::RememberedChoice() = Scripts::noScript;
    auto& page = static_cast<Scripts&> (openOn (scripts));
    for (int g = 0; g < Scripts::groupCount; ++g)
        EXPECT_EQ (page.GetList (g).getSelectedId(), Scripts::noScript) << "group " << g;
    EXPECT_EQ (page.GetList (0).getNumItems(), 9);
    // Four items are the "---" entry and three subroutines. The item ids are the subroutine
    // numbers, so the last one has id 192.
    ASSERT_EQ (page.GetList (1).getNumItems(), 4) << "the subroutines the library names, in order";
    EXPECT_EQ (page.GetList (1).getItemText (1), "o100 ;Help");
    EXPECT_EQ (page.GetList (1).getItemId (3), 192);
    EXPECT_EQ (page.GetList (2).getNumItems(), 3);
    int commands = 0;
    // The groups from 2 on hold commands. Each list's "---" entry is taken off before the total is
    // compared.
    for (int g = 2; g < Scripts::groupCount; ++g)
        commands += page.GetList (g).getNumItems() - 1;
    EXPECT_EQ (commands, 147);
    EXPECT_EQ (page.GetList (3).getItemText (3), host->commands->GetCommandDisplayNamePath (648, "/"));

    page.ValueChangedInt (&page.GetList (0), 6);
    page.GetList (0).SetSelectedId (6);
    page.GetList (3).SetSelectedId (645);
    // Reporting a choice in group 3 must reset the list of group 0 and replace the remembered 6
    // with 645.
    page.ValueChangedInt (&page.GetList (3), 645);
    EXPECT_EQ (page.GetList (0).getSelectedId(), Scripts::noScript) << "one list shows a script at a time";
    show (paths);
    // The page is fetched again after the visit to Paths, and its lists must be restored from the
    // remembered choice.
    auto& again = static_cast<Scripts&> (show (scripts));
    EXPECT_EQ (again.GetList (3).getSelectedId(), 645);
    EXPECT_EQ (again.GetList (0).getSelectedId(), Scripts::noScript);
    again.ValueChangedInt (&again.GetList (5), Scripts::noScript);
    EXPECT_EQ (Scripts::RememberedChoice(), Scripts::noScript);
    EXPECT_EQ (again.GetList (3).getSelectedId(), 645) << "\"---\" leaves the other lists";
}

TEST_F (ProgramOptionsPagesTest, EditScriptShowsTheScriptOrWritesTheBuiltInTextForTheDesktop)
{
    using Scripts = Form_Settings_ProgramOptionsScripts;
    Scripts::RememberedChoice() = Scripts::noScript;
    auto& page = static_cast<Scripts&> (openOn (scripts));
    page.ButtonClicked (&page.GetEditButton (0));
    EXPECT_TRUE (host->shownScripts.isEmpty()) << "\"---\" does nothing";

    page.GetList (0).SetSelectedId (6);
    page.ButtonClicked (&page.GetEditButton (0));
    ASSERT_EQ (host->shownScripts.size(), 1);
    // The host records three numbers for a shown script. A script of group 0 fills the second and
    // a command of group 2 the first, with -1 in the unused places.
    EXPECT_EQ (host->shownScripts[0], "-1 6 -1");
    page.GetList (2).SetSelectedId (438);
    page.ButtonClicked (&page.GetEditButton (2));
    EXPECT_EQ (host->shownScripts[1], "438 -1 -1");

    // For the desktop: a missing or empty file gets the built-in text; a file with text is kept.
    const auto m6 = page.ScriptFile (0, 6);
    EXPECT_EQ (m6, host->profile.Folder().getChildFile ("Scripts/M6.gcode"));
    page.GetList (0).SetSelectedId (6);
    // With true the script goes to the desktop's own program: the file is written if needed and
    // then opened as external, instead of being shown by the host.
    page.EditScript (0, true);
    ASSERT_TRUE (m6.existsAsFile());
    EXPECT_EQ (m6.loadFileAsString(), "(built-in M6)\r\nM0\r\n");
    EXPECT_EQ (host->openedScripts.strings.getLast(), "external M6.gcode " + m6.getFullPathName());
    // An empty file counts as missing and gets the built-in text again.
    m6.replaceWithText ("");
    page.EditScript (0, true);
    EXPECT_EQ (m6.loadFileAsString(), "(built-in M6)\r\nM0\r\n");
    // Any text of the user's own must survive, including its plain "\n" line ending, which is why
    // the default line feed is not used.
    m6.replaceWithText ("(mine)\n", false, false, "\n");
    page.EditScript (0, true);
    EXPECT_EQ (m6.loadFileAsString(), juce::String ("(mine)\n"));
    const auto o140 = page.ScriptFile (1, 140);
    // Group 1 names its files with "o" and the number, where group 0 uses "M", and creates a
    // missing one in the same way.
    page.GetList (1).SetSelectedId (140);
    page.EditScript (1, true);
    EXPECT_EQ (o140.getFileName(), "o140.gcode");
    EXPECT_TRUE (o140.existsAsFile());
}
