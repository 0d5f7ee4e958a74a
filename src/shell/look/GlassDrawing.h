#pragma once

#include <juce_graphics/juce_graphics.h>

/*  The glass shapes of the sliders and toggle buttons: a shaded sphere (the
    slider knob and the toggle box) and a glossy bar (bar sliders).
*/
namespace Corvantix
{
/** A glass sphere of diameter d at (x, y) in colour c with an outline t wide.
    endAlpha multiplies the alpha of the body gradient's top and bottom
    colours (the disabled toggle box uses 0.5). */
void DrawGlassSphere (juce::Graphics&, float x, float y, float d, juce::Colour c, float t, float endAlpha = 1.0f);
/** A glossy bar filling (x, y, w, h) in colour c with an outline t wide. */
void DrawGlassBar (juce::Graphics&, juce::Colour c, float x, float y, float w, float h, float t);
}
