#pragma once

#include <cstdint>
#include <string>

/** The fixed tables of the speeds-and-feeds calculator, in inch units: work
    materials, surface speeds (ft/min) and the high-pressure coolant factors by
    work material and speed class, chip loads (in/tooth) by work material,
    chip class and tool diameter, and the kerf areas of annular cutters.

    Work materials are indexed 0 to 33; 34 means none. Speed classes are 0 to
    26 (8 is used by no tool, 26 has no data), chip classes 0 to 18. The chip
    loads come from data/cuttingdata/ChipLoads.tsv, compiled in. Immutable. */

constexpr int cuttingMaterialCount = 34;
constexpr int cuttingNoMaterial = 34;
constexpr int cuttingSpeedClassCount = 27;
constexpr int cuttingChipClassCount = 19;
constexpr int cuttingDiameterCount = 13;

/** One work material's cutting properties. Reset: index 34, numbers 0,
    jankaDefault -1 (rated in BHN), texts empty. */
struct CuttingMaterial
{
    int32_t index = cuttingNoMaterial;
    double hardness = 0.0;          ///< BHN in use (the operator's value or the typical one)
    double typicalHardness = 0.0;   ///< BHN
    double janka = 0.0;             ///< Janka hardness given by the operator; 0: none
    double jankaDefault = -1.0;     ///< 0: rated in Janka; -1: rated in BHN
    double unitPower = 0.0;         ///< hp per in^3/min
    double minHardness = 0.0;       ///< BHN; 0 with maxHardness 0: no range
    double maxHardness = 0.0;
    double carbideSpeedSpan = 0.0;  ///< ft/min over the hardness range, carbide and PCD tools
    double hssSpeedSpan = 0.0;      ///< the same for the other tool materials
    double threadMillFactor = 0.0;
    double pcdFactor = 0.0;
    std::string coatingText, drillMaterialText, pointStyleText, pointAngleText;

    bool IsJanka() const noexcept { return jankaDefault >= 0.0; }
};

/** Resets the record, stores the index (also one out of range) and, for 0 to
    33, fills every field; false for any other index. */
bool LoadCuttingMaterial (CuttingMaterial& material, unsigned index);

/** The material's name as the operator's list shows it; empty out of range. */
const char* GetCuttingMaterialName (unsigned index) noexcept;

/** Surface speed of a material (0 to 33) and speed class (0 to 25); 0 for
    any other pair. The woods (30 to 33) read WoodSurfaceSpeed. */
double GetCuttingSurfaceSpeed (unsigned material, int speedClass) noexcept;
/** The row of the four woods. */
double GetWoodSurfaceSpeed (int speedClass) noexcept;
/** The high-pressure coolant factor of the cell; 0 where the cell has none. */
double GetHighPressureCoolantFactor (unsigned material, int speedClass) noexcept;

/** The tool diameters of the chip-load columns, inches, ascending. */
extern const double cuttingDiameterBreakpoints[cuttingDiameterCount];
/** The chip-load blocks; materials 24 to 26 hold copies of 17's block. */
extern const double cuttingChipLoads[cuttingMaterialCount][cuttingChipClassCount][cuttingDiameterCount];

/** The kerf area (in^2) of the first annular cutter whose diameter is not
    below the given one; false, with 0, above the largest (3 in). */
bool GetAnnularKerfArea (double diameter, double& area) noexcept;
