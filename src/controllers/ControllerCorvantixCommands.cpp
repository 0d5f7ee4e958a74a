// The buffered commands of ControllerCorvantix: each becomes one request of
// the packet protocol; short moves of one command are packed into batches.

#include "controllers/ControllerCorvantix.h"

#include "controllers/SpindleOutput.h"
#include "controllers/link/PacketBytes.h"
#include "motion/MotionControlBlock.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>

using namespace LinkProtocol;

namespace
{
// Flags above 31 keep a move out of the batch. That includes flagsSync (128), so synchronous moves
// are always sent alone.
constexpr int batchMaxFlags = 31;
constexpr int32_t batchMaxDelta = 32000;
constexpr uint8_t flagsSync = 128;

// Limits a 64-bit step difference to -2147483647..2147483647. The lowest int32 value is left out
// so that the magnitude also fits in 32 bits: -3000000000 becomes -2147483647, whose absolute
// value Move can store in an int32.
int32_t saturate (int64_t v) noexcept
{
    return (int32_t) std::max<int64_t> (std::numeric_limits<int32_t>::min() + 1,
                                        std::min<int64_t> (std::numeric_limits<int32_t>::max(), v));
}
} // namespace

// Fetches the link again for the exchange, since the wait before it may have polled and closed the
// controller. It does not flush the batch: moves still collected there are not sent ahead of this
// command, so a caller that needs them first must call Flush before it.
template <typename Send>
int ControllerCorvantix::buffered (Send send)
{
    if (link.load() == nullptr || ! waitForBufferSpace())
        return 0;
    return finish (send (link.load()));
}

// Factor applied to spindle speeds: 1.0 while the override is disabled, otherwise the control
// block's value, or the stored setting when there is no block.
double ControllerCorvantix::spindleOverrideFactor() const
{
    if (status.ovrdSpindleEnabled == 0)
        return 1.0;
    // The operator changes the override while the engine runs: its value
    // lives in the engine's control block.
    const MotionControlBlock* block = context.controlBlock;
    return block != nullptr ? block->GetSpindleOverride() : settings.speedSpindleOverride;
}

//==============================================================================
int ControllerCorvantix::Synchronize (int32_t index, int32_t line)
{
    return buffered ([&] (DeviceLinkCls* l) { return DeviceLinkCls::SendSync (l, index, line, true); });
}

// Goes out without waiting for a buffer slot, so a full device buffer cannot hold up an emergency
// stop.
int ControllerCorvantix::SetEStop (int32_t on)
{
    DeviceLinkCls* l = link.load();
    if (l == nullptr)
        return 0;
    return finish (DeviceLinkCls::SetEStop (l, on != 0));
}

int ControllerCorvantix::Begin (int32_t index, int32_t line, int32_t startParam, const int32_t* startSteps)
{
    juce::ignoreUnused (startSteps);    // the device's own counters are the start
    DeviceLinkCls* l = link.load();
    if (l == nullptr)
        return 0;
    // Moves left in the batch were computed from the old positions, so they are dropped before the
    // positions are replaced below.
    ClearBuffer();
    for (int i = 0; i < 9; ++i)
    {
        // The start comes from the status block the link already holds; no poll is made for it
        // here. Nine 32-bit positions begin at byte 12 and nine 16-bit backlash values at byte 48,
        // so axis 2 is read from bytes 20 and 52.
        lastPosition[i] = PacketBytes::GetI32 (l->statusA, 12 + 4 * i);
        lastBacklash[i] = PacketBytes::GetI16 (l->statusA, 48 + 2 * i);
    }
    if (! waitForBufferSpace())
        return 0;

    // The cache starts with sent = false while a current setup has sent = true, so the two differ
    // until a torch-height record has gone out once.
    const bool thcChanged = ! (currentThcSetup() == thcCache);
    // The records go in order and the first failure skips the rest. A failure here closes the
    // controller, so no motion begins on a partly updated configuration.
    if (sendTimingRecord() < 0 || sendLimitRecords() < 0 || (thcChanged && sendThcRecord() < 0))
    {
        Close();
        return 0;
    }
    return finish (DeviceLinkCls::SendBegin (link.load(), index, line, startParam));
}

