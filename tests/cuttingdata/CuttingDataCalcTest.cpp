/*
 * Runs the cutting-data calculator from tool, material, machine limits and cut to speed, chip
 * load, feed and power, and compares the results with worked numbers. A test builds a calculator
 * with loaded(), may then replace the limits or fix the feed, and calls compute() before it reads
 * the results from the calculator's own fields. Tool diameters go in as millimetres, while depth
 * and width are in inches. The class and chip-load lookups are static and are also checked without
 * a calculator.
 */
#include "cuttingdata/CuttingDataCalc.h"

#include "settings/SettingsDefaults.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Indices into the cutting tables, so they have to follow the tables' order of materials.
constexpr int aluminumCast = 0, castIronGray = 4, lowCarbonSteel = 17, woodHardwood = 30, woodMdf = 31;

/** The machine of the worked example: 500 to 24000 rpm, 2.2 kW, 1.5 N m,
    100 mm/s, 1000 mm/s^2, both adjustments 100 %. */
CuttingLimits exampleMachine()
{
    auto s = CorvantixTest::SettingsFrom();
    s->fsSpindleMin = 500;
    s->fsSpindleMax = 24000;
    s->fsSpindlePow = 2.2;
    s->fsSpindleTor = 1.5;
    s->motionMaxSpeed = 100;
    s->motionMaxAcceleration = 1000;
    s->fsSpindleAdj = 100;
    s->fsLoadAdj = 100;
    return CuttingLimits::FromSettings (*s);
}

// The default coolant 1 is the plain case against which 2, through-spindle, and 3, high pressure,
// are measured.
ToolEntry tool (int32_t type, double diameterMm, int32_t material = toolMaterialCarbide, int32_t coating = 0,
                int32_t flutes = 3, int32_t coolant = 1)
{
    ToolEntry t;
    t.number = 1;
    t.type = type;
    t.diameter = diameterMm;
    t.material = material;
    t.coating = coating;
    t.fluteCount = flutes;
    t.coolant = coolant;
    return t;
}

/** A calculator loaded with the tool, the material at its typical hardness and the cut. */
CuttingDataCalc loaded (const ToolEntry& t, unsigned material, double depth, double width, double hardness = NAN)
{
    CuttingDataCalc calc;
    calc.setTool (t);
    calc.setMaterial (material, hardness);
    calc.setLimits (exampleMachine());
    calc.depth = depth;
    calc.width = width;
    return calc;
}
} // namespace

TEST (CuttingDataCalc, ReproducesTheWorkedExampleOfATenMillimetreEndMillInCastAluminium)
{
    auto calc = loaded (tool (toolKindEndMill, 10), aluminumCast, 0.1, 0.2);
    ASSERT_TRUE (calc.compute());
    EXPECT_EQ (calc.speedClass, 7);
    EXPECT_NEAR (calc.surfaceSpeed.value, 900, 1e-9);
    EXPECT_NEAR (calc.adjSurfaceSpeed.value, 900, 1e-9);
    // 900 x 3.82 / (10 / 25.4) = 8732.52, so the speed rests on the rounded constant 3.82. The
    // exact 12 / pi would give 8731.88 and miss the tolerance.
    EXPECT_NEAR (calc.spindleSpeed.value, 8732.52, 0.005);
    // 10 mm is 0.393701 in, between the columns 0.375 (0.003) and 0.5 (0.004): 0.003 + 0.018701 x
    // 0.008 = 0.0031496. Three flutes make 0.009449 per turn, and 8732.52 turns a feed of 82.512.
    EXPECT_NEAR (calc.chipLoad.value, 0.003149606, 0.5e-9);
    EXPECT_NEAR (calc.feed.value, 82.512, 0.0005);
    EXPECT_NEAR (calc.feedPerRev, 0.009449, 0.5e-6);
    // Feed x depth x width: 82.512 x 0.1 x 0.2. Power is this times 0.32 x 0.6, and torque is
    // power x 63025 x 16 / 8732.52, in inch-ounces.
    EXPECT_NEAR (calc.removalRate, 1.65024, 0.000005);
    EXPECT_NEAR (calc.power, 0.316846, 0.0000005);
    EXPECT_NEAR (calc.torque, 36.59, 0.005);
    EXPECT_NEAR (calc.plunge, 27.504, 0.0005);
    EXPECT_FALSE (calc.flags.powerLimited);
    EXPECT_FALSE (calc.flags.speedLimited);
    EXPECT_FALSE (calc.flags.feedLimited);
}

