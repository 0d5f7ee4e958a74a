// The pages of the interface and the operator through their binding tables:
// every kind of row loaded, edited and stored in millimetres and in inches,
// colours stored with or without their alpha, toggles and choices, and the
// behaviours of the pages that have their own (the colour rules, Match
// Other and Reset All, the skin chooser, the axis rows, the 3D presets, the
// G-code palette, the jogging defaults and the potentiometer calibration,
// the handwheel modes), with a rendered reference of the position page.
#include "DialogFixture.h"

#include "expression/colour/ColourHelpers.h"
#include "settings/JogPotCalibration.h"
#include "settingsdialog/SettingsColourScheme.h"
#include "settingsdialog/pages/Form_Settings_02UserInterface.h"
#include "settingsdialog/pages/Form_Settings_02UserInterface3D.h"
#include "settingsdialog/pages/Form_Settings_02UserInterfacePosition.h"
#include "settingsdialog/pages/Form_Settings_Mpg.h"
#include "support/gui/ImageCompare.h"
#include "widgets/MyButton.h"
#include "widgets/MyColorPicker.h"
#include "widgets/MyComboBox.h"
#include "widgets/MyRadioButton.h"
#include "widgets/MySlider.h"
#include "widgets/MySlider3.h"
#include "widgets/MyTextEditor.h"

#include <cmath>

using namespace CorvantixTest;

namespace
{
// Angles are held in radians and shown in degrees, so the expected values are fractions of this:
// 90 shown is pi / 2 stored.
constexpr double pi = 3.141592653589793;

// Page titles as the dialog knows them. They also begin the names of the match buttons, such as
// "Set/User Interface/Match Other", so a changed title has to be changed in those button names
// too.
const char* const ui = "Set/User Interface";
const char* const menu = "Set/User Interface:Menu";
const char* const toolbars = "Set/User Interface:Toolbars";
const char* const position = "Set/User Interface:Position";
const char* const speed = "Set/User Interface:Speed";
const char* const state = "Set/User Interface:State";
const char* const jog = "Set/User Interface:Jog";
const char* const view3D = "Set/User Interface:3D";
const char* const gcode = "Set/User Interface:GCode";
const char* const jogging = "Set/Jogging";
const char* const keyboard = "Set/Jogging:Keyboard";
const char* const handwheel = "Set/Jogging:Handwheel";

// Reads a setting by its key; index -1 means a plain field, 0 and up an element of an array
// setting. An unknown key records a failure and gives NaN, which equals nothing, so the comparison
// made with it fails as well. EXPECT is used because ASSERT cannot return from a function that
// gives back a value.
double number (const SettingsStruct& s, const char* key, int index = -1)
{
    const SettingsFieldRef field (key, index);
    EXPECT_TRUE (field.IsValid()) << key << index;
    return field.IsValid() ? field.GetNumber (s) : std::nan ("");
}

// Counterpart of number() for writing. ASSERT leaves only this helper when the key is unknown; the
// calling test goes on with the setting unchanged.
void setNumber (SettingsStruct& s, const char* key, int index, double value)
{
    const SettingsFieldRef field (key, index);
    ASSERT_TRUE (field.IsValid()) << key << index;
    field.SetNumber (s, value);
}

// Shared steps of the page tests. A test seeds host->live, opens the dialog on a page, hands the
// page the same callbacks its widgets would send, and reads the result from copy(). A test that
// opens the dialog again calls cancel() first.
class SettingsPagesTest : public SettingsDialogTest
{
protected:
    // The record the open form is editing, not host->live. It is reached through the dialog, so a
    // reference taken from it belongs to that one opening and has to be fetched again after
    // cancel() and another openOn().
    SettingsStruct& copy() { return *dialog->GetForm()->GetSettings(); }

    // Opens the dialog and turns to the page with this title. A second page of the same opening is
    // reached with show() alone, which keeps the edits made so far.
    Form_SettingsBase& openOn (const char* title)
    {
        open();
        return show (title);
    }

    // The close is reported through the message loop, so the helper pumps until closedWith is no
    // longer negative. Without the wait the next openOn() could meet a dialog that is still
    // closing.
    void cancel()
    {
        dialog->GetForm()->PressCancel();
        ASSERT_TRUE (pumpUntil ([this] { return closedWith >= 0; }));
    }

    template <class T>
    T& widget (Form_SettingsBase& page, const juce::String& name)
    {
        auto* w = page.Find<T> (name);
        if (w == nullptr)
            ADD_FAILURE() << "no widget " << name;
        return *w;
    }

    // Calls the page's handler directly with the named widget, so no mouse event or visible button
    // is needed.
    void click (Form_SettingsBase& page, const char* name) { page.ButtonClicked (page.FindWidget (name)); }
};
} // namespace

