/*
 * Drives complete firmware updates against simulated USB controllers and checks the result
 * message, the images that arrived and the requests that were sent. A test adds a device built by
 * SecondVersion or FirstVersion, may set faults on it or script the operator through host, then
 * calls RunUpdate. Where it must act while the update is still going, it uses
 * FirmwareUpdate::Start followed by host.RunPosted. The images go to places 0 to 3 in the order A,
 * D, C, B, which is why place 3 is compared with images[1].
 */
#include "FirmwareFixture.h"

#include "controllers/firmware/FirmwareProtocol.h"
#include "controllers/link/LinkProtocol.h"

#include <gtest/gtest.h>

using namespace CorvantixTest;
using FakeController::FakeBootloaderDevice;
using FakeController::FakeFirmwareBlock;

namespace
{
// The serial is a parameter so that a test with two controllers can tell them apart, and so that
// serial 0, which the update refuses, can be tried.
FakeBootloaderDevice::Config SecondVersion (int32_t serial = 1234)
{
    FakeBootloaderDevice::Config c;
    c.serial = serial;
    return c;
}

FakeBootloaderDevice::Config FirstVersion()
{
    FakeBootloaderDevice::Config c;
    c.firstVersion = true;
    c.serial = 5150;
    return c;
}

// Picks out one place's blocks, keeping their recorded order. The accepted flag is not looked at,
// so a size check on the result counts refused blocks too.
std::vector<FakeFirmwareBlock> BlocksAt (const FakeBootloaderDevice& d, int place)
{
    std::vector<FakeFirmwareBlock> out;
    for (const auto& b : d.GetBlocks())
        if (b.place == place)
            out.push_back (b);
    return out;
}

// Builds the full text around a code, so the case tables hold only the code: "6" gives "Firmware
// update failed unexpectedly! (6)", a blank line and "Please try again."
juce::String Failed (const char* code)
{
    return juce::String ("Firmware update failed unexpectedly! (") + code + ")\n\nPlease try again.";
}
} // namespace

//==============================================================================
// The whole update against the fake controller: what reaches the bootloader
// deciphers with the shipped key to the file's images, in the transfer's order,
// every block passing the bootloader's CRC-32, length and address checks.

TEST_F (FirmwareUpdateFixture, SecondVersionControllerReceivesTheFileInOrder)
{
    auto& device = AddDevice (SecondVersion());
    ConnectController();

    const Result r = RunUpdate();
    EXPECT_TRUE (r.success) << r.message;
    EXPECT_EQ (r.message, "Firmware update SUCCESS!");
    // A completion called twice would still leave the right message, so the count is checked
    // separately.
    EXPECT_EQ (r.completions, 1);

    for (int place = 0; place < 4; ++place)
        EXPECT_EQ (device.GetImage (place), InTransferOrder()[(size_t) place]) << "place " << place;
    for (const auto& b : device.GetBlocks())
        EXPECT_TRUE (b.accepted) << "block at place " << b.place << " offset " << b.offset;

    // Image A (1000 bytes) goes first: the header alone, then full blocks,
    // and only the fifth is the last.
    const auto a = BlocksAt (device, 0);
    // This has to be an ASSERT: the loop below uses positions in a to index counts, which has five
    // entries.
    ASSERT_EQ (a.size(), 5u);
    // The 16 bytes of the header leave 984; three full blocks take 768 and the last carries the
    // remaining 216.
    const int counts[] = { 16, 256, 256, 256, 216 };
    for (size_t i = 0; i < a.size(); ++i)
    {
        EXPECT_EQ (a[i].count, counts[i]) << "block " << i;
        EXPECT_EQ (a[i].last, i == 4) << "block " << i;
    }
    // Image D has 17 bytes: its header block is not its last.
    const auto d = BlocksAt (device, 1);
    ASSERT_EQ (d.size(), 2u);
    EXPECT_FALSE (d[0].last);
    // 17 bytes less the 16 of the header block leave a single byte.
    EXPECT_EQ (d[1].count, 1);

    // One entry into the bootloader, and out of it by the end: success includes the restart after
    // the transfer.
    EXPECT_EQ (device.GetBootEntries(), 1);
    EXPECT_FALSE (device.InBootloader());
    // The controller stays disconnected for the completion to reconnect it.
    EXPECT_EQ (machine.GetDeviceLink(), nullptr);
    for (double p : host.Progress())
        EXPECT_TRUE (p >= 0.0 && p <= 1.0) << p;
}

