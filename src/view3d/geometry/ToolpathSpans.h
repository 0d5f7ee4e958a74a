#pragma once

/** Which vertices of a toolpath block a highlight draws. The store keeps the
    toolpath in blocks of blockSize vertices, each its own line strip; a
    program line is a list of ranges (first, count): the segments ending at
    vertices first .. first + count - 1, so the line's path starts at vertex
    first - 1 (count + 1 vertices). A range whose first vertex opens a block
    (first mod blockSize == 0) has no vertex before it in its strip and is
    skipped. Pure code. */
namespace ToolpathSpans
{
constexpr int blockSize = 65535;

struct Span
{
    int first = 0;
    int count = 0;
};

/** The part of the range (first, count) that block draws; false when none. */
bool InBlock (int first, int count, int block, Span& out) noexcept;

/** Where the completed part ends: the vertex s = first - 1 of the executing
    line's first range, as block and offset; false without a range. */
bool SplitPoint (int firstOfLine, int& block, int& offset) noexcept;
} // namespace ToolpathSpans
