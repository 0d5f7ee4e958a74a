#pragma once

#include <cstdint>

/*  The numbers of the bootloader protocol of the maker's controllers: the
    bootloader commands and their operations, the layout of a data block, the
    status bytes of the replies, the guard words of the bootloader entry and
    the flash places of the four firmware images. Like the packet protocol
    they sit on (LinkProtocol), they are the devices' wire format. The key
    table and the way a block key is made from a reply are in
    FirmwareKeyTable, the places of the values in the handshake replies in
    FirmwareReplyLayout. */
namespace FirmwareProtocol
{
// Bootloader commands: argument 1 is 0, argument 2 names the operation.
constexpr int cmdBootV1 = 242;
constexpr int opV1Start = 0x0000;
constexpr int opV1FirstHandshake = 0xE700;
constexpr int opV1SecondHandshake = 0x3400;
constexpr int opV1Data = 0x6700;

constexpr int cmdBootV2 = 243;
constexpr int opV2Handshake = 0xB7;
constexpr int opV2Data = 0x3C;
constexpr int opV2Revert = 0x69;
constexpr int opV2Other = 0xA9;

/** True for the second-version operation bytes the bootloader acts on; every
    other byte is noise it ignores. */
constexpr bool IsV2Operation (int op) noexcept
{
    return op == opV2Handshake || op == opV2Data || op == opV2Revert || op == opV2Other;
}

// Command 239 with these guard words puts a running controller into its
// bootloader; with both arguments 0 it restarts the controller into its firmware.
constexpr int bootEntryGuard1 = 0x5A17;
constexpr int bootEntryGuard2 = 0xC3E9;

// Data-block request (offsets in the 512-byte request)
constexpr int offRandomStart = 8;
constexpr int offAreaSelect = 21;           ///< low four bits k: the block lies at offBlock + k
constexpr int offBlock = 30;
constexpr int blockSize = 256;
constexpr int offBlockCrc = 306;            ///< CRC-32 of the plain block, little-endian
constexpr int offBlockLength = 328;         ///< image bytes in the block, 0 meaning 256
constexpr int offBlockFlags = 356;          ///< bit 7 last block, bits 4 to 6 zero, bits 0 to 3 random
constexpr uint8_t flagLastBlock = 0x80;
constexpr uint8_t flagZeroBits = 0x70;
constexpr int offAddressCheck = 397;        ///< second version only
constexpr int offImagePlace = 459;          ///< second version only: bits 0 to 2
constexpr uint8_t placeMask = 0x07;

// Reply status bytes
constexpr int offStatusV1 = 126;
constexpr int offStatusV2 = 208;
constexpr uint8_t statusAccepted = 0x80;
constexpr uint8_t statusComplete = 0x40;   ///< first version: the image is complete

// Full identity reply: the bootloader's identity bytes
constexpr int offIdentityBytes = 56;
constexpr int identityByteCount = 16;

// The four images (rows of a firmware file) and the order of the
// second-version transfer.
constexpr int imageCount = 4;
constexpr int imageHeaderSize = 16;
constexpr int maxSmallImageSize = 65535;    ///< images A and B must fit in this
constexpr uint32_t imageBase[imageCount] = { 0x1B060000u, 0x1B070000u, 0x1B000000u, 0x1A020000u };
/** The row of the image sent at each place of the second-version transfer:
    A, D, C, B. The first version sends row 0 (A) alone. */
constexpr int transferOrder[imageCount] = { 0, 3, 2, 1 };

/** The address check byte of a block that starts at offset o of an image at
    base address b (o counted from the image's start, header included). */
constexpr uint8_t AddressCheck (uint32_t base, uint32_t offset) noexcept
{
    const uint32_t rel = offset - imageHeaderSize;
    const uint32_t a = base + rel;
    return static_cast<uint8_t> (rel ^ (a >> 8) ^ (a >> 16) ^ (a >> 24));
}
} // namespace FirmwareProtocol
