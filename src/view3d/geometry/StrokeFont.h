#pragma once

#include "view3d/geometry/MeshData.h"

#include <juce_core/juce_core.h>

/** The stroke font of the 3D labels: the axis letters, the tool number and
    the star at the tool are drawn as line segments in scene coordinates, so
    that they turn, scale and hide behind objects with the scene. A glyph
    lies in a plane parallel to XY about its centre, on a grid of
    height / 6 with x from -2 to 2 and y from -3 to 3 (reading along +X, +Y
    up). The glyph is chosen by the low byte of the code point; characters
    without a glyph draw a small square. Pure code. */
namespace StrokeFont
{
/** Appends the segments of one character (two vertices each) in the colour (ARGB). */
void AppendGlyph (juce::juce_wchar code, const Point3f& centre, uint32_t argb, float height, ColorVertices& out);
/** A text centred on centre along X, one height per character. */
void AppendLabel (const juce::String& text, const Point3f& centre, float height, uint32_t argb, ColorVertices& out);
/** Whether the character has a glyph of its own (not the fallback square). */
bool HasGlyph (juce::juce_wchar code) noexcept;
} // namespace StrokeFont
