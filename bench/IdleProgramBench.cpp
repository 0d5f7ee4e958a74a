// What the idle program costs: the headless instance (tools/api-headless) or
// the window program (src/launcher) is started in a private runtime directory
// with a fresh profile on the simulator, left to settle, and the CPU time and
// wake-ups of each of its threads are read from /proc over ten seconds with
// nothing to do: no device open, no motion queued, no command. Every thread
// should be waiting for its event. The window program is measured with
// nothing loaded and with a 500,000-line surfacing program loaded, and beside
// it a program of one empty framework window (bench/peer): the framework's
// own cost of a window on the display, which the window program cannot go
// below; and the same window holding one text editor (the MDI line is one),
// for which the framework polls the mouse position ten times a second.
#include "ThreadTimes.h"

#include <benchmark/benchmark.h>
#include <juce_core/juce_core.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include "support/TestPaths.h"

extern char** environ;

namespace
{
/** An instance of one of the programs, its private directory and its output
    pipe. The headless instance says "ready" when its start-up is done; the
    window program is ready when its main window is on the display. */
class IdleInstance
{
public:
    enum class Program { headless, window, emptyWindow, emptyWindowWithTextEditor };

    explicit IdleInstance (Program program)
    {
        folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("corvantix_idle", "", false);
        folder.getChildFile ("run").createDirectory();
        ::chmod (folder.getChildFile ("run").getFullPathName().toRawUTF8(), 0700);
        ::setenv ("XDG_RUNTIME_DIR", folder.getChildFile ("run").getFullPathName().toRawUTF8(), 1);

        const bool window = program != Program::headless;
        const bool peer = program == Program::emptyWindow || program == Program::emptyWindowWithTextEditor;
        const char* const name = program == Program::window ? "corvantix" : peer ? "corvantix-bench-peer" : "corvantix-headless";
        tool = juce::File (CORVANTIX_BINARY_DIR).getChildFile ("bin").getChildFile (name).getFullPathName().toStdString();
        // The window program takes a profile path (its folder and its name).
        const std::string profiles = folder.getChildFile ("profiles").getFullPathName().toStdString()
                                   + (window ? "/Bench" : "");
        int out[2];
        if (::pipe (out) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init (&actions);
        posix_spawn_file_actions_adddup2 (&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose (&actions, out[0]);
        char* argv[] = { const_cast<char*> (tool.c_str()), const_cast<char*> (window ? "-p" : "--profiles"),
                         const_cast<char*> (profiles.c_str()),
                         const_cast<char*> (program == Program::emptyWindowWithTextEditor ? "--text-editor" : nullptr),
                         nullptr };
        if (posix_spawn (&pid, tool.c_str(), &actions, nullptr, argv, environ) != 0)
            pid = -1;
        posix_spawn_file_actions_destroy (&actions);
        ::close (out[1]);

        if (window)
        {
            ::close (out[0]);
            ready = pid > 0 && waitForWindow();
            return;
        }

        // The instance prints "ready" once its start-up is done.
        std::string text;
        char c = 0;
        while (pid > 0 && text.find ("ready") == std::string::npos && ::read (out[0], &c, 1) == 1)
            text += c;
        ::close (out[0]);
        ready = pid > 0 && text.find ("ready") != std::string::npos;
    }

    ~IdleInstance()
    {
        if (pid > 0)
        {
            ::kill (pid, SIGTERM);
            int status = 0;
            bool ended = false;
            for (int i = 0; i < 200 && ! ended; ++i)
            {
                ended = ::waitpid (pid, &status, WNOHANG) == pid;
                if (! ended)
                    std::this_thread::sleep_for (std::chrono::milliseconds (100));
            }
            if (! ended)
            {
                ::kill (pid, SIGKILL);
                ::waitpid (pid, &status, 0);
            }
        }
        folder.deleteRecursively();
    }

    /** Hands the program file to the running window program as an operator's
        second start does, and waits (at most two minutes) until the program's
        resident size has grown and then held still for two seconds: the
        program is loaded and shown. */
    bool LoadProgram (const juce::File& program)
    {
        const long before = residentKilobytes();
        juce::ChildProcess second;
        if (! second.start (juce::StringArray { tool, program.getFullPathName() }) || ! second.waitForProcessToFinish (60000)
            || second.getExitCode() != 0)
            return false;
        long last = before;
        int still = 0;
        for (int i = 0; i < 1200 && still < 20; ++i)
        {
            std::this_thread::sleep_for (std::chrono::milliseconds (100));
            const long now = residentKilobytes();
            still = now > before + 20000 && std::labs (now - last) < 512 ? still + 1 : 0;
            last = now;
        }
        return still >= 20;
    }

    long residentKilobytes() const
    {
        long kB = 0;
        const std::string path = "/proc/" + std::to_string (pid) + "/status";
        if (std::FILE* f = std::fopen (path.c_str(), "r"))
        {
            char line[256];
            while (std::fgets (line, sizeof line, f) != nullptr)
                if (std::sscanf (line, "VmRSS: %ld", &kB) == 1)
                    break;
            std::fclose (f);
        }
        return kB;
    }

    pid_t pid = -1;
    bool ready = false;

private:
    std::string tool;
    /** Waits (at most a minute) until a window of the instance is mapped, as
        xdotool finds it. */
    bool waitForWindow()
    {
        juce::ChildProcess search;
        if (! search.start (juce::StringArray { "timeout", "60", "xdotool", "search", "--sync", "--onlyvisible",
                                                "--pid", juce::String (pid) }))
            return false;
        return search.readAllProcessOutput().trim().isNotEmpty();
    }

    juce::File folder;
};

/** Starts the program, lets its start-up settle for settleSeconds, loads the
    program file when one is given, then measures ten seconds of rest. */
void measureIdle (benchmark::State& state, IdleInstance::Program program, int settleSeconds, const juce::File& load = {})
{
    IdleInstance instance (program);
    if (! instance.ready)
    {
        state.SkipWithError (program != IdleInstance::Program::headless ? "the window program showed no window"
                                                                        : "the headless instance did not start");
        return;
    }
    std::this_thread::sleep_for (std::chrono::seconds (settleSeconds));
    if (load != juce::File() && ! instance.LoadProgram (load))
    {
        state.SkipWithError ("the program file was not loaded");
        return;
    }
    for (auto _ : state)
    {
        const ThreadTimes before = ThreadTimes::Read (instance.pid);
        const auto start = std::chrono::steady_clock::now();
        std::this_thread::sleep_for (std::chrono::seconds (10));
        const ThreadTimes after = ThreadTimes::Read (instance.pid);
        const double wall = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
        ThreadTimes::AddCounters (state, ThreadTimes::Difference (before, after), wall);
        state.SetIterationTime (wall);
    }
}

void BM_HeadlessIdleCpu (benchmark::State& state)
{
    // Start-up work (the first refreshes, the settings written) settles first.
    measureIdle (state, IdleInstance::Program::headless, 2);
}
BENCHMARK (BM_HeadlessIdleCpu)->Iterations (1)->UseManualTime()->Unit (benchmark::kSecond);

/** The window program on the simulator, its main window showing a fresh
    profile, after the start-up splash has closed: the X server (a virtual
    one under xvfb-run) is the display's, so the figure includes what the
    framework's windows cost with it. */
void BM_WindowIdleCpu (benchmark::State& state)
{
    if (std::getenv ("DISPLAY") == nullptr)
    {
        state.SkipWithError ("no display (run under xvfb-run)");
        return;
    }
    // The splash closes after its seconds, the first refreshes are done.
    measureIdle (state, IdleInstance::Program::window, 10);
}
BENCHMARK (BM_WindowIdleCpu)->Iterations (1)->UseManualTime()->Unit (benchmark::kSecond);

/** The same with the 500,000-line surfacing program of make_surface_program.py
    loaded (listing and 3D view filled), the program at rest. */
void BM_WindowIdleCpuLoaded (benchmark::State& state)
{
    if (std::getenv ("DISPLAY") == nullptr)
    {
        state.SkipWithError ("no display (run under xvfb-run)");
        return;
    }
    const juce::File program = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                   .getNonexistentChildFile ("corvantix_idle_surface", ".nc", false);
    juce::ChildProcess make;
    const juce::String script = juce::File (CORVANTIX_SOURCE_DIR).getChildFile ("bench/make_surface_program.py").getFullPathName();
    if (! make.start (juce::StringArray { "python3", script, program.getFullPathName(), "500000" })
        || ! make.waitForProcessToFinish (120000) || ! program.existsAsFile())
    {
        state.SkipWithError ("the surfacing program could not be written");
        return;
    }
    measureIdle (state, IdleInstance::Program::window, 10, program);
    program.deleteFile();
}
BENCHMARK (BM_WindowIdleCpuLoaded)->Iterations (1)->UseManualTime()->Unit (benchmark::kSecond);

/** One empty framework window on the same display: what any window costs. */
void BM_EmptyWindowIdleCpu (benchmark::State& state)
{
    if (std::getenv ("DISPLAY") == nullptr)
    {
        state.SkipWithError ("no display (run under xvfb-run)");
        return;
    }
    measureIdle (state, IdleInstance::Program::emptyWindow, 3);
}
BENCHMARK (BM_EmptyWindowIdleCpu)->Iterations (1)->UseManualTime()->Unit (benchmark::kSecond);
/** The same window holding one empty text editor. */
void BM_EmptyWindowTextEditorIdleCpu (benchmark::State& state)
{
    if (std::getenv ("DISPLAY") == nullptr)
    {
        state.SkipWithError ("no display (run under xvfb-run)");
        return;
    }
    measureIdle (state, IdleInstance::Program::emptyWindowWithTextEditor, 3);
}
BENCHMARK (BM_EmptyWindowTextEditorIdleCpu)->Iterations (1)->UseManualTime()->Unit (benchmark::kSecond);
} // namespace
