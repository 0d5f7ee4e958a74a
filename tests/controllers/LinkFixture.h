#pragma once

#include "FakeLarchDevice.h"
#include "FakeLarchUsb.h"

#include "controllers/link/DeviceLinkCls.h"
#include "controllers/link/PacketBytes.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace CorvantixTest
{

/** A link over a USB seam built directly, as OpenLink would leave it but
    without the identification exchanges, so that the first request a test
    makes carries sequence number 1. The setup block's timer frequency is set
    so that motion commands are allowed. */
inline std::unique_ptr<DeviceLinkCls> MakeUsbLink (UsbBackend& backend, int subType = LinkProtocol::subTypeLarch9,
                                                   uint32_t timerFrequency = 200000)
{
    backend.ListDevices();
    auto link = std::make_unique<DeviceLinkCls>();
    link->Type = LinkProtocol::linkUsb;
    link->SubType = subType;
    link->usb = std::make_unique<UsbLinkHandle>();
    link->usb->device = backend.Open (0);
    PacketBytes::PutU32 (link->setup, 0, timerFrequency);
    return link;
}

/** Bytes from a text of hexadecimal pairs ("bb 01 00"). */
inline std::vector<uint8_t> Hex (const std::string& text)
{
    std::vector<uint8_t> out;
    unsigned v = 0;
    int digits = 0;
    for (char c : text)
    {
        int d = -1;
        if (c >= '0' && c <= '9') d = c - '0';
        else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
        if (d < 0)
            continue;
        v = v * 16 + (unsigned) d;
        if (++digits == 2)
        {
            out.push_back ((uint8_t) v);
            v = 0;
            digits = 0;
        }
    }
    return out;
}

/** A 512-byte packet: zero but for the pieces given at their offsets. */
struct PacketPiece
{
    int offset;
    const char* hex;
};

inline std::vector<uint8_t> Packet (std::initializer_list<PacketPiece> pieces)
{
    std::vector<uint8_t> p (512, 0);
    for (const auto& piece : pieces)
    {
        const auto bytes = Hex (piece.hex);
        std::copy (bytes.begin(), bytes.end(), p.begin() + piece.offset);
    }
    return p;
}

/** The 504-byte payload of a packet (request offset 8 on) with the pieces
    given at payload offsets. */
inline std::vector<uint8_t> Payload (std::initializer_list<PacketPiece> pieces)
{
    auto p = Packet (pieces);
    p.resize (504);
    return p;
}

/** The first differing byte of two packets, for a one-line failure. */
inline std::string FirstDifference (const std::vector<uint8_t>& got, const std::vector<uint8_t>& want)
{
    if (got.size() != want.size())
        return "size " + std::to_string (got.size()) + " instead of " + std::to_string (want.size());
    for (size_t i = 0; i < got.size(); ++i)
        if (got[i] != want[i])
        {
            char text[96];
            std::snprintf (text, sizeof (text), "byte %zu is %02x instead of %02x", i, got[i], want[i]);
            return text;
        }
    return "";
}

} // namespace CorvantixTest
