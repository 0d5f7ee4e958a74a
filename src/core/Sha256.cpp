/*
 * Hashes a byte stream of any length in 64-byte blocks, carrying between calls the eight chaining
 * words, the unfinished block and the byte count. Update hands full blocks to compress and buffers
 * the remainder; Final pushes the padding through the same Update, then writes out the chaining
 * words. A copy of the object taken between updates continues independently from that point.
 */
#include "core/Sha256.h"

#include <algorithm>
#include <cstring>

namespace Corvantix
{
namespace
{
constexpr uint32_t roundConstants[64] =
{
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2
};

// n must be 1 to 31, since a shift by the full 32 bits is undefined; the calls below use 2 to 25.
inline uint32_t rotr (uint32_t x, int n) noexcept { return (x >> n) | (x << (32 - n)); }
}

void Sha256::Reset() noexcept
{
    static constexpr uint32_t initial[8] =
        { 0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19 };
    std::memcpy (state, initial, sizeof (state));
    bufferUsed = 0;
    totalBytes = 0;
}

void Sha256::compress (const uint8_t* block) noexcept
{
    uint32_t w[64];

    // Big-endian on every host: bytes 61 62 63 80 give 0x61626380. The casts come first because a
    // promoted byte is a signed int.
    for (int i = 0; i < 16; ++i)
        w[i] = (uint32_t (block[4 * i]) << 24) | (uint32_t (block[4 * i + 1]) << 16)
             | (uint32_t (block[4 * i + 2]) << 8) | uint32_t (block[4 * i + 3]);

    for (int i = 16; i < 64; ++i)
    {
        const uint32_t s0 = rotr (w[i - 15], 7) ^ rotr (w[i - 15], 18) ^ (w[i - 15] >> 3);
        const uint32_t s1 = rotr (w[i - 2], 17) ^ rotr (w[i - 2], 19) ^ (w[i - 2] >> 10);
        w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }

    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    uint32_t e = state[4], f = state[5], g = state[6], h = state[7];

    // t1 and t2 need the old words, and the shifting runs from h down so that no word is
    // overwritten before it is copied.
    for (int i = 0; i < 64; ++i)
    {
        const uint32_t t1 = h + (rotr (e, 6) ^ rotr (e, 11) ^ rotr (e, 25)) + ((e & f) ^ (~e & g))
                          + roundConstants[i] + w[i];
        const uint32_t t2 = (rotr (a, 2) ^ rotr (a, 13) ^ rotr (a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
        h = g; g = f; f = e; e = d + t1;
        d = c; c = b; b = a; a = t1 + t2;
    }

    state[0] += a; state[1] += b; state[2] += c; state[3] += d;
    state[4] += e; state[5] += f; state[6] += g; state[7] += h;
}

void Sha256::Update (const void* data, size_t numBytes) noexcept
{
    auto bytes = static_cast<const uint8_t*> (data);
    totalBytes += numBytes;

    // Between calls bufferUsed stays below 64. With 60 bytes held and 10 arriving, 4 complete the
    // block and 6 are buffered at the end.
    if (bufferUsed > 0)
    {
        const size_t take = std::min (blockSize - bufferUsed, numBytes);
        std::memcpy (buffer + bufferUsed, bytes, take);
        bufferUsed += take;
        bytes += take;
        numBytes -= take;

        if (bufferUsed < blockSize)
            return;

        compress (buffer);
        bufferUsed = 0;
    }

    for (; numBytes >= blockSize; numBytes -= blockSize, bytes += blockSize)
        compress (bytes);

    if (numBytes > 0)
    {
        std::memcpy (buffer, bytes, numBytes);
        bufferUsed = numBytes;
    }
}

Sha256::Digest Sha256::Final() noexcept
{
    // Taken before the padding, because Update counts those bytes too.
    const uint64_t bitLength = totalBytes * 8;
    const uint8_t one = 0x80;
    const uint8_t zeros[blockSize] = {};

    Update (&one, 1);
    // Leaves 8 bytes of a block for the length. A 3-byte message has 4 bytes used and gets 52
    // zeros; a 60-byte one has 61 used and gets 59, spilling into a second block.
    const size_t padding = bufferUsed <= 56 ? 56 - bufferUsed : blockSize + 56 - bufferUsed;
    Update (zeros, padding);

    uint8_t lengthBytes[8];
    for (int i = 0; i < 8; ++i)
        lengthBytes[i] = uint8_t (bitLength >> (56 - 8 * i));
    // Fills the block exactly, so the last compress runs here and state is complete.
    Update (lengthBytes, 8);

    Digest digest;
    for (int i = 0; i < 8; ++i)
    {
        digest[(size_t) (4 * i)]     = uint8_t (state[i] >> 24);
        digest[(size_t) (4 * i + 1)] = uint8_t (state[i] >> 16);
        digest[(size_t) (4 * i + 2)] = uint8_t (state[i] >> 8);
        digest[(size_t) (4 * i + 3)] = uint8_t (state[i]);
    }
    return digest;
}

Sha256::Digest Sha256::Of (const void* data, size_t numBytes) noexcept
{
    Sha256 h;
    h.Update (data, numBytes);
    return h.Final();
}
}
