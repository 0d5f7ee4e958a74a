// Status processing of ControllerCorvantix: what the device's status blocks
// mean for the machine status record, the motion engine and the named
// parameters. It runs after every command and every poll whose exchange did
// not fail.

#include "controllers/ControllerCorvantix.h"

#include "controllers/link/PacketBytes.h"
#include "core/AppServices.h"
#include "motion/MotionControlBlock.h"

#include <algorithm>
#include <cmath>
#include <limits>

using namespace LinkProtocol;
using namespace PacketBytes;

namespace
{
// Stop and off bits of the state word at byte 8 of status block A. ctrlErrorBit belongs to another
// word, the control inputs at byte 140.
constexpr uint32_t stateEStop = 1u << 0;
constexpr uint32_t stateInputStop = 1u << 1;
constexpr uint32_t stateLimitsOff = 1u << 6;
constexpr uint32_t stateMotorsOff = 1u << 7;
constexpr uint32_t ctrlErrorBit = 1u << 16;
// Zero-based channels, used both as index into status.pwm and as bit position in status.outputs.
constexpr int pwmOutputs[3] = { 0, 1, 5 };     // PWM outputs 1, 2 and 6

// This range lies inside that of the parameter replies, so processStatusB must test it first, or
// probe positions would be written as named parameters.
constexpr int32_t probeReplyFirst = 100001;
constexpr int32_t probeReplyLast = 100005;
constexpr int32_t replyEventBase = 100000;
constexpr int32_t parameterReplyLast = 999999;
constexpr int32_t abortProbeHit = 201;
constexpr int32_t abortInputStop = 122;

// Status block B
constexpr int offReplyId = 4;
constexpr int offDataLength = 8;
constexpr int offElementSize = 10;
constexpr int offReplyData = 12;

// Converts raw steps to units: 500 steps at 200 per unit give 2.5. A scale of 0 yields 0 instead
// of a division by zero.
double perUnit (int32_t steps, double stepsPerUnit) noexcept
{
    return stepsPerUnit != 0.0 ? steps / stepsPerUnit : 0.0;
}
} // namespace

// The order matters twice: publishStatusA feeds the handwheel counts that publishHandwheelVelocity
// then samples, and processStatusB must run before processInputStop because its answer picks the
// abort code.
void ControllerCorvantix::processStatus()
{
    DeviceLinkCls* l = link.load();
    if (l == nullptr)
    {
        // Without a link the record must not go on showing the last device's values; the poll time
        // is stamped on this path too.
        status.Reset();
        lastPollMs = nowMs();
        return;
    }
    const uint32_t state = GetU32 (l->statusA, 8);
    processEStopBit (state);
    publishStatusA (l->statusA);
    publishHandwheelVelocity();
    const bool probeResult = processStatusB();
    processInputStop (state, probeResult);
    lastPollMs = nowMs();
}

// Follows the level of the device's bit, not its edge: the modal outputs are cleared on each pass
// while it is set, and the immediate stop is withdrawn on each pass while it is clear. A null
// control block or environment is skipped.
void ControllerCorvantix::processEStopBit (uint32_t state)
{
    MotionControlBlock* block = context.controlBlock;
    if ((state & stateEStop) != 0)
    {
        // A request already at this level or above is left alone, so repeated polls do not raise
        // the stop again.
        if (block != nullptr && block->GetControlRequest() < MotionControlBlock::requestImmediateStop)
            block->RequestImmediateStop();
        if (context.environment != nullptr)
            context.environment->ClearModalOutputs (settings.eventEStopSpindle != 0, settings.eventEStopMist != 0,
                                                    settings.eventEStopFlood != 0);
    }
    else if (block != nullptr)
    {
        block->ClearImmediateStop();
    }
}

