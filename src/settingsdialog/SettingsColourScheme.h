#pragma once

#include "settings/SettingsStruct.h"

#include <cstdint>

/** The colour rules of the appearance pages, over the dialog's settings copy
    only (no widget): the brightness that tells a dark colour from a light
    one, the four interface colours derived from a main colour, the 3D
    background derived from the interface colours and the 22 other 3D colours
    from that background, and the "Find Match" of each appearance page, which
    makes its colours follow the interface colours. "Match Other" runs every
    page's match at once. Pages refresh their own pickers afterwards. */
namespace SettingsColourScheme
{
/** 0.3 red + 0.59 green + 0.11 blue, components 0 to 255, alpha ignored. */
double Brightness (uint32_t argb) noexcept;
/** Brightness at most 128. */
bool IsDark (uint32_t argb) noexcept;

/** Main colour and the background, outline and text derived from it. */
void ApplyMainColour (SettingsStruct& s, uint32_t main);

/** The 3D background from the interface's main and background colours. */
uint32_t Background3D (uint32_t main, uint32_t back);
/** The 22 3D colours other than the background, for the current background. */
void Apply3DScheme (SettingsStruct& s);
/** The 3D background from the interface colours, then the scheme. */
void Match3D (SettingsStruct& s);

void MatchMenu (SettingsStruct& s);
void MatchToolbar (SettingsStruct& s);
void MatchPosition (SettingsStruct& s);
void MatchSpeed (SettingsStruct& s);
/** The state panel colours; the LED colours stay. */
void MatchState (SettingsStruct& s);
/** The LED colours back to their defaults. */
void ResetLeds (SettingsStruct& s);
void MatchJog (SettingsStruct& s);
/** The G-code word colours and the MDI colours for the current G-code
    background; the MDI focus is the background's contrasting colour by
    focusAmount. */
void MatchGCode (SettingsStruct& s, float focusAmount);
void MatchMiddlePanel (SettingsStruct& s);

/** Every appearance page's colours from the interface colours. */
void MatchOther (SettingsStruct& s);
}
