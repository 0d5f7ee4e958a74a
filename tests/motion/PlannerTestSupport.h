#pragma once

// Fixtures of the planner tests and benchmarks: a settings record with plain
// machine limits, builders of completed motion records (what the interpreter's
// record completion hands the engine: move vector, group lengths, unit
// directions, axis shares, feed in units per second), and a listener that keeps
// the sample stream.

#include "settings/SettingsStruct.h"
#include "motioncmd/MotionCmd.h"
#include "motion/MotionCmdRing.h"
#include "motion/PlanSimulatorCls.h"
#include "motion/PlannerMath.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace PlannerTest
{
using MotionCmd::Data;

/** Path limits 40 units/s, 25 units/s², every axis 60 units/s and 100 units/s²
    (so that the path limits bind), 1 ms samples, no backlash, no soft limits. */
inline SettingsStruct MakeSettings()
{
    SettingsStruct s;
    std::memset (&s, 0, sizeof (s));
    s.cycleTime = 0.001;
    s.readAhead = 500;
    s.motionMaxSpeed = 40.0;
    s.motionMaxAcceleration = 25.0;
    s.motionMaxDeceleration = 25.0;
    for (int g = 0; g < 3; ++g)
    {
        s.motionCoordSys[g] = 1;
        s.motionJoinAngle[g] = 0.0;
        s.motionBreakAngle[g] = 2.8797932657906435;
        s.motionBlendTolerance[g] = 1.5;
        s.motionBlendToleranceEnforce[g] = 1;
    }
    for (int k = 0; k < 9; ++k)
    {
        s.motorMaxSpeed[k] = 60.0;
        s.motorMaxAcceleration[k] = 100.0;
        s.motorMaxDeceleration[k] = 100.0;
        s.motorStepsPerUnit[k] = 1000.0;
        s.motionLimitNeg[k] = -1000.0;
        s.motionLimitPos[k] = 1000.0;
        s.motorLimitNeg[k] = -1000.0;
        s.motorLimitPos[k] = 1000.0;
    }
    s.speedFeedOverride = 1.0;
    s.speedTraverseOverride = 1.0;
    s.speedTraverse = 2400.0;
    s.speedTraverseABC = 2400.0;
    s.pauseOptionalEnabled = 1;
    s.motionEngineBuffer = 2048;
    return s;
}

/** A command ring made with its slots, for tests that drive the backlash
    stage or the planner's passes by hand. */
struct TestRing : MotionCmdRing
{
    explicit TestRing (int capacity) { Init (capacity); }
};

/** Sets the backlash of an axis and its rounded companion. */
inline void SetBacklash (SettingsStruct& s, int axis, double amount)
{
    s.motorBacklash[axis] = amount;
    s.motorBacklashSteps[axis] = std::round (amount * s.motorStepsPerUnit[axis]) / s.motorStepsPerUnit[axis];
}

inline Data MakeBegin (const double* start)
{
    Data d;
    d.type = MotionCmd::typeBegin;
    for (int k = 0; k < 9; ++k)
        d.begin.startPos[k] = start != nullptr ? start[k] : 0.0;
    return d;
}

inline Data MakeEnd()
{
    Data d;
    d.type = MotionCmd::typeEnd;
    return d;
}

inline double GroupLength (const double* v, int g)
{
    return std::sqrt (v[3 * g] * v[3 * g] + v[3 * g + 1] * v[3 * g + 1] + v[3 * g + 2] * v[3 * g + 2]);
}

/** A completed straight move (type 4 line, 3 traverse); feed in units per minute. */
inline Data MakeLine (const double* from, const double* to, double feedPerMinute, int type = MotionCmd::typeMoveLine)
{
    Data d;
    d.type = type;
    auto& m = d.move;
    for (int k = 0; k < 9; ++k)
    {
        m.start[k] = from[k];
        m.end[k] = to[k];
        m.delta[k] = to[k] - from[k];
        m.axisFlags[k] = 1;
    }
    double t = 0.0;
    for (int g = 0; g < 3; ++g)
    {
        m.groupLength[g] = GroupLength (m.delta.values, g);
        t = std::max (t, m.groupLength[g]);
    }
    for (int k = 0; k < 9; ++k)
    {
        const double len = m.groupLength[k / 3];
        m.direction[k] = m.endDirection[k] = len > 0.0 ? m.delta[k] / len : 0.0;
        m.axisRatio[k] = t > 0.0 ? len * m.direction[k] / t : 0.0;
    }
    for (int i = 0; i < 3; ++i)
        m.arcCenter[i] = m.delta[i] / 2.0;
    m.arcNormal[2] = 1.0;
    m.arcSweep = PlannerMath::pi;
    m.feedF = type == MotionCmd::typeMoveTraverse ? 2400.0 : feedPerMinute;
    m.feed = m.feedF / 60.0;
    return d;
}

/** A completed arc about centre (three values of group X/Y/Z, the axial one
    ignored) in a plane (0 XY, -1 YZ, -2 ZX), counter-clockwise when ccw, with
    the given extra full turns; the other axes move linearly. */
inline Data MakeArc (const double* from, const double* to, const double* centre, int plane, bool ccw,
                     double feedPerMinute, int turns = 0)
{
    using namespace PlannerMath;
    Data d;
    d.type = MotionCmd::typeMoveArc;
    auto& m = d.move;
    const int i1 = PlaneFirst (plane), i2 = PlaneSecond (plane), in = PlaneNormal (plane);
    for (int k = 0; k < 9; ++k)
    {
        m.start[k] = from[k];
        m.end[k] = to[k];
        m.delta[k] = to[k] - from[k];
        m.axisFlags[k] = 1;
    }
    m.arcPlane = plane;
    for (int i = 0; i < 3; ++i)
        m.arcCenter[i] = centre[i];
    m.arcCenter[in] = from[in];
    m.arcNormal[in] = 1.0;
    const double a0 = std::atan2 (from[i2] - centre[i2], from[i1] - centre[i1]);
    const double a1 = std::atan2 (to[i2] - centre[i2], to[i1] - centre[i1]);
    double sweep = a1 - a0;
    if (ccw)
    {
        while (sweep <= 1e-12) sweep += 2.0 * pi;
        sweep += 2.0 * pi * turns;
    }
    else
    {
        while (sweep >= -1e-12) sweep -= 2.0 * pi;
        sweep -= 2.0 * pi * turns;
    }
    m.arcSweep = sweep;
    m.arcStartAngle = a0;
    m.arcEndAngle = a0 + sweep;
    m.arcRadius = std::hypot (from[i1] - centre[i1], from[i2] - centre[i2]);
    const double axial = m.delta[in];
    m.arcAxial[in] = axial;
    const double s = sweep > 0.0 ? 1.0 : -1.0;

    auto tangent = [&] (const double* p, double* out) {
        const double rx = p[i1] - centre[i1], ry = p[i2] - centre[i2];
        double v[3] = {};
        v[i1] = -s * ry;
        v[i2] = s * rx;
        v[in] = axial / std::fabs (sweep);
        const double n = Norm3 (v);
        for (int i = 0; i < 3; ++i)
            out[i] = v[i] / n;
    };
    tangent (from, m.direction.values);
    tangent (to, m.endDirection.values);

    m.groupLength[0] = std::hypot (sweep * m.arcRadius, axial);
    for (int g = 1; g < 3; ++g)
    {
        m.groupLength[g] = GroupLength (m.delta.values, g);
        for (int i = 0; i < 3; ++i)
        {
            const int k = 3 * g + i;
            m.direction[k] = m.endDirection[k] = m.groupLength[g] > 0.0 ? m.delta[k] / m.groupLength[g] : 0.0;
        }
    }
    const double t = std::max (m.groupLength[0], std::max (m.groupLength[1], m.groupLength[2]));
    m.axisRatio[i1] = m.axisRatio[i2] = std::fabs (sweep) * m.arcRadius / t;
    m.axisRatio[in] = m.groupLength[0] * m.direction[in] / t;
    for (int k = 3; k < 9; ++k)
        m.axisRatio[k] = m.groupLength[k / 3] * m.direction[k] / t;
    m.feedF = feedPerMinute;
    m.feed = feedPerMinute / 60.0;
    return d;
}

inline Data MakeDelay (double seconds)
{
    Data d;
    d.type = MotionCmd::typeDelay;
    d.delay.seconds = seconds;
    return d;
}

/** A program being written: each move starts where the last one ended. */
struct Program
{
    double pos[9] = {};
    std::vector<Data> records;

    explicit Program (const double* start = nullptr)
    {
        if (start != nullptr)
            std::memcpy (pos, start, sizeof (pos));
        records.push_back (MakeBegin (pos));
    }

    Program& LineTo (double x, double y, double z, double feedPerMinute)
    {
        double to[9];
        std::memcpy (to, pos, sizeof (to));
        to[0] = x; to[1] = y; to[2] = z;
        return LineTo9 (to, feedPerMinute);
    }

    Program& LineTo9 (const double* to, double feedPerMinute, int type = MotionCmd::typeMoveLine)
    {
        records.push_back (MakeLine (pos, to, feedPerMinute, type));
        std::memcpy (pos, to, sizeof (pos));
        return *this;
    }

    Program& TraverseTo (double x, double y, double z)
    {
        double to[9];
        std::memcpy (to, pos, sizeof (to));
        to[0] = x; to[1] = y; to[2] = z;
        return LineTo9 (to, 0.0, MotionCmd::typeMoveTraverse);
    }

    /** An arc in XY about (cx, cy) to (x, y), z rising to z. */
    Program& ArcTo (double x, double y, double z, double cx, double cy, bool ccw, double feedPerMinute, int turns = 0)
    {
        double to[9];
        std::memcpy (to, pos, sizeof (to));
        to[0] = x; to[1] = y; to[2] = z;
        const double c[3] = { cx, cy, 0.0 };
        records.push_back (MakeArc (pos, to, c, MotionCmd::arcPlaneXY, ccw, feedPerMinute, turns));
        std::memcpy (pos, to, sizeof (pos));
        return *this;
    }

    Program& Add (const Data& d)
    {
        records.push_back (d);
        return *this;
    }

    std::vector<Data>& Finish()
    {
        records.push_back (MakeEnd());
        return records;
    }
};

/** Keeps every sample and every passed record with its position. */
struct Recorder : PlanSimulatorCls::Listener
{
    struct Passed
    {
        int slot;
        int type;
        int kind;
        double position[9];
    };
    std::vector<PlanSample> samples;
    std::vector<Passed> passed;

    void PlanSampleDone (PlanSimulatorCls&, const PlanSample& s) override { samples.push_back (s); }
    void PlanRecordPassed (PlanSimulatorCls&, int slot, const Data& r, const double* position, int kind) override
    {
        Passed p { slot, r.type, kind, {} };
        std::memcpy (p.position, position, sizeof (p.position));
        passed.push_back (p);
    }

    /** The last position the run reported (a sample or a passed record). */
    const double* LastPosition() const
    {
        if (! passed.empty())
            return passed.back().position;
        return samples.empty() ? nullptr : samples.back().position;
    }
};


/** A dense 3D program of the kind CAM software writes: short lines whose
    direction turns a little from one to the next (now and then sharply), arcs
    in XY tangent to the path or not, small Z steps, a few feeds, a traverse and
    a dwell now and then. Stays inside the box |x|, |y| < 100, 0 < z < 50.
    Corners are either exactly straight or clearly above the join angle. */
inline std::vector<Data> MakeCamProgram (unsigned seed, int moves, double minLength = 0.05, double maxLength = 3.0)
{
    std::mt19937_64 rng (seed);
    std::uniform_real_distribution<double> uni (0.0, 1.0);
    const double feeds[] = { 600.0, 1500.0, 3000.0 };
    const double start[9] = { 0.0, 0.0, 25.0 };
    Program p (start);
    double heading = 0.0;
    double feed = feeds[0];

    for (int i = 0; i < moves; ++i)
    {
        const double r = uni (rng);
        if (i % 97 == 96)
        {
            p.TraverseTo (std::fmod (p.pos[0] + 7.0, 60.0) - 30.0, p.pos[1], 25.0);
            continue;
        }
        if (i % 151 == 150)
        {
            p.Add (MakeDelay (0.01));
            continue;
        }
        if (uni (rng) < 0.05)
            feed = feeds[static_cast<int> (uni (rng) * 3.0) % 3];

        // Keep inside the box by turning back towards the middle.
        const double toCentre = std::atan2 (-p.pos[1], -p.pos[0]);
        const bool far = std::hypot (p.pos[0], p.pos[1]) > 80.0;

        if (r < 0.7)
        {
            double turn = (uni (rng) - 0.5) * 0.6;
            if (uni (rng) < 0.05)
                turn = (uni (rng) - 0.5) * 4.0;
            if (std::fabs (turn) < 0.01)
                turn = 0.0;
            heading = far ? toCentre : heading + turn;
            const double len = minLength + (maxLength - minLength) * uni (rng);
            double z = p.pos[2] + (uni (rng) - 0.5) * 0.2 * len;
            z = std::max (1.0, std::min (49.0, z));
            p.LineTo (p.pos[0] + len * std::cos (heading), p.pos[1] + len * std::sin (heading), z, feed);
        }
        else
        {
            // An arc starting in the present heading (tangent) or off it.
            const bool ccw = uni (rng) < 0.5;
            const double radius = 1.0 + 15.0 * uni (rng);
            const double sweep = (0.2 + 2.5 * uni (rng)) * (ccw ? 1.0 : -1.0);
            double h = heading;
            if (uni (rng) < 0.3)
                h += (uni (rng) - 0.5) * 1.0;
            if (far)
                h = toCentre;
            const double side = ccw ? 1.0 : -1.0;
            const double cx = p.pos[0] - side * radius * std::sin (h);
            const double cy = p.pos[1] + side * radius * std::cos (h);
            const double a0 = std::atan2 (p.pos[1] - cy, p.pos[0] - cx);
            const double a1 = a0 + sweep;
            p.ArcTo (cx + radius * std::cos (a1), cy + radius * std::sin (a1), p.pos[2], cx, cy, ccw, feed);
            heading = h + sweep;
        }
    }
    return p.Finish();
}

/** The audit of a sample stream: every sample's velocity agrees with the
    positions around it (the change of position over the sample period differs
    from the reported velocity by no more than the largest acceleration limit
    allows within one period), and a run that ends at rest ends with a sample
    exactly on its end point with zero velocity. Feed it the samples in order,
    then ask for the end. Each fault is described once, with the sample.

    It also keeps the largest per-axis acceleration as a fraction of the axis's
    limit, from the velocities at the ends of each sample: the mean acceleration
    over the sample, against the acceleration limit when the axis got faster, the
    deceleration limit when it got slower, the larger when it turned round. A
    planner within its limits everywhere, on curves too, stays at 1 or below. */
class SampleAudit
{
public:
    SampleAudit (const SettingsStruct& s, const double* start)
        : dt (s.cycleTime)
    {
        for (int k = 0; k < 9; ++k)
        {
            accelLimit[k] = s.motorMaxAcceleration[k];
            decelLimit[k] = s.motorMaxDeceleration[k] > 0.0 ? s.motorMaxDeceleration[k] : s.motorMaxAcceleration[k];
        }
        amax = std::max (s.motionMaxAcceleration, s.motionMaxDeceleration);
        for (int k = 0; k < 9; ++k)
            amax = std::max (amax, std::max (s.motorMaxAcceleration[k], s.motorMaxDeceleration[k]));
        if (start != nullptr)
            std::memcpy (previous, start, sizeof (previous));
    }

    void Add (const PlanSample& smp)
    {
        ++count;
        for (int k = 0; k < 9; ++k)
        {
            const double moved = (smp.position[k] - previous[k]) / dt;
            const double off = std::fabs (moved - smp.velocity[k]);
            if (off > amax * dt + 1e-9 && faults.empty())
                faults = "sample " + std::to_string (smp.index) + " axis " + std::to_string (k) + ": velocity "
                       + std::to_string (smp.velocity[k]) + " against " + std::to_string (moved) + " from the positions";
            const double v0 = lastVelocity[k], v1 = smp.velocity[k];
            double limit = std::fabs (v1) >= std::fabs (v0) ? accelLimit[k] : decelLimit[k];
            if (v0 * v1 < 0.0)
                limit = std::max (accelLimit[k], decelLimit[k]);
            if (limit > 0.0)
                maxAccelRatio = std::max (maxAccelRatio, std::fabs (v1 - v0) / dt / limit);
            previous[k] = smp.position[k];
            lastVelocity[k] = smp.velocity[k];
        }
    }

    double maxAccelRatio = 0.0;

    /** "" when the stream holds, else the first fault; end is where the run
        ended at rest (null: only the velocities are audited). */
    std::string Result (const double* end) const
    {
        if (! faults.empty() || end == nullptr)
            return faults;
        if (count == 0)
            return "no samples";
        for (int k = 0; k < 9; ++k)
        {
            if (previous[k] != end[k])
                return "last sample axis " + std::to_string (k) + " at " + std::to_string (previous[k]) + " short of the end point "
                     + std::to_string (end[k]) + " by " + std::to_string (end[k] - previous[k]);
            if (lastVelocity[k] != 0.0)
                return "last sample axis " + std::to_string (k) + " still moving at " + std::to_string (lastVelocity[k]);
        }
        return {};
    }

private:
    double dt;
    double amax = 0.0;
    double accelLimit[9] = {}, decelLimit[9] = {};
    double previous[9] = {};
    double lastVelocity[9] = {};
    int64_t count = 0;
    std::string faults;
};

/** Distance of XYZ of a from b. */
inline double Dist3 (const double* a, const double* b)
{
    return std::sqrt ((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}
}
