#include "toolpath/FixedBlockArray.h"
#include "toolpath/ToolpathVertex.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

namespace
{
// The vertex store's shape: two blocks of 65,535 vertices to a slab of 6 MB.
using Vertices = FixedBlockArray<ToolpathVertex, 65535, 2>;

/** Pages of [begin, end) that are resident (begin and end on page boundaries). */
size_t residentPages (const void* begin, const void* end)
{
    const size_t page = (size_t) ::sysconf (_SC_PAGESIZE);
    const size_t bytes = (size_t) ((const char*) end - (const char*) begin);
    std::vector<unsigned char> present ((bytes + page - 1) / page);
    EXPECT_EQ (::mincore (const_cast<void*> (begin), bytes, present.data()), 0);
    size_t n = 0;
    for (unsigned char p : present)
        n += p & 1;
    return n;
}

const char* stretchEnd (const void* p)
{
    const uintptr_t huge = HugePageMemory::hugePageBytes;
    return (const char*) (((uintptr_t) p + huge) & ~(huge - 1));
}
} // namespace

// A two-line program writes a few vertices; the rest of its 3 MB block stays
// untouched (at most the huge page holding what was written comes in).
TEST (ToolpathFixedBlockArray, MemoryComesInOnlyWhereElementsAreWritten)
{
    for (size_t written : { (size_t) 1, (size_t) 100, (size_t) 40000 })
    {
        Vertices vertices;
        for (size_t i = 0; i < written; ++i)
            vertices.Append()->line = (int32_t) i;
        const ToolpathVertex* block = vertices.GetBlock (0);
        ASSERT_NE (block, nullptr);
        const char* untouched = stretchEnd (block + written - 1);
        const char* blockEnd = (const char*) (block + Vertices::blockSize);
        ASSERT_LT (untouched, blockEnd) << written;
        const size_t page = (size_t) ::sysconf (_SC_PAGESIZE);
        const char* lastWhole = (const char*) ((uintptr_t) blockEnd & ~(uintptr_t) (page - 1));
        EXPECT_EQ (residentPages (untouched, lastWhole), 0u) << written << " elements written";
    }
}

// Across blocks and slabs the elements keep their place and their values,
// and what was never written reads zero.
TEST (ToolpathFixedBlockArray, ElementsStayPutAcrossBlocksAndSlabs)
{
    Vertices vertices;
    const size_t n = 5 * Vertices::blockSize + 7; // three slabs, the last one begun
    std::vector<const ToolpathVertex*> firsts;
    for (size_t i = 0; i < n; ++i)
    {
        ToolpathVertex* v = vertices.Append();
        ASSERT_NE (v, nullptr);
        EXPECT_EQ (v->line, 0);
        EXPECT_EQ (v->X, 0.0f);
        v->line = (int32_t) i;
        if (i % Vertices::blockSize == 0)
            firsts.push_back (v);
    }
    ASSERT_EQ (vertices.Size(), n);
    ASSERT_EQ (vertices.GetBlockCount(), 6u);
    for (size_t b = 0; b < firsts.size(); ++b)
        EXPECT_EQ (vertices.GetBlock (b), firsts[b]);
    for (size_t i = 0; i < n; i += 4099)
        EXPECT_EQ (vertices[i].line, (int32_t) i);
    EXPECT_EQ (vertices.GetUsed (5, n), 7u);
}
