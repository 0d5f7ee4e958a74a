#include "core/HugePageMemory.h"

#include <cstdint>
#include <cstdlib>

#include <sys/mman.h>
#include <unistd.h>

namespace
{
constexpr size_t hugePage = HugePageMemory::hugePageBytes;

size_t pageSize() noexcept
{
    const long page = ::sysconf (_SC_PAGESIZE);
    return page > 0 ? (size_t) page : 4096;
}

bool mapped (size_t bytes) noexcept
{
    return bytes >= hugePage;
}


void adviseHuge (uintptr_t begin, uintptr_t end) noexcept
{
#ifdef MADV_HUGEPAGE
    const uintptr_t hugeBegin = (begin + hugePage - 1) & ~(uintptr_t) (hugePage - 1);
    const uintptr_t hugeEnd = end & ~(uintptr_t) (hugePage - 1);
    if (hugeEnd > hugeBegin)
        ::madvise ((void*) hugeBegin, hugeEnd - hugeBegin, MADV_HUGEPAGE);
#else
    (void) begin;
    (void) end;
#endif
}

/** Every whole page made present in one call rather than by a fault per
    page (a fault is dear where the machine is virtual). */
void populate (uintptr_t begin, uintptr_t end) noexcept
{
#ifdef MADV_POPULATE_WRITE
    const uintptr_t page = pageSize();
    const uintptr_t first = (begin + page - 1) & ~(page - 1), last = end & ~(page - 1);
    if (last > first)
        ::madvise ((void*) first, last - first, MADV_POPULATE_WRITE);
#else
    (void) begin;
    (void) end;
#endif
}
} // namespace

size_t HugePageMemory::HeldBytes (size_t bytes) noexcept
{
    if (! mapped (bytes))
        return bytes;
    const size_t page = pageSize();
    return (bytes + page - 1) / page * page;
}

void* HugePageMemory::Allocate (size_t bytes) noexcept
{
    if (! mapped (bytes))
        return std::calloc (1, bytes);

    // One huge page's worth more than needed, so that a 2 MB boundary lies
    // inside; the ends around the aligned block go back at once.
    const size_t length = HeldBytes (bytes);
    void* raw = ::mmap (nullptr, length + hugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
        return nullptr;
    const uintptr_t begin = (uintptr_t) raw;
    const uintptr_t aligned = (begin + hugePage - 1) & ~(uintptr_t) (hugePage - 1);
    if (aligned > begin)
        ::munmap (raw, aligned - begin);
    const uintptr_t tail = aligned + length, rawEnd = begin + length + hugePage;
    if (rawEnd > tail)
        ::munmap ((void*) tail, rawEnd - tail);
    adviseHuge (aligned, aligned + length);
    return (void*) aligned;
}

void HugePageMemory::Release (void* block, size_t bytes) noexcept
{
    if (block == nullptr)
        return;
    if (! mapped (bytes))
        std::free (block);
    else
        ::munmap (block, HeldBytes (bytes));
}

void HugePageMemory::PrepareForWriting (void* begin, size_t bytes) noexcept
{
    // Only whole pages inside the range: a page shared with memory outside
    // it is another owner's.
    adviseHuge ((uintptr_t) begin, (uintptr_t) begin + bytes);
    populate ((uintptr_t) begin, (uintptr_t) begin + bytes);
}
