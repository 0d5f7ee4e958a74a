#pragma once

#include "settings/SettingsText.h"

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>
#include <unordered_map>

/** A read-only view of the settings store's values, taken in one step under
    the store's lock, with the typed reads that the settings reader uses: each
    read takes a key, the default for a missing key and, for numbers, the clamp
    that applies afterwards. Values are decoded as the settings file stores
    them (decimal integers, '.' decimal numbers whatever the locale, "0x"
    colours, plain texts); a present but malformed value decodes to 0. */
class SettingsReader
{
public:
    explicit SettingsReader (const juce::PropertySet& store);

    /** The stored text of key, or null when the key is missing. */
    const juce::String* Find (const char* key) const;
    const juce::String* Find (const juce::String& key) const;

    /** Number of keys in the view. */
    int GetKeyCount() const noexcept { return (int) values.size(); }

    int32_t Int (const char* key, int32_t defaultValue) const;
    int32_t Int (const char* key, int32_t defaultValue, int32_t min, int32_t max) const;
    /** 1 when the stored integer is above 0, else 0; the default when missing. */
    int32_t Flag (const char* key, int32_t defaultValue) const;
    double Double (const char* key, double defaultValue) const;
    double Double (const char* key, double defaultValue, double min, double max) const;
    uint32_t Colour (const char* key, uint32_t defaultValue) const;
    juce::String Text (const juce::String& key, const juce::String& defaultValue) const;

    /** Reads a text into a fixed field, keeping at most N - 1 characters. */
    template <size_t N>
    void Text (const char* key, const wchar_t* defaultValue, wchar_t (&field)[N]) const
    {
        if (auto* v = Find (key))
            SettingsText::CopyToField (*v, field, N);
        else
            SettingsText::CopyToField (juce::String (defaultValue), field, N);
    }

    /** Integer: optional blanks and sign, then the decimal digits up to the first
        other character (Corvantix::ParseInt); 0 without digits. A number beyond
        the 32-bit range is limited to it. */
    static int32_t DecodeInt (const juce::String& text);
    /** A number in the system's number syntax (Corvantix::StrToDouble: '.' as the
        decimal point, optional blanks, sign, fraction and exponent); 0 when the
        text does not begin with a finite number. */
    static double DecodeDouble (const juce::String& text);
    /** Every hexadecimal digit shifted in, every other character skipped, so that
        only the last eight digits count and the prefix and case do not matter. */
    static uint32_t DecodeColour (const juce::String& text);

private:
    std::unordered_map<juce::String, juce::String> values;
};
