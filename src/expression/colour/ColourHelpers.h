#pragma once

#include <cstdint>
#include <string>

/** Colour conversions and derived colours on packed 0xAARRGGBB numbers.

    HSB/HSV values follow the framework's colour class exactly (its
    single-precision arithmetic and rounding included), so the colours these
    give and take are the ones the widgets show; HSLuv goes through Hsluv.h.
    Scales: hue 0 to 360 degrees, saturation, brightness and lightness 0 to
    100. Free of the graphics module, so logic code and the expression
    built-ins can use them; ColourHelpersJuce.h adds the same functions on
    juce::Colour for the user interface. */
namespace Corvantix
{
/** The framework's hue, saturation and brightness (0..1) times 360, 100, 100. */
void ColourToHsb (uint32_t argb, double& hue, double& saturation, double& brightness);
/** HSLuv hue, saturation and lightness of the red, green and blue bytes (alpha ignored). */
void ColourToHsluv (uint32_t argb, double& hue, double& saturation, double& lightness);
/** An opaque colour as the framework's fromHSV of hue/360, saturation/100, value/100. */
uint32_t ColourFromHsv (double hue, double saturation, double value);
/** An opaque colour from HSLuv, each channel rounded as the framework's fromFloatRGBA does. */
uint32_t ColourFromHsluv (double hue, double saturation, double lightness);
/** HSLuv lightness times the factor (without limit); hue, saturation and alpha kept. */
uint32_t ColourScaleLightness (uint32_t argb, double factor);
/** A colour to write on this one: hue turned by 180 degrees, HSLuv lightness
    moved by amount away from the colour's perceived brightness; alpha kept. */
uint32_t ColourContrast (uint32_t argb, double amount);
/** As ColourContrast, with the saturation halved. */
uint32_t ColourContrastMuted (uint32_t argb, double amount);
/** One plain word for the colour: "Black", "White", "Gray" or a hue word. */
std::string ColourToName (uint32_t argb);
/** The hue word for a hue of 0..1 ("Red", "Orange", ... "Rose"). */
std::string HueToName (double hue);

/** The framework's HSB values of a colour, each 0..1 in single precision. */
void ColourToHsbUnit (uint32_t argb, float& hue, float& saturation, float& brightness);
}
