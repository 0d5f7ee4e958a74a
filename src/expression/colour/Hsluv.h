#pragma once

/** Conversions between sRGB and HSLuv (and its pastel twin HPLuv): hue in
    degrees 0 to 360, saturation and lightness 0 to 100, sRGB components 0 to 1
    (gamma encoded). HSLuv is CIELUV in polar form with the saturation scaled
    to the largest chroma sRGB allows at that lightness and hue, so equal
    saturation steps look equally colourful at every hue. Pure functions of
    their arguments; results are not clamped. */
namespace Corvantix
{
void HsluvToRgb (double hue, double saturation, double lightness, double* red, double* green, double* blue);
void RgbToHsluv (double red, double green, double blue, double* hue, double* saturation, double* lightness);
/** HPLuv: the saturation is scaled to the largest chroma that stays inside
    sRGB for every hue at that lightness. */
void HpluvToRgb (double hue, double saturation, double lightness, double* red, double* green, double* blue);
void RgbToHpluv (double red, double green, double blue, double* hue, double* saturation, double* lightness);
}
