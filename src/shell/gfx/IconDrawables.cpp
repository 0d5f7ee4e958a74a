/*
 * Turns icon bytes or files into composites whose children lie back to front: first the
 * transparent extent rectangle, then the icon or path, then caption and arrow. LoadIconDrawable
 * fetches the icon through loadIcon and recolours its whole tree with RecolourDrawable before
 * adding it. The jog button builder places a single path by transforms instead, and the bitmap
 * routine paints a path straight into an image. Each child is released into its composite, which
 * deletes its children when it goes. The functions share no state between calls.
 */
#include "shell/gfx/IconDrawables.h"

#include "shell/look/Fonts.h"

namespace
{
constexpr float outlinedBodyAlpha = 0.2f;
constexpr float pathScaleFactor = 0.5f;   // a path scale other than 1 always halves
constexpr float wideCaptionMargin = 10.0f;
constexpr float arrowWidth = 7.0f;
constexpr float arrowHeight = 5.0f;
constexpr float arrowStroke = 5.0f;

/** The invisible rectangle that fixes a button drawable's extent. */
std::unique_ptr<juce::DrawableRectangle> boundsRectangle (float inset, float width, float height)
{
    // The three points are top left, top right and bottom left. An inset of 4 around 32 x 32 gives
    // a square from -4 to 36, so 40 units on each side.
    auto r = std::make_unique<juce::DrawableRectangle>();
    r->setRectangle (juce::Parallelogram<float> ({ -inset, -inset }, { width + inset, -inset },
                                                 { -inset, height + inset }));
    r->setFill (juce::Colours::transparentBlack);
    r->setStrokeThickness (0.0f);
    r->setStrokeFill (juce::Colours::transparentBlack);
    return r;
}

void recolourShape (juce::DrawableShape& shape, juce::Colour colour, float strokeWidth, float pathScale)
{
    // Read before the stroke width is replaced, because the fill below depends on the outline the
    // shape came with. Read afterwards, a shape without an outline would count as outlined as soon
    // as strokeWidth is above 0, and would lose its solid fill.
    const float thickness = shape.getStrokeType().getStrokeThickness();
    if (strokeWidth >= 0)
        shape.setStrokeThickness (strokeWidth);
    shape.setStrokeFill (colour);
    shape.setFill (thickness > 0 ? juce::Colours::black.withAlpha (outlinedBodyAlpha) : colour);

    if (pathScale != 1.0f)
        if (auto* path = dynamic_cast<juce::DrawablePath*> (&shape))
        {
            // Only path shapes are halved. The scale is about the origin, so positions shrink with
            // the size: a point at (40, 20) moves to (20, 10).
            auto p = path->getPath();
            p.applyTransform (juce::AffineTransform::scale (pathScaleFactor));
            path->setPath (std::move (p));
        }
}

/** The caption's font height: large for short captions and wide buttons. */
float captionHeight (const juce::String& caption, bool wide)
{
    // The tests run from short to long, so 4 characters give 26, 5 give 22 and 6 or more give 18,
    // unless the button is wide. An empty caption, as with an arrow alone, takes the first case.
    const int n = caption.length();
    if (n <= 3 || wide)
        return 30.0f;
    if (n == 4)
        return 26.0f;
    if (n == 5)
        return 22.0f;
    return 18.0f;
}

std::unique_ptr<juce::Drawable> loadIcon (const juce::File& file, const void* data, size_t dataSize)
{
    // Unreadable data gives a null icon and falls through to the file, so the file also serves as
    // the fallback for bad data.
    if (data != nullptr && dataSize > 0)
        if (auto icon = juce::Drawable::createFromImageData (data, dataSize))
            return icon;
    if (file.existsAsFile())
        return juce::Drawable::createFromImageFile (file);
    return nullptr;
}
}

