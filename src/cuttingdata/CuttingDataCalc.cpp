/*
 * Works out cutting speed, spindle speed, chip load, feed, removal rate, power, torque and tool
 * deflection for one tool in one material. It calculates in inches, feet per minute and
 * horsepower; FromSettings and setTool convert the metric inputs. compute prepares the tool, takes
 * base values from the tables, corrects them for engagement and then runs speedsAndFeeds and
 * limitPower. limitPower lowers speed or feed and calls speedsAndFeeds again until the power fits.
 * Values marked fixed are kept instead of derived, and the limiting steps set that mark themselves
 * to hold a reduced value.
 */
#include "cuttingdata/CuttingDataCalc.h"

#include "settings/SettingsStruct.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double pi = 3.14159265358979323846;
constexpr double mmPerInch = 25.4;
constexpr double kwPerHp = 0.745699872;
constexpr double nmPerOzIn = 0.0070615518333333;
// Turns mm/s² into multiples of standard gravity: 9806.65 mm/s² gives 1.
constexpr double gPerMmS2 = 0.00010197162129779;
/** Power (hp) times this over the spindle speed (rpm) is the torque (oz in). */
constexpr double ozInPerHpRpm = 1008480.0;
// Horsepower, about 1000 kW by the factor above; used when no positive power is set.
constexpr double unlimitedPower = 1341.022;

double degrees (double radians) { return radians * 180.0 / pi; }
double radians (double degrees) { return degrees * pi / 180.0; }

bool isCarbide (int32_t m) { return m == toolMaterialCarbide; }
bool isCarbideOrPcd (int32_t m) { return m == toolMaterialCarbide || m == toolMaterialPCD; }
// This and the other range tests rely on the numeric order of the enumerators, so reordering or
// inserting one changes which tools match.
bool isCoated (int32_t c) { return c >= toolCoatingTiN && c <= toolCoatingAlTin; }
bool isHardCoat (int32_t c) { return c == toolCoatingTiAlN || c == toolCoatingAlTin; }
bool isEightMill (int32_t t) { return t >= toolKindEndMill && t <= toolKindDoveTail; }
bool isTwistDrill (int32_t t) { return t == toolKindTwistDrill || t == toolKindParabolicDrill; }
bool isTurning (int32_t t) { return t >= toolKindBore && t <= toolKindTurnThreadInt; }

/** W below the cap, a comparison with NaN counting as below. */
bool belowCap (double w, double cap) { return ! (w >= cap); }
/** The cap above W, a comparison with NaN counting as above. */
bool capExceeds (double cap, double w) { return ! (cap <= w); }
} // namespace

CuttingLimits CuttingLimits::FromSettings (const SettingsStruct& s)
{
    // Converts to the units of the calculation: 7.5 kW becomes about 10.06 hp, and a motion speed
    // of 100 mm/s becomes about 236.2 inches per minute.
    CuttingLimits l;
    l.spindleMax = s.fsSpindleMax;
    l.spindleMin = std::min (s.fsSpindleMin, s.fsSpindleMax);
    l.power = s.fsSpindlePow / kwPerHp;
    // Written as a negation so that NaN is replaced as well as zero and negative power.
    if (! (l.power > 0))
        l.power = unlimitedPower;
    l.torque = s.fsSpindleTor / nmPerOzIn;
    l.maxFeed = s.motionMaxSpeed * 60.0 / mmPerInch;
    l.maxAcceleration = s.motionMaxAcceleration * gPerMmS2;
    l.speedAdjust = (double) s.fsSpindleAdj;
    l.loadAdjust = (double) s.fsLoadAdj;
    return l;
}

CuttingDataCalc::CuttingDataCalc()
{
    LoadCuttingMaterial (material, cuttingNoMaterial);
}

void CuttingDataCalc::setTool (const ToolEntry& t)
{
    // The lengths of the copy go from millimetres to inches, 12.7 to 0.5. The argument must
    // therefore be metric; angles and counts stay as they are.
    tool = t;
    tool.diameter /= mmPerInch;
    tool.totalLength /= mmPerInch;
    tool.length /= mmPerInch;
    tool.shankDiameter /= mmPerInch;
    tool.fluteLength /= mmPerInch;
    tool.cornerRadius /= mmPerInch;
}

void CuttingDataCalc::setMaterial (unsigned index, double hardness)
{
    // An index outside the table keeps the material loaded before.
    if (index >= (unsigned) cuttingMaterialCount)
        return;
    LoadCuttingMaterial (material, index);
    // A hardness that is not finite leaves the values just loaded for the material.
    if (! std::isfinite (hardness))
        return;
    // A Janka value is taken as given, while any other hardness is held within the material's own
    // range.
    if (material.IsJanka())
        material.janka = hardness;
    else
        material.hardness = std::min (std::max (hardness, material.minHardness), material.maxHardness);
}

