// The machine pages through their binding tables, in millimetres and in
// inches: the motor outputs, the per-axis steps, speeds, accelerations and
// limits, the backlash with its rounding to whole steps, and the values
// reaching the planner once the dialog applied them.
#include "MachinePageFixture.h"

#include "motion/PlannerTestSupport.h"
#include "motion/kinematics/KinematicsItem.h"
#include "settingsdialog/pages/Form_Settings_MotionKinematic.h"
#include "settingsdialog/pages/Form_Settings_MotionRange.h"
#include "settingsdialog/pages/Form_Settings_MotorsAxes.h"
#include "settingsdialog/pages/KinematicsPanels.h"
#include "settingsdialog/pages/MachineRows.h"
#include "widgets/MyComboBox.h"
#include "widgets/MyLabel.h"
#include "widgets/MyRadioButton.h"
#include "widgets/MySlider.h"

#include <cmath>
#include <cstring>

using namespace CorvantixTest;

namespace
{
const char* const motors = "Set/Motors";
const char* const spu = "Set/Motors:StepsPerUnit";
const char* const speed = "Set/Motors:Speed";
const char* const acceleration = "Set/Motors:Acceleration";
const char* const backlash = "Set/Motors:Backlash";
const char* const limits = "Set/Motors:Limits";
const char* const motorPages[] = { motors, spu, speed, acceleration, backlash, limits };

// Axes count from 0: X is 0, B is 4 and W is 8. Axes 3 to 5 are in degrees and are not converted
// to inches.
bool isRotary (int axis) { return axis >= 3 && axis <= 5; }

using MachinePagesTest = MachinePageTest;
} // namespace

//==============================================================================
TEST_F (MachinePagesTest, TheMotorPagesFormTheMotorsGroupInOrder)
{
    int previous = -1;
    for (const char* title : motorPages)
    {
        const int row = rowOf (title);
        ASSERT_GE (row, 0) << title;
        // The first page may stand on any row; each later one must follow directly on the one
        // before, so a page inserted between them fails here.
        EXPECT_TRUE (previous < 0 || row == previous + 1) << title;
        previous = row;
    }
}

TEST_F (MachinePagesTest, OpeningAMotorPageWritesNothing)
{
    // With a backlash the backlash page has nothing to correct either.
    host->live->motorBacklash[1] = 0.1;
    // Six pages in two units make twelve openings, each compared with the live record byte by
    // byte.
    expectOpeningWritesNothing (motorPages);
}

TEST_F (MachinePagesTest, AxisNumbersShowAndStoreInTheirUnits)
{
    // shownPerStored: what the slider shows for one stored unit of a linear
    // axis in inch mode (lengths / 25.4, counts per length x 25.4), and the
    // factor of a time unit (per second shown per minute); rotary axes keep
    // their degrees in both modes.
    struct Case
    {
        // page and key name the slider, the key followed by the axis number being its widget name.
        // stored goes into the live record, and typed is then entered in the displayed unit.
        const char* page;
        const char* key;
        double stored, typed;
        double inchFactor;   // shown = stored x inchFactor x timeFactor, linear axes in inches
        double timeFactor;
    };
    // For the speed row in inches, 40 mm/s is shown as 40 / 25.4 x 60 = 94.49 in/min, and typing
    // 1800 stores 1800 x 25.4 / 60 = 762 mm/s. In millimetres the same row shows 2400 and stores
    // 30.
    const Case cases[] = {
        { spu, "motorStepsPerUnit", 100, 2540, 25.4, 1 },
        { speed, "motorMaxSpeed", 40, 1800, 1 / 25.4, 60 },
        { acceleration, "motorMaxAcceleration", 254, 20, 1 / 25.4, 1 },
        { acceleration, "motorMaxDeceleration", 50.8, 4, 1 / 25.4, 1 },
        { limits, "motorLimitNeg", -25.4, -2, 1 / 25.4, 1 },
        { limits, "motorLimitPos", 200, 7.5, 1 / 25.4, 1 },
        { backlash, "motorBacklash", 0.254, 0.02, 1 / 25.4, 1 },
    };
    for (const auto& c : cases)
        for (int units : { 0, 1 })
            for (int axis : { 0, 4, 8 })
            {
                SCOPED_TRACE (juce::String (c.key) + juce::String (axis) + (units == 1 ? " in inches" : " in millimetres"));
                // Written before the dialog opens, because the page shows the copy made then.
                put (*host->live, c.key, axis, c.stored);
                auto& page = openOn (c.page, units);
                auto& slider = widget<MySlider> (page, c.key + juce::String (axis));
                // The time factor holds for rotary axes too; only the inch factor is left out for
                // them.
                const double f = (units == 1 && ! isRotary (axis) ? c.inchFactor : 1.0) * c.timeFactor;
                // The slider may round what it shows to its interval, so half an interval is
                // allowed here. The typed value below goes straight to the page's handler and has
                // to be stored to within 1e-9.
                EXPECT_NEAR (slider.GetValue(), c.stored * f, slider.GetInterval() / 2 + 1e-9);
                page.ValueChangedDouble (&slider, c.typed);
                EXPECT_NEAR (get (copy(), c.key, axis), c.typed / f, 1e-9);
                cancel();
            }
}

