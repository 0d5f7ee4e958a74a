// The pipe client: the readings of replies, the exact request lines the
// exported functions send, a late reply drained before the next request, and
// the answers with no instance at all.
#include "RemoteFixture.h"

#include "commands/api/ApiPipeClient.h"
#include "commands/api/CorvantixApi.h"

#include <atomic>
#include <cmath>
#include <functional>
#include <mutex>
#include <sys/socket.h>
#include <vector>

using namespace CorvantixTest;

namespace
{
/** A server on the channel that records each request (a line, or a framed
    request, with its terminating bytes) and answers it with answer(text),
    after delayMs; an answer of "-" sends nothing. */
class ScriptedServer
{
public:
    // The socket listens before the thread starts and before the constructor returns, so a client
    // that connects right afterwards is queued even if serve() has not reached its first accept.
    ScriptedServer (const ScopedRuntimeDir& dir, std::function<std::string (const std::string&)> answerOf)
        : answer (std::move (answerOf))
    {
        std::string error;
        listenFd = LocalChannel::Listen (dir.SocketPath(), error);
        thread = std::thread ([this] { serve(); });
    }
    // serve() looks at stop between waits of at most 20 ms, so the join is short unless a delayed
    // answer is still being slept out. The listening socket is closed only after the join because
    // serve() uses it until it returns; serve() closes the client socket itself.
    ~ScriptedServer()
    {
        stop = true;
        thread.join();
        ::close (listenFd);
    }
    // Returns a copy taken under the lock, since serve() may append on its own thread while a test
    // is comparing.
    std::vector<std::string> Requests()
    {
        const std::lock_guard<std::mutex> g (lock);
        return requests;
    }
    // Read once per request, after the answer is computed and before it is sent. It is atomic
    // because a test changes it while serve() runs.
    std::atomic<int> delayMs { 0 };

private:
    // Serves one connection at a time: a second client stays in the listen queue until the first
    // one closes.
    void serve()
    {
        int client = -1;
        std::string pending;
        while (! stop)
        {
            if (client < 0)
            {
                if (LocalChannel::WaitReadable (listenFd, 20))
                    client = ::accept (listenFd, nullptr, nullptr);
                // Going round again checks stop first, and a failed accept leaves client at -1, so
                // it is simply tried again.
                continue;
            }
            if (! LocalChannel::WaitReadable (client, 20))
                continue;
            char buffer[2048];
            const auto n = ::recv (client, buffer, sizeof (buffer), 0);
            if (n <= 0)
            {
                ::close (client);
                client = -1;
                continue;
            }
            pending.append (buffer, static_cast<size_t> (n));
            // One recv may bring several requests or only part of one. Complete requests are taken
            // off the front, and an unfinished rest stays in pending for the next read.
            for (;;)
            {
                // The first byte decides the form. A framed request may hold line feeds of its
                // own, so only frameEnd closes it; a plain one ends at its first line feed.
                const bool framed = ! pending.empty() && pending[0] == LocalChannel::frameStart;
                const auto end = pending.find (framed ? LocalChannel::frameEnd : '\n');
                if (end == std::string::npos)
                    break;
                const auto request = pending.substr (0, end + 1);
                pending.erase (0, end + 1);
                {
                    // Recorded before the answer and the delay, so a request counts even when its
                    // client has already given up waiting.
                    const std::lock_guard<std::mutex> g (lock);
                    requests.push_back (request);
                }
                // Strips the terminators: "exit" plus line feed (5 bytes) gives substr (0, 4),
                // while a framed request loses one byte at each end, hence size minus 2.
                const auto reply = answer (request.substr (framed ? 1 : 0, request.size() - (framed ? 2 : 1)));
                std::this_thread::sleep_for (std::chrono::milliseconds (delayMs.load()));
                if (reply != "-")
                    LocalChannel::WriteAll (client, reply.c_str(), reply.size() + 1, 1000);
            }
        }
        if (client >= 0)
            ::close (client);
    }

