#pragma once

#include <juce_graphics/juce_graphics.h>

/*  The common frame style of panels, toolbars, separators and title bars:
    one-pixel edge lines, rounded rectangles whose outline lies fully inside
    the given bounds, and tab-page frames that are open on the side where the
    tabs sit. Every routine leaves the graphics context's colour set to the
    last colour it used. Angles are those of juce::Path::addCentredArc:
    radians, clockwise, 0 at twelve o'clock.
*/
namespace Corvantix
{
/** A one-pixel horizontal line on row y + 1 from x to x + width. */
void DrawLineTop (juce::Graphics&, juce::Rectangle<int> r, juce::Colour);
/** A one-pixel horizontal line on row y + height - 1. */
void DrawLineBottom (juce::Graphics&, juce::Rectangle<int> r, juce::Colour);
/** A one-pixel vertical line in column x + 1 from y to y + height. */
void DrawLineLeft (juce::Graphics&, juce::Rectangle<int> r, juce::Colour);
/** A one-pixel vertical line in column x + width - 1. */
void DrawLineRight (juce::Graphics&, juce::Rectangle<int> r, juce::Colour);

/** The filled rounded rectangle; the radius is limited to half the shorter side. */
void FillRoundedRect (juce::Graphics&, juce::Rectangle<int> r, juce::Colour, float radius);
/** The rounded outline, thickness wide, kept inside the rectangle. */
void DrawRoundedRectOutline (juce::Graphics&, juce::Rectangle<int> r, juce::Colour, float radius, float thickness);
/** The rounded rectangle filled, then outlined, kept inside the rectangle;
    nothing when the rectangle is no higher than the thickness. */
void DrawRoundedRectFilled (juce::Graphics&, juce::Rectangle<int> r, juce::Colour outline, juce::Colour fill,
                            float radius, float thickness);
/** A tab page frame: rounded bottom corners, open top edge. The radius is used unlimited. */
void DrawTabPageFrame (juce::Graphics&, juce::Rectangle<int> r, juce::Colour outline, juce::Colour fill,
                       float radius, float thickness);
/** A tab page frame: rounded top corners, open bottom edge. */
void DrawTabPageFrameInverted (juce::Graphics&, juce::Rectangle<int> r, juce::Colour outline, juce::Colour fill,
                               float radius, float thickness);

/** Adds the top edge of a rounded rectangle, left to right; starts a sub-path at
    (x, y + r) when the path is empty. */
void AddRoundedTopEdge (juce::Path&, juce::Rectangle<float> r, float radius);
/** Adds the bottom edge, right to left; starts a sub-path at (x + w, y + h - r)
    when the path is empty. */
void AddRoundedBottomEdge (juce::Path&, juce::Rectangle<float> r, float radius);
}
