// The machine configuration of ControllerCorvantix: the setup records sent
// at open (SendSetup) and again at the start of every motion sequence.

#include "controllers/ControllerCorvantix.h"

#include "controllers/link/PacketBytes.h"

#include <cmath>
#include <cstring>

using namespace LinkProtocol;
using namespace PacketBytes;

namespace
{
// Converts a step width in microseconds to ticks: 2.5 becomes 510. The field it goes into has 16
// bits, which end at 65535 ticks, about 321 microseconds.
constexpr double ticksPerMicrosecond = 204.0;
// 1000 times the ticks of a microsecond, so a timer setting of 5 is sent as 1020000.
constexpr int32_t extTimerScale = 204000;
// About 155.15 counts per unit of current, so a setting of 2.0 gives 310.3 and is sent as 310.
constexpr double driverCurrentScale = 0.5 / 3.3 * 1024.0;
constexpr double thcSpeedScale = 256.0 / 1000.0;

/** A setup record's payload; offsets are those of the request packet. */
struct Record
{
    // Starts zeroed, so each byte that a sender does not set goes out as 0.
    uint8_t bytes[payloadSize] {};

    // The writers take packet offsets and subtract offPayload to index the array. An offset below
    // offPayload, or a field reaching past the payload, would write outside it.
    void u8 (int requestOffset, int32_t v) noexcept { PutU8 (bytes, requestOffset - offPayload, (uint32_t) v); }
    void u16 (int requestOffset, int32_t v) noexcept { PutU16 (bytes, requestOffset - offPayload, (uint32_t) v); }
    void i32 (int requestOffset, int32_t v) noexcept { PutI32 (bytes, requestOffset - offPayload, v); }
    void u32 (int requestOffset, uint32_t v) noexcept { PutU32 (bytes, requestOffset - offPayload, v); }
};

/** Bit i set for each nonzero flag of the array. */
int32_t maskOf (const int32_t* flags, int count) noexcept
{
    int32_t mask = 0;
    for (int i = 0; i < count; ++i)
        if (flags[i] != 0)
            mask |= 1 << i;
    return mask;
}


// Always sends the full payload size, however few fields the record uses.
int send (DeviceLinkCls* link, int record, const Record& r)
{
    return DeviceLinkCls::SendSetupRecord (link, record, r.bytes, payloadSize);
}
} // namespace

// Compares the doubles exactly: these are stored settings copied unchanged, so any difference
// means a real change and costs only one more record.
bool ControllerCorvantix::ThcSetup::operator== (const ThcSetup& o) const noexcept
{
    return axis == o.axis && pins[0] == o.pins[0] && pins[1] == o.pins[1] && pins[2] == o.pins[2]
           && rangeMin == o.rangeMin && rangeMax == o.rangeMax && speed == o.speed && stepsPerUnit == o.stepsPerUnit
           && sent == o.sent;
}

ControllerCorvantix::ThcSetup ControllerCorvantix::currentThcSetup() const
{
    ThcSetup t;
    t.axis = settings.thcAxis;
    for (int i = 0; i < 3; ++i)
        t.pins[i] = settings.thcPin[i];
    t.rangeMin = settings.thcRangeMin;
    t.rangeMax = settings.thcRangeMax;
    t.speed = settings.thcSpeed;
    // An axis outside 0 to 8 has no motor to look up, so the factor is 0. Keeping the factor in
    // the setup means that a new steps-per-unit value also causes the record to be sent again.
    t.stepsPerUnit = (t.axis >= 0 && t.axis < 9) ? settings.motorStepsPerUnit[t.axis] : 0.0;
    t.sent = true;
    return t;
}

//==============================================================================
int ControllerCorvantix::sendSpindleOff()
{
    // The spindle command with the variant and argument 2 = 1, all values 0.
    return DeviceLinkCls::SendSpindleCmd (link.load(), -1, -1, 1, 0.0f, 0.0f, 0.0, 0.0, true);
}

