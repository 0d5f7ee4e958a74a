/*
 * Checks the AES-256 block functions against published and generated vectors, from the key
 * schedule and the round steps up to whole buffers. Most tests go through the one-call wrappers,
 * which take key, input, length and output together; one sets the key contexts first and then
 * calls the ECB functions. Those contexts are shared by the whole process, so that test has to set
 * its own keys, and the last one runs the wrappers from several threads at once. The data file
 * holds one vector per row: key, plain text and cipher text in hex.
 */
#include "core/Aes256.h"
#include "core/HexVectors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>
#include "support/TestPaths.h"

using namespace Corvantix;
using CorvantixTest::bytesFromHex;

namespace
{
// FIPS-197 appendix C.3 (AES-256).
const auto fipsKey = bytesFromHex ("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f");
const auto fipsPlain = bytesFromHex ("00112233445566778899aabbccddeeff");
const auto fipsCipher = bytesFromHex ("8ea2b7ca516745bfeafc49904b496089");

// The wrapper must return 0. The output is as long as the input, so callers pass whole blocks of
// 16 bytes; a partial block would come back as zeros.
std::vector<uint8_t> encrypt (const std::vector<uint8_t>& key, const std::vector<uint8_t>& plain)
{
    std::vector<uint8_t> out (plain.size(), 0);
    EXPECT_EQ (AesEncrypt (key.data(), plain.data(), static_cast<uint32_t> (plain.size()), out.data()), 0);
    return out;
}

std::vector<uint8_t> decrypt (const std::vector<uint8_t>& key, const std::vector<uint8_t>& cipher)
{
    std::vector<uint8_t> out (cipher.size(), 0);
    EXPECT_EQ (AesDecrypt (key.data(), cipher.data(), static_cast<uint32_t> (cipher.size()), out.data()), 0);
    return out;
}
} // namespace

TEST (CoreAes256, FipsAppendixC3)
{
    EXPECT_EQ (encrypt (fipsKey, fipsPlain), fipsCipher);
    EXPECT_EQ (decrypt (fipsKey, fipsCipher), fipsPlain);
}

// FIPS-197 appendix A.3: the first and last words of the expanded key.
TEST (CoreAes256, KeyExpansionAppendixA3)
{
    const auto key = bytesFromHex ("603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4");
    AesKeySchedule s;
    AesExpandKey (key.data(), s);
    // The first eight words are the key itself, each read with its first byte on top: 60 3d eb 10
    // gives 0x603deb10. Word 8 is the first derived one, and 59 is the last, since 14 rounds need
    // 15 round keys of 4 words.
    EXPECT_EQ (s.w[0], 0x603deb10u);
    EXPECT_EQ (s.w[7], 0x0914dff4u);
    EXPECT_EQ (s.w[8], 0x9ba35411u);
    EXPECT_EQ (s.w[12], 0xa8b09c1au); // i mod 8 == 4 uses SubWord without RotWord
    EXPECT_EQ (s.w[56], 0xfe4890d1u);
    EXPECT_EQ (s.w[59], 0x706c631eu);
}

// Vectors made with the openssl command-line tool (see make_aes_vectors.sh),
// one to sixteen blocks each.
TEST (CoreAes256, AgreesWithReferenceVectors)
{
    const auto rows = CorvantixTest::readTsv (std::string (CORVANTIX_TEST_DATA_DIR) + "/core/aes256_ecb.tsv");
    // An empty or unread file would let the loop below pass without testing anything.
    ASSERT_GE (rows.size(), 5u);
    for (const auto& row : rows)
    {
        ASSERT_EQ (row.size(), 3u);
        SCOPED_TRACE ("key " + row[0]);
        const auto key = bytesFromHex (row[0]);
        const auto plain = bytesFromHex (row[1]);
        const auto cipher = bytesFromHex (row[2]);
        ASSERT_EQ (key.size(), 32u);
        ASSERT_EQ (plain.size(), cipher.size());

        EXPECT_EQ (encrypt (key, plain), cipher);
        EXPECT_EQ (decrypt (key, cipher), plain);
    }
}

TEST (CoreAes256, InPlaceEqualsSeparateBuffers)
{
    const auto rows = CorvantixTest::readTsv (std::string (CORVANTIX_TEST_DATA_DIR) + "/core/aes256_ecb.tsv");
    ASSERT_FALSE (rows.empty());
    const auto key = bytesFromHex (rows.back()[0]);
    auto buffer = bytesFromHex (rows.back()[1]);
    const auto cipher = bytesFromHex (rows.back()[2]);

    // Input and output are the same buffer, so each block must be read in full before its result
    // is written over it.
    AesEncrypt (key.data(), buffer.data(), static_cast<uint32_t> (buffer.size()), buffer.data());
    EXPECT_EQ (buffer, cipher);
    AesDecrypt (key.data(), buffer.data(), static_cast<uint32_t> (buffer.size()), buffer.data());
    EXPECT_EQ (buffer, bytesFromHex (rows.back()[1]));
}

TEST (CoreAes256, EqualBlocksGiveEqualCipherBlocks)
{
    std::vector<uint8_t> plain (fipsPlain);
    plain.insert (plain.end(), fipsPlain.begin(), fipsPlain.end());
    const auto cipher = encrypt (fipsKey, plain);
    // Both blocks must equal the single-block result: in ECB mode no block depends on its
    // neighbour or on its position.
    EXPECT_EQ (std::vector<uint8_t> (cipher.begin(), cipher.begin() + 16), fipsCipher);
    EXPECT_EQ (std::vector<uint8_t> (cipher.begin() + 16, cipher.end()), fipsCipher);
}

