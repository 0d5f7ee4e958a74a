/*
 * Keeps a picture as one block of bytes, with one gray channel or three channels in red, green,
 * blue order, and moves it to and from JUCE images and files. Copying and loading from a JUCE
 * image go through Create, which empties the object, checks the size and only then allocates.
 * Buffer, size and channel count change together, so a failed load leaves an empty image. Pixel
 * access checks its coordinates and ignores those outside.
 */
#include "import/image/ImgImage.h"

#include "import/image/PictureLoader.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace ImgMath
{
namespace
{
// Each fma rounds once, and the terms are added in a fixed order. Sums close to a whole number
// depend on this, because the callers cut the result to an integer.
double graySum (int r, int g, int b) noexcept
{
    double v = 0.59 * g;
    v = std::fma (0.3, (double) r, v);
    return std::fma (0.11, (double) b, v);
}

uint8_t clampByte (int v) noexcept { return (uint8_t) (v < 0 ? 0 : v > 255 ? 255 : v); }
}

// The two versions differ by up to one level: (0, 10, 0) sums to 5.9, which gives 5 here and 6
// with GrayRounded.
int GrayTruncated (int r, int g, int b) noexcept { return (int) graySum (r, g, b); }
int GrayRounded (int r, int g, int b) noexcept { return (int) (graySum (r, g, b) + 0.5); }

//==============================================================================
bool ImageCls::IsAcceptableSize (int64_t w, int64_t h, int64_t c) noexcept
{
    if (w <= 0 || h <= 0 || (c != 1 && c != 3))
        return false;
    // Each side is checked alone first, so that huge sides do not reach the 64-bit product below.
    if (w > maxBytes || h > maxBytes)
        return false;
    return w * h * c <= maxBytes;
}

// A constructor cannot report failure; a refused size or a failed allocation leaves an empty
// image.
ImageCls::ImageCls (int w, int h, int c) { Create (w, h, c, 0); }

ImageCls::ImageCls (const ImageCls& other) { CopyFrom (other); }

ImageCls::ImageCls (const ImageCls* other)
{
    // A null pointer gives an empty image.
    if (other != nullptr)
        CopyFrom (*other);
}

void ImageCls::Clear() noexcept
{
    data.reset();
    width = height = channels = 0;
}

// The old picture is dropped first, whatever the outcome. The size is stored only after the
// allocation succeeded, so a false answer means an empty image.
bool ImageCls::Create (int w, int h, int c, uint8_t fill)
{
    Clear();
    if (! IsAcceptableSize (w, h, c))
        return false;
    const size_t n = (size_t) w * (size_t) h * (size_t) c;
    data.reset (new (std::nothrow) uint8_t[n]);
    if (data == nullptr)
        return false;
    std::memset (data.get(), fill, n);
    width = w;
    height = h;
    channels = c;
    return true;
}

void ImageCls::Fill (uint8_t value) noexcept
{
    if (IsValid())
        std::memset (data.get(), value, (size_t) GetByteCount());
}

void ImageCls::CopyFrom (const ImageCls& other)
{
    // Without this test, copying an image onto itself would clear the source before reading it.
    if (&other == this)
        return;
    // An invalid source or a failed allocation therefore leaves this image empty and not with its
    // old content.
    Clear();
    if (! other.IsValid() || ! Create (other.width, other.height, other.channels, 0))
        return;
    std::memcpy (data.get(), other.data.get(), (size_t) GetByteCount());
}

//==============================================================================
ColorRGB ImageCls::GetPixel (int x, int y) const noexcept
{
    ColorRGB c;
    GetPixel (x, y, c.red, c.green, c.blue);
    return c;
}

void ImageCls::GetPixel (int x, int y, uint8_t& r, uint8_t& g, uint8_t& b) const noexcept
{
    // Outside the picture r, g and b keep the caller's values, so they should be set beforehand.
    if (! Contains (x, y))
        return;
    const uint8_t* p = data.get() + offset (x, y);
    if (channels == 3)
    {
        r = p[0];
        g = p[1];
        b = p[2];
    }
    else
        r = g = b = p[0];
}

int ImageCls::GetPixelGray (int x, int y) const noexcept
{
    // The answer 0 also stands for a black pixel; callers who need the difference have to check
    // the coordinates.
    if (! Contains (x, y))
        return 0;
    const uint8_t* p = data.get() + offset (x, y);
    return channels == 3 ? GrayTruncated (p[0], p[1], p[2]) : p[0];
}

void ImageCls::SetPixel (int x, int y, uint8_t r, uint8_t g, uint8_t b) noexcept
{
    if (! Contains (x, y))
        return;
    uint8_t* p = data.get() + offset (x, y);
    if (channels == 3)
    {
        p[0] = r;
        p[1] = g;
        p[2] = b;
    }
    else
        p[0] = clampByte (GrayTruncated (r, g, b));
}

// On a single channel this overload rounds where the one taking three bytes truncates: (0, 10, 0)
// is stored as 6 here and as 5 there. Equal components are stored unchanged, without the weights.
void ImageCls::SetPixel (int x, int y, const ColorRGB& c) noexcept
{
    if (! Contains (x, y))
        return;
    uint8_t* p = data.get() + offset (x, y);
    if (channels == 3)
    {
        p[0] = c.red;
        p[1] = c.green;
        p[2] = c.blue;
    }
    else if (c.IsGray())
        p[0] = c.red;
    else
    {
        double v = 0.3 * c.red;
        v = std::fma (0.59, (double) c.green, v);
        v = std::fma (0.11, (double) c.blue, v);
        p[0] = clampByte ((int) (v + 0.5));
    }
}

void ImageCls::SetPixelGray (int x, int y, uint8_t value) noexcept
{
    if (! Contains (x, y))
        return;
    uint8_t* p = data.get() + offset (x, y);
    // Writes one or three equal bytes, so the pixel is gray in both layouts.
    for (int k = 0; k < channels; ++k)
        p[k] = value;
}

void ImageCls::ToSingleChannel()
{
    if (! IsValid() || channels != 3)
        return;
    const size_t n = (size_t) width * (size_t) height;
    // The new buffer is filled before the old one is released. If the allocation fails the image
    // stays as it was, with three channels, which the caller can see only from the channel count.
    std::unique_ptr<uint8_t[]> gray (new (std::nothrow) uint8_t[n]);
    if (gray == nullptr)
        return;
    const uint8_t* p = data.get();
    for (size_t i = 0; i < n; ++i, p += 3)
        gray[i] = (uint8_t) GrayTruncated (p[0], p[1], p[2]);
    data = std::move (gray);
    channels = 1;
}

//==============================================================================
int64_t ImageCls::LoadFromImage (const juce::Image& picture)
{
    Clear();
    if (! picture.isValid())
        return 0;
    // Transparency gets no channel of its own; it is blended into the colours below.
    const int c = picture.isSingleChannel() ? 1 : 3;
    if (! Create (picture.getWidth(), picture.getHeight(), c, 0))
        return 0;
    const juce::Image::BitmapData bitmap (picture, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < height; ++y)
    {
        const uint8_t* src = bitmap.getLinePointer (y);
        uint8_t* dst = data.get() + offset (0, y);
        for (int x = 0; x < width; ++x)
        {
            switch (bitmap.pixelFormat)
            {
                case juce::Image::ARGB:
                {
                    const uint8_t* s = src + 4 * x;
                    const int a = s[3];
                    // The framework keeps premultiplied bytes; the blend toward
                    // white uses them as stored.
                    for (int k = 0; k < 3; ++k)
                    {
                        // The stored order is blue, green, red, alpha, so 2 - k reads red first.
                        const int v = s[2 - k];
                        // Pixels with alpha below 127 become white and opaque ones stay as they
                        // are. In between the value moves toward white: v = 100 at alpha 200 adds
                        // 55 * 155 / 256 = 33 and gives 133.
                        dst[3 * x + k] = a < 127 ? (uint8_t) 255
                                       : a == 255 ? (uint8_t) v
                                                  : clampByte (v + ((255 - a) * (255 - v)) / 256);
                    }
                    break;
                }
                case juce::Image::RGB:
                {
                    // The row is walked by pixelStride because the bytes per pixel may be more
                    // than three.
                    const uint8_t* s = src + bitmap.pixelStride * x;
                    dst[3 * x] = s[2];
                    dst[3 * x + 1] = s[1];
                    dst[3 * x + 2] = s[0];
                    break;
                }
                case juce::Image::SingleChannel:
                    dst[x] = src[x];
                    break;
                // Pixels of an unknown format keep the 0 written by Create.
                case juce::Image::UnknownFormat:
                default:
                    break;
            }
        }
    }
    return GetByteCount();
}

int64_t ImageCls::LoadFromFile (const juce::File& file)
{
    juce::String error;
    return LoadFromFile (file, error);
}

int64_t ImageCls::LoadFromFile (const juce::File& file, juce::String& error)
{
    Clear();
    error.clear();
    if (! file.existsAsFile())
    {
        error = "the file cannot be read";
        return 0;
    }
    // Windows bitmaps, by name or by their first bytes, are read here; every
    // other picture goes through the loader, which refuses a header of a
    // picture larger than this image may hold before anything is decoded.
    if (file.hasFileExtension ("bmp;dib") || PictureLoader::FormatOf (file) == PictureFormat::bmp)
    {
        if (ReadBmp (file) > 0)
            return GetByteCount();
        // Shifting by 20 bits turns bytes into megabytes.
        error = "the bitmap is broken or larger than " + juce::String ((juce::int64) (maxBytes >> 20)) + " MB";
        return 0;
    }
    // When the loader fails, its own text stays in error.
    const juce::Image picture = PictureLoader::Load (file, error);
    if (! picture.isValid())
        return 0;
    if (LoadFromImage (picture) > 0)
        return GetByteCount();
    error = "the picture is larger than " + juce::String ((juce::int64) (maxBytes >> 20)) + " MB";
    return 0;
}

int64_t ImageCls::ToImage (juce::Image::BitmapData& bitmap) const
{
    // Nothing is scaled or cropped: a bitmap of another size is refused with 0.
    if (! IsValid() || bitmap.width != width || bitmap.height != height)
        return 0;
    for (int y = 0; y < height; ++y)
    {
        uint8_t* dst = bitmap.getLinePointer (y);
        const uint8_t* src = data.get() + offset (0, y);
        for (int x = 0; x < width; ++x)
        {
            const uint8_t r = channels == 3 ? src[3 * x] : src[x];
            const uint8_t g = channels == 3 ? src[3 * x + 1] : src[x];
            const uint8_t b = channels == 3 ? src[3 * x + 2] : src[x];
            uint8_t* d = dst + bitmap.pixelStride * x;
            switch (bitmap.pixelFormat)
            {
                // Bytes go out as blue, green, red, the reverse of the order held here, and alpha
                // is set to opaque.
                case juce::Image::ARGB: d[0] = b; d[1] = g; d[2] = r; d[3] = 255; break;
                case juce::Image::RGB: d[0] = b; d[1] = g; d[2] = r; break;
                case juce::Image::SingleChannel: d[0] = channels == 3 ? (uint8_t) GrayTruncated (r, g, b) : r; break;
                case juce::Image::UnknownFormat:
                default: break;
            }
        }
    }
    // Counts the bytes of this image, not those written to the bitmap, which may have another
    // number of channels.
    return GetByteCount();
}

int64_t ImageCls::ToImage (juce::Image& picture) const
{
    if (! IsValid() || ! picture.isValid())
        return 0;
    juce::Image::BitmapData bitmap (picture, juce::Image::BitmapData::writeOnly);
    return ToImage (bitmap);
}

int64_t ImageCls::save (const juce::File& file, juce::ImageFileFormat& format) const
{
    // JUCE's FileOutputStream appends to an existing file, so the old one is deleted first. It is
    // gone even if writing fails afterwards.
    if (file.exists())
        file.deleteFile();
    // An empty image is written as a single cleared pixel, since the picture needs a size of at
    // least 1 by 1.
    juce::Image picture (juce::Image::RGB, juce::jmax (1, width), juce::jmax (1, height), true);
    if (IsValid())
        ToImage (picture);
    {
        // The inner block closes the stream, and so flushes its buffer, before the file size is
        // read.
        juce::FileOutputStream out (file, 32768);
        if (! out.openedOk())
            return 0;
        if (! format.writeImageToStream (picture, out))
            return 0;
    }
    return file.getSize();
}

int64_t ImageCls::SavePng (const juce::File& file) const
{
    juce::PNGImageFormat png;
    return save (file, png);
}

//==============================================================================
}
