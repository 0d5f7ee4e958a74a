// The channel by which a second start hands its command line to the running
// instance: replies, one server per path, a stale socket file, the per-user
// directory's checks and the socket's mode.
#include "app/SecondInstanceChannel.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace
{
// Points XDG_RUNTIME_DIR at a test directory with a chosen mode and puts the former value back at
// the end of the scope. The variable belongs to the whole process, so two of these must not
// overlap on different threads. Declare it after the TempFolder it uses: it is then destroyed
// first, and the variable stops naming the folder before the folder goes.
class RuntimeDir
{
public:
    explicit RuntimeDir (const juce::File& dir, int mode)
    {
        // The text is copied into saved at once, because the pointer getenv returns may become
        // invalid with the setenv below. hadOld tells an unset variable from one set to an empty
        // text.
        const char* old = std::getenv ("XDG_RUNTIME_DIR");
        saved = old != nullptr ? old : "";
        hadOld = old != nullptr;
        dir.createDirectory();
        // chmod sets the mode exactly. A mode given while creating a directory is reduced by the
        // umask, so 0777 could lose the very write bits one of the tests depends on.
        chmod (dir.getFullPathName().toRawUTF8(), (mode_t) mode);
        setenv ("XDG_RUNTIME_DIR", dir.getFullPathName().toRawUTF8(), 1);
    }
    ~RuntimeDir()
    {
        if (hadOld)
            setenv ("XDG_RUNTIME_DIR", saved.c_str(), 1);
        else
            unsetenv ("XDG_RUNTIME_DIR");
    }

private:
    std::string saved;
    bool hadOld = false;
};
} // namespace

TEST (SecondInstanceChannel, ForwardsTheLineAndReturnsTheReply)
{
    CorvantixTest::TempFolder folder;
    RuntimeDir runtime (folder.File ("run"), 0700);
    std::string error;
    // The path depends on XDG_RUNTIME_DIR, so it has to be asked for while the RuntimeDir above is
    // in scope.
    const auto path = SecondInstanceChannel::FindSocketPath (error);
    ASSERT_FALSE (path.empty()) << error;

    juce::String reply;
    EXPECT_FALSE (SecondInstanceChannel::Forward (path, "x", reply)) << "no instance runs yet";

    SecondInstanceChannel server;
    ASSERT_TRUE (server.Start (path, [] (const juce::String& line) { return "got " + line; }, error)) << error;
    struct stat st {};
    // lstat describes the entry itself and would not follow a link. The mask 0777 drops the file
    // type bits, which leaves the permissions: read and write for the owner, nothing for others.
    ASSERT_EQ (lstat (path.c_str(), &st), 0);
    EXPECT_EQ (st.st_mode & 0777, 0600u);

    // The empty line must be answered like the others. The expected replies differ from round to
    // round, so a reply left over from the round before cannot pass.
    for (const juce::String line : { "/home/op/part one.nc", "isrunning", "" })
    {
        ASSERT_TRUE (SecondInstanceChannel::Forward (path, line, reply)) << line;
        EXPECT_EQ (reply, "got " + line);
    }

    // The first server is still listening, so this tells a live socket from a stale one: here
    // Start has to fail instead of replacing the file.
    SecondInstanceChannel other;
    EXPECT_FALSE (other.Start (path, {}, error)) << "a live server keeps its path";

    server.Stop();
    EXPECT_FALSE (SecondInstanceChannel::Forward (path, "x", reply));
    // Stop also removes the socket file, so the next start does not find a stale one.
    EXPECT_FALSE (juce::File (path).exists());
}

TEST (SecondInstanceChannel, AStopEndsTheWaitingServerAtOnceAndItServesAgainAfterAStart)
{
    // The idle server waits for a connection without a time limit: only its
    // stop event can end the wait before Stop's own limit runs out.
    CorvantixTest::TempFolder folder;
    RuntimeDir runtime (folder.File ("run"), 0700);
    std::string error;
    const auto path = SecondInstanceChannel::FindSocketPath (error);
    ASSERT_FALSE (path.empty()) << error;
    SecondInstanceChannel server;
    // The second round starts the same object again, which fails if Stop leaves its stop event set
    // or the socket file in place.
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE (round);
        ASSERT_TRUE (server.Start (path, [] (const juce::String& line) { return "got " + line; }, error)) << error;
        juce::String reply;
        ASSERT_TRUE (SecondInstanceChannel::Forward (path, "a.nc", reply));
        EXPECT_EQ (reply, "got a.nc");
        server.Stop();
        EXPECT_FALSE (server.IsServing());
        EXPECT_FALSE (SecondInstanceChannel::Forward (path, "a.nc", reply));
    }
    server.Stop();
    EXPECT_FALSE (server.IsServing()) << "a second stop is harmless";
}

