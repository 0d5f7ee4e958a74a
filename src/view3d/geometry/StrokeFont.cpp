/*
 * Turns text into pairs of vertices that draw as separate line segments. AppendLabel walks the
 * string and spaces the character centres along X; AppendGlyph maps each code through a 256-entry
 * table to a list of strokes and scales them about that centre. The stroke tables are built on
 * first use and then shared read-only by all calls. Vertices are appended to the caller's list,
 * which is not cleared, so several labels can be collected in one list.
 */
#include "view3d/geometry/StrokeFont.h"

#include <array>

namespace
{
struct Stroke
{
    // Start and end in grid units. The explicit signed is needed because plain char may be
    // unsigned on some platforms, which would spoil the negative coordinates.
    signed char x0, y0, x1, y1;
};

struct Glyph
{
    unsigned char code;
    std::vector<Stroke> strokes;
};

// Curved characters have their corners cut at 45 degrees by one grid unit.
const std::vector<Stroke> cOutline { { 2, 2, 1, 3 }, { 1, 3, -1, 3 }, { -1, 3, -2, 2 }, { -2, 2, -2, -2 },
                                     { -2, -2, -1, -3 }, { -1, -3, 1, -3 }, { 1, -3, 2, -2 } };

// The first list is taken by value, so the shared outline passed in stays as it is and just the
// copy grows.
std::vector<Stroke> join (std::vector<Stroke> a, const std::vector<Stroke>& b)
{
    a.insert (a.end(), b.begin(), b.end());
    return a;
}

const std::vector<Glyph>& glyphs()
{
    // Built on the first call, when cOutline is copied into C and G. That call must therefore come
    // after the namespace-scope vectors of this file are constructed, not from another file's
    // static initialiser.
    static const std::vector<Glyph> table {
        { '*', { { -1, -1, 1, 1 }, { 1, -1, -1, 1 } } },
        { '+', { { -1, 0, 1, 0 }, { 0, -1, 0, 1 } } },
        { '0', { { -2, -2, -1, -3 }, { -1, -3, 1, -3 }, { 1, -3, 2, -2 }, { 2, -2, 2, 2 }, { 2, 2, 1, 3 },
                 { 1, 3, -1, 3 }, { -1, 3, -2, 2 }, { -2, 2, -2, -2 } } },
        { '1', { { -1, 2, 0, 3 }, { 0, 3, 0, -3 }, { -1, -3, 1, -3 } } },
        { '2', { { -2, 2, -1, 3 }, { -1, 3, 1, 3 }, { 1, 3, 2, 2 }, { 2, 2, 2, 1 }, { 2, 1, -2, -3 }, { -2, -3, 2, -3 } } },
        { '3', { { -2, 2, -1, 3 }, { -1, 3, 1, 3 }, { 1, 3, 2, 2 }, { 2, 2, 2, 1 }, { 2, 1, 1, 0 }, { 1, 0, -1, 0 },
                 { 1, 0, 2, -1 }, { 2, -1, 2, -2 }, { 2, -2, 1, -3 }, { 1, -3, -1, -3 }, { -1, -3, -2, -2 } } },
        { '4', { { 1, -3, 1, 3 }, { 1, 3, -2, -1 }, { -2, -1, 2, -1 } } },
        { '5', { { 2, 3, -2, 3 }, { -2, 3, -2, 0 }, { -2, 0, 1, 0 }, { 1, 0, 2, -1 }, { 2, -1, 2, -2 }, { 2, -2, 1, -3 },
                 { 1, -3, -2, -3 } } },
        { '6', { { 1, 3, -1, 3 }, { -1, 3, -2, 2 }, { -2, 2, -2, -2 }, { -2, -2, -1, -3 }, { -1, -3, 1, -3 },
                 { 1, -3, 2, -2 }, { 2, -2, 2, -1 }, { 2, -1, 1, 0 }, { 1, 0, -2, 0 } } },
        { '7', { { -2, 3, 2, 3 }, { 2, 3, 0, -3 } } },
        { '8', { { -1, 0, -2, 1 }, { -2, 1, -2, 2 }, { -2, 2, -1, 3 }, { -1, 3, 1, 3 }, { 1, 3, 2, 2 }, { 2, 2, 2, 1 },
                 { 2, 1, 1, 0 }, { 1, 0, -1, 0 }, { -1, 0, -2, -1 }, { -2, -1, -2, -2 }, { -2, -2, -1, -3 },
                 { -1, -3, 1, -3 }, { 1, -3, 2, -2 }, { 2, -2, 2, -1 }, { 2, -1, 1, 0 } } },
        { '9', { { 2, 0, -1, 0 }, { -1, 0, -2, 1 }, { -2, 1, -2, 2 }, { -2, 2, -1, 3 }, { -1, 3, 1, 3 }, { 1, 3, 2, 2 },
                 { 2, 2, 2, -2 }, { 2, -2, 1, -3 }, { 1, -3, -1, -3 } } },
        { 'A', { { -2, -3, 0, 3 }, { 0, 3, 2, -3 }, { -1, 0, 1, 0 } } },
        { 'B', { { -2, -3, -2, 3 }, { -2, 3, 1, 3 }, { 1, 3, 2, 2 }, { 2, 2, 2, 1 }, { 2, 1, 1, 0 }, { -2, 0, 1, 0 },
                 { 1, 0, 2, -1 }, { 2, -1, 2, -2 }, { 2, -2, 1, -3 }, { 1, -3, -2, -3 } } },
        { 'C', cOutline },
        { 'G', join (cOutline, { { 2, -2, 2, 0 }, { 2, 0, 0, 0 } }) },
        { 'L', { { -2, 3, -2, -3 }, { -2, -3, 2, -3 } } },
        { 'P', { { -2, -3, -2, 3 }, { -2, 3, 1, 3 }, { 1, 3, 2, 2 }, { 2, 2, 2, 1 }, { 2, 1, 1, 0 }, { 1, 0, -2, 0 } } },
        { 'S', { { 2, 2, 1, 3 }, { 1, 3, -1, 3 }, { -1, 3, -2, 2 }, { -2, 2, -2, 1 }, { -2, 1, -1, 0 }, { -1, 0, 1, 0 },
                 { 1, 0, 2, -1 }, { 2, -1, 2, -2 }, { 2, -2, 1, -3 }, { 1, -3, -1, -3 }, { -1, -3, -2, -2 } } },
        { 'T', { { 0, 3, 0, -3 }, { -2, 3, 2, 3 } } },
        { 'U', { { -2, 3, -2, -2 }, { -2, -2, -1, -3 }, { -1, -3, 1, -3 }, { 1, -3, 2, -2 }, { 2, -2, 2, 3 } } },
        { 'V', { { -2, 3, 0, -3 }, { 0, -3, 2, 3 } } },
        { 'W', { { -2, 3, -1, -3 }, { -1, -3, 0, 1 }, { 0, 1, 1, -3 }, { 1, -3, 2, 3 } } },
        { 'X', { { -2, -3, 2, 3 }, { 2, -3, -2, 3 } } },
        { 'Y', { { -2, 3, 0, 0 }, { 2, 3, 0, 0 }, { 0, 0, 0, -3 } } },
        { 'Z', { { -2, 3, 2, 3 }, { 2, 3, -2, -3 }, { -2, -3, 2, -3 } } },
    };
    return table;
}

// A closed square two grid units wide, so for a height of 6 it measures 2 by 2 about the centre.
const std::vector<Stroke> fallback { { -1, -1, 1, -1 }, { 1, -1, 1, 1 }, { 1, 1, -1, 1 }, { -1, 1, -1, -1 } };

/** The glyph of each low byte: index into the table, -1 for the fallback. */
const std::array<int, 256>& lookup()
{
    // Filled once, on first use. If two table entries had the same code, the later one would win,
    // since each entry overwrites the slot of its code.
    static const std::array<int, 256> map = [] {
        std::array<int, 256> m;
        m.fill (-1);
        const auto& t = glyphs();
        for (size_t i = 0; i < t.size(); ++i)
            m[t[i].code] = (int) i;
        return m;
    }();
    return map;
}
} // namespace

