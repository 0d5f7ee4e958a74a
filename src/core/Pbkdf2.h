#pragma once

#include "core/Sha256.h"

#include <cstddef>
#include <cstdint>

namespace Corvantix
{
/** HMAC-SHA256 (RFC 2104) of a message under a key of any length. */
Sha256::Digest HmacSha256 (const void* key, size_t keyBytes, const void* message, size_t messageBytes) noexcept;

/** PBKDF2 with HMAC-SHA256 as its pseudo-random function (RFC 8018): derives
    outBytes bytes from a password and a salt with the given iteration count
    (at least 1). The key pads are hashed once, so one iteration costs two
    compressions of the hash. */
void Pbkdf2HmacSha256 (const void* password, size_t passwordBytes,
                       const void* salt, size_t saltBytes,
                       uint32_t iterations, uint8_t* out, size_t outBytes) noexcept;

/** Compares two byte blocks in a time that does not depend on where they differ. */
bool ConstantTimeEquals (const void* a, const void* b, size_t numBytes) noexcept;

/** Fills the block with random bytes from the operating system's generator;
    false when the system gives none (the block's content is then undefined). */
bool SecureRandomBytes (void* out, size_t numBytes) noexcept;
}