    std::function<std::string (const std::string&)> answer;
    int listenFd = -1;
    std::atomic<bool> stop { false };
    std::mutex lock;
    std::vector<std::string> requests;
    std::thread thread;
};
} // namespace

TEST (ApiPipeClient, ReadingsOfReplies)
{
    // The "10" row shows that the reading is no exact comparison with "1"; replies that are no
    // number count as false.
    const std::pair<const char*, bool> truths[] = { { "1", true }, { "0", false }, { "NAN", false },
                                                    { "<unknown>", false }, { "", false }, { "10", true } };
    for (const auto& [reply, expected] : truths)
        EXPECT_EQ (ApiPipeClient::ReadTruth (reply), expected) << reply;

    // Reading takes the leading integer and ignores what follows, so "+5x" is 5. Text without one
    // gives 0, which a caller cannot tell from a real zero, whereas ReadNumber gives NaN.
    EXPECT_EQ (ApiPipeClient::ReadInt ("-17"), -17);
    EXPECT_EQ (ApiPipeClient::ReadInt ("+5x"), 5);
    EXPECT_EQ (ApiPipeClient::ReadInt ("abc"), 0);
    EXPECT_EQ (ApiPipeClient::ReadInt (""), 0);
    EXPECT_DOUBLE_EQ (ApiPipeClient::ReadNumber ("12.500000"), 12.5);
    EXPECT_TRUE (std::isnan (ApiPipeClient::ReadNumber ("abc")));
    EXPECT_TRUE (std::isnan (ApiPipeClient::ReadNumber ("")));
    EXPECT_TRUE (std::isnan (ApiPipeClient::ReadNumberOrNaN ("NAN")));
    EXPECT_TRUE (std::isnan (ApiPipeClient::ReadNumberOrNaN ("Nonsense 5")));

    EXPECT_TRUE (ApiPipeClient::IsSameVersion ("Corvantix Vexo 21.11.15"));
    for (const char* reply : { "Corvantix Vexo 21.11.16", "Corvantix Vexo 21.11.15 ", "Corvantix Vexo",
                               "Corvantix Vexo ", "", "Corvantix Vex", "Corvantix Other 21.11.15" })
        EXPECT_FALSE (ApiPipeClient::IsSameVersion (reply)) << reply;
}

TEST (ApiPipeClient, PositionReplies)
{
    double v[9];
    double* out[9];
    // No reply in this test contains -7, so an output still holding it was not written.
    const auto reset = [&] {
        for (int i = 0; i < 9; ++i)
            v[i] = -7.0, out[i] = &v[i];
    };

    reset();
    EXPECT_TRUE (ApiPipeClient::ReadPosition ("X: 1.5\nY: 2\nZ: -3\nA: 4\nB: 5\nC: 6\nU: 7\nV: 8\nW: 9", out, 9));
    for (int i = 0; i < 9; ++i)
        EXPECT_DOUBLE_EQ (v[i], i == 0 ? 1.5 : i == 2 ? -3.0 : i + 1.0) << i;

    reset();
    // Writing stops at the first line that is no number: X is stored, Y becomes NaN, and Z keeps
    // its preset.
    EXPECT_FALSE (ApiPipeClient::ReadPosition ("X: 1\nY: word\nZ: 3\nA: 4\nB: 5\nC: 6\nU: 7\nV: 8\nW: 9", out, 3));
    EXPECT_DOUBLE_EQ (v[0], 1.0);
    EXPECT_TRUE (std::isnan (v[1]));
    EXPECT_DOUBLE_EQ (v[2], -7.0) << "the later outputs are untouched";

    reset();
    // NAN is a valid value here, unlike a stray word, so the reading succeeds with NaN in each
    // output.
    EXPECT_TRUE (ApiPipeClient::ReadPosition ("X: NAN\nY: NAN\nZ: NAN\nA: NAN\nB: NAN\nC: NAN\nU: NAN\nV: NAN\nW: NAN", out, 9));
    for (double d : v)
        EXPECT_TRUE (std::isnan (d));

    reset();
    // Only three values are wanted, yet all nine lines must be present before the first output is
    // touched.
    EXPECT_FALSE (ApiPipeClient::ReadPosition ("X: 1\nY: 2\nZ: 3\nA: 4\nB: 5\nC: 6\nU: 7\nV: 8", out, 3));
    EXPECT_DOUBLE_EQ (v[0], -7.0) << "eight lines: nothing written";
    EXPECT_FALSE (ApiPipeClient::ReadPosition ("", out, 3));
}

