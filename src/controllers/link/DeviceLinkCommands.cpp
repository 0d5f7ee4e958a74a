// The command functions of DeviceLinkCls: one per controller command, each
// filling the request's payload (offsets count from the start of the packet)
// and filing the reply's payload into the link's blocks.

#include "controllers/link/DeviceLinkCls.h"

#include "controllers/link/PacketBytes.h"
#include "core/AppServices.h"

#include <cmath>
#include <cstring>

using namespace LinkProtocol;
using namespace PacketBytes;

namespace
{
// Request offsets shared by the buffered commands
constexpr int offIndex = 8;
// The 32-bit fields follow one another at steps of 4 bytes. Narrower values are packed inside a
// field, as SendExtOut does with port and mode in bytes 16 to 19.
constexpr int offLine = 12;
constexpr int offArgA = 16;
constexpr int offArgB = 20;
constexpr int offArgC = 24;
constexpr int offArgD = 28;
constexpr int offData = 32;
// Follows the nine 32-bit step deltas: 32 + 9 * 4 = 68.
constexpr int offBacklash = 68;
// The nine 16-bit backlash values end at byte 85 (68 + 9 * 2 = 86). Bytes 86 and 87 stay zero,
// which puts this 32-bit field on a multiple of 4.
constexpr int offLargest = 88;

// The variant of a command has the number directly above the plain one, so the two numbers have to
// stay adjacent in the protocol's command list.
int variantOf (int command, bool variant) noexcept { return variant ? command + 1 : command; }

// Fills bytes 8 to 15. Call it after PreparePacket, which clears the request and would wipe these
// fields.
void putIndexLine (uint8_t* p, int32_t index, int32_t line) noexcept
{
    PutI32 (p, offIndex, index);
    PutI32 (p, offLine, line);
}
} // namespace

//==============================================================================
bool DeviceLinkCls::motionAllowed (const DeviceLinkCls* link) noexcept
{
    // The frequency comes from the setup block, which starts as zeros. Begin, abort and moves are
    // therefore refused with errRange until ReadSetup or SendSetupRecord has filed a block with a
    // frequency in range. The link is dereferenced here, so callers test it for null first.
    const uint32_t f = link->GetTimerFrequency();
    return f >= 1 && f <= maxTimerFrequency;
}

int DeviceLinkCls::followUp (int result)
{
    // A duplicate (1) is passed on like a failure code: its reply is not filed, and status block A
    // keeps its earlier content.
    if (result != resultOk)
        return result;

    // The free-slot count drives how much the controller queues: a count the
    // device cannot have is a broken reply, and filing it would overfill the
    // buffer, so the exchange ends there.
    const uint32_t freeSlots = GetU16 (reply, offPayload);
    // A count equal to deviceSlots is still accepted; one more is refused.
    if (freeSlots > (uint32_t) deviceSlots)
    {
        ++MalformedCnt;
        Corvantix::GetAppServices().LogAddLine ("Controller link: a status reported " + juce::String ((int) freeSlots)
                                                    + " free slots of " + juce::String (deviceSlots), true);
        // Status block A keeps the previous status. The caller sees a failure although the device
        // did acknowledge the command.
        return errNoReply;
    }
    {
        // The lock covers just this copy, because CopyStatusA may read the block from another
        // thread. The reply buffer belongs to the running exchange and needs no lock.
        const juce::SpinLock::ScopedLockType sl (statusLock);
        std::memcpy (statusA, reply + offPayload, sizeof (statusA));
    }
    // This comes after the copy into block A because ReadStatusB runs a new exchange that
    // overwrites both request and reply. Its result then replaces the command's, so a failed
    // second read is reported even though the command itself was acknowledged.
    if (reply[offSecondStatus] != 0)
        return ReadStatusB (this);
    return result;
}

int DeviceLinkCls::exchangeWithStatus()
{
    return followUp (TransferPacket (this));
}

//==============================================================================
// Reads

