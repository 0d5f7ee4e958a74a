#include "commands/remote/NamedPipeReaderCls.h"

#include "commands/CommandsCls.h"
#include "commands/remote/LocalChannel.h"
#include "core/NumberUtils.h"
#include "core/StopJuceThread.h"
#include "core/TextEncoding.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

NamedPipeReaderCls::NamedPipeReaderCls (CommandsCls& c)
    : juce::Thread ("NamedPipes"), commands (c)
{
}

NamedPipeReaderCls::~NamedPipeReaderCls()
{
    Stop();
    // A thread that outlived its 500 ms must still end before the object goes.
    while (isThreadRunning())
        Corvantix::StopJuceThread (*this, stopTimeoutMs);
}

void NamedPipeReaderCls::Restart()
{
    Stop();
    if (! isThreadRunning())
        startThread (threadPriority);
}

void NamedPipeReaderCls::Stop()
{
    Corvantix::StopJuceThread (*this, stopTimeoutMs);
}

std::string NamedPipeReaderCls::GetPath() const
{
    std::lock_guard<std::mutex> lock (pathLock);
    return path;
}

void NamedPipeReaderCls::SetReplyCapture (std::string* newCapture)
{
    std::lock_guard<std::mutex> lock (captureLock);
    capture = newCapture;
}

//==============================================================================
void NamedPipeReaderCls::run()
{
    std::string error;
    const auto socketPath = LocalChannel::FindSocketPath (error);
    const int listenFd = socketPath.empty() ? -1 : LocalChannel::Listen (socketPath, error);
    if (listenFd < 0)
        return;     // another instance serves, or no safe place: run on without the channel
    {
        std::lock_guard<std::mutex> lock (pathLock);
        path = socketPath;
    }
    listening.store (true);

    std::vector<Client> clients;
    while (! threadShouldExit())
    {
        std::vector<pollfd> entries;
        entries.push_back ({ listenFd, POLLIN, 0 });
        for (const auto& c : clients)
            entries.push_back ({ c.fd, POLLIN, 0 });
        if (::poll (entries.data(), static_cast<nfds_t> (entries.size()), 100) <= 0)
            continue;

        for (size_t i = clients.size(); i > 0; --i)
        {
            if (entries[i].revents == 0)
                continue;
            if (! serveClient (clients[i - 1]))
            {
                ::close (clients[i - 1].fd);
                clients.erase (clients.begin() + static_cast<std::ptrdiff_t> (i - 1));
            }
        }

        if ((entries[0].revents & POLLIN) != 0)
        {
            const int fd = ::accept4 (listenFd, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd >= 0 && (static_cast<int> (clients.size()) >= maxClients || ! LocalChannel::IsPeerSameUser (fd)))
                ::close (fd);
            else if (fd >= 0)
                clients.push_back ({ fd, {}, false });
        }
    }

    for (auto& c : clients)
        ::close (c.fd);
    listening.store (false);
    ::close (listenFd);
    ::unlink (socketPath.c_str());
    std::lock_guard<std::mutex> lock (pathLock);
    path.clear();
}

bool NamedPipeReaderCls::serveClient (Client& client)
{
    char buffer[LocalChannel::maxRequestBytes];
    const auto n = ::recv (client.fd, buffer, sizeof (buffer), MSG_DONTWAIT);
    if (n == 0)
        return false;
    if (n < 0)
        return errno == EAGAIN || errno == EINTR;
    client.pending.append (buffer, static_cast<size_t> (n));
    processLines (client);
    return true;
}

void NamedPipeReaderCls::processLines (Client& client)
{
    for (;;)
    {
        const auto end = client.pending.find ('\n');
        if (end == std::string::npos)
            break;
        const auto line = client.pending.substr (0, end);
        client.pending.erase (0, end + 1);
        if (client.discarding)
            client.discarding = false;      // the rest of the refused line
        else
            processRequest (client, line);
    }
    if (! client.discarding && client.pending.size() > static_cast<size_t> (LocalChannel::maxRequestBytes))
    {
        currentClient = client.fd;
        WriteText (true, 250, "%s", tooLongReply);
        currentClient = -1;
        client.discarding = true;
        client.pending.clear();
    }
    else if (client.discarding)
        client.pending.clear();
}

void NamedPipeReaderCls::processRequest (Client& client, const std::string& line)
{
    currentClient = client.fd;
    if (line.size() > static_cast<size_t> (LocalChannel::maxRequestBytes))
        WriteText (true, 250, "%s", tooLongReply);
    else
        commands.ProcessTextCommand (Corvantix::StdToJuceString (line), true);
    currentClient = -1;
}

//==============================================================================
bool NamedPipeReaderCls::send (const std::string& text, bool pipe, int timeoutMs)
{
    if (text.empty())
        return false;
    if (! pipe)
    {
        std::fwrite (text.data(), 1, text.size(), stdout);
        std::fputc ('\n', stdout);
        std::fflush (stdout);
        return true;
    }
    {
        std::lock_guard<std::mutex> lock (captureLock);
        if (capture != nullptr)
        {
            capture->append (text);
            capture->push_back (LocalChannel::replyEnd);
            return true;
        }
    }
    if (currentClient < 0)
        return false;
    std::string framed (text);
    framed.push_back (LocalChannel::replyEnd);
    return LocalChannel::WriteAll (currentClient, framed.data(), framed.size(), timeoutMs);
}

bool NamedPipeReaderCls::Write (const void* data, int size, bool pipe, int timeoutMs)
{
    if (data == nullptr || size <= 0)
        return false;
    return send (std::string (static_cast<const char*> (data), static_cast<size_t> (size)), pipe, timeoutMs);
}

bool NamedPipeReaderCls::WriteBool (bool value, bool pipe, int timeoutMs)
{
    return send (value ? "1" : "0", pipe, timeoutMs);
}

bool NamedPipeReaderCls::WriteInt (int value, bool pipe, int timeoutMs)
{
    return send (std::to_string (value), pipe, timeoutMs);
}

bool NamedPipeReaderCls::WriteHex (uint32_t value, bool pipe, int timeoutMs)
{
    char text[16];
    std::snprintf (text, sizeof (text), "%08X", static_cast<unsigned int> (value));
    return send (text, pipe, timeoutMs);
}

bool NamedPipeReaderCls::WriteDouble (double value, bool pipe, int timeoutMs)
{
    if (! std::isfinite (value))
        return WriteNaN (pipe, timeoutMs);
    // Six decimals like "%f", written without the locale; at most 31 characters.
    return send (Corvantix::FormatDouble (value, 6, false).substr (0, 31), pipe, timeoutMs);
}

bool NamedPipeReaderCls::WriteNaN (bool pipe, int timeoutMs)
{
    return send ("NAN", pipe, timeoutMs);
}

bool NamedPipeReaderCls::WriteText (bool pipe, int timeoutMs, const char* format, ...)
{
    char text[256];
    va_list args;
    va_start (args, format);
    std::vsnprintf (text, sizeof (text), format, args);
    va_end (args);
    return send (text, pipe, timeoutMs);
}