//==============================================================================
int32_t CuttingDataCalc::SpeedClassOf (const ToolEntry& t)
{
    const int32_t m = t.material, c = t.coating;
    // The class selects the surface speed, but its number is also tested elsewhere: 3 and 15 in
    // adjustedChipLoad, 14 in unitPower, and 7, 13, 14 and 15 in deflectionOf. Renumbering must
    // follow there.
    if (isEightMill (t.type))
    {
        if (isCarbide (m))
            return ! isCoated (c) ? 7 : isHardCoat (c) ? 14 : 13;
        if (m == toolMaterialPCD)
            return 15;
        return isCoated (c) ? 11 : 6;
    }
    if (isTwistDrill (t.type))
    {
        if (isCarbide (m))
            return isCoated (c) ? 16 : 2;
        if (m == toolMaterialPCD)
            return 3;
        if (m == toolMaterialCobalt)
            return 10;
        return isCoated (c) ? 12 : 1;
    }
    if (isTurning (t.type))
        return isCarbide (m) ? 25 : 24;
    switch (t.type)
    {
        case toolKindSlotMill: return isCarbide (m) ? 7 : 6;
        case toolKindThreadMill: return 22;
        case toolKindInsertMill: case toolKindFaceMill: return 17;
        case toolKindInsertDrill: return 9;
        case toolKindCenterDrill: case toolKindReamer: return isCarbide (m) ? 2 : 1;
        case toolKindSpotDrill: return isCarbide (m) ? 2 : 0;
        case toolKindSpadeDrill: return isCarbide (m) ? 2 : 4;
        case toolKindGunDrill: return 5;
        case toolKindAnnularCutter: return 23;
        case toolKindTapCut: return isCarbide (m) ? 20 : 18;
        case toolKindTapForm: return isCarbide (m) ? 21 : 19;
        default: return 26;
    }
}

int32_t CuttingDataCalc::ChipClassOf (const ToolEntry& t)
{
    const int32_t m = t.material, c = t.coating;
    // Chip classes are numbered apart from speed classes: an uncoated carbide mill of this group
    // has speed class 7 but chip class 6. A result of −1 means that no table row applies.
    if (isEightMill (t.type))
    {
        if (isCarbide (m))
            return ! isCoated (c) ? 6 : isHardCoat (c) ? 13 : 12;
        if (m == toolMaterialPCD)
            return 13;
        return isCoated (c) ? 10 : 5;
    }
    if (isTwistDrill (t.type))
    {
        if (isCarbide (m))
            return isCoated (c) ? 14 : 2;
        if (m == toolMaterialPCD)
            return 13;
        if (m == toolMaterialCobalt)
            return 9;
        return isCoated (c) ? 11 : 1;
    }
    if (isTurning (t.type))
        return isCarbide (m) ? 17 : 16;
    switch (t.type)
    {
        case toolKindSlotMill: return isCarbide (m) ? 6 : 5;
        case toolKindThreadMill: return 6;
        case toolKindInsertMill: case toolKindFaceMill: return 15;
        case toolKindInsertDrill: return 8;
        case toolKindCenterDrill: case toolKindReamer: return isCarbide (m) ? 2 : 1;
        case toolKindSpotDrill: return 0;
        case toolKindSpadeDrill: return 3;
        case toolKindGunDrill: return 4;
        case toolKindAnnularCutter: return 18;
        default: return -1;
    }
}

double CuttingDataCalc::TableChipLoad (unsigned m, int32_t chipClass, double d)
{
    // Depends on the diameter alone, so it is answered before the material and class are checked.
    if (chipClass == 18)
        return d <= 1 ? 0.003 : d <= 2.5 ? 0.004 : 0.005;
    // A tiny positive load instead of zero, for a material or class outside the table.
    if (m >= (unsigned) cuttingMaterialCount || chipClass < 0 || chipClass >= cuttingChipClassCount)
        return 0.00001;
    const double* row = cuttingChipLoads[m][chipClass];
    const double* x = cuttingDiameterBreakpoints;
    if (d <= x[0])
        return row[0];
    if (d >= x[cuttingDiameterCount - 1])
        return row[cuttingDiameterCount - 1];
    // Interpolates linearly between neighbouring columns. With breakpoints 0.25 and 0.5 and loads
    // 0.001 and 0.002, a diameter of 0.3 gives 0.001 + 0.05 / 0.25 * 0.001 = 0.0012.
    for (int i = 1; i < cuttingDiameterCount; ++i)
        if (d <= x[i])
        {
            if (d == x[i])
                return row[i];
            return row[i - 1] + (d - x[i - 1]) / (x[i] - x[i - 1]) * (row[i] - row[i - 1]);
        }
    // A NaN diameter.
    return row[0];
}

//==============================================================================
bool CuttingDataCalc::hsmApplies() const noexcept
{
    return hsm && usesThinning();
}

bool CuttingDataCalc::usesThinning() const noexcept
{
    return (tool.type >= toolKindEndMill && tool.type <= toolKindLollipop) || tool.type == toolKindInsertMill
           || tool.type == toolKindFaceMill;
}

void CuttingDataCalc::clearResults()
{
    // Only results and flags are reset. Fixed marks set by an earlier limiting pass remain, so the
    // next compute takes those values as given.
    flags = Flags();
    removalRate = power = torque = deflection = plunge = ramp = helix = 0;
}

