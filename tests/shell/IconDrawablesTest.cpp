// Button drawables and the program icon: their hidden bounds, captions, arrows,
// recolouring, placement, and the icon bitmap's orientation.
#include "shell/gfx/AppIconData.h"
#include "shell/gfx/IconDrawables.h"
#include "support/gui/LookFixture.h"

namespace
{
// The tests build drawables from captions, SVG text or serialised paths and look at the children
// of the composite by position: the hidden bounds come first, then the icon or caption, then the
// arrow. Shapes go through pathData(), which writes them in the stream format of juce::Path that
// the button and bitmap functions read, so the expected positions follow from known coordinates.
// Recolouring is checked both through a loaded SVG and directly on a path, and the bitmaps are
// checked by single pixels.
class IconDrawablesTest : public CorvantixTest::LookFixture {};

const juce::Colour orange (0xffffa500u);

// The returned block holds its own copy of the bytes, so it outlives the stream. Callers keep it
// in a local variable while they pass on its raw pointer.
juce::MemoryBlock pathData (const juce::Path& p)
{
    juce::MemoryOutputStream out;
    p.writePathToStream (out);
    return out.getMemoryBlock();
}

// Gives null for an index out of range as well as for a child of another type, so callers assert
// on the result before using it.
template <typename T>
T* child (juce::DrawableComposite& c, int index) { return dynamic_cast<T*> (c.getChildComponent (index)); }

// A triangle with a black fill and a black stroke of 2: any orange, or any other thickness, found
// later must come from the recolouring.
const char* const squareSvg =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\">"
    "<path d=\"M1 1 L9 1 L9 9 Z\" fill=\"#000000\" stroke=\"#000000\" stroke-width=\"2\"/></svg>";
}

TEST_F (IconDrawablesTest, WithoutAnIconACaptionStillGetsItsBounds)
{
    auto d = Corvantix::LoadIconDrawable ({}, nullptr, 0, true, 4, 40, 1, 1, 40, orange, "ABC", false);
    ASSERT_EQ (d->getNumChildComponents(), 2);
    auto* bounds = child<juce::DrawableRectangle> (*d, 0);
    ASSERT_NE (bounds, nullptr);
    EXPECT_TRUE (bounds->getFill().isInvisible()) << "the bounds never show";
    EXPECT_TRUE (bounds->getStrokeFill().isInvisible());
    // The margin of 4 is added on every side of the 40 x 40 button, giving -4 to 44 and so a size
    // of 48.
    EXPECT_EQ (d->getDrawableBounds(), juce::Rectangle<float> (-4, -4, 48, 48));

    auto* caption = child<juce::DrawableText> (*d, 1);
    ASSERT_NE (caption, nullptr);
    EXPECT_EQ (caption->getText(), "ABC");
    EXPECT_FLOAT_EQ (caption->getFont().getHeight(), 30);
    EXPECT_TRUE (caption->getFont().isBold());
}

TEST_F (IconDrawablesTest, CaptionHeightFollowsItsLengthUnlessTheButtonIsWide)
{
    // At width 40 the height falls by 4 with each letter from the fourth to the sixth: 26, 22, 18.
    // "Start" appears twice to show that width 80 brings it back from 22 to 30.
    const struct { const char* caption; float width, height; } cases[] = {
        { "Go", 40, 30 }, { "Stop", 40, 26 }, { "Start", 40, 22 }, { "Rewind", 40, 18 }, { "Start", 80, 30 },
    };
    for (const auto& c : cases)
    {
        auto d = Corvantix::LoadIconDrawable ({}, nullptr, 0, false, 0, 40, 1, 1, c.width, orange, c.caption, false);
        auto* caption = child<juce::DrawableText> (*d, 1);
        ASSERT_NE (caption, nullptr) << c.caption;
        EXPECT_FLOAT_EQ (caption->getFont().getHeight(), c.height) << c.caption << " in " << c.width;
    }
}

