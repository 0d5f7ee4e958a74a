/*
 * Derives key bytes from a password with PBKDF2 over HMAC-SHA-256, compares byte ranges without
 * stopping at a difference, and fetches random bytes from the kernel. HmacKey hashes both pads
 * once; HmacSha256 uses it for a single message, while Pbkdf2HmacSha256 continues from its states
 * in every round and so avoids hashing the pads again. No state is kept between calls.
 */
#include "core/Pbkdf2.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <sys/random.h>

namespace Corvantix
{
namespace
{
/** The two hash states of HMAC after absorbing the key XOR-ed with the inner and
    the outer pad; every HMAC under the same key continues from copies of them. */
struct HmacKey
{
    Sha256 inner, outer;

    HmacKey (const void* key, size_t keyBytes) noexcept
    {
        uint8_t block[Sha256::blockSize] = {};

        // A key longer than the 64-byte block is replaced by its digest, a shorter one is padded
        // with zeros: 100 bytes become 32 digest bytes and 32 zeros, 20 bytes get 44 zeros.
        if (keyBytes > Sha256::blockSize)
        {
            const auto digest = Sha256::Of (key, keyBytes);
            std::memcpy (block, digest.data(), digest.size());
        }
        else if (keyBytes > 0)
        {
            std::memcpy (block, key, keyBytes);
        }

        uint8_t pad[Sha256::blockSize];
        for (size_t i = 0; i < sizeof (pad); ++i)
            pad[i] = uint8_t (block[i] ^ 0x36);
        inner.Update (pad, sizeof (pad));

        for (size_t i = 0; i < sizeof (pad); ++i)
            pad[i] = uint8_t (block[i] ^ 0x5c);
        outer.Update (pad, sizeof (pad));

        std::memset (block, 0, sizeof (block));
        std::memset (pad, 0, sizeof (pad));
    }

    // Continues from copies, so one key serves many messages. The result is returned by value,
    // which lets the round loop pass u as the message and assign to it.
    Sha256::Digest Mac (const void* message, size_t messageBytes) const noexcept
    {
        Sha256 h = inner;
        h.Update (message, messageBytes);
        const auto innerDigest = h.Final();
        h = outer;
        h.Update (innerDigest.data(), innerDigest.size());
        return h.Final();
    }
};
}

Sha256::Digest HmacSha256 (const void* key, size_t keyBytes, const void* message, size_t messageBytes) noexcept
{
    return HmacKey (key, keyBytes).Mac (message, messageBytes);
}

void Pbkdf2HmacSha256 (const void* password, size_t passwordBytes,
                       const void* salt, size_t saltBytes,
                       uint32_t iterations, uint8_t* out, size_t outBytes) noexcept
{
    const HmacKey key (password, passwordBytes);
    // U1 is computed before the round loop, so 0 iterations give the same output as 1.
    const uint32_t rounds = std::max<uint32_t> (iterations, 1);

    // Each output block i is U1 ^ U2 ^ ... with U1 = HMAC (salt || INT(i)) and
    // Uj = HMAC (Uj-1).
    for (uint32_t blockIndex = 1; outBytes > 0; ++blockIndex)
    {
        Sha256 h = key.inner;
        h.Update (salt, saltBytes);
        // The block number is hashed with its high byte first, starting at 1: block 1 adds 0, 0,
        // 0, 1.
        const uint8_t counter[4] = { uint8_t (blockIndex >> 24), uint8_t (blockIndex >> 16),
                                     uint8_t (blockIndex >> 8), uint8_t (blockIndex) };
        h.Update (counter, sizeof (counter));
        auto innerDigest = h.Final();
        h = key.outer;
        h.Update (innerDigest.data(), innerDigest.size());
        auto u = h.Final();
        auto t = u;

        for (uint32_t j = 1; j < rounds; ++j)
        {
            u = key.Mac (u.data(), u.size());
            for (size_t k = 0; k < t.size(); ++k)
                t[k] ^= u[k];
        }

        // The last block may be cut: 40 output bytes take 32 from block 1 and 8 from block 2.
        const size_t take = std::min (outBytes, t.size());
        std::memcpy (out, t.data(), take);
        out += take;
        outBytes -= take;
    }
}

bool ConstantTimeEquals (const void* a, const void* b, size_t numBytes) noexcept
{
    auto x = static_cast<const volatile uint8_t*> (a);
    auto y = static_cast<const volatile uint8_t*> (b);
    uint8_t difference = 0;

    // Differing bits are gathered with OR and no early exit, so the loop count depends on numBytes
    // alone; 0 bytes compare as equal.
    for (size_t i = 0; i < numBytes; ++i)
        difference = uint8_t (difference | (x[i] ^ y[i]));

    return difference == 0;
}

bool SecureRandomBytes (void* out, size_t numBytes) noexcept
{
    auto bytes = static_cast<uint8_t*> (out);

    while (numBytes > 0)
    {
        // getrandom may deliver fewer bytes than asked, so the loop advances and asks for the
        // rest. An interrupted call is repeated; another error leaves only the missing bytes to
        // the device.
        const ssize_t got = getrandom (bytes, numBytes, 0);

        if (got < 0)
        {
            if (errno == EINTR)
                continue;
            break;
        }

        bytes += got;
        numBytes -= (size_t) got;
    }

    if (numBytes == 0)
        return true;

    // Kernels without getrandom: read the device instead.
    FILE* f = std::fopen ("/dev/urandom", "rb");
    if (f == nullptr)
        return false;
    const size_t got = std::fread (bytes, 1, numBytes, f);
    std::fclose (f);
    return got == numBytes;
}
}