TEST_F (MachinePagesTest, AxisRowsAreCaptionedByLetterWithTheirUnits)
{
    struct Case
    {
        const char* page;
        const char* key;
        const char* mm;
        const char* inch;
        const char* rotary;
    };
    // The degree sign and the superscript two are written as UTF-8 bytes, which is why the
    // comparison below goes through CharPointer_UTF8 and not a plain String of the literal.
    const Case cases[] = {
        { spu, "motorStepsPerUnit", "st/mm", "st/in", "st/\xc2\xb0" },
        { speed, "motorMaxSpeed", "mm/min", "in/min", "\xc2\xb0/min" },
        { acceleration, "motorMaxAcceleration", "mm/s\xc2\xb2", "in/s\xc2\xb2", "\xc2\xb0/s\xc2\xb2" },
        { limits, "motorLimitNeg", "mm", "in", "\xc2\xb0" },
        { backlash, "motorBacklash", "mm", "in", "\xc2\xb0" },
    };
    for (const auto& c : cases)
        for (int units : { 0, 1 })
        {
            SCOPED_TRACE (c.key);
            auto& page = openOn (c.page, units);
            for (int axis = 0; axis < 9; ++axis)
            {
                auto& slider = widget<MySlider> (page, c.key + juce::String (axis));
                const char* expected = isRotary (axis) ? c.rotary : (units == 1 ? c.inch : c.mm);
                EXPECT_EQ (slider.GetUnitsLabel().getText(), juce::String (juce::CharPointer_UTF8 (expected))) << axis;
                EXPECT_EQ (slider.GetCaption(), "Motor " + MachineRows::AxisLetter (axis) + ":");
            }
            cancel();
        }
}

TEST_F (MachinePagesTest, StepsPerUnitCannotFallBelowItsMinimumAndAccelerationMayBeZero)
{
    auto& page = openOn (spu);
    // Zero is below the allowed range and is raised to the smallest accepted value, 0.00001,
    // before it reaches the copy.
    page.ValueChangedDouble (page.FindWidget ("motorStepsPerUnit0"), 0);
    EXPECT_EQ (copy().motorStepsPerUnit[0], 0.00001);
    auto& accel = show (acceleration);
    accel.ValueChangedDouble (accel.FindWidget ("motorMaxAcceleration2"), 0);
    EXPECT_EQ (copy().motorMaxAcceleration[2], 0);
}

