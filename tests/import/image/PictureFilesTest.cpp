// Broken and hostile picture files through the image's file reader: each
// must leave the image empty and return 0, and a header that announces more
// than the image may hold (or far more than the file carries) is refused
// before anything is decoded.

#include "import/image/ImgImage.h"
#include "import/image/PictureFixtures.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

namespace
{
using namespace CorvantixTest::Pictures;
using ImgMath::ImageCls;

// Works on its own copy and clamps the size, because a plain resize past the end would pad the
// file with zeros instead of leaving it as it was.
Bytes Cut (Bytes b, size_t size)
{
    b.resize (std::min (size, b.size()));
    return b;
}

/** A JPEG whose frame header announces another size. */
Bytes JpegSized (int width, int height)
{
    // Only the announced size changes; the scan still holds the data of 64 x 64 pixels.
    Bytes b = JpegOf (Pattern (64, 64, false));
    const long sof = FindMarker (b, 0xc0);
    // The empty result makes the caller's check for empty bytes fail, so a missing frame header
    // can't pass as a refused picture.
    if (sof < 0)
        return {};
    // The 0xff of the marker is at sof, followed by the marker code, two length bytes and the
    // precision, so the height is at +5 and the width at +7, high byte first. 1000 is written as
    // 0x03, 0xe8.
    b[(size_t) sof + 5] = (uint8_t) (height >> 8);
    b[(size_t) sof + 6] = (uint8_t) height;
    b[(size_t) sof + 7] = (uint8_t) (width >> 8);
    b[(size_t) sof + 8] = (uint8_t) width;
    return b;
}

/** Rows of an RGB picture, each with the filter byte given. */
Bytes RgbRows (int width, int height, uint8_t filter)
{
    Bytes rows;
    for (int y = 0; y < height; ++y)
    {
        rows.push_back (filter);
        for (int x = 0; x < 3 * width; ++x)
            rows.push_back ((uint8_t) (x * 5 + y));
    }
    return rows;
}

// A single 16 x 16 frame with no control extension and no local table, so its descriptor directly
// follows the global table. The GIF cases patch bytes at offsets from there and depend on that
// layout.
Bytes GoodGif()
{
    GifFrame f;
    f.width = 16;
    f.height = 16;
    f.indices = Indices (256, 1);
    return Gif (16, 16, GrayTable(), { f });
}

/** Where the first image descriptor of GoodGif starts (after the header and the global table). */
constexpr size_t gifDescriptor = 13 + 3 * 256;

struct BrokenPicture
{
    const char* name;
    Bytes bytes;
};

std::vector<BrokenPicture> BrokenPictures()
{
    std::vector<BrokenPicture> cases;
    const Bytes png = PngOf (Pattern (64, 64, true));
    cases.push_back ({ "png-truncated.png", Cut (png, png.size() * 6 / 10) });
    // 33 bytes are the 8 of the signature and the 25 of the IHDR chunk (length 4, type 4, data 13,
    // checksum 4).
    cases.push_back ({ "png-header-only.png", Cut (png, 33) });
    // PNG defines the row filters 0 to 4, so 7 is invalid although sizes and checksums are right.
    cases.push_back ({ "png-bad-filter.png", Png (8, 8, 8, 2, RgbRows (8, 8, 7)) });
    cases.push_back ({ "png-30000.png", Png (30000, 30000, 8, 2, RgbRows (30000, 2, 0)) });
    cases.push_back ({ "png-16000.png", Png (16000, 16000, 8, 2, RgbRows (16000, 2, 0)) });
    cases.push_back ({ "png-2000000x2.png", Png (2000000, 2, 8, 6, Bytes (4000, 0)) });
    // One gray row takes 50001 bytes with its filter byte. The 300001 bytes given here fall just
    // short of six rows out of 50000.
    cases.push_back ({ "png-50000-big-data.png", Png (50000, 50000, 8, 0, RgbRows (100000, 1, 0)) });
    // A text chunk that announces 1.5 GB in a file of a few hundred bytes.
    Bytes text = Png (8, 8, 8, 2, RgbRows (8, 8, 0), { { "tEXt", { 'a', 0, 'b' } } });
    // The extra chunk starts right after IHDR, at 33, with its big-endian length. Its 3 becomes
    // 0x60000003; the chunk checksum covers only type and data, so it still matches.
    text[33] = 0x60;
    cases.push_back ({ "png-huge-text-chunk.png", text });

    const Bytes jpeg = JpegOf (Pattern (64, 64, false));
    const long sos = FindMarker (jpeg, 0xda);
    cases.push_back ({ "jpeg-header-cut.jpg", Cut (jpeg, 120) });
    // Six bytes keep the marker, the segment length, the component count and one component id, so
    // the file stops inside the scan header.
    cases.push_back ({ "jpeg-cut-before-scan.jpg", Cut (jpeg, sos > 0 ? (size_t) sos + 6 : 0) });
    cases.push_back ({ "jpeg-end-cut.jpg", Cut (jpeg, jpeg.size() * 6 / 10) });
    cases.push_back ({ "jpeg-65500.jpg", JpegSized (65500, 65500) });
    cases.push_back ({ "jpeg-16000.jpg", JpegSized (16000, 16000) });
    cases.push_back ({ "jpeg-64-says-1000.jpg", JpegSized (1000, 1000) });
    cases.push_back ({ "jpeg-zero-height.jpg", JpegSized (64, 0) });

    const Bytes gif = GoodGif();
    Bytes noise = gif;
    // The descriptor takes 10 bytes, then come the code size and the length of the first block.
    // Starting at +12 keeps both, so the blocks still add up and only the codes are bad: nine set
    // bits read as 511.
    for (size_t i = gifDescriptor + 10 + 2; i < gifDescriptor + 10 + 60; ++i)
        noise[i] = 0xff;
    cases.push_back ({ "gif-broken-lzw.gif", noise });
    cases.push_back ({ "gif-lzw-cut.gif", Cut (gif, gifDescriptor + 10 + 100) });
    // Six bytes end after the low byte of the frame width.
    cases.push_back ({ "gif-descriptor-cut.gif", Cut (gif, gifDescriptor + 6) });
    Bytes localTable = gif;
    localTable[gifDescriptor + 9] = 0x87; // a local table of 256 entries the file does not hold
    // The table needs 768 bytes, but only 300 follow the descriptor.
    localTable.resize (gifDescriptor + 10 + 300);
    cases.push_back ({ "gif-local-table-cut.gif", localTable });
    Bytes zero = gif;
    // The frame width is at +5 and +6 and the height at +7 and +8, low byte first.
    zero[gifDescriptor + 5] = zero[gifDescriptor + 6] = 0;
    cases.push_back ({ "gif-zero-width.gif", zero });
    Bytes huge = gif;
    for (size_t i = gifDescriptor + 5; i < gifDescriptor + 9; ++i)
        huge[i] = 0xff;
    cases.push_back ({ "gif-huge-descriptor.gif", huge });
    Bytes hugeScreen = gif;
    // The screen width and height follow the six signature bytes; the frame itself stays 16 x 16.
    hugeScreen[6] = hugeScreen[7] = hugeScreen[8] = hugeScreen[9] = 0xff;
    cases.push_back ({ "gif-huge-screen.gif", hugeScreen });
    GifFrame big;
    big.width = 16000;
    big.height = 16000;
    big.indices = Indices (300, 2);
    cases.push_back ({ "gif-16000-little-data.gif", Gif (16, 16, GrayTable(), { big }) });
    return cases;
}
}

