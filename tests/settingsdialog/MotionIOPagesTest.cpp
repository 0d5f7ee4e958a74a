// The motion, torch height and input/output pages through their binding
// tables in millimetres and in inches, and their own behaviours: the blend
// info lines, the spindle's mode captions and signal kinds, and the safety
// inputs that are switched off only after the operator agreed.
#include "MachinePageFixture.h"

#include "settingsdialog/pages/Form_Settings_IO.h"
#include "settingsdialog/pages/Form_Settings_MotionBlend.h"
#include "widgets/MyComboBox.h"
#include "widgets/MySeparatorH.h"
#include "widgets/MyLabel.h"
#include "widgets/MyRadioButton.h"
#include "widgets/MySlider.h"

#include <cmath>

using namespace CorvantixTest;

namespace
{
// These strings are lookup keys: rowOf, openOn and show find a page by its exact title, so a page
// that is renamed has to be renamed here too.
const char* const motion = "Set/Motion";
const char* const blend = "Set/Motion:Blend";
const char* const advanced = "Set/Motion:Advanced";
const char* const thc = "Set/THC";
const char* const io = "Set/Input//Output";
const char* const spindle = "Set/Input//Output:Spindle";
const char* const coolant = "Set/Input//Output:Coolant";
const char* const limitSwitches = "Set/Motors:Limit Switches";
const char* const ioExt = "Set/Input//Output:I2C, TX, Ext";
const char* const drivers = "Set/Motor Drivers";
// Feeds the test that opens pages without editing them. The overlap test at the end keeps its own,
// longer list, so a new page has to be entered in both.
const char* const pages[] = { motion, blend, advanced, thc, io, spindle, coolant, ioExt, limitSwitches, drivers };

using MotionIOPagesTest = MachinePageTest;
} // namespace

TEST_F (MotionIOPagesTest, PagesSitInTheirGroups)
{
    // The +1 chain fixes direct neighbours: blend and advanced follow motion, and spindle, coolant
    // and ioExt follow io. A page inserted between two of them fails here, even if the relative
    // order stays the same.
    EXPECT_EQ (rowOf (blend), rowOf (motion) + 1);
    EXPECT_EQ (rowOf (advanced), rowOf (blend) + 1);
    EXPECT_EQ (rowOf (spindle), rowOf (io) + 1);
    EXPECT_EQ (rowOf (coolant), rowOf (spindle) + 1);
    EXPECT_EQ (rowOf (ioExt), rowOf (coolant) + 1);
    // Drivers must be the very last row, so a page appended to the list after it breaks this line.
    EXPECT_EQ (rowOf (drivers), SettingsPageList::getPageList().size() - 1);
    EXPECT_EQ (rowOf (limitSwitches), rowOf ("Set/Motors:Limits") + 1);
    // Torch height is only held between two bounds, after coolant and before the program options,
    // so other pages may come and go around it.
    EXPECT_GT (rowOf (thc), rowOf (coolant));
    EXPECT_LT (rowOf (thc), rowOf ("Set/Program Options"));
}

TEST_F (MotionIOPagesTest, OpeningAPageWritesNothing)
{
    expectOpeningWritesNothing (pages);
}

