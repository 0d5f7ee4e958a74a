#pragma once

#include "core/HugePageMemory.h"

#include <algorithm>
#include <cstddef>
#include <new>
#include <vector>

/** An array that grows in whole blocks of N elements: each block is
    allocated once and never moved or resized while the array grows, so a
    pointer to an element stays valid until Clear.

    The memory comes in slabs of S blocks from HugePageMemory: a large slab
    is offered huge pages, so a write into a fresh 2 MB stretch costs one
    fault rather than 512. The first block takes its pages as it is
    written, so that a small array touches only the stretch it uses; an
    array that reaches a second block is a large one, and from then on each
    block's pages are made present in one call when the array reaches it.
    Blocks are zeroed when allocated.

    Only the table of block pointers grows: whoever shares the array with
    another thread changes it (AddBlock, Clear) under its own lock, and may
    then append into the current block while others read the elements it
    published before. T must be trivially copyable: blocks are raw memory. */
template <typename T, size_t N, size_t S = 1>
class FixedBlockArray
{
public:
    static constexpr size_t blockSize = N;
    static constexpr size_t blockBytes = N * sizeof (T);
    static constexpr size_t slabBytes = S * blockBytes;

    FixedBlockArray() = default;
    ~FixedBlockArray() { Clear(); }

    FixedBlockArray (const FixedBlockArray&) = delete;
    FixedBlockArray& operator= (const FixedBlockArray&) = delete;

    /** Frees every block. */
    void Clear() noexcept
    {
        for (T* slab : slabs)
            HugePageMemory::Release (slab, slabBytes);
        slabs.clear();
        slabs.shrink_to_fit();
        blocks.clear();
        blocks.shrink_to_fit();
        count = 0;
        next = end = nullptr;
    }

    /** The next Append needs a new block (which changes the table of blocks). */
    bool NeedsBlock() const noexcept { return next == end; }

    /** Opens the block the next Append needs; false when it cannot be had. */
    bool AddBlock() noexcept
    {
        const size_t b = blocks.size();
        try
        {
            blocks.reserve (b + 1);
            if (b / S >= slabs.size())
            {
                slabs.reserve (slabs.size() + 1);
                T* slab = static_cast<T*> (HugePageMemory::Allocate (slabBytes));
                if (slab == nullptr)
                    return false;
                slabs.push_back (slab);
            }
        }
        catch (const std::bad_alloc&)
        {
            return false;
        }
        T* block = slabs[b / S] + (b % S) * N;
        if (b > 0 && slabBytes >= HugePageMemory::hugePageBytes)
            HugePageMemory::PrepareForWriting (block, blockBytes);
        blocks.push_back (block); // room reserved above: cannot throw
        next = block;
        end = block + N;
        return true;
    }

    /** The next element (zeroed), counted; null when a block cannot be had. */
    T* Append() noexcept
    {
        if (next == end && ! AddBlock())
            return nullptr;
        ++count;
        return next++;
    }

    /** The next slot when the current block has room (! NeedsBlock()). */
    T* AppendInBlock() noexcept
    {
        ++count;
        return next++;
    }

    size_t Size() const noexcept { return count; }
    bool IsEmpty() const noexcept { return count == 0; }
    T& operator[] (size_t i) noexcept { return blocks[i / N][i % N]; }
    const T& operator[] (size_t i) const noexcept { return blocks[i / N][i % N]; }

    size_t GetBlockCount() const noexcept { return blocks.size(); }
    T* GetBlock (size_t b) noexcept { return b < blocks.size() ? blocks[b] : nullptr; }
    const T* GetBlock (size_t b) const noexcept { return b < blocks.size() ? blocks[b] : nullptr; }
    /** Elements used in block b when the first n elements count. */
    size_t GetUsed (size_t b, size_t n) const noexcept
    {
        if (b >= blocks.size() || b * N >= n)
            return 0;
        return std::min (N, n - b * N);
    }

    /** Bytes held: the slabs and the tables. */
    size_t GetAllocatedBytes() const noexcept
    {
        return slabs.size() * HugePageMemory::HeldBytes (slabBytes)
               + (blocks.capacity() + slabs.capacity()) * sizeof (T*);
    }

private:
    std::vector<T*> blocks;
    std::vector<T*> slabs;
    size_t count = 0;
    /** The current block's next free slot and its end (equal: a block is needed). */
    T* next = nullptr;
    T* end = nullptr;
};
