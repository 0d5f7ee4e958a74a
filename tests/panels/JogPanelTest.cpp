// The jog widgets and the jog panel: geometry of columns and crosses, the
// direction bits of the arrows, the strip's columns in the order of the
// position rows, and the step, rounding and speed entries of the panel.
#include "globals/SimulatedMachine.h"
#include "engine/JogDeviceCls.h"
#include "panels/Comp_JogButtonV.h"
#include "panels/Comp_JogButtonXY.h"
#include "panels/Comp_JogButtons.h"
#include "panels/Comp_JogPanel.h"
#include "support/gui/LookFixture.h"

#include <bitset>

using PanelsTest::SimulatedMachine;

namespace
{
class JogPanel : public CorvantixTest::LookFixture {};

int bitCount (int mask)
{
    // Converts to unsigned first, so that a mask with the top bit set is counted over 32 bits.
    return (int) std::bitset<32> ((unsigned) mask).count();
}

int lowestY (const Comp_JogButton& w)
{
    // Measured in the widget's own coordinates; a widget without children gives 0.
    int bottom = 0;
    for (auto* c : w.getChildren())
        bottom = juce::jmax (bottom, c->getBottom());
    return bottom;
}
}

TEST_F (JogPanel, ColumnsAndCrossesShareTheirHeightAndTheirBits)
{
    Comp_JogButtonV column;
    Comp_JogButtonXY cross;
    column.Init (2, nullptr);
    cross.Init (0, nullptr);
    for (Comp_JogButton* w : { (Comp_JogButton*) &column, (Comp_JogButton*) &cross })
    {
        // The bounds are larger than the arrows need, so the bottom edge of 109 comes from the
        // unit size and not from the space given.
        w->setSize (200, 200);
        w->SetUnitSize (Comp_JogButtons::unitSize);
        EXPECT_EQ (lowestY (*w), 109);
    }
    EXPECT_EQ (cross.GetPreferredWidth(), 105);
    EXPECT_EQ (column.GetPreferredWidth(), 33);

    ASSERT_EQ (cross.GetArrows().size(), 12u);
    // A diagonal moves two axes at once and so carries two direction bits.
    for (const char* name : { "X-Y+", "X+Y+", "X-Y-", "X+Y-" })
    {
        auto* arrow = cross.FindArrow (name);
        ASSERT_NE (arrow, nullptr) << name;
        EXPECT_EQ (bitCount (arrow->GetJogMask()), 2) << name;
        EXPECT_FALSE (arrow->IsStep()) << name;
    }
    // X minus is bit 0, X plus bit 1, Y plus bit 3, Z plus bit 5.
    EXPECT_EQ (cross.FindArrow ("X-Y+")->GetJogMask(), (1 << 0) | (1 << 3));
    // Axis n has bit 2n for minus and 2n + 1 for plus: Z, axis 2, gets bits 4 and 5. A step arrow
    // has the same bit as the continuous one, so only IsStep tells them apart.
    EXPECT_EQ (cross.FindArrow ("X+ Step")->GetJogMask(), 1 << 1);
    EXPECT_TRUE (cross.FindArrow ("X+ Step")->IsStep());
    EXPECT_EQ (column.FindArrow ("Z+")->GetJogMask(), 1 << 5);
    EXPECT_EQ (column.FindArrow ("Z- Step")->GetJogMask(), 1 << 4);
}

TEST_F (JogPanel, StripColumnsFollowThePositionRows)
{
    struct Case
    {
        int rows;
        // Entries not given are 0, which would mean the first axis; the loop below therefore
        // writes -1 for each row past the row count.
        int order[9];
        bool crossXY;
        int width;
    };
    // The widths come to 136, 175, 175 and 136. In the cross case the Y row still adds its 9 px
    // gap: 10 + 114 + 9 + 42 = 175.
    const Case cases[] = {
        { 3, { 0, 1, 2 }, false, 10 + 3 * (33 + 9) },         // 4 rows or fewer: 9 px between columns
        { 5, { 0, 1, 2, 3, 4 }, false, 10 + 5 * 33 },         // 5 or more: the columns touch
        { 3, { 0, 1, 2 }, true, 10 + 105 + 9 + 9 + 33 + 9 },  // the cross covers Y: its row stays empty
        { 4, { 2, -1, 0, 2 }, false, 10 + 33 + 9 + 33 + 9 + 33 + 9 },
    };
    for (const auto& c : cases)
    {
        // The settings must be in place before Rebuild, which makes the columns from them.
        MySettings.uiPositionNoOfRows = c.rows;
        for (int i = 0; i < 9; ++i)
            MySettings.uiPositionAxisOrder[i] = i < c.rows ? c.order[i] : -1;
        MySettings.uiJogCrossXY = c.crossXY ? 1 : 0;
        Comp_JogButtons strip;
        strip.Rebuild();
        EXPECT_EQ (strip.GetWidth(), c.width) << c.rows << " rows";
        strip.setSize (strip.GetWidth(), Comp_JogButtons::stripHeight);
        // Called directly, so the layout is done whether or not setSize changed the size.
        strip.resized();
        // Singles out the last case, where Z is in rows 0 and 3 and must end up in column 3.
        if (c.order[3] == 2 && c.rows == 4)
        {
            EXPECT_EQ (strip.GetWidget (2)->GetColumn(), 3) << "an axis listed twice keeps its last column";
        }
        // Axis 8 is in none of the orders, so its widget has no column and stays hidden.
        EXPECT_EQ (strip.GetWidget (8)->GetColumn(), -1);
        EXPECT_FALSE (strip.GetWidget (8)->isVisible());
    }
}

