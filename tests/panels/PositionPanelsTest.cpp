// The position display: the axis panels of every kind show the positions of
// one machine-state refresh, in display units for linear axes and degrees for
// rotary ones, while the simulator runs a program; the value editor's entries
// and the icon colours at the limits; the rows of the axis order.
#include "globals/SimulatedMachine.h"
#include "globals/GlobalStateManagerHost.h"
#include "panels/Comp_PositionPanels.h"
#include "panels/Comp_PositionTab.h"
#include "support/gui/LookFixture.h"

#include <cmath>
#include <limits>

using PanelsTest::SimulatedMachine;

namespace
{
class PositionPanels : public CorvantixTest::LookFixture {};

// Indexes into the nine axis values of a position; A is the first rotary axis.
constexpr int X = 0, Y = 1, A = 3;

// Checks the number and the text of a panel together. The text is built with the panel's own
// decimals, so the check holds in either unit mode. The panel's name goes into the message, as the
// helper serves many panels.
void expectShown (Comp_PositionPanel& panel, double value)
{
    EXPECT_NEAR (panel.GetValue(), value, 1e-9) << panel.getName();
    EXPECT_EQ (panel.GetValueLabel().getText(), juce::String (value, panel.GetDecimals())) << panel.getName();
}
}

TEST_F (PositionPanels, ARunningProgramShowsOneRefreshInDisplayUnitsWithRotaryAxesInDegrees)
{
    // Declared first, so it outlives the panels that show its positions.
    SimulatedMachine machine;
    Comp_PositionPanels work (Comp_PositionPanel::kindWork), motor (Comp_PositionPanel::kindMachine),
        oper (Comp_PositionPanel::kindOperator);
    for (auto* set : { &work, &motor, &oper })
    {
        // A panel without a place in the layout is not refreshed, so every set gets a size and a
        // layout before the first refresh.
        set->setSize (300, 600);
        set->resized();
    }
    ASSERT_TRUE (SimulatedMachine::Run ("G90 G21 G1 X60 Y-10 A90 F900"));
    // Past 3 mm the move has surely begun; the two asserts in the loop check that it has not ended
    // either.
    ASSERT_TRUE (SimulatedMachine::WaitFor ([] { return SimulatedMachine::MotorPosition (X) > 3; }, 10000));

    // Both unit modes are tested within one move. The motor positions stay in millimetres
    // throughout; the setting changes just what is displayed.
    for (const bool inches : { false, true })
    {
        SCOPED_TRACE (inches ? "inch display" : "millimetre display");
        MySettings.units = inches ? 1 : 0;
        // The refresh's own step: the record the controller executes gives
        // the target the distance to go counts from.
        GlobalStateManagerHost refresh (MyGlobals);
        refresh.ShowExecutedRecord (refresh.GetExecutingSlot());
        SimulatedMachine::Tick();
        // One snapshot serves all three sets. The machine keeps moving, so values from different
        // moments would not agree within 1e-9.
        const auto positions = MyGlobals.machineState.GetPositionSnapshot();
        for (auto* set : { &work, &motor, &oper })
            set->RefreshFrom (positions);

        // The same tick as the machine state's own getters (no refresh between them).
        const auto motorUnits = MyGlobals.machineState.GetMotorUnitsPosition();
        const auto workUnits = MyGlobals.machineState.GetWorkUnitsPosition();
        // Millimetres per display unit: a motor position of 50.8 mm must show as 50.8 with k = 1
        // and as 2.0 with k = 25.4.
        const double k = inches ? 25.4 : 1.0;
        ASSERT_GT (positions.motor[X], 3.0);
        ASSERT_LT (positions.motor[X], 60.0) << "the program should still be running";
        for (int axis : { X, Y })
        {
            // The same panel is checked against two sources: the snapshot converted here, and on
            // the next line the machine state's own conversion.
            expectShown (*motor.GetAxisPanel (axis), positions.motor[axis] / k);
            expectShown (*motor.GetAxisPanel (axis), motorUnits[axis]);
            expectShown (*work.GetAxisPanel (axis), workUnits[axis]);
            EXPECT_NEAR (work.GetAxisPanel (axis)->GetValue2(), positions.motor[axis], 1e-9) << "second value in mm";
        }
        // A is a rotary axis: degrees whatever the unit mode.
        expectShown (*motor.GetAxisPanel (A), positions.motor[A]);
        EXPECT_GT (positions.motor[A], 1.0);
        expectShown (*oper.GetAxisPanel (A), positions.operatorUnits[A]);
        EXPECT_NEAR (oper.GetAxisPanel (A)->GetValue(), positions.motor[A], 1e-9);

        // Remaining distance of the move in X, Y, Z on the X panel, of A, B, C on the A panel.
        const auto& d = positions.distance;
        EXPECT_NEAR (oper.GetAxisPanel (X)->GetValue2(), d.LengthXYZ(), 1e-9);
        EXPECT_NEAR (oper.GetAxisPanel (A)->GetValue2(), d.LengthABC(), 1e-9);
        EXPECT_GT (d.LengthXYZ(), 0.5);
        // The target and the motor position are both in millimetres in either display mode, so k
        // plays no part: with X at 20 there are 40 left to the programmed 60.
        EXPECT_NEAR (d[X], 60.0 - positions.motor[X], 1e-6) << "distance to the end of the move";
        EXPECT_NEAR (d[A], 90.0 - positions.motor[A], 1e-6);
        // A value that is not finite stands for "no second value"; zero would read as a finished
        // move.
        EXPECT_FALSE (std::isfinite (oper.GetAxisPanel (Y)->GetValue2())) << "only X, A and U show a distance";
    }
    // The program is left to run out, so the machine is idle when it is destroyed.
    EXPECT_TRUE (SimulatedMachine::WaitFor (SimulatedMachine::IsIdle, 20000));
}

