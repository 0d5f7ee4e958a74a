#pragma once

#include "controllers/firmware/FirmwareProtocol.h"

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>
#include <vector>

/** The four firmware images of the maker's controllers, read from a firmware
    file and checked before anything is sent to a controller.

    The program carries no firmware of its own: the images come from the file
    the maker ships with the controllers' firmware. A firmware file is, all
    numbers little-endian:

    | Offset | Size | Content |
    |---|---|---|
    | 0 | 8 | "CVXFWIMG" |
    | 8 | 4 | format version, 1 |
    | 12 | 4 | image count, 4 |
    | 16 | 4 x 12 | per image in row order (A, B, C, D): flash base address, size in bytes, CRC-32 of its bytes |
    | 64 | | the images' bytes, in row order, back to back |
    | end - 4 | 4 | CRC-32 of every byte before it |

    Each image starts with its 16-byte header and is sent as it stands; the
    base addresses must be the flash places the bootloader knows for the rows,
    and images A and B must fit in 65535 bytes. A file that breaks any of
    this is refused as a whole. */
class FirmwareImageSet
{
public:
    enum class Problem
    {
        none,
        noFile,         ///< no file was given, or it does not exist
        unreadable,
        badSize,        ///< shorter than its table says, or larger than any firmware
        badFormat,      ///< not a firmware file, or a row does not fit the bootloader
        badChecksum,    ///< an image or the file does not match its CRC-32
        tooBig          ///< image A or B exceeds 65535 bytes
    };

    static constexpr int headerSize = 64;
    static constexpr uint32_t formatVersion = 1;
    static constexpr int64_t maxFileSize = 16 * 1024 * 1024;

    /** Reads and checks a firmware file; out is only filled on success. */
    static Problem Load (const juce::File& file, FirmwareImageSet& out);
    /** Checks the bytes of a firmware file; out is only filled on success. */
    static Problem Parse (const uint8_t* data, size_t size, FirmwareImageSet& out);
    /** The bytes of a firmware file holding these images (rows A to D) at the
        bootloader's base addresses. */
    static std::vector<uint8_t> Build (const std::array<std::vector<uint8_t>, FirmwareProtocol::imageCount>& images);
    /** The operator's message for a refused file. */
    static juce::String MessageFor (Problem problem);

    const std::vector<uint8_t>& GetImage (int row) const { return images[(size_t) row]; }
    uint32_t GetBase (int row) const noexcept { return FirmwareProtocol::imageBase[row]; }

private:
    std::array<std::vector<uint8_t>, FirmwareProtocol::imageCount> images;
};
