#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <map>
#include <vector>

/** The makers of network cards by the first three bytes of their MAC address
    (the organisationally unique identifier), from the IEEE registry of MAC
    address blocks (MA-L) as Debian's package "ieee-data" installs it: the
    text file "oui.txt", whose entries each begin with a line of the prefix
    in hexadecimal and the organisation's name ("00-1A-2B   (hex)<tabs>Name").

    The file is read when asked, and only as far as needed: the names of a
    few prefixes are looked up in one pass, which ends once every prefix was
    found. When the registry names a prefix twice, the first entry counts. A
    missing or unreadable file finds nothing. Any thread. */
class OuiTable
{
public:
    /** Where the package installs the registry. */
    static juce::File DefaultFile();

    /** The prefix of a MAC address: its first three bytes, the first in the high byte. */
    static uint32_t PrefixOf (const juce::MACAddress& address) noexcept;

    /** The organisation of each prefix that the file names. */
    static std::map<uint32_t, juce::String> LookUp (const juce::File& registry, const std::vector<uint32_t>& prefixes);

    /** A registry line's prefix and name; false for any other line. */
    static bool ParseEntryLine (const juce::String& line, uint32_t& prefix, juce::String& name);
};