TEST_F (PositionPanels, EditorEntriesBecomeCommandValues)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // One entry as typed, with the value the panel shows at that moment. A leading "=" makes the
    // entry relative: with 10 shown, "=5" gives 15 and "=-1.5" gives 8.5. With evaluate off the
    // leading number is read and the rest dropped, so "12.5abc" gives 12.5. An expression that
    // cannot be evaluated gives NaN.
    struct Case
    {
        const char* text;
        double current;
        bool evaluate;
        double entry;
    };
    const Case entries[] = {
        { "=-1.5", 10.0, true, 8.5 },
        { "=5", 10.0, true, 15.0 },
        { "=+2", 10.0, true, 12.0 },
        { "2*3", 0.0, true, 6.0 },
        { "12.5abc", 0.0, false, 12.5 },
        { "1/", 0.0, true, nan },
    };
    for (const auto& c : entries)
    {
        const double v = Comp_PositionPanel::EntryValue (c.text, c.current, c.evaluate);
        // NaN is not equal to itself, so it needs a check of its own.
        if (std::isnan (c.entry))
            EXPECT_TRUE (std::isnan (v)) << c.text;
        else
            EXPECT_DOUBLE_EQ (v, c.entry) << c.text;
    }

    // Turns an entry in display units into the number sent with a command. An inch entry on a
    // linear axis is scaled to millimetres: 8.5 * 25.4 = 215.9. Digits after the fourth decimal
    // are cut and not rounded, towards zero for both signs: 123.456789 becomes 123.4567. The large
    // value in the last case keeps all its digits.
    struct Command
    {
        double entry;
        int axis;
        bool inches;
        double value;
    };
    const Command commands[] = {
        { 8.5, X, false, 8.5 },
        { 8.5, X, true, 215.9 },
        { 8.5, A, true, 8.5 },          // rotary: never scaled
        { 123.456789, Y, false, 123.4567 },
        { -123.456789, Y, false, -123.4567 },
        { 250000.123456, X, false, 250000.123456 },
    };
    for (const auto& c : commands)
        EXPECT_NEAR (Comp_PositionPanel::CommandValue (c.entry, c.axis, c.inches), c.value, 1e-9)
            << c.entry << " axis " << c.axis;
}

