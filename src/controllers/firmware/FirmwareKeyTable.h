#pragma once

#include <cstdint>

/*  The cipher keys of the firmware transfer. The table of sixteen AES-256 keys
    belongs to the bootloader protocol and lives only in FirmwareKeyTable.cpp;
    nothing outside that file reads it, and no key (nor a block key made from
    one) is ever written to the log.

    Every data block is enciphered with its own key, which the controller
    dictates through its reply to the packet before: one reply byte picks the
    table entry, three more overwrite three of its bytes, and two bytes folded
    from the transfer's mix word (the link's serial number combined with four
    words of the handshake reply) overwrite two others. The controller's side
    makes the same key from the reply it sent, so a block deciphers only when
    both sides agree on that reply. */
namespace FirmwareKeyTable
{
constexpr int keyBytes = 32;
constexpr int tableSize = 16;

// Reply bytes that shape the next block's key (inside the 128 bytes that a
// first-version reply has).
constexpr int offKeySelect = 100;           ///< low four bits: the table entry
constexpr int offKeyPatch = 101;            ///< three bytes
constexpr int keyPatchCount = 3;

/** The serial number folded with the four handshake words. */
uint32_t MixWord (int32_t serial, const uint32_t* words) noexcept;

/** The key of the next block from the reply to the previous packet and the
    transfer's mix word. */
void MakeBlockKey (const uint8_t* previousReply, uint32_t mixWord, uint8_t* key) noexcept;
} // namespace FirmwareKeyTable
