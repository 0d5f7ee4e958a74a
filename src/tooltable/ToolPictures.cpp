#include "tooltable/ToolPictures.h"

#include "shell/look/Fonts.h"
#include "tooltable/ToolOutlines.h"

#include <cmath>

using ToolOutlines::Art;
using ToolOutlines::Dim;
using ToolOutlines::Dimension;
using ToolOutlines::P;
using ToolOutlines::Pt;
using ToolOutlines::Shape;

namespace
{
const juce::Colour ink (0xffaeb5bc);       // outlines and letters
const juce::Colour dimensionInk (0xff8e98a2);

/** The tool's outline, faintly filled, with its flutes and inner edges. */
void PaintTool (juce::Graphics& g, const Shape& s, const juce::AffineTransform& t, float outline, float detail)
{
    juce::Path body (s.body);
    body.applyTransform (t);
    g.setColour (ink.withAlpha (0.14f));
    g.fillPath (body);
    {
        juce::Graphics::ScopedSaveState clip (g);
        g.reduceClipRegion (body);
        g.setColour (ink.withAlpha (0.8f));
        g.strokePath (s.flutes, juce::PathStrokeType (detail), t);
    }
    g.setColour (ink);
    g.strokePath (s.lines, juce::PathStrokeType (detail), t);
    g.strokePath (body, juce::PathStrokeType (outline, juce::PathStrokeType::mitered, juce::PathStrokeType::rounded));
}

juce::Image DrawPicture (const Shape& s)
{
    juce::Image image (juce::Image::ARGB, toolPictureSize, toolPictureSize, true);
    juce::Graphics g (image);
    const auto area = juce::Rectangle<float> (0, 0, (float) toolPictureSize, (float) toolPictureSize).reduced (4);
    const auto t = juce::RectanglePlacement (juce::RectanglePlacement::centred).getTransformToFit (s.body.getBounds(), area);
    PaintTool (g, s, t, 1.3f, 0.8f);
    return image;
}

/*  A drawing: the tool upright with the tip at the bottom, scaled so that the
    outline and the holder fit between the length dimensions at the sides and
    the diameters above and below. Dimension lines run between extension
    lines drawn out from the outline; a letter sits in a gap of its line, or
    beyond it when the line is too short for both arrows and the letter. */
class DrawingPainter
{
public:
    DrawingPainter (juce::Graphics& graphics, const Shape& shape) : g (graphics), s (shape)
    {
        const auto bounds = s.body.getBounds();
        const float halfWidth = juce::jmax (-bounds.getX(), bounds.getRight(),
                                            s.holderH >= 0 ? s.holderR + Shape::holderLip : 0.0f);
        const float length = -bounds.getY();
        scale = juce::jmin (toolHalfWidth / halfWidth, toolHeight / length);
        tipY = (float) toolDrawingHeight / 2 + scale * length / 2;
        topY = tipY - scale * length;
        t = juce::AffineTransform::scale (scale).translated (axisX, tipY);
    }

    void Paint()
    {
        const float centreDashes[] = { 9, 3, 2, 3 };
        g.setColour (dimensionInk);
        g.drawDashedLine ({ axisX, topY - 8, axisX, tipY + 8 }, centreDashes, 4, 0.8f);
        PaintTool (g, s, t, 1.5f, 0.9f);
        PaintHidden();
        for (const Dimension& d : s.dims)
            PaintDimension (d);
    }

private:
    // The page puts the drawing where the units texts of its fields may
    // reach in 20 pixels from the left, so everything keeps clear of that
    // strip and the tool stands a little right of the middle.
    static constexpr float axisX = 116;
    static constexpr float toolHalfWidth = 44, toolHeight = 220;
    static constexpr float leftOuterX = 32, leftInnerX = 55, rightX = 184;
    static constexpr float arrowLength = 7, arrowHalfWidth = 2.5f, tail = 9;

    Pt Screen (Pt q) const { return P (q.x, q.y).transformedBy (t); }

    void PaintHidden()
    {
        // Line by line: a dashed stroke of a path would join its pieces.
        auto lines = s.hidden;
        if (s.holderH >= 0)
        {
            // The holder's face and the start of its nose, each side of the shank.
            const float r = s.holderR, h = s.holderH, lip = Shape::holderLip;
            for (float side : { -1.0f, 1.0f })
            {
                lines.push_back ({ { side * r, h }, { side * (r + lip), h } });
                lines.push_back ({ { side * (r + lip), h }, { side * (r + lip), h + 4 } });
            }
        }
        const float dashes[] = { 4, 3 };
        g.setColour (dimensionInk);
        for (const auto& [a, b] : lines)
            g.drawDashedLine ({ Screen (a), Screen (b) }, dashes, 2, 1.0f);
    }

    void Arrow (Pt tip, Pt direction)
    {
        const Pt back = tip - direction * arrowLength;
        const Pt side { -direction.y * arrowHalfWidth, direction.x * arrowHalfWidth };
        juce::Path head;
        head.addTriangle (tip, back + side, back - side);
        g.fillPath (head);
    }

    juce::Font LetterFont() const { return Corvantix::CreateUIFontBold (13.0f); }

    void Letter (const juce::String& text, Pt centre)
    {
        const auto font = LetterFont();
        g.setFont (font);
        g.setColour (ink);
        const float w = font.getStringWidthFloat (text) + 2, h = font.getHeight();
        g.drawText (text, juce::Rectangle<float> (w, h).withCentre (centre), juce::Justification::centred, false);
        g.setColour (dimensionInk);
    }

