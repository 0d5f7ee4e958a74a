/*
 * Finds, checks and opens the per-user Unix socket that carries text commands, and moves bytes
 * over it. FindSocketPath relies on FindDirectory, which hands back only a directory that passed
 * IsTrustedDirectory; the path then goes to Connect in a client or to Listen in the server. Listen
 * calls Connect itself to learn whether a server already answers. The functions keep no state
 * between calls, and a descriptor they return is the caller's to close.
 */
#include "commands/remote/LocalChannel.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/un.h>
#include <unistd.h>

namespace
{
bool fillAddress (const std::string& path, sockaddr_un& address)
{
    std::memset (&address, 0, sizeof (address));
    address.sun_family = AF_UNIX;
    // The text must leave room for the ending zero that the memset supplied: with Linux's 108-byte
    // sun_path, 107 characters fit and 108 are refused, not cut short.
    if (path.empty() || path.size() >= sizeof (address.sun_path))
        return false;
    std::memcpy (address.sun_path, path.c_str(), path.size());
    return true;
}

int newSocket()
{
    return ::socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
}

// Owner and mode of an existing socket file, without following a link.
bool isOwnSocketFile (const std::string& path)
{
    struct stat info {};
    if (::lstat (path.c_str(), &info) != 0)
        return false;
    // No group or other bit may be set: 0600 & 077 gives 0 and passes, 0660 & 077 leaves 060 and
    // fails.
    return S_ISSOCK (info.st_mode) && info.st_uid == ::getuid() && (info.st_mode & 077) == 0;
}
} // namespace

std::string LocalChannel::FormRequest (const std::string& text)
{
    if (text.find ('\n') == std::string::npos)
        return text + "\n";
    std::string framed;
    // The two extra bytes are the frame's start and end, so a three-byte text with a line feed
    // inside is sent as five.
    framed.reserve (text.size() + 2);
    framed.push_back (frameStart);
    framed.append (text);
    framed.push_back (frameEnd);
    return framed;
}

bool LocalChannel::IsTrustedDirectory (const std::string& path, std::string& error)
{
    struct stat info {};
    // lstat describes a link itself, so a link to a directory fails the S_ISDIR test below.
    if (::lstat (path.c_str(), &info) != 0)
    {
        error = "missing directory " + path;
        return false;
    }
    if (! S_ISDIR (info.st_mode))
        error = path + " is not a directory";
    else if (info.st_uid != ::getuid())
        error = path + " belongs to another user";
    else if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        error = path + " may be written by other users";
    else
        return true;
    return false;
}

std::string LocalChannel::FindDirectory (std::string& error)
{
    const char* runtime = std::getenv ("XDG_RUNTIME_DIR");
    // A runtime directory that is set but fails the check ends the search with its error; the
    // temporary folder is not tried instead.
    if (runtime != nullptr && runtime[0] != 0)
        return IsTrustedDirectory (runtime, error) ? std::string (runtime) : std::string();

    const char* tmp = std::getenv ("TMPDIR");
    std::string dir = (tmp != nullptr && tmp[0] == '/') ? std::string (tmp) : std::string ("/tmp");
    dir += "/corvantix-" + std::to_string (static_cast<unsigned long> (::getuid()));
    // EEXIST is the normal case after the first run. Since someone else may have made the
    // directory, it still has to pass the check below.
    if (::mkdir (dir.c_str(), 0700) != 0 && errno != EEXIST)
    {
        error = "cannot create " + dir + ": " + std::strerror (errno);
        return {};
    }
    return IsTrustedDirectory (dir, error) ? dir : std::string();
}

std::string LocalChannel::FindSocketPath (std::string& error)
{
    const auto dir = FindDirectory (error);
    if (dir.empty())
        return {};
    return dir + "/" + channelName;
}

int LocalChannel::Connect (const std::string& socketPath)
{
    sockaddr_un address {};
    if (! fillAddress (socketPath, address) || ! isOwnSocketFile (socketPath))
        return -1;
    const int fd = newSocket();
    if (fd < 0)
        return -1;
    // The file's owner shows who made the socket file; the peer's credentials show which user's
    // process listens behind it. Both must match.
    if (::connect (fd, reinterpret_cast<const sockaddr*> (&address), sizeof (address)) != 0
        || ! IsPeerSameUser (fd))
    {
        ::close (fd);
        return -1;
    }
    return fd;
}

int LocalChannel::Listen (const std::string& socketPath, std::string& error)
{
    sockaddr_un address {};
    if (! fillAddress (socketPath, address))
    {
        error = "unusable socket path";
        return -1;
    }
    struct stat info {};
    if (::lstat (socketPath.c_str(), &info) == 0)
    {
        const int probe = Connect (socketPath);
        if (probe >= 0)
        {
            ::close (probe);
            error = "another server is running";
            return -1;
        }
        // Only a stale socket of ours is cleared away; anything else stays.
        if (! S_ISSOCK (info.st_mode) || info.st_uid != ::getuid())
        {
            error = socketPath + " exists and is not this user's socket";
            return -1;
        }
        ::unlink (socketPath.c_str());
    }

    const int fd = newSocket();
    if (fd < 0)
    {
        error = std::strerror (errno);
        return -1;
    }
    // The mode is set before listen, because a bound socket refuses connections until it listens;
    // nobody connects under the wider mode bind may have given.
    if (::bind (fd, reinterpret_cast<const sockaddr*> (&address), sizeof (address)) != 0
        || ::chmod (socketPath.c_str(), 0600) != 0
        || ::listen (fd, 8) != 0)
    {
        // errno is read before close, which may overwrite it.
        error = std::strerror (errno);
        ::close (fd);
        return -1;
    }
    return fd;
}

bool LocalChannel::WaitReadable (int fd, int timeoutMs)
{
    pollfd entry { fd, POLLIN, 0 };
    for (;;)
    {
        const int n = ::poll (&entry, 1, timeoutMs);
        if (n < 0 && errno == EINTR)
            continue;
        // A hang-up or error also counts as readable, so the caller's next read finds it.
        return n > 0;
    }
}

// The time limit applies to each wait for room, not to the whole write. After false, part of the
// data may already have gone out.
bool LocalChannel::WriteAll (int fd, const char* data, size_t size, int timeoutMs)
{
    size_t done = 0;
    while (done < size)
    {
        pollfd entry { fd, POLLOUT, 0 };
        const int ready = ::poll (&entry, 1, timeoutMs);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0 || (entry.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0)
            return false;
        // The room poll reports may be less than the rest, so without MSG_DONTWAIT a blocking
        // socket could hold the call past the limit.
        const auto n = ::send (fd, data + done, size - done, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0)
        {
            if (errno == EINTR || errno == EAGAIN)
                continue;
            return false;
        }
        done += static_cast<size_t> (n);
    }
    return true;
}

bool LocalChannel::IsPeerSameUser (int fd)
{
    ucred credentials {};
    socklen_t length = sizeof (credentials);
    // The kernel supplies these credentials, not the peer; a failed query counts as another user.
    if (::getsockopt (fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0)
        return false;
    return credentials.uid == ::getuid();
}