TEST_F (JogPanel, StepRoundingAndSpeedEntries)
{
    MySettings.units = 1;
    MySettings.uiPositionNoOfDecimals = 3;
    // The quotient is converted from millimetres to inches and need not be exactly 0.1; with three
    // decimals and trailing zeros dropped it still reads "0.1".
    EXPECT_EQ (Comp_JogPanel::FormatMenuNumber (2.54 / 25.4), "0.1");
    EXPECT_EQ (Comp_JogPanel::FormatMenuNumber (10.0), "10");
    EXPECT_EQ (Comp_JogPanel::FormatMenuNumber (0.0), "0");

    // With these defaults, choice 4 gives a step of ten times 0.1, and choice 22 a rounding of a
    // tenth of 0.5.
    MySettings.jogStepDef = 0.1;
    MySettings.jogRoundDef = 0.5;
    ASSERT_TRUE (Comp_JogPanel::ApplyMenuChoice (4));
    EXPECT_DOUBLE_EQ (MySettings.jogStepCurrent, 1.0);
    ASSERT_TRUE (Comp_JogPanel::ApplyMenuChoice (22));
    EXPECT_DOUBLE_EQ (MySettings.jogRoundCurrent, 0.05);
    ASSERT_TRUE (Comp_JogPanel::ApplyMenuChoice (25));
    EXPECT_DOUBLE_EQ (MySettings.jogRoundCurrent, 0.0);
    EXPECT_FALSE (Comp_JogPanel::ApplyMenuChoice (1)) << "the current-value lines change nothing";
    EXPECT_FALSE (Comp_JogPanel::ApplyMenuChoice (0)) << "a dismissed menu changes nothing";

    struct Case
    {
        const char* text;
        bool inches;
        double mmPerSecond;
    };
    // Entries are per minute, results per second: 600 / 60 = 10, and 60 inches give 60 * 25.4 / 60
    // = 25.4. Entries of 0 and 0.5 fall back to 12.0, and a huge one is held at 1000000. 100 / 60
    // is cut to 1.6666, not rounded to 1.6667, which the tolerance of 1e-9 can tell apart.
    const Case cases[] = {
        { "600", false, 10.0 }, { "60", true, 25.4 }, { "0", false, 12.0 }, { "0.5", false, 12.0 },
        { "1e12", false, 1000000.0 }, { "100", false, 1.6666 },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (Comp_JogPanel::SpeedFromEntry (c.text, c.inches), c.mmPerSecond, 1e-9) << c.text;
}

TEST_F (JogPanel, StripThatGoesAwayStopsItsJog)
{
    SimulatedMachine machine;
    MySettings.jogSpeedCurrent = 5;
    MyGlobals.PublishLiveSettings();
    // Held by pointer so that the strip can be destroyed in the middle of the test, with its arrow
    // still down.
    auto strip = std::make_unique<Comp_JogButtons>();
    strip->Rebuild();
    auto* arrow = strip->FindArrow ("X+");
    ASSERT_NE (arrow, nullptr);
    arrow->setState (juce::Button::buttonDown);
    ASSERT_TRUE (SimulatedMachine::WaitFor ([] { return MyGlobals.jogDevice.IsJogActive(); }, 3000));
    EXPECT_TRUE (strip->IsHoldingJog());
    strip.reset();
    // Checked at once, without waiting: the jog must have ended by the time the destructor
    // returns.
    EXPECT_FALSE (MyGlobals.jogDevice.IsJogActive());
    const double stoppedAt = SimulatedMachine::MotorPosition (0);
    // The condition is never true, so this simply lets 600 ms pass in which a machine still
    // jogging would move on.
    SimulatedMachine::WaitFor ([] { return false; }, 600);
    EXPECT_NEAR (SimulatedMachine::MotorPosition (0), stoppedAt, 0.5) << "the machine ran on after the strip went";
}
