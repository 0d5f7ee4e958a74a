// Interpolator_v1: spindle-synchronised moves (rigid tapping).
#include "motion/Interpolator_v1.h"

#include "settings/SettingsStruct.h"
#include "motion/InterpolatorHost.h"
#include "motion/PlannerMath.h"
#include "motion/MotionCmdRing.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <cstring>

using MotionCmd::Data;
using namespace PlannerMath;

namespace
{
constexpr double tol = planTolerance;

/** The soft-limit mode of a synchronised move: 0 both sets, 1 motion limits only,
    2 motor limits only, 3 none. */
int SyncLimitMode (int moveKind, int ignore) noexcept
{
    // A moveKind of 1 or 2 that equals the ignore setting gives 3, so neither set is checked;
    // otherwise a non-zero ignore setting wins over moveKind. With moveKind 1, ignore 0 gives 1,
    // ignore 2 gives 2 and ignore 1 gives 3.
    if (moveKind == 1 || moveKind == 2)
        return moveKind == ignore ? 3 : (ignore != 0 ? ignore : moveKind);
    if (moveKind == 3)
        return 3;
    return ignore;
}
}

/*  A synchronised move is only run when both its ends lie inside the limits it is
    checked against (it runs in and back out); the negative motor limit is tested
    with the backlash the axis would have at either end. */
bool Interpolator_v1::CheckSpeedMode4LimitsBegin (Data* r) noexcept
{
    const SettingsStruct& s = *settings;
    const auto& m = r->move;
    const int mode = SyncLimitMode (m.moveKind, s.softLimitsIgnore);
    const bool motion = mode == 0 || mode == 1, motor = mode == 0 || mode == 2;
    bool ok = true;

    for (int k = 0; k < 9 && ok; ++k)
    {
        const double start = m.start[k] + backlashOffset[k];
        const double end = m.end[k] + backlashOffset[k];
        double bStart = 0.0, bEnd = 0.0;
        // Backlash counts at the end the axis reaches when it travels in the positive direction.
        // With a travel of +10 and a backlash of 0.1, bEnd is 0.1 and bStart stays 0; an axis that
        // travels no more than tol keeps both at 0.
        if (s.motorBacklashType != 0)
        {
            const double travel = m.end[k] - m.start[k];
            if (travel > tol)
                bEnd = RoundedBacklash (s, k);
            else if (travel < -tol)
                bStart = RoundedBacklash (s, k);
        }
        for (double p : { start, end })
        {
            if (motion && s.motionLimitNegEn[k] == 1 && p < s.motionLimitNeg[k] - tol) ok = false;
            if (motion && s.motionLimitPosEn[k] == 1 && p > s.motionLimitPos[k] + tol) ok = false;
            if (motor && s.motorLimitPosEn[k] == 1 && p > s.motorLimitPos[k] + tol) ok = false;
            if (motor && s.motorLimitNegEn[k] == 1)
                for (double b : { bStart, bEnd })
                    if (p - b < s.motorLimitNeg[k] - tol)
                        ok = false;
        }
    }

    // A refused move loses its link to the spindle feed, and limitSlot names the record before it,
    // the last one that may still run.
    if (! ok)
    {
        r->move.feedMode = MotionCmd::feedUnitsPerMinute;
        r->move.spindleForFeed = 0.0;
        backlash.limitSlot = ring->Wrap (r->slot - 1);
    }
    return ok;
}

void Interpolator_v1::AnalyzeSpeedMode4()
{
    Data* r = next;
    const int beforeSlot = ring->Wrap (r->slot - 1);
    const RecordPos before { beforeSlot, SubCountAt (beforeSlot) };

    // The lock is held until the method returns, because the record is checked, changed and
    // planned across in one go.
    const juce::ScopedLock recordLock (ring->GetLock());
    if (! CheckSpeedMode4LimitsBegin (r))
    {
        planMode = planLimit;
        // If the plan already starts or ends at the record before, no motion is left to add and
        // the limit state is entered at once. Otherwise the plan is first stretched to that
        // record, with planLimit as its mode.
        if (planStart == before || planEnd == before)
        {
            planEnd = before;
            SetState (stateLimit);
        }
        else
        {
            planEnd = before;
            readPos = before;
            readSubCount = before.sub;
            planStretch (planStart, planEnd);
        }
        return;
    }

    backlash.limitReached = 0;
    backlash.limitSlot = r->slot;
    analyzedSlot = backlash.Analyze (r);

    if (planStart != before)
    {
        // Run up to the record before it first, to rest.
        planMode = planStopPoint;
        planEnd = before;
        // Reading is put back to the record before, so the synchronised move stays out of this
        // plan.
        readPos = before;
        readSubCount = before.sub;
        planStretch (planStart, planEnd);
        return;
    }

    // The plan already starts at the record before, so reading can move onto the first sub-record
    // of the synchronised move itself.
    readPos = { r->slot, 0 };
    readSubCount = r->GetSubRecordCount();
    Analyze();
}

