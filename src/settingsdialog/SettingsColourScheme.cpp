/*
 * Derives the appearance colours of a settings record from a few others. ApplyMainColour fills the
 * four interface colours from one main colour; the match functions then copy from these, set fixed
 * values or take the dark or light column of a table. All state is in the record passed in, so
 * order matters: a background must be in place before colours are chosen by its brightness.
 * Colours are ARGB with alpha in the top byte.
 */
#include "settingsdialog/SettingsColourScheme.h"

#include "expression/colour/ColourHelpers.h"

#include <juce_graphics/juce_graphics.h>

namespace
{
// Combined by OR, this sets alpha to 255 and leaves red, green and blue alone.
constexpr uint32_t opaque = 0xff000000u;
constexpr uint32_t orange = 0xffffa500u, red = 0xffff0000u;

// One table row: the record's field as a member pointer, and its value for either kind of
// background. The names dark and light describe the background, not the colour itself, so the dark
// column often holds the paler value.
struct SchemeColour
{
    uint32_t SettingsStruct::*field;
    uint32_t dark, light;
};

/** The 3D colours by the background's brightness, in the order they are written. */
const SchemeColour scheme3D[] = {
    { &SettingsStruct::ui3DColorAxes, 0xff8b0000u, 0xff8b0000u },
    { &SettingsStruct::ui3DColorGrid, 0xffa9a9a9u, 0xffa9a9a9u },
    { &SettingsStruct::ui3DColorLimits, 0xffff8c00u, 0xffff8c00u },
    { &SettingsStruct::ui3DColorExtents, 0xff2f4f4fu, 0xff2f4f4fu },
    { &SettingsStruct::ui3DColorExtentsFeed, 0xff556b2fu, 0xff556b2fu },
    { &SettingsStruct::ui3DColorGauges, 0xffa4a4a4u, 0xffa4a4a4u },
    { &SettingsStruct::ui3DColorToolpathTraverse, 0xff008080u, 0xff53a9ffu },
    { &SettingsStruct::ui3DColorToolpathLine, 0xfff5deb3u, 0xff0b0b0du },
    { &SettingsStruct::ui3DColorToolpathArc, 0xfff5deb3u, 0xff0b0b0du },
    { &SettingsStruct::ui3DColorToolpathSync, 0xffffff00u, 0xffff8000u },
    { &SettingsStruct::ui3DColorToolpathProbe, 0xffff00ffu, 0xffff00ffu },
    { &SettingsStruct::ui3DColorToolpathSelected, 0xffff0000u, 0xffff0000u },
    { &SettingsStruct::ui3DColorToolpathCompleted, 0xff53cc42u, 0xff00c900u },
    { &SettingsStruct::ui3DColorToolpathHover, 0xff4781c7u, 0xff0000b9u },
    { &SettingsStruct::ui3DColorToolpathHistory, 0xff282828u, 0xffb3b8c4u },
    { &SettingsStruct::ui3DColorPositionPos, 0xe5ffff00u, 0xe5ffff00u },
    { &SettingsStruct::ui3DColorPositionSim, 0xe5ff4500u, 0xe5ff4500u },
    { &SettingsStruct::ui3DColorPositionG28, 0xe5556b2fu, 0xe5556b2fu },
    { &SettingsStruct::ui3DColorPositionG30, 0xe53a4f3fu, 0xe53a4f3fu },
    { &SettingsStruct::ui3DColorPositionToolSen, 0xe5387e7eu, 0xe5387e7eu },
    { &SettingsStruct::ui3DColorWire, 0xffff0000u, 0xffff0000u },
    { &SettingsStruct::ui3DColorWireSkin, 0x80f0e68cu, 0x80f0e68cu },
};

/** The G-code word colours by the background's brightness. */
const SchemeColour schemeGCode[] = {
    { &SettingsStruct::uiGCodeColorLineNo, 0xffc98cf9u, 0xff800080u },
    { &SettingsStruct::uiGCodeColorGWord, 0xfff4b472u, 0xffffa000u },
    { &SettingsStruct::uiGCodeColorMWord, 0xff53d5eeu, 0xff00a6a6u },
    { &SettingsStruct::uiGCodeColorAxisWord, 0xffbd8ceau, 0xff0000ffu },
    { &SettingsStruct::uiGCodeColorIJKRWord, 0xffab9abeu, 0xff8080ffu },
    { &SettingsStruct::uiGCodeColorNWord, 0xff8c9bf2u, 0xff483d8bu },
    { &SettingsStruct::uiGCodeColorOWord, 0xffcd9456u, 0xffaa6a00u },
    { &SettingsStruct::uiGCodeColorSWord, 0xfff62646u, 0xff800000u },
    { &SettingsStruct::uiGCodeColorTWord, 0xffbd8ceau, 0xff0000ffu },
    { &SettingsStruct::uiGCodeColorFWord, 0xffdc2dcbu, 0xffff00ffu },
    { &SettingsStruct::uiGCodeColorNumber, 0xffb2cd38u, 0xff008000u },
    { &SettingsStruct::uiGCodeColorParam, 0xffb2cd38u, 0xff008000u },
    { &SettingsStruct::uiGCodeColorExpression, 0xff80878bu, 0xff007b80u },
    { &SettingsStruct::uiGCodeColorComment, 0xff93825eu, 0xff808080u },
    { &SettingsStruct::uiGCodeColorScript, 0xfff0b7ccu, 0xfffd9191u },
    { &SettingsStruct::uiGCodeColorOther, 0xff93825eu, 0xff808080u },
};

// The table is taken by reference so that its length is deduced; a row added to a table is written
// without a count to maintain. Values are stored whole, with their own alpha, such as 0x80 for the
// wire skin.
template <size_t n>
void applyScheme (SettingsStruct& s, const SchemeColour (&table)[n], bool dark)
{
    for (const auto& c : table)
        s.*c.field = dark ? c.dark : c.light;
}
} // namespace

