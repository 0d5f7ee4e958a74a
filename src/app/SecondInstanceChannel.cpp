/*
 * Lets one process listen on a Unix socket and answer command lines that later processes send to
 * it. On the client side Forward connects, sends one line and reads the reply up to a zero byte.
 * On the server side Start binds the socket and launches the thread in run, which accepts one
 * client at a time and passes it to serve, where the handler makes the reply. Both sides share the
 * helpers for timed reading and writing and for checking the peer's user. Stop wakes the thread
 * through stopFd and waits for it before it closes the listening socket.
 */
#include "app/SecondInstanceChannel.h"

#include "core/TextEncoding.h"
#include "globals/MyGlobalsCls.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace
{
constexpr const char* socketName = "Corvantix.instance";
// The server's waits are short, so that its thread always ends within
// stopWaitMs: a request read, the handler's wait and a reply write.
constexpr int serverIoTimeoutMs = 1000;
// Comes to 2 * 1000 + 2000 + 1000 = 5000 ms; the last second is slack.
constexpr int stopWaitMs = 2 * serverIoTimeoutMs + SecondInstanceChannel::handlerWaitMs + 1000;

// Uses lstat, so a symbolic link to a directory is refused too. In the returns the comma first
// stores the reason in error, then yields false.
bool trustedDirectory (const std::string& dir, std::string& error)
{
    struct stat st {};
    if (lstat (dir.c_str(), &st) != 0 || ! S_ISDIR (st.st_mode))
        return error = dir + " is no directory", false;
    if (st.st_uid != geteuid())
        return error = dir + " belongs to another user", false;
    // Mode 0755 passes, as 0755 & 0022 is 0; mode 0775 leaves 0020 and is refused.
    if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return error = dir + " may be written by others", false;
    return true;
}

bool fillAddress (const std::string& path, sockaddr_un& address)
{
    std::memset (&address, 0, sizeof (address));
    address.sun_family = AF_UNIX;
    // The >= keeps one byte for the terminating zero, which the memset above has already put
    // there.
    if (path.size() >= sizeof (address.sun_path))
        return false;
    std::memcpy (address.sun_path, path.c_str(), path.size());
    return true;
}

// Restarts with the full timeoutMs when a signal interrupts the poll; a time-out, or an event
// other than those asked for, gives false.
bool waitFor (int fd, short events, int timeoutMs)
{
    pollfd p { fd, events, 0 };
    int r;
    do
        r = poll (&p, 1, timeoutMs);
    while (r < 0 && errno == EINTR);
    return r > 0 && (p.revents & events) != 0;
}

bool writeAll (int fd, const char* data, size_t size, int timeoutMs)
{
    while (size > 0)
    {
        if (! waitFor (fd, POLLOUT, timeoutMs))
            return false;
        // MSG_NOSIGNAL turns a write to a closed peer into an error return; without it SIGPIPE
        // would by default end the process.
        const auto n = send (fd, data, size, MSG_NOSIGNAL);
        if (n <= 0)
        {
            if (n < 0 && errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= (size_t) n;
    }
    return true;
}

/** Reads until the terminator (not kept) or the limit, all within timeoutMs;
    false on the time-out or a closed peer before it. */
bool readUntil (int fd, char terminator, size_t limit, std::string& out, int timeoutMs)
{
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    char buffer[256];
    // Text of exactly limit bytes still passes: with 4096 bytes read and no terminator yet, the
    // loop runs once more and can take the terminator alone.
    while (out.size() <= limit)
    {
        const auto now = juce::Time::getMillisecondCounter();
        if (now >= deadline || ! waitFor (fd, POLLIN, (int) (deadline - now)))
            return false;
        // Peek, so that nothing after the terminator is taken from the socket.
        const auto n = recv (fd, buffer, sizeof (buffer), MSG_PEEK);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        const auto* end = static_cast<const char*> (std::memchr (buffer, terminator, (size_t) n));
        // With "ab", a line feed and "cd" peeked, take is 3: "ab" is appended, the line feed is
        // dropped and "cd" stays in the socket.
        const auto take = end != nullptr ? (size_t) (end - buffer) + 1 : (size_t) n;
        if (recv (fd, buffer, take, 0) != (ssize_t) take)
            return false;
        out.append (buffer, end != nullptr ? take - 1 : take);
        if (end != nullptr)
            return out.size() <= limit;
    }
    return false;
}

// Asks the kernel for the peer's user id, so the answer does not depend on anything the peer
// sends.
bool peerIsSameUser (int fd)
{
    ucred cred {};
    socklen_t len = sizeof (cred);
    return getsockopt (fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && cred.uid == geteuid();
}

int connectTo (const std::string& path)
{
    sockaddr_un address;
    if (! fillAddress (path, address))
        return -1;
    struct stat st {};
    // Only a socket of this user is spoken to.
    if (lstat (path.c_str(), &st) != 0 || ! S_ISSOCK (st.st_mode) || st.st_uid != geteuid())
        return -1;
    const int fd = socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    if (connect (fd, reinterpret_cast<sockaddr*> (&address), sizeof (address)) != 0 || ! peerIsSameUser (fd))
    {
        close (fd);
        return -1;
    }
    return fd;
}
} // namespace

SecondInstanceChannel::SecondInstanceChannel() : juce::Thread ("SecondInstance") {}

SecondInstanceChannel::~SecondInstanceChannel()
{
    Stop();
}

std::string SecondInstanceChannel::FindSocketPath (std::string& error)
{
    std::string dir;
    // A relative or empty value is ignored and the temporary folder used; an absolute one that
    // fails the check below gives an empty path, with no second try.
    if (const char* runtime = std::getenv ("XDG_RUNTIME_DIR"); runtime != nullptr && *runtime == '/')
        dir = runtime;
    else
    {
        dir = juce::File::getSpecialLocation (juce::File::tempDirectory).getFullPathName().toStdString()
              + "/corvantix-" + std::to_string (geteuid());
        // An existing directory, such as one from an earlier run, is accepted here because the
        // check below judges it.
        if (mkdir (dir.c_str(), 0700) != 0 && errno != EEXIST)
            return error = "cannot make " + dir, std::string();
    }
    if (! trustedDirectory (dir, error))
        return {};
    return dir + "/" + socketName;
}

bool SecondInstanceChannel::Forward (const std::string& socketPath, const juce::String& commandLine, juce::String& reply)
{
    const int fd = connectTo (socketPath);
    if (fd < 0)
        return false;
    // Cut to the limit that serve reads with, so that a long command line arrives shortened
    // instead of being refused.
    const std::string request = commandLine.toStdString().substr (0, maxRequestBytes) + "\n";
    std::string answer;
    const bool ok = writeAll (fd, request.data(), request.size(), ioTimeoutMs)
                    && readUntil (fd, '\0', 1 << 20, answer, ioTimeoutMs);
    close (fd);
    // Set on failure as well, then with whatever part of the answer had arrived.
    reply = Corvantix::ExternalUtf8ToJuceString (answer);
    return ok;
}

bool SecondInstanceChannel::Start (const std::string& socketPath, Handler h, std::string& error)
{
    sockaddr_un address;
    if (! fillAddress (socketPath, address))
        return error = "socket path too long", false;
    // Tries the path as a client would; the server at the other end just sees a connection that
    // closes without a request.
    if (const int live = connectTo (socketPath); live >= 0)
    {
        close (live);
        return error = "another instance serves " + socketPath, false;
    }
    // A socket file nobody answers on was left by a process that ended abnormally.
    struct stat st {};
    if (lstat (socketPath.c_str(), &st) == 0)
    {
        if (! S_ISSOCK (st.st_mode) || st.st_uid != geteuid())
            return error = socketPath + " is not this user's socket", false;
        // bind fails on a path that already exists, so the leftover file has to go first.
        unlink (socketPath.c_str());
    }
    const int fd = socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return error = "no socket", false;
    // The mask makes bind create the file with 0777 & ~0177 = 0600 from the start. It applies to
    // the whole process, so it is put back at once.
    const auto oldMask = umask (0177);
    const bool bound = bind (fd, reinterpret_cast<sockaddr*> (&address), sizeof (address)) == 0;
    umask (oldMask);
    if (! bound || chmod (socketPath.c_str(), 0600) != 0 || listen (fd, 4) != 0)
    {
        close (fd);
        return error = "cannot listen at " + socketPath + ": " + std::strerror (errno), false;
    }
    if (stopFd < 0)
        stopFd = eventfd (0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (stopFd < 0)
    {
        close (fd);
        unlink (socketPath.c_str());
        return error = std::string ("no stop event: ") + std::strerror (errno), false;
    }
    // The thread reads these members, so they are set before it starts.
    path = socketPath;
    handler = std::move (h);
    listenFd.store (fd);
    startThread();
    return true;
}

void SecondInstanceChannel::Stop()
{
    signalThreadShouldExit();
    if (stopFd >= 0)
    {
        // Nothing reads the event back, so it stays readable: a thread busy in serve still finds
        // it at its next poll.
        const uint64_t one = 1;
        [[maybe_unused]] const auto written = write (stopFd, &one, sizeof (one));
    }
    if (isThreadRunning() && ! waitForThreadToExit (stopWaitMs))
        MyGlobals.LogAppend ("Second-start channel: the server thread did not end in time", true);
    // A thread that has not ended yet still waits on the event: it stays open for it.
    if (stopFd >= 0 && ! isThreadRunning())
    {
        close (stopFd);
        stopFd = -1;
    }
    // The exchange lets the descriptor be closed only once, so the destructor may call Stop again
    // after an explicit Stop.
    const int fd = listenFd.exchange (-1);
    if (fd >= 0)
    {
        close (fd);
        unlink (path.c_str());
    }
}

void SecondInstanceChannel::run()
{
    while (! threadShouldExit())
    {
        const int fd = listenFd.load();
        if (fd < 0)
            break;
        // A connection or the stop, whichever comes first; nothing else can
        // give the thread work.
        pollfd p[2] { { fd, POLLIN, 0 }, { stopFd, POLLIN, 0 } };
        // A poll interrupted by a signal goes back to the exit check.
        if (poll (p, 2, -1) < 0)
            continue;
        if (p[1].revents != 0 || (p[0].revents & (POLLERR | POLLNVAL)) != 0)
            break;
        if ((p[0].revents & POLLIN) == 0)
            continue;
        const int client = accept4 (fd, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            continue;
        if (peerIsSameUser (client))
            serve (client);
        close (client);
    }
}

void SecondInstanceChannel::serve (int client)
{
    std::string request;
    // Without a complete request the connection is closed unanswered, which makes Forward return
    // false.
    if (! readUntil (client, '\n', maxRequestBytes, request, serverIoTimeoutMs))
        return;
    // Runs on the server thread, so further clients wait until the handler returns. With no
    // handler the reply is empty and only the zero byte is sent, which Forward still counts as
    // answered.
    const auto reply = handler ? handler (Corvantix::ExternalUtf8ToJuceString (request)) : juce::String();
    const std::string bytes = reply.toStdString();
    writeAll (client, bytes.c_str(), bytes.size() + 1, serverIoTimeoutMs); // with the terminating zero
}