/*  The spindle speed while a synchronised move runs: the direction is tracked, a
    spindle stopped at an end of the move holds the motion (feed 0) until it turns
    again, otherwise the feed follows the spindle. */
void Interpolator_v1::syncSpindleTracking (Data* r) noexcept
{
    const double rpm = _GetSpindleRPM();
    // A speed within tol of zero counts as stopped and leaves spindleSign alone. The old direction
    // is what lets the test below tell a spindle that has just stopped from one whose stop was
    // already handled.
    const int sign = std::fabs (rpm) > tol ? (rpm > 0.0 ? 1 : -1) : 0;
    if (sign != 0 && (spindleSign == 0 || spindleSign != sign))
        spindleSign = sign;

    if (std::fabs (rpm) <= tol && spindleSign != 0 && (spindleTurnState == 1 || spindleTurnState == 3))
    {
        // Clearing spindleSign means this branch runs once per stop; on later calls spindleWaiting
        // keeps the feed at 0.
        spindleWaiting = true;
        spindleSign = 0;
        r->move.feed = 0.0;
    }
    else
    {
        // spindleWaiting is not cleared here, even if the spindle turns again; the turn states in
        // InterpolateSpeedMode4 do that once the path is at rest. The division by 60 gives a feed
        // per second: 600 rpm with a feedF of 1.5 gives 15.
        r->move.feed = spindleWaiting ? 0.0 : std::fabs (rpm * r->move.feedF / 60.0);
    }
}

// The command belongs to the host once AddImmediateCmd returns true; without a host, or when it
// refuses, the command is deleted here and the result is false.
bool Interpolator_v1::sendSpindleCmd (int command)
{
    Data* cmd = new Data();
    cmd->type = MotionCmd::typeSpindleCmd;
    cmd->line = -1;
    cmd->spindleCmd.command = command;
    cmd->spindleCmd.speed = 0.0;
    cmd->spindleCmd.immediate = 0;
    if (host != nullptr && host->AddImmediateCmd (cmd))
        return true;
    delete cmd;
    return false;
}

void Interpolator_v1::_SpindleStop() { sendSpindleCmd (1); }
void Interpolator_v1::_SpindleReverse() { sendSpindleCmd (5); }

/*  The soft-limit test while a synchronised move runs: an axis whose braking point
    at the present speed would lie beyond a limit cuts the move there, and the
    motion comes to rest on the limit as an ordinary move. */
