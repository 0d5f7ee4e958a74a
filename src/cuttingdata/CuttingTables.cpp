/*
 * Holds the constant data of the speeds-and-feeds calculation and the lookups that read it. One
 * material number, 0 to 33, is the key throughout: it indexes the property rows and the speed rows
 * and selects the coolant factors, coating text and drill advice, while a speed class from 0 to 25
 * picks the column. Some materials share data, so the lookups redirect the number before they
 * index a table. Out-of-range input gives a neutral result, such as 0, false or a default
 * material, instead of reading past an array. Nothing here changes after initialisation, and the
 * lookups need no order of calls.
 */
#include "cuttingdata/CuttingTables.h"

#include <cstddef>

namespace
{
// One material's properties, filled by position, so the field order and the column order of the
// table below must change together.
struct MaterialRow
{
    const char* name;
    // True where hardness is counted on the Janka scale; LoadCuttingMaterial turns this into the
    // sign of jankaDefault.
    bool janka;
    // Typical, min and max are all 0 for materials without a hardness range here, such as
    // graphite, plastics, wax and the woods.
    double typical, min, max, unitPower, carbideSpan, hssSpan, threadMill, pcd;
};

// The position of a row is the material number. The speed rows, the coolant switch, the coating
// switch and the index lists in LoadCuttingMaterial all repeat these numbers, so inserting or
// reordering a row means renumbering every one of them. A row too many fails to compile, but a row
// too few compiles and leaves a zero-filled entry with a null name at the end.
const MaterialRow materials[cuttingMaterialCount] = {
    { "Aluminum: Cast", false, 90, 25, 155, 0.32, 500, 200, 1.07, 0.98 },
    { "Aluminum: Wrought", false, 85, 20, 150, 0.32, 500, 200, 1.08, 0.98 },
    { "Brass", false, 145, 100, 190, 1, 150, 75, 1.38, 1.84 },
    { "Cast Iron: Ductile", false, 245, 160, 330, 1.1, 100, 30, 1.5, 0 },
    { "Cast Iron: Gray", false, 225, 150, 300, 0.6, 150, 30, 1.1, 0 },
    { "Cobalt Chrome (ASTM F75, ISO 5832-4)", false, 397.5, 320, 475, 1.5, 100, 35, 0.8, 0 },
    { "Composite (PCB, Fiberglass)", false, 0, 0, 0, 0.1, 0, 0, 0.74, 0.34 },
    { "Copper Alloy", false, 125, 50, 200, 0.64, 250, 100, 0.54, 2.32 },
    { "Graphite", false, 0, 0, 0, 0.21, 500, 200, 0.8, 0.84 },
    { "Nickel Alloy (High Temp)", false, 250, 100, 400, 2, 20, 7, 0.76, 0 },
    { "Magnesium Alloy", false, 100, 50, 150, 0.16, 400, 200, 0.65, 1.1 },
    { "Nickel Alloy", false, 140, 90, 190, 1.9, 100, 7, 0.76, 0 },
    { "Plastics: Hard (ABS, Nylon, Foam)", false, 0, 0, 0, 0.15, 0, 0, 0.91, 0.77 },
    { "Plastics: Soft (Acetal, HDPE, PEEK)", false, 0, 0, 0, 0.08, 0, 0, 0.4, 0.77 },
    { "Stainless: Austenitic (316)", false, 172.5, 135, 210, 1.5, 100, 40, 0.98, 0 },
    { "Stainless: Martensitic (420)", false, 375, 150, 600, 1.5, 100, 35, 0.98, 0 },
    { "Stainless: Martensitic (17/4PH)", false, 295, 160, 430, 1.5, 100, 35, 0.98, 0 },
    { "Steel: Low Carbon Steel (AISI 1020, DIN 1.0402)", false, 175, 90, 260, 1.1, 100, 90, 1.11, 0 },
    { "Steel: Low Carbon Alloy (AISI 8620, DIN 1.6523)", false, 255, 140, 370, 1.1, 110, 60, 1.11, 0 },
    { "Steel: Medium Carbon Steel (AISI 1045, DIN 1.1191)", false, 235, 180, 290, 1.5, 100, 33, 0.92, 0 },
    { "Steel: Medium Carbon Alloy (AISI 4130, DIN 1.7218)", false, 280, 160, 400, 1.8, 80, 35, 0.92, 0 },
    { "Steel: High Carbon Steel (AISI 1090, DIN 1.1282)", false, 245, 190, 300, 1.5, 100, 33, 0.85, 0 },
    { "Steel: High Carbon Alloy (AISI 52100, DIN 1.7230)", false, 195, 170, 220, 1.8, 75, 40, 0.78, 0 },
    { "Steel: Tool Steel (AISI H13, DIN 1.2344)", false, 475, 200, 750, 2.1, 75, 25, 0.77, 0 },
    { "Steel: Structural Steel (A283C, S235)", false, 130, 90, 260, 1.1, 100, 90, 1.11, 0 },
    { "Steel: Structural Steel (A570Gr40, S275)", false, 140, 90, 260, 1.1, 100, 90, 1.11, 0 },
    { "Steel: Structural Steel (A572Gr50, S355)", false, 150, 90, 260, 1.1, 100, 90, 1.11, 0 },
    { "Titanium Alloy", false, 265, 120, 410, 1.1, 70, 55, 1.5, 0 },
    { "Tungsten Alloy", false, 356.5, 271, 442, 2.9, 150, 30, 1.1, 0 },
    { "Wax", false, 0, 0, 0, 0.15, 0, 0, 0.8, 0 },
    { "Wood: Hardwood", true, 0, 0, 0, 0.15, 0, 0, 0.8, 0 },
    { "Wood: MDF", false, 0, 0, 0, 0.08, 0, 0, 0.8, 0 },
    { "Wood: Plywood", false, 0, 0, 0, 0.08, 0, 0, 0.8, 0 },
    { "Wood: Softwood", true, 0, 0, 0, 0.05, 0, 0, 0.8, 0 },
};

// Surface speeds, ft/min, for speed classes 0 to 25; class 8 (no tool) is 0.
using SpeedRow = double[26];
// Covers materials 0 to 29 only; 30 to 33 use woodRow. A 0 marks a combination without a speed,
// for example material 3 with class 3. The empty rows 24 to 26 hold zeros and only keep the later
// rows at their own index; GetCuttingSurfaceSpeed redirects those materials before it reads.
const SpeedRow speedRows[30] = {
    /*  0 */ { 200, 200, 450, 1100, 300, 464, 600, 900, 0, 850, 220, 660, 240, 1170, 1395, 2200, 495, 1080, 50, 47.5, 150, 125, 700, 725, 600, 1800 },
    /*  1 */ { 200, 200, 675, 1230, 300, 464, 600, 1200, 0, 850, 220, 660, 240, 1560, 1865, 2200, 743, 1600, 50, 47.5, 175, 125, 880, 725, 500, 1800 },
    /*  2 */ { 200, 200, 375, 1030, 125, 406, 350, 800, 0, 680, 220, 385, 240, 960, 900, 2200, 413, 960, 60, 72.6, 180, 72.6, 660, 450, 250, 1200 },
    /*  3 */ { 75, 75, 275, 0, 90, 200, 90, 250, 0, 520, 83, 99, 90, 300, 418, 0, 303, 300, 40, 54, 120, 54, 310, 80, 70, 645 },
    /*  4 */ { 100, 100, 350, 0, 90, 264, 100, 350, 0, 520, 110, 110, 120, 420, 518, 0, 385, 420, 45, 60.75, 135, 60.75, 330, 78, 80, 650 },
    /*  5 */ { 30, 30, 190, 0, 33, 95, 45, 150, 0, 230, 34, 50, 35, 180, 200, 0, 212, 198, 5, 0, 12.5, 0, 100, 23, 25, 165 },
    /*  6 */ { 161, 161, 359, 490, 241, 184, 483, 696, 0, 659, 175, 512, 190, 879, 824, 951, 381, 879, 30, 0, 90, 0, 319, 242, 483, 1392 },
    /*  7 */ { 100, 100, 375, 1300, 120, 170, 350, 600, 0, 465, 110, 385, 120, 720, 900, 2100, 413, 720, 40, 48.4, 120, 48.4, 370, 175, 250, 1200 },
    /*  8 */ { 166, 166, 560, 1800, 249, 150, 498, 996, 0, 706, 183, 548, 200, 1195, 1432, 1670, 617, 1195, 42, 39.9, 147, 105, 690, 249, 415, 1494 },
    /*  9 */ { 15, 15, 60, 0, 15, 90, 15, 60, 0, 105, 17, 17, 18, 72, 96, 0, 66, 72, 10, 15, 25, 15, 70, 50, 35, 175 },
    /* 10 */ { 200, 200, 675, 1230, 350, 450, 600, 1200, 0, 1100, 220, 660, 240, 1440, 1200, 2200, 743, 1440, 50, 0, 175, 0, 1010, 600, 800, 1650 },
    /* 11 */ { 55, 55, 175, 0, 55, 150, 45, 225, 0, 225, 61, 50, 66, 270, 270, 0, 193, 270, 10, 20, 25, 20, 120, 23, 40, 250 },
    /* 12 */ { 189, 189, 422, 720, 284, 288, 569, 820, 0, 776, 207, 604, 224, 1035, 971, 1400, 448, 1035, 50, 0, 175, 0, 500, 438, 569, 1640 },
    /* 13 */ { 347, 347, 773, 720, 521, 288, 1042, 1500, 0, 1421, 378, 1105, 410, 1894, 1776, 1400, 821, 1894, 50, 0, 175, 0, 500, 802, 1042, 3000 },
    /* 14 */ { 45, 45, 65, 0, 45, 140, 75, 250, 0, 345, 50, 83, 54, 300, 300, 0, 379, 300, 18, 36, 45, 45, 250, 55, 70, 400 },
    /* 15 */ { 55, 55, 70, 0, 60, 180, 85, 300, 0, 430, 61, 94, 66, 360, 390, 0, 385, 360, 15, 19.95, 37.5, 19.95, 250, 108, 60, 500 },
    /* 16 */ { 55, 55, 70, 0, 60, 172, 85, 300, 0, 430, 61, 94, 66, 360, 360, 0, 385, 360, 10, 0, 25, 0, 290, 45, 50, 300 },
    /* 17 */ { 90, 90, 250, 0, 80, 239, 160, 350, 0, 650, 99, 176, 108, 420, 498, 0, 275, 420, 38, 80.18, 114, 80.18, 390, 100, 120, 800 },
    /* 18 */ { 60, 60, 250, 0, 70, 239, 100, 275, 0, 480, 66, 110, 72, 330, 529, 0, 275, 330, 32, 38, 96, 65.92, 250, 80, 90, 600 },
    /* 19 */ { 75, 75, 225, 0, 65, 215, 85, 250, 0, 335, 83, 94, 90, 300, 359, 0, 248, 300, 28, 56, 84, 70, 230, 78, 70, 600 },
    /* 20 */ { 70, 70, 225, 0, 65, 200, 75, 200, 0, 470, 77, 83, 84, 240, 314, 0, 248, 240, 26, 52, 78, 65, 230, 65, 70, 600 },
    /* 21 */ { 55, 55, 175, 0, 50, 198, 80, 200, 0, 490, 61, 88, 66, 240, 262, 0, 193, 240, 20, 0, 60, 0, 180, 40, 65, 500 },
    /* 22 */ { 55, 55, 175, 0, 50, 198, 75, 175, 0, 440, 61, 83, 66, 210, 280, 0, 193, 210, 20, 0, 50, 0, 160, 40, 60, 400 },
    /* 23 */ { 45, 45, 150, 0, 40, 175, 80, 200, 0, 400, 50, 88, 64, 240, 240, 0, 165, 240, 20, 0, 50, 0, 160, 48, 70, 400 },
    /* 24-26 read 17 */ {}, {}, {},
    /* 27 */ { 40, 40, 125, 0, 45, 98, 70, 175, 0, 325, 44, 77, 48, 210, 230, 0, 138, 210, 10, 20, 25, 20, 150, 35, 60, 200 },
    /* 28 */ { 80, 80, 270, 0, 75, 210, 90, 300, 0, 420, 80, 95, 90, 360, 409, 0, 345, 360, 30, 40.5, 90, 40.5, 290, 40, 75, 525 },
    /* 29 */ { 729, 729, 1623, 0, 1094, 288, 2188, 3150, 0, 1421, 378, 1105, 410, 1894, 1776, 0, 821, 1894, 78, 0, 234, 0, 2000, 1685, 1042, 3000 },
};
// One row serves all four wood materials, which is why GetWoodSurfaceSpeed needs no material
// argument.
const SpeedRow woodRow = { 347, 347, 773, 0, 521, 288, 1042, 1500, 0, 1421, 378, 1105, 410, 1894, 1776, 0, 821, 8000, 78, 0, 234, 0, 1050, 802, 1042, 3000 };

/** One factor over a list of speed classes. */
struct FactorSpan
{
    double factor;
    // Room for 15 classes and the terminator, and the ferrous and gray iron lists fill it
    // completely. Unused slots are zero-filled, so a short list without its terminator would also
    // match class 0.
    int classes[16];   // ended by -1
};
// The spans are searched in order and the first one listing the class wins. A row that needs fewer
// spans fills the rest with a bare terminator, which matches nothing.
struct CoolantRow
{
    FactorSpan spans[3];
};

// Negative, so it cannot collide with a real speed class, which starts at 0.
constexpr int end = -1;
// The two aluminum rows list the same classes but split them differently: class 6 gets 1.33 here
// and 1.13 in the next row, while class 17 gets 1.33 in both.
const CoolantRow lightAlloy0 = { { { 2, { 0, 1, 2, 3, 9, 10, 12, 16, end } }, { 1.33, { 6, 7, 11, 13, 14, 17, 24, 25, end } }, { 0, { end } } } };
const CoolantRow lightAlloy1 = { { { 1.61, { 0, 1, 2, 3, 9, 10, 12, 16, end } }, { 1.13, { 6, 7, 11, 13, 14, end } }, { 1.33, { 17, 24, 25, end } } } };
const CoolantRow brass = { { { 2, { 0, 1, 2, 3, 9, 10, 12, 16, end } }, { 1.75, { 6, 7, 11, 13, 14, 17, 24, 25, end } }, { 0, { end } } } };
const CoolantRow ferrous = { { { 2, { 0, 1, 2, 6, 7, 9, 10, 11, 12, 13, 14, 16, 17, 24, 25, end } }, { 0, { end } }, { 0, { end } } } };
const CoolantRow martensitic = { { { 1.07, { 0, 1, 2, 6, 7, 9, 10, 11, 12, 13, 14, 16, 17, 24, 25, end } }, { 0, { end } }, { 0, { end } } } };
const CoolantRow grayIron = { { { 2, { 0, 1, 2, 4, 7, 9, 10, 11, 12, 13, 14, 16, 17, 24, 25, end } }, { 0, { end } }, { 0, { end } } } };
const CoolantRow copper = { { { 2, { 0, 1, 2, 3, 9, 10, 12, 16, end } }, { 1.75, { 6, 7, 11, 14, 17, 24, 25, end } }, { 0, { end } } } };
const CoolantRow nickel = { { { 1.5, { 0, 1, 2, 9, 10, 12, 16, end } }, { 2, { 6, 7, 11, 13, 14, 17, 24, 25, end } }, { 0, { end } } } };
const CoolantRow titanium = { { { 1.14, { 0, 1, 2, 9, 10, 12, 16, end } }, { 1.64, { 6, 7, 11, 13, 14, 17, 24, 25, end } }, { 0, { end } } } };

// Maps a material to its shared coolant row, or to null when it has none, as for 5, 6, 8, 10, 12,
// 13 and everything from 29 up.
const CoolantRow* coolantRow (unsigned material)
{
    switch (material)
    {
        case 0: return &lightAlloy0;
        case 1: return &lightAlloy1;
        case 2: return &brass;
        case 3: return &ferrous;
        case 4: case 28: return &grayIron;
        case 7: return &copper;
        case 9: case 11: return &nickel;
        case 15: case 16: return &martensitic;
        case 27: return &titanium;
        // Reached only by numbers without a case of their own, so within 14 to 26 the ferrous row
        // applies to 14 and 17 to 26; 15 and 16 have already returned the martensitic row.
        default: return material >= 14 && material <= 26 ? &ferrous : nullptr;
    }
}

struct KerfPair
{
    double diameter, area;
};
// Must stay sorted by ascending diameter, because GetAnnularKerfArea takes the first entry that is
// large enough. The steps are not uniform: there is no entry between 1.125 and 1.25, so 1.2 uses
// the area of 1.25, which is 0.818.
const KerfPair kerfAreas[] = {
    { 0.25, 0.353 }, { 0.3125, 0.353 }, { 0.375, 0.353 }, { 0.4375, 0.353 }, { 0.5, 0.353 }, { 0.5625, 0.353 },
    { 0.625, 0.353 }, { 0.6875, 0.353 }, { 0.75, 0.353 }, { 0.8125, 0.43 }, { 0.875, 0.418 }, { 0.9375, 0.457 },
    { 1, 0.495 }, { 1.0625, 0.714 }, { 1.125, 0.766 }, { 1.25, 0.818 }, { 1.3125, 0.87 }, { 1.375, 0.921 },
    { 1.4375, 0.973 }, { 1.5, 1.025 }, { 1.5625, 1.077 }, { 1.625, 1.129 }, { 1.6875, 1.181 }, { 1.75, 1.232 },
    { 1.8125, 1.284 }, { 1.875, 1.336 }, { 1.9375, 1.388 }, { 2, 1.44 }, { 2.0625, 1.492 }, { 2.125, 1.543 },
    { 2.25, 1.647 }, { 2.3125, 1.699 }, { 2.375, 1.751 }, { 2.4375, 1.803 }, { 2.5, 1.854 }, { 2.5625, 1.906 },
    { 2.625, 1.958 }, { 2.6875, 2.01 }, { 2.75, 2.062 }, { 2.8125, 2.114 }, { 2.875, 2.166 }, { 2.9375, 2.217 },
    { 3, 2.269 },
};

const char* coatingText (unsigned m)
{
    switch (m)
    {
        case 0: case 1: return "ZrN; TiN; TiAlN";
        case 2: case 7: return "TiN; TiCN";
        case 5: return "TiAlN;TiN";
        case 9: case 11: case 20: return "TiCN; TiAlN";
        case 10: return "TiN; TiAlN";
        case 14: case 17: case 18: case 19: case 24: case 25: case 26: return "TiCN";
        // Wax and the woods, 29 and up, are uncoated; the remaining numbers, such as 3, 8 and 28,
        // fall back to TiAlN.
        default: return m >= 29 ? "Uncoated" : "TiAlN";
    }
}

bool isOneOf (unsigned m, std::initializer_list<unsigned> list)
{
    for (unsigned v : list)
        if (v == m)
            return true;
    return false;
}
} // namespace