TEST (CuttingDataCalc, HighPressureCoolantRaisesSurfaceSpeedByTheCellsFactorAndTheChipBy15Percent)
{
    auto plain = loaded (tool (toolKindEndMill, 10), aluminumCast, 0.1, 0.2);
    auto cooled = loaded (tool (toolKindEndMill, 10, toolMaterialCarbide, 0, 3, 3), aluminumCast, 0.1, 0.2);
    ASSERT_TRUE (plain.compute());
    ASSERT_TRUE (cooled.compute());
    // 1.33 is the table's factor for material 0 in speed class 7, which gives 1197. The 15 percent
    // is looked for in the adjusted chip load.
    EXPECT_NEAR (cooled.surfaceSpeed.value, 900 * 1.33, 1e-9);
    EXPECT_NEAR (cooled.adjChipLoad.value, plain.adjChipLoad.value * 1.15, 1e-12);
    // Through-spindle coolant without high pressure: the chip, not the speed.
    auto through = loaded (tool (toolKindEndMill, 10, toolMaterialCarbide, 0, 3, 2), aluminumCast, 0.1, 0.2);
    ASSERT_TRUE (through.compute());
    EXPECT_NEAR (through.surfaceSpeed.value, 900, 1e-9);
    EXPECT_NEAR (through.adjChipLoad.value, plain.adjChipLoad.value * 1.15, 1e-12);
}

TEST (CuttingDataCalc, SpeedAndChipClassesFollowKindToolMaterialAndCoating)
{
    struct Case
    {
        int32_t type, material, coating, speedClass, chipClass;
    };
    // Kind, material and coating decide together: PCD gives 15 and 13 on a chamfer cutter but 6
    // and 5 on a slot mill. With an unknown material the coating still moves a twist drill to 12
    // and 11. A chip class of -1 means no chip-load row, as for taps and the probe.
    const Case cases[] = {
        { toolKindEndMill, toolMaterialCarbide, toolCoatingUncoated, 7, 6 },
        { toolKindBallNose, toolMaterialCarbide, toolCoatingTiCN, 13, 12 },
        { toolKindVBit, toolMaterialCarbide, toolCoatingAlTin, 14, 13 },
        { toolKindChamfer, toolMaterialPCD, toolCoatingUncoated, 15, 13 },
        { toolKindEndMill, toolMaterialHSS, toolCoatingUncoated, 6, 5 },
        { toolKindDoveTail, toolMaterialCobalt, toolCoatingTiN, 11, 10 },
        { toolKindSlotMill, toolMaterialCarbide, 0, 7, 6 },
        { toolKindSlotMill, toolMaterialPCD, 0, 6, 5 },
        { toolKindThreadMill, toolMaterialHSS, 0, 22, 6 },
        { toolKindFaceMill, toolMaterialCarbide, 0, 17, 15 },
        { toolKindTwistDrill, toolMaterialCarbide, toolCoatingTiAlN, 16, 14 },
        { toolKindParabolicDrill, toolMaterialPCD, 0, 3, 13 },
        { toolKindTwistDrill, toolMaterialCobalt, 0, 10, 9 },
        { toolKindTwistDrill, toolMaterialUnknown, toolCoatingTiN, 12, 11 },
        { toolKindInsertDrill, toolMaterialCarbide, 0, 9, 8 },
        { toolKindReamer, toolMaterialPCD, 0, 1, 1 },
        { toolKindSpotDrill, toolMaterialHSS, 0, 0, 0 },
        { toolKindSpadeDrill, toolMaterialHSS, 0, 4, 3 },
        { toolKindGunDrill, toolMaterialCarbide, 0, 5, 4 },
        { toolKindAnnularCutter, toolMaterialHSS, 0, 23, 18 },
        { toolKindTapCut, toolMaterialCarbide, 0, 20, -1 },
        { toolKindTapForm, toolMaterialHSS, 0, 19, -1 },
        { toolKindBore, toolMaterialCarbide, 0, 25, 17 },
        { toolKindTurnThreadInt, toolMaterialHSS, 0, 24, 16 },
        { toolKindProbe, toolMaterialCarbide, 0, 26, -1 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.type);
        const auto t = tool (c.type, 10, c.material, c.coating);
        EXPECT_EQ (CuttingDataCalc::SpeedClassOf (t), c.speedClass);
        EXPECT_EQ (CuttingDataCalc::ChipClassOf (t), c.chipClass);
    }
}

