/*
 * Copies strings into fixed wide-character fields and back, stopping at the first zero or at the
 * field's size.
 */
#include "settings/SettingsText.h"

namespace SettingsText
{
void CopyToField (const juce::String& text, wchar_t* field, size_t size) noexcept
{
    if (size == 0)
        return;

    size_t n = 0;
    // Testing n + 1 keeps a slot for the zero: with size 4, "abcdef" is stored as "abc".
    for (auto p = text.getCharPointer(); n + 1 < size; ++n)
    {
        const juce::juce_wchar c = p.getAndAdvance();
        if (c == 0)
            break;
        field[n] = (wchar_t) c;
    }
    field[n] = 0;
}

juce::String FromField (const wchar_t* field, size_t size)
{
    size_t n = 0;
    while (n < size && field[n] != 0)
        ++n;

    static_assert (sizeof (wchar_t) == sizeof (juce::juce_wchar), "fields hold UTF-32");
    return juce::String (juce::CharPointer_UTF32 (reinterpret_cast<const juce::CharPointer_UTF32::CharType*> (field)), n);
}
}
