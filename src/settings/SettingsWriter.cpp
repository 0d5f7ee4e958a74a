/*
 * Turns typed values into text and appends each as a key/value pair to one list in call order; a
 * key written twice gets two entries.
 */
#include "settings/SettingsWriter.h"

#include <charconv>

void SettingsWriter::Int (const char* key, int32_t value)
{
    entries.emplace_back (juce::String (key), juce::String (value));
}

void SettingsWriter::Flag (const char* key, int32_t value)
{
    entries.emplace_back (juce::String (key), juce::String (value > 0 ? "1" : "0"));
}

void SettingsWriter::Double (const char* key, double value)
{
    entries.emplace_back (juce::String (key), EncodeDouble (value));
}

void SettingsWriter::Colour (const char* key, uint32_t value)
{
    entries.emplace_back (juce::String (key), EncodeColour (value));
}

void SettingsWriter::Value (const juce::String& key, const juce::String& text)
{
    entries.emplace_back (key, text);
}

juce::String SettingsWriter::EncodeDouble (double value)
{
    // std::to_chars is locale-independent by definition, and without a
    // precision it gives the shortest text that reads back to the same double.
    char buffer[40];
    const auto r = std::to_chars (buffer, buffer + sizeof (buffer), value);
    jassert (r.ec == std::errc());
    // to_chars writes no terminating zero, so the length has to come from r.ptr.
    return juce::String (buffer, (size_t) (r.ptr - buffer));
}

juce::String SettingsWriter::EncodeColour (uint32_t value)
{
    // The hexadecimal conversion works on the unsigned bits, so 0xff1f2930, which is negative as
    // an int, still gives "0xff1f2930".
    return "0x" + juce::String::toHexString ((int) value);
}
