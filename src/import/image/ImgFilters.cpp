#include "import/image/ImgFilters.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

namespace ImgMath
{
bool ImgProcessCls::copyToDestination (const ImageCls* src, ImageCls* dst)
{
    if (src == nullptr || dst == nullptr || ! src->IsValid())
        return false;
    if (src != dst)
        dst->CopyFrom (*src);
    return dst->IsValid();
}

bool ImgProcessCls::stopRequested() const
{
    if (shouldStop && shouldStop())
        return true;
    if (juce::Thread* t = juce::Thread::getCurrentThread())
        return t->threadShouldExit();
    return false;
}

//==============================================================================
int ImgProcessGray::Process (ImageCls* src, ImageCls* dst)
{
    if (src == nullptr || dst == nullptr || src->GetWidth() != dst->GetWidth() || src->GetHeight() != dst->GetHeight())
        return 0;
    uint32_t counter = 0;
    for (int y = 0; y < src->GetHeight(); ++y)
    {
        report ((double) y / src->GetHeight());
        if (stopRequested())
            return 0;
        for (int x = 0; x < src->GetWidth(); ++x)
        {
            if (stopRequestedEvery (counter))
                return 0;
            uint8_t r = 0, g = 0, b = 0;
            src->GetPixel (x, y, r, g, b);
            const uint8_t v = (uint8_t) GrayRounded (r, g, b);
            dst->SetPixel (x, y, ColorRGB (v, v, v));
        }
    }
    return 1;
}

int ImgProcessNegative::Process (ImageCls* src, ImageCls* dst)
{
    if (src == nullptr || dst == nullptr || src->GetWidth() != dst->GetWidth() || src->GetHeight() != dst->GetHeight()
        || src->GetChannels() != dst->GetChannels() || ! src->IsValid())
        return 0;
    const int64_t n = src->GetByteCount();
    const uint8_t* s = src->GetData();
    uint8_t* d = dst->GetData();
    uint32_t counter = 0;
    for (int64_t i = 0; i < n; ++i)
    {
        if (stopRequestedEvery (counter))
            return 0;
        if (progress && (i % 4096) == 0)
            report ((double) i / (double) n);
        d[i] = (uint8_t) (255 - s[i]);
    }
    return 1;
}

//==============================================================================
// Despeckle.

inline uint32_t ImgProcessDespeckle::colourAt (int x, int y) const noexcept
{
    const uint8_t* p = work->GetData() + ((size_t) y * (size_t) w + (size_t) x) * (size_t) ch;
    return ch == 3 ? ((uint32_t) p[0] << 16) | ((uint32_t) p[1] << 8) | p[2] : p[0];
}

inline uint32_t ImgProcessDespeckle::colourAt (size_t index) const noexcept
{
    const uint8_t* p = work->GetData() + index * (size_t) ch;
    return ch == 3 ? ((uint32_t) p[0] << 16) | ((uint32_t) p[1] << 8) | p[2] : p[0];
}

inline void ImgProcessDespeckle::setColour (int x, int y, uint32_t c) noexcept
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

inline int64_t ImgProcessDespeckle::difference (uint32_t a, uint32_t b) const noexcept
{
    int64_t sum = 0;
    for (int shift = 0; shift < (ch == 3 ? 24 : 8); shift += 8)
    {
        const int64_t d = (int64_t) ((a >> shift) & 255u) - (int64_t) ((b >> shift) & 255u);
        sum += d * d;
    }
    return sum;
}

// A walk at (x, y) treats the maximal span of accepted pixels around x in
// row y, then continues for each column of the span at the row above and
// then the row below: the order of a recursive span fill, kept on an
// explicit stack of frames so the depth is bounded by memory, not by the
// call stack. A pixel that is not accepted is handed to reject.
template <typename Accept, typename Reject, typename SpanFn>
void ImgProcessDespeckle::walk (int x, int y, Accept&& accept, Reject&& reject, SpanFn&& span)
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
        const int column = f.column, row = f.y;
        if (f.phase == 0)
        {
            f.phase = 1;
            enter (column, row - 1);     // may reallocate: f is not used after this
        }
        else
        {
            f.phase = 0;
            ++f.column;
            enter (column, row + 1);
        }
    }
}

