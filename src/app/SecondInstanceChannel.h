#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <string>

/** How a second start of the program hands its command line to the running
    instance: a Unix stream socket "Corvantix.instance" in a directory only
    this user may use (the runtime directory $XDG_RUNTIME_DIR, else
    "corvantix-<uid>" in the temporary folder, made with mode 0700; either is
    taken only when it is a real directory owned by this user that group and
    others cannot write). The socket has mode 0600 and the server answers only
    a peer that runs as the same user.

    A request is the command line and a line feed (at most maxRequestBytes);
    the reply is the text the running instance gives (a text command's
    reply), ended by a zero byte.

    The server runs a thread of its own. Idle, it waits for a connection
    and for its stop event together, without a time limit, so that it costs
    nothing and Stop ends it at once; serving a request it waits with time
    limits, so Stop always ends it within a bounded time. Requests go to the
    handler on that thread, which posts them to the message thread and waits
    a bounded time for the answer. */
class SecondInstanceChannel : private juce::Thread
{
public:
    static constexpr int maxRequestBytes = 4096;
    /** The client's longest wait for sending and for the reply. */
    static constexpr int ioTimeoutMs = 5000;
    /** The longest a handler may wait for the message thread. */
    static constexpr int handlerWaitMs = 2000;

    /** Gives the reply for one forwarded command line. */
    using Handler = std::function<juce::String (const juce::String& commandLine)>;

    SecondInstanceChannel();
    ~SecondInstanceChannel() override;

    /** The socket's path in the checked per-user directory; empty with the reason in error. */
    static std::string FindSocketPath (std::string& error);

    /** Hands a command line to a running instance; true (with its reply)
        when one answered, false when none runs. */
    static bool Forward (const std::string& socketPath, const juce::String& commandLine, juce::String& reply);

    /** Starts serving at the path; false when a live server owns it or the socket cannot be made. */
    bool Start (const std::string& socketPath, Handler handler, std::string& error);
    /** Ends the server (bounded wait) and removes the socket file. */
    void Stop();
    /** The server's thread runs. */
    bool IsServing() const { return isThreadRunning(); }

private:
    void run() override;
    void serve (int client);

    Handler handler;
    std::string path;
    std::atomic<int> listenFd { -1 };
    /** Readable once Stop asks the thread to end (an eventfd). */
    int stopFd = -1;
};
