#include "interpreter/source/SourceBuffer.h"

#include "core/FileUtils.h"

#if defined(__SSE2__)
 #include <emmintrin.h>
#endif

#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>

namespace Interpreter
{

namespace
{
    bool isTerminator (char c) { return c == '\r' || c == '\n'; }

    /** The position of the first CR or LF at or after from, count when none.
        Program lines are short: sixteen bytes are tested at a time where the
        processor has SSE2 (every x86-64 one), in place of a call of memchr
        per line and per kind of terminator. */
    int nextTerminator (const char* bytes, int from, int count) noexcept
    {
#if defined(__SSE2__) && defined(__GNUC__)
        const __m128i lf = _mm_set1_epi8 ('\n');
        const __m128i cr = _mm_set1_epi8 ('\r');
        for (; from + 16 <= count; from += 16)
        {
            const __m128i chunk = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (bytes + from));
            const int found = _mm_movemask_epi8 (_mm_or_si128 (_mm_cmpeq_epi8 (chunk, lf), _mm_cmpeq_epi8 (chunk, cr)));
            if (found != 0)
                return from + __builtin_ctz ((unsigned) found);
        }
#endif
        for (; from < count; ++from)
            if (isTerminator (bytes[from]))
                return from;
        return count;
    }

    /** True when the terminator at bytes[k] begins a line end, false when it
        is the second half of a CR LF or LF CR pair that begins right before
        it. Pairs form from the first terminator of a run of alternating ones,
        and a block always begins with a new line, so a run that reaches the
        block's first byte begins there. */
    bool beginsLineEnd (const char* bytes, int k)
    {
        int first = k;
        while (first > 0 && isTerminator (bytes[first - 1]) && bytes[first - 1] != bytes[first])
            --first;
        return (k - first) % 2 == 0;
    }

    /** Where a block may end when its last line did not finish within the
        reserve: just after the last CR or LF, taking the second byte of a CR LF
        or LF CR pair along so that a pair is never split between blocks.
        Gives 0 when the bytes hold no terminator at all. */
    int cutAfterLastTerminator (const char* bytes, int count)
    {
        for (int p = count - 1; p >= 0; --p)
        {
            if (! isTerminator (bytes[p]))
                continue;

            int cut = p + 1;
            if (cut < count && isTerminator (bytes[cut]) && bytes[cut] != bytes[p])
                ++cut;
            // The byte before p may be the first half of a pair ending at p: that is fine.
            return cut;
        }
        return 0;
    }
}

SourceBuffer::SourceBuffer() = default;

SourceBuffer::~SourceBuffer() = default;

void SourceBuffer::Clear()
{
    blocks.clear();
    blocks.shrink_to_fit();
    lines.clear();
    lines.shrink_to_fit();
    size = 0;
    position = 0;
    readBlock = 0;
    readOffset = 0;
    utf8 = false;
    allocationFailed = false;
    longestLine = 0;
}

bool SourceBuffer::SetPosition (int newPosition)
{
    if (newPosition == position)
        return true;

    if (newPosition != 0)
        throw std::invalid_argument ("Invalid position!");

    position = 0;
    readBlock = 0;
    readOffset = 0;
    return true;
}

bool SourceBuffer::IsEnd()
{
    while (readBlock < (int) blocks.size() && readOffset >= blocks[(size_t) readBlock].size)
    {
        ++readBlock;
        readOffset = 0;
    }
    return readBlock >= (int) blocks.size();
}

int SourceBuffer::Read (char* buffer, int bufferSize)
{
    if (buffer == nullptr || bufferSize <= 0)
        return 0;

    int copied = 0;

    while (copied < bufferSize && readBlock < (int) blocks.size())
    {
        const Block& b = blocks[(size_t) readBlock];
        const int available = b.size - readOffset;

        if (available <= 0)
        {
            ++readBlock;
            readOffset = 0;
            continue;
        }

        const int n = std::min (available, bufferSize - copied);
        std::memcpy (buffer + copied, b.data.get() + readOffset, (size_t) n);
        readOffset += n;
        copied += n;
        position += n;
    }

    return copied;
}