namespace
{
/** The colour of pixel i of a picture of C channels, as colourAt gives it. */
template <int C>
inline uint32_t pixelColour (const uint8_t* data, size_t i) noexcept
{
    if constexpr (C == 3)
    {
        const uint8_t* p = data + i * 3;
        return ((uint32_t) p[0] << 16) | ((uint32_t) p[1] << 8) | p[2];
    }
    else
        return data[i];
}

/** n bytes from p set to v. Most runs of a speckled picture are a few
    pixels long, so short ones are written with two overlapping stores
    instead of a call. */
inline void fillBytes (uint8_t* p, size_t n, uint8_t v) noexcept
{
    if (n > 16)
    {
        std::memset (p, v, n);
        return;
    }
    const uint64_t v8 = 0x0101010101010101ull * v;
    if (n >= 8)
    {
        std::memcpy (p, &v8, 8);
        std::memcpy (p + n - 8, &v8, 8);
    }
    else if (n >= 4)
    {
        const uint32_t v4 = (uint32_t) v8;
        std::memcpy (p, &v4, 4);
        std::memcpy (p + n - 4, &v4, 4);
    }
    else if (n > 0)
    {
        p[0] = v;
        p[n / 2] = v;
        p[n - 1] = v;
    }
}

/** Sets runs of pixels of a picture of C channels to one colour; the bytes
    of four pixels (twelve, three words) are made once for all the runs. */
template <int C>
struct ColourFill
{
    explicit ColourFill (uint32_t c) noexcept
    {
        for (int k = 0; k < 12; k += 3)
        {
            pattern[k] = (uint8_t) (c >> 16);
            pattern[k + 1] = (uint8_t) (c >> 8);
            pattern[k + 2] = (uint8_t) c;
        }
    }

    /** Pixels from..to - 1 of data. */
    void operator() (uint8_t* data, size_t from, size_t to) const noexcept
    {
        if constexpr (C == 3)
        {
            uint8_t* p = data + from * 3;
            uint8_t* const end = data + to * 3;
            for (; end - p >= 12; p += 12)
                std::memcpy (p, pattern, 12);
            for (; p != end; p += 3)
                std::memcpy (p, pattern, 3);
        }
        else
            std::memset (data + from, pattern[2], to - from);
    }

    uint8_t pattern[12] {};
};
}

// The region of (x, y): the pixels of its colour reachable through pixels
// not yet counted or finished in this pass (marked 1 on the way, their row
// spans kept for finish). A region that touches a finished pixel of its own
// colour above or below (a speck painted in this pass joined it to a region
// already judged) counts as large: the walk stops there instead of walking
// the finished region again, which would make a pass quadratic on a picture
// full of specks; the joined region is judged again, whole, in the next
// pass. A settled pixel of the region's colour is not walked either: the
// region is part of a settled one and so large.
ImgProcessDespeckle::Region ImgProcessDespeckle::measure (uint32_t colour, int x, int y, int64_t limit)
{
    return ch == 3 ? measureIn<3> (colour, x, y, limit) : measureIn<1> (colour, x, y, limit);
}