int ControllerCorvantix::sendTimingRecord()
{
    // The negated comparison also rejects a NaN cycle time. Nothing is sent in that case, and the
    // callers see only the error code.
    if (! (settings.cycleTime <= maxCycleTimeSeconds) || settings.cycleTime < 0.0)
        return errRange;
    Record r;
    // The cycle time is cut down to whole clock ticks, never rounded up.
    r.u32 (8, (uint32_t) std::floor (settings.cycleTime * stepClockHz));
    r.u16 (12, (int32_t) (settings.motorStepWidth * ticksPerMicrosecond));
    r.i32 (14, maskOf (settings.motorOutputReverse, 9));
    r.i32 (18, maskOf (settings.motorOutputInvert, 9));
    for (int i = 0; i < 9; ++i)
        r.u8 (22 + i, settings.motorOutputOrder[i]);
    return send (link.load(), setupTiming, r);
}

// Sends two records, first the inversion and stop masks, then the pin numbers. If the first fails,
// the second is not tried and its error is returned.
int ControllerCorvantix::sendLimitRecords()
{
    Record limits;
    limits.u16 (8, maskOf (settings.motorLimitPinInv, 9));
    limits.u16 (10, maskOf (settings.motorLimitPinEStop, 9));
    limits.u8 (12, settings.probeEStop);
    int r = send (link.load(), setupLimits, limits);
    if (r < 0)
        return r;

    Record pins;
    for (int i = 0; i < 9; ++i)
    {
        // Negative and positive pins alternate: axis 0 uses bytes 8 and 9, axis 8 uses 24 and 25,
        // and the probe pins follow directly at 26 and 27.
        pins.u8 (8 + 2 * i, settings.motorLimitPinNeg[i]);
        pins.u8 (9 + 2 * i, settings.motorLimitPinPos[i]);
    }
    pins.u8 (26, settings.probePin[0]);
    pins.u8 (27, settings.probePin[1]);
    return send (link.load(), setupLimitPins, pins);
}

// Fills all payloads first and sends them afterwards in the order of the table below, so a failure
// part way leaves the earlier records in force on the device.
int ControllerCorvantix::sendIORecords()
{
    const SettingsStruct& s = settings;
    Record outputs;
    outputs.i32 (8, maskOf (s.outputPinInvert, 8));
    Record inputs;
    inputs.u16 (8, maskOf (s.inputPinInvert, 8));
    Record jog;
    jog.u16 (8, maskOf (s.jogPinInvert, 11));
    jog.u8 (10, s.jogProbeLock);

    // The fields are not contiguous: after the 16-bit value at 14 the next one is at 101, and the
    // bytes between go out as 0.
    Record options;
    options.u8 (8, s.eStopEnabled);
    options.u8 (9, s.eStopInvert);
    options.u8 (10, s.errorEnabled);
    options.u8 (11, s.errorInvert);
    options.u8 (12, s.ioMPGEnabled);
    options.u8 (13, s.ioMPGReverse);
    options.u16 (14, s.ioMPGPPR);
    options.u8 (101, s.spindleEncReverse);
    options.u16 (102, s.spindleEncPPR);
    options.u8 (105, s.spindleEncIdxInvert);
    options.u16 (106, s.spindleEncIdxPPR);
    options.u16 (108, s.spindleEncIdxDebounce);
    options.u8 (111, s.ioEncReverse);
    options.u16 (112, s.ioEncPPR);
    options.u8 (114, s.motorEnable);
    options.u8 (115, s.motorEnableInvert);
    options.u8 (116, s.motorEnableEStop);
    options.u8 (117, s.motorEnableDynamic);
    options.u8 (118, s.eventEStopOutputs);
    options.u8 (119, s.eventEStopMist);
    options.u8 (120, s.eventEStopFlood);
    options.u8 (121, s.eventEStopSpindle);
    options.u8 (122, s.spindleSync);
    options.u8 (123, s.spindleSyncSignal);
    options.u16 (124, s.spindleEncIdxPPRDiv);

    Record empty;   // record 8 has no payload
    Record extension;
    extension.u8 (8, s.ioExtSEL1Invert);
    extension.u8 (9, s.ioExtSEL2Invert);
    extension.i32 (12, s.ioExtFreq);
    extension.i32 (16, s.ioSer1BaudRate);
    extension.i32 (20, s.ioI2CFreq);
    extension.u8 (24, s.ioExtSEL1InSize);
    extension.u8 (25, s.ioExtSEL1OutSize);
    extension.u8 (26, s.ioExtSEL2InSize);
    extension.u8 (27, s.ioExtSEL2OutSize);
    extension.i32 (28, s.ioExtSEL1Timer * extTimerScale);
    extension.i32 (32, s.ioExtSEL2Timer * extTimerScale);
    extension.i32 (36, s.ioSer0BaudRate);

    Record spindle;
    spindle.u8 (8, s.spindlePinCW);
    spindle.u8 (9, s.spindlePinCCW);
    spindle.u8 (10, s.spindlePinSpeed);
    spindle.u8 (11, s.floodPin);
    spindle.u8 (12, s.mistPin);
    spindle.u8 (13, s.spindleMode);
    spindle.u8 (16, s.floodIntOn);
    spindle.u8 (17, s.floodIntOff);
    spindle.u8 (18, s.mistIntOn);
    spindle.u8 (19, s.mistIntOff);

    struct Step
    {
        int record;
        const Record* payload;
    };
    // The table only points at the local records, which is enough because they outlive the loop
    // that sends them.
    const Step steps[] = { { setupOutputInvert, &outputs }, { setupInputInvert, &inputs }, { setupJog, &jog },
                           { setupOptions, &options },      { setupRecord8, &empty },      { setupExtension, &extension },
                           { setupSpindle, &spindle } };
    for (const Step& step : steps)
    {
        // The link is loaded for each record, and the first negative result ends the sequence and
        // is passed to the caller.
        const int r = send (link.load(), step.record, *step.payload);
        if (r < 0)
            return r;
    }
    return resultOk;
}