// Only whole blocks are processed; the tail of the output keeps its contents.
TEST (CoreAes256, PartialBlocksAreLeftAlone)
{
    std::vector<uint8_t> input (40);
    for (size_t i = 0; i < input.size(); ++i)
        input[i] = static_cast<uint8_t> (i);

    // All three lengths are below one block, so neither direction may write a single byte of the
    // filler.
    for (uint32_t length : { 0u, 1u, 15u })
    {
        std::vector<uint8_t> out (40, 0xA5);
        AesEncrypt (fipsKey.data(), input.data(), length, out.data());
        EXPECT_EQ (out, std::vector<uint8_t> (40, 0xA5)) << length;
        AesDecrypt (fipsKey.data(), input.data(), length, out.data());
        EXPECT_EQ (out, std::vector<uint8_t> (40, 0xA5)) << length;
    }

    std::vector<uint8_t> out (40, 0xA5);
    // 40 bytes are two blocks and 8 left over, so bytes 0 to 31 are written and 32 to 39 keep the
    // filler.
    AesEncrypt (fipsKey.data(), input.data(), 40, out.data());
    for (size_t i = 32; i < 40; ++i)
        EXPECT_EQ (out[i], 0xA5) << i;

    // A different filler from the one in the input's tail, so that copying the tail through would
    // be noticed as well.
    std::vector<uint8_t> back (40, 0x5A);
    AesDecrypt (fipsKey.data(), out.data(), 40, back.data());
    EXPECT_TRUE (std::equal (input.begin(), input.begin() + 32, back.begin()));
    for (size_t i = 32; i < 40; ++i)
        EXPECT_EQ (back[i], 0x5A) << i;
}

// A key context with any code but 2 is stored, and the ECB calls that follow do
// nothing, even though an earlier schedule is still in place.
TEST (CoreAes256, EcbWithoutA256BitKeyDoesNothing)
{
    std::vector<uint8_t> out (16, 0x11);

    // Puts a valid schedule in place first and proves that it works. Without it, the calls below
    // could do nothing merely because no key had ever been set.
    AesSetEncryptKey (AesKeyContext { aesKeySize256, fipsKey.data() });
    AesEncryptEcb (fipsPlain.data(), 16, out.data());
    EXPECT_EQ (out, fipsCipher);

    for (int32_t code : { 0, 1, 3 })
    {
        std::vector<uint8_t> untouched (16, 0x11);
        // With these codes the key pointer may be null, so it must not be read before the code has
        // been checked.
        AesSetEncryptKey (AesKeyContext { code, nullptr });
        AesEncryptEcb (fipsPlain.data(), 16, untouched.data());
        EXPECT_EQ (untouched, std::vector<uint8_t> (16, 0x11)) << code;

        AesSetDecryptKey (AesKeyContext { code, nullptr });
        AesDecryptEcb (fipsCipher.data(), 16, untouched.data());
        EXPECT_EQ (untouched, std::vector<uint8_t> (16, 0x11)) << code;
    }

    // A valid code after the rejected ones brings decryption back; the buffer still holds the
    // cipher text from above and now has to change to the plain text.
    AesSetDecryptKey (AesKeyContext { aesKeySize256, fipsKey.data() });
    AesDecryptEcb (fipsCipher.data(), 16, out.data());
    EXPECT_EQ (out, fipsPlain);
}

// The round transformations undo each other.
TEST (CoreAes256, InverseTransformationsRoundTrip)
{
    uint8_t state[16];
    // Gives 16 different bytes (3, 20, 37 and so on, the last wrapping from 258 to 2), so any byte
    // moved to a wrong place is seen.
    for (int i = 0; i < 16; ++i)
        state[i] = static_cast<uint8_t> (i * 17 + 3);
    const std::vector<uint8_t> original (state, state + 16);

    AesShiftRows (state);
    // The state is stored column by column: index 1 is row 1 of column 0, and its right neighbour
    // in that row is at 1 + 4 = 5.
    EXPECT_EQ (state[1], original[5]); // row 1 moves one column to the left
    AesInvShiftRows (state);
    EXPECT_EQ (std::vector<uint8_t> (state, state + 16), original);

    AesMixColumns (state);
    AesInvMixColumns (state);
    EXPECT_EQ (std::vector<uint8_t> (state, state + 16), original);

    EXPECT_EQ (AesSubWord (0x00010203u), 0x637c777bu);
    EXPECT_EQ (AesInvSubWord (AesSubWord (0xdeadbeefu)), 0xdeadbeefu);
}

// Several threads use the one-call wrappers at once with different keys; each
// must get its own key's result (the process-wide contexts are locked).
TEST (CoreAes256, WrappersFromSeveralThreads)
{
    const auto rows = CorvantixTest::readTsv (std::string (CORVANTIX_TEST_DATA_DIR) + "/core/aes256_ecb.tsv");
    ASSERT_GE (rows.size(), 3u);

    std::vector<std::thread> threads;
    // Counted atomically because all threads share it. The index t is captured by value, since the
    // loop goes on changing it; rows is only read and, like the counter, outlives the threads,
    // which are joined before the function ends.
    std::atomic<int> failures { 0 };
    for (size_t t = 0; t < 3; ++t)
        threads.emplace_back ([&, t] {
            const auto key = bytesFromHex (rows[t][0]);
            const auto plain = bytesFromHex (rows[t][1]);
            const auto cipher = bytesFromHex (rows[t][2]);
            // Many repetitions make it likely that the threads overlap; a key swapped between
            // setting the context and using it would show up as a wrong result.
            for (int i = 0; i < 300; ++i)
                if (encrypt (key, plain) != cipher || decrypt (key, cipher) != plain)
                    ++failures;
        });
    for (auto& th : threads)
        th.join();
    EXPECT_EQ (failures.load(), 0);
}