template <int C>
ImgProcessDespeckle::Region ImgProcessDespeckle::measureIn (uint32_t colour, int x, int y, int64_t limit)
{
    Region region;
    const uint8_t* data = work->GetData();
    const uint8_t* mark = marks.data();
    const uint8_t* done = settled.data();
    // A border pixel of another colour, while the region may still be a
    // speck. The region's verdict depends only on the set of border colours
    // (the nearest one, or a tie), so a colour just offered is not offered again.
    uint32_t lastOffered = colour;
    auto border = [&] (uint32_t c)
    {
        if (region.count >= limit || c == lastOffered)
            return;
        lastOffered = c;
        offer (region, c, difference (c, colour));
    };
    spans.clear();
    const size_t width = (size_t) w;
    auto open = [&] (size_t i)
    {
        const uint8_t m = mark[i];
        return (m == 0 || m == 2) && done[i] == 0 && pixelColour<C> (data, i) == colour;
    };
    // A run of open pixels is taken whole where it is found (marked 1,
    // counted, the pixels beside it looked at) and its rows above and below
    // are searched later, from the list of runs still to search.
    auto take = [&] (size_t from, int row)
    {
        const size_t base = (size_t) row * width;
        size_t to = from + 1;
        while (from > base && open (from - 1))
            --from;
        while (to < base + width && open (to))
            ++to;
        fillBytes (marks.data() + from, to - from, 1);
        region.count += (int64_t) (to - from);
        // The pixels beside the run: another colour is a border candidate;
        // the region's colour is a settled region or a finished pixel.
        auto beside = [&] (size_t i)
        {
            const uint32_t c = pixelColour<C> (data, i);
            if (c != colour)
                border (c);
            else if (mark[i] >= 3)
                region.sideJoined = true;
            else if (done[i] != 0)
                region.settledNeighbour = true;
        };
        if (from > base)
            beside (from - 1);
        if (to < base + width)
            beside (to);
        spans.push_back ({ (int) (from - base), (int) (to - base) - 1, row });
        pending.push_back (spans.size() - 1);
        return to;
    };
    pending.clear();
    take ((size_t) y * width + (size_t) x, y);
    // The rows above and below each run: joins, settled neighbours, border
    // colours, and the runs of open pixels that continue the region (a
    // pixel marked 1 is the region's own).
    while (! pending.empty())
    {
        const Span s = spans[pending.back()];
        pending.pop_back();
        for (const int row : { s.y - 1, s.y + 1 })
        {
            if (row < 0 || row >= h)
                continue;
            const size_t rowBase = (size_t) row * width;
            for (size_t i = rowBase + (size_t) s.x1, end = rowBase + (size_t) s.x2 + 1; i < end; ++i)
            {
                const uint8_t m = mark[i];
                if (m == 1)
                    continue;
                const uint32_t c = pixelColour<C> (data, i);
                if (c != colour)
                    border (c);
                else if (m >= 3)
                    region.joined = true;
                else if (done[i] != 0)
                    region.settledNeighbour = true;
                else
                    i = take (i, row) - 1;
            }
        }
    }
    return region;
}

void ImgProcessDespeckle::recolor (uint32_t colour, int x, int y, int tolerance)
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
        if (! found || d < bestDifference)
        {
            found = true;
            best = c;
            bestDifference = d;
        }
    };
    walk (x, y,
          [&] (int px, int py) { return marks[(size_t) py * (size_t) w + (size_t) px] != 2 && colourAt (px, py) == colour; },
          offer,
          [&] (int x1, int x2, int py)
          {
              if (x1 > 0)
                  offer (x1 - 1, py);
              if (x2 < w - 1)
                  offer (x2 + 1, py);
              for (int i = x1; i <= x2; ++i)
                  marks[(size_t) py * (size_t) w + (size_t) i] = 2;
          });
    if (! found)
        return;
    const uint32_t paint = std::sqrt ((double) bestDifference / 3.0) <= (double) tolerance ? best : colour;
    walk (x, y,
          [&] (int px, int py) { return marks[(size_t) py * (size_t) w + (size_t) px] == 2; },
          [] (int, int) {},
          [&] (int x1, int x2, int py)
          {
              for (int i = x1; i <= x2; ++i)
              {
                  setColour (i, py, paint);
                  marks[(size_t) py * (size_t) w + (size_t) i] = 3;
              }
          });
}

void ImgProcessDespeckle::offer (Region& region, uint32_t c, int64_t d) noexcept
{
    if (! region.found || d < region.bestDifference)
    {
        region.found = true;
        region.tied = false;
        region.best = c;
        region.bestDifference = d;
    }
    else if (d == region.bestDifference && c != region.best)
        region.tied = true;
}

