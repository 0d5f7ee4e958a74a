/*
 * Brings a picture down to few colours, either by matching it to a palette supplied beforehand or
 * by choosing the colours from the picture itself. A dither filter needs its palette set before
 * Process, which walks the pixels once and, when the class has a kernel, spreads each pixel's
 * error through share. The quantiser counts colours, cuts the occupied colour space into boxes,
 * averages each box into colorMap and then rewrites the pixels. Its histogram member serves twice,
 * first as pixel counts and then as the cache of nearest colours, so the order of these steps is
 * fixed.
 */
#include "import/image/ImgQuantize.h"

#include <climits>
#include <cmath>

namespace ImgMath
{
//==============================================================================
// Dithering.

std::unique_ptr<ImgProcessDither> ImgProcessDither::Create (int dither)
{
    switch (dither)
    {
        case 1: return std::make_unique<ImgProcessDither>();
        case 2: return std::make_unique<ImgProcessDitherFloydSteinberg>();
        case 3: return std::make_unique<ImgProcessDitherJarvisJudiceNinke>();
        case 4: return std::make_unique<ImgProcessDitherStucki>();
        case 5: return std::make_unique<ImgProcessDitherAtkinson>();
        case 6: return std::make_unique<ImgProcessDitherBurkes>();
        case 7: return std::make_unique<ImgProcessDitherSierra>();
        case 8: return std::make_unique<ImgProcessDitherSierraTwoRow>();
        case 9: return std::make_unique<ImgProcessDitherSierraLite>();
        default: return nullptr;
    }
}

// Spreads n grays evenly from 0 to 255: n = 4 gives 0, 85, 170 and 255. With n of 1 or less the
// palette stays empty, and FindNearest then answers black for every pixel.
void ImgProcessDither::SetGrayPalette (int n)
{
    palette.clear();
    if (n <= 1)
        return;
    for (int i = 0; i < n - 1; ++i)
        AddColor ((uint8_t) std::lround (i * (255.0 / (n - 1))));
    // White is added by itself so that the last entry is exactly 255, whatever the rounding of the
    // steps.
    AddColor (255);
}

// Six levels per channel, 0, 51, 102, 153, 204 and 255, give 216 colours.
void ImgProcessDither::SetWebPalette()
{
    palette.clear();
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b)
                AddColor ((uint8_t) (51 * r), (uint8_t) (51 * g), (uint8_t) (51 * b));
}

ColorRGB ImgProcessDither::FindNearest (const ColorRGB& c) const noexcept
{
    // One more than the largest possible squared distance, 3 x 255 x 255 = 195075, so the first
    // palette entry is accepted however far away it is.
    int best = 195076;
    ColorRGB result;
    for (const ColorRGB& p : palette)
    {
        const int dr = p.red - c.red, dg = p.green - c.green, db = p.blue - c.blue;
        const int d = dr * dr + dg * dg + db * db;
        // The strict comparison keeps the earlier entry on a tie, so the order in which colours
        // were added matters.
        if (d < best)
        {
            best = d;
            result = p;
        }
    }
    return result;
}

