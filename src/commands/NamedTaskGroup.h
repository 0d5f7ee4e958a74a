#pragma once

#include <algorithm>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

/** Short-lived named worker threads that run one task each and are all
    joined together: the settings application starts its tasks through it.
    Each thread is named through Corvantix::ThreadHandleNoOp right after its
    start. An exception thrown by a task ends only that task: it is caught on
    the task's thread and goes no further.

    No thread is killed or left to run on its own: JoinAll waits a bounded
    time and logs each task that has not ended; such a thread is joined by a
    later JoinAll or by the destructor. The destructor joins every thread,
    waiting in rounds of waitRoundMs and logging each task still running
    after a round, so the group's lock and records, which a task's thread
    uses up to its very end, outlive every thread. */
class NamedTaskGroup
{
public:
    static constexpr int defaultWaitRoundMs = 5000;

    explicit NamedTaskGroup (int waitRoundMs = defaultWaitRoundMs) : waitRound (std::max (waitRoundMs, 1)) {}
    ~NamedTaskGroup();

    NamedTaskGroup (const NamedTaskGroup&) = delete;
    NamedTaskGroup& operator= (const NamedTaskGroup&) = delete;

    /** Starts task on a new thread named name. */
    void Start (const char* name, std::function<void()> task);

    /** Waits at most timeoutMs in all for every task; true when all ended
        and were joined. */
    bool JoinAll (int timeoutMs);

    int GetRunningCount() const;

private:
    struct Task
    {
        std::string name;
        std::thread thread;
        bool done = false;
    };

    const int waitRound;
    mutable std::mutex lock;
    std::condition_variable ended;
    std::vector<std::unique_ptr<Task>> tasks;
};