// A speck beside a finished pixel of its colour, or one with two border
// colours equally similar: recoloured with the whole area of its colour it
// is joined to, as recolor does. The area is searched in any order (marked
// 2, the former marks kept); only where two border colours tie does the
// search in recolor's own order decide, from the marks as they were.
void ImgProcessDespeckle::recolorWhole (uint32_t colour, int x, int y, int tolerance)
{
    if (ch == 3)
        recolorWholeIn<3> (colour, x, y, tolerance);
    else
        recolorWholeIn<1> (colour, x, y, tolerance);
}

// The area can be nearly the whole picture (a repaint joins a speck to a
// field of its new colour), so the walk keeps to plain loops over the row:
// which colour wins depends only on the set of border colours met (the
// nearest one, or a tie), so a colour just offered is not offered again.
// The area can be nearly the whole picture (a repaint joins a speck to a
// field of its new colour), so the walk keeps to plain loops over the row:
// which colour wins depends only on the set of border colours met (the
// nearest one, or a tie), so a colour just offered is not offered again.
//
// On a speckled picture one pass can repaint a field several times, each
// area holding the one before (a speck repainted beside the field joins it
// to the next field, and so on). The largest area recoloured in the pass is
// therefore kept: its runs, the pixels round it, and its pixels marked 4
// (finished, as 3 is). Its pixels keep their colour until an area holding
// them is repainted (a speck never holds a finished pixel), so a walk that
// meets a pixel marked 4 of its colour takes the kept area whole and goes
// on from the pixels round it, which are read as they are now.
template <int C>
void ImgProcessDespeckle::recolorWholeIn (uint32_t colour, int x, int y, int tolerance)
{
    Region region;
    spans.clear();
    saved.clear();
    frontier.clear();
    const size_t width = (size_t) w;
    const uint8_t* data = work->GetData();
    uint8_t* mark = marks.data();
    uint32_t lastOffered = colour;
    auto candidate = [&] (size_t i)
    {
        const uint32_t c = pixelColour<C> (data, i);
        if (c == colour)
            return;
        frontier.push_back ((uint32_t) i);
        if (c != lastOffered)
        {
            lastOffered = c;
            offer (region, c, difference (c, colour));
        }
    };
    // The kept area's runs follow one another in spans from keptFirst on;
    // their former marks are all 4, so they are not saved.
    bool keptTaken = false;
    size_t keptFirst = 0;
    auto takeKept = [&]
    {
        keptTaken = true;
        keptFirst = spans.size();
        for (const Span& s : kept)
        {
            fillBytes (mark + (size_t) s.y * width + (size_t) s.x1, (size_t) (s.x2 - s.x1 + 1), 2);
            spans.push_back (s);
        }
    };
    // Not yet in the area and of its colour; a pixel of the kept area
    // brings in the whole of it.
    auto open = [&] (size_t i)
    {
        const uint8_t m = mark[i];
        if (m == 2 || pixelColour<C> (data, i) != colour)
            return false;
        if (m == 4)
        {
            takeKept();
            return false;
        }
        return true;
    };
    // A run of the area is taken whole where it is found (marked 2, its
    // former marks kept, the pixels beside it offered) and its rows above
    // and below are searched later, from the list of runs still to search:
    // every pixel is compared once for its own run and once from each of
    // the rows beside it, where a pixel already taken is passed at once.
    auto take = [&] (size_t from, int row)
    {
        const size_t base = (size_t) row * width;
        size_t to = from + 1;
        while (from > base && open (from - 1))
            --from;
        while (to < base + width && open (to))
            ++to;
        saved.insert (saved.end(), mark + from, mark + to);
        fillBytes (mark + from, to - from, 2);
        spans.push_back ({ (int) (from - base), (int) (to - base) - 1, row });
        pending.push_back (spans.size() - 1);
        if (from > base)
            candidate (from - 1);
        if (to < base + width)
            candidate (to);
        return to;
    };
    // A pixel round the area met from one of its runs or round the kept area.
    auto meet = [&] (size_t i)
    {
        if (mark[i] == 2)
            return;
        if (open (i))
            take (i, (int) (i / width));
        else
            candidate (i);
    };
    pending.clear();
    meet ((size_t) y * width + (size_t) x);
    bool keptDone = false;
    for (;;)
    {
        if (pending.empty())
        {
            if (! keptTaken || keptDone)
                break;
            keptDone = true;
            for (const uint32_t i : keptFrontier)
                meet (i);
            continue;
        }
        const Span s = spans[pending.back()];
        pending.pop_back();
        for (const int row : { s.y - 1, s.y + 1 })
        {
            if (row < 0 || row >= h)
                continue;
            const size_t rowBase = (size_t) row * width;
            for (size_t i = rowBase + (size_t) s.x1, end = rowBase + (size_t) s.x2 + 1; i < end; ++i)
            {
                // Marked 2: a pixel of the area met before (no mark 2 is
                // left over from before the walk: that mark survives a walk
                // only where the area has no border, the whole picture).
                if (mark[i] == 2)
                    continue;
                if (open (i))
                    i = take (i, row) - 1;
                else
                    candidate (i);
            }
        }
    }
    if (region.tied)
    {
        size_t k = 0;
        for (size_t n = 0; n < spans.size(); ++n)
        {
            const Span& s = spans[n];
            uint8_t* from = mark + (size_t) s.y * width + (size_t) s.x1;
            const size_t count = (size_t) (s.x2 - s.x1 + 1);
            if (keptTaken && n >= keptFirst && n < keptFirst + kept.size())
                fillBytes (from, count, 4);
            else
            {
                std::memcpy (from, saved.data() + k, count);
                k += count;
            }
        }
        recolor (colour, x, y, tolerance);
        // The ordered search repaints a whole area: the kept one with it, or not at all.
        if (! kept.empty() && marks[(size_t) kept[0].y * width + (size_t) kept[0].x1] != 4)
            kept.clear();
        return;
    }
    int64_t size = 0;
    for (const Span& s : spans)
        size += s.x2 - s.x1 + 1;
    if (! region.found)
    {
        // The whole picture, marked 2: the kept area is in it.
        kept.clear();
        paint (region, colour, tolerance, 3);
        return;
    }
    if (! keptTaken && keptSize > size)
    {
        paint (region, colour, tolerance, 3);
        return;
    }
    // This area is kept from now on; a former kept area outside it becomes
    // an ordinary finished one.
    if (! keptTaken)
        for (const Span& s : kept)
            fillBytes (mark + (size_t) s.y * width + (size_t) s.x1, (size_t) (s.x2 - s.x1 + 1), 3);
    paint (region, colour, tolerance, 4);
    kept = spans;
    keptFrontier.swap (frontier);
    keptSize = size;
}

