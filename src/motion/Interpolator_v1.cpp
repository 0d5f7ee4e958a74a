// Interpolator_v1: state, lifecycle and record positions.
#include "motion/Interpolator_v1.h"

#include "settings/SettingsStruct.h"
#include "motion/InterpolatorHost.h"
#include "motion/MotionReachCheck.h"
#include "motion/PlannerMath.h"
#include "motion/MotionCmdRing.h"

#include <cmath>
#include <cstring>

using MotionCmd::Data;
using namespace PlannerMath;

// Drives a run as a state machine that advances by one step per SwitchState call. An idle planner
// waits for a begin record, from which Init sets up positions, backlash state and record cursors;
// planning then reads further records and hands them on, and running interpolates. Cursors are
// pairs of ring slot and sub-record number, and the helpers here walk them across slot borders.
// Records and samples go out through the host, whose refusal puts the planner into
// stateCallbackFailed. Bind must come first, since a step without ring or settings does nothing.
Interpolator_v1::Interpolator_v1() noexcept
{
    SetState (stateIdle);
    planMode = savedPlanMode = planReadAhead;
    planStart = planEnd = current = { -1, -1 };
    readPos = { 0, 0 };
    analyzedSlot = 0;
    region = 0;
    currentSubCount = readSubCount = 0;
    std::memset (backlashPrevious, 0, sizeof (backlashPrevious));
    std::memset (backlashArmed, 0, sizeof (backlashArmed));
    resumedRecord = false;
    needNext = true;
    canDecelerate = true;
    lastNoBlend = 0;
    std::memset (position, 0, sizeof (position));
    next = currentRecord = nullptr;
    std::memset (entryAngle, 0, sizeof (entryAngle));
    arcAngle = 0.0;
    std::memset (exitAngle, 0, sizeof (exitAngle));
    std::memset (runFrame, 0, sizeof (runFrame));
    std::memset (groupDistance, 0, sizeof (groupDistance));
    std::memset (horizonNeed, 0, sizeof (horizonNeed));
    step = previousStep = regionClock = accelEnd = cruiseEnd = decelEnd = 0.0;
    accelSign = 1;
    regionTargetSpeed = 0.0;
    feedOverride = rapidOverride = 1.0;
    pathSpeed = pathAccel = 0.0;
    groupEnabled[0] = groupEnabled[1] = groupEnabled[2] = true;
    std::memset (jogDirection, 0, sizeof (jogDirection));
    std::memset (jogLimitHit, 0, sizeof (jogLimitHit));
    jogSpeed = 0.0;
    std::memset (jogVelocity, 0, sizeof (jogVelocity));
    jogRoundStep = 0.0;
    jogStopState = stateIdle;
    spindleTurnState = previousSpindleTurnState = 0;
    spindleAngle = 0.0;
    spindleSign = 1;
    spindleWaiting = false;
    std::memset (turnStart, 0, sizeof (turnStart));
    plainRecordCount = 0;
    endSpeedCorrections = 0;
    std::memset (sampleVelocity, 0, sizeof (sampleVelocity));
    sampleOpen = false;
}

// Keeps pointers to all three arguments, the settings included, so they must stay alive as long as
// the planner uses them.
void Interpolator_v1::Bind (MotionCmdRing* ringToUse, InterpolatorHost* hostToUse, const SettingsStruct& settingsToUse) noexcept
{
    ring = ringToUse;
    host = hostToUse;
    settings = &settingsToUse;
    backlash.Bind (settings, host, ring);
    // The backlash analysis reads this very member, so each refresh by takeLiveValues reaches it
    // without another call.
    backlash.SetLiveValues (&live);
    // Must follow the assignments above, because it asks the host and may fall back to the
    // settings.
    takeLiveValues();
}

// Refreshes the shared live values from the host, or from the settings when there is no host or it
// answers false. The fallback dereferences settings, so both callers make sure it is set first.
void Interpolator_v1::takeLiveValues() noexcept
{
    if (host != nullptr && host->GetLiveValues (live))
        return;
    live.feedOverride = settings->speedFeedOverride;
    live.traverseOverride = settings->speedTraverseOverride;
    live.pauseOptional = settings->pauseOptionalEnabled != 0;
}