// Returns 1 when the whole picture is done, and 0 for a null image, differing sizes or a stop
// request. After a stop the destination is filled only up to the current pixel, and with a kernel
// the source already holds diffused error.
int ImgProcessDither::Process (ImageCls* src, ImageCls* dst)
{
    if (src == nullptr || dst == nullptr || src->GetWidth() != dst->GetWidth() || src->GetHeight() != dst->GetHeight())
        return 0;
    const std::vector<Weight>* weights = kernel();
    const int w = src->GetWidth(), h = src->GetHeight();
    uint32_t counter = 0;
    for (int y = 0; y < h; ++y)
    {
        report ((double) y / h);
        if (stopRequested())
            return 0;
        for (int x = 0; x < w; ++x)
        {
            if (stopRequestedEvery (counter))
                return 0;
            uint8_t r = 0, g = 0, b = 0;
            src->GetPixel (x, y, r, g, b);
            const ColorRGB p = FindNearest (ColorRGB (r, g, b));
            dst->SetPixel (x, y, p.red, p.green, p.blue);
            if (weights == nullptr)
                continue;
            // The pixel was read after earlier pixels had added their shares to it, so this error
            // includes what they passed on. It is signed, from -255 to 255.
            const int er = r - p.red, eg = g - p.green, eb = b - p.blue;
            for (const Weight& k : *weights)
            {
                // A share that would fall outside the picture is dropped and not handed to the
                // other neighbours.
                const int tx = x + k.dx, ty = y + k.dy;
                if (tx < 0 || ty < 0 || tx >= w || ty >= h)
                    continue;
                uint8_t tr = 0, tg = 0, tb = 0;
                src->GetPixel (tx, ty, tr, tg, tb);
                // The running sum lives in the source's bytes and is therefore limited at each
                // step: 250 plus a share of 8 is stored as 255, and the remaining 3 are lost.
                src->SetPixel (tx, ty, (uint8_t) ClampAdd (tr, share (er, k.w)), (uint8_t) ClampAdd (tg, share (eg, k.w)),
                               (uint8_t) ClampAdd (tb, share (eb, k.w)));
            }
        }
    }
    return 1;
}

// The table is built on the first call and lives until the program ends, so callers may keep the
// pointer and must not free it. The share overrides below carry their own divisors, so a change of
// D has to be made there as well.
#define CORVANTIX_KERNEL(ClassName, D, ...) \
    const std::vector<ImgProcessDither::Weight>* ClassName::kernel() const \
    { \
        static const std::vector<Weight> weights { __VA_ARGS__ }; \
        return &weights; \
    } \
    int ClassName::divisor() const { return D; }

// Each entry is dx, dy, weight. Entries in the current row have dx above 0 and the rest have dy
// above 0, so error reaches only pixels still to be visited. The weights add up to the divisor,
// except for Atkinson, where they give 6 of 8 and a quarter of the error is deliberately not
// passed on.
CORVANTIX_KERNEL (ImgProcessDitherFloydSteinberg, 16, { 1, 0, 7 }, { -1, 1, 3 }, { 0, 1, 5 }, { 1, 1, 1 })
CORVANTIX_KERNEL (ImgProcessDitherJarvisJudiceNinke, 48, { 1, 0, 7 }, { 2, 0, 5 },
                  { -2, 1, 3 }, { -1, 1, 5 }, { 0, 1, 7 }, { 1, 1, 5 }, { 2, 1, 3 },
                  { -2, 2, 1 }, { -1, 2, 3 }, { 0, 2, 5 }, { 1, 2, 3 }, { 2, 2, 1 })
CORVANTIX_KERNEL (ImgProcessDitherStucki, 42, { 1, 0, 8 }, { 2, 0, 4 },
                  { -2, 1, 2 }, { -1, 1, 4 }, { 0, 1, 8 }, { 1, 1, 4 }, { 2, 1, 2 },
                  { -2, 2, 1 }, { -1, 2, 2 }, { 0, 2, 4 }, { 1, 2, 2 }, { 2, 2, 1 })
CORVANTIX_KERNEL (ImgProcessDitherAtkinson, 8, { 1, 0, 1 }, { 2, 0, 1 }, { -1, 1, 1 }, { 0, 1, 1 }, { 1, 1, 1 }, { 0, 2, 1 })
CORVANTIX_KERNEL (ImgProcessDitherBurkes, 32, { 1, 0, 8 }, { 2, 0, 4 },
                  { -2, 1, 2 }, { -1, 1, 4 }, { 0, 1, 8 }, { 1, 1, 4 }, { 2, 1, 2 })