// A speck measured without a tie or a finished pixel of its colour beside
// it: its border candidates are those the ordered search would meet, and
// the most similar one wins alone, so it is painted from the spans.
void ImgProcessDespeckle::paint (const Region& region, uint32_t colour, int tolerance, uint8_t finished)
{
    if (! region.found)
    {
        for (const Span& s : spans)
            std::fill (marks.begin() + (std::ptrdiff_t) ((size_t) s.y * (size_t) w + (size_t) s.x1),
                       marks.begin() + (std::ptrdiff_t) ((size_t) s.y * (size_t) w + (size_t) s.x2 + 1), (uint8_t) 2);
        return;
    }
    const uint32_t c = std::sqrt ((double) region.bestDifference / 3.0) <= (double) tolerance ? region.best : colour;
    for (const Span& s : spans)
        fillBytes (marks.data() + (size_t) s.y * (size_t) w + (size_t) s.x1, (size_t) (s.x2 - s.x1 + 1), finished);
    if (c == colour)
        return;
    auto recolour = [this] (const auto& fill)
    {
        for (const Span& s : spans)
        {
            const size_t base = (size_t) s.y * (size_t) w;
            fill (work->GetData(), base + (size_t) s.x1, base + (size_t) s.x2 + 1);
        }
    };
    if (ch == 3)
        recolour (ColourFill<3> (c));
    else
        recolour (ColourFill<1> (c));
}

