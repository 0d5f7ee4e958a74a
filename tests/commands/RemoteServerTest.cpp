// The text-command server against a headless instance started for the test:
// replies on the channel, clients in turn, a client that goes away in the
// middle of a request or never reads its replies, requests that are too long,
// come in pieces or carry program texts with line feeds, and the per-user
// channel's checks.
#include "CommandsFixture.h"
#include "RemoteFixture.h"

#include "commands/api/CorvantixApi.h"

#include <cmath>
#include <fcntl.h>
#include <sys/un.h>

using namespace CorvantixTest;

namespace
{
class RemoteServer : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        runtime = new ScopedRuntimeDir();
        instance = new HeadlessInstance (*runtime);
    }
    static void TearDownTestSuite()
    {
        EXPECT_EQ (instance->Stop(), 0) << "the instance ends cleanly on exit";
        delete instance;
        delete runtime;
    }
    void SetUp() override { ASSERT_TRUE (instance->IsReady()); }

    static ScopedRuntimeDir* runtime;
    static HeadlessInstance* instance;
};

ScopedRuntimeDir* RemoteServer::runtime = nullptr;
HeadlessInstance* RemoteServer::instance = nullptr;
} // namespace

TEST_F (RemoteServer, RepliesOnTheChannel)
{
    RawClient c (instance->socketPath);
    ASSERT_TRUE (c.IsOpen());
    const std::pair<const char*, const char*> cases[] = {
        { "isidle", "1" },
        { "version", "Corvantix Vexo 21.11.15" },
        { "getcmdcount", "1057" },
        { "getcmdid Machine.Start", "350" },
        { "param remoteValue=2.5", "2.500000" },
        { "param remoteValue", "2.500000" },
        { "param =1", "NAN" },
        { "evaluate 2*21", "42.000000" },
        { "evaluate 5+sound_play(3)", "6.000000" },     // the sound slots as in the window program
        { "profname", "Headless" },
        { "isuiready", "1" },
        { "iscontrollerready", "1" },
        { "swversion", "20211115" },
        { "testcode G0 X1", "0" },
        { "testcode G0 X1 G100", "1" },
        { "cmdexecstr 7|a|b", "0" },
        { "IsIdle", "<unknown>" },
        { "isidle\r", "<unknown>" },
    };
    for (const auto& [request, reply] : cases)
        EXPECT_EQ (c.Ask (request), reply) << request;
    // A rejected option and "exit"-like texts get no reply at all.
    EXPECT_EQ (c.Ask ("profile x", 300), "<none>");
    EXPECT_EQ (c.Ask ("isidle"), "1") << "the connection still serves";
}

TEST_F (RemoteServer, PositionBlockAndAProgramRun)
{
    RawClient c (instance->socketPath);
    EXPECT_EQ (c.Ask ("opencode G90 G1 X2 Y-1 F3000"), "1");
    EXPECT_EQ (c.Ask ("isprogramloaded"), "1");
    EXPECT_EQ (c.Ask ("linecount"), "1");
    EXPECT_EQ (c.Ask ("line 0"), "G90 G1 X2 Y-1 F3000");
    EXPECT_EQ (c.Ask ("start"), "1");
    bool idle = false;
    std::this_thread::sleep_for (std::chrono::milliseconds (200));
    for (int i = 0; i < 500 && ! idle; ++i, std::this_thread::sleep_for (std::chrono::milliseconds (20)))
        idle = c.Ask ("isidle") == "1";
    ASSERT_TRUE (idle);
    std::this_thread::sleep_for (std::chrono::milliseconds (200));
    EXPECT_EQ (c.Ask ("posmotorx"), "2.000000");
    const auto block = c.Ask ("poswork");
    EXPECT_EQ (block.rfind ("X: 2.000000\nY: -1.000000\nZ: ", 0), 0u) << block;
    EXPECT_EQ (std::count (block.begin(), block.end(), '\n'), 8) << "nine lines, none after the last";
}

