// Long runs of short moves through the maker's controller over UDP on
// 127.0.0.1 to the fake device, while the fake loses requests and replies,
// repeats its replies, answers from a wrong port and stalls its buffer; and a
// device that goes silent in the middle of a run.

#include "CorvantixFixture.h"
#include "FakeLarchUdpServer.h"
#include "RecordingLog.h"

#include <array>
#include <random>

using namespace CorvantixTest;
using namespace LinkProtocol;

namespace
{
struct NetworkRig
{
    CorvantixRig rig;
    FakeController::FakeLarchUdpServer server { *rig.device };
    std::unique_ptr<ControllerCorvantix_Larch9> c;

    NetworkRig()
    {
        if (! server.Start())
            return;
        c = std::make_unique<ControllerCorvantix_Larch9> (-1, FakeController::FakeLarchUdpServer::LoopbackAddress(),
                                                          server.GetPort(), rig.Context());
    }

    bool Open()
    {
        if (c == nullptr || ! c->Open())
            return false;
        // Each receive attempt waits 5 ms instead of 100, so that a lost
        // datagram is sent again after twelve of them (60 ms) and a run with
        // many losses stays short.
        c->GetDeviceLink()->NetReplyTimeout = 5;
        return true;
    }
};

/** A run of short moves in groups of one command index each; the expected
    deltas of every move, in order. */
struct MoveRun
{
    std::vector<std::array<int32_t, 9>> targets;
    std::vector<int32_t> indexes;

    explicit MoveRun (int moves, unsigned seed)
    {
        std::mt19937 random (seed);
        std::uniform_int_distribution<int> step (-40, 40);
        std::array<int32_t, 9> at {};
        for (int i = 0; i < moves; ++i)
        {
            for (int a = 0; a < 3; ++a)
                at[(size_t) a] += step (random);
            targets.push_back (at);
            indexes.push_back (i / 7);
        }
    }
};

void Stream (ControllerCorvantix& c, const MoveRun& run)
{
    for (size_t i = 0; i < run.targets.size(); ++i)
        ASSERT_EQ (c.Move (run.indexes[i], (int32_t) i, run.targets[i].data(), 10.0f, 100.0f, nullptr, 0), 1) << "move " << i;
    ASSERT_EQ (c.Flush(), 1);
}

void ExpectEveryMoveOnce (const FakeController::FakeLarchDevice& device, const MoveRun& run)
{
    const auto moves = device.GetMoves();
    ASSERT_EQ (moves.size(), run.targets.size());
    std::array<int32_t, 9> at {};
    for (size_t i = 0; i < moves.size(); ++i)
    {
        for (int a = 0; a < 9; ++a)
        {
            ASSERT_EQ (moves[i].deltas[a], run.targets[i][(size_t) a] - at[(size_t) a]) << "move " << i << " axis " << a;
        }
        ASSERT_EQ (moves[i].index, run.indexes[i]) << "move " << i;
        at = run.targets[i];
    }
    const auto position = device.GetReceivedPosition();
    for (int a = 0; a < 9; ++a)
        EXPECT_EQ (position[(size_t) a], run.targets.back()[(size_t) a]);
}
} // namespace

TEST (ControllerStream, EveryMoveArrivesOnceThroughLossesRepeatsAndStalls)
{
    NetworkRig n;
    ASSERT_TRUE (n.Open());
    auto& f = n.rig.device->faults;
    f.dropRequestEveryNth = 37;
    f.dropReplyEveryNth = 29;
    f.duplicateReplies = true;
    f.wrongPortEveryNth = 41;
    f.stallEveryNth = 53;
    f.stallLength = 30;
    n.rig.device->faults.unknownStatusEveryNth = 61;

    const MoveRun run (3000, 7);
    Stream (*n.c, run);
    ExpectEveryMoveOnce (*n.rig.device, run);

    DeviceLinkCls* link = n.c->GetDeviceLink();
    ASSERT_NE (link, nullptr);
    EXPECT_GT (link->RetriesSendCnt, 0);
    EXPECT_GT (link->DuplicateCnt, 0);
    EXPECT_GT (n.rig.device->GetDuplicatesAnswered(), 0);
    EXPECT_EQ (link->MalformedCnt, 0);
}

TEST (ControllerStream, SingleMovesWithAFullBufferAndLosses)
{
    NetworkRig n;
    ASSERT_TRUE (n.Open());
    n.rig.settings.deviceMaxPacket = 1;
    n.rig.device->faults.dropReplyEveryNth = 13;
    n.rig.device->faults.stallEveryNth = 40;
    n.rig.device->faults.stallLength = 150;     // long enough for the buffer to fill
    const MoveRun run (600, 11);
    Stream (*n.c, run);
    ExpectEveryMoveOnce (*n.rig.device, run);
}

