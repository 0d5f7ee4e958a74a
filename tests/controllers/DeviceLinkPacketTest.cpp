// The request packets of the link functions against bytes worked out by hand
// from the packet tables, and the exchange rules of the link.

#include "LinkFixture.h"
#include "ScriptedUsb.h"

#include <functional>

using namespace CorvantixTest;
using namespace LinkProtocol;

namespace
{
// One link function call and the complete packet it has to put on the wire; name appears in the
// failure message to tell which case broke.
struct GoldenCase
{
    const char* name;
    std::function<int (DeviceLinkCls*)> call;
    std::vector<uint8_t> expected;
};

const uint8_t mac[6] = { 0x00, 0x1A, 0x0B, 0x05, 0xFF, 0x10 };
// Non-zero values stand at both ends, so that a wrong start offset or a wrong element width shows.
// In SendMove the steps begin at byte 32 with 4 bytes each, so index 8 lands at 32 + 8 * 4 = 64.
// The backlash begins at 68 with 2 bytes each, so its index 8 lands at 68 + 8 * 2 = 84.
const int32_t moveSteps[9] = { 1, -1, 2, 0, 0, 0, 0, 0, 300000 };
const int16_t moveBacklash[9] = { 0, 3, 0, 0, 0, 0, 0, 0, -2 };
// SendSetPosition puts these from byte 20 on, so the -1 at index 8 lands at 20 + 8 * 4 = 52.
const int32_t positions[9] = { 10, 20, 0, 0, 0, 0, 0, 0, -1 };
const uint8_t threeBytes[3] = { 0xAA, 0xBB, 0xCC };
const uint8_t twoChars[2] = { 0x41, 0x42 };
const uint8_t one = 1;
const uint8_t five = 5;

// Each expected header reads: bb, command, two 16-bit arguments with the low byte first, sequence
// number, checksum. The checksum is the sum of the first seven bytes modulo 256: for SendSync
// without wait, bb + f0 + 80 + 01 = 22c, which leaves 2c. The sequence number is 1 throughout
// because each case runs on a new link. Bytes not listed are zero.
std::vector<GoldenCase> goldenCases()
{
    using L = DeviceLinkCls;
    // Scaled values are rounded to whole numbers. A delay of 1.0625 s is 1062.5 ms and goes out as
    // 1063 (27 04); 3.0e6 s is held at 2000000000 ms. The spindle's 100.25 times 10 becomes 1003
    // (eb 03), and 12.3456 times 1000 becomes 12346 (3a 30). For PWM, 1000.0 goes out as 10000 and
    // 25.5 as 25500. In SendSync the 0x8000 bit of the first argument means "do not wait".
    return {
        { "ReadIdentity", [] (L* l) { return L::ReadIdentity (l); }, Packet ({ { 0, "bb 01 00 00 00 00 01 bd" } }) },
        { "ReadStatus", [] (L* l) { return L::ReadStatus (l); }, Packet ({ { 0, "bb 01 00 00 01 00 01 be" } }) },
        { "ReadStatusB", [] (L* l) { return L::ReadStatusB (l); }, Packet ({ { 0, "bb 01 00 00 03 00 01 c0" } }) },
        { "ReadSetup", [] (L* l) { return L::ReadSetup (l); }, Packet ({ { 0, "bb 01 00 00 02 00 01 bf" } }) },
        { "ReadFullIdentity", [] (L* l) { return L::ReadFullIdentity (l); }, Packet ({ { 0, "bb 01 00 00 ff 00 01 bc" } }) },
        { "SetEStop on", [] (L* l) { return L::SetEStop (l, true); }, Packet ({ { 0, "bb 03 00 00 01 00 01 c0" } }) },
        { "SetEStop off", [] (L* l) { return L::SetEStop (l, false); }, Packet ({ { 0, "bb 03 00 00 02 00 01 c1" } }) },
        { "ResetController", [] (L* l) { return L::ResetController (l); }, Packet ({ { 0, "bb ef 00 00 00 00 01 ab" } }) },
        { "SendSync without wait", [] (L* l) { return L::SendSync (l, 7, 12, false); },
          Packet ({ { 0, "bb f0 00 80 00 00 01 2c" }, { 8, "07 00 00 00 0c 00 00 00" } }) },
        { "SendSync waiting", [] (L* l) { return L::SendSync (l, 7, 12, true); },
          Packet ({ { 0, "bb f0 00 00 00 00 01 ac" }, { 8, "07 00 00 00 0c 00 00 00" } }) },
        { "SendBegin", [] (L* l) { return L::SendBegin (l, 5, 9, 3); },
          Packet ({ { 0, "bb 1a 00 00 80 00 01 56" }, { 8, "05 00 00 00 09 00 00 00 03 00 00 00" } }) },
        { "SendAbort", [] (L* l) { return L::SendAbort (l); },
          Packet ({ { 0, "bb 1a 00 00 81 00 01 57" }, { 8, "ff ff ff ff" } }) },
        { "SendMove", [] (L* l) { return L::SendMove (l, 2, 3, 5, 1.5f, 2.0f, 1000, moveSteps, moveBacklash, 300000); },
          Packet ({ { 0, "bb 20 00 00 00 00 01 dc" },
                    { 8, "02 00 00 00 03 00 00 00 05 00 00 00 00 00 c0 3f 00 00 00 40 e8 03 00 00" },
                    { 32, "01 00 00 00 ff ff ff ff 02 00 00 00" },
                    { 64, "e0 93 04 00" },                          // 300000 steps on W
                    { 68, "00 00 03 00" }, { 84, "fe ff" },
                    { 88, "e0 93 04 00" } }) },
        { "SendMove without backlash", [] (L* l) { return L::SendMove (l, 2, 3, 128, 1.5f, 2.0f, 1000, moveSteps, nullptr, 2); },
          Packet ({ { 0, "bb 20 00 00 00 00 01 dc" },
                    { 8, "02 00 00 00 03 00 00 00 80 00 00 00 00 00 c0 3f 00 00 00 40 e8 03 00 00" },
                    { 32, "01 00 00 00 ff ff ff ff 02 00 00 00" }, { 64, "e0 93 04 00" },
                    { 88, "02 00 00 00" } }) },
        { "SendSetPosition", [] (L* l) { return L::SendSetPosition (l, 1, 2, 5, positions); },
          Packet ({ { 0, "bb 10 00 00 00 00 01 cc" }, { 8, "01 00 00 00 02 00 00 00 05 00 00 00 0a 00 00 00 14 00 00 00" },
                    { 52, "ff ff ff ff" } }) },
        { "SendProbe", [] (L* l) { return L::SendProbe (l, 1, 2, 3); },
          Packet ({ { 0, "bb 1f 00 00 00 00 01 db" }, { 8, "01 00 00 00 02 00 00 00 03 00 00 00" } }) },
        { "SendDelay rounds half away from zero", [] (L* l) { return L::SendDelay (l, 1, 2, 1.0625); },
          Packet ({ { 0, "bb 30 00 00 00 00 01 ec" }, { 8, "01 00 00 00 02 00 00 00 27 04 00 00" } }) },
        { "SendDelay beyond the longest", [] (L* l) { return L::SendDelay (l, 1, 2, 3.0e6); },
          Packet ({ { 0, "bb 30 00 00 00 00 01 ec" }, { 8, "01 00 00 00 02 00 00 00 00 94 35 77" } }) },
        { "SendSpindle with the variant", [] (L* l) { return L::SendSpindle (l, 1, 2, -1, 1000.0f, 0.5f, 100.25, 12.3456, true); },
          Packet ({ { 0, "bb 43 00 00 00 00 01 ff" },
                    { 8, "01 00 00 00 02 00 00 00 ff 00 00 00 00 00 7a 44 00 00 00 3f eb 03 00 00 3a 30 00 00" } }) },
        { "SendSpindleCmd", [] (L* l) { return L::SendSpindleCmd (l, 1, 2, 2, 1000.0f, 0.5f, 100.25, 12.3456, false); },
          Packet ({ { 0, "bb 44 00 00 02 00 01 02" },
                    { 8, "01 00 00 00 02 00 00 00 00 00 00 00 00 00 7a 44 00 00 00 3f eb 03 00 00 3a 30 00 00" } }) },
        { "SendMist", [] (L* l) { return L::SendMist (l, 1, 2, 1, false); },
          Packet ({ { 0, "bb 46 00 00 01 00 01 03" }, { 8, "01 00 00 00 02 00 00 00" } }) },
        { "SendFlood with the variant", [] (L* l) { return L::SendFlood (l, 1, 2, 0, true); },
          Packet ({ { 0, "bb 49 00 00 00 00 01 05" }, { 8, "01 00 00 00 02 00 00 00" } }) },
        { "SendOutput with the variant", [] (L* l) { return L::SendOutput (l, 1, 2, 4, 1, true); },
          Packet ({ { 0, "bb 41 00 00 00 00 01 fd" }, { 8, "01 00 00 00 02 00 00 00 04 00 00 00 01 00 00 00" } }) },
        { "SendPWM", [] (L* l) { return L::SendPWM (l, 1, 2, 2, 1000.0, 25.5, false); },
          Packet ({ { 0, "bb 40 00 00 01 00 01 fd" },
                    { 8, "01 00 00 00 02 00 00 00 02 00 00 00 10 27 00 00 9c 63 00 00" } }) },
        { "SendMotorsEnable with the variant", [] (L* l) { return L::SendMotorsEnable (l, 1, 2, 1, true); },
          Packet ({ { 0, "bb 52 00 00 01 00 01 0f" }, { 8, "01 00 00 00 02 00 00 00" } }) },
        { "SendLimitsEnable", [] (L* l) { return L::SendLimitsEnable (l, 1, 2, 0, false); },
          Packet ({ { 0, "bb 53 00 00 00 00 01 0f" }, { 8, "01 00 00 00 02 00 00 00" } }) },
        { "SendExtOut with data", [] (L* l) { return L::SendExtOut (l, 1, 2, 2, 0, threeBytes, 3, 100, 4); },
          Packet ({ { 0, "bb 55 00 00 00 00 01 11" },
                    { 8, "01 00 00 00 02 00 00 00 02 00 00 00 03 00 00 00 64 00 00 00 04 00 00 00 aa bb cc" } }) },
        { "SendExtOut with a mode", [] (L* l) { return L::SendExtOut (l, 1, 2, 1, 3, &five, 1, 0, 0); },
          Packet ({ { 0, "bb 55 00 00 00 00 01 11" },
                    { 8, "01 00 00 00 02 00 00 00 01 00 03 00 01 00 00 00 00 00 00 00 00 00 00 00 01" } }) },
        { "SendSerial", [] (L* l) { return L::SendSerial (l, 1, 2, 1, twoChars, 2, 7, 8); },
          Packet ({ { 0, "bb 56 00 00 00 00 01 12" },
                    { 8, "01 00 00 00 02 00 00 00 01 00 00 00 02 00 00 00 07 00 00 00 08 00 00 00 41 42" } }) },
        { "SendI2C", [] (L* l) { return L::SendI2C (l, 1, 2, 0x50, &one, 1, 10, 2); },
          Packet ({ { 0, "bb 57 00 00 00 00 01 13" },
                    { 8, "01 00 00 00 02 00 00 00 50 00 00 00 01 00 00 00 0a 00 00 00 02 00 00 00 01" } }) },
        { "SendOption", [] (L* l) { return L::SendOption (l, 1, 2, 1, 2.5f, -3); },
          Packet ({ { 0, "bb 50 00 00 00 00 01 0c" }, { 8, "01 00 00 00 02 00 00 00 01 fd 00 00 00 00 20 40" } }) },
        { "SendProbeTrigger", [] (L* l) { return L::SendProbeTrigger (l); }, Packet ({ { 0, "bb 58 00 00 00 00 01 14" } }) },
        { "SendTHCTrigger", [] (L* l) { return L::SendTHCTrigger (l, 3, 4); },
          Packet ({ { 0, "bb 59 00 00 00 00 01 15" }, { 12, "03 04" } }) },
        { "SendNetParams", [] (L* l) { return L::SendNetParams (l, true, mac, 0x1401A8C0, 0x00FFFFFF, 4357); },
          Packet ({ { 0, "bb 02 00 00 01 00 01 bf" },
                    { 8, "01 00 1a 0b 05 ff 10 00 c0 a8 01 14 ff ff ff 00 05 11 00 00" } }) },
    };
}
} // namespace

