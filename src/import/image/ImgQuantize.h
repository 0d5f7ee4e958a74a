#pragma once

#include "import/image/ImgFilters.h"

#include <array>
#include <memory>
#include <vector>

namespace ImgMath
{
/** Maps each pixel to the nearest colour of a palette (generic dithering);
    the subclasses carry each pixel's error to the pixels not yet visited
    with their weight tables (error diffusion). Rows from the top, each from
    the left; the diffused error is written back into the source, so the
    import passes a copy as the source. */
class ImgProcessDither : public ImgProcessCls
{
public:
    /** The filter of an import's Dither option (1 generic to 9 Sierra Lite), or null. */
    static std::unique_ptr<ImgProcessDither> Create (int dither);
    virtual juce::String GetName() const { return "Dither Generic"; }

    void SetGrayPalette (int n);
    void SetWebPalette();
    void AddColor (uint8_t gray) { palette.emplace_back (gray, gray, gray); }
    void AddColor (uint8_t r, uint8_t g, uint8_t b) { palette.emplace_back (r, g, b); }
    void AddColor (const ColorRGB& c) { palette.push_back (c); }
    void ClearPalette() { palette.clear(); }
    ColorRGB FindNearest (const ColorRGB& c) const noexcept;
    static int ClampAdd (int a, int b) noexcept { const int v = a + b; return v < 0 ? 0 : v > 255 ? 255 : v; }

    int Process (ImageCls* source, ImageCls* destination) override;

    std::vector<ColorRGB> palette;

protected:
    struct Weight { int dx, dy, w; };
    /** The kernel's weights and divisor; none for the generic filter. */
    virtual const std::vector<Weight>* kernel() const { return nullptr; }
    virtual int divisor() const { return 1; }
    /** e x w / divisor: truncated toward zero (Floyd-Steinberg floors). */
    virtual int share (int e, int w) const { return e * w / divisor(); }
};

#define CORVANTIX_DITHER_KERNEL(ClassName, Name) \
    class ClassName : public ImgProcessDither \
    { \
    public: \
        juce::String GetName() const override { return Name; } \
    protected: \
        const std::vector<Weight>* kernel() const override; \
        int divisor() const override; \
        int share (int e, int w) const override; \
    };

CORVANTIX_DITHER_KERNEL (ImgProcessDitherFloydSteinberg, "Dither FloydSteinberg")
CORVANTIX_DITHER_KERNEL (ImgProcessDitherJarvisJudiceNinke, "Dither JarvisJudiceNinke")
CORVANTIX_DITHER_KERNEL (ImgProcessDitherStucki, "Dither Stucki")
CORVANTIX_DITHER_KERNEL (ImgProcessDitherAtkinson, "Dither Atkinson")
CORVANTIX_DITHER_KERNEL (ImgProcessDitherBurkes, "Dither Burkes")
CORVANTIX_DITHER_KERNEL (ImgProcessDitherSierra, "Dither Sierra")
CORVANTIX_DITHER_KERNEL (ImgProcessDitherSierraTwoRow, "Dither SierraTwoRow")
CORVANTIX_DITHER_KERNEL (ImgProcessDitherSierraLite, "Dither SierraLite")
#undef CORVANTIX_DITHER_KERNEL

/** Reduces a picture to colorCount colours: median cut over a histogram of
    7 bits per channel, then each pixel to the nearest chosen colour through
    a cache filled one 16 x 16 x 16 block of cells at a time. The colour sums
    are 64-bit, so pictures of any size the image buffer holds are averaged
    exactly. */
class ImgProcessQuantize : public ImgProcessCls
{
public:
    int32_t colorCount = 2;
    ColorRGB backgroundColor { 255, 255, 255 };
    bool useBackground = false;
    int32_t wantedCount = 0;
    int32_t actualCount = 0;
    std::array<ColorRGB, 256> colorMap {};

    int Process (ImageCls* source, ImageCls* destination) override;

    struct Box { int r0, r1, g0, g1, b0, b1; int64_t volume; };

private:
    static size_t cell (int r, int g, int b) noexcept { return ((size_t) r << 14) | ((size_t) g << 7) | (size_t) b; }
    void buildHistogram (const ImageCls& image);
    void shrinkBox (Box& box) const;
    int medianCut (std::vector<Box>& boxes, int n, int wanted) const;
    ColorRGB boxColor (const Box& box) const;
    void fillInverseMap (int r, int g, int b);
    int lookup (int r, int g, int b);
    bool mapPixels (ImageCls& image);

    std::vector<int32_t> histogram;
};
}
