// Soft-limit clipping of motion records, part of BacklashCls.
#include "motion/BacklashCls.h"

#include "settings/SettingsStruct.h"
#include "motion/PlannerMath.h"

#include <cmath>

using MotionCmd::Data;
using namespace PlannerMath;

namespace
{
constexpr double tol = geomTolerance;
/** The probe kind of G38.1, the search for a switch. */
constexpr int32_t probeKindSwitchSearch = 1;

/** The axes an arc moves linearly: its plane's normal axis and the six axes of
    the other groups. The A axis is included like B and C, so that the record's
    end point, lengths and angles describe the clipped move consistently. */
int LinearArcAxes (int normalAxis, int* axes) noexcept
{
    int n = 0;
    axes[n++] = normalAxis;
    for (int k = 3; k < 9; ++k)
        axes[n++] = k;
    return n;
}
}

/*  Which limit set a record is tested against: softLimitsIgnore (1 switches the
    motor limits off, 2 the motion limits, 3 both), combined with the move's own
    soft-limit handling (moveKind 1 or 2 switches one more set off, 3 both).

    A probing move carries moveKind 3, but only the search for a switch (G38.1)
    goes past the soft limits: the switches sit at or beyond them, and homing
    runs before the position is known. Every other probing move is held to the
    limits in force, so that a touch that finds nothing stops at a soft limit
    instead of driving on until the operator stops it. */
int BacklashCls::effectiveLimitMode (const Data* record) const noexcept
{
    int l = settings->softLimitsIgnore;
    if (record->IsMove())
    {
        const int m = record->move.moveKind;
        if (m == 1 || m == 2)
            l = (l == m) ? 3 : (l == 0 ? m : l);
        else if (m == 3 && ! IsLimitedProbe (*record))
            l = 3;
    }
    return l;
}

bool BacklashCls::IsLimitedProbe (const Data& record) noexcept
{
    return record.IsMove() && record.move.probeKind > probeKindSwitchSearch;
}

int BacklashCls::CheckMotionLimits (Data* record, int mode) noexcept
{
    if (record == nullptr || settings == nullptr)
        return 0;
    const int type = record->type;
    if (type != MotionCmd::typeBegin && ! record->IsMove())
        return 0;

    const int l = effectiveLimitMode (record);
    const bool motion = mode == 0 && l <= 1;
    const bool motor = mode == 1 && (l == 0 || l == 2);
    if (! motion && ! motor)
        return 0;

    const SettingsStruct& s = *settings;
    const double* neg = motion ? s.motionLimitNeg : s.motorLimitNeg;
    const double* pos = motion ? s.motionLimitPos : s.motorLimitPos;
    const int32_t* negEn = motion ? s.motionLimitNegEn : s.motorLimitNegEn;
    const int32_t* posEn = motion ? s.motionLimitPosEn : s.motorLimitPosEn;
    uint8_t* negLatch = motion ? motionNegLatch : motorNegLatch;
    uint8_t* posLatch = motion ? motionPosLatch : motorPosLatch;

    if (type == MotionCmd::typeBegin)
    {
        // An axis that starts outside a limit may come back but not go further out.
        for (int k = 0; k < 9; ++k)
        {
            const double p = record->begin.startPos[k] - (motor ? record->begin.startAux[k] : 0.0);
            if (negEn[k] == 1 && p < neg[k] - tol)
                negLatch[k] = 1;
            if (posEn[k] == 1 && p > pos[k] + tol)
                posLatch[k] = 1;
        }
        return 0;
    }

    int result;
    if (record->IsStraight())
    {
        if (record->GetMaxExtent() <= tol)
            return 0;
        result = checkStraightLimits (record, neg, negEn, pos, posEn, negLatch, posLatch);
    }
    else
    {
        bool anyLatch = false;
        for (int k = 0; k < 9; ++k)
            anyLatch = anyLatch || motionNegLatch[k] || motionPosLatch[k] || motorNegLatch[k] || motorPosLatch[k];
        result = checkArcLimits (record, neg, negEn, pos, posEn, anyLatch);
    }

    if (result != 0)
    {
        limitReached = 1;
        limitSlot = record->slot;
    }
    return result;
}

/*  A straight move is tested axis by axis at its (possibly already shortened)
    target: outside a limit with the axis latched, a move heading further out is
    cancelled (its end falls back onto its start); outside without a latch, the
    move is shortened along its own direction so that the axis ends on the limit;
    inside, the latch clears. */
int BacklashCls::checkStraightLimits (Data* record, const double* neg, const int32_t* negEn,
                                      const double* pos, const int32_t* posEn, uint8_t* negLatch, uint8_t* posLatch) noexcept
{
    auto& m = record->move;
    double L = record->GetMaxExtent();
    int result = 0;

    for (int k = 0; k < 9 && L > tol; ++k)
    {
        for (int side = 0; side < 2 && L > tol; ++side)
        {
            const bool negative = side == 0;
            if ((negative ? negEn[k] : posEn[k]) != 1)
                continue;
            const double limit = negative ? neg[k] : pos[k];
            uint8_t& latch = negative ? negLatch[k] : posLatch[k];
            const double t = m.end[k];
            const bool outside = negative ? t < limit - tol : t > limit + tol;

            if (! outside)
            {
                latch = 0;
                continue;
            }

            if (latch != 0)
            {
                const bool headsOut = negative ? m.direction[k] < -tol : m.direction[k] > tol;
                if (headsOut)
                {
                    for (int j = 0; j < 9; ++j)
                        m.end[j] -= m.axisRatio[j] * L;
                    for (int g = 0; g < 3; ++g)
                        m.groupLength[g] = 0.0;
                    L = 0.0;
                    result = 1;
                }
                continue;
            }

            if (std::fabs (m.axisRatio[k]) <= tol)
                continue;   // the axis does not move: the move cannot take it further out
            const double u = (limit - t) / m.axisRatio[k];
            for (int j = 0; j < 9; ++j)
                m.end[j] += u * m.axisRatio[j];
            for (int g = 0; g < 3; ++g)
                m.groupLength[g] -= std::fabs (u) * m.groupLength[g] / L;
            L -= std::fabs (u);
            result = 1;
        }
    }
    return result;
}