// Runs each table entry against its own device and link. Sharing a link would advance the sequence
// number, and with it the checksum, from one case to the next.
TEST (DeviceLinkPacket, EveryRequestMatchesItsHandWorkedBytes)
{
    for (const auto& c : goldenCases())
    {
        FakeController::FakeLarchDevice device;
        FakeController::FakeLarchUsb usb;
        usb.AddDevice (device);
        auto link = MakeUsbLink (usb);

        // Results below zero are errors here; the call has to succeed as well as send the right
        // bytes.
        EXPECT_GE (c.call (link.get()), 0) << c.name;
        const auto sent = device.GetLastRequest();
        // An empty string means the packets are equal; otherwise the text describes the mismatch.
        EXPECT_EQ (FirstDifference (sent, c.expected), "") << c.name;
    }
}

// A refused packet must leave the request buffer as it was, and an accepted one must replace all
// of it.
TEST (DeviceLinkPacket, PreparePacketRefusesWithoutTouchingTheRequest)
{
    EXPECT_EQ (DeviceLinkCls::PreparePacket (nullptr, 1, 0, 0), errNoLink);

    DeviceLinkCls link;
    // The fill pattern makes both outcomes visible: it has to survive the refused call and be gone
    // after the accepted one.
    std::memset (link.request, 0x5A, sizeof (link.request));
    // The command has one byte in the header, so 256 is the first number that does not fit and 255
    // below is the last that does.
    EXPECT_EQ (DeviceLinkCls::PreparePacket (&link, 256, 0, 0), errArgument);
    for (uint8_t b : link.request)
        ASSERT_EQ (b, 0x5A);

    // Sequence number and checksum are still zero at this point; they are filled in when the
    // packet is transferred. The arguments show the byte order: 0x1234 goes out as 34 12.
    EXPECT_EQ (DeviceLinkCls::PreparePacket (&link, 255, 0x1234, 0xFFFF), resultOk);
    EXPECT_EQ (FirstDifference (std::vector<uint8_t> (link.request, link.request + 512),
                                Packet ({ { 0, "bb ff 34 12 ff ff 00 00" } })), "");
}

