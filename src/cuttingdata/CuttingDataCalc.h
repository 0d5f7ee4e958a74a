#pragma once

#include "cuttingdata/CuttingTables.h"
#include "interpreter/state/ToolEntry.h"

#include <cstdint>

struct SettingsStruct;

/** The machine limits and operator percentages the calculator respects, in
    its own units. The defaults are the calculator's own; FromSettings reads
    the settings record (kW, N m, mm/s, mm/s^2). */
struct CuttingLimits
{
    double spindleMin = 500;      ///< rpm
    double spindleMax = 7500;     ///< rpm
    double power = 0;             ///< hp
    double torque = 0;            ///< oz in
    double maxFeed = 400;         ///< in/min
    double maxAcceleration = 20;  ///< g
    double speedAdjust = 100;     ///< percent
    double loadAdjust = 100;      ///< percent

    static CuttingLimits FromSettings (const SettingsStruct& settings);
};

/** The speeds-and-feeds engine: for one tool, one work material and the cut
    (axial depth, radial width, finishing-to-roughing profile) it recommends
    surface speed, spindle speed, chip load and feed, and derives plunge, ramp
    and helix feeds, removal rate, power, torque and tool deflection. Any of
    six values can be fixed; power limiting then works around them.

    Everything is in inches, ft/min, in/min, hp and oz in; the tool is taken
    in millimetres and converted by setTool. Built for one calculation:
    setTool, setMaterial, the inputs, setLimits, compute, then the results.
    compute may fix values of its own while it limits the power, so it runs
    once per object. Pure computation; no global state. */
class CuttingDataCalc
{
public:
    /** A value that the operator may fix; otherwise a result. */
    struct Fixable
    {
        double value = 0;
        bool fixed = false;
    };

    CuttingDataCalc();

    void setTool (const ToolEntry& tool);
    /** An index above 33 changes nothing. A finite hardness replaces the
        typical one: as Janka for a Janka material, else as BHN limited to the
        material's range. */
    void setMaterial (unsigned index, double hardness);
    void setLimits (const CuttingLimits& l) { limits = l; }

    /** False for "Unknown", "Probe" and any type outside 1 to 30. */
    bool compute();

    //==============================================================================
    // Inputs
    double profile = 100;     ///< percent
    bool hsm = false;
    double depth = 0.1;       ///< in
    double width = 0.169;     ///< in; the thread pitch for taps

    // Fixed values or results
    Fixable surfaceSpeed;     ///< base, ft/min
    Fixable chipLoad;         ///< base, in/tooth
    Fixable adjSurfaceSpeed;  ///< ft/min
    Fixable adjChipLoad;      ///< in/tooth
    Fixable feed;             ///< in/min
    Fixable spindleSpeed;     ///< rpm

    //==============================================================================
    // Results
    struct Flags
    {
        bool surfaceSpeedAdjusted = false, chipAdjusted = false, feedLimited = false, speedLimited = false,
             powerLimited = false, torqueLimited = false, belowMinimum = false, givenUp = false;
    };

    double effectiveDiameter = 0;
    double axialEngagement = 0;   ///< percent
    double radialEngagement = 0;  ///< percent; threads per inch for taps
    int32_t speedClass = 0;
    int32_t chipClass = -1;
    double feedPerRev = 0;
    double removalRate = 0;       ///< in^3/min
    double power = 0;             ///< hp
    double torque = 0;            ///< oz in
    double deflection = 0;        ///< in
    double plunge = 0, ramp = 0, helix = 0;   ///< in/min
    Flags flags;

    const ToolEntry& GetTool() const noexcept { return tool; }
    const CuttingMaterial& GetMaterial() const noexcept { return material; }
    const CuttingLimits& GetLimits() const noexcept { return limits; }
    double GetChipThinning() const noexcept { return thinning; }
    double GetEngagementRatio() const noexcept { return engagementRatio; }

    /** Chip class of the tool (-1: none; the chip load is then 0.00001). */
    static int32_t ChipClassOf (const ToolEntry& tool);
    /** Speed class of the tool (26: no cutting data). */
    static int32_t SpeedClassOf (const ToolEntry& tool);
    /** The table's chip load of a material (0 to 33; other: 0.00001) and chip
        class at a diameter: the end columns outside the breakpoints, linear
        between them; chip class 18 has fixed values. */
    static double TableChipLoad (unsigned material, int32_t chipClass, double diameter);
    static double woodSurfaceSpeed (int speedClass) { return GetWoodSurfaceSpeed (speedClass); }

private:
    bool isType (int32_t t) const noexcept { return tool.type == t; }
    bool isMill() const noexcept { return tool.type >= 1 && tool.type <= 12; }
    bool isTap() const noexcept { return tool.type == toolKindTapCut || tool.type == toolKindTapForm; }
    bool hsmApplies() const noexcept;
    bool usesThinning() const noexcept;

    void forceToolValues();
    void computeEffectiveDiameter();
    double materialData();
    double baseChipLoad (int32_t chipClass, bool store);
    double adjustedChipLoad();
    double depthFactor (double h) const;
    void speedsAndFeeds();
    double removalRateOf (double s, double n, double f, double d, double w) const;
    double unitPower() const;
    double deflectionOf (int32_t flutes, double d, double n, double length) const;
    void limitPower();
    double powerCap (double n, bool& torqueCapped) const;
    double minimumChip() const;
    void recompute (double unit, double& watts);
    void clearResults();

    ToolEntry tool;
    CuttingMaterial material;
    CuttingLimits limits;
    double radialThreshold = 0.65;
    double thinning = 1.0;
    double hsmFeedFactor = 1.0;
    double engagementRatio = 0.0;
    bool throughSpindle = false;
    bool highPressure = false;
    double minChip = 0.0;
};