TEST_F (MachinePagesTest, MotorOutputsTheirAxesAndBoxes)
{
    // -1 means no axis and is listed as ---; captions count outputs from 1, so element 0 is Axis
    // Output 1.
    host->live->motorOutputOrder[0] = -1;
    host->live->motorOutputOrder[1] = 8;
    host->live->motorOutputReverse[2] = 2;   // not exactly 1: shown unticked
    host->live->motorOutputInvert[3] = 1;
    host->live->motorEnableEStop = 5;        // the enable boxes: ticked for anything but 0
    auto& page = openOn (motors);
    EXPECT_EQ (widget<MyComboBox> (page, "motorOutputOrder0").getText(), "---");
    EXPECT_EQ (widget<MyComboBox> (page, "motorOutputOrder1").getText(), "W");
    EXPECT_EQ (widget<MyComboBox> (page, "motorOutputOrder0").GetCaption(), "Axis Output 1:");
    EXPECT_EQ (widget<MyComboBox> (page, "motorOutputOrder8").GetCaption(), "Axis Output 9:");
    EXPECT_FALSE (widget<MyRadioButton> (page, "motorOutputReverse2").GetToggleState (0));
    EXPECT_TRUE (widget<MyRadioButton> (page, "motorOutputInvert3").GetToggleState (0));
    auto& enable = widget<MyRadioButton> (page, "enablePin");
    EXPECT_TRUE (enable.GetToggleState (2));

    struct Case
    {
        const char* name;
        // list picks the handler: true sends value as the item id of a combo box, false sends
        // value as the button's index with state as its new state. An index of -1 is for a setting
        // that is not an array.
        bool list;
        int value, state;
        const char* key;
        int index;
        double stored;
    };
    // Item ids are the axis plus 10, with 1 for no axis: 10 stores 0 for X, 18 stores 8 for W and
    // 1 stores -1.
    const Case cases[] = {
        { "motorOutputOrder4", true, 10, 0, "motorOutputOrder", 4, 0 },
        { "motorOutputOrder5", true, 18, 0, "motorOutputOrder", 5, 8 },
        { "motorOutputOrder6", true, 1, 0, "motorOutputOrder", 6, -1 },
        { "motorOutputOrder7", true, 10, 0, "motorOutputOrder", 7, 0 },   // a second output for X is accepted
        { "motorOutputReverse2", false, 0, 1, "motorOutputReverse", 2, 1 },
        { "motorOutputInvert3", false, 0, 0, "motorOutputInvert", 3, 0 },
        { "enablePin", false, 0, 0, "motorEnable", -1, 0 },
        { "enablePin", false, 1, 1, "motorEnableInvert", -1, 1 },
        { "enablePin", false, 3, 1, "motorEnableDynamic", -1, 1 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name + juce::String (" ") + juce::String (c.value));
        auto* w = page.FindWidget (c.name);
        ASSERT_NE (w, nullptr);
        if (c.list)
            page.ValueChangedInt (w, c.value);
        else
            page.ToggleChanged (w, c.value, c.state, 1);
        EXPECT_EQ (get (copy(), c.key, c.index), c.stored);
    }
    EXPECT_EQ (copy().motorOutputOrder[4], 0);
    // A fractional step width is stored as the nearest whole microsecond.
    page.ValueChangedDouble (page.FindWidget ("motorStepWidth"), 12.5);
    // 12.5 lies halfway and goes to the even 12, while 13.6 below goes up to 14.
    EXPECT_EQ (copy().motorStepWidth, 12);
    page.ValueChangedDouble (page.FindWidget ("motorStepWidth"), 13.6);
    EXPECT_EQ (copy().motorStepWidth, 14);
}

TEST_F (MachinePagesTest, LimitBoxesStoreTheirOwnAxisAndALowerAboveTheUpperIsKept)
{
    host->live->motorLimitPosEn[2] = 1;
    host->live->motorLimitPos[2] = 40;
    auto& page = openOn (limits);
    EXPECT_TRUE (widget<MyRadioButton> (page, "motorLimitPosEn2").GetToggleState (0));
    // Unticking clears the enable flag alone: the limit of 40 stays for when it is ticked again,
    // and the neighbouring axis is not touched.
    page.ToggleChanged (page.FindWidget ("motorLimitPosEn2"), 0, 0, 1);
    EXPECT_EQ (copy().motorLimitPosEn[2], 0);
    EXPECT_EQ (copy().motorLimitPos[2], 40);
    EXPECT_EQ (copy().motorLimitPosEn[1], host->live->motorLimitPosEn[1]);
    page.ToggleChanged (page.FindWidget ("motorLimitNegEn5"), 0, 1, 1);
    EXPECT_EQ (copy().motorLimitNegEn[5], 1);
    // The upper limit of this axis is 40, so 100 crosses it; the value is stored as typed, neither
    // swapped nor clamped.
    page.ValueChangedDouble (page.FindWidget ("motorLimitNeg2"), 100);
    EXPECT_EQ (copy().motorLimitNeg[2], 100);
    EXPECT_EQ (widget<MyLabel> (page, "lowerHeading").getText(), "Limit -");
    EXPECT_EQ (widget<MyLabel> (page, "upperHeading").getText(), "Limit +");
}