void CuttingDataCalc::forceToolValues()
{
    const int32_t t = tool.type;
    // This threshold stands when the surface speed is fixed; otherwise materialData sets it again
    // from the material.
    radialThreshold = isMill() && t != toolKindSlotMill ? 0.65 : 1.0;
    if (t == toolKindSlotMill || t == toolKindThreadMill || t == toolKindAnnularCutter)
        tool.taperAngle = 90;
    else if (t >= toolKindTwistDrill && t <= toolKindReamer)
    {
        tool.fluteCount = 2;
        tool.taperAngle = 90;
    }
    else if (t >= toolKindTapCut && t <= toolKindTurnThreadInt)
    {
        tool.fluteCount = 1;
        tool.taperAngle = 90;
    }
    else if (tool.taperAngle <= 0)
        tool.taperAngle = 90;
}

void CuttingDataCalc::computeEffectiveDiameter()
{
    // The diameter that really cuts at this depth. For a ball it is the chord at depth d: D = 0.5
    // and d = 0.1 give 2 * sqrt(0.0625 − 0.0225) = 0.4. Above the ball a tapered tool widens until
    // it reaches D at the full flute length. For turning kinds, width takes the place of the
    // diameter.
    const double D = tool.diameter, d = depth;
    if (tool.type >= toolKindTurnExt && tool.type <= toolKindTurnThreadInt)
        effectiveDiameter = width;
    else if (isType (toolKindBallNose))
    {
        const double r = D / 2;
        if (d <= r)
            effectiveDiameter = 2 * std::sqrt (r * r - (r - d) * (r - d));
        else if (tool.taperAngle <= 89)
            effectiveDiameter = std::max (0.0, D - 2 * std::tan (radians (tool.taperAngle / 2.0)) * (tool.fluteLength - d));
        else
            effectiveDiameter = D;
    }
    else
        effectiveDiameter = D;
    // A cut cannot be wider than the part of the tool that is engaged. Turning is left out because
    // its effective diameter is the width itself.
    if (! (tool.type >= toolKindTurnExt && tool.type <= toolKindTurnThreadInt) && width > effectiveDiameter)
        width = effectiveDiameter;
}

double CuttingDataCalc::materialData()
{
    // The cast turns a negative index into a huge one, so a single comparison rejects both ends
    // and the speed stays 0.
    const unsigned m = (unsigned) material.index;
    double s = 0, f = 0;
    if (m < (unsigned) cuttingMaterialCount)
    {
        s = m >= 30 ? woodSurfaceSpeed (speedClass) : GetCuttingSurfaceSpeed (m, speedClass);
        f = GetHighPressureCoolantFactor (m, speedClass);
    }
    const int32_t t = tool.type;
    if (t == toolKindSlotMill || t == toolKindTurnGrooveExt || t == toolKindTurnGrooveInt)
        s *= 0.75;
    else if (t == toolKindTurnThreadExt || t == toolKindTurnThreadInt)
        s *= 0.6;

    // Materials without a hardness range get 1.0, so compute lowers their speed only for widths
    // beyond the full diameter.
    radialThreshold = material.maxHardness != 0 ? 0.65 : 1.0;
    if (! isMill() || t == toolKindSlotMill)
        radialThreshold = 1.0;

    if (material.maxHardness != 0 && material.hardness != 0)
    {
        // The softest material of the range gains half the span, the hardest loses half.
        const double span = isCarbideOrPcd (tool.material) ? material.carbideSpeedSpan : material.hssSpeedSpan;
        // Bounded by 40 percent of the speed, so hardness moves it by 20 percent at most. With s =
        // 300, a span of 100 and hardness 125 in a range of 100 to 200, delta is 70 and the speed
        // gains 0.25 * 70 = 17.5.
        const double delta = std::min (0.7 * span, 0.4 * s);
        const double h = std::min (std::max (material.hardness, material.minHardness), material.maxHardness);
        s += (0.5 - (h - material.minHardness) / (material.maxHardness - material.minHardness)) * delta;
    }
    if (highPressure && f > 0)
        s *= f;
    return s;
}

