// The z of the fitted points: the stroke width where a centreline is fitted
// with a width map, 0 on every other road, and the same on every run.

#include "ImageTestSupport.h"

#include <gtest/gtest.h>
#include "support/TestPaths.h"

#include <cstring>

namespace
{
using namespace CorvantixTest::Image;

/** The z of every curve point (as fitting left them) and of every control
    point, in order. */
std::vector<double> FittedZ (const ImgMath::ImageCls& picture, bool centre, bool widths)
{
    std::unique_ptr<ImgMath::ImgProcessEdgeDetection> detector;
    if (centre)
        detector = std::make_unique<ImgMath::ImgProcessEdgeDetectionCenter>();
    else
        detector = std::make_unique<ImgMath::ImgProcessEdgeDetectionOutline>();
    detector->useBackground = true;
    ImgMath::DistanceMap map;
    EXPECT_EQ (map.Compute (picture), 1);
    ImgMath::ImageCls source (picture), preview (picture);
    std::vector<double> z;
    if (detector->Process (&source, &preview) == 0)
        return z;
    ImgMath::CurveLists curves;
    ImgMath::SplineLists splines;
    const ImgMath::FitCls fit;
    fit.SplitAtCorners (detector->outlines, curves);
    fit.FitCurves (curves, widths ? &map : nullptr, splines);
    for (const auto& list : curves)
        for (const auto& curve : list->curves)
            for (const auto& point : curve->points)
                z.push_back (point->coord.z);
    for (const auto& list : splines)
        for (const ImgMath::SplineItem& piece : list->splines)
            for (const VECTOR& v : piece.control)
                z.push_back (v.z);
    return z;
}
}

TEST (ImageFit, PointsCarryTheStrokeWidthOnlyWithAWidthMap)
{
    // A bar five pixels high: its centre is 3 from the background, its ends
    // nearer; outlines and plain centrelines have no width.
    std::vector<std::string> rows (9, std::string (40, '.'));
    for (int y = 2; y < 7; ++y)
        for (int x = 5; x < 35; ++x)
            rows[(size_t) y][(size_t) x] = '#';
    const ImgMath::ImageCls bar = Picture (rows);

    struct Road { const char* name; bool centre, widths; };
    for (const Road road : { Road { "outline", false, false }, Road { "centreline", true, false } })
    {
        SCOPED_TRACE (road.name);
        const std::vector<double> z = FittedZ (bar, road.centre, road.widths);
        ASSERT_FALSE (z.empty());
        EXPECT_EQ (std::count_if (z.begin(), z.end(), [] (double v) { return v != 0.0; }), 0);
    }

    const std::vector<double> z = FittedZ (bar, true, true);
    ASSERT_FALSE (z.empty());
    EXPECT_EQ (std::count_if (z.begin(), z.end(), [] (double v) { return ! (v >= 1.0 && v <= 3.0 + 1e-9); }), 0)
        << "every point within the stroke, none undefined";
    EXPECT_NEAR (*std::max_element (z.begin(), z.end()), 3.0, 1e-9) << "the middle of the stroke";
}

TEST (ImageFit, PointHeightsAreTheSameOnEveryRun)
{
    // A value read before it is set shows as a difference between two runs
    // on the same picture (and under memcheck as an uninitialised read).
    for (const char* name : { "lines", "text" })
        for (int road = 0; road < 3; ++road)
        {
            SCOPED_TRACE (juce::String (name) + " road " + juce::String (road));
            ImgMath::ImageCls picture;
            ASSERT_GT (picture.LoadFromFile (juce::File (CORVANTIX_TEST_DATA_DIR).getChildFile ("import/image").getChildFile (juce::String (name) + ".bmp")), 0);
            const std::vector<double> first = FittedZ (picture, road > 0, road == 2);
            const std::vector<double> second = FittedZ (picture, road > 0, road == 2);
            ASSERT_FALSE (first.empty());
            ASSERT_EQ (first.size(), second.size());
            EXPECT_EQ (std::memcmp (first.data(), second.data(), first.size() * sizeof (double)), 0);
        }
}
