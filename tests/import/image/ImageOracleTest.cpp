// The image tracing against potrace: each fixture of tests/data/import/image
// (text from a stroke font, a logo, a photograph thresholded by mkbitmap,
// shapes on the picture's edges) is
// traced by the outline detector, split and fitted as the image import does,
// and the fitted curves, filled even-odd on a grid of 4 x 4 samples a pixel,
// are compared with potrace's trace of the same bitmap filled the same way
// (tools/import-oracles/image_oracle.py made the bitmaps and references).
// The thin-line fixture checks the centreline trace against the strokes the
// bitmap was drawn from.

#include "ImageTestSupport.h"

#include <gtest/gtest.h>
#include "support/TestPaths.h"

namespace
{
using namespace CorvantixTest::Image;

juce::File DataFolder() { return juce::File (CORVANTIX_TEST_DATA_DIR).getChildFile ("import/image"); }
}

TEST (ImageOracle, OutlineTraceOverlapsPotrace)
{
    // The overlap each fixture reaches with the fitting options the import
    // uses (an error of up to 2 pixels is accepted per piece, where potrace
    // fits far tighter): text strokes 8 pixels wide lose the most. The small
    // shapes on the picture's edges have the most border for their area.
    struct Fixture { const char* name; double iou; };
    for (const Fixture f : { Fixture { "text", 0.88 }, Fixture { "logo", 0.97 }, Fixture { "photo", 0.97 }, Fixture { "edges", 0.95 } })
    {
        SCOPED_TRACE (f.name);
        ImgMath::ImageCls picture;
        ASSERT_GT (picture.LoadFromFile (DataFolder().getChildFile (juce::String (f.name) + ".bmp")), 0);
        const auto splines = TraceOutlines (picture);
        ASSERT_FALSE (splines.empty());
        const auto reference = ReadGeoJson (DataFolder().getChildFile (juce::String (f.name) + ".geojson"));
        ASSERT_FALSE (reference.empty());

        const Grid ours = Rasterise (PathsOf (splines), picture.GetWidth(), picture.GetHeight(), 4);
        const Grid theirs = Rasterise (reference, picture.GetWidth(), picture.GetHeight(), 4);
        const double iou = IntersectionOverUnion (ours, theirs);
        const double distance = Hausdorff (ours, theirs, 3.0);
        EXPECT_GE (iou, f.iou);
        EXPECT_LE (distance, 2.5);
        std::printf ("[ figures ] %s: %d outlines (potrace %d rings), IoU %.4f, Hausdorff %.2f px\n", f.name,
                     (int) splines.size(), (int) reference.size(), iou, distance);
    }
}

TEST (ImageOracle, CentrelineFollowsTheDrawnStrokes)
{
    ImgMath::ImageCls picture;
    ASSERT_GT (picture.LoadFromFile (DataFolder().getChildFile ("lines.bmp")), 0);
    ImgMath::ImgProcessEdgeDetectionCenter detector;
    ImgMath::ImageCls source (picture), preview (picture);
    ASSERT_EQ (detector.Process (&source, &preview), 1);
    ImgMath::CurveLists curves;
    ImgMath::SplineLists splines;
    const ImgMath::FitCls fit;
    fit.SplitAtCorners (detector.outlines, curves);
    fit.FitCurves (curves, nullptr, splines);
    ASSERT_EQ (splines.size(), 3u);

    std::vector<Path> strokes;
    juce::StringArray lines;
    lines.addLines (DataFolder().getChildFile ("lines.lines").loadFileAsString());
    for (const auto& line : lines)
    {
        juce::StringArray n = juce::StringArray::fromTokens (line, " ", "");
        n.removeEmptyStrings();
        Path p;
        // The trace gives each pixel's lower left corner: the strokes'
        // pixel-centre coordinates are moved by half a pixel to match.
        for (int i = 0; i + 1 < n.size(); i += 2)
            p.emplace_back (n[i].getDoubleValue() - 0.5, n[i + 1].getDoubleValue() - 0.5);
        if (p.size() >= 2)
            strokes.push_back (p);
    }
    ASSERT_EQ (strokes.size(), 3u);
    EXPECT_LE (PathHausdorff (PathsOf (splines), strokes, 0.5), 2.0);
}
