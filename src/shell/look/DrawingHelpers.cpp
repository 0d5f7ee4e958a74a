/*
 * Draws edge lines, rounded rectangles and tab-page frames into a given graphics context. The
 * curved shapes are built from two helpers, a top edge running left to right and a bottom edge
 * running right to left, so that both together go clockwise round the rectangle. A full rectangle
 * uses both, while a tab frame uses one and adds its own straight sides. Shapes with fill and
 * outline end in fillThenStroke.
 */
#include "shell/look/DrawingHelpers.h"

#include <algorithm>

namespace
{
constexpr float pi = juce::MathConstants<float>::pi;

/** The outline and filled variants draw on a rectangle inset by half the
    thickness, so that the stroke's outer edge lies on the given bounds. */
juce::Rectangle<float> insetForStroke (juce::Rectangle<int> r, float thickness)
{
    // A 100 x 20 rectangle at the origin with thickness 2 becomes 98 x 18 at (1, 1), and the
    // stroke's outer half reaches back to the bounds. The limit to 0 keeps a thickness above the
    // width or height from giving a negative size.
    return { (float) r.getX() + thickness / 2, (float) r.getY() + thickness / 2,
             std::max ((float) r.getWidth() - thickness, 0.0f), std::max ((float) r.getHeight() - thickness, 0.0f) };
}

/** The radius limited to half of the given rectangle's shorter side. */
float limitedRadius (juce::Rectangle<int> r, float radius)
{
    // A radius of 10 on a 40 x 12 rectangle becomes 6.
    return std::min ({ radius, (float) r.getWidth() / 2, (float) r.getHeight() / 2 });
}

juce::Path roundedRectPath (juce::Rectangle<float> area, float radius)
{
    // The order matters: the bottom edge starts at the right, where the top edge ends, and the
    // line joining them is the right side. Closing the path adds the left side.
    juce::Path p;
    Corvantix::AddRoundedTopEdge (p, area, radius);
    Corvantix::AddRoundedBottomEdge (p, area, radius);
    p.closeSubPath();
    return p;
}

void fillThenStroke (juce::Graphics& g, const juce::Path& p, juce::Colour outline, juce::Colour fill, float thickness)
{
    // The stroke lies half inside the path, so filling afterwards would cover its inner half.
    g.setColour (fill);
    g.fillPath (p);
    g.setColour (outline);
    g.strokePath (p, juce::PathStrokeType (thickness));
}
}

