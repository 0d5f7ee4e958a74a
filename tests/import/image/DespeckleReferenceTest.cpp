// The despeckle filter against the former region walk, kept below as the
// reference: three walks per region in the order of a recursive span fill.
// The filter now walks each region once in any order, skips regions that
// can no longer be specks, and searches a speck's border in the walk order
// only where two border colours are equally near; on every picture of the
// table the two must give the same bytes.

#include "import/image/ImgFilters.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace despeckle_reference
{
using ImgMath::ImageCls;

// Each pass takes a region through its marks: 0 is untouched, 1 measured by findSize, 2 collected
// by recolor, 3 finished. The methods share walk and differ only in the callbacks they give it.
// The expected bytes depend on the order of that walk, so changing it changes what the tests
// compare against.
struct Reference
{
    // One span, columns x1 to x2 of row y. column is the next one whose neighbours are entered,
    // phase 0 for the pixel above it and 1 for the one below.
    struct Frame { int x1, x2, y, column, phase; };

    ImageCls* work = nullptr;
    int w = 0, h = 0, ch = 0;
    std::vector<uint8_t> marks;
    std::vector<Frame> stack;

    uint32_t colourAt (int x, int y) const
    {
        // The casts come before the multiplication, so a large picture does not overflow int.
        // Coordinates are not checked here.
        const uint8_t* p = work->GetData() + ((size_t) y * (size_t) w + (size_t) x) * (size_t) ch;
        return ch == 3 ? ((uint32_t) p[0] << 16) | ((uint32_t) p[1] << 8) | p[2] : p[0];
    }

    void setColour (int x, int y, uint32_t c)
    {
        uint8_t* p = work->GetData() + ((size_t) y * (size_t) w + (size_t) x) * (size_t) ch;
        if (ch == 3)
        {
            p[0] = (uint8_t) (c >> 16);
            p[1] = (uint8_t) (c >> 8);
            p[2] = (uint8_t) c;
        }
        else
            p[0] = (uint8_t) c;
    }

    int64_t difference (uint32_t a, uint32_t b) const
    {
        int64_t sum = 0;
        for (int shift = 0; shift < (ch == 3 ? 24 : 8); shift += 8)
        {
            const int64_t d = (int64_t) ((a >> shift) & 255u) - (int64_t) ((b >> shift) & 255u);
            sum += d * d;
        }
        return sum;
    }

    uint8_t& mark (int x, int y) { return marks[(size_t) y * (size_t) w + (size_t) x]; }

    // Visits the 4-connected pixels that accept lets through, one horizontal span at a time. span
    // has to mark its pixels so that accept refuses them afterwards, or the walk would not end.
    // reject gets refused pixels entered from above, from below or as the start, but not those
    // that stop a span at its sides.
    template <typename Accept, typename Reject, typename Span>
    void walk (int x, int y, Accept&& accept, Reject&& reject, Span&& span)
    {
        stack.clear();
        auto enter = [&] (int px, int py)
        {
            if (py < 0 || py >= h || px < 0 || px >= w)
                return;
            if (! accept (px, py))
            {
                reject (px, py);
                return;
            }
            int x1 = px, x2 = px;
            while (x1 > 0 && accept (x1 - 1, py))
                --x1;
            while (x2 < w - 1 && accept (x2 + 1, py))
                ++x2;
            span (x1, x2, py);
            stack.push_back ({ x1, x2, py, x1, 0 });
        };
        enter (x, y);
        while (! stack.empty())
        {
            Frame& f = stack.back();
            if (f.column > f.x2)
            {
                stack.pop_back();
                continue;
            }
            // Copied out because enter may push a frame and move the vector's storage, which
            // leaves f dangling. For the same reason phase and column are advanced before the
            // call.
            const int column = f.column, row = f.y;
            // Above before below, column by column. A frame pushed by enter is worked off
            // completely before this one goes on, as in a recursive fill.
            if (f.phase == 0)
            {
                f.phase = 1;
                enter (column, row - 1);
            }
            else
            {
                f.phase = 0;
                ++f.column;
                enter (column, row + 1);
            }
        }
    }

    // Counts the region and marks it 1. Finished pixels are not walked into, but one of the same
    // colour above or below makes the result INT64_MAX, which is over every limit, so run leaves
    // the region alone. This can happen after a neighbouring speck was repainted in this colour.
    int64_t findSize (uint32_t colour, int x, int y)
    {
        int64_t n = 0;
        bool joined = false;
        walk (x, y,
              [&] (int px, int py) { const uint8_t m = mark (px, py); return m != 1 && m != 3 && colourAt (px, py) == colour; },
              [&] (int px, int py) { if (mark (px, py) == 3 && colourAt (px, py) == colour) joined = true; },
              [&] (int x1, int x2, int py)
              {
                  for (int i = x1; i <= x2; ++i)
                      mark (i, py) = 1;
                  n += x2 - x1 + 1;
              });
        return joined ? INT64_MAX : n;
    }

    void recolor (uint32_t colour, int x, int y, int tolerance)
    {
        bool found = false;
        uint32_t best = 0;
        int64_t bestDifference = 0;
        auto offer = [&] (int px, int py)
        {
            const uint32_t c = colourAt (px, py);
            if (c == colour)
                return;
            const int64_t d = difference (c, colour);
            // Strictly less, so the first of several equally near colours wins: for gray 100
            // between 110 and 90 both differences are 100, and the walk order decides.
            if (! found || d < bestDifference)
            {
                found = true;
                best = c;
                bestDifference = d;
            }
        };
        // Only mark 2 is refused, so finished pixels of the same colour are taken in too, and the
        // repainted area can be larger than the one findSize counted.
        walk (x, y,
              [&] (int px, int py) { return mark (px, py) != 2 && colourAt (px, py) == colour; },
              offer,
              [&] (int x1, int x2, int py)
              {
                  // walk does not hand side neighbours to reject, so they are offered here, left
                  // then right, before anything above or below the span.
                  if (x1 > 0)
                      offer (x1 - 1, py);
                  if (x2 < w - 1)
                      offer (x2 + 1, py);
                  for (int i = x1; i <= x2; ++i)
                      mark (i, py) = 2;
              });
        // No other colour borders the region, so it fills the picture. Its marks stay 2, which is
        // enough for run to skip it.
        if (! found)
            return;
        // The sum is divided by 3 for one channel as well: a gray step of 10 gives about 5.8, and
        // one of 100 about 57.7, which a tolerance of 51 refuses. The region then keeps its colour
        // but is still finished.
        const uint32_t paint = std::sqrt ((double) bestDifference / 3.0) <= (double) tolerance ? best : colour;
        walk (x, y,
              [&] (int px, int py) { return mark (px, py) == 2; },
              [] (int, int) {},
              [&] (int x1, int x2, int py)
              {
                  for (int i = x1; i <= x2; ++i)
                  {
                      setColour (i, py, paint);
                      mark (i, py) = 3;
                  }
              });
    }

    void ignore (int x, int y)
    {
        // Only the region just measured still carries mark 1, so following that mark covers
        // exactly this region.
        walk (x, y,
              [&] (int px, int py) { return mark (px, py) == 1; },
              [] (int, int) {},
              [&] (int x1, int x2, int py)
              {
                  for (int i = x1; i <= x2; ++i)
                      mark (i, py) = 3;
              });
    }

    void run (ImageCls& image, int level, double tightness)
    {
        if (level < 0)
            return;
        level = std::min (level, 20);
        tightness = std::max (0.0, std::min (8.0, tightness));
        work = &image;
        w = image.GetWidth();
        h = image.GetHeight();
        ch = image.GetChannels();
        for (int pass = 0; pass < level; ++pass)
        {
            // Only regions smaller than this are specks: pass 0 has limit 1 and changes nothing,
            // pass 1 takes single pixels, pass 2 up to three. With level held to 20 the last limit
            // is 1 << 19.
            const int64_t limit = (int64_t) 1 << pass;
            // With tightness 0 this stays 256 and admits every colour, as the root mean square
            // difference is at most 255. With tightness 2, pass 2 gives 256 / 5, cut to 51.
            const int tolerance = (int) (256.0 / (1.0 + tightness * pass));
            // Marks start afresh while repainted colours remain, so pixels merged in one pass are
            // measured as one region in the next.
            marks.assign ((size_t) w * (size_t) h, 0);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                {
                    if (mark (x, y) != 0)
                        continue;
                    const uint32_t colour = colourAt (x, y);
                    if (findSize (colour, x, y) < limit)
                        recolor (colour, x, y, tolerance);
                    else
                        ignore (x, y);
                }
        }
    }
};

/** A w x h picture of pixels drawn from palette: noise (style 0), bands
    with a share of a second pick (1), long horizontal runs (2), or broad
    fields with grain over them (3), where repainted specks join the fields
    from the side and whole fields are repainted, several in one pass. */
ImageCls picture (int w, int h, int channels, const std::vector<uint32_t>& palette, uint32_t seed, int style)
{
    ImageCls image (w, h, channels);
    uint32_t state = seed;
    // Unsigned arithmetic wraps, so a seed gives the same picture on every run. The low 8 bits are
    // dropped because they repeat after short periods in a generator of this kind.
    auto next = [&state] { state = state * 1664525u + 1013904223u; return state >> 8; };
    const size_t n = palette.size();
    for (int y = 0; y < h; ++y)
    {
        uint32_t run = palette[next() % n];
        for (int x = 0; x < w; ++x)
        {
            uint32_t c = 0;
            if (style == 0)
                c = palette[next() % n];
            else if (style == 1)
                c = palette[((x / 5 + y / 4) % n + (next() % 7 == 0 ? 1 : 0)) % n];
            else if (style == 2)
            {
                if (next() % 6 == 0)
                    run = palette[next() % n];
                c = run;
            }
            else
            {
                // Whole-number division makes the curved fields: at (70, 42) it is 24892 / 1500 +
                // 154 / 40 = 16 + 3 = 19, which picks entry 3 of four colours.
                const int field = (x * x + 3 * y * y + 5 * x * y) / 1500 + (x + 2 * y) / 40;
                c = next() % 5 == 0 ? palette[next() % n] : palette[(size_t) field % n];
            }
            if (channels == 3)
                image.SetPixel (x, y, (uint8_t) (c >> 16), (uint8_t) (c >> 8), (uint8_t) c);
            else
                image.SetPixelGray (x, y, (uint8_t) c);
        }
    }
    return image;
}

/** A one-channel picture from rows of gray values. */
ImageCls grays (const std::vector<std::vector<int>>& rows)
{
    ImageCls image ((int) rows[0].size(), (int) rows.size(), 1);
    for (int y = 0; y < (int) rows.size(); ++y)
        for (int x = 0; x < (int) rows[0].size(); ++x)
            image.SetPixelGray (x, y, (uint8_t) rows[(size_t) y][(size_t) x]);
    return image;
}

// Runs each filter on its own copy, Process with one image as source and target. A failed ASSERT
// leaves only this function, so the calling test goes on.
void expectSame (const ImageCls& source, int level, double tightness, const std::string& what)
{
    ImageCls expected (source);
    Reference().run (expected, level, tightness);
    ImageCls actual (source);
    ImgMath::ImgProcessDespeckle f;
    f.level = level;
    f.tightness = tightness;
    ASSERT_EQ (f.Process (&actual, &actual), 1) << what;
    ASSERT_EQ (std::memcmp (expected.GetData(), actual.GetData(), (size_t) expected.GetByteCount()), 0) << what;
}
}

