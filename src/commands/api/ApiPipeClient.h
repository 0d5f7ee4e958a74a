#pragma once

#include <mutex>
#include <string>

/** The client side of the text-command protocol, used by the exported
    functions when the system has not started in the calling process: one
    connection to the server of the running instance for the whole process,
    opened on first use and opened again after the server has gone, one
    exchange per request, and the readings of the replies.

    An exchange first drains what an earlier exchange left behind (a reply
    that came after its caller stopped waiting), then writes the request line
    and, when a reply is awaited, reads up to the reply terminator. Failures
    (no server, time-outs, a broken connection) yield the empty reply.
    Exchanges are serialised by a lock, so two threads never receive each
    other's replies. Any thread. */
class ApiPipeClient
{
public:
    static constexpr int defaultTimeoutMs = 10000;
    static constexpr size_t maxReplyBytes = 1024;

    explicit ApiPipeClient (int timeoutMs = defaultTimeoutMs);
    ~ApiPipeClient();

    ApiPipeClient (const ApiPipeClient&) = delete;
    ApiPipeClient& operator= (const ApiPipeClient&) = delete;

    /** Sends request (a line ending in "\n", or a framed request:
        LocalChannel::FormRequest) and, with awaitReply, returns the reply
        without its terminator; the empty text on any failure. */
    std::string PipeTransact (const std::string& request, bool awaitReply);

    // Request builders: the verb, optionally a blank and one argument, as one
    // request (framed when the argument holds a line feed).
    int PipeQueryInt (const std::string& verb);
    double PipeQueryDouble (const std::string& verb);
    int PipeQueryIntArg (const std::string& verb, const char* text);
    int PipeQueryIntArgW (const std::string& verb, const wchar_t* text);
    double PipeQueryDoubleArg (const std::string& verb, const char* text);
    double PipeQueryDoubleArgW (const std::string& verb, const wchar_t* text);
    std::string PipeCallText (const std::string& verb, const char* text);
    std::string PipeCallTextW (const std::string& verb, const wchar_t* text);
    std::string PipeCallInt (const std::string& verb, int value);
    std::string PipeCallDouble (const std::string& verb, double value);
    /** The verb alone, its reply read as a truth value. */
    int PipeQueryTruth (const std::string& verb);

    /** Reads a nine-line position reply of verb into count outputs (3 or 9). */
    bool PipeQueryPosition (const std::string& verb, double* const* outputs, int count);
    /** "version" answers this build's product, edition and version. */
    bool IsSameVersionRunning();

    // Readings of a reply.
    static bool ReadTruth (const std::string& reply);
    static int ReadInt (const std::string& reply);
    static double ReadNumber (const std::string& reply);
    /** As ReadNumber, NaN for a reply beginning with "N" (the server's "NAN"). */
    static double ReadNumberOrNaN (const std::string& reply);
    static bool ReadPosition (const std::string& reply, double* const* outputs, int count);
    static bool IsSameVersion (const std::string& reply);

private:
    bool ensureConnected();
    void disconnect();
    void drain();
    std::string readReply();

    const int timeoutMs;
    std::mutex lock;
    int fd = -1;
};

/** The one client of the library. */
extern ApiPipeClient MyApiPipe;