namespace Corvantix
{
void DrawLineTop (juce::Graphics& g, juce::Rectangle<int> r, juce::Colour c)
{
    g.setColour (c);
    g.fillRect (r.getX(), r.getY() + 1, r.getWidth(), 1);
}

void DrawLineBottom (juce::Graphics& g, juce::Rectangle<int> r, juce::Colour c)
{
    g.setColour (c);
    g.fillRect (r.getX(), r.getBottom() - 1, r.getWidth(), 1);
}

void DrawLineLeft (juce::Graphics& g, juce::Rectangle<int> r, juce::Colour c)
{
    g.setColour (c);
    g.fillRect (r.getX() + 1, r.getY(), 1, r.getHeight());
}

void DrawLineRight (juce::Graphics& g, juce::Rectangle<int> r, juce::Colour c)
{
    g.setColour (c);
    g.fillRect (r.getRight() - 1, r.getY(), 1, r.getHeight());
}

void AddRoundedTopEdge (juce::Path& p, juce::Rectangle<float> r, float radius)
{
    // A path that already has a line or curve is continued, and its last point is joined to this
    // edge by a straight line. A path with only a start point still counts as empty and gets a new
    // start here.
    if (p.isEmpty())
        p.startNewSubPath (r.getX(), r.getY() + radius);
    if (radius > 0)
    {
        // From nine to twelve o'clock, then from twelve to three. The first arc ends at 2 pi
        // rather than 0, because an end angle below the start would run anticlockwise. For a 100 x
        // 50 rectangle at the origin and radius 10 the edge goes from (0, 10) to (10, 0), straight
        // on to (90, 0) and round to (100, 10).
        p.addCentredArc (r.getX() + radius, r.getY() + radius, radius, radius, 0, 1.5f * pi, 2 * pi, false);
        p.addCentredArc (r.getRight() - radius, r.getY() + radius, radius, radius, 0, 0, 0.5f * pi, false);
    }
    else
    {
        // An arc of radius 0 adds nothing to the path, so square corners need explicit lines.
        p.lineTo (r.getX(), r.getY());
        p.lineTo (r.getRight(), r.getY());
    }
}

void AddRoundedBottomEdge (juce::Path& p, juce::Rectangle<float> r, float radius)
{
    if (p.isEmpty())
        p.startNewSubPath (r.getRight(), r.getBottom() - radius);
    if (radius > 0)
    {
        // From three to six o'clock, then from six to nine, ending at the left side one radius
        // above the bottom.
        p.addCentredArc (r.getRight() - radius, r.getBottom() - radius, radius, radius, 0, 0.5f * pi, pi, false);
        p.addCentredArc (r.getX() + radius, r.getBottom() - radius, radius, radius, 0, pi, 1.5f * pi, false);
    }
    else
    {
        p.lineTo (r.getRight(), r.getBottom());
        p.lineTo (r.getX(), r.getBottom());
    }
}

void FillRoundedRect (juce::Graphics& g, juce::Rectangle<int> r, juce::Colour c, float radius)
{
    g.setColour (c);
    // No inset here: without a stroke the fill itself reaches the bounds.
    g.fillPath (roundedRectPath (r.toFloat(), limitedRadius (r, radius)));
}

void DrawRoundedRectOutline (juce::Graphics& g, juce::Rectangle<int> r, juce::Colour c, float radius, float thickness)
{
    g.setColour (c);
    g.strokePath (roundedRectPath (insetForStroke (r, thickness), limitedRadius (r, radius)),
                  juce::PathStrokeType (thickness));
}

void DrawRoundedRectFilled (juce::Graphics& g, juce::Rectangle<int> r, juce::Colour outline, juce::Colour fill,
                            float radius, float thickness)
{
    // Leaves before the context's colour is touched, unlike a normal call.
    if ((float) r.getHeight() - thickness <= 0)
        return;
    fillThenStroke (g, roundedRectPath (insetForStroke (r, thickness), limitedRadius (r, radius)),
                    outline, fill, thickness);
}

void DrawTabPageFrame (juce::Graphics& g, juce::Rectangle<int> r, juce::Colour outline, juce::Colour fill,
                       float radius, float thickness)
{
    // The open top edge lies on the rectangle's top row, where the front tab's strip runs.
    const juce::Rectangle<float> a ((float) r.getX() + thickness / 2, (float) r.getY(),
                                    (float) r.getWidth() - thickness, (float) r.getHeight() - thickness / 2);
    // The straight sides exist only where the radius leaves room. With height 30, thickness 2 and
    // radius 8 the area runs from 0 to 29 and each side from 0 to 21.
    const bool sides = a.getY() < a.getBottom() - radius;
    juce::Path p;
    p.startNewSubPath (a.getRight(), a.getY());
    if (sides)
        p.lineTo (a.getRight(), a.getBottom() - radius);
    // Continues from the right side just drawn, which is why the path starts at the top right. The
    // path is never closed, so the stroke leaves the top open while the fill still covers the
    // whole area.
    AddRoundedBottomEdge (p, a, radius);
    if (sides)
        p.lineTo (a.getX(), a.getY());
    fillThenStroke (g, p, outline, fill, thickness);
}

void DrawTabPageFrameInverted (juce::Graphics& g, juce::Rectangle<int> r, juce::Colour outline, juce::Colour fill,
                               float radius, float thickness)
{
    // Only the top is inset, so the open edge lies on the rectangle's bottom: y 0, height 30 and
    // thickness 2 give an area from 1 to 30.
    const juce::Rectangle<float> a ((float) r.getX() + thickness / 2, (float) r.getY() + thickness / 2,
                                    (float) r.getWidth() - thickness, (float) r.getHeight() - thickness / 2);
    const bool sides = a.getY() + radius < a.getBottom();
    juce::Path p;
    p.startNewSubPath (a.getX(), a.getBottom());
    if (sides)
        p.lineTo (a.getX(), a.getY() + radius);
    // The top edge runs left to right, so this path starts at the bottom left, climbs the left
    // side and comes down the right one.
    AddRoundedTopEdge (p, a, radius);
    if (sides)
        p.lineTo (a.getRight(), a.getBottom());
    fillThenStroke (g, p, outline, fill, thickness);
}
}
