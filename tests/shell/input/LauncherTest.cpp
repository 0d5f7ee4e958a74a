// The program as the operator starts it: the launcher with a fresh profile
// shows the main window, and a termination request runs the shut-down
// (settings written) and ends with exit code 0.
#ifdef CORVANTIX_LAUNCHER
#include "input/XDo.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <sys/stat.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace
{
/** Waits at most timeoutMs for the child to end; its exit status, or -1. */
int waitForExit (pid_t pid, int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (juce::Time::getMillisecondCounter() < end)
    {
        int status = 0;
        if (waitpid (pid, &status, WNOHANG) == pid)
            return WIFEXITED (status) ? WEXITSTATUS (status) : 128 + WTERMSIG (status);
        juce::Thread::sleep (20);
    }
    return -1;
}

bool anyWindowShown (const juce::String& pattern)
{
    juce::ChildProcess search;
    return search.start ("xdotool search --onlyvisible --name " + pattern) && search.waitForProcessToFinish (5000)
           && search.readAllProcessOutput().trim().isNotEmpty();
}

bool windowShown (int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (juce::Time::getMillisecondCounter() < end)
    {
        // The main window, not the splash: titled by the profile's description
        // or "Corvantix", and at least its smallest size.
        juce::ChildProcess search;
        if (search.start ("xdotool search --onlyvisible --name ^Corvantix$ getwindowgeometry --shell %@")
            && search.waitForProcessToFinish (5000))
        {
            int width = 0, height = 0;
            for (const auto& line : juce::StringArray::fromLines (search.readAllProcessOutput()))
            {
                if (line.startsWith ("WIDTH="))
                    width = juce::jmax (width, line.fromFirstOccurrenceOf ("=", false, false).getIntValue());
                if (line.startsWith ("HEIGHT="))
                    height = juce::jmax (height, line.fromFirstOccurrenceOf ("=", false, false).getIntValue());
            }
            if (width >= 640 && height >= 480)
                return true;
        }
        juce::Thread::sleep (50);
    }
    return false;
}
} // namespace

TEST (Launcher, FreshProfileShowsTheWindowAndQuitsCleanly)
{
    if (! XDo::IsAvailable())
        GTEST_SKIP() << "xdotool is not installed";
    const juce::File launcher (CORVANTIX_LAUNCHER);
    const juce::String profile = "launcher-test-" + juce::String (juce::Random().nextInt (1 << 30));
    // Profiles live beside the application library.
    const auto profileFolder = launcher.getParentDirectory().getSiblingFile ("lib").getChildFile ("Profiles").getChildFile (profile);
    profileFolder.deleteRecursively();

    // A runtime directory of the test's own, so that no running copy of the
    // program takes the second start.
    const auto runtime = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("corvantix-run", "");
    runtime.createDirectory();
    chmod (runtime.getFullPathName().toRawUTF8(), 0700);
    setenv ("XDG_RUNTIME_DIR", runtime.getFullPathName().toRawUTF8(), 1);

    std::string path = launcher.getFullPathName().toStdString(), p = "-p", name = profile.toStdString();
    char* argv[] = { path.data(), p.data(), name.data(), nullptr };
    pid_t pid = 0;
    const auto started = juce::Time::getMillisecondCounterHiRes();
    ASSERT_EQ (posix_spawn (&pid, path.c_str(), nullptr, nullptr, argv, environ), 0);

    const bool shown = windowShown (20000);
    const double shownMs = juce::Time::getMillisecondCounterHiRes() - started;
    RecordProperty ("startup_ms", juce::String (shownMs, 0).toStdString());
    std::printf ("launch to main window shown: %.0f ms\n", shownMs);

    // A second start hands its text command to the running instance, prints
    // whether the instance took the verb, and ends; the first instance keeps
    // running.
    juce::ChildProcess second;
    ASSERT_TRUE (second.start (juce::StringArray { launcher.getFullPathName(), "version" }));
    const auto secondOutput = second.readAllProcessOutput();
    EXPECT_TRUE (second.waitForProcessToFinish (20000));
    EXPECT_EQ (second.getExitCode(), 0u);
    EXPECT_EQ (secondOutput.trim(), "1") << secondOutput;
    EXPECT_EQ (waitpid (pid, nullptr, WNOHANG), 0) << "the first instance still runs";

    kill (pid, SIGTERM);
    const int code = waitForExit (pid, 20000);
    if (code < 0)
    {
        kill (pid, SIGKILL);
        waitForExit (pid, 5000);
    }
    EXPECT_TRUE (shown);
    EXPECT_EQ (code, 0);
    EXPECT_TRUE (profileFolder.getChildFile ("Settings.settings").existsAsFile());
    profileFolder.deleteRecursively();
    EXPECT_FALSE (runtime.getChildFile ("Corvantix.instance").exists()) << "the channel is removed at shut-down";
    runtime.deleteRecursively();
}
TEST (Launcher, HiddenStartShowsNoWindowAndStillQuitsCleanly)
{
    if (! XDo::IsAvailable())
        GTEST_SKIP() << "xdotool is not installed";
    const juce::File launcher (CORVANTIX_LAUNCHER);
    const juce::String profile = "launcher-hidden-" + juce::String (juce::Random().nextInt (1 << 30));
    const auto profileFolder = launcher.getParentDirectory().getSiblingFile ("lib").getChildFile ("Profiles").getChildFile (profile);
    const auto runtime = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("corvantix-run", "");
    runtime.createDirectory();
    chmod (runtime.getFullPathName().toRawUTF8(), 0700);
    setenv ("XDG_RUNTIME_DIR", runtime.getFullPathName().toRawUTF8(), 1);

    std::string path = launcher.getFullPathName().toStdString(), p = "-p", name = profile.toStdString(), hide = "hide";
    char* argv[] = { path.data(), p.data(), name.data(), hide.data(), nullptr };
    pid_t pid = 0;
    ASSERT_EQ (posix_spawn (&pid, path.c_str(), nullptr, nullptr, argv, environ), 0);
    // Started once its channel serves; then no window of it may be visible.
    const auto end = juce::Time::getMillisecondCounter() + 20000;
    while (! runtime.getChildFile ("Corvantix.instance").exists() && juce::Time::getMillisecondCounter() < end)
        juce::Thread::sleep (20);
    juce::Thread::sleep (1500);
    const bool visible = anyWindowShown ("Corvantix");

    kill (pid, SIGTERM);
    const int code = waitForExit (pid, 20000);
    if (code < 0)
    {
        kill (pid, SIGKILL);
        waitForExit (pid, 5000);
    }
    EXPECT_FALSE (visible) << "neither splash nor main window";
    EXPECT_EQ (code, 0);
    EXPECT_TRUE (profileFolder.getChildFile ("Settings.settings").existsAsFile());
    profileFolder.deleteRecursively();
    runtime.deleteRecursively();
}
#endif
