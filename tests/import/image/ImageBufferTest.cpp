// The image buffer: pixel rules, the framework picture conversions, sizes
// refused before allocation, and the Windows bitmap reader on files written
// here byte by byte.

#include "import/image/ImgImage.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using ImgMath::ColorRGB;
using ImgMath::ImageCls;

void put16 (std::vector<uint8_t>& b, int v) { b.push_back ((uint8_t) v); b.push_back ((uint8_t) (v >> 8)); }
void put32 (std::vector<uint8_t>& b, int64_t v) { for (int i = 0; i < 4; ++i) b.push_back ((uint8_t) (v >> (8 * i))); }

/** A bitmap file: the 14-byte header, an information header of infoSize
    (40 or larger, the rest zero), the colour table of 4-byte entries and the
    pixel bytes. */
std::vector<uint8_t> Bmp (int width, int height, int bits, int compression, const std::vector<ColorRGB>& table,
                          const std::vector<uint8_t>& pixels, int infoSize = 40)
{
    const int entry = infoSize == 40 ? 4 : 3;
    const int offset = 14 + infoSize + entry * (int) table.size();
    std::vector<uint8_t> b { 'B', 'M' };
    put32 (b, offset + (int64_t) pixels.size());
    put32 (b, 0);
    put32 (b, offset);
    put32 (b, infoSize);
    put32 (b, width);
    put32 (b, height);
    put16 (b, 1);
    put16 (b, bits);
    put32 (b, compression);
    put32 (b, (int64_t) pixels.size());
    put32 (b, 2835);
    put32 (b, 2835);
    put32 (b, (int64_t) table.size());
    put32 (b, 0);
    while ((int) b.size() < 14 + infoSize)
        b.push_back (0);
    for (const ColorRGB& c : table)
    {
        b.push_back (c.blue);
        b.push_back (c.green);
        b.push_back (c.red);
        if (entry == 4)
            b.push_back (0);
    }
    b.insert (b.end(), pixels.begin(), pixels.end());
    return b;
}

juce::File Write (const CorvantixTest::TempFolder& folder, const char* name, const std::vector<uint8_t>& bytes)
{
    const juce::File f = folder.File (name);
    f.replaceWithData (bytes.data(), bytes.size());
    return f;
}
}

TEST (ImageBuffer, PixelRulesAndBounds)
{
    ImageCls gray (4, 3, 1);
    gray.SetPixel (0, 0, 1, 1, 1);            // truncated gray of (1, 1, 1) is 0
    EXPECT_EQ (gray.GetPixelGray (0, 0), 0);
    gray.SetPixel (1, 0, ColorRGB (1, 1, 1)); // equal components are kept
    EXPECT_EQ (gray.GetPixelGray (1, 0), 1);
    gray.SetPixel (2, 0, ColorRGB (10, 20, 30));
    EXPECT_EQ (gray.GetPixelGray (2, 0), 18);

    ImageCls rgb (2, 2, 3);
    rgb.SetPixel (1, 1, 9, 8, 7);
    EXPECT_EQ (rgb.GetPixel (1, 1), ColorRGB (9, 8, 7));
    EXPECT_EQ (rgb.GetPixel (-1, 0), ColorRGB (0, 0, 0));
    uint8_t r = 5, g = 6, b = 7;
    rgb.GetPixel (2, 0, r, g, b);
    EXPECT_EQ (r + g + b, 18);                // outside: the caller's bytes stay
    rgb.SetPixel (5, 5, 1, 2, 3);             // ignored

    ImageCls copy (rgb);
    rgb.ToSingleChannel();
    EXPECT_EQ (rgb.GetChannels(), 1);
    EXPECT_EQ (rgb.GetPixelGray (1, 1), ImgMath::GrayTruncated (9, 8, 7));
    const ImageCls before (rgb);
    rgb.ToSingleChannel();
    EXPECT_EQ (std::memcmp (before.GetData(), rgb.GetData(), 4), 0);
    EXPECT_EQ (copy.GetChannels(), 3);        // copies are deep
    ImageCls empty ((const ImageCls*) nullptr);
    EXPECT_FALSE (empty.IsValid());
}

TEST (ImageBuffer, SizesAreCheckedBeforeAllocation)
{
    // 70000 x 70000 overflows 32 bits; 20000 x 20000 x 3 is above the limit.
    EXPECT_FALSE (ImageCls::IsAcceptableSize (70000, 70000, 1));
    EXPECT_FALSE (ImageCls::IsAcceptableSize (20000, 20000, 3));
    EXPECT_FALSE (ImageCls::IsAcceptableSize (0, 10, 3));
    EXPECT_FALSE (ImageCls::IsAcceptableSize (10, 10, 2));
    EXPECT_TRUE (ImageCls::IsAcceptableSize (4000, 3000, 3));
    ImageCls huge;
    EXPECT_FALSE (huge.Create (70000, 70000, 3, 0));
    EXPECT_FALSE (huge.IsValid());

    // A bitmap header that announces a huge picture is refused, not allocated.
    CorvantixTest::TempFolder folder;
    ImageCls image;
    EXPECT_EQ (image.ReadBmp (Write (folder, "huge.bmp", Bmp (60000, 60000, 24, 0, {}, { 0, 0, 0, 0 }))), 0);
    EXPECT_FALSE (image.IsValid());
}

