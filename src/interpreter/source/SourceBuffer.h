#pragma once

#include "interpreter/source/SourceCls.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

namespace Interpreter
{

/** Program text held in memory blocks of about 64 KB with a table of lines.

    This is the source for files and memory texts: loading costs one pass over
    the bytes and one pass to index them, and line n is reached in constant time
    without an allocation per line. Each block holds whole lines (a producer of
    blocks always ends a block at a line end), so a line never spans blocks; a
    line table entry gives a line's block, offset and length. The text is
    read-only between loads. Importers also use it directly to read their input
    files line by line. */
class SourceBuffer : public SourceCls
{
public:
    /** The default line reserve: the most bytes added to a full block to finish its line. */
    static constexpr uint16_t defaultLineReserve = 512;
    static constexpr int maxBlocks = 65535;

    SourceBuffer();
    ~SourceBuffer() override;

    int GetSize() override { return size; }
    int GetPosition() override { return position; }
    bool SetPosition (int newPosition) override;
    bool IsEnd() override;
    int Read (char* buffer, int bufferSize) override;

    void Clear() override;
    int GetLineCount() override { return (int) lines.size(); }
    std::string GetLine (int n) override;
    int GetLineText (int n, char* buffer, int bufferSize) override;
    bool IsUtf8() override { return utf8; }
    int LoadFromMemory (const char* data, int dataSize, bool isUtf8) override;
    int LoadFromFile (std::FILE* file) override;

    /** The first line n, from <= n < to, for which test (text, length)
        answers true, the text read in place (no NUL after it); the first line
        after the tested ones (at most the line count) when none does. */
    template <typename LineTest>
    int FindLine (int from, int to, LineTest&& test) const
    {
        const int end = std::min (to, (int) lines.size());
        int n = std::max (from, 0);
        for (; n < end; ++n)
        {
            const LineEntry& e = lines[(size_t) n];
            if (test (blocks[e.block].data.get() + e.offset, (int) e.length))
                return n;
        }
        return std::max (n, from);
    }

    /** Opens a file by its UTF-8 path and loads it; a file that cannot be opened gives -1. */
    int LoadFromFileName (const std::string& utf8Path);

    /** Appends a ready block of whole lines; gives the new size, -1 for null data. */
    int AddBlock (const char* data, int blockBytes);
    /** Indexes the blocks added with AddBlock; sets the UTF-8 flag; gives the size or -1. */
    int BuildLineTable (bool isUtf8);

    /** Lines longer than this many bytes (without their line end) stop a
        file load while it reads, before the rest of the file is read; 0 (the
        default) for no limit. Kept across loads. */
    void SetMaxLineLength (int bytes) noexcept { maxLineLength = bytes; }
    /** The zero-based number of the line that stopped the last file load as
        too long, else -1. */
    int GetOverlongLine() const noexcept { return overlongLine; }

    bool AllocationFailed() const { return allocationFailed; }
    uint16_t GetLineReserve() const { return lineReserve; }
    uint16_t GetBlockSize() const { return blockSize; }
    int GetBlockCount() const { return (int) blocks.size(); }

private:
    struct Block
    {
        std::unique_ptr<char[]> data;
        int size = 0;
    };

    struct LineEntry
    {
        uint16_t length;
        uint16_t offset;
        uint16_t block;
    };

    bool appendBlock (const char* data, int blockBytes);
    /** Appends a block that takes over the buffer its bytes are in. */
    bool adoptBlock (std::unique_ptr<char[]>& data, int blockBytes);
    /** Appends the line entries of one block's bytes; gives its longest line. */
    int indexBlock (size_t blockIndex, const char* bytes, int count);
    /** Makes room in the line table for a text of textBytes, from the lines
        of its first block (indexed just before). */
    void reserveLines (long textBytes, int firstBlockBytes);
    /** Follows the lines through bytes just read; false when one passes
        maxLineLength (overlongLine says which). */
    bool checkLineLengths (const char* bytes, int count) noexcept;
    /** The number of the first line over maxLineLength in the kept blocks and
        then lastBytes, counted by the line-end rule from the start of the
        text (as the line table counts them: a block never splits a pair). */
    int findOverlongLine (const char* lastBytes, int lastCount) noexcept;
    bool buildLineTable();

    static constexpr uint16_t lineReserve = defaultLineReserve;
    static constexpr uint16_t blockSize = (uint16_t) (65535 - defaultLineReserve);
    bool utf8 = false;
    int size = 0;
    int position = 0;
    int readBlock = 0;
    int readOffset = 0;
    std::vector<Block> blocks;
    bool allocationFailed = false;
    std::vector<LineEntry> lines;

    // The line check of a file load: the limit, and where the reading is.
    int maxLineLength = 0;
    int overlongLine = -1;
    int scanLine = 0;           ///< number of the line being read
    int scanLength = 0;         ///< its bytes so far
    char scanTerminator = 0;    ///< the CR or LF that just ended a line, 0 after other bytes
};

} // namespace Interpreter
