#pragma once

#include <cstdint>

/** The scrambling with which the maker's controllers carry their firmware
    date and 16-bit serial number in the first eight data bytes of their
    configuration string descriptor (descriptor bytes 2 to 9). Day, month and
    two-digit year are a chain of exclusive-ors starting from one fixed byte;
    the serial number's two bytes are exclusive-ors of byte pairs merged
    under two pairs of complementary masks. The firmware writes the same
    scheme; Encode is its inverse, for the tests' devices. */
class UsbConfigStringCodec
{
public:
    struct Decoded
    {
        int day = 0;
        int month = 0;
        int year = 0;           ///< two digits
        int32_t serial = 0;     ///< 0 to 65535
    };

    /** From data bytes 0 to 7. */
    static Decoded Decode (const uint8_t* data) noexcept;
    /** Data bytes 0 to 7 that decode to the values. */
    static void Encode (const Decoded& values, uint8_t* data) noexcept;

    /** The firmware version number of a decoded date: 20YYMMDD. */
    static int32_t VersionOf (const Decoded& values) noexcept;

    /** The check that marks the second hardware version of the second
        generation, on data bytes 0 and 1. */
    static bool SecondVersionMark (const uint8_t* data) noexcept;

private:
    static constexpr uint8_t seed = 0x5A;
    static constexpr uint8_t highMaskA = 0xF0, highMaskB = 0x0F;
    static constexpr uint8_t lowMaskA = 0xCC, lowMaskB = 0x33;
    static constexpr uint8_t fillA = 0x3C, fillB = 0xA5;
};