bool Interpolator_v1::CheckSpeedMode4Limits (const double previous[9], double speed) noexcept
{
    // InterpolateSpeedMode4 calls this after it has advanced position but before the sample goes
    // out, so a failing sample can still be withdrawn. previous is the position before that
    // sample.
    const SettingsStruct& s = *settings;
    Data* r = currentRecord;
    auto& m = r->move;
    const int mode = SyncLimitMode (m.moveKind, s.softLimitsIgnore);
    const bool motion = mode == 0 || mode == 1, motor = mode == 0 || mode == 2;

    int failing = -1;
    double limit = 0.0;
    for (int k = 0; k < 9 && failing < 0; ++k)
    {
        const double dir = m.direction[k];
        double dec = std::min (MotorDecel (s, k), MotionDecel (s));
        // The lower of the two decelerations gives the longer, more cautious braking path. If it
        // is zero the other one is used, and an axis with neither is left unchecked because no
        // braking distance can be worked out.
        if (dec <= tol)
            dec = std::max (MotorDecel (s, k), MotionDecel (s));
        if (dec <= tol)
            continue;
        // This is the braking distance v*v/(2*dec), scaled to the axis: a speed of 10 and a
        // deceleration of 100 give 0.5 along the path, or 0.25 on an axis with direction 0.5.
        const double braking = std::fabs (speed * speed / (2.0 * dec) * dir);
        if (dir < -tol)
        {
            if (motion && s.motionLimitNegEn[k] == 1)
            {
                const double L = s.motionLimitNeg[k] - (s.motorBacklashType == 2 ? RoundedBacklash (s, k) : 0.0);
                if (position[k] - braking < L - tol) { failing = k; limit = L; }
            }
            if (failing < 0 && motor && s.motorLimitNegEn[k] == 1 && position[k] - braking < s.motorLimitNeg[k] - tol)
            {
                failing = k;
                limit = s.motorLimitNeg[k];
            }
        }
        else if (dir > tol)
        {
            if (motion && s.motionLimitPosEn[k] == 1 && position[k] + braking > s.motionLimitPos[k] + tol)
            {
                failing = k;
                limit = s.motionLimitPos[k];
            }
            if (failing < 0 && motor && s.motorLimitPosEn[k] == 1 && position[k] + braking > s.motorLimitPos[k] + tol)
            {
                failing = k;
                limit = s.motorLimitPos[k];
            }
        }
    }
    if (failing < 0)
        return true;

    const juce::ScopedLock recordLock (ring->GetLock());
    const double ratio = m.axisRatio[failing];
    // h is the path length from the previous position to the limit, found from the failing axis.
    // With previous 9, limit 10 and ratio 0.5 it is 2, so an axis with ratio 1 ends 2 further on.
    // The search stops at the first failing axis.
    const double h = std::fabs (ratio) > tol ? std::fabs ((previous[failing] - limit) / ratio) : 0.0;
    double total[3];
    // The totals are taken before the record is rewritten, since they give the proportions for the
    // new group lengths: the longest group gets h and the others their share of it.
    CalcTotalDistance (r, total);
    const double longest = std::max (total[0], std::max (total[1], total[2]));
    for (int k = 0; k < 9; ++k)
    {
        m.end[k] = previous[k] + h * m.axisRatio[k];
        m.start[k] = previous[k];
    }
    for (int g = 0; g < 3; ++g)
    {
        m.groupLength[g] = longest > tol ? total[g] * h / longest : 0.0;
        m.entryLength[g] = m.entryRadius[g] = m.exitLength[g] = m.exitRadius[g] = 0.0;
    }
    // The failing sample is undone, so the new plan starts from the last position that passed the
    // check.
    std::memcpy (position, previous, sizeof (position));

    // From here the move no longer follows the spindle: the spindle is told to stop, and the
    // shortened record is planned again with stopHere set so that it ends at rest.
    _SpindleStop();
    m.feedMode = MotionCmd::feedUnitsPerMinute;
    m.spindleForFeed = 0.0;
    r->stopHere = 1;
    planMode = planLimit;
    planStart = PreviousPos (current);
    planEnd = current;
    CalcSpeed (planStart, planEnd);
    return false;
}

/*  One sample of the synchronised part: the path speed follows the spindle's
    feed with the region's acceleration and deceleration; the turn states stop
    the spindle at the end of the move, reverse it once the motion rests, run the
    move back to its start and end it at rest there. */
