#pragma once

#include "import/image/ImgFilters.h"
#include "import/image/ImgTrace.h"

namespace ImgMath
{
/** The base of the edge detectors: the background they leave out and the
    outlines they trace (owned). */
class ImgProcessEdgeDetection : public ImgProcessCls
{
public:
    bool useBackground = false;
    ColorRGB backgroundColor { 255, 255, 255 };
    OutlineListCls outlines;

protected:
    /** The background colour for a run over the source: white when unused,
        the gray of the colour on a one-channel source. */
    void prepareBackground (const ImageCls& source);
    /** Draws the outline points in rotating colours on white. */
    void drawPreview (ImageCls& destination, int height) const;
    /** The end of a run: 0 with the outlines deleted when cancelled, else the preview drawn and 1. */
    int finishRun (ImageCls& destination, int height, bool cancelled);
};

/** Walks the borders between areas of different colour and records each
    closed border as a chain of pixel corners (x right, y up from the bottom
    edge): outside outlines (clockwise false) with the colour of the area
    they enclose and, where a hole shows the background, inside outlines
    (clockwise true). The picture is traced as if framed by one pixel of the
    background colour, so areas on its edges are closed along the edges. A
    mark map with one bit per walked pixel edge (margin included) makes every
    edge walked once; a walk is also bounded by four steps per pixel. */
class ImgProcessEdgeDetectionOutline : public ImgProcessEdgeDetection
{
public:
    int Process (ImageCls* source, ImageCls* destination) override;

    enum Edge { right = 0, top = 1, left = 2, bottom = 3, none = 4 };

private:
    bool inMargin (int c, int r) const noexcept;
    ColorRGB colourAt (int c, int r) const noexcept;
    size_t markIndex (int c, int r) const noexcept;
    bool hasColour (int c, int r, const ColorRGB& colour) const noexcept;
    bool isFree (int edge, int r, int c, const ColorRGB& colour) const noexcept;
    bool marked (int c, int r, int edge) const noexcept;
    bool next (int& edge, int& r, int& c, const ColorRGB& colour, bool outside) const noexcept;
    bool trace (OutlineCls* outline, int edge, int r, int c, bool outside, bool keep, const ColorRGB& colour);

    const ImageCls* image = nullptr;
    int width = 0, height = 0;
    std::vector<uint8_t> marks;
};
}

namespace ImgMath
{
/** Thins every non-background colour of the picture to a skeleton one pixel
    wide (four directional sub-passes per round until a round deletes
    nothing, each decision from the neighbourhood codes at the start of its
    sub-pass and a 512-entry deletion table), then follows the skeleton into
    outlines of one point per pixel: open strokes or closed rings. Outside
    the picture counts as background, so strokes on its edges are thinned
    and followed like any others. The source is thinned in place. A
    direction mark map with one bit per direction makes every skeleton step
    walked once; the walks are also bounded by eight steps per pixel. */
class ImgProcessEdgeDetectionCenter : public ImgProcessEdgeDetection
{
public:
    ImgProcessEdgeDetectionCenter();
    int Process (ImageCls* source, ImageCls* destination) override;

    int32_t masks[4] { 128, 2, 32, 8 };
    uint8_t deletion[512] {};

private:
    bool thinImage (ImageCls& image);
    bool thinColour (ImageCls& image, const ColorRGB& colour);
    int code (const ImageCls& image, int x, int y, const ColorRGB& colour) const noexcept;
    bool isValidDir (int r, int c, int d) const noexcept;
    int countNeighbours (int r, int c) const noexcept;
    bool otherMarked (int r, int c, int d) const noexcept;
    bool traceCenterline (OutlineCls& outline, int d0, int r, int c);
    static void prependReversed (OutlineCls& first, const OutlineCls& second);

    const ImageCls* image = nullptr;
    int width = 0, height = 0;
    std::vector<uint8_t> marks;
};
}
