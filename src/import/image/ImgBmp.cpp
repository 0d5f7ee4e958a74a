/*
 * Turns a bitmap file into the pixels of an ImageCls in stages that share one input stream:
 * header, colour table, pixel data. Each stage starts where the one before stopped reading, so
 * their order and the exact number of bytes each takes matter. BmpPixels first fills one 32-bit
 * value per pixel, a table index or a packed colour, and ReadBmp then turns these into gray or
 * colour bytes. A bad header or table gives 0, while pixel data that ends early can still give a
 * picture.
 */
#include "import/image/ImgImage.h"

#include <vector>

// The Windows bitmap reader of ImageCls: core (12-byte) and 40-byte
// information headers, colour tables of up to 256 entries, 1, 4 and 8 bits
// plain or run-length coded, 16 (5-5-5), 24 and 32 bits. Rows are stored
// bottom-up; the pixel array is read straight after the colour table.
namespace ImgMath
{
namespace
{
uint32_t le32 (const uint8_t* p) noexcept { return (uint32_t) p[0] | ((uint32_t) p[1] << 8) | ((uint32_t) p[2] << 16) | ((uint32_t) p[3] << 24); }
uint16_t le16 (const uint8_t* p) noexcept { return (uint16_t) (p[0] | (p[1] << 8)); }

struct BmpHeader
{
    int32_t width = 0;
    int32_t height = 0;
    int planes = 0;
    int bits = 0;
    uint32_t compression = 0;
    uint32_t coloursUsed = 0;
    uint32_t tableCount = 0;
    int entrySize = 3;
};

// Takes the 14-byte file header and the size field of the information header in one read. On
// success the stream stands at the first colour table entry.
bool readHeader (juce::InputStream& in, BmpHeader& h)
{
    uint8_t head[18];
    if (in.read (head, 18) != 18 || head[0] != 'B' || head[1] != 'M')
        return false;
    const uint32_t dataOffset = le32 (head + 10);
    const uint32_t size = le32 (head + 14);
    if (size == 12)
    {
        uint8_t b[8];
        if (in.read (b, 8) != 8)
            return false;
        h.width = (int16_t) le16 (b);
        h.height = (int16_t) le16 (b + 2);
        h.planes = le16 (b + 4);
        h.bits = le16 (b + 6);
        h.entrySize = 3;
        // 26 is the 14-byte file header plus the 12-byte core header. An offset below 26 wraps
        // round to a huge count, which ReadBmp refuses by its limit of 256.
        h.tableCount = (dataOffset - 26u) / 3u;
        return true;
    }
    // Headers shorter than the 40-byte layout (other than the core header)
    // define fields this reader would have to guess: refused.
    if (size > 64 || size < 40)
        return false;
    uint8_t b[60];
    const int rest = (int) size - 4;
    if (in.read (b, rest) != rest)
        return false;
    h.width = (int32_t) le32 (b);
    // Top-down bitmaps carry a negative height. The sign is kept so that ReadBmp refuses them, and
    // the pixel readers can count on bottom-up rows.
    h.height = (int32_t) le32 (b + 4);
    h.planes = le16 (b + 8);
    h.bits = le16 (b + 10);
    h.compression = le32 (b + 12);
    h.coloursUsed = le32 (b + 28);
    h.entrySize = size == 40 ? 4 : 3;
    // With a 40-byte header and pixels at 1078 this gives (1078 - 14 - 40) / 4 = 256 entries; with
    // pixels at 54 it gives none.
    h.tableCount = (dataOffset - 14u - size) / (uint32_t) h.entrySize;
    return true;
}

/** Reads the pixel indices or colours into the image, rows bottom-up. */
class BmpPixels
{
public:
    BmpPixels (juce::InputStream& s, ImageCls& i, const BmpHeader& hd, std::vector<uint32_t>& idx)
        : in (s), image (i), h (hd), indices (idx) {}

    void Read()
    {
        if (h.bits <= 8 && h.compression != 0)
            readRle();
        else
            readPlain();
    }

private:
    void put (int x, int row, uint32_t value)
    {
        // Runs may reach past the end of a row; the part outside the picture is dropped here, so
        // readRle need only look at its position after each code.
        if (x >= 0 && x < h.width && row >= 0 && row < h.height)
            indices[(size_t) row * (size_t) h.width + (size_t) x] = value;
    }

    void readPlain()
    {
        // Rows are padded to whole groups of 4 bytes: 3 pixels of 24 bits are 72 bits, (72 - 1) /
        // 32 + 1 = 3 groups, 12 bytes.
        const int64_t rowBytes = (((int64_t) h.bits * h.width - 1) / 32 + 1) * 4;
        std::vector<uint8_t> buffer ((size_t) rowBytes);
        for (int row = h.height - 1; row >= 0; --row)
        {
            // A row cut short is dropped whole; it and the rows above it keep the 0 they were
            // created with.
            if (in.read (buffer.data(), (int) rowBytes) != (int) rowBytes)
                return;
            const uint8_t* p = buffer.data();
            for (int x = 0; x < h.width; ++x)
            {
                switch (h.bits)
                {
                    case 1: case 4: case 8:
                    {
                        const int perByte = 8 / h.bits;
                        const int64_t bit = (int64_t) x * h.bits;
                        // The leftmost pixel sits in the highest bits: at 4 bits, x = 0 is shifted
                        // by 4 and x = 1 by 0.
                        const int shift = 8 - h.bits - (x % perByte) * h.bits;
                        put (x, row, (uint32_t) ((p[bit / 8] >> shift) & ((1 << h.bits) - 1)));
                        break;
                    }
                    case 16:
                    {
                        const uint16_t w = le16 (p + 2 * x);
                        // Five bits become eight by shifting alone, so full intensity 31 gives
                        // 248, not 255.
                        const uint32_t r = ((w >> 10) & 31u) << 3, g = ((w >> 5) & 31u) << 3, b = (w & 31u) << 3;
                        put (x, row, (r << 16) | (g << 8) | b);
                        break;
                    }
                    case 24: put (x, row, ((uint32_t) p[3 * x + 2] << 16) | ((uint32_t) p[3 * x + 1] << 8) | p[3 * x]); break;
                    case 32: put (x, row, ((uint32_t) p[4 * x + 2] << 16) | ((uint32_t) p[4 * x + 1] << 8) | p[4 * x]); break;
                    default: break;
                }
            }
        }
    }