// The measured region judged large: finished for this pass, and settled for
// the passes after it when it is at least the last pass's size limit.
void ImgProcessDespeckle::finish (bool settle)
{
    for (const Span& s : spans)
    {
        const std::ptrdiff_t from = (std::ptrdiff_t) ((size_t) s.y * (size_t) w + (size_t) s.x1);
        const std::ptrdiff_t to = from + (s.x2 - s.x1 + 1);
        fillBytes (marks.data() + from, (size_t) (to - from), 3);
        if (settle)
            fillBytes (settled.data() + from, (size_t) (to - from), 1);
    }
}

// The first pixel from i on, before end, that is neither marked in this
// pass nor settled: eight pixels at a time, a zero byte of both maps' OR.
size_t ImgProcessDespeckle::nextUnmarked (size_t i, size_t end) const noexcept
{
    const uint8_t* m = marks.data();
    const uint8_t* s = settled.data();
    constexpr uint64_t ones = 0x0101010101010101ull, highs = 0x8080808080808080ull;
    for (; i + 8 <= end; i += 8)
    {
        uint64_t a = 0, b = 0;
        std::memcpy (&a, m + i, 8);
        std::memcpy (&b, s + i, 8);
        const uint64_t v = a | b;
        // The lowest high bit is the first zero byte (a borrow only marks
        // bytes above it); bytes in memory order are the low bytes first.
        const uint64_t zero = (v - ones) & ~v & highs;
        if (zero != 0)
            return i + (size_t) (__builtin_ctzll (zero) >> 3);
    }
    while (i < end && (m[i] | s[i]) != 0)
        ++i;
    return i;
}

bool ImgProcessDespeckle::iterate (int pass)
{
    const int64_t limit = (int64_t) 1 << pass;
    const int tolerance = (int) (256.0 / (1.0 + tightness * pass));
    const int64_t settleSize = (int64_t) 1 << (level - 1);
    marks.assign ((size_t) w * (size_t) h, 0);
    kept.clear();
    keptFrontier.clear();
    keptSize = 0;
    uint32_t counter = 0;
    for (int y = 0; y < h; ++y)
    {
        report ((double) (pass * (int64_t) h + y) / ((double) level * h));
        if (stopRequested())
            return false;
        const size_t base = (size_t) y * (size_t) w, end = base + (size_t) w;
        for (size_t i = base;; ++i)
        {
            // The pixels passed over count towards the stop check as if
            // each had been looked at.
            const size_t next = nextUnmarked (i, end);
            const uint32_t before = counter;
            counter += (uint32_t) (next - i) + 1u;
            if ((before >> 12) != (counter >> 12) && stopRequested())
                return false;
            i = next;
            if (i == end)
                break;
            const int x = (int) (i - base);
            const uint32_t colour = colourAt (i);
            const Region region = measure (colour, x, y, limit);
            if (region.joined || region.settledNeighbour || region.count >= limit)
                finish (region.settledNeighbour || region.count >= settleSize);
            else if (region.sideJoined || region.tied)
                recolorWhole (colour, x, y, tolerance);
            else
                paint (region, colour, tolerance, 3);
        }
    }
    return true;
}

int ImgProcessDespeckle::Process (ImageCls* src, ImageCls* dst)
{
    if (! copyToDestination (src, dst))
        return 0;
    if (level < 0)
        return 1;
    level = juce::jmin (level, 20);
    tightness = juce::jlimit (0.0, 8.0, tightness);
    work = dst;
    w = dst->GetWidth();
    h = dst->GetHeight();
    ch = dst->GetChannels();
    settled.assign ((size_t) w * (size_t) h, 0);
    bool ok = true;
    for (int pass = 0; pass < level && ok; ++pass)
        ok = iterate (pass);
    marks.clear();
    marks.shrink_to_fit();
    settled.clear();
    settled.shrink_to_fit();
    spans.clear();
    spans.shrink_to_fit();
    saved.clear();
    saved.shrink_to_fit();
    pending.clear();
    pending.shrink_to_fit();
    frontier.clear();
    frontier.shrink_to_fit();
    kept.clear();
    kept.shrink_to_fit();
    keptFrontier.clear();
    keptFrontier.shrink_to_fit();
    stack.clear();
    stack.shrink_to_fit();
    work = nullptr;
    return ok ? 1 : 0;
}
}