std::string SourceBuffer::GetLine (int n)
{
    if (n < 0 || n >= (int) lines.size())
        return {};

    const LineEntry& e = lines[(size_t) n];
    return std::string (blocks[e.block].data.get() + e.offset, e.length);
}

int SourceBuffer::GetLineText (int n, char* buffer, int bufferSize)
{
    if (buffer == nullptr)
        return -1;

    if (n < 0 || n >= (int) lines.size() || lines[(size_t) n].length >= bufferSize)
    {
        if (bufferSize > 0)
            buffer[0] = 0;
        return -1;
    }

    const LineEntry& e = lines[(size_t) n];
    std::memcpy (buffer, blocks[e.block].data.get() + e.offset, e.length);
    buffer[e.length] = 0;
    return e.length;
}

bool SourceBuffer::checkLineLengths (const char* bytes, int count) noexcept
{
    if (maxLineLength <= 0)
        return true;

    // The lines as the file counts them: a line ends at a CR or an LF, and
    // the other one of the two right behind it belongs to that end, also
    // across chunks (the scan's state carries over from the previous chunk).
    // The runs between terminators are found with memchr, each search kept
    // until the scan passes it.
    auto next = [bytes, count] (char c, int from)
    {
        const void* found = std::memchr (bytes + from, c, (size_t) (count - from));
        return found != nullptr ? (int) (static_cast<const char*> (found) - bytes) : count;
    };
    int nextLF = -1, nextCR = -1;
    int i = 0;

    while (i < count)
    {
        const char c = bytes[i];
        if (isTerminator (c))
        {
            if (scanTerminator != 0 && c != scanTerminator)
            {
                scanTerminator = 0;     // second half of a CR LF or LF CR pair
            }
            else
            {
                ++scanLine;
                scanLength = 0;
                scanTerminator = c;
            }
            ++i;
            continue;
        }

        scanTerminator = 0;
        if (nextLF < i)
            nextLF = next ('\n', i);
        if (nextCR < i)
            nextCR = next ('\r', i);
        const int end = std::min (nextLF, nextCR);

        if ((long long) scanLength + (end - i) > maxLineLength)
        {
            overlongLine = scanLine;
            return false;
        }
        scanLength += end - i;
        i = end;
    }
    return true;
}

