#pragma once

// Picture files written by the tests byte by byte: PNG chunks with their
// checksums, a GIF encoder that writes every pixel as a literal LZW code, and
// JPEG and PNG files from the framework's writers, so that a test can take a
// well-formed file apart or announce a size its data does not hold.

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <string>
#include <vector>

namespace CorvantixTest::Pictures
{
using Bytes = std::vector<uint8_t>;

inline void PutBe32 (Bytes& b, uint32_t v)
{
    for (int s = 24; s >= 0; s -= 8)
        b.push_back ((uint8_t) (v >> s));
}

inline void PutLe16 (Bytes& b, int v)
{
    b.push_back ((uint8_t) v);
    b.push_back ((uint8_t) (v >> 8));
}

inline uint32_t Crc32 (const uint8_t* p, size_t n)
{
    uint32_t c = 0xffffffffu;
    for (size_t i = 0; i < n; ++i)
    {
        c ^= p[i];
        for (int k = 0; k < 8; ++k)
            c = (c >> 1) ^ (0xedb88320u & (0u - (c & 1u)));
    }
    return c ^ 0xffffffffu;
}

inline void PngChunk (Bytes& b, const char* type, const Bytes& data)
{
    PutBe32 (b, (uint32_t) data.size());
    const size_t start = b.size();
    b.insert (b.end(), type, type + 4);
    b.insert (b.end(), data.begin(), data.end());
    PutBe32 (b, Crc32 (b.data() + start, b.size() - start));
}

inline Bytes Deflate (const Bytes& raw)
{
    juce::MemoryOutputStream out;
    {
        juce::GZIPCompressorOutputStream z (out, 9);
        z.write (raw.data(), raw.size());
    }
    const auto* p = static_cast<const uint8_t*> (out.getData());
    return Bytes (p, p + out.getDataSize());
}

/** A PNG of the given header whose IDAT holds the compressed rows as given
    (each row's filter byte first); extra chunks go before IDAT. */
inline Bytes Png (uint32_t width, uint32_t height, int depth, int colourType, const Bytes& rows,
                  const std::vector<std::pair<std::string, Bytes>>& extra = {}, int interlace = 0)
{
    Bytes b { 0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a };
    Bytes ihdr;
    PutBe32 (ihdr, width);
    PutBe32 (ihdr, height);
    ihdr.push_back ((uint8_t) depth);
    ihdr.push_back ((uint8_t) colourType);
    ihdr.push_back (0);
    ihdr.push_back (0);
    ihdr.push_back ((uint8_t) interlace);
    PngChunk (b, "IHDR", ihdr);
    for (const auto& e : extra)
        PngChunk (b, e.first.c_str(), e.second);
    PngChunk (b, "IDAT", Deflate (rows));
    PngChunk (b, "IEND", {});
    return b;
}

/** A picture of a colour pattern (and an alpha ramp when alpha is asked for). */
inline juce::Image Pattern (int width, int height, bool alpha)
{
    juce::Image image (alpha ? juce::Image::ARGB : juce::Image::RGB, width, height, true);
    juce::Random random (7);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const uint8_t a = alpha ? (uint8_t) ((x * 37 + y * 11) & 0xff) : (uint8_t) 0xff;
            image.setPixelAt (x, y, juce::Colour ((uint8_t) (x * 255 / width), (uint8_t) (y * 255 / height),
                                                  (uint8_t) random.nextInt (256), a));
        }
    return image;
}

inline Bytes Encode (juce::ImageFileFormat& format, const juce::Image& image)
{
    juce::MemoryOutputStream out;
    format.writeImageToStream (image, out);
    const auto* p = static_cast<const uint8_t*> (out.getData());
    return Bytes (p, p + out.getDataSize());
}

inline Bytes PngOf (const juce::Image& image)
{
    juce::PNGImageFormat png;
    return Encode (png, image);
}

inline Bytes JpegOf (const juce::Image& image)
{
    juce::JPEGImageFormat jpeg;
    return Encode (jpeg, image);
}

/** Index of the first marker segment 0xff, marker in a JPEG file (the 0xff), or -1. */
inline long FindMarker (const Bytes& b, uint8_t marker)
{
    for (size_t i = 2; i + 1 < b.size(); ++i)
        if (b[i] == 0xff && b[i + 1] == marker)
            return (long) i;
    return -1;
}