int ControllerCorvantix::sendThcRecord()
{
    const ThcSetup t = currentThcSetup();
    Record r;
    for (int i = 0; i < 3; ++i)
        r.u8 (8 + i, t.pins[i]);
    r.u8 (11, t.axis);
    // Distances are sent in motor steps, so they need a valid axis; without one the range and
    // speed fields stay 0. With speed 10 and 100 steps per unit, the speed field is 10 * 100 *
    // 0.256 = 256.
    if (t.axis >= 0 && t.axis < 9)
    {
        r.i32 (12, RoundToInt32 (t.rangeMin * t.stepsPerUnit));
        r.i32 (16, RoundToInt32 (t.rangeMax * t.stepsPerUnit));
        r.i32 (20, RoundToInt32 (t.speed * t.stepsPerUnit * thcSpeedScale));
    }
    const int result = send (link.load(), setupThc, r);
    // Remembered only after a successful exchange. After a failure the cache still differs from
    // the settings, so the next Begin sends the record again.
    if (result >= 0)
        thcCache = t;
    return result;
}

int ControllerCorvantix::sendDriverRecord()
{
    Record r;
    r.u8 (8, settings.driverMicrostepping);
    r.u16 (12, RoundToInt32 (settings.driverCurrent * driverCurrentScale));
    return send (link.load(), setupDriver, r);
}

// Returns 1 only when every step succeeded. On 0 the link may be open or closed, depending on
// which step failed, so a caller has to test it, as Open does.
int ControllerCorvantix::SendSetup()
{
    if (link.load() == nullptr)
        return 0;
    // The first spindle-off acts under the setup the device has so far; the second, after the
    // records, acts under the new pin assignment.
    if (sendSpindleOff() < 0)
        return 0;

    // A failure of the configuration itself leaves the device half set up, so
    // the controller closes; the spindle and coolant commands around it only
    // answer 0.
    using Sender = int (ControllerCorvantix::*)();
    // The torch-height record is sent here without consulting the cache, so each opened device
    // receives it even if the settings are unchanged since an earlier connection.
    const Sender records[] = { &ControllerCorvantix::sendTimingRecord, &ControllerCorvantix::sendLimitRecords,
                               &ControllerCorvantix::sendIORecords, &ControllerCorvantix::sendThcRecord,
                               &ControllerCorvantix::sendDriverRecord };
    for (Sender s : records)
    {
        if ((this->*s)() < 0)
        {
            Close();
            return 0;
        }
    }

    DeviceLinkCls* l = link.load();
    // Mist and flood are switched off only now, after sendIORecords has given the device their
    // pins. Evaluation stops at the first failure, so the later commands are then not sent.
    if (sendSpindleOff() < 0 || DeviceLinkCls::SendMist (l, -1, -1, 0, true) < 0
        || DeviceLinkCls::SendFlood (l, -1, -1, 0, true) < 0)
        return 0;
    return 1;
}
