#pragma once

#include "controllers/firmware/FirmwareProtocol.h"
#include "controllers/link/PacketBytes.h"

#include <cstdint>
#include <cstring>

/*  Where the bootloader puts its values in the handshake replies. The low four
    bits of one reply byte shift every value of a reply by that many bytes, so
    the places change from reply to reply. The first version answers with its
    serial number and four identity words, the second handshake at other
    places than the first; the second version's handshake carries the serial
    number, the bootloader and firmware versions, the identity bytes and the
    four words of the key. The reader is the update; the writer serves the
    fake controller of the tests, so both sides read one layout. */
namespace FirmwareReplyLayout
{
constexpr int offShift = 9;
constexpr int v1FirstBase = 12;
constexpr int v1SecondBase = 60;
constexpr int v2Base = 12;

struct Handshake
{
    int32_t serial = 0;
    int32_t bootVersion = 0;        ///< second version only
    int32_t firmwareVersion = 0;    ///< second version only
    uint8_t identity[FirmwareProtocol::identityByteCount] {};   ///< second version only
    uint32_t words[4] {};
};

inline int Shift (const uint8_t* reply) noexcept { return reply[offShift] & 0x0F; }

/** A first-version handshake: serial, then the four words, from base + shift. */
inline Handshake ReadV1 (const uint8_t* reply, int base) noexcept
{
    Handshake h;
    const int at = base + Shift (reply);
    h.serial = PacketBytes::GetI32 (reply, at);
    for (int i = 0; i < 4; ++i)
        h.words[i] = PacketBytes::GetU32 (reply, at + 4 + 4 * i);
    return h;
}

inline void WriteV1 (uint8_t* reply, int base, const Handshake& h) noexcept
{
    const int at = base + Shift (reply);
    PacketBytes::PutI32 (reply, at, h.serial);
    for (int i = 0; i < 4; ++i)
        PacketBytes::PutU32 (reply, at + 4 + 4 * i, h.words[i]);
}

/** The second-version handshake: serial, bootloader version, firmware
    version, identity bytes, the four words. */
inline Handshake ReadV2 (const uint8_t* reply) noexcept
{
    Handshake h;
    const int at = v2Base + Shift (reply);
    h.serial = PacketBytes::GetI32 (reply, at);
    h.bootVersion = PacketBytes::GetI32 (reply, at + 4);
    h.firmwareVersion = PacketBytes::GetI32 (reply, at + 8);
    std::memcpy (h.identity, reply + at + 12, sizeof (h.identity));
    for (int i = 0; i < 4; ++i)
        h.words[i] = PacketBytes::GetU32 (reply, at + 28 + 4 * i);
    return h;
}

inline void WriteV2 (uint8_t* reply, const Handshake& h) noexcept
{
    const int at = v2Base + Shift (reply);
    PacketBytes::PutI32 (reply, at, h.serial);
    PacketBytes::PutI32 (reply, at + 4, h.bootVersion);
    PacketBytes::PutI32 (reply, at + 8, h.firmwareVersion);
    std::memcpy (reply + at + 12, h.identity, sizeof (h.identity));
    for (int i = 0; i < 4; ++i)
        PacketBytes::PutU32 (reply, at + 28 + 4 * i, h.words[i]);
}
} // namespace FirmwareReplyLayout
