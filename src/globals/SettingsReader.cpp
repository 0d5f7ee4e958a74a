/*
 * Copies the settings store into a map once and answers typed lookups from that copy, so later
 * changes to the store are not seen. A missing key gives the caller's default, but a key whose
 * text cannot be decoded gives zero. The Decode functions do the conversion and need no reader.
 */
#include "globals/SettingsReader.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

SettingsReader::SettingsReader (const juce::PropertySet& store)
{
    // Held for the whole copy, because getAllProperties hands out a reference to the live storage.
    const juce::ScopedLock sl (store.getLock());
    // The cast is needed because getAllProperties is not const; the properties are only read here.
    auto& all = const_cast<juce::PropertySet&> (store).getAllProperties();
    const auto& keys = all.getAllKeys();
    const auto& texts = all.getAllValues();

    values.reserve ((size_t) keys.size());
    for (int i = 0; i < keys.size(); ++i)
        values[keys[i]] = texts[i];
}

const juce::String* SettingsReader::Find (const juce::String& key) const
{
    auto it = values.find (key);
    return it != values.end() ? &it->second : nullptr;
}

const juce::String* SettingsReader::Find (const char* key) const
{
    return Find (juce::String (key));
}

int32_t SettingsReader::Int (const char* key, int32_t defaultValue) const
{
    auto* v = Find (key);
    return v != nullptr ? DecodeInt (*v) : defaultValue;
}

// The limits bind the default too: a missing key with default 50 and range 0 to 10 gives 10.
int32_t SettingsReader::Int (const char* key, int32_t defaultValue, int32_t min, int32_t max) const
{
    return juce::jlimit (min, max, Int (key, defaultValue));
}

// Stored text becomes strictly 0 or 1: "2" gives 1, "-1" and "yes" give 0. The default is returned
// unchanged.
int32_t SettingsReader::Flag (const char* key, int32_t defaultValue) const
{
    auto* v = Find (key);
    if (v == nullptr)
        return defaultValue;
    return DecodeInt (*v) > 0 ? 1 : 0;
}

double SettingsReader::Double (const char* key, double defaultValue) const
{
    auto* v = Find (key);
    return v != nullptr ? DecodeDouble (*v) : defaultValue;
}

double SettingsReader::Double (const char* key, double defaultValue, double min, double max) const
{
    return juce::jlimit (min, max, Double (key, defaultValue));
}

uint32_t SettingsReader::Colour (const char* key, uint32_t defaultValue) const
{
    auto* v = Find (key);
    return v != nullptr ? DecodeColour (*v) : defaultValue;
}

juce::String SettingsReader::Text (const juce::String& key, const juce::String& defaultValue) const
{
    auto* v = Find (key);
    return v != nullptr ? *v : defaultValue;
}

//==============================================================================
namespace
{
/** The value's bytes after leading white space. */
std::string trimmedStart (const juce::String& text)
{
    return text.trimStart().toStdString();
}
}

int32_t SettingsReader::DecodeInt (const juce::String& text)
{
    const std::string s = trimmedStart (text);
    const char* first = s.data();
    const char* last = s.data() + s.size();

    // from_chars accepts a minus sign but no plus, so "+7" would otherwise decode as 0.
    if (first != last && *first == '+')
        ++first;

    long long value = 0;
    const auto r = std::from_chars (first, last, value, 10);

    // The number does not fit even in long long and value was not set, so the sign in the text
    // picks the limit.
    if (r.ec == std::errc::result_out_of_range)
        return (first != last && *first == '-') ? std::numeric_limits<int32_t>::min()
                                                : std::numeric_limits<int32_t>::max();
    if (r.ec != std::errc())
        return 0;

    // Clamped, not wrapped: "3000000000" gives 2147483647. Parsing stops at the first other
    // character, so "12abc" gives 12.
    return (int32_t) juce::jlimit<long long> (std::numeric_limits<int32_t>::min(),
                                              std::numeric_limits<int32_t>::max(), value);
}

double SettingsReader::DecodeDouble (const juce::String& text)
{
    const std::string s = trimmedStart (text);
    const char* first = s.data();
    const char* last = s.data() + s.size();

    if (first != last && *first == '+')
        ++first;

    double value = 0.0;
    const auto r = std::from_chars (first, last, value, std::chars_format::general);

    // from_chars reads "inf" and "nan" without an error, hence the separate test for finite
    // values.
    if (r.ec != std::errc() || ! std::isfinite (value))
        return 0.0;

    return value;
}

// Characters that are not hex digits are skipped, so "#FF8000" and "FF 80 00" both give 0xFF8000.
// Beyond eight digits the earliest are shifted out.
uint32_t SettingsReader::DecodeColour (const juce::String& text)
{
    uint32_t value = 0;

    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        const int digit = juce::CharacterFunctions::getHexDigitValue (c);
        if (digit >= 0)
            value = (value << 4) | (uint32_t) digit;
    }

    return value;
}
