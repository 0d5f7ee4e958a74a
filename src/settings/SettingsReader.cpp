/*
 * Copies a property set into a map of its own and answers typed lookups from that copy, so later
 * changes to the store do not show here. The getters go through Find and return the caller's
 * default only when the key is absent; text that is present but unreadable is decoded to a
 * fallback such as 0 instead.
 */
#include "settings/SettingsReader.h"

#include "core/NumberUtils.h"

#include <cmath>
#include <limits>

SettingsReader::SettingsReader (const juce::PropertySet& store)
{
    // Held to the end of the copy, because keys and texts refer to the store's own arrays and are
    // paired by index.
    const juce::ScopedLock sl (store.getLock());
    // The property set offers its table only through a non-const accessor; it is only read here.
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
    // The pointer leads into this reader's map, so it must not outlive the reader.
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

int32_t SettingsReader::Int (const char* key, int32_t defaultValue, int32_t min, int32_t max) const
{
    // The default is clamped too, so a default outside min to max is not returned as given.
    return juce::jlimit (min, max, Int (key, defaultValue));
}

int32_t SettingsReader::Flag (const char* key, int32_t defaultValue) const
{
    auto* v = Find (key);
    if (v == nullptr)
        return defaultValue;
    // Any positive number counts as set: "2" gives 1, "-1" gives 0. The default above is returned
    // unchanged.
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
int32_t SettingsReader::DecodeInt (const juce::String& text)
{
    const auto trimmed = text.trimStart();

    int value = 0;
    if (Corvantix::ParseInt (trimmed.toStdString(), value))
        return value;

    // ParseInt refuses a number beyond the 32-bit range; such a number is
    // limited to the range, and anything else without leading digits reads 0.
    const double d = Corvantix::StrToDouble (trimmed.toRawUTF8());
    // For example "3000000000" becomes 2147483647. A result that is not finite skips both limits
    // and reads 0.
    if (std::isfinite (d) && d > (double) std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    if (std::isfinite (d) && d < (double) std::numeric_limits<int32_t>::min())
        return std::numeric_limits<int32_t>::min();
    return 0;
}

double SettingsReader::DecodeDouble (const juce::String& text)
{
    const double d = Corvantix::StrToDouble (text.toRawUTF8());
    // Keeps NaN away from the clamp in Double, whose comparisons would let it through.
    return std::isfinite (d) ? d : 0.0;
}

uint32_t SettingsReader::DecodeColour (const juce::String& text)
{
    uint32_t value = 0;

    // Characters that are not hex digits are skipped, so "#ff8000" gives 0xff8000. Beyond eight
    // digits the earliest are shifted out and the last eight remain; text without digits gives 0.
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        const int digit = juce::CharacterFunctions::getHexDigitValue (c);
        if (digit >= 0)
            value = (value << 4) | (uint32_t) digit;
    }

    return value;
}
