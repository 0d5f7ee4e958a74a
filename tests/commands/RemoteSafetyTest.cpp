// The server of a command table in this process: the emergency stop, stop
// and pause verbs are answered while another client's request waits for the
// message thread, and that request is still answered afterwards.
#include "ApiFixture.h"
#include "RemoteFixture.h"

using namespace CorvantixTest;

namespace
{
class RemoteSafety : public ApiTest
{
protected:
    RemoteSafety() { commands->GetPipeReader().Restart(); }
    ~RemoteSafety() override { commands->GetPipeReader().Stop(); }

    bool WaitListening()
    {
        for (int i = 0; i < 500 && ! commands->GetPipeReader().IsOpen(); ++i)
            std::this_thread::sleep_for (std::chrono::milliseconds (10));
        return commands->GetPipeReader().IsOpen();
    }

    ScopedRuntimeDir runtime;   // a member: it exists before the constructor starts the server
};
} // namespace

TEST_F (RemoteSafety, SafetyVerbsAreNotHeldUpByAWaitingRequest)
{
    ASSERT_TRUE (WaitListening());
    EXPECT_EQ (commands->GetPipeReader().GetPath(), runtime.SocketPath());

    RawClient waiting (runtime.SocketPath()), operatorPanel (runtime.SocketPath());
    ASSERT_TRUE (waiting.IsOpen() && operatorPanel.IsOpen());
    // Posted to this thread, which does not run its loop yet: the request waits.
    ASSERT_TRUE (waiting.Send ("cmdexec 7\n"));
    std::this_thread::sleep_for (std::chrono::milliseconds (100));

    for (const char* verb : { "estop_enable", "stop", "pause_enable", "pause_disable", "estop_disable" })
    {
        const auto reply = operatorPanel.Ask (verb, 2000);
        EXPECT_TRUE (reply == "0" || reply == "1") << verb << ": " << reply;
    }
    EXPECT_EQ (host.CountLog ("Remote command: estop_enable"), 1);
    EXPECT_TRUE (Executed().empty()) << "the waiting request has not run yet";

    // A request that needs the worker waits its turn; the loop frees both.
    ASSERT_TRUE (operatorPanel.Send ("getcmdcount\n"));
    std::string first;
    std::atomic<bool> read { false };
    std::thread reader ([&] {
        first = waiting.Read (10000);
        read = true;
    });
    EXPECT_TRUE (PumpUntil ([&] { return read.load(); }));
    reader.join();
    EXPECT_EQ (first, "1");
    ASSERT_EQ (Executed().size(), 1u);
    EXPECT_EQ (Executed()[0].id, 7);
    EXPECT_EQ (operatorPanel.Read (5000), "1057");
}