CORVANTIX_KERNEL (ImgProcessDitherSierra, 32, { 1, 0, 5 }, { 2, 0, 3 },
                  { -2, 1, 2 }, { -1, 1, 4 }, { 0, 1, 5 }, { 1, 1, 4 }, { 2, 1, 2 },
                  { -1, 2, 2 }, { 0, 2, 3 }, { 1, 2, 2 })
CORVANTIX_KERNEL (ImgProcessDitherSierraTwoRow, 16, { 1, 0, 4 }, { 2, 0, 3 },
                  { -2, 1, 1 }, { -1, 1, 2 }, { 0, 1, 3 }, { 1, 1, 2 }, { 2, 1, 1 })
CORVANTIX_KERNEL (ImgProcessDitherSierraLite, 4, { 1, 0, 2 }, { -1, 1, 1 }, { 0, 1, 1 })
#undef CORVANTIX_KERNEL

// Floyd-Steinberg shifts: the share rounds toward minus infinity.
int ImgProcessDitherFloydSteinberg::share (int e, int w) const { return (e * w) >> 4; }
// Integer division cuts toward zero: an error of -20 with weight 7 gives -140 / 48 = -2, where a
// floor would give -3. Shares smaller than one whole step vanish.
int ImgProcessDitherJarvisJudiceNinke::share (int e, int w) const { return e * w / 48; }
int ImgProcessDitherStucki::share (int e, int w) const { return e * w / 42; }
int ImgProcessDitherAtkinson::share (int e, int w) const { return e * w / 8; }
int ImgProcessDitherBurkes::share (int e, int w) const { return e * w / 32; }
int ImgProcessDitherSierra::share (int e, int w) const { return e * w / 32; }
int ImgProcessDitherSierraTwoRow::share (int e, int w) const { return e * w / 16; }
int ImgProcessDitherSierraLite::share (int e, int w) const { return e * w / 4; }

//==============================================================================
// Colour quantisation.

void ImgProcessQuantize::buildHistogram (const ImageCls& image)
{
    // Requires the histogram to have its full 128 x 128 x 128 cells already; Process sizes it just
    // before the call.
    std::fill (histogram.begin(), histogram.end(), 0);
    const uint8_t* p = image.GetData();
    const int64_t n = (int64_t) image.GetWidth() * image.GetHeight();
    // A cell saturates instead of wrapping: counts only weigh colours.
    auto count = [] (int32_t& c) { if (c < INT32_MAX) ++c; };
    // Dropping the lowest bit turns 0 to 255 into cells 0 to 127. A gray picture fills only cells
    // with r = g = b.
    if (image.GetChannels() == 3)
        for (int64_t i = 0; i < n; ++i, p += 3)
            count (histogram[cell (p[0] >> 1, p[1] >> 1, p[2] >> 1)]);
    else
        for (int64_t i = 0; i < n; ++i)
            count (histogram[cell (p[i] >> 1, p[i] >> 1, p[i] >> 1)]);
}