TEST_F (PositionPanels, IconColourMarksTheEndsOfTheRangeThenTheSoftLimits)
{
    // Two ranges, one inside the other: -20 to 200 and -10 to 150. The ends of both take the limit
    // colours, and 149.9, just short of the inner end, stays plain.
    MySettings.motionLimitNeg[X] = -20, MySettings.motionLimitPos[X] = 200;
    MySettings.motorLimitNeg[X] = -10, MySettings.motorLimitPos[X] = 150;
    // With both ends at 0, position 0 lies on the lower and the upper end at once, and still has
    // to stay plain.
    MySettings.motionLimitNeg[A] = MySettings.motionLimitPos[A] = 0;
    MySettings.motorLimitNeg[A] = MySettings.motorLimitPos[A] = 0;
    const juce::Colour plain (MySettings.uiPositionColorBtn), neg (MySettings.uiPositionColorBtnLimNeg),
        pos (MySettings.uiPositionColorBtnLimPos);
    // If the two colours were the same, the cases at the negative ends would prove nothing.
    ASSERT_NE (neg, plain);
    struct Case
    {
        int axis;
        double p;
        juce::Colour expected;
    };
    const Case cases[] = {
        { X, -20, neg }, { X, 200, pos }, { X, -10, neg }, { X, 150, pos }, { X, 0, plain }, { X, 149.9, plain },
        { A, 0, plain }, { A, 1e6, plain },     // equal ends: no range
    };
    for (const auto& c : cases)
        EXPECT_EQ (Comp_PositionPanel::LimitColour (c.axis, c.p), c.expected) << c.axis << " at " << c.p;
}

TEST_F (PositionPanels, RowsFollowTheAxisOrderAndOnlyPlacedPanelsRefresh)
{
    // With four rows just the first four places of the order count: axis 2, an empty row, and axis
    // 0 twice. The axes 5, 6, 7, 8 and 1 stand behind them and get no row.
    MySettings.uiPositionNoOfRows = 4;
    const int order[] = { 2, -1, 0, 0, 5, 6, 7, 8, 1 };
    for (int i = 0; i < 9; ++i)
        MySettings.uiPositionAxisOrder[i] = order[i];
    // Built after the settings are written, so its first layout already uses this order.
    Comp_PositionPanels set (Comp_PositionPanel::kindMachine);
    set.setSize (300, 800);
    const int h = set.GetAxisPanel (0)->GetPreferredHeight();
    const int g = MySettings.uiGap2;

    EXPECT_EQ (set.GetAxisPanel (2)->GetRow(), 0);
    EXPECT_EQ (set.GetAxisPanel (2)->getY(), 0);
    EXPECT_EQ (set.GetAxisPanel (0)->GetRow(), 3) << "an axis listed twice keeps its last row";
    // Rows 0 to 2 lie above, each a panel and a gap high. Row 1 is empty by its -1, row 2 because
    // axis 0 moved on to row 3; with h = 40 and g = 4 the panel would start at 132.
    EXPECT_EQ (set.GetAxisPanel (0)->getY(), 3 * (h + g)) << "the empty row keeps the height of a panel";
    for (int axis : { 1, 3, 4, 5, 6, 7, 8 })
    {
        EXPECT_EQ (set.GetAxisPanel (axis)->GetRow(), -1) << axis;
        EXPECT_FALSE (set.GetAxisPanel (axis)->isVisible()) << axis;
    }
    Comp_PositionPanel::Snapshot positions;
    // Each axis gets a value of its own, so 2.5 can come from axis 2 alone.
    for (int i = 0; i < 9; ++i)
        positions.motor[i] = positions.motorUnits[i] = i + 0.5;
    set.RefreshFrom (positions);
    EXPECT_DOUBLE_EQ (set.GetAxisPanel (2)->GetValue(), 2.5);
    // A panel holds NaN until its first refresh, which tells it apart from one refreshed with a
    // position.
    EXPECT_TRUE (std::isnan (set.GetAxisPanel (1)->GetValue())) << "a hidden panel is not refreshed";
}