TEST_F (RemoteServer, TheRunControlsStartTestPauseAndStopAsInTheWindowProgram)
{
    RawClient c (instance->socketPath);
    const auto until = [&c] (const char* request, const char* reply) {
        for (int i = 0; i < 1000; ++i, std::this_thread::sleep_for (std::chrono::milliseconds (20)))
            if (c.Ask (request) == reply)
                return true;
        return false;
    };
    const auto folder = instance->ProfileFolder();
    ASSERT_TRUE (folder.getChildFile ("move.nc").replaceWithText ("G90 G1 X7 F6000\n"));
    ASSERT_TRUE (folder.getChildFile ("empty.nc").replaceWithText (""));

    // A file named relative to the profile folder runs as a text: the loaded
    // program stays as it was.
    EXPECT_EQ (c.Ask ("opencode G90 G0 X1"), "1");
    ASSERT_TRUE (until ("isidle", "1"));
    EXPECT_EQ (c.Ask ("startfile move.nc"), "1");
    ASSERT_TRUE (until ("posmotorx", "7.000000"));
    ASSERT_TRUE (until ("isidle", "1"));
    EXPECT_EQ (c.Ask ("linecount"), "1");
    EXPECT_EQ (c.Ask ("line 0"), "G90 G0 X1");
    const std::pair<const char*, const char*> refused[] = {
        { "startfile empty.nc", "0" },
        { "startfile missing.nc", "0" },
        { "cmdexecstr 353|empty.nc", "0" },          // Test File
        { "cmdexec 358", "0" },                      // from the selected line: no listing here
        { "cmdexec 362", "0" },                      // Start Loop: no window to ask the count in
        { "cmdexec 351", "0" },                      // Stop with nothing running
        { "cmdexec 352", "0" },                      // Pause with nothing running
    };
    for (const auto& [request, reply] : refused)
        EXPECT_EQ (c.Ask (request), reply) << request;
    EXPECT_EQ (c.Ask ("cmdexecstr 353|move.nc"), "1") << "a file that runs tests clean";
    EXPECT_EQ (c.Ask ("posmotorx"), "7.000000") << "a test moves nothing";

    // Pause, resume and stop a long move through the commands.
    EXPECT_EQ (c.Ask ("startcode G90 G1 X107 F300"), "1");
    ASSERT_TRUE (until ("isidle", "0"));
    EXPECT_EQ (c.Ask ("cmdexec 352"), "1");
    ASSERT_TRUE (until ("ispause", "1"));
    // Pause again resumes once the machine stands paused (while it is still
    // braking, the press is refused and changes nothing).
    EXPECT_TRUE (until ("cmdexec 352", "1")) << "Pause again resumes";
    ASSERT_TRUE (until ("ispause", "0"));
    EXPECT_EQ (c.Ask ("cmdexec 351"), "1");
    ASSERT_TRUE (until ("isidle", "1"));
    EXPECT_LT (std::stod (c.Ask ("posmotorx")), 50.0) << "the stop ended the move";

    // Emergency Stop without a number toggles.
    EXPECT_EQ (c.Ask ("cmdexec 349"), "1");
    EXPECT_EQ (c.Ask ("isestop"), "1");
    EXPECT_EQ (c.Ask ("cmdexec 349"), "1");
    EXPECT_EQ (c.Ask ("isestop"), "0");
    ASSERT_TRUE (until ("iscontrollerready", "1"));
}

TEST_F (RemoteServer, ClientsAreServedInTurn)
{
    RawClient first (instance->socketPath), second (instance->socketPath);
    ASSERT_TRUE (first.IsOpen() && second.IsOpen());
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ (first.Ask ("param turn=" + std::to_string (i)), std::to_string (i) + ".000000");
        EXPECT_EQ (second.Ask ("param turn"), std::to_string (i) + ".000000");
    }
    // Both send before either reads: each gets its own reply.
    ASSERT_TRUE (first.Send ("getcmdcount\n"));
    ASSERT_TRUE (second.Send ("version\n"));
    EXPECT_EQ (second.Read(), "Corvantix Vexo 21.11.15");
    EXPECT_EQ (first.Read(), "1057");
}

TEST_F (RemoteServer, AClientThatVanishesMidRequestLeavesTheServerServing)
{
    {
        RawClient gone (instance->socketPath);
        ASSERT_TRUE (gone.Send ("param vanished=1"));     // no line feed: never complete
    }
    {
        RawClient gone (instance->socketPath);
        ASSERT_TRUE (gone.Send ("startcode G0 X5\n"));      // complete, but nobody reads the reply
    }
    RawClient next (instance->socketPath);
    EXPECT_EQ (next.Ask ("param vanished"), "NAN") << "the cut request was not run";
    EXPECT_EQ (next.Ask ("isidle", 10000).size(), 1u);
}

TEST_F (RemoteServer, RequestsAreFramedByLineFeeds)
{
    RawClient c (instance->socketPath);
    // A request in pieces is one request; two in one write are two.
    ASSERT_TRUE (c.Send ("param pie"));
    std::this_thread::sleep_for (std::chrono::milliseconds (150));
    ASSERT_TRUE (c.Send ("ces=3\n"));
    EXPECT_EQ (c.Read(), "3.000000");
    ASSERT_TRUE (c.Send ("param pieces\ngetcmdcount\n"));
    EXPECT_EQ (c.Read(), "3.000000");
    EXPECT_EQ (c.Read(), "1057");
}