// Moves each side inward to the first plane that holds a counted colour. Only empty planes are cut
// off, so no colour is lost, and each later axis scans the range already narrowed by the earlier
// ones.
void ImgProcessQuantize::shrinkBox (Box& b) const
{
    auto any = [this] (int r0, int r1, int g0, int g1, int b0, int b1)
    {
        for (int r = r0; r <= r1; ++r)
            for (int g = g0; g <= g1; ++g)
                for (int bl = b0; bl <= b1; ++bl)
                    if (histogram[cell (r, g, bl)] != 0)
                        return true;
        return false;
    };
    if (b.r1 > b.r0)
    {
        for (int r = b.r0; r <= b.r1; ++r)
            if (any (r, r, b.g0, b.g1, b.b0, b.b1)) { b.r0 = r; break; }
        for (int r = b.r1; r >= b.r0; --r)
            if (any (r, r, b.g0, b.g1, b.b0, b.b1)) { b.r1 = r; break; }
    }
    if (b.g1 > b.g0)
    {
        for (int g = b.g0; g <= b.g1; ++g)
            if (any (b.r0, b.r1, g, g, b.b0, b.b1)) { b.g0 = g; break; }
        for (int g = b.g1; g >= b.g0; --g)
            if (any (b.r0, b.r1, g, g, b.b0, b.b1)) { b.g1 = g; break; }
    }
    if (b.b1 > b.b0)
    {
        for (int bl = b.b0; bl <= b.b1; ++bl)
            if (any (b.r0, b.r1, b.g0, b.g1, bl, bl)) { b.b0 = bl; break; }
        for (int bl = b.b1; bl >= b.b0; --bl)
            if (any (b.r0, b.r1, b.g0, b.g1, bl, bl)) { b.b1 = bl; break; }
    }
    const int64_t dr = b.r1 - b.r0, dg = b.g1 - b.g0, db = b.b1 - b.b0;
    // Despite its name this is the squared diagonal, not a cell count: sides of 3, 0 and 4 give
    // 25. It is 0 exactly when the box is a single cell, which medianCut takes as not divisible.
    b.volume = dr * dr + dg * dg + db * db;
}

// Splits the box with the longest diagonal until there are wanted boxes, and returns how many
// exist. The vector must already have room for wanted entries. The cut is at the middle of the
// side, not at the median of the pixel counts.
int ImgProcessQuantize::medianCut (std::vector<Box>& boxes, int n, int wanted) const
{
    while (n < wanted)
    {
        int pick = -1;
        int64_t largest = 0;
        for (int i = 0; i < n; ++i)
            if (boxes[(size_t) i].volume > largest)
            {
                largest = boxes[(size_t) i].volume;
                pick = i;
            }
        // Only single cells are left: the picture has fewer distinct 7-bit colours than wanted,
        // and the count stays lower.
        if (pick < 0)
            break;
        Box& a = boxes[(size_t) pick];
        Box b = a;
        const int dr = a.r1 - a.r0, dg = a.g1 - a.g0, db = a.b1 - a.b0;
        // The longest side is cut. Green wins a tie with red or blue, red wins a tie with blue,
        // and blue is cut only when strictly longest. A side of 10 to 13 becomes 10 to 11 and 12
        // to 13.
        if (dr > dg && dr >= db)
        {
            const int mid = (a.r1 + a.r0) / 2;
            a.r1 = mid;
            b.r0 = mid + 1;
        }
        else if (dg >= dr && dg >= db)
        {
            const int mid = (a.g1 + a.g0) / 2;
            a.g1 = mid;
            b.g0 = mid + 1;
        }
        else
        {
            const int mid = (a.b1 + a.b0) / 2;
            a.b1 = mid;
            b.b0 = mid + 1;
        }
        // Both halves must be shrunk again, since this also renews the volume that the next round
        // compares.
        shrinkBox (a);
        shrinkBox (b);
        boxes[(size_t) n] = b;
        ++n;
    }
    return n;
}

// Average of the box's colours weighted by their counts. Cell c stands for the 8-bit value 2c + 1,
// and half the total is added to round: three pixels in cell 10 and one in cell 11 give (63 + 23 +
// 2) / 4 = 22.
ColorRGB ImgProcessQuantize::boxColor (const Box& b) const
{
    int64_t total = 0, sr = 0, sg = 0, sb = 0;
    for (int r = b.r0; r <= b.r1; ++r)
        for (int g = b.g0; g <= b.g1; ++g)
            for (int bl = b.b0; bl <= b.b1; ++bl)
            {
                const int64_t c = histogram[cell (r, g, bl)];
                total += c;
                sr += (2 * r + 1) * c;
                sg += (2 * g + 1) * c;
                sb += (2 * bl + 1) * c;
            }
    if (total == 0)
        return {};
    return ColorRGB ((uint8_t) ((sr + total / 2) / total), (uint8_t) ((sg + total / 2) / total), (uint8_t) ((sb + total / 2) / total));
}