// Ascending and unevenly spaced, so interpolation has to divide by the width of the actual
// interval: 0.3 lies (0.3 - 0.25) / 0.125 = 0.4 of the way from 0.25 to 0.375.
const double cuttingDiameterBreakpoints[cuttingDiameterCount] = { 0.0625, 0.125, 0.1875, 0.25, 0.375, 0.5, 0.75,
                                                                  1, 1.5, 2, 3, 4, 5 };

// Overwrites the material even when it returns false: the caller is then left with defaults plus
// the rejected index. A caller that must keep its previous material has to check the index first
// or load into a temporary.
bool LoadCuttingMaterial (CuttingMaterial& material, unsigned index)
{
    material = CuttingMaterial();
    material.index = (int32_t) index;
    // Has to precede the row access below. The index is unsigned, so a negative number converted
    // by the caller arrives as a huge value and is rejected here too.
    if (index >= (unsigned) cuttingMaterialCount)
        return false;
    const MaterialRow& row = materials[index];
    // The working hardness starts at the typical value; keeping both lets a caller replace the
    // first and still know the second.
    material.typicalHardness = material.hardness = row.typical;
    // The sign carries the scale: 0 for the Janka materials, 30 and 33, and -1 for the others.
    material.jankaDefault = row.janka ? 0.0 : -1.0;
    material.unitPower = row.unitPower;
    material.minHardness = row.min;
    material.maxHardness = row.max;
    material.carbideSpeedSpan = row.carbideSpan;
    material.hssSpeedSpan = row.hssSpan;
    material.threadMillFactor = row.threadMill;
    material.pcdFactor = row.pcd;
    material.coatingText = coatingText (index);
    const bool cobaltDrill = isOneOf (index, { 9, 11, 23, 27 });
    material.drillMaterialText = cobaltDrill ? "HP HSS (Cobalt)" : "";
    const bool conventional = isOneOf (index, { 3, 4, 28 });
    const bool split = isOneOf (index, { 5, 9, 11, 14, 15, 16, 21, 23, 27 });
    material.pointStyleText = conventional ? "conventional or split " : split ? "Split or Notched" : "";
    // The first matching group decides: material 3 gives "118 or 135", 5 gives "135", 6 gives "90
    // or 118" and 0 falls through to "118".
    material.pointAngleText = conventional ? "118 or 135" : split ? "135" : isOneOf (index, { 6, 12, 13 }) ? "90 or 118" : "118";
    return true;
}

