#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace Corvantix
{
/** Streaming SHA-256 (FIPS 180-4): feed bytes with Update, take the digest with
    Final. It exists beside juce::SHA256, which hashes only whole blocks of
    memory, because HMAC and PBKDF2 need to hash the key pads once and then
    continue from that state for every iteration; see Pbkdf2.h. */
class Sha256
{
public:
    static constexpr size_t digestSize = 32;
    static constexpr size_t blockSize = 64;
    using Digest = std::array<uint8_t, digestSize>;

    Sha256() noexcept { Reset(); }

    void Reset() noexcept;
    void Update (const void* data, size_t numBytes) noexcept;
    /** Pads, finishes and returns the digest; the object must be Reset before reuse. */
    Digest Final() noexcept;

    /** Digest of one block of memory. */
    static Digest Of (const void* data, size_t numBytes) noexcept;

private:
    void compress (const uint8_t* block) noexcept;

    uint32_t state[8];
    uint8_t buffer[blockSize];
    size_t bufferUsed;
    uint64_t totalBytes;
};
}