int DeviceLinkCls::ReadIdentity (DeviceLinkCls* link)
{
    // PreparePacket also does the null check, so the link must not be touched before it has
    // returned resultOk. Argument 2 selects which block the read command fetches.
    const int p = PreparePacket (link, cmdRead, 0, readIdentity);
    if (p != resultOk)
        return p;
    const int r = TransferPacket (link);
    if (r == resultOk)
        std::memcpy (link->identity, link->reply + offPayload, sizeof (link->identity));
    return r;
}

int DeviceLinkCls::ReadStatus (DeviceLinkCls* link)
{
    const int p = PreparePacket (link, cmdRead, 0, readStatus);
    // Going through followUp means that a plain status poll also fetches a waiting second status
    // into block B.
    return p != resultOk ? p : link->exchangeWithStatus();
}

int DeviceLinkCls::ReadStatusB (DeviceLinkCls* link)
{
    const int p = PreparePacket (link, cmdRead, 0, readStatusB);
    if (p != resultOk)
        return p;
    // Uses TransferPacket directly. followUp would take the first word of this reply for a
    // free-slot count and could call back into this function.
    const int r = TransferPacket (link);
    if (r == resultOk)
    {
        std::memcpy (link->statusB, link->reply + offPayload, sizeof (link->statusB));
        // Set after the copy, so the flag stands for a complete block. The command functions do
        // not clear it, and a newer second status overwrites the one held here.
        link->statusBFlag = 1;
    }
    return r;
}

int DeviceLinkCls::ReadSetup (DeviceLinkCls* link)
{
    const int p = PreparePacket (link, cmdRead, 0, readSetup);
    if (p != resultOk)
        return p;
    // Word 0 of this block is the timer frequency that motionAllowed tests, so this read has to
    // succeed before a sequence can begin or moves can be sent.
    const int r = TransferPacket (link);
    if (r == resultOk)
        std::memcpy (link->setup, link->reply + offPayload, sizeof (link->setup));
    return r;
}

int DeviceLinkCls::ReadFullIdentity (DeviceLinkCls* link)
{
    const int p = PreparePacket (link, cmdRead, 0, readFullIdentity);
    // The payload is not copied into a block of its own. It stays in link->reply, and the caller
    // has to take it from there before the next exchange overwrites it.
    return p != resultOk ? p : TransferPacket (link);
}

int DeviceLinkCls::SetEStop (DeviceLinkCls* link, bool on)
{
    // There is no motionAllowed test here, so an emergency stop can be sent before the setup block
    // has been read.
    const int p = PreparePacket (link, cmdEStop, 0, on ? estopOn : estopOff);
    return p != resultOk ? p : link->exchangeWithStatus();
}

int DeviceLinkCls::ResetController (DeviceLinkCls* link)
{
    const int p = PreparePacket (link, cmdReset, 0, 0);
    // The answer is awaited but not filed as a status, so block A is unchanged afterwards.
    return p != resultOk ? p : TransferPacket (link);
}

//==============================================================================
// Sequence and motion

int DeviceLinkCls::SendSync (DeviceLinkCls* link, int32_t index, int32_t line, bool wait)
{
    const int p = PreparePacket (link, cmdSync, wait ? 0 : syncNoWait, 0);
    if (p != resultOk)
        return p;
    putIndexLine (link->request, index, line);
    return link->exchangeWithStatus();
}

int DeviceLinkCls::SendBegin (DeviceLinkCls* link, int32_t index, int32_t line, int32_t startParam)
{
    // The null test comes first because motionAllowed reads through the link.
    if (link == nullptr)
        return errNoLink;
    if (! motionAllowed (link))
        return errRange;
    // The result can be dropped here: the link is known to be non-null, which leaves an
    // out-of-range command number as the other documented failure, and the command is a constant.
    PreparePacket (link, cmdSequence, 0, sequenceBegin);
    putIndexLine (link->request, index, line);
    PutI32 (link->request, offArgA, startParam);
    return link->exchangeWithStatus();
}

int DeviceLinkCls::SendAbort (DeviceLinkCls* link)
{
    if (link == nullptr)
        return errNoLink;
    if (! motionAllowed (link))
        return errRange;
    PreparePacket (link, cmdSequence, 0, sequenceAbort);
    // An abort belongs to no buffered entry, so -1 stands where other commands carry their index.
    // The line field stays zero.
    PutI32 (link->request, offIndex, -1);
    return link->exchangeWithStatus();
}

