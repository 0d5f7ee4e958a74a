#include "commands/remote/NamedPipeReaderCls.h"

#include "commands/CommandsCls.h"
#include "commands/remote/LocalChannel.h"
#include "commands/remote/TextCommandTable.h"
#include "core/NumberUtils.h"
#include "core/StopJuceThread.h"
#include "core/TextEncoding.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <cstdarg>
#include <cstdio>
#include <chrono>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>

NamedPipeReaderCls::NamedPipeReaderCls (CommandsCls& c)
    : juce::Thread ("NamedPipes"), commands (c)
{
    ::pipe2 (wakePipe, O_CLOEXEC | O_NONBLOCK);
    addListener (this);
}

NamedPipeReaderCls::~NamedPipeReaderCls()
{
    Stop();
    // A thread that outlived its 500 ms must still end before the object goes.
    while (isThreadRunning())
        Corvantix::StopJuceThread (*this, stopTimeoutMs);
    removeListener (this);
    for (int& fd : wakePipe)
        if (fd >= 0)
            ::close (std::exchange (fd, -1));
}

void NamedPipeReaderCls::exitSignalSent()
{
    wakeServer();
}

void NamedPipeReaderCls::wakeServer() noexcept
{
    const char wake = 1;
    [[maybe_unused]] const auto written = ::write (wakePipe[1], &wake, 1);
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
    serverId.store (std::this_thread::get_id());
    {
        std::lock_guard<std::mutex> lock (jobLock);
        workerStop = false;
        job = {};
    }
    std::thread worker ([this] { workerLoop(); });

    std::vector<std::unique_ptr<Client>> clients;
    while (! threadShouldExit())
        serveClients (clients, listenFd);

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
    // What the last passes left unread would end the next start's first wait.
    char drained[64];
    while (::read (wakePipe[0], drained, sizeof (drained)) > 0) {}
    serverId.store (std::thread::id());
    listening.store (false);
    ::close (listenFd);
    ::unlink (socketPath.c_str());
    std::lock_guard<std::mutex> lock (pathLock);
    path.clear();
}

/** One pass of the server: wait for the channel, then take what arrived,
    hand the next request to the worker and write what replies can go. */
void NamedPipeReaderCls::serveClients (std::vector<std::unique_ptr<Client>>& clients, int listenFd)
{
    std::vector<pollfd> entries;
    entries.push_back ({ listenFd, POLLIN, 0 });
    entries.push_back ({ wakePipe[0], POLLIN, 0 });
    // A client whose request waits or runs is not looked at: what it sends
    // meanwhile, even its hang-up, is seen once its reply has gone.
    for (const auto& c : clients)
    {
        const bool reading = ! c->gone && c->stage == Stage::reading;
        const bool replying = ! c->gone && c->stage == Stage::replying;
        entries.push_back ({ reading || replying ? c->fd : -1, static_cast<short> (reading ? POLLIN : POLLOUT), 0 });
    }
    ::poll (entries.data(), static_cast<nfds_t> (entries.size()), pollTimeoutMs (clients));

    char drained[64];
    while (::read (wakePipe[0], drained, sizeof (drained)) > 0) {}
    takeFinishedJob();

    for (size_t i = 0; i < clients.size(); ++i)
    {
        auto& c = *clients[i];
        const auto revents = entries[i + 2].revents;
        if (c.gone)
            continue;
        if (c.stage == Stage::reading && revents != 0 && ! readClient (c))
            c.gone = true;
        else if (c.stage == Stage::replying)
            writeReply (c);
    }

    dispatch (clients);

    for (size_t i = clients.size(); i > 0; --i)
    {
        auto& c = clients[i - 1];
        if (c->gone && c->stage != Stage::running)
        {
            ::close (c->fd);
            clients.erase (clients.begin() + static_cast<std::ptrdiff_t> (i - 1));
        }
    }

    if ((entries[0].revents & POLLIN) != 0)
    {
        const int fd = ::accept4 (listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd >= 0 && (static_cast<int> (clients.size()) >= maxClients || ! LocalChannel::IsPeerSameUser (fd)))
            ::close (fd);
        else if (fd >= 0)
        {
            clients.push_back (std::make_unique<Client>());
            clients.back()->fd = fd;
        }
    }
}

int NamedPipeReaderCls::pollTimeoutMs (const std::vector<std::unique_ptr<Client>>& clients) const
{
    // Only a reply waiting for room has a deadline; everything else that
    // gives the server work, the stop included, makes a descriptor readable.
    using namespace std::chrono;
    bool deadline = false;
    auto wait = milliseconds::max();
    const auto now = steady_clock::now();
    for (const auto& c : clients)
        if (! c->gone && c->stage == Stage::replying)
        {
            deadline = true;
            wait = std::min (wait, duration_cast<milliseconds> (c->replyDeadline - now) + milliseconds (1));
        }
    return deadline ? static_cast<int> (std::max (wait, milliseconds (0)).count()) : -1;
}

/** Takes the next bytes of the client's request: at most readBytes, and no
    byte past the end of the request, which is looked for in the channel
    before anything is taken. False when the client has gone. */
