/*
 * Compares two settings records field by field and fills in the fields that follow from others.
 * Compare gets its view flag from viewDiffers, which walks tables of member pointers and then the
 * array fields, and its kinematics flag from a single id. WriteDerivedFields changes the record it
 * is given, while the other functions only read. Nothing is kept between calls, so the caller
 * supplies both the old and the new record.
 */
#include "commands/SettingsChange.h"

#include "settings/SettingsStruct.h"

#include <cwchar>

namespace SettingsChange
{
namespace
{
    // Upper bound for the row loop and the length of the limit arrays copied in
    // WriteDerivedFields.
    constexpr int axes = 9;

    template <typename T>
    bool differ (const T& a, const T& b)
    {
        return ! (a == b);
    }

    // Chosen over the scalar overload for arrays, where a plain == would compare addresses instead
    // of contents. A count above N is cut to N, so it cannot read past the end.
    template <typename T, size_t N>
    bool differ (const T (&a)[N], const T (&b)[N], size_t count = N)
    {
        for (size_t i = 0; i < count && i < N; ++i)
            if (! (a[i] == b[i]))
                return true;
        return false;
    }

    bool viewDiffers (const SettingsStruct& p, const SettingsStruct& c)
    {
        // A field that affects the 3D view must stand in one of these tables or in the final
        // expression; otherwise changing it alone leaves viewChanged false.
        const uint32_t SettingsStruct::* colours[] = {
            &SettingsStruct::ui3DColorBack, &SettingsStruct::ui3DColorAxes, &SettingsStruct::ui3DColorGrid,
            &SettingsStruct::ui3DColorLimits, &SettingsStruct::ui3DColorExtents,
            &SettingsStruct::ui3DColorExtentsFeed, &SettingsStruct::ui3DColorGauges,
            &SettingsStruct::ui3DColorToolpathTraverse, &SettingsStruct::ui3DColorToolpathLine,
            &SettingsStruct::ui3DColorToolpathArc, &SettingsStruct::ui3DColorToolpathSync,
            &SettingsStruct::ui3DColorToolpathProbe, &SettingsStruct::ui3DColorToolpathSelected,
            &SettingsStruct::ui3DColorToolpathCompleted, &SettingsStruct::ui3DColorToolpathHover,
            &SettingsStruct::ui3DColorToolpathHistory, &SettingsStruct::ui3DColorPositionPos,
            &SettingsStruct::ui3DColorPositionSim, &SettingsStruct::ui3DColorPositionG28,
            &SettingsStruct::ui3DColorPositionG30, &SettingsStruct::ui3DColorPositionToolSen,
            &SettingsStruct::ui3DColorWire, &SettingsStruct::ui3DColorWireSkin,
        };
        for (auto m : colours)
            if (differ (p.*m, c.*m))
                return true;

        const double SettingsStruct::* doubles[] = {
            &SettingsStruct::ui3DToolHolderLen, &SettingsStruct::ui3DToolHolderDia, &SettingsStruct::ui3DRotationX,
            &SettingsStruct::ui3DRotationY, &SettingsStruct::ui3DRotationZ, &SettingsStruct::ui3DScaleX,
            &SettingsStruct::ui3DScaleY, &SettingsStruct::ui3DScaleZ, &SettingsStruct::ui3DAlpha,
            &SettingsStruct::ui3DAlphaTrav, &SettingsStruct::ui3DThickness, &SettingsStruct::ui3DAxisThickness,
        };
        for (auto m : doubles)
            if (differ (p.*m, c.*m))
                return true;

        const int32_t SettingsStruct::* ints[] = {
            &SettingsStruct::ui3DToolOff, &SettingsStruct::ui3DToolLen, &SettingsStruct::ui3DToolDia,
            &SettingsStruct::ui3DToolpathHistorySize, &SettingsStruct::uiPositionNoOfRows,
        };
        for (auto m : ints)
            if (differ (p.*m, c.*m))
                return true;

        // Only the first three elements of the sensor position take part; the other arrays are
        // compared over their full length.
        return differ (p.tooloffSensorPos, c.tooloffSensorPos, 3)
            || differ (p.ui3DAxisOrigin, c.ui3DAxisOrigin) || differ (p.ui3DAxisOrientation, c.ui3DAxisOrientation)
            || differ (p.motorLimitNeg, c.motorLimitNeg) || differ (p.motorLimitPos, c.motorLimitPos)
            || differ (p.motionLimitNeg, c.motionLimitNeg) || differ (p.motionLimitPos, c.motionLimitPos)
            || differ (p.uiPositionAxisOrder, c.uiPositionAxisOrder)
            || differ (p.ui3DAxisEnabled, c.ui3DAxisEnabled);
    }
}

Flags Compare (const SettingsStruct* previous, const SettingsStruct& current)
{
    Flags f;
    // Both flags start as true, so a first application without a previous record asks for every
    // rebuild.
    if (previous == nullptr)
        return f;
    f.viewChanged = viewDiffers (*previous, current);
    f.kinematicsChanged = previous->motionKinematicsId != current.motionKinematicsId;
    return f;
}

void WriteDerivedFields (SettingsStruct& s)
{
    // Cleared first because the loop only ever sets flags; a group whose axes left the visible
    // rows would otherwise stay on.
    s.positionShowsXYZ = s.positionShowsABC = s.positionShowsUVW = 0;
    // With 4 rows and the order 0, 1, 2, 5 the XYZ and ABC flags become 1 and UVW stays 0. A row
    // count above 9 is cut to 9, and an axis number outside 0 to 8 sets no flag.
    for (int row = 0; row < s.uiPositionNoOfRows && row < axes; ++row)
    {
        const int32_t axis = s.uiPositionAxisOrder[row];
        if (axis >= 0 && axis <= 2)
            s.positionShowsXYZ = 1;
        else if (axis >= 3 && axis <= 5)
            s.positionShowsABC = 1;
        else if (axis >= 6 && axis <= 8)
            s.positionShowsUVW = 1;
    }
    for (int i = 0; i < axes; ++i)
    {
        // The motor limits are the source: whatever the motion limits and their enable fields held
        // before is overwritten.
        s.motionLimitNeg[i] = s.motorLimitNeg[i];
        s.motionLimitPos[i] = s.motorLimitPos[i];
        s.motionLimitNegEn[i] = s.motorLimitNegEn[i];
        s.motionLimitPosEn[i] = s.motorLimitPosEn[i];
    }
}

juce::String WindowTitle (const SettingsStruct& s)
{
    const juce::String d (s.description);
    return d.isEmpty() ? juce::String ("Corvantix") : d;
}

bool SamePythonLibrary (const SettingsStruct* previous, const SettingsStruct& current)
{
    if (previous == nullptr)
        return current.pythonLib[0] == 0;
    // The comparison is exact, so names that differ only in upper and lower case count as
    // different libraries.
    return std::wcscmp (previous->pythonLib, current.pythonLib) == 0;
}
}
