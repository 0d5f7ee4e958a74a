// The filters of the image chain: gray and negative, despeckle, dithering,
// colour quantisation and the stroke-width map, on small pictures whose
// results can be worked out by hand.

#include "ImageTestSupport.h"
#include "import/image/ImgQuantize.h"

#include <gtest/gtest.h>

namespace
{
using ImgMath::ColorRGB;
using ImgMath::ImageCls;
}

TEST (ImageFilters, GrayAndNegative)
{
    ImageCls image (4, 1, 3);
    image.SetPixel (0, 0, 255, 0, 0);
    image.SetPixel (1, 0, 0, 255, 0);
    image.SetPixel (2, 0, 0, 0, 255);
    image.SetPixel (3, 0, 1, 1, 1);
    ImgMath::ImgProcessGray gray;
    ASSERT_EQ (gray.Process (&image, &image), 1);
    const int expected[4] = { 77, 150, 28, 1 };
    for (int x = 0; x < 4; ++x)
        EXPECT_EQ (image.GetPixel (x, 0), ColorRGB ((uint8_t) expected[x], (uint8_t) expected[x], (uint8_t) expected[x])) << x;

    ImageCls wrong (3, 4, 3);
    EXPECT_EQ (gray.Process (&image, &wrong), 0);
    EXPECT_EQ (gray.Process (nullptr, &image), 0);

    const ImageCls before (image);
    ImgMath::ImgProcessNegative negative;
    std::vector<double> fractions;
    negative.progress = [&fractions] (double f) { fractions.push_back (f); };
    ASSERT_EQ (negative.Process (&image, &image), 1);
    EXPECT_EQ (image.GetPixel (0, 0), ColorRGB (178, 178, 178));
    ASSERT_EQ (negative.Process (&image, &image), 1);
    EXPECT_EQ (std::memcmp (before.GetData(), image.GetData(), 12), 0);
    EXPECT_FALSE (fractions.empty());
    EXPECT_EQ (fractions.front(), 0.0);

    // A stop request ends a filter with 0.
    negative.shouldStop = [] { return true; };
    ImageCls big (300, 300, 3);
    EXPECT_EQ (negative.Process (&big, &big), 0);
}

TEST (ImageFilters, DespeckleMergesSmallRegions)
{
    struct Case { int level; double tightness; bool merged; };
    // Level 2 reaches regions of one pixel; tightness 0 keeps the tolerance at
    // 256, tightness 1 lowers it to 128, below the distance 255 of black to white.
    for (const Case c : { Case { 2, 0.0, true }, Case { 2, 1.0, false }, Case { 1, 0.0, false }, Case { 25, -1.0, true } })
    {
        ImageCls image (10, 10, 3);
        image.Fill (255);
        image.SetPixel (4, 4, 0, 0, 0);
        ImgMath::ImgProcessDespeckle f;
        f.level = c.level;
        f.tightness = c.tightness;
        ASSERT_EQ (f.Process (&image, &image), 1);
        EXPECT_EQ (image.GetPixel (4, 4) == ColorRGB (255, 255, 255), c.merged) << c.level << " " << c.tightness;
        EXPECT_LE (f.level, 20);
        EXPECT_GE (f.tightness, 0.0);
    }

    // Equally near border colours (black and 200 both 100 away from 100):
    // the first met wins, the left neighbour of the seed's span. Both
    // neighbours are large regions, so they stay as they are.
    ImageCls tie (9, 3, 1);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 9; ++x)
            tie.SetPixelGray (x, y, x < 4 || (x == 4 && y != 1) ? 0 : x == 4 ? 100 : 200);
    ImgMath::ImgProcessDespeckle f;
    f.level = 2;
    f.tightness = 0.0;
    ASSERT_EQ (f.Process (&tie, &tie), 1);
    EXPECT_EQ (tie.GetPixelGray (4, 1), 0);
    EXPECT_EQ (tie.GetPixelGray (5, 1), 200);

    // A serpentine region of a million pixels (far deeper than a recursive
    // fill could go) is walked on the explicit stack; nothing is small
    // enough to merge, so nothing changes.
    ImageCls wide (2000, 1000, 1);
    wide.Fill (7);
    for (int x = 0; x < 2000; ++x)
    {
        if (x % 2 == 0)
            for (int y = 1; y < 999; ++y)
                wide.SetPixelGray (x, y, 9);
        else
            wide.SetPixelGray (x, x % 4 == 1 ? 1 : 998, 9);
    }
    const ImageCls before (wide);
    ImgMath::ImgProcessDespeckle snake;
    snake.level = 3;
    ASSERT_EQ (snake.Process (&wide, &wide), 1);
    EXPECT_EQ (std::memcmp (before.GetData(), wide.GetData(), 2000 * 1000), 0);
}