TEST_F (MotionIOPagesTest, NumbersShowAndStoreInTheirUnits)
{
    // shown = stored x factor, the factor being the inch factor (lengths)
    // in inch mode times the time factor (per second shown per minute).
    struct Case
    {
        const char* page;
        const char* key;
        // -1 marks a plain value. From 0 up it selects an array element and is also appended to
        // the key to form the widget's name, so motionJoinAngle with index 1 is looked up as
        // motionJoinAngle1.
        int index;
        // The two numbers are in different units: stored is what the settings hold, typed is what
        // the operator enters in the units shown.
        double stored, typed;
        // Set when the value follows the inch switch. The blend tolerance with index 1 has it
        // false: the same number is expected in both modes, while indices 0 and 2 are converted.
        bool length;
        double timeFactor = 1, angleFactor = 1;
    };
    // The two angles are stored in radians and shown in degrees: 0.5235987755982988 shows as 30
    // and 2.8797932657906435 as 165.
    const double degrees = 180 / juce::MathConstants<double>::pi;
    // Worked through for motionMaxSpeed: stored 40 shows as 40 x 60 = 2400 in millimetres, and
    // typing 3000 stores 3000 / 60 = 50. In inches the factor is 60 / 25.4, so 40 shows as about
    // 94.49 and typing 3000 stores 1270.
    const Case cases[] = {
        { motion, "motionMaxSpeed", -1, 40, 3000, true, 60 },
        { motion, "motionMaxAcceleration", -1, 254, 20, true },
        { motion, "motionMaxDeceleration", -1, 25.4, 2, true },
        { advanced, "deviceBuffer", -1, 128, 64, false },
        { advanced, "deviceBufferSync", -1, 32, 16, false },
        { advanced, "deviceMaxPacket", -1, 5, 7, false },
        { advanced, "readAhead", -1, 500, 600, false },
        { advanced, "curveTolerance", -1, 0.0254, 0.002, true },
        { blend, "motionBlendTolerance", 0, 2.54, 0.1, true },
        { blend, "motionBlendTolerance", 1, 1.5, 3, false },
        { blend, "motionBlendTolerance", 2, 1.27, 0.05, true },
        { blend, "motionJoinAngle", 1, 0.5235987755982988, 45, false, 1, degrees },
        { blend, "motionBreakAngle", 2, 2.8797932657906435, 150, false, 1, degrees },
        { thc, "thcRangeMin", -1, -100, -0.5, true },
        { thc, "thcRangeMax", -1, 100, 2, true },
        { thc, "thcSpeed", -1, 10, 0.4, true },
        { spindle, "spindleSpeedMin", -1, 1200, 1500.5, false },
        { spindle, "spindleDelayStart", -1, 2.5, 1.5, false },
        { spindle, "spindleDelayStop", -1, 0, 3.5, false },
    };
    for (const auto& c : cases)
        for (int units : { 0, 1 })
        {
            SCOPED_TRACE (juce::String (c.key) + juce::String (c.index) + (units == 1 ? " in inches" : " in millimetres"));
            // The value has to be in the live settings before the page is opened, because the
            // check on the slider below expects the page to have loaded it.
            put (*host->live, c.key, c.index, c.stored);
            auto& page = openOn (c.page, units);
            const auto name = c.index < 0 ? juce::String (c.key) : c.key + juce::String (c.index);
            auto& slider = widget<MySlider> (page, name);
            const double f = (units == 1 && c.length ? 1 / 25.4 : 1.0) * c.timeFactor * c.angleFactor;
            // A slider may snap to its step, so the shown number can be off by half an interval:
            // -100 mm is -3.937 in, which a step of 0.01 turns into -3.94. The extra 1e-9 absorbs
            // floating point error when the value lies exactly half way.
            EXPECT_NEAR (slider.GetValue(), c.stored * f, slider.GetInterval() / 2 + 1e-9);
            // Calls the page's handler directly with the typed number instead of moving the
            // slider. The number is not snapped to the slider's step on the way, which is why the
            // stored result can be held to 1e-6 below.
            page.ValueChangedDouble (&slider, c.typed);
            EXPECT_NEAR (get (copy(), c.key, c.index), c.typed / f, 1e-6);
            cancel();
        }
}

TEST_F (MotionIOPagesTest, WholeNumbersAreStoredWhole)
{
    struct Case
    {
        const char* page;
        const char* key;
        double typed, stored;
    };
    // The rows do not share one way of rounding. Halves on the spindle and ioExt pages go to the
    // even neighbour (12.5 gives 12, 13.5 gives 14), mistIntOn goes up (2.5 gives 3), and
    // readAhead drops the fraction (600.7 gives 600). spindleEncIdxPPRDiv turns 0 into 1 while
    // spindleEncIdxPPR keeps 0, and driverCurrent keeps its fraction. Swapping in one common
    // rounding call would break some of these rows.
    const Case cases[] = {
        { spindle, "spindleMinFreq", 12.5, 12 },   { spindle, "spindleMaxFreq", 1500.6, 1501 },
        { spindle, "spindleRCLo", 900.5, 900 },    { spindle, "spindleEncIdxDebounce", 13.5, 14 },
        { spindle, "spindleEncPPR", 99.4, 99 },    { spindle, "spindleEncIdxPPRDiv", 0, 1 },
        { spindle, "spindleEncIdxPPR", 0, 0 },
        { coolant, "mistIntOn", 2.5, 3 },          { coolant, "floodIntOff", 7.4, 7 },
        { advanced, "readAhead", 600.7, 600 },
        { ioExt, "ioI2CFreq", 100000.5, 100000 }, { ioExt, "ioSer1BaudRate", 57600.4, 57600 },
        { ioExt, "ioEncPPR", 10.5, 10 },           { ioExt, "ioExtFreq", 250000.6, 250001 },
        { ioExt, "ioExtSEL1InSize", 3, 3 },        { ioExt, "ioExtSEL2OutSize", 9.5, 10 },
        { ioExt, "ioExtSEL2Timer", 20.5, 20 },
        { drivers, "driverCurrent", 1.25, 1.25 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.key);
        auto& page = openOn (c.page);
        page.ValueChangedDouble (page.FindWidget (c.key), c.typed);
        // An exact comparison on purpose: a fraction left in the settings would fail here, where a
        // tolerance could hide it.
        EXPECT_EQ (get (copy(), c.key, -1), c.stored);
        cancel();
    }
}