// Calls whose arguments or setup block rule them out have to return before anything reaches the
// device. The request count at the end covers all of them together.
TEST (DeviceLinkPacket, ArgumentChecksSendNothing)
{
    FakeController::FakeLarchDevice device;
    FakeController::FakeLarchUsb usb;
    usb.AddDevice (device);
    auto link = MakeUsbLink (usb, subTypeLarch9, 0);    // a setup block that forbids motion
    // The data of SendExtOut and SendSerial starts at byte 32 of a 512-byte packet, which leaves
    // 480 bytes; 481 is one too many.
    const uint8_t big[481] = {};
    const int32_t steps[9] = {};
    const uint8_t batch[504] = {};

    // The missing link is reported before the range is looked at, since the setup block lives in
    // the link.
    EXPECT_EQ (DeviceLinkCls::SendMove (nullptr, 0, 0, 0, 0, 0, 0, steps, nullptr, 0), errNoLink);
    EXPECT_EQ (DeviceLinkCls::SendMove (link.get(), 0, 0, 0, 0, 0, 0, steps, nullptr, 0), errRange);
    EXPECT_EQ (DeviceLinkCls::SendBegin (link.get(), 0, 0, 0), errRange);
    EXPECT_EQ (DeviceLinkCls::SendAbort (link.get()), errRange);
    EXPECT_EQ (DeviceLinkCls::SendMoveBatch (link.get(), batch), errRange);
    // The first setup word is a timer frequency: zero forbade motion above, and one more than the
    // maximum has to be refused too.
    PacketBytes::PutU32 (link->setup, 0, maxTimerFrequency + 1);
    EXPECT_EQ (DeviceLinkCls::SendBegin (link.get(), 0, 0, 0), errRange);
    EXPECT_EQ (DeviceLinkCls::SendExtOut (link.get(), 0, 0, 1, 0, big, 481, 0, 0), errRange);
    EXPECT_EQ (DeviceLinkCls::SendSerial (link.get(), 0, 0, 0, big, 481, 0, 0), errRange);
    // A length of 1 without data is a range error, not a read through the null pointer.
    EXPECT_EQ (DeviceLinkCls::SendI2C (link.get(), 0, 0, 0, nullptr, 1, 0, 0), errRange);
    // A delay of zero or less counts as done: the result is ok although no packet goes out.
    EXPECT_EQ (DeviceLinkCls::SendDelay (link.get(), 0, 0, 0.0), resultOk);
    EXPECT_EQ (DeviceLinkCls::SendDelay (link.get(), 0, 0, -1.0), resultOk);
    EXPECT_EQ (device.GetRequestCount(), 0);
}

