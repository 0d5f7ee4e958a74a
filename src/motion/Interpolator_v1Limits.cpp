// Interpolator_v1: move limits and velocity regions.
#include "motion/Interpolator_v1.h"

#include "settings/SettingsStruct.h"
#include "motion/BlendCls.h"
#include "motion/InterpolatorHost.h"
#include "motion/PlannerMath.h"
#include "motion/SpeedRate.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>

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

/** A curved part of a move as its axes see it: the radius of its circle, the
    share of the path that runs in the circle's plane (below 1 on a helix), how
    much of each of the group's axes lies in that plane, and the share of each
    axis in the straight (axial) motion along the plane's normal. */
struct Curve
{
    double share = curveNormalShare;    ///< of the budget the speed cap gives the centripetal part
    double radius = 0.0;
    double planar = 1.0;
    double inPlane[3] = {};
    double axial[3] = {};
};

/*  The limits of a curved part once centripetal and tangential acceleration
    share each axis's limit. An in-plane axis sees at most inPlane·sqrt(c² +
    (planar·a_t)²), with c the centripetal acceleration. That largest value
    comes while the axis itself is slowing down when the path slows down, and
    while it speeds up when the path speeds up; the centripetal part alone speeds
    every axis up and slows it down in turn. So the speed is capped where c takes
    its share of the smaller of the acceleration and deceleration budgets (each
    axis's limit over its in-plane share, and the path limits, which bound the
    whole acceleration vector the same way), and the tangential acceleration and
    deceleration get what that speed leaves of the acceleration and the
    deceleration budget. An axial axis limits the tangential part by its own
    limit over its share. Limits only ever come down here. */
void ShareCurve (const SettingsStruct& s, bool enabled, int g, const Curve& c, double& acc, double& dec, double& speed,
                 SpeedRate* accRate = nullptr, SpeedRate* decRate = nullptr) noexcept
{
    constexpr double none = std::numeric_limits<double>::infinity();
    if (c.radius <= tol || c.planar <= tol)
        return;

    // Per direction of speed change: the in-plane axes' budget, and the path's.
    double axisBudget[2] = { none, none };
    for (int i = 0; i < 3; ++i)
    {
        const int k = 3 * g + i;
        if (c.inPlane[i] <= tol)
            continue;
        if (s.motorMaxAcceleration[k] > tol)
            axisBudget[0] = std::min (axisBudget[0], s.motorMaxAcceleration[k] / c.inPlane[i]);
        if (MotorDecel (s, k) > tol)
            axisBudget[1] = std::min (axisBudget[1], MotorDecel (s, k) / c.inPlane[i]);
    }
    const double pathBudget[2] = { enabled && s.motionMaxAcceleration > tol ? s.motionMaxAcceleration : none,
                                   enabled && MotionDecel (s) > tol ? MotionDecel (s) : none };
    const double normalBudget = std::min (std::min (axisBudget[0], axisBudget[1]), std::min (pathBudget[0], pathBudget[1]));
    if (normalBudget == none)
        return;

    const double cap = CurveSpeedCap (c.share, normalBudget, c.radius) / c.planar;
    if (speed <= tol || speed > cap)
        speed = cap;
    const double centripetal = c.planar * c.planar * speed * speed / c.radius;

    auto tangential = [&] (int direction) {
        double t = none;
        if (pathBudget[direction] < none)
            t = CurveTangential (pathBudget[direction], centripetal);
        if (axisBudget[direction] < none)
            t = std::min (t, CurveTangential (axisBudget[direction], centripetal) / c.planar);
        for (int i = 0; i < 3; ++i)
        {
            const int k = 3 * g + i;
            const double axisLimit = direction == 1 ? MotorDecel (s, k) : s.motorMaxAcceleration[k];
            if (c.axial[i] > tol && axisLimit > tol)
                t = std::min (t, axisLimit / c.axial[i]);
        }
        return t;
    };
    // The same limits as functions of the speed the part runs at (SpeedRate):
    // the centripetal acceleration is planar²·v²/R.
    auto rateOf = [&] (int direction, double before, SpeedRate& rate) {
        rate.Reset();
        if (before > tol)
            rate.Lower (before);
        const double alpha = c.planar * c.planar / c.radius;
        if (pathBudget[direction] < none)
            rate.AddCurve (pathBudget[direction], alpha);
        if (axisBudget[direction] < none)
            rate.AddCurve (axisBudget[direction] / c.planar, alpha / c.planar);
        for (int i = 0; i < 3; ++i)
        {
            const int k = 3 * g + i;
            const double axisLimit = direction == 1 ? MotorDecel (s, k) : s.motorMaxAcceleration[k];
            if (c.axial[i] > tol && axisLimit > tol)
                rate.Lower (axisLimit / c.axial[i]);
        }
    };
    if (accRate != nullptr)
        rateOf (0, acc, *accRate);
    if (decRate != nullptr)
        rateOf (1, dec, *decRate);

    const double at = tangential (0), dt = tangential (1);
    if (at < none)
        acc = acc > tol ? std::min (acc, at) : at;
    if (dt < none)
        dec = dec > tol ? std::min (dec, dt) : dt;
}

