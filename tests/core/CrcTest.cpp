/*
 * Checks CRC-8, two CRC-16 variants and CRC-32 against known values and against each other. Each
 * variant is computed in one call and byte by byte, where Init must come before the first Update
 * and CRC-32 also needs Final after the last. CRC-8 has a bit-by-bit form as well, which serves to
 * check its table. Further tests cover empty input, a file of reference vectors, and the check of
 * a block that carries its own CRC-32 at the end.
 */
#include "core/Crc.h"
#include "core/HexVectors.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>
#include "support/TestPaths.h"

using namespace Corvantix;

namespace
{
const char digits[] = "123456789";
// Leaves out the terminating zero of the array, which sizeof would count.
constexpr uint32_t digitCount = 9;

// Value appears in no parameter, so callers must name it. This fits the variants whose Init writes
// through a reference and which need no final step.
template <typename Value, typename Init, typename Update>
Value runIncremental (const std::vector<uint8_t>& bytes, Init init, Update update)
{
    Value v;
    init (v);
    for (auto b : bytes)
        update (v, b);
    return v;
}

// Has its own helper because Crc8Init returns the start value instead of writing it through a
// reference.
uint8_t crc8Incremental (const std::vector<uint8_t>& bytes)
{
    uint8_t v = Crc8Init();
    for (auto b : bytes)
        Crc8Update (v, b);
    return v;
}

uint32_t crc32Incremental (const std::vector<uint8_t>& bytes)
{
    uint32_t v;
    Crc32Init (v);
    for (auto b : bytes)
        Crc32Update (v, b);
    Crc32Final (v);
    return v;
}
} // namespace

// The catalogue check values of the four variants over the nine ASCII digits.
TEST (CoreCrc, CatalogueCheckValues)
{
    const std::vector<uint8_t> bytes (digits, digits + digitCount);

    EXPECT_EQ (Crc8 (digits, digitCount), 0xF4);
    EXPECT_EQ (Crc8Bitwise (digits, digitCount), 0xF4);
    EXPECT_EQ (crc8Incremental (bytes), 0xF4);

    EXPECT_EQ (Crc16Ccitt (digits, digitCount), 0xE5CC);
    EXPECT_EQ ((runIncremental<uint16_t> (bytes, Crc16CcittInit, Crc16CcittUpdate)), 0xE5CC);

    EXPECT_EQ (Crc16Modbus (digits, digitCount), 0x4B37);
    EXPECT_EQ ((runIncremental<uint16_t> (bytes, Crc16ModbusInit, Crc16ModbusUpdate)), 0x4B37);
    EXPECT_EQ (Crc16 (digits, digitCount), 0x4B37);
    EXPECT_EQ ((runIncremental<uint16_t> (bytes, Crc16Init, Crc16Update)), 0x4B37);

    EXPECT_EQ (Crc32 (digits, digitCount), 0xCBF43926u);
    EXPECT_EQ (crc32Incremental (bytes), 0xCBF43926u);
}

TEST (CoreCrc, EmptyInputGivesTheStartValues)
{
    // With a length of 0 the null pointer must not be read.
    EXPECT_EQ (Crc8 (nullptr, 0), 0);
    EXPECT_EQ (Crc8Bitwise (nullptr, 0), 0);
    EXPECT_EQ (Crc16Ccitt (nullptr, 0), 0x1D0F);
    EXPECT_EQ (Crc16Modbus (nullptr, 0), 0xFFFF);
    EXPECT_EQ (Crc32 (nullptr, 0), 0u);

    // A preset value shows that Init overwrites what was there. With no byte in between, Final
    // turns the start value into 0, the same as the one-call form gives.
    uint32_t v = 12345;
    Crc32Init (v);
    Crc32Final (v);
    EXPECT_EQ (v, 0u);
}

// A Modbus RTU request as it goes on the wire: read one holding register at
// address 0 of slave 1, CRC sent low byte first (84 0A).
TEST (CoreCrc, ModbusFrameChecksum)
{
    const uint8_t frame[] = { 0x01, 0x03, 0x00, 0x00, 0x00, 0x01 };
    EXPECT_EQ (Crc16Modbus (frame, sizeof (frame)), 0x0A84);
}

