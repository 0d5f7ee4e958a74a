#include "import/image/PictureLoader.h"

#include "import/image/ImgImage.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

#include <gif_lib.h>
#include <jpeglib.h>
#include <jerror.h>
#include <png.h>

// The decoders below call C libraries that report a fatal error through a
// callback which must not return. Each leaves with longjmp to the jump point
// its decode set, so the frame that calls setjmp holds no object with a
// destructor that the jump would skip: the buffers, the picture and its
// bitmap access live in a context made by the caller, and the library's own
// state is destroyed after the jump.
namespace ImgMath
{
namespace
{
uint32_t be32 (const uint8_t* p) noexcept { return ((uint32_t) p[0] << 24) | ((uint32_t) p[1] << 16) | ((uint32_t) p[2] << 8) | p[3]; }
uint16_t be16 (const uint8_t* p) noexcept { return (uint16_t) ((p[0] << 8) | p[1]); }
uint16_t le16 (const uint8_t* p) noexcept { return (uint16_t) (p[0] | (p[1] << 8)); }

const uint8_t pngSignature[8] = { 0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a };

PictureFormat formatOf (const uint8_t* data, size_t size) noexcept
{
    if (size >= 8 && std::memcmp (data, pngSignature, 8) == 0)
        return PictureFormat::png;
    if (size >= 3 && data[0] == 0xff && data[1] == 0xd8 && data[2] == 0xff)
        return PictureFormat::jpeg;
    if (size >= 6 && (std::memcmp (data, "GIF87a", 6) == 0 || std::memcmp (data, "GIF89a", 6) == 0))
        return PictureFormat::gif;
    if (size >= 2 && data[0] == 'B' && data[1] == 'M')
        return PictureFormat::bmp;
    return PictureFormat::unknown;
}

bool acceptableSize (int64_t width, int64_t height, juce::String& error)
{
    if (width <= 0 || height <= 0)
    {
        error = "the picture's header gives no size";
        return false;
    }
    // The decode makes a framework picture and then an image of 3 bytes a pixel.
    if (! ImageCls::IsAcceptableSize (width, height, 3))
    {
        error = "the picture is larger than " + juce::String ((juce::int64) (ImageCls::maxBytes >> 20)) + " MB ("
              + juce::String ((juce::int64) width) + " x " + juce::String ((juce::int64) height) + ")";
        return false;
    }
    return true;
}

bool tooShort (juce::String& error)
{
    error = "the picture's file is too short for the size its header gives";
    return false;
}

//==============================================================================
// Headers.

bool readPngHeader (const uint8_t* data, size_t size, PictureHeader& h, juce::String& error)
{
    // The signature, then IHDR: length 13, type, width, height, bit depth,
    // colour type, compression, filter, interlace.
    if (size < 8 + 8 + 13 || be32 (data + 8) != 13 || std::memcmp (data + 12, "IHDR", 4) != 0)
    {
        error = "the PNG header is missing or broken";
        return false;
    }
    const uint8_t* ihdr = data + 16;
    h.width = be32 (ihdr);
    h.height = be32 (ihdr + 4);
    if (h.width > 0x7fffffff || h.height > 0x7fffffff || ! acceptableSize (h.width, h.height, error))
    {
        if (error.isEmpty())
            error = "the PNG header gives a size out of range";
        return false;
    }
    // The decoder makes a chunk's buffer from the length the chunk announces,
    // before it reads the chunk: a chunk longer than the rest of the file
    // (a cut file, or a text chunk that asks for gigabytes) is refused here.
    for (size_t p = 8; p + 8 <= size;)
    {
        const uint32_t length = be32 (data + p);
        if (length > 0x7fffffffu || (uint64_t) length + 12 > size - p)
        {
            error = "a PNG chunk is longer than the file";
            return false;
        }
        if (std::memcmp (data + p + 4, "IEND", 4) == 0)
            break;
        p += (size_t) length + 12;
    }
    const int depth = ihdr[8], colourType = ihdr[9];
    const int samples = colourType == 2 ? 3 : colourType == 4 ? 2 : colourType == 6 ? 4 : 1;
    // Deflate gives at most 1032 bytes for one: a file that holds less than
    // that share of the filtered rows cannot hold the picture.
    const int64_t rowBytes = 1 + (h.width * samples * depth + 7) / 8;
    if (rowBytes * h.height > (int64_t) size * 1032 + 4096)
        return tooShort (error);
    return true;
}

bool isStartOfFrame (int marker) noexcept
{
    return marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
}

bool readJpegHeader (const uint8_t* data, size_t size, PictureHeader& h, juce::String& error)
{
    // The markers up to the first frame header; every marker segment but the
    // stand-alone ones carries its own length.
    size_t p = 2;
    for (;;)
    {
        while (p < size && data[p] != 0xff)
            ++p;
        while (p < size && data[p] == 0xff)
            ++p;
        if (p >= size)
            break;
        const int marker = data[p++];
        if (marker == 0x01 || (marker >= 0xd0 && marker <= 0xd8))
            continue;
        if (marker == 0xd9 || marker == 0xda || p + 2 > size)
            break;
        const size_t length = be16 (data + p);
        if (length < 2 || p + length > size)
            break;
        if (isStartOfFrame (marker))
        {
            if (length < 8)
                break;
            h.height = be16 (data + p + 3);
            h.width = be16 (data + p + 5);
            if (! acceptableSize (h.width, h.height, error))
                return false;
            // With Huffman coding every 8 x 8 block of a component costs at
            // least one bit in the scan that brings its first coefficient,
            // and the largest component has at least half the blocks of the
            // picture: a file shorter than that cannot hold it. (Arithmetic
            // coding, the frame types 0xc9 and up, has no such floor.)
            const int64_t blocks = ((h.width + 7) / 8) * ((h.height + 7) / 8);
            if (marker < 0xc9 && (int64_t) size * 16 < blocks)
                return tooShort (error);
            return true;
        }
        p += length;
    }
    error = "the JPEG frame header is missing or broken";
    return false;
}

bool readGifHeader (const uint8_t* data, size_t size, PictureHeader& h, juce::String& error)
{
    if (size < 13)
    {
        error = "the GIF header is missing or broken";
        return false;
    }
    h.width = le16 (data + 6);
    h.height = le16 (data + 8);
    if (! acceptableSize (h.width, h.height, error))
        return false;
    // Every image descriptor is checked, so that no frame of the file asks
    // for more than the picture may hold. A structure that breaks off ends the
    // walk: the decode reports it.
    size_t p = 13;
    if ((data[10] & 0x80) != 0)
        p += (size_t) 3 << ((data[10] & 7) + 1);
    int64_t pixels = 0;
    auto skipSubBlocks = [&] {
        while (p < size && data[p] != 0)
            p += (size_t) data[p] + 1;
        ++p;
    };
    while (p < size)
    {
        const uint8_t kind = data[p++];
        if (kind == 0x3b)
            break;
        if (kind == 0x21)
        {
            ++p;
            skipSubBlocks();
        }
        else if (kind == 0x2c)
        {
            if (p + 9 > size)
                break;
            const int64_t w = le16 (data + p + 4), hgt = le16 (data + p + 6);
            if (! acceptableSize (w, hgt, error))
            {
                error = "a GIF image descriptor: " + error;
                return false;
            }
            pixels += w * hgt;
            const uint8_t flags = data[p + 8];
            p += 9;
            if ((flags & 0x80) != 0)
                p += (size_t) 3 << ((flags & 7) + 1);
            ++p; // the LZW code size
            skipSubBlocks();
        }
        else
            break;
    }
    // One 12-bit code stands for at most 4096 pixels.
    if (pixels > (int64_t) size * 4096 / 3 * 2 + 65536)
        return tooShort (error);
    return true;
}

//==============================================================================
// PNG.

struct PngContext
{
    const uint8_t* data = nullptr;
    size_t size = 0;
    size_t position = 0;
    char message[200] = {};
    std::jmp_buf jump;
    std::vector<uint8_t> pixels;
    std::vector<png_bytep> rows;
    juce::Image image;
    std::optional<juce::Image::BitmapData> out;
    bool rowsDone = false;
};

void pngRead (png_structp png, png_bytep out, png_size_t length)
{
    auto* c = static_cast<PngContext*> (png_get_io_ptr (png));
    if (length > c->size - c->position)
        png_error (png, "the file ends inside the picture");
    std::memcpy (out, c->data + c->position, length);
    c->position += length;
}

void pngError (png_structp png, png_const_charp message)
{
    auto* c = static_cast<PngContext*> (png_get_error_ptr (png));
    std::snprintf (c->message, sizeof (c->message), "%s", message != nullptr ? message : "");
    std::longjmp (c->jump, 1);
}

void pngWarning (png_structp, png_const_charp) {}

/** Fills row y of the picture from libpng's RGBA bytes, as the framework's
    PNG reader did: premultiplied ARGB with alpha, RGB without. */
void putPngRow (juce::Image::BitmapData& out, int y, const uint8_t* src, bool alpha)
{
    uint8_t* dest = out.getLinePointer (y);
    for (int x = 0; x < out.width; ++x, src += 4, dest += out.pixelStride)
    {
        if (alpha)
        {
            reinterpret_cast<juce::PixelARGB*> (dest)->setARGB (src[3], src[0], src[1], src[2]);
            reinterpret_cast<juce::PixelARGB*> (dest)->premultiply();
        }
        else
            reinterpret_cast<juce::PixelRGB*> (dest)->setARGB (0, src[0], src[1], src[2]);
    }
}

bool decodePng (png_structp png, png_infop info, PngContext& c)
{
    // A file broken only after its last row (a lost end chunk) still gives
    // the whole picture.
    if (setjmp (c.jump) != 0)
        return c.rowsDone;
    png_set_read_fn (png, &c, pngRead);
    png_read_info (png, info);
    png_uint_32 width = 0, height = 0;
    int depth = 0, colourType = 0, interlace = 0;
    png_get_IHDR (png, info, &width, &height, &depth, &colourType, &interlace, nullptr, nullptr);
    if (depth == 16)
        png_set_strip_16 (png);
    if (colourType == PNG_COLOR_TYPE_PALETTE || depth < 8)
        png_set_expand (png);
    if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb (png);
    png_bytep transAlpha = nullptr;
    png_color_16p transColour = nullptr;
    int transCount = 0;
    png_get_tRNS (png, info, &transAlpha, &transCount, &transColour);
    if (png_get_valid (png, info, PNG_INFO_tRNS))
        png_set_expand (png);
    png_set_add_alpha (png, 0xff, PNG_FILLER_AFTER);
    const int passes = png_set_interlace_handling (png);
    png_read_update_info (png, info);

    const bool alpha = (colourType & PNG_COLOR_MASK_ALPHA) != 0 || transCount != 0;
    c.image = juce::Image (alpha ? juce::Image::ARGB : juce::Image::RGB, (int) width, (int) height, alpha);
    c.image.getProperties()->set ("originalImageHadAlpha", c.image.hasAlphaChannel());
    const bool imageAlpha = c.image.hasAlphaChannel();
    {
        juce::Image::BitmapData& out = c.out.emplace (c.image, juce::Image::BitmapData::writeOnly);
        const size_t stride = (size_t) width * 4;
        if (passes == 1)
        {
            // Row by row: the picture itself is the only full-size buffer.
            c.pixels.resize (stride);
            for (png_uint_32 y = 0; y < height; ++y)
            {
                png_read_row (png, c.pixels.data(), nullptr);
                putPngRow (out, (int) y, c.pixels.data(), imageAlpha);
            }
        }
        else
        {
            c.pixels.resize (stride * height);
            c.rows.resize (height);
            for (png_uint_32 y = 0; y < height; ++y)
                c.rows[y] = c.pixels.data() + stride * y;
            png_read_image (png, c.rows.data());
            for (png_uint_32 y = 0; y < height; ++y)
                putPngRow (out, (int) y, c.rows[y], imageAlpha);
        }
    }
    c.out.reset();
    c.rowsDone = true;
    png_read_end (png, nullptr);
    return true;
}

juce::Image readPng (const uint8_t* data, size_t size, juce::String& error)
{
    PngContext c;
    c.data = data;
    c.size = size;
    png_structp png = png_create_read_struct (PNG_LIBPNG_VER_STRING, &c, pngError, pngWarning);
    if (png == nullptr)
    {
        error = "the PNG decoder cannot start";
        return {};
    }
    png_infop info = png_create_info_struct (png);
    const bool ok = info != nullptr && decodePng (png, info, c);
    png_destroy_read_struct (&png, info != nullptr ? &info : nullptr, nullptr);
    if (! ok)
    {
        error = "the PNG picture is broken (" + juce::String (c.message) + ")";
        return {};
    }
    return c.image;
}

//==============================================================================
// JPEG.

struct JpegContext
{
    jpeg_error_mgr errors {};
    jpeg_source_mgr source {};
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX] = {};
    JOCTET fakeEnd[2] = { 0xff, JPEG_EOI };
    std::vector<uint8_t> row;
    juce::Image image;
    std::optional<juce::Image::BitmapData> out;
};

JpegContext& contextOf (j_common_ptr info) { return *static_cast<JpegContext*> (info->client_data); }

void jpegErrorExit (j_common_ptr info)
{
    JpegContext& c = contextOf (info);
    (*info->err->format_message) (info, c.message);
    std::longjmp (c.jump, 1);
}

/** Warnings pass (a little stray data between segments is common), except
    the one that the picture's data stopped before its rows were complete:
    the decoder would go on and make up the rest. */
void jpegMessage (j_common_ptr info, int level)
{
    if (level < 0 && info->err->msg_code == JWRN_HIT_MARKER)
        jpegErrorExit (info);
}
void jpegOutput (j_common_ptr) {}
void jpegInit (j_decompress_ptr) {}
void jpegTerm (j_decompress_ptr) {}

boolean jpegFill (j_decompress_ptr info)
{
    // The whole file was handed over at the start. A picture that ends
    // before its last row is broken; one that ends after it only lacks its
    // end marker, which is given here.
    // (205 is the decoder's state while it hands out rows, DSTATE_SCANNING of
    // its private header; before that the whole file is still to be read.)
    if (info->output_scanline < info->output_height || info->global_state < 205)
        ERREXIT (info, JERR_INPUT_EOF);
    JpegContext& c = contextOf ((j_common_ptr) info);
    info->src->next_input_byte = c.fakeEnd;
    info->src->bytes_in_buffer = 2;
    return TRUE;
}

void jpegSkip (j_decompress_ptr info, long count)
{
    if (count <= 0)
        return;
    jpeg_source_mgr* s = info->src;
    while ((size_t) count > s->bytes_in_buffer)
    {
        count -= (long) s->bytes_in_buffer;
        (void) (*s->fill_input_buffer) (info);
    }
    s->next_input_byte += count;
    s->bytes_in_buffer -= (size_t) count;
}

bool decodeJpeg (jpeg_decompress_struct& info, JpegContext& c, const uint8_t* data, size_t size, int64_t memoryLimit)
{
    if (setjmp (c.jump) != 0)
        return false;
    jpeg_create_decompress (&info);
    info.client_data = &c;
    info.mem->max_memory_to_use = (long) memoryLimit;
    c.source.init_source = jpegInit;
    c.source.fill_input_buffer = jpegFill;
    c.source.skip_input_data = jpegSkip;
    c.source.resync_to_restart = jpeg_resync_to_restart;
    c.source.term_source = jpegTerm;
    c.source.next_input_byte = data;
    c.source.bytes_in_buffer = size;
    info.src = &c.source;

    jpeg_read_header (&info, TRUE);
    jpeg_calc_output_dimensions (&info);
    const int width = (int) info.output_width, height = (int) info.output_height;
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress (&info);
    if (info.output_components != 3)
        ERREXIT (&info, JERR_BAD_J_COLORSPACE);

    c.image = juce::Image (juce::Image::RGB, width, height, false);
    c.image.getProperties()->set ("originalImageHadAlpha", false);
    const bool imageAlpha = c.image.hasAlphaChannel();
    c.row.resize ((size_t) width * 3);
    {
        juce::Image::BitmapData& out = c.out.emplace (c.image, juce::Image::BitmapData::writeOnly);
        for (int y = 0; y < height; ++y)
        {
            JSAMPROW rows[1] = { c.row.data() };
            if (jpeg_read_scanlines (&info, rows, 1) != 1)
                ERREXIT (&info, JERR_INPUT_EOF);
            const uint8_t* src = c.row.data();
            uint8_t* dest = out.getLinePointer (y);
            for (int x = 0; x < width; ++x, src += 3, dest += out.pixelStride)
            {
                if (imageAlpha)
                {
                    reinterpret_cast<juce::PixelARGB*> (dest)->setARGB (0xff, src[0], src[1], src[2]);
                    reinterpret_cast<juce::PixelARGB*> (dest)->premultiply();
                }
                else
                    reinterpret_cast<juce::PixelRGB*> (dest)->setARGB (0xff, src[0], src[1], src[2]);
            }
        }
    }
    c.out.reset();
    jpeg_finish_decompress (&info);
    return true;
}

juce::Image readJpeg (const uint8_t* data, size_t size, const PictureHeader& header, juce::String& error)
{
    JpegContext c;
    jpeg_decompress_struct info {};
    info.err = jpeg_std_error (&c.errors);
    c.errors.error_exit = jpegErrorExit;
    c.errors.emit_message = jpegMessage;
    c.errors.output_message = jpegOutput;
    info.client_data = &c;
    // The decoder's own buffers (the whole picture's coefficients for a
    // progressive file) stay within a few times the picture.
    const int64_t limit = header.width * header.height * 8 + ((int64_t) 32 << 20);
    const bool ok = decodeJpeg (info, c, data, size, limit);
    jpeg_destroy_decompress (&info);
    if (! ok)
    {
        error = "the JPEG picture is broken (" + juce::String (c.message) + ")";
        return {};
    }
    return c.image;
}

//==============================================================================
// GIF.

struct GifSource
{
    const uint8_t* data = nullptr;
    size_t size = 0;
    size_t position = 0;
};

int gifRead (GifFileType* gif, GifByteType* out, int length)
{
    auto* s = static_cast<GifSource*> (gif->UserData);
    const size_t n = juce::jmin ((size_t) juce::jmax (0, length), s->size - s->position);
    std::memcpy (out, s->data + s->position, n);
    s->position += n;
    return (int) n;
}

juce::String gifError (int code)
{
    const char* text = GifErrorString (code);
    return "the GIF picture is broken (" + juce::String (text != nullptr ? text : "unknown error") + ")";
}

/** The first picture of the file, as the framework's GIF reader gave it: the
    size of its image descriptor, its colours from the local table over the
    global one, and the transparent colour of a control extension before it
    (which makes an ARGB picture). */
juce::Image decodeGif (GifFileType* gif, juce::String& error)
{
    int transparent = -1;
    for (;;)
    {
        GifRecordType record = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType (gif, &record) == GIF_ERROR)
        {
            error = gifError (gif->Error);
            return {};
        }
        if (record == TERMINATE_RECORD_TYPE)
        {
            error = "the GIF file holds no picture";
            return {};
        }
        if (record == EXTENSION_RECORD_TYPE)
        {
            int code = 0;
            GifByteType* block = nullptr;
            if (DGifGetExtension (gif, &code, &block) == GIF_ERROR)
            {
                error = gifError (gif->Error);
                return {};
            }
            if (code == GRAPHICS_EXT_FUNC_CODE && block != nullptr && block[0] >= 4 && (block[1] & 1) != 0)
                transparent = block[4];
            while (block != nullptr)
                if (DGifGetExtensionNext (gif, &block) == GIF_ERROR)
                {
                    error = gifError (gif->Error);
                    return {};
                }
            continue;
        }
        if (record != IMAGE_DESC_RECORD_TYPE)
            continue;

        if (DGifGetImageDesc (gif) == GIF_ERROR)
        {
            error = gifError (gif->Error);
            return {};
        }
        const int width = gif->Image.Width, height = gif->Image.Height;
        if (! acceptableSize (width, height, error))
            return {};

        juce::PixelARGB palette[256];
        for (auto& p : palette)
            p.setARGB (0xff, 0, 0, 0);
        for (const ColorMapObject* map : { (const ColorMapObject*) gif->SColorMap, (const ColorMapObject*) gif->Image.ColorMap })
            if (map != nullptr)
                for (int i = 0; i < juce::jmin (256, map->ColorCount); ++i)
                    palette[i].setARGB (0xff, map->Colors[i].Red, map->Colors[i].Green, map->Colors[i].Blue);
        if (transparent >= 0)
            palette[transparent].setARGB (0, 0, 0, 0);

        juce::Image image (transparent >= 0 ? juce::Image::ARGB : juce::Image::RGB, width, height, transparent >= 0);
        image.getProperties()->set ("originalImageHadAlpha", transparent >= 0);
        const bool imageAlpha = image.hasAlphaChannel();
        std::vector<GifPixelType> line ((size_t) width);
        juce::Image::BitmapData out (image, juce::Image::BitmapData::writeOnly);
        // Interlaced rows come in four passes: every 8th row from 0, every
        // 8th from 4, every 4th from 2, every 2nd from 1.
        static constexpr int starts[4] = { 0, 4, 2, 1 };
        static constexpr int steps[4] = { 8, 8, 4, 2 };
        const int passes = gif->Image.Interlace ? 4 : 1;
        for (int pass = 0; pass < passes; ++pass)
        {
            const int start = passes == 1 ? 0 : starts[pass], step = passes == 1 ? 1 : steps[pass];
            for (int y = start; y < height; y += step)
            {
                if (DGifGetLine (gif, line.data(), width) == GIF_ERROR)
                {
                    error = gifError (gif->Error);
                    return {};
                }
                uint8_t* dest = out.getLinePointer (y);
                for (int x = 0; x < width; ++x, dest += out.pixelStride)
                {
                    if (imageAlpha)
                        reinterpret_cast<juce::PixelARGB*> (dest)->set (palette[line[(size_t) x]]);
                    else
                        reinterpret_cast<juce::PixelRGB*> (dest)->set (palette[line[(size_t) x]]);
                }
            }
        }
        return image;
    }
}