TEST_F (RemoteServer, TooLongRequestsAreRefusedWhole)
{
    RawClient c (instance->socketPath);
    const std::string value (1100, '7');
    EXPECT_EQ (c.Ask ("param long=" + value), "<too long>");
    EXPECT_EQ (c.Ask ("param long"), "NAN") << "no part of it ran";
    // Exactly at the limit still runs.
    const std::string name = "param edge=" ;
    EXPECT_EQ (c.Ask (name + std::string (1023 - name.size(), '0') + "1"), "1.000000");
    // Sent in pieces, the long line is still refused once, and the next is served.
    ASSERT_TRUE (c.Send ("param long=" + value.substr (0, 600)));
    std::this_thread::sleep_for (std::chrono::milliseconds (100));
    ASSERT_TRUE (c.Send (value.substr (600) + "\nisidle\n"));
    EXPECT_EQ (c.Read(), "<too long>");
    EXPECT_EQ (c.Read().size(), 1u);
}

TEST_F (RemoteServer, AProgramTextWithLineFeedsIsOneRequestWithOneReply)
{
    RawClient c (instance->socketPath);
    EXPECT_EQ (c.AskText ("opencode G21 G90\nG0 X1\nG0 Y1"), "1");
    EXPECT_EQ (c.Ask ("linecount"), "3");
    EXPECT_EQ (c.Ask ("line 2"), "G0 Y1");

    // A line of the program that is a verb stays program text.
    const auto verdict = c.AskText ("testcode G0 X1\nestop_enable");
    EXPECT_TRUE (verdict == "0" || verdict == "1") << verdict;
    EXPECT_EQ (c.Ask ("isestop"), "0");
    EXPECT_EQ (c.Ask ("getcmdcount"), "1057") << "no reply of a cut-up text is left over";

    // Both lines of a started text run.
    EXPECT_EQ (c.AskText ("startcode G21 G90 G0 X3\nG0 Y4"), "1");
    bool there = false;
    for (int i = 0; i < 1000 && ! there; ++i, std::this_thread::sleep_for (std::chrono::milliseconds (20)))
        there = c.Ask ("posmotory") == "4.000000" && c.Ask ("isidle") == "1";
    EXPECT_TRUE (there);
    EXPECT_EQ (c.Ask ("posmotorx"), "3.000000");

    // A framed text over the limit is refused whole, as a line is.
    EXPECT_EQ (c.AskText ("param framed=" + std::string (1100, '7') + "\n"), "<too long>");
    EXPECT_EQ (c.Ask ("param framed"), "NAN");
}

TEST_F (RemoteServer, ExportsOverThePipeKeepEachTextOneRequest)
{
    // This process has not started the system: the exports reach the instance.
    EXPECT_EQ (OpenCode ("G21 G90\nG0 X1\nG0 Y1"), 1);
    EXPECT_EQ (GetLineCount(), 3);
    EXPECT_TRUE (std::isnan (GetParam ("x\nestop_enable")));
    EXPECT_EQ (CmdExecStr (7, "G0 X2\nG0 Y2"), 1) << "File/Open Code with a two-line text";
    EXPECT_EQ (GetLineCount(), 2);
    CmdExecStr (7, "G0 X2\nestop");
    EXPECT_EQ (IsEStop(), 0) << "no second line became a request";
    EXPECT_EQ (TestCode ("G0 X1\nG0 Y1"), 0);

    // Refused requests are failures, not successes.
    const std::string longName (1100, 'n');
    EXPECT_EQ (SetParam (longName.c_str(), 1.0), 0);
    EXPECT_EQ (TestCode (("G0 X1 (" + std::string (1100, 'c') + ")").c_str()), -1) << "no verdict, never a pass";
    EXPECT_EQ (SetParam ("shortName", 1.5), 1);
    EXPECT_DOUBLE_EQ (GetParam ("shortName"), 1.5);
}

TEST_F (RemoteServer, AClientThatNeverReadsHoldsUpNoOneAndIsNotBuffered)
{
    RawClient flooding (instance->socketPath), other (instance->socketPath);
    ASSERT_TRUE (flooding.IsOpen() && other.IsOpen());
    std::string lines;
    while (lines.size() < 8u * 1024u * 1024u)
        lines += "version\n";
    // The server takes a request only after the one before was answered, so
    // what this client may push is what the channel holds, not 8 MB.
    const auto taken = flooding.SendWhileTaken (lines, 1000);
    EXPECT_LT (taken, 4u * 1024u * 1024u);

    EXPECT_EQ (other.Ask ("version"), "Corvantix Vexo 21.11.15");
    EXPECT_EQ (other.Ask ("estop_enable"), "1");
    EXPECT_EQ (other.Ask ("isestop"), "1");
    EXPECT_EQ (other.Ask ("estop_disable"), "1");
    EXPECT_EQ (other.Ask ("isestop"), "0");
}