double CuttingDataCalc::baseChipLoad (int32_t chipClass, bool store)
{
    const double D = tool.diameter;
    const int32_t t = tool.type;
    double c;
    // A given chip load skips the table and its corrections; only the slot mill still goes on to
    // the width rule below.
    if (chipLoad.fixed)
    {
        c = chipLoad.value;
        if (t != toolKindSlotMill)
            return c;
    }
    else
    {
        c = TableChipLoad ((unsigned) material.index, chipClass, D);
        if (t == toolKindSlotMill)
            c = tool.material == toolMaterialCobalt || isCarbideOrPcd (tool.material) ? 0.00085 : 0.0012;
        else if (t == toolKindThreadMill)
            c *= material.index < cuttingMaterialCount ? material.threadMillFactor * 0.6 : 0.48;
        else if (t == toolKindSpotDrill)
            c *= 2;
        else if (t >= toolKindTurnGrooveExt && t <= toolKindTurnThreadInt)
            c *= 0.35;

        if (material.janka > 0)
        {
            // The pieces join without a jump: 1.25 near 0, 1 at 1000, 0.75 at 2500 and 0.5 from
            // 5000 up. A value of 1750 gives 0.875.
            const double j = material.janka;
            const double factor = j < 1000 ? 1.25 - 0.25 * j / 1000
                                : j < 2500 ? 1 - 0.25 * (j - 1000) / 1500
                                : j > 5000 ? 0.5
                                : 0.75 - 0.25 * (j - 2500) / 2500;
            c *= factor;
        }
        // minimumChip reads this value later, so calls that only need a ratio pass store as false
        // to leave it alone.
        if (store)
            chipLoad.value = c;
        if (t != toolKindSlotMill)
        {
            if (tool.cornerRadius > 0.03 && (t == toolKindInsertMill || t == toolKindFaceMill))
                c *= 1.25;
            return c;
        }
    }

    // A slot mill's chip thins with the width of the cut.
    const double w = width;
    // Each row holds an upper width and two numbers, for materials with maxHardness up to 150 and
    // for the others. Width 0.6 picks the row of 0.7. The last row catches every remaining width
    // and gives 0, which leads to the floor below.
    const double pairs[8][3] = { { 0.5, 12, 10 }, { 0.7, 9.6, 8 }, { 1, 7.2, 6 }, { 1.34, 6, 5 },
                                 { 1.85, 4.8, 4 }, { 3.15, 3.6, 3 }, { 4.92, 2.4, 2 }, { HUGE_VAL, 0, 0 } };
    double n = 0;
    for (const auto& p : pairs)
        if (w < p[0] || p[0] == HUGE_VAL)
        {
            n = material.maxHardness <= 150 ? p[1] : p[2];
            break;
        }
    const double h = D * pi * n / tool.fluteCount;
    c *= std::min (h, 1.5);
    // The floor comes before the last two factors, so the returned load can be smaller than
    // 0.0001.
    if (c < 0.0001)
        c = 0.0001;
    c *= 0.3076923076923077;
    if (depth < 0.031)
        c *= 0.5;
    return c;
}

double CuttingDataCalc::depthFactor (double h) const
{
    // h is the depth in percent of the effective diameter. A twist drill loses chip load in steps
    // of slope: 400 gives 0.95 and 1100 gives 0.45.
    if (isType (toolKindTwistDrill))
    {
        if (h < 300) return 1;
        if (h <= 500) return 1 - 0.1 * (h - 300) / 200;
        if (h <= 700) return 0.9 - 0.1 * (h - 500) / 200;
        if (h <= 1500) return 0.8 - 0.7 * (h - 700) / 800;
        return 0.1;
    }
    if (isType (toolKindParabolicDrill) || width / tool.diameter * 100 < 20)
        return 1;
    // Materials without a hardness range keep 1.4 times the load in deep cuts. The min for 100 to
    // 200 percent stops that from exceeding 1: at 100 percent, 0.9 * 1.4 = 1.26 is held to 1.
    const double e = material.maxHardness == 0 ? 1.4 : 1.0;
    if (h < 50) return 1;
    if (h < 100) return 1 - 0.1 * (h - 50) / 50;
    if (h < 200) return std::min ((0.9 - 0.4 * (h - 100) / 100) * e, 1 - 0.1 * (h - 100) / 100);
    if (h < 300) return (0.5 - 0.1 * (h - 200) / 100) * e;
    if (h < 400) return (0.4 - 0.1 * (h - 300) / 100) * e;
    if (h <= 700) return (0.3 - 0.1 * (h - 400) / 300) * e;
    // adjustedChipLoad raises this zero to the minimum chip.
    return 0;
}

double CuttingDataCalc::minimumChip() const
{
    const double divisor = material.maxHardness == 0 ? 40 : effectiveDiameter >= 0.125 ? 5 : 3;
    // Needs chipLoad.value, so baseChipLoad must have stored it first. A load of 0.004 with
    // divisor 5 gives 0.0008 * 1.1 = 0.00088; a quotient above 0.001 gives 0.0011.
    const double q = chipLoad.value / divisor;
    return q > 0.001 ? 0.0011 : q * 1.1;
}

double CuttingDataCalc::adjustedChipLoad()
{
    // Taps take their chip load from width in speedsAndFeeds, so they need only a positive value
    // here.
    if (isTap() || tool.type < 1 || tool.type > 30)
        return 0.00001;
    const int32_t a = chipClass;
    const double D = tool.diameter;
    double b;
    if (D >= 0.0625)
        b = baseChipLoad (a, true);
    else
    {
        // Below the smallest column the chip shrinks with the diameter, never above the table value.
        const double k = material.maxHardness > 561 ? 0.0134 : 0.0201;
        b = std::min (baseChipLoad (a, true) / baseChipLoad (6, false) * D * k, baseChipLoad (a, false));
    }
    if ((speedClass == 3 || speedClass == 15) && material.pcdFactor > 0)
    {
        if (speedClass == 3)
            b *= material.pcdFactor * (material.pcdFactor > 1 ? 0.5 : 0.84);
        else
            b *= material.pcdFactor;
    }
    if (isType (toolKindSerratedMill))
        b *= 1.38;
    else if (isType (toolKindVBit) && tool.taperAngle > 0)
        b *= 0.25;
    else if (isType (toolKindDoveTail) && tool.taperAngle > 0)
        b /= 3;
    else if (isType (toolKindChamfer))
        b *= 0.8;

    b *= depthFactor (axialEngagement);

    // Kept in the member as well, because limitPower stops cutting the feed at this chip.
    const double m = minChip = minimumChip();
    b = std::max (b, m);
    // Profiles 1 to 100 blend from the minimum to the full chip load: with m = 0.001, b = 0.004
    // and profile 34 the result is 0.001 + 33 / 99 * 0.003 = 0.002.
    if (profile < 1)
        b = m;
    else if (profile <= 100)
        b = m + (profile - 1) / 99 * (b - m);
    if (tool.type >= 1 && tool.type <= 14 && throughSpindle)
        b *= 1.15;
    b = limits.loadAdjust / 100 * b;
    // Repeated because the percentage above may have pushed the load under the minimum.
    return std::max (b, m);
}