//==============================================================================
void Interpolator_v1::SwitchState()
{
    if (ring == nullptr || settings == nullptr)
        return;
    takeLiveValues();

    switch (GetState())
    {
        case stateIdle:
        {
            if (ring->GetUnreadCount() <= 0)
            {
                // With nothing left to read, a nearly full ring could keep new records from
                // arriving, so room is made here.
                releaseWhenFull();
                return;
            }
            next = ring->Read();
            if (next == nullptr)
                return;
            if (next->type == MotionCmd::typeBegin)
                Init();
            else if (next->type == MotionCmd::typeEnd)
                SetState (stateEnd);
            else
                SetState (stateNoBegin);
            return;
        }

        case statePlanning:
        {
            // Control requests come before any planning, and a false answer ends the step without
            // reading a record.
            if (! CheckCtrl())
                return;
            if (! AnalyzeNextPoint())
                return;
            if (ring->GetUnreadCount() <= 0)
            {
                releaseWhenFull();
                return;
            }
            next = ring->Read();
            if (next == nullptr)
            {
                SetState (stateCallbackFailed);
                return;
            }

            // A long run of records that neither move nor stop would wait for a
            // look-ahead that can never arrive: force a stop point now and then.
            if (next->IsMove() || IsStop (next))
                plainRecordCount = 0;
            else if (++plainRecordCount > 0.9 * ring->GetCapacity())
            {
                // With a ring capacity of 1000 the limit is 900, so the 901st plain record in a
                // row becomes the stop point and the count starts again.
                next->stopHere = 1;
                plainRecordCount = 0;
            }
            ProcessNewPoint();
            return;
        }

        case stateRunning:
            if (CheckCtrl())
                Interpolate();
            return;

        case statePausedAtRecord:
        case statePaused:
            // The result is not needed: no motion follows in a paused state, and the control check
            // is the whole step.
            CheckCtrl();
            return;

        default:
            return;
    }
}

// Starts a run from the begin record that SwitchState has just left in next. It resets what an
// earlier run may have left behind, then derives position and backlash from the record's start
// values.
void Interpolator_v1::Init()
{
    Data* begin = next;
    if (reach != nullptr)
        reach->StartRun();
    backlash.Init();
    currentSubCount = readSubCount = 0;
    previousStep = pathSpeed = pathAccel = jogSpeed = spindleAngle = 0.0;
    spindleTurnState = previousSpindleTurnState = 0;
    spindleWaiting = false;
    spindleSign = 1;
    std::memset (groupDistance, 0, sizeof (groupDistance));
    std::memset (axisVelocity, 0, sizeof (axisVelocity));
    std::memset (axisAcceleration, 0, sizeof (axisAcceleration));
    std::memset (sampleVelocity, 0, sizeof (sampleVelocity));
    sampleOpen = false;
    std::memset (jogDirection, 0, sizeof (jogDirection));
    std::memset (jogLimitHit, 0, sizeof (jogLimitHit));
    std::memset (jogVelocity, 0, sizeof (jogVelocity));
    std::memset (turnStart, 0, sizeof (turnStart));
    needNext = true;
    canDecelerate = true;
    resumedRecord = false;
    lastNoBlend = 0;
    plainRecordCount = 0;
    jogStopState = stateIdle;
    region = 0;
    regionClock = accelEnd = cruiseEnd = decelEnd = 0.0;
    accelSign = 1;

    for (int g = 0; g < 3; ++g)
        groupEnabled[g] = settings->motionCoordSys[g] != 0;
    step = settings->cycleTime;

    // An axis that starts with a motor offset starts with its play taken up on
    // the negative side.
    for (int k = 0; k < 9; ++k)
    {
        const double u = begin->begin.startAux[k];
        backlashOffset[k] = u;
        // An offset above the tolerance is replaced by the rounded backlash of the axis from the
        // settings; a smaller or negative one is kept as it is.
        const double b = u > planTolerance ? RoundedBacklash (*settings, k) : u;
        backlashPrevious[k] = backlashDirection[k] = backlashArmed[k] = b;
        backlash.takeUp[k] = backlash.previousTakeUp[k] = b;
        // With backlash type 2 the offset is taken out of the start position: a start of 10 with
        // an offset of 0.05 gives 9.95. With other types the position stays 10.
        position[k] = begin->begin.startPos[k] - (settings->motorBacklashType == 2 ? u : 0.0);
    }
    // The first take-up segment of the run starts where the machine stands.
    std::memcpy (backlash.lastEnd, position, sizeof (position));

    loadOverrides();

    const RecordPos at { begin->slot, 0 };
    // All cursors start on the begin record itself, sub-record 0, so that planning continues with
    // whatever follows it.
    planStart = planEnd = readPos = current = at;
    analyzedSlot = begin->slot;
    backlash.CheckMotionLimits (begin, 0);
    backlash.CheckMotionLimits (begin, 1);
    planMode = savedPlanMode = planReadAhead;

    // Set before the report, because a refused report changes the state to stateCallbackFailed and
    // a later assignment would hide that.
    SetState (statePlanning);
    report (begin->slot, begin, 0);
    currentRecord = begin;
}