namespace Corvantix
{
void RecolourDrawable (juce::Drawable* drawable, juce::Colour colour, float strokeWidth, float pathScale)
{
    // This also ends the recursion for a child component that is no Drawable: the cast below hands
    // it on as null, and its own children are not visited.
    if (drawable == nullptr)
        return;
    if (auto* shape = dynamic_cast<juce::DrawableShape*> (drawable))
        recolourShape (*shape, colour, strokeWidth, pathScale);
    else if (auto* text = dynamic_cast<juce::DrawableText*> (drawable))
        text->setColour (colour);

    for (auto* child : drawable->getChildren())
        RecolourDrawable (dynamic_cast<juce::Drawable*> (child), colour, strokeWidth, pathScale);
}

std::unique_ptr<juce::DrawableComposite> LoadIconDrawable (const juce::File& file, const void* data, size_t dataSize,
                                                           bool recolour, float inset, float size, float strokeWidth,
                                                           float pathScale, float width, juce::Colour colour,
                                                           const juce::String& caption, bool arrow)
{
    auto composite = std::make_unique<juce::DrawableComposite>();
    auto icon = loadIcon (file, data, dataSize);

    // Added first so that it lies behind everything else. Both sides are size even for a wide
    // button; width affects only the caption box and the arrow.
    composite->addAndMakeVisible (boundsRectangle (inset, size, size).release());
    if (icon != nullptr)
    {
        if (recolour)
            RecolourDrawable (icon.get(), colour, strokeWidth, pathScale);
        composite->addAndMakeVisible (icon.release());
    }

    // With size 40 and width 100 the caption box is 90 wide and the arrow's right end is at 80,
    // the margin being taken off twice. With width 40 or less the box is 40 wide and the arrow
    // ends at its right edge.
    const bool wide = size < width;
    const float boxWidth = wide ? width - wideCaptionMargin : size;
    const float arrowMargin = wide ? wideCaptionMargin : 0.0f;

    if (caption.isNotEmpty() || arrow)
    {
        auto text = std::make_unique<juce::DrawableText>();
        text->setColour (colour);
        // The true makes the drawable take over the font's own height; otherwise the height chosen
        // by captionHeight would have no effect on the text.
        text->setFont (CreateUIFontBold (captionHeight (caption, wide)), true);
        text->setJustification (juce::Justification::centred);
        text->setBoundingBox (juce::Parallelogram<float> (juce::Rectangle<float> (0.0f, 0.0f, boxWidth, size)));
        text->setText (caption);
        composite->addAndMakeVisible (text.release());
    }

    if (arrow)
    {
        const float x = boxWidth - arrowMargin;
        juce::Path triangle;
        // A triangle pointing down: for x = 40 its top edge runs from 33 to 40 at y = 0 and its
        // tip is at (36.5, 5). The stroke in the same colour adds 2.5 on every side.
        triangle.addTriangle (x, 0.0f, x - arrowWidth / 2, arrowHeight, x - arrowWidth, 0.0f);
        auto path = std::make_unique<juce::DrawablePath>();
        path->setPath (triangle);
        path->setFill (colour);
        path->setStrokeFill (colour);
        path->setStrokeThickness (arrowStroke);
        composite->addAndMakeVisible (path.release());
    }
    return composite;
}

std::unique_ptr<juce::DrawableComposite> CreateJogButtonDrawable (const void* data, size_t dataSize, juce::Colour colour,
                                                                  float inset, float width, float height, float dx,
                                                                  float dy, float rotation)
{
    auto composite = std::make_unique<juce::DrawableComposite>();
    // Returns before the extent rectangle is added, so the composite is valid but has no children.
    if (data == nullptr || dataSize == 0)
        return composite;

    composite->addAndMakeVisible (boundsRectangle (inset, width, height).release());

    juce::Path shape;
    shape.loadPathFromData (data, dataSize);
    auto path = std::make_unique<juce::DrawablePath>();
    path->setPath (shape);
    path->setFill (colour);
    path->setStrokeType (juce::PathStrokeType (0.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    path->setStrokeFill (juce::Colours::transparentBlack);
    // Needs the path and the invisible stroke to be set already, as the fit is measured from the
    // drawable's current bounds. Without resizing it is a pure shift: a path 20 wide in a width of
    // 40 gets 10 free on either side.
    path->setTransformToFit ({ 0.0f, 0.0f, width, height },
                             juce::RectanglePlacement (juce::RectanglePlacement::centred
                                                       | juce::RectanglePlacement::doNotResize));
    // Each step appends to the transform already set, so the centring is kept. The rotation comes
    // first and turns about the middle of the button; the shift follows, so dx and dy count along
    // the button's axes and are not turned with the icon.
    if (rotation != 0)
        path->setTransform (path->getTransform().rotated (rotation, width / 2, height / 2));
    if (dx != 0 || dy != 0)
        path->setTransform (path->getTransform().translated (dx, dy));

    composite->addAndMakeVisible (path.release());
    return composite;
}

std::unique_ptr<juce::DrawableComposite> CreateSquareButtonDrawable (const void* data, size_t dataSize,
                                                                     juce::Colour colour, float inset, float size)
{
    return CreateJogButtonDrawable (data, dataSize, colour, inset, size, size, 0, 0, 0);
}

juce::Image CreateImageFromPathData (int size, const void* data, size_t dataSize, juce::Colour colour)
{
    if (size < 1)
        return {};
    // The image starts out cleared, so the pixels the path does not cover stay transparent.
    juce::Image image (juce::Image::ARGB, size, size, true);
    if (data == nullptr || dataSize == 0)
        return image;

    juce::Path path;
    path.loadPathFromData (data, dataSize);
    const float h = path.getBounds().getHeight();
    // Icon data is stored with y upwards: flip it, then fit its box into the square.
    const auto transform = juce::AffineTransform::verticalFlip (-h / 2)
                               .followedBy (path.getTransformToScaleToFit (0, 0, (float) size, (float) size, true,
                                                                           juce::Justification::centred));
    juce::Graphics g (image);
    g.setColour (colour);
    g.fillPath (path, transform);
    return image;
}
}
