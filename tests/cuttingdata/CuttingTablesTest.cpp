/*
 * Checks the cutting tables themselves: chip loads by material, chip class and diameter, the
 * material records, surface speeds, coolant factors and annular kerf areas. Some tests sweep the
 * chip-load table for rules such as positive values and no fall with growing diameter, so they
 * guard cells that no test names. Others pin single cells that a change to the tables must keep.
 * The sweep over diameters goes through the calculator's lookup, so it covers the interpolation as
 * well as the data.
 */
#include "cuttingdata/CuttingDataCalc.h"
#include "cuttingdata/CuttingTables.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
/** The cutting chip classes: every class a tool selects (7 and 18 excluded). */
const std::vector<int> cuttingClasses = { 0, 1, 2, 3, 4, 5, 6, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17 };

// Searching backwards from position 0 can match only at the start, so the rest of the text is not
// scanned.
bool startsWith (const std::string& text, const std::string& prefix) { return text.rfind (prefix, 0) == 0; }
} // namespace

TEST (ChipLoadTable, EveryChipLoadOfACuttingClassIsPositive)
{
    for (unsigned m = 0; m < (unsigned) cuttingMaterialCount; ++m)
        for (int k : cuttingClasses)
            for (int i = 0; i < cuttingDiameterCount; ++i)
                EXPECT_GT (cuttingChipLoads[m][k][i], 0) << "material " << m << " class " << k << " column " << i;
}

TEST (ChipLoadTable, TheChipLoadNeverFallsAsTheDiameterGrows)
{
    for (unsigned m = 0; m < (unsigned) cuttingMaterialCount; ++m)
        for (int k : cuttingClasses)
        {
            // Starts again at 0 for each material and class, as loads are compared within one row
            // only.
            double last = 0;
            // Through the calculator's interpolation, between and beyond the breakpoints.
            for (double d = 0.01; d <= 6.0; d += 0.01)
            {
                const double c = CuttingDataCalc::TableChipLoad (m, k, d);
                // An ASSERT ends the whole test at the first fall; a bad row could otherwise
                // report hundreds of steps of 0.01 in.
                ASSERT_GE (c, last) << "material " << m << " class " << k << " at " << d << " in";
                last = c;
            }
        }
}

TEST (ChipLoadTable, AHarderMaterialOfAGroupNeverGetsALargerChipThanASofterOne)
{
    // The groups are prefixes of the material names, so renaming a material can silently take it
    // out of this comparison.
    const char* const groups[] = { "Aluminum:", "Cast Iron:", "Steel:", "Stainless:", "Plastics:", "Nickel Alloy" };
    for (const char* group : groups)
        for (unsigned a = 0; a < (unsigned) cuttingMaterialCount; ++a)
            for (unsigned b = 0; b < (unsigned) cuttingMaterialCount; ++b)
            {
                if (! startsWith (GetCuttingMaterialName (a), group) || ! startsWith (GetCuttingMaterialName (b), group))
                    continue;
                CuttingMaterial ma, mb;
                LoadCuttingMaterial (ma, a);
                LoadCuttingMaterial (mb, b);
                // The loops visit a pair in both orders; this lets through the order where a is
                // harder. It also drops equal hardness and a material paired with itself.
                if (! (ma.typicalHardness > mb.typicalHardness))
                    continue;
                for (int k : cuttingClasses)
                    for (int i = 0; i < cuttingDiameterCount; ++i)
                        EXPECT_LE (cuttingChipLoads[a][k][i], cuttingChipLoads[b][k][i])
                            << GetCuttingMaterialName (a) << " against " << GetCuttingMaterialName (b) << ", class " << k
                            << ", column " << i;
            }
}

TEST (ChipLoadTable, TheGivenRowsAreKeptAsGiven)
{
    const double steelDrill[] = { 0.0005, 0.0015, 0.0021, 0.00275, 0.0036, 0.0045, 0.0065, 0.009, 0.011, 0.0125, 0.0125,
                                  0.0125, 0.0125 };
    // Low carbon steel and the three structural steels share this drill row. Its third value,
    // 0.0021, is the one the calculator's test reads at 0.1875 in.
    for (unsigned m : { 17u, 24u, 25u, 26u })
        for (int i = 0; i < cuttingDiameterCount; ++i)
            EXPECT_DOUBLE_EQ (cuttingChipLoads[m][1][i], steelDrill[i]) << m;
    EXPECT_DOUBLE_EQ (cuttingChipLoads[0][13][5], 0.00588);
    EXPECT_DOUBLE_EQ (cuttingChipLoads[0][16][12], 0.018);
    // Wax and the woods: row 0 times the row multiplier (row 7: 47/15).
    EXPECT_NEAR (cuttingChipLoads[30][7][3], 0.0075 * 47 / 15, 1e-9);
    EXPECT_NEAR (cuttingChipLoads[29][4][12], 0.0342 * 2 / 15, 1e-9);
    // Row 18 stays empty in the table; TableChipLoad gives annular cutters their loads in steps by
    // diameter.
    for (unsigned m = 0; m < (unsigned) cuttingMaterialCount; ++m)
        for (int i = 0; i < cuttingDiameterCount; ++i)
            EXPECT_EQ (cuttingChipLoads[m][18][i], 0) << m;
}