void ControllerCorvantix::publishStatusA (const uint8_t* s)
{
    DeviceLinkCls* l = link.load();
    const int freeSlots = (int) GetU16 (s, 0);
    const int deviceBuffer = settings.deviceBuffer;
    // With deviceSlots 100, deviceBuffer 50 and 79 free slots, 29 are available and the
    // utilisation is (100 - 1 - 79) / 49, about 0.41. A deviceBuffer of 1 or less would make that
    // divisor zero or negative, so utilisation is then 0.
    status.buffAvail = freeSlots + deviceBuffer - deviceSlots;
    status.buffEmpty = (l != nullptr && freeSlots + 1 == GetI32 (l->identity, 32)) ? 1 : 0;
    status.buffUtil = deviceBuffer > 1 ? (double) (deviceSlots - 1 - freeSlots) / (deviceBuffer - 1) : 0.0;
    status.srcIdx = GetI32 (s, 4);

    const uint32_t state = GetU32 (s, 8);
    status.limitsEnabled = (state & stateLimitsOff) == 0 ? 1 : 0;
    status.motorsEnabled = (state & stateMotorsOff) == 0 ? 1 : 0;

    for (int i = 0; i < 9; ++i)
    {
        const int32_t steps = GetI32 (s, 12 + 4 * i);
        const double spu = settings.motorStepsPerUnit[i];
        // The exchange stores the new count and yields the old one in a single step; the position
        // is recomputed only when the two differ.
        if (status.stepPos[i].exchange (steps) != steps)
            status.motorPos[i] = perUnit (steps, spu);
        status.motorDelta[i] = perUnit (GetI16 (s, 48 + 2 * i), spu);
    }
    // An axis outside 0 to 8 has no scale in the nine-entry table, so the value is published as 0.
    const int thcAxis = settings.thcAxis;
    status.thc = (thcAxis >= 0 && thcAxis < 9) ? perUnit (GetI32 (s, 68), settings.motorStepsPerUnit[thcAxis]) : 0.0;

    status.speed = GetFloat (s, 72);
    status.accel = GetFloat (s, 76);
    status.spindle = GetFloat (s, 80);
    status.spindleDir = GetI8 (s, 84);
    status.spindleOn = GetI8 (s, 84) != 0 ? 1 : 0;
    status.mist = s[85] != 0 ? 1 : 0;
    status.flood = s[86] != 0 ? 1 : 0;

    uint32_t outputs = GetU32 (s, 88);
    for (int k = 0; k < 3; ++k)
    {
        const int channel = pwmOutputs[k];
        const uint32_t freq = GetU32 (s, 92 + 4 * k);
        const uint32_t duty = GetU32 (s, 104 + 4 * k);
        status.pwm[channel].freq = freq;
        status.pwm[channel].duty = duty;
        // A channel with a nonzero duty is shown as switched on whatever its own bit says; a duty
        // on the third entry sets bit 5. A zero duty leaves the device's bit as it came.
        if (duty != 0)
            outputs |= 1u << channel;
    }
    status.outputs = outputs;
    status.extOut[0] = GetU32 (s, 116);
    status.extOut[1] = GetU32 (s, 120);
    status.extIn[0] = GetU32 (s, 124);
    status.extIn[1] = GetU32 (s, 128);
    status.limits = GetU16 (s, 132);
    status.inputs = GetU16 (s, 134);
    status.jogInputs = GetU16 (s, 136);
    status.jogPot = (uint16_t) GetU16 (s, 138);
    const uint32_t ctrl = GetU32 (s, 140);
    status.ctrlInputs = ctrl;
    status.error = (ctrl & ctrlErrorBit) != 0 ? 1 : 0;
    for (int i = 0; i < 4; ++i)
        status.aux[i] = (uint16_t) GetU16 (s, 144 + 2 * i);

    // The four Rpm values arrive in hundredths: 123456 becomes 1234.56.
    status.ctrlSpindleIdxRpm = GetI32 (s, 152) / 100.0;
    status.ctrlSpindleIdxVal = GetI32 (s, 156);
    status.ctrlSpindleRpm = GetI32 (s, 160) / 100.0;
    status.ctrlSpindleDir = GetI8 (s, 164);
    status.ctrlSpindleVal = GetI32 (s, 168);
    status.ctrlMpgRpm = GetI32 (s, 172) / 100.0;
    status.ctrlMpgDir = GetI8 (s, 176);
    const int32_t handwheelCounts = GetI32 (s, 180);
    // The handwheel counts are an increment added to a running total, unlike the spindle and
    // encoder values, which replace the old ones. The sum is formed unsigned because that wraps,
    // where signed overflow would be undefined.
    status.ctrlMpgVal = (int32_t) ((uint32_t) status.ctrlMpgVal.load() + (uint32_t) handwheelCounts);
    handwheel.AddCounts (handwheelCounts);
    status.ctrlEncRpm = GetI32 (s, 184) / 100.0;
    status.ctrlEncDir = GetI8 (s, 188);
    status.ctrlEncVal = GetI32 (s, 192);
    status.axisLock = GetU32 (s, 196);
    status.thcEnabled = s[200] != 0 ? 1 : 0;

    const int32_t line = GetI32 (s, 204);
    status.reportIdx = line;
    // A negative line number is still published in reportIdx, but lastReportIdx keeps the last one
    // that was not negative.
    if (line >= 0)
        status.lastReportIdx = line;
    status.limitEvents = GetU32 (s, 208);
    status.inputEvents = GetU32 (s, 212);
    status.jogEvents = GetU32 (s, 216);
    status.errorEvents = GetU32 (s, 220);
}