// Vectors made with an independent CRC implementation (see make_crc_vectors.py):
// one-call, incremental and bitwise forms must all agree with it.
TEST (CoreCrc, AgreesWithReferenceVectors)
{
    const auto rows = CorvantixTest::readTsv (std::string (CORVANTIX_TEST_DATA_DIR) + "/core/crc_vectors.tsv");
    // Without this a missing or empty file would let the loop below pass with nothing checked.
    ASSERT_GE (rows.size(), 10u);

    for (const auto& row : rows)
    {
        // Guards the indexing below. The columns are the input, CRC-8, CCITT, Modbus and CRC-32,
        // all in hex.
        ASSERT_EQ (row.size(), 5u);
        bool ok;
        const auto bytes = CorvantixTest::bytesFromHex (row[0], ok);
        ASSERT_TRUE (ok) << row[0];
        SCOPED_TRACE ("input " + row[0]);

        const auto n = static_cast<uint32_t> (bytes.size());
        const auto expected8 = std::stoul (row[1], nullptr, 16);
        const auto expected16c = std::stoul (row[2], nullptr, 16);
        const auto expected16m = std::stoul (row[3], nullptr, 16);
        const auto expected32 = std::stoul (row[4], nullptr, 16);

        EXPECT_EQ (Crc8 (bytes.data(), n), expected8);
        EXPECT_EQ (Crc8Bitwise (bytes.data(), n), expected8);
        EXPECT_EQ (crc8Incremental (bytes), expected8);
        EXPECT_EQ (Crc16Ccitt (bytes.data(), n), expected16c);
        EXPECT_EQ ((runIncremental<uint16_t> (bytes, Crc16CcittInit, Crc16CcittUpdate)), expected16c);
        EXPECT_EQ (Crc16Modbus (bytes.data(), n), expected16m);
        EXPECT_EQ ((runIncremental<uint16_t> (bytes, Crc16ModbusInit, Crc16ModbusUpdate)), expected16m);
        EXPECT_EQ (Crc32 (bytes.data(), n), expected32);
        EXPECT_EQ (crc32Incremental (bytes), expected32);
    }
}

// The table and the bit-by-bit CRC-8 agree on every single byte and on runs
// that walk the table through all of its entries.
TEST (CoreCrc, Crc8TableMatchesBitwise)
{
    std::vector<uint8_t> bytes;
    for (int i = 0; i < 256; ++i)
    {
        const auto b = static_cast<uint8_t> (i);
        ASSERT_EQ (Crc8 (&b, 1), Crc8Bitwise (&b, 1)) << i;
        // 37 is odd, so i * 37 + 11 modulo 256 hits every byte value exactly once, in scattered
        // order: i = 0 gives 11, i = 7 gives 270 - 256 = 14.
        bytes.push_back (static_cast<uint8_t> (i * 37 + 11));
    }
    EXPECT_EQ (Crc8 (bytes.data(), 256), Crc8Bitwise (bytes.data(), 256));
}

TEST (CoreCrc, Crc32CheckOfATrailer)
{
    std::vector<uint8_t> block (digits, digits + digitCount);
    const uint32_t crc = Crc32 (block.data(), digitCount);
    // Appends the CRC low byte first: 0xCBF43926 becomes 26 39 F4 CB at positions 9 to 12.
    for (int i = 0; i < 4; ++i)
        block.push_back (static_cast<uint8_t> (crc >> (8 * i)));

    EXPECT_TRUE (Crc32Check (block.data(), static_cast<uint32_t> (block.size())));

    // Flips one bit in each byte in turn, the four trailer bytes included. A CRC detects every
    // single-bit error, so none of these may pass.
    for (size_t i = 0; i < block.size(); ++i)
    {
        auto damaged = block;
        damaged[i] ^= 0x01;
        EXPECT_FALSE (Crc32Check (damaged.data(), static_cast<uint32_t> (damaged.size()))) << "byte " << i;
    }

    // Big-endian trailer is not accepted.
    auto swapped = block;
    // The two swaps reverse the trailer to CB F4 39 26 and leave the data alone.
    std::swap (swapped[9], swapped[12]);
    std::swap (swapped[10], swapped[11]);
    EXPECT_FALSE (Crc32Check (swapped.data(), static_cast<uint32_t> (swapped.size())));

    const uint8_t zeros[4] = {};
    // Four zero bytes are a valid block: no data, followed by the CRC-32 of nothing, which is 0.
    // Fewer than four bytes cannot hold a trailer and are refused.
    EXPECT_TRUE (Crc32Check (zeros, 4));
    EXPECT_FALSE (Crc32Check (zeros, 3));
    EXPECT_FALSE (Crc32Check (nullptr, 0));
}