TEST_F (MotionIOPagesTest, ListsAndBoxesStoreTheirCodes)
{
    // The kind decides which handler the case is sent to: list goes to ValueChangedInt with an
    // item id, toggle to ToggleChanged with a button index and its new state.
    enum Kind { list, toggle };
    struct Case
    {
        const char* page;
        // Kept apart from key because a widget can write to a setting of another name: button 0 of
        // errorPin stores errorEnabled, button 1 stores errorInvert.
        const char* name;
        Kind kind;
        // For a list, value is the item id and state is not used. For a toggle, value is the
        // button's index within its widget and state is 1 for on, 0 for off.
        int value, state;
        const char* key;
        int index;
        double stored;
    };
    // Item ids are codes plus an offset, since JUCE reserves id 0 for "nothing selected". The
    // offset is 10 for thcAxis and the spindle and coolant pins (13 stores 3, 10 stores 0) and
    // 1000 for the torch height and limit pins (1005 stores 5). Id 1 is the empty choice: it
    // stores -1 for thcAxis, where 0 has to stay free for a real axis, and 0 for the pins. The
    // microstepping list has no offset, 6 stores 6.
    const Case cases[] = {
        { motion, "motionCoordSys1", toggle, 0, 0, "motionCoordSys", 1, 0 },
        { motion, "motionCoordSys1", toggle, 0, 1, "motionCoordSys", 1, 1 },
        { blend, "motionBlendBacklash", toggle, 2, 1, "motionBlendBacklash", -1, 2 },
        { blend, "motionBlendToleranceEnforce1", toggle, 0, 0, "motionBlendToleranceEnforce", 1, 0 },
        { thc, "thcAxis", list, 12, 0, "thcAxis", -1, 2 },
        { thc, "thcAxis", list, 1, 0, "thcAxis", -1, -1 },
        { thc, "thcPin1", list, 1005, 0, "thcPin", 1, 5 },
        { thc, "thcPin2", list, 1, 0, "thcPin", 2, 0 },
        { spindle, "spindlePinCW", list, 13, 0, "spindlePinCW", -1, 3 },
        { spindle, "spindlePinSpeed", list, 16, 0, "spindlePinSpeed", -1, 6 },
        { spindle, "spindlePinSpeed", list, 10, 0, "spindlePinSpeed", -1, 0 },
        { spindle, "spindleSync", toggle, 2, 1, "spindleSync", -1, 2 },
        { spindle, "spindleSync", toggle, 0, 0, "spindleSync", -1, 0 },   // the button that lost the selection
        { spindle, "spindleSyncSignal", toggle, 1, 1, "spindleSyncSignal", -1, 1 },
        { spindle, "spindleEncReverse", toggle, 0, 1, "spindleEncReverse", -1, 1 },
        { spindle, "spindleEncIdxInvert", toggle, 0, 1, "spindleEncIdxInvert", -1, 1 },
        { coolant, "mistPin", list, 13, 0, "mistPin", -1, 3 },
        { coolant, "floodPin", list, 13, 0, "floodPin", -1, 3 },     // the same pin is accepted
        { coolant, "mistPin", list, 10, 0, "mistPin", -1, 0 },
        { io, "eStopPin", toggle, 1, 1, "eStopInvert", -1, 1 },      // inverted while switched off
        { io, "errorPin", toggle, 0, 1, "errorEnabled", -1, 1 },
        { io, "errorPin", toggle, 1, 1, "errorInvert", -1, 1 },
        { io, "inputPinInvert2", toggle, 0, 1, "inputPinInvert", 2, 1 },
        { io, "outputPinInvert7", toggle, 0, 1, "outputPinInvert", 7, 1 },
        { limitSwitches, "motorLimitPinPos1", list, 1003, 0, "motorLimitPinPos", 1, 3 },
        { limitSwitches, "motorLimitPinNeg8", list, 1009, 0, "motorLimitPinNeg", 8, 9 },
        { limitSwitches, "motorLimitPinNeg0", list, 1, 0, "motorLimitPinNeg", 0, 0 },
        { limitSwitches, "motorLimitPinInv4", toggle, 0, 1, "motorLimitPinInv", 4, 1 },
        { limitSwitches, "motorLimitPinEStop4", toggle, 0, 1, "motorLimitPinEStop", 4, 1 },
        { ioExt, "ioEncReverse", toggle, 0, 1, "ioEncReverse", -1, 1 },
        { ioExt, "ioExtSEL2Invert", toggle, 0, 1, "ioExtSEL2Invert", -1, 1 },
        { drivers, "driverMicrostepping", list, 6, 0, "driverMicrostepping", -1, 6 },
        { drivers, "driverCurrent", list, 1, 0, "driverMicrostepping", -1, 4 },   // the slider's menu: not a code
    };
    for (const auto& c : cases)
        for (int units : { 0, 1 })
        {
            SCOPED_TRACE (juce::String (c.name) + " " + juce::String (c.value));
            auto& page = openOn (c.page, units);
            auto* w = page.FindWidget (c.name);
            // Stops the whole test at the first missing widget, because both handlers below would
            // otherwise be called with a null pointer.
            ASSERT_NE (w, nullptr);
            if (c.kind == list)
                page.ValueChangedInt (w, c.value);
            else
                page.ToggleChanged (w, c.value, c.state, 3);
            EXPECT_EQ (get (copy(), c.key, c.index), c.stored);
            cancel();
        }
}

