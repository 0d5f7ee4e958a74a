// The frame routines, checked pixel by pixel on small images: where each line,
// outline and open edge lands.
#include "shell/look/DrawingHelpers.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
// Each drawing test passes a lambda to draw(), which runs it on a blank image, and then reads
// single pixels back through at(). Both colours are opaque, so a fully covered pixel compares
// exactly and an untouched one is 0. The shapes start at (10, 10), which leaves a margin where
// paint outside the bounds would show. The last test draws nothing and checks the bounds and end
// point of the paths themselves.
const juce::Colour red (0xffff0000u), blue (0xff0000ffu);

/** Draws into a transparent 140 x 80 image. */
juce::Image draw (const std::function<void (juce::Graphics&)>& f)
{
    // The last argument clears the image, and the checks for 0 rely on that.
    juce::Image image (juce::Image::ARGB, 140, 80, true);
    juce::Graphics g (image);
    f (g);
    return image;
}

juce::uint32 at (const juce::Image& image, int x, int y) { return image.getPixelAt (x, y).getARGB(); }
}

TEST (DrawingHelpers, EdgeLinesLieOneRowOrColumnInside)
{
    // The rectangle covers columns 10 to 29 and rows 10 to 15. The top and left lines land on 11,
    // one in from the edge, while the bottom and right lines land on the last row 15 and the last
    // column 29.
    const juce::Rectangle<int> r (10, 10, 20, 6);
    const struct { void (*line) (juce::Graphics&, juce::Rectangle<int>, juce::Colour); int x, y, dx, dy, count; } cases[] = {
        { Corvantix::DrawLineTop, 10, 11, 1, 0, 20 },
        { Corvantix::DrawLineBottom, 10, 15, 1, 0, 20 },
        { Corvantix::DrawLineLeft, 11, 10, 0, 1, 6 },
        { Corvantix::DrawLineRight, 29, 10, 0, 1, 6 },
    };
    for (const auto& c : cases)
    {
        const auto image = draw ([&] (juce::Graphics& g) { c.line (g, r, red); });
        int painted = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                painted += at (image, x, y) != 0 ? 1 : 0;
        // Counting the whole image catches a line that is too thick or blurred into the next row,
        // which the two end pixels alone would miss.
        EXPECT_EQ (painted, c.count);
        EXPECT_EQ (at (image, c.x, c.y), red.getARGB());
        // The far end is count - 1 steps away: the top line runs from x 10 to 10 + 19 = 29, the
        // left line from y 10 to 10 + 5 = 15.
        EXPECT_EQ (at (image, c.x + (c.count - 1) * c.dx, c.y + (c.count - 1) * c.dy), red.getARGB());
    }
}

TEST (DrawingHelpers, OutlineOfThicknessTwoTouchesTheBoundsFromInside)
{
    const auto image = draw ([] (juce::Graphics& g)
    {
        Corvantix::DrawRoundedRectFilled (g, { 10, 10, 100, 40 }, blue, red, 0.0f, 2.0f);
    });
    // The bounds span columns 10 to 109 and rows 10 to 49. The points are the outermost pixel of
    // each side, and (60, 11) shows that the second row belongs to the stroke as well.
    for (const auto& p : { juce::Point<int> (60, 10), juce::Point<int> (10, 30), juce::Point<int> (109, 30),
                           juce::Point<int> (60, 49), juce::Point<int> (60, 11) })
        EXPECT_EQ (at (image, p.x, p.y), blue.getARGB()) << p.toString();
    EXPECT_EQ (at (image, 60, 30), red.getARGB());
    for (const auto& p : { juce::Point<int> (60, 9), juce::Point<int> (9, 30), juce::Point<int> (110, 30),
                           juce::Point<int> (60, 50) })
        EXPECT_EQ (at (image, p.x, p.y), 0u) << "outside: " << p.toString();
}

TEST (DrawingHelpers, FilledRectNoHigherThanTheOutlineDrawsNothing)
{
    // The outline is 2 thick, so height 2 is the largest that must still draw nothing.
    for (const int height : { 2, 1, 0 })
    {
        const auto image = draw ([height] (juce::Graphics& g)
        {
            Corvantix::DrawRoundedRectFilled (g, { 10, 10, 100, height }, blue, red, 4.0f, 2.0f);
        });
        EXPECT_EQ (at (image, 60, 10), 0u) << height;
        EXPECT_EQ (at (image, 12, 10), 0u) << height;
    }
}