bool NamedPipeReaderCls::readClient (Client& client)
{
    char buffer[readBytes];
    const auto peeked = ::recv (client.fd, buffer, sizeof (buffer), MSG_PEEK | MSG_DONTWAIT);
    if (peeked == 0)
        return false;
    if (peeked < 0)
        return errno == EAGAIN || errno == EINTR;

    size_t begin = 0;
    if (! client.inRequest)
    {
        client.inRequest = true;
        client.framed = buffer[0] == LocalChannel::frameStart;
        begin = client.framed ? 1 : 0;
    }
    const char end = client.framed ? LocalChannel::frameEnd : '\n';
    const auto* found = static_cast<const char*> (std::memchr (buffer + begin, end, static_cast<size_t> (peeked) - begin));
    const size_t take = found != nullptr ? static_cast<size_t> (found - buffer) + 1 : static_cast<size_t> (peeked);

    const auto got = ::recv (client.fd, buffer, take, MSG_DONTWAIT);
    if (got <= 0)
        return got < 0 && (errno == EAGAIN || errno == EINTR);
    const bool complete = found != nullptr && static_cast<size_t> (got) == take;
    const size_t textEnd = complete ? take - 1 : static_cast<size_t> (got);

    if (! client.tooLong && begin < textEnd)
    {
        if (client.request.size() + (textEnd - begin) > static_cast<size_t> (LocalChannel::maxRequestBytes))
        {
            client.tooLong = true;
            std::string().swap (client.request);
        }
        else
            client.request.append (buffer + begin, textEnd - begin);
    }
    if (complete)
        requestComplete (client);
    return true;
}

void NamedPipeReaderCls::requestComplete (Client& client)
{
    client.inRequest = false;
    if (client.tooLong || TextCommandTable::Get().IsImmediate (client.request))
        runNow (client);
    else
        client.stage = Stage::queued;
}

void NamedPipeReaderCls::runNow (Client& client)
{
    client.reply.clear();
    serverReply = &client.reply;
    if (client.tooLong)
        WriteText (true, replyTimeoutMs, "%s", tooLongReply);
    else
        commands.ProcessTextCommand (Corvantix::StdToJuceString (client.request), true);
    serverReply = nullptr;
    client.tooLong = false;
    client.request.clear();
    beginReply (client);
}

/** Hands the next waiting request to the worker when it is free, taking the
    clients in turn so that none is served twice while another waits. */
void NamedPipeReaderCls::dispatch (std::vector<std::unique_ptr<Client>>& clients)
{
    if (clients.empty())
        return;
    std::lock_guard<std::mutex> lock (jobLock);
    if (job.client != nullptr)
        return;
    for (size_t n = 0; n < clients.size(); ++n)
    {
        const size_t i = (nextTurn + n) % clients.size();
        auto& c = *clients[i];
        if (c.gone || c.stage != Stage::queued)
            continue;
        c.stage = Stage::running;
        job.client = &c;
        job.request.swap (c.request);
        c.request.clear();
        job.done = false;
        nextTurn = i + 1;
        jobReady.notify_one();
        return;
    }
}

void NamedPipeReaderCls::takeFinishedJob()
{
    Client* client = nullptr;
    {
        std::lock_guard<std::mutex> lock (jobLock);
        if (job.client == nullptr || ! job.done)
            return;
        client = job.client;
        client->reply.swap (job.reply);
        job = {};
    }
    beginReply (*client);
}

void NamedPipeReaderCls::beginReply (Client& client)
{
    client.replySent = 0;
    client.replyDeadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (replyTimeoutMs);
    client.stage = Stage::replying;
    writeReply (client);
}

/** Writes what the channel takes now; the rest waits for room until the
    reply's deadline, after which the client is dropped: it no longer reads,
    and a reply cut short would leave it no way to tell replies apart. */
void NamedPipeReaderCls::writeReply (Client& client)
{
    while (client.replySent < client.reply.size())
    {
        const auto n = ::send (client.fd, client.reply.data() + client.replySent, client.reply.size() - client.replySent,
                               MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0)
        {
            client.replySent += static_cast<size_t> (n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == EAGAIN && std::chrono::steady_clock::now() < client.replyDeadline)
            return;
        client.gone = true;
        break;
    }
    std::string().swap (client.reply);
    client.replySent = 0;
    client.stage = Stage::reading;
}

void NamedPipeReaderCls::workerLoop()
{
    workerId.store (std::this_thread::get_id());
    std::unique_lock<std::mutex> lock (jobLock);
    for (;;)
    {
        // Woken by each hand-off and by the stop; neither is ever missed, as
        // both are made under the lock.
        jobReady.wait (lock, [this] { return workerStop || (job.client != nullptr && ! job.done); });
        if (job.client == nullptr || job.done)
            break;
        const std::string request = std::move (job.request);
        lock.unlock();

        workerReply.clear();
        commands.ProcessTextCommand (Corvantix::StdToJuceString (request), true);

        lock.lock();
        job.reply.swap (workerReply);
        workerReply.clear();
        job.done = true;
        wakeServer();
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
    // The reply is written once the request has run (see writeReply), within
    // replyTimeoutMs; timeoutMs is the protocol's same limit.
    juce::ignoreUnused (timeoutMs);
    const auto self = std::this_thread::get_id();
    std::string* target = self == workerId.load() ? &workerReply : self == serverId.load() ? serverReply : nullptr;
    if (target == nullptr)
        return false;
    target->append (text);
    target->push_back (LocalChannel::replyEnd);
    return true;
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
