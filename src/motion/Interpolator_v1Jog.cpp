// Interpolator_v1: jog interpolation and jog limits.
#include "motion/Interpolator_v1.h"

#include "settings/SettingsStruct.h"
#include "motion/InterpolatorHost.h"
#include "motion/MotionReachCheck.h"
#include "motion/PlannerMath.h"
#include "motion/MotionCmdRing.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using MotionCmd::Data;
using namespace PlannerMath;

namespace
{
constexpr double tol = planTolerance;

/** Moves velocity v towards target T with rate a for dt seconds; answers the
    distance travelled (exact for the two phases when T is reached within dt). */
double ChangeSpeed (double& v, double T, double a, double dt) noexcept
{
    if (a < tol)
    {
        v = T;
        return T * dt;
    }
    const double h = std::fabs (T - v) / a;
    if (h <= dt)
    {
        const double d = (v + T) / 2.0 * h + T * (dt - h);
        v = T;
        return d;
    }
    const double vNew = v + (T > v ? a : -a) * dt;
    const double d = (v + vNew) / 2.0 * dt;
    v = vNew;
    return d;
}
}

void Interpolator_v1::startJog()
{
    planMode = planJog;
    jogStopState = stateIdle;
    std::memset (jogLimitHit, 0, sizeof (jogLimitHit));
    if (host != nullptr)
        host->PollJog (jogSpeed, jogRoundStep, jogDirection, jogLimitHit);
    GetJogDirection();
    CheckJogSpeed();
    current = { next->slot, 0 };
    currentRecord = next;
    currentSubCount = 0;
    std::memset (jogVelocity, 0, sizeof (jogVelocity));
    CheckJogLimits (position, jogVelocity);
}

/*  The jog directions scaled so that the longest group vector is at most 1; with
    backlash compensation each axis's take-up state follows its jog direction. */
void Interpolator_v1::GetJogDirection()
{
    double d = 0.0;
    for (int g = 0; g < 3; ++g)
    {
        const double sq = jogDirection[3 * g] * jogDirection[3 * g] + jogDirection[3 * g + 1] * jogDirection[3 * g + 1]
                        + jogDirection[3 * g + 2] * jogDirection[3 * g + 2];
        if (sq > tol)
            d = std::max (d, std::sqrt (sq));
    }
    if (d > 1.0)
        for (double& v : jogDirection)
            v /= d;

    if (settings->motorBacklashType == 0)
        return;
    bool changed = false;
    for (int k = 0; k < 9; ++k)
    {
        const double old = backlashDirection[k];
        if (jogDirection[k] > tol)
            backlashDirection[k] = 0.0;
        else if (jogDirection[k] < -tol)
            backlashDirection[k] = RoundedBacklash (*settings, k);
        changed = changed || std::fabs (backlashDirection[k] - old) > tol;
    }
    if (settings->motorBacklashType == 1 && changed)
        report (current.slot, currentRecord != nullptr ? currentRecord : next, 1);
}

void Interpolator_v1::CheckJogSpeed() noexcept
{
    bool enabledMoves = false;
    for (int k = 0; k < 9; ++k)
        enabledMoves = enabledMoves || (groupEnabled[k / 3] && std::fabs (jogDirection[k]) > tol);
    if (enabledMoves && settings->motionMaxSpeed > tol)
        jogSpeed = std::min (jogSpeed, settings->motionMaxSpeed);
    for (int k = 0; k < 9; ++k)
    {
        const double m = settings->motorMaxSpeed[k];
        if (m > tol && std::fabs (jogDirection[k] * jogSpeed) > m)
            jogSpeed = std::fabs (m / jogDirection[k]);
    }
}

double Interpolator_v1::CalcJogAcc (int axis) const noexcept
{
    double a = settings->motorMaxAcceleration[axis];
    const double path = settings->motionMaxAcceleration;
    if (groupEnabled[axis / 3] && path > tol && (path < a || a < tol))
        a = path;
    return a;
}

double Interpolator_v1::CalcJogDec (int axis) const noexcept
{
    double a = MotorDecel (*settings, axis);
    const double path = MotionDecel (*settings);
    if (groupEnabled[axis / 3] && path > tol && (path < a || a < tol))
        a = path;
    return a;
}

double Interpolator_v1::CalcJogStopDist (double a, double v) const noexcept
{
    return a > tol ? v * v / (2.0 * a) : 0.0;
}

/*  One jog sample: every axis moves independently towards its target velocity
    (jog speed × direction) with its own acceleration or deceleration. An axis
    whose key was released with a rounding step comes to rest on the grid
    n·step − backlash: the first grid point at or beyond its stopping point, with
    the deceleration chosen to stop exactly there. */
