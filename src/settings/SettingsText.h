#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>

/** Conversions between the fixed wide-character text fields of SettingsStruct
    (one code point per wchar_t, zero-terminated) and framework strings. */
namespace SettingsText
{
/** Copies text into a field of size characters, keeping at most size - 1 code
    points and always writing the terminator. */
void CopyToField (const juce::String& text, wchar_t* field, size_t size) noexcept;

/** The field's text up to its terminator (or its size, should the terminator be missing). */
juce::String FromField (const wchar_t* field, size_t size);

template <size_t N>
void Set (wchar_t (&field)[N], const juce::String& text) noexcept { CopyToField (text, field, N); }

template <size_t N>
juce::String Get (const wchar_t (&field)[N]) { return FromField (field, N); }
}