TEST_F (FirmwareUpdateFixture, LostPacketsInTheMiddleAreResentNotRepeated)
{
    struct Case
    {
        const char* name;
        bool firstVersion;
        // The block at which the request or the reply is dropped; 0 drops nothing.
        int loseRequestAt, loseReplyAt;
    };
    const Case cases[] = {
        { "lost reply", false, 0, 4 },
        { "lost request", false, 4, 0 },
        { "both, on neighbouring blocks", false, 7, 6 },
        { "lost reply to a first-version block", true, 0, 2 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Each case gets a new bus and device, so that blocks, counters and faults of the previous
        // one do not carry over.
        devices.clear();
        usb = FakeController::FakeBootloaderUsb();
        auto& device = AddDevice (c.firstVersion ? FirstVersion() : SecondVersion());
        device.faults.loseRequestAtBlock = c.loseRequestAt;
        device.faults.loseReplyAtBlock = c.loseReplyAt;

        const Result r = RunUpdate();
        EXPECT_TRUE (r.success) << r.message;
        // A first-version controller goes through two stages, image A by its own protocol and then
        // the full set, so the loop over the places applies to it as well.
        if (c.firstVersion)
        {
            EXPECT_EQ (device.GetV1Image(), images[0]);
        }
        for (int place = 0; place < 4; ++place)
            EXPECT_EQ (device.GetImage (place), InTransferOrder()[(size_t) place]) << "place " << place;
        // After a lost reply the device already has the block, so the resend reaches it as a
        // duplicate to be answered but not stored again. After a lost request the resend is the
        // first copy it sees. So losing request 4 alone expects 0 duplicates, while losing request
        // 7 and reply 6 expects 1, for block 6.
        EXPECT_EQ (device.GetDuplicatesAnswered(), c.loseReplyAt > 0 ? 1 : 0);
    }
}

TEST_F (FirmwareUpdateFixture, UpdatesTheConnectedControllerNotTheFirstOnTheBus)
{
    // The controller to be updated is added second, so an update that took the first device it
    // found would fail here.
    auto& other = AddDevice (SecondVersion (1111), 1);
    auto& connected = AddDevice (SecondVersion (2222), 2);
    ConnectController (2222);

    const Result r = RunUpdate();
    EXPECT_TRUE (r.success) << r.message;
    EXPECT_EQ (connected.GetImage (0), images[0]);
    EXPECT_TRUE (other.GetBlocks().empty());
    EXPECT_EQ (other.GetBootEntries(), 0);
}

TEST_F (FirmwareUpdateFixture, ControllerInItsBootloaderIsUpdatedWithoutTheEntryCommand)
{
    auto config = SecondVersion();
    config.inBootloader = true;
    auto& device = AddDevice (config);

    const Result r = RunUpdate();
    EXPECT_TRUE (r.success) << r.message;
    // The entry command is counted as a reset request carrying this guard value. None may be sent,
    // yet the device must still have left its bootloader at the end.
    EXPECT_EQ (CountRequests (device, LinkProtocol::cmdReset, FirmwareProtocol::bootEntryGuard2), 0);
    EXPECT_EQ (device.GetImage (3), images[1]);
    EXPECT_FALSE (device.InBootloader());
}

TEST_F (FirmwareUpdateFixture, FirstVersionControllerIsBroughtToTheSecondVersion)
{
    auto& device = AddDevice (FirstVersion());

    const Result r = RunUpdate();
    EXPECT_TRUE (r.success) << r.message;
    EXPECT_EQ (device.GetV1Image(), images[0]);
    // The recording spans both stages: indexes 0 to 3 are the first-version blocks, and the
    // second-version ones follow.
    const auto blocks = device.GetBlocks();
    // Image A in blocks of 256 without a separate header (4 blocks of 1000
    // bytes), then the whole second-version transfer.
    ASSERT_GE (blocks.size(), 4u);
    EXPECT_EQ (blocks[0].count, 256);
    // This is 232 bytes, against 216 in the second-version transfer, where the header takes a
    // block of its own.
    EXPECT_EQ (blocks[3].count, 1000 - 3 * 256);
    EXPECT_TRUE (blocks[3].last);
    for (int place = 0; place < 4; ++place)
        EXPECT_EQ (device.GetImage (place), InTransferOrder()[(size_t) place]) << "place " << place;
    EXPECT_FALSE (device.IsFirstVersion());
}

//==============================================================================
// Failures: the exact message, nothing sent beyond the failure, and a
// controller that the next update, with the fault gone, brings up.

TEST_F (FirmwareUpdateFixture, FailuresReportTheirCodeAndLeaveAnUpdatableController)
{
    struct Case
    {
        const char* name;
        // Sets the fault on the new device before the update starts.
        std::function<void (FakeBootloaderDevice&)> fault;
        juce::String message;
        int dataBlocksSent;                 ///< -1: not checked
        int bootEntriesAfterRetry;          ///< 1: the retry found it in its bootloader
    };
    // A refused block still counts as sent, so refusing the second gives 2. When the device stays
    // away after the restart, the transfer is over and it has left its bootloader, so the retry
    // must enter again and the total is 2 entries.
    const Case cases[] = {
        { "handshake with another serial",
          [] (FakeBootloaderDevice& d) { d.faults.handshakeSerialDelta = 1; }, Failed ("9.16"), 0, 1 },
        { "second block refused",
          [] (FakeBootloaderDevice& d) { d.faults.rejectBlock = 2; }, Failed ("9.20"), 2, 1 },
        { "no return after the bootloader entry",
          [] (FakeBootloaderDevice& d) { d.faults.staysAwayAfterBootEntry = true; }, Failed ("6"), 0, 1 },
        { "no return after the restart",
          [] (FakeBootloaderDevice& d) { d.faults.staysAwayAfterRestart = true; }, Failed ("12"), -1, 2 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        devices.clear();
        usb = FakeController::FakeBootloaderUsb();
        auto& device = AddDevice (SecondVersion());
        c.fault (device);

        const Result failed = RunUpdate();
        EXPECT_FALSE (failed.success);
        EXPECT_EQ (failed.message, c.message);
        if (c.dataBlocksSent >= 0)
        {
            EXPECT_EQ (CountRequests (device, FirmwareProtocol::cmdBootV2, FirmwareProtocol::opV2Data), c.dataBlocksSent);
        }

        // The retry uses the same device with its faults cleared, because bootEntriesAfterRetry
        // adds up both runs. ComeBack is needed for the cases in which the device stayed away.
        device.faults.handshakeSerialDelta = 0;
        device.faults.rejectBlock = 0;
        device.faults.staysAwayAfterBootEntry = false;
        device.faults.staysAwayAfterRestart = false;
        device.ComeBack();
        const Result again = RunUpdate();
        EXPECT_TRUE (again.success) << again.message;
        EXPECT_EQ (device.GetImage (2), images[2]);
        EXPECT_EQ (device.GetBootEntries(), c.bootEntriesAfterRetry);
    }
}

TEST_F (FirmwareUpdateFixture, FirstVersionCheckFailuresStillSendOnePacketPerBlock)
{
    struct Case
    {
        const char* name;
        int32_t serialDelta;
        // Index of the identity word to alter, counted from 0, so 2 is the third; -1 alters none.
        int wordDiffers;
        juce::String message;
        int dataPackets;
    };
    // The 1000-byte image takes four blocks, and each is sent once even though the update ends
    // with 1.17. The serial mismatch ends it in the handshake, before any data.
    const Case cases[] = {
        { "third identity word differs", 0, 2, Failed ("1.17"), 4 },
        { "another serial in the first handshake", 1, -1, Failed ("1.6"), 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        devices.clear();
        usb = FakeController::FakeBootloaderUsb();
        auto& device = AddDevice (FirstVersion());
        device.faults.handshakeSerialDelta = c.serialDelta;
        device.faults.v1WordDifference = c.wordDiffers;

        const Result r = RunUpdate();
        EXPECT_FALSE (r.success);
        EXPECT_EQ (r.message, c.message);
        EXPECT_EQ (CountRequests (device, FirmwareProtocol::cmdBootV1, FirmwareProtocol::opV1Data), c.dataPackets);
        // Whatever was sent, the device must hold no image and still count as first-version.
        EXPECT_TRUE (device.GetV1Image().empty());
        EXPECT_TRUE (device.IsFirstVersion());
    }
}

TEST_F (FirmwareUpdateFixture, NoControllerOrNoSecondVersionFails)
{
    const Result none = RunUpdate();
    EXPECT_FALSE (none.success);
    EXPECT_EQ (none.message, "USB controller not found!");

    // A device that is present but has serial 0 must give a different message from an empty bus.
    auto config = SecondVersion (0);
    AddDevice (config);
    const Result zero = RunUpdate();
    EXPECT_EQ (zero.message, "Controller with serial 0 is not supported!");
}

//==============================================================================
// The operator and the one-at-a-time rule.

TEST_F (FirmwareUpdateFixture, CancelWritesNothingAndAsksWithTheControllersSerial)
{
    auto& device = AddDevice (SecondVersion (4711));
    host.answerOk = false;

    // Passing false makes the update ask the operator, and answerOk supplies the reply.
    const Result r = RunUpdate (false);
    EXPECT_FALSE (r.success);
    EXPECT_EQ (r.message, "Firmware update canceled!");
    ASSERT_EQ (host.Questions().size(), 1u);
    EXPECT_EQ (host.Questions()[0], "Firmware|USB Controller v2 with serial number 4711 will be updated.\n\n"
                                    "Do not disconnect power or USB cable.");
    EXPECT_EQ (CountRequests (device, LinkProtocol::cmdReset), 0);
    EXPECT_EQ (CountRequests (device, FirmwareProtocol::cmdBootV2), 0);

    host.answerOk = true;
    // Agreeing on the same device shows that a cancelled update does not block the next one.
    EXPECT_TRUE (RunUpdate (false).success);
}

TEST_F (FirmwareUpdateFixture, SecondStartIsRefusedWhileAnUpdateRuns)
{
    AddDevice (SecondVersion());
    // Holding the question open keeps the first update running for as long as the test needs; once
    // released, the answer is no.
    host.holdConfirm = true;
    host.answerOk = false;

    Result first, second;
    ASSERT_TRUE (FirmwareUpdate::Start (Recorder (first), false, setup));
    // Waiting until the question is reached ensures that the second start meets a running update.
    ASSERT_TRUE (host.confirmEntered.wait (30000));
    EXPECT_TRUE (FirmwareUpdate::IsInProgress());
    EXPECT_FALSE (FirmwareUpdate::Start (Recorder (second), true, setup));

    host.confirmGate.signal();
    // Exactly one posted call is expected, the completion of the first update; the refused start
    // must not post its own.
    EXPECT_EQ (host.RunPosted (30000), 1);
    EXPECT_EQ (first.completions, 1);
    EXPECT_EQ (second.completions, 0);
    EXPECT_EQ (host.Questions().size(), 1u);
    EXPECT_FALSE (FirmwareUpdate::IsInProgress());

    // The hold is lifted and the answer turned to yes, so this run can go through to the end.
    host.holdConfirm = false;
    host.answerOk = true;
    EXPECT_TRUE (RunUpdate (false).success);
}

TEST_F (FirmwareUpdateFixture, StopRequestWhileWaitingForTheOperatorCancels)
{
    auto& device = AddDevice (SecondVersion());
    host.holdConfirm = true;

    Result r;
    ASSERT_TRUE (FirmwareUpdate::Start (Recorder (r), false, setup));
    ASSERT_TRUE (host.confirmEntered.wait (30000));
    // confirmGate is not signalled in this test: the stop request alone has to end the wait for an
    // answer.
    FirmwareUpdate::RequestStop();
    EXPECT_EQ (host.RunPosted (30000), 1);
    EXPECT_EQ (r.completions, 1);
    EXPECT_EQ (r.message, "Firmware update canceled!");
    EXPECT_EQ (CountRequests (device, LinkProtocol::cmdReset), 0);
}

TEST_F (FirmwareUpdateFixture, StopDuringTheTransferLeavesTheControllerInItsBootloader)
{
    auto& device = AddDevice (SecondVersion());
    host.onProgress = [&device] (double)
    {
        // Progress is reported before its block is sent. With three blocks received, this call
        // belongs to the fourth, which still goes out, hence the 4 data requests expected below.
        if (device.GetBlocks().size() == 3)
            FirmwareUpdate::RequestStop();
    };

    const Result stopped = RunUpdate();
    EXPECT_FALSE (stopped.success);
    EXPECT_EQ (stopped.message, "Firmware update stopped!\n\nPlease try again.");
    EXPECT_TRUE (device.InBootloader());
    // The block being reported goes out; none after it.
    EXPECT_EQ (CountRequests (device, FirmwareProtocol::cmdBootV2, FirmwareProtocol::opV2Data), 4);

    // Without the hook nothing requests a stop in the second run.
    host.onProgress = nullptr;
    const Result again = RunUpdate();
    EXPECT_TRUE (again.success) << again.message;
    // Still one entry after two runs: the retry found the device in its bootloader and went
    // straight on.
    EXPECT_EQ (device.GetBootEntries(), 1);
    EXPECT_EQ (device.GetImage (0), images[0]);
}

//==============================================================================
// The firmware file is checked before the controller is touched.

TEST_F (FirmwareUpdateFixture, BadOrMissingFileLeavesTheControllerConnected)
{
    auto& device = AddDevice (SecondVersion());
    ConnectController();
    const int requestsBefore = (int) device.GetRequests().size();

    struct Case
    {
        const char* name;
        // Points setup.firmwareFile at the file to try; called before each update.
        std::function<void()> prepare;
        juce::String message;
    };
    const Case cases[] = {
        { "no file", [this] { setup.firmwareFile = juce::File(); }, "No firmware file selected!\n\nThe controller was not changed." },
        { "missing file", [this] { setup.firmwareFile = folder.File ("absent.cvxfw"); },
          "No firmware file selected!\n\nThe controller was not changed." },
        { "damaged file",
          [this]
          {
              auto bytes = FirmwareImageSet::Build (images);
              // One flipped bit in an otherwise correct file is enough to make the checksum fail.
              bytes[100] ^= 1;
              setup.firmwareFile = folder.File ("damaged.cvxfw");
              setup.firmwareFile.replaceWithData (bytes.data(), bytes.size());
          },
          "Firmware file is damaged (checksum)!\n\nThe controller was not changed." },
        { "image B too big",
          [this]
          {
              // Only the second image is large, at 65536 bytes. The file comes from the same Build
              // as a good one, so it gets past the checksum and fails on size.
              const auto big = FirmwareImageSet::Build (MakeImages ({ 100, 65536, 100, 100 }));
              setup.firmwareFile = folder.File ("big.cvxfw");
              setup.firmwareFile.replaceWithData (big.data(), big.size());
          },
          "Firmware too big!\n\nPlease contact Corvantix about this issue." },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        c.prepare();
        const Result r = RunUpdate();
        EXPECT_FALSE (r.success);
        EXPECT_EQ (r.message, c.message);
        // The link must survive the refusal, whereas a successful update leaves GetDeviceLink
        // null.
        EXPECT_NE (machine.GetDeviceLink(), nullptr);
    }
    // One device serves all the cases, so these totals cover the four runs together.
    EXPECT_EQ (CountRequests (device, LinkProtocol::cmdReset), 0);
    EXPECT_TRUE (device.GetBlocks().empty());
    // An open connection may go on exchanging requests, so only resets and firmware blocks are
    // ruled out, not traffic as such.
    EXPECT_GE ((int) device.GetRequests().size(), requestsBefore);
}