TEST_F (MotionIOPagesTest, StoredCodesShowTheirItems)
{
    // The live settings are filled completely before openOn. The later pages are reached with
    // show, which switches pages without opening the dialog again.
    host->live->thcAxis = -1;
    host->live->thcPin[1] = 0;
    host->live->spindlePinSpeed = 4;   // not offered: nothing selected
    host->live->motorLimitPinNeg[3] = 9;
    host->live->motorLimitPinEStop[0] = 1;
    host->live->motorLimitPinInv[0] = 0;
    auto& t = openOn (thc);
    // Both empty items look alike although their codes differ: -1 for the axis, 0 for the pin.
    EXPECT_EQ (widget<MyComboBox> (t, "thcAxis").getText(), "---");
    EXPECT_EQ (widget<MyComboBox> (t, "thcPin1").getText(), "---");
    auto& s = show (spindle);
    // A stored pin that the list does not offer must leave the box without a selection, which JUCE
    // reports as id 0, rather than pick some neighbouring item.
    EXPECT_EQ (widget<MyComboBox> (s, "spindlePinSpeed").getSelectedId(), 0);
    auto& l = show (limitSwitches);
    EXPECT_EQ (widget<MyComboBox> (l, "motorLimitPinNeg3").getText(), "9");
    EXPECT_EQ (widget<MyComboBox> (l, "motorLimitPinNeg3").GetCaption(), "Motor A:");
    // This element is not set above, so the check rests on the fixture's starting value being the
    // code for no pin.
    EXPECT_EQ (widget<MyComboBox> (l, "motorLimitPinPos3").getText(), "---");
    EXPECT_TRUE (widget<MyRadioButton> (l, "motorLimitPinEStop0").GetToggleState (0));
    EXPECT_FALSE (widget<MyRadioButton> (l, "motorLimitPinInv0").GetToggleState (0));
    // Captions count from one while names and array elements count from zero, so element 8 is
    // captioned 9.
    EXPECT_EQ (widget<MyRadioButton> (l, "motorLimitPinInv8").GetCaption(), "Limit Pin 9:");
}

TEST_F (MotionIOPagesTest, TheSliderRangesFollowTheUnits)
{
    // The THC range: -1000000 to 1000000 in steps of 0.1 mm, -50000 to 50000 in steps of 0.01 in.
    for (int units : { 0, 1 })
    {
        auto& page = openOn (thc, units);
        auto& range = widget<MySlider> (page, "thcRangeMin");
        // The step is a separate number for inches, not 0.1 mm converted, which would give about
        // 0.0039.
        EXPECT_EQ (range.GetInterval(), units == 1 ? 0.01 : 0.1);
        EXPECT_EQ (widget<MySlider> (page, "thcSpeed").GetUnitsLabel().getText(), units == 1 ? "in/s" : "mm/s");
        cancel();
    }
    // The cycle time and the engine's buffer are shown only.
    auto& page = openOn (advanced);
    EXPECT_FALSE (widget<MySlider> (page, "cycleTime").isEnabled());
    EXPECT_FALSE (widget<MySlider> (page, "motionEngineBuffer").isEnabled());
    EXPECT_TRUE (widget<MySlider> (page, "deviceBuffer").isEnabled());
    // Equal y positions mean that the two buffer sliders share one row.
    EXPECT_EQ (widget<MySlider> (page, "deviceBufferSync").getY(), widget<MySlider> (page, "deviceBuffer").getY());
}