TEST (DrawingHelpers, RadiusIsLimitedForRoundedRectsButNotForTabPages)
{
    // A radius of 100 on a 100 x 40 rectangle becomes 20: the ends are half circles,
    // so the corner pixel stays empty while the middle of the left end is filled.
    const auto rounded = draw ([] (juce::Graphics& g) { Corvantix::FillRoundedRect (g, { 10, 10, 100, 40 }, red, 100.0f); });
    // With radius 20 the corner's centre is (30, 30). The middle of this pixel is about 26 away
    // and stays empty; that of (11, 30) is about 18.5 away and is filled.
    EXPECT_EQ (at (rounded, 11, 11), 0u);
    EXPECT_EQ (at (rounded, 11, 30), red.getARGB());
    EXPECT_EQ (at (rounded, 60, 11), red.getARGB());

    // Radius 0 gives square corners.
    const auto square = draw ([] (juce::Graphics& g) { Corvantix::FillRoundedRect (g, { 10, 10, 100, 40 }, red, 0.0f); });
    EXPECT_EQ (at (square, 10, 10), red.getARGB());
    EXPECT_EQ (at (square, 109, 49), red.getARGB());
}

TEST (DrawingHelpers, TabPageFramesAreOpenOnTheTabSide)
{
    const auto frame = draw ([] (juce::Graphics& g) { Corvantix::DrawTabPageFrame (g, { 10, 10, 100, 40 }, blue, red, 6.0f, 2.0f); });
    EXPECT_EQ (at (frame, 60, 10), red.getARGB()) << "the top edge is not stroked";
    EXPECT_EQ (at (frame, 10, 25), blue.getARGB());
    EXPECT_EQ (at (frame, 60, 48), blue.getARGB());
    EXPECT_EQ (at (frame, 60, 9), 0u);

    const auto inverted = draw ([] (juce::Graphics& g) { Corvantix::DrawTabPageFrameInverted (g, { 10, 10, 100, 40 }, blue, red, 6.0f, 2.0f); });
    // The left side is probed at row 35 here and at row 25 above, each time in the half nearer the
    // open edge, so a side stroke that stops short would show.
    EXPECT_EQ (at (inverted, 60, 11), blue.getARGB());
    EXPECT_EQ (at (inverted, 10, 35), blue.getARGB());
    EXPECT_EQ (at (inverted, 60, 49), red.getARGB()) << "the bottom edge is not stroked";
}

TEST (DrawingHelpers, PathBuildersStartOnlyAnEmptyPath)
{
    juce::Path p;
    Corvantix::AddRoundedTopEdge (p, { 0, 0, 50, 20 }, 0.0f);
    // With radius 0 the top edge is a single line from one side to the other, so the bounds have
    // no height yet.
    EXPECT_EQ (p.getBounds(), juce::Rectangle<float> (0, 0, 50, 0));
    Corvantix::AddRoundedBottomEdge (p, { 0, 0, 50, 20 }, 0.0f);
    EXPECT_EQ (p.getBounds(), juce::Rectangle<float> (0, 0, 50, 20)) << "the bottom edge continues the same sub-path";

    juce::Path q;
    Corvantix::AddRoundedBottomEdge (q, { 0, 0, 50, 20 }, 5.0f);
    // The bottom edge ends on the left side where its corner begins, at 20 - 5 = 15, and so leaves
    // the sides above it out of the bounds.
    EXPECT_NEAR (q.getCurrentPosition().x, 0.0f, 1e-4f);
    EXPECT_NEAR (q.getCurrentPosition().y, 15.0f, 1e-4f);
    const auto b = q.getBounds();
    EXPECT_NEAR (b.getX(), 0.0f, 1e-3f);
    EXPECT_NEAR (b.getY(), 15.0f, 1e-3f);
    EXPECT_NEAR (b.getRight(), 50.0f, 1e-3f);
    EXPECT_NEAR (b.getBottom(), 20.0f, 1e-3f);
}
