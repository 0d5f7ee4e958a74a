#pragma once

#include "import/image/ImgImage.h"

#include <functional>
#include <vector>

namespace ImgMath
{
/** The base of every step of the image pipeline that rewrites or reads a
    whole picture: one Process call per filter object. Progress goes to the
    callback (the fraction done); the filter stops, returning 0, when the
    calling juce::Thread is told to exit or the stop test answers true. Both
    are asked once per row and every 4096 pixels within a row, so a stop
    request acts within a few thousand pixels on any picture. */
class ImgProcessCls
{
public:
    virtual ~ImgProcessCls() = default;
    /** Non-zero on success; 0 on failure or when stopped. Source and
        destination may be one image. */
    virtual int Process (ImageCls* source, ImageCls* destination) = 0;

    std::function<void (double)> progress;
    /** Asked besides the thread's exit flag; true stops the filter. */
    std::function<bool()> shouldStop;

protected:
    void report (double fraction) const { if (progress) progress (fraction); }
    /** True when the work is to stop now. */
    bool stopRequested() const;
    /** The destination made a copy of a valid source (nothing when they are one
        image); false for a missing or invalid image. */
    static bool copyToDestination (const ImageCls* source, ImageCls* destination);
    /** stopRequested, asked only every 4096 calls (counter is the caller's). */
    bool stopRequestedEvery (uint32_t& counter) const { return (++counter & 4095u) == 0 && stopRequested(); }
};

/** Each pixel becomes the gray 0.59 G + 0.3 R + 0.11 B rounded. */
class ImgProcessGray : public ImgProcessCls
{
public:
    int Process (ImageCls* source, ImageCls* destination) override;
};

/** Each byte becomes 255 minus itself. */
class ImgProcessNegative : public ImgProcessCls
{
public:
    int Process (ImageCls* source, ImageCls* destination) override;
};

/** Merges small 4-connected regions of one exact colour into the most
    similar colour on their border, in level passes of growing size limit
    (2^pass pixels) and shrinking tolerance (256 / (1 + tightness x pass)).
    The region walks are row-span flood fills on an explicit stack, never
    recursion, so no picture can overflow the call stack. */
class ImgProcessDespeckle : public ImgProcessCls
{
public:
    double tightness = 2.0;
    int32_t level = 8;

    int Process (ImageCls* source, ImageCls* destination) override;

private:
    struct Frame { int x1, x2, y, column, phase; };
    struct Span { int x1, x2, y; };
    /** What a region walk found: its pixel count; whether it touches a pixel
        of its colour finished earlier in the pass above or below (joined) or
        beside it (sideJoined); whether it touches a settled region of its
        colour; and, while the count is below the size limit, the most
        similar border colour (tied: another colour is as similar). */
    struct Region
    {
        int64_t count = 0;
        bool joined = false, sideJoined = false, settledNeighbour = false;
        bool found = false, tied = false;
        uint32_t best = 0;
        int64_t bestDifference = 0;
    };
    template <typename Accept, typename Reject, typename SpanFn>
    void walk (int x, int y, Accept&& accept, Reject&& reject, SpanFn&& span);

    bool iterate (int pass);
    size_t nextUnmarked (size_t i, size_t end) const noexcept;
    uint32_t colourAt (int x, int y) const noexcept;
    uint32_t colourAt (size_t index) const noexcept;
    void setColour (int x, int y, uint32_t c) noexcept;
    int64_t difference (uint32_t a, uint32_t b) const noexcept;
    Region measure (uint32_t colour, int x, int y, int64_t limit);
    template <int C>
    Region measureIn (uint32_t colour, int x, int y, int64_t limit);
    void recolor (uint32_t colour, int x, int y, int tolerance);
    /** Paints the measured spans; their pixels are marked finished (3, or 4 for the kept area). */
    void paint (const Region& region, uint32_t colour, int tolerance, uint8_t finished);
    void recolorWhole (uint32_t colour, int x, int y, int tolerance);
    template <int C>
    void recolorWholeIn (uint32_t colour, int x, int y, int tolerance);
    static void offer (Region& region, uint32_t candidate, int64_t difference) noexcept;
    void finish (bool settle);

    ImageCls* work = nullptr;
    int w = 0, h = 0, ch = 0;
    std::vector<uint8_t> marks;
    /** One byte per pixel, kept over the passes: 1 where the pixel belongs to
        a region at least as large as the last pass's size limit. Regions
        only ever grow (a repaint recolours a whole region), so such a pixel
        is never part of a speck again and the passes skip it. */
    std::vector<uint8_t> settled;
    std::vector<Frame> stack;
    std::vector<Span> spans;
    std::vector<uint8_t> saved;
    /** The runs of a walk whose rows above and below are still to search (indices into spans). */
    std::vector<size_t> pending;
    /** The pixels of other colours round the area of a whole-area walk, as
        met (some more than once); a picture holds fewer than 2^32 pixels. */
    std::vector<uint32_t> frontier;
    /** The largest area recoloured whole in this pass (its pixels marked 4):
        its runs, the pixels round it, and its size; empty when there is none. */
    std::vector<Span> kept;
    std::vector<uint32_t> keptFrontier;
    int64_t keptSize = 0;
};
}