void Interpolator_v1::InterpolateJog()
{
    const double dt = step > 0.0 ? step : settings->cycleTime;
    step = dt;

    double speed = jogSpeed, roundStep = jogRoundStep, directions[9];
    std::memcpy (directions, jogDirection, sizeof (directions));
    if (host != nullptr)
        host->PollJog (speed, roundStep, directions, jogLimitHit);
    if (std::fabs (speed - jogSpeed) > tol)
        jogSpeed = speed;
    jogRoundStep = roundStep;
    if (jogStopState != stateIdle)
    {
        // Pausing or stopping: every axis comes to rest where it is.
        std::memset (directions, 0, sizeof (directions));
        roundStep = jogRoundStep = 0.0;
    }
    std::memcpy (jogDirection, directions, sizeof (jogDirection));
    GetJogDirection();
    CheckJogSpeed();

    double previousPosition[9], previousVelocity[9];
    std::memcpy (previousPosition, position, sizeof (position));
    std::memcpy (previousVelocity, jogVelocity, sizeof (jogVelocity));

    for (int k = 0; k < 9; ++k)
    {
        const double d = jogDirection[k];
        const double T = jogSpeed * d;
        double& v = jogVelocity[k];
        if (std::fabs (v - T) < tol)
        {
            position[k] += v * dt;
            continue;
        }

        const bool slowing = (d <= 0.0 && v < T) || (d >= 0.0 && v > T);
        double a = slowing ? CalcJogDec (k) : CalcJogAcc (k);
        if (slowing && d == 0.0 && roundStep != 0.0 && a > tol)
        {
            const double b = backlashDirection[k];
            const double x = position[k];
            const double stop = CalcJogStopDist (a, v);
            const double n = v < 0.0 ? std::floor ((x - stop + b) / roundStep + 1e-9)
                                     : std::ceil ((x + stop + b) / roundStep - 1e-9);
            const double target = n * roundStep - b;
            const double distance = std::fabs (target - x);
            if (distance < tol)
            {
                position[k] = target;
                v = 0.0;
                continue;
            }
            a = v * v / (2.0 * distance);
        }
        position[k] += ChangeSpeed (v, T, a, dt);
    }

    CheckJogLimits (previousPosition, previousVelocity);
    CheckJogReach (previousPosition, previousVelocity);
    MotionUpdate (previousPosition, jogVelocity);
    UpdateJogLimits();

    bool moving = false;
    for (int k = 0; k < 9; ++k)
        moving = moving || std::fabs (jogDirection[k]) > tol || std::fabs (jogVelocity[k]) > tol;

    step = 0.0;
    if (moving)
    {
        reportSample();
        return;
    }

    // The jog is over: the position is taken over from the machine afterwards.
    planStart = { current.slot, 0 };
    planMode = planReadAhead;
    SetState (statePlanning);
    Data* r = currentRecord;
    if (! report (current.slot, r, 0))
        return;
    {
        const juce::ScopedLock recordLock (ring->GetLock());
        r->type = MotionCmd::typeSynchronize;
        r->synchronize.resync = 1;
    }
    if (! report (current.slot, r, 0))
        return;
    if (jogStopState != stateIdle)
    {
        SetState (jogStopState);
        jogStopState = stateIdle;
    }
}

/*  Brakes axis k for limit L (negative side when negative) so that it comes to rest
    on the limit: once the braking point x ∓ v²/(2D) would pass the limit the axis
    decelerates with D, from where it stood before this sample. */
void Interpolator_v1::limitJogAxis (int k, double L, bool negative, uint8_t* latch,
                                    const double* p, const double* q, bool& limited) noexcept
{
    const double w = jogVelocity[k];
    const double dt = step;
    const double sgn = negative ? -1.0 : 1.0;
    const bool moving = negative ? w < -tol : w > tol;

    if (! moving)
    {
        if (std::fabs (w) <= tol && jogDirection[k] * sgn > tol && std::fabs (position[k] - L) <= tol)
        {
            jogVelocity[k] = jogDirection[k] = 0.0;
            jogLimitHit[k] = 1;
            limited = true;
        }
        return;
    }

    if (latch[k] != 0)
    {
        position[k] = p[k];
        jogVelocity[k] = jogDirection[k] = 0.0;
        jogLimitHit[k] = 1;
        limited = true;
        return;
    }

    const double D = CalcJogDec (k);
    if (D <= tol)
        return;
    const double x = position[k];
    const bool beyond = negative ? x - w * w / (2.0 * D) < L : x + w * w / (2.0 * D) > L;
    if (! beyond)
        return;

    const double pk = p[k], qk = q[k];
    const double brakingPoint = L - sgn * qk * qk / (2.0 * D);   // where braking must start
    const bool passed = negative ? pk - qk * qk / (2.0 * D) < L : pk + qk * qk / (2.0 * D) > L;

    double t0 = 0.0;    // time at speed q before braking
    if (! passed)
    {
        t0 = std::fabs (qk) > tol ? std::fabs (brakingPoint - pk) / std::fabs (qk) : dt;
        if (t0 > dt)
        {
            position[k] = pk + qk * dt;
            jogVelocity[k] = qk;
            return;
        }
    }

    // Cruise for t0, then brake with D, stopping at most once.
    const double tb = dt - t0;
    const double stopTime = std::fabs (qk) / D;
    double travel = qk * t0;
    double vEnd;
    if (tb >= stopTime)
    {
        travel += qk * stopTime / 2.0;
        vEnd = 0.0;
    }
    else
    {
        travel += qk * tb - sgn * D * tb * tb / 2.0;
        vEnd = qk - sgn * D * tb;
    }
    position[k] = pk + travel;
    if (! passed && vEnd == 0.0)
        position[k] = L;
    jogVelocity[k] = vEnd;
    jogDirection[k] = 0.0;
    jogLimitHit[k] = 1;
    limited = true;
}

