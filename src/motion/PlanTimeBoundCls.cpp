#include "motion/PlanTimeBoundCls.h"

#include "motion/PlannerMath.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

using namespace PlannerMath;

namespace
{
constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double tiny = 1e-9;     // samples closer than this are one point

double Distance (const double* a, const double* b) noexcept
{
    double sum = 0.0;
    for (int k = 0; k < 9; ++k)
        sum += (a[k] - b[k]) * (a[k] - b[k]);
    return std::sqrt (sum);
}

/** A limit of 0 is none. */
double Limit (double value) noexcept { return value > planTolerance ? value : inf; }

/** Where a path point allows the path acceleration u (d²s/dt²) at the squared
    path speed x: the tangent d = dp/ds and the curvature vector c = d²p/ds²
    give every axis the acceleration d·u + c·x. */
struct Geometry
{
    double d[9], c[9];
};
} // namespace

PlanTimeBoundCls::PlanTimeBoundCls (int ringCapacity)
    : feedOfSlot (static_cast<size_t> (std::max (4, ringCapacity)), inf)
{
}

void PlanTimeBoundCls::PlanRecordPushed (PlanSimulatorCls& sim, const MotionCmd::Data& record)
{
    if (record.type == MotionCmd::typeBegin && ! havePosition)
    {
        std::memcpy (last, record.begin.startPos.values, sizeof (last));
        std::memcpy (beforeLast, last, sizeof (last));
        havePosition = true;
        keep (last, inf);
    }
    if (record.slot < 0 || record.slot >= static_cast<int> (feedOfSlot.size()) || ! record.IsMove())
        return;
    const SettingsStruct& s = sim.GetSettings();
    double factor = 1.0;
    if (sim.IsOverrideSpeedEnabled())
        factor = record.type == MotionCmd::typeMoveTraverse ? s.speedTraverseOverride : s.speedFeedOverride;
    const double feed = record.move.feed * factor;
    feedOfSlot[static_cast<size_t> (record.slot)] = feed > planTolerance ? feed : inf;
}

void PlanTimeBoundCls::PlanSampleDone (PlanSimulatorCls& sim, const PlanSample& sample)
{
    if (! limitsRead)
    {
        limitsRead = true;
        const SettingsStruct& s = sim.GetSettings();
        for (int k = 0; k < 9; ++k)
        {
            limits.speed[k] = Limit (s.motorMaxSpeed[k]);
            limits.accel[k] = Limit (s.motorMaxAcceleration[k]);
            limits.decel[k] = Limit (MotorDecel (s, k));
        }
        limits.pathSpeed = Limit (s.motionMaxSpeed);
        limits.pathAccel = Limit (s.motionMaxAcceleration);
        limits.pathDecel = Limit (MotionDecel (s));
    }
    const double feed = sample.slot >= 0 && sample.slot < static_cast<int> (feedOfSlot.size())
                            ? feedOfSlot[static_cast<size_t> (sample.slot)]
                            : inf;
    keep (sample.position, feed);
    planned = sample.time;
    std::memcpy (beforeLast, last, sizeof (last));
    std::memcpy (last, sample.position, sizeof (last));
    havePosition = true;
}

/*  Samples that stand still add nothing. On a straight run with one speed limit
    the last point moves forward instead of a new one being added, up to the
    spacing: there the allowed acceleration does not depend on the speed, so a
    long step integrates exactly, and the spacing keeps the point where the
    forward and the backward pass meet close to where it really is. Where the
    path turns, the points on either side keep the spacing of the samples, so
    that the curvature there (of a corner the planner stops at, above all)
    comes out as sharp as the samples show it. last is the sample before this
    one (b, where the path turns), beforeLast the one before that. */
