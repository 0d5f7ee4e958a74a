/*
 * Computes MD5 digests of data that arrives in pieces of any size. Update hands full 64-byte
 * blocks to processBlock and keeps the remainder in buffer for the next call. Finish sends the
 * padding and the message length through the same Update, then writes out the state. It leaves the
 * padded state behind, so a new message needs Reset first.
 */
#include "core/hash/Md5.h"

#include <algorithm>
#include <cstring>

namespace Corvantix
{
namespace
{
// Per-round shift amounts and the sine-derived constants of RFC 1321.
constexpr int shifts[64] = {
    7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
    5, 9, 14, 20, 5, 9, 14, 20, 5, 9, 14, 20, 5, 9, 14, 20,
    4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
    6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21
};

constexpr std::uint32_t sineTable[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391
};

// n must lie between 1 and 31, since a shift by 32 is undefined; the table holds 4 to 23.
inline std::uint32_t rotl (std::uint32_t x, int n) noexcept { return (x << n) | (x >> (32 - n)); }

const char hexDigits[] = "0123456789abcdef";
}

Md5::Md5() noexcept
{
    Reset();
}

void Md5::Reset() noexcept
{
    state = { 0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476 };
    bufferUsed = 0;
    totalBytes = 0;
}

void Md5::processBlock (const std::uint8_t* block) noexcept
{
    std::uint32_t m[16];
    // Words are assembled byte by byte, low byte first, so neither host byte order nor alignment
    // matters: 01 02 03 04 gives 0x04030201.
    for (int i = 0; i < 16; ++i)
        m[i] = std::uint32_t (block[4 * i]) | (std::uint32_t (block[4 * i + 1]) << 8)
             | (std::uint32_t (block[4 * i + 2]) << 16) | (std::uint32_t (block[4 * i + 3]) << 24);

    auto a = state[0], b = state[1], c = state[2], d = state[3];

    // Four rounds of 16 steps, each with its own mixing function and word order. The mask is a
    // modulo 16: step 17 reads word (5 * 17 + 1) & 15 = 6.
    for (int i = 0; i < 64; ++i)
    {
        std::uint32_t f;
        int g;
        if (i < 16)      { f = (b & c) | (~b & d); g = i; }
        else if (i < 32) { f = (d & b) | (~d & c); g = (5 * i + 1) & 15; }
        else if (i < 48) { f = b ^ c ^ d;          g = (3 * i + 5) & 15; }
        else             { f = c ^ (b | ~d);       g = (7 * i) & 15; }

        const auto next = b + rotl (a + f + sineTable[i] + m[g], shifts[i]);
        a = d; d = c; c = b; b = next;
    }

    // Adding to the old state chains this block to the ones before it.
    state[0] += a; state[1] += b; state[2] += c; state[3] += d;
}

void Md5::Update (const void* data, std::size_t size) noexcept
{
    auto bytes = static_cast<const std::uint8_t*> (data);
    // Padding passes through here and is counted too, so Finish must take the length before it
    // pads.
    totalBytes += size;

    // Tops up a partial block first; between calls bufferUsed stays below 64.
    if (bufferUsed > 0)
    {
        const auto take = std::min (size, buffer.size() - bufferUsed);
        std::memcpy (buffer.data() + bufferUsed, bytes, take);
        bufferUsed += take;
        bytes += take;
        size -= take;
        if (bufferUsed < buffer.size())
            return;
        processBlock (buffer.data());
        bufferUsed = 0;
    }

    for (; size >= 64; size -= 64, bytes += 64)
        processBlock (bytes);

    if (size > 0)
    {
        std::memcpy (buffer.data(), bytes, size);
        bufferUsed = size;
    }
}

Md5::Digest Md5::Finish() noexcept
{
    // Padding as SHA-256, but the bit length is stored little-endian.
    const std::uint64_t bitLength = totalBytes * 8;
    const std::uint8_t one = 0x80;
    Update (&one, 1);
    const std::uint8_t zero = 0;
    // Leaves 8 bytes for the length. A 3-byte message gets 52 zeros; a 60-byte one first fills its
    // block with 3, then adds 56 in another.
    while (bufferUsed != 56)
        Update (&zero, 1);

    std::uint8_t lengthBytes[8];
    for (int i = 0; i < 8; ++i)
        lengthBytes[i] = std::uint8_t (bitLength >> (8 * i));
    // Completes the block, so the final processBlock runs before the state is read.
    Update (lengthBytes, 8);

    Digest digest;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            digest[size_t (4 * i + j)] = std::uint8_t (state[size_t (i)] >> (8 * j));
    return digest;
}

Md5::Digest Md5::Hash (const void* data, std::size_t size) noexcept
{
    Md5 hasher;
    hasher.Update (data, size);
    return hasher.Finish();
}

std::string Md5::HashToHex (const void* data, std::size_t size)
{
    return ToHex (Hash (data, size));
}

std::string Md5::ToHex (const Digest& digest)
{
    std::string text;
    text.reserve (digest.size() * 2);
    for (auto byte : digest)
    {
        text += hexDigits[byte >> 4];
        text += hexDigits[byte & 15];
    }
    return text;
}
}