TEST (ImageDespeckle, TiesAsTheFormerRegionWalk)
{
    // The two-pixel speck of 100 has 110 below its left pixel and 90 above
    // its right one, both 10 away: the former walk meets 110 first (below
    // the first column before above the second), a walk row by row meets 90.
    const ImgMath::ImageCls tie = despeckle_reference::grays ({ { 200, 200, 200, 90, 90, 90 },
                                                       { 200, 200, 90, 90, 90, 90 },
                                                       { 200, 100, 100, 0, 0, 0 },
                                                       { 110, 110, 0, 0, 0, 0 },
                                                       { 110, 110, 0, 0, 0, 0 },
                                                       { 110, 110, 0, 0, 0, 0 } });
    // The same speck beside a speck of 101 that turns 100 in the first pass:
    // the three pixels are recoloured together in the next.
    const ImgMath::ImageCls beside = despeckle_reference::grays ({ { 200, 200, 200, 90, 90, 90 },
                                                          { 200, 200, 90, 90, 90, 90 },
                                                          { 101, 100, 100, 0, 0, 0 },
                                                          { 110, 110, 0, 0, 0, 0 },
                                                          { 110, 110, 0, 0, 0, 0 },
                                                          { 110, 110, 0, 0, 0, 0 } });
    // Level 3 ends with limit 4, the first to take the two-pixel speck. Level 4 adds limit 8,
    // which in tie also covers the fields of 200 and 90, six and seven pixels large.
    for (const double tightness : { 0.0, 2.0 })
        for (const int level : { 3, 4 })
        {
            despeckle_reference::expectSame (tie, level, tightness, "tie");
            despeckle_reference::expectSame (beside, level, tightness, "beside");
        }
    ImgMath::ImageCls once (tie);
    ImgMath::ImgProcessDespeckle f;
    f.level = 3;
    f.tightness = 0.0;
    ASSERT_EQ (f.Process (&once, &once), 1);
    EXPECT_EQ (once.GetPixelGray (1, 2), 110);
    EXPECT_EQ (once.GetPixelGray (2, 2), 110);
}

