/*
 * Lets user-interface code call the colour helpers with juce::Colour by unpacking the argument to
 * its ARGB number and wrapping a returned number again. All the calculation stays in the packed
 * versions, so both forms give the same colours.
 */
#pragma once

// The colour helpers on juce::Colour, for user-interface code only: this
// header pulls in the graphics module, which logic code must not include.
#include "expression/colour/ColourHelpers.h"

#include <juce_graphics/juce_graphics.h>

namespace Corvantix
{
inline void ColourToHsb (juce::Colour c, double& hue, double& saturation, double& brightness)
{
    // getARGB yields an integer, which selects the packed overload and not this function again.
    ColourToHsb (c.getARGB(), hue, saturation, brightness);
}

inline void ColourToHsluv (juce::Colour c, double& hue, double& saturation, double& lightness)
{
    ColourToHsluv (c.getARGB(), hue, saturation, lightness);
}

// The longer name is needed because the packed version takes the same three doubles, and overloads
// cannot differ in their return type alone.
inline juce::Colour ColourFromHsvColour (double hue, double saturation, double value)
{
    return juce::Colour (ColourFromHsv (hue, saturation, value));
}

inline juce::Colour ColourFromHsluvColour (double hue, double saturation, double lightness)
{
    return juce::Colour (ColourFromHsluv (hue, saturation, lightness));
}

inline juce::Colour ColourScaleLightness (juce::Colour c, double factor)
{
    return juce::Colour (ColourScaleLightness (c.getARGB(), factor));
}

inline juce::Colour ColourContrast (juce::Colour c, double amount)
{
    return juce::Colour (ColourContrast (c.getARGB(), amount));
}

inline juce::Colour ColourContrastMuted (juce::Colour c, double amount)
{
    return juce::Colour (ColourContrastMuted (c.getARGB(), amount));
}

inline juce::String ColourToName (juce::Colour c)
{
    return juce::String (ColourToName (c.getARGB()));
}
}