/*  An arc is cut at the nearest crossing of an in-plane axis with a limit within
    its sweep (the circle meets x = v at acos and the line y = v at asin of
    (v - c)/r); the axes it moves linearly are then tested at their targets and
    the whole arc shortened in proportion when one lies outside. Any latch
    collapses the arc onto its start. */
int BacklashCls::checkArcLimits (Data* record, const double* neg, const int32_t* negEn,
                                 const double* pos, const int32_t* posEn, bool anyLatch) noexcept
{
    auto& m = record->move;
    const int i1 = PlaneFirst (m.arcPlane), i2 = PlaneSecond (m.arcPlane), in = PlaneNormal (m.arcPlane);
    const double r = m.arcRadius;
    const double sweep = m.arcSweep;
    double L = record->GetMaxExtent();
    int linear[9];
    const int linearCount = LinearArcAxes (in, linear);
    int result = 0;

    double newSweep = sweep, newEnd = m.arcEndAngle, b = std::fabs (sweep);
    if (anyLatch)
    {
        newSweep = 0.0;
        newEnd = m.arcStartAngle;
        b = 0.0;
    }
    else if (r > tol)
    {
        const int planeAxes[2] = { i1, i2 };
        for (int ai = 0; ai < 2; ++ai)
        {
            const int axis = planeAxes[ai];
            for (int side = 0; side < 2; ++side)
            {
                const bool negative = side == 0;
                if ((negative ? negEn[axis] : posEn[axis]) != 1)
                    continue;
                const double v = negative ? neg[axis] - tol : pos[axis] + tol;
                const double q = (v - m.arcCenter[axis]) / r;
                if (std::fabs (q) > 1.0)
                    continue;

                double th[2];
                if (ai == 0)
                {
                    th[0] = std::acos (q);
                    th[1] = -th[0];
                }
                else
                {
                    th[0] = std::asin (q);
                    th[1] = th[0] > 0.0 ? pi - th[0] : -pi - th[0];
                }

                double bestF = 0.0, bestTheta = 0.0, bestAbs = -1.0;
                for (double theta : th)
                {
                    double f = NormalizeAngle (theta - m.arcStartAngle);
                    if (f * sweep < 0.0)
                        f = -Sign (f) * (2.0 * pi - std::fabs (f));
                    if (bestAbs < 0.0 || std::fabs (f) < bestAbs)
                    {
                        bestAbs = std::fabs (f);
                        bestF = f;
                        bestTheta = theta;
                    }
                }
                if (bestAbs < std::fabs (sweep) && bestAbs < b)
                {
                    newSweep = bestF;
                    newEnd = bestTheta;
                    b = bestAbs;
                }
            }
        }
    }

    if (b < std::fabs (sweep))
    {
        const double ratio = m.axisRatio[i1];
        const double u = std::fabs (ratio) > tol ? (std::fabs (sweep) - b) * r / std::fabs (ratio) : L;
        m.arcSweep = newSweep;
        m.arcEndAngle = newEnd;
        m.end[i1] = m.arcCenter[i1] + r * std::cos (newEnd);
        m.end[i2] = m.arcCenter[i2] + r * std::sin (newEnd);
        for (int n = 0; n < linearCount; ++n)
            m.end[linear[n]] -= u * m.axisRatio[linear[n]];
        if (L > tol)
            for (int g = 0; g < 3; ++g)
                m.groupLength[g] -= std::fabs (u) * m.groupLength[g] / L;
        for (int g = 0; g < 3; ++g)
            m.cornerAngle[g] = 0.0;
        L = record->GetMaxExtent();
        result = 1;
    }

    // The linearly moved axes at their (possibly new) targets.
    double d = 0.0;
    for (int n = 0; n < linearCount; ++n)
    {
        const int j = linear[n];
        if (std::fabs (m.axisRatio[j]) <= tol)
            continue;
        if (negEn[j] == 1 && m.end[j] < neg[j] - tol)
            d = std::fmax (d, std::fabs ((neg[j] - m.end[j]) / m.axisRatio[j]));
        if (posEn[j] == 1 && m.end[j] > pos[j] + tol)
            d = std::fmax (d, std::fabs ((pos[j] - m.end[j]) / m.axisRatio[j]));
    }
    if (d > tol && L > tol)
    {
        const double keep = std::fmax (0.0, (L - d) / L);
        m.arcSweep *= keep;
        m.arcEndAngle = m.arcStartAngle + m.arcSweep;
        m.end[i1] = m.arcCenter[i1] + r * std::cos (m.arcEndAngle);
        m.end[i2] = m.arcCenter[i2] + r * std::sin (m.arcEndAngle);
        for (int n = 0; n < linearCount; ++n)
            m.end[linear[n]] -= d * m.axisRatio[linear[n]];
        for (int g = 0; g < 3; ++g)
        {
            m.groupLength[g] -= d * m.groupLength[g] / L;
            m.cornerAngle[g] = 0.0;
        }
        result = 1;
    }
    return result;
}
