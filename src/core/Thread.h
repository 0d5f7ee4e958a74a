#pragma once

#include <atomic>
#include <ctime>
#include <pthread.h>

namespace Corvantix
{
/** An abstract thread object: a derived class supplies Run, and StartThread
    runs it on a new detached thread with an optional real-time scheduling
    priority. Two static helpers sleep and set a thread's priority.

    The thread is never joined, so the object must stay alive for as long as
    Run executes; a derived class that needs to know when Run has ended signals
    that itself. Priority levels run from 0 (normal scheduling) to 10 (the
    highest round-robin real-time priority); raising a thread to real time needs
    the privilege to do so, and without it the thread keeps its inherited
    scheduling. */
class Thread
{
public:
    Thread() = default;
    virtual ~Thread() = default;

    Thread (const Thread&) = delete;
    Thread& operator= (const Thread&) = delete;

    /** The thread body. */
    virtual void Run() = 0;

    /** Starts Run on a new detached thread and applies the priority level
        (clamped to 0..10) to it. The name is not used. Returns false when the
        thread could not be created or this object was already started. */
    bool StartThread (int priorityLevel, const char* name);

    /** The native handle of the started thread; 0 before StartThread has
        stored it (which may be after Run has begun). Kept for reference only. */
    pthread_t GetHandle() const { return handle.load(); }

    /** Sleeps for the given milliseconds; 0 or less only yields the processor.
        A sleep cut short by a signal is not resumed. */
    static void Sleep (int milliseconds);

    /** Applies the priority level to a thread (handle 0: the calling thread).
        True when the new scheduling was applied. */
    static bool SetPriority (pthread_t handle, int priorityLevel);

    struct Scheduling
    {
        int policy;
        int priority;
    };

    /** The policy and priority of a level: SCHED_OTHER for 0 and below,
        SCHED_RR for 1 to 10 (higher levels count as 10), the priority spread
        evenly over the policy's range with integer arithmetic. */
    static Scheduling SchedulingForLevel (int priorityLevel);

    /** The seconds and nanoseconds of a sleep of the given milliseconds (> 0). */
    static timespec SleepInterval (int milliseconds);

private:
    static void* entry (void* self);

    std::atomic<pthread_t> handle { pthread_t {} };
};

/** The hook called with the native handle and the name of every named worker
    thread right after it was started. It does nothing. */
void ThreadHandleNoOp (pthread_t handle, const char* name);
} // namespace Corvantix