//==============================================================================
TEST_F (SettingsPagesTest, EverySliderKindRoundTripsInMillimetresAndInches)
{
    // stored: in the record; shown: what the slider shows (mm, in); typed:
    // what the operator enters (mm, in); then what the record holds.
    struct Case
    {
        // The page to open and the field under test; index is -1 for a plain field, otherwise the
        // array element, which is also the number at the end of the widget's name.
        const char* page;
        const char* key;
        int index;
        // Lengths and speeds are stored in millimetres whatever the units, so storedIn is the
        // typed inch value converted back.
        double stored, shownMm, shownIn, typedMm, typedIn, storedMm, storedIn;
    };
    const double in = 25.4;
    // The rows cover several conversions. Speeds are stored per second and shown per minute: 1.0
    // mm/s shows 60, or 60 / 25.4 = 2.36 in inches, and 60 typed in inches stores 25.4. Override
    // factors show as percent, 2.5 as 250. The line limit shows thousands, so 501 stores 501000.
    // The axis origins and the tool holder length show the same number in both units.
    const Case cases[] = {
        { ui, "uiGap2", -1, 1, 1, 1, 7, 7, 7, 7 },
        { ui, "uiOutlineThick", -1, 1.2, 1.2, 1.2, 2.5, 2.5, 2.5, 2.5 },
        { ui, "uiRefreshRate", -1, 150, 150, 150, 200, 200, 200, 200 },
        { ui, "uiLineLimit", -1, 500500, 500, 500, 501, 501, 501000, 501000 },
        { ui, "uiTimeLimit", -1, 60, 60, 60, 120, 120, 120, 120 },
        { ui, "uiLoopLimit", -1, 100, 100, 100, 250, 250, 250, 250 },
        { ui, "uiRunTimeCorrection", -1, 0.5, 0.5, 0.5, 0.75, 0.75, 0.75, 0.75 },
        { menu, "uiMenuSize", -1, 24, 24, 24, 36, 36, 36, 36 },
        { toolbars, "uiToolbarSizeLeft", -1, 42, 42, 42, 250, 250, 250, 250 },
        { position, "uiPositionNoOfDecimals", -1, 3, 3, 3, 4, 4, 4, 4 },
        { speed, "uiSpeedOverrideFeedMax", -1, 2.5, 250, 250, 300, 300, 3.0, 3.0 },
        { speed, "uiSpeedOverrideTraverseMin", -1, 0.0, 0, 0, 20, 20, 0.2, 0.2 },
        { speed, "uiSpindleOverrideStep", -1, 0.1, 10, 10, 5, 5, 0.05, 0.05 },
        { speed, "uiSpindleSize", -1, 42, 42, 42, 60, 60, 60, 60 },
        { state, "uiStatusSize", -1, 20, 20, 20, 34, 34, 34, 34 },
        { jog, "uiJogSize", -1, 42, 42, 42, 50, 50, 50, 50 },
        { gcode, "uiGCodeMDIHistoryCnt", -1, 3, 3, 3, 7, 7, 7, 7 },
        { view3D, "ui3DResolution", -1, 0.1, 0.1, 0.004, 0.5, 0.004, 0.5, 0.004 * in },
        { view3D, "ui3DRefresh", -1, 250, 250, 250, 500, 500, 500, 500 },
        { view3D, "ui3DToolHolderLen", -1, 10, 10, 10, 20, 20, 20, 20 },
        { view3D, "ui3DRotationY", -1, pi / 2, 90, 90, 45, 45, pi / 4, pi / 4 },
        { view3D, "ui3DAxisOrientation", 4, pi / 2, 90, 90, 30, 30, pi / 6, pi / 6 },
        { view3D, "ui3DAxisOrigin", 8, 12, 12, 12, -300, -300, -300, -300 },
        { view3D, "ui3DAxisRotationOff", 1, 0.5, 0.5, 0.5, 2.25, 2.25, 2.25, 2.25 },
        { jogging, "jogSpeedDef", -1, 1.0, 60, 60 / in, 120, 60, 2.0, in },
        { jogging, "jogStepDef", -1, 2.54, 2.54, 0.1, 1, 0.1, 1, 2.54 },
        { jogging, "jogRoundDef", -1, 0.1, 0.1, 0.0039, 0, 0.01, 0, 0.254 },
        { keyboard, "jogSpeedKbd", -1, 12, 720, 720 / in, 600, 10, 10, 10 * in / 60 },
        { keyboard, "jogTimeout", -1, 5000, 5000, 5000, 8000, 8000, 8000, 8000 },
        { handwheel, "ioMPGModeSpeed", 2, 6, 360, 360 / in, 0.01, 0.01, 0.01 / 60, 0.01 * in / 60 },
        { handwheel, "ioMPGModeRound", 1, 1, 1, 0.0394, 0.5, 0.01, 0.5, 0.254 },
        { handwheel, "ioMPGPPR", -1, 100, 100, 100, 400, 400, 400, 400 },
    };
    for (const auto& c : cases)
        for (int units : { 0, 1 })
        {
            // Rebuilds the widget's name: "ui3DAxisOrientation" with index 4 becomes
            // "ui3DAxisOrientation4", while a plain field's widget carries the bare key.
            const auto name = c.index >= 0 ? juce::String (c.key) + juce::String (c.index) : juce::String (c.key);
            SCOPED_TRACE (name + (units == 1 ? " in inches" : " in millimetres"));
            // Units (1 is inches) and value go into the live settings before the dialog opens,
            // because the page under test loads its rows from what it finds then.
            host->live->units = units;
            setNumber (*host->live, c.key, c.index, c.stored);
            auto& page = openOn (c.page);
            auto& slider = widget<MySlider> (page, name);
            // Half a slider step is allowed because the shown value may be rounded to the step:
            // 0.1 mm is 0.003937 in, which the table gives as 0.0039. The small addend covers
            // floating point error.
            EXPECT_NEAR (slider.GetValue(), units == 1 ? c.shownIn : c.shownMm, slider.GetInterval() / 2 + 1e-9);
            // Only the report is sent; the slider itself is not moved. The stored value is then
            // held to 1e-9, so the conversion back may not round to the slider's step.
            page.ValueChangedDouble (&slider, units == 1 ? c.typedIn : c.typedMm);
            EXPECT_NEAR (number (copy(), c.key, c.index), units == 1 ? c.storedIn : c.storedMm, 1e-9);
            cancel();
        }
}

TEST_F (SettingsPagesTest, SliderDefaultsAreTheSettingsDefaultsInTheProfilesUnits)
{
    for (int units : { 0, 1 })
    {
        host->live->units = units;
        // Divisor from millimetres to the shown unit. The default jog speed of 12 mm/s must come
        // out as 720 per minute in millimetres and as 720 / 25.4 = 28.35 in inches.
        const double f = units == 1 ? 25.4 : 1.0;
        auto& page = openOn (jogging);
        EXPECT_NEAR (widget<MySlider> (page, "jogSpeedDef").GetDefaultValue(), 12.0 * 60 / f, 1e-9);
        EXPECT_NEAR (widget<MySlider> (page, "jogStepDef").GetDefaultValue(), 0.1 / f, 1e-9);
        // Turns to the handwheel page within the same opening, so both pages are checked under the
        // same units.
        auto& wheel = show (handwheel);
        EXPECT_NEAR (widget<MySlider> (wheel, "ioMPGModeSpeed2").GetDefaultValue(), 6.0 * 60 / f, 1e-9);
        EXPECT_NEAR (widget<MySlider> (wheel, "ioMPGModeRound1").GetDefaultValue(), 1.0 / f, 1e-9);
        cancel();
    }
}

TEST_F (SettingsPagesTest, ColoursKeepTheirAlphaOnlyWhereThePickerOffersIt)
{
    // What the picker reports and what must be stored, both as ARGB. Where the alpha is not
    // offered it is forced to ff: 0x80102030 becomes 0xff102030. Where it is offered, even a fully
    // transparent 0x00000000 is kept.
    struct Case
    {
        const char* page;
        const char* key;
        uint32_t reported, stored;
    };
    const Case cases[] = {
        { speed, "uiSpeedColorBack", 0x80102030u, 0x80102030u },
        { speed, "uiSpeedColorValue", 0x80102030u, 0xff102030u },
        { speed, "uiSpeedColorBtnAlert", 0x00aabbccu, 0xffaabbccu },
        { jog, "uiJogColorBack", 0x40102030u, 0x40102030u },
        { jog, "uiJogColorArrows", 0x40102030u, 0xff102030u },
        { menu, "uiMenuColorTitleBack", 0x00000000u, 0x00000000u },
        { menu, "uiMenuColorText", 0x12345678u, 0xff345678u },
        { toolbars, "uiToolbarColorBtnActive", 0x7f00ff00u, 0xff00ff00u },
        { state, "uiStateColorLabel", 0x11223344u, 0xff223344u },
        { state, "uiLEDColorBlue", 0xff0000ffu, 0xff0000ffu },
        { position, "uiPositionColorGCode", 0xff3090bbu, 0xff3090bbu },
        { ui, "uiColorOutline", 0x80ffffffu, 0x80ffffffu },
        { view3D, "ui3DColorWireSkin", 0x40f0e68cu, 0x40f0e68cu },
        { gcode, "uiGCodeMDIColorFocus", 0x80808080u, 0x80808080u },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.key);
        auto& page = openOn (c.page);
        // Snapshot from before the pick, needed for the side effect check below.
        const auto before = std::make_unique<SettingsStruct> (copy());
        // The callback carries a signed int, so the cast passes the 32 colour bits through
        // unchanged; colours with a high alpha would otherwise not fit.
        page.ValueChangedInt (&widget<MyColorPicker> (page, c.key), (int32_t) c.reported);
        EXPECT_EQ ((uint32_t) number (copy(), c.key), c.stored);
        // Puts the picked setting back to its old value, so whatever difference remains between
        // the two records is a side effect of the pick.
        setNumber (copy(), c.key, -1, number (*before, c.key));
        EXPECT_TRUE (SettingsEdits::Between (*before, copy()).IsEmpty()) << "a picked colour changes its own setting only";
        cancel();
    }
}