int ControllerCorvantix::Abort()
{
    // A stop never waits for buffer space: it empties the buffer.
    DeviceLinkCls* l = link.load();
    if (l == nullptr)
        return 0;
    // Collected moves are discarded before the abort goes out, so that a later flush cannot send
    // motion from before the stop.
    batch.Clear();
    return finish (DeviceLinkCls::SendAbort (l));
}

// Sends the collected moves as one request, which takes one wait for a buffer slot. An empty batch
// counts as success and causes no exchange.
int ControllerCorvantix::flushBatch()
{
    if (batch.IsEmpty())
    {
        batch.Clear();
        return 1;
    }
    if (! waitForBufferSpace())
        return 0;
    const int r = DeviceLinkCls::SendMoveBatch (link.load(), batch.GetBytes());
    // Emptied whatever the result was, so the same moves are not sent twice.
    batch.Clear();
    return finish (r);
}

int ControllerCorvantix::Flush()
{
    if (link.load() == nullptr)
        return 0;
    return flushBatch();
}

int ControllerCorvantix::ClearBuffer()
{
    batch.Clear();
    return 1;
}

//==============================================================================
int ControllerCorvantix::Move (int32_t index, int32_t line, const int32_t* targetSteps, float velocity,
                               float acceleration, const int16_t* backlash, uint8_t flags)
{
    DeviceLinkCls* l = link.load();
    if (l == nullptr || targetSteps == nullptr)
        return 0;
    const uint32_t timerFrequency = l->GetTimerFrequency();
    // The step period is derived from this frequency, so no move can be timed when it is 0.
    if (timerFrequency == 0)
    {
        Close();
        return 0;
    }

    // An axis the record leaves undefined stays where the last move left it.
    int32_t target[9], newBacklash[9], deltas[9];
    int64_t largest = 0;
    bool batchable = settings.deviceMaxPacket > 1 && flags <= batchMaxFlags;
    for (int i = 0; i < 9; ++i)
    {
        target[i] = targetSteps[i] == kUndefinedAxisSteps ? lastPosition[i] : targetSteps[i];
        newBacklash[i] = backlash != nullptr ? backlash[i] : 0;
        // Only the change in backlash enters the delta. From 400 to 1000 with backlash going from
        // 0 to 15, the delta is 600 - 15 = 585. The difference is taken in 64 bits because two
        // int32 positions can lie further apart than an int32 holds.
        int64_t d = (int64_t) target[i] - lastPosition[i];
        if (backlash != nullptr)
            d -= (int64_t) newBacklash[i] - lastBacklash[i];
        deltas[i] = saturate (d);
        largest = std::max<int64_t> (largest, std::llabs ((long long) deltas[i]));
        // One axis over the limit is enough to send the whole move alone: 32000 steps may still be
        // batched, 32001 may not.
        batchable = batchable && std::llabs ((long long) deltas[i]) <= batchMaxDelta;
    }
    // The cast loses nothing, as saturate keeps each delta's magnitude within int32.
    const int32_t m = (int32_t) largest;
    const int32_t period = MoveBatch::StepPeriod (timerFrequency, m);
    const int32_t* sentBacklash = backlash != nullptr ? newBacklash : nullptr;

    int ok = 0;
    if (batchable)
    {
        // When the batch cannot take this move, the old content is sent first. If that fails, the
        // move is refused before lastPosition changes, so a move that was not accepted does not
        // shift later deltas.
        if (batch.NeedsFlushBefore (index, flags, backlash != nullptr, settings.deviceMaxPacket) && flushBatch() == 0)
            return 0;
        batch.Add (index, line, flags, velocity, acceleration, period, deltas, m, sentBacklash);
        ok = 1;
    }
    else
    {
        // Moves collected earlier must reach the device before this one, otherwise the path would
        // be executed out of order.
        if (flushBatch() == 0)
            return 0;
        ok = sendMoveAlone (index, line, deltas, velocity, acceleration, sentBacklash, flags, period, m);
    }
    if (ok == 0)
        return 0;

    // Updated for batched moves too, so this is the end of the accepted path and not the place the
    // machine has reached. The next deltas build on it.
    std::memcpy (lastPosition, target, sizeof (lastPosition));
    std::memcpy (lastBacklash, newBacklash, sizeof (lastBacklash));
    processStatus();
    return 1;
}

