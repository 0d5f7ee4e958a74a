/*
 * Paints the glass look by layering gradients: a sphere from body, highlight, rim shade and
 * outline, in that order, and a bar from one gradient and an outline.
 */
#include "shell/look/GlassDrawing.h"

namespace Corvantix
{
void DrawGlassSphere (juce::Graphics& g, float x, float y, float d, juce::Colour c, float t, float endAlpha)
{
    juce::Path p;
    p.addEllipse (x, y, d, d);

    // White lies under the tint, so a translucent c makes the body paler, not see-through; only
    // endAlpha makes its two ends translucent.
    const auto end = juce::Colours::white.overlaidWith (c.withMultipliedAlpha (0.3f)).withMultipliedAlpha (endAlpha);
    juce::ColourGradient body (end, 0, y, end, 0, y + d, false);
    body.addColour (0.4, juce::Colours::white.overlaidWith (c));
    g.setGradientFill (body);
    g.fillPath (p);

    // For d = 20 the highlight ellipse runs from y + 1 to y + 9 but has faded out by y + 6, so its
    // lower edge does not show.
    g.setGradientFill (juce::ColourGradient (juce::Colours::white, 0, y + d * 0.06f,
                                             juce::Colours::transparentWhite, 0, y + d * 0.3f, false));
    g.fillEllipse (x + d * 0.2f, y + d * 0.05f, d * 0.6f, d * 0.4f);

    // Radial, from the centre to the left edge, and clear up to 0.7 of the radius. The line width
    // t also sets the strength: with an opaque c, t = 1 gives alpha 0.5 at the edge.
    juce::ColourGradient rim (juce::Colours::transparentBlack, x + d * 0.5f, y + d * 0.5f,
                              juce::Colours::black.withAlpha (0.5f * t * c.getFloatAlpha()), x, y + d * 0.5f, true);
    rim.addColour (0.7, juce::Colours::transparentBlack);
    rim.addColour (0.8, juce::Colours::black.withAlpha (0.1f * t));
    g.setGradientFill (rim);
    g.fillPath (p);

    g.setColour (juce::Colours::black.withAlpha (0.5f * c.getFloatAlpha()));
    g.drawEllipse (x, y, d, d, t);
}

void DrawGlassBar (juce::Graphics& g, juce::Colour c, float x, float y, float w, float h, float t)
{
    juce::ColourGradient cg (c, 0, y, c.overlaidWith (juce::Colour (0x070000ffu)), 0, y + h, false);
    // The stops at 0.5 and 0.51 nearly touch, which gives the hard glossy edge across the middle:
    // a 20 pixel bar changes within 0.2 pixels.
    cg.addColour (0.5, c.overlaidWith (juce::Colour (0x33ffffffu)));
    cg.addColour (0.51, c.overlaidWith (juce::Colour (0x110000ffu)));
    g.setGradientFill (cg);
    g.fillRect (x, y, w, h);

    g.setColour (juce::Colour (0x80000000u));
    g.drawRect (juce::Rectangle<float> (x, y, w, h), t);
}
}
