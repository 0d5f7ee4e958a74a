/*
 * Converts between packed addresses and text, taking the first number or byte from the lowest
 * eight bits and shifting right by eight for each next one, so 0x0100007F reads as 127.0.0.1.
 */
#include "controllers/discovery/NetAddressText.h"

#include <arpa/inet.h>

#include <cstring>

juce::String FormatIPv4 (uint32_t address)
{
    return juce::String ((int) (address & 0xFF)) + "." + juce::String ((int) ((address >> 8) & 0xFF)) + "."
           + juce::String ((int) ((address >> 16) & 0xFF)) + "." + juce::String ((int) ((address >> 24) & 0xFF));
}

uint32_t ParseIPv4 (const juce::String& text)
{
    const in_addr_t network = inet_addr (text.toRawUTF8());
    // Copying the bytes out and reassembling them by shifts gives the same packed value whatever
    // the byte order of the host.
    uint8_t bytes[4];
    std::memcpy (bytes, &network, sizeof (bytes));      // network order: the first number first
    return (uint32_t) bytes[0] | ((uint32_t) bytes[1] << 8) | ((uint32_t) bytes[2] << 16) | ((uint32_t) bytes[3] << 24);
}

juce::String FormatMAC (uint64_t mac)
{
    juce::StringArray parts;
    for (int i = 0; i < 6; ++i)
        parts.add (juce::String::toHexString ((int) ((mac >> (8 * i)) & 0xFF)));
    return parts.joinIntoString (":").toUpperCase();
}
