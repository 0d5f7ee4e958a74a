/*
 * Works out where the dotted grid, the limits box and the tool marker of the 3D scene go, as plain
 * numbers without drawing anything. GridColumns and LimitsEdges both take a group's plan range
 * from planRanges, shift it by the group's axis origin and return rows that hold a start, a signed
 * length and colours. The tool functions and Luminance are independent calculations on their
 * arguments.
 */
#include "view3d/geometry/SceneLayout.h"

#include "settings/SettingsStruct.h"

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <cmath>

namespace SceneLayout
{
float GridStep (float size) noexcept
{
    // The bounds are exclusive: a size of exactly 1000 still gets 10, and 1002 gets 20.
    return size > 20000.0f ? 500.0f : size > 2000.0f ? 50.0f : size > 1000.0f ? 20.0f : 10.0f;
}

namespace
{
/** A plan range from the limits: -501 to 501 when both are 0 with the other axis, or inverted. */
void planRanges (const SettingsStruct& s, int group, float& x0, float& x1, float& y0, float& y1)
{
    // Each group owns three consecutive axis entries, so group 1 starts at index 3.
    const int a = 3 * group;
    const float xMin = (float) s.motionLimitNeg[a], xMax = (float) s.motionLimitPos[a];
    const float yMin = (float) s.motionLimitNeg[a + 1], yMax = (float) s.motionLimitPos[a + 1];
    if (xMin == 0.0f && xMax == 0.0f && yMin == 0.0f && yMax == 0.0f)
    {
        x0 = y0 = -501.0f;
        x1 = y1 = 501.0f;
        return;
    }
    // Each axis falls back on its own, so an inverted X range leaves a valid Y range as set. Equal
    // limits pass through as a range of zero width.
    x0 = xMin > xMax ? -501.0f : xMin;
    x1 = xMin > xMax ? 501.0f : xMax;
    y0 = yMin > yMax ? -501.0f : yMin;
    y1 = yMin > yMax ? 501.0f : yMax;
}

uint32_t darker (uint32_t argb, float amount)
{
    // The alpha is kept; with amount 0.6 about 62% of each colour channel remains.
    return juce::Colour (argb).darker (amount).getARGB();
}
} // namespace

std::vector<DottedRow> GridColumns (const SettingsStruct& s, int group)
{
    const int a = 3 * group;
    float lx, hx, ly, hy;
    planRanges (s, group, lx, hx, ly, hy);
    const float ox = (float) s.ui3DAxisOrigin[a], oy = (float) s.ui3DAxisOrigin[a + 1],
                oz = (float) s.ui3DAxisOrigin[a + 2];
    const float x0 = ox + lx, x1 = ox + hx, y0 = oy + ly, y1 = oy + hy;
    // The grid lies at the lower Z limit, whichever of the two entries holds it.
    const float z = oz + std::min ((float) s.motionLimitNeg[a + 2], (float) s.motionLimitPos[a + 2]);
    const float step = GridStep (std::max (x1 - x0, y1 - y0));
    const uint32_t base = s.ui3DColorGrid, dark = darker (base, 0.6f);
    std::vector<DottedRow> rows;
    auto column = [&] (float x, float yStart, float length, bool isDark, int tenth) {
        // A dark column passes dark for both colours and so is dark throughout; the others are
        // dark only at their tenth dots.
        rows.push_back ({ { x, yStart, z }, 1, length, step, isDark ? dark : base, dark, tenth });
    };
    const float xsRight = std::max (x0, 0.0f);
    bool haveLeft = true;
    // Columns left of zero start one step out, because the right-hand run already covers x = 0.
    float xsLeft = -step;
    // The whole range lies beyond the first left column, so the run starts at its right edge
    // instead, or is dropped when the range is empty.
    if (x1 < -step)
    {
        if (x0 < x1)
            xsLeft = x1;
        else
            haveLeft = false;
    }
    // Counted in integers: the position of column k is start + k * step.
    auto right = [&] (float yStart, float length, int tenth) {
        for (int k = 0;; ++k)
        {
            const float x = xsRight + (float) k * step;
            // The negated comparison also ends the loop on NaN, and the cap on k bounds the number
            // of columns for huge ranges.
            if (! (x < x1) || k > 100000)
                break;
            column (x, yStart, length, k % 10 == 0, tenth);
        }
    };
    auto left = [&] (float yStart, float length, int tenth) {
        if (! haveLeft || ! (x0 < -step))
            return;
        for (int k = 0;; ++k)
        {
            const float x = xsLeft - (float) k * step;
            if (! (x > x0) || k > 100000)
                break;
            // k = 0 is already one step from zero, so k = 9 is the tenth: with step 20 that is x =
            // -200, matching the dark column at +200.
            column (x, yStart, length, (k + 1) % 10 == 0, tenth);
        }
    };
    if (y1 > 0.0f)
    {
        const float ys = std::max (y0, 0.0f);
        right (ys, y1 - ys, 0);
        left (ys, y1 - ys, 0);
    }
    if (y0 < -step)
    {
        const float ye = std::min (y1, -step);
        // The length is negative, so the dots run down from -step. Index 9 marks the dot ten steps
        // from zero, as index 0 does for the upper half.
        right (ye, y0 - ye, 9);
        left (ye, y0 - ye, 9);
    }
    return rows;
}

std::vector<DottedRow> LimitsEdges (const SettingsStruct& s, int group)
{
    const int a = 3 * group;
    float lx, hx, ly, hy;
    planRanges (s, group, lx, hx, ly, hy);
    const float ox = (float) s.ui3DAxisOrigin[a], oy = (float) s.ui3DAxisOrigin[a + 1],
                oz = (float) s.ui3DAxisOrigin[a + 2];
    const float zA = (float) s.motionLimitNeg[a + 2], zB = (float) s.motionLimitPos[a + 2];
    const float x0 = ox + lx, x1 = ox + hx, y0 = oy + ly, y1 = oy + hy;
    const float z0 = oz + std::min (zA, zB), z1 = oz + std::max (zA, zB);
    const uint32_t c = s.ui3DColorLimits, d = darker (c, 0.5f);
    constexpr float step = 2.5f;
    std::vector<DottedRow> rows;
    auto rectangle = [&] (float z, uint32_t colour, uint32_t tenth) {
        // Two edges leave (x0, y0) forwards and two leave (x1, y1) with negative lengths, which
        // closes the rectangle.
        rows.push_back ({ { x0, y0, z }, 0, x1 - x0, step, colour, tenth, 0 });
        rows.push_back ({ { x0, y0, z }, 1, y1 - y0, step, colour, tenth, 0 });
        rows.push_back ({ { x1, y1, z }, 0, x0 - x1, step, colour, tenth, 0 });
        rows.push_back ({ { x1, y1, z }, 1, y0 - y1, step, colour, tenth, 0 });
    };
    // The rectangle at the axis origin's height is darker, with full-colour dots every 25 units,
    // which sets it apart from those at the two Z limits.
    rectangle (oz, d, c);
    rectangle (z0, c, c);
    rectangle (z1, c, c);
    for (const auto& corner : { Point3f { x0, y0, z0 }, Point3f { x1, y0, z0 }, Point3f { x1, y1, z0 },
                                Point3f { x0, y1, z0 } })
        rows.push_back ({ corner, 2, z1 - z0, step, c, c, 0 });
    return rows;
}

ToolBody ToolBodyFor (double d, double l, double hl, double hd) noexcept
{
    ToolBody b;
    // The finiteness test is needed because NaN would fail both comparisons and end up as a
    // radius.
    if (! std::isfinite (d) || d < 0.1)
    {
        b.radiusBottom = 0.5f;
        b.radiusTop = (float) hd;
    }
    else if (d < 1.0)
        b.radiusBottom = b.radiusTop = 0.5f;
    else
        b.radiusBottom = b.radiusTop = (float) (d / 2.0);
    // For l >= 0 the top always ends at hl: l = 30 and hl = 20 give a base of -28 and a length of
    // 48.
    b.length = (float) (hl - 2.0 + std::max (l, 0.0));
    b.baseZ = (float) (2.0 - l);
    return b;
}

float ToolLabelHeight (int toolNumber, float rt) noexcept
{
    const int n = juce::String (toolNumber).length();
    // Up to two characters use the full height; longer numbers shrink to fit, so 123 gets rt / 2
    // and 1234 gets rt / 3. A minus sign counts as a character.
    return n > 2 ? rt / (float) (n - 1) : rt;
}

double Luminance (uint32_t argb) noexcept
{
    // Alpha is ignored. The weights add up to 1, so white gives 255 and pure green 150.45.
    return 0.3 * (double) ((argb >> 16) & 0xff) + 0.59 * (double) ((argb >> 8) & 0xff) + 0.11 * (double) (argb & 0xff);
}
} // namespace SceneLayout
