#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

/*  Little-endian reads and writes inside the 512-byte packets of the maker's
    controllers. Every multi-byte field of the protocol is little-endian,
    whatever the host's order; the fields lie at unaligned offsets, so they are
    assembled byte by byte. The callers keep every offset inside their
    buffers (the offsets are constants of the packet tables). */
namespace PacketBytes
{
inline void PutU8 (uint8_t* p, int offset, uint32_t v) noexcept { p[offset] = static_cast<uint8_t> (v); }

inline void PutU16 (uint8_t* p, int offset, uint32_t v) noexcept
{
    p[offset] = static_cast<uint8_t> (v);
    p[offset + 1] = static_cast<uint8_t> (v >> 8);
}

inline void PutU32 (uint8_t* p, int offset, uint32_t v) noexcept
{
    for (int i = 0; i < 4; ++i)
        p[offset + i] = static_cast<uint8_t> (v >> (8 * i));
}

inline void PutI32 (uint8_t* p, int offset, int32_t v) noexcept { PutU32 (p, offset, static_cast<uint32_t> (v)); }
inline void PutI16 (uint8_t* p, int offset, int32_t v) noexcept { PutU16 (p, offset, static_cast<uint32_t> (v)); }

inline void PutFloat (uint8_t* p, int offset, float v) noexcept
{
    uint32_t bits;
    std::memcpy (&bits, &v, sizeof (bits));
    PutU32 (p, offset, bits);
}

inline uint32_t GetU8 (const uint8_t* p, int offset) noexcept { return p[offset]; }
inline uint32_t GetU16 (const uint8_t* p, int offset) noexcept
{
    return static_cast<uint32_t> (p[offset]) | (static_cast<uint32_t> (p[offset + 1]) << 8);
}

inline uint32_t GetU32 (const uint8_t* p, int offset) noexcept
{
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | p[offset + i];
    return v;
}

inline int32_t GetI32 (const uint8_t* p, int offset) noexcept { return static_cast<int32_t> (GetU32 (p, offset)); }
inline int16_t GetI16 (const uint8_t* p, int offset) noexcept { return static_cast<int16_t> (GetU16 (p, offset)); }
inline int8_t GetI8 (const uint8_t* p, int offset) noexcept { return static_cast<int8_t> (p[offset]); }

inline float GetFloat (const uint8_t* p, int offset) noexcept
{
    const uint32_t bits = GetU32 (p, offset);
    float v;
    std::memcpy (&v, &bits, sizeof (v));
    return v;
}

/** A value for an int32 field: rounded to the nearest integer, halves away
    from zero, held in the 32-bit range; NaN gives 0. */
inline int32_t RoundToInt32 (double v) noexcept
{
    if (v != v)
        return 0;
    const double r = std::round (v);
    if (r >= 2147483647.0)
        return 2147483647;
    if (r <= -2147483648.0)
        return -2147483647 - 1;
    return static_cast<int32_t> (r);
}

/** The header checksum: the sum of bytes 0 to 6, modulo 256. */
inline uint8_t HeaderChecksum (const uint8_t* p) noexcept
{
    uint32_t sum = 0;
    for (int i = 0; i < 7; ++i)
        sum += p[i];
    return static_cast<uint8_t> (sum);
}
} // namespace PacketBytes