namespace StrokeFont
{
bool HasGlyph (juce::juce_wchar code) noexcept
{
    // Masking to the low byte keeps the index within 0 to 255 for any code point, but it also
    // folds higher ones: U+0141 becomes 0x41 and counts as having the glyph of A. Lowercase
    // letters and the space have no entry.
    return lookup()[(size_t) ((uint32_t) code & 0xffu)] >= 0;
}

void AppendGlyph (juce::juce_wchar code, const Point3f& c, uint32_t argb, float height, ColorVertices& out)
{
    // One grid unit in scene units: a height of 12 gives 2, so a T reaches from -6 to 6 in Y and
    // from -4 to 4 in X.
    const float g = height / 6.0f;
    const int index = lookup()[(size_t) ((uint32_t) code & 0xffu)];
    // The lift below goes to the first stroke, so the horizontal bar must stay first in the table
    // entry of the plus.
    const bool plus = index >= 0 && glyphs()[(size_t) index].code == '+';
    const auto& strokes = index >= 0 ? glyphs()[(size_t) index].strokes : fallback;
    bool first = true;
    for (const auto& s : strokes)
    {
        // The bar of the plus is lifted by a fixed hundredth, whatever the height.
        const float lift = plus && first ? 0.01f : 0.0f;
        // Both ends are written for each stroke, even where strokes share a corner, because the
        // vertices are drawn as independent pairs.
        out.push_back (MakeColorVertex (c.x + s.x0 * g, c.y + s.y0 * g + lift, c.z, argb));
        out.push_back (MakeColorVertex (c.x + s.x1 * g, c.y + s.y1 * g + lift, c.z, argb));
        first = false;
    }
}

void AppendLabel (const juce::String& text, const Point3f& p, float height, uint32_t argb, ColorVertices& out)
{
    const int n = text.length();
    for (int i = 0; i < n; ++i)
    {
        // The first centre lies (n - 1) / 2 heights left of p. With three characters, height 2 and
        // p.x = 10 the centres are 8, 10 and 12. An empty text skips the loop and appends nothing.
        const Point3f centre { p.x - height * (float) (n - 1) / 2.0f + (float) i * height, p.y, p.z };
        AppendGlyph (text[i], centre, argb, height, out);
    }
}
} // namespace StrokeFont