TEST_F (SettingsPagesTest, TogglesAndChoicesStoreTheirValues)
{
    // A report (index, state) of a toggle widget and what its setting holds after it.
    struct Case
    {
        const char* page;
        const char* widget;
        // The button within the widget and its new state, 1 for on. In a group of choices the
        // index is the choice; in a row of independent toggles it says which one changed.
        int index, state;
        const char* key;
        // Array element of the setting, or -1. It can differ from the button's index: the first
        // button of "axesUVW" is element 6 of ui3DAxisEnabled, and the first of "axesABC" is
        // element 3.
        int keyIndex;
        double before, after;
    };
    // The stored value is not always the index. uiSpeedOverrideSlider stores index + 1, so choice
    // 2 gives 3, while uiSpindleRPM stores the index itself. A choice reported as switched off
    // changes nothing, as in the row that stays at 1. Scales and handwheel directions store -1
    // when ticked and 1 when not, never 0.
    const Case cases[] = {
        { speed, "uiSpeedOverrideSlider", 2, 1, "uiSpeedOverrideSlider", -1, 1, 3 },
        { speed, "uiSpeedOverrideSlider", 0, 1, "uiSpeedOverrideSlider", -1, 3, 1 },
        { speed, "uiSpeedOverrideSlider", 1, 0, "uiSpeedOverrideSlider", -1, 1, 1 },
        { speed, "uiSpindleRPM", 2, 1, "uiSpindleRPM", -1, 0, 2 },
        { jog, "uiJogPanel", 2, 1, "uiJogPanel", -1, 1, 2 },
        { jog, "cross", 1, 0, "uiJogCrossUV", -1, 1, 0 },
        { jog, "cross", 0, 1, "uiJogCrossXY", -1, 0, 1 },
        { position, "uiPositionWorkBtnMode", 2, 1, "uiPositionWorkBtnMode", -1, 1, 2 },
        { toolbars, "uiToolbarHints", 1, 1, "uiToolbarHints", -1, 0, 1 },
        { state, "uiStateGCode", 0, 1, "uiStateGCode", -1, 1, 0 },
        { ui, "uiDialogOptionApply", 1, 1, "uiDialogOptionApply", -1, 0, 1 },
        { ui, "uiCoolantCmd", 1, 1, "uiCoolantCmd", -1, 0, 1 },
        { ui, "autoRedraw", 1, 0, "uiAutoRedraw2", -1, 1, 0 },
        { gcode, "uiGCodeMDIHistory", 0, 1, "uiGCodeMDIHistory", -1, 0, 1 },
        { view3D, "axesUVW", 0, 1, "ui3DAxisEnabled", 6, 0, 1 },
        { view3D, "axesABC", 0, 1, "ui3DAxisEnabled", 3, 0, 1 },
        { view3D, "ui3DAxisRotation", 0, 1, "ui3DAxisRotation", 0, 0, 1 },
        { view3D, "ui3DScaleX", 0, 1, "ui3DScaleX", -1, 1, -1 },
        { view3D, "ui3DScaleX", 0, 0, "ui3DScaleX", -1, -1, 1 },
        { view3D, "ui3DHideExternalMCode", 0, 1, "ui3DHideExternalMCode", -1, 0, 1 },
        { jogging, "jogPinInvert9", 0, 1, "jogPinInvert", 9, 0, 1 },
        { jogging, "jogProbeLock", 0, 1, "jogProbeLock", -1, 0, 1 },
        { handwheel, "ioMPGAxisDir", 4, 1, "ioMPGAxisDir", 4, 1, -1 },
        { handwheel, "ioMPGAxisDir", 4, 0, "ioMPGAxisDir", 4, -1, 1 },
        { handwheel, "ioMPGReverse", 0, 1, "ioMPGReverse", -1, 0, 1 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.widget) + " " + juce::String (c.index) + "/" + juce::String (c.state));
        setNumber (*host->live, c.key, c.keyIndex, c.before);
        auto& page = openOn (c.page);
        auto& toggles = widget<MyRadioButton> (page, c.widget);
        // The last argument is the number of buttons in the widget, which the page receives along
        // with the index and state.
        page.ToggleChanged (&toggles, c.index, c.state, toggles.GetCount());
        EXPECT_EQ (number (copy(), c.key, c.keyIndex), c.after);
        cancel();
    }
}

TEST_F (SettingsPagesTest, TogglesShowTheirSettings)
{
    host->live->uiJogPanel = 2;
    host->live->uiJogCrossXY = 2;   // ticked only when exactly 1
    host->live->uiJogCrossUV = 1;
    // A direction of -1 is a ticked box, so toggle 3 must be on and toggle 0, left at its default,
    // off.
    host->live->ioMPGAxisDir[3] = -1;
    host->live->jogProbeLock = 5;   // any non-zero value
    // Unlike the probe lock, a pin inversion of 5 must not appear ticked, so the two settings
    // cannot share one "non-zero is on" rule.
    host->live->jogPinInvert[2] = 5;
    host->live->ui3DScaleY = -1.0;
    // Element 7 is the second axis of the UVW group, whose first button is element 6; it is
    // therefore read back as toggle 1.
    host->live->ui3DAxisEnabled[7] = 1;
    auto& page = openOn (jog);
    EXPECT_EQ (widget<MyRadioButton> (page, "uiJogPanel").GetSelectedIndex(), 2);
    EXPECT_EQ (widget<MyRadioButton> (page, "cross").GetToggleState (0), 0);
    EXPECT_EQ (widget<MyRadioButton> (page, "cross").GetToggleState (1), 1);
    auto& wheel = show (handwheel);
    auto& dirs = widget<MyRadioButton> (wheel, "ioMPGAxisDir");
    EXPECT_EQ (dirs.GetCount(), 9);
    EXPECT_EQ (dirs.GetToggleState (3), 1);
    EXPECT_EQ (dirs.GetToggleState (0), 0);
    auto& jogs = show (jogging);
    EXPECT_EQ (widget<MyRadioButton> (jogs, "jogProbeLock").GetToggleState (0), 1);
    EXPECT_EQ (widget<MyRadioButton> (jogs, "jogPinInvert2").GetToggleState (0), 0);
    // FindWidget gives the widget interface, so the cast is needed to reach the component side and
    // ask for visibility.
    EXPECT_TRUE (dynamic_cast<juce::Component*> (jogs.FindWidget ("jogPinInvert10"))->isVisible());
    EXPECT_EQ (jogs.FindWidget ("jogPinInvert10")->GetCaption(), "Jog Pin ALT2:");
    auto& view = show (view3D);
    EXPECT_EQ (widget<MyRadioButton> (view, "ui3DScaleY").GetToggleState (0), 1);
    EXPECT_EQ (widget<MyRadioButton> (view, "axesUVW").GetToggleState (1), 1);
}

