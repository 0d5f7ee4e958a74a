/*
 * Turns a message fed in pieces of any size into a 32-byte digest and writes digests as
 * hexadecimal text. Update passes full 64-byte blocks to processBlock, which folds them into
 * state, and keeps the remainder in buffer, so bufferUsed is 0 to 63 between calls. Finish sends
 * its padding through Update as well, then reads the digest out of state, which stays padded until
 * Reset. The static helpers work on a local object or their argument alone.
 */
#include "core/hash/Sha256.h"

#include <algorithm>
#include <cstring>

namespace Corvantix
{
namespace
{
constexpr std::uint32_t roundConstants[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2
};

// n must be 1 to 31: with 0 the left shift would be by 32, which is undefined for a 32-bit value.
inline std::uint32_t rotr (std::uint32_t x, int n) noexcept { return (x >> n) | (x << (32 - n)); }

const char hexDigits[] = "0123456789abcdef";
}

Sha256::Sha256() noexcept
{
    Reset();
}

void Sha256::Reset() noexcept
{
    state = { 0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19 };
    bufferUsed = 0;
    totalBytes = 0;
}

void Sha256::processBlock (const std::uint8_t* block) noexcept
{
    std::uint32_t w[64];
    // Shifts build each word big-endian whatever the host's byte order: 61 62 63 80 (hex) becomes
    // 0x61626380.
    for (int i = 0; i < 16; ++i)
        w[i] = (std::uint32_t (block[4 * i]) << 24) | (std::uint32_t (block[4 * i + 1]) << 16)
             | (std::uint32_t (block[4 * i + 2]) << 8) | std::uint32_t (block[4 * i + 3]);
    for (int i = 16; i < 64; ++i)
    {
        const auto s0 = rotr (w[i - 15], 7) ^ rotr (w[i - 15], 18) ^ (w[i - 15] >> 3);
        const auto s1 = rotr (w[i - 2], 17) ^ rotr (w[i - 2], 19) ^ (w[i - 2] >> 10);
        w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }

    auto a = state[0], b = state[1], c = state[2], d = state[3];
    auto e = state[4], f = state[5], g = state[6], h = state[7];

    for (int i = 0; i < 64; ++i)
    {
        const auto s1 = rotr (e, 6) ^ rotr (e, 11) ^ rotr (e, 25);
        const auto ch = (e & f) ^ (~e & g);
        const auto t1 = h + s1 + ch + roundConstants[i] + w[i];
        const auto s0 = rotr (a, 2) ^ rotr (a, 13) ^ rotr (a, 22);
        const auto maj = (a & b) ^ (a & c) ^ (b & c);
        const auto t2 = s0 + maj;
        // Assigned from h down to a so that each variable takes its neighbour's old value; e needs
        // d before d is overwritten.
        h = g; g = f; f = e; e = d + t1;
        d = c; c = b; b = a; a = t1 + t2;
    }

    state[0] += a; state[1] += b; state[2] += c; state[3] += d;
    state[4] += e; state[5] += f; state[6] += g; state[7] += h;
}

void Sha256::Update (const void* data, std::size_t size) noexcept
{
    auto bytes = static_cast<const std::uint8_t*> (data);
    totalBytes += size;

    if (bufferUsed > 0)
    {
        // With 60 bytes waiting and 10 arriving, take is 4: the block is completed and processed,
        // and the other 6 go on below.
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

// The bit length is computed before any padding, because Update adds the padding bytes to
// totalBytes too.
Sha256::Digest Sha256::Finish() noexcept
{
    // Padding: one 1 bit, zeros up to 56 bytes mod 64, then the bit length big-endian.
    const std::uint64_t bitLength = totalBytes * 8;
    const std::uint8_t one = 0x80;
    Update (&one, 1);
    const std::uint8_t zero = 0;
    // A 3-byte message gets 52 zeros here; a 60-byte one gets 59, since the first 3 complete a
    // block and bufferUsed restarts at 0.
    while (bufferUsed != 56)
        Update (&zero, 1);

    std::uint8_t lengthBytes[8];
    for (int i = 0; i < 8; ++i)
        lengthBytes[i] = std::uint8_t (bitLength >> (56 - 8 * i));
    // These 8 bytes fill the buffer from 56 to 64, so Update processes the last block before state
    // is read.
    Update (lengthBytes, 8);

    Digest digest;
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 4; ++j)
            digest[size_t (4 * i + j)] = std::uint8_t (state[size_t (i)] >> (24 - 8 * j));
    return digest;
}

Sha256::Digest Sha256::Hash (const void* data, std::size_t size) noexcept
{
    Sha256 hasher;
    hasher.Update (data, size);
    return hasher.Finish();
}

std::string Sha256::HashToHex (const void* data, std::size_t size)
{
    return ToHex (Hash (data, size));
}

std::string Sha256::ToHex (const Digest& digest)
{
    std::string text;
    text.reserve (digest.size() * 2);
    for (auto byte : digest)
    {
        // High half first, always two characters: 0x0a gives "0a".
        text += hexDigits[byte >> 4];
        text += hexDigits[byte & 15];
    }
    return text;
}
}