void Interpolator_v1::InterpolateSpeedMode4()
{
    Data* r = currentRecord;
    auto& m = r->move;
    // A non-zero step is time still to be interpolated; zero means a full cycle. It is cleared
    // only after MotionUpdate, so a sample withdrawn at a limit leaves its time in step.
    const double dt = step > 0.0 ? step : settings->cycleTime;
    step = dt;
    double v = pathSpeed;
    const double F = m.feed;
    const double a = m.regionMaxAccel[3], d = m.regionMaxDecel[3];

    double travel;
    if (std::fabs (v - F) < tol)
        travel = v * dt;
    else
    {
        const double rate = v > F ? d : a;
        // Without a usable rate the speed jumps straight to the feed, which also avoids dividing
        // by zero below.
        if (rate <= tol)
        {
            v = F;
            travel = F * dt;
        }
        else
        {
            // h is the time needed to reach the feed. From v 0 to F 10 at rate 100 it is 0.1, so a
            // dt of 0.05 is all ramp: travel 0.125, speed 5. From v 8 it is 0.02, so the ramp
            // covers 0.18, the remaining 0.03 at full feed adds 0.3, and the speed ends at 10.
            const double h = std::fabs (v - F) / rate;
            const double sgn = v > F ? -1.0 : 1.0;
            if (h >= dt)
            {
                travel = v * dt + sgn * rate * dt * dt / 2.0;
                v += sgn * rate * dt;
            }
            else
            {
                travel = v * h + sgn * rate * h * h / 2.0 + F * (dt - h);
                v = F;
            }
        }
    }

    double previous[9];
    std::memcpy (previous, position, sizeof (previous));
    for (int k = 0; k < 9; ++k)
        position[k] += travel * m.axisRatio[k];
    // Despite its name this adds up path travel, not an angle. It is compared with the move's
    // length below, and turnSyncMove sets it back to 0 for the next leg.
    spindleAngle += travel;
    pathSpeed = std::max (0.0, v);

    if (std::fabs (v) > tol && ! CheckSpeedMode4Limits (previous, v))
        return;

    double velocity[9];
    for (int k = 0; k < 9; ++k)
        velocity[k] = pathSpeed * m.axisRatio[k];
    MotionUpdate (previous, velocity);
    step = 0.0;
    // When reportSample returns false the turn states are left as they are for this sample.
    if (! reportSample())
        return;

    double total[3];
    CalcTotalDistance (r, total);
    const double length = std::max (total[0], std::max (total[1], total[2])) - m.entryLength[0];

    // A normal cycle goes 0 (run in), 1 (spindle stopping), 2 (run back), 3 (stopping again) and
    // back to 0. States 4 and 5 bring the path to rest for a pause or a stop, and 6 waits in the
    // pause.
    switch (spindleTurnState)
    {
        case 0:
        case 2:
            if (spindleAngle > length)
            {
                _SpindleStop();
                spindleTurnState = spindleTurnState == 0 ? 1 : 3;
            }
            break;

        case 1:
            // The feed follows the slowing spindle, so the path comes to rest with it; only then
            // is the spindle reversed. spindleWaiting must be cleared as well, or
            // syncSpindleTracking would hold the feed at 0 on the way back.
            if (pathSpeed < tol)
            {
                _SpindleReverse();
                spindleWaiting = false;
                spindleTurnState = 2;
                turnSyncMove (false);
            }
            break;

        case 3:
            if (spindleWaiting)
            {
                m.feedMode = MotionCmd::feedUnitsPerMinute;
                m.feed = 0.0;
                r->stopHere = 1;
            }
            if (pathSpeed < tol)
            {
                spindleWaiting = false;
                planMode = planStopPoint;
                // This flag only picks the spindle command, and has to be read before
                // spindleForFeed is cleared: a positive value leaves the spindle stopped,
                // otherwise it is reversed once more. The move itself is collapsed in both cases.
                const bool collapse = m.spindleForFeed > 0.0;
                if (collapse)
                    _SpindleStop();
                else
                    _SpindleReverse();
                m.spindleForFeed = 0.0;
                spindleTurnState = 0;
                turnSyncMove (true);
            }
            break;

        case 4:
            if (pathSpeed < tol)
            {
                spindleWaiting = false;
                spindleSign = 0;
                spindleTurnState = 6;
                SetState (statePaused);
            }
            break;

        case 5:
            if (pathSpeed < tol)
            {
                spindleWaiting = false;
                spindleSign = 0;
                spindleTurnState = 0;
                SetState (stateStopped);
            }
            break;

        case 6:
            // A feed above tol shows that the motion may go on, so the state stored in
            // previousSpindleTurnState is taken up again.
            if (m.feed > tol)
                spindleTurnState = previousSpindleTurnState;
            break;

        default:
            break;
    }
}

/*  The synchronised move turned around at the present position (back towards the
    point where it was read), or collapsed onto the present position when the
    cycle ends there; then re-analysed and re-planned as a fresh straight move. */
void Interpolator_v1::turnSyncMove (bool collapse)
{
    const juce::ScopedLock recordLock (ring->GetLock());
    Data* r = currentRecord;
    auto& m = r->move;
    for (int k = 0; k < 9; ++k)
    {
        m.start[k] = position[k];
        m.end[k] = collapse ? position[k] : turnStart[k];
        m.delta[k] = m.end[k] - m.start[k];
    }
    // The nine axes are handled as three groups of three, each with its own length and unit
    // direction. A delta of (0, 0, -10) gives length 10 and direction (0, 0, -1); a group no
    // longer than tol gets direction 0, which avoids dividing by zero. Entry and exit values are
    // cleared because the new move is straight.
    for (int g = 0; g < 3; ++g)
    {
        m.entryLength[g] = m.entryRadius[g] = m.exitLength[g] = m.exitRadius[g] = 0.0;
        m.entrySweep[g] = m.exitSweep[g] = 0.0;
        m.cornerAngle[g] = 0.0;
        double len = 0.0;
        for (int i = 0; i < 3; ++i)
            len += m.delta[3 * g + i] * m.delta[3 * g + i];
        len = std::sqrt (len);
        for (int i = 0; i < 3; ++i)
        {
            const int k = 3 * g + i;
            m.direction[k] = m.endDirection[k] = len > tol ? m.delta[k] / len : 0.0;
        }
        m.groupLength[g] = collapse ? 0.0 : len;
    }
    spindleAngle = 0.0;
    r->ClearSubRecords();

    // The backlash analysis has to start from the present position, not from the end of an earlier
    // record, so its last end is replaced before Analyze runs.
    std::memcpy (backlash.lastEnd, position, sizeof (position));
    backlash.lastSlot = -1;
    backlash.limitSlot = r->slot;
    backlash.Analyze (r);

    // The traverse speed is divided by 60 to give a feed per second, the unit
    // InterpolateSpeedMode4 works in.
    m.feed = settings->speedTraverse / 60.0;
    planStart = PreviousPos (current);
    planEnd = current;
    if (collapse)
        planMode = planStopPoint;
    CalcSpeed (planStart, planEnd);
}