juce::Image readGif (const uint8_t* data, size_t size, juce::String& error)
{
    GifSource source { data, size, 0 };
    int code = 0;
    GifFileType* gif = DGifOpen (&source, gifRead, &code);
    if (gif == nullptr)
    {
        error = gifError (code);
        return {};
    }
    juce::Image image = decodeGif (gif, error);
    DGifCloseFile (gif, &code);
    return image;
}
}

//==============================================================================
PictureFormat PictureLoader::FormatOf (const juce::File& file)
{
    juce::FileInputStream in (file);
    uint8_t head[8] = {};
    if (! in.openedOk())
        return PictureFormat::unknown;
    const int n = in.read (head, (int) sizeof (head));
    return n > 0 ? formatOf (head, (size_t) n) : PictureFormat::unknown;
}

bool PictureLoader::ReadHeader (const uint8_t* data, size_t size, PictureHeader& header, juce::String& error)
{
    header = PictureHeader();
    error.clear();
    header.format = data != nullptr ? formatOf (data, size) : PictureFormat::unknown;
    switch (header.format)
    {
        case PictureFormat::png: return readPngHeader (data, size, header, error);
        case PictureFormat::jpeg: return readJpegHeader (data, size, header, error);
        case PictureFormat::gif: return readGifHeader (data, size, header, error);
        case PictureFormat::bmp:
            // The bitmap reader checks its own header before it allocates.
            return true;
        case PictureFormat::unknown:
        default:
            error = "the file is not a PNG, JPEG, GIF or BMP picture";
            return false;
    }
}