TEST (CuttingMaterial, LoadsTheRecordOfAnIndexAndResetsForOneOutOfRange)
{
    CuttingMaterial m;
    ASSERT_TRUE (LoadCuttingMaterial (m, 13));
    EXPECT_STREQ (GetCuttingMaterialName (13), "Plastics: Soft (Acetal, HDPE, PEEK)");
    EXPECT_EQ (m.typicalHardness, 0);
    EXPECT_EQ (m.minHardness, 0);
    EXPECT_EQ (m.maxHardness, 0);
    EXPECT_DOUBLE_EQ (m.unitPower, 0.08);
    EXPECT_EQ (m.jankaDefault, -1);

    // A default of 0 marks a wood rated by Janka hardness and -1 one that is not, which decides
    // whether a given hardness scales the chip.
    for (unsigned janka : { 30u, 33u })
    {
        ASSERT_TRUE (LoadCuttingMaterial (m, janka));
        EXPECT_EQ (m.jankaDefault, 0) << janka;
    }
    for (unsigned bhn : { 31u, 32u })
    {
        ASSERT_TRUE (LoadCuttingMaterial (m, bhn));
        EXPECT_EQ (m.jankaDefault, -1) << bhn;
        EXPECT_EQ (m.maxHardness, 0) << bhn;
    }

    // m still holds the record of material 32, so these checks show that a failed load clears it.
    // Only the index keeps the value asked for; 33 is the last one that loads.
    EXPECT_FALSE (LoadCuttingMaterial (m, 34));
    EXPECT_EQ (m.index, 34);
    EXPECT_EQ (m.unitPower, 0);
    EXPECT_EQ (m.jankaDefault, -1);
    EXPECT_TRUE (m.coatingText.empty());
}

TEST (CuttingMaterial, TheStructuralSteelsShareTheLowCarbonSteelsDataButNotItsHardness)
{
    // Pairs with steels by position: 175 belongs to material 17, 130 to 24, 140 to 25 and 150 to
    // 26.
    const double typical[] = { 175, 130, 140, 150 };
    const unsigned steels[] = { 17, 24, 25, 26 };
    for (size_t i = 0; i < 4; ++i)
    {
        CuttingMaterial m;
        ASSERT_TRUE (LoadCuttingMaterial (m, steels[i]));
        EXPECT_EQ (m.typicalHardness, typical[i]);
        for (int c = 0; c < 26; ++c)
            EXPECT_EQ (GetCuttingSurfaceSpeed (steels[i], c), GetCuttingSurfaceSpeed (17, c)) << steels[i] << " " << c;
        for (int k = 0; k < cuttingChipClassCount; ++k)
            for (int d = 0; d < cuttingDiameterCount; ++d)
                EXPECT_EQ (cuttingChipLoads[steels[i]][k][d], cuttingChipLoads[17][k][d]);
    }
}

TEST (CuttingTables, SurfaceSpeedsCoolantFactorsAndKerfAreasReadTheirCells)
{
    EXPECT_EQ (GetCuttingSurfaceSpeed (3, 3), 0);          // ductile iron, PCD drill
    EXPECT_EQ (GetCuttingSurfaceSpeed (0, 7), 900);
    EXPECT_EQ (GetCuttingSurfaceSpeed (0, 25), 1800);
    EXPECT_EQ (GetCuttingSurfaceSpeed (33, 17), 8000);     // the woods' row
    EXPECT_EQ (GetCuttingSurfaceSpeed (29, 17), 1894);     // wax has its own
    EXPECT_EQ (GetCuttingSurfaceSpeed (0, 26), 0);
    EXPECT_EQ (GetHighPressureCoolantFactor (0, 7), 1.33);
    EXPECT_EQ (GetHighPressureCoolantFactor (1, 17), 1.33);
    EXPECT_EQ (GetHighPressureCoolantFactor (15, 7), 1.07);
    EXPECT_EQ (GetHighPressureCoolantFactor (20, 7), 2);
    // A cell without a factor reads 0 and not 1, so multiplying a speed by it unchecked would wipe
    // the speed out.
    EXPECT_EQ (GetHighPressureCoolantFactor (20, 3), 0);
    EXPECT_EQ (GetHighPressureCoolantFactor (7, 13), 0);
    EXPECT_EQ (GetHighPressureCoolantFactor (30, 7), 0);

    // The lookup goes up to the next listed diameter, so 0.1 gets the area of the first entry. A
    // diameter beyond the last entry fails instead of reusing it.
    double area = 0;
    ASSERT_TRUE (GetAnnularKerfArea (1.1875, area));
    EXPECT_EQ (area, 0.818);                               // no entry for 1.1875: the next one
    ASSERT_TRUE (GetAnnularKerfArea (0.1, area));
    EXPECT_EQ (area, 0.353);
    EXPECT_FALSE (GetAnnularKerfArea (3.1, area));
}
