#include "commands/remote/NamedPipeReaderCls.h"

#include "commands/CommandsCls.h"
#include "commands/remote/LocalChannel.h"
#include "commands/remote/TextCommandTable.h"
#include "core/NumberUtils.h"
#include "core/StopJuceThread.h"
#include "core/TextEncoding.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <chrono>
#include <fcntl.h>
#include <memory>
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
    ::pipe2 (wakePipe, O_CLOEXEC | O_NONBLOCK);
    {
        std::lock_guard<std::mutex> lock (jobLock);
        workerStop = false;
        workerBusy = false;
    }
    std::thread worker ([this] { workerLoop(); });

    std::vector<std::unique_ptr<Client>> clients;
    while (! threadShouldExit())
    {
        std::vector<pollfd> entries;
        entries.push_back ({ listenFd, POLLIN, 0 });
        entries.push_back ({ wakePipe[0], POLLIN, 0 });
        for (const auto& c : clients)
            entries.push_back ({ c->fd, static_cast<short> (c->gone ? 0 : POLLIN), 0 });
        ::poll (entries.data(), static_cast<nfds_t> (entries.size()), 100);

        char drained[64];
        while (::read (wakePipe[0], drained, sizeof (drained)) > 0) {}

        for (size_t i = 0; i < clients.size(); ++i)
            if (entries[i + 2].revents != 0 && ! readClient (*clients[i]))
                clients[i]->gone = true;

        // Every client in turn; lines left waiting for the worker are tried again.
        for (auto& c : clients)
            if (! c->gone && ! c->busy.load())
                processLines (*c);

        for (size_t i = clients.size(); i > 0; --i)
        {
            auto& c = clients[i - 1];
            if (c->gone && ! c->busy.load())
            {
                ::close (c->fd);
                clients.erase (clients.begin() + static_cast<std::ptrdiff_t> (i - 1));
            }
        }

        if ((entries[0].revents & POLLIN) != 0)
        {
            const int fd = ::accept4 (listenFd, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd >= 0 && (static_cast<int> (clients.size()) >= maxClients || ! LocalChannel::IsPeerSameUser (fd)))
                ::close (fd);
            else if (fd >= 0)
            {
                clients.push_back (std::make_unique<Client>());
                clients.back()->fd = fd;
            }
        }
    }

    {
        std::lock_guard<std::mutex> lock (jobLock);
        workerStop = true;
    }
    jobReady.notify_all();
    // The worker ends after its request; a request waits at most the
    // programming interfaces' time limit for the message thread.
    worker.join();

    for (auto& c : clients)
        ::close (c->fd);
    ::close (wakePipe[0]);
    ::close (wakePipe[1]);
    listening.store (false);
    ::close (listenFd);
    ::unlink (socketPath.c_str());
    std::lock_guard<std::mutex> lock (pathLock);
    path.clear();
}

bool NamedPipeReaderCls::readClient (Client& client)
{
    char buffer[LocalChannel::maxRequestBytes];
    const auto n = ::recv (client.fd, buffer, sizeof (buffer), MSG_DONTWAIT);
    if (n == 0)
        return false;
    if (n < 0)
        return errno == EAGAIN || errno == EINTR;
    client.pending.append (buffer, static_cast<size_t> (n));
    return true;
}

void NamedPipeReaderCls::processLines (Client& client)
{
    for (;;)
    {
        const auto end = client.pending.find ('\n');
        if (end == std::string::npos)
            break;
        auto line = client.pending.substr (0, end);
        if (client.discarding)
        {
            client.discarding = false;      // the rest of the refused line
            client.pending.erase (0, end + 1);
            continue;
        }
        if (line.size() > static_cast<size_t> (LocalChannel::maxRequestBytes)
            || TextCommandTable::Get().IsImmediate (line))
        {
            client.pending.erase (0, end + 1);
            runNow (client, line);
            continue;
        }
        if (! handToWorker (client, std::move (line)))
            return;                         // the worker is busy: the line waits
        client.pending.erase (0, end + 1);
        return;                             // the client's next line after this reply
    }
    if (! client.discarding && client.pending.size() > static_cast<size_t> (LocalChannel::maxRequestBytes))
    {
        runNow (client, std::string (client.pending));
        client.discarding = true;
        client.pending.clear();
    }
    else if (client.discarding)
        client.pending.clear();
}

void NamedPipeReaderCls::runNow (Client& client, const std::string& line)
{
    currentClient = client.fd;
    if (line.size() > static_cast<size_t> (LocalChannel::maxRequestBytes))
        WriteText (true, 250, "%s", tooLongReply);
    else
        commands.ProcessTextCommand (Corvantix::StdToJuceString (line), true);
    currentClient = -1;
}

bool NamedPipeReaderCls::handToWorker (Client& client, std::string line)
{
    {
        std::lock_guard<std::mutex> lock (jobLock);
        if (workerBusy)
            return false;
        workerBusy = true;
        client.busy.store (true);
        job.client = &client;
        job.line = std::move (line);
    }
    jobReady.notify_one();
    return true;
}

void NamedPipeReaderCls::workerLoop()
{
    workerId.store (std::this_thread::get_id());
    std::unique_lock<std::mutex> lock (jobLock);
    for (;;)
    {
        jobReady.wait_for (lock, std::chrono::milliseconds (100), [this] { return workerStop || job.client != nullptr; });
        if (job.client == nullptr)
        {
            if (workerStop)
                break;
            continue;
        }
        Client* client = job.client;
        const std::string line = std::move (job.line);
        lock.unlock();

        workerClient = client->fd;
        commands.ProcessTextCommand (Corvantix::StdToJuceString (line), true);
        workerClient = -1;

        lock.lock();
        job.client = nullptr;
        workerBusy = false;
        client->busy.store (false);
        const char wake = 1;
        [[maybe_unused]] const auto written = ::write (wakePipe[1], &wake, 1);
    }
    workerId.store (std::thread::id());
}

//==============================================================================
bool NamedPipeReaderCls::BeginLocalCapture()
{
    if (! localCaptureLock.try_lock_for (std::chrono::milliseconds (localCaptureWaitMs)))
        return false;
    localCapture.clear();
    localCaptureThread.store (std::this_thread::get_id());
    return true;
}

std::string NamedPipeReaderCls::EndLocalCapture()
{
    localCaptureThread.store (std::thread::id());
    std::string taken;
    taken.swap (localCapture);
    localCaptureLock.unlock();
    return taken;
}

bool NamedPipeReaderCls::send (const std::string& text, bool pipe, int timeoutMs)
{
    if (text.empty())
        return false;
    if (! pipe && localCaptureThread.load() == std::this_thread::get_id())
    {
        localCapture.append (text);
        localCapture.push_back ('\n');
        return true;
    }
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
    const int target = std::this_thread::get_id() == workerId.load() ? workerClient : currentClient;
    if (target < 0)
        return false;
    std::string framed (text);
    framed.push_back (LocalChannel::replyEnd);
    return LocalChannel::WriteAll (target, framed.data(), framed.size(), timeoutMs);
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
