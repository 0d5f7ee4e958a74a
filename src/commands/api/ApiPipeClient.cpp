/*
 * Turns a verb and an optional argument into a request, sends it over one socket and converts the
 * text that comes back into ints, doubles, truth values or positions. The query and call methods
 * go through PipeTransact(), which holds the lock while it connects, drains, writes and reads; the
 * private helpers use fd without locking and rely on that. A negative fd means no connection, and
 * a helper that finds the peer gone resets it through disconnect(). The Read functions work on the
 * reply text alone, so a failed exchange reaches them as an empty string.
 */
#include "commands/api/ApiPipeClient.h"

#include "commands/api/ApiContext.h"
#include "commands/remote/LocalChannel.h"
#include "core/NumberUtils.h"
#include "core/StringUtils.h"
#include "core/TextEncoding.h"

#include <chrono>
#include <cmath>
#include <limits>
#include <sys/socket.h>
#include <unistd.h>

ApiPipeClient MyApiPipe;

namespace
{
constexpr const char* productText = "Corvantix Vexo";
constexpr const char* buildVersion = "21.11.15";
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();

// An argument holding a line feed goes out framed, so that it stays one request.
std::string withArgument (const std::string& verb, const std::string& argument)
{
    return LocalChannel::FormRequest (verb + " " + argument);
}

std::string utf8Of (const wchar_t* text)
{
    return text != nullptr ? Corvantix::WideToUtf8 (text, Corvantix::Utf8Encode) : std::string();
}
} // namespace

ApiPipeClient::ApiPipeClient (int timeout) : timeoutMs (timeout) {}

ApiPipeClient::~ApiPipeClient() { disconnect(); }

// Keeps an open connection as it is and does not test whether the peer still answers; drain() and
// the write find that out. The error text of the path search is dropped, so callers only learn
// that there is no connection.
bool ApiPipeClient::ensureConnected()
{
    if (fd >= 0)
        return true;
    std::string error;
    const auto path = LocalChannel::FindSocketPath (error);
    if (! path.empty())
        fd = LocalChannel::Connect (path);
    return fd >= 0;
}

void ApiPipeClient::disconnect()
{
    if (fd >= 0)
        ::close (fd);
    fd = -1;
}

void ApiPipeClient::drain()
{
    // The content is thrown away; the buffer only gives recv() somewhere to put it. MSG_DONTWAIT
    // ends the loop once nothing more is queued.
    char buffer[maxReplyBytes];
    for (;;)
    {
        const auto n = ::recv (fd, buffer, sizeof (buffer), MSG_DONTWAIT);
        if (n > 0)
            continue;
        if (n == 0)
            disconnect();       // the server has gone; the next write reconnects
        return;
    }
}

std::string ApiPipeClient::readReply()
{
    using Clock = std::chrono::steady_clock;
    // One deadline covers the whole reply, not each piece: with 10000 ms, a first piece after 4000
    // ms leaves 6000 ms for the rest.
    const auto deadline = Clock::now() + std::chrono::milliseconds (timeoutMs);
    std::string reply;
    char buffer[maxReplyBytes];
    for (;;)
    {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds> (deadline - Clock::now()).count();
        // A late reply is given up together with the pieces read so far, but the connection stays
        // open. What still arrives is removed by the drain() of the next exchange.
        if (left <= 0 || ! LocalChannel::WaitReadable (fd, static_cast<int> (left)))
            return {};
        const auto n = ::recv (fd, buffer, sizeof (buffer), MSG_DONTWAIT);
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR))
        {
            disconnect();
            return {};
        }
        // EAGAIN and EINTR are no failure here; the loop waits again with the time that is left.
        if (n < 0)
            continue;
        const std::string piece (buffer, static_cast<size_t> (n));
        const auto end = piece.find (LocalChannel::replyEnd);
        // Without a terminator end is npos and the whole piece is taken; with one, the terminator
        // and the bytes after it are left out.
        reply += piece.substr (0, end);
        if (end != std::string::npos)
            return reply.substr (0, maxReplyBytes);
    }
}

std::string ApiPipeClient::PipeTransact (const std::string& request, bool awaitReply)
{
    std::lock_guard<std::mutex> guard (lock);
    // Two attempts cover a connection that turns out to be dead in drain() or while writing. Once
    // a request is written it is not sent again, even if its reply fails, so a command is not
    // carried out twice.
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        if (! ensureConnected())
            return {};
        drain();
        // drain() closed the connection because the peer had ended it; the next attempt opens a
        // new one.
        if (fd < 0)
            continue;
        if (! LocalChannel::WriteAll (fd, request.data(), request.size(), timeoutMs))
        {
            // A server that restarted closed the old connection: one new try.
            disconnect();
            continue;
        }
        return awaitReply ? readReply() : std::string();
    }
    return {};
}