//==============================================================================
// Exchange rules over USB, with replies scripted byte by byte

namespace
{
struct ScriptedLink
{
    // Declared before link, because link is built from it and has to be destroyed first.
    ScriptedUsb usb;
    std::unique_ptr<DeviceLinkCls> link = MakeUsbLink (usb);

    // One complete exchange with a plain identity read. The replies must be queued beforehand,
    // since the transfer reads them before it returns.
    int Exchange()
    {
        DeviceLinkCls::PreparePacket (link.get(), cmdRead, 0, readIdentity);
        return DeviceLinkCls::TransferPacket (link.get());
    }
};
} // namespace

// The sequence number is one byte that advances per exchange, not per write. A repeat has to carry
// the old number, or the device could not tell it from a new request.
TEST (DeviceLinkExchange, TheSequenceWrapsAfter255AndResendsKeepIt)
{
    ScriptedLink s;
    for (int i = 1; i <= 256; ++i)
    {
        // The cast does the wrapping: 255 stays 255 and 256 becomes 0.
        const uint8_t seq = (uint8_t) i;       // the 256th request carries 0
        s.usb.Answer (seq);
        ASSERT_EQ (s.Exchange(), resultOk) << i;
        ASSERT_EQ (s.usb.writes.back()[6], seq);
    }
    EXPECT_EQ (s.usb.writes.back()[6], 0);

    // Refused twice: the same packet goes out three times with the same number.
    s.usb.writes.clear();
    // The previous exchange ended on 0, so this one carries 1, and all three answers have to carry
    // it too.
    s.usb.Answer (1, replyRefused);
    s.usb.Answer (1, replyRefusedBusy);
    s.usb.Answer (1);
    EXPECT_EQ (s.Exchange(), resultOk);
    ASSERT_EQ (s.usb.writes.size(), 3u);
    // Compares whole packets, so the checksum and the body must be unchanged as well as the
    // number.
    EXPECT_EQ (s.usb.writes[0], s.usb.writes[2]);
    // Two resends in all: the 256 exchanges before were each answered at the first write and added
    // none.
    EXPECT_EQ (s.link->RetriesSendCnt, 2);
}

