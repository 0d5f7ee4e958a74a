#include "motion/PlanSummaryCls.h"

#include "motion/PlannerMath.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace PlannerMath;

PlanSummaryCls::PlanSummaryCls (int ringCapacity)
    : path (static_cast<size_t> (std::max (4, ringCapacity)))
{
}

PlanSummaryCls::Programmed PlanSummaryCls::FromRecord (const MotionCmd::Data& r) noexcept
{
    Programmed g;
    g.valid = true;
    g.isMove = r.IsMove();
    if (! g.isMove)
        return g;
    const auto& m = r.move;
    for (int i = 0; i < 3; ++i)
    {
        g.start[i] = m.start[i];
        g.end[i] = m.end[i];
        g.centre[i] = m.arcCenter[i];
    }
    g.arc = r.IsArc();
    g.radius = m.arcRadius;
    g.sweep = m.arcSweep;
    g.startAngle = m.arcStartAngle;
    g.plane = m.arcPlane;
    return g;
}

/*  Distance to a segment, or to an arc (helix): for an arc the helix points at the
    point's angle about the centre all lie at the same distance in the plane, one
    per turn, so only the turn whose axial height is nearest the point's (and its
    neighbours) needs looking at; the nearer end point is kept as a fallback. The
    cost is the same for a helix of one turn or a thousand. */
double PlanSummaryCls::Distance (const double* p, const Programmed& g) noexcept
{
    auto dist = [] (const double* a, const double* b) {
        const double d[3] = { a[0] - b[0], a[1] - b[1], a[2] - b[2] };
        return Norm3 (d);
    };
    double best = std::min (dist (p, g.start), dist (p, g.end));

    if (! g.arc)
    {
        double ab[3], ap[3];
        for (int i = 0; i < 3; ++i)
        {
            ab[i] = g.end[i] - g.start[i];
            ap[i] = p[i] - g.start[i];
        }
        const double l2 = Dot3 (ab, ab);
        if (l2 > 0.0)
        {
            const double t = std::max (0.0, std::min (1.0, Dot3 (ap, ab) / l2));
            const double q[3] = { g.start[0] + t * ab[0], g.start[1] + t * ab[1], g.start[2] + t * ab[2] };
            best = std::min (best, dist (p, q));
        }
        return best;
    }

    const int i1 = PlaneFirst (g.plane), i2 = PlaneSecond (g.plane), in = PlaneNormal (g.plane);
    const double sweepAbs = std::fabs (g.sweep);
    if (sweepAbs <= 0.0)
        return best;
    const double dir = g.sweep > 0.0 ? 1.0 : -1.0;
    const double angle = std::atan2 (p[i2] - g.centre[i2], p[i1] - g.centre[i1]);
    double f = NormalizeAngle ((angle - g.startAngle) * dir);
    if (f < 0.0)
        f += 2.0 * pi;
    if (f > sweepAbs)
        return best;
    const double turns = std::floor ((sweepAbs - f) / (2.0 * pi));
    const double axial = g.end[in] - g.start[in];
    double nearest = 0.0;
    if (std::fabs (axial) > 0.0)
    {
        const double alongAtHeight = (p[in] - g.start[in]) / axial * sweepAbs;
        nearest = std::max (0.0, std::min (turns, std::round ((alongAtHeight - f) / (2.0 * pi))));
    }
    for (double n = std::max (0.0, nearest - 1.0); n <= std::min (turns, nearest + 1.0); n += 1.0)
    {
        const double along = f + 2.0 * pi * n;
        const double a = g.startAngle + dir * along;
        double q[3];
        q[i1] = g.centre[i1] + g.radius * std::cos (a);
        q[i2] = g.centre[i2] + g.radius * std::sin (a);
        q[in] = g.start[in] + (g.end[in] - g.start[in]) * along / sweepAbs;
        best = std::min (best, dist (p, q));
    }
    return best;
}

void PlanSummaryCls::PlanRecordPushed (PlanSimulatorCls&, const MotionCmd::Data& record)
{
    if (record.slot >= 0 && record.slot < static_cast<int> (path.size()))
        path[static_cast<size_t> (record.slot)] = FromRecord (record);
    if (record.type == MotionCmd::typeBegin && ! havePrevious)
    {
        std::memcpy (previous, record.begin.startPos.values, sizeof (previous));
        havePrevious = true;
    }
}

double PlanSummaryCls::distanceToSlot (const double* p, int slot) const noexcept
{
    const int n = static_cast<int> (path.size());
    if (slot < 0 || slot >= n)
        return 0.0;
    double best = path[static_cast<size_t> (slot)].isMove ? Distance (p, path[static_cast<size_t> (slot)]) : 1e300;

    // The nearest moves before and after it (a blend arc or the path between
    // records lies next to them).
    for (int dirStep : { -1, 1 })
    {
        int s = slot;
        for (int i = 0; i < 64; ++i)
        {
            s = ((s + dirStep) % n + n) % n;
            const Programmed& g = path[static_cast<size_t> (s)];
            if (! g.valid)
                break;
            if (g.isMove)
            {
                best = std::min (best, Distance (p, g));
                break;
            }
        }
    }
    return best < 1e300 ? best : 0.0;
}

void PlanSummaryCls::PlanSampleDone (PlanSimulatorCls& sim, const PlanSample& s)
{
    const SettingsStruct& st = sim.GetSettings();
    const double dt = st.cycleTime;
    ++samples;
    plannedSeconds = s.time;

    for (int k = 0; k < 9 && dt > 0.0; ++k)
    {
        const double v = (s.position[k] - previous[k]) / dt;
        const double a = (v - previousVelocity[k]) / dt;
        if (st.motorMaxSpeed[k] > 0.0 && std::fabs (v) / st.motorMaxSpeed[k] > maxSpeedRatio)
        {
            maxSpeedRatio = std::fabs (v) / st.motorMaxSpeed[k];
            maxSpeedAxis = k;
        }
        // An axis that turns round within the sample slowed down to rest and sped up
        // again in it: its mean acceleration may come from either limit.
        const bool slowing = std::fabs (v) < std::fabs (previousVelocity[k]);
        const bool reversed = v * previousVelocity[k] < 0.0;
        double limit = slowing && st.motorMaxDeceleration[k] > 0.0 ? st.motorMaxDeceleration[k] : st.motorMaxAcceleration[k];
        if (reversed)
            limit = std::max (st.motorMaxAcceleration[k], st.motorMaxDeceleration[k]);
        if (limit > 0.0 && std::fabs (a) / limit > maxAccelRatio)
        {
            maxAccelRatio = std::fabs (a) / limit;
            maxAccelAxis = k;
        }
        previousVelocity[k] = v;
        previous[k] = s.position[k];
    }
    maxDeviation = std::max (maxDeviation, distanceToSlot (s.position, s.slot));
}

void PlanSummaryCls::PlanRecordPassed (PlanSimulatorCls&, int, const MotionCmd::Data&, const double*, int)
{
}