int DeviceLinkCls::SendMoveBatch (DeviceLinkCls* link, const uint8_t* batch)
{
    if (link == nullptr)
        return errNoLink;
    if (batch == nullptr || ! motionAllowed (link))
        return errRange;
    PreparePacket (link, cmdMove, 0, 0);
    // The batch is copied as it stands and must provide batchSize bytes. The header is the same as
    // for SendMove, so what distinguishes a batch from a single move has to be inside these bytes.
    std::memcpy (link->request + offPayload, batch, batchSize);
    return link->exchangeWithStatus();
}

int DeviceLinkCls::SendMove (DeviceLinkCls* link, int32_t index, int32_t line, uint8_t flags, float velocity,
                             float acceleration, int32_t stepPeriod, const int32_t* steps, const int16_t* backlash,
                             int32_t largestSteps)
{
    if (link == nullptr)
        return errNoLink;
    if (steps == nullptr || ! motionAllowed (link))
        return errRange;
    PreparePacket (link, cmdMove, 0, 0);
    uint8_t* p = link->request;
    putIndexLine (p, index, line);
    PutU8 (p, offArgA, flags);          // bytes 17 to 19 stay zero: record type 0, a single move
    PutFloat (p, offArgB, velocity);
    PutFloat (p, offArgC, acceleration);
    PutI32 (p, offArgD, stepPeriod);
    // Steps must hold nine entries, and so must backlash when it is given. For i = 8 the delta
    // goes to bytes 64 to 67 and the backlash to bytes 84 and 85, just below offLargest. Without a
    // backlash array zeros are sent.
    for (int i = 0; i < 9; ++i)
    {
        PutI32 (p, offData + 4 * i, steps[i]);
        PutI16 (p, offBacklash + 2 * i, backlash != nullptr ? backlash[i] : 0);
    }
    PutI32 (p, offLargest, largestSteps);
    return link->exchangeWithStatus();
}

int DeviceLinkCls::SendSetPosition (DeviceLinkCls* link, int32_t index, int32_t line, int32_t mask, const int32_t* steps)
{
    const int r = PreparePacket (link, cmdSetPosition, 0, 0);
    if (r != resultOk)
        return r;
    // Tested after PreparePacket, so a null link is reported before null steps. The request has
    // already been cleared when errRange is returned.
    if (steps == nullptr)
        return errRange;
    putIndexLine (link->request, index, line);
    PutI32 (link->request, offArgA, mask);
    // The nine values fill bytes 20 to 55, running on through the positions that other commands
    // use for arguments C, D and data.
    for (int i = 0; i < 9; ++i)
        PutI32 (link->request, offArgB + 4 * i, steps[i]);
    return link->exchangeWithStatus();
}

int DeviceLinkCls::SendProbe (DeviceLinkCls* link, int32_t index, int32_t line, int32_t mode)
{
    const int r = PreparePacket (link, cmdProbe, 0, 0);
    if (r != resultOk)
        return r;
    putIndexLine (link->request, index, line);
    PutI32 (link->request, offArgA, mode);
    return link->exchangeWithStatus();
}

int DeviceLinkCls::SendDelay (DeviceLinkCls* link, int32_t index, int32_t line, double seconds)
{
    // The negated comparison catches NaN because comparing NaN with anything gives false. This
    // returns before the link is looked at: nothing is sent, no status is filed, and even a null
    // link gives resultOk.
    if (! (seconds > 0.0))
        return resultOk;    // nothing to wait for (NaN included)
    const int r = PreparePacket (link, cmdDelay, 0, 0);
    if (r != resultOk)
        return r;
    putIndexLine (link->request, index, line);
    // Sent in milliseconds, so 1.5 s goes out as 1500. The limit is tested on the seconds, before
    // scaling, so a huge value does not reach the integer conversion.
    PutI32 (link->request, offArgA, seconds > maxDelaySeconds ? maxDelayMs : RoundToInt32 (seconds * 1000.0));
    return link->exchangeWithStatus();
}

//==============================================================================
// Spindle, coolant, outputs