/** The LZW data of a GIF picture with every pixel a literal code: a clear
    code first and again before the code width would grow. */
inline Bytes GifLzw (const std::vector<uint8_t>& indices, int minCodeSize)
{
    const int clear = 1 << minCodeSize, end = clear + 1, width = minCodeSize + 1;
    Bytes packed;
    uint32_t bits = 0;
    int count = 0;
    auto put = [&] (int code) {
        bits |= (uint32_t) code << count;
        count += width;
        while (count >= 8)
        {
            packed.push_back ((uint8_t) bits);
            bits >>= 8;
            count -= 8;
        }
    };
    // After a clear code, each code but the first adds a table entry; the
    // width grows when the next entry reaches 1 << width.
    const int room = (1 << width) - (clear + 2) - 1;
    put (clear);
    int sinceClear = 0;
    for (uint8_t v : indices)
    {
        if (sinceClear == room)
        {
            put (clear);
            sinceClear = 0;
        }
        put (v);
        ++sinceClear;
    }
    put (end);
    if (count > 0)
        packed.push_back ((uint8_t) bits);
    Bytes b { (uint8_t) minCodeSize };
    for (size_t i = 0; i < packed.size(); i += 255)
    {
        const size_t n = std::min<size_t> (255, packed.size() - i);
        b.push_back ((uint8_t) n);
        b.insert (b.end(), packed.begin() + (long) i, packed.begin() + (long) (i + n));
    }
    b.push_back (0);
    return b;
}

struct GifFrame
{
    int width = 0, height = 0;
    std::vector<uint8_t> indices;      // in file order (pass order when interlaced)
    std::vector<juce::Colour> local;   // a local colour table when not empty
    bool interlaced = false;
    int transparent = -1;              // a control extension before the frame when >= 0
};

inline void PutTable (Bytes& b, const std::vector<juce::Colour>& table)
{
    for (const auto& c : table)
    {
        b.push_back (c.getRed());
        b.push_back (c.getGreen());
        b.push_back (c.getBlue());
    }
}

/** A GIF89a file; the colour tables must hold a power of two of entries (at least 2). */
inline Bytes Gif (int screenWidth, int screenHeight, const std::vector<juce::Colour>& global,
                  const std::vector<GifFrame>& frames)
{
    auto sizeBits = [] (size_t n) { int k = 0; while ((size_t) (2 << k) < n) ++k; return k; };
    Bytes b { 'G', 'I', 'F', '8', '9', 'a' };
    PutLe16 (b, screenWidth);
    PutLe16 (b, screenHeight);
    b.push_back ((uint8_t) (global.empty() ? 0 : 0x80 | 0x70 | sizeBits (global.size())));
    b.push_back (0);
    b.push_back (0);
    PutTable (b, global);
    for (const GifFrame& f : frames)
    {
        if (f.transparent >= 0)
        {
            const Bytes gce { 0x21, 0xf9, 4, 1, 0, 0, (uint8_t) f.transparent, 0 };
            b.insert (b.end(), gce.begin(), gce.end());
        }
        b.push_back (0x2c);
        PutLe16 (b, 0);
        PutLe16 (b, 0);
        PutLe16 (b, f.width);
        PutLe16 (b, f.height);
        b.push_back ((uint8_t) ((f.local.empty() ? 0 : 0x80 | sizeBits (f.local.size())) | (f.interlaced ? 0x40 : 0)));
        PutTable (b, f.local);
        const Bytes lzw = GifLzw (f.indices, 8);
        b.insert (b.end(), lzw.begin(), lzw.end());
    }
    b.push_back (0x3b);
    return b;
}

/** A gray ramp of 256 entries. */
inline std::vector<juce::Colour> GrayTable()
{
    std::vector<juce::Colour> t;
    for (int i = 0; i < 256; ++i)
        t.push_back (juce::Colour ((uint8_t) i, (uint8_t) (255 - i), (uint8_t) (i / 2)));
    return t;
}

inline std::vector<uint8_t> Indices (int count, int seed)
{
    std::vector<uint8_t> v;
    for (int i = 0; i < count; ++i)
        v.push_back ((uint8_t) ((i * 7 + seed * 13 + (i / 5) * 3) & 0xff));
    return v;
}
}