// Reading past a reply costs a receive attempt but does not send again. Here four attempts go by,
// one each for the old number, the checksum, the status and the time-out, and the fifth read
// brings the answer.
TEST (DeviceLinkExchange, OnlyTheRequestsOwnAnswerIsTaken)
{
    ScriptedLink s;
    // A late answer to an earlier request (right checksum, other number), a
    // reply with a broken checksum and an unknown status are all read past.
    auto broken = ScriptedUsb::Reply (1);
    // Flips the checksum byte alone, so the sequence number and status still look right and the
    // checksum has to be what rejects it.
    broken[7] ^= 0xFF;
    s.usb.Answer (0);
    s.usb.reads.push_back ({ UsbResult::ok, broken });
    s.usb.Answer (1, 0x55);
    s.usb.TimeOut();
    s.usb.Answer (1, replyDuplicate);
    // A duplicate status is a valid end of the exchange: the device had already executed this
    // request. It has its own result code and counter.
    EXPECT_EQ (s.Exchange(), resultDuplicate);
    EXPECT_EQ (s.usb.writes.size(), 1u);
    EXPECT_EQ (s.link->RetriesReadCnt, 4);
    EXPECT_EQ (s.link->DuplicateCnt, 1);
    EXPECT_EQ (s.link->CommCnt, 1);
}

TEST (DeviceLinkExchange, AReplyOfTheWrongLengthIsReadPast)
{
    // This request's sequence number and a good header, but not the whole
    // packet (or more than it): counted, then the next read is the answer.
    for (const int length : { 300, 8, 511 })
    {
        // A new link per length, so that the sequence number is 1 again and the counters start at
        // zero. The lengths are a partial packet, a bare header and one byte less than the full
        // 512.
        ScriptedLink s;
        s.usb.Answer (1, replyAck, length);
        s.usb.Answer (1);
        EXPECT_EQ (s.Exchange(), resultOk) << length;
        EXPECT_EQ (s.link->MalformedCnt, 1) << length;
        EXPECT_EQ (s.link->RetriesReadCnt, 1) << length;
        EXPECT_EQ (s.usb.writes.size(), 1u) << length;
    }
}

