/*
 * Checks SHA-256, HMAC-SHA256 and PBKDF2 against fixed results, and the byte comparison and random
 * byte helpers against simple properties. Binary results are turned into lowercase hex and
 * compared as strings, so a failure prints both values. The streaming test has no fixed digests:
 * it hashes generated data in pieces and takes JUCE's SHA-256 of the whole buffer as the
 * reference. PBKDF2 is built from HMAC and HMAC from the hash, so when several tests fail, the
 * hash tests are the ones to look at first.
 */
#include "core/Pbkdf2.h"
#include "core/Sha256.h"

#include <juce_core/juce_core.h>
#include <juce_cryptography/juce_cryptography.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// Group size 0 keeps JUCE from putting spaces between the bytes, which would break the comparison
// with the unspaced digests.
std::string hex (const uint8_t* data, size_t n)
{
    return juce::String::toHexString (data, (int) n, 0).toStdString();
}

template <typename Digest>
std::string hex (const Digest& d)
{
    return hex (d.data(), d.size());
}

// Takes the characters without a terminating zero, which would otherwise become part of the key
// and change the MAC.
std::vector<uint8_t> bytes (const std::string& s) { return { s.begin(), s.end() }; }
}

TEST (CoreSha256, KnownDigests)
{
    struct Case { std::string message; const char* digest; };
    // The empty message is padding alone. The 56-byte one leaves no room in its block for the
    // 8-byte length, so padding runs into a second block. A million bytes are exactly 15625 blocks
    // of 64, so the padding gets a block of its own.
    const Case cases[] = {
        { "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855" },
        { "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad" },
        { "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
          "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1" },
        { std::string (1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (hex (Corvantix::Sha256::Of (c.message.data(), c.message.size())), c.digest)
            << "length " << c.message.size();
}

TEST (CoreSha256, StreamingInPiecesMatchesTheFrameworkDigest)
{
    // Lengths around the 55/56/64-byte padding edges, fed in uneven pieces.
    juce::Random random (7);
    // The fixed seed makes a failure repeatable, and lengths up to 299 cover messages from no full
    // block to four full blocks with a remainder.
    for (size_t length = 0; length < 300; ++length)
    {
        std::vector<uint8_t> data (length);
        for (auto& b : data)
            b = (uint8_t) random.nextInt (256);

        Corvantix::Sha256 h;
        // At length 0 the loop makes no Update call, so Final is also checked on a hash that was
        // never fed.
        for (size_t at = 0; at < length;)
        {
            // A piece has 1 to 70 bytes, cut to what is left: never 0, so the loop advances, and
            // sometimes more than a 64-byte block.
            const size_t piece = std::min<size_t> (length - at, (size_t) random.nextInt (70) + 1);
            h.Update (data.data() + at, piece);
            at += piece;
        }

        const juce::SHA256 reference (data.data(), data.size());
        EXPECT_EQ (hex (h.Final()), reference.toHexString().toStdString()) << "length " << length;
    }
}

TEST (CorePbkdf2, HmacSha256MatchesRfc4231)
{
    struct Case { std::vector<uint8_t> key; std::string data; const char* mac; };
    // The keys have 20, 4 and 131 bytes. HMAC pads a key of up to 64 bytes with zeros but hashes a
    // longer one first, so the last case takes the other path.
    const Case cases[] = {
        { std::vector<uint8_t> (20, 0x0b), "Hi There",
          "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7" },
        { bytes ("Jefe"), "what do ya want for nothing?",
          "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843" },
        { std::vector<uint8_t> (131, 0xaa), "Test Using Larger Than Block-Size Key - Hash Key First",
          "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (hex (Corvantix::HmacSha256 (c.key.data(), c.key.size(), c.data.data(), c.data.size())), c.mac);
}

TEST (CorePbkdf2, DerivedKeysMatchPublishedVectors)
{
    struct Case { const char* password; const char* salt; uint32_t iterations; size_t length; const char* key; };
    // An output of 64 bytes needs two 32-byte blocks and so checks the block counter. One and two
    // iterations tell a wrong first round from a wrong chaining of rounds.
    const Case cases[] = {
        // RFC 7914, section 11
        { "passwd", "salt", 1, 64,
          "55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc"
          "49ca9cccf179b645991664b39d77ef317c71b845b1e30bd509112041d3a19783" },
        { "Password", "NaCl", 80000, 64,
          "4ddcd8f60b98be21830cee5ef22701f9641a4418d04c0414aeff08876b34ab56"
          "a1d425a1225833549adb841b51c9b3176a272bdebba1d078478f62b397f33c8d" },
        // widely published PBKDF2-HMAC-SHA256 vectors
        { "password", "salt", 1, 32, "1205e6fc161dddfb14f8287977a37bcd63783cab6d92f937beb974ae29ac28af" },
        { "password", "salt", 2, 32, "ae47278a53b4057655595c429dcdabb20d3bd8ece4dcaa1d80193424c1e15c69" },
        { "password", "salt", 4096, 32, "c5e99f135ad1f1ab1a7a8b1647f2e6c444cbc2788dc83cdd2b05aa5405d79f43" },
    };

    for (const auto& c : cases)
    {
        std::vector<uint8_t> out (c.length);
        Corvantix::Pbkdf2HmacSha256 (c.password, std::strlen (c.password), c.salt, std::strlen (c.salt),
                                     c.iterations, out.data(), out.size());
        EXPECT_EQ (hex (out.data(), out.size()), c.key) << c.password << " / " << c.iterations;
    }
}

TEST (CorePbkdf2, ConstantTimeEqualsAndRandomBytes)
{
    const uint8_t a[4] = { 1, 2, 3, 4 }, b[4] = { 1, 2, 3, 5 };
    EXPECT_TRUE (Corvantix::ConstantTimeEquals (a, a, 4));
    EXPECT_FALSE (Corvantix::ConstantTimeEquals (a, b, 4));
    // The arrays differ only at index 3, so a length of 3 must stop short of it.
    EXPECT_TRUE (Corvantix::ConstantTimeEquals (a, b, 3));

    // Both buffers start as zeros, so a call that reported success without writing would leave
    // them equal and fail the last check.
    uint8_t r1[32] = {}, r2[32] = {};
    ASSERT_TRUE (Corvantix::SecureRandomBytes (r1, sizeof (r1)));
    ASSERT_TRUE (Corvantix::SecureRandomBytes (r2, sizeof (r2)));
    EXPECT_FALSE (Corvantix::ConstantTimeEquals (r1, r2, sizeof (r1)));
}
