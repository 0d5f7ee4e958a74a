#pragma once

#include <functional>
#include <string>
#include <vector>

/** The G-code program an import writes: its lines, in order, with a line
    feed after every line. A converter fills it on its worker thread; the
    worker frame hands the finished text to the program in one step
    (ImportTarget::Commit), so nobody ever sees half an import. Lines never
    contain a line feed of their own.

    The text is held in blocks of whole lines of about blockBytes each, so a
    program of a hundred megabytes grows without ever being copied into a
    buffer twice its size; GetText joins them for the callers that want one
    string, TakeText hands the text over once, freeing the blocks as it
    goes.

    The text is bounded: past maxBytes, or past the import's most lines
    (ImportLimits::maxLines), further lines are dropped and the text counts as
    overflowed, which the worker frame reports as a failed import (a program
    that large comes from options that repeat a drawing without end, never
    from a drawing a machine can cut).

    A target that writes the program to a file need not hold it at all: with
    a block sink, every block is handed on as soon as it is full and the next
    lines reuse its memory, so only one block is held; FlushBlocks hands on
    the last one. The counts go on covering the whole program. */
class GCodeText
{
public:
    static constexpr size_t maxBytes = (size_t) 512 * 1024 * 1024;
    /** The size a block is given when it is begun (a longer line gets a block
        of its own size). Small on purpose: an import frees its polylines as it
        writes them, and blocks this size fit into the memory they leave, so
        the text grows within it instead of beside it. */
    static constexpr size_t blockBytes = 4096;

    /** Appends one line of exactly length bytes (a line feed inside is cut there). */
    void AddLine (const char* text, int length);
    void AddLine (const std::string& line) { AddLine (line.data(), (int) line.size()); }

    int GetLineCount() const noexcept { return lineCount; }
    /** The bytes of the whole program, line feeds included. */
    size_t GetSize() const noexcept { return size; }
    /** The whole program as one string (a copy), every line ended by a line feed. */
    std::string GetText() const;
    /** The program in order as pieces of whole lines, each ended by a line feed. */
    const std::vector<std::string>& GetBlocks() const noexcept { return blocks; }
    /** The whole program as one string; the text is empty afterwards (the
        overflow mark stays). At most one block is held twice meanwhile. */
    std::string TakeText();
    /** The lines one by one (for tests and tools). */
    std::vector<std::string> GetLines() const;

    /** Takes each full block of whole lines, in program order; false when it
        could not take it (then every later line is dropped and
        FlushBlocks fails). Set before the first line; GetBlocks, GetText and
        GetLines then see only the blocks not yet handed on. */
    using BlockSink = std::function<bool (const std::string& block)>;
    void SetBlockSink (BlockSink sink) { blockSink = std::move (sink); }
    /** Hands the blocks still held to the sink; false when the sink refused
        this or an earlier block. True without a sink. */
    bool FlushBlocks();

    /** Lines were dropped because the text reached its bound. */
    bool IsOverflowed() const noexcept { return overflowed; }

    void Clear();

private:
    std::vector<std::string> blocks;
    size_t size = 0;
    int lineCount = 0;
    bool overflowed = false;
    BlockSink blockSink;
    bool sinkFailed = false;
};