void PlanTimeBoundCls::keep (const double* position, double speedLimit)
{
    if (! points.empty() && Distance (position, points.back().p) <= tiny)
    {
        points.back().speedLimit = std::min (points.back().speedLimit, speedLimit);
        return;
    }
    const size_t n = points.size();
    if (n >= 2 && ! points[n - 2].turn)
    {
        const double* a = points[n - 2].p;
        const double* b = points[n - 1].p;
        const double ab = Distance (a, b), bq = Distance (b, position);
        double dot = 0.0;
        for (int k = 0; k < 9; ++k)
            dot += (b[k] - a[k]) * (position[k] - b[k]);
        const bool straight = dot >= (1.0 - 1e-12) * ab * bq;
        if (straight && ab + bq <= maxSpacing && points[n - 1].speedLimit == speedLimit)
        {
            std::memcpy (points[n - 1].p, position, sizeof (points[n - 1].p));
            return;
        }
        if (! straight)
        {
            // The path turns at b: the sample before b comes back as a point.
            points[n - 1].turn = true;
            if (Distance (beforeLast, a) > tiny && Distance (beforeLast, b) > tiny)
            {
                Point before = points[n - 2];
                std::memcpy (before.p, beforeLast, sizeof (before.p));
                before.turn = false;
                points.insert (points.end() - 1, before);
            }
        }
    }
    Point point;
    std::memcpy (point.p, position, sizeof (point.p));
    point.speedLimit = speedLimit;
    points.push_back (point);
}