TEST_F (MotionIOPagesTest, BlendInfoLinesRelateTheToleranceToThePathLimits)
{
    // With 10 mm/s, 25 mm/s² and a tolerance of 1 mm the expected texts follow from a = v² /
    // tolerance. The first line takes the speed limit: 10² / 1 = 100. The second takes the
    // acceleration limit: v = sqrt (25 x 1) = 5 mm/s, shown as 300 mm/min.
    host->live->motionMaxSpeed = 10;
    host->live->motionMaxAcceleration = 25;
    host->live->motionBlendTolerance[0] = 1;
    for (int units : { 0, 1 })
    {
        // openOn returns the common page type, but GetInfoLine belongs to the blend page. The cast
        // is not checked at run time, so the title passed here must be the one that creates this
        // class.
        auto& page = static_cast<Form_Settings_MotionBlend&> (openOn (blend, units));
        auto* first = page.GetInfoLine (0, 0);
        auto* second = page.GetInfoLine (0, 1);
        ASSERT_NE (first, nullptr);
        ASSERT_NE (second, nullptr);
        // Text outside ASCII has to go through CharPointer_UTF8, because the plain const char*
        // constructor of juce::String expects ASCII.
        const juce::String s2 = juce::String (juce::CharPointer_UTF8 ("/s\xc2\xb2"));
        if (units == 0)
        {
            EXPECT_EQ (first->getText(), "v=600.00mm/min; a=100.00mm" + s2);
            EXPECT_EQ (second->getText(), "a=25.00mm" + s2 + "; v=300.00mm/min");
        }
        else
        {
            // The same results divided by 25.4 and rounded to two places: 600 gives 23.62, 100
            // gives 3.94, 25 gives 0.98 and 300 gives 11.81.
            EXPECT_EQ (first->getText(), "v=23.62in/min; a=3.94in" + s2);
            EXPECT_EQ (second->getText(), "a=0.98in" + s2 + "; v=11.81in/min");
        }
        // The text is filled in while the line is still hidden, so showing it later needs no
        // calculation.
        EXPECT_FALSE (first->isVisible());

        // The menu's Info entry shows the U V W lines and pushes the rows below down.
        auto* tolerance = page.FindWidget ("motionBlendTolerance2");
        auto& below = widget<MySlider> (page, "motionBlendTolerance2");
        // The height before the lines are shown is the reference for both checks below: the page
        // must grow by them and then return to exactly this value.
        const int closingY = page.getHeight();
        page.ValueChangedInt (tolerance, 1);
        EXPECT_TRUE (page.GetInfoLine (2, 0)->isVisible());
        EXPECT_TRUE (page.GetInfoLine (2, 1)->isVisible());
        EXPECT_GT (page.getHeight(), closingY);
        // The same menu id works as a switch, so sending it a second time hides the lines again.
        page.ValueChangedInt (tolerance, 1);
        EXPECT_FALSE (page.GetInfoLine (2, 0)->isVisible());
        EXPECT_EQ (page.getHeight(), closingY);
        juce::ignoreUnused (below);

        // A tolerance of zero would be a divisor in the first line, so that line shows NAN and the
        // second is emptied. It also shows that an edit refreshes the lines at once, without
        // reopening the page.
        page.ValueChangedDouble (page.FindWidget ("motionBlendTolerance0"), 0);
        EXPECT_EQ (first->getText(), "NAN");
        EXPECT_EQ (second->getText(), "");
        cancel();
    }
}