/** A blend arc in the plane of the given unit normal (three values). */
Curve BlendCurve (double radius, const double* normal) noexcept
{
    Curve c;
    c.share = blendArcNormalShare;
    c.radius = radius;
    for (int i = 0; i < 3; ++i)
        c.inPlane[i] = std::fabs (normal[i]) < onNormal ? std::sqrt (std::max (0.0, 1.0 - normal[i] * normal[i])) : 0.0;
    if (c.inPlane[0] + c.inPlane[1] + c.inPlane[2] <= 0.0)
        c.inPlane[0] = c.inPlane[1] = c.inPlane[2] = 1.0;     // no plane stored: every axis may move
    return c;
}

/** The programmed arc (helix) of group X/Y/Z. */
Curve ArcCurve (const MotionCmd::Data* record) noexcept
{
    const auto& m = record->move;
    Curve c;
    c.radius = m.arcRadius;
    const double planarLength = std::fabs (m.arcSweep) * m.arcRadius;
    c.planar = m.groupLength[0] > tol ? std::min (1.0, planarLength / m.groupLength[0]) : 1.0;
    c.inPlane[PlaneFirst (m.arcPlane)] = c.inPlane[PlaneSecond (m.arcPlane)] = 1.0;
    const int in = PlaneNormal (m.arcPlane);
    c.axial[in] = std::fabs (m.direction[in]);
    return c;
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
    double dec[9], vel[9];
    partLimits (record, out, dec, vel);
}

void Interpolator_v1::CalcMaxDeceleration (const Data* record, double out[9]) const noexcept
{
    double acc[9], vel[9];
    partLimits (record, acc, out, vel);
}

void Interpolator_v1::CalcMaxVelocity (const Data* record, double out[9]) const noexcept
{
    double acc[9], dec[9];
    partLimits (record, acc, dec, out);
}

/*  The three limits of every part of a move. Straight parts take the path limit
    lowered by each moving axis (limit / |direction component|). On a curve (the
    programmed arc, a blend arc) the centripetal acceleration never exceeds what
    the straight rule allows (v <= sqrt(a·R)), the axes are further limited along
    the arc's chord, and then centripetal and tangential acceleration share each
    axis's limit (ShareCurve), so that no axis is asked for more than its limit
    on a curve either. */