//==============================================================================
void CuttingDataCalc::speedsAndFeeds()
{
    const double De = effectiveDiameter, D = tool.diameter;
    double& n = spindleSpeed.value;
    const double Q = engagementRatio;
    // 3.82 is 12 / π rounded, for feet per minute and inches: 300 on a diameter of 0.5 gives 2292
    // rpm.
    if (! spindleSpeed.fixed)
        n = adjSurfaceSpeed.value * 3.82 / De;

    // The starting value is the formula below at a ratio of 1, so the factor runs on smoothly once
    // Q passes 1.
    double speedFactor = 1.19208500815448;
    if (Q > 1)
    {
        speedFactor = 1.46 * std::sqrt (Q / 1.5);
        if (! std::isfinite (speedFactor))
            speedFactor = 1;
    }
    if (hsmApplies() && ! spindleSpeed.fixed)
        n *= speedFactor;

    bool surfaceFromSpeed = true;
    if (limits.spindleMax > 0 && n > limits.spindleMax)
    {
        // A fixed speed is kept even above the maximum; only the flag is updated.
        if (spindleSpeed.fixed)
            flags.belowMinimum = limits.spindleMin - 1 > n;
        else
        {
            n = limits.spindleMax;
            flags.speedLimited = true;
            if (limits.spindleMax < limits.spindleMin - 1)
            {
                n = limits.spindleMin;
                flags.belowMinimum = true;
            }
        }
    }
    else
    {
        // One revolution of tolerance: with a minimum of 1000, a speed of 999.5 passes while 998
        // is raised. The flag stays set after raising, and limitPower chooses its first step by
        // it.
        flags.belowMinimum = limits.spindleMin - 1 > n;
        if (flags.belowMinimum && ! spindleSpeed.fixed)
        {
            n = limits.spindleMin;
            flags.speedLimited = true;
        }
        if (! flags.belowMinimum && ! spindleSpeed.fixed)
        {
            // The speed follows the surface speed; only HSM moved it.
            surfaceFromSpeed = false;
            if (hsmApplies() && ! adjSurfaceSpeed.fixed)
                adjSurfaceSpeed.value = De * pi * n / 12;
        }
    }
    // The spindle speed was clamped or is given, so the surface speed is worked back from it: 2292
    // rpm on 0.5 gives 300 again.
    if (surfaceFromSpeed && ! adjSurfaceSpeed.fixed)
    {
        flags.surfaceSpeedAdjusted = true;
        adjSurfaceSpeed.value = De * pi * n / 12;
    }

    // Built like the speed factor: the starting value is the formula below at a ratio of 1.
    hsmFeedFactor = 1.2206623884869503;
    if (Q > 1)
    {
        hsmFeedFactor = 1.3 * 1.15 * std::sqrt (Q / 1.5);
        if (! std::isfinite (hsmFeedFactor))
            hsmFeedFactor = 1;
    }

    const double flutes = tool.fluteCount;
    double& chip = adjChipLoad.value;
    if (! feed.fixed)
    {
        if (usesThinning())
            feed.value = n * flutes * chip * thinning * (hsmApplies() ? hsmFeedFactor : 1.0);
        else
            feed.value = n * flutes * chip;
    }
    // Marking the feed as fixed makes the next step derive the chip load from it, and later passes
    // keep the limited feed.
    if (limits.maxFeed > 0 && feed.value > limits.maxFeed)
    {
        feed.value = limits.maxFeed;
        feed.fixed = true;
        flags.feedLimited = true;
    }
    if (feed.fixed && ! adjChipLoad.fixed)
    {
        chip = feed.value / (n * flutes) / thinning;
        flags.chipAdjusted = true;
    }
    feedPerRev = chip * flutes;

    if (isTap())
    {
        // For a tap, width is the advance per revolution, so feed and speed are tied: 0.05 at 500
        // rpm needs 25 inches per minute. A derived feed that the machine cannot reach becomes 0,
        // since a merely capped one would no longer match the thread.
        const double p = width;
        feedPerRev = p;
        if (feed.fixed)
        {
            if (! adjChipLoad.fixed)
            {
                chip = p;
                flags.chipAdjusted = true;
            }
        }
        else
        {
            if (! adjChipLoad.fixed)
                chip = p;
            feed.value = p * n;
            if (limits.maxFeed <= 0 || feed.value > limits.maxFeed)
                feed.value = 0;
        }
    }

    // The feed of a single tooth, held below the machine limit and the side feed.
    plunge = std::min ({ n * chip, limits.maxFeed, feed.value });

    // A ramp or a helix mixes the feed of the side cut with the plunge of one
    // tooth by the angle of descent; the ramp is held below the acceleration
    // limit of the circle it would run on.
    const double f = feed.value;
    // The angle of descent over one circumference as a share of 90 degrees. A depth of π * D is 45
    // degrees, so l = 0.5; a feed of 40 with 4 flutes then gives 20 + 5 = 25.
    double l = pi * D > 0 ? std::min (degrees (std::atan (depth / (pi * D))) / 90, 1.0) : 0.0;
    double p = std::fabs (f * (1 - l) + l * f / flutes);
    const double a = p * p / (D / 2) / 1389918.9;
    p *= std::min (limits.maxAcceleration / std::fabs (a), 1.0);
    ramp = std::min (p, f);
    // The same blend on a circle 1.5 times as long, without the acceleration limit.
    const double m = 1.5 * pi * D > 0 ? std::min (degrees (std::atan (depth / (1.5 * pi * D))) / 90, 1.0) : 0.0;
    helix = std::min (f * (1 - m) + m * f / flutes, f);
}

