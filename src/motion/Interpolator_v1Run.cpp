// Interpolator_v1: region interpolation and position update.
#include "motion/Interpolator_v1.h"

#include "settings/SettingsStruct.h"
#include "motion/BlendCls.h"
#include "motion/InterpolatorHost.h"
#include "motion/PlannerMath.h"
#include "motion/MotionCmdRing.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

using MotionCmd::Data;
using namespace PlannerMath;

namespace
{
constexpr double tol = planTolerance;
constexpr double hold = std::numeric_limits<double>::infinity();

double RegionStart (const Data* r, int k) noexcept { return k == 0 ? 0.0 : r->move.regionEnd[k - 1]; }
bool RegionHasLength (const Data* r, int k) noexcept { return r->move.regionEnd[k] - RegionStart (r, k) > tol; }

bool Decelerating (int32_t mode) noexcept
{
    return mode == Interpolator_v1::planPausing || mode == Interpolator_v1::planStopping || mode == Interpolator_v1::planAborting;
}

/** Group g's fractions: where its entry part ends and its exit part begins. */
void GroupFractions (const Data* r, const double* total, int g, double& s, double& e) noexcept
{
    s = total[g] > tol ? std::max (0.0, r->move.entryLength[g]) / total[g] : 0.0;
    e = total[g] > tol ? 1.0 - std::max (0.0, r->move.exitLength[g]) / total[g] : 1.0;
}
}

//==============================================================================
void Interpolator_v1::Interpolate()
{
    if (Decelerating (planMode) && pathSpeed < tol)
    {
        finishDeceleration();
        return;
    }
    if (planMode == planJog)
    {
        InterpolateJog();
        return;
    }

    bool started = false;
    if (needNext)
    {
        needNext = false;
        regionClock = 0.0;
        if (region < 7)
        {
            while (region < 7 && ! RegionHasLength (currentRecord, region))
                ++region;
            started = region < 7;
        }
    }

    if (region >= 7)
    {
        if (! advanceRecord())
            return;
        started = true;
    }

    if (started)
        startRegion();
    if (GetState() != stateRunning)
        return;

    if (planMode == planSpindleSync && region == 3)
        InterpolateSpeedMode4();
    else
        InterpolateNextRegion();
}

void Interpolator_v1::startRegion()
{
    CalcRatio (currentRecord);
    if (planMode == planSpindleSync && region == 3)
        CheckSpeedMode (currentRecord);
    CalcTimes (currentRecord);
    buildRegionFrames (currentRecord);
}

void Interpolator_v1::resetRunAngles (const Data* r) noexcept
{
    for (int g = 0; g < 3; ++g)
    {
        entryAngle[g] = r->move.entryStartAngle[g];
        exitAngle[g] = r->move.exitStartAngle[g];
    }
    arcAngle = r->move.arcStartAngle;
}

void Interpolator_v1::buildRegionFrames (const Data* r) noexcept
{
    BlendCls::BuildGroupFrames (region < 4 ? r->move.entryNormal : r->move.exitNormal, runFrame);
}

/*  Steps to the next record of the stretch. Records that are not moves are handed
    to the callback on the way; the End record, a Pause record that stops, the
    end of a probing sequence and the record that ends the stretch end the step.
    Answers true when a move with a region to run is current. */
