/*
 * Packs a date and a serial number into eight bytes and back. In the date chain each byte is the
 * key for the next: for 15 March 2024, day 0x0F gives 0x55, month 3 gives 0x56 and year 24 gives
 * 0x4E, and VersionOf turns that date into 20240315.
 */
#include "controllers/discovery/UsbConfigStringCodec.h"

UsbConfigStringCodec::Decoded UsbConfigStringCodec::Decode (const uint8_t* d) noexcept
{
    Decoded v;
    v.day = d[0] ^ seed;
    v.month = d[1] ^ d[0];
    v.year = d[2] ^ d[1];
    const int high = ((d[3] ^ d[4]) & highMaskA) | ((d[5] ^ d[6]) & highMaskB);
    const int low = ((d[4] ^ d[7]) & lowMaskA) | ((d[5] ^ d[7]) & lowMaskB);
    v.serial = (high << 8) | low;
    return v;
}

void UsbConfigStringCodec::Encode (const Decoded& v, uint8_t* d) noexcept
{
    d[0] = (uint8_t) (v.day ^ seed);
    d[1] = (uint8_t) (v.month ^ d[0]);
    d[2] = (uint8_t) (v.year ^ d[1]);
    const auto high = (uint8_t) ((v.serial >> 8) & 0xFF);
    const auto low = (uint8_t) (v.serial & 0xFF);
    d[3] = fillA;
    d[5] = fillB;
    // Bytes 4 and 5 must be final before byte 7 is made, since the low serial byte is keyed with
    // both.
    d[4] = (uint8_t) ((high & highMaskA) ^ d[3]);
    d[6] = (uint8_t) ((high & highMaskB) ^ d[5]);
    d[7] = (uint8_t) (((low ^ d[4]) & lowMaskA) | ((low ^ d[5]) & lowMaskB));
}

int32_t UsbConfigStringCodec::VersionOf (const Decoded& v) noexcept
{
    return 20000000 + 10000 * v.year + 100 * v.month + v.day;
}

bool UsbConfigStringCodec::SecondVersionMark (const uint8_t* d) noexcept
{
    // The month of a real date never reaches 16.
    return ((d[0] ^ d[1]) & 0xF0) == 0;
}
