/*
 * Takes snapshots of a process's threads from /proc and turns two of them into benchmark counters.
 * Read is called before and after the measured span, Difference subtracts the two by thread id and
 * adds up the results by name, and AddCounters divides by the wall time. Threads may start or end
 * at any moment, so entries that cannot be read are left out.
 */
#include "ThreadTimes.h"

#include <dirent.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace
{
// Gives an empty string if the file cannot be opened, as when the thread has just ended.
std::string readLine (const std::string& path)
{
    std::ifstream in (path);
    std::string line;
    std::getline (in, line);
    return line;
}

long long voluntarySwitches (const std::string& statusPath)
{
    std::ifstream in (statusPath);
    std::string line;
    const std::string key = "voluntary_ctxt_switches:";
    // The key must stand at the start of the line, otherwise the nonvoluntary_ctxt_switches line,
    // which contains it, would match too.
    while (std::getline (in, line))
        if (line.compare (0, key.size(), key) == 0)
            return std::atoll (line.c_str() + key.size());
    return 0;
}
} // namespace

ThreadTimes ThreadTimes::Read (pid_t pid)
{
    ThreadTimes t;
    const std::string base = pid > 0 ? "/proc/" + std::to_string (pid) + "/task/" : std::string ("/proc/self/task/");
    DIR* dir = ::opendir (base.c_str());
    if (dir == nullptr)
        return t;
    while (const dirent* e = ::readdir (dir))
    {
        // Skips "." and ".."; the thread folders are named by their numeric ids.
        if (! std::isdigit ((unsigned char) e->d_name[0]))
            continue;
        const std::string task = base + e->d_name + "/";
        // The first field of schedstat is the time spent on a CPU, in ns.
        std::istringstream sched (readLine (task + "schedstat"));
        long long ns = 0;
        if (! (sched >> ns))
            continue;
        Thread th;
        th.name = readLine (task + "comm");
        th.cpuSeconds = (double) ns / 1e9;
        th.wakes = voluntarySwitches (task + "status");
        // Keyed by id, since several threads may share a name.
        t.threads[std::atol (e->d_name)] = th;
    }
    ::closedir (dir);
    return t;
}

std::map<std::string, ThreadTimes::Thread> ThreadTimes::Difference (const ThreadTimes& earlier, const ThreadTimes& later)
{
    std::map<std::string, Thread> out;
    for (const auto& [tid, now] : later.threads)
    {
        // A thread missing from the earlier snapshot started in between, so its full count stands.
        Thread d = now;
        if (const auto before = earlier.threads.find (tid); before != earlier.threads.end())
        {
            d.cpuSeconds -= before->second.cpuSeconds;
            d.wakes -= before->second.wakes;
        }
        Thread& sum = out[now.name];
        sum.name = now.name;
        sum.cpuSeconds += d.cpuSeconds;
        sum.wakes += d.wakes;
    }
    return out;
}

void ThreadTimes::AddCounters (benchmark::State& state, const std::map<std::string, Thread>& difference, double wallSeconds)
{
    if (wallSeconds <= 0.0)
        return;
    double cpu = 0.0, wakes = 0.0;
    for (const auto& [name, t] : difference)
    {
        cpu += t.cpuSeconds;
        wakes += (double) t.wakes;
        // Skips only the thread's own counters; the totals already include it.
        if (t.cpuSeconds <= 0.0 && t.wakes <= 0)
            continue;
        std::string key;
        for (const char c : name)
            key += std::isalnum ((unsigned char) c) ? c : '_';
        // For example, 0.03 s of CPU over 6 s of wall time gives 0.5 percent.
        state.counters["cpu_percent." + key] = 100.0 * t.cpuSeconds / wallSeconds;
        state.counters["wakeups_per_s." + key] = (double) t.wakes / wallSeconds;
    }
    state.counters["idle_cpu_percent_of_a_core"] = 100.0 * cpu / wallSeconds;
    state.counters["wakeups_per_s"] = wakes / wallSeconds;
}
