#include "toolpath/FixedBlockArray.h"
#include "toolpath/ToolpathVertex.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <thread>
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

/** Waits (at most ten seconds) until every page of [begin, end) is resident, and says whether it is. */
bool becomeResident (const char* begin, const char* end)
{
    const size_t pages = (size_t) (end - begin) / (size_t) ::sysconf (_SC_PAGESIZE);
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds (10);
    while (residentPages (begin, end) != pages)
    {
        if (std::chrono::steady_clock::now() > limit)
            return false;
        std::this_thread::yield();
    }
    return true;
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

// Opening a block of a large array hands the next one over: its memory comes
// in while the current one is written, before any element of it is.
TEST (ToolpathFixedBlockArray, TheBlockAfterTheOneWrittenComesInAhead)
{
    Vertices vertices;
    for (size_t i = 0; i <= Vertices::blockSize; ++i) // the first element of the second block
        ASSERT_NE (vertices.Append(), nullptr);
    ASSERT_EQ (vertices.GetBlockCount(), 2u);

    // The third block lies in a slab of its own, allocated ahead.
    const size_t page = (size_t) ::sysconf (_SC_PAGESIZE);
    const auto wholePages = [page] (const void* p) { return (const char*) (((uintptr_t) p + page - 1) & ~(uintptr_t) (page - 1)); };
    EXPECT_GE (vertices.GetAllocatedBytes(), 2 * HugePageMemory::HeldBytes (2 * Vertices::blockBytes));

    // Grow on to the third block: its pages must already be there or come
    // in without a write; then the fourth one follows ahead of the writer.
    for (size_t i = 0; i < Vertices::blockSize; ++i)
        ASSERT_NE (vertices.Append(), nullptr);
    ASSERT_EQ (vertices.GetBlockCount(), 3u);
    const ToolpathVertex* fourth = vertices.GetBlock (2) + Vertices::blockSize; // same slab, next block
    const char* begin = wholePages (fourth);
    const char* end = (const char*) ((uintptr_t) (fourth + Vertices::blockSize) & ~(uintptr_t) (page - 1));
    EXPECT_TRUE (becomeResident (begin, end));

    // Cleared while a block may still be coming in, and grown again.
    vertices.Clear();
    EXPECT_EQ (vertices.GetAllocatedBytes(), 0u);
    for (size_t i = 0; i < 2 * Vertices::blockSize + 3; ++i)
        ASSERT_NE (vertices.Append(), nullptr);
    EXPECT_EQ (vertices.GetBlockCount(), 3u);
    EXPECT_EQ (vertices[2 * Vertices::blockSize + 2].line, 0);
}

// An array told that more than a block's worth comes brings its first slab in
// before anything is written; told less, or nothing, it takes no memory yet.
TEST (ToolpathFixedBlockArray, AnExpectedLargeArrayBringsItsFirstSlabInAhead)
{
    {
        Vertices vertices;
        EXPECT_TRUE (vertices.ExpectElements (Vertices::blockSize));
        EXPECT_EQ (vertices.GetAllocatedBytes(), 0u);
    }
    Vertices vertices;
    ASSERT_TRUE (vertices.ExpectElements (500000));
    ToolpathVertex* first = vertices.Append();
    ASSERT_NE (first, nullptr);
    const size_t page = (size_t) ::sysconf (_SC_PAGESIZE);
    const char* begin = (const char*) first;
    const char* end = (const char*) ((uintptr_t) (first + 2 * Vertices::blockSize) & ~(uintptr_t) (page - 1));
    EXPECT_TRUE (becomeResident (begin, end));

    // The elements behave as in any array.
    for (size_t i = 1; i < 2 * Vertices::blockSize + 1; ++i)
        vertices.Append()->line = (int32_t) i;
    EXPECT_EQ (vertices.GetBlockCount(), 3u);
    EXPECT_EQ (vertices[Vertices::blockSize].line, (int32_t) Vertices::blockSize);
    EXPECT_EQ (first->line, 0);
    const size_t held = vertices.GetAllocatedBytes();
    EXPECT_TRUE (vertices.ExpectElements (500000)); // a hint after the first element changes nothing
    EXPECT_EQ (vertices.GetAllocatedBytes(), held);
}
