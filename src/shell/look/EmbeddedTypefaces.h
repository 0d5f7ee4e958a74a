#pragma once

#include <juce_graphics/juce_graphics.h>

/** The faces carried in the library (see EmbeddedFontData.h). */
enum class EmbeddedFace
{
    PanelBold,
    PanelRegular,
    Code,
    CodeBold,
    CodeItalic,
    CodeBoldItalic,
    Title,
    Ui,
    UiBold
};

/** The typefaces made from the faces carried in the library.

    Each typeface is made from its embedded bytes with
    juce::Typeface::createSystemTypefaceFor on its first use, once even when
    two threads ask together, and then kept for the life of the process, so
    fonts on it cost no file or system look-up. FindForFont lets the look and
    feel answer a font that names one of the embedded families with the
    embedded face itself: a font on the built-in user-interface face then
    renders the same on every machine, whatever fonts the system has. */
class EmbeddedTypefaces
{
public:
    /** The typeface of a face; never null. */
    static juce::Typeface::Ptr Get (EmbeddedFace face);

    /** The embedded face for a font whose typeface name is one of the embedded
        families (letter case aside), in the font's style or, when that style is
        not carried, the family's nearest one; null for any other family. */
    static juce::Typeface::Ptr FindForFont (const juce::Font& font);

    /** Family name of the built-in user-interface face ("DejaVu Sans"). */
    static juce::String UiFamilyName();
};