int Interpolator_v1::CheckJogLimits (const double* p, const double* q) noexcept
{
    const SettingsStruct& s = *settings;
    const int ignore = s.softLimitsIgnore;
    bool limited = false;

    for (int k = 0; k < 9; ++k)
    {
        if (ignore == 0 || ignore == 1)
        {
            const double lowered = s.motorBacklashType == 2 ? RoundedBacklash (s, k) : 0.0;
            if (s.motionLimitNegEn[k] == 1)
                limitJogAxis (k, s.motionLimitNeg[k] - lowered, true, backlash.motionNegLatch, p, q, limited);
            if (s.motionLimitPosEn[k] == 1)
                limitJogAxis (k, s.motionLimitPos[k], false, backlash.motionPosLatch, p, q, limited);
        }
        if (ignore == 0 || ignore == 2)
        {
            if (s.motorLimitNegEn[k] == 1)
                limitJogAxis (k, s.motorLimitNeg[k], true, backlash.motorNegLatch, p, q, limited);
            if (s.motorLimitPosEn[k] == 1)
                limitJogAxis (k, s.motorLimitPos[k], false, backlash.motorPosLatch, p, q, limited);
        }
    }
    return limited ? 1 : 0;
}

/*  The point where every axis comes to rest, each braking with its own
    deceleration from the present sample, and the way there, sampled in time at
    most jogReachSpacing apart (the longest stopping distance decides). */
bool Interpolator_v1::isJogStopReachable()
{
    constexpr double jogReachSpacing = 0.5;
    constexpr int maxJogReachPoints = 64;

    double stopTime[9], decel[9];
    double longestTime = 0.0, longestDistance = 0.0;
    for (int k = 0; k < 9; ++k)
    {
        const double v = std::fabs (jogVelocity[k]);
        decel[k] = CalcJogDec (k);
        stopTime[k] = v > tol && decel[k] > tol ? v / decel[k] : 0.0;
        longestTime = std::max (longestTime, stopTime[k]);
        longestDistance = std::max (longestDistance, v * stopTime[k] / 2.0);
    }

    const int n = std::max (1, std::min (maxJogReachPoints, (int) std::ceil (longestDistance / jogReachSpacing)));
    double p[9];
    for (int i = n; i >= 0; --i)
    {
        const double tau = longestTime * i / n;
        for (int k = 0; k < 9; ++k)
        {
            const double t = std::min (tau, stopTime[k]);
            p[k] = position[k] + jogVelocity[k] * t - Sign (jogVelocity[k]) * decel[k] * t * t / 2.0;
        }
        if (! reach->IsPointReachable (p))
            return false;
    }
    return true;
}

/*  With machine kinematics a jog must never carry the machine out of its reach.
    When the way to rest from this sample leaves the reach, every moving axis
    brakes instead from where it stood before the sample: it then comes to rest
    where the last sample's check found a reachable way to rest. The axes count
    as stopped by a limit, so the jog device lets go of them. */
int Interpolator_v1::CheckJogReach (const double* p, const double* q)
{
    if (reach == nullptr || ! reach->IsActive() || isJogStopReachable())
        return 0;
    for (int k = 0; k < 9; ++k)
    {
        if (std::fabs (q[k]) <= tol && std::fabs (jogVelocity[k]) <= tol)
            continue;
        double v = q[k];
        position[k] = p[k] + ChangeSpeed (v, 0.0, CalcJogDec (k), step);
        jogVelocity[k] = v;
        jogDirection[k] = 0.0;
        jogLimitHit[k] = 1;
    }
    return 1;
}

void Interpolator_v1::UpdateJogLimits() noexcept
{
    const SettingsStruct& s = *settings;
    for (int k = 0; k < 9; ++k)
    {
        const double x = position[k] + backlashOffset[k];
        if (x >= s.motionLimitNeg[k]) backlash.motionNegLatch[k] = 0;
        if (x <= s.motionLimitPos[k]) backlash.motionPosLatch[k] = 0;
        if (position[k] >= s.motorLimitNeg[k]) backlash.motorNegLatch[k] = 0;
        if (position[k] <= s.motorLimitPos[k]) backlash.motorPosLatch[k] = 0;
    }
}