//==============================================================================
Data* Interpolator_v1::RecordAt (RecordPos pos) const noexcept
{
    if (ring == nullptr)
        return nullptr;
    Data* r = ring->GetItem (pos.slot);
    if (r == nullptr || pos.sub <= 0)
        return r;
    return r->GetSubRecord (pos.sub - 1);
}

int Interpolator_v1::SubCountAt (int slot) const noexcept
{
    const Data* r = ring != nullptr ? ring->GetItem (slot) : nullptr;
    return r != nullptr ? r->GetSubRecordCount() : 0;
}

// Steps back by one record. From sub 0 it goes to the last sub-record of the slot before: if slot
// 6 has two, { 7, 0 } leads to { 6, 2 }. Needs a bound ring.
Interpolator_v1::RecordPos Interpolator_v1::PreviousPos (RecordPos pos) const noexcept
{
    if (pos.sub > 0)
        return { pos.slot, pos.sub - 1 };
    const int slot = ring->Wrap (pos.slot - 1);
    return { slot, SubCountAt (slot) };
}

// Steps forward by one record, the reverse of PreviousPos. The caller passes the sub-record count
// of pos.slot, which is reloaded on entering a new slot: { 6, 2 } with a count of 2 leads to { 7,
// 0 }. The record may come back null.
void Interpolator_v1::ReadNextPoint (Data*& record, RecordPos& pos, int& subCount) const noexcept
{
    if (pos.sub == subCount)
    {
        pos = { ring->Wrap (pos.slot + 1), 0 };
        subCount = SubCountAt (pos.slot);
    }
    else
    {
        ++pos.sub;
    }
    record = RecordAt (pos);
}

bool Interpolator_v1::IsStop (const Data* record) const noexcept
{
    return record->IsStopPoint (live.pauseOptional);
}

bool Interpolator_v1::isSlotRead (int slot) const noexcept
{
    const int release = ring->GetReleaseIndex();
    // Both distances are measured from the release index so that the test holds across the ring's
    // end. With capacity 100, release 95 and read 5, slot 98 gives 3 < 10 and counts as read,
    // while slot 5 gives 10 < 10 and does not.
    return ring->Wrap (slot - release) < ring->Wrap (ring->GetReadIndex() - release);
}

void Interpolator_v1::releaseWhenFull() noexcept
{
    if (ring->GetFreeCount() <= 3)
        ring->ReleaseOne();
}

void Interpolator_v1::dropAfter (int slot) noexcept
{
    // The read index moves back first, so that everything behind the given slot counts as unread
    // and is dropped; the slot itself stays.
    ring->SetReadIndex (ring->Wrap (slot + 1));
    ring->DropUnread();
}

//==============================================================================
bool Interpolator_v1::report (int slot, Data* record, int kind)
{
    // Without a host nobody can refuse, so the run goes on.
    if (host == nullptr)
        return true;
    if (host->ExecuteRecord (slot, record, position, kind) != 0)
        return true;
    SetState (stateCallbackFailed);
    return false;
}

bool Interpolator_v1::reportSample()
{
    return reportSample (current.slot, currentRecord);
}

// Closes one sample: derives the axis accelerations, then hands the position to the host. False
// means the host refused and the state is already stateCallbackFailed.
bool Interpolator_v1::reportSample (int slot, Data* record)
{
    // Acceleration over the sample period, from the velocities at its two ends.
    const double dt = settings->cycleTime;
    for (int k = 0; k < 9; ++k)
    {
        // A velocity going from 10 to 12 within 0.001 s gives 2000; a cycle time of zero gives 0
        // instead of a division by zero.
        axisAcceleration[k] = dt > 0.0 ? (axisVelocity[k] - sampleVelocity[k]) / dt : 0.0;
        // Stored after the difference is taken, as the starting velocity of the next sample.
        sampleVelocity[k] = axisVelocity[k];
    }
    sampleOpen = false;
    if (host == nullptr)
        return true;
    if (host->ExecuteSample (slot, record, position) != 0)
        return true;
    SetState (stateCallbackFailed);
    return false;
}

void Interpolator_v1::loadOverrides() noexcept
{
    // Without a host, or with overrides disabled, both factors are 1, whatever the live values
    // say.
    const bool enabled = host != nullptr && host->IsOverrideSpeedEnabled();
    feedOverride = enabled ? live.feedOverride : 1.0;
    rapidOverride = enabled ? live.traverseOverride : 1.0;
}

// Traverse moves take the rapid factor, lines and arcs the feed factor; other record types run
// unscaled.
double Interpolator_v1::overrideFor (const Data* record) const noexcept
{
    if (record->type == MotionCmd::typeMoveTraverse)
        return rapidOverride;
    if (record->type == MotionCmd::typeMoveLine || record->type == MotionCmd::typeMoveArc)
        return feedOverride;
    return 1.0;
}
