#pragma once

#include "core/OutlinePath.h"

namespace juce
{
class Path;
class String;
template <typename ValueType> class Rectangle;
}

/** Makes the outlines of texts with the framework's font engine, for the
    global object's AppServices::MakeTextOutline: the one place below the
    user interface that uses the graphics module. The font engine runs only on
    the message thread: from another thread the work is posted there and the
    caller waits until it is done, giving up with an empty outline when there
    is no message loop or it stops first. Must not be called from a thread the
    message thread is waiting for. */
class GlyphOutlineMaker
{
public:
    /** The outline of a line of text, baseline at y = 0 from x = 0, y growing
        downwards; bounds the union of the glyph boxes. An empty font name uses
        the built-in typeface. */
    static void Text2Path (juce::Path& path, juce::Rectangle<float>& bounds, const juce::String& text,
                           const juce::String& fontName, double height, bool italic, bool bold);

    /** Text2Path as an outline of the polyline library. */
    static Corvantix::OutlinePath MakeOutline (const juce::String& text, const juce::String& fontName,
                                               double height, bool italic, bool bold);

    /** The pieces of a framework path, in order. */
    static Corvantix::OutlinePath ToOutline (const juce::Path& path);
};