TEST (ControllerStream, ADeviceThatFallsSilentEndsTheRun)
{
    NetworkRig n;
    ASSERT_TRUE (n.Open());
    n.rig.settings.deviceMaxPacket = 1;
    n.rig.device->faults.silentAfter = n.rig.device->GetRequestCount() + 100;

    const MoveRun run (1000, 3);
    int accepted = 0;
    for (size_t i = 0; i < run.targets.size(); ++i)
    {
        if (n.c->Move (run.indexes[i], (int32_t) i, run.targets[i].data(), 10.0f, 100.0f, nullptr, 0) == 0)
            break;
        ++accepted;
    }
    EXPECT_LT (accepted, 1000);
    EXPECT_FALSE (n.c->IsReady());
    EXPECT_EQ (n.c->GetDeviceLink(), nullptr);
    EXPECT_EQ (n.rig.status.isInit, 0);
    EXPECT_EQ (n.rig.status.srcIdx, -1);
    EXPECT_EQ (n.c->Move (1, 1, run.targets[0].data(), 1.0f, 1.0f, nullptr, 0), 0);
    EXPECT_EQ (n.c->GetIOGroupCount(), 12);     // the tables stay; the holder asks IsReady first
}

TEST (ControllerStream, AnswersOfTheWrongLengthAreReadPastAndLogged)
{
    RecordingLog log;
    NetworkRig n;
    ASSERT_TRUE (n.Open());
    n.rig.settings.deviceMaxPacket = 1;
    n.rig.device->faults.wrongLengthEveryNth = 25;
    n.rig.device->faults.wrongLengthBytes = 300;

    // A cut reply is not an answer: the link reads on, sends the request
    // again once its receive attempts are used up, and takes the device's
    // "duplicate" for the request it executed.
    const MoveRun run (150, 5);
    Stream (*n.c, run);
    ExpectEveryMoveOnce (*n.rig.device, run);
    EXPECT_TRUE (n.c->IsReady());
    DeviceLinkCls* link = n.c->GetDeviceLink();
    ASSERT_NE (link, nullptr);
    EXPECT_GT (link->MalformedCnt, 0);
    EXPECT_GT (n.rig.device->GetDuplicatesAnswered(), 0);
    EXPECT_TRUE (log.Lines().joinIntoString ("\n").contains ("had 300 bytes instead of 512")) << log.Lines().joinIntoString ("\n");

    // Overlong replies are read past the same way.
    n.rig.device->faults.wrongLengthBytes = 600;
    const MoveRun more (60, 6);
    Stream (*n.c, more);
    EXPECT_TRUE (n.c->IsReady());
    EXPECT_EQ (n.rig.device->GetMoves().size(), run.targets.size() + more.targets.size());
    EXPECT_TRUE (log.Lines().joinIntoString ("\n").contains ("had 600 bytes instead of 512"));
}

TEST (ControllerStream, ALateAnswerIsTakenWithoutSendingTheRequestAgain)
{
    NetworkRig n;
    ASSERT_TRUE (n.Open());
    DeviceLinkCls* link = n.c->GetDeviceLink();
    ASSERT_NE (link, nullptr);
    // Every reply comes after three receive attempts' waits: within the
    // twelve attempts of one send, so the request never goes out twice.
    link->NetReplyTimeout = 20;
    n.rig.device->faults.lateReplyEveryNth = 1;
    n.rig.device->faults.lateReplyMs = 50;
    const int sendsBefore = link->RetriesSendCnt;
    const int requestsBefore = n.rig.device->GetRequestCount();
    EXPECT_EQ (n.c->Synchronize (1, 1), 1);
    EXPECT_TRUE (n.c->IsReady());
    EXPECT_EQ (link->RetriesSendCnt, sendsBefore);
    EXPECT_EQ (n.rig.device->GetDuplicatesAnswered(), 0);
    EXPECT_GT (n.rig.device->GetRequestCount(), requestsBefore);
}

TEST (ControllerStream, AnswersFromAnotherPortAreNeverTaken)
{
    NetworkRig n;
    ASSERT_TRUE (n.Open());
    n.rig.device->faults.wrongPortEveryNth = 1;    // every answer comes from elsewhere
    EXPECT_EQ (n.c->Synchronize (1, 1), 0);
    EXPECT_FALSE (n.c->IsReady());
    // The request went out twelve times and was executed once.
    EXPECT_EQ (n.rig.device->GetDuplicatesAnswered(), 11);
}

TEST (ControllerStream, NetworkOpenChecksTheSerial)
{
    NetworkRig n;
    ASSERT_NE (n.c, nullptr);
    ControllerCorvantix_Larch9 wrong (999, FakeController::FakeLarchUdpServer::LoopbackAddress(), n.server.GetPort(),
                                      n.rig.Context());
    EXPECT_FALSE (wrong.Open());

    EXPECT_EQ (DeviceLinkCls::OpenLink (linkUdp, 999, FakeController::FakeLarchUdpServer::LoopbackAddress(),
                                        n.server.GetPort()), nullptr);
    DeviceLinkCls* link = DeviceLinkCls::OpenLink (linkUdp, -1, FakeController::FakeLarchUdpServer::LoopbackAddress(),
                                                   n.server.GetPort());
    ASSERT_NE (link, nullptr);
    EXPECT_EQ (link->Serial, 1234);
    EXPECT_EQ (link->SubType, subTypeLarch9);
    EXPECT_EQ (link->VersionMain, kRequiredFirmwareVersion);
    DeviceLinkCls::CloseLink (link);
}