TEST (DeviceLinkExchange, FailuresEndTheExchange)
{
    {
        // Nothing but time-outs: four writes of twelve reads each.
        ScriptedLink s;
        // With nothing queued each read times out.
        EXPECT_EQ (s.Exchange(), errNoReply);
        EXPECT_EQ (s.usb.writes.size(), 4u);
        // One error for the exchange as a whole, but three resends, since the first of the four
        // writes is not a retry.
        EXPECT_EQ (s.link->ErrorTransferCnt, 1);
        EXPECT_EQ (s.link->RetriesSendCnt, 3);
    }
    {
        // A read error writes again; failed writes count against the four.
        ScriptedLink s;
        s.usb.failWrites = 3;
        s.usb.Fail();
        s.usb.Answer (1);
        EXPECT_EQ (s.Exchange(), errNoReply);
        // Failed writes are recorded too. Three fail, the fourth goes through and meets the read
        // error, and no write is left, so the queued answer is never read.
        EXPECT_EQ (s.usb.writes.size(), 4u);
    }
    {
        ScriptedLink s;
        // The fourth write is still allowed, so three failures in a row can be recovered from.
        s.usb.failWrites = 3;
        s.usb.Answer (1);
        EXPECT_EQ (s.Exchange(), resultOk);
    }
    DeviceLinkCls noTransport;
    // A known type without a transport and an unknown type give different codes; the unknown type
    // shares its code with a null link.
    noTransport.Type = linkUsb;
    EXPECT_EQ (DeviceLinkCls::TransferPacket (&noTransport), errNoTransport);
    noTransport.Type = 7;
    EXPECT_EQ (DeviceLinkCls::TransferPacket (&noTransport), errNullLink);
    EXPECT_EQ (DeviceLinkCls::TransferPacket (nullptr), errNullLink);
}

// A status reply can announce a second one, which ReadStatus then fetches in an exchange of its
// own with the next sequence number.
TEST (DeviceLinkExchange, FollowUpFetchesTheSecondStatus)
{
    ScriptedLink s;
    auto first = ScriptedUsb::Reply (1);
    first[5] = 1;                               // the device holds a second status
    // The flag changed a header byte, so the checksum has to be worked out again. It covers the
    // header alone, which is why the free slots can be written afterwards.
    first[7] = PacketBytes::HeaderChecksum (first.data());
    PacketBytes::PutU16 (first.data(), 8, 77);  // free slots
    auto second = ScriptedUsb::Reply (2);
    // Byte 12 of the reply is byte 4 of statusB, because the 8 header bytes are not stored with
    // it.
    PacketBytes::PutI32 (second.data(), 12, 100010);
    s.usb.reads.push_back ({ UsbResult::ok, first });
    s.usb.reads.push_back ({ UsbResult::ok, second });

    EXPECT_EQ (DeviceLinkCls::ReadStatus (s.link.get()), resultOk);
    EXPECT_EQ (s.link->GetFreeSlots(), 77);
    EXPECT_EQ (s.link->statusBFlag, 1);
    EXPECT_EQ (PacketBytes::GetI32 (s.link->statusB, 4), 100010);
    ASSERT_EQ (s.usb.writes.size(), 2u);
    EXPECT_EQ (s.usb.writes[1][4], readStatusB);

    // A status with more free slots than the device has is a broken reply.
    auto bad = ScriptedUsb::Reply (3);
    PacketBytes::PutU16 (bad.data(), 8, 129);
    s.usb.reads.push_back ({ UsbResult::ok, bad });
    // The rejected reply is read past, and the silence after it ends the exchange. The last good
    // count of 77 has to stay in place.
    EXPECT_EQ (DeviceLinkCls::ReadStatus (s.link.get()), errNoReply);
    EXPECT_EQ (s.link->GetFreeSlots(), 77);
}

// For a request after which no answer is expected. All four writes go out and the result is
// errNoReply even though none of them failed, so that code is the normal outcome here.
TEST (DeviceLinkExchange, SendPacketNoReplyWritesFourTimes)
{
    ScriptedLink s;
    DeviceLinkCls::PreparePacket (s.link.get(), cmdRevertFirmware, 0, revertArg2);
    EXPECT_EQ (DeviceLinkCls::SendPacketNoReply (s.link.get()), errNoReply);
    EXPECT_EQ (s.usb.writes.size(), 4u);
    EXPECT_EQ (s.link->RetriesSendCnt, 3);
    EXPECT_EQ (s.link->ErrorTransferCnt, 1);
}