TEST (ApiPipeClient, ExportsSendTheirRequestLines)
{
    ScopedRuntimeDir dir;
    ScriptedServer server (dir, [] (const std::string& line) {
        if (line.size() > static_cast<size_t> (LocalChannel::maxRequestBytes))
            return std::string ("<too long>");
        if (line == "poswork")
            return std::string ("X: 1\nY: 2\nZ: 3\nA: 4\nB: 5\nC: 6\nU: 7\nV: 8\nW: 9");
        // Reads and writes of parameters both get NAN, which makes GetParam return NaN and
        // SetParam report 0.
        if (line.rfind ("param", 0) == 0)
            return std::string ("NAN");
        if (line.rfind ("getcmdname", 0) == 0)
            return std::string ("<empty>");
        return std::string ("1");
    });

    // The calls down to Exit() must stay in the same order as the expected list below, which is
    // compared as a whole.
    EXPECT_EQ (CmdExecIntVal (399, 2, 1.0), 1);
    EXPECT_EQ (CmdExecVal (42, 2.5), 1);
    EXPECT_EQ (CmdExecStrW (7, L"caf\u00e9"), 1);
    EXPECT_EQ (InfoSpeedOverrideEnabled(), 1);
    // Indexes count from 0 in the functions but from 1 in the requests: output 0 is asked for as
    // "outputfreq1", and InfoAux (3) as "aux4".
    EXPECT_DOUBLE_EQ (InfoOutputFreq (0), 1.0);
    EXPECT_EQ (InfoAux (3), 1);
    EXPECT_EQ (EStop (1), 1);
    EXPECT_EQ (Pause (0), 1);
    EXPECT_TRUE (std::isnan (GetParam ("feed")));
    EXPECT_EQ (SetParam ("feed", 12.5), 0) << "a refused write is no success";
    EXPECT_EQ (SetProgress (0.25), 1);
    char* name = GetCmdName (5000);
    ASSERT_NE (name, nullptr);
    EXPECT_STREQ (name, "<empty>");
    FreeString (name);
    // Valid axes are 0 to 8. The expected list holds a single "poswork", the one sent by
    // InfoWorkPosition3, so a request from this call would fail the comparison.
    EXPECT_TRUE (std::isnan (InfoWorkPosition (9))) << "no request for axis 9";
    double x = 0, y = 0, z = 0;
    EXPECT_EQ (InfoWorkPosition3 (&x, &y, &z), 1);
    EXPECT_DOUBLE_EQ (z, 3.0);
    EXPECT_EQ (TestCode ("G0 X1"), 1);
    // Texts with line feeds go out framed, one request each.
    EXPECT_EQ (OpenCode ("G0 X1\nG0 Y1\n"), 1);
    // Sent as a plain line, this name would break at its line feed and the server would see "exit"
    // as a request of its own.
    EXPECT_TRUE (std::isnan (GetParamW (L"x\nexit")));
    EXPECT_EQ (SetParam ("a\nb", 1.0), 0);
    // A refusal is a failure: no stored value, no verdict.
    const std::string tooLong (1100, 'n');
    EXPECT_EQ (SetParam (tooLong.c_str(), 1.0), 0);
    EXPECT_EQ (TestCode (tooLong.c_str()), -1);
    Exit();

    const std::string framedStart (1, LocalChannel::frameStart), framedEnd (1, LocalChannel::frameEnd);
    std::vector<std::string> expected = {
        "cmdexecintval 399|2|1.000000\n", "cmdexecval 42|2.500000\n", "cmdexecstr 7|caf\xC3\xA9\n",
        "speed_ovrden\n", "outputfreq1\n", "aux4\n", "estop_enable\n", "pause_disable\n", "param feed\n",
        "param feed=12.500000\n", "setprogress 0.250000\n", "getcmdname 5000\n", "poswork\n", "testcode G0 X1\n",
        framedStart + "opencode G0 X1\nG0 Y1\n" + framedEnd, framedStart + "param x\nexit" + framedEnd,
        framedStart + "param a\nb=1.000000" + framedEnd, "param " + tooLong + "=1.000000\n", "testcode " + tooLong + "\n",
        "exit\n",
    };
    // The server records on its own thread, so the list gets up to 100 times 10 ms to fill. A
    // missing request then fails the comparison instead of hanging the test.
    for (int i = 0; i < 100 && server.Requests().size() < expected.size(); ++i)
        std::this_thread::sleep_for (std::chrono::milliseconds (10));
    EXPECT_EQ (server.Requests(), expected);
}

