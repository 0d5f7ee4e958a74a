#pragma once

// Fixtures of the planner tests and benchmarks: a settings record with plain
// machine limits, builders of completed motion records (what the interpreter's
// record completion hands the engine: move vector, group lengths, unit
// directions, axis shares, feed in units per second), and a listener that keeps
// the sample stream.

#include "globals/SettingsStruct.h"
#include "motion/MotionCmd.h"
#include "motion/PlanSimulatorCls.h"
#include "motion/PlannerMath.h"

#include <algorithm>
#include <cmath>
#include <cstring>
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

/** Distance of XYZ of a from b. */
inline double Dist3 (const double* a, const double* b)
{
    return std::sqrt ((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}
}