TEST_F (MachinePagesTest, LimitRowsPlaceTheUpperColumnAt200AndTheBoxesWithoutUnits)
{
    // The Limits page and the motion range page share the row layout.
    openOn (motors);
    // Both pages are built by hand over the open dialog's form, which lets the one that is not in
    // the page list be checked as well.
    auto& form = *dialog->GetForm();
    Form_Settings_MotorsLimit limitsPage (&form);
    Form_Settings_MotionRange rangePage (&form);
    const struct { Form_SettingsBase* page; const char* neg; const char* pos; } cases[] = {
        { &limitsPage, "motorLimitNeg", "motorLimitPos" },
        { &rangePage, "motionLimitNeg", "motionLimitPos" },
    };
    for (const auto& c : cases)
    {
        auto& page = *c.page;
        page.setSize (600, 10);
        page.UpdateLayout();
        const auto bounds = [&page] (const juce::String& name) {
            auto* w = page.FindWidget (name);
            EXPECT_NE (w, nullptr) << name;
            // An unknown name has already failed the test; the empty rectangle keeps the remaining
            // comparisons from dereferencing null.
            return w != nullptr ? dynamic_cast<juce::Component&> (*w).getBounds() : juce::Rectangle<int>();
        };
        const auto lowerHeading = bounds ("lowerHeading");
        EXPECT_EQ (bounds ("upperHeading").toString(), lowerHeading.translated (200, 0).toString());
        for (int axis = 0; axis < MachineRows::axisCount; ++axis)
        {
            const juce::String n (axis), neg (c.neg), pos (c.pos);
            SCOPED_TRACE (neg + n);
            const auto lower = bounds (neg + n);
            EXPECT_EQ (lower.getX(), Form_SettingsBase::columnX);
            EXPECT_EQ (bounds (pos + n).toString(), lower.translated (200, 0).toString());
            EXPECT_EQ (bounds (neg + "En" + n).toString(), juce::Rectangle<int> (lower.getX() + 170, lower.getY(), 25, 22).toString());
            EXPECT_EQ (bounds (pos + "En" + n).toString(), juce::Rectangle<int> (lower.getX() + 370, lower.getY(), 25, 22).toString());
            for (const auto& box : { neg + "En" + n, pos + "En" + n })
                EXPECT_EQ (page.FindWidget (box)->GetUnitsLabel().getParentComponent(), nullptr)
                    << box << " has a units label on the page";
            auto& units = page.FindWidget (neg + n)->GetUnitsLabel();
            // The slider's units label is a child of the page and not of the slider, so its bounds
            // are in the same coordinates as the rows. It covers 146 to 246 px from the slider's
            // left edge, across the box at 170 to 195.
            EXPECT_EQ (units.getParentComponent(), &page);
            EXPECT_EQ (units.getBounds().toString(), juce::Rectangle<int> (lower.getX() + 146, lower.getY(), 100, 22).toString());
        }
    }
}

