// A query round trip over the local channel: the pipe client asks the
// headless instance (tools/api-headless, started here in a private runtime
// directory) for the work position of X, as an exported function does when
// the system runs in another process. Run with --benchmark_repetitions and
// read the median. The second benchmark times an e-stop and its release from
// one client while another floods the channel with requests and reads none
// of the replies, and reports the instance's resident memory before and
// after the flood.
#include "commands/api/ApiPipeClient.h"
#include "commands/remote/LocalChannel.h"

#include <benchmark/benchmark.h>
#include <juce_core/juce_core.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include "support/TestPaths.h"

namespace
{
/** The instance and its private directory for the whole run. */
class HeadlessForBench
{
public:
    HeadlessForBench()
    {
        folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("corvantix_bench", "", false);
        folder.getChildFile ("run").createDirectory();
        ::chmod (folder.getChildFile ("run").getFullPathName().toRawUTF8(), 0700);
        ::setenv ("XDG_RUNTIME_DIR", folder.getChildFile ("run").getFullPathName().toRawUTF8(), 1);
        const auto tool = juce::File (CORVANTIX_BINARY_DIR).getChildFile ("bin").getChildFile ("corvantix-headless");
        child.start (juce::StringArray { tool.getFullPathName(), "--profiles", folder.getChildFile ("profiles").getFullPathName() },
                     juce::ChildProcess::wantStdOut);
        std::string error;
        const auto path = LocalChannel::FindSocketPath (error);
        socketPath = path;
        for (int i = 0; i < 3000 && ! ready; ++i)
        {
            const int fd = LocalChannel::Connect (path);
            ready = fd >= 0;
            if (ready)
                ::close (fd);
            else
                std::this_thread::sleep_for (std::chrono::milliseconds (20));
        }
    }

    ~HeadlessForBench()
    {
        if (child.isRunning())
        {
            client.PipeTransact ("exit\n", false);
            if (! child.waitForProcessToFinish (20000))
                child.kill();
        }
        folder.deleteRecursively();
    }

    bool ready = false;
    ApiPipeClient client;
    std::string socketPath;

private:
    juce::File folder;
    juce::ChildProcess child;
};

void BM_PipeQueryRoundTrip (benchmark::State& state)
{
    HeadlessForBench instance;
    if (! instance.ready)
    {
        state.SkipWithError ("the headless instance did not start");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize (instance.client.PipeQueryDouble ("posworkx"));
}
BENCHMARK (BM_PipeQueryRoundTrip)->Unit (benchmark::kMicrosecond)->MinTime (1.0);

/** Resident memory of a process in MiB (0 when it cannot be read). */
double residentMiB (pid_t pid)
{
    std::ifstream status ("/proc/" + std::to_string (pid) + "/status");
    for (std::string line; std::getline (status, line);)
        if (line.rfind ("VmRSS:", 0) == 0)
            return std::atof (line.c_str() + 6) / 1024.0;
    return 0.0;
}

void BM_PipeEstopWhileAnotherClientFloods (benchmark::State& state)
{
    HeadlessForBench instance;
    const int flooding = instance.ready ? LocalChannel::Connect (instance.socketPath) : -1;
    if (flooding < 0)
    {
        state.SkipWithError ("the headless instance did not start");
        return;
    }
    ucred peer {};
    socklen_t size = sizeof (peer);
    ::getsockopt (flooding, SOL_SOCKET, SO_PEERCRED, &peer, &size);
    const double before = residentMiB (peer.pid);

    // 8 MB of requests, sent for as long as the channel takes them within a second.
    std::string lines;
    while (lines.size() < 8u * 1024u * 1024u)
        lines += "version\n";
    size_t taken = 0;
    while (taken < lines.size())
    {
        pollfd entry { flooding, POLLOUT, 0 };
        if (::poll (&entry, 1, 1000) <= 0 || (entry.revents & (POLLERR | POLLHUP)) != 0)
            break;
        const auto n = ::send (flooding, lines.data() + taken, lines.size() - taken, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && errno != EAGAIN && errno != EINTR)
            break;
        taken += n > 0 ? static_cast<size_t> (n) : 0u;
    }

    for (auto _ : state)
    {
        benchmark::DoNotOptimize (instance.client.PipeQueryInt ("estop_enable"));
        benchmark::DoNotOptimize (instance.client.PipeQueryInt ("estop_disable"));
    }
    state.counters["flood_taken_MiB"] = static_cast<double> (taken) / (1024.0 * 1024.0);
    state.counters["rss_before_MiB"] = before;
    state.counters["rss_after_MiB"] = residentMiB (peer.pid);
    ::close (flooding);
}
BENCHMARK (BM_PipeEstopWhileAnotherClientFloods)->Unit (benchmark::kMicrosecond)->MinTime (1.0);
} // namespace