double CuttingDataCalc::removalRateOf (double s, double n, double f, double d, double w) const
{
    const int32_t t = tool.type;
    const double D = tool.diameter;
    // Surface speed in inches per minute times feed per revolution times depth: 300 * 12 * 0.01 *
    // 0.1 = 3.6 cubic inches per minute.
    if (isTurning (t))
        return s * 12 * (f / n) * d;
    switch (t)
    {
        case toolKindTwistDrill: case toolKindParabolicDrill: case toolKindInsertDrill:
        case toolKindSpotDrill: case toolKindSpadeDrill: case toolKindGunDrill:
            return pi * w * w / 4 * f;
        case toolKindAnnularCutter:
        {
            double area = 0;
            // Only the ring is cut when its area is known; otherwise the whole hole counts.
            if (D <= 3 && GetAnnularKerfArea (D, area))
                return f * area;
            return pi * w * w / 4 * f;
        }
        case toolKindReamer:
            // A reamer removes a ring 0.004 thick on each side.
            return pi / 4 * (w * w - (w - 0.008) * (w - 0.008)) * f;
        case toolKindTapCut: case toolKindTapForm:
            return pi / 4 * (w * w - (0.9 * w) * (0.9 * w)) * f;
        case toolKindBallNose: case toolKindLollipop:
        {
            if (t == toolKindLollipop)
                d = std::min (d, D);
            // Takes the circle segment below the ball's centre, scaled by width over diameter, and
            // adds a rectangle for the depth above it. At d = r the segment is half the circle.
            const double r = D / 2, h = std::min (r, d);
            const double segment = r * r * std::acos ((r - h) / r) - std::sqrt (2 * r * h - h * h) * (r - h);
            double area = w / D * segment;
            if (d > r)
                area += w * (d - r);
            return area * f;
        }
        default:
            return f * d * w;
    }
}

double CuttingDataCalc::unitPower() const
{
    if (material.index >= cuttingMaterialCount)
        return 0.21;
    double u = material.unitPower;
    const int32_t t = tool.type;
    // Milling factors multiply: a full-width cut that has some depth takes 1.21 * 0.6 = 0.726 of
    // the material's unit power.
    if (isMill() && t != toolKindSlotMill)
    {
        if (depth > 0)
        {
            const double r = width / tool.diameter;
            if (r >= 1)
                u *= 1.21;
            else if (r > 0.66)
                u *= 1.11;
        }
        if (speedClass == 14)
            u *= 0.9;
        if (t == toolKindSerratedMill)
            u *= 0.9;
        u *= 0.6;
    }
    else if (isTwistDrill (t))
        u *= material.index == 3 || material.index == 4 ? 1.4 : 0.88;
    return u;
}

double CuttingDataCalc::deflectionOf (int32_t z, double d, double n, double length) const
{
    (void) d;
    const double D = tool.diameter, shank = tool.shankDiameter;
    // Torque in ounce-inches, divided by 16 and by the radius, is the force at the edge: 16 on a
    // diameter of 0.5 gives 4 pounds. It reads the member power, which must be set before the
    // call.
    double force = n > 0 ? (power * ozInPerHpRpm / n) * 0.0625 / (D / 2) : 0;   // pounds
    const double de = std::min (D, shank);
    if (de < 0.125)
        force *= 2;
    const bool stiff = speedClass == 7 || speedClass == 13 || speedClass == 14 || speedClass == 15;
    // The stiff classes bend a third as much under the same force.
    const double e = stiff ? 90000000.0 : 30000000.0;
    const double c = z >= 0 && z <= 2 ? 11.895 : z == 3 ? 12.45 : 13.575;
    const double k = z == 1 || z == 2 ? 0.974 : z == 3 ? 0.965 : 0.95;
    // Flutes count only as far as the tool length; when they cover all of it the shank part is
    // zero.
    const double lf = std::min (tool.fluteLength, length);
    const double ls = std::max (length - lf, 0.0);
    // Shank and fluted part as two cantilever sections in series.
    return force * 11.895 / e * std::pow (ls * ls * ls / std::pow (shank, 4), 0.95)
           + force * c / e * std::pow (lf * lf * lf / std::pow (de, 4), k);
}

