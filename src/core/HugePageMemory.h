#pragma once

#include <cstddef>

/** Large memory that is written soon after it is had: the toolpath's vertex
    blocks, the triangles of a model file. A fresh page costs a fault on its
    first write, and a block of many megabytes costs thousands of them; where
    the kernel offers huge pages, a 2 MB stretch costs one, and the pages of
    a range can be made present in one call. Everything here is advice to
    the kernel: without it the memory works the same, page by page.

    Allocate hands out zeroed memory, a block of 2 MB or more straight from
    the system, placed on a 2 MB boundary and offered huge pages, smaller
    ones from the heap; Release gives it back at once. PrepareForWriting
    offers huge pages to a range about to be written (a part of such a
    block, or the storage of a reserved std::vector that another allocator
    owns) and makes its whole pages present. */
namespace HugePageMemory
{
/** The huge page size this code plans with (the common one of x86-64 and 64-bit ARM). */
constexpr size_t hugePageBytes = (size_t) 2 << 20;

/** Bytes a block of this size takes from the system (a whole number of pages). */
size_t HeldBytes (size_t bytes) noexcept;
/** Zeroed memory; null when it cannot be had. */
void* Allocate (size_t bytes) noexcept;
/** bytes as given to Allocate. */
void Release (void* block, size_t bytes) noexcept;
/** Huge pages for the whole 2 MB stretches of [begin, begin + bytes), and its whole pages made present. */
void PrepareForWriting (void* begin, size_t bytes) noexcept;
} // namespace HugePageMemory