// Finds the nearest colorMap entry for all 4096 cells of the block around the given cell, so
// neighbouring colours are answered without another search. Colours that cannot win anywhere in
// the block are discarded first. Needs at least one colour in colorMap.
void ImgProcessQuantize::fillInverseMap (int r, int g, int b)
{
    // Clearing the low four bits gives the block's first cell. For r = 37 that is 32, and the
    // block's red values run from 65 to 95.
    const int r0 = r & ~15, g0 = g & ~15, b0 = b & ~15;
    const int minR = 2 * r0 + 1, minG = 2 * g0 + 1, minB = 2 * b0 + 1;
    const int maxR = minR + 30, maxG = minG + 30, maxB = minB + 30;
    const int cR = (minR + maxR) / 2, cG = (minG + maxG) / 2, cB = (minB + maxB) / 2;

    std::vector<int64_t> least ((size_t) actualCount), greatest ((size_t) actualCount);
    // Adds one channel's smallest and largest squared distance from the colour to the block. For
    // red 100 against 65 to 95 with scale 2 these are 10 x 10 = 100 and 70 x 70 = 4900. Inside the
    // range the smallest is 0 and the largest is measured to the farther end.
    auto axis = [] (int x, int lo, int hi, int centre, int s, int64_t& mn, int64_t& mx)
    {
        auto sq = [] (int64_t v) { return v * v; };
        if (x < lo)
        {
            mn += sq (s * (x - lo));
            mx += sq (s * (x - hi));
        }
        else if (x > hi)
        {
            mn += sq (s * (x - hi));
            mx += sq (s * (x - lo));
        }
        else
            mx += x <= centre ? sq (s * (x - hi)) : sq (s * (x - lo));
    };
    int64_t bound = INT64_MAX;
    for (int k = 0; k < actualCount; ++k)
    {
        int64_t mn = 0, mx = 0;
        // The scales 2, 3 and 1 make green differences count most and blue least. The cell loop
        // below must use the same scales, or the discarding would no longer match the distances.
        axis (colorMap[(size_t) k].red, minR, maxR, cR, 2, mn, mx);
        axis (colorMap[(size_t) k].green, minG, maxG, cG, 3, mn, mx);
        axis (colorMap[(size_t) k].blue, minB, maxB, cB, 1, mn, mx);
        least[(size_t) k] = mn;
        greatest[(size_t) k] = mx;
        // The smallest of the largest distances: one colour is at least this near to every cell,
        // so a colour whose smallest distance exceeds it can never be nearest. The colour that
        // sets the bound always passes, so candidates is not empty.
        bound = std::min (bound, mx);
    }
    std::vector<int> candidates;
    for (int k = 0; k < actualCount; ++k)
        if (least[(size_t) k] <= bound)
            candidates.push_back (k);

    int64_t best[16][16][16];
    // Left unset on purpose: real distances reach at most 14 x 255 x 255 = 910350, far below the
    // starting value of best, so the first candidate writes every cell.
    int entry[16][16][16];
    for (auto& plane : best)
        for (auto& row : plane)
            for (auto& v : row)
                v = 2147483647;
    for (int k : candidates)
    {
        const ColorRGB& c = colorMap[(size_t) k];
        for (int i = 0; i < 16; ++i)
            for (int j = 0; j < 16; ++j)
                for (int l = 0; l < 16; ++l)
                {
                    const int64_t dr = 2 * ((2 * (r0 + i) + 1) - c.red), dg = 3 * ((2 * (g0 + j) + 1) - c.green),
                                  db = (2 * (b0 + l) + 1) - c.blue;
                    const int64_t d = dr * dr + dg * dg + db * db;
                    if (d < best[i][j][l])
                    {
                        best[i][j][l] = d;
                        entry[i][j][l] = k;
                    }
                }
    }
    // Stored one higher than the index, because 0 marks a cell not yet worked out.
    for (int i = 0; i < 16; ++i)
        for (int j = 0; j < 16; ++j)
            for (int l = 0; l < 16; ++l)
                histogram[cell (r0 + i, g0 + j, b0 + l)] = entry[i][j][l] + 1;
}

