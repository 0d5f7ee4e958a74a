// Interpolator_v1: move limits and velocity regions.
#include "motion/Interpolator_v1.h"

#include "settings/SettingsStruct.h"
#include "motion/BlendCls.h"
#include "motion/InterpolatorHost.h"
#include "motion/PlannerMath.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

using MotionCmd::Data;
using namespace PlannerMath;

namespace
{
constexpr double tol = planTolerance;
constexpr double onNormal = 0.99999999999;

/** Lowers limit to candidate; a limit at or below the tolerance counts as none. */
void Lower (double& limit, double candidate) noexcept
{
    if (candidate > tol && (candidate < limit || limit < tol))
        limit = candidate;
}

/** Per group the limit of a straight part with unit direction dir: each moving
    axis allows axisLimit/|component|. */
template <typename AxisLimit>
void LowerStraight (double& limit, const double* dir, int g, AxisLimit axisLimit) noexcept
{
    for (int i = 0; i < 3; ++i)
    {
        const int k = 3 * g + i;
        const double u = std::fabs (dir[k]);
        const double m = axisLimit (k);
        if (u > tol && m > tol)
            Lower (limit, m / u);
    }
}

/** Every axis that moves on a blend arc (not along the arc's plane normal) limits
    the arc by its full axis limit, since its share of the motion changes along
    the arc. */
template <typename AxisLimit>
void LowerOnArc (double& limit, const double* normal, int g, AxisLimit axisLimit) noexcept
{
    for (int i = 0; i < 3; ++i)
        if (std::fabs (normal[3 * g + i]) < onNormal)
            Lower (limit, axisLimit (3 * g + i));
}
}

//==============================================================================
void Interpolator_v1::CalcTotalDistance (const Data* record, double out[3]) const noexcept
{
    for (int g = 0; g < 3; ++g)
    {
        out[g] = 0.0;
        if (! record->IsMove())
            continue;
        const auto& m = record->move;
        if (m.groupLength[g] > 0.0) out[g] += m.groupLength[g];
        if (m.entryLength[g] > 0.0) out[g] += m.entryLength[g];
        if (m.exitLength[g] > 0.0) out[g] += m.exitLength[g];
    }
}

double Interpolator_v1::GetLengthMax (const Data* record) const noexcept
{
    double total[3];
    CalcTotalDistance (record, total);
    double enabled = 0.0, all = 0.0;
    for (int g = 0; g < 3; ++g)
    {
        all = std::max (all, total[g]);
        if (groupEnabled[g])
            enabled = std::max (enabled, total[g]);
    }
    return enabled >= tol ? enabled : all;
}

/*  The acceleration-like limits of a move per group: entry part, main part, exit
    part. The main part starts from the path limit of an enabled group (none for a
    disabled one) and is lowered by each moving axis (axis limit / |direction
    component|); on a programmed arc each in-plane axis limits it directly. A
    blend arc is limited by every axis moving on it; a straight entry segment
    (backlash take-up) like a straight move along its own direction. */
template <typename AxisLimit>
static void GroupLimits (const Interpolator_v1& ip, const Data* record, const double* total, double out[9], double pathLimit, AxisLimit axisLimit) noexcept
{
    const auto& m = record->move;
    const int normalAxis = PlaneNormal (m.arcPlane);

    for (int g = 0; g < 3; ++g)
    {
        if (total[g] <= tol)
        {
            out[3 * g] = out[3 * g + 1] = out[3 * g + 2] = 0.0;
            continue;
        }

        double main = ip.groupEnabled[g] ? pathLimit : 0.0;
        if (record->IsArc() && g == 0)
        {
            for (int k = 0; k < 3; ++k)
            {
                if (k == normalAxis)
                {
                    const double u = std::fabs (m.direction[k]);
                    if (u > tol && axisLimit (k) > tol)
                        Lower (main, axisLimit (k) / u);
                }
                else
                {
                    Lower (main, axisLimit (k));
                }
            }
        }
        else
        {
            LowerStraight (main, m.direction.values, g, axisLimit);
        }

        double entry = main, exit = main;
        if (m.entryRadius[g] > tol)
            LowerOnArc (entry, m.entryNormal, g, axisLimit);
        else if (m.entryLength[g] > tol)
        {
            entry = ip.groupEnabled[g] ? pathLimit : 0.0;
            LowerStraight (entry, m.entryDirection.values, g, axisLimit);
        }
        if (m.exitRadius[g] > tol)
            LowerOnArc (exit, m.exitNormal, g, axisLimit);

        out[3 * g] = entry;
        out[3 * g + 1] = main;
        out[3 * g + 2] = exit;
    }
}

