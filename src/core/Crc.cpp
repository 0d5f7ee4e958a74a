/*
 * Computes four checksum families a byte at a time. In each family the whole-buffer function sets
 * a start value and feeds the bytes in order to the update function, so both routes share one
 * arithmetic; the bitwise CRC-8 alone has its own loop. The unreflected families bring data in at
 * the top of the register and shift left, the reflected ones bring it in at the bottom and shift
 * right.
 */
#include "core/Crc.h"

#include <array>

namespace Corvantix
{
namespace
{
// Entry i is the CRC-8/SMBUS remainder of the single byte i, built at compile
// time by the usual MSB-first shift-and-XOR with the polynomial 0x07.
constexpr std::array<uint8_t, 256> makeCrc8Table()
{
    std::array<uint8_t, 256> table {};
    for (unsigned i = 0; i < 256; ++i)
    {
        unsigned r = i;
        for (int bit = 0; bit < 8; ++bit)
            r = (r & 0x80u) != 0 ? ((r << 1) ^ 0x07u) : (r << 1);
        // Bits shifted past bit 7 stay in r but are not tested again, and the mask drops them: for
        // i = 1, seven shifts give 0x80 and the eighth gives 0x107, stored as 0x07.
        table[i] = static_cast<uint8_t> (r & 0xFFu);
    }
    return table;
}

constexpr std::array<uint8_t, 256> crc8Table = makeCrc8Table();

static_assert (crc8Table[1] == 0x07 && crc8Table[2] == 0x0E, "CRC-8 table");

const uint8_t* bytesOf (const void* data) { return static_cast<const uint8_t*> (data); }
} // namespace

//==============================================================================
uint8_t Crc8Init() { return 0; }

void Crc8Update (uint8_t& value, uint8_t byte)
{
    value = crc8Table[static_cast<uint8_t> (value ^ byte)];
}

uint8_t Crc8 (const void* data, uint32_t length)
{
    const auto* p = bytesOf (data);
    uint8_t value = Crc8Init();
    for (uint32_t i = 0; i < length; ++i)
        Crc8Update (value, p[i]);
    return value;
}

uint8_t Crc8Bitwise (const void* data, uint32_t length)
{
    // The register holds the remainder in its upper byte; 0x8380 is the
    // polynomial 0x107 aligned so that its top bit meets bit 15.
    const auto* p = bytesOf (data);
    uint16_t reg = 0;
    for (uint32_t i = 0; i < length; ++i)
    {
        // Byte 0x01 makes reg 0x0100; seven shifts bring it to 0x8000, the XOR leaves 0x0380 and
        // the last shift 0x0700, so the result is 0x07, as in the table.
        reg = static_cast<uint16_t> (reg ^ (static_cast<uint16_t> (p[i]) << 8));
        for (int bit = 0; bit < 8; ++bit)
        {
            if ((reg & 0x8000u) != 0)
                reg = static_cast<uint16_t> (reg ^ 0x8380u);
            reg = static_cast<uint16_t> (reg << 1);
        }
    }
    return static_cast<uint8_t> (reg >> 8);
}

//==============================================================================
void Crc16CcittInit (uint16_t& value) { value = 0x1D0F; }

void Crc16CcittUpdate (uint16_t& value, uint8_t byte)
{
    // Nibble form of the MSB-first 0x1021 step: the upper byte of the register
    // and the input byte fold into t, whose shifted copies are the XOR taps.
    unsigned t = (byte ^ (value >> 8)) & 0xFFu;
    t ^= t >> 4;
    // The cast drops what the shifts push above bit 15. From 0x1D0F with byte 0, t is 0x1D, then
    // 0x1C, and the new value is 0xCC9C.
    value = static_cast<uint16_t> ((static_cast<unsigned> (value) << 8) ^ (t << 12) ^ (t << 5) ^ t);
}

uint16_t Crc16Ccitt (const void* data, uint32_t length)
{
    const auto* p = bytesOf (data);
    uint16_t value;
    Crc16CcittInit (value);
    for (uint32_t i = 0; i < length; ++i)
        Crc16CcittUpdate (value, p[i]);
    return value;
}

//==============================================================================
void Crc16ModbusInit (uint16_t& value) { value = 0xFFFF; }

void Crc16ModbusUpdate (uint16_t& value, uint8_t byte)
{
    value = static_cast<uint16_t> (value ^ byte);
    for (int bit = 0; bit < 8; ++bit)
        value = (value & 1u) != 0 ? static_cast<uint16_t> ((value >> 1) ^ 0xA001u)
                                  : static_cast<uint16_t> (value >> 1);
}

uint16_t Crc16Modbus (const void* data, uint32_t length)
{
    const auto* p = bytesOf (data);
    uint16_t value;
    Crc16ModbusInit (value);
    for (uint32_t i = 0; i < length; ++i)
        Crc16ModbusUpdate (value, p[i]);
    return value;
}

//==============================================================================
void Crc32Init (uint32_t& value) { value = 0xFFFFFFFFu; }

void Crc32Update (uint32_t& value, uint8_t byte)
{
    uint32_t t = (value ^ byte) & 0xFFu;
    for (int bit = 0; bit < 8; ++bit)
        t = (t & 1u) != 0 ? ((t >> 1) ^ 0xEDB88320u) : (t >> 1);
    // t now holds the remainder of the low byte alone; the upper three bytes move down and are
    // folded in.
    value = t ^ (value >> 8);
}

void Crc32Final (uint32_t& value) { value = ~value; }

uint32_t Crc32 (const void* data, uint32_t length)
{
    const auto* p = bytesOf (data);
    uint32_t value;
    Crc32Init (value);
    for (uint32_t i = 0; i < length; ++i)
        Crc32Update (value, p[i]);
    Crc32Final (value);
    return value;
}

bool Crc32Check (const void* data, uint32_t length)
{
    // Without this test length - 4 would wrap to a huge unsigned count.
    if (length < 4)
        return false;

    const auto* p = bytesOf (data);
    const uint32_t n = length - 4;
    // Built from single bytes, so neither the host's byte order nor the buffer's alignment
    // matters. The casts keep the shift by 24 out of the sign bit of int.
    const uint32_t stored = static_cast<uint32_t> (p[n])
                          | (static_cast<uint32_t> (p[n + 1]) << 8)
                          | (static_cast<uint32_t> (p[n + 2]) << 16)
                          | (static_cast<uint32_t> (p[n + 3]) << 24);
    return Crc32 (p, n) == stored;
}
} // namespace Corvantix