namespace
{
// Shared by both spindle commands and fills bytes 20 to 35. Frequency is sent in tenths of a hertz
// and duty in thousandths of a percent: 1000 Hz becomes 10000 and 50 % becomes 50000.
void putSpindleValues (uint8_t* p, float speed, float ratio, double frequencyHz, double dutyPercent) noexcept
{
    PutFloat (p, offArgB, speed);
    PutFloat (p, offArgC, ratio);
    PutI32 (p, offArgD, RoundToInt32 (frequencyHz * 10.0));
    PutI32 (p, offData, RoundToInt32 (dutyPercent * 1000.0));
}
} // namespace

int DeviceLinkCls::SendSpindle (DeviceLinkCls* link, int32_t index, int32_t line, int32_t direction, float speed,
                                float ratio, double frequencyHz, double dutyPercent, bool variant)
{
    const int r = PreparePacket (link, variantOf (cmdSpindle, variant), 0, 0);
    if (r != resultOk)
        return r;
    putIndexLine (link->request, index, line);
    // The cast through int8_t keeps the sign within one byte: -1 is written as 0xFF. Bytes 17 to
    // 19 stay zero.
    PutU8 (link->request, offArgA, static_cast<uint32_t> (static_cast<int8_t> (direction)));
    putSpindleValues (link->request, speed, ratio, frequencyHz, dutyPercent);
    return link->exchangeWithStatus();
}

int DeviceLinkCls::SendSpindleCmd (DeviceLinkCls* link, int32_t index, int32_t line, int32_t direction, float speed,
                                   float ratio, double frequencyHz, double dutyPercent, bool variant)
{
    // Here the direction travels in argument 2 of the header. Bytes 16 to 19 stay zero, and the
    // remaining values keep the same offsets as in SendSpindle.
    const int r = PreparePacket (link, variantOf (cmdSpindleCmd, variant), 0, direction);
    if (r != resultOk)
        return r;
    putIndexLine (link->request, index, line);
    putSpindleValues (link->request, speed, ratio, frequencyHz, dutyPercent);
    return link->exchangeWithStatus();
}

int DeviceLinkCls::sendSwitch (DeviceLinkCls* link, int command, int32_t index, int32_t line, int32_t arg2)
{
    // The switch state goes out as argument 2 just as the caller gave it, without being reduced to
    // 0 or 1.
    const int r = PreparePacket (link, command, 0, arg2);
    if (r != resultOk)
        return r;
    putIndexLine (link->request, index, line);
    return link->exchangeWithStatus();
}

int DeviceLinkCls::SendMist (DeviceLinkCls* link, int32_t index, int32_t line, int32_t on, bool variant)
{
    return sendSwitch (link, variantOf (cmdMist, variant), index, line, on);
}

int DeviceLinkCls::SendFlood (DeviceLinkCls* link, int32_t index, int32_t line, int32_t on, bool variant)
{
    return sendSwitch (link, variantOf (cmdFlood, variant), index, line, on);
}

int DeviceLinkCls::SendMotorsEnable (DeviceLinkCls* link, int32_t index, int32_t line, int32_t on, bool variant)
{
    return sendSwitch (link, variantOf (cmdMotorsEnable, variant), index, line, on);
}

int DeviceLinkCls::SendLimitsEnable (DeviceLinkCls* link, int32_t index, int32_t line, int32_t on, bool variant)
{
    return sendSwitch (link, variantOf (cmdLimitsEnable, variant), index, line, on);
}

int DeviceLinkCls::SendOutput (DeviceLinkCls* link, int32_t index, int32_t line, int32_t output, int32_t state,
                               bool variant)
{
    // SendPWM uses the same command number; argument 2 tells the device which of the two payload
    // layouts follows.
    const int r = PreparePacket (link, variantOf (cmdOutput, variant), 0, outputPlain);
    if (r != resultOk)
        return r;
    putIndexLine (link->request, index, line);
    PutI32 (link->request, offArgA, output);
    PutI32 (link->request, offArgB, state);
    return link->exchangeWithStatus();
}