//==============================================================================
TEST_F (MachinePagesTest, BacklashIsCutToWholeStepsAndRoundedForThePlanner)
{
    struct Case
    {
        // stored is what remains of typed after the cut to 32000 steps; rounded is stored brought
        // to whole steps and turned back into a length.
        double stepsPerUnit, typed, stored, rounded;
    };
    // The first row asks for 5 x 10000 = 50000 steps and is cut to 32000 / 10000 = 3.2. The second
    // keeps 0.0126 as the setting while 5 / 400 = 0.0125 is the rounded value, and the third
    // rounds 0.5 steps up to 1, which is 1 / 2 = 0.5.
    const Case cases[] = {
        { 10000, 5, 3.2, 3.2 },          // more than 32000 steps: cut back
        { 400, 0.0126, 0.0126, 0.0125 }, // 5.04 steps: 5
        { 2, 0.25, 0.25, 0.5 },          // half a step: away from zero
        { 1000, 0, 0, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.typed);
        host->live->motorStepsPerUnit[0] = c.stepsPerUnit;
        auto& page = openOn (backlash);
        auto& slider = widget<MySlider> (page, "motorBacklash0");
        // As typed: the slider shows the value, then reports it.
        slider.SetValue (c.typed);
        page.ValueChangedDouble (&slider, slider.GetValue());
        EXPECT_NEAR (copy().motorBacklash[0], c.stored, 1e-12);
        EXPECT_NEAR (slider.GetValue(), c.stored, 1e-9);
        EXPECT_NEAR (copy().motorBacklashSteps[0], c.rounded, 1e-12);
        cancel();
    }
}

TEST_F (MachinePagesTest, NoBacklashTurnsTheCompensationOffAndGreysItOut)
{
    host->live->motorBacklashType = 1;
    auto& page = openOn (backlash);
    auto& group = widget<MyRadioButton> (page, "motorBacklashType");
    // Opening the page has already corrected the copy: without a backlash on any axis, type 1
    // becomes 0, and the group cannot be used.
    EXPECT_EQ (copy().motorBacklashType, 0);
    EXPECT_TRUE (group.GetToggleState (0));
    EXPECT_FALSE (group.isEnabled());
    page.ValueChangedDouble (page.FindWidget ("motorBacklash3"), 0.5);
    EXPECT_TRUE (group.isEnabled());
    EXPECT_TRUE (group.GetToggleState (0)) << "entering a backlash leaves Disable chosen";
    // Choosing type 2 first shows that clearing the last backlash resets a real choice and not
    // just an untouched 0.
    page.ToggleChanged (&group, 2, 1, 3);
    EXPECT_EQ (copy().motorBacklashType, 2);
    page.ValueChangedDouble (page.FindWidget ("motorBacklash3"), 0);
    EXPECT_EQ (copy().motorBacklashType, 0);
    EXPECT_TRUE (group.GetToggleState (0));
    EXPECT_FALSE (group.GetToggleState (2));
    EXPECT_FALSE (group.isEnabled());
    // The live record still holds 1 here; the 0 has to arrive through the applied edits.
    pressOkAndWait();
    EXPECT_EQ (host->live->motorBacklashType, 0);
}

TEST_F (MachinePagesTest, TheSimulatorsTakeUpFollowsTheBacklashAndRestartsOnAGroupChange)
{
    host->live->units = 1;
    // At 100 steps per mm, 0.5 mm is exactly 50 steps, so rounding leaves the expected take-up at
    // 0.5.
    host->live->motorStepsPerUnit[1] = 100;
    host->live->motorBacklash[1] = 0.2;
    host->live->simBacklash[1] = 0.3;
    // 0.3 on axis 1 is a take-up in progress and 0 on axis 2 is none; only the first may follow a
    // new backlash.
    host->live->simBacklash[2] = 0;
    auto& page = openOn (backlash, 1);
    page.ValueChangedDouble (page.FindWidget ("motorBacklash1"), 0.5 / 25.4);
    EXPECT_NEAR (copy().simBacklash[1], 0.5, 1e-12) << "the take-up is the new rounded backlash";
    page.ValueChangedDouble (page.FindWidget ("motorBacklash2"), 0.01);
    EXPECT_EQ (copy().simBacklash[2], 0) << "no take-up stays none";
    EXPECT_NEAR (copy().motorBacklash[2], 0.254, 1e-12);
    page.ValueChangedDouble (page.FindWidget ("motorBacklash4"), 0.5);
    EXPECT_EQ (copy().motorBacklash[4], 0.5) << "degrees are not converted";

    for (const char* group : { "motorBacklashType", "simBacklashEnabled" })
    {
        // Set anew for each group, since the first change has already cleared it; every axis must
        // read 0 after either change, even though the button is being switched off here.
        copy().simBacklash[1] = 0.5;
        page.ToggleChanged (page.FindWidget (group), 1, 0, 2);
        for (double takeUp : copy().simBacklash)
            EXPECT_EQ (takeUp, 0) << group;
    }
    page.ToggleChanged (page.FindWidget ("simBacklashEnabled"), 1, 1, 2);
    EXPECT_EQ (copy().simBacklashEnabled, 1);
}