TEST_F (PositionPanels, MenusOfTheKindsFollowTheirButtonModes)
{
    Comp_PositionPanels work (Comp_PositionPanel::kindWork), motor (Comp_PositionPanel::kindMachine),
        gcode (Comp_PositionPanel::kindGCode);
    Comp_PositionPanel::MenuItem item;
    // The panels exist already when the mode changes, so the menu has to read the setting each
    // time it is asked and not keep it from the construction.
    MySettings.uiPositionWorkBtnMode = 2;
    ASSERT_TRUE (work.GetAxisPanel (0)->GetMenuItem (1, item));
    EXPECT_EQ (item.command, 740);
    EXPECT_TRUE (item.editsValue);
    MySettings.uiPositionWorkBtnMode = 0;
    EXPECT_FALSE (work.GetAxisPanel (0)->HasButtonCommand());
    // Without a button command the first entry is still there, but carries command 0.
    ASSERT_TRUE (work.GetAxisPanel (0)->GetMenuItem (0, item));
    EXPECT_EQ (item.command, 0);
    ASSERT_TRUE (work.GetAxisPanel (0)->GetMenuItem (2, item));
    EXPECT_EQ (item.command, 944) << "Show Double Value stays on the work menu";
    // The work menu here has the indexes 0 to 2; false marks the end of the list.
    EXPECT_FALSE (work.GetAxisPanel (0)->GetMenuItem (3, item));
    MySettings.uiPositionMachineBtnMode = 1;
    ASSERT_TRUE (motor.GetAxisPanel (0)->GetMenuItem (0, item));
    EXPECT_EQ (item.command, 670);
    EXPECT_FALSE (gcode.GetAxisPanel (0)->GetMenuItem (0, item));

    // The request goes to all three sets, and the kind decides whether it has an effect.
    motor.SetShowDoubleValue (true);
    gcode.SetShowDoubleValue (true);
    work.SetShowDoubleValue (true);
    EXPECT_FALSE (motor.GetAxisPanel (0)->IsValue2Visible()) << "no second value on the machine tab";
    EXPECT_FALSE (gcode.GetAxisPanel (0)->IsValue2Visible());
    EXPECT_TRUE (work.GetAxisPanel (0)->IsValue2Visible());
}

TEST_F (PositionPanels, GCodePanelWithoutProgramShowsTheLineWithoutBar)
{
    MySettings.units = 1;
    Comp_PositionPanels gcode (Comp_PositionPanel::kindGCode);
    gcode.setSize (300, 600);
    POSITION line;
    line.SetZero();
    line[0] = 25.4;
    line[3] = 45;
    // The lambda holds a copy of the position, so the line must be filled in before this call.
    gcode.SetLinePositionSource ([line] { return line; });
    // The snapshot passed is a bare one, so the values checked below have to come from the line
    // source. In inch display the 25.4 mm on X read 1.0, while the 45 degrees on A stay as they
    // are.
    gcode.RefreshFrom ({});
    EXPECT_DOUBLE_EQ (gcode.GetAxisPanel (0)->GetValue(), 1.0);
    EXPECT_DOUBLE_EQ (gcode.GetAxisPanel (3)->GetValue(), 45.0);
    EXPECT_TRUE (gcode.GetAxisPanel (0)->GetMarkerBounds().isEmpty());
    // Without a program there is no range to draw: the bar's maximum stays 0 and the marker has no
    // area.
    EXPECT_EQ (gcode.GetAxisPanel (0)->GetBarMaximum(), 0.0);
}