bool Interpolator_v1::advanceRecord()
{
    for (int guard = 0; guard < 1000000; ++guard)
    {
        Data* previous = currentRecord;
        const int previousSlot = current.slot;
        region = 0;
        if (current.sub < currentSubCount)
            ++current.sub;
        else
        {
            current = { ring->Wrap (current.slot + 1), 0 };
            currentSubCount = SubCountAt (current.slot);
        }

        Data* r = RecordAt (current);
        currentRecord = r;
        if (r == nullptr)
        {
            SetState (stateCallbackFailed);
            return false;
        }

        if (r->noBlend < lastNoBlend)
        {
            // The probing move has ended: nothing read behind it is run.
            dropAfter (current.slot);
            SetState (stateProbeEnded);
            lastNoBlend = 0;
            return false;
        }
        lastNoBlend = r->noBlend;

        if (r->IsMove())
        {
            if (settings->motorBacklashType != 0)
            {
                GetDataBacklash();
                if (GetState() != stateRunning)
                    return false;
            }
            resetRunAngles (r);
            while (region < 7 && ! RegionHasLength (r, region))
                ++region;
            if (! report (current.slot, r, 0))
                return false;
            if (region < 7)
                return true;

            // A move without length: done at once; it may end the stretch.
            if (current == planEnd)
            {
                SetState (planMode == planLimit ? stateLimit : planMode == planZeroSpeed ? stateZeroSpeed
                          : planMode == planSyncTooFast ? stateSyncFailed : statePlanning);
                planStart = current;
                return false;
            }
            continue;
        }

        if (r->type == MotionCmd::typeEnd)
        {
            SetState (stateEnd);
            // The sample in which the last move came to rest has not been handed
            // on yet (its time ran on into the next stretch): it is the run's last.
            if (sampleOpen && previous != nullptr && previous->IsMove())
            {
                step = 0.0;
                if (! reportSample (previousSlot, previous))
                    return false;
            }
            if (previous != nullptr && previous->IsMove())
                if (! report (current.slot, previous, 0))
                    return false;
            report (current.slot, r, 0);
            return false;
        }

        if (r->type == MotionCmd::typePause && IsStop (r))
        {
            if (host == nullptr || host->AcknowledgePause())
                SetState (statePausedAtRecord);
            else
            {
                const int request = host->GetControlRequest();
                if (request >= InterpolatorHost::requestImmediateStop)
                {
                    host->AcknowledgeImmediateStop();
                    SetState (stateImmediateStopped);
                }
                else if (request >= InterpolatorHost::requestStop)
                {
                    host->AcknowledgeStop();
                    SetState (stateStopped);
                }
                else
                {
                    SetState (statePausedAtRecord);
                }
            }
            report (current.slot, r, 0);
            return false;
        }

        if (current.slot != planEnd.slot)
        {
            if (! report (current.slot, r, 0))
                return false;
            continue;
        }

        SetState (planMode == planZeroSpeed ? stateZeroSpeed : planMode == planLimit ? stateLimit
                  : planMode == planSyncTooFast ? stateSyncFailed : statePlanning);
        planStart = { current.slot, 0 };
        report (current.slot, r, 0);
        return false;
    }
    SetState (stateCallbackFailed);
    return false;
}

//==============================================================================
/*  Each axis's travel per unit of the timing length in the region being run:
    along a straight part its direction times the group's share; on an arc (blend
    or programmed) the in-plane rate by which the angle advances. */
void Interpolator_v1::CalcRatio (Data* r) noexcept
{
    auto& m = r->move;
    const double e0 = RegionStart (r, region), e1 = m.regionEnd[region];
    const double T = (e1 - e0) * GetLengthMax (r);
    double total[3];
    CalcTotalDistance (r, total);
    const int i1 = PlaneFirst (m.arcPlane), i2 = PlaneSecond (m.arcPlane), in = PlaneNormal (m.arcPlane);

    for (int g = 0; g < 3; ++g)
    {
        double* ratio = m.axisRatio.values + 3 * g;
        ratio[0] = ratio[1] = ratio[2] = 0.0;
        if (total[g] <= tol || T <= 0.0)
            continue;

        const double share = total[g] * (e1 - e0) / T;
        double s, e;
        GroupFractions (r, total, g, s, e);

        if (region <= 3 && s >= e1 - tol && m.entryLength[g] > tol)
        {
            if (m.entryRadius[g] > tol)
                ratio[0] = ratio[1] = share;
            else
                for (int i = 0; i < 3; ++i)
                    ratio[i] = share * m.entryDirection[3 * g + i];
        }
        else if (region > 3 && e <= e1 - tol && m.exitLength[g] > tol)
        {
            ratio[0] = ratio[1] = share;
        }
        else if (r->IsArc() && g == 0)
        {
            // The main arc: its planar and axial shares of the helical length.
            const double helical = m.groupLength[0];
            const double planar = std::fabs (m.arcSweep) * m.arcRadius;
            if (helical > tol)
            {
                m.axisRatio[i1] = m.axisRatio[i2] = planar / helical * share;
                m.axisRatio[in] = m.direction[in] * share;
            }
        }
        else
        {
            for (int i = 0; i < 3; ++i)
                ratio[i] = share * m.direction[3 * g + i];
        }
    }
}

