/*
 * Converts between sRGB channels of 0 to 1 and two scales of hue, saturation and lightness. Both
 * scales share the path through linear RGB, XYZ and a polar form of lightness, chroma and hue;
 * lchToRgb and rgbToLch are its two directions. They differ only in the chroma that counts as 100
 * percent saturation: the limit at the given hue, or the smallest limit over all hues. Both limits
 * come from the lines that getBounds computes for a lightness. Channels are not limited to 0 to 1
 * on the way out, so a caller that needs bytes must do that.
 */
#include "expression/colour/Hsluv.h"

#include <cmath>
#include <limits>

namespace Corvantix
{
namespace
{
// The reference constants: sRGB primaries with the D65 white point.
constexpr double xyzToRgb[3][3] = {
    { 3.2409699419045226, -1.537383177570094, -0.4986107602930034 },
    { -0.9692436362808796, 1.8759675015077202, 0.04155505740717559 },
    { 0.05563007969699366, -0.20397695888897652, 1.0569715142428786 }
};
// The inverse of xyzToRgb; the two must change together or a round trip drifts. The middle row
// adds up to 1, so white has y = 1 and lightness 116 - 16 = 100.
constexpr double rgbToXyz[3][3] = {
    { 0.41239079926595934, 0.357584339383878, 0.1804807884018343 },
    { 0.21263900587151027, 0.715168678767756, 0.07219231536073371 },
    { 0.01933081871559182, 0.11919477979462598, 0.9505321522496605 }
};
// The white point in the u, v plane. Subtracting it puts greys at the origin, where the chroma is
// 0.
constexpr double refU = 0.19783000664283681;
constexpr double refV = 0.468319994938791;
// kappa times epsilon is 8, the lightness at which the straight and the cube-root formula meet
// without a step.
constexpr double kappa = 903.2962962962963;
constexpr double epsilon = 0.0088564516790356308;
constexpr double degreesToRadians = 3.14159265358979323846 / 180.0;

// The line v = slope * u + intercept, with the grey axis at the origin.
struct Line { double slope, intercept; };

/** The six lines that bound sRGB in the chroma plane at lightness l: for each
    primary, where it reaches 0 and where it reaches 1. */
void getBounds (double l, Line bounds[6])
{
    // 1560896 is 116 cubed, so sub2 is the luminance y that belongs to l, with the straight
    // formula near black. Lightness 50 gives 66 cubed / 1560896, about 0.184.
    const double sub1 = std::pow (l + 16.0, 3.0) / 1560896.0;
    const double sub2 = sub1 > epsilon ? sub1 : l / kappa;

    for (int channel = 0; channel < 3; ++channel)
    {
        const double m1 = xyzToRgb[channel][0], m2 = xyzToRgb[channel][1], m3 = xyzToRgb[channel][2];
        for (int t = 0; t < 2; ++t)
        {
            const double top1 = (284517.0 * m1 - 94839.0 * m3) * sub2;
            const double top2 = (838422.0 * m3 + 769860.0 * m2 + 731718.0 * m1) * l * sub2 - 769860.0 * t * l;
            const double bottom = (632260.0 * m3 - 126452.0 * m2) * sub2 + 126452.0 * t;
            // Blue reaching 1 has channel 2 and t = 1 and so lands at index 5.
            bounds[channel * 2 + t] = { top1 / bottom, top2 / bottom };
        }
    }
}

double maxChromaForLightnessAndHue (double l, double hueDegrees)
{
    Line bounds[6];
    getBounds (l, bounds);
    const double h = hueDegrees * degreesToRadians;
    const double sinH = std::sin (h), cosH = std::cos (h);

    double smallest = std::numeric_limits<double>::max();
    for (const auto& line : bounds)
    {
        // The distance from the origin to the line along the hue's direction. A negative one lies
        // behind the origin and is skipped; the nearest of the others is where the first channel
        // leaves its range.
        const double length = line.intercept / (sinH - line.slope * cosH);
        if (length >= 0.0 && length < smallest)
            smallest = length;
    }
    return smallest;
}

// The radius of the largest circle around the origin that crosses none of the six lines, so this
// chroma can be shown at every hue. Slope 1 and intercept 2 give the nearest point x = 2 / (-1 -
// 1) = -1, y = 1 and the length 1.414.
double maxSafeChromaForLightness (double l)
{
    Line bounds[6];
    getBounds (l, bounds);

    double smallest = std::numeric_limits<double>::max();
    for (const auto& line : bounds)
    {
        // Distance from the origin to the line, along its perpendicular.
        const double x = line.intercept / (-1.0 / line.slope - line.slope);
        const double y = line.intercept + line.slope * x;
        const double length = std::sqrt (x * x + y * y);
        if (length < smallest)
            smallest = length;
    }
    return smallest;
}

// Undoes the sRGB curve. 0.04045 / 12.92 is about 0.0031308, the limit in fromLinear, so both
// functions change branch at the same colour.
double toLinear (double c)
{
    return c > 0.04045 ? std::pow ((c + 0.055) / 1.055, 2.4) : c / 12.92;
}

double fromLinear (double c)
{
    // Negative values, which colours outside sRGB produce, take the straight branch; pow would
    // turn them into NaN.
    return c <= 0.0031308 ? 12.92 * c : 1.055 * std::pow (c, 1.0 / 2.4) - 0.055;
}

void lchToRgb (double l, double c, double hueDegrees, double* red, double* green, double* blue)
{
    const double h = hueDegrees * degreesToRadians;
    const double u = c * std::cos (h);
    const double v = c * std::sin (h);

    double x = 0.0, y = 0.0, z = 0.0;
    // l is a divisor below, so near black x, y and z stay 0 and all the channels come out as 0.
    if (l > 1e-8)
    {
        const double varU = u / (13.0 * l) + refU;
        const double varV = v / (13.0 * l) + refV;
        y = l <= 8.0 ? l / kappa : std::pow ((l + 16.0) / 116.0, 3.0);
        // The divisor reduces to -4 * varV, so x is 9 * y * varU / (4 * varV).
        x = -(9.0 * y * varU) / ((varU - 4.0) * varV - varU * varV);
        z = (9.0 * y - 15.0 * varV * y - varV * x) / (3.0 * varV);
    }

    double* out[3] = { red, green, blue };
    for (int i = 0; i < 3; ++i)
        *out[i] = fromLinear (xyzToRgb[i][0] * x + xyzToRgb[i][1] * y + xyzToRgb[i][2] * z);
}

void rgbToLch (double red, double green, double blue, double* l, double* c, double* hueDegrees)
{
    const double linear[3] = { toLinear (red), toLinear (green), toLinear (blue) };
    double xyz[3];
    for (int i = 0; i < 3; ++i)
        xyz[i] = rgbToXyz[i][0] * linear[0] + rgbToXyz[i][1] * linear[1] + rgbToXyz[i][2] * linear[2];
    const double x = xyz[0], y = xyz[1], z = xyz[2];

    const double lightness = y <= epsilon ? y * kappa : 116.0 * std::cbrt (y) - 16.0;

    double u = 0.0, v = 0.0;
    // Black has d = 0, and the divisions by it would give NaN.
    if (lightness >= 1e-8)
    {
        const double d = x + 15.0 * y + 3.0 * z;
        u = 13.0 * lightness * (4.0 * x / d - refU);
        v = 13.0 * lightness * (9.0 * y / d - refV);
    }

    const double chroma = std::sqrt (u * u + v * v);
    double hue = 0.0;
    // For greys u and v are only rounding noise and their angle is arbitrary, so the hue is fixed
    // at 0. Otherwise atan2 gives -180 to 180 degrees, and -90 becomes 270.
    if (chroma >= 1e-8)
    {
        hue = std::atan2 (v, u) / degreesToRadians;
        if (hue < 0.0)
            hue += 360.0;
    }

    *l = lightness;
    *c = chroma;
    *hueDegrees = hue;
}

// Black and white leave no room for chroma, and at lightness 0 getBounds would divide 0 by 0.
// Callers therefore test this before they ask for a limit.
bool isExtremeLightness (double l) noexcept { return l > 99.9999999 || l < 1e-8; }
}

void HsluvToRgb (double hue, double saturation, double lightness, double* red, double* green, double* blue)
{
    // Saturation is a percentage of the limit: with a limit of 80, saturation 50 gives chroma 40.
    const double chroma = isExtremeLightness (lightness)
                              ? 0.0
                              : maxChromaForLightnessAndHue (lightness, hue) / 100.0 * saturation;
    if (saturation < 1e-8)
        hue = 0.0;
    lchToRgb (lightness, chroma, hue, red, green, blue);
}

void RgbToHsluv (double red, double green, double blue, double* hue, double* saturation, double* lightness)
{
    double l, c, h;
    rgbToLch (red, green, blue, &l, &c, &h);
    *hue = h;
    *lightness = l;
    *saturation = isExtremeLightness (l) ? 0.0 : c / maxChromaForLightnessAndHue (l, h) * 100.0;
}

// The limit here does not depend on the hue, so equal saturation and lightness mean equal chroma
// around the whole circle, at the price of reaching only muted colours at 100.
void HpluvToRgb (double hue, double saturation, double lightness, double* red, double* green, double* blue)
{
    const double chroma = isExtremeLightness (lightness)
                              ? 0.0
                              : maxSafeChromaForLightness (lightness) / 100.0 * saturation;
    if (saturation < 1e-8)
        hue = 0.0;
    lchToRgb (lightness, chroma, hue, red, green, blue);
}

// Strong colours can give a saturation above 100, as their chroma may exceed the circle common to
// all hues.
void RgbToHpluv (double red, double green, double blue, double* hue, double* saturation, double* lightness)
{
    double l, c, h;
    rgbToLch (red, green, blue, &l, &c, &h);
    *hue = h;
    *lightness = l;
    *saturation = isExtremeLightness (l) ? 0.0 : c / maxSafeChromaForLightness (l) * 100.0;
}
}