inline int ImgProcessQuantize::lookup (int r, int g, int b)
{
    // Must stay a reference: fillInverseMap writes this very cell, and the return below reads the
    // new value.
    const int32_t& c = histogram[cell (r, g, b)];
    if (c == 0)
        fillInverseMap (r, g, b);
    return c - 1;
}

// Replaces the pixels in place and returns false on a stop request, with part of the picture
// already changed.
bool ImgProcessQuantize::mapPixels (ImageCls& image)
{
    // Wipes the pixel counts to start the cache empty, so every boxColor call must come before
    // this.
    std::fill (histogram.begin(), histogram.end(), 0);
    ColorRGB mappedBackground;
    // The background goes through the same mapping as the pixels. Pixels that land on its mapped
    // colour are then given the exact background colour, including those that were merely close to
    // it.
    if (useBackground)
        mappedBackground = colorMap[(size_t) lookup (backgroundColor.red >> 1, backgroundColor.green >> 1, backgroundColor.blue >> 1)];
    const int w = image.GetWidth(), h = image.GetHeight();
    uint8_t* data = image.GetData();
    uint32_t counter = 0;
    if (image.GetChannels() == 3)
    {
        for (int y = 0; y < h; ++y)
        {
            report ((double) y / h);
            for (int x = 0; x < w; ++x)
            {
                if (stopRequestedEvery (counter))
                    return false;
                uint8_t* p = data + ((size_t) y * (size_t) w + (size_t) x) * 3;
                ColorRGB c = colorMap[(size_t) lookup (p[0] >> 1, p[1] >> 1, p[2] >> 1)];
                if (useBackground && c == mappedBackground)
                    c = backgroundColor;
                p[0] = c.red;
                p[1] = c.green;
                p[2] = c.blue;
            }
        }
        return true;
    }
    // A gray picture is walked from its last byte to its first. Its histogram held only r = g = b
    // cells, so each averaged colour has equal channels and red alone is enough.
    const int64_t n = (int64_t) w * h;
    for (int64_t k = 1; k <= n; ++k)
    {
        if ((k & 4095) == 0)
            report ((double) k / (double) n);
        if (stopRequestedEvery (counter))
            return false;
        uint8_t& v = data[n - k];
        uint8_t out = colorMap[(size_t) lookup (v >> 1, v >> 1, v >> 1)].red;
        if (useBackground && out == mappedBackground.red)
            out = backgroundColor.red;
        v = out;
    }
    report (1.0);
    return true;
}

int ImgProcessQuantize::Process (ImageCls* src, ImageCls* dst)
{
    if (! copyToDestination (src, dst))
        return 0;
    // Outside 1 to 256 colours the colour map cannot hold the boxes: the
    // count is limited to that range.
    wantedCount = juce::jlimit (1, 256, (int) colorCount);
    // About two million 32-bit counters, 8 MiB, which stay allocated in the object after the call.
    histogram.assign ((size_t) 128 * 128 * 128, 0);
    buildHistogram (*dst);
    std::vector<Box> boxes ((size_t) wantedCount);
    // Starts from the whole colour cube. The volume of 0 is only a placeholder until shrinkBox
    // computes it; left at 0, the box would never be split.
    boxes[0] = { 0, 127, 0, 127, 0, 127, 0 };
    shrinkBox (boxes[0]);
    actualCount = medianCut (boxes, 1, wantedCount);
    // The boxes are turned into colours while the histogram still holds counts, since mapPixels
    // clears it.
    for (int k = 0; k < actualCount; ++k)
        colorMap[(size_t) k] = boxColor (boxes[(size_t) k]);
    mapPixels (*dst);
    return 1;
}
}