void Interpolator_v1::CalcMaxAcceleration (const Data* record, double out[9]) const noexcept
{
    double total[3];
    CalcTotalDistance (record, total);
    const SettingsStruct& s = *settings;
    GroupLimits (*this, record, total, out, s.motionMaxAcceleration, [&s] (int k) { return s.motorMaxAcceleration[k]; });
}

void Interpolator_v1::CalcMaxDeceleration (const Data* record, double out[9]) const noexcept
{
    double total[3];
    CalcTotalDistance (record, total);
    const SettingsStruct& s = *settings;
    GroupLimits (*this, record, total, out, MotionDecel (s), [&s] (int k) { return MotorDecel (s, k); });
}

/*  Speed limits per group and part. On a programmed arc the centripetal
    acceleration v²/R may not exceed the acceleration or deceleration limit
    (v <= sqrt(a·R)); the same holds on blend arcs, whose axes are further
    limited along the arc's chord. */
void Interpolator_v1::CalcMaxVelocity (const Data* record, double out[9]) const noexcept
{
    double acc[9], dec[9], total[3];
    CalcMaxAcceleration (record, acc);
    CalcMaxDeceleration (record, dec);
    CalcTotalDistance (record, total);
    velocityLimits (record, acc, dec, total, out);
}

void Interpolator_v1::velocityLimits (const Data* record, const double* acc, const double* dec, const double* total, double out[9]) const noexcept
{
    const SettingsStruct& s = *settings;
    auto motorSpeed = [&s] (int k) { return s.motorMaxSpeed[k]; };
    const auto& m = record->move;

    double request = m.feed * overrideFor (record);
    if (s.motionMaxSpeed > tol)
        request = std::min (request, s.motionMaxSpeed);

    const int normalAxis = PlaneNormal (m.arcPlane);
    for (int g = 0; g < 3; ++g)
    {
        if (total[g] <= tol)
        {
            out[3 * g] = out[3 * g + 1] = out[3 * g + 2] = 0.0;
            continue;
        }

        double main = groupEnabled[g] ? request : 0.0;
        if (record->IsArc() && g == 0)
        {
            const double R = m.arcRadius;
            for (double a : { acc[1], dec[1] })
                if (a > tol && R > 0.0 && (main > std::sqrt (a * R) + tol || main == 0.0))
                    main = std::sqrt (a * R);
            for (int k = 0; k < 3; ++k)
            {
                if (k == normalAxis)
                {
                    const double u = std::fabs (m.direction[k]);
                    if (u > tol && s.motorMaxSpeed[k] > tol)
                        Lower (main, s.motorMaxSpeed[k] / u);
                }
                else
                {
                    Lower (main, s.motorMaxSpeed[k]);
                }
            }
        }
        else
        {
            LowerStraight (main, m.direction.values, g, motorSpeed);
        }

        double entry = main, exit = main;
        if (m.entryRadius[g] > tol)
        {
            const double R = m.entryRadius[g];
            for (double a : { acc[3 * g], dec[3 * g] })
                if (a > tol && entry > std::sqrt (a * R) + tol)
                    entry = std::sqrt (a * R);

            // The arc's chord, carried from the arc's plane into the group's axes.
            double frame[3][3];
            BlendCls::BuildFrame (m.entryNormal + 3 * g, frame);
            const double cx = std::cos (m.entryStartAngle[g]) - std::cos (m.entryEndAngle[g]);
            const double cy = std::sin (m.entryStartAngle[g]) - std::sin (m.entryEndAngle[g]);
            double chord[9] = {};
            for (int i = 0; i < 3; ++i)
                chord[3 * g + i] = cx * frame[0][i] + cy * frame[1][i];
            const double n = Norm3 (chord + 3 * g);
            if (n > 0.0)
            {
                for (int i = 0; i < 3; ++i)
                    chord[3 * g + i] /= n;
                LowerStraight (entry, chord, g, motorSpeed);
            }
        }
        else if (m.entryLength[g] > tol)
        {
            entry = groupEnabled[g] ? request : 0.0;
            LowerStraight (entry, m.entryDirection.values, g, motorSpeed);
        }

        if (m.exitRadius[g] > tol)
        {
            const double R = m.exitRadius[g];
            for (double a : { acc[3 * g + 2], dec[3 * g + 2] })
                if (a > tol && exit > std::sqrt (a * R) + tol)
                    exit = std::sqrt (a * R);
            double chord[9] = {};
            for (int i = 0; i < 3; ++i)
                chord[3 * g + i] = m.exitEnd[3 * g + i] - m.end[3 * g + i];
            const double n = Norm3 (chord + 3 * g);
            if (n > 0.0)
            {
                for (int i = 0; i < 3; ++i)
                    chord[3 * g + i] /= n;
                LowerStraight (exit, chord, g, motorSpeed);
            }
        }

        out[3 * g] = entry;
        out[3 * g + 1] = main;
        out[3 * g + 2] = exit;
    }
}

