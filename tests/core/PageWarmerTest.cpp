#include "core/PageWarmer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

namespace
{
/** A fresh anonymous mapping, given back at the end. */
struct Mapping
{
    explicit Mapping (size_t n) : bytes (n)
    {
        void* p = ::mmap (nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        begin = p == MAP_FAILED ? nullptr : static_cast<char*> (p);
    }
    ~Mapping()
    {
        if (begin != nullptr)
            ::munmap (begin, bytes);
    }

    size_t residentPages() const
    {
        const size_t page = (size_t) ::sysconf (_SC_PAGESIZE);
        std::vector<unsigned char> present ((bytes + page - 1) / page);
        EXPECT_EQ (::mincore (begin, bytes, present.data()), 0);
        size_t n = 0;
        for (unsigned char p : present)
            n += p & 1;
        return n;
    }

    size_t pages() const { return bytes / (size_t) ::sysconf (_SC_PAGESIZE); }

    size_t bytes;
    char* begin = nullptr;
};

/** Waits for a state, at most ten seconds. */
template <typename Condition>
bool eventually (Condition condition)
{
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds (10);
    while (! condition())
    {
        if (std::chrono::steady_clock::now() > limit)
            return false;
        std::this_thread::yield();
    }
    return true;
}
} // namespace

// A range handed over comes in whole without the caller touching it; Settle
// returns with nothing left running, and the memory reads zero.
TEST (CorePageWarmer, MakesAHandedOverRangePresentBesideTheCaller)
{
    Mapping memory (4u << 20);
    ASSERT_NE (memory.begin, nullptr);
    ASSERT_EQ (memory.residentPages(), 0u);

    PageWarmer warmer;
    EXPECT_FALSE (warmer.Warm (nullptr, memory.bytes));
    EXPECT_FALSE (warmer.Warm (memory.begin, 0));
    ASSERT_TRUE (warmer.Warm (memory.begin, memory.bytes));
    EXPECT_TRUE (eventually ([&] { return ! warmer.IsBusy(); }));
    EXPECT_EQ (memory.residentPages(), memory.pages());
    warmer.Settle();
    EXPECT_FALSE (warmer.IsBusy());
    for (size_t i = 0; i < memory.bytes; i += 4093)
        ASSERT_EQ (memory.begin[i], 0) << i;

    // The thread serves one request after another.
    Mapping more (2u << 20);
    ASSERT_TRUE (warmer.Warm (more.begin, more.bytes));
    EXPECT_TRUE (eventually ([&] { return more.residentPages() == more.pages(); }));
}

// A warmer goes away at once with requests waiting and running, and one that
// never had a request has no thread to stop.
TEST (CorePageWarmer, EndsWithRequestsWaitingOrRunning)
{
    { PageWarmer idle; }

    for (int round = 0; round < 20; ++round)
    {
        Mapping first (8u << 20), second (8u << 20);
        auto warmer = std::make_unique<PageWarmer>();
        ASSERT_TRUE (warmer->Warm (first.begin, first.bytes));
        ASSERT_TRUE (warmer->Warm (second.begin, second.bytes)); // in place of the first while it waits
        if (round % 2 == 0)
            warmer->Settle();
        warmer.reset();
    }
}