void Interpolator_v1::partLimits (const Data* record, double acc[9], double dec[9], double vel[9],
                                  SpeedRate* accRates, SpeedRate* decRates) const noexcept
{
    double total[3];
    CalcTotalDistance (record, total);
    const SettingsStruct& s = *settings;
    GroupLimits (*this, record, total, acc, s.motionMaxAcceleration, [&s] (int k) { return s.motorMaxAcceleration[k]; });
    GroupLimits (*this, record, total, dec, MotionDecel (s), [&s] (int k) { return MotorDecel (s, k); });
    velocityLimits (record, acc, dec, total, vel);

    bool curved[9] = {};
    if (record->IsMove())
    {
        const auto& m = record->move;
        auto share = [&] (int g, int part, const Curve& c) {
            const int i = 3 * g + part;
            const bool rates = accRates != nullptr && decRates != nullptr;
            if (rates)
            {
                accRates[i].Reset();
                decRates[i].Reset();
            }
            ShareCurve (s, groupEnabled[g], g, c, acc[i], dec[i], vel[i], rates ? accRates + i : nullptr, rates ? decRates + i : nullptr);
            curved[i] = rates && (accRates[i].DependsOnSpeed() || decRates[i].DependsOnSpeed());
        };
        for (int g = 0; g < 3; ++g)
        {
            if (total[g] <= tol)
                continue;
            if (record->IsArc() && g == 0)
                share (g, 1, ArcCurve (record));
            if (m.entryRadius[g] > tol)
                share (g, 0, BlendCurve (m.entryRadius[g], m.entryNormal + 3 * g));
            if (m.exitRadius[g] > tol)
                share (g, 2, BlendCurve (m.exitRadius[g], m.exitNormal + 3 * g));
        }
    }

    // Parts without a curve keep their limit at every speed (0: no limit).
    for (int i = 0; i < 9 && accRates != nullptr && decRates != nullptr; ++i)
    {
        if (curved[i])
            continue;
        accRates[i].Reset();
        decRates[i].Reset();
        if (acc[i] > tol)
            accRates[i].Lower (acc[i]);
        if (dec[i] > tol)
            decRates[i].Lower (dec[i]);
    }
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
void Interpolator_v1::calcRegionLimits (Data* record, MoveRates* rates) noexcept
{
    CalcRegions (record);
    double ownTotal[3], ownAcc[9], ownDec[9], vel[9];
    double* total = rates != nullptr ? rates->total : ownTotal;
    double* acc = rates != nullptr ? rates->acc : ownAcc;
    double* dec = rates != nullptr ? rates->dec : ownDec;
    CalcTotalDistance (record, total);
    const SettingsStruct& s = *settings;
    partLimits (record, acc, dec, vel, rates != nullptr ? rates->accParts : nullptr, rates != nullptr ? rates->decParts : nullptr);
    const double lengthMax = GetLengthMax (record);

    double commonAcc = s.motionMaxAcceleration, commonDec = MotionDecel (s);
    for (int i = 0; i < 9; ++i)
    {
        commonAcc = std::max (commonAcc, acc[i]);
        commonDec = std::max (commonDec, dec[i]);
    }
    if (rates != nullptr)
    {
        rates->lengthMax = lengthMax;
        rates->commonAcc = commonAcc;
        rates->commonDec = commonDec;
    }
    const double commonVel = record->move.feed * overrideFor (record);
    canDecelerate = true;
    for (int k = 0; k < 7; ++k)
    {
        record->move.regionMaxAccel[k] = RegionLimit (record, total, lengthMax, acc, commonAcc, k, false);
        record->move.regionMaxDecel[k] = RegionLimit (record, total, lengthMax, dec, commonDec, k, false);
        record->move.regionMaxSpeed[k] = RegionLimit (record, total, lengthMax, vel, commonVel, k, true);
        record->move.regionTurnSpeed[k] = 0.0;
        record->move.regionTurnAccel[k] = record->move.regionTurnDecel[k] = 0.0;
        record->move.regionTurnAccelAtRest[k] = record->move.regionTurnDecelAtRest[k] = 0.0;
        record->move.regionTurnAcrossAccel[k] = record->move.regionTurnAcrossDecel[k] = 0.0;
        record->move.regionTurnAcrossRate[k] = 0.0;
        if (record->move.regionMaxDecel[k] < tol)
            canDecelerate = false;
    }
}

bool Interpolator_v1::HasCurve (const Data* r) noexcept
{
    if (! r->IsMove())
        return false;
    if (r->IsArc())
        return true;
    for (int g = 0; g < 3; ++g)
        if (r->move.entryRadius[g] > tol || r->move.exitRadius[g] > tol)
            return true;
    return false;
}

bool Interpolator_v1::DependsOnSpeed (const Data* r) noexcept
{
    if (HasCurve (r))
        return true;
    if (! r->IsMove())
        return false;
    for (int k = 0; k < MotionCmd::regionCount; ++k)
        if (r->move.regionTurnSpeed[k] > tol)
            return true;
    return false;
}

/*  A move's part limits as functions of the speed, and what calcRegionLimits
    starts every region's limits from. */
void Interpolator_v1::moveRates (const Data* record, MoveRates& out) const noexcept
{
    double vel[9];
    CalcTotalDistance (record, out.total);
    partLimits (record, out.acc, out.dec, vel, out.accParts, out.decParts);
    const SettingsStruct& s = *settings;
    out.lengthMax = GetLengthMax (record);
    out.commonAcc = s.motionMaxAcceleration;
    out.commonDec = MotionDecel (s);
    for (int i = 0; i < 9; ++i)
    {
        out.commonAcc = std::max (out.commonAcc, out.acc[i]);
        out.commonDec = std::max (out.commonDec, out.dec[i]);
    }
}

/*  Region k's acceleration and deceleration limits as functions of the speed
    the region runs at, as calcRegionLimits computes them at its speed limit
    (RegionLimit over the groups), and what a turn at the move's ends leaves of
    them. Answers whether either depends on the speed (a curve with a budget to
    share). */
bool Interpolator_v1::regionRates (const Data* record, const MoveRates& parts, int k, SpeedRate& acc, SpeedRate& dec) const noexcept
{
    acc.Reset();
    dec.Reset();
    if (! record->IsMove())
        return false;
    if (parts.commonAcc > tol)
        acc.Lower (parts.commonAcc);
    if (parts.commonDec > tol)
        dec.Lower (parts.commonDec);
    for (int g = 0; g < 3; ++g)
    {
        if (parts.total[g] <= tol)
            continue;
        const int part = 3 * g + PartOfRegion (record, parts.total, g, k, false);
        const double scale = parts.lengthMax / parts.total[g];
        if (parts.acc[part] > tol && parts.commonAcc > tol)
            acc.AddScaled (parts.accParts[part], scale);
        if (parts.dec[part] > tol && parts.commonDec > tol)
            dec.AddScaled (parts.decParts[part], scale);
    }
    const auto& m = record->move;
    if (m.regionTurnSpeed[k] > tol)
    {
        if (m.regionTurnAccelAtRest[k] > 0.0)
            acc.AddTurn (m.regionTurnAccelAtRest[k], m.regionTurnAccel[k], m.regionTurnSpeed[k]);
        if (m.regionTurnDecelAtRest[k] > 0.0)
            dec.AddTurn (m.regionTurnDecelAtRest[k], m.regionTurnDecel[k], m.regionTurnSpeed[k]);
        if (m.regionTurnAcrossAccel[k] > 0.0)
            acc.AddTurnAcross (m.regionTurnAcrossAccel[k], m.regionTurnAcrossRate[k], m.regionTurnSpeed[k]);
        if (m.regionTurnAcrossDecel[k] > 0.0)
            dec.AddTurnAcross (m.regionTurnAcrossDecel[k], m.regionTurnAcrossRate[k], m.regionTurnSpeed[k]);
    }
    return acc.DependsOnSpeed() || dec.DependsOnSpeed();
}

/*  Region k run from the speed from over length, speeding up or slowing down
    at the rate it has at the highest speed it reaches: where that speed is
    below its limit, it becomes the limit with the rates it leaves. */
void Interpolator_v1::raiseToReach (Data* record, const MoveRates& parts, int k, double from, double length,
                                    bool speedingUp) noexcept
{
    SpeedRate acc, dec;
    if (! regionRates (record, parts, k, acc, dec))
        return;
    const double top = SafeSqrt ((speedingUp ? acc : dec).Reach (from * from, length));
    if (top < record->move.regionMaxSpeed[k] * (1.0 - SpeedRate::margin))
        raiseRegionRates (record, k, top, acc, dec);
}

/*  Lowers region k's speed limit to topSpeed and gives it the acceleration and
    deceleration its rates allow up to that speed, never less than it had. */
void Interpolator_v1::raiseRegionRates (Data* record, int k, double topSpeed, const SpeedRate& acc, const SpeedRate& dec) noexcept
{
    auto& m = record->move;
    const double w = topSpeed * topSpeed;
    m.regionMaxSpeed[k] = topSpeed;
    const double a = acc.At (w), d = dec.At (w);
    if (m.regionMaxAccel[k] > tol && a < SpeedRate::none)
        m.regionMaxAccel[k] = std::max (m.regionMaxAccel[k], a);
    if (m.regionMaxDecel[k] > tol && d < SpeedRate::none)
        m.regionMaxDecel[k] = std::max (m.regionMaxDecel[k], d);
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
