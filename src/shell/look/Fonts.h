#pragma once

#include <juce_graphics/juce_graphics.h>

/*  The font factories of the user interface. The UI fonts are on the
    user-interface typeface, whose name the global object holds (the setting
    "uiDefaultFont", a language file's font line, or the platform's default
    sans-serif face); the panel and code fonts are on faces carried in the
    library (EmbeddedTypefaces). Heights are in pixels.
*/
namespace Corvantix
{
/** The user-interface typeface, plain. */
juce::Font CreateUIFont (float height);
/** The user-interface typeface, bold. */
juce::Font CreateUIFontBold (float height);
/** The user-interface typeface, bold, 20: settings page titles, import and export dialogs. */
juce::Font CreateTitleFont();
/** The bold panel face: value panels, panel titles, jog buttons. */
juce::Font CreatePanelFont (float height);
/** The regular panel face: the MDI history list, LED labels. */
juce::Font CreatePanelFontRegular (float height);
/** The code face: editors, listings, log and output. */
juce::Font CreateCodeFont (float height);
juce::Font CreateCodeFontBold (float height);
juce::Font CreateCodeFontItalic (float height);
juce::Font CreateCodeFontBoldItalic (float height);
/** The serif face of the splash screen's title. */
juce::Font CreateSplashTitleFont (float height);
}
