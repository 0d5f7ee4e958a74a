/*
 * Draws each icon as a juce::Path in small fixed or given coordinates and passes it through
 * ToData, which turns it into bytes. Stroked shapes are first converted to filled outlines,
 * because the path data carries no line width. The traverse icon is the exception and is plain SVG
 * text.
 */
#include "panels/PanelIcons.h"

#include "core/AxisLetters.h"
#include "shell/look/Fonts.h"

namespace PanelIcons
{
// The bytes are JUCE's own path format, which Path::loadPathFromData reads back.
juce::MemoryBlock ToData (const juce::Path& path)
{
    juce::MemoryOutputStream out;
    path.writePathToStream (out);
    return out.getMemoryBlock();
}

namespace
{
/** An upward arrow in the box; the other directions rotate it. */
juce::Path upArrow (bool large, float w, float h)
{
    juce::Path p;
    if (large)
    {
        const float head = h * 0.55f, stem = w * 0.34f;
        p.addTriangle (w * 0.5f, 0, w, head, 0, head);
        // The stem starts half a pixel inside the head, so no seam shows at the join, and still
        // ends exactly at h.
        p.addRectangle ((w - stem) * 0.5f, head - 0.5f, stem, h - head + 0.5f);
    }
    else
    {
        p.addTriangle (w * 0.5f, 0, w, h, 0, h);
    }
    return p;
}
}

juce::MemoryBlock ArrowData (Arrow direction, bool large, float w, float h)
{
    const bool sideways = direction == Arrow::left || direction == Arrow::right;
    // Sideways arrows are drawn upright in the turned box, then turned back.
    const float bw = sideways ? h : w, bh = sideways ? w : h;
    // The arrow takes 80% of the box. For a left arrow in 30 x 20 the turned box is 20 x 30, the
    // upright arrow 16 x 24, and after the quarter turn it is 24 wide and 16 high.
    auto p = upArrow (large, bw * 0.8f, bh * 0.8f);
    float angle = 0;
    switch (direction)
    {
        case Arrow::up:    angle = 0; break;
        case Arrow::down:  angle = juce::MathConstants<float>::pi; break;
        case Arrow::left:  angle = -juce::MathConstants<float>::halfPi; break;
        case Arrow::right: angle = juce::MathConstants<float>::halfPi; break;
    }
    // The turn is about the origin, not the arrow's middle, so the result can lie at negative
    // coordinates; only its shape and size count.
    p.applyTransform (juce::AffineTransform::rotation (angle));
    return ToData (p);
}

juce::MemoryBlock AxisLetterData (int axis, float size)
{
    const char letter = AxisIndexToLetter (axis);
    juce::GlyphArrangement glyphs;
    // The baseline is at y = 0, so the letter's outline lies mostly at negative y.
    glyphs.addLineOfText (Corvantix::CreatePanelFont (size), juce::String::charToString ((juce::juce_wchar) letter), 0, 0);
    juce::Path p;
    glyphs.createPath (p);
    return ToData (p);
}

juce::MemoryBlock JogData()
{
    juce::Path p;
    // The centre c = 14 makes a 28 x 28 picture; a is both the depth and half the width of an
    // arrow, s the radius of the dot.
    const float c = 14, a = 7, s = 4;
    p.addTriangle (c, 0, c + a, a, c - a, a);
    p.addTriangle (c, 2 * c, c + a, 2 * c - a, c - a, 2 * c - a);
    p.addTriangle (0, c, a, c - a, a, c + a);
    p.addTriangle (2 * c, c, 2 * c - a, c - a, 2 * c - a, c + a);
    p.addEllipse (c - s, c - s, 2 * s, 2 * s);
    return ToData (p);
}

juce::MemoryBlock FeedData()
{
    juce::Path dial;
    // Angles run clockwise from the top in radians: 2.2 is about 126 degrees to each side, which
    // leaves the dial open at the bottom.
    dial.addCentredArc (14, 16, 13, 13, 0, -2.2f, 2.2f, true);
    juce::Path p;
    // The stroke must come first, since createStrokedPath replaces what its destination holds.
    juce::PathStrokeType (2.5f).createStrokedPath (p, dial);
    juce::Path needle;
    needle.addTriangle (13, 17, 15, 15, 23, 7);
    p.addPath (needle);
    p.addEllipse (11, 13, 6, 6);
    return ToData (p);
}

juce::MemoryBlock SpindleData()
{
    juce::Path p;
    p.addRectangle (6, 0, 16, 8);
    p.addTriangle (8, 8, 20, 8, 14, 14);
    for (int i = 0; i < 4; ++i)
        p.addRectangle (11.0f + (i % 2) * 2.0f, 14.0f + (float) i * 3.5f, 4, 2.5f);
    return ToData (p);
}

juce::MemoryBlock MinusData()
{
    juce::Path p;
    p.addRoundedRectangle (3, 11, 20, 4, 1);
    return ToData (p);
}

juce::MemoryBlock PlusData()
{
    juce::Path p;
    // The same bar as in MinusData, so the two icons line up; both bars centre on (13, 13).
    p.addRoundedRectangle (3, 11, 20, 4, 1);
    p.addRoundedRectangle (11, 3, 4, 20, 1);
    return ToData (p);
}

juce::MemoryBlock ResetData()
{
    juce::Path arc;
    arc.addCentredArc (13, 13, 9, 9, 0, 0.6f, 5.6f, true);
    juce::Path p;
    juce::PathStrokeType (3.0f).createStrokedPath (p, arc);
    // The arrowhead sits in the gap the arc leaves at the top, pointing clockwise on from the
    // arc's end.
    p.addTriangle (9, 0, 18, 5, 9, 10);
    return ToData (p);
}

const char* TraverseSvg() noexcept
{
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 100 100\">"
           "<path d=\"M10 20 L45 50 L10 80 Z M50 20 L85 50 L50 80 Z\"/></svg>";
}
}