int ControllerCorvantix::sendMoveAlone (int32_t index, int32_t line, const int32_t* deltas, float velocity,
                                        float acceleration, const int32_t* backlash, uint8_t flags,
                                        int32_t stepPeriod, int32_t largest)
{
    if (flags == flagsSync && largest == 0)
    {
        // No motion: a marker that carries index and line instead, waiting in
        // the device only when at most one command is ahead of it.
        if (! waitForBufferSpace())
            return 0;
        DeviceLinkCls* l = link.load();
        // deviceSlots - 1 minus the free slots is the number of commands still queued. One queued
        // command still gives wait = true, two give false.
        const bool wait = (deviceSlots - 1) - l->GetFreeSlots() <= 1;
        return finish (DeviceLinkCls::SendSync (l, index, line, wait));
    }
    // A synchronous move is held back until the queue is short. With deviceBufferSync = 5 it needs
    // deviceSlots - 4 free slots, which by the count used above means at most 3 commands ahead of
    // it. Other moves need just one free slot.
    const int minFree = flags == flagsSync ? deviceSlots + 1 - settings.deviceBufferSync : 1;
    if (! waitForFreeSlots (minFree))
        return 0;
    // Narrowing is lossless here, because Move widened these values from int16_t.
    int16_t backlash16[9] {};
    if (backlash != nullptr)
        for (int i = 0; i < 9; ++i)
            backlash16[i] = (int16_t) backlash[i];
    return finish (DeviceLinkCls::SendMove (link.load(), index, line, flags, velocity, acceleration, stepPeriod,
                                            deltas, backlash != nullptr ? backlash16 : nullptr, largest));
}

int ControllerCorvantix::Backlash (int32_t, int32_t, const int16_t*)
{
    return 0;   // this family takes backlash with the moves
}

// The position goes only to the device; lastPosition keeps its value until a Move or Begin sets
// it.
int ControllerCorvantix::SetPosition (int32_t index, int32_t line, int32_t axisMask, const int32_t* steps)
{
    if (steps == nullptr)
        return 0;
    return buffered ([&] (DeviceLinkCls* l) { return DeviceLinkCls::SendSetPosition (l, index, line, axisMask, steps); });
}

int ControllerCorvantix::Probe (int32_t index, int32_t line, int32_t probeMode)
{
    if (link.load() == nullptr)
        return 0;
    // Cleared before the command goes out, so a value left from an earlier command is not taken
    // for this probe's result. The link is tested first, which leaves the status alone when the
    // controller is closed.
    status.returnParam = 0;
    return buffered ([&] (DeviceLinkCls* l) { return DeviceLinkCls::SendProbe (l, index, line, probeMode); });
}

int ControllerCorvantix::Delay (int32_t index, int32_t line, double seconds)
{
    if (link.load() == nullptr)
        return 0;
    // Zero and negative times succeed without sending anything. Written as a negation, the test
    // also catches NaN, which "seconds <= 0.0" would let through.
    if (! (seconds > 0.0))
        return 1;
    return buffered ([&] (DeviceLinkCls* l) { return DeviceLinkCls::SendDelay (l, index, line, seconds); });
}

//==============================================================================
int ControllerCorvantix::Spindle (int32_t index, int32_t line, int32_t direction, float speedRpm, uint8_t variant)
{
    // Computed before the wait for a slot: an override changed while this command waits does not
    // affect it.
    const SpindleOutput v = SpindleOutput::Compute (settings, direction != 0, speedRpm, spindleOverrideFactor());
    return buffered ([&] (DeviceLinkCls* l)
    {
        return DeviceLinkCls::SendSpindle (l, index, line, direction, (float) v.speed, (float) v.ratio, v.frequencyHz,
                                           v.dutyPercent, variant != 0);
    });
}

int ControllerCorvantix::SpindleCmd (int32_t index, int32_t line, int32_t command, float speedRpm, uint8_t variant)
{
    // Unlike Spindle, this computes the output as for a running spindle, whatever the command is.
    const SpindleOutput v = SpindleOutput::Compute (settings, true, speedRpm, spindleOverrideFactor());
    return buffered ([&] (DeviceLinkCls* l)
    {
        return DeviceLinkCls::SendSpindleCmd (l, index, line, command, (float) v.speed, (float) v.ratio,
                                              v.frequencyHz, v.dutyPercent, variant != 0);
    });
}

int ControllerCorvantix::CoolantMist (int32_t index, int32_t line, int32_t on, uint8_t variant)
{
    return buffered ([&] (DeviceLinkCls* l) { return DeviceLinkCls::SendMist (l, index, line, on, variant != 0); });
}