//==============================================================================
TEST (SettingsColourSchemeTest, BrightnessDecidesDarkOrLight)
{
    using namespace SettingsColourScheme;
    // The three weights add up to 1, so a grey's brightness is its channel value: 0x80 gives 128,
    // the last dark grey, and 0x81 gives 129, the first light one.
    EXPECT_TRUE (IsDark (0xff808080u)) << "brightness 128 counts as dark";
    EXPECT_FALSE (IsDark (0xff818080u));
    EXPECT_TRUE (IsDark (0x00000000u));
    EXPECT_FALSE (IsDark (0x00ffffffu)) << "alpha plays no part";
    // Traced by hand: 0.3 * 31 + 0.59 * 41 + 0.11 * 48 = 9.3 + 24.19 + 5.28 = 38.77, well on the
    // dark side.
    EXPECT_NEAR (Brightness (0xff1f2930u), 0.3 * 0x1f + 0.59 * 0x29 + 0.11 * 0x30, 1e-12);
}

TEST (SettingsColourSchemeTest, The3DBackgroundAndSchemeFollowTheInterface)
{
    using namespace SettingsColourScheme;
    auto s = std::make_unique<SettingsStruct> (DefaultSettingsRecord());
    // A second, untouched record to compare with, since the first one is altered throughout the
    // test.
    const auto defaults = std::make_unique<SettingsStruct> (DefaultSettingsRecord());
    // Spoils one colour first; otherwise the comparison with the defaults would pass even if
    // Match3D wrote nothing.
    s->ui3DColorToolpathLine = 0;
    Match3D (*s);
    EXPECT_EQ (s->ui3DColorBack, 0xff141b21u);
    EXPECT_EQ (s->ui3DColorToolpathLine, defaults->ui3DColorToolpathLine) << "the dark column is the defaults";
    EXPECT_EQ (s->ui3DColorWireSkin, 0x80f0e68cu);

    EXPECT_EQ (Background3D (0xff1f2930u, 0x40141b21u), 0xff141b21u) << "opaque even when the background is not";
    const auto lightBack = Background3D (0xffecececu, 0xffe0e0e0u);
    EXPECT_EQ (lightBack >> 24, 0xffu);
    EXPECT_LT (Brightness (lightBack), Brightness (0xffecececu)) << "grey over the main colour darkens it";
    // The grey lies over the main colour with alpha 0x33, which is 51 / 255 = 0.2. Each channel
    // moves a fifth of the way from 236 to 128 and ends near 214. The background colour passed as
    // second argument has no part in the light case.
    EXPECT_EQ (lightBack, juce::Colour (0xffecececu).overlaidWith (juce::Colour (0x33808080u)).getARGB());

    // The scheme is chosen by the brightness of the 3D background already in the record, not by
    // the interface colours, so white here selects the light column.
    s->ui3DColorBack = 0xffffffffu;
    Apply3DScheme (*s);
    EXPECT_EQ (s->ui3DColorToolpathLine, 0xff0b0b0du);
    EXPECT_EQ (s->ui3DColorToolpathHistory, 0xffb3b8c4u);
    EXPECT_EQ (s->ui3DColorBack, 0xffffffffu) << "the scheme never changes the background";
    // Transparent black still counts as dark because alpha is ignored, so the dark column returns.
    s->ui3DColorBack = 0x00000000u;
    Apply3DScheme (*s);
    EXPECT_EQ (s->ui3DColorToolpathLine, 0xfff5deb3u);
}

TEST (SettingsColourSchemeTest, TheMainColourGivesTheOtherThreeInterfaceColours)
{
    using namespace SettingsColourScheme;
    auto s = std::make_unique<SettingsStruct> (DefaultSettingsRecord());
    struct Case
    {
        uint32_t main;
        // Factors applied to the HSLuv lightness of the main colour to get the background's and
        // the outline's.
        double backFactor, outlineFactor;
    };
    // The two greys sit on either side of the dark limit, 128 and 129, so nearly equal colours
    // must take opposite rules: the dark one gets a darker background and a lighter outline, the
    // light one the reverse. The second also has alpha 0x80 to show which colours inherit it.
    for (const auto& c : { Case { 0xff808080u, 0.6, 2.0 }, Case { 0x80818080u, 1.3333333333333333 * 0.97, 0.6666666666666666 } })
    {
        ApplyMainColour (*s, c.main);
        // Hue and saturation are overwritten by each conversion and not checked; only the
        // lightness values are kept.
        double h, sat, lMain, lBack, lOutline, lText;
        Corvantix::ColourToHsluv (c.main, h, sat, lMain);
        Corvantix::ColourToHsluv (s->uiColorBack, h, sat, lBack);
        Corvantix::ColourToHsluv (s->uiColorOutline, h, sat, lOutline);
        Corvantix::ColourToHsluv (s->uiColorText, h, sat, lText);
        EXPECT_EQ (s->uiColorMain, c.main);
        // A tolerance of 1 on the 0 to 100 lightness scale leaves room for rounding to 8-bit
        // channels. For 0xff808080 the lightness is about 53.6, so the background is expected near
        // 32.
        EXPECT_NEAR (lBack, lMain * c.backFactor, 1.0);
        // Lightness ends at 100, so the doubled 53.6 of the dark case is expected as 100, not 107.
        EXPECT_NEAR (lOutline, std::min (100.0, lMain * c.outlineFactor), 1.0);
        EXPECT_EQ (s->uiColorBack >> 24, c.main >> 24) << "the background keeps the picked alpha";
        EXPECT_EQ (s->uiColorOutline >> 24, 0xffu);
        EXPECT_EQ (s->uiColorText >> 24, 0xffu);
        // Text is moved 70 away from the main colour, towards light on dark and towards dark on
        // light. Both test greys overshoot, so they also check the limits: 53.6 + 70 is held at
        // 100, and about 54 - 70 at 0.
        EXPECT_NEAR (lText, IsDark (c.main) ? std::min (100.0, lMain + 70) : std::max (0.0, lMain - 70), 1.0);
    }
}