//==============================================================================
void Interpolator_v1::CalcRegions (Data* record) const noexcept
{
    double total[3], s[3], e[3];
    CalcTotalDistance (record, total);
    const auto& m = record->move;
    for (int g = 0; g < 3; ++g)
    {
        if (total[g] > tol)
        {
            s[g] = std::max (0.0, m.entryLength[g]) / total[g];
            e[g] = 1.0 - std::max (0.0, m.exitLength[g]) / total[g];
        }
        else
        {
            s[g] = 0.0;
            e[g] = 1.0;
        }
    }
    std::sort (s, s + 3);
    std::sort (e, e + 3);
    for (int i = 0; i < 3; ++i)
    {
        record->move.regionEnd[i] = s[i];
        record->move.regionEnd[3 + i] = e[i];
    }
    record->move.regionEnd[6] = 1.0;
}

namespace
{
/** Which part of group g region k lies in: 0 entry, 1 main, 2 exit. */
int PartOfRegion (const Data* record, const double* total, int g, int k, bool velocityRule) noexcept
{
    const auto& m = record->move;
    const double s = std::max (0.0, m.entryLength[g]) / total[g];
    const double e = 1.0 - std::max (0.0, m.exitLength[g]) / total[g];
    const double end = m.regionEnd[k];
    if (! velocityRule)
    {
        if (s >= end - tol)
            return 0;
        return e <= end - tol ? 2 : 1;
    }
    if (k <= 2)
        return s >= end - tol ? 0 : 1;
    if (k == 3)
        return 1;
    return e <= m.regionEnd[k - 1] + tol ? 2 : 1;
}

/** Region k's limit from a common value, lowered by each group with length to
    (timing length / group length) × the group's limit for the part k lies in. */
double RegionLimit (const Data* record, const double* total, double lengthMax, const double* groupLimits,
                    double common, int k, bool velocityRule) noexcept
{
    double limit = common;
    for (int g = 0; g < 3; ++g)
    {
        if (total[g] <= tol)
            continue;
        const double applicable = groupLimits[3 * g + PartOfRegion (record, total, g, k, velocityRule)];
        if (applicable <= tol)
            continue;
        limit = std::min (limit, lengthMax / total[g] * applicable);
    }
    return limit;
}
}

/*  Regions and all three region-limit tables of a record in one go, each group
    limit computed once (what the planning passes run for every record). */
