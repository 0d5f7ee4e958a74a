#pragma once

#include <benchmark/benchmark.h>

#include <sys/types.h>

#include <map>
#include <string>

/** The CPU time and the voluntary wake-ups of every thread of a process, read
    from /proc, so that an idle benchmark can tell which thread costs what. The
    CPU time comes from the scheduler's own accounting (nanoseconds), not from
    the 10 ms ticks of the stat file, which cannot resolve a thread that wakes
    for a few microseconds a hundred times a second. */
class ThreadTimes
{
public:
    struct Thread
    {
        std::string name;
        double cpuSeconds = 0.0;
        long long wakes = 0;
    };

    /** The threads of pid as they are now (0: this process). */
    static ThreadTimes Read (pid_t pid = 0);

    /** What each thread name cost from earlier to later, threads of one name
        added up (a thread that ended in between is not counted). */
    static std::map<std::string, Thread> Difference (const ThreadTimes& earlier, const ThreadTimes& later);

    /** Sets the counters of an idle measurement over wallSeconds: the whole
        process's CPU in percent of a core and its wake-ups per second, and
        the same for every thread that ran ("cpu_percent.NAME", "wakeups_per_s.NAME"). */
    static void AddCounters (benchmark::State& state, const std::map<std::string, Thread>& difference, double wallSeconds);

private:
    std::map<long, Thread> threads;     ///< by thread id
};