//==============================================================================
double CuttingDataCalc::powerCap (double n, bool& torqueCapped) const
{
    const double pmax = limits.power, t = limits.torque;
    const double quotient = n > 0 ? pmax * ozInPerHpRpm / n : 0;
    torqueCapped = false;
    // The torque limit rules at low speed. With 3 hp at 1000 rpm the torque would be about 3025
    // ounce-inches, so a limit of 1000 allows only about 0.99 hp. A torque limit of 0 means none.
    if (t > 0 && t < quotient)
    {
        torqueCapped = true;
        return n * t / ozInPerHpRpm;
    }
    return pmax;
}

void CuttingDataCalc::recompute (double unit, double& watts)
{
    // Any changed speed or feed must run through the whole chain before its power is known. The
    // result is horsepower, as powerCap returns it.
    speedsAndFeeds();
    removalRate = removalRateOf (adjSurfaceSpeed.value, spindleSpeed.value, feed.value, depth, width);
    watts = unit * removalRate;
}

void CuttingDataCalc::limitPower()
{
    const double unit = unitPower();
    double w = unit * removalRate;
    // One budget of passes shared by all the loops below, so they end even if the power never
    // fits.
    int z = 100;
    bool capped = false;
    double cap = powerCap (spindleSpeed.value, capped);
    // Stage a lowers the surface speed, the b stages recompute once when the speed is under the
    // minimum, c lowers the feed, d lowers the surface speed further and e gives up. A fixed
    // spindle speed starts at c, so the given speed is not touched before e.
    enum class Stage { a, bKeep, bSet, c, d, e, done } stage;

    // With a negligible or NaN cap nothing is reduced, but power, torque and deflection are still
    // filled in.
    if (! (cap > 0.001))
        stage = Stage::done;
    else if (spindleSpeed.fixed)
        stage = Stage::c;
    else if (belowCap (w, cap))
        stage = flags.belowMinimum ? Stage::bKeep : Stage::c;
    else
        stage = flags.belowMinimum ? Stage::bKeep : Stage::a;

    if (stage == Stage::a)
    {
        stage = flags.belowMinimum ? Stage::bSet : Stage::c;
        for (int pass = 1; pass <= 6; ++pass)
        {
            // Without this mark speedsAndFeeds could write its own surface speed over the reduced
            // one, and the passes would not add up.
            adjSurfaceSpeed.fixed = true;
            flags.surfaceSpeedAdjusted = flags.speedLimited = flags.powerLimited = true;
            flags.torqueLimited = capped;
            adjSurfaceSpeed.value *= 0.95;
            recompute (unit, w);
            --z;
            // A cap set by torque falls with the spindle speed, so the lowest one seen is kept.
            cap = std::min (cap, powerCap (spindleSpeed.value, capped));
            if (belowCap (w, cap))
            {
                stage = Stage::done;
                break;
            }
            if (pass < 6 && flags.belowMinimum)
            {
                stage = Stage::bSet;
                break;
            }
            stage = flags.belowMinimum ? Stage::bSet : Stage::c;
        }
    }
    if (stage == Stage::bKeep || stage == Stage::bSet)
    {
        if (stage == Stage::bSet)
        {
            spindleSpeed.value = limits.spindleMin + 2;
            flags.speedLimited = true;
        }
        recompute (unit, w);
        cap = powerCap (spindleSpeed.value, capped);
        stage = Stage::c;
    }
    if (stage == Stage::c)
    {
        stage = Stage::d;
        if (capExceeds (cap, w))
            stage = Stage::done;
        else
        {
            // The chip load that the feed stands for, with thinning and the HSM factor included; a
            // tap uses its advance per revolution.
            const auto effectiveChip = [this] {
                return isTap() ? width : adjChipLoad.value * thinning * (hsmApplies() ? hsmFeedFactor : 1.0);
            };
            while (effectiveChip() > minChip && z > 0)
            {
                // The first cut of a derived feed is a double step: 40 goes to 36.1, then to about
                // 34.3.
                feed.value *= feed.fixed ? 0.95 : 0.95 * 0.95;
                feed.fixed = true;
                flags.feedLimited = flags.powerLimited = true;
                flags.torqueLimited = capped;
                recompute (unit, w);
                --z;
                if (capExceeds (cap, w))
                {
                    stage = Stage::done;
                    break;
                }
            }
        }
    }
    if (stage == Stage::d)
    {
        stage = Stage::e;
        if (capExceeds (cap, w))
            stage = Stage::done;
        else
        {
            flags.powerLimited = true;
            flags.torqueLimited = capped;
            // A fixed spindle speed rules this loop out, so such a cut goes straight to stage e.
            if (! spindleSpeed.fixed)
                while (z > 0)
                {
                    adjSurfaceSpeed.value *= 0.9;
                    adjSurfaceSpeed.fixed = true;
                    flags.surfaceSpeedAdjusted = flags.speedLimited = true;
                    recompute (unit, w);
                    --z;
                    if (capExceeds (cap, w))
                    {
                        stage = Stage::done;
                        break;
                    }
                }
        }
    }
    if (stage == Stage::e)
    {
        // Both are fixed at zero so that speedsAndFeeds does not derive one from the other again.
        adjSurfaceSpeed.fixed = spindleSpeed.fixed = true;
        flags.surfaceSpeedAdjusted = flags.givenUp = true;
        adjSurfaceSpeed.value = spindleSpeed.value = 0;
        recompute (unit, w);
    }

    // Must come before deflectionOf, which reads it.
    power = w;
    const double n = spindleSpeed.value;
    torque = n > 0 ? w * ozInPerHpRpm / n : 0;
    deflection = deflectionOf (tool.fluteCount, depth, n, tool.length);
}