TEST_F (MachinePagesTest, ChangedStepsPerUnitRoundTheBacklashAfresh)
{
    // 0.0126 mm at 1000 steps/mm are 12.6 steps (0.013); at 400 steps/mm 5.04 (0.0125).
    host->live->motorStepsPerUnit[0] = 1000;
    // motorBacklash is the length as entered, motorBacklashSteps the same length rounded to whole
    // steps, still a length and not a count.
    host->live->motorBacklash[0] = 0.0126;
    host->live->motorBacklashSteps[0] = 0.013;
    host->live->motorBacklash[1] = 1;
    auto& page = openOn (spu, 1);
    // Typed per inch: 400 x 25.4 = 10160 st/in is stored as 400 per mm.
    page.ValueChangedDouble (page.FindWidget ("motorStepsPerUnit0"), 400 * 25.4);
    EXPECT_NEAR (copy().motorStepsPerUnit[0], 400, 1e-9);
    EXPECT_NEAR (copy().motorBacklashSteps[0], 0.0125, 1e-12);
    // 1 mm at 40000 steps/mm would be 40000 steps: cut back to 32000.
    page.ValueChangedDouble (page.FindWidget ("motorStepsPerUnit1"), 40000 * 25.4);
    // 32000 / 40000 = 0.8, and the cut reaches the setting itself as well as its rounded form.
    EXPECT_NEAR (copy().motorBacklash[1], 0.8, 1e-12);
    EXPECT_NEAR (copy().motorBacklashSteps[1], 0.8, 1e-12);
    pressOkAndWait();
    EXPECT_NEAR (host->live->motorBacklashSteps[0], 0.0125, 1e-12);
}

TEST_F (MachinePagesTest, AppliedMotorValuesReachThePlannersNextRun)
{
    using namespace PlannerTest;
    auto& live = *host->live;
    // Path limits far above the motor's, so that the motor of X binds.
    live.motionMaxSpeed = 10000;
    live.motionMaxAcceleration = live.motionMaxDeceleration = 100000;
    const double length = 100.0;
    // live is captured by reference, so the same lambda plans once with the values set here and
    // again with those the dialog applied.
    const auto plannedTime = [&live, length] {
        double from[9] = {}, to[9] = {};
        to[0] = length;
        Program program (from);
        program.LineTo9 (to, 60000);
        PlanSimulatorCls sim (live);
        Recorder recorder;
        const auto result = sim.Run (program.Finish(), &recorder);
        EXPECT_EQ (result.state, MotionInterp::stateEnd);
        // One sample is counted for each cycle, so their number times the cycle time is the
        // duration.
        return (double) recorder.samples.size() * live.cycleTime;
    };
    const auto minimumTime = [length] (double v, double a, double d) {
        // Time of a speed trapezoid: ramp up, ramp down, and what is left of the length at full
        // speed v. It holds only while both ramps fit into the length.
        return v / a + v / d + (length - v * v / (2 * a) - v * v / (2 * d)) / v;
    };
    live.motorMaxSpeed[0] = 40;
    live.motorMaxAcceleration[0] = live.motorMaxDeceleration[0] = 25;
    live.motorStepsPerUnit[0] = 1000;
    live.motorBacklash[0] = 0.0126;
    live.motorBacklashSteps[0] = 0.013;
    const double before = plannedTime();
    // 40 / 25 = 1.6 s per ramp covers 32 mm each, and the remaining 36 mm take 0.9 s, so 4.1 s in
    // all; two cycles are allowed for the sampling.
    EXPECT_NEAR (before, minimumTime (40, 25, 25), 2 * live.cycleTime);

    // In inches: 118.11 in/min is 50 mm/s, 7.874 in/s² is 200 mm/s².
    auto& steps = openOn (spu, 1);
    steps.ValueChangedDouble (steps.FindWidget ("motorStepsPerUnit0"), 400 * 25.4);
    auto& speedPage = show (speed);
    speedPage.ValueChangedDouble (speedPage.FindWidget ("motorMaxSpeed0"), 50 * 60 / 25.4);
    auto& accelPage = show (acceleration);
    accelPage.ValueChangedDouble (accelPage.FindWidget ("motorMaxAcceleration0"), 200 / 25.4);
    accelPage.ValueChangedDouble (accelPage.FindWidget ("motorMaxDeceleration0"), 100 / 25.4);
    pressOkAndWait();

    EXPECT_NEAR (live.motorMaxSpeed[0], 50, 1e-9);
    EXPECT_NEAR (live.motorMaxAcceleration[0], 200, 1e-9);
    EXPECT_NEAR (live.motorMaxDeceleration[0], 100, 1e-9);
    EXPECT_NEAR (live.motorBacklashSteps[0], 0.0125, 1e-12);
    const double after = plannedTime();
    // Ramps of 0.25 s over 6.25 mm and 0.5 s over 12.5 mm leave 81.25 mm at 50 mm/s, 1.625 s, so
    // 2.375 s in all.
    EXPECT_NEAR (after, minimumTime (50, 200, 100), 2 * live.cycleTime);
    EXPECT_LT (after, before);
}