bool SourceBuffer::appendBlock (const char* data, int blockBytes)
{
    try
    {
        Block b;
        b.data.reset (new char[(size_t) std::max (blockBytes, 1)]);
        std::memcpy (b.data.get(), data, (size_t) blockBytes);
        b.size = blockBytes;
        blocks.push_back (std::move (b));
        return true;
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
}

bool SourceBuffer::adoptBlock (std::unique_ptr<char[]>& data, int blockBytes)
{
    try
    {
        blocks.push_back ({ std::move (data), blockBytes });
        return true;
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
}

int SourceBuffer::AddBlock (const char* data, int blockBytes)
{
    if (data == nullptr || blockBytes < 0 || (int) blocks.size() >= maxBlocks)
        return -1;

    if (! appendBlock (data, blockBytes))
        return -1;

    size += blockBytes;
    return size;
}

int SourceBuffer::indexBlock (size_t blockIndex, const char* bytes, int count)
{
    int longest = 0;
    int pos = 0;

    // A line ends at the next LF or CR, whichever comes first; the other one
    // right behind it belongs to the same end.
    while (pos < count)
    {
        const int start = pos;
        pos = nextTerminator (bytes, pos, count);

        const int length = pos - start;
        lines.push_back ({ (uint16_t) length, (uint16_t) start, (uint16_t) blockIndex });
        longest = std::max (longest, length);

        if (pos < count)
        {
            const char first = bytes[pos++];
            if (pos < count && isTerminator (bytes[pos]) && bytes[pos] != first)
                ++pos;
        }
    }

    longestLine = std::max (longestLine, longest);
    return longest;
}

bool SourceBuffer::buildLineTable()
{
    try
    {
        lines.clear();
        longestLine = 0;

        for (size_t bi = 0; bi < blocks.size(); ++bi)
        {
            indexBlock (bi, blocks[bi].data.get(), blocks[bi].size);
            if (bi == 0)
                reserveLines (size, blocks[0].size);
        }

        if (lines.capacity() - lines.size() > lines.size() / 8)
            lines.shrink_to_fit();
        return true;
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
}

void SourceBuffer::reserveLines (long textBytes, int firstBlockBytes)
{
    // Grown by doubling, the table of a large text was copied about three
    // times over, each time into memory touched for the first time. The first
    // block tells how long the lines are; a little more room takes a text
    // whose lines are a little shorter further on without another copy.
    if (firstBlockBytes <= 0 || textBytes <= (long) firstBlockBytes)
        return;
    const long long expected = (long long) lines.size() * textBytes / firstBlockBytes;
    const long long wanted = std::min (expected + expected / 16 + 16, (long long) textBytes + 1);
    lines.reserve ((size_t) wanted);
}

int SourceBuffer::findOverlongLine (const char* lastBytes, int lastCount) noexcept
{
    scanLine = 0;
    scanLength = 0;
    scanTerminator = 0;
    overlongLine = -1;

    for (const Block& b : blocks)
        if (! checkLineLengths (b.data.get(), b.size))
            return overlongLine;
    checkLineLengths (lastBytes, lastCount);
    return overlongLine;
}

int SourceBuffer::BuildLineTable (bool isUtf8)
{
    utf8 = isUtf8;
    return buildLineTable() ? size : -1;
}

int SourceBuffer::LoadFromFileName (const std::string& utf8Path)
{
    return LoadFromFile (std::fopen (utf8Path.c_str(), "rb"));
}

int SourceBuffer::LoadFromFile (std::FILE* file)
{
    Clear();

    if (file == nullptr)
        return -1;

    auto fail = [this, file] (int result)
    {
        std::fclose (file);
        Clear();
        return result;
    };

    overlongLine = -1;

    // The file's size, for the size of the line table (0 where a device or
    // another special file gives none).
    long fileBytes = 0;
    if (std::fseek (file, 0, SEEK_END) == 0)
        fileBytes = std::max (0L, std::ftell (file));
    std::fseek (file, 0, SEEK_SET);
    utf8 = Corvantix::SkipUtf8Bom (file);
    const bool isUtf8 = utf8;

    std::unique_ptr<char[]> scratch;
    try
    {
        scratch.reset (new char[(size_t) blockSize + lineReserve]);
    }
    catch (const std::bad_alloc&)
    {
        const int r = fail (-1);
        allocationFailed = true;
        return r;
    }

    int total = 0;

    for (;;)
    {
        if ((int) blocks.size() >= maxBlocks)
            return fail (0);

        // A full block keeps the buffer it was read into (see below): the next
        // one is read into a new buffer.
        if (scratch == nullptr)
        {
            try
            {
                scratch.reset (new char[(size_t) blockSize + lineReserve]);
            }
            catch (const std::bad_alloc&)
            {
                return fail (0);
            }
        }

        int n = (int) std::fread (scratch.get(), 1, blockSize, file);
        if (n <= 0)
            break;

        if (n == blockSize)
        {
            // Finish the block's last line so that no line spans two blocks.
            const int lineRead = lineReserve - 1;
            int m = 0;
            bool reachedLineFeed = false;

            while (m < lineRead)
            {
                const int c = std::fgetc (file);
                if (c == EOF)
                {
                    if (std::ferror (file))
                        return fail (0);
                    break;
                }

                scratch[(size_t) (n + m++)] = (char) c;
                if (c == '\n')
                {
                    // An LF that begins a line end takes the CR right
                    // behind it along: an LF CR pair stays in one block.
                    if (beginsLineEnd (scratch.get(), n + m - 1))
                    {
                        const int d = std::fgetc (file);
                        if (d == '\r')
                            scratch[(size_t) (n + m++)] = '\r';
                        else if (d != EOF)
                            std::ungetc (d, file);
                        else if (std::ferror (file))
                            return fail (0);
                    }
                    reachedLineFeed = true;
                    break;
                }
            }
            n += m;

            if (! reachedLineFeed && m == lineRead)
            {
                int cut = cutAfterLastTerminator (scratch.get(), n);

                if (cut > 0)
                {
                    if (cut == n && scratch[(size_t) (n - 1)] == '\r' && beginsLineEnd (scratch.get(), n - 1))
                    {
                        // The block ends on a CR: a following LF belongs to it.
                        const int c = std::fgetc (file);
                        if (c == '\n')
                            scratch[(size_t) n++] = '\n', cut = n;
                        else if (c != EOF)
                            std::ungetc (c, file);
                    }

                    const int back = n - cut;
                    if (back > 0 && std::fseek (file, -(long) back, SEEK_CUR) != 0)
                        return fail (0);
                    n = cut;
                }
            }
        }

        // The block's lines are indexed as it comes in, so the text is read
        // once. A line over the limit ends the load here: a file of one
        // endless line is refused after one block, not after all of it was read.
        int longest = 0;
        try
        {
            longest = indexBlock (blocks.size(), scratch.get(), n);
            if (blocks.empty())
                reserveLines (fileBytes, n);
        }
        catch (const std::bad_alloc&)
        {
            const int r = fail (-1);
            allocationFailed = true;
            return r;
        }

        if (maxLineLength > 0 && longest > maxLineLength)
        {
            const int line = findOverlongLine (scratch.get(), n);
            const int r = fail (0);
            overlongLine = line;
            return r;
        }

        // Most blocks are nearly full: they keep the buffer they were read
        // into rather than a copy (the unused reserve is under 1 % of it); a
        // short last block is copied to its size.
        if (! (n >= blockSize / 2 ? adoptBlock (scratch, n) : appendBlock (scratch.get(), n)))
            return fail (0);

        total += n;
    }

    std::fclose (file);
    blocks.shrink_to_fit();
    if (lines.capacity() - lines.size() > lines.size() / 8)
        lines.shrink_to_fit();
    size = total;
    utf8 = isUtf8;
    return size;
}

int SourceBuffer::LoadFromMemory (const char* data, int dataSize, bool isUtf8)
{
    Clear();

    if (data == nullptr || dataSize <= 0)
        return 0;

    int pos = 0;
    int total = 0;

    while (pos < dataSize)
    {
        if ((int) blocks.size() >= maxBlocks)
        {
            Clear();
            return 0;
        }

        const int rest = dataSize - pos;
        int take = 0;

        if (rest <= blockSize)
        {
            take = rest;
        }
        else
        {
            take = blockSize;
            bool finished = false;

            // Finish the line from the following input, up to and including its LF.
            while (take < blockSize + lineReserve && pos + take < dataSize)
            {
                const char c = data[pos + take];
                if (c == 0)
                {
                    finished = true;
                    break;
                }
                ++take;
                if (c == '\n')
                {
                    // An LF that begins a line end takes the CR right behind
                    // it along: an LF CR pair stays in one block.
                    if (pos + take < dataSize && data[pos + take] == '\r' && beginsLineEnd (data + pos, take - 1))
                        ++take;
                    finished = true;
                    break;
                }
            }

            if (! finished && pos + take < dataSize)
            {
                // No LF within the reserve (a text ended by CR alone): end the
                // block after its last terminator instead of refusing the text.
                const int cut = cutAfterLastTerminator (data + pos, take);
                if (cut == 0)
                {
                    Clear();
                    return 0;
                }
                take = cut;
                if (data[pos + take - 1] == '\r' && pos + take < dataSize && data[pos + take] == '\n'
                    && beginsLineEnd (data + pos, take - 1))
                    ++take;
            }
        }

        if (! appendBlock (data + pos, take))
        {
            Clear();
            return 0;
        }

        pos += take;
        total += take;
    }

    blocks.shrink_to_fit();
    size = total;

    if (! buildLineTable())
    {
        Clear();
        return 0;
    }

    utf8 = isUtf8;
    return size;
}

} // namespace Interpreter