//==============================================================================
bool CuttingDataCalc::compute()
{
    clearResults();
    effectiveDiameter = axialEngagement = radialEngagement = feedPerRev = 0;
    if (tool.type == toolKindUnknown)
        return false;

    // Comes before the effective diameter, which depends on the taper angle and on the width
    // filled in below.
    forceToolValues();
    if (width == 0)
        width = tool.diameter;
    throughSpindle = tool.coolant > 1;
    highPressure = tool.coolant == 3;
    if (limits.spindleMin > limits.spindleMax)
        limits.spindleMin = limits.spindleMax;
    if (! (limits.power > 0))
        limits.power = unlimitedPower;

    computeEffectiveDiameter();
    const double De = effectiveDiameter;
    // Both engagements are percentages: a depth of 0.25 on 0.5 gives 50. For a tap the radial one
    // becomes threads per inch, 20 for a width of 0.05.
    axialEngagement = depth / De * 100;
    radialEngagement = width > De ? 100 : width / De * 100;
    if (isTap())
        radialEngagement = width > 0 ? 1 / width : 0;
    if (tool.type < 1 || tool.type > 30)
    {
        speedClass = 26;
        return false;
    }

    speedClass = SpeedClassOf (tool);
    chipClass = ChipClassOf (tool);
    // materialData also sets radialThreshold, so this line must stay ahead of the width correction
    // that uses it.
    double s0 = surfaceSpeed.fixed ? surfaceSpeed.value : (surfaceSpeed.value = materialData());

    double u = 1;
    const double x = width / tool.diameter - radialThreshold;
    // A full-width cut with a threshold of 0.65 has x = 0.35 and loses 5 percent of its speed.
    if (isMill() && x >= 0)
        u = 1 - 0.05 * x / 0.35;
    if (profile < 100)
        s0 *= 0.9;
    double s = limits.speedAdjust / 100 * u * s0;

    double c = adjustedChipLoad();
    if (isType (toolKindCenterDrill))
    {
        s *= 0.8;
        c /= 1.7;
    }
    else if (isType (toolKindSpotDrill) || isType (toolKindSpadeDrill))
        c *= baseChipLoad (2, false) / baseChipLoad (1, false);
    else if (isType (toolKindReamer))
    {
        s *= 0.5;
        c *= 2;
    }
    if (! adjSurfaceSpeed.fixed)
        adjSurfaceSpeed.value = s;
    if (! adjChipLoad.fixed)
        adjChipLoad.value = c;

    // Chip thinning: a cut narrower than the radius, or shallower than a
    // corner or ball radius, makes a chip thinner than the feed per tooth.
    const double w = width, d = depth;
    // Width 0.05 on an effective diameter of 0.5 gives 0.25 / sqrt(0.45 * 0.05), about 1.67, so
    // the feed may rise by that factor.
    thinning = 1;
    if (w > 0 && w < De / 2)
        thinning = (De / 2) / std::sqrt ((De - w) * w);
    if (usesThinning())
    {
        const double q = isType (toolKindBallNose) ? De / 2 : tool.cornerRadius;
        if (q > 0 && d > 0 && d <= q)
        {
            double v = q / std::sqrt (2 * q * d - d * d);
            if (! std::isfinite (v))
                v = 1;
            // The stronger of the two thinning effects counts, not their product.
            if (v >= thinning)
                thinning = v;
        }
        // A side at 45 degrees raises the factor by about 1.41; the 90 set for straight tools
        // skips this.
        if (tool.taperAngle >= 1 && tool.taperAngle <= 89)
            thinning /= std::sin (radians (tool.taperAngle));
    }

    // Engagement ratio: the arc of contact of the full diameter against that
    // of the effective one, for the HSM speed and feed factors.
    const auto theta = [w] (double diameter) { return degrees (std::acos ((diameter / 2 - w) / (diameter / 2))); };
    // With both diameters 0.5 and width 0.05 the angles are 36.87 and 126.87, so the ratio is 126
    // / 36 = 3.5. At full width both are held to 180 and it is 1.
    const double ta = theta (tool.diameter), tb = theta (De) + 90;
    const double A = ta >= 180 ? 180 : std::floor (ta);
    const double B = tb >= 180 ? 180 : std::floor (tb);
    engagementRatio = std::min (B / A, 5.0);

    // limitPower starts from the removal rate found here, so these two lines must run before it.
    speedsAndFeeds();
    removalRate = removalRateOf (adjSurfaceSpeed.value, spindleSpeed.value, feed.value, depth, width);
    limitPower();
    return true;
}
