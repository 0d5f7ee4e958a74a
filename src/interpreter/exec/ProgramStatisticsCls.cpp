#include "interpreter/exec/ProgramStatisticsCls.h"

#include "interpreter/exec/RunSettings.h"
#include "motioncmd/MotionCmd.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace Interpreter
{

namespace
{
    constexpr double twoPi = 6.283185307179586;
    constexpr double halfPi = 1.5707963267948966;
    constexpr double pi = 3.141592653589793;
    constexpr double threeHalfPi = 4.71238898038469;

    /** Bit i set where axis flag i is non-zero, so that the extents visit
        only the named axes. The first eight flags are read as one word:
        adding 0x7f to a byte's low seven bits and or'ing in the byte sets its
        high bit exactly when the byte is non-zero, and a multiply gathers the
        eight high bits into the top byte. */
    unsigned AxisBits (const uint8_t* flags)
    {
        static_assert (POSITION::numAxes == 9, "eight flags in a word and one more");
        constexpr uint64_t low7 = 0x7f7f7f7f7f7f7f7full;
        constexpr uint64_t ones = 0x0101010101010101ull;
        uint64_t word;
#if defined (__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
        std::memcpy (&word, flags, sizeof word);
#else
        word = 0;
        for (int i = 0; i < 8; ++i)
            word |= uint64_t (flags[i]) << (8 * i);
#endif
        const uint64_t nonZero = ((((word & low7) + low7) | word) >> 7) & ones;
        const unsigned low = unsigned ((nonZero * 0x0102040810204080ull) >> 56);
        return low | (flags[8] != 0 ? 1u << 8 : 0u);
    }

    /** MoveTime, inline for Add. */
    inline double moveTime (double d, double v, double m, double a, double r)
    {
        if (! (a > 0.0 && r > 0.0))
            return d / v;

        // Accelerate from the junction speed m to v and back; when the move is too
        // short to reach v, the peak of the triangle from rest is used, as the
        // planner would brake for an unknown next move.
        const double c = std::max (v - m, 0.0);
        const double e = c * c / (2.0 * r) + c * c / (2.0 * a);
        if (d >= e)
            return c / a + c / r + (d - e) / v;

        const double g = std::sqrt (2.0 * a * r * d / (a + r));
        return g / r + g / a;
    }

    /** The extents one value widens, innermost first: the cutting extent lies
        within the feed extent, and the feed and rapid extents within the extent
        of all moves, since each value an inner one takes the outer ones take too.
        A value that an inner extent already spans the outer ones span as well,
        so a point inside the extents costs one comparison a side. */
    struct ExtentChain
    {
        ProgramStatisticsCls::Extent* extents[3];
        int count;
    };

    /** Widens the chain's extents on one axis to x; each bound changes exactly
        as a comparison of its own would change it. The walk stops at the first
        bound that already spans x; the test x >= bound is false for an
        undefined (NaN) bound, as Complete leaves one, so x then goes on to the
        outer extents. */
    inline void Widen (const ExtentChain& chain, int axis, double x)
    {
        for (int k = 0; k < chain.count; ++k)
        {
            double& low = chain.extents[k]->min[axis];
            if (x >= low)
                break;
            if (x < low)
                low = x;
        }
        for (int k = 0; k < chain.count; ++k)
        {
            double& high = chain.extents[k]->max[axis];
            if (x <= high)
                break;
            if (x > high)
                high = x;
        }
    }

    /** An arc widens the extents on its plane's axes to the circle's extremes
        that it passes (those at its ends are its end points). */
    void IncludeArcExtremes (const MotionCmd::MovePayload& mv, const ExtentChain& chain)
    {
        const int plane = -mv.arcPlane;     // 0 XY, 1 YZ, 2 ZX
        if (plane < 0 || plane > 2)
            return;

        // The plane frame's first and second axis.
        const int first = plane, second = plane == 2 ? 0 : plane + 1;
        const double cx = mv.arcCenter[first], cy = mv.arcCenter[second], radius = mv.arcRadius;
        const double xPlus = cx + radius, xMinus = cx - radius, yPlus = cy + radius, yMinus = cy - radius;

        // A circle that the innermost extent already spans widens nothing,
        // whichever extremes the arc passes; an undefined bound fails the test.
        const ProgramStatisticsCls::Extent& inner = *chain.extents[0];
        if (inner.min[first] <= xMinus && xPlus <= inner.max[first] && inner.min[second] <= yMinus
            && yPlus <= inner.max[second])
            return;

        bool incXPlus = false, incYPlus = false, incXMinus = false, incYMinus = false;
        if (std::fabs (mv.arcSweep) > twoPi)
        {
            incXPlus = incYPlus = incXMinus = incYMinus = true;
        }
        else
        {
            const double startAngle = AngleOfXY (mv.start[first] - cx, mv.start[second] - cy);
            const double endAngle = AngleOfXY (mv.end[first] - cx, mv.end[second] - cy);
            const double t = mv.arcSweep >= 0.0 ? startAngle : endAngle;
            const double o = mv.arcSweep >= 0.0 ? endAngle : startAngle;
            if (! std::isfinite (t) || ! std::isfinite (o))
                return;

            const bool wraps = t > o - 1e-12;
            auto passes = [&] (double phi) { return (t < phi && phi < o) || (wraps && (phi > t || phi < o)); };
            incXPlus = wraps;
            incYPlus = passes (halfPi);
            incXMinus = passes (pi);
            incYMinus = passes (threeHalfPi);
        }

        auto include = [&chain] (int axis, double value)
        {
            if (std::isfinite (value))
                Widen (chain, axis, value);
        };
        if (incXPlus)  include (first, xPlus);
        if (incXMinus) include (first, xMinus);
        if (incYPlus)  include (second, yPlus);
        if (incYMinus) include (second, yMinus);
    }
}

bool ProgramStatisticsCls::Extent::IsSet() const
{
    for (int i = 0; i < POSITION::numAxes; ++i)
        if (min[i] <= max[i])
            return true;
    return false;
}

void ProgramStatisticsCls::Reset()
{
    pathLength = 0.0;
    timeAccel = 0.0;
    timeBlend = 0.0;
    all.Reset();
    feed.Reset();
    cutting.Reset();
    rapid.Reset();
    feedMin = std::numeric_limits<double>::max();
    feedMax = 0.0;
    spindleMin = std::numeric_limits<double>::max();
    spindleMax = 0.0;
    previous = POSITION::Undefined();
    previousNamed = 0;
    previousType = 0;
    runLimitsFrom = nullptr;
}

void ProgramStatisticsCls::Complete (bool failed)
{
    constexpr double big = std::numeric_limits<double>::max();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (Extent* e : { &all, &feed, &cutting, &rapid })
        for (int i = 0; i < POSITION::numAxes; ++i)
            if (failed || ! (e->min[i] <= e->max[i]))
                e->min[i] = e->max[i] = nan;

    if (failed || feedMin == big)
        feedMin = feedMax = nan;
    if (failed || spindleMin == big)
        spindleMin = spindleMax = nan;
}

void ProgramStatisticsCls::AddFeed (double feedPerMinute)
{
    if (! std::isfinite (feedPerMinute))
        return;
    feedMin = std::min (feedMin, feedPerMinute);
    feedMax = std::max (feedMax, feedPerMinute);
}

void ProgramStatisticsCls::AddSpindle (double rpm)
{
    if (! std::isfinite (rpm))
        return;
    spindleMin = std::min (spindleMin, rpm);
    spindleMax = std::max (spindleMax, rpm);
}

double ProgramStatisticsCls::MoveTime (double d, double v, double m, double a, double r)
{
    return moveTime (d, v, m, a, r);
}

// Inlined into both Add overloads, so that the limits are read where the
// caller keeps them and no call is made per record.
__attribute__ ((always_inline)) inline void ProgramStatisticsCls::addMove (const MotionCmd::Data& record, const LimitValues& limits)
{
    if (! record.IsMove() || record.move.probeKind > 0)
        return;

    const MotionCmd::MovePayload& mv = record.move;
    const double lxyz = mv.groupLength[0], labc = mv.groupLength[1], luvw = mv.groupLength[2];
    const double d = std::max (lxyz, std::max (labc, luvw));
    const double v = mv.feed;
    const unsigned named = AxisBits (mv.axisFlags);

    if (d > 0.0 && v > 0.0 && previousType != 0)
    {
        pathLength += d;

        double g = 0.0;
        bool blended = false;
        if (! limits.exactStop && limits.blendTolerance != 0.0)
        {
            g = std::min (limits.blendTolerance * 2.4142, d);
            blended = true;
        }
        const double m = std::sqrt (g * std::min (limits.maxAcceleration, limits.maxDeceleration));

        // The group of the longest length plans the move, limited by the
        // motors of the axes it names.
        const int group = (luvw > labc && luvw > lxyz) ? 2 : (labc > lxyz ? 1 : 0);
        const unsigned groupNamed = (named >> (3 * group)) & 7u;
        double a, r;
        if (limits.perGroup != nullptr)
        {
            a = limits.perGroup->acceleration[group][groupNamed];
            r = limits.perGroup->deceleration[group][groupNamed];
        }
        else
        {
            groupLimits (limits, group, groupNamed, a, r);
        }

        timeAccel += moveTime (d, v, m, a, r);
        timeBlend = blended ? timeBlend + d / v : timeAccel;
    }

    // Each extent value sees one comparison with the end point or the previous
    // position, then the arc extremes, in that order: ties between +0 and -0
    // keep the value that came first.
    const bool feedMove = record.type == MotionCmd::typeMoveLine || record.type == MotionCmd::typeMoveArc;
    bool cuttingMove = false;
    if (feedMove && previousType != 0)
        cuttingMove = std::fabs (mv.delta[0]) >= 1e-13 || std::fabs (mv.delta[1]) >= 1e-13
                   || std::fabs (mv.delta[6]) >= 1e-13 || std::fabs (mv.delta[7]) >= 1e-13;

    Extent& path = feedMove ? feed : rapid;
    const ExtentChain chain = cuttingMove ? ExtentChain { { &cutting, &feed, &all }, 3 }
                                          : ExtentChain { { &path, &all, nullptr }, 2 };
    double* const pathMin = &path.min[0];
    double* const pathMax = &path.max[0];
    double* const prev = &previous[0];

    // An axis the move leaves alone stays where the last move put it; that
    // widens the feed or rapid extent where it is defined.
    for (unsigned bits = previousNamed & ~named; bits != 0; bits &= bits - 1)
    {
        const int i = __builtin_ctz (bits);
        const double p = prev[i];
        if (Corvantix::GeomValue::IsDefined (p))
        {
            if (p < pathMin[i]) pathMin[i] = p;
            if (p > pathMax[i]) pathMax[i] = p;
        }
    }

    for (unsigned bits = named; bits != 0; bits &= bits - 1)
    {
        const int i = __builtin_ctz (bits);
        const double x = mv.end.values[i];
        Widen (chain, i, x);
        prev[i] = x;
    }
    previousNamed |= named;

    if (record.type == MotionCmd::typeMoveArc)
        IncludeArcExtremes (mv, chain);

    previousType = record.type;
}

void ProgramStatisticsCls::groupLimits (const LimitValues& limits, int group, unsigned groupNamed, double& a, double& r)
{
    a = limits.maxAcceleration;
    r = limits.maxDeceleration;
    const double* const motorA = limits.motorAcceleration + 3 * group;
    const double* const motorR = limits.motorDeceleration + 3 * group;
    for (int i = 0; i < 3; ++i)
    {
        if ((groupNamed & (1u << i)) == 0)
            continue;
        if (motorA[i] > 0.0)
            a = std::min (a, motorA[i]);
        if (motorR[i] > 0.0)
            r = std::min (r, motorR[i]);
    }
}

void ProgramStatisticsCls::Add (const MotionCmd::Data& record, const Limits& limits)
{
    addMove (record, { limits.maxAcceleration, limits.maxDeceleration, limits.motorAcceleration,
                       limits.motorDeceleration, limits.exactStop, limits.blendTolerance, nullptr });
}

void ProgramStatisticsCls::Add (const MotionCmd::Data& record, const RunSettings& settings, bool exactStop,
                                double blendTolerance)
{
    if (runLimitsFrom != &settings)
        workOutRunLimits (settings);
    addMove (record, { settings.motionMaxAcceleration, settings.motionMaxDeceleration, settings.motorMaxAcceleration,
                       settings.motorMaxDeceleration, exactStop, blendTolerance, &runLimits });
}

void ProgramStatisticsCls::workOutRunLimits (const RunSettings& settings)
{
    const LimitValues limits { settings.motionMaxAcceleration, settings.motionMaxDeceleration, settings.motorMaxAcceleration,
                               settings.motorMaxDeceleration, true, 0.0, nullptr };
    for (int group = 0; group < 3; ++group)
        for (unsigned groupNamed = 0; groupNamed < 8; ++groupNamed)
            groupLimits (limits, group, groupNamed, runLimits.acceleration[group][groupNamed],
                         runLimits.deceleration[group][groupNamed]);
    runLimitsFrom = &settings;
}

} // namespace Interpreter