namespace
{
/** The time of a trapezoidal (or triangular) profile from v0 over length c
    with speed limit a, acceleration t and deceleration f, ending at u or, where
    acceleration cannot get there, at what it reaches. v0 and u are at most a. */
double TrapezoidSeconds (double v0, double u, double c, double a, double t, double f) noexcept
{
    u = std::min (u, std::sqrt (v0 * v0 + 2.0 * t * c));
    const double rise = (a * a - v0 * v0) / (2.0 * t), fall = (a * a - u * u) / (2.0 * f);
    if (rise + fall <= c)
        return (a - v0) / t + (a - u) / f + (c - rise - fall) / a;
    const double peak = std::sqrt (std::max ({ (2.0 * t * f * c + f * v0 * v0 + t * u * u) / (t + f), v0 * v0, u * u }));
    return (peak - v0) / t + (peak - u) / f;
}
}

/*  A region on a curve or next to a turn, entered below its speed limit, as
    the backward pass does for the end it slows down to: speeding up from the
    present speed it reaches at most the speed at which its acceleration, taken
    at that speed, brings it there over its length, so it gets that speed as its
    limit and the higher acceleration and deceleration that speed leaves.

    A region that could reach its limit may still be run sooner below it: its
    rates are those its highest speed leaves, and near the speed limit of a
    curve the centripetal acceleration leaves little, so a long arc entered or
    left well below its limit would spend most of its length speeding up and
    slowing down at that little. Of a row of lower top speeds (none below the
    speed it starts at) the one with the shortest profile becomes the limit,
    with the rates it leaves; one below the planned end speed ends the region
    at that top speed (ending slower than planned is always within what
    follows can do). */
void Interpolator_v1::raiseRatesAhead (Data* r) noexcept
{
    auto& m = r->move;
    const double v0 = pathSpeed;
    const double c = (m.regionEnd[region] - RegionStart (r, region)) * GetLengthMax (r);
    if (Decelerating (planMode) || planMode == planSpindleSync || c <= tol || m.regionMaxAccel[region] <= tol || ! DependsOnSpeed (r))
        return;
    MoveRates parts;
    moveRates (r, parts);
    if (v0 * v0 + 2.0 * m.regionMaxAccel[region] * c < m.regionMaxSpeed[region] * m.regionMaxSpeed[region])
        raiseToReach (r, parts, region, v0, c, true);
    const double t = m.regionMaxAccel[region], f = m.regionMaxDecel[region], a = m.regionMaxSpeed[region];
    const double u = m.regionEndSpeed[region];
    if (f <= tol || v0 > a || u > a)
        return;
    PlannerMath::SpeedRate acc, dec;
    if (! regionRates (r, parts, region, acc, dec))
        return;
    constexpr int candidates = 40;
    constexpr double stepDown = 0.015;
    double best = a, bestSeconds = TrapezoidSeconds (v0, u, c, a, t, f);
    for (int i = 1; i <= candidates; ++i)
    {
        const double top = a * (1.0 - stepDown * i);
        if (top <= v0 || top <= tol)
            break;
        const double w = top * top;
        const double ti = std::max (t, acc.At (w)), fi = std::max (f, dec.At (w));
        if (! (ti < PlannerMath::SpeedRate::none) || ! (fi < PlannerMath::SpeedRate::none))
            continue;
        // Below the planned end speed the region ends at its top speed, and
        // what follows has that much less speed to start with: the time to
        // regain it (at this rate) counts against the top.
        const double end = std::min (u, top);
        const double regain = (u - end) / ti - (u * u - end * end) / (2.0 * ti * u);
        const double seconds = TrapezoidSeconds (v0, end, c, top, ti, fi) + (u > tol ? regain : 0.0);
        if (seconds < bestSeconds)
        {
            bestSeconds = seconds;
            best = top;
        }
    }
    if (best < a)
    {
        raiseRegionRates (r, region, best, acc, dec);
        m.regionEndSpeed[region] = std::min (u, best);
    }
}