    /** A dimension line from a to b with arrows at both ends and its letter.
        `beyond` is where the letter goes when it does not fit between the arrows. */
    void Line (Pt a, Pt b, const juce::String& text, Pt beyond)
    {
        const float span = a.getDistanceFrom (b);
        if (span <= 0)
            return;
        const Pt u = (b - a) / span;
        const auto font = LetterFont();
        const float along = std::abs (u.x) > 0.5f ? font.getStringWidthFloat (text) + 6 : font.getHeight() + 2;
        if (span >= along + 2 * arrowLength + 4)
        {
            const Pt mid = (a + b) / 2;
            g.drawLine ({ a, mid - u * (along / 2) }, 1.0f);
            g.drawLine ({ mid + u * (along / 2), b }, 1.0f);
            Arrow (a, -u);
            Arrow (b, u);
            Letter (text, mid);
        }
        else
        {
            // Arrows from outside pointing in.
            g.drawLine ({ a - u * tail, b + u * tail }, 1.0f);
            Arrow (a, u);
            Arrow (b, -u);
            Letter (text, beyond);
        }
    }

    /** A vertical length between two outline points, at column x. */
    void Vertical (float x, Pt a, Pt b, const juce::String& text)
    {
        for (Pt p : { a, b })
        {
            const float dir = x < p.x ? -1.0f : 1.0f;
            g.drawLine (p.x + dir * 2, p.y, x + dir * 3, p.y, 0.8f);
        }
        const Pt lo { x, juce::jmax (a.y, b.y) }, hi { x, juce::jmin (a.y, b.y) };
        Line (lo, hi, text, { x, hi.y - tail - LetterFont().getHeight() / 2 - 1 });
    }

    /** A horizontal diameter between two outline points, at height y. */
    void Horizontal (float y, Pt a, Pt b, const juce::String& text)
    {
        for (Pt p : { a, b })
        {
            const float dir = y < p.y ? -1.0f : 1.0f;
            g.drawLine (p.x, p.y + dir * 2, p.x, y + dir * 3, 0.8f);
        }
        const Pt l { juce::jmin (a.x, b.x), y }, r { juce::jmax (a.x, b.x), y };
        const auto font = LetterFont();
        Line (l, r, text, { r.x + tail + font.getStringWidthFloat (text) / 2 + 3, y });
    }

    /** A leader from the corner out to the lower right, with the letter at its end. */
    void Radius (Pt corner, const juce::String& text)
    {
        const Pt d = Pt { 1, 0.75f } / std::sqrt (1 + 0.75f * 0.75f);
        const Pt end = corner + d * 18;
        g.drawLine ({ corner, end }, 1.0f);
        g.drawLine ({ end, end + Pt { 6, 0 } }, 1.0f);
        Arrow (corner, -d);
        Letter (text, end + Pt { 6 + LetterFont().getStringWidthFloat (text) / 2 + 2, 0 });
    }

    void PaintDimension (const Dimension& d)
    {
        g.setColour (dimensionInk);
        const juce::String text (ToolOutlines::LetterOf (d.kind));
        const Pt a = Screen (d.a), b = Screen (d.b);
        switch (d.kind)
        {
            case Dim::diameter: Horizontal (tipY + 24, a, b, text); break;
            case Dim::shankDiameter: Horizontal (topY - 22, a, b, text); break;
            case Dim::totalLength: Vertical (leftOuterX, a, b, text); break;
            case Dim::length: Vertical (leftInnerX, a, b, text); break;
            case Dim::fluteLength:
            case Dim::sizeZ: Vertical (rightX, a, b, text); break;
            case Dim::cornerRadius: Radius (a, text); break;
        }
    }

    juce::Graphics& g;
    const Shape& s;
    float scale = 1, tipY = 0, topY = 0;
    juce::AffineTransform t;
};

juce::Image DrawDrawing (const Shape& s)
{
    juce::Image image (juce::Image::ARGB, toolDrawingWidth, toolDrawingHeight, true);
    juce::Graphics g (image);
    DrawingPainter (g, s).Paint();
    return image;
}

/** The image of a look from the framework's cache, drawn on first use. */
juce::Image Cached (Art art, bool drawing)
{
    if (art == Art::none)
        return {};
    const auto key = (juce::String (drawing ? "corvantix.tooldrawing." : "corvantix.toolpicture.")
                      + juce::String ((int) art)).hashCode64();
    auto image = juce::ImageCache::getFromHashCode (key);
    if (! image.isValid())
    {
        const Shape s = ToolOutlines::MakeShape (art);
        image = drawing ? DrawDrawing (s) : DrawPicture (s);
        juce::ImageCache::addImageToCache (image, key);
    }
    return image;
}
} // namespace

juce::Image ToolTypePicture (int type)
{
    return Cached (ToolOutlines::PictureArt (type), false);
}

juce::Image ToolTypeDrawing (int type)
{
    return Cached (ToolOutlines::DrawingArt (type), true);
}

juce::StringArray ToolTypeDrawingLetters (int type)
{
    juce::StringArray letters;
    const Art art = ToolOutlines::DrawingArt (type);
    if (art != Art::none)
        for (const Dimension& d : ToolOutlines::MakeShape (art).dims)
            letters.add (ToolOutlines::LetterOf (d.kind));
    return letters;
}