TEST (CuttingDataCalc, TableChipLoadInterpolatesBetweenBreakpointsAndFallsBackOutsideTheTables)
{
    struct Case
    {
        unsigned material;
        int32_t chipClass;
        double diameter, expected;
    };
    // Halfway between 0.375 and 0.5 the result is the mean of 0.003 and 0.004. A material or class
    // outside the tables gives a tiny positive value instead of zero. Class 18 goes in steps, not
    // by interpolation: 2.5 in gives 0.004 and 2.6 in already 0.005.
    const Case cases[] = {
        { 0, 6, 0.375, 0.003 },                 // on a breakpoint
        { 0, 6, 0.4375, 0.0035 },               // halfway between 0.375 and 0.5
        { 0, 1, 1.25, 0.009 },                  // halfway between 1 and 1.5
        { 0, 3, 0.01, 0.001 },                  // below the first column: the first value
        { 0, 3, 9.0, 0.042 },                   // above the last: the last value
        { 17, 1, 0.1875, 0.0021 },              // the given steel drill row
        { 25, 1, 0.1875, 0.0021 },              // structural steel reads it too
        { 34, 6, 0.5, 0.00001 },                // no material
        { 0, 19, 0.5, 0.00001 },                // no such chip class
        { 0, 18, 1.0, 0.003 }, { 5, 18, 2.5, 0.004 }, { 5, 18, 2.6, 0.005 },   // annular cutters
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.material << " " << c.chipClass << " " << c.diameter);
        EXPECT_NEAR (CuttingDataCalc::TableChipLoad (c.material, c.chipClass, c.diameter), c.expected, 1e-12);
    }
}

TEST (CuttingDataCalc, UnknownAndProbeToolsGiveNoResults)
{
    auto unknown = loaded (tool (toolKindUnknown, 10), aluminumCast, 0.1, 0.2);
    EXPECT_FALSE (unknown.compute());
    auto probe = loaded (tool (toolKindProbe, 10), aluminumCast, 0.1, 0.2);
    EXPECT_FALSE (probe.compute());
    // The speed class is set even though compute() fails, so a class alone does not prove that
    // there are results.
    EXPECT_EQ (probe.speedClass, 26);
    auto beyond = loaded (tool (40, 10), aluminumCast, 0.1, 0.2);
    EXPECT_FALSE (beyond.compute());
}

TEST (CuttingDataCalc, ATwistDrillGetsTwoFlutesAndNinetyDegreesAndCastIronRaisesItsUnitPower)
{
    // The five flutes and 30 degrees are there to be overruled, and the width of 0 to be replaced
    // by the diameter.
    ToolEntry drill = tool (toolKindTwistDrill, 8, toolMaterialHSS, 0, 5);
    drill.taperAngle = 30;
    auto calc = loaded (drill, castIronGray, 0.3, 0);
    ASSERT_TRUE (calc.compute());
    EXPECT_EQ (calc.GetTool().fluteCount, 2);
    EXPECT_EQ (calc.GetTool().taperAngle, 90);
    // The width of a drill's cut is its diameter; power per removal rate is 0.6 x 1.4.
    EXPECT_NEAR (calc.width, 8 / 25.4, 1e-12);
    ASSERT_GT (calc.removalRate, 0);
    // Dividing by the removal rate cancels speed and feed and leaves the unit power, 0.84 here and
    // 0.968 for the steel.
    EXPECT_NEAR (calc.power / calc.removalRate, 0.6 * 1.4, 1e-9);
    auto steel = loaded (drill, lowCarbonSteel, 0.3, 0);
    ASSERT_TRUE (steel.compute());
    EXPECT_NEAR (steel.power / steel.removalRate, 1.1 * 0.88, 1e-9);
}