TEST_F (MachinePagesTest, TheMotionRangeCopiesTheMotorLimitsAndKeepsDegrees)
{
    host->live->motorLimitNeg[0] = -20;
    host->live->motorLimitPos[0] = 200;
    host->live->motorLimitNegEn[0] = host->live->motorLimitPosEn[0] = 1;
    // Cleared so that the 1 found after the copy can only come from the motor limits.
    host->live->motionLimitNegEn[0] = host->live->motionLimitPosEn[0] = 0;
    openOn (motors, 1);
    Form_Settings_MotionRange page (dialog->GetForm());
    // The copy works on stored millimetres: -20 stays -20 in the settings, and only the slider
    // shows -20 / 25.4 = -0.7874 in.
    page.ButtonClicked (page.FindWidget ("copyMotorLimits"));
    EXPECT_EQ (copy().motionLimitNeg[0], -20);
    EXPECT_EQ (copy().motionLimitPos[0], 200);
    EXPECT_EQ (copy().motionLimitNegEn[0], 1);
    EXPECT_NEAR (widget<MySlider> (page, "motionLimitNeg0").GetValue(), -0.7874, 1e-4);
    EXPECT_NEAR (widget<MySlider> (page, "motionLimitPos0").GetValue(), 7.874, 1e-4);
    EXPECT_TRUE (widget<MyRadioButton> (page, "motionLimitPosEn0").GetToggleState (0));
    // Axis 4 is rotary, so -90 is stored unchanged although the dialog is in inches.
    page.ValueChangedDouble (page.FindWidget ("motionLimitNeg4"), -90);
    EXPECT_EQ (copy().motionLimitNeg[4], -90);
    EXPECT_EQ (page.FindWidget ("motionLimitNeg4")->GetCaption(), "Axis B:");
    EXPECT_EQ (rowOf ("Set/Motion:Range"), -1) << "the page list does not offer it";
}

