#pragma once

#include <juce_graphics/juce_graphics.h>

/*  The built-in vector shapes of the operator panels, as the framework's
    binary path data that the icon helpers draw: the jog arrows, the letters
    of the nine axes, the jog, feed and spindle pictures of the panels' icon
    buttons and the reset, decrease and increase icons of an override strip,
    plus the SVG of the traverse icon. The data is made when asked for and
    kept by the component that shows it (the panel base keeps a pointer). */
namespace PanelIcons
{
enum class Arrow { up, down, left, right };

/** An arrow filling a box of w x h pixels (a large arrow has a stem). */
juce::MemoryBlock ArrowData (Arrow direction, bool large, float w, float h);
/** The letter of axis 0..8 (X Y Z A B C U V W), about size pixels high. */
juce::MemoryBlock AxisLetterData (int axis, float size);
/** Four arrows around a centre: the jog panel's picture. */
juce::MemoryBlock JogData();
/** A dial with a needle: the feed panel's picture. */
juce::MemoryBlock FeedData();
/** A spindle nose with its flutes: the spindle panel's picture. */
juce::MemoryBlock SpindleData();
juce::MemoryBlock MinusData();
juce::MemoryBlock PlusData();
/** A circular arrow. */
juce::MemoryBlock ResetData();
/** The traverse (rapid move) icon of the feed panel's second strip, SVG text. */
const char* TraverseSvg() noexcept;

/** Path data of a path. */
juce::MemoryBlock ToData (const juce::Path& path);
}