TEST_F (MotionIOPagesTest, SpindleModeRecaptionsAndTheSignalKindsActAsOneGroup)
{
    host->live->spindleMode = 1;
    host->live->spindleFreqMode = 0;
    auto& page = openOn (spindle);
    auto& mode = widget<MyRadioButton> (page, "spindleMode");
    // The box is the reverse of the stored number: mode 1 shows it unticked, and ticking it below
    // stores 0.
    EXPECT_FALSE (mode.GetToggleState (0));
    // The same two pins serve both modes. In mode 1 they are on/off and direction, in mode 0 one
    // pin for each direction of rotation, and the captions must change with the click.
    EXPECT_EQ (page.FindWidget ("spindlePinCW")->GetCaption(), "Output Pin - On/Off:");
    EXPECT_EQ (page.FindWidget ("spindlePinCCW")->GetCaption(), "Output Pin - Direction:");
    page.ToggleChanged (&mode, 0, 1, 1);
    EXPECT_EQ (copy().spindleMode, 0);
    EXPECT_EQ (page.FindWidget ("spindlePinCW")->GetCaption(), "Output Pin - CW:");
    EXPECT_EQ (page.FindWidget ("spindlePinCCW")->GetCaption(), "Output Pin - CCW:");

    // Three separate widgets stand for one setting, spindleFreqMode: 0 for frequency, 1 for PWM
    // and 2 for RC. They are not buttons of one widget, so the page itself has to untick the
    // others whenever one is chosen.
    auto& frequency = widget<MyRadioButton> (page, "useFrequency");
    auto& pwm = widget<MyRadioButton> (page, "usePWM");
    auto& rc = widget<MyRadioButton> (page, "useRC");
    EXPECT_TRUE (frequency.GetToggleState (0));
    page.ToggleChanged (&pwm, 0, 1, 1);
    EXPECT_EQ (copy().spindleFreqMode, 1);
    EXPECT_FALSE (frequency.GetToggleState (0));
    EXPECT_TRUE (pwm.GetToggleState (0));
    // Clicking the ticked box again reports it off: it stays the chosen kind, ticked.
    page.ToggleChanged (&pwm, 0, 0, 1);
    // If the off report were taken literally, no box would be ticked although the setting must
    // hold one of the three kinds.
    EXPECT_EQ (copy().spindleFreqMode, 1);
    EXPECT_TRUE (pwm.GetToggleState (0));
    page.ToggleChanged (&rc, 0, 1, 1);
    EXPECT_EQ (copy().spindleFreqMode, 2);
    EXPECT_FALSE (pwm.GetToggleState (0));
}

TEST_F (MotionIOPagesTest, TheDriverRowsAreUsableOnlyWithTheModelThatHasDrivers)
{
    struct Case
    {
        int primaryDevice;
        bool usable;
    };
    // The second case is 52 with extra bits set from bit 16 up (458804 as a whole). It must count
    // as the same model, so comparing the full number with 52 would wrongly disable the rows.
    for (const auto c : { Case { 52, true }, Case { (7 << 16) | 52, true }, Case { 53, false }, Case { 0, false } })
    {
        SCOPED_TRACE (c.primaryDevice);
        host->live->connectionPrimaryDevice = c.primaryDevice;
        host->live->driverMicrostepping = 5;
        auto& page = openOn (drivers);
        auto& list = widget<MyComboBox> (page, "driverMicrostepping");
        EXPECT_EQ (list.isEnabled(), c.usable);
        EXPECT_EQ (widget<MySlider> (page, "driverCurrent").isEnabled(), c.usable);
        // Disabling must not clear the selection: code 5 still reads 1/16 for a device without
        // drivers.
        EXPECT_EQ (list.getText(), "1/16") << "greyed out, the stored value still shows";
        cancel();
    }
    auto& ext = openOn (ioExt);
    EXPECT_EQ (ext.FindWidget ("ioSer0BaudRate")->GetCaption(), "Baudrate 0:");
    EXPECT_EQ (ext.FindWidget ("ioExtSEL1InSize")->GetCaption(), "In Size");
    EXPECT_EQ (widget<MyLabel> (ext, "sel2").getText(), "SEL2");
    // Both controls of SEL1 lie in one row, which the equal y positions confirm.
    EXPECT_EQ (widget<MySlider> (ext, "ioExtSEL1Timer").getY(), widget<MySlider> (ext, "ioExtSEL1InSize").getY());
}

TEST_F (MotionIOPagesTest, CoolantIntervalCaptionJoinsTwoTranslations)
{
    auto& page = openOn (coolant);
    // The On field carries the word for the whole pair and its Off partner has just "Off:", so the
    // two read as one phrase.
    EXPECT_EQ (page.FindWidget ("mistIntOn")->GetCaption(), "Interval On:");
    EXPECT_EQ (page.FindWidget ("floodIntOff")->GetCaption(), "Off:");
    EXPECT_EQ (widget<MyComboBox> (page, "mistPin").getText(), "---");
    // A units text outside ASCII shows as written.
    auto& spindlePage = show (spindle);
    EXPECT_EQ (widget<MySlider> (spindlePage, "spindleStepWidth").GetUnitsLabel().getText(),
               juce::String (juce::CharPointer_UTF8 ("\xc2\xb5s")));
}