/*  The trapezoidal profile of the region being run, from the actual speed v0 to
    the planned end speed u over the region length c with speed limit a,
    acceleration t and deceleration f: the end speed is first brought within what
    the region can reach (at most sqrt(v0² + 2tc), at least sqrt(v0² - 2fc)), then
    the times at which acceleration, cruise and deceleration end are found; a
    region too short for the cruise speed gets a triangular profile whose peak
    solves v² = v0² + 2t·x = u² + 2f·(c - x). A region that starts above its limit
    slows down first. A limit of 0 means no limit: the speed changes at once. */
void Interpolator_v1::CalcTimes (Data* r) noexcept
{
    auto& m = r->move;
    raiseRatesAhead (r);
    double a = m.regionMaxSpeed[region];
    const double t = m.regionMaxAccel[region];
    const double f = m.regionMaxDecel[region];
    double u = m.regionEndSpeed[region];
    const double v0 = pathSpeed;
    double c = (m.regionEnd[region] - RegionStart (r, region)) * GetLengthMax (r);
    accelSign = 1;

    if (t > tol)
        u = std::min (u, std::sqrt (v0 * v0 + 2.0 * t * c));
    if (f > tol)
    {
        const double w = v0 * v0 - 2.0 * f * c;
        const double lowest = w >= 0.0 ? std::sqrt (w) : -std::sqrt (-w);
        // Rounding leaves sqrt(v0² - 2fc) a little above a planned end speed
        // (a planned 0 above all, where the move has to end at rest): only a
        // difference in the squared speeds beyond rounding counts, and within
        // it the planned speed is kept.
        if (u < lowest && lowest * lowest - u * u > 1e-9 * std::max (1.0, v0 * v0))
        {
            if (! Decelerating (planMode))
                ++endSpeedCorrections;
            u = lowest;
        }
    }
    u = std::max (0.0, u);
    regionTargetSpeed = u;

    if (a <= tol && c > tol)
    {
        // No speed at all in a region with length (a feed override of 0): slow down
        // and hold until a re-plan.
        accelSign = -1;
        if (f > tol)
            accelEnd = v0 / f;
        else
        {
            accelEnd = 0.0;
            pathSpeed = 0.0;
        }
        cruiseEnd = decelEnd = hold;
        regionTargetSpeed = 0.0;
        return;
    }

    if (t < tol && f >= tol)
    {
        const double b = std::fabs (u * u - a * a) / (2.0 * f);
        if (c < b)
        {
            a = std::sqrt (u * u + 2.0 * f * c);
            c = 0.0;
        }
        else
            c -= b;
        accelEnd = 0.0;
        cruiseEnd = a > tol ? c / a : 0.0;
        decelEnd = std::fabs (u - a) / f + cruiseEnd;
        pathSpeed = a;
    }
    else if (t < tol)
    {
        pathSpeed = a;
        accelEnd = 0.0;
        cruiseEnd = decelEnd = a > tol ? c / a : 0.0;
    }
    else if (f < tol)
    {
        if (a < pathSpeed)
            pathSpeed = a;
        const double b = std::min (a, v0);
        const double g = std::fabs (a * a - b * b) / (2.0 * t);
        if (c < g)
        {
            a = std::sqrt (b * b + 2.0 * t * c);
            c = 0.0;
        }
        else
            c -= g;
        accelEnd = std::fabs (b - a) / t;
        cruiseEnd = decelEnd = accelEnd + (a > tol ? c / a : 0.0);
    }
    else if (Decelerating (planMode))
    {
        accelEnd = cruiseEnd = 0.0;
        decelEnd = std::fabs (u - pathSpeed) / f;
    }
    else if (a < v0)
    {
        accelSign = -1;
        const double g = std::fabs (a * a - v0 * v0) / (2.0 * f);
        const double e = std::fabs (a * a - u * u) / (2.0 * f);
        if (c <= g + e)
        {
            const double v = g + e > 0.0 ? SafeSqrt (v0 * v0 - 2.0 * f * g * c / (g + e)) : v0;
            accelEnd = cruiseEnd = std::fabs (v - v0) / f;
            decelEnd = std::fabs (u - v) / f + accelEnd;
        }
        else
        {
            accelEnd = std::fabs (a - v0) / f;
            cruiseEnd = (c - g - e) / a + accelEnd;
            decelEnd = std::fabs (u - a) / f + cruiseEnd;
        }
    }
    else
    {
        const double B = std::fabs (a * a - v0 * v0) / (2.0 * t);
        const double e = std::fabs (a * a - u * u) / (2.0 * f);
        if (c <= B + e)
        {
            const double g = std::fabs (u * u - v0 * v0);
            double x = v0 >= u ? f / (t + f) * (c - g / (2.0 * f))
                               : (c - g / (2.0 * t)) * f / (t + f) + g / (2.0 * t);
            x = std::max (0.0, std::min (c, x));
            const double v = std::sqrt (v0 * v0 + 2.0 * t * x);
            accelEnd = cruiseEnd = std::fabs (v - v0) / t;
            decelEnd = std::fabs (u - v) / f + accelEnd;
        }
        else
        {
            accelEnd = std::fabs (a - v0) / t;
            cruiseEnd = (c - B - e) / a + accelEnd;
            decelEnd = std::fabs (u - a) / f + cruiseEnd;
        }
    }
}