// Returns static text, never null, so the caller must not free it.
const char* GetCuttingMaterialName (unsigned index) noexcept
{
    return index < (unsigned) cuttingMaterialCount ? materials[index].name : "";
}

double GetWoodSurfaceSpeed (int speedClass) noexcept
{
    return speedClass >= 0 && speedClass < 26 ? woodRow[speedClass] : 0.0;
}

// A result of 0 can mean an argument out of range or a table entry without a speed; the caller
// cannot tell them apart.
double GetCuttingSurfaceSpeed (unsigned material, int speedClass) noexcept
{
    if (speedClass < 0 || speedClass >= 26 || material >= (unsigned) cuttingMaterialCount)
        return 0.0;
    // Must come before the table read, since speedRows ends at material 29.
    if (material >= 30)
        return GetWoodSurfaceSpeed (speedClass);
    // The structural steels share the row of material 17: material 25 with class 2 reads 250 from
    // there instead of the 0 in its own empty row.
    if (material >= 24 && material <= 26)
        material = 17;
    return speedRows[material][speedClass];
}

// Returns 0, not 1, when no factor applies, so a caller that multiplies by the result has to test
// for 0 first. Material 1 with class 7 is found in the second span and gives 1.13; with class 5 it
// is in no span and gives 0.
double GetHighPressureCoolantFactor (unsigned material, int speedClass) noexcept
{
    const CoolantRow* row = coolantRow (material);
    if (row == nullptr)
        return 0.0;
    for (const FactorSpan& span : row->spans)
        for (int c : span.classes)
        {
            // Tested before the match, so a speed class of -1 finds nothing and the zero-filled
            // slots after the terminator are never compared. The break leaves this span only; the
            // search goes on with the next.
            if (c == end)
                break;
            if (c == speedClass)
                return span.factor;
        }
    return 0.0;
}

// Rounds up to the next listed diameter without interpolating. Anything up to 0.25, including 0
// and negative values, gets the first area, 0.353; above 3 there is no entry, so the result is
// false.
bool GetAnnularKerfArea (double diameter, double& area) noexcept
{
    for (const KerfPair& pair : kerfAreas)
        if (pair.diameter >= diameter)
        {
            area = pair.area;
            return true;
        }
    // Clears the output on failure, so a caller that ignores the return value sees 0 and not a
    // stale area.
    area = 0.0;
    return false;
}
