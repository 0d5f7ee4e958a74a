#pragma once

#include "commands/remote/LocalChannel.h"
#include "support/TempFolder.h"
#include "support/ToolRun.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace CorvantixTest
{
/** A private runtime directory (mode 0700) as XDG_RUNTIME_DIR for the life
    of the object, so that the local channel of a test meets no other. */
class ScopedRuntimeDir
{
public:
    ScopedRuntimeDir()
    {
        folder.Folder().createDirectory();
        ::chmod (Path().c_str(), 0700);
        if (const char* old = std::getenv ("XDG_RUNTIME_DIR"))
            previous = old, hadPrevious = true;
        ::setenv ("XDG_RUNTIME_DIR", Path().c_str(), 1);
    }
    ~ScopedRuntimeDir()
    {
        if (hadPrevious)
            ::setenv ("XDG_RUNTIME_DIR", previous.c_str(), 1);
        else
            ::unsetenv ("XDG_RUNTIME_DIR");
    }
    std::string Path() const { return folder.Folder().getFullPathName().toStdString(); }
    std::string SocketPath() const { return Path() + "/" + LocalChannel::channelName; }

private:
    TempFolder folder;
    std::string previous;
    bool hadPrevious = false;
};

/** A raw connection to the channel, for tests that look at the bytes. */
class RawClient
{
public:
    explicit RawClient (const std::string& socketPath) : fd (LocalChannel::Connect (socketPath)) {}
    ~RawClient() { Close(); }
    bool IsOpen() const { return fd >= 0; }
    void Close()
    {
        if (fd >= 0)
            ::close (fd);
        fd = -1;
    }
    bool Send (const std::string& bytes) { return LocalChannel::WriteAll (fd, bytes.data(), bytes.size(), 2000); }
    /** Sends bytes until the channel takes no more for idleMs (or is closed);
        how many it took. */
    size_t SendWhileTaken (const std::string& bytes, int idleMs)
    {
        size_t sent = 0;
        while (sent < bytes.size())
        {
            pollfd entry { fd, POLLOUT, 0 };
            if (::poll (&entry, 1, idleMs) <= 0 || (entry.revents & (POLLERR | POLLHUP)) != 0)
                break;
            const auto n = ::send (fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n < 0 && errno != EAGAIN && errno != EINTR)
                break;
            sent += n > 0 ? static_cast<size_t> (n) : 0u;
        }
        return sent;
    }
    /** A text as one request (framed when it holds line feeds) and its reply. */
    std::string AskText (const std::string& text, int timeoutMs = 10000)
    {
        return Send (LocalChannel::FormRequest (text)) ? Read (timeoutMs) : "<not sent>";
    }
    /** One reply without its terminator; "<none>" when none came in time. */
    std::string Read (int timeoutMs = 10000)
    {
        std::string reply;
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);
        while (std::chrono::steady_clock::now() < end)
        {
            if (! LocalChannel::WaitReadable (fd, 20))
                continue;
            char c = 0;
            if (::recv (fd, &c, 1, 0) != 1)
                break;
            if (c == LocalChannel::replyEnd)
                return reply;
            reply.push_back (c);
        }
        return "<none>";
    }
    std::string Ask (const std::string& request, int timeoutMs = 10000)
    {
        return Send (request + "\n") ? Read (timeoutMs) : "<not sent>";
    }

private:
    int fd = -1;
};

/** corvantix-headless started for one test in its runtime directory with a
    fresh profile (or, without ownProfiles, with the profile where the tool
    keeps it by itself); "exit" ends it, and one that does not end in time is
    ended by its process. */
class HeadlessInstance
{
public:
    /** display, when given, is the instance's DISPLAY ("" for none at all);
        ownProfiles false leaves the profile folder to the tool's default. */
    explicit HeadlessInstance (const ScopedRuntimeDir& dir, const char* display = nullptr, bool ownProfiles = true)
        : socketPath (dir.SocketPath())
    {
        juce::StringArray command { BuiltTool ("corvantix-headless").getFullPathName() };
        if (ownProfiles)
            command.addArray ({ "--profiles", profiles.Folder().getFullPathName() });
        const char* ownDisplay = std::getenv ("DISPLAY");
        const std::string previousDisplay = ownDisplay != nullptr ? ownDisplay : "";
        if (display != nullptr)
            ::setenv ("DISPLAY", display, 1);
        started = child.start (command, juce::ChildProcess::wantStdOut);
        if (display != nullptr && ownDisplay != nullptr)
            ::setenv ("DISPLAY", previousDisplay.c_str(), 1);
        else if (display != nullptr)
            ::unsetenv ("DISPLAY");
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds (60);
        while (started && std::chrono::steady_clock::now() < end)
        {
            RawClient probe (socketPath);
            if (probe.IsOpen())
            {
                ready = true;
                break;
            }
            std::this_thread::sleep_for (std::chrono::milliseconds (20));
        }
    }

    ~HeadlessInstance() { Stop(); }

    /** Asks the instance to end and waits for it; its exit code, or -1. */
    int Stop()
    {
        if (! started)
            return exitCode;
        started = false;
        // File/Exit is offered only while the machine is idle; the query
        // also refreshes the stored flag that "exit" reads.
        RawClient client (socketPath);
        for (int i = 0; i < 1000 && client.Ask ("iscmdenabled 261") != "1"; ++i)
            std::this_thread::sleep_for (std::chrono::milliseconds (20));
        client.Send ("exit\n");
        if (! child.waitForProcessToFinish (20000))
        {
            child.kill();
            return exitCode = -1;
        }
        return exitCode = static_cast<int> (child.getExitCode());
    }

    bool IsReady() const { return ready; }
    /** The instance's profile folder (with ownProfiles), where relative file names are found. */
    juce::File ProfileFolder() const { return profiles.Folder().getChildFile ("Headless"); }
    const std::string socketPath;

private:
    TempFolder profiles;
    juce::ChildProcess child;
    bool started = false, ready = false;
    int exitCode = -1;
};
} // namespace CorvantixTest