TEST (ImageBuffer, FrameworkPictures)
{
    juce::Image picture (juce::Image::ARGB, 3, 1, true);
    picture.setPixelAt (0, 0, juce::Colour::fromRGBA (0, 0, 0, 128));
    picture.setPixelAt (1, 0, juce::Colour::fromRGBA (0, 0, 0, 126));
    picture.setPixelAt (2, 0, juce::Colour::fromRGBA (10, 20, 30, 255));
    ImageCls image;
    EXPECT_EQ (image.LoadFromImage (picture), 9);
    EXPECT_EQ (image.GetPixel (0, 0), ColorRGB (126, 126, 126));   // 0 + floor(127 x 255 / 256)
    EXPECT_EQ (image.GetPixel (1, 0), ColorRGB (255, 255, 255));
    EXPECT_EQ (image.GetPixel (2, 0), ColorRGB (10, 20, 30));

    CorvantixTest::TempFolder folder;
    const juce::File png = folder.File ("round.png");
    EXPECT_GT (image.SavePng (png), 0);
    ImageCls back;
    EXPECT_EQ (back.LoadFromFile (png), 9);
    EXPECT_EQ (back.GetPixel (2, 0), ColorRGB (10, 20, 30));
    EXPECT_EQ (back.LoadFromFile (folder.File ("missing.png")), 0);
}

TEST (ImageBuffer, BitmapReader)
{
    CorvantixTest::TempFolder folder;
    ImageCls image;

    // Two-entry black and white table: three channels; 1 bit, rows of 4 bytes.
    EXPECT_EQ (image.ReadBmp (Write (folder, "bw.bmp", Bmp (3, 2, 1, 0, { { 0, 0, 0 }, { 255, 255, 255 } },
                                                           { 0xA0, 0, 0, 0, 0x40, 0, 0, 0 }))), 18);
    EXPECT_EQ (image.GetChannels(), 3);
    EXPECT_EQ (image.GetPixel (0, 1), ColorRGB (255, 255, 255));   // first file row is the bottom row
    EXPECT_EQ (image.GetPixel (1, 1), ColorRGB (0, 0, 0));
    EXPECT_EQ (image.GetPixel (1, 0), ColorRGB (255, 255, 255));

    // A 256-entry gray ramp: one channel.
    std::vector<ColorRGB> ramp;
    for (int i = 0; i < 256; ++i)
        ramp.emplace_back ((uint8_t) i, (uint8_t) i, (uint8_t) i);
    EXPECT_EQ (image.ReadBmp (Write (folder, "gray.bmp", Bmp (2, 1, 8, 0, ramp, { 7, 200, 0, 0 }))), 2);
    EXPECT_EQ (image.GetChannels(), 1);
    EXPECT_EQ (image.GetPixelGray (1, 0), 200);

    // 24 bits, width 1: 3 pixel bytes and 1 padding byte a row.
    EXPECT_EQ (image.ReadBmp (Write (folder, "w1.bmp", Bmp (1, 2, 24, 0, {}, { 1, 2, 3, 0, 4, 5, 6, 0 }))), 6);
    EXPECT_EQ (image.GetPixel (0, 0), ColorRGB (6, 5, 4));
    EXPECT_EQ (image.GetPixel (0, 1), ColorRGB (3, 2, 1));

    // 16 bits, 5-5-5.
    EXPECT_EQ (image.ReadBmp (Write (folder, "555.bmp", Bmp (1, 1, 16, 0, {}, { 0x1F, 0x7C, 0, 0 }))), 3);
    EXPECT_EQ (image.GetPixel (0, 0), ColorRGB (248, 0, 248));

    // RLE4: an absolute run of 3 pixels takes 2 bytes and no padding; the
    // next run starts 3 columns on; no end-of-bitmap code at the end.
    const std::vector<ColorRGB> four { { 0, 0, 0 }, { 10, 10, 10 }, { 20, 20, 20 }, { 30, 30, 30 } };
    EXPECT_EQ (image.ReadBmp (Write (folder, "rle4.bmp", Bmp (6, 1, 4, 2, four, { 0, 3, 0x12, 0x30, 2, 0x11 }))), 6);
    EXPECT_EQ (image.GetPixelGray (0, 0), 10);
    EXPECT_EQ (image.GetPixelGray (1, 0), 20);
    EXPECT_EQ (image.GetPixelGray (2, 0), 30);
    EXPECT_EQ (image.GetPixelGray (3, 0), 10);
    EXPECT_EQ (image.GetPixelGray (4, 0), 10);

    // Refused: a 108-byte header, planes, "BM", a short file.
    EXPECT_EQ (image.ReadBmp (Write (folder, "v4.bmp", Bmp (1, 1, 24, 0, {}, { 0, 0, 0, 0 }, 108))), 0);
    auto planes = Bmp (1, 1, 24, 0, {}, { 0, 0, 0, 0 });
    planes[26] = 2;
    EXPECT_EQ (image.ReadBmp (Write (folder, "planes.bmp", planes)), 0);
    auto magic = Bmp (1, 1, 24, 0, {}, { 0, 0, 0, 0 });
    magic[0] = 'X';
    EXPECT_EQ (image.ReadBmp (Write (folder, "magic.bmp", magic)), 0);
    EXPECT_EQ (image.ReadBmp (Write (folder, "short.bmp", { 'B', 'M', 0 })), 0);
    EXPECT_FALSE (image.IsValid());
}
