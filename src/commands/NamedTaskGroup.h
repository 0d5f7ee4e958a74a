#pragma once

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
    the task's thread and goes no further. Nothing is killed: JoinAll waits a
    bounded time and logs each task that has not ended; such a thread is
    joined later by the next JoinAll or by the destructor, which also waits
    a bounded time and, as the very last resort, leaves a thread that still
    runs to end by itself (with a log line) rather than block for ever. */
class NamedTaskGroup
{
public:
    NamedTaskGroup() = default;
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

    mutable std::mutex lock;
    std::condition_variable ended;
    std::vector<std::unique_ptr<Task>> tasks;
};