TEST_F (RemoteServer, ASecondServerLeavesTheFirstAlone)
{
    std::string error;
    EXPECT_EQ (LocalChannel::Listen (instance->socketPath, error), -1);
    EXPECT_FALSE (error.empty());
    EXPECT_EQ (RawClient (instance->socketPath).Ask ("getcmdcount"), "1057");
}

//==============================================================================
using PipeServerStop = CommandsTest;

TEST_F (PipeServerStop, AStopEndsTheWaitingServerAtOnceAndARestartServesAgain)
{
    // The idle server waits for its descriptors without a time limit: only
    // the stop request's wake-up can end it within Stop's 500 ms.
    ScopedRuntimeDir runtime;
    auto& server = Build().GetPipeReader();
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE (round);
        server.Restart();
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds (20);
        while (! server.IsOpen() && std::chrono::steady_clock::now() < limit)
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        ASSERT_TRUE (server.IsOpen());
        RawClient client (runtime.SocketPath());
        EXPECT_TRUE (client.IsOpen());
        server.Stop();
        EXPECT_FALSE (server.isThreadRunning());
        EXPECT_FALSE (server.IsOpen());
        EXPECT_FALSE (juce::File (runtime.SocketPath()).exists()) << "the socket goes with the server";
    }
}

//==============================================================================
TEST (LocalChannel, TrustsOnlyThisUsersPrivateDirectories)
{
    TempFolder folder;
    const auto base = folder.Folder().getFullPathName().toStdString();
    folder.Folder().createDirectory();
    const auto make = [&] (const char* name, mode_t mode) {
        const auto path = base + "/" + name;
        ::mkdir (path.c_str(), 0700);
        ::chmod (path.c_str(), mode);
        return path;
    };
    std::string error;
    EXPECT_TRUE (LocalChannel::IsTrustedDirectory (make ("private", 0700), error)) << error;
    EXPECT_TRUE (LocalChannel::IsTrustedDirectory (make ("readable", 0755), error)) << error;
    EXPECT_FALSE (LocalChannel::IsTrustedDirectory (make ("shared", 0770), error));
    EXPECT_FALSE (LocalChannel::IsTrustedDirectory (make ("open", 0777), error));
    EXPECT_FALSE (LocalChannel::IsTrustedDirectory (base + "/missing", error));
    ::symlink ((base + "/private").c_str(), (base + "/link").c_str());
    EXPECT_FALSE (LocalChannel::IsTrustedDirectory (base + "/link", error)) << "a link is not followed";
    const auto file = base + "/file";
    juce::File (file).replaceWithText ("x");
    EXPECT_FALSE (LocalChannel::IsTrustedDirectory (file, error));
}

TEST (LocalChannel, RuntimeDirectoryThatOthersMayWriteIsRefused)
{
    ScopedRuntimeDir dir;
    ::chmod (dir.Path().c_str(), 0777);
    std::string error;
    EXPECT_TRUE (LocalChannel::FindSocketPath (error).empty());
    EXPECT_NE (error.find ("other users"), std::string::npos) << error;
    ::chmod (dir.Path().c_str(), 0700);
    EXPECT_EQ (LocalChannel::FindSocketPath (error), dir.SocketPath());
}

TEST (LocalChannel, SocketHasModeSixHundredAndAStaleOneIsReplaced)
{
    ScopedRuntimeDir dir;
    std::string error;
    const int first = LocalChannel::Listen (dir.SocketPath(), error);
    ASSERT_GE (first, 0) << error;
    struct stat info {};
    ASSERT_EQ (::lstat (dir.SocketPath().c_str(), &info), 0);
    EXPECT_EQ (info.st_mode & 0777, 0600u);
    // The process that owned it ended without removing it.
    ::close (first);
    const int second = LocalChannel::Listen (dir.SocketPath(), error);
    EXPECT_GE (second, 0) << error;
    ::close (second);
    ::unlink (dir.SocketPath().c_str());

    // A plain file in its place is not this user's socket: left alone.
    juce::File (dir.SocketPath()).replaceWithText ("x");
    EXPECT_EQ (LocalChannel::Listen (dir.SocketPath(), error), -1);
    EXPECT_TRUE (juce::File (dir.SocketPath()).existsAsFile());
    EXPECT_EQ (LocalChannel::Connect (dir.SocketPath()), -1);
}
