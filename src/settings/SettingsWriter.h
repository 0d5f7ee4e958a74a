#pragma once

#include "settings/SettingsText.h"

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

/** Collects the key/value texts that the settings writer produces, in the
    order written, so that they can be put into the settings store in one
    locked step (SettingsUtilsCls::SetValues). The typed writes encode values
    as the settings file stores them; numbers never depend on the locale. */
class SettingsWriter
{
public:
    using Entry = std::pair<juce::String, juce::String>;

    SettingsWriter() { entries.reserve (1200); }

    void Int (const char* key, int32_t value);
    /** "1" when the value is above 0, else "0". */
    void Flag (const char* key, int32_t value);
    void Double (const char* key, double value);
    void Colour (const char* key, uint32_t value);
    void Value (const juce::String& key, const juce::String& text);

    template <size_t N>
    void Text (const char* key, const wchar_t (&field)[N]) { Value (key, SettingsText::Get (field)); }

    const std::vector<Entry>& GetEntries() const noexcept { return entries; }

    /** The shortest decimal text that reads back to the same double ("1", "0.5",
        "2400", "0.1", "-0.52359879", "1e-07"), '.' as the decimal point. */
    static juce::String EncodeDouble (double value);
    /** "0x" and lowercase hexadecimal without leading zeros: "0xff1f2930", "0x0". */
    static juce::String EncodeColour (uint32_t value);

private:
    std::vector<Entry> entries;
};