//==============================================================================
TEST_F (MotionIOPagesTest, SwitchingTheEmergencyStopInputOffAsksFirst)
{
    // Runs the same steps with both answers. The live settings, the prepared answer and the list
    // of questions are set anew in each round, so that the second does not depend on the first.
    for (bool ok : { false, true })
    {
        SCOPED_TRACE (ok ? "OK" : "Cancel");
        host->live->eStopEnabled = 1;
        host->live->eStopInvert = 0;
        host->okAnswer = ok;
        host->questions.clear();
        auto& page = openOn (io);
        auto& box = widget<MyRadioButton> (page, "eStopPin");
        auto& meaning = widget<MyLabel> (page, "eStopMeaning");
        EXPECT_TRUE (meaning.getText().startsWith ("Not inverted"));
        // Button 0 of this widget switches the input on and off, button 1 inverts it. This call
        // reports button 0 as switched off.
        page.ToggleChanged (&box, 0, 0, 2);
        ASSERT_EQ (host->questions.size(), 1);
        EXPECT_TRUE (host->questions[0].contains ("no longer stop")) << host->questions[0];
        EXPECT_EQ (copy().eStopEnabled, 1) << "nothing is stored before the answer";
        // The box has to be ticked again while the question is open, or it would show the input as
        // off while the setting still has it on.
        EXPECT_TRUE (box.GetToggleState (0));
        // The condition is never true, so the message loop runs until the limit of 50 is reached.
        // The answer arrives through that loop; without this step the checks below would still see
        // the state before it.
        pumpUntil ([] { return false; }, 50);
        EXPECT_EQ (copy().eStopEnabled, ok ? 0 : 1);
        EXPECT_EQ ((bool) box.GetToggleState (0), ! ok);
        EXPECT_EQ (meaning.getText().startsWith ("Off"), ok);
        // Switching it on again, and the inversion, need no question.
        page.ToggleChanged (&box, 0, 1, 2);
        page.ToggleChanged (&box, 1, 1, 2);
        EXPECT_EQ (copy().eStopEnabled, 1);
        EXPECT_EQ (copy().eStopInvert, 1);
        EXPECT_TRUE (meaning.getText().startsWith ("Inverted"));
        // The count is still the one question from switching off, which proves that the two clicks
        // above asked nothing.
        EXPECT_EQ (host->questions.size(), 1);
        cancel();
    }
}

TEST_F (MotionIOPagesTest, ALimitInputStopsTrippingTheEmergencyStopOnlyAfterOk)
{
    host->live->motorLimitPinEStop[2] = 1;
    host->okAnswer = true;
    auto& page = openOn (limitSwitches);
    page.ToggleChanged (page.FindWidget ("motorLimitPinEStop2"), 0, 0, 1);
    ASSERT_EQ (host->questions.size(), 1);
    // The question names the input as the operator sees it, counted from one, so element 2 is
    // input 3.
    EXPECT_TRUE (host->questions[0].contains ("Limit input 3")) << host->questions[0];
    // As with the emergency stop input, the setting must be untouched until the message loop has
    // delivered the answer.
    EXPECT_EQ (copy().motorLimitPinEStop[2], 1);
    pumpUntil ([] { return false; }, 50);
    EXPECT_EQ (copy().motorLimitPinEStop[2], 0);
    EXPECT_FALSE (widget<MyRadioButton> (page, "motorLimitPinEStop2").GetToggleState (0));

    // An answer that comes after the page has gone changes nothing.
    host->questions.clear();
    // Written to the working copy and not to the live settings, because the dialog is already open
    // and the page shown next has to find the value there.
    copy().motorLimitPinEStop[5] = 1;
    auto& again = show (limitSwitches);
    again.ToggleChanged (again.FindWidget ("motorLimitPinEStop5"), 0, 0, 1);
    // Leaves the page between the question and its answer. The prepared answer is still OK, so if
    // the late reply were applied, element 5 would become 0 and the last check would fail. The
    // reference to the old page must not be used after this line.
    show (io);
    pumpUntil ([] { return false; }, 50);
    EXPECT_EQ (copy().motorLimitPinEStop[5], 1);
}

