// The picture loader: well-formed pictures of every kind the formats allow
// come out pixel for pixel as the framework's decoders gave them, headers are
// read before anything is decoded, and a refusal says why.

#include "import/image/ImgImage.h"
#include "import/image/PictureFixtures.h"
#include "import/image/PictureLoader.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

namespace
{
using namespace CorvantixTest::Pictures;
using ImgMath::PictureFormat;
using ImgMath::PictureHeader;
using ImgMath::PictureLoader;

/** Rows of a picture of the given bytes per row, each row filtered with the filter given. */
Bytes Rows (int rowBytes, int height, uint8_t filter, int seed)
{
    Bytes rows;
    for (int y = 0; y < height; ++y)
    {
        rows.push_back (filter);
        // The bytes are stored as already filtered data, not computed from pixels. Any value is
        // valid there, since undoing a filter works modulo 256. rowBytes leaves out the filter
        // byte and must be the packed row size rounded up to whole bytes.
        for (int x = 0; x < rowBytes; ++x)
            rows.push_back ((uint8_t) ((x * 31 + y * 17 + seed) & 0xff));
    }
    return rows;
}

Bytes Palette (int entries)
{
    Bytes p;
    for (int i = 0; i < entries; ++i)
    {
        // Red and blue wrap around in a long table: entry 86 gets red 258 - 256 = 2.
        p.push_back ((uint8_t) (i * 3));
        p.push_back ((uint8_t) (255 - i));
        p.push_back ((uint8_t) (i * 7));
    }
    return p;
}

struct Good
{
    // Also the name of the file the test writes.
    const char* name;
    Bytes bytes;
};

std::vector<Good> GoodPictures()
{
    std::vector<Good> c;
    c.push_back ({ "rgb.png", PngOf (Pattern (37, 21, false)) });
    c.push_back ({ "argb.png", PngOf (Pattern (37, 21, true)) });
    c.push_back ({ "gray8.png", Png (13, 9, 8, 0, Rows (13, 9, 0, 1)) });
    // Two samples per pixel make 13 * 2 = 26 bytes a row. The filters 0 to 4 are spread over the
    // PNG cases, so that each is undone at least once.
    c.push_back ({ "gray-alpha.png", Png (13, 9, 8, 4, Rows (26, 9, 1, 2)) });
    // 13 pixels of one bit fill two bytes, with three bits left over at the end of each row.
    c.push_back ({ "gray1.png", Png (13, 9, 1, 0, Rows (2, 9, 0, 3)) });
    // For a gray picture tRNS holds one 16-bit sample, high byte first: gray 40 becomes
    // transparent.
    c.push_back ({ "gray-trns.png", Png (13, 9, 8, 0, Rows (13, 9, 2, 4), { { "tRNS", { 0, 40 } } }) });
    // 11 pixels of three 16-bit samples make 66 bytes a row; the RGBA case below has four samples
    // and so 88.
    c.push_back ({ "rgb16-paeth.png", Png (11, 7, 16, 2, Rows (66, 7, 4, 5)) });
    c.push_back ({ "rgba16-average.png", Png (11, 7, 16, 6, Rows (88, 7, 3, 6)) });
    // 15 pixels of four bits need 7.5 bytes, hence 8. The 16 entries cover every index four bits
    // can express, so no pixel points outside the palette.
    c.push_back ({ "palette4.png", Png (15, 6, 4, 3, Rows (8, 6, 0, 7), { { "PLTE", Palette (16) } }) });
    // The tRNS bytes are the alpha values of the first four entries; the entries after them stay
    // opaque.
    c.push_back ({ "palette8-trns.png", Png (15, 6, 8, 3, Rows (15, 6, 0, 8),
                                            { { "PLTE", Palette (256) }, { "tRNS", { 0, 128, 255, 7 } } }) });
    // Adam7 on a 1 x 1 picture is one pass of one pixel.
    c.push_back ({ "interlaced.png", Png (1, 1, 8, 2, { 0, 10, 20, 30 }, {}, 1) });

    c.push_back ({ "colour.jpg", JpegOf (Pattern (45, 33, false)) });
    c.push_back ({ "large.jpg", JpegOf (Pattern (300, 200, false)) });

    GifFrame plain;
    plain.width = 23;
    plain.height = 17;
    plain.indices = Indices (23 * 17, 1);
    c.push_back ({ "plain.gif", Gif (23, 17, GrayTable(), { plain }) });
    GifFrame transparent = plain;
    transparent.transparent = 5;
    c.push_back ({ "transparent.gif", Gif (23, 17, GrayTable(), { transparent }) });
    GifFrame interlaced = plain;
    interlaced.interlaced = true;
    c.push_back ({ "interlaced.gif", Gif (23, 17, GrayTable(), { interlaced }) });
    GifFrame local = plain;
    local.local = { juce::Colours::red, juce::Colours::green, juce::Colours::blue, juce::Colours::white };
    // Every index must stay below the four entries of the local table; 2 is blue. The code size
    // remains 8 bits despite the small table.
    local.indices = std::vector<uint8_t> (23 * 17, 2);
    GifFrame second = plain;
    second.indices = Indices (23 * 17, 9);
    // The screen is larger than both 23 x 17 frames, so part of it is covered by neither.
    c.push_back ({ "two-frames-local-table.gif", Gif (30, 30, GrayTable(), { local, second }) });
    GifFrame wide;
    wide.width = 600;
    wide.height = 3;
    // 1800 literal codes need a new clear code after every 253 and pack into 2036 bytes, so the
    // decoder has to carry codes across eight data blocks.
    wide.indices = Indices (1800, 4);
    c.push_back ({ "wide.gif", Gif (600, 3, GrayTable(), { wide }) });
    return c;
}

// The checks on validity, format and size come first because the loop uses the bounds and pixel
// stride of one picture for both. A failed ASSERT leaves only this function, so the caller goes
// on. Pixels are compared one by one, which keeps row padding out of the result, and counted, so a
// wrong picture gives one failure instead of thousands.
void ExpectSamePixels (const juce::Image& expected, const juce::Image& actual)
{
    ASSERT_TRUE (expected.isValid());
    ASSERT_TRUE (actual.isValid());
    ASSERT_EQ (expected.getFormat(), actual.getFormat());
    ASSERT_EQ (expected.getWidth(), actual.getWidth());
    ASSERT_EQ (expected.getHeight(), actual.getHeight());
    const juce::Image::BitmapData a (expected, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData b (actual, juce::Image::BitmapData::readOnly);
    int differences = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            if (std::memcmp (a.getPixelPointer (x, y), b.getPixelPointer (x, y), (size_t) a.pixelStride) != 0)
                ++differences;
    EXPECT_EQ (differences, 0);
}
}

TEST (PictureLoader, WellFormedPicturesDecodeAsTheFrameworkDecodedThem)
{
    const CorvantixTest::TempFolder folder;
    for (const Good& c : GoodPictures())
    {
        SCOPED_TRACE (c.name);
        const juce::File file = folder.File (c.name);
        ASSERT_TRUE (file.replaceWithData (c.bytes.data(), c.bytes.size()));
        juce::String error;
        const juce::Image mine = PictureLoader::Load (file, error);
        EXPECT_TRUE (error.isEmpty()) << error;
        const juce::Image framework = juce::ImageFileFormat::loadFrom (file);
        // The framework's picture goes in as the expected one and must be valid, so two failed
        // decodes don't count as equal.
        ExpectSamePixels (framework, mine);

        // The tracing image is made from the decoded picture as before.
        ImgMath::ImageCls ours, theirs;
        ASSERT_GT (ours.LoadFromFile (file), 0);
        ASSERT_GT (theirs.LoadFromImage (framework), 0);
        // Equal byte counts are required before memcmp, which would otherwise read past the
        // shorter buffer.
        ASSERT_EQ (ours.GetByteCount(), theirs.GetByteCount());
        EXPECT_EQ (std::memcmp (ours.GetData(), theirs.GetData(), (size_t) ours.GetByteCount()), 0);
    }
}

TEST (PictureLoader, APngThatLosesOnlyItsEndChunkStillGivesThePicture)
{
    const Bytes whole = PngOf (Pattern (20, 10, false));
    // IEND carries no data, so it is 12 bytes: length, type and checksum, 4 each.
    const Bytes noEnd (whole.begin(), whole.end() - 12);
    juce::String error;
    const juce::Image expected = PictureLoader::Decode (whole.data(), whole.size(), error);
    ExpectSamePixels (expected, PictureLoader::Decode (noEnd.data(), noEnd.size(), error));
}

TEST (PictureLoader, HeadersAreReadBeforeTheDecode)
{
    struct Case
    {
        const char* what;
        Bytes bytes;
        bool ok;
        PictureFormat format;
        // Compared only when width is above 0; zero marks cases whose size isn't checked.
        int64_t width, height;
    };
    GifFrame frame;
    frame.width = 4;
    frame.height = 4;
    frame.indices = Indices (16, 0);
    GifFrame hugeFrame = frame;
    // Keeps the 16 indices of the small frame while announcing 1.6 billion pixels.
    hugeFrame.width = hugeFrame.height = 40000;
    const Bytes jpeg = JpegOf (Pattern (70, 50, false));
    const std::vector<Case> cases {
        { "png", PngOf (Pattern (70, 50, false)), true, PictureFormat::png, 70, 50 },
        { "png 2^31", Png (0x80000000u, 1, 8, 0, Bytes (10, 0)), false, PictureFormat::png, 0, 0 },
        { "png 0 x 5", Png (0, 5, 8, 0, Bytes (10, 0)), false, PictureFormat::png, 0, 0 },
        { "jpeg", jpeg, true, PictureFormat::jpeg, 70, 50 },
        { "gif", Gif (9, 8, GrayTable(), { frame }), true, PictureFormat::gif, 9, 8 },
        // The second frame asks for 40000 x 40000: refused though the first is fine.
        { "gif second frame", Gif (9, 8, GrayTable(), { frame, hugeFrame }), false, PictureFormat::gif, 9, 8 },
        { "bmp", { 'B', 'M', 0, 0 }, true, PictureFormat::bmp, 0, 0 },
        { "text", { 'h', 'e', 'l', 'l', 'o' }, false, PictureFormat::unknown, 0, 0 },
        { "empty", {}, false, PictureFormat::unknown, 0, 0 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE (c.what);
        PictureHeader header;
        juce::String error;
        EXPECT_EQ (PictureLoader::ReadHeader (c.bytes.data(), c.bytes.size(), header, error), c.ok);
        // The format must be recognised even when the header is refused, and the GIF with the huge
        // second frame must still report its 9 x 8 screen.
        EXPECT_EQ (header.format, c.format);
        EXPECT_EQ (error.isEmpty(), c.ok) << error;
        if (c.width > 0)
        {
            EXPECT_EQ (header.width, c.width);
            EXPECT_EQ (header.height, c.height);
        }
        // A BMP header is accepted, but Decode gives no picture for it, so it is checked along
        // with the refused ones.
        if (! c.ok || c.format == PictureFormat::bmp)
        {
            EXPECT_FALSE (PictureLoader::Decode (c.bytes.data(), c.bytes.size(), error).isValid());
        }
    }
}

TEST (PictureLoader, ARefusalSaysWhy)
{
    const CorvantixTest::TempFolder folder;
    const juce::File huge = folder.File ("huge.png");
    // The 100 bytes don't fill even one row of 90001, but the message must name the announced
    // size.
    const Bytes b = Png (30000, 30000, 8, 2, Bytes (100, 0));
    ASSERT_TRUE (huge.replaceWithData (b.data(), b.size()));
    juce::String error;
    ImgMath::ImageCls image;
    EXPECT_EQ (image.LoadFromFile (huge, error), 0);
    EXPECT_TRUE (error.contains ("30000 x 30000")) << error;

    const juce::File broken = folder.File ("broken.png");
    // 24 bytes are a full row of 8 RGB pixels, so the filter byte 9, outside 0 to 4, is the only
    // fault and the message must mention it.
    const Bytes f = Png (8, 8, 8, 2, Rows (24, 8, 9, 0));
    ASSERT_TRUE (broken.replaceWithData (f.data(), f.size()));
    EXPECT_FALSE (PictureLoader::Load (broken, error).isValid());
    EXPECT_TRUE (error.contains ("filter")) << error;

    EXPECT_FALSE (PictureLoader::Load (folder.File ("missing.png"), error).isValid());
    EXPECT_FALSE (error.isEmpty());
}