int ControllerCorvantix::CoolantFlood (int32_t index, int32_t line, int32_t on, uint8_t variant)
{
    return buffered ([&] (DeviceLinkCls* l) { return DeviceLinkCls::SendFlood (l, index, line, on, variant != 0); });
}

int ControllerCorvantix::Output (int32_t index, int32_t line, int32_t output, int32_t state, uint8_t variant)
{
    return buffered ([&] (DeviceLinkCls* l)
                     { return DeviceLinkCls::SendOutput (l, index, line, output, state, variant != 0); });
}

int ControllerCorvantix::OutputPWM (int32_t index, int32_t line, int32_t output, double frequencyHz,
                                    double dutyPercent, uint8_t variant)
{
    return buffered ([&] (DeviceLinkCls* l)
                     { return DeviceLinkCls::SendPWM (l, index, line, output, frequencyHz, dutyPercent, variant != 0); });
}

int ControllerCorvantix::MotorsEnable (int32_t index, int32_t line, int32_t on, uint8_t variant)
{
    return buffered ([&] (DeviceLinkCls* l)
                     { return DeviceLinkCls::SendMotorsEnable (l, index, line, on, variant != 0); });
}

int ControllerCorvantix::LimitsHardEnable (int32_t index, int32_t line, int32_t on, uint8_t variant)
{
    return buffered ([&] (DeviceLinkCls* l)
                     { return DeviceLinkCls::SendLimitsEnable (l, index, line, on, variant != 0); });
}

//==============================================================================
int ControllerCorvantix::ExtOut (int32_t index, int32_t line, int32_t port, int32_t mode, const uint8_t* data,
                                 uint32_t length, int32_t replyIndex, int32_t replyLength)
{
    // Accepts ports 1 and 2 only. A length of 0 is allowed, but data must still be non-null; a
    // length of exactly maxDataLength passes. Refused arguments leave returnParam as it was.
    if ((port != 1 && port != 2) || data == nullptr || length > (uint32_t) maxDataLength || link.load() == nullptr)
        return 0;
    status.returnParam = 0;
    return buffered ([&] (DeviceLinkCls* l)
    {
        return DeviceLinkCls::SendExtOut (l, index, line, port, mode, data, length, replyIndex, replyLength);
    });
}

int ControllerCorvantix::Serial (int32_t index, int32_t line, int32_t port, const uint8_t* data, uint32_t length,
                                 int32_t replyIndex, int32_t replyLength)
{
    // Ports here are 0 and 1, and at least one byte must be sent, unlike ExtOut.
    if (data == nullptr || length < 1 || length > (uint32_t) maxDataLength || (port != 0 && port != 1)
        || link.load() == nullptr)
        return 0;
    status.returnParam = 0;
    return buffered ([&] (DeviceLinkCls* l)
    {
        return DeviceLinkCls::SendSerial (l, index, line, port, data, length, replyIndex, replyLength);
    });
}

int ControllerCorvantix::I2C (int32_t index, int32_t line, int32_t address, const uint8_t* data, uint32_t length,
                              int32_t replyIndex, int32_t replyLength)
{
    // The reply length is limited as well as the data length, and at least one byte must be sent.
    if (length == 0 || length > (uint32_t) maxDataLength || replyLength > maxDataLength || data == nullptr
        || link.load() == nullptr)
        return 0;
    status.returnParam = 0;
    return buffered ([&] (DeviceLinkCls* l)
    {
        return DeviceLinkCls::SendI2C (l, index, line, address, data, length, replyIndex, replyLength);
    });
}

int ControllerCorvantix::SetOption (int32_t index, int32_t line, int32_t on, double value, uint8_t flag)
{
    return buffered ([&] (DeviceLinkCls* l)
                     { return DeviceLinkCls::SendOption (l, index, line, on, (float) value, flag); });
}

int ControllerCorvantix::THCTrigger (int32_t arm, int32_t mode)
{
    return buffered ([&] (DeviceLinkCls* l) { return DeviceLinkCls::SendTHCTrigger (l, arm, mode); });
}

int ControllerCorvantix::ProbeTrigger()
{
    return buffered ([&] (DeviceLinkCls* l) { return DeviceLinkCls::SendProbeTrigger (l); });
}
