#include "import/image/ImgFilters.h"

#include <climits>
#include <cmath>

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

int ImgProcessThreshold::Process (ImageCls* src, ImageCls* dst)
{
    if (! copyToDestination (src, dst))
        return 0;
    for (int y = 0; y < dst->GetHeight(); ++y)
    {
        report ((double) y / dst->GetHeight());
        if (stopRequested())
            return 0;
        for (int x = 0; x < dst->GetWidth(); ++x)
        {
            uint8_t r = 0, g = 0, b = 0;
            dst->GetPixel (x, y, r, g, b);
            dst->SetPixelGray (x, y, GrayRounded (r, g, b) < level ? 0 : 255);
        }
    }
    return 1;
}

//==============================================================================
// Despeckle.

uint32_t ImgProcessDespeckle::colourAt (int x, int y) const noexcept
{
    const uint8_t* p = work->GetData() + ((size_t) y * (size_t) w + (size_t) x) * (size_t) ch;
    return ch == 3 ? ((uint32_t) p[0] << 16) | ((uint32_t) p[1] << 8) | p[2] : p[0];
}

void ImgProcessDespeckle::setColour (int x, int y, uint32_t c) noexcept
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

int64_t ImgProcessDespeckle::difference (uint32_t a, uint32_t b) const noexcept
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
template <typename Accept, typename Reject, typename Span>
void ImgProcessDespeckle::walk (int x, int y, Accept&& accept, Reject&& reject, Span&& span)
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

// A region that touches a finished pixel of its own colour (a speck painted
// in this pass joined it to a region already judged) counts as large: the
// walk stops there instead of walking the finished region again, which would
// make a pass quadratic on a picture full of specks. The joined region is
// judged again, whole, in the next pass.
int64_t ImgProcessDespeckle::findSize (uint32_t colour, int x, int y)
{
    int64_t n = 0;
    bool joined = false;
    walk (x, y,
          [&] (int px, int py)
          {
              const uint8_t m = marks[(size_t) py * (size_t) w + (size_t) px];
              return m != 1 && m != 3 && colourAt (px, py) == colour;
          },
          [&] (int px, int py)
          {
              if (marks[(size_t) py * (size_t) w + (size_t) px] == 3 && colourAt (px, py) == colour)
                  joined = true;
          },
          [&] (int x1, int x2, int py)
          {
              for (int i = x1; i <= x2; ++i)
                  marks[(size_t) py * (size_t) w + (size_t) i] = 1;
              n += x2 - x1 + 1;
          });
    return joined ? INT64_MAX : n;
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

void ImgProcessDespeckle::ignore (int x, int y)
{
    walk (x, y,
          [&] (int px, int py) { return marks[(size_t) py * (size_t) w + (size_t) px] == 1; },
          [] (int, int) {},
          [&] (int x1, int x2, int py)
          {
              for (int i = x1; i <= x2; ++i)
                  marks[(size_t) py * (size_t) w + (size_t) i] = 3;
          });
}

bool ImgProcessDespeckle::iterate (int pass)
{
    const int64_t limit = (int64_t) 1 << pass;
    const int tolerance = (int) (256.0 / (1.0 + tightness * pass));
    marks.assign ((size_t) w * (size_t) h, 0);
    uint32_t counter = 0;
    for (int y = 0; y < h; ++y)
    {
        report ((double) (pass * (int64_t) h + y) / ((double) level * h));
        if (stopRequested())
            return false;
        for (int x = 0; x < w; ++x)
        {
            if (stopRequestedEvery (counter))
                return false;
            if (marks[(size_t) y * (size_t) w + (size_t) x] != 0)
                continue;
            const uint32_t colour = colourAt (x, y);
            if (findSize (colour, x, y) < limit)
                recolor (colour, x, y, tolerance);
            else
                ignore (x, y);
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
    bool ok = true;
    for (int pass = 0; pass < level && ok; ++pass)
        ok = iterate (pass);
    marks.clear();
    marks.shrink_to_fit();
    stack.clear();
    stack.shrink_to_fit();
    work = nullptr;
    return ok ? 1 : 0;
}
}