TEST_F (IconDrawablesTest, ArrowSitsAtTheTopRightOfTheCaptionBox)
{
    // At width 80 the arrow does not go to the button's edge but to that of a 40 wide box in the
    // middle: (80 + 40) / 2 = 60.
    const struct { float width, arrowRight; } cases[] = { { 40, 40 }, { 80, 60 } };
    for (const auto& c : cases)
    {
        auto d = Corvantix::LoadIconDrawable ({}, nullptr, 0, false, 0, 40, 1, 1, c.width, orange, {}, true);
        // Asking for the arrow adds a caption child even without text, which puts the arrow at
        // index 2. With neither text nor arrow there is no such child, as the next test shows.
        ASSERT_EQ (d->getNumChildComponents(), 3) << "bounds, (empty) caption, arrow";
        auto* arrow = child<juce::DrawablePath> (*d, 2);
        ASSERT_NE (arrow, nullptr);
        const auto b = arrow->getPath().getBounds();
        EXPECT_FLOAT_EQ (b.getRight(), c.arrowRight);
        EXPECT_FLOAT_EQ (b.getX(), c.arrowRight - 7);
        EXPECT_FLOAT_EQ (b.getBottom(), 5);
    }
}

TEST_F (IconDrawablesTest, IconFromDataIsRecolouredAndAFileIsTheFallback)
{
    // The string has to stay alive during the call, because toRawUTF8() points into its own
    // storage.
    const juce::String svg (squareSvg);
    auto d = Corvantix::LoadIconDrawable ({}, svg.toRawUTF8(), svg.getNumBytesAsUTF8(), true, 0, 40, 3, 1, 40, orange, {}, false);
    ASSERT_EQ (d->getNumChildComponents(), 2);
    auto* icon = dynamic_cast<juce::Drawable*> (d->getChildComponent (1));
    ASSERT_NE (icon, nullptr);

    // Find the SVG's path: outlined, so it takes the colour as stroke and a faint dark body.
    juce::DrawablePath* path = nullptr;
    // How deep the SVG parser nests the path is not fixed here, so the whole tree is searched. The
    // lambda calls itself, which is why it is a named std::function and not auto.
    std::function<void (juce::Component&)> find = [&] (juce::Component& c)
    {
        if (auto* p = dynamic_cast<juce::DrawablePath*> (&c))
            path = p;
        for (auto* ch : c.getChildren())
            find (*ch);
    };
    find (*icon);
    ASSERT_NE (path, nullptr);
    EXPECT_EQ (path->getStrokeFill().colour, orange);
    // The requested width of 3 replaces the 2 written in the SVG.
    EXPECT_FLOAT_EQ (path->getStrokeType().getStrokeThickness(), 3);
    EXPECT_EQ (path->getFill().colour, juce::Colours::black.withAlpha (0.2f));

    // Unreadable data falls back to the file; neither leaves the bounds alone.
    auto none = Corvantix::LoadIconDrawable (juce::File ("/nonexistent/icon.svg"), "x", 1, true, 0, 40, 1, 1, 40, orange, {}, false);
    // The one child left is the bounds rectangle.
    EXPECT_EQ (none->getNumChildComponents(), 1);
}

TEST_F (IconDrawablesTest, RecolourKeepsOrChangesStrokesAsAsked)
{
    juce::Path square;
    square.addRectangle (0, 0, 20, 20);
    // The width column is that of the 20 wide square afterwards. The scales 2 and 0.5 both give
    // 10, so the scale acts as a switch and not as a factor.
    const struct { float strokeBefore, strokeWidth, pathScale, strokeAfter, width; bool filled; } cases[] = {
        { 2, -1, 1, 2, 20, false },   // -1 keeps the thickness; an outlined shape gets a faint body
        { 2, 4, 1, 4, 20, false },
        { 0, -1, 1, 0, 20, true },    // a filled shape takes the colour
        { 0, -1, 2, 0, 10, true },    // a path scale other than 1 halves the path
        { 0, -1, 0.5f, 0, 10, true },
    };
    for (const auto& c : cases)
    {
        juce::DrawablePath p;
        p.setPath (square);
        p.setStrokeThickness (c.strokeBefore);
        Corvantix::RecolourDrawable (&p, orange, c.strokeWidth, c.pathScale);
        EXPECT_FLOAT_EQ (p.getStrokeType().getStrokeThickness(), c.strokeAfter);
        // The stroke takes the colour even in the rows where its thickness is 0 and it cannot be
        // seen.
        EXPECT_EQ (p.getStrokeFill().colour, orange);
        EXPECT_EQ (p.getFill().colour, c.filled ? orange : juce::Colours::black.withAlpha (0.2f));
        EXPECT_FLOAT_EQ (p.getPath().getBounds().getWidth(), c.width) << c.pathScale;
    }
    // Null is accepted and ignored; the test passes by getting past this call.
    Corvantix::RecolourDrawable (nullptr, orange, 1, 1);
}