//==============================================================================
TEST_F (SettingsPagesTest, UserInterfacePageMainColourMatchOtherAndResetAll)
{
    // The cast to the page's own type is needed for ResetAll, called further down.
    auto& page = static_cast<Form_Settings_02UserInterface&> (openOn (ui));
    auto& s = copy();
    const auto before = std::make_unique<SettingsStruct> (s);
    // Picking the main colour derives the other interface colours at once, but has to leave menu,
    // 3D and the remaining pages alone until Match Other is clicked.
    page.ValueChangedInt (&widget<MyColorPicker> (page, "uiColorMain"), (int32_t) 0xff808080u);
    EXPECT_EQ (s.uiColorMain, 0xff808080u);
    EXPECT_EQ (widget<MyColorPicker> (page, "uiColorText").GetColour().getARGB(), s.uiColorText) << "the pickers show the new set";
    EXPECT_EQ (s.uiMenuColorBack, before->uiMenuColorBack) << "picking never touches the other pages";
    EXPECT_EQ (s.ui3DColorBack, before->ui3DColorBack);

    // Match Other with a light main colour: every appearance page follows it.
    s.uiColorMain = 0xffecececu;
    s.uiColorText = 0xff202020u;
    s.uiColorBack = 0xffe0e0e0u;
    // A marker colour: Match Other rewrites the G-code palette around it, so the marker surviving
    // shows that the error colour is left out.
    s.uiGCodeColorError = 0xff123456u;
    click (page, "Set/User Interface/Match Other");
    EXPECT_EQ (s.uiMenuColorTitleBack, 0u);
    EXPECT_EQ (s.uiMenuColorBack, 0xffecececu);
    EXPECT_EQ (s.uiToolbarColorBtn, 0xff202020u);
    // The main colour has brightness 236, so the fixed colours come from the light column; the
    // same field returns to 0xffffa500 under the dark reset below.
    EXPECT_EQ (s.uiPositionColorWork, 0xffa0522du);
    EXPECT_EQ (s.uiPositionColorMachine, 0xff006400u);
    EXPECT_EQ (s.uiSpeedColorBtnAct, 0xffffa500u);
    EXPECT_EQ (s.uiStateColorLabel, 0xff202020u);
    EXPECT_EQ (s.uiLEDColorGreen, 0xff00ff7fu);
    EXPECT_EQ (s.uiJogColorArrows, 0xff202020u);
    EXPECT_EQ (s.ui3DColorBack, SettingsColourScheme::Background3D (0xffecececu, 0xffe0e0e0u));
    EXPECT_EQ (s.uiGCodeColorBack, 0xffecececu);
    EXPECT_EQ (s.uiGCodeColorLineNo, 0xff800080u) << "the light column";
    EXPECT_EQ (s.uiGCodeColorOther, 0xff808080u);
    // Match Other contrasts the focus colour by 0.15, whereas picking a background on the G-code
    // page uses 0.25. The two are separate rules, so changing one does not carry over to the
    // other.
    EXPECT_EQ (s.uiGCodeMDIColorFocus, juce::Colour (0xffecececu).contrasting (0.15f).getARGB());
    EXPECT_EQ (s.uiGCodeColorError, 0xff123456u) << "the error colour stays";
    EXPECT_EQ (s.uiMidColorBtn, 0xff202020u);
    EXPECT_EQ (s.uiColorMain, 0xffecececu) << "the interface colours themselves stay";

    // The skin is written straight into the record and then loaded into the rows. That way both
    // record and editor hold text, and finding them empty after the reset means something.
    SettingsFieldRef ("uiColorSkin", -1).SetText (s, "/tmp/skin.png");
    page.LoadRows();
    // False resets to the dark set and true to the light one, each covering the interface colours
    // and the other pages' colours as well.
    page.ResetAll (false);
    EXPECT_TRUE (SettingsFieldRef ("uiColorSkin", -1).GetText (s).isEmpty());
    EXPECT_TRUE (widget<MyTextEditor> (page, "uiColorSkin").getText().isEmpty());
    EXPECT_EQ (s.uiColorMain, 0xff1f2930u);
    EXPECT_EQ (s.uiGCodeColorLineNo, 0xffc98cf9u) << "the dark column";
    EXPECT_EQ (s.uiPositionColorWork, 0xffffa500u);
    page.ResetAll (true);
    EXPECT_EQ (s.uiColorMain, 0xffecececu);
    EXPECT_EQ (s.uiPositionColorWork, 0xffa0522du);
}

TEST_F (SettingsPagesTest, UserInterfacePageKeepsTheDialogKindRadiusAndLimits)
{
    // Kinds 1 and 2 both show as a ticked box, so the page has to remember which one it found. Off
    // stores 0, and on again must bring back 2 rather than 1.
    host->live->uiDialogType = 2;
    host->live->uiLineLimit = 500500;
    auto& page = openOn (ui);
    auto& s = copy();
    auto& native = widget<MyRadioButton> (page, "uiDialogType");
    EXPECT_EQ (native.GetToggleState (0), 1);
    page.ToggleChanged (&native, 0, 0, 1);
    EXPECT_EQ (s.uiDialogType, 0);
    page.ToggleChanged (&native, 0, 1, 1);
    EXPECT_EQ (s.uiDialogType, 2) << "the kind found at opening comes back";

    // The small radius follows the large one up to 6: a radius of 10 gives 6, a radius of 4 gives
    // 4.
    for (const auto& [radius, capped] : { std::pair { 10.0, 6.0f }, std::pair { 4.0, 4.0f } })
    {
        page.ValueChangedDouble (page.FindWidget ("uiOutlineRadius"), radius);
        EXPECT_EQ (s.uiOutlineRadius, (float) radius);
        EXPECT_EQ (s.uiOutlineRadiusSmall, capped);
    }
    // The slider works in thousands and shows 500 here. If editing another row wrote every row
    // back, the value would drop to 500000.
    EXPECT_EQ (s.uiLineLimit, 500500) << "untouched, the limit keeps its last 500 lines";
    cancel();

    // With no kind to remember, ticking the box falls back to 1. The page and record fetched
    // earlier belong to the closed dialog, hence the new references.
    host->live->uiDialogType = 0;
    auto& again = openOn (ui);
    again.ToggleChanged (again.FindWidget ("uiDialogType"), 0, 1, 1);
    EXPECT_EQ (copy().uiDialogType, 1);
}