    bool next (uint8_t& b)
    {
        return in.read (&b, 1) == 1;
    }

    void readRle()
    {
        const int perByte = 8 / h.bits;
        const int mask = (1 << h.bits) - 1;
        int row = h.height - 1, x = 0;
        // Every pair consumes input, so the stream's end bounds the loop.
        for (;;)
        {
            uint8_t count, value;
            if (! next (count) || ! next (value))
                return;
            // A run: at 4 bits the two halves of the value take turns, so count 5 with value 0x12
            // gives 1, 2, 1, 2, 1.
            if (count > 0)
            {
                for (int k = 0; k < count; ++k, ++x)
                {
                    const int shift = 8 - h.bits - (k % perByte) * h.bits;
                    put (x, row, (uint32_t) ((value >> shift) & mask));
                }
            }
            else if (value == 0)
            {
                --row;
                x = 0;
            }
            else if (value == 1)
                return;
            else if (value == 2)
            {
                uint8_t dx, dy;
                if (! next (dx) || ! next (dy))
                    return;
                x += dx;
                row -= dy;
            }
            else
            {
                const int n = value;
                const int bytes = (n + perByte - 1) / perByte;
                uint8_t b = 0;
                for (int k = 0; k < n; ++k, ++x)
                {
                    if (k % perByte == 0 && ! next (b))
                        return;
                    const int shift = 8 - h.bits - (k % perByte) * h.bits;
                    put (x, row, (uint32_t) ((b >> shift) & mask));
                }
                const int counted = h.bits == 1 ? n / 8 : bytes;
                // Literal pixels are padded to an even number of bytes: 5 pixels of 4 bits take 3
                // bytes, and without reading the fourth the next pair would start one byte early.
                if (counted % 2 == 1 && ! next (b))
                    return;
            }
            // x may equal the width, since a full row can still be followed by its end-of-row
            // code; beyond that the data no longer fits the picture.
            if (row < 0 || x > h.width)
                return;
        }
    }

    juce::InputStream& in;
    ImageCls& image;
    const BmpHeader& h;
    std::vector<uint32_t>& indices;
};
}

int64_t ImageCls::ReadBmp (const juce::File& file)
{
    Clear();
    juce::FileInputStream in (file);
    if (! in.openedOk())
        return 0;
    BmpHeader h;
    if (! readHeader (in, h))
        return 0;
    // coloursUsed serves this check alone; the table length comes from the pixel offset.
    if (h.tableCount > 256 || h.coloursUsed > 256 || h.width <= 0 || h.height <= 0 || h.planes != 1)
        return 0;

    std::vector<ColorRGB> table;
    for (uint32_t i = 0; i < h.tableCount; ++i)
    {
        uint8_t e[4];
        if (in.read (e, h.entrySize) != h.entrySize)
            return 0;
        table.emplace_back (e[2], e[1], e[0]);
    }
    // A two-colour table leads to three channels even when both entries are gray.
    bool gray = table.size() > 2;
    for (const ColorRGB& c : table)
        gray = gray && c.IsGray();

    const int c = h.bits <= 8 && gray ? 1 : 3;
    if (! IsAcceptableSize (h.width, h.height, c))
        return 0;
    // The pixel bytes a file announces must be there before the picture is
    // made: a 40-byte file cannot ask for a gigabyte.
    const int64_t rowBytes = (((int64_t) h.bits * h.width - 1) / 32 + 1) * 4;
    // Half the rows are enough: a height of 5 passes with 2 full rows. Run-length data has no
    // fixed row size, so compressed files skip the test.
    if (h.compression == 0 && rowBytes > 0 && in.getTotalLength() >= 0
        && (in.getTotalLength() - in.getPosition()) / rowBytes < (int64_t) h.height / 2)
        return 0;

    std::vector<uint32_t> indices ((size_t) h.width * (size_t) h.height, 0);
    if (! Create (h.width, h.height, c, 0))
        return 0;
    BmpPixels (in, *this, h, indices).Read();

    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const uint32_t v = indices[(size_t) y * (size_t) width + (size_t) x];
            ColorRGB colour;
            if (h.bits <= 8)
            {
                if (v < table.size())
                    colour = table[v];
            }
            else
                colour = ColorRGB ((uint8_t) (v >> 16), (uint8_t) (v >> 8), (uint8_t) v);
            uint8_t* p = data.get() + offset (x, y);
            if (channels == 3)
            {
                p[0] = colour.red;
                p[1] = colour.green;
                p[2] = colour.blue;
            }
            else
                p[0] = colour.red;
        }
    return GetByteCount();
}
}