TEST (CuttingDataCalc, AFullSlotRaisesTheUnitPowerAndHasAnEngagementRatioOfOne)
{
    auto calc = loaded (tool (toolKindEndMill, 10), aluminumCast, 0.1, 10 / 25.4);
    ASSERT_TRUE (calc.compute());
    EXPECT_NEAR (calc.GetEngagementRatio(), 1.0, 1e-12);
    // The width equals the diameter. The factor 1.21 comes on top of the 0.32 x 0.6 = 0.192 that
    // the narrower cut of the worked example needs.
    EXPECT_NEAR (calc.power / calc.removalRate, 0.32 * 1.21 * 0.6, 1e-9);
    EXPECT_NEAR (calc.radialEngagement, 100, 1e-9);
}

TEST (CuttingDataCalc, SpindleLimitsCapTheSpeedAndRecomputeTheSurfaceSpeed)
{
    auto limits = exampleMachine();
    limits.spindleMax = 6000;
    auto calc = loaded (tool (toolKindEndMill, 10), aluminumCast, 0.1, 0.2);
    // Replaces the example machine that loaded() has set, and has to come before compute().
    calc.setLimits (limits);
    ASSERT_TRUE (calc.compute());
    EXPECT_DOUBLE_EQ (calc.spindleSpeed.value, 6000);
    EXPECT_TRUE (calc.flags.speedLimited);
    EXPECT_TRUE (calc.flags.surfaceSpeedAdjusted);
    // The way back uses pi and not 3.82: 1.236847 in x 6000 / 12 = 618.42, down from 900.
    EXPECT_NEAR (calc.adjSurfaceSpeed.value, 10 / 25.4 * M_PI * 6000 / 12, 1e-9);

    // A maximum below the minimum less one: the minimum, flagged.
    limits.spindleMin = 8000;
    limits.spindleMax = 5000;
    auto low = loaded (tool (toolKindEndMill, 10), aluminumCast, 0.1, 0.2);
    low.setLimits (limits);
    ASSERT_TRUE (low.compute());
    // The minimum is lowered to the maximum first, so the maximum holds.
    EXPECT_DOUBLE_EQ (low.spindleSpeed.value, 5000);
    EXPECT_TRUE (low.flags.speedLimited);
}

TEST (CuttingDataCalc, APowerBelowTheNeedReducesSpeedThenFeedAndGivesUpAtTheEnd)
{
    auto limits = exampleMachine();
    // The limit is in the unit of calc.power, so 0.2 lies below the 0.316846 this cut needs. A
    // torque limit of 0 must not make the calculation give up.
    limits.power = 0.2;
    limits.torque = 0;
    auto reduced = loaded (tool (toolKindEndMill, 10), aluminumCast, 0.1, 0.2);
    reduced.setLimits (limits);
    ASSERT_TRUE (reduced.compute());
    EXPECT_TRUE (reduced.flags.powerLimited);
    EXPECT_TRUE (reduced.flags.surfaceSpeedAdjusted);
    EXPECT_LT (reduced.power, 0.2);
    EXPECT_LT (reduced.adjSurfaceSpeed.value, 900);
    EXPECT_FALSE (reduced.flags.givenUp);

    limits.power = 0.002;
    auto givenUp = loaded (tool (toolKindEndMill, 10), aluminumCast, 0.5, 0.39);
    givenUp.setLimits (limits);
    // compute() returns true even when it gives up, so a caller has to look at flags.givenUp and
    // not only at the return value.
    ASSERT_TRUE (givenUp.compute());
    EXPECT_TRUE (givenUp.flags.givenUp);
    EXPECT_EQ (givenUp.spindleSpeed.value, 0);
    EXPECT_EQ (givenUp.adjSurfaceSpeed.value, 0);
}

