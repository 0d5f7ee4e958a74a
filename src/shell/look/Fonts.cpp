/*
 * Builds the fonts of the user interface in two ways. UI fonts carry only a typeface name, read
 * from the global object at each call, and get their typeface later through the look and feel;
 * panel, code and splash fonts are built directly on an embedded typeface.
 */
#include "shell/look/Fonts.h"

#include "globals/MyGlobalsCls.h"
#include "shell/look/EmbeddedTypefaces.h"

namespace
{
constexpr float titleFontHeight = 20.0f;

juce::Font uiFont (float height, int style)
{
    return juce::Font (MyGlobals.GetUIFontName(), height, style);
}

juce::Font embeddedFont (EmbeddedFace face, float height)
{
    // Weight and slant come from the face chosen, not from style flags: bold code text is the
    // CodeBold face itself. withHeight then replaces the default height the font starts with.
    return juce::Font (EmbeddedTypefaces::Get (face)).withHeight (height);
}
}

namespace Corvantix
{
juce::Font CreateUIFont (float height)             { return uiFont (height, juce::Font::plain); }
juce::Font CreateUIFontBold (float height)         { return uiFont (height, juce::Font::bold); }
juce::Font CreateTitleFont()                       { return uiFont (titleFontHeight, juce::Font::bold); }
juce::Font CreatePanelFont (float height)          { return embeddedFont (EmbeddedFace::PanelBold, height); }
juce::Font CreatePanelFontRegular (float height)   { return embeddedFont (EmbeddedFace::PanelRegular, height); }
juce::Font CreateCodeFont (float height)           { return embeddedFont (EmbeddedFace::Code, height); }
juce::Font CreateCodeFontBold (float height)       { return embeddedFont (EmbeddedFace::CodeBold, height); }
juce::Font CreateCodeFontItalic (float height)     { return embeddedFont (EmbeddedFace::CodeItalic, height); }
juce::Font CreateCodeFontBoldItalic (float height) { return embeddedFont (EmbeddedFace::CodeBoldItalic, height); }
juce::Font CreateSplashTitleFont (float height)    { return embeddedFont (EmbeddedFace::Title, height); }
}
