/*
 * Turns a line of UTF-8 text into path outlines by reading embedded TrueType tables directly.
 * AddText picks one parsed face from the family list and style, then takes each code point in
 * turn: it finds the glyph, shifts the pen by the kerning with the glyph before, appends the
 * outline and moves on by the advance width. Outlines go through a map that scales font units to
 * the text size and flips y, and composite glyphs recurse with their maps multiplied together. The
 * faces are parsed once into static objects whose offsets then stay fixed, so lookups need no
 * shared scratch state.
 */
#include "import/svg/SvgFonts.h"

#include "import/svg/SvgFontData.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace
{
/** A TrueType file read in place: the tables the outlines need (head, hhea,
    maxp, hmtx, cmap, loca, glyf and the pairs of kern). Every read is
    bounds-checked, so a damaged table gives empty glyphs, never a read past
    the data. */
class TrueTypeFace
{
public:
    // Notes where each known table starts, then reads the few header values that later lookups
    // need. An offset of 0 stands for a table that is absent, which works because the file's own
    // header sits there. The two find calls come after the directory walk since they start from
    // the cmap and kern offsets.
    TrueTypeFace (const void* bytes, size_t size) : data (static_cast<const uint8_t*> (bytes)), length (size)
    {
        const uint16_t tables = u16 (4);
        for (uint16_t i = 0; i < tables; ++i)
        {
            // The directory follows a 12-byte header in 16-byte entries of tag, checksum, offset
            // and length. Entry 2 starts at 12 + 32 = 44, so its offset is read at 52 and its
            // length at 56.
            const size_t entry = 12 + 16u * i;
            const uint32_t offset = u32 (entry + 8), tableLength = u32 (entry + 12);
            // The sum is formed in size_t so that two large 32-bit values do not wrap round on a
            // 64-bit build. A table that reaches past the end is treated as absent.
            if ((size_t) offset + tableLength > length)
                continue;
            const char* tag = reinterpret_cast<const char*> (data + entry);
            if (std::memcmp (tag, "head", 4) == 0) head = offset;
            else if (std::memcmp (tag, "hhea", 4) == 0) hhea = offset;
            else if (std::memcmp (tag, "maxp", 4) == 0) maxp = offset;
            else if (std::memcmp (tag, "hmtx", 4) == 0) hmtx = offset;
            else if (std::memcmp (tag, "cmap", 4) == 0) cmap = offset;
            else if (std::memcmp (tag, "loca", 4) == 0) loca = offset;
            else if (std::memcmp (tag, "glyf", 4) == 0) { glyf = offset; glyfLength = tableLength; }
            else if (std::memcmp (tag, "kern", 4) == 0) kern = offset;
        }
        // A missing kern table is no reason to stop, as it only means that no pair is kerned. Any
        // other gap leaves valid false.
        if (head == 0 || hhea == 0 || maxp == 0 || hmtx == 0 || cmap == 0 || loca == 0 || glyf == 0)
            return;
        unitsPerEm = u16 (head + 18);
        // Zero means 16-bit loca entries that hold half the byte offset, anything else 32-bit
        // entries that hold it whole.
        longLoca = s16 (head + 50) != 0;
        ascender = s16 (hhea + 4);
        descender = s16 (hhea + 6);
        metrics = u16 (hhea + 34);
        glyphs = u16 (maxp + 4);
        findCharacterMap();
        findKerning();
        // AddText divides by unitsPerEm and Advance subtracts one from metrics, so a zero in
        // either must keep the face out of use.
        valid = unitsPerEm > 0 && glyphs > 0 && metrics > 0;
    }

    bool IsValid() const noexcept { return valid; }
    double UnitsPerEm() const noexcept { return unitsPerEm; }
    double Ascender() const noexcept { return ascender; }
    double Descender() const noexcept { return descender; }

    // Maps a Unicode code point to a glyph index, with 0 for a character the face does not have. A
    // format 12 table, when there is one, decides alone: format 4 is not tried for codes it lacks.
    uint16_t GlyphOf (uint32_t code) const
    {
        if (format12 != 0)
        {
            const uint32_t groups = u32 (format12 + 12);
            uint32_t lo = 0, hi = groups;
            // The groups are sorted and do not overlap, so a binary search finds the one that
            // holds the code. Each takes 12 bytes: first code, last code, glyph of the first code.
            // A group 65 to 90 that starts at glyph 36 gives code 67 the glyph 36 + 2 = 38.
            while (lo < hi)
            {
                const uint32_t mid = (lo + hi) / 2;
                const size_t g = format12 + 16 + 12u * mid;
                if (code < u32 (g))
                    hi = mid;
                else if (code > u32 (g + 4))
                    lo = mid + 1;
                else
                    return (uint16_t) (u32 (g + 8) + (code - u32 (g)));
            }
            return 0;
        }
        if (format4 == 0 || code > 0xffff)
            return 0;
        // The table stores twice the segment count. Four parallel arrays of 16-bit values follow:
        // last codes, first codes, deltas and range offsets, with two bytes of padding after the
        // last codes, hence the extra + 2 in starts.
        const uint16_t segments = u16 (format4 + 6) / 2;
        const size_t ends = format4 + 14, starts = ends + 2u * segments + 2;
        const size_t deltas = starts + 2u * segments, ranges = deltas + 2u * segments;
        for (uint16_t i = 0; i < segments; ++i)
        {
            // Segments are sorted by last code, so the first one that ends at or after the code is
            // the only one that can hold it. If that one starts later, the code lies in a gap and
            // has no glyph.
            if (code > u16 (ends + 2u * i))
                continue;
            const uint16_t start = u16 (starts + 2u * i);
            if (code < start)
                return 0;
            const uint16_t delta = u16 (deltas + 2u * i), range = u16 (ranges + 2u * i);
            // The sum is meant to wrap at 65536, which is how a negative delta is stored: code 65
            // with delta 65507 gives 65572, which the cast cuts to glyph 36.
            if (range == 0)
                return (uint16_t) (code + delta);
            // The range offset counts bytes from its own place in the ranges array, not from the
            // start of the table, so that place is part of the sum.
            const size_t at = ranges + 2u * i + range + 2u * (code - start);
            const uint16_t glyph = u16 (at);
            // A zero entry means no glyph and must stay 0. Adding the delta would turn it into
            // some unrelated glyph.
            return glyph == 0 ? 0 : (uint16_t) (glyph + delta);
        }
        return 0;
    }

    double Advance (uint16_t glyph) const
    {
        // Glyphs beyond the last full metric share its advance, as in monospaced faces. With 3
        // metrics, glyph 10 reads entry 2. An entry has four bytes, the advance and then the side
        // bearing, which is not needed here.
        const uint16_t index = std::min<uint16_t> (glyph, (uint16_t) (metrics - 1));
        return u16 (hmtx + 4u * index);
    }

    double Kerning (uint16_t left, uint16_t right) const
    {
        if (kernPairs == 0)
            return 0.0;
        // Pairs are sorted by left glyph and then right glyph, which is the order of the two
        // joined into one 32-bit number. Left 36 and right 57 give 36 * 65536 + 57 = 2359353. Each
        // record has six bytes, the key and a signed adjustment in font units.
        const uint32_t key = ((uint32_t) left << 16) | right;
        uint32_t lo = 0, hi = kernCount;
        while (lo < hi)
        {
            const uint32_t mid = (lo + hi) / 2;
            const size_t at = kernPairs + 6u * mid;
            const uint32_t k = u32 (at);
            if (k == key)
                return s16 (at + 4);
            if (k < key)
                lo = mid + 1;
            else
                hi = mid;
        }
        return 0.0;
    }

    /** The glyph's outline in font units (y up) mapped by (x, y) -> (ox + s x, oy - s y). */
    void AddGlyph (SvgPath& path, uint16_t glyph, double ox, double oy, double s) const
    {
        // The negative fourth number turns the font's upward y into the path's downward y. With s
        // = 0.01 and the origin at (10, 50), the font point (500, 1400) lands at (15, 36).
        addGlyph (path, glyph, { s, 0.0, 0.0, -s, ox, oy }, 0);
    }

private:
    struct Map
    {
        double a, b, c, d, e, f;   // x' = a x + c y + e, y' = b x + d y + f
        void Apply (double x, double y, double& ox, double& oy) const
        {
            ox = a * x + c * y + e;
            oy = b * x + d * y + f;
        }
    };

    // The wider readers are all built on this one, so the single bounds check covers them too:
    // bytes past the end count as 0. They put the high byte first, as TrueType stores it, whatever
    // the byte order of the machine.
    uint8_t u8 (size_t at) const noexcept { return at < length ? data[at] : 0; }
    uint16_t u16 (size_t at) const noexcept { return (uint16_t) ((u8 (at) << 8) | u8 (at + 1)); }
    int16_t s16 (size_t at) const noexcept { return (int16_t) u16 (at); }
    uint32_t u32 (size_t at) const noexcept { return ((uint32_t) u16 (at) << 16) | u16 (at + 2); }

    // Remembers the subtables that are keyed by Unicode. Of several in format 12 the last is kept,
    // of several in format 4 the first. The records have 8 bytes, and their offsets count from the
    // start of cmap, not of the file.
    void findCharacterMap()
    {
        const uint16_t count = u16 (cmap + 2);
        for (uint16_t i = 0; i < count; ++i)
        {
            const uint16_t platform = u16 (cmap + 4 + 8u * i), encoding = u16 (cmap + 6 + 8u * i);
            const size_t table = cmap + u32 (cmap + 8 + 8u * i);
            const uint16_t format = u16 (table);
            const bool unicode = platform == 0 || (platform == 3 && (encoding == 1 || encoding == 10));
            if (! unicode)
                continue;
            if (format == 12)
                format12 = table;
            else if (format == 4 && format4 == 0)
                format4 = table;
        }
    }

    // Takes the first subtable GlyphOf's results can be looked up in directly, a sorted list of
    // pairs. Tables whose version is not 0 have another header layout and are ignored.
    void findKerning()
    {
        if (kern == 0 || u16 (kern) != 0)
            return;
        const uint16_t tables = u16 (kern + 2);
        size_t at = kern + 4;
        for (uint16_t i = 0; i < tables; ++i)
        {
            const uint16_t size = u16 (at + 2), coverage = u16 (at + 4);
            // Format 0, horizontal, not cross-stream, not a minimum.
            if ((coverage >> 8) == 0 && (coverage & 0x7) == 1)
            {
                kernCount = u16 (at + 6);
                // The pairs come after six bytes of subtable header and eight more that hold the
                // pair count and three search hints.
                kernPairs = at + 14;
                return;
            }
            at += size;
        }
    }

    void addGlyph (SvgPath& path, uint16_t glyph, const Map& m, int depth) const
    {
        // The depth limit ends composites that refer to themselves, directly or in a ring. The
        // outermost glyph has depth 0, so nine levels are drawn at most.
        if (glyph >= glyphs || depth > 8)
            return;
        // The end of a glyph is the start of the next, and loca has one entry more than there are
        // glyphs, so this holds for the last one as well. A short entry of 150 means byte 300.
        const size_t start = longLoca ? u32 (loca + 4u * glyph) : 2u * u16 (loca + 2u * glyph);
        const size_t end = longLoca ? u32 (loca + 4u * glyph + 4) : 2u * u16 (loca + 2u * glyph + 2);
        // Equal offsets are normal: they mark a glyph without an outline, such as the space, which
        // still has its advance.
        if (end <= start || end > glyfLength)
            return;
        const size_t g = glyf + start;
        const int16_t contours = s16 (g);
        // A negative contour count marks a glyph that is assembled from others.
        if (contours >= 0)
            addSimple (path, g, contours, m);
        else
            addComposite (path, g, m, depth);
    }

    // Decodes a glyph with its own points. The data holds the flags, then every x, then every y,
    // without any stored lengths. How many bytes a coordinate takes depends on its flag, so the
    // three passes must run in this order and share the one read position.
    void addSimple (SvgPath& path, size_t g, int contours, const Map& m) const
    {
        std::vector<uint16_t> ends ((size_t) contours);
        for (int i = 0; i < contours; ++i)
            ends[(size_t) i] = u16 (g + 10 + 2u * (size_t) i);
        if (contours == 0)
            return;
        // The contour ends are point indices that count through the whole glyph, so the last one
        // plus one is the number of points.
        const size_t points = (size_t) ends.back() + 1;
        if (points > 65535)
            return;
        size_t at = g + 10 + 2u * (size_t) contours;
        at += 2 + u16 (at);   // instructions
        std::vector<uint8_t> flags (points);
        for (size_t i = 0; i < points && at < length;)
        {
            const uint8_t f = u8 (at++);
            flags[i++] = f;
            // Bit 3 says that a repeat count follows: flag 9 and then the byte 3 set four points
            // in all. The inner test on points keeps a too large count inside the vector.
            if (f & 8)
            {
                uint8_t repeat = u8 (at++);
                while (repeat-- > 0 && i < points)
                    flags[i++] = f;
            }
        }
        std::vector<double> xs (points), ys (points);
        int v = 0;
        for (size_t i = 0; i < points; ++i)
        {
            const uint8_t f = flags[i];
            // Coordinates are stored as differences from the point before, so v is a running sum.
            // With bit 1 set the difference is one byte and bit 4 is its sign, set for plus: byte
            // 40 with bit 4 clear means -40. Without bit 1, a set bit 4 means no change and no
            // bytes, and a clear one a signed 16-bit difference.
            if (f & 2)
                v += (f & 16) ? u8 (at++) : -(int) u8 (at++);
            else if (! (f & 16))
            {
                v += s16 (at);
                at += 2;
            }
            xs[i] = v;
        }
        v = 0;
        for (size_t i = 0; i < points; ++i)
        {
            const uint8_t f = flags[i];
            // The y values follow the same scheme with bits 2 and 5.
            if (f & 4)
                v += (f & 32) ? u8 (at++) : -(int) u8 (at++);
            else if (! (f & 32))
            {
                v += s16 (at);
                at += 2;
            }
            ys[i] = v;
        }

        size_t first = 0;
        for (int c = 0; c < contours; ++c)
        {
            const size_t last = ends[(size_t) c];
            // The ends must rise and stay within the points. If one does not, the rest of the
            // glyph is dropped, while contours already added stay in the path.
            if (last < first || last >= points)
                return;
            addContour (path, xs, ys, flags, first, last, m);
            first = last + 1;
        }
    }

    /** A contour of on-curve and off-curve points: two off-curve points in a
        row have an on-curve point halfway between them. */
    static void addContour (SvgPath& path, const std::vector<double>& xs, const std::vector<double>& ys,
                            const std::vector<uint8_t>& flags, size_t first, size_t last, const Map& m)
    {
        const size_t n = last - first + 1;
        if (n < 2)
            return;
        // Indices wrap round the contour, so the walk below can begin at any of its points.
        auto on = [&] (size_t i) { return (flags[first + i % n] & 1) != 0; };
        auto px = [&] (size_t i) { return xs[first + i % n]; };
        auto py = [&] (size_t i) { return ys[first + i % n]; };

        // Start at an on-curve point, or halfway between the first two off-curve ones.
        size_t begin = 0;
        double sx, sy;
        while (begin < n && ! on (begin))
            ++begin;
        if (begin == n)
        {
            begin = 0;
            sx = (px (0) + px (1)) * 0.5;
            sy = (py (0) + py (1)) * 0.5;
        }
        else
        {
            sx = px (begin);
            sy = py (begin);
        }
        double ox, oy;
        m.Apply (sx, sy, ox, oy);
        path.StartNewSubPath (ox, oy);

        bool pending = false;
        double cx = 0.0, cy = 0.0;
        // In a contour with an on-curve point, the last of the n steps comes back to the starting
        // point, so that a control point still pending gets its curve before the path is closed.
        // Points A on, B off, C on give a curve from A by B to C, then a line to A.
        for (size_t k = 1; k <= n; ++k)
        {
            const size_t i = begin + k;
            const double x = px (i), y = py (i);
            const bool isOn = k == n ? true : on (i);
            const double tx = k == n ? sx : x, ty = k == n ? sy : y;
            if (isOn)
            {
                double ex, ey;
                m.Apply (tx, ty, ex, ey);
                if (pending)
                {
                    double qx, qy;
                    m.Apply (cx, cy, qx, qy);
                    path.QuadraticTo (qx, qy, ex, ey);
                }
                else
                    path.LineTo (ex, ey);
                pending = false;
            }
            else
            {
                if (pending)
                {
                    double qx, qy, ex, ey;
                    m.Apply (cx, cy, qx, qy);
                    m.Apply ((cx + x) * 0.5, (cy + y) * 0.5, ex, ey);
                    path.QuadraticTo (qx, qy, ex, ey);
                }
                cx = x;
                cy = y;
                pending = true;
            }
        }
        path.CloseSubPath();
    }

    // Draws each component through addGlyph with its own map, so a component may itself be a
    // composite. The records vary in length: the flags tell how wide the offsets are and which
    // scale numbers follow, and each branch must move the position by exactly what it read.
    void addComposite (SvgPath& path, size_t g, const Map& m, int depth) const
    {
        size_t at = g + 10;
        for (;;)
        {
            const uint16_t flags = u16 (at), glyph = u16 (at + 2);
            at += 4;
            double dx, dy;
            if (flags & 1)
            {
                dx = s16 (at);
                dy = s16 (at + 2);
                at += 4;
            }
            else
            {
                // The cast restores the sign of the byte: 0xf6 becomes -10.
                dx = (int8_t) u8 (at);
                dy = (int8_t) u8 (at + 1);
                at += 2;
            }
            if (! (flags & 2))
                dx = dy = 0.0;   // point matching is not used by these faces
            double a = 1.0, b = 0.0, c = 0.0, d = 1.0;
            // Scales are signed 16-bit numbers with 14 bits of fraction: 8192 means 0.5, and the
            // range runs from -2 to just under 2.
            auto f2dot14 = [this] (size_t p) { return s16 (p) / 16384.0; };
            if (flags & 8)
            {
                a = d = f2dot14 (at);
                at += 2;
            }
            else if (flags & 0x40)
            {
                a = f2dot14 (at);
                d = f2dot14 (at + 2);
                at += 4;
            }
            else if (flags & 0x80)
            {
                a = f2dot14 (at);
                b = f2dot14 (at + 2);
                c = f2dot14 (at + 4);
                d = f2dot14 (at + 6);
                at += 8;
            }
            // The component's own map, then the glyph's.
            const Map inner { m.a * a + m.c * b, m.b * a + m.d * b, m.a * c + m.c * d, m.b * c + m.d * d,
                              m.a * dx + m.c * dy + m.e, m.b * dx + m.d * dy + m.f };
            // The offset went through the parent's map alone and is not scaled by the component's
            // own matrix. Under a parent with s = 0.01, an offset of (100, 200) moves the
            // component by (1, -2).
            addGlyph (path, glyph, inner, depth + 1);
            if (! (flags & 0x20) || at >= length)
                break;
        }
    }

    // Only the pointer is kept, so the bytes must live as long as the face.
    const uint8_t* data;
    size_t length;
    size_t head = 0, hhea = 0, maxp = 0, hmtx = 0, cmap = 0, loca = 0, glyf = 0, kern = 0;
    size_t glyfLength = 0;
    size_t format4 = 0, format12 = 0;
    size_t kernPairs = 0;
    uint32_t kernCount = 0;
    double unitsPerEm = 0.0, ascender = 0.0, descender = 0.0;
    bool longLoca = false;
    uint16_t metrics = 0, glyphs = 0;
    bool valid = false;
};

enum class Family { sans, serif, mono };

// Goes through the comma-separated names in order and stops at the first with a known word in it,
// so "Foo, Georgia, monospace" gives serif. The order of the tests matters: "sans mono" has to
// meet the mono test first, and "sans-serif" the sans test before the serif one.
Family familyOf (const std::string& list)
{
    std::string lower;
    for (char c : list)
        lower += (c >= 'A' && c <= 'Z') ? (char) (c - 'A' + 'a') : c;
    size_t from = 0;
    // The comparison includes the size itself, so an empty list passes once with an empty name.
    // After the last name, from is size + 1 and the loop ends.
    while (from <= lower.size())
    {
        size_t comma = lower.find (',', from);
        if (comma == std::string::npos)
            comma = lower.size();
        const std::string name = lower.substr (from, comma - from);
        auto has = [&name] (const char* part) { return name.find (part) != std::string::npos; };
        if (has ("mono") || has ("courier") || has ("consol") || has ("typewriter") || has ("code") || has ("terminal"))
            return Family::mono;
        if (has ("sans") || has ("arial") || has ("helvetica") || has ("verdana") || has ("tahoma") || has ("liberation")
            || has ("noto") || has ("ubuntu") || has ("cantarell"))
            return Family::sans;
        if (has ("serif") || has ("times") || has ("georgia") || has ("roman") || has ("garamond") || has ("cambria")
            || has ("palatino") || has ("book"))
            return Family::serif;
        from = comma + 1;
    }
    return Family::sans;
}

const TrueTypeFace& faceFor (const std::string& family, bool italic, bool bold)
{
    using namespace Corvantix;
    // The faces are read once and never change: the magic statics make the
    // first use from any thread safe.
    static const TrueTypeFace faces[] = {
        { SvgFontSansData(), SvgFontSansDataSize() },
        { SvgFontSansBoldData(), SvgFontSansBoldDataSize() },
        { SvgFontSansObliqueData(), SvgFontSansObliqueDataSize() },
        { SvgFontSansBoldObliqueData(), SvgFontSansBoldObliqueDataSize() },
        { SvgFontSerifData(), SvgFontSerifDataSize() },
        { SvgFontSerifBoldData(), SvgFontSerifBoldDataSize() },
        { SvgFontSerifItalicData(), SvgFontSerifItalicDataSize() },
        { SvgFontSerifBoldItalicData(), SvgFontSerifBoldItalicDataSize() },
        { SvgFontMonoData(), SvgFontMonoDataSize() },
        { SvgFontMonoBoldData(), SvgFontMonoBoldDataSize() },
        { SvgFontMonoObliqueData(), SvgFontMonoObliqueDataSize() },
        { SvgFontMonoBoldObliqueData(), SvgFontMonoBoldObliqueDataSize() },
    };
    // The index relies on the order of the table above: four faces to a family, bold adding 1 and
    // italic 2. Serif bold italic is 4 + 1 + 2 = 7.
    const int base = familyOf (family) == Family::serif ? 4 : familyOf (family) == Family::mono ? 8 : 0;
    return faces[base + (bold ? 1 : 0) + (italic ? 2 : 0)];
}

/** The next code point of UTF-8 text (U+FFFD for a broken sequence). */
uint32_t nextCodePoint (const std::string& s, size_t& i)
{
    // Needs i below the size of s and always consumes at least this byte, so a caller's loop moves
    // on even through broken text. A byte that breaks a sequence is not consumed and is read as
    // the next lead.
    const uint8_t lead = (uint8_t) s[i++];
    if (lead < 0x80)
        return lead;
    int extra = lead >= 0xf0 ? 3 : lead >= 0xe0 ? 2 : lead >= 0xc0 ? 1 : -1;
    if (extra < 0)
        return 0xfffd;
    // The mask leaves the payload bits of the lead: 0x1f, 0x0f or 0x07 for one, two or three
    // further bytes. For C3 A9 the lead gives 3, and 3 * 64 + 41 = 233, which is U+00E9.
    uint32_t code = lead & (0x3f >> extra);
    while (extra-- > 0)
    {
        if (i >= s.size() || ((uint8_t) s[i] & 0xc0) != 0x80)
            return 0xfffd;
        code = (code << 6) | ((uint8_t) s[i++] & 0x3f);
    }
    return code;
}
}

