/*
 * Checks what cancelling a preview run does when the run overstays its time limit and when it ends
 * in time. The done callback handed to the worker blocks on a condition variable, so the test
 * decides when the run may finish, and the captured log shows whether the delay was reported.
 */
#include "import/image/ImagePreviewWorker.h"

#include "ImageTestSupport.h"
#include "support/ScopedAppServices.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace
{
/** A done callback that holds the worker's thread until the test lets it go. */
struct HeldCallback
{
    // Guards the two flags and the count, which the worker's thread and the test's threads share.
    std::mutex lock;
    std::condition_variable changed;
    bool entered = false, released = false;
    int calls = 0;

    ImagePreviewWorker::Done Make()
    {
        return [this] (std::shared_ptr<const ImgMath::ImageCls>, bool) {
            std::unique_lock<std::mutex> guard (lock);
            entered = true;
            ++calls;
            changed.notify_all();
            // Waiting gives up the lock, so WaitEntered and Release can take it meanwhile; if
            // released is already set, the callback passes straight through.
            changed.wait (guard, [this] { return released; });
        };
    }
    bool WaitEntered()
    {
        std::unique_lock<std::mutex> guard (lock);
        return changed.wait_for (guard, std::chrono::seconds (20), [this] { return entered; });
    }
    void Release()
    {
        const std::lock_guard<std::mutex> guard (lock);
        released = true;
        changed.notify_all();
    }
};

bool logHas (const CorvantixTest::ScopedAppServices& log, const char* text)
{
    for (const auto& line : log.Lines())
        if (line.contains (text))
            return true;
    return false;
}
} // namespace

TEST (ImagePreviewWorker, ALateRunIsLoggedAndStillWaitedFor)
{
    CorvantixTest::ScopedAppServices log;
    HeldCallback held;
    ImagePreviewWorker worker (held.Make(), 50);
    worker.Start (CorvantixTest::Image::Picture ({ "..##..", ".####.", "..##.." }), ImportImageData());
    ASSERT_TRUE (held.WaitEntered());

    // The run ignores the request to stop: Cancel must say so in the log and
    // then go on waiting, never leave the run behind.
    std::thread releaser ([&] {
        // Cancel blocks the test's own thread, so the release has to come from this one. The
        // deadline lets a missing log line fail the test instead of hanging it.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds (20);
        while (! logHas (log, "did not stop") && std::chrono::steady_clock::now() < until)
            std::this_thread::yield();
        held.Release();
    });
    worker.Cancel();
    releaser.join();

    EXPECT_FALSE (worker.IsRunning());
    EXPECT_TRUE (logHas (log, "'Image preview' did not stop within 50 ms"));
    EXPECT_EQ (held.calls, 1);
}

TEST (ImagePreviewWorker, ARunThatStopsInTimeLeavesTheLogAlone)
{
    CorvantixTest::ScopedAppServices log;
    HeldCallback held;
    // Set before the worker exists, so no lock is needed.
    held.released = true;
    ImagePreviewWorker worker (held.Make());
    worker.Start (CorvantixTest::Image::Picture ({ "..##..", ".####.", "..##.." }), ImportImageData());
    ASSERT_TRUE (held.WaitEntered());
    worker.Cancel();
    EXPECT_FALSE (worker.IsRunning());
    EXPECT_TRUE (log.Lines().empty());
}
