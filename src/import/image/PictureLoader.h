#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstddef>
#include <cstdint>

namespace ImgMath
{
/** The kinds of picture file the loader tells apart by their first bytes. */
enum class PictureFormat
{
    unknown,
    png,
    jpeg,
    gif,
    bmp
};

/** What a picture file's header announces, read before anything is decoded. */
struct PictureHeader
{
    PictureFormat format = PictureFormat::unknown;
    int64_t width = 0;
    int64_t height = 0;
};

/** The one reader of picture files that come from outside the program (the
    image import, its dialog, the dialogs and pictures a script or a G-code
    program names, the skin's pictures).

    A picture is read in two steps. The header of its format is read first
    (PNG's IHDR, JPEG's frame header, GIF's logical screen and every image
    descriptor, BMP's information header), and a picture is refused before any
    decode when it is larger than an ImageCls may hold or when the file is far
    too short to carry the pixels it announces. Then PNG is decoded with libpng,
    JPEG with libjpeg and GIF with giflib, each called with its own error
    handling, so that a broken stream leaves the decode with an error text and
    the libraries' state is thrown away, never used again. The pictures come
    out as the framework's decoders made them (ARGB with premultiplied alpha
    for pictures with transparency, RGB for the others), so a well-formed file
    gives the same pixels as before.

    Bitmaps are not decoded here (ImageCls::ReadBmp reads them); Decode
    refuses them, as the framework did. */
class PictureLoader
{
public:
    /** Largest file read into memory: 256 MiB. */
    static constexpr int64_t maxFileBytes = (int64_t) 256 << 20;

    /** The format a file's first bytes show; unknown for a file that cannot be read. */
    static PictureFormat FormatOf (const juce::File& file);

    /** The format and the size a file's first bytes announce; false (with a
        reason) when the header is broken or the size is refused. */
    static bool ReadHeader (const uint8_t* data, size_t size, PictureHeader& header, juce::String& error);

    /** Decodes a PNG, JPEG or GIF picture held in memory; a null image and a
        reason when it cannot be read. */
    static juce::Image Decode (const uint8_t* data, size_t size, juce::String& error);

    /** Reads and decodes a picture file; a null image and a reason when it cannot be read. */
    static juce::Image Load (const juce::File& file, juce::String& error);
    static juce::Image Load (const juce::File& file);
};
}