//==============================================================================
/*  One sample of cycleTime: the acceleration, cruise and deceleration phases of
    the region in turn, the sample cut exactly at each phase end; at the region
    end the position snaps to the record's stored point and the time left is
    carried into the next region (or the next stretch). */
void Interpolator_v1::InterpolateNextRegion()
{
    Data* r = currentRecord;
    const auto& m = r->move;
    if (regionClock > 0.0 || step <= 0.0)
        step = settings->cycleTime;
    double left = step;

    // Acceleration (or, starting above the limit, deceleration) and cruise.
    for (int phase = 0; phase < 2 && left > 0.0; ++phase)
    {
        const double phaseEnd = phase == 0 ? accelEnd : cruiseEnd;
        if (! (regionClock < phaseEnd))
            continue;
        pathAccel = phase == 1 ? 0.0 : (accelSign > 0 ? m.regionMaxAccel[region] : -m.regionMaxDecel[region]);
        if (phase == 0 && accelSign < 0 && m.regionMaxDecel[region] <= tol)
            pathAccel = 0.0;
        const double dt = phaseEnd - regionClock;
        if (left <= dt)
        {
            step = left;
            PositionUpdate (false);
            regionClock += left;
            left = 0.0;
        }
        else
        {
            step = dt;
            PositionUpdate (false);
            regionClock = phaseEnd;
            left -= dt;
        }
    }

    if (left > 0.0)
    {
        pathAccel = -m.regionMaxDecel[region];
        const double dt = std::max (0.0, decelEnd - regionClock);
        if (left < dt)
        {
            step = left;
            PositionUpdate (false);
            regionClock += left;
            left = 0.0;
        }
        else
        {
            step = dt;
            PositionUpdate (! Decelerating (planMode));
            left -= dt;
            regionClock = decelEnd;
            pathSpeed = regionTargetSpeed;
            if (pathSpeed <= 0.0)
                std::memset (axisVelocity, 0, sizeof (axisVelocity));

            if (! (Decelerating (planMode) && pathSpeed < tol))
            {
                const bool recordEnds = m.regionEnd[region] >= 0.99999999999 && m.regionEnd[region] <= 1.00000000001;
                if (current == planEnd && recordEnds)
                {
                    SetState (planMode == planLimit ? stateLimit : planMode == planZeroSpeed ? stateZeroSpeed
                              : planMode == planSyncTooFast ? stateSyncFailed : statePlanning);
                    planStart = current;
                }
                else
                {
                    ++region;
                    needNext = true;
                }

                if (left > 0.0 && (needNext || GetState() == statePlanning))
                {
                    step = left;
                    sampleOpen = true;
                    return;
                }
            }
        }
    }

    // The sample is complete: nothing of it is carried into the next region.
    step = 0.0;
    reportSample();
}