TEST_F (SettingsPagesTest, TheSkinChooserStartsInTheProfileThenWhereItEnded)
{
    auto& page = openOn (ui);
    // The test host answers the chooser with this path, so no real file dialog appears.
    host->chosenImage = host->profile.File ("wood.png").getFullPathName();
    click (page, "skin...");
    EXPECT_EQ (SettingsFieldRef ("uiColorSkin", -1).GetText (copy()), host->chosenImage);
    EXPECT_EQ (widget<MyTextEditor> (page, "uiColorSkin").getText(), host->chosenImage);
    // An empty answer stands for a cancelled chooser.
    host->chosenImage = {};
    click (page, "skin...");
    EXPECT_TRUE (SettingsFieldRef ("uiColorSkin", -1).GetText (copy()).isEmpty()) << "a cancelled chooser empties the skin";
    // ASSERT rather than EXPECT, because the next line indexes the last element and needs the list
    // to be filled.
    ASSERT_GE (host->chooserStarts.size(), 2);
    // The second chooser has to start at the file picked by the first one, since the skin was
    // still set when it opened.
    EXPECT_EQ (host->chooserStarts[host->chooserStarts.size() - 1], host->profile.File ("wood.png").getFullPathName());

    // A long path must be stored whole; the length is compared because a cut would show there.
    page.TextChanged (&widget<MyTextEditor> (page, "uiColorSkin"), juce::String::repeatedString ("s", 1039));
    EXPECT_EQ (SettingsFieldRef ("uiColorSkin", -1).GetText (copy()).length(), 1039);
}

TEST_F (SettingsPagesTest, FindMatchOfEachAppearancePage)
{
    // The half transparent main colour separates the pages: the menu makes its background opaque,
    // 0xffffffff, while toolbars, state and others keep 0x80ffffff. Being white, it also selects
    // the light column for the fixed colours.
    host->live->uiColorMain = 0x80ffffffu;
    host->live->uiColorText = 0xff101010u;
    struct Case
    {
        const char* page;
        const char* button;
        const char* key;
        uint32_t expected;
    };
    const Case cases[] = {
        { menu, "Set/User Interface:Menu/Find Match", "uiMenuColorBack", 0xffffffffu },
        { menu, "Set/User Interface:Menu/Find Match", "uiMenuColorTitleBack", 0x00000000u },
        { toolbars, "Set/User Interface:Toolbars/Find Match", "uiToolbarColorBack", 0x80ffffffu },
        { position, "Set/User Interface:Position/Find Match", "uiPositionColorMachine", 0xff006400u },
        { position, "Set/User Interface:Position/Find Match", "uiPositionColorBtn", 0xff101010u },
        { speed, "Set/User Interface:Speed/Find Match", "uiSpeedColorValue", 0xff101010u },
        { state, "Set/User Interface:State/Find Match", "uiStateColorBack", 0x80ffffffu },
        { jog, "Set/User Interface:Jog/Find Match", "uiJogColorArrows", 0xff101010u },
        { gcode, "Set/User Interface:GCode/Find Match", "uiGCodeColorNumber", 0xff008000u },
        { view3D, "Set/User Interface:3D/Find Match", "ui3DColorToolpathSync", 0xffff8000u },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.key);
        // A marker in a lamp colour, set before each opening, so a match that resets the lamps
        // shows up on whichever page it happens.
        host->live->uiLEDColorRed = 0xff010203u;
        auto& page = openOn (c.page);
        click (page, c.button);
        EXPECT_EQ ((uint32_t) number (copy(), c.key), c.expected);
        EXPECT_EQ (copy().uiLEDColorRed, 0xff010203u) << "no page's match resets the lamps";
        // The picker is checked only where the page has one under this key, so its absence is not
        // a failure here.
        if (auto* picker = page.Find<MyColorPicker> (c.key))
        {
            EXPECT_EQ (picker->GetColour().getARGB(), c.expected) << "the picker shows it";
        }
        cancel();
    }
}

TEST_F (SettingsPagesTest, MenuTitleSizeSetsTheDialogTitleSize)
{
    auto& page = openOn (menu);
    // The dialog title is 4 smaller than the menu title and at most 32: 24 gives 20, 36 gives
    // exactly 32, and 64 would give 60 but is held at 32.
    for (const auto& [size, dialogSize] : { std::pair { 24, 20 }, std::pair { 36, 32 }, std::pair { 64, 32 }, std::pair { 16, 12 } })
    {
        page.ValueChangedDouble (page.FindWidget ("uiMenuSize"), size);
        EXPECT_EQ (copy().uiMenuSize, size);
        EXPECT_EQ (copy().uiMenuDlgSize, dialogSize);
    }
}

TEST_F (SettingsPagesTest, PositionAxisRowsShowEachAxisOnce)
{
    using Page = Form_Settings_02UserInterfacePosition;
    // Rows 0 to 2 show axes 0 to 2 and the others are empty, stored as -1. The last row is then
    // given axis 8, which leaves a gap of empty rows in between.
    for (int r = 0; r < 9; ++r)
        host->live->uiPositionAxisOrder[r] = r < 3 ? r : -1;
    host->live->uiPositionAxisOrder[8] = 8;
    auto& page = openOn (position);
    // The return type is spelled out because a lambda would otherwise return the combo box by
    // value, and components cannot be copied.
    auto row = [&page, this] (int r) -> MyComboBox& { return widget<MyComboBox> (page, Page::AxisRowName (r)); };
    EXPECT_EQ (row (3).GetSelectedId(), Page::emptyItem);
    EXPECT_EQ (row (8).getText(), "W");
    // Nine axes and the empty choice.
    EXPECT_EQ (row (0).getNumItems(), 10);

    // Item ids are firstAxisItem plus the axis number, so this puts axis 2, Z, into row 0. Row 2
    // showed Z until now and has to become empty, both in the record and on screen.
    page.ValueChangedInt (&row (0), Page::firstAxisItem + 2);
    // A reference into the edited record, so the later checks see each new change without fetching
    // it again.
    const auto& order = copy().uiPositionAxisOrder;
    EXPECT_EQ (order[0], 2);
    EXPECT_EQ (order[1], 1);
    EXPECT_EQ (order[2], -1) << "Z leaves the row that showed it";
    EXPECT_EQ (row (2).GetSelectedId(), Page::emptyItem);
    page.ValueChangedInt (&row (1), Page::emptyItem);
    EXPECT_EQ (order[1], -1);
    EXPECT_EQ (order[0], 2) << "an empty choice empties its own row only";

    // Three rows a line.
    page.setSize (600, 10);
    // The layout has to be run after the width is set, since the positions read below come from
    // it.
    page.UpdateLayout();
    auto y = [&row] (int r) { return dynamic_cast<juce::Component&> (row (r)).getY(); };
    auto x = [&row] (int r) { return dynamic_cast<juce::Component&> (row (r)).getX(); };
    EXPECT_EQ (y (0), y (2));
    EXPECT_EQ (y (3), y (5));
    EXPECT_GT (y (3), y (0));
    // Rows on one line stand 140 apart, so the third is at 2 * 140 = 280.
    EXPECT_EQ (x (1) - x (0), 140);
    EXPECT_EQ (x (2) - x (0), 280);
}

