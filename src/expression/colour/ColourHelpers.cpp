/*
 * Converts packed colours to and from HSB and HSLuv, derives lighter, darker and contrasting
 * colours, and finds a plain word for a colour. A packed number is split into bytes, worked on as
 * floating-point values and packed again as an opaque colour; functions that keep the caller's
 * alpha put it back afterwards. The HSB side runs in single precision, and its order of operations
 * and roundings decides the exact bytes, so rearranging a formula can change a colour. The HSLuv
 * side leaves the mathematics to Hsluv.h and passes channels of 0 to 1. Nothing is stored between
 * calls.
 */
#include "expression/colour/ColourHelpers.h"

#include "expression/colour/Hsluv.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>

namespace Corvantix
{
namespace
{
int redOf (uint32_t argb) noexcept   { return int ((argb >> 16) & 0xFF); }
int greenOf (uint32_t argb) noexcept { return int ((argb >> 8) & 0xFF); }
int blueOf (uint32_t argb) noexcept  { return int (argb & 0xFF); }
// The alpha stays in the top byte, unshifted, ready to be combined with a 24-bit colour.
uint32_t alphaOf (uint32_t argb) noexcept { return argb & 0xFF000000u; }

// Each channel must lie in 0 to 255, as a larger or negative one would spill into its neighbours.
// 255, 128, 0 gives 0xFFFF8000.
uint32_t packOpaque (int r, int g, int b) noexcept
{
    return 0xFF000000u | (uint32_t (r) << 16) | (uint32_t (g) << 8) | uint32_t (b);
}

/** The framework's conversion of a 0..1 float channel to a byte. */
int floatToByte (float n) noexcept
{
    // The limits come before the rounding because HSLuv results can lie slightly outside 0 to 1.
    // 0.2 gives 51.
    return n <= 0.0f ? 0 : (n >= 1.0f ? 255 : juce::roundToInt (n * 255.0f));
}

// Gives the hue as a fraction of a full turn. The largest channel picks the base 0, 2 or 4, and
// the distances of the other two from it shift the hue by up to one sixth of a turn. Pure green
// has red = 1 and blue = 1, so 2 + 1 - 1 = 2, and a sixth of that is 0.333 or 120 degrees. Greys
// keep 0, which also avoids dividing by hi - lo = 0.
float hueOf (int r, int g, int b) noexcept
{
    const int hi = std::max ({ r, g, b });
    const int lo = std::min ({ r, g, b });
    float hue = 0.0f;
    if (hi > 0 && hi != lo)
    {
        const float invDiff = 1.0f / float (hi - lo);
        const float red = float (hi - r) * invDiff;
        const float green = float (hi - g) * invDiff;
        const float blue = float (hi - b) * invDiff;

        if (r == hi)
            hue = blue - green;
        else if (g == hi)
            hue = 2.0f + red - blue;
        else
            hue = 4.0f + green - red;

        hue *= 1.0f / 6.0f;
        // Reds that lean to blue come out negative: 255, 0, 128 gives about -0.084, which wraps to
        // 0.916.
        if (hue < 0.0f)
            hue += 1.0f;
    }
    return hue;
}

/** The framework's HSV to RGB step, in its single-precision arithmetic. */
uint32_t hsvToOpaque (float h, float s, float v) noexcept
{
    // Limiting the value here keeps intV, and the smaller channels derived from it, within a byte.
    v = juce::jlimit (0.0f, 255.0f, v * 255.0f);
    const int intV = juce::roundToInt (v);

    if (s <= 0)
        return packOpaque (intV, intV, intV);

    s = std::min (1.0f, s);
    // Only the fraction of the hue counts, so 1.25 and -0.75 both become 0.25, which is 1.5 on the
    // scale of six sectors.
    h = ((h - std::floor (h)) * 360.0f) / 60.0f;
    const float f = h - std::floor (h);
    const int x = juce::roundToInt (v * (1.0f - s));

    // In each sector one channel is full, one is at the minimum x and the third rises or falls
    // with f. Hue 12 degrees at full saturation and value has h = f = 0.2, so green is 255 * (1 -
    // 0.8) = 51.
    if (h < 1.0f) return packOpaque (intV, juce::roundToInt (v * (1.0f - (s * (1.0f - f)))), x);
    if (h < 2.0f) return packOpaque (juce::roundToInt (v * (1.0f - s * f)), intV, x);
    if (h < 3.0f) return packOpaque (x, intV, juce::roundToInt (v * (1.0f - (s * (1.0f - f)))));
    if (h < 4.0f) return packOpaque (x, juce::roundToInt (v * (1.0f - s * f)), intV);
    if (h < 5.0f) return packOpaque (juce::roundToInt (v * (1.0f - (s * (1.0f - f)))), x, intV);
    return packOpaque (intV, x, juce::roundToInt (v * (1.0f - s * f)));
}

uint32_t contrastOf (uint32_t argb, double amount, double saturationFactor)
{
    // The weights add up to 1, so y runs from 0 to 255 like the channels and 128 is its middle.
    const double y = 0.3 * redOf (argb) + 0.59 * greenOf (argb) + 0.11 * blueOf (argb);
    double hue, saturation, lightness;
    ColourToHsluv (argb, hue, saturation, lightness);

    hue += 180.0;
    while (hue > 360.0)
        hue -= 360.0;

    // Dark colours become lighter and bright ones darker, held within 0 to 100: a bright colour of
    // lightness 90 with amount 20 gets 70.
    if (y <= 128.0)
        lightness = std::min (100.0, lightness + amount);
    else
        lightness = std::max (0.0, lightness - amount);

    // The converted colour is opaque, so its alpha is masked off first; otherwise the result would
    // be opaque whatever argb holds.
    return alphaOf (argb) | (ColourFromHsluv (hue, saturation * saturationFactor, lightness) & 0x00FFFFFFu);
}
}

void ColourToHsbUnit (uint32_t argb, float& hue, float& saturation, float& brightness)
{
    const int r = redOf (argb), g = greenOf (argb), b = blueOf (argb);
    const int hi = std::max ({ r, g, b });
    const int lo = std::min ({ r, g, b });

    // Black keeps these zeros, as hi = 0 cannot be a divisor. For 128, 64, 32 the saturation is 96
    // / 128 = 0.75 and the brightness 128 / 255, about 0.5.
    hue = saturation = brightness = 0.0f;
    if (hi > 0)
    {
        saturation = float (hi - lo) / float (hi);
        if (saturation > 0.0f)
            hue = hueOf (r, g, b);
        brightness = float (hi) / 255.0f;
    }
}

void ColourToHsb (uint32_t argb, double& hue, double& saturation, double& brightness)
{
    float h, s, v;
    ColourToHsbUnit (argb, h, s, v);
    hue = double (h) * 360.0;
    saturation = double (s) * 100.0;
    brightness = double (v) * 100.0;
}

void ColourToHsluv (uint32_t argb, double& hue, double& saturation, double& lightness)
{
    RgbToHsluv (redOf (argb) / 255.0, greenOf (argb) / 255.0, blueOf (argb) / 255.0, &hue, &saturation, &lightness);
}

uint32_t ColourFromHsv (double hue, double saturation, double value)
{
    return hsvToOpaque (float (hue / 360.0), float (saturation / 100.0), float (value / 100.0));
}

uint32_t ColourFromHsluv (double hue, double saturation, double lightness)
{
    double r, g, b;
    HsluvToRgb (hue, saturation, lightness, &r, &g, &b);
    return packOpaque (floatToByte (float (r)), floatToByte (float (g)), floatToByte (float (b)));
}

uint32_t ColourScaleLightness (uint32_t argb, double factor)
{
    double hue, saturation, lightness;
    ColourToHsluv (argb, hue, saturation, lightness);
    // A product above 100 ends as white, because the channels then exceed 1 and floatToByte limits
    // them; a factor of 0 gives black.
    return alphaOf (argb) | (ColourFromHsluv (hue, saturation, lightness * factor) & 0x00FFFFFFu);
}

uint32_t ColourContrast (uint32_t argb, double amount)
{
    return contrastOf (argb, amount, 1.0);
}

uint32_t ColourContrastMuted (uint32_t argb, double amount)
{
    return contrastOf (argb, amount, 0.5);
}

std::string ColourToName (uint32_t argb)
{
    float hue, saturation, brightness;
    ColourToHsbUnit (argb, hue, saturation, brightness);

    // The order matters: very dark colours are black whatever their saturation, then weak
    // saturation is sorted by brightness, and only the rest get a hue word. Grey 0x20 has
    // brightness 0.125 and is still "Black", while 0x200000 is "Red".
    if (brightness < 0.1f)
        return "Black";
    if (saturation < 0.1f)
    {
        if (brightness > 0.6f)
            return "White";
        if (brightness < 0.2f)
            return "Black";
        return "Gray";
    }
    return HueToName (hue);
}

std::string HueToName (double hue)
{
    // Takes a fraction of a turn, not degrees. The limits are inclusive and must stay in rising
    // order: 0.125 gives 45 and "Orange", while 46 is already "Yellow". Above 344 the circle
    // closes at "Red".
    const double h = std::round (hue * 360.0);
    if (h <= 12)  return "Red";
    if (h <= 45)  return "Orange";
    if (h <= 120) return "Yellow";
    if (h <= 163) return "Green";
    if (h <= 193) return "Cyan";
    if (h <= 240) return "Blue";
    if (h <= 260) return "Indigo";
    if (h <= 270) return "Violet";
    if (h <= 291) return "Purple";
    if (h <= 327) return "Magenta";
    if (h <= 344) return "Rose";
    return "Red";
}
}
