/*
 * Checks the firmware file format by building files from pseudo-random images and parsing them
 * back, and checks the address check byte against values worked by hand. The refusal cases damage
 * a valid file, or build one from image sizes that must be refused, and compare the parser's
 * verdict with the expected problem. No device, bus or update thread takes part.
 */
#include "FirmwareFixture.h"

#include "controllers/firmware/FirmwareImageSet.h"
#include "controllers/firmware/FirmwareProtocol.h"
#include "controllers/link/PacketBytes.h"
#include "core/Crc.h"

#include <gtest/gtest.h>

using namespace CorvantixTest;
using Problem = FirmwareImageSet::Problem;

namespace
{
/** Sets the file's closing CRC-32 again after a change, so that a check
    further in is what refuses the file. */
void Reseal (std::vector<uint8_t>& file)
{
    // The last four bytes hold the checksum and stay out of the sum. The file must have at least
    // four bytes, or the unsigned subtraction wraps.
    const uint32_t crc = Corvantix::Crc32 (file.data(), (uint32_t) file.size() - 4);
    PacketBytes::PutU32 (file.data(), (int) file.size() - 4, crc);
}

Problem ParseOf (const std::vector<uint8_t>& file)
{
    // The parsed set is dropped, as the refusal cases need only the verdict.
    FirmwareImageSet set;
    return FirmwareImageSet::Parse (file.data(), file.size(), set);
}
} // namespace

TEST (FirmwareImageSet, BuiltFileReadsBackToItsImages)
{
    // 16 bytes is the shortest image tried here; the refusal cases show 15 being turned down.
    const auto images = MakeImages ({ 16, 65535, 4000, 257 });
    const auto file = FirmwareImageSet::Build (images);
    FirmwareImageSet set;
    ASSERT_EQ (FirmwareImageSet::Parse (file.data(), file.size(), set), Problem::none);
    for (int row = 0; row < 4; ++row)
    {
        EXPECT_EQ (set.GetImage (row), images[(size_t) row]);
        // Build receives only the images, so the bases read back must be those it wrote itself.
        EXPECT_EQ (set.GetBase (row), FirmwareProtocol::imageBase[row]);
    }
}

TEST (FirmwareImageSet, RefusesFilesThatDoNotFit)
{
    const auto good = FirmwareImageSet::Build (MakeImages ({ 600, 300, 2000, 40 }));
    struct Case
    {
        const char* name;
        // Edits the file in place or replaces it with a newly built one, which already carries
        // matching checksums.
        std::function<void (std::vector<uint8_t>&)> change;
        Problem expected;
    };
    // Cases without Reseal leave the closing checksum stale, so "cut off" also shows that the size
    // verdict comes before the checksum one. The resealed image change must still be caught by a
    // check other than the closing CRC-32. The base address case flips a bit in byte 16 + 24 + 2 =
    // 42.
    const Case cases[] = {
        { "cut off", [] (std::vector<uint8_t>& f) { f.resize (f.size() - 100); }, Problem::badSize },
        { "shorter than a table", [] (std::vector<uint8_t>& f) { f.resize (40); }, Problem::badSize },
        { "longer than its table", [] (std::vector<uint8_t>& f) { f.insert (f.end() - 4, 8, 0); Reseal (f); }, Problem::badSize },
        { "not a firmware file", [] (std::vector<uint8_t>& f) { f[0] = 'X'; Reseal (f); }, Problem::badFormat },
        { "another format version", [] (std::vector<uint8_t>& f) { f[8] = 2; Reseal (f); }, Problem::badFormat },
        { "a base address the bootloader does not know",
          [] (std::vector<uint8_t>& f) { f[16 + 12 * 2 + 2] ^= 0x10; Reseal (f); }, Problem::badFormat },
        { "an image shorter than its header",
          [] (std::vector<uint8_t>& f) { f = FirmwareImageSet::Build (MakeImages ({ 600, 15, 2000, 40 })); }, Problem::badFormat },
        { "a byte of an image changed", [] (std::vector<uint8_t>& f) { f[64 + 700] ^= 0x80; }, Problem::badChecksum },
        { "a byte changed, the file sealed again", [] (std::vector<uint8_t>& f) { f[64 + 700] ^= 0x80; Reseal (f); }, Problem::badChecksum },
        { "image A over 65535 bytes",
          [] (std::vector<uint8_t>& f) { f = FirmwareImageSet::Build (MakeImages ({ 65536, 300, 20, 20 })); }, Problem::tooBig },
    };
    for (const auto& c : cases)
    {
        // A new copy for each case keeps one change from reaching the next.
        auto file = good;
        c.change (file);
        EXPECT_EQ (ParseOf (file), c.expected) << c.name;
    }
}

TEST (FirmwareImageSet, AddressCheckBytes)
{
    // Hand-worked values of (o - 16) ^ (a >> 8) ^ (a >> 16) ^ (a >> 24), a = b + o - 16.
    struct Case
    {
        uint32_t base, offset;
        uint8_t expected;
    };
    // Only the low byte of o - 16 counts: in the third case it is 0x10000, which adds 0x00 itself
    // but raises the address byte 0x02 to 0x03.
    const Case cases[] = {
        { 0x1B060000u, 16, 0x1D },          // 0x00 ^ 0x00 ^ 0x06 ^ 0x1B
        { 0x1B060000u, 272, 0x1C },         // 0x00 ^ 0x01 ^ 0x06 ^ 0x1B
        { 0x1A020000u, 0x10010, 0x19 },     // a = 0x1A030000: 0x00 ^ 0x00 ^ 0x03 ^ 0x1A
        { 0x1B000000u, 16 + 0x1234, 0x34 ^ 0x12 ^ 0x00 ^ 0x1B },
    };
    for (const auto& c : cases)
        EXPECT_EQ (FirmwareProtocol::AddressCheck (c.base, c.offset), c.expected) << std::hex << c.base << "+" << c.offset;
}
