#pragma once

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <thread>

/** Makes the pages of memory that a writer is about to reach present on a
    thread of its own (HugePageMemory::PrepareForWriting), so that the kernel
    zeroes the fresh pages beside the writer rather than in its way: a load
    that fills megabytes of toolpath spends a good part of its time waiting
    for exactly that, most of all where the machine is virtual.

    One request waits at a time and one runs. A request made while another
    still waits replaces it: the writer has got there first and brings that
    memory in as it writes, which is what it would have done without the
    warmer (prepared or not, the memory works the same). The thread starts
    with the first request and waits for the next one without using the
    processor.

    Before the memory goes back to the system, Settle drops what waits and
    waits for what runs. The destructor asks the thread to end and joins it;
    when it has not ended in time, a line says so in the log, and the join
    then waits for it: the thread is never left behind. */
class PageWarmer
{
public:
    PageWarmer() = default;
    ~PageWarmer();

    PageWarmer (const PageWarmer&) = delete;
    PageWarmer& operator= (const PageWarmer&) = delete;

    /** Asks for [begin, begin + bytes) to be made present, in place of a
        request that still waits; false when no thread can be started. */
    bool Warm (void* begin, size_t bytes) noexcept;

    /** Drops a waiting request and waits until none runs. */
    void Settle() noexcept;

    /** A request waits or runs (for tests). */
    bool IsBusy() const noexcept;

private:
    void run() noexcept;

    mutable std::mutex lock;
    std::condition_variable wake;
    std::condition_variable done;
    void* waitingBegin = nullptr;
    size_t waitingBytes = 0;
    bool running = false;
    bool stopping = false;
    bool ended = false;
    std::thread worker;
};