namespace SettingsColourScheme
{
// The weights add up to 1, so the result runs from 0 to 255 like the components. Orange 0xffffa500
// gives 0.3 * 255 + 0.59 * 165 + 0 = 173.85.
double Brightness (uint32_t argb) noexcept
{
    const auto r = (double) ((argb >> 16) & 0xffu), g = (double) ((argb >> 8) & 0xffu), b = (double) (argb & 0xffu);
    return 0.3 * r + 0.59 * g + 0.11 * b;
}

bool IsDark (uint32_t argb) noexcept
{
    // Full channels do not weigh the same: pure green gives 150.45 and counts as light, pure red
    // gives 76.5 and counts as dark.
    return Brightness (argb) <= 128.0;
}

void ApplyMainColour (SettingsStruct& s, uint32_t main)
{
    using namespace Corvantix;
    const bool dark = IsDark (main);
    // The lightness factor for a dark main colour is 0.6 here and 2.0 for the outline, so the two
    // part in opposite directions. A light one gets 4/3 followed by 0.97 here, and 2/3 for the
    // outline.
    const uint32_t back = dark ? ColourScaleLightness (main, 0.6)
                               : ColourScaleLightness (ColourScaleLightness (main, 1.3333333333333333), 0.97);
    // Outline and text are made opaque whatever alpha main has, while uiColorMain keeps the alpha
    // it was given.
    const uint32_t outline = ColourScaleLightness (main, dark ? 2.0 : 0.6666666666666666) | opaque;
    const uint32_t text = ColourContrastMuted (main, 70.0) | opaque;
    s.uiColorMain = main;
    s.uiColorBack = back;
    s.uiColorOutline = outline;
    s.uiColorText = text;
}

// The main colour decides the branch, but in the dark case back supplies the colour. In the light
// case a fifth of mid grey is laid over main: white ends near 0.8 * 255 + 0.2 * 128, about 229 per
// channel.
uint32_t Background3D (uint32_t main, uint32_t back)
{
    if (IsDark (main))
        return back | opaque;
    // A light interface gets a slightly darker, opaque scene behind the path.
    return juce::Colour (main | opaque).overlaidWith (juce::Colour (0xff808080u).withAlpha (0.2f)).getARGB();
}

void Apply3DScheme (SettingsStruct& s)
{
    // The 3D background decides, not the main colour, so path colours also suit a background that
    // was chosen separately.
    applyScheme (s, scheme3D, IsDark (s.ui3DColorBack));
}

void Match3D (SettingsStruct& s)
{
    // The background comes first because Apply3DScheme reads it; in the other order the scheme
    // would follow the previous background.
    s.ui3DColorBack = Background3D (s.uiColorMain, s.uiColorBack);
    Apply3DScheme (s);
}

void MatchMenu (SettingsStruct& s)
{
    // Alpha 0 makes the title background fully transparent; the menu background below is forced
    // opaque instead.
    s.uiMenuColorTitleBack = 0x00000000u;
    s.uiMenuColorTitleText = s.uiColorText;
    s.uiMenuColorBack = s.uiColorMain | opaque;
    s.uiMenuColorText = s.uiColorText;
}

void MatchToolbar (SettingsStruct& s)
{
    s.uiToolbarColorBack = s.uiColorMain;
    s.uiToolbarColorBtn = s.uiColorText;
    s.uiToolbarColorBtnActive = orange;
    s.uiToolbarColorBtnAlert = red;
}

void MatchPosition (SettingsStruct& s)
{
    s.uiPositionColorBack = s.uiColorMain;
    const bool dark = IsDark (s.uiPositionColorBack);
    // Only the work and machine colours depend on brightness. The operator, G-code and limit
    // colours are the same on dark and light backgrounds.
    s.uiPositionColorWork = dark ? orange : 0xffa0522du;
    s.uiPositionColorMachine = dark ? 0xff39ff14u : 0xff006400u;
    s.uiPositionColorOperator = 0xffe84f4fu;
    s.uiPositionColorGCode = 0xff3090bbu;
    s.uiPositionColorBtn = s.uiColorText;
    s.uiPositionColorBtnLimNeg = red;
    s.uiPositionColorBtnLimPos = 0xffdc143cu;
}

void MatchSpeed (SettingsStruct& s)
{
    s.uiSpeedColorBack = s.uiColorMain;
    s.uiSpeedColorValue = s.uiColorText;
    s.uiSpeedColorBtn = s.uiColorText;
    s.uiSpeedColorBtnAct = orange;
    s.uiSpeedColorBtnAlert = red;
}

void MatchState (SettingsStruct& s)
{
    s.uiStateColorBack = s.uiColorMain;
    s.uiStateColorValue = s.uiColorText;
    s.uiStateColorLabel = s.uiColorText;
}

// Reads no interface colour, so the result is the same for every main colour.
void ResetLeds (SettingsStruct& s)
{
    s.uiLEDColorRed = 0xffb22222u;
    s.uiLEDColorGreen = 0xff00ff7fu;
    s.uiLEDColorDarkGreen = 0xff006400u;
    s.uiLEDColorOrange = 0xffff4500u;
    s.uiLEDColorBlue = 0xff1e90ffu;
}

void MatchJog (SettingsStruct& s)
{
    s.uiJogColorBack = s.uiColorMain;
    s.uiJogColorValue = s.uiColorText;
    s.uiJogColorBtn = s.uiColorText;
    s.uiJogColorArrows = s.uiColorText;
}

// Reads uiGCodeColorBack without setting it, so the caller must have stored the wanted background
// before.
void MatchGCode (SettingsStruct& s, float focusAmount)
{
    applyScheme (s, schemeGCode, IsDark (s.uiGCodeColorBack));
    s.uiGCodeMDIColorBack = 0x00000000u;
    // JUCE lays black over a bright colour or white over a dark one, with focusAmount as the
    // alpha. It judges by its own perceived brightness, not by IsDark.
    s.uiGCodeMDIColorFocus = juce::Colour (s.uiGCodeColorBack).contrasting (focusAmount).getARGB();
    s.uiGCodeMDIColorText = s.uiColorText;
}

void MatchMiddlePanel (SettingsStruct& s)
{
    s.uiMidColorBack = s.uiColorMain;
    s.uiMidColorText = s.uiColorText;
    s.uiMidColorBtn = s.uiColorText;
}

// Expects the interface colours to be up to date and leaves them unchanged. Individually chosen
// LED colours are replaced too, since ResetLeds is part of the run.
void MatchOther (SettingsStruct& s)
{
    MatchMenu (s);
    MatchToolbar (s);
    MatchPosition (s);
    MatchSpeed (s);
    MatchState (s);
    ResetLeds (s);
    MatchJog (s);
    Match3D (s);
    // Set before MatchGCode, which picks the word colours and the MDI focus colour from this
    // background.
    s.uiGCodeColorBack = s.uiColorMain;
    MatchGCode (s, 0.15f);
    MatchMiddlePanel (s);
}
}