//==============================================================================
TEST_F (MachinePagesTest, KinematicsPanelsShowMillimetresInTheDisplayUnit)
{
    auto bipod = KinematicsPanel::Create ("Bipod");
    auto& panel = static_cast<KinematicsPanel&> (*bipod);
    // Parameters stay in millimetres on both sides of the panel; only the field converts, 254 mm
    // being 10 in.
    panel.SetUnits (1);
    panel.SetParameters ({ 254 });
    EXPECT_NEAR (panel.GetField (0)->GetValue(), 10, 1e-9);
    EXPECT_EQ (panel.GetField (0)->GetUnitsLabel().getText(), "in");
    // A one-row panel overwrites element 0 and leaves the others.
    std::vector<double> values { 1, 2, 3 };
    panel.GetParameters (values);
    EXPECT_EQ (values, (std::vector<double> { 254, 2, 3 }));

    // Missing values are 0, which the fields clamp to their ranges: a length
    // of a delta's arms is never below 0.001, a carriage offset may be 0.
    struct Case
    {
        const char* kind;
        // What GetParameters makes of an empty vector: four elements for Tripod and six for
        // TripodLinear, while HBot leaves it empty.
        std::vector<double> back;
    };
    const Case cases[] = {
        { "Tripod", { 0.001, 0.001, 0.001, 0.001 } },
        { "TripodLinear", { 0.001, 0.001, 0.001, 0, 0, 0 } },
        { "HBot", {} },
    };
    for (const auto& c : cases)
    {
        auto delta = KinematicsPanel::Create (c.kind);
        delta->SetParameters ({});
        std::vector<double> back;
        delta->GetParameters (back);
        EXPECT_EQ (back, c.back) << c.kind;
    }
}

TEST_F (MachinePagesTest, TheKinematicPageKeepsEachKindsValuesAndHandsThemOverOnlyWhileIdle)
{
    const auto* bipod = KinematicsItem::FindByName ("Bipod");
    const auto* tripod = KinematicsItem::FindByName ("Tripod");
    ASSERT_NE (bipod, nullptr);
    ASSERT_NE (tripod, nullptr);
    host->live->motionKinematicsId = bipod->GetId();
    // The id above is the kind the page opens on, this one the kind the host accepts values for;
    // both are Bipod, so leaving it is what triggers the hand-over.
    host->activeKinematicsId = bipod->GetId();
    for (bool busy : { true, false })
    {
        SCOPED_TRACE (busy ? "busy" : "idle");
        host->busy = busy;
        host->activeKinematicsValues.clear();
        openOn (motors);
        auto page = std::make_unique<Form_Settings_MotionKinematic> (dialog->GetForm());
        auto& chooser = widget<MyComboBox> (*page, "motionKinematicsId");
        EXPECT_EQ (chooser.getSelectedId(), bipod->GetId());
        EXPECT_EQ (chooser.getItemText (0), "Direct axis to motor mapping");
        auto* panel = dynamic_cast<KinematicsPanel*> (page->GetPanel());
        ASSERT_NE (panel, nullptr);
        panel->GetField (0)->SetValue (321);

        // Away to another kind and back: the edited value comes from the snapshot.
        page->ValueChangedInt (&chooser, tripod->GetId());
        EXPECT_EQ (copy().motionKinematicsId, tripod->GetId());
        // The host refuses while busy and leaves the cleared list empty; while idle, Bipod's
        // values have arrived by the time the page has moved to Tripod.
        EXPECT_EQ (host->activeKinematicsValues.empty(), busy) << "the machine's own kind, handed over only while idle";
        page->ValueChangedInt (&chooser, bipod->GetId());
        // Fetched again, because the kind has changed twice since the pointer was taken.
        panel = dynamic_cast<KinematicsPanel*> (page->GetPanel());
        ASSERT_NE (panel, nullptr);
        EXPECT_NEAR (panel->GetField (0)->GetValue(), 321, 1e-9);
        // The form keeps the values by kind id even when the host refused them; Bipod has a single
        // one.
        juce::Array<double> snapshot;
        dialog->GetForm()->GetKinematicsParams (bipod->GetId(), snapshot);
        ASSERT_EQ (snapshot.size(), 1);
        EXPECT_NEAR (snapshot[0], 321, 1e-9);

        // A kind that is not registered: the direct mapping's id, no panel.
        page->ValueChangedInt (&chooser, 999);
        EXPECT_EQ (copy().motionKinematicsId, KinematicsItem::trivialId);
        EXPECT_EQ (page->GetPanel(), nullptr);
        // The page was built over the dialog's form, so it is destroyed before the dialog closes.
        page.reset();
        cancel();
    }
}