TEST_F (SettingsPagesTest, GCodeBackgroundRecomputesThePaletteAndMdiColours)
{
    host->live->uiColorText = 0xffa0a0a0u;
    auto& page = openOn (gcode);
    auto& s = copy();
    // An unusual axis word colour keeps the T word check honest: if the page wrote neither colour,
    // the two would differ.
    s.uiGCodeColorAxisWord = 0xff000001u;
    // The middle greys test the limit between the palettes, 128 dark and 129 light; black and
    // white test the ends. Switching back and forth also shows that each background rewrites the
    // palette left by the one before.
    for (const auto& [background, light] : { std::pair { 0xff808080u, false }, std::pair { 0xff818181u, true },
                                             std::pair { 0xff000000u, false }, std::pair { 0xffffffffu, true } })
    {
        page.ValueChangedInt (page.FindWidget ("uiGCodeColorBack"), (int32_t) background);
        EXPECT_EQ (s.uiGCodeColorBack, background);
        EXPECT_EQ (s.uiGCodeColorGWord, light ? 0xffffa000u : 0xfff4b472u);
        EXPECT_EQ (s.uiGCodeColorTWord, s.uiGCodeColorAxisWord);
        EXPECT_EQ (s.uiGCodeColorParam, s.uiGCodeColorNumber);
        EXPECT_EQ (s.uiGCodeMDIColorBack, 0u);
        // The MDI colours come from three sources: its background is cleared to transparent, the
        // focus colour contrasts with the G-code background, and the text takes the interface's
        // text colour.
        EXPECT_EQ (s.uiGCodeMDIColorFocus, juce::Colour (background).contrasting (0.25f).getARGB());
        EXPECT_EQ (s.uiGCodeMDIColorText, 0xffa0a0a0u);
        EXPECT_EQ (widget<MyColorPicker> (page, "uiGCodeColorGWord").GetColour().getARGB(), s.uiGCodeColorGWord);
    }
    const auto before = std::make_unique<SettingsStruct> (s);
    // Only the background has this wide effect. Any difference beyond the S word's own key would
    // fail the comparison of the key list.
    page.ValueChangedInt (page.FindWidget ("uiGCodeColorSWord"), (int32_t) 0xff111111u);
    EXPECT_EQ (SettingsEdits::Between (*before, s).GetKeys(), juce::StringArray ("uiGCodeColorSWord"));
}

TEST_F (SettingsPagesTest, ThreeDPresetsSetTheGeometryAndARotationClearsThem)
{
    using Page = Form_Settings_02UserInterface3D;
    auto& page = static_cast<Page&> (openOn (view3D));
    auto& s = copy();
    auto& presets = widget<MyComboBox> (page, "preset");
    // Id 0 means no preset is selected, which is how the page opens.
    EXPECT_EQ (presets.GetSelectedId(), 0);
    // The selection and the report are two steps: the first makes the box show the preset, the
    // second makes the page apply it. The shown id matters later, where an edit must keep or clear
    // it.
    presets.SetSelectedId (Page::lathe);
    page.ValueChangedInt (&presets, Page::lathe);
    EXPECT_DOUBLE_EQ (s.ui3DRotationX, pi / 2);
    EXPECT_DOUBLE_EQ (s.ui3DRotationY, pi);
    EXPECT_EQ (s.ui3DScaleX, 1.0);
    // Element 1 is the Y axis, which the lathe preset switches off; the box and the rotation
    // sliders have to be reloaded to show it.
    EXPECT_EQ (s.ui3DAxisEnabled[1], 0);
    EXPECT_DOUBLE_EQ (s.ui3DAxisOrientation[1], pi / 2);
    EXPECT_NEAR (widget<MySlider> (page, "ui3DRotationY").GetValue(), 180.0, 1e-9);
    EXPECT_EQ (widget<MyRadioButton> (page, "axesXYZ").GetToggleState (1), 0);

    presets.SetSelectedId (Page::foamCutter);
    page.ValueChangedInt (&presets, Page::foamCutter);
    // The foam cutter links the axes, enables U and disables Z. Z and W get origins of 300 and
    // -300, on opposite sides.
    EXPECT_EQ (s.ui3DAxisLink, 1);
    EXPECT_EQ (s.ui3DAxisEnabled[6], 1);
    EXPECT_EQ (s.ui3DAxisEnabled[2], 0);
    EXPECT_EQ (s.ui3DAxisOrigin[2], 300.0);
    EXPECT_EQ (s.ui3DAxisOrigin[8], -300.0);
    EXPECT_DOUBLE_EQ (s.ui3DAxisOrientation[7], pi);
    EXPECT_DOUBLE_EQ (s.ui3DRotationX, 0.0);

    // An odd value no preset would produce by chance, so its survival shows that the thickness is
    // left alone.
    s.ui3DAxisThickness = 3.3;
    presets.SetSelectedId (Page::mirror);
    page.ValueChangedInt (&presets, Page::mirror);
    EXPECT_EQ (s.ui3DScaleX, -1.0);
    EXPECT_EQ (s.ui3DScaleY, -1.0);
    EXPECT_EQ (s.ui3DScaleZ, 1.0);
    EXPECT_EQ (s.ui3DAxisThickness, 3.3) << "presets leave the axis thickness";
    EXPECT_EQ (widget<MyRadioButton> (page, "ui3DScaleX").GetToggleState (0), 1);

    page.ValueChangedDouble (page.FindWidget ("ui3DAxisOrigin4"), 5.0);
    EXPECT_EQ (presets.GetSelectedId(), (int) Page::mirror) << "an origin keeps the preset's name";
    // 45 degrees is stored as pi / 4. Since the view no longer matches the preset, the box returns
    // to id 0, while the origin edit above left its name standing.
    page.ValueChangedDouble (page.FindWidget ("ui3DRotationZ"), 45.0);
    EXPECT_DOUBLE_EQ (s.ui3DRotationZ, pi / 4);
    EXPECT_EQ (presets.GetSelectedId(), 0) << "a rotation clears it";
    // The id matches no preset, so the rotation just entered must survive; a fallback to some
    // default geometry would overwrite it.
    page.ApplyPreset (9);
    EXPECT_DOUBLE_EQ (s.ui3DRotationZ, pi / 4) << "an unknown preset does nothing";
}

TEST_F (SettingsPagesTest, ThreeDBackgroundRewritesTheSchemeAndOtherColoursStayAlone)
{
    auto& page = openOn (view3D);
    auto& s = copy();
    // A pick of an ordinary 3D colour keeps its alpha and stays put, until the background is
    // picked next.
    page.ValueChangedInt (page.FindWidget ("ui3DColorToolpathHover"), (int32_t) 0x40123456u);
    EXPECT_EQ (s.ui3DColorToolpathHover, 0x40123456u);
    // Brightness 240 is light, so the whole light scheme is written over the record, including the
    // hover colour chosen just before.
    page.ValueChangedInt (page.FindWidget ("ui3DColorBack"), (int32_t) 0xfff0f0f0u);
    EXPECT_EQ (s.ui3DColorBack, 0xfff0f0f0u);
    EXPECT_EQ (s.ui3DColorToolpathHover, 0xff0000b9u) << "a hand-picked colour gives way to the light scheme";
    EXPECT_EQ (widget<MyColorPicker> (page, "ui3DColorToolpathHover").GetColour().getARGB(), 0xff0000b9u);
}