double PlanTimeBoundCls::Seconds() const
{
    const size_t n = points.size();
    if (n < 2)
        return 0.0;

    std::vector<double> h (n - 1);
    for (size_t i = 0; i + 1 < n; ++i)
        h[i] = Distance (points[i].p, points[i + 1].p);

    // Tangent and curvature by differences of the neighbours, weighted by the
    // step lengths (exact for a parabola through the three points).
    std::vector<Geometry> g (n);
    for (size_t i = 0; i < n; ++i)
    {
        for (int k = 0; k < 9; ++k)
        {
            if (i == 0 || i + 1 == n)
            {
                const size_t a = i == 0 ? 0 : i - 1;
                g[i].d[k] = (points[a + 1].p[k] - points[a].p[k]) / h[a];
                g[i].c[k] = 0.0;
                continue;
            }
            const double h0 = h[i - 1], h1 = h[i];
            const double back = (points[i].p[k] - points[i - 1].p[k]) / h0;
            const double ahead = (points[i + 1].p[k] - points[i].p[k]) / h1;
            g[i].d[k] = (back * h1 + ahead * h0) / (h0 + h1);
            g[i].c[k] = 2.0 * (ahead - back) / (h0 + h1);
        }
    }

    // The interval of path accelerations u a point allows at squared speed x;
    // empty (lo > hi) when x is too fast for its curvature.
    auto allowed = [&] (size_t i, double x, double& lo, double& hi) {
        const Geometry& q = g[i];
        lo = -inf;
        hi = inf;
        for (int k = 0; k < 9; ++k)
        {
            const double d = q.d[k], c = q.c[k] * x;
            if (std::fabs (d) <= 1e-9)
            {
                // The axis turns round here: the larger of its limits holds.
                if (std::fabs (c) > std::max (limits.accel[k], limits.decel[k]))
                    lo = inf, hi = -inf;
                continue;
            }
            // Speeding up is acceleration in the direction the axis moves.
            const double up = d > 0.0 ? limits.accel[k] : limits.decel[k];
            const double down = d > 0.0 ? limits.decel[k] : limits.accel[k];
            const double a = (-down - c) / d, b = (up - c) / d;
            lo = std::max (lo, std::min (a, b));
            hi = std::min (hi, std::max (a, b));
        }
        // The X/Y/Z group: |d·u + c·x| within the path limits.
        const double dd = q.d[0] * q.d[0] + q.d[1] * q.d[1] + q.d[2] * q.d[2];
        const double cx[3] = { q.c[0] * x, q.c[1] * x, q.c[2] * x };
        const double dc = q.d[0] * cx[0] + q.d[1] * cx[1] + q.d[2] * cx[2];
        const double cc = cx[0] * cx[0] + cx[1] * cx[1] + cx[2] * cx[2];
        auto roots = [&] (double limit, double& low, double& high) {
            low = -inf;
            high = inf;
            if (limit == inf)
                return true;
            if (dd <= 1e-18)
                return cc <= limit * limit;
            const double disc = dc * dc - dd * (cc - limit * limit);
            if (disc < 0.0)
                return false;
            low = (-dc - std::sqrt (disc)) / dd;
            high = (-dc + std::sqrt (disc)) / dd;
            return true;
        };
        double l1, h1, l2, h2;
        if (! roots (limits.pathAccel, l1, h1) || ! roots (limits.pathDecel, l2, h2))
        {
            lo = inf, hi = -inf;
            return;
        }
        hi = std::min (hi, h1);
        lo = std::max (lo, l2);
    };

    // The largest squared speed each point allows.
    std::vector<double> top (n);
    for (size_t i = 0; i < n; ++i)
    {
        double v = std::min (points[i].speedLimit, limits.pathSpeed);
        const double groups[3] = { g[i].d[0] * g[i].d[0] + g[i].d[1] * g[i].d[1] + g[i].d[2] * g[i].d[2],
                                   g[i].d[3] * g[i].d[3] + g[i].d[4] * g[i].d[4] + g[i].d[5] * g[i].d[5],
                                   g[i].d[6] * g[i].d[6] + g[i].d[7] * g[i].d[7] + g[i].d[8] * g[i].d[8] };
        // The feed is the speed of the longest group.
        const double longest = std::sqrt (std::max ({ groups[0], groups[1], groups[2] }));
        if (longest > 1e-9 && v < inf)
            v /= longest;
        for (int k = 0; k < 9; ++k)
            if (std::fabs (g[i].d[k]) > 1e-9 && limits.speed[k] < inf)
                v = std::min (v, limits.speed[k] / std::fabs (g[i].d[k]));
        double x = v < inf ? v * v : 1e12;
        double lo, hi;
        allowed (i, x, lo, hi);
        if (lo > hi)
        {
            double fast = x, slow = 0.0;
            for (int step = 0; step < 60; ++step)
            {
                const double mid = 0.5 * (fast + slow);
                allowed (i, mid, lo, hi);
                (lo <= hi ? slow : fast) = mid;
            }
            x = slow;
        }
        top[i] = x;
    }
    top.front() = top.back() = 0.0;

    // Forward at the highest acceleration, backward at the highest deceleration;
    // a step keeps to what both its ends allow (where the path turns round, one
    // end alone allows any).
    std::vector<double> x (top);
    for (size_t i = 0; i + 1 < n; ++i)
    {
        double lo, hi, lo1, hi1;
        allowed (i, x[i], lo, hi);
        allowed (i + 1, x[i], lo1, hi1);
        const double up = std::min (hi, hi1);
        x[i + 1] = std::min (x[i + 1], std::max (0.0, x[i] + 2.0 * h[i] * std::max (up, 0.0)));
    }
    for (size_t i = n - 1; i > 0; --i)
    {
        double lo, hi, lo1, hi1;
        allowed (i, x[i], lo, hi);
        allowed (i - 1, x[i], lo1, hi1);
        const double down = std::max (lo, lo1);
        x[i - 1] = std::min (x[i - 1], std::max (0.0, x[i] - 2.0 * h[i - 1] * std::min (down, 0.0)));
    }

    // A step's time: from x0 at the highest acceleration, towards x1 at the
    // highest deceleration, the lower of the two and the top speed at each
    // place between (on a long straight step the two meet inside it).
    double seconds = 0.0;
    for (size_t i = 0; i + 1 < n; ++i)
    {
        double lo, hi, lo1, hi1;
        allowed (i, x[i], lo, hi);
        allowed (i + 1, x[i], lo1, hi1);
        const double up = std::min (hi, hi1);
        allowed (i, x[i + 1], lo, hi);
        allowed (i + 1, x[i + 1], lo1, hi1);
        const double down = -std::max (lo, lo1);
        const double x0 = x[i], x1 = x[i + 1], length = h[i];
        if (! (up > 1e-12 && down > 1e-12 && up < inf && down < inf))
        {
            const double speeds = std::sqrt (x0) + std::sqrt (x1);
            seconds += speeds > 1e-12 ? 2.0 * length / speeds : 2.0 * std::sqrt (length / std::max (up, 1e-9));
            continue;
        }
        const double cap = std::max ({ std::min (top[i], top[i + 1]), x0, x1 });
        // Where speeding up from x0 and slowing down to x1 meet.
        const double meet = std::clamp ((x1 + 2.0 * down * length - x0) / (2.0 * (up + down)), 0.0, length);
        const double peak = std::min (cap, x0 + 2.0 * up * meet);
        const double rise = (peak - x0) / (2.0 * up), fall = (peak - x1) / (2.0 * down);
        const double cruise = std::max (0.0, length - rise - fall);
        seconds += (std::sqrt (peak) - std::sqrt (x0)) / up + (std::sqrt (peak) - std::sqrt (x1)) / down
                 + (cruise > 0.0 ? cruise / std::sqrt (peak) : 0.0);
    }
    return seconds;
}
