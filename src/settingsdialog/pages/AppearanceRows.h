#pragma once

#include "settingsdialog/Form_SettingsBase.h"

/** Rows the appearance pages share: their colour pickers (all offer HSLuv
    with Shift or Ctrl; the background ones alpha too, the others store
    opaque colours or what the picker reports) and the Find Match button
    that runs one of the colour rules (SettingsColourScheme) on the copy and
    shows the result. */
namespace AppearanceRows
{
using Match = void (*) (SettingsStruct&);

inline SettingsRow::Hook Matching (Match match)
{
    return [match] (Form_SettingsBase& page, const SettingsRow&) {
        match (*page.GetSettings());
        page.LoadRows();
    };
}

inline SettingsRow FindMatch (const char* textKey, Match match)
{
    return SettingsRow::Button (textKey, Matching (match));
}

/** Alpha shown and stored as picked. */
inline SettingsRow WithAlpha (const char* captionKey, const char* key)
{
    return SettingsRow::Colour (captionKey, key).ColourOptions (true, true);
}

/** Stored with the alpha byte forced to 0xFF. */
inline SettingsRow Opaque (const char* captionKey, const char* key)
{
    return SettingsRow::Colour (captionKey, key).ColourOptions (true, false).Opaque();
}

/** Without alpha in the selector, stored as reported. */
inline SettingsRow Plain (const char* captionKey, const char* key)
{
    return SettingsRow::Colour (captionKey, key).ColourOptions (true, false);
}

/** A size in points, stored as the nearest whole number. */
inline SettingsRow Size (const char* captionKey, const char* key, double minimum, double maximum, double dragSpan,
                         double defaultValue)
{
    return SettingsRow::Slider (captionKey, key).Range (minimum, maximum, 1, 1, dragSpan, defaultValue)
        .Units ("pt").Width (150).RoundToEven();
}
}