TEST_F (SettingsPagesTest, JoggingDefaultsBecomeTheCurrentValuesAndHaveAFloor)
{
    auto& page = openOn (jogging);
    auto& s = copy();
    // The row works per minute: 0.01 / 60 is about 0.00017 mm/s, which is raised to the floor of
    // 0.01.
    page.ValueChangedDouble (page.FindWidget ("jogSpeedDef"), 0.01);
    EXPECT_EQ (s.jogSpeedDef, 0.01) << "0.01 per minute is below the floor of 0.01 mm/s";
    // Changing a default also sets the value currently in use, for speed, step and rounding alike.
    EXPECT_EQ (s.jogSpeedCurrent, 0.01);
    page.ValueChangedDouble (page.FindWidget ("jogStepDef"), 0.5);
    EXPECT_EQ (s.jogStepCurrent, 0.5);
    // Rounding has no floor above zero; 0 has to be stored as it is.
    page.ValueChangedDouble (page.FindWidget ("jogRoundDef"), 0.0);
    EXPECT_EQ (s.jogRoundDef, 0.0);
    EXPECT_EQ (s.jogRoundCurrent, 0.0);
}

TEST_F (SettingsPagesTest, PotentiometerCentreGivesFiniteCalibrationsUpToTheEndStop)
{
    auto& page = openOn (keyboard);
    auto& s = copy();
    struct Case
    {
        int centre;
        double r0, r1;     // NaN: only the sign is checked
        int sign;
    };
    // The figures agree with r0 = c * c / (1023 - 2c) and r1 = 2 * ln ((1023 - c) / c) for a
    // centre c. For 167 that is 27889 / 689 = 40.4775 and 2 * ln (856 / 167) = 3.26855. The
    // divisor is 1 at 511 and -1 at 512, so the sign flips there. At 1023 the logarithm would be
    // infinite, and both values are expected as 0.
    const Case cases[] = {
        { 167, 40.4775, 3.26855, 1 },
        { 511, std::nan (""), std::nan (""), 1 },
        { 512, std::nan (""), std::nan (""), -1 },
        { 1, 1.0 / 1021.0, 2.0 * std::log (1022.0), 1 },
        { 1023, 0.0, 0.0, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.centre);
        page.ValueChangedDouble (page.FindWidget ("jogPotCenter"), c.centre);
        EXPECT_EQ (s.jogPotCenter, c.centre);
        EXPECT_TRUE (std::isfinite (s.jogPotCenterR0) && std::isfinite (s.jogPotCenterR1));
        // Rows with NaN skip the numeric check; finiteness and sign are still tested for them.
        if (! std::isnan (c.r0))
        {
            EXPECT_NEAR (s.jogPotCenterR0, c.r0, 1e-3);
            EXPECT_NEAR (s.jogPotCenterR1, c.r1, 1e-4);
        }
        EXPECT_EQ (s.jogPotCenterR0 > 0 ? 1 : (s.jogPotCenterR0 < 0 ? -1 : 0), c.sign);
        EXPECT_EQ (s.jogPotCenterR1 > 0 ? 1 : (s.jogPotCenterR1 < 0 ? -1 : 0), c.sign);
        // Exact equality is wanted here: the page must give the very result of the shared
        // calculation, or the value would change when the settings are read again.
        const auto shared = JogPotCalibration::ForCentre (c.centre);
        EXPECT_EQ (shared.r0, s.jogPotCenterR0) << "the page and the settings reader agree";
    }
    // Next to the middle the divisor is only 1, so r0 reaches 511 * 511 = 261121: large, yet
    // finite.
    EXPECT_GT (JogPotCalibration::ForCentre (511).r0, 1.0e5);
}

TEST_F (SettingsPagesTest, HandwheelModeRowsCaptionTheirDistanceByTheirMode)
{
    // With a pendant reported by the host before opening, the wireless box has to be ticked and
    // locked, as checked further down.
    host->pendant = true;
    auto& page = static_cast<Form_Settings_Mpg&> (openOn (handwheel));
    auto& s = copy();
    EXPECT_EQ (page.GetModeRow (0)->distance.GetCaption(), "Step:");
    EXPECT_EQ (page.GetModeRow (2)->distance.GetCaption(), "Round:");
    const double round = s.ioMPGModeRound[2];
    // Switching row 2 to step mode changes the flag and the caption only. The distance keeps its
    // number and is merely read as a step instead of a rounding.
    page.ToggleChanged (&page.GetModeRow (2)->step, 0, 1, 1);
    EXPECT_EQ (s.ioMPGModeStep[2], 1);
    EXPECT_EQ (page.GetModeRow (2)->distance.GetCaption(), "Step:");
    EXPECT_EQ (s.ioMPGModeRound[2], round) << "the stored distance stays";

    auto& wireless = widget<MyRadioButton> (page, "wireless");
    EXPECT_EQ (wireless.GetToggleState (0), 1);
    EXPECT_FALSE (wireless.isEnabled());

    page.setSize (600, 10);
    page.UpdateLayout();
    auto& ppr = dynamic_cast<juce::Component&> (*page.FindWidget ("ioMPGPPR"));
    auto& reverse = dynamic_cast<juce::Component&> (*page.FindWidget ("ioMPGReverse"));
    EXPECT_EQ (reverse.getY(), ppr.getY());
    // The reverse toggle shares the line of the pulses slider, 170 to its right.
    EXPECT_EQ (reverse.getX(), ppr.getX() + 170);
}

TEST_F (SettingsPagesTest, StateStatusTextIsStoredAsTyped)
{
    auto& page = openOn (state);
    auto& text = widget<MyTextEditor> (page, "uiStateStatusLEDs");
    EXPECT_EQ (text.getText(), "SL,LM");
    // Spaces, an empty text and a long one of 259 characters: the page may neither trim, reject
    // nor cut what was typed.
    for (const auto& typed : { juce::String (" sl, es ,o3"), juce::String(), juce::String::repeatedString ("x", 259) })
    {
        page.TextChanged (&text, typed);
        EXPECT_EQ (SettingsFieldRef ("uiStateStatusLEDs", -1).GetText (copy()), typed);
    }
}

//==============================================================================
TEST_F (SettingsPagesTest, RenderedPositionPageMatchesItsReference)
{
    // The whole page, as tall as its content: the rows that share a line,
    // the three axis rows a line and the choice rows of the commands.
    auto& page = openOn (position);
    // The width is fixed so that the picture can be compared. The height of 10 is a placeholder
    // that the layout replaces with the height of the content.
    page.setSize (600, 10);
    page.UpdateLayout();
    // Confirms that the layout has grown the page before it is rendered; otherwise the picture
    // would hold just a strip of it.
    EXPECT_GT (page.getHeight(), 800);
    EXPECT_TRUE (MatchesReference (RenderComponent (page), "settingsdialog/page-position.png", { 8, 40 }));
}
