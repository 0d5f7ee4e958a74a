/*
 * Replaces the global operator new and delete with malloc and free, and counts the requests in one
 * atomic that HeapAllocations reads.
 */
#include "AllocationCounter.h"

#include <cstdlib>
#include <new>

namespace
{
std::atomic<long long> heapAllocations { 0 };

void* CountedAllocate (std::size_t size)
{
    heapAllocations.fetch_add (1, std::memory_order_relaxed);
    // A zero size becomes one byte, since malloc(0) may return null, which would be taken here for
    // exhausted memory.
    if (void* p = std::malloc (size != 0 ? size : 1))
        return p;
    throw std::bad_alloc();
}
}

long long BenchSupport::HeapAllocations() noexcept { return heapAllocations.load (std::memory_order_relaxed); }

void* operator new (std::size_t size) { return CountedAllocate (size); }
void* operator new[] (std::size_t size) { return CountedAllocate (size); }
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }
