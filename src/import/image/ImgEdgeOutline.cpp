#include "import/image/ImgEdge.h"

#include <cstring>

namespace ImgMath
{
void ImgProcessEdgeDetection::prepareBackground (const ImageCls& source)
{
    if (! useBackground)
        backgroundColor = ColorRGB (255, 255, 255);
    if (source.GetChannels() == 1 && ! backgroundColor.IsGray())
    {
        const uint8_t g = (uint8_t) (0.3 * backgroundColor.red + 0.59 * backgroundColor.green + 0.11 * backgroundColor.blue + 0.5);
        backgroundColor = ColorRGB (g, g, g);
    }
}

int ImgProcessEdgeDetection::finishRun (ImageCls& destination, int height, bool cancelled)
{
    if (cancelled)
    {
        outlines.Clear();
        return 0;
    }
    drawPreview (destination, height);
    return 1;
}

void ImgProcessEdgeDetection::drawPreview (ImageCls& destination, int height) const
{
    static const ColorRGB palette[6] = { { 0, 0, 200 }, { 0, 200, 0 }, { 200, 0, 0 }, { 0, 200, 200 }, { 200, 200, 0 }, { 200, 0, 200 } };
    for (int i = 0; i < outlines.GetCount(); ++i)
    {
        const ColorRGB& c = palette[i % 6];
        const OutlineCls* o = outlines.Get (i);
        for (int k = 0; k < o->GetCount(); ++k)
            destination.SetPixel (o->Get (k).x, height - o->Get (k).y, c);
    }
}

//==============================================================================
// The picture is traced as if a margin one pixel wide of the background
// colour ran round it: columns -1 and width, rows -1 and height. Ink on the
// first and last rows and columns then has its border like any other, and
// the margin has marks of its own for the walks round the background.
bool ImgProcessEdgeDetectionOutline::inMargin (int c, int r) const noexcept
{
    return c >= -1 && r >= -1 && c <= width && r <= height;
}

ColorRGB ImgProcessEdgeDetectionOutline::colourAt (int c, int r) const noexcept
{
    return c >= 0 && r >= 0 && c < width && r < height ? image->GetPixel (c, r) : backgroundColor;
}

size_t ImgProcessEdgeDetectionOutline::markIndex (int c, int r) const noexcept
{
    return (size_t) (r + 1) * (size_t) (width + 2) + (size_t) (c + 1);
}

bool ImgProcessEdgeDetectionOutline::hasColour (int c, int r, const ColorRGB& colour) const noexcept
{
    return inMargin (c, r) && colourAt (c, r) == colour;
}

namespace
{
const int acrossC[4] = { 1, 0, -1, 0 };
const int acrossR[4] = { 0, -1, 0, 1 };

/** The first column from c on whose pixel differs from the pixel above it,
    or width where none does: eight bytes at a time. */
int firstChange (const uint8_t* row, const uint8_t* above, size_t channels, int c, int width) noexcept
{
    size_t i = (size_t) c * channels;
    const size_t end = (size_t) width * channels;
    for (; i + 8 <= end; i += 8)
    {
        uint64_t a = 0, b = 0;
        std::memcpy (&a, row + i, 8);
        std::memcpy (&b, above + i, 8);
        // Bytes in memory order are the low bytes first.
        if (a != b)
            return (int) ((i + (size_t) (__builtin_ctzll (a ^ b) >> 3)) / channels);
    }
    for (; i < end; ++i)
        if (row[i] != above[i])
            return (int) (i / channels);
    return width;
}
}

bool ImgProcessEdgeDetectionOutline::marked (int c, int r, int edge) const noexcept
{
    return inMargin (c, r) && (marks[markIndex (c, r)] & (1u << edge)) != 0;
}

bool ImgProcessEdgeDetectionOutline::isFree (int edge, int r, int c, const ColorRGB& colour) const noexcept
{
    return hasColour (c, r, colour) && ! hasColour (c + acrossC[edge], r + acrossR[edge], colour) && ! marked (c, r, edge);
}

// From edge e of pixel P: the turn is the next edge counter-clockwise on P,
// straight ahead the same edge on the pixel beside P in the walking
// direction, the diagonal the edge turned the other way on the pixel across
// the corner. Outside walks prefer straight, then diagonal (joining pixels
// that touch at a corner), then the turn; inside walks turn first.
bool ImgProcessEdgeDetectionOutline::next (int& edge, int& r, int& c, const ColorRGB& colour, bool outside) const noexcept
{
    // Straight-ahead pixel offsets per edge, and the diagonal pixel.
    static const int sC[4] = { 0, -1, 0, 1 }, sR[4] = { -1, 0, 1, 0 };
    static const int dC[4] = { 1, -1, -1, 1 }, dR[4] = { -1, -1, 1, 1 };
    const int e = edge;
    const int turnEdge = (e + 1) % 4;
    const int diagEdge = (e + 3) % 4;
    const int sc = c + sC[e], sr = r + sR[e];
    const int dc = c + dC[e], dr = r + dR[e];

    const bool turn = isFree (turnEdge, r, c, colour);
    const bool straight = isFree (e, sr, sc, colour);
    bool diagonal = isFree (diagEdge, dr, dc, colour);
    if (outside && diagonal)
    {
        // A, the pixel across e; S straight ahead; D diagonal. The step is
        // refused where an earlier outline already passes the shared corner.
        const int ac = c + acrossC[e], ar = r + acrossR[e];
        const int towardsP_A = (e + 2) % 4;   // edge of A facing P
        const int towardsP_S = (e + 3) % 4;   // edge of S facing P
        const int towardsD_A = (e + 1) % 4;   // edge of A facing D
        const int towardsD_S = e;             // edge of S facing D
        if ((marked (ac, ar, towardsP_A) && marked (sc, sr, towardsP_S))
            || (marked (ac, ar, towardsD_A) && marked (sc, sr, towardsD_S)))
            diagonal = false;
    }
    if (outside)
    {
        if (straight) { r = sr; c = sc; return true; }
        if (diagonal) { edge = diagEdge; r = dr; c = dc; return true; }
        if (turn) { edge = turnEdge; return true; }
        return false;
    }
    if (turn) { edge = turnEdge; return true; }
    if (straight) { r = sr; c = sc; return true; }
    if (diagonal) { edge = diagEdge; r = dr; c = dc; return true; }
    return false;
}

bool ImgProcessEdgeDetectionOutline::trace (OutlineCls* outline, int edge, int r, int c, bool outside, bool keep, const ColorRGB& colour)
{
    static const int pC[4] = { 1, 0, 0, 1 }, pR[4] = { 0, 0, -1, -1 };
    outline->color = colour;
    // Each step marks an edge not marked before, so a walk ends within four
    // steps per pixel; the bound makes that explicit.
    const int64_t bound = 4 * (int64_t) (width + 2) * (height + 2) + 4;
    uint32_t counter = 0;
    for (int64_t step = 0; step < bound; ++step)
    {
        if (stopRequestedEvery (counter))
            return false;
        if (keep)
            outline->Add (c + pC[edge], height - r + pR[edge]);
        marks[markIndex (c, r)] |= (uint8_t) (1u << edge);
        if (! next (edge, r, c, colour, outside))
            break;
    }
    return true;
}

int ImgProcessEdgeDetectionOutline::Process (ImageCls* source, ImageCls* destination)
{
    if (source == nullptr || destination == nullptr || ! source->IsValid())
        return 0;
    prepareBackground (*source);
    image = source;
    width = source->GetWidth();
    height = source->GetHeight();
    destination->Fill (255);
    marks.assign ((size_t) (width + 2) * (size_t) (height + 2), 0);
    outlines.Clear();

    // Every pixel is checked against the one above it, the first row against
    // the margin above the picture and the margin below the picture against
    // the last row; the margin's right column closes the rows.
    auto isBackground = [&] (const ColorRGB& c) { return useBackground && c == backgroundColor; };
    const size_t channels = (size_t) source->GetChannels();
    const size_t rowBytes = (size_t) width * channels;
    bool cancelled = false;
    for (int r = 0; r <= height && ! cancelled; ++r)
    {
        report ((double) r / (height + 1));
        if (stopRequested())
        {
            cancelled = true;
            break;
        }
        // Inside the picture a pixel of the colour above it starts nothing:
        // both starts below need the two to differ, so such pixels are
        // passed over up to the next that differs (or the margin's column).
        const uint8_t* row = r >= 1 && r < height ? source->GetData() + (size_t) r * rowBytes : nullptr;
        for (int c = 0; c <= width; ++c)
        {
            if (row != nullptr && c < width)
                c = firstChange (row, row - rowBytes, channels, c, width);
            const ColorRGB p = colourAt (c, r);
            const ColorRGB u = colourAt (c, r - 1);
            if (! isBackground (p) && ! marked (c, r, top) && u != p)
            {
                OutlineCls* o = outlines.Add (new OutlineCls());
                if (! trace (o, top, r, c, true, true, p))
                {
                    cancelled = true;
                    break;
                }
            }
            if (! isBackground (u) && ! marked (c, r - 1, bottom) && p != u)
            {
                if (isBackground (p))
                {
                    OutlineCls* o = outlines.Add (new OutlineCls());
                    o->clockwise = true;
                    if (! trace (o, bottom, r - 1, c, false, true, u))
                    {
                        cancelled = true;
                        break;
                    }
                }
                else
                {
                    OutlineCls scratch;
                    if (! trace (&scratch, bottom, r - 1, c, false, false, u))
                    {
                        cancelled = true;
                        break;
                    }
                }
            }
        }
    }
    marks.clear();
    marks.shrink_to_fit();
    image = nullptr;
    return finishRun (*destination, height, cancelled);
}
}