int DeviceLinkCls::SendPWM (DeviceLinkCls* link, int32_t index, int32_t line, int32_t output, double frequencyHz,
                            double dutyPercent, bool variant)
{
    const int r = PreparePacket (link, variantOf (cmdOutput, variant), 0, outputPwm);
    if (r != resultOk)
        return r;
    putIndexLine (link->request, index, line);
    PutI32 (link->request, offArgA, output);
    // Same scaling as for the spindle: 5000 Hz is sent as 50000 and a duty of 12.5 % as 12500. The
    // frequency takes the place where SendOutput puts the state.
    PutI32 (link->request, offArgB, RoundToInt32 (frequencyHz * 10.0));
    PutI32 (link->request, offArgC, RoundToInt32 (dutyPercent * 1000.0));
    return link->exchangeWithStatus();
}

//==============================================================================
// Ports and buses

namespace
{
/** The common tail of the data commands: lengths, reply request and data. */
void putDataBlock (uint8_t* p, int lengthOffset, uint32_t length, int32_t replyIndex, int32_t replyLength,
                   const uint8_t* data) noexcept
{
    // The three words take 12 bytes from lengthOffset, while the data starts at offData
    // regardless. An offset of 20 just fits, as 20 + 12 = 32; a larger one would be overwritten by
    // the data. Length is not checked here, so the caller has to limit it first.
    PutI32 (p, lengthOffset, static_cast<int32_t> (length));
    PutI32 (p, lengthOffset + 4, replyIndex);
    PutI32 (p, lengthOffset + 8, replyLength);
    std::memcpy (p + offData, data, length);
}
} // namespace

int DeviceLinkCls::SendExtOut (DeviceLinkCls* link, int32_t index, int32_t line, int32_t port, int32_t mode,
                               const uint8_t* data, uint32_t length, int32_t replyIndex, int32_t replyLength)
{
    if (link == nullptr)
        return errNoLink;
    // Null data is refused even with length 0. The length limit protects the copy below: from byte
    // 32 on, a 512-byte packet has room for 480 bytes.
    if (data == nullptr || length > (uint32_t) maxDataLength)
        return errRange;
    PreparePacket (link, cmdExtOut, 0, 0);
    uint8_t* p = link->request;
    putIndexLine (p, index, line);
    // Port and mode share one 32-bit field, as bytes 16 to 17 and 18 to 19.
    PutU16 (p, offArgA, static_cast<uint32_t> (port));
    PutU16 (p, offArgA + 2, static_cast<uint32_t> (mode));
    PutI32 (p, offArgB, static_cast<int32_t> (length));
    PutI32 (p, offArgC, replyIndex);
    PutI32 (p, offArgD, replyLength);
    // With a non-zero mode the data shrinks to one byte of 0 or 1 taken from the first data byte,
    // while the length field keeps the caller's value. Data {5, 9} with length 2 sends a 1 at byte
    // 32 and a length of 2. With length 0 the byte is 0 and data is not read.
    if (mode != 0)
        p[offData] = (length > 0 && data[0] != 0) ? 1 : 0;
    else
        std::memcpy (p + offData, data, length);
    return link->exchangeWithStatus();
}

int DeviceLinkCls::SendSerial (DeviceLinkCls* link, int32_t index, int32_t line, int32_t port, const uint8_t* data,
                               uint32_t length, int32_t replyIndex, int32_t replyLength)
{
    if (link == nullptr)
        return errNoLink;
    if (data == nullptr || length > (uint32_t) maxDataLength)
        return errRange;
    PreparePacket (link, cmdSerial, 0, 0);
    putIndexLine (link->request, index, line);
    PutI32 (link->request, offArgA, port);
    // Places length, reply index and reply length in bytes 20 to 31, directly before the data.
    putDataBlock (link->request, offArgB, length, replyIndex, replyLength, data);
    return link->exchangeWithStatus();
}