//==============================================================================
TEST_F (MotionIOPagesTest, NoTwoPartsOfAMachinePageOverlap)
{
    // Every visible control, caption and units text of a page, laid out in
    // the dialog, has its own room, in either units.
    const char* const all[] = { "Set/Motors", "Set/Motors:StepsPerUnit", "Set/Motors:Speed", "Set/Motors:Acceleration",
                                "Set/Motors:Backlash", "Set/Motors:Limits", motion, blend, advanced, thc, io, spindle,
                                coolant, ioExt, limitSwitches, drivers };
    // Both units are needed because the widths of the units texts differ, so a row that fits in
    // millimetres may collide in inches.
    for (int units : { 0, 1 })
        for (const char* title : all)
        {
            SCOPED_TRACE (title);
            auto& page = openOn (title, units);
            // A fixed size makes the result repeatable, and UpdateLayout then places the controls
            // for that size before anything is measured.
            dialog->GetForm()->setSize (780, 560);
            page.UpdateLayout();
            std::vector<juce::Component*> parts;
            // A std::function and not a plain lambda, because the body calls itself by name to go
            // down into nested containers.
            std::function<void (juce::Component&)> collect = [&] (juce::Component& c) {
                for (auto* child : c.getChildren())
                {
                    // Hidden or zero width children are skipped together with everything inside
                    // them, so the closed info lines of the blend page do not count as collisions.
                    if (! child->isVisible() || child->getWidth() <= 0)
                        continue;
                    auto* label = dynamic_cast<juce::Label*> (child);
                    // An empty label draws nothing, so it may lie over another control.
                    if (label != nullptr && label->getText().isEmpty())
                        continue;
                    if (dynamic_cast<MySeparatorH*> (child) != nullptr)
                        continue;
                    // Labels and controls are taken as one piece and not searched further, so the
                    // inner parts of a control are never compared with each other. Anything else
                    // is treated as a container and searched.
                    if (label != nullptr || dynamic_cast<MyBaseComp*> (child) != nullptr)
                        parts.push_back (child);
                    else
                        collect (*child);
                }
            };
            collect (page);
            // A label takes the room of its drawn text (inside its border,
            // after its justification), a check box without text the room of
            // its tick box (the look draws it 4 px into the button), any other
            // control its bounds; a units text may touch its own control.
            const auto area = [&page] (juce::Component& c) {
                // The parts can have different parents, so their bounds are converted to the
                // page's coordinates before they are compared.
                auto r = page.getLocalArea (c.getParentComponent(), c.getBounds());
                if (auto* label = dynamic_cast<juce::Label*> (&c))
                {
                    const auto inner = label->getBorderSize().subtractedFrom (r);
                    // Rounded up so that a fraction of a pixel counts, and capped at the inner
                    // width because longer text cannot be drawn beyond it.
                    const int w = juce::jmin (inner.getWidth(), (int) std::ceil (label->getFont().getStringWidthFloat (label->getText())));
                    const auto j = label->getJustificationType();
                    // For an inner area from 10 to 110 and text 41 wide, x becomes 69 when right
                    // aligned, 40 when centred and 10 otherwise.
                    const int x = j.testFlags (juce::Justification::right) ? inner.getRight() - w
                                  : j.testFlags (juce::Justification::horizontallyCentred) ? inner.getCentreX() - w / 2
                                                                                           : inner.getX();
                    r = r.withX (x).withWidth (w);
                }
                else if (auto* box = dynamic_cast<MyRadioButton*> (&c);
                         box != nullptr && box->GetCount() == 1 && box->GetButtonText (0).isEmpty())
                {
                    // The minimum keeps the width from going negative for a button narrower than 4
                    // px.
                    r = r.withTrimmedLeft (juce::jmin (r.getWidth(), 4));
                }
                return r;
            };
            const auto ownUnits = [] (juce::Component* a, juce::Component* b) {
                // The cast gives null when the first argument is a plain label, so the order of
                // arguments matters and the caller below tries both.
                auto* owner = dynamic_cast<MyBaseComp*> (a);
                return owner != nullptr && &owner->GetUnitsLabel() == b;
            };
            for (size_t i = 0; i < parts.size(); ++i)
                for (size_t j = i + 1; j < parts.size(); ++j)
                {
                    auto* p = parts[i];
                    auto* q = parts[j];
                    if (p->isParentOf (q) || q->isParentOf (p) || ownUnits (p, q) || ownUnits (q, p))
                        continue;
                    const auto a = area (*p), b = area (*q);
                    const auto text = [] (juce::Component* c) {
                        auto* label = dynamic_cast<juce::Label*> (c);
                        return label != nullptr ? label->getText() : juce::String ("control");
                    };
                    // Areas that merely share an edge do not intersect in JUCE: one ending at x =
                    // 100 and one starting there pass. As an EXPECT it lets the loop go on, so one
                    // run lists the collisions of all pages.
                    EXPECT_FALSE (a.intersects (b)) << text (p) << " " << a.toString() << " / " << text (q) << " " << b.toString();
                }
            cancel();
        }
}
