#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

/*  Texts of network addresses as the controller list and the discovery hold
    them: IPv4 addresses with the first number of the dotted form in the
    lowest byte, MAC addresses with the first byte in the lowest byte. */

/** "a.b.c.d", from the lowest byte to the highest. */
juce::String FormatIPv4 (uint32_t address);

/** The address of a dotted text, read as inet_addr reads it (0xFFFFFFFF for
    a text that is not an address). */
uint32_t ParseIPv4 (const juce::String& text);

/** The six bytes from the lowest to the highest in upper-case hexadecimal
    without leading zeros, joined by ":" (0:1A:2:B3:4:C5). */
juce::String FormatMAC (uint64_t mac);