TEST (PictureFiles, BrokenAndHostilePicturesLeaveTheImageEmpty)
{
    const CorvantixTest::TempFolder folder;
    for (const BrokenPicture& c : BrokenPictures())
    {
        SCOPED_TRACE (c.name);
        ASSERT_FALSE (c.bytes.empty());
        const juce::File file = folder.File (c.name);
        ASSERT_TRUE (file.replaceWithData (c.bytes.data(), c.bytes.size()));
        // Starts with a size of its own, so the checks below show that a failed load clears what
        // the image held before.
        ImageCls image (2, 2, 3);
        juce::String error;
        EXPECT_EQ (image.LoadFromFile (file, error), 0);
        EXPECT_FALSE (image.IsValid());
        EXPECT_EQ (image.GetWidth(), 0);
        EXPECT_FALSE (error.isEmpty());
    }
}

// The counterpart of the test above: a reader that refused everything would pass there but fail
// here.
TEST (PictureFiles, WellFormedPicturesOfEachFormatStillLoad)
{
    const CorvantixTest::TempFolder folder;
    const std::vector<BrokenPicture> good {
        { "good.png", PngOf (Pattern (64, 48, true)) },
        { "good.jpg", JpegOf (Pattern (64, 48, false)) },
        { "good.gif", GoodGif() },
    };
    for (const BrokenPicture& c : good)
    {
        SCOPED_TRACE (c.name);
        const juce::File file = folder.File (c.name);
        ASSERT_TRUE (file.replaceWithData (c.bytes.data(), c.bytes.size()));
        ImageCls image;
        EXPECT_GT (image.LoadFromFile (file), 0);
        EXPECT_TRUE (image.IsValid());
    }
}