int DeviceLinkCls::SendI2C (DeviceLinkCls* link, int32_t index, int32_t line, int32_t address, const uint8_t* data,
                            uint32_t length, int32_t replyIndex, int32_t replyLength)
{
    if (link == nullptr)
        return errNoLink;
    if (data == nullptr || length > (uint32_t) maxDataLength)
        return errRange;
    PreparePacket (link, cmdI2C, 0, 0);
    putIndexLine (link->request, index, line);
    // The address takes the place of the port in SendSerial. The rest of the layout is identical,
    // so the command number is what tells the two apart.
    PutI32 (link->request, offArgA, address);
    putDataBlock (link->request, offArgB, length, replyIndex, replyLength, data);
    return link->exchangeWithStatus();
}

int DeviceLinkCls::SendOption (DeviceLinkCls* link, int32_t index, int32_t line, int32_t on, float value,
                               int32_t byteArg)
{
    const int r = PreparePacket (link, cmdOption, 0, 0);
    if (r != resultOk)
        return r;
    putIndexLine (link->request, index, line);
    PutU8 (link->request, offArgA, static_cast<uint32_t> (on));
    // Narrowed with its sign, so -1 becomes 0xFF in byte 17. Bytes 18 and 19 stay zero.
    PutU8 (link->request, offArgA + 1, static_cast<uint32_t> (static_cast<int8_t> (byteArg)));
    PutFloat (link->request, offArgB, value);
    return link->exchangeWithStatus();
}

int DeviceLinkCls::SendProbeTrigger (DeviceLinkCls* link)
{
    const int r = PreparePacket (link, cmdProbeTrigger, 0, 0);
    // The payload stays all zero: this command carries no index or line.
    return r != resultOk ? r : link->exchangeWithStatus();
}

int DeviceLinkCls::SendTHCTrigger (DeviceLinkCls* link, int32_t first, int32_t second)
{
    const int r = PreparePacket (link, cmdThcTrigger, 0, 0);
    if (r != resultOk)
        return r;
    // offLine serves as a plain position here: the two values are single bytes at 12 and 13, not a
    // line number, and the index field stays zero.
    PutU8 (link->request, offLine, static_cast<uint32_t> (first));
    PutU8 (link->request, offLine + 1, static_cast<uint32_t> (second));
    return link->exchangeWithStatus();
}

//==============================================================================
// Configuration

int DeviceLinkCls::SendNetParams (DeviceLinkCls* link, bool dhcp, const uint8_t* mac, int32_t ip, int32_t mask,
                                  int32_t port)
{
    const int r = PreparePacket (link, cmdWriteSetup, 0, setupNetParams);
    if (r != resultOk)
        return r;
    if (mac == nullptr)
        return errRange;
    uint8_t* p = link->request;
    PutU8 (p, offPayload, dhcp ? 1u : 0u);
    // The flag is in byte 8 and the six address bytes fill 9 to 14. Byte 15 stays zero, so the IP
    // address starts at 16.
    std::memcpy (p + offPayload + 1, mac, 6);
    PutI32 (p, offArgA, ip);
    PutI32 (p, offArgB, mask);
    PutI32 (p, offArgC, port);
    // The reply carries an identity block instead of a status, so it bypasses followUp and
    // refreshes link->identity.
    const int t = TransferPacket (link);
    if (t == resultOk)
        std::memcpy (link->identity, link->reply + offPayload, sizeof (link->identity));
    return t;
}

int DeviceLinkCls::SendSetupRecord (DeviceLinkCls* link, int record, const uint8_t* payload, int length)
{
    // Checked before PreparePacket, so a refused call leaves the previous request untouched. A
    // null link still takes precedence over a bad argument in the code returned.
    if (record < setupTiming || record > setupDriver || length < 0 || length > payloadSize
        || (length > 0 && payload == nullptr))
        return link == nullptr ? errNoLink : errRange;
    const int r = PreparePacket (link, cmdWriteSetup, 0, record);
    if (r != resultOk)
        return r;
    // A null payload is allowed with length 0, and this test keeps it away from memcpy. After a
    // shorter record the rest of the payload stays zero.
    if (length > 0)
        std::memcpy (link->request + offPayload, payload, (size_t) length);
    const int t = TransferPacket (link);
    // The device answers with its setup block. Filing it also renews the timer frequency, so
    // motionAllowed judges later moves by the new value.
    if (t == resultOk)
        std::memcpy (link->setup, link->reply + offPayload, sizeof (link->setup));
    return t;
}