TEST (SecondInstanceChannel, AStaleSocketFileIsReplaced)
{
    CorvantixTest::TempFolder folder;
    RuntimeDir runtime (folder.File ("run"), 0700);
    std::string error;
    const auto path = SecondInstanceChannel::FindSocketPath (error);
    {
        // A socket bound and closed without unlinking: what a crash leaves.
        const int fd = socket (AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        // The address was zeroed and the copy leaves out the last byte, so sun_path stays
        // terminated even when the path is too long.
        std::strncpy (address.sun_path, path.c_str(), sizeof (address.sun_path) - 1);
        ASSERT_EQ (bind (fd, reinterpret_cast<sockaddr*> (&address), sizeof (address)), 0);
        // Closing a bound Unix socket does not remove its name from the file system. The file
        // remains with nobody listening behind it, and Start has to recognise that and bind there
        // anew.
        close (fd);
    }
    SecondInstanceChannel server;
    ASSERT_TRUE (server.Start (path, [] (const juce::String&) { return juce::String ("ok"); }, error)) << error;
    juce::String reply;
    EXPECT_TRUE (SecondInstanceChannel::Forward (path, "x", reply));
    EXPECT_EQ (reply, "ok");
}

TEST (SecondInstanceChannel, DirectoryOthersMayWriteIsRefused)
{
    CorvantixTest::TempFolder folder;
    // 0777 gives group and others the write bit. Whoever may write in the directory could replace
    // the socket, so no path is returned and the error says why.
    RuntimeDir runtime (folder.File ("open"), 0777);
    std::string error;
    EXPECT_TRUE (SecondInstanceChannel::FindSocketPath (error).empty());
    EXPECT_NE (error.find ("written by others"), std::string::npos) << error;
}

TEST (SecondInstanceChannel, AFileInPlaceOfTheSocketIsNotTouched)
{
    CorvantixTest::TempFolder folder;
    RuntimeDir runtime (folder.File ("run"), 0700);
    std::string error;
    const auto path = SecondInstanceChannel::FindSocketPath (error);
    ASSERT_TRUE (juce::File (path).replaceWithText ("keep"));
    SecondInstanceChannel server;
    // Start must fail here without unlinking first: a regular file at the path is not a stale
    // socket, and the next check reads its text back.
    EXPECT_FALSE (server.Start (path, {}, error));
    EXPECT_EQ (juce::File (path).loadFileAsString(), "keep");
}

TEST (SecondInstanceChannel, AnOverlongRequestIsDroppedAndTheServerGoesOn)
{
    CorvantixTest::TempFolder folder;
    RuntimeDir runtime (folder.File ("run"), 0700);
    std::string error;
    const auto path = SecondInstanceChannel::FindSocketPath (error);
    // Declared before the server, since the handler holds a reference to it and must not outlive
    // it.
    int calls = 0;
    SecondInstanceChannel server;
    ASSERT_TRUE (server.Start (path, [&calls] (const juce::String&) { ++calls; return juce::String ("ok"); }, error));

    // A raw socket puts the bytes on the channel without going through Forward, so the test sees
    // how the server itself ends the connection.
    const int fd = socket (AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    std::strncpy (address.sun_path, path.c_str(), sizeof (address.sun_path) - 1);
    ASSERT_EQ (connect (fd, reinterpret_cast<sockaddr*> (&address), sizeof (address)), 0);
    const std::string tooLong (SecondInstanceChannel::maxRequestBytes + 100, 'a');
    // The server may close while the bytes are still being sent. Without MSG_NOSIGNAL that would
    // raise SIGPIPE and end the test process; with it, send reports an error.
    ASSERT_EQ (send (fd, tooLong.data(), tooLong.size(), MSG_NOSIGNAL), (ssize_t) tooLong.size());
    char c = 0;
    // recv returns 0 when the other side has closed in order. A reply byte would give 1 and a
    // reset connection -1, so both of those fail here.
    EXPECT_EQ (recv (fd, &c, 1, 0), 0) << "closed without a reply";
    close (fd);
    EXPECT_EQ (calls, 0);

    juce::String reply;
    EXPECT_TRUE (SecondInstanceChannel::Forward (path, "next", reply));
    EXPECT_EQ (reply, "ok");
}
