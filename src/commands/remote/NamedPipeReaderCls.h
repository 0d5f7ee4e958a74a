#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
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

    void run() override;

private:
    struct Client
    {
        int fd = -1;
        std::string pending;
        bool discarding = false;    // inside a line that was too long
    };

    bool serveClient (Client& client);
    void processLines (Client& client);
    void processRequest (Client& client, const std::string& line);
    bool send (const std::string& text, bool pipe, int timeoutMs);

    CommandsCls& commands;
    std::atomic<bool> listening { false };
    mutable std::mutex pathLock;
    std::string path;

    // Written and read only on the server thread (or, for the capture, by
    // the test that drives the processor on its own thread).
    int currentClient = -1;
    std::mutex captureLock;
    std::string* capture = nullptr;
};
