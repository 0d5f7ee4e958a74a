/*
 * Reduces the colours of a picture to thin lines and turns these into chains of points. Process
 * thins the source first, since the walks expect a finished skeleton, then scans it row by row and
 * lets traceCenterline follow strokes from a start pixel and direction. The picture, its size and
 * the direction marks are members that Process sets after thinning, and the walking helpers rely
 * on them. The marks record the links already used, and so help decide where a stroke may start
 * and where it ends.
 */
#include "import/image/ImgEdge.h"

namespace ImgMath
{
namespace
{
// Directions count counter-clockwise from 0, up, so 2 is left, 4 down and 6 right, and (d + 4) % 8
// is the way back. The direction tables further down depend on this order.
const int dirR[8] = { -1, -1, 0, 1, 1, 1, 0, -1 };
const int dirC[8] = { 0, -1, -1, -1, 0, 1, 1, 1 };
const int deletable[124] = { 19, 22, 23, 25, 26, 27, 30, 31, 50, 51, 52, 54, 55, 58, 59, 62, 63, 88, 89, 90, 91, 94, 95, 122, 123,
    126, 127, 152, 153, 154, 155, 158, 159, 176, 178, 179, 180, 182, 183, 184, 185, 186, 187, 188, 189, 190, 191, 208, 216, 217,
    218, 219, 222, 223, 240, 242, 243, 244, 246, 247, 248, 249, 250, 251, 252, 253, 254, 255, 304, 306, 307, 308, 310, 311, 314,
    315, 318, 319, 378, 379, 382, 383, 400, 408, 409, 410, 411, 414, 415, 432, 434, 435, 436, 438, 439, 440, 441, 442, 443, 444,
    445, 446, 447, 464, 472, 473, 474, 475, 478, 479, 496, 498, 499, 500, 502, 503, 504, 505, 506, 507, 508, 509, 510, 511 };
}

ImgProcessEdgeDetectionCenter::ImgProcessEdgeDetectionCenter()
{
    for (int c : deletable)
        deletion[c] = 1;
}

int ImgProcessEdgeDetectionCenter::code (const ImageCls& img, int x, int y, const ColorRGB& colour) const noexcept
{
    // Each place in the neighbourhood has its own bit, 16 being the pixel itself. Inside a
    // horizontal line one pixel thick the code is 32 + 16 + 8 = 56, which is not in the deletion
    // list, so the line stays.
    static const int bits[3][3] = { { 256, 128, 64 }, { 32, 16, 8 }, { 4, 2, 1 } };
    int v = 0;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (img.Contains (x + dx, y + dy) && img.GetPixel (x + dx, y + dy) == colour)
                v |= bits[dy + 1][dx + 1];
    return v;
}

bool ImgProcessEdgeDetectionCenter::thinColour (ImageCls& img, const ColorRGB& colour)
{
    const int w = img.GetWidth(), h = img.GetHeight();
    std::vector<int> deleted;
    // A round deletes at least one pixel or ends the loop; pixels never come
    // back, so the rounds are bounded by the pixel count.
    for (int64_t round = 0; round <= (int64_t) w * h; ++round)
    {
        if (stopRequested())
            return false;
        bool any = false;
        for (int sub = 0; sub < 4; ++sub)
        {
            // The masks are the bits of the neighbours above, below, left and right; a pixel that
            // has that neighbour is kept in this sub-pass. Inside a horizontal stroke two pixels
            // thick the upper row has code 63 and goes, while the lower row, 504 and also in the
            // list, is spared by its bit 128.
            const int mask = masks[sub];
            deleted.clear();
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                {
                    if (img.GetPixel (x, y) != colour)
                        continue;
                    const int v = code (img, x, y, colour);
                    // Outside the picture counts as background (code), so a
                    // stroke on an edge thins to its middle like any other.
                    if ((v & mask) != 0 || deletion[v] == 0)
                        continue;
                    deleted.push_back (y * w + x);
                }
            // Deleted only after the scan: a pixel removed at once would expose the one below it
            // in the same sub-pass, and a stroke could be eaten away from one side.
            for (int p : deleted)
                img.SetPixel (p % w, p / w, backgroundColor);
            any = any || ! deleted.empty();
        }
        if (! any)
            return true;
    }
    return true;
}

bool ImgProcessEdgeDetectionCenter::thinImage (ImageCls& img)
{
    // The copy keeps track of the colours still to do. In the picture itself the skeleton of a
    // finished colour remains and would be thinned again.
    ImageCls scratch (img);
    if (! scratch.IsValid())
        return false;
    const int w = img.GetWidth(), h = img.GetHeight();
    const int64_t n = (int64_t) w * h;
    std::vector<ColorRGB> done;
    for (int64_t k = 1; k <= n; ++k)
    {
        // Runs from the last pixel to the first, so once a colour is found only the pixels before
        // it need clearing.
        const int64_t i = n - k;
        const int x = (int) (i % w), y = (int) (i / w);
        if ((k & 4095) == 0)
        {
            report ((double) k / (2.0 * n));
            if (stopRequested())
                return false;
        }
        const ColorRGB c = scratch.GetPixel (x, y);
        if (c == backgroundColor)
            continue;
        // Every later pixel of this colour is passed over (the colour is done).
        for (int64_t j = 0; j < i; ++j)
            if (scratch.GetPixel ((int) (j % w), (int) (j / w)) == c)
                scratch.SetPixel ((int) (j % w), (int) (j / w), backgroundColor);
        if (! thinColour (img, c))
            return false;
    }
    return true;
}

bool ImgProcessEdgeDetectionCenter::isValidDir (int r, int c, int d) const noexcept
{
    if ((marks[(size_t) r * (size_t) width + (size_t) c] & (1u << d)) != 0)
        return false;
    const int qr = r + dirR[d], qc = c + dirC[d];
    if (qr < 0 || qc < 0 || qr >= height || qc >= width)
        return false;
    return image->GetPixel (qc, qr) == image->GetPixel (c, r);
}

int ImgProcessEdgeDetectionCenter::countNeighbours (int r, int c) const noexcept
{
    const ColorRGB own = image->GetPixel (c, r);
    int n = 0;
    for (int d = 0; d < 8; ++d)
        if (image->Contains (c + dirC[d], r + dirR[d]) && image->GetPixel (c + dirC[d], r + dirR[d]) == own)
            ++n;
    return n;
}

// Marks along d and straight back are ignored, so a stroke passing straight through does not
// count: with d = 6, marks 6 and 2 alone give false.
bool ImgProcessEdgeDetectionCenter::otherMarked (int r, int c, int d) const noexcept
{
    const uint8_t m = marks[(size_t) r * (size_t) width + (size_t) c];
    return (m & ~((1u << d) | (1u << ((d + 4) % 8)))) != 0;
}

bool ImgProcessEdgeDetectionCenter::traceCenterline (OutlineCls& outline, int d0, int sr, int sc)
{
    // Turns relative to the heading: straight on, then square, slight and sharp turns. Heading 6
    // tries 6, 0, 4, 7, 5, 1, 3. A turn of 4, straight back, is left out.
    static const int order[7] = { 0, 2, 6, 1, 7, 3, 5 };
    outline.color = image->GetPixel (sc, sr);
    outline.open = false;
    outline.Add (sc, height - sr - 1);
    int r = sr, c = sc, d = d0;
    const int64_t bound = 8 * (int64_t) width * height + 8;
    uint32_t counter = 0;
    for (int64_t step = 0; step < bound; ++step)
    {
        if (stopRequestedEvery (counter))
            return false;
        int taken = -1;
        for (int k : order)
            if (isValidDir (r, c, (d + k) % 8))
            {
                taken = (d + k) % 8;
                break;
            }
        if (taken < 0)
        {
            outline.open = true;
            break;
        }
        const int nr = r + dirR[taken], nc = c + dirC[taken];
        // A link between two pixels that both have marks in other directions would only join
        // strokes already walked, so the stroke ends before it.
        if (otherMarked (r, c, taken) && otherMarked (nr, nc, taken))
        {
            outline.open = true;
            break;
        }
        // The start's outgoing mark waits until the walk is over. Set now, it could make
        // otherMarked true for the start when a ring comes back to it, and the ring would end as
        // an open stroke.
        if (r != sr || c != sc)
            marks[(size_t) r * (size_t) width + (size_t) c] |= (uint8_t) (1u << taken);
        // The link is marked at this end too because isValidDir looks only at the marks of the
        // pixel being left; otherwise it could be walked backwards.
        marks[(size_t) nr * (size_t) width + (size_t) nc] |= (uint8_t) (1u << ((taken + 4) % 8));
        if (nr == sr && nc == sc)
            break;
        outline.Add (nc, height - nr - 1);
        r = nr;
        c = nc;
        d = taken;
    }
    marks[(size_t) sr * (size_t) width + (size_t) sc] |= (uint8_t) (1u << d0);
    return true;
}

void ImgProcessEdgeDetectionCenter::prependReversed (OutlineCls& first, const OutlineCls& second)
{
    std::vector<std::unique_ptr<PointCls>> points;
    // Point 0 of the second stroke is the shared start and is left out: S, a, b and S, c, d become
    // d, c, S, a, b.
    for (int k = second.GetCount() - 1; k >= 1; --k)
        points.push_back (std::make_unique<PointCls> (second.Get (k).x, second.Get (k).y));
    for (auto& p : first.points)
        points.push_back (std::move (p));
    first.points = std::move (points);
}

int ImgProcessEdgeDetectionCenter::Process (ImageCls* source, ImageCls* destination)
{
    if (source == nullptr || destination == nullptr || ! source->IsValid())
        return 0;
    prepareBackground (*source);
    outlines.Clear();
    if (! thinImage (*source))
        return 0;
    image = source;
    width = source->GetWidth();
    height = source->GetHeight();
    destination->Fill (255);
    marks.assign ((size_t) width * (size_t) height, 0);
    // These four lead to pixels the scan has yet to reach; links to the other four neighbours were
    // looked at from their side.
    static const int starts[4] = { 6, 5, 4, 3 };   // east, south-east, south, south-west
    bool cancelled = false;
    for (int r = 0; r < height && ! cancelled; ++r)
    {
        report (0.5 + (double) r / (2.0 * height));
        // Each pass over a pixel either marks a start direction (and tries
        // again) or moves on, so a pixel is examined at most five times.
        for (int c = 0, repeats = 0; c < width;)
        {
            if (stopRequested())
            {
                cancelled = true;
                break;
            }
            if (source->GetPixel (c, r) == backgroundColor || repeats > 8)
            {
                ++c;
                repeats = 0;
                continue;
            }
            int d = -1;
            const int np = countNeighbours (r, c);
            for (int s : starts)
            {
                if (! isValidDir (r, c, s))
                    continue;
                const int qr = r + dirR[s], qc = c + dirC[s];
                if (! (isValidDir (qr, qc, s) || np <= 2))
                    continue;
                if (np > 4 || countNeighbours (qr, qc) > 4)
                    continue;
                if (otherMarked (r, c, s) && otherMarked (qr, qc, s))
                    continue;
                d = s;
                break;
            }
            // A lone pixel ends here too: it has no valid direction and gives no outline.
            if (d < 0)
            {
                ++c;
                repeats = 0;
                continue;
            }
            auto outline = std::make_unique<OutlineCls>();
            if (! traceCenterline (*outline, d, r, c))
            {
                cancelled = true;
                break;
            }
            bool advance = false;
            // The start may lie in the middle of an open stroke, so the rest is walked from it in
            // another direction and joined in front. The table is read by the first direction:
            // after 6 it tries 4, 3, 5.
            if (outline->open)
            {
                static const int second[8][3] = { { 0, 0, 0 }, { 0, 0, 0 }, { 0, 0, 0 }, { 5, 6, 4 }, { 6, 5, 3 }, { 3, 6, 4 }, { 4, 3, 5 }, { 0, 0, 0 } };
                int e = -1;
                for (int k = 0; k < 3; ++k)
                    if (isValidDir (r, c, second[d][k]))
                    {
                        e = second[d][k];
                        break;
                    }
                if (e >= 0)
                {
                    OutlineCls other;
                    traceCenterline (other, e, r, c);
                    prependReversed (*outline, other);
                }
                else
                    advance = true;
            }
            outline->clockwise = false;
            if (outline->GetCount() >= 2)
                outlines.Add (std::move (outline));
            // After a ring or a joined stroke the scan stays on the pixel, as further strokes may
            // leave it.
            if (advance)
            {
                ++c;
                repeats = 0;
            }
            else
                ++repeats;
        }
    }
    marks.clear();
    marks.shrink_to_fit();
    image = nullptr;
    return finishRun (*destination, height, cancelled);
}
}
