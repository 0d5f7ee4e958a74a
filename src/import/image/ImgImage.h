#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <memory>

namespace ImgMath
{
/** One pixel or palette entry: red, green, blue. */
struct ColorRGB
{
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;

    ColorRGB() noexcept = default;
    ColorRGB (uint8_t r, uint8_t g, uint8_t b) noexcept : red (r), green (g), blue (b) {}
    bool operator== (const ColorRGB& o) const noexcept { return red == o.red && green == o.green && blue == o.blue; }
    bool operator!= (const ColorRGB& o) const noexcept { return ! (*this == o); }
    bool IsGray() const noexcept { return red == green && red == blue; }
};

/** Gray of a triple, 0.59 G + 0.3 R + 0.11 B in doubles with one rounding per
    step; the truncated form cuts toward zero, the rounded one adds 0.5 first. */
int GrayTruncated (int r, int g, int b) noexcept;
int GrayRounded (int r, int g, int b) noexcept;

/** The raster image of the tracing library: an owned byte buffer of width x
    height pixels with one (gray) or three (red, green, blue) channels, rows
    from the top without padding. Every accessor checks the image and the
    coordinates and does nothing (or returns its outside value) when either is
    bad. Sizes are checked before anything is allocated: the byte count is
    formed in 64 bits and an image above maxBytes is never made, so a file that
    announces a huge picture leaves the image empty instead of overflowing. */
class ImageCls
{
public:
    /** Largest buffer an image may hold: 1 GiB (a 16384 x 16384 colour picture). */
    static constexpr int64_t maxBytes = (int64_t) 1 << 30;

    ImageCls() noexcept = default;
    /** width x height x channels bytes of 0; an empty image when the size is not acceptable. */
    ImageCls (int width, int height, int channels);
    ImageCls (const ImageCls& other);
    explicit ImageCls (const ImageCls* other);
    ~ImageCls() = default;

    /** True when width, height and channels (1 or 3) give at most maxBytes bytes. */
    static bool IsAcceptableSize (int64_t width, int64_t height, int64_t channels) noexcept;

    void Clear() noexcept;
    /** False (and the image empty) when the size is not acceptable. */
    bool Create (int width, int height, int channels, uint8_t fill);
    void Fill (uint8_t value) noexcept;
    void CopyFrom (const ImageCls& other);
    bool IsValid() const noexcept { return width > 0 && height > 0 && data != nullptr && (channels == 1 || channels == 3); }

    int GetWidth() const noexcept { return width; }
    int GetHeight() const noexcept { return height; }
    int GetChannels() const noexcept { return channels; }
    uint8_t* GetData() noexcept { return data.get(); }
    const uint8_t* GetData() const noexcept { return data.get(); }
    int64_t GetByteCount() const noexcept { return (int64_t) width * height * channels; }

    bool Contains (int x, int y) const noexcept { return IsValid() && x >= 0 && y >= 0 && x < width && y < height; }

    ColorRGB GetPixel (int x, int y) const noexcept;
    void GetPixel (int x, int y, uint8_t& r, uint8_t& g, uint8_t& b) const noexcept;
    int GetPixelGray (int x, int y) const noexcept;
    void SetPixel (int x, int y, uint8_t r, uint8_t g, uint8_t b) noexcept;
    void SetPixel (int x, int y, const ColorRGB& c) noexcept;
    void SetPixelGray (int x, int y, uint8_t value) noexcept;

    void ToSingleChannel();

    /** Copies a picture; returns the byte count, 0 for a null or too large picture. */
    int64_t LoadFromImage (const juce::Image& picture);
    /** Reads a PNG, JPEG or GIF picture through PictureLoader (which checks
        the header before it decodes) or a Windows bitmap with ReadBmp; the byte
        count, or 0 with the image empty (and the reason in error) when the
        file cannot be read. */
    int64_t LoadFromFile (const juce::File& file, juce::String& error);
    int64_t LoadFromFile (const juce::File& file);
    int64_t LoadFromFile (const juce::String& path) { return LoadFromFile (juce::File (path)); }
    int64_t ToImage (juce::Image::BitmapData& bitmap) const;
    int64_t ToImage (juce::Image& picture) const;
    /** The Windows bitmap reader (1, 4, 8 bits with or without run-length data, 16, 24, 32 bits). */
    int64_t ReadBmp (const juce::File& file);
    int64_t SavePng (const juce::File& file) const;

private:
    size_t offset (int x, int y) const noexcept { return ((size_t) y * (size_t) width + (size_t) x) * (size_t) channels; }
    int64_t save (const juce::File& file, juce::ImageFileFormat& format) const;

    int width = 0;
    int height = 0;
    std::unique_ptr<uint8_t[]> data;
    int channels = 0;
};
}