juce::Image PictureLoader::Decode (const uint8_t* data, size_t size, juce::String& error)
{
    PictureHeader header;
    if (! ReadHeader (data, size, header, error))
        return {};
    switch (header.format)
    {
        case PictureFormat::png: return readPng (data, size, error);
        case PictureFormat::jpeg: return readJpeg (data, size, header, error);
        case PictureFormat::gif: return readGif (data, size, error);
        case PictureFormat::bmp:
        case PictureFormat::unknown:
        default:
            error = "the picture's format is not read here";
            return {};
    }
}

juce::Image PictureLoader::Load (const juce::File& file, juce::String& error)
{
    error.clear();
    if (! file.existsAsFile())
    {
        error = "the file cannot be read";
        return {};
    }
    if (file.getSize() > maxFileBytes)
    {
        error = "the file is larger than " + juce::String ((juce::int64) (maxFileBytes >> 20)) + " MB";
        return {};
    }
    juce::MemoryBlock bytes;
    if (! file.loadFileAsData (bytes))
    {
        error = "the file cannot be read";
        return {};
    }
    return Decode (static_cast<const uint8_t*> (bytes.getData()), bytes.getSize(), error);
}

juce::Image PictureLoader::Load (const juce::File& file)
{
    juce::String error;
    return Load (file, error);
}
}