// The client gives up at 200 ms and the server answers at about 500 ms. The further sleep of 500
// ms takes the test to about 700 ms, so "late" is already waiting on the connection when the
// second request goes out; without draining it would be read as the second reply.
TEST (ApiPipeClient, ALateReplyIsDrainedBeforeTheNextRequest)
{
    ScopedRuntimeDir dir;
    ScriptedServer server (dir, [] (const std::string& line) { return line == "first" ? "late" : "second reply"; });
    ApiPipeClient client (200);
    server.delayMs = 500;
    EXPECT_EQ (client.PipeTransact ("first\n", true), "") << "given up after 200 ms";
    std::this_thread::sleep_for (std::chrono::milliseconds (500));
    server.delayMs = 0;
    EXPECT_EQ (client.PipeTransact ("second\n", true), "second reply");
}

TEST (ApiPipeClient, WithoutAnInstanceEverythingFails)
{
    ScopedRuntimeDir dir;
    EXPECT_EQ (IsIdle(), 0);
    EXPECT_EQ (GetLineCount(), 0);
    EXPECT_TRUE (std::isnan (InfoSpeed()));
    ASSERT_NE (GetVersionString(), nullptr);
    EXPECT_STREQ (GetVersionString(), "");
    EXPECT_EQ (SetParam ("feed", 1.0), 0);
    EXPECT_EQ (TestCode ("G0 X1"), -1) << "no instance tested it: never a pass";
    EXPECT_EQ (IsRunningExt(), 0);
    // The preset of -1 shows that a failed call leaves its output alone; null is passed for the
    // two axes that are not wanted.
    double x = -1;
    EXPECT_EQ (InfoMotorPosition3 (&x, nullptr, nullptr), 0);
    EXPECT_DOUBLE_EQ (x, -1.0);
    // Even on failure the caller gets an empty string rather than null, and still has to release
    // it.
    char* name = GetCmdName (350);
    ASSERT_NE (name, nullptr);
    EXPECT_STREQ (name, "");
    FreeString (name);
    EXPECT_EQ (GetFn(), nullptr);
}

TEST (ApiPipeClient, ReconnectsToAServerThatStartedAgain)
{
    ScopedRuntimeDir dir;
    // The same client outlives both servers, so its second request starts with a connection whose
    // other end is closed.
    ApiPipeClient client (2000);
    {
        ScriptedServer server (dir, [] (const std::string&) { return "one"; });
        EXPECT_EQ (client.PipeTransact ("q\n", true), "one");
    }
    ::unlink (dir.SocketPath().c_str());
    // A Unix socket's file stays behind when its listener closes, hence the unlink before the same
    // path is listened on again.
    ScriptedServer again (dir, [] (const std::string&) { return "two"; });
    EXPECT_EQ (client.PipeTransact ("q\n", true), "two");
}
