#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class CommandsCls;

/** The server of the remote text-command protocol: the thread "NamedPipes"
    that listens on the per-user local channel (LocalChannel), reads the
    requests of every connected client and hands each to
    CommandsCls::ProcessTextCommand, which answers through the reply writers.

    Requests are framed here, not by the transport (LocalChannel describes
    the two forms): a request that arrives in pieces is still one request,
    and two in one write are two. Each read takes at most readBytes bytes and
    never more than the rest of the request being read, so what a client
    sends beyond its current request stays in the channel until that request
    is answered: a client that sends and never reads holds up only itself,
    and the server keeps no more than one request and one reply of it. A
    request longer than LocalChannel::maxRequestBytes is answered with
    tooLongReply once it has ended and is never run, not even in part.

    The requests run on a worker thread of the server, one at a time and
    the clients in turn, so that a request waiting for the message thread
    never holds up the emergency stop, stop and pause verbs of another
    client: those run at once on the server thread (they act on the calling
    thread and never wait). A client's own requests are answered in the order
    it sent them. Replies are collected while the request runs and then
    written by the server thread without blocking; a reply that cannot be
    written within replyTimeoutMs (its client leaves its replies unread)
    ends that client's connection. A client that disconnects, even in the
    middle of a request, is simply forgotten. Only clients running as the
    same user are accepted.

    The reply writers take a flag: set, the reply goes to the client whose
    request is being processed (followed by the reply terminator); clear, it
    is printed to standard output with a line feed (command-line texts). */
class NamedPipeReaderCls : public juce::Thread,
                           private juce::Thread::Listener
{
public:
    static constexpr const char* tooLongReply = "<too long>";
    static constexpr int stopTimeoutMs = 500;
    /** Just below normal (4 of the old 0 to 10 scale). */
    static constexpr juce::Thread::Priority threadPriority = juce::Thread::Priority::low;
    static constexpr int maxClients = 16;
    /** The most one read takes from a client. */
    static constexpr int readBytes = 1024;
    /** How long a reply may take to be written. */
    static constexpr int replyTimeoutMs = 250;

    explicit NamedPipeReaderCls (CommandsCls& commands);
    ~NamedPipeReaderCls() override;

    /** Stops the thread (500 ms) and starts it again. */
    void Restart();
    /** Stops the thread, waiting at most 500 ms; the channel is closed by the thread. */
    void Stop();
    /** The listening socket exists. */
    bool IsOpen() const noexcept { return listening.load(); }
    /** The socket path the running server listens on; empty when none. */
    std::string GetPath() const;

    // Reply writers (see the class comment for the flag).
    bool WriteBool (bool value, bool pipe, int timeoutMs);
    bool WriteInt (int value, bool pipe, int timeoutMs);
    bool WriteHex (uint32_t value, bool pipe, int timeoutMs);
    bool WriteDouble (double value, bool pipe, int timeoutMs);
    bool WriteNaN (bool pipe, int timeoutMs);
    bool WriteText (bool pipe, int timeoutMs, const char* format, ...)
#if defined(__GNUC__)
        __attribute__ ((format (printf, 4, 5)))
#endif
        ;

    /** Test seam: while set, replies meant for the pipe are appended to
        capture instead (each followed by the reply terminator). */
    void SetReplyCapture (std::string* capture);

    /** Collects the replies meant for standard output that the calling
        thread writes until EndLocalCapture, each line ended by a line feed;
        replies of other threads are untouched. One capture at a time: a
        second caller waits at most localCaptureWaitMs for the first to end,
        then gets false and its replies go to standard output (End must not
        be called then). Used to hand the reply of a forwarded command line
        back to the start that sent it. */
    static constexpr int localCaptureWaitMs = 1000;
    bool BeginLocalCapture();
    std::string EndLocalCapture();

    void run() override;

private:
    /** Where a client stands: reading a request, its request waiting for
        the worker or running there, or its reply being written. */
    enum class Stage { reading, queued, running, replying };

    struct Client
    {
        int fd = -1;
        Stage stage = Stage::reading;
        bool inRequest = false;             // a first byte of the request was read
        bool framed = false;                // the request began with the frame start
        bool tooLong = false;               // over the limit: the rest is dropped
        std::string request;                // the text read so far (at most the limit)
        std::string reply;                  // replies of the request, each with its terminator
        size_t replySent = 0;
        std::chrono::steady_clock::time_point replyDeadline;
        bool gone = false;                  // the peer closed or stalled; freed once not running
    };

    /** The one request the worker runs; guarded by jobLock. */
    struct Job
    {
        Client* client = nullptr;
        std::string request;
        std::string reply;
        bool done = false;
    };

    void serveClients (std::vector<std::unique_ptr<Client>>& clients, int listenFd);
    bool readClient (Client& client);
    void requestComplete (Client& client);
    void runNow (Client& client);
    void dispatch (std::vector<std::unique_ptr<Client>>& clients);
    void takeFinishedJob();
    void beginReply (Client& client);
    void writeReply (Client& client);
    int pollTimeoutMs (const std::vector<std::unique_ptr<Client>>& clients) const;
    void workerLoop();
    /** The stop request (any thread) ends the server's wait at once. */
    void exitSignalSent() override;
    void wakeServer() noexcept;
    bool send (const std::string& text, bool pipe, int timeoutMs);

    CommandsCls& commands;
    std::atomic<bool> listening { false };
    mutable std::mutex pathLock;
    std::string path;

    // Where the replies of a request go while it runs: serverReply on the
    // server thread, workerReply on the worker (each touched only by its own
    // thread; null between requests).
    std::string* serverReply = nullptr;
    std::string workerReply;
    std::atomic<std::thread::id> serverId {};
    std::atomic<std::thread::id> workerId {};
    size_t nextTurn = 0;                    // the client the worker serves next (server thread)

    std::mutex jobLock;
    std::condition_variable jobReady;
    Job job;
    bool workerStop = false;
    // Wakes the server's poll: the worker when its request is done, the stop
    // request. Open as long as the object lives, so either may write at any time.
    int wakePipe[2] { -1, -1 };
    std::mutex captureLock;
    std::string* capture = nullptr;
    std::timed_mutex localCaptureLock;              // held from Begin to End
    std::atomic<std::thread::id> localCaptureThread {};
    std::string localCapture;                       // touched by that thread only
};
