// SHA-256 (the settings' streaming hash) and MD5 against the published vectors and against digests that
// sha256sum and md5sum printed for every length around the block boundaries.
#include "core/hash/Md5.h"
#include "core/Sha256.h"

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include "support/TestPaths.h"

namespace
{
// Writes the high four bits of a byte first, then the low four, so 0xba becomes "ba", in the lower
// case of the expected texts.
std::string shaHex (const Corvantix::Sha256::Digest& digest)
{
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (auto b : digest)
        text += std::string { digits[b >> 4], digits[b & 15] };
    return text;
}

std::string shaHex (const std::string& text)
{
    return shaHex (Corvantix::Sha256::Of (text.data(), text.size()));
}

// Byte i is (7i + 3) mod 256: 3, 10, 17 and so on. As 7 is odd, the pattern repeats only after 256
// bytes. The digests in hash_vectors.tsv belong to these bytes, so a change here needs a new data
// file.
std::vector<unsigned char> patternBytes (size_t n)
{
    std::vector<unsigned char> bytes (n);
    for (size_t i = 0; i < n; ++i)
        bytes[i] = (unsigned char) ((7 * i + 3) & 255);
    return bytes;
}
}

TEST (HashDigest, PublishedVectors)
{
    // FIPS 180-4 examples (one block, two blocks) and the RFC 1321 test suite.
    EXPECT_EQ (shaHex (std::string ("abc")),
               "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // These 56 letters fit one 64-byte block, but the padding byte and the 8-byte length bring
    // them to 65 and force a second block.
    EXPECT_EQ (shaHex (std::string ("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq")),
               "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
    EXPECT_EQ (shaHex (std::string ("")),
               "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");

    EXPECT_EQ (Corvantix::Md5::HashToHex (std::string ("")), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ (Corvantix::Md5::HashToHex (std::string ("a")), "0cc175b9c0f1b6a831c399e269772661");
    EXPECT_EQ (Corvantix::Md5::HashToHex (std::string ("abc")), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ (Corvantix::Md5::HashToHex (std::string ("message digest")), "f96b697d7cb7938d525a2f31aaf161d0");
    EXPECT_EQ (Corvantix::Md5::HashToHex (std::string ("12345678901234567890123456789012345678901234567890123456789012345678901234567890")),
               "57edf4a22be3c955ac49da2e2107b67a");
}

TEST (HashDigest, MillionLettersFedInUnevenPieces)
{
    // FIPS 180-4's long message, fed in pieces that never line up with a block.
    const std::string piece (997, 'a');
    // 997 is 37 more than 15 blocks of 64, so the fill of a block shifts with each full piece. A
    // million takes 1003 full pieces and a last one of 9 bytes.
    Corvantix::Sha256 sha;
    Corvantix::Md5 md5;
    size_t left = 1000000;
    while (left > 0)
    {
        const auto n = std::min (left, piece.size());
        sha.Update (piece.data(), n);
        md5.Update (piece.data(), n);
        left -= n;
    }
    EXPECT_EQ (shaHex (sha.Final()),
               "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
    EXPECT_EQ (Corvantix::Md5::ToHex (md5.Finish()), "7707d6ae4e027c70eea2a935c2296f21");

    // After Reset, a Final without Update has to give the digest of empty input; a byte or a
    // length left over from the million letters would change it.
    sha.Reset();
    EXPECT_EQ (shaHex (sha.Final()),
               "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

TEST (HashDigest, MatchesCommandLineToolsAtEveryLength)
{
    std::ifstream file (std::string (CORVANTIX_TEST_DATA_DIR) + "/expression/hash_vectors.tsv");
    ASSERT_TRUE (file.good());
    std::string line;
    int rows = 0;
    while (std::getline (file, line))
    {
        if (line.empty() || line[0] == '#')
            continue;
        // A row holds the length, the SHA-256 and the MD5, parted by white space.
        std::istringstream fields (line);
        size_t length = 0;
        std::string sha, md5;
        fields >> length >> sha >> md5;
        const auto bytes = patternBytes (length);
        EXPECT_EQ (shaHex (Corvantix::Sha256::Of (bytes.data(), bytes.size())), sha) << "length " << length;
        EXPECT_EQ (Corvantix::Md5::HashToHex (bytes.data(), bytes.size()), md5) << "length " << length;

        // Byte by byte must give the same digest as one block.
        Corvantix::Sha256 byByte;
        for (auto b : bytes)
            byByte.Update (&b, 1);
        EXPECT_EQ (shaHex (byByte.Final()), sha) << "length " << length;
        ++rows;
    }
    // Without this check a data file holding nothing but comments would pass, since the loop would
    // compare nothing.
    EXPECT_GT (rows, 100);
}