void ControllerCorvantix::publishHandwheelVelocity()
{
    // When Sample answers false, the velocity published earlier stays in place.
    double velocity = 0.0;
    if (handwheel.Sample (nowSeconds(), velocity))
        status.ctrlMpgVelocity = velocity;
}

// Handles a reply once, since the flag is cleared before the block is read. Answers true only for
// a probe reply that carries data.
bool ControllerCorvantix::processStatusB()
{
    DeviceLinkCls* l = link.load();
    if (l == nullptr || l->statusBFlag == 0)
        return false;
    l->statusBFlag = 0;

    const uint8_t* b = l->statusB;
    const int32_t id = GetI32 (b, offReplyId);
    const int length = (int) GetU16 (b, offDataLength);
    const int elementSize = (int) GetU16 (b, offElementSize);
    // The id is published even for an empty reply, which then writes no parameter and signals no
    // event. The test also keeps a zero element size from reaching the division in
    // writeReplyParameters.
    status.returnParam = id;
    if (length == 0 || elementSize == 0)
        return false;

    bool probeResult = false;
    if (id >= probeReplyFirst && id <= probeReplyLast)
    {
        for (int i = 0; i < 9; ++i)
        {
            // An axis whose four bytes would reach past the data area reads as 0 steps.
            const int at = i * elementSize;
            const int32_t steps = at + 4 <= maxDataLength ? GetI32 (b, offReplyData + at) : 0;
            status.probePos[i] = perUnit (steps, settings.motorStepsPerUnit[i]);
        }
        // Set after all nine positions, so the flag does not announce values still to be written.
        status.probeValid = 1;
        probeResult = true;
    }
    else if (id >= 1 && id <= parameterReplyLast)
    {
        writeReplyParameters (id, b + offReplyData, length, elementSize);
    }

    // Signalled last, so that a woken thread finds the results already stored. Reply 100007
    // signals event 7; ids up to 100000 signal none.
    if (id >= probeReplyFirst && id <= parameterReplyLast)
        if (auto* e = GetReplyEvent ((uint32_t) (id - replyEventBase)))
            e->signal();
    return probeResult;
}

// Stores the element count in the parameter just below the id and the elements from the id
// upwards. Reply 2000 with 8 bytes of 4-byte elements sets 1999 to 2, and 2000 and 2001 to the
// values.
void ControllerCorvantix::writeReplyParameters (int32_t id, const uint8_t* data, int length, int elementSize)
{
    if (context.environment == nullptr)
        return;
    const int count = length / elementSize;
    context.environment->SetNumberedParameter (id - 1, count);

    // A device cannot send more than 480 data bytes; a longer length is a
    // broken reply, and its elements past the data read 0. The parameters
    // written stop there too, so a bad length cannot flood the table.
    if (length > maxDataLength)
        Corvantix::GetAppServices().LogAddLine ("Controller: reply " + juce::String (id) + " claims "
                                                    + juce::String (length) + " data bytes", true);
    const int written = std::min (count, maxDataLength);
    for (int k = 0; k < written; ++k)
    {
        const int at = k * elementSize;
        double value = 0.0;
        // With 480 data bytes and 4-byte elements, index 119 is the last one read; later ones are
        // written as 0, as are elements of a size other than 1, 2 or 4.
        if (at + elementSize <= maxDataLength)
        {
            switch (elementSize)
            {
                case 1: value = data[at]; break;
                case 2: value = GetU16 (data, at); break;
                case 4: value = GetI32 (data, at); break;
                default: value = 0.0; break;
            }
        }
        context.environment->SetNumberedParameter (id + k, value);
    }
}

// Turns the device's input stop into an abort code for the engine. If the lock is not free,
// nothing is recorded, and a later pass tries again if the bit is still set.
void ControllerCorvantix::processInputStop (uint32_t state, bool probeResult)
{
    MotionControlBlock* block = context.controlBlock;
    if ((state & stateInputStop) == 0 || block == nullptr)
        return;
    // Only tried: the engine may hold the control lock, and a controller never
    // waits for it while it holds the controller lock.
    if (! block->TryLockControl())
        return;
    // An abort code already present is kept, so the first cause wins, and a block in state 0 gets
    // none.
    if (block->GetCtrlAbortCode() == 0 && block->GetState() != 0)
        block->SetCtrlAbortCode (probeResult ? abortProbeHit : abortInputStop);
    block->UnlockControl();
}
