/*
 * Collects program lines into blocks and gives them out as one string, as separate lines or block
 * by block through a sink. AddLine is the one way in and keeps every block made of whole lines,
 * which the sink and GetLines depend on. Refusals are sticky: after an overflow or a failed sink,
 * later lines are dropped until Clear.
 */
#include "import/writer/GCodeText.h"

#include "import/writer/ImportLimits.h"

#include <algorithm>
#include <cstring>

void GCodeText::AddLine (const char* line, int length)
{
    if (line == nullptr || length < 0)
        length = 0;
    // "G0 X1\nM3" with length 8 is cut to the 5 bytes before the feed; the rest is discarded, not
    // added as a second line.
    if (length > 0)
        if (const void* feed = std::memchr (line, '\n', (size_t) length))
            length = (int) (static_cast<const char*> (feed) - line);
    const size_t bytes = (size_t) length + 1;
    if (sinkFailed)
        return;
    // Testing the mark first keeps a later, shorter line from slipping in after a dropped one and
    // leaving a gap in the program.
    if (overflowed || size + bytes > maxBytes || lineCount >= ImportLimits::maxLines)
    {
        overflowed = true;
        return;
    }
    // A line that does not fit the last block begins the next one, so no
    // block ever grows past the size it was given.
    if (blocks.empty() || blocks.back().capacity() - blocks.back().size() < bytes)
    {
        if (blockSink && ! blocks.empty())
        {
            // The full block goes on and its memory takes the next lines.
            if (! blockSink (blocks.back()))
            {
                sinkFailed = true;
                return;
            }
            blocks.back().clear();
            // Needed for a line longer than the reused block: 5000 bytes take 5001 with the feed,
            // more than a block of 4096 holds.
            if (blocks.back().capacity() < bytes)
                blocks.back().reserve (bytes);
        }
        else
        {
            blocks.emplace_back();
            blocks.back().reserve (std::max (blockBytes, bytes));
        }
    }
    std::string& block = blocks.back();
    block.append (line, (size_t) length);
    block.push_back ('\n');
    size += bytes;
    ++lineCount;
}

std::string GCodeText::GetText() const
{
    std::string text;
    text.reserve (size);
    for (const std::string& block : blocks)
        text += block;
    return text;
}

std::string GCodeText::TakeText()
{
    std::string text;
    text.reserve (size);
    for (std::string& block : blocks)
    {
        text += block;
        // The swap gives the block's memory back at once; clear() would usually keep the capacity.
        std::string().swap (block);
    }
    blocks.clear();
    blocks.shrink_to_fit();
    size = 0;
    lineCount = 0;
    return text;
}

bool GCodeText::FlushBlocks()
{
    // Without a sink the blocks stay held, ready for TakeText.
    if (! blockSink || sinkFailed)
        return ! sinkFailed;
    for (std::string& block : blocks)
    {
        if (! block.empty() && ! blockSink (block))
        {
            sinkFailed = true;
            break;
        }
        std::string().swap (block);
    }
    // After a refusal this also discards the blocks that were not handed on. The size and line
    // count are left as they are.
    blocks.clear();
    return ! sinkFailed;
}

std::vector<std::string> GCodeText::GetLines() const
{
    std::vector<std::string> lines;
    lines.reserve ((size_t) lineCount);
    for (const std::string& block : blocks)
    {
        size_t start = 0;
        while (start < block.size())
        {
            // Always finds a feed, because AddLine ends every line with one and never splits a
            // line between blocks.
            const size_t end = block.find ('\n', start);
            lines.push_back (block.substr (start, end - start));
            start = end + 1;
        }
    }
    return lines;
}

// Removes the sink and both failure marks too, so a text used again needs its sink set anew.
void GCodeText::Clear()
{
    blocks.clear();
    blocks.shrink_to_fit();
    size = 0;
    lineCount = 0;
    overflowed = false;
    blockSink = nullptr;
    sinkFailed = false;
}