namespace SvgFonts
{
LineMetrics AddText (SvgPath& path, const std::string& utf8, const std::string& family, double size, bool italic,
                     bool bold, double penX, double baselineY)
{
    LineMetrics line;
    const TrueTypeFace& face = faceFor (family, italic, bold);
    // Written as a negated comparison so that NaN is refused as well. The path is left alone and
    // the metrics are all zero.
    if (! face.IsValid() || ! (size > 0.0) || ! std::isfinite (size))
        return line;
    // Font units to text units: at size 16 with 2048 units per em, an advance of 1280 units
    // becomes 10. Ascent and descent are set before the loop, so empty text reports them too.
    const double s = size / face.UnitsPerEm();
    line.ascent = face.Ascender() * s;
    line.descent = -face.Descender() * s;
    double x = penX;
    uint16_t previous = 0;
    for (size_t i = 0; i < utf8.size();)
    {
        const uint32_t code = nextCodePoint (utf8, i);
        // Skipped characters do not touch previous, so the letters on either side of a line break
        // are kerned as neighbours.
        if (code == '\n' || code == '\r' || code == '\t')
            continue;
        const uint16_t glyph = face.GlyphOf (code);
        // Kerning has to move the pen before the outline is placed, as it shifts this glyph and
        // not the next. A previous of 0 means the start of the text or a character without a
        // glyph, neither of which is kerned.
        if (previous != 0)
            x += face.Kerning (previous, glyph) * s;
        face.AddGlyph (path, glyph, x, baselineY, s);
        x += face.Advance (glyph) * s;
        previous = glyph;
    }
    line.advance = x - penX;
    return line;
}

// Uses the same familyOf as faceFor, so the name matches the face that is drawn. Only the serif
// face calls its slanted style italic: "Georgia" in bold italic gives "DejaVu Serif Bold Italic".
std::string FaceName (const std::string& family, bool italic, bool bold)
{
    const Family f = familyOf (family);
    std::string name = f == Family::serif ? "DejaVu Serif" : f == Family::mono ? "DejaVu Sans Mono" : "DejaVu Sans";
    if (bold)
        name += " Bold";
    if (italic)
        name += f == Family::serif ? " Italic" : " Oblique";
    return name;
}
}
