/*
 * Maps vertex ranges of the whole toolpath to positions inside single blocks, using integer
 * division for the block and the remainder for the offset.
 */
#include "view3d/geometry/ToolpathSpans.h"

namespace ToolpathSpans
{
bool InBlock (int first, int count, int block, Span& out) noexcept
{
    if (first <= 0 || count <= 0 || first % blockSize == 0)
        return false;
    const int startBlock = (first - 1) / blockSize;
    const int endBlock = (first + count - 1) / blockSize;
    if (block < startBlock || block > endBlock)
        return false;
    if (startBlock == endBlock)
        out = { (first - 1) % blockSize, count + 1 };
    else if (block == startBlock)
    {
        // Range (65530, 10) starts at vertex 65529: block 0 draws 6 vertices from offset 65529,
        // block 1 draws 5 from offset 0.
        const int g = first - 1 - block * blockSize;
        out = { g, blockSize - g };
    }
    else if (block == endBlock)
        out = { 0, first + count - block * blockSize };
    else
        out = { 0, blockSize };
    return out.count > 0;
}

bool SplitPoint (int firstOfLine, int& block, int& offset) noexcept
{
    if (firstOfLine <= 0)
        return false;
    const int s = firstOfLine - 1;
    block = s / blockSize;
    offset = s % blockSize;
    return true;
}
} // namespace ToolpathSpans
