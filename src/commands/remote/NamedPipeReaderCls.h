#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class CommandsCls;

/** The server of the remote text-command protocol: the thread "NamedPipes"
    that listens on the per-user local channel (LocalChannel), reads request
    lines from every connected client and hands each complete line to
    CommandsCls::ProcessTextCommand, which answers through the reply writers.

    Requests are framed here, not by the transport: each client has a
    carry-over buffer, so a line that arrives in pieces is still one request
    and two lines in one read are two requests. A line longer than
    LocalChannel::maxRequestBytes is answered with tooLongReply and dropped
    whole, never run in parts. Clients are served in turn, one request at a
    time; a client that disconnects, even in the middle of a line, is simply
    forgotten. Only clients running as the same user are accepted.

    The requests run on a worker thread of the server, one at a time, so
    that a request waiting for the message thread never holds up the
    emergency stop, stop and pause verbs of another client: those run at
    once on the server thread (they act on the calling thread and never
    wait). A client's own requests are answered in the order it sent them.

    The reply writers take a flag: set, the reply goes to the client whose
    request is being processed (followed by the reply terminator); clear, it
    is printed to standard output with a line feed (command-line texts). */
class NamedPipeReaderCls : public juce::Thread
{
public:
    static constexpr const char* tooLongReply = "<too long>";
    static constexpr int stopTimeoutMs = 500;
    /** Just below normal (4 of the old 0 to 10 scale). */
    static constexpr juce::Thread::Priority threadPriority = juce::Thread::Priority::low;
    static constexpr int maxClients = 16;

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
    bool Write (const void* data, int size, bool pipe, int timeoutMs);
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
    struct Client
    {
        int fd = -1;
        std::string pending;
        bool discarding = false;            // inside a line that was too long
        bool gone = false;                  // the peer closed; freed once not busy
        std::atomic<bool> busy { false };   // a request of it is on the worker
    };

    /** The one request the worker runs; guarded by jobLock. */
    struct Job
    {
        Client* client = nullptr;
        std::string line;
    };

    bool readClient (Client& client);
    void processLines (Client& client);
    void runNow (Client& client, const std::string& line);
    bool handToWorker (Client& client, std::string line);
    void workerLoop();
    bool send (const std::string& text, bool pipe, int timeoutMs);

    CommandsCls& commands;
    std::atomic<bool> listening { false };
    mutable std::mutex pathLock;
    std::string path;

    // The client a reply goes to: currentClient on the server thread,
    // workerClient on the worker (each touched only by its own thread).
    int currentClient = -1;
    int workerClient = -1;
    std::atomic<std::thread::id> workerId {};

    std::mutex jobLock;
    std::condition_variable jobReady;
    Job job;
    bool workerBusy = false;
    bool workerStop = false;
    int wakePipe[2] { -1, -1 };     // the worker wakes the server's poll when done
    std::mutex captureLock;
    std::string* capture = nullptr;
    std::timed_mutex localCaptureLock;              // held from Begin to End
    std::atomic<std::thread::id> localCaptureThread {};
    std::string localCapture;                       // touched by that thread only
};