void Interpolator_v1::CalcRegionLimits (Data* record) noexcept
{
    CalcRegions (record);
    double total[3], acc[9], dec[9], vel[9];
    CalcTotalDistance (record, total);
    const SettingsStruct& s = *settings;
    GroupLimits (*this, record, total, acc, s.motionMaxAcceleration, [&s] (int k) { return s.motorMaxAcceleration[k]; });
    GroupLimits (*this, record, total, dec, MotionDecel (s), [&s] (int k) { return MotorDecel (s, k); });
    velocityLimits (record, acc, dec, total, vel);
    const double lengthMax = GetLengthMax (record);

    double commonAcc = s.motionMaxAcceleration, commonDec = MotionDecel (s);
    for (int i = 0; i < 9; ++i)
    {
        commonAcc = std::max (commonAcc, acc[i]);
        commonDec = std::max (commonDec, dec[i]);
    }
    const double commonVel = record->move.feed * overrideFor (record);
    canDecelerate = true;
    for (int k = 0; k < 7; ++k)
    {
        record->move.regionMaxAccel[k] = RegionLimit (record, total, lengthMax, acc, commonAcc, k, false);
        record->move.regionMaxDecel[k] = RegionLimit (record, total, lengthMax, dec, commonDec, k, false);
        record->move.regionMaxSpeed[k] = RegionLimit (record, total, lengthMax, vel, commonVel, k, true);
        if (record->move.regionMaxDecel[k] < tol)
            canDecelerate = false;
    }
}

/*  The stopping length of a move per group for the look-ahead: the group's speed
    v_g (its share of the path speed) squared over twice its deceleration limit,
    the smallest of the path limit and each moving axis's limit / |component|.
    Limits of 0 count as none; a group without any limit needs no length. */
void Interpolator_v1::CalcMinDistance (const Data* record, double out[3]) const noexcept
{
    double total[3];
    CalcTotalDistance (record, total);
    const double lengthMax = GetLengthMax (record);
    const double speed = record->IsMove() ? record->move.feed * overrideFor (record) : 0.0;
    const SettingsStruct& s = *settings;

    for (int g = 0; g < 3; ++g)
    {
        out[g] = 0.0;
        if (total[g] <= tol || lengthMax <= tol)
            continue;
        double d = groupEnabled[g] ? MotionDecel (s) : 0.0;
        LowerStraight (d, record->move.direction.values, g, [&s] (int k) { return MotorDecel (s, k); });
        if (d <= tol)
            continue;
        const double v = total[g] / lengthMax * speed;
        out[g] = v * v / (2.0 * d);
    }
}

//==============================================================================
double Interpolator_v1::_GetSpindleRPM() const noexcept
{
    if (host == nullptr)
        return 0.0;
    switch (settings->spindleSync)
    {
        case 1: return host->GetCtrlSpindleIdxRpm();
        case 2: return host->GetSpindleEnc();
        default: return host->GetSpindle();
    }
}

int Interpolator_v1::CheckSpeedMode (Data* record) noexcept
{
    if (record == nullptr || ! record->IsMove())
        return 0;
    auto& m = record->move;

    if (GetState() == stateRunning)
    {
        if (m.feedMode == MotionCmd::feedPerRevolution || m.feedMode == MotionCmd::feedSpindleSync)
        {
            const double feed = std::fabs (_GetSpindleRPM()) * m.feedF / 60.0;
            if (std::fabs (feed - m.feed) > tol)
            {
                m.feed = feed;
                return 1;
            }
        }
        else if (m.feedMode == MotionCmd::feedRigidTap && region == 3)
        {
            syncSpindleTracking (record);
        }
        return 0;
    }

    switch (m.feedMode)
    {
        case MotionCmd::feedInverseTime:
        {
            double total[3];
            CalcTotalDistance (record, total);
            m.feed = m.feedF * std::max (total[0], std::max (total[1], total[2])) / 60.0;
            break;
        }
        case MotionCmd::feedPerRevolution:
        case MotionCmd::feedSpindleSync:
            m.feed = std::fabs (_GetSpindleRPM()) * m.feedF / 60.0;
            break;
        case MotionCmd::feedRigidTap:
        {
            const double f = _GetSpindleRPM() * m.feedF / 60.0;
            spindleWaiting = false;
            spindleSign = std::fabs (f) <= tol ? 0 : (f > 0.0 ? 1 : -1);
            m.feed = std::fabs (f);
            break;
        }
        default:
            break;
    }
    return 0;
}