TEST (ImageFilters, DitherPalettesAndDiffusion)
{
    ImgMath::ImgProcessDither d;
    struct Case { int n; std::vector<int> levels; };
    for (const Case& c : { Case { 3, { 0, 128, 255 } }, Case { 4, { 0, 85, 170, 255 } }, Case { 2, { 0, 255 } }, Case { 1, {} } })
    {
        d.SetGrayPalette (c.n);
        ASSERT_EQ (d.palette.size(), c.levels.size());
        for (size_t i = 0; i < c.levels.size(); ++i)
            EXPECT_EQ (d.palette[i].red, c.levels[i]);
    }
    d.SetWebPalette();
    EXPECT_EQ (d.palette.size(), 216u);
    EXPECT_EQ (d.palette[1], ColorRGB (0, 0, 51));
    d.ClearPalette();
    EXPECT_EQ (d.FindNearest (ColorRGB (9, 9, 9)), ColorRGB (0, 0, 0));

    // Uniform 128 under Floyd-Steinberg with two levels: the first pixel
    // becomes 255 and passes floor(-127 x 7 / 16) = -56 to the right.
    ImageCls source (3, 2, 3);
    source.Fill (128);
    ImageCls out (3, 2, 3);
    ImgMath::ImgProcessDitherFloydSteinberg fs;
    fs.SetGrayPalette (2);
    ASSERT_EQ (fs.Process (&source, &out), 1);
    EXPECT_EQ (out.GetPixel (0, 0), ColorRGB (255, 255, 255));
    EXPECT_EQ (out.GetPixel (1, 0), ColorRGB (0, 0, 0));             // 72 is nearer to 0
    // (0, 1) gets 5/16 of the first pixel's error and 3/16 of the second's (72).
    EXPECT_EQ (source.GetPixel (0, 1).red, 128 + ((-127 * 5) >> 4) + ((72 * 3) >> 4));
    ImageCls one (1, 1, 3);
    one.Fill (100);
    ImageCls oneOut (1, 1, 3);
    EXPECT_EQ (fs.Process (&one, &oneOut), 1);
    EXPECT_EQ (oneOut.GetPixel (0, 0), ColorRGB (0, 0, 0));

    // Generic dithering to four levels of a one-channel picture stores 84
    // for the level 85 (the truncated gray of (85, 85, 85)).
    ImageCls gray (1, 1, 1);
    gray.SetPixelGray (0, 0, 90);
    ImgMath::ImgProcessDither generic;
    generic.SetGrayPalette (4);
    ASSERT_EQ (generic.Process (&gray, &gray), 1);
    EXPECT_EQ (gray.GetPixelGray (0, 0), 84);

    for (int k = 1; k <= 9; ++k)
        EXPECT_NE (ImgMath::ImgProcessDither::Create (k), nullptr);
    EXPECT_EQ (ImgMath::ImgProcessDither::Create (10), nullptr);
}

TEST (ImageFilters, QuantiseByMedianCut)
{
    ImageCls one (4, 4, 3);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            one.SetPixel (x, y, 100, 150, 200);
    ImgMath::ImgProcessQuantize q;
    q.colorCount = 8;
    ASSERT_EQ (q.Process (&one, &one), 1);
    EXPECT_EQ (q.actualCount, 1);
    EXPECT_EQ (one.GetPixel (2, 2), ColorRGB (101, 151, 201));

    auto bw = CorvantixTest::Image::Picture ({ "##..", "##..", "...." });
    ImgMath::ImgProcessQuantize two;
    two.colorCount = 2;
    ASSERT_EQ (two.Process (&bw, &bw), 1);
    EXPECT_EQ (two.actualCount, 2);
    EXPECT_EQ (bw.GetPixel (0, 0), ColorRGB (1, 1, 1));
    EXPECT_EQ (bw.GetPixel (3, 2), ColorRGB (255, 255, 255));

    // The entry nearest the background is written as the background itself.
    auto kept = CorvantixTest::Image::Picture ({ "##..", "##.." });
    ImgMath::ImgProcessQuantize withBackground;
    withBackground.colorCount = 2;
    withBackground.useBackground = true;
    withBackground.backgroundColor = ColorRGB (250, 250, 250);
    ASSERT_EQ (withBackground.Process (&kept, &kept), 1);
    EXPECT_EQ (kept.GetPixel (3, 0), ColorRGB (250, 250, 250));

    // A gray picture stays on the gray diagonal.
    ImageCls gray (3, 1, 1);
    gray.SetPixelGray (0, 0, 10);
    gray.SetPixelGray (1, 0, 12);
    gray.SetPixelGray (2, 0, 240);
    ImgMath::ImgProcessQuantize g;
    g.colorCount = 2;
    std::vector<double> fractions;
    g.progress = [&fractions] (double f) { fractions.push_back (f); };
    ASSERT_EQ (g.Process (&gray, &gray), 1);
    EXPECT_EQ (gray.GetPixelGray (0, 0), gray.GetPixelGray (1, 0));
    EXPECT_GT (gray.GetPixelGray (2, 0), 200);
    ASSERT_FALSE (fractions.empty());
    EXPECT_EQ (fractions.back(), 1.0);
}

TEST (ImageFilters, StrokeWidthMap)
{
    ImgMath::DistanceMap map;
    ImageCls white (4, 4, 1);
    white.Fill (255);
    ASSERT_EQ (map.Compute (white), 1);
    for (double d : map.distance)
        EXPECT_EQ (d, 0.0);

    ImageCls dot (5, 5, 1);
    dot.Fill (255);
    dot.SetPixelGray (2, 2, 0);
    ASSERT_EQ (map.Compute (dot), 1);
    EXPECT_DOUBLE_EQ (map.At (2, 2), 1.0);

    ImageCls black (5, 5, 3);
    ASSERT_EQ (map.Compute (black), 1);
    EXPECT_DOUBLE_EQ (map.At (0, 0), 1.0);
    EXPECT_DOUBLE_EQ (map.At (1, 2), 2.0);
    EXPECT_DOUBLE_EQ (map.At (2, 2), 3.0);
    EXPECT_EQ (map.Compute (ImageCls()), 0);
}