/*  Advances every group of the current record by the path travel of one piece
    of a sample (v·dt + a·dt²/2, scaled by the group's ratio): along a straight
    part axis by axis, on an arc by angle. With snap, a region that ends where a
    part ends puts the group's axes on the part's stored end point.

    The axis velocities are those at the end of the piece, from the path speed
    and the direction of the part there (on an arc the tangent at the new angle),
    not a difference of positions: a piece can be any fraction of a sample, down
    to nothing at all where a phase or region ends on the sample's end, and a
    difference over it says nothing about how fast the machine moves. */
void Interpolator_v1::PositionUpdate (bool snap) noexcept
{
    double previous[9], velocity[9] = {};
    std::memcpy (previous, position, sizeof (previous));

    Data* r = currentRecord;
    auto& m = r->move;
    const double dt = step;
    const double travel = pathSpeed * dt + pathAccel * dt * dt / 2.0;
    const double speed = std::max (0.0, pathSpeed + pathAccel * dt);
    const double end = m.regionEnd[region];
    double total[3];
    CalcTotalDistance (r, total);

    // The velocity on a circle of the frame (b1, b2) at angle a, run at rate (path
    // travel per unit of arc length in the plane) in the direction of sweep.
    auto onCircle = [speed] (double* out, const double* b1, const double* b2, double a, double sweep, double rate) {
        const double w = Sign (sweep) * rate * speed;
        const double c = std::cos (a), sn = std::sin (a);
        for (int i = 0; i < 3; ++i)
            out[i] = w * (c * b2[i] - sn * b1[i]);
    };
    auto alongRatio = [speed, &m] (double* out, int g) {
        for (int i = 0; i < 3; ++i)
            out[i] = m.axisRatio[3 * g + i] * speed;
    };

    for (int g = 0; g < 3; ++g)
    {
        if (total[g] <= tol)
            continue;
        double s, e;
        GroupFractions (r, total, g, s, e);
        double* pos = position + 3 * g;
        double* vel = velocity + 3 * g;

        if (region <= 2 && s >= end - tol && m.entryLength[g] > tol)
        {
            const double R = m.entryRadius[g];
            if (snap && std::fabs (end - s) < tol)
            {
                for (int i = 0; i < 3; ++i)
                    pos[i] = m.entryEnd[3 * g + i];
                entryAngle[g] = m.entryEndAngle[g];
            }
            else if (R > tol)
            {
                entryAngle[g] += Sign (m.entrySweep[g]) * m.axisRatio[3 * g] * travel / R;
                const double c = std::cos (entryAngle[g]), sn = std::sin (entryAngle[g]);
                for (int i = 0; i < 3; ++i)
                    pos[i] = m.entryCenter[3 * g + i] + R * (c * runFrame[g][0][i] + sn * runFrame[g][1][i]);
            }
            else
            {
                for (int i = 0; i < 3; ++i)
                    pos[i] += m.axisRatio[3 * g + i] * travel;
            }
            if (R > tol)
                onCircle (vel, runFrame[g][0], runFrame[g][1], entryAngle[g], m.entrySweep[g], m.axisRatio[3 * g]);
            else
                alongRatio (vel, g);
        }
        else if (region >= 4 && e <= end - tol && m.exitLength[g] > tol)
        {
            if (snap && std::fabs (end - 1.0) < tol)
            {
                for (int i = 0; i < 3; ++i)
                    pos[i] = m.exitEnd[3 * g + i];
                exitAngle[g] = m.exitEndAngle[g];
            }
            else
            {
                const double R = m.exitRadius[g];
                exitAngle[g] += Sign (m.exitSweep[g]) * m.axisRatio[3 * g] * travel / R;
                const double c = std::cos (exitAngle[g]), sn = std::sin (exitAngle[g]);
                for (int i = 0; i < 3; ++i)
                    pos[i] = m.exitCenter[3 * g + i] + R * (c * runFrame[g][0][i] + sn * runFrame[g][1][i]);
            }
            onCircle (vel, runFrame[g][0], runFrame[g][1], exitAngle[g], m.exitSweep[g], m.axisRatio[3 * g]);
        }
        else if (r->IsArc() && g == 0)
        {
            const int i1 = PlaneFirst (m.arcPlane), i2 = PlaneSecond (m.arcPlane), in = PlaneNormal (m.arcPlane);
            if (snap && std::fabs (end - e) < tol)
            {
                for (int i = 0; i < 3; ++i)
                    pos[i] = m.end[i];
                arcAngle = m.arcEndAngle;
            }
            else
            {
                if (m.arcRadius > tol)
                    arcAngle += Sign (m.arcSweep) * m.axisRatio[i1] * travel / m.arcRadius;
                position[i1] = m.arcCenter[i1] + m.arcRadius * std::cos (arcAngle);
                position[i2] = m.arcCenter[i2] + m.arcRadius * std::sin (arcAngle);
                position[in] += m.axisRatio[in] * travel;
            }
            double b1[3] = {}, b2[3] = {};
            b1[i1] = 1.0;
            b2[i2] = 1.0;
            onCircle (vel, b1, b2, arcAngle, m.arcSweep, m.axisRatio[i1]);
            vel[in] = m.axisRatio[in] * speed;
        }
        else
        {
            if (snap && std::fabs (end - e) < tol)
                for (int i = 0; i < 3; ++i)
                    pos[i] = m.end[3 * g + i];
            else
                for (int i = 0; i < 3; ++i)
                    pos[i] += m.axisRatio[3 * g + i] * travel;
            alongRatio (vel, g);
        }
    }

    pathSpeed = speed;
    MotionUpdate (previous, velocity);
}

