/*
 * Reads and writes the firmware file and refuses it at the first rule it breaks. Load only brings
 * the bytes into memory; Parse checks header, sizes, checksums and the limit for the small images
 * in that order, each step leaning on the bounds proved before it. Build writes the same layout
 * but checks nothing, so its result can still be refused by Parse.
 */
#include "controllers/firmware/FirmwareImageSet.h"

#include "controllers/link/PacketBytes.h"
#include "core/Crc.h"

#include <cstring>

using namespace FirmwareProtocol;

namespace
{
constexpr char magic[] = "CVXFWIMG";
constexpr int magicSize = 8;
constexpr int offVersion = 8;
constexpr int offCount = 12;
constexpr int offRows = 16;
constexpr int rowSize = 12;
constexpr int crcSize = 4;
constexpr int64_t maxImageSize = FirmwareImageSet::maxFileSize;

uint32_t crcOf (const std::vector<uint8_t>& bytes)
{
    return Corvantix::Crc32 (bytes.data(), (uint32_t) bytes.size());
}
} // namespace

FirmwareImageSet::Problem FirmwareImageSet::Load (const juce::File& file, FirmwareImageSet& out)
{
    if (file == juce::File() || ! file.existsAsFile())
        return Problem::noFile;
    // Asked before loading, so an oversized file is not read into memory.
    if (file.getSize() > maxFileSize)
        return Problem::badSize;
    juce::MemoryBlock data;
    if (! file.loadFileAsData (data))
        return Problem::unreadable;
    return Parse (static_cast<const uint8_t*> (data.getData()), data.getSize(), out);
}

FirmwareImageSet::Problem FirmwareImageSet::Parse (const uint8_t* data, size_t size, FirmwareImageSet& out)
{
    // The minimum of 64 + 4 = 68 bytes keeps the reads of header and table inside the data; the
    // last row ends at 16 + 4 * 12 = 64.
    if (size < (size_t) (headerSize + crcSize) || size > (size_t) maxFileSize)
        return Problem::badSize;
    if (std::memcmp (data, magic, magicSize) != 0 || PacketBytes::GetU32 (data, offVersion) != formatVersion
        || PacketBytes::GetU32 (data, offCount) != (uint32_t) imageCount)
        return Problem::badFormat;

    // Sizes first: a table that promises more bytes than the file holds is a
    // cut-off file, whatever its checksums say.
    uint64_t total = headerSize + crcSize;
    for (int row = 0; row < imageCount; ++row)
    {
        const int at = offRows + row * rowSize;
        const uint32_t imageSize = PacketBytes::GetU32 (data, at + 4);
        // The limit per image, together with the 64-bit total, keeps the sum from wrapping around.
        if (PacketBytes::GetU32 (data, at) != imageBase[row] || imageSize < (uint32_t) imageHeaderSize
            || imageSize > (uint64_t) maxImageSize)
            return Problem::badFormat;
        total += imageSize;
    }
    // Exact equality also refuses extra bytes at the end. Four images of 100 bytes need a file of
    // 468.
    if (total != size)
        return Problem::badSize;
    if (! Corvantix::Crc32Check (data, (uint32_t) size))
        return Problem::badChecksum;

    // Filled apart from out, so a checksum failure in a later row leaves the caller's images as
    // they were.
    FirmwareImageSet set;
    size_t offset = headerSize;
    for (int row = 0; row < imageCount; ++row)
    {
        const int at = offRows + row * rowSize;
        const uint32_t imageSize = PacketBytes::GetU32 (data, at + 4);
        // The copy needs no bounds check of its own, because the table's sizes were shown to add
        // up to the file size.
        set.images[(size_t) row].assign (data + offset, data + offset + imageSize);
        offset += imageSize;
        if (crcOf (set.images[(size_t) row]) != PacketBytes::GetU32 (data, at + 8))
            return Problem::badChecksum;
    }
    // Checked last, so tooBig means a file that is otherwise intact. 65535 bytes pass, 65536 do
    // not.
    if (set.images[0].size() > (size_t) maxSmallImageSize || set.images[1].size() > (size_t) maxSmallImageSize)
        return Problem::tooBig;
    out = std::move (set);
    return Problem::none;
}

std::vector<uint8_t> FirmwareImageSet::Build (const std::array<std::vector<uint8_t>, imageCount>& images)
{
    std::vector<uint8_t> file ((size_t) headerSize, 0);
    std::memcpy (file.data(), magic, magicSize);
    PacketBytes::PutU32 (file.data(), offVersion, formatVersion);
    PacketBytes::PutU32 (file.data(), offCount, (uint32_t) imageCount);
    for (int row = 0; row < imageCount; ++row)
    {
        const int at = offRows + row * rowSize;
        PacketBytes::PutU32 (file.data(), at, imageBase[row]);
        PacketBytes::PutU32 (file.data(), at + 4, (uint32_t) images[(size_t) row].size());
        PacketBytes::PutU32 (file.data(), at + 8, crcOf (images[(size_t) row]));
    }
    // The order must be that of the table, since Parse finds each image only by adding up the
    // sizes before it.
    for (const auto& image : images)
        file.insert (file.end(), image.begin(), image.end());
    // Taken before the file grows by four bytes, so the checksum does not cover its own place.
    const uint32_t crc = crcOf (file);
    file.resize (file.size() + crcSize);
    PacketBytes::PutU32 (file.data(), (int) (file.size() - crcSize), crc);
    return file;
}

juce::String FirmwareImageSet::MessageFor (Problem problem)
{
    const juce::String unchanged = "\n\nThe controller was not changed.";
    switch (problem)
    {
        case Problem::noFile: return "No firmware file selected!" + unchanged;
        case Problem::unreadable: return "Firmware file cannot be read!" + unchanged;
        case Problem::badSize: return "Firmware file has the wrong size!" + unchanged;
        case Problem::badFormat: return "Firmware file is not a controller firmware!" + unchanged;
        case Problem::badChecksum: return "Firmware file is damaged (checksum)!" + unchanged;
        case Problem::tooBig: return "Firmware too big!\n\nPlease contact Corvantix about this issue.";
        // There is no default label, so a compiler that checks switches over enums can point out a
        // new Problem without a message.
        case Problem::none: break;
    }
    return {};
}