TEST (ImageDespeckle, SameResultAsTheFormerRegionWalk)
{
    using despeckle_reference::picture;
    struct Palette { int channels; std::vector<uint32_t> colours; };
    // Two colours as after quantising; several grays; colours with equally
    // near pairs (100 between 90 and 110; a gray between two tints), so
    // that ties between border colours decide.
    const std::vector<Palette> palettes {
        { 3, { 0x000000, 0xFFFFFF } },
        { 1, { 0, 255 } },
        { 1, { 90, 100, 110, 200 } },
        { 3, { 0x646464, 0x6E6464, 0x646E64, 0x64646E, 0x000000 } },
        { 3, { 0x102030, 0x112030, 0x102130, 0xF0F0F0 } },
    };
    struct Size { int w, h; };
    // Widths below, at and past the eight pixels the scan for unmarked
    // pixels takes at a time.
    const Size sizes[] = { { 1, 1 }, { 7, 1 }, { 1, 9 }, { 13, 11 }, { 40, 23 }, { 8, 5 }, { 203, 2 }, { 71, 43 } };
    int cases = 0;
    // The table makes 5 x 8 x 4 x 3 x 6 x 3 = 8640 cases. Level 0 must change nothing, and 21 lies
    // past the clamp at 20.
    for (const Palette& p : palettes)
        for (const Size s : sizes)
            for (int style = 0; style < 4; ++style)
                for (uint32_t seed : { 1u, 77u, 4242u })
                    for (const int level : { 0, 2, 3, 5, 8, 21 })
                        for (const double tightness : { 0.0, 1.0, 2.0 })
                        {
                            const ImgMath::ImageCls source = picture (s.w, s.h, p.channels, p.colours, seed, style);
                            ImgMath::ImageCls expected (source);
                            despeckle_reference::Reference().run (expected, level, tightness);
                            ImgMath::ImageCls actual (source);
                            ImgMath::ImgProcessDespeckle f;
                            f.level = level;
                            f.tightness = tightness;
                            ASSERT_EQ (f.Process (&actual, &actual), 1);
                            ASSERT_EQ (std::memcmp (expected.GetData(), actual.GetData(), (size_t) expected.GetByteCount()), 0)
                                << s.w << "x" << s.h << " channels " << p.channels << " colours " << p.colours.size()
                                << " style " << style << " seed " << seed << " level " << level << " tightness " << tightness;
                            ++cases;
                        }
    EXPECT_GT (cases, 0);
}