TEST_F (IconDrawablesTest, JogButtonIsCentredThenRotatedAndShifted)
{
    juce::Path arrow;
    arrow.addTriangle (0, 0, 10, 0, 5, 20);
    const auto data = pathData (arrow);

    auto plain = Corvantix::CreateSquareButtonDrawable (data.getData(), data.getSize(), orange, 2, 40);
    ASSERT_EQ (plain->getNumChildComponents(), 2);
    auto* shape = child<juce::DrawablePath> (*plain, 1);
    ASSERT_NE (shape, nullptr);
    EXPECT_EQ (shape->getFill().colour, orange);
    const auto fitted = shape->getTransform();
    // The triangle is 10 x 20, so its offsets are (40 - 10) / 2 = 15 and (40 - 20) / 2 = 10. The
    // path itself is unchanged, and the placement lies in the transform alone.
    EXPECT_EQ (arrow.getBounds().transformedBy (fitted), juce::Rectangle<float> (15, 10, 10, 20)) << "centred, unscaled";
    EXPECT_EQ (plain->getDrawableBounds(), juce::Rectangle<float> (-2, -2, 44, 44));

    auto turned = Corvantix::CreateJogButtonDrawable (data.getData(), data.getSize(), orange, 0, 40, 40, 3, -2,
                                                      juce::MathConstants<float>::halfPi);
    const auto b = arrow.getBounds().transformedBy (child<juce::DrawablePath> (*turned, 1)->getTransform());
    EXPECT_NEAR (b.getWidth(), 20, 1e-3) << "a quarter turn swaps width and height";
    // The shift comes after the turn. Applied before it, (3, -2) would be turned too and the
    // centre would land near (22, 23) instead of (23, 18).
    EXPECT_NEAR (b.getCentreX(), 20 + 3, 1e-3);
    EXPECT_NEAR (b.getCentreY(), 20 - 2, 1e-3);

    // Without path data not even the bounds rectangle is added, unlike in LoadIconDrawable.
    auto empty = Corvantix::CreateJogButtonDrawable (nullptr, 0, orange, 0, 40, 40, 0, 0, 0);
    EXPECT_EQ (empty->getNumChildComponents(), 0);
}

TEST_F (IconDrawablesTest, IconBitmapIsFlippedAndFittedIntoItsSquare)
{
    // Stored with y upwards in a box from -0.75 h to 0.25 h: the triangle that,
    // drawn, fills the top-left half of its square.
    juce::Path stored;
    // The box is 100 high and y runs from -75 to 25. At size 50 a stored y lands at (25 - y) / 2,
    // so 25 becomes the top row and -75 the bottom edge.
    stored.addTriangle (0, 25, 100, 25, 0, -75);
    const auto data = pathData (stored);

    const auto image = Corvantix::CreateImageFromPathData (50, data.getData(), data.getSize(), orange);
    ASSERT_EQ (image.getWidth(), 50);
    EXPECT_EQ (image.getPixelAt (5, 5).getARGB(), orange.getARGB());
    EXPECT_EQ (image.getPixelAt (44, 44).getAlpha(), 0);
    // This pixel tells the flip apart: without it the triangle would fill the lower left half and
    // leave the top right empty, while (5, 5) lies on the border of both.
    EXPECT_EQ (image.getPixelAt (44, 2).getARGB(), orange.getARGB());

    // Missing data leaves the pixel transparent, whereas a size of 0 gives no valid image at all.
    EXPECT_EQ (Corvantix::CreateImageFromPathData (20, nullptr, 0, orange).getPixelAt (10, 10).getAlpha(), 0);
    EXPECT_FALSE (Corvantix::CreateImageFromPathData (0, data.getData(), data.getSize(), orange).isValid());

    // The program icon fills its square symmetrically about the middle row.
    const auto icon = Corvantix::CreateImageFromPathData (100, Corvantix::AppIconPathData(),
                                                          Corvantix::AppIconPathDataSize(), orange);
    EXPECT_EQ (icon.getPixelAt (50, 50).getARGB(), orange.getARGB()) << "the tool tip";
    EXPECT_EQ (icon.getPixelAt (6, 50).getARGB(), orange.getARGB()) << "the ring's left side";
    EXPECT_EQ (icon.getPixelAt (96, 50).getARGB(), orange.getARGB()) << "the shank through the opening";
    EXPECT_EQ (icon.getPixelAt (85, 25).getAlpha(), 0) << "the opening";
}