TEST (CuttingDataCalc, ASmallToolsChipIsScaledButNeverAboveTheTable)
{
    auto calc = loaded (tool (toolKindEndMill, 0.05 * 25.4), aluminumCast, 0.01, 0.02);
    ASSERT_TRUE (calc.compute());
    EXPECT_LE (calc.chipLoad.value, CuttingDataCalc::TableChipLoad (aluminumCast, 6, 0.0625) + 1e-15);
    // A chip of zero would meet the upper bound too, so the adjusted chip must also be positive.
    EXPECT_GT (calc.adjChipLoad.value, 0);
}

TEST (CuttingDataCalc, JankaHardnessScalesTheChipOfHardwoodButNotOfMdf)
{
    auto plain = loaded (tool (toolKindEndMill, 6), woodHardwood, 0.1, 0.1, 0);
    auto hard = loaded (tool (toolKindEndMill, 6), woodHardwood, 0.1, 0.1, 6000);
    ASSERT_TRUE (plain.compute());
    ASSERT_TRUE (hard.compute());
    EXPECT_NEAR (hard.chipLoad.value, plain.chipLoad.value * 0.5, 1e-12);

    // The record of MDF has a maximum hardness of 0, so the 6000 is cut down to 0 and both
    // calculators work from the same input.
    auto mdf = loaded (tool (toolKindEndMill, 6), woodMdf, 0.1, 0.1, 6000);
    auto mdfPlain = loaded (tool (toolKindEndMill, 6), woodMdf, 0.1, 0.1, 0);
    ASSERT_TRUE (mdf.compute());
    ASSERT_TRUE (mdfPlain.compute());
    EXPECT_DOUBLE_EQ (mdf.chipLoad.value, mdfPlain.chipLoad.value);
    EXPECT_EQ (mdf.GetMaterial().hardness, 0);   // BHN without a range
}

TEST (CuttingDataCalc, HardnessWithinTheRangeMovesTheSurfaceSpeedByHalfTheSpan)
{
    // Carbide in cast aluminium: span 500, delta min(350, 360) = 350.
    auto soft = loaded (tool (toolKindEndMill, 10), aluminumCast, 0.1, 0.2, 25);
    auto hard = loaded (tool (toolKindEndMill, 10), aluminumCast, 0.1, 0.2, 500);
    ASSERT_TRUE (soft.compute());
    ASSERT_TRUE (hard.compute());
    // Half of 350 is added for the soft piece and taken off for the hard one: 1075 and 725.
    EXPECT_NEAR (soft.surfaceSpeed.value, 900 + 175, 1e-9);
    EXPECT_NEAR (hard.surfaceSpeed.value, 900 - 175, 1e-9);   // clamped to the range's top
}

TEST (CuttingDataCalc, AFixedFeedGivesTheChipLoadBackFromTheSpeed)
{
    auto calc = loaded (tool (toolKindEndMill, 10), aluminumCast, 0.1, 0.2);
    // The true marks the feed as fixed, so compute() keeps the 50 and solves for the chip: 50 /
    // (8732.52 x 3) = 0.0019086.
    calc.feed = { 50, true };
    ASSERT_TRUE (calc.compute());
    EXPECT_DOUBLE_EQ (calc.feed.value, 50);
    EXPECT_TRUE (calc.flags.chipAdjusted);
    EXPECT_NEAR (calc.adjChipLoad.value, 50 / (calc.spindleSpeed.value * 3), 1e-12);
}

TEST (CuttingDataCalc, ATapFeedsOnePitchPerTurn)
{
    ToolEntry tap = tool (toolKindTapCut, 8, toolMaterialHSS);
    // For a tap the width carries the pitch, 1.25 mm or 0.0492 in, and the radial engagement comes
    // out as threads per inch, 20.32.
    auto calc = loaded (tap, lowCarbonSteel, 0.5, 1.25 / 25.4);
    ASSERT_TRUE (calc.compute());
    EXPECT_NEAR (calc.feedPerRev, 1.25 / 25.4, 1e-12);
    EXPECT_NEAR (calc.feed.value, calc.spindleSpeed.value * 1.25 / 25.4, 1e-9);
    EXPECT_NEAR (calc.radialEngagement, 25.4 / 1.25, 1e-9);
}