/*  The velocity of the last piece and the bookkeeping of the play that the
    internal backlash type applies: travel in the positive direction takes the
    offset back to 0, travel in the negative direction up to the axis's
    backlash. Acceleration is taken per sample (reportSample). */
void Interpolator_v1::MotionUpdate (const double previous[9], const double velocity[9]) noexcept
{
    std::memcpy (axisVelocity, velocity, sizeof (axisVelocity));
    if (step > tol)
        previousStep = step;
    else
        previousStep += step;

    for (int k = 0; k < 9; ++k)
    {
        const double delta = position[k] - previous[k];
        if (delta > tol)
        {
            if (backlashArmed[k] > 0.0)
                backlashArmed[k] = 0.0;
            backlashOffset[k] -= std::min (delta, backlashOffset[k]);
        }
        else if (delta < -tol)
        {
            if (backlashArmed[k] < tol)
                backlashArmed[k] = RoundedBacklash (*settings, k);
            backlashOffset[k] += std::min (-delta, backlashArmed[k] - backlashOffset[k]);
        }
    }
}

void Interpolator_v1::GetDataBacklash()
{
    if (resumedRecord)
    {
        resumedRecord = false;
        return;
    }
    std::memcpy (backlashPrevious, backlashDirection, sizeof (backlashPrevious));
    const Data* r = currentRecord;
    bool changed = false;
    for (int k = 0; k < 9; ++k)
    {
        backlashDirection[k] = r->move.backlashState[k];
        changed = changed || std::fabs (backlashDirection[k] - backlashPrevious[k]) > tol;
    }
    if (settings->motorBacklashType == 1 && changed)
        report (current.slot, currentRecord, 1);
}
