// A query round trip over the local channel: the pipe client asks the
// headless instance (tools/api-headless, started here in a private runtime
// directory) for the work position of X, as an exported function does when
// the system runs in another process. Run with --benchmark_repetitions and
// read the median.
#include "commands/api/ApiPipeClient.h"
#include "commands/remote/LocalChannel.h"

#include <benchmark/benchmark.h>
#include <juce_core/juce_core.h>

#include <chrono>
#include <cstdlib>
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
} // namespace
