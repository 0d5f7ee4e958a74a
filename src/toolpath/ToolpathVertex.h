#pragma once

#include <cstdint>

/** One vertex of the toolpath as the 3D view draws it: 48 bytes, the layout
    its vertex buffers read (positions at bytes 0, 12 and 24 for the XYZ, ABC
    and UVW groups, the colour at byte 36, the line at byte 40, which the
    picking pass draws as a colour).

    Positions are view coordinates in mm and degrees: the reported position
    after the rotary view rotation plus the per-axis origin of the 3D scene.
    While a load collects, colour is the segment's colour code (a kind 2 to 6
    or an explicit 0xAARRGGBB colour); after the load it is the display colour
    as the bytes R, G, B, A. length is the length of the segment that ends at
    the vertex (mm, over all nine axes); the store keeps the whole path length
    at every 64th vertex in double precision, so that a long program keeps
    its resolution (GCode_Vertices::GetVertexLength gives the whole length). */
struct ToolpathVertex
{
    float X, Y, Z, A, B, C, U, V, W;
    uint32_t colour;
    int32_t line;
    float length;

    float* Axes() noexcept { return &X; }
    const float* Axes() const noexcept { return &X; }
};

static_assert (sizeof (ToolpathVertex) == 48, "the 3D view's vertex buffers read 48-byte vertices");

/** The vertices of one program line that follow each other: the segments
    ending at vertices first .. first + count - 1 (each segment starts at the
    vertex before its end vertex). Stored as one 64-bit word: the count in the
    low 32 bits, the first vertex in the high 32 bits. */
struct LineRange
{
    static constexpr uint64_t Make (uint32_t first, uint32_t count) noexcept
    {
        return ((uint64_t) first << 32) | count;
    }
    static constexpr uint32_t First (uint64_t range) noexcept { return (uint32_t) (range >> 32); }
    static constexpr uint32_t Count (uint64_t range) noexcept { return (uint32_t) range; }
};
