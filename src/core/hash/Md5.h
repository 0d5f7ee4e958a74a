#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace Corvantix
{
/** MD5 message digest (RFC 1321), fed incrementally.

    Kept for checksums that outside tools print (md5sum); it is no longer a
    safe one-way hash, so nothing that must resist an attacker uses it. Plain
    std types only; one object hashes one message. */
class Md5
{
public:
    using Digest = std::array<std::uint8_t, 16>;

    Md5() noexcept;

    void Update (const void* data, std::size_t size) noexcept;
    /** Ends the message and gives its digest; Reset before reusing the object. */
    Digest Finish() noexcept;
    void Reset() noexcept;

    static Digest Hash (const void* data, std::size_t size) noexcept;
    /** The digest of one block of bytes as 32 lower-case hexadecimal characters. */
    static std::string HashToHex (const void* data, std::size_t size);
    static std::string HashToHex (const std::string& text) { return HashToHex (text.data(), text.size()); }
    static std::string ToHex (const Digest& digest);

private:
    void processBlock (const std::uint8_t* block) noexcept;

    std::array<std::uint32_t, 4> state {};
    std::array<std::uint8_t, 64> buffer {};
    std::size_t bufferUsed = 0;
    std::uint64_t totalBytes = 0;
};
}
