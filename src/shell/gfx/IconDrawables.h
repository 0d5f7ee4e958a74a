#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstddef>
#include <memory>

/*  Icon data turned into drawables in the program's own colours: composite
    drawables for toolbar and tab buttons (an SVG or bitmap icon from memory
    or a file, an optional caption and an optional menu arrow), composite
    drawables for jog buttons made from path data, and the program icon as a
    bitmap. Every button drawable's first child is an invisible rectangle that
    fixes its extent, so fitting it into a button keeps the same margins
    whatever the icon's own extent. Missing or unreadable data never fails a
    call: the result then holds only its invisible bounds (and the caption and
    arrow when asked for). Path data is the framework's binary path format.
*/
namespace Corvantix
{
/** Recolours a drawable and its drawable children: a shape takes the colour as
    its stroke and, when it had no outline, as its fill (an outlined shape gets
    a faint dark body); a stroke width of 0 or more replaces the outline's
    thickness; a path scale other than exactly 1 halves the paths; a text takes
    the colour. Nothing happens for a null drawable. */
void RecolourDrawable (juce::Drawable* drawable, juce::Colour colour, float strokeWidth, float pathScale);

/** A button drawable of size x size plus inset on every side from an icon
    (data when given and readable, else the file when it exists), recoloured
    when asked, with a caption in the bold user-interface font and a menu arrow
    at the top right when asked. A width above size makes a wide button whose
    caption box is width - 10 wide. */
std::unique_ptr<juce::DrawableComposite> LoadIconDrawable (const juce::File& file, const void* data, size_t dataSize,
                                                           bool recolour, float inset, float size, float strokeWidth,
                                                           float pathScale, float width, juce::Colour colour,
                                                           const juce::String& caption, bool arrow);

/** A jog button drawable: the path filled in the colour, centred unscaled in
    width x height (plus inset on every side), then rotated by rotation radians
    about the centre and shifted by (dx, dy). Empty without data. */
std::unique_ptr<juce::DrawableComposite> CreateJogButtonDrawable (const void* data, size_t dataSize, juce::Colour colour,
                                                                  float inset, float width, float height, float dx,
                                                                  float dy, float rotation);

/** CreateJogButtonDrawable with width = height = size, no shift and no rotation. */
std::unique_ptr<juce::DrawableComposite> CreateSquareButtonDrawable (const void* data, size_t dataSize,
                                                                     juce::Colour colour, float inset, float size);

/** The icon path drawn as a size x size bitmap in the colour, flipped
    vertically and fitted into the square keeping its proportions. A
    transparent image without data; an invalid image for a size below 1. */
juce::Image CreateImageFromPathData (int size, const void* data, size_t dataSize, juce::Colour colour);
}
