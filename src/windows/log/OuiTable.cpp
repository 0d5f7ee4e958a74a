/*
 * Finds the makers of a few network cards by scanning a text registry line by line. LookUp takes
 * prefixes as PrefixOf packs them, lets ParseEntryLine pick out the entry lines and keeps the
 * names asked for; nothing is cached between calls.
 */
#include "windows/log/OuiTable.h"

#include <set>

juce::File OuiTable::DefaultFile() { return juce::File ("/usr/share/ieee-data/oui.txt"); }

uint32_t OuiTable::PrefixOf (const juce::MACAddress& address) noexcept
{
    const auto* b = address.getBytes();
    // The bytes 00, 1A, 2B give 0x001A2B, the same value ParseEntryLine reads from "00-1A-2B", so
    // the two can be compared.
    return ((uint32_t) b[0] << 16) | ((uint32_t) b[1] << 8) | (uint32_t) b[2];
}

bool OuiTable::ParseEntryLine (const juce::String& line, uint32_t& prefix, juce::String& name)
{
    // "XX-XX-XX", blanks, "(hex)", blanks and tabs, the name.
    if (line.length() < 8)
        return false;
    uint32_t value = 0;
    for (int i = 0; i < 8; ++i)
    {
        const auto c = line[i];
        if (i == 2 || i == 5)
        {
            if (c != '-')
                return false;
            continue;
        }
        const int digit = juce::CharacterFunctions::getHexDigitValue (c);
        if (digit < 0)
            return false;
        value = (value << 4) | (uint32_t) digit;
    }
    const auto rest = line.substring (8).trimStart();
    if (! rest.startsWith ("(hex)"))
        return false;
    // The outputs are set only here, so a refused line leaves them untouched.
    prefix = value;
    name = rest.substring (5).trim();
    return true;
}

std::map<uint32_t, juce::String> OuiTable::LookUp (const juce::File& registry, const std::vector<uint32_t>& prefixes)
{
    std::map<uint32_t, juce::String> found;
    // The set drops duplicates; with two cards of one maker counted twice, found could never reach
    // the size that ends the scan early.
    std::set<uint32_t> wanted (prefixes.begin(), prefixes.end());
    if (wanted.empty())
        return found;
    juce::FileInputStream file (registry);
    if (! file.openedOk())
        return found;
    juce::BufferedInputStream in (file, 1 << 16);
    while (! in.isExhausted() && found.size() < wanted.size())
    {
        uint32_t prefix = 0;
        juce::String name;
        if (ParseEntryLine (in.readNextLine(), prefix, name) && wanted.count (prefix) != 0)
            found.emplace (prefix, name);   // the first entry of a prefix stays
    }
    return found;
}