//==============================================================================
int ApiPipeClient::PipeQueryInt (const std::string& verb) { return ReadInt (PipeTransact (verb + "\n", true)); }
double ApiPipeClient::PipeQueryDouble (const std::string& verb) { return ReadNumber (PipeTransact (verb + "\n", true)); }
int ApiPipeClient::PipeQueryTruth (const std::string& verb) { return ReadTruth (PipeTransact (verb + "\n", true)) ? 1 : 0; }

int ApiPipeClient::PipeQueryIntArg (const std::string& verb, const char* text)
{
    return ReadInt (PipeCallText (verb, text));
}

int ApiPipeClient::PipeQueryIntArgW (const std::string& verb, const wchar_t* text)
{
    return ReadInt (PipeCallTextW (verb, text));
}

double ApiPipeClient::PipeQueryDoubleArg (const std::string& verb, const char* text)
{
    return ReadNumberOrNaN (PipeCallText (verb, text));
}

double ApiPipeClient::PipeQueryDoubleArgW (const std::string& verb, const wchar_t* text)
{
    return ReadNumberOrNaN (PipeCallTextW (verb, text));
}

std::string ApiPipeClient::PipeCallText (const std::string& verb, const char* text)
{
    // A null text is sent as an empty argument, so the request is still the verb followed by a
    // blank.
    return PipeTransact (withArgument (verb, text != nullptr ? text : ""), true);
}

std::string ApiPipeClient::PipeCallTextW (const std::string& verb, const wchar_t* text)
{
    return PipeTransact (withArgument (verb, utf8Of (text)), true);
}

std::string ApiPipeClient::PipeCallInt (const std::string& verb, int value)
{
    return PipeTransact (withArgument (verb, std::to_string (value)), true);
}

std::string ApiPipeClient::PipeCallDouble (const std::string& verb, double value)
{
    return PipeTransact (withArgument (verb, ApiContext::FormatFixed (value)), true);
}

bool ApiPipeClient::PipeQueryPosition (const std::string& verb, double* const* outputs, int count)
{
    return ReadPosition (PipeTransact (verb + "\n", true), outputs, count);
}

bool ApiPipeClient::IsSameVersionRunning()
{
    return IsSameVersion (PipeTransact ("version\n", true));
}

//==============================================================================
bool ApiPipeClient::ReadTruth (const std::string& reply)
{
    return ! reply.empty() && reply[0] == '1';
}

int ApiPipeClient::ReadInt (const std::string& reply)
{
    // A reply that cannot be parsed, the empty one included, gives 0, which callers cannot tell
    // from a real 0.
    int value = 0;
    return Corvantix::ParseInt (reply, value) ? value : 0;
}

double ApiPipeClient::ReadNumber (const std::string& reply)
{
    double value = notANumber;
    return Corvantix::ParseDouble (reply, value) ? value : notANumber;
}

double ApiPipeClient::ReadNumberOrNaN (const std::string& reply)
{
    return ! reply.empty() && reply[0] == 'N' ? notANumber : ReadNumber (reply);
}

bool ApiPipeClient::ReadPosition (const std::string& reply, double* const* outputs, int count)
{
    std::vector<std::string> pieces;
    Corvantix::StrSplit (reply, '\n', pieces, false);
    // Exactly nine pieces are required even when the caller wants only three values, so a cut or
    // empty reply is refused before an output is touched.
    if (pieces.size() != 9)
        return false;
    for (int i = 0; i < count && i < 9; ++i)
    {
        const auto& piece = pieces[static_cast<size_t> (i)];
        // The first three characters of a piece are skipped as its label without being checked:
        // "X: 1.5" is parsed from "1.5".
        if (piece.size() < 3)
            return false;
        double value = notANumber;
        const bool read = Corvantix::ParseDouble (piece.substr (3), value);
        // A null output is skipped, but its piece must still parse. On a bad piece the outputs
        // before it keep their new values, this one becomes NaN and the later ones stay untouched.
        if (outputs[i] != nullptr)
            *outputs[i] = read ? value : notANumber;
        if (! read)
            return false;
    }
    return true;
}

bool ApiPipeClient::IsSameVersion (const std::string& reply)
{
    const std::string product (productText);
    // The length test keeps substr() within the reply and demands at least one character after the
    // separator. The product text has 14 characters, so index 14 is the separator and the version
    // is compared from index 15.
    if (reply.compare (0, product.size(), product) != 0 || reply.size() <= product.size() + 1)
        return false;
    return reply.substr (product.size() + 1) == buildVersion;
}
