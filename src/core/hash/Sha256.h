#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace Corvantix
{
/** SHA-256 message digest (FIPS 180-4), fed incrementally.

    Used by the expression language's digest functions and by anything that
    must store a one-way hash of a text (the settings keep password hashes
    this way). Plain std types only, so it can be used from any layer and on
    any thread; one object hashes one message. */
class Sha256
{
public:
    using Digest = std::array<std::uint8_t, 32>;

    Sha256() noexcept;

    /** Adds bytes to the message. */
    void Update (const void* data, std::size_t size) noexcept;

    /** Ends the message and gives its digest. The object must not be updated
        afterwards without a Reset. */
    Digest Finish() noexcept;

    /** Starts a new, empty message. */
    void Reset() noexcept;

    /** The digest of one block of bytes. */
    static Digest Hash (const void* data, std::size_t size) noexcept;

    /** The digest of one block of bytes as 64 lower-case hexadecimal characters. */
    static std::string HashToHex (const void* data, std::size_t size);
    static std::string HashToHex (const std::string& text) { return HashToHex (text.data(), text.size()); }

    /** A digest as lower-case hexadecimal characters without separators. */
    static std::string ToHex (const Digest& digest);

private:
    void processBlock (const std::uint8_t* block) noexcept;

    std::array<std::uint32_t, 8> state {};
    std::array<std::uint8_t, 64> buffer {};
    std::size_t bufferUsed = 0;
    std::uint64_t totalBytes = 0;
};
}
