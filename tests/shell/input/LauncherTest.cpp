// The program as the operator starts it: the launcher with a fresh profile
// shows the main window, opens and runs a program handed to it, and a quit
// request runs the shut-down (settings written) and ends with exit code 0;
// so do the window manager's close request (also behind a modal tool
// window), a main window destroyed from outside and a display that goes away.
#ifdef CORVANTIX_LAUNCHER
#include "XWindowGrab.h"
#include "commands/remote/LocalChannel.h"
#include "input/XDo.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <juce_graphics/juce_graphics.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <spawn.h>
#include <sys/wait.h>
#include "support/TestPaths.h"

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

/** The id of the main window (not the splash, which has the same title):
    the visible window titled "Corvantix" of at least its smallest size;
    empty when there is none. */
juce::String mainWindowId()
{
    juce::ChildProcess search;
    if (! search.start ("xdotool search --onlyvisible --name ^Corvantix$ getwindowgeometry --shell %@")
        || ! search.waitForProcessToFinish (5000))
        return {};
    juce::String id;
    int width = 0;
    for (const auto& line : juce::StringArray::fromLines (search.readAllProcessOutput()))
    {
        const auto value = line.fromFirstOccurrenceOf ("=", false, false);
        if (line.startsWith ("WINDOW="))
            id = value;
        else if (line.startsWith ("WIDTH="))
            width = value.getIntValue();
        else if (line.startsWith ("HEIGHT=") && width >= 640 && value.getIntValue() >= 480)
            return id;
    }
    return {};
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

namespace
{
/** A runtime folder of the test's own (where the instance channel lies), named by XDG_RUNTIME_DIR. */
juce::File privateRuntimeFolder (const juce::File& scratch)
{
    const auto runtime = scratch.getChildFile ("run");
    runtime.createDirectory();
    chmod (runtime.getFullPathName().toRawUTF8(), 0700);
    setenv ("XDG_RUNTIME_DIR", runtime.getFullPathName().toRawUTF8(), 1);
    return runtime;
}
} // namespace

TEST (Launcher, FreshProfileShowsTheWindowAndQuitsCleanly)
{
    if (! XDo::IsAvailable())
        GTEST_SKIP() << "xdotool is not installed";
    const juce::File launcher (CORVANTIX_LAUNCHER);
    const juce::String profile = "launcher-test-" + juce::String (juce::Random().nextInt (1 << 30));
    // Profiles live beside the program's executable, not beside its library.
    const auto profileFolder = launcher.getParentDirectory().getChildFile ("Profiles").getChildFile (profile);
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
    // the instance's reply, and ends; the first instance keeps running.
    juce::ChildProcess second;
    ASSERT_TRUE (second.start (juce::StringArray { launcher.getFullPathName(), "version" }));
    const auto secondOutput = second.readAllProcessOutput();
    EXPECT_TRUE (second.waitForProcessToFinish (20000));
    EXPECT_EQ (second.getExitCode(), 0u);
    EXPECT_EQ (secondOutput.trim(), "Corvantix Vexo 21.11.15") << "the protocol's reply to the handed-over text";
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
namespace
{
/** A client of the running program's text-command channel. */
class ProtocolClient
{
public:
    explicit ProtocolClient (const juce::File& runtime)
        : socketPath (runtime.getChildFile (LocalChannel::channelName).getFullPathName().toStdString())
    {
    }
    ~ProtocolClient() { close(); }

    /** One request; its reply, or "<none>" when none came within timeoutMs. */
    juce::String Ask (const juce::String& request, int timeoutMs = 5000)
    {
        if (fd < 0)
            fd = LocalChannel::Connect (socketPath);
        const std::string line = request.toStdString() + "\n";
        if (fd < 0 || ! LocalChannel::WriteAll (fd, line.data(), line.size(), 2000))
            return close(), "<none>";
        std::string reply;
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
        while (juce::Time::getMillisecondCounter() < end)
        {
            if (! LocalChannel::WaitReadable (fd, 20))
                continue;
            char c = 0;
            if (::recv (fd, &c, 1, 0) != 1)
                break;
            if (c == LocalChannel::replyEnd)
                return juce::String (reply);
            reply.push_back (c);
        }
        close();
        return "<none>";
    }

    /** Asks until the reply is expected or timeoutMs has passed. */
    bool WaitFor (const juce::String& request, const juce::String& expected, int timeoutMs)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
        while (juce::Time::getMillisecondCounter() < end)
        {
            if (Ask (request) == expected)
                return true;
            juce::Thread::sleep (20);
        }
        return false;
    }

    /** A run: the controller runs, then stops running. */
    bool WaitForRun (int timeoutMs)
    {
        return WaitFor ("iscontrollerrunning", "1", timeoutMs) && WaitFor ("iscontrollerrunning", "0", timeoutMs);
    }

private:
    void close()
    {
        if (fd >= 0)
            ::close (fd);
        fd = -1;
    }

    std::string socketPath;
    int fd = -1;
};

int runLauncher (const juce::File& launcher, const juce::StringArray& arguments, juce::String& output)
{
    juce::ChildProcess child;
    juce::StringArray line (launcher.getFullPathName());
    line.addArray (arguments);
    if (! child.start (line))
        return -1;
    output = child.readAllProcessOutput();
    return child.waitForProcessToFinish (20000) ? (int) child.getExitCode() : -1;
}

bool saveScreenshot (const juce::String& windowId, const juce::File& out)
{
    XWindowGrab::Pixels pixels;
    if (! XWindowGrab::Grab ((unsigned long) windowId.getLargeIntValue(), pixels))
        return false;
    juce::Image image (juce::Image::ARGB, pixels.width, pixels.height, false);
    for (int y = 0; y < pixels.height; ++y)
        for (int x = 0; x < pixels.width; ++x)
            image.setPixelAt (x, y, juce::Colour (pixels.argb[(size_t) (y * pixels.width + x)]));
    out.getParentDirectory().createDirectory();
    out.deleteFile();
    juce::FileOutputStream stream (out);
    return stream.openedOk() && juce::PNGImageFormat().writeImageToStream (image, stream);
}
} // namespace

TEST (Launcher, HiddenStartShowsNoWindowAndStillQuitsCleanly)
{
    if (! XDo::IsAvailable())
        GTEST_SKIP() << "xdotool is not installed";
    const juce::File launcher (CORVANTIX_LAUNCHER);
    const juce::String profile = "launcher-hidden-" + juce::String (juce::Random().nextInt (1 << 30));
    const auto profileFolder = launcher.getParentDirectory().getChildFile ("Profiles").getChildFile (profile);
    const auto runtime = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("corvantix-run", "");
    runtime.createDirectory();
    chmod (runtime.getFullPathName().toRawUTF8(), 0700);
    setenv ("XDG_RUNTIME_DIR", runtime.getFullPathName().toRawUTF8(), 1);

    std::string path = launcher.getFullPathName().toStdString(), p = "-p", name = profile.toStdString(), hide = "hide";
    char* argv[] = { path.data(), p.data(), name.data(), hide.data(), nullptr };
    pid_t pid = 0;
    ASSERT_EQ (posix_spawn (&pid, path.c_str(), nullptr, nullptr, argv, environ), 0);
    // Started once its interface is ready; then no window of it may be visible.
    ProtocolClient client (runtime);
    EXPECT_TRUE (client.WaitFor ("isuiready", "1", 20000));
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

TEST (Launcher, OpensAndRunsAProgramFromThePipeAndAShortcutThenQuits)
{
    if (! XDo::IsAvailable())
        GTEST_SKIP() << "xdotool is not installed";
    const juce::File launcher (CORVANTIX_LAUNCHER);
    const auto scratch = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("corvantix-e2e", "");
    const auto runtime = scratch.getChildFile ("run");
    const auto profileFolder = scratch.getChildFile ("Profiles").getChildFile ("Fresh");
    runtime.createDirectory();
    chmod (runtime.getFullPathName().toRawUTF8(), 0700);
    setenv ("XDG_RUNTIME_DIR", runtime.getFullPathName().toRawUTF8(), 1);

    // A fresh profile with one binding of its own: F12 starts the program.
    profileFolder.createDirectory();
    ASSERT_TRUE (profileFolder.getChildFile ("Keys.txt").replaceWithText ("Machine/Start=" + juce::String (juce::KeyPress::F12Key) + "\n"));
    const auto program = scratch.getChildFile ("square part.nc");
    ASSERT_TRUE (program.replaceWithText ("G21 G90\nG1 X1 F3000\nG1 Y1\nG1 X0\nG1 Y0\nM30\n"));

    std::string path = launcher.getFullPathName().toStdString(), p = "-p",
                name = profileFolder.getFullPathName().toStdString();
    char* argv[] = { path.data(), p.data(), name.data(), nullptr };
    pid_t pid = 0;
    ASSERT_EQ (posix_spawn (&pid, path.c_str(), nullptr, nullptr, argv, environ), 0);

    ProtocolClient client (runtime);
    const bool shown = windowShown (20000);
    EXPECT_TRUE (shown);
    EXPECT_TRUE (client.WaitFor ("isuiready", "1", 20000));
    EXPECT_TRUE (client.WaitFor ("isinitialized", "1", 20000)) << "the simulator is connected";

    // The program path handed over by a second start is loaded by the first.
    juce::String output;
    EXPECT_EQ (runLauncher (launcher, { program.getFullPathName() }, output), 0) << output;
    EXPECT_TRUE (client.WaitFor ("isprogramloaded", "1", 20000));

    // Started through the protocol, the run ends by itself.
    EXPECT_TRUE (client.WaitFor ("isstartenabled", "1", 10000));
    EXPECT_EQ (client.Ask ("start"), "1");
    EXPECT_TRUE (client.WaitForRun (30000)) << "run started through the protocol";

    // Started by its key in the main window.
    const auto window = mainWindowId();
    ASSERT_TRUE (window.isNotEmpty());
    EXPECT_TRUE (client.WaitFor ("isstartenabled", "1", 10000));
    XDo::Run ({ "windowfocus", "--sync", window });
    XDo::Run ({ "key", "F12" });
    EXPECT_TRUE (client.WaitForRun (30000)) << "run started by F12";

    // The artefact: the main window as the X server shows it.
    const juce::File shot (juce::String (CORVANTIX_TEST_OUTPUT_DIR) + "/LauncherMainWindow.png");
    EXPECT_TRUE (saveScreenshot (window, shot));

    // The quit request of the protocol ends the program: settings saved, code 0.
    EXPECT_TRUE (client.WaitFor ("iscmdenabled 261", "1", 10000));
    client.Ask ("exit", 500);
    int code = waitForExit (pid, 20000);
    if (code < 0)
    {
        kill (pid, SIGKILL);
        waitForExit (pid, 5000);
    }
    EXPECT_EQ (code, 0);
    EXPECT_TRUE (profileFolder.getChildFile ("Settings.settings").existsAsFile());
    EXPECT_TRUE (profileFolder.getChildFile ("Settings.settings").loadFileAsString().contains ("displayW"))
        << "the window's bounds are saved with the settings";
    scratch.deleteRecursively();
}

TEST (Launcher, AHiddenInstanceIsShownAndHiddenAndRefusesAMissingFileQuietly)
{
    if (! XDo::IsAvailable())
        GTEST_SKIP() << "xdotool is not installed";
    const juce::File launcher (CORVANTIX_LAUNCHER);
    const auto scratch = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("corvantix-show", "");
    const auto runtime = scratch.getChildFile ("run");
    const auto profileFolder = scratch.getChildFile ("Profiles").getChildFile ("Shown");
    runtime.createDirectory();
    profileFolder.createDirectory();
    chmod (runtime.getFullPathName().toRawUTF8(), 0700);
    setenv ("XDG_RUNTIME_DIR", runtime.getFullPathName().toRawUTF8(), 1);
    const auto program = scratch.getChildFile ("part.nc");
    ASSERT_TRUE (program.replaceWithText ("G21 G90\nG1 X5 F600\nM30\n"));

    std::string path = launcher.getFullPathName().toStdString(), p = "-p",
                name = profileFolder.getFullPathName().toStdString(), hide = "hide";
    char* argv[] = { path.data(), p.data(), name.data(), hide.data(), nullptr };
    pid_t pid = 0;
    ASSERT_EQ (posix_spawn (&pid, path.c_str(), nullptr, nullptr, argv, environ), 0);
    ProtocolClient client (runtime);
    EXPECT_TRUE (client.WaitFor ("isuiready", "1", 20000));
    EXPECT_EQ (client.Ask ("isvisible"), "0");

    EXPECT_EQ (client.Ask ("show"), "1");
    EXPECT_EQ (client.Ask ("isvisible"), "1");
    EXPECT_TRUE (windowShown (10000)) << "the main window is on the screen";
    EXPECT_EQ (client.Ask ("hide"), "1");
    EXPECT_EQ (client.Ask ("isvisible"), "0");
    bool gone = false;
    for (int i = 0; i < 200 && ! gone; ++i, juce::Thread::sleep (25))
        gone = mainWindowId().isEmpty();
    EXPECT_TRUE (gone) << "the main window left the screen";

    // A file that does not exist is refused without a box nobody could close.
    EXPECT_EQ (client.Ask ("openfile " + scratch.getChildFile ("missing.nc").getFullPathName(), 15000), "0");
    EXPECT_EQ (client.Ask ("isuiready"), "1");
    EXPECT_EQ (client.Ask ("openfile " + program.getFullPathName(), 15000), "1");
    EXPECT_TRUE (client.WaitFor ("isprogramloaded", "1", 20000));

    EXPECT_TRUE (client.WaitFor ("iscmdenabled 261", "1", 10000));
    client.Ask ("exit", 500);
    int code = waitForExit (pid, 20000);
    if (code < 0)
    {
        kill (pid, SIGKILL);
        waitForExit (pid, 5000);
    }
    EXPECT_EQ (code, 0);
    scratch.deleteRecursively();
}

TEST (Launcher, AProgramNamedOnItsOwnCommandLineIsLoaded)
{
    if (! XDo::IsAvailable())
        GTEST_SKIP() << "xdotool is not installed";
    const juce::File launcher (CORVANTIX_LAUNCHER);
    const auto scratch = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("corvantix-open", "");
    const auto runtime = privateRuntimeFolder (scratch);
    const auto program = scratch.getChildFile ("with space.nc");
    ASSERT_TRUE (program.replaceWithText ("G21 G90\nG1 X5 F600\nM30\n"));

    // The profile is the default one: a profile argument would make the
    // whole line no path (the path alone is the rule for opening a file).
    std::string path = launcher.getFullPathName().toStdString(), file = program.getFullPathName().toStdString();
    char* argv[] = { path.data(), file.data(), nullptr };
    pid_t pid = 0;
    ASSERT_EQ (posix_spawn (&pid, path.c_str(), nullptr, nullptr, argv, environ), 0);
    ProtocolClient client (runtime);
    EXPECT_TRUE (client.WaitFor ("isuiready", "1", 20000));
    EXPECT_TRUE (client.WaitFor ("isprogramloaded", "1", 20000));

    EXPECT_TRUE (client.WaitFor ("iscmdenabled 261", "1", 10000));
    client.Ask ("exit", 500);
    int code = waitForExit (pid, 20000);
    if (code < 0)
    {
        kill (pid, SIGKILL);
        waitForExit (pid, 5000);
    }
    EXPECT_EQ (code, 0);
    scratch.deleteRecursively();
}

namespace
{
/** An X server of the test's own, started fresh: no client has made an atom
    on it yet, as on a display where no window manager ever ran. DISPLAY
    names it while the object lives (the test's own framework connection
    stays on the display it opened). */
class PrivateXServer
{
public:
    PrivateXServer()
    {
        const char* old = std::getenv ("DISPLAY");
        previousDisplay = old != nullptr ? old : "";
        int fds[2] = { -1, -1 };
        if (pipe (fds) != 0)
            return;
        std::string xvfb = "/usr/bin/Xvfb", displayFd = "-displayfd", fdText = std::to_string (fds[1]),
                    screen = "-screen", zero = "0", size = "1280x1024x24", noTcp = "-nolisten", tcp = "tcp";
        char* argv[] = { xvfb.data(), displayFd.data(), fdText.data(), screen.data(), zero.data(), size.data(),
                         noTcp.data(), tcp.data(), nullptr };
        if (posix_spawn (&pid, xvfb.c_str(), nullptr, nullptr, argv, environ) != 0)
            pid = 0;
        ::close (fds[1]);
        // The server writes its display number once it takes connections.
        std::string number;
        pollfd wait { fds[0], POLLIN, 0 };
        while (pid != 0 && poll (&wait, 1, 10000) == 1)
        {
            char c = 0;
            if (::read (fds[0], &c, 1) != 1 || c == '\n')
                break;
            number.push_back (c);
        }
        ::close (fds[0]);
        if (! number.empty())
        {
            name = ":" + number;
            setenv ("DISPLAY", name.c_str(), 1);
        }
    }

    ~PrivateXServer()
    {
        Kill();
        setenv ("DISPLAY", previousDisplay.c_str(), 1);
    }

    bool IsRunning() const { return ! name.empty(); }

    /** Ends the server: its clients lose their display. */
    void Kill()
    {
        if (pid == 0)
            return;
        kill (pid, SIGTERM);
        waitpid (pid, nullptr, 0);
        pid = 0;
    }

private:
    pid_t pid = 0;
    std::string name, previousDisplay;
};

/** One start of the launcher on a profile folder of its own. */
struct Started
{
    pid_t pid = 0;
    juce::String window;
};

Started startLauncher (const juce::File& launcher, const juce::File& profileFolder, ProtocolClient& client)
{
    std::string path = launcher.getFullPathName().toStdString(), p = "-p", name = profileFolder.getFullPathName().toStdString();
    char* argv[] = { path.data(), p.data(), name.data(), nullptr };
    Started started;
    if (posix_spawn (&started.pid, path.c_str(), nullptr, nullptr, argv, environ) != 0)
        return {};
    if (windowShown (20000) && client.WaitFor ("isuiready", "1", 20000))
        started.window = mainWindowId();
    return started;
}

int endOf (pid_t pid)
{
    const int code = waitForExit (pid, 20000);
    if (code < 0)
    {
        kill (pid, SIGKILL);
        waitForExit (pid, 5000);
    }
    return code;
}

bool savedAtShutDown (const juce::File& profileFolder)
{
    // The start writes the file back with the keys it read; only the
    // shut-down's save adds the window's bounds to a fresh profile's.
    return profileFolder.getChildFile ("Settings.settings").loadFileAsString().contains ("displayW");
}

/** The id of the visible window of that exact title; empty when there is none. */
juce::String toolWindowId (const juce::String& title)
{
    juce::ChildProcess search;
    if (! search.start (juce::StringArray { "xdotool", "search", "--onlyvisible", "--name", "^" + title + "$" })
        || ! search.waitForProcessToFinish (5000))
        return {};
    return juce::StringArray::fromLines (search.readAllProcessOutput().trim())[0].trim();
}

/** Waits until a window of that title is shown (shown true) or none is. */
bool waitForToolWindow (const juce::String& title, bool shown, int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (juce::Time::getMillisecondCounter() < end)
    {
        if (toolWindowId (title).isNotEmpty() == shown)
            return true;
        juce::Thread::sleep (20);
    }
    return false;
}
} // namespace

TEST (Launcher, CloseRequestDestroyedWindowAndLostDisplayEachShutDownCleanly)
{
    if (! XDo::IsAvailable() || ! juce::File ("/usr/bin/Xvfb").existsAsFile())
        GTEST_SKIP() << "xdotool or Xvfb is not installed";
    const juce::File launcher (CORVANTIX_LAUNCHER);
    const auto scratch = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("corvantix-close", "");
    const auto runtime = privateRuntimeFolder (scratch);
    PrivateXServer server;
    ASSERT_TRUE (server.IsRunning());
    ProtocolClient client (runtime);

    {
        SCOPED_TRACE ("the window manager's close request, a modal tool window open");
        const auto profile = scratch.getChildFile ("Profiles").getChildFile ("Close");
        const auto started = startLauncher (launcher, profile, client);
        ASSERT_TRUE (started.window.isNotEmpty());

        // The settings dialog always closes, by the window manager's close
        // request too, on the first request.
        EXPECT_EQ (client.Ask ("cmdexec 224"), "1");
        ASSERT_TRUE (waitForToolWindow ("Settings", true, 15000));
        EXPECT_TRUE (XWindowRequest::SendCloseRequest ((unsigned long) toolWindowId ("Settings").getLargeIntValue()));
        EXPECT_TRUE (waitForToolWindow ("Settings", false, 15000)) << "the close request closes the settings dialog";

        // A modal tool window closes by Escape and by the close request.
        EXPECT_EQ (client.Ask ("cmdexec 640"), "1");
        ASSERT_TRUE (waitForToolWindow ("Tool Table", true, 5000));
        XDo::Run ({ "windowfocus", "--sync", toolWindowId ("Tool Table") });
        XDo::Run ({ "key", "Escape" });
        EXPECT_TRUE (waitForToolWindow ("Tool Table", false, 5000)) << "Escape closes the modal window";
        EXPECT_EQ (client.Ask ("cmdexec 640"), "1");
        ASSERT_TRUE (waitForToolWindow ("Tool Table", true, 5000));
        EXPECT_TRUE (XWindowRequest::SendCloseRequest ((unsigned long) toolWindowId ("Tool Table").getLargeIntValue()));
        EXPECT_TRUE (waitForToolWindow ("Tool Table", false, 5000)) << "the close request closes the modal window";

        // Closing the main window behind an open modal tool window ends the
        // program cleanly.
        EXPECT_EQ (client.Ask ("cmdexec 640"), "1");
        ASSERT_TRUE (waitForToolWindow ("Tool Table", true, 5000));
        EXPECT_TRUE (XWindowRequest::SendCloseRequest ((unsigned long) started.window.getLargeIntValue()));
        EXPECT_EQ (endOf (started.pid), 0);
        EXPECT_TRUE (savedAtShutDown (profile));
        EXPECT_FALSE (runtime.getChildFile ("Corvantix.instance").exists());
    }
    {
        SCOPED_TRACE ("the main window destroyed from outside");
        const auto profile = scratch.getChildFile ("Profiles").getChildFile ("Destroyed");
        const auto started = startLauncher (launcher, profile, client);
        ASSERT_TRUE (started.window.isNotEmpty());
        EXPECT_TRUE (XWindowRequest::Destroy ((unsigned long) started.window.getLargeIntValue()));
        EXPECT_EQ (endOf (started.pid), 0);
        EXPECT_TRUE (savedAtShutDown (profile));
        EXPECT_FALSE (runtime.getChildFile ("Corvantix.instance").exists()) << "the next start is an instance of its own";
    }
    {
        SCOPED_TRACE ("the display goes away");
        const auto profile = scratch.getChildFile ("Profiles").getChildFile ("Lost");
        const auto started = startLauncher (launcher, profile, client);
        ASSERT_TRUE (started.window.isNotEmpty());
        server.Kill();
        EXPECT_EQ (endOf (started.pid), 0);
        EXPECT_TRUE (savedAtShutDown (profile));
        EXPECT_FALSE (runtime.getChildFile ("Corvantix.instance").exists());
    }
    scratch.deleteRecursively();
}

namespace
{
/** True once the process runs the framework's GL thread: the 3D view is
    making its GL context (the thread starts with the view's native context). */
bool runsGLThread (pid_t pid)
{
    const juce::File tasks ("/proc/" + juce::String (pid) + "/task");
    for (const auto& task : tasks.findChildFiles (juce::File::findDirectories, false))
        if (task.getChildFile ("comm").loadFileAsString().startsWith ("OpenGL"))
            return true;
    return false;
}
} // namespace

TEST (Launcher, DisplayLostWhileTheViewMakesItsContextShutsDownCleanly)
{
    if (! juce::File ("/usr/bin/Xvfb").existsAsFile())
        GTEST_SKIP() << "Xvfb is not installed";
    const juce::File launcher (CORVANTIX_LAUNCHER);
    const auto scratch = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("corvantix-lost", "");
    const auto runtime = privateRuntimeFolder (scratch);
    PrivateXServer server;
    ASSERT_TRUE (server.IsRunning());

    // The server ends the moment the GL thread starts: the thread that meets
    // the broken connection first must not leave the display locked for the
    // other (the GL thread's context, the message thread's shut-down).
    const auto profile = scratch.getChildFile ("Profiles").getChildFile ("Starting");
    std::string path = launcher.getFullPathName().toStdString(), p = "-p", name = profile.getFullPathName().toStdString();
    char* argv[] = { path.data(), p.data(), name.data(), nullptr };
    // The window tests run without the 3D view; this one needs it.
    std::vector<std::string> environment;
    for (char** e = environ; *e != nullptr; ++e)
        if (std::strncmp (*e, "CORVANTIX_NO_3D_VIEW=", 21) != 0)
            environment.emplace_back (*e);
    std::vector<char*> envp;
    for (auto& e : environment)
        envp.push_back (e.data());
    envp.push_back (nullptr);
    pid_t pid = 0;
    ASSERT_EQ (posix_spawn (&pid, path.c_str(), nullptr, nullptr, argv, envp.data()), 0);
    const auto end = juce::Time::getMillisecondCounter() + 20000;
    bool seen = false;
    while (! (seen = runsGLThread (pid)) && juce::Time::getMillisecondCounter() < end)
        juce::Thread::sleep (1);
    server.Kill();
    EXPECT_TRUE (seen) << "the view made no GL context";
    // It ends; the framework's GL thread may not outlive a context it could
    // not create on the lost display (see XDisplayWatch), so no exit code is
    // asked for here.
    EXPECT_GE (waitForExit (pid, 20000), 0) << "the process runs on without its display";
    if (waitpid (pid, nullptr, WNOHANG) == 0)
    {
        kill (pid, SIGKILL);
        waitForExit (pid, 5000);
    }

    // The next start is an instance of its own, on a display of its own.
    PrivateXServer next;
    ASSERT_TRUE (next.IsRunning());
    ProtocolClient client (runtime);
    const auto started = startLauncher (launcher, profile, client);
    EXPECT_TRUE (started.window.isNotEmpty()) << "a later start shows its window";
    next.Kill();
    EXPECT_EQ (endOf (started.pid), 0);
    EXPECT_FALSE (runtime.getChildFile ("Corvantix.instance").exists());
    scratch.deleteRecursively();
}
#endif
