#pragma once

#include "interpreter/exec/CutterCompCls.h"
#include "motioncmd/MotionCmd.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

/*  Support for the cutter compensation tests: motion records built the way the
    move handlers build them, a small program builder, a run through the
    compensation, checks that the output is one connected, well-formed path,
    and the path as a fine polyline for comparing with an independent offset.
*/

namespace Interpreter
{
/** Reaches into the compensation's window for the tests of its geometry,
    which are easiest to state on hand-made window states. */
struct CutterCompTestAccess
{
    using Comp = CutterCompCls;

    static auto& SlotOf (Comp& c, int k) { return c.slots[k]; }
    static int Filled (const Comp& c) { return c.filled; }
    static bool Engaged (const Comp& c) { return c.engaged; }
    static void SetEngaged (Comp& c, bool e) { c.engaged = e; }
    static void SetFilled (Comp& c, int f) { c.filled = f; }
    static void SetLastOut (Comp& c, double x, double y) { c.lastOut = { x, y }; }
    static MotionCmd::Data& Buffered (Comp& c, int index) { return *c.buffer.at ((size_t) index); }

    /** Appends a record to the look-ahead buffer and answers its index. */
    static int Buffer (Comp& c, const MotionCmd::Data& r)
    {
        c.buffer.push_back (std::make_unique<MotionCmd::Data> (r));
        return (int) c.buffer.size() - 1;
    }

    /** Puts move k's programmed end point and record into the window and computes the slot. */
    static void PlaceMove (Comp& c, int k, double x, double y, int bufferIndex, bool compute = true)
    {
        c.slots[k].point = { x, y };
        c.slots[k].recordIndex = bufferIndex;
        c.slots[k].recordType = c.buffer.at ((size_t) bufferIndex)->type;
        if (compute)
            c.CalcSlot (k);
    }

    static void CalcSlot (Comp& c, int k) { c.CalcSlot (k); }
    static void CheckCorner (Comp& c, int k, Comp::RecordQueue& out)
    {
        const Comp::OutputBinding binding (c, out);
        c.CheckCorner (k);
    }
    static void JoinCorner (Comp& c, Comp::RecordQueue& out)
    {
        const Comp::OutputBinding binding (c, out);
        c.JoinCorner();
    }
    static void ReleaseFirst (Comp& c, Comp::RecordQueue& out)
    {
        const Comp::OutputBinding binding (c, out);
        c.ReleaseFirst();
    }
    static bool IntersectLineLine (Comp& c, int k, double& x, double& y, double& s, double& t)
    {
        CutterCompCls::XY p;
        const bool ok = c.IntersectLineLine (k, p, s, t);
        x = p.x;
        y = p.y;
        return ok;
    }
    static bool IntersectLineArc (Comp& c, int lineSlot, int arcSlot, double& t) { return c.IntersectLineArc (lineSlot, arcSlot, t); }
    static bool IntersectArcArc (Comp& c, int k, double& a1, double& a2) { return c.IntersectArcArc (k, a1, a2); }
};
} // namespace Interpreter

namespace CorvantixTest
{

struct Pt
{
    double x = 0.0;
    double y = 0.0;
};

inline Pt operator+ (Pt a, Pt b) { return { a.x + b.x, a.y + b.y }; }
inline Pt operator- (Pt a, Pt b) { return { a.x - b.x, a.y - b.y }; }
inline Pt operator* (double f, Pt a) { return { f * a.x, f * a.y }; }
inline double Dist (Pt a, Pt b) { return std::hypot (a.x - b.x, a.y - b.y); }
inline Pt StartXY (const MotionCmd::Data& r) { return { r.move.start[0], r.move.start[1] }; }
inline Pt EndXY (const MotionCmd::Data& r) { return { r.move.end[0], r.move.end[1] }; }

constexpr double testPi = 3.14159265358979323846;

/** A straight move record (MoveLine, or MoveTraverse with type 3); X and Y
    flags set as a block naming both words would. */
inline MotionCmd::Data MakeLine (Pt from, Pt to, int line, double zFrom = 0.0, double zTo = 0.0,
                                 int type = MotionCmd::typeMoveLine)
{
    MotionCmd::Data r;
    r.type = type;
    r.line = line;
    r.move.segment = line;
    r.move.feedF = 600.0;
    r.move.feed = 10.0;
    for (int i = 0; i < 9; ++i)
    {
        r.move.start[i] = 0.0;
        r.move.end[i] = 0.0;
    }
    r.move.start[0] = from.x;
    r.move.start[1] = from.y;
    r.move.start[2] = zFrom;
    r.move.end[0] = to.x;
    r.move.end[1] = to.y;
    r.move.end[2] = zTo;
    r.move.axisFlags[0] = r.move.axisFlags[1] = 1;
    r.move.axisFlags[2] = zFrom != zTo ? 1 : 0;
    return r;
}

/** An XY arc record as the arc handler fills it: start angle in [0, 2 pi), end
    angle moved past it in the sense of travel, extra turns for turns > 1. */
inline MotionCmd::Data MakeArc (Pt from, Pt to, Pt centre, bool ccw, int line, double z = 0.0, int turns = 1)
{
    MotionCmd::Data r = MakeLine (from, to, line, z, z);
    r.type = MotionCmd::typeMoveArc;

    const auto angle = [] (Pt v)
    {
        double a = std::atan2 (v.y, v.x);
        return a < 0.0 ? a + 2.0 * testPi : a;
    };
    const double l = angle (from - centre);
    double m = angle (to - centre);
    if (ccw)
        while (l >= m - 1e-12)
            m += 2.0 * testPi;
    else
        while (l <= m + 1e-12)
            m -= 2.0 * testPi;
    const double extra = turns > 1 ? (ccw ? 1.0 : -1.0) * (turns - 1) * 2.0 * testPi : 0.0;

    r.move.arcPlane = 0;
    r.move.arcRadius = 0.5 * (Dist (from, centre) + Dist (to, centre));
    r.move.arcCenter[0] = centre.x;
    r.move.arcCenter[1] = centre.y;
    r.move.arcCenter[2] = z;
    r.move.arcNormal[2] = 1.0;
    r.move.arcSweep = m - l + extra;
    r.move.arcStartAngle = l;
    r.move.arcEndAngle = m;
    return r;
}

inline MotionCmd::Data MakeOther (int type, int line)
{
    MotionCmd::Data r;
    r.type = type;
    r.line = line;
    return r;
}

/** Builds the records of a program, each with its own line number. */
class ProgramBuilder
{
public:
    explicit ProgramBuilder (Pt start, double z = 0.0) : current (start), currentZ (z) {}

    ProgramBuilder& LineTo (Pt p, int type = MotionCmd::typeMoveLine)
    {
        records.push_back (MakeLine (current, p, nextLine++, currentZ, currentZ, type));
        current = p;
        return *this;
    }

    ProgramBuilder& ArcTo (Pt p, Pt centre, bool ccw, int turns = 1)
    {
        records.push_back (MakeArc (current, p, centre, ccw, nextLine++, currentZ, turns));
        current = p;
        return *this;
    }

    /** A move of Z alone: X and Y flags clear, as a block naming only Z. */
    ProgramBuilder& ZTo (double z)
    {
        MotionCmd::Data r = MakeLine (current, current, nextLine++, currentZ, z);
        r.move.axisFlags[0] = r.move.axisFlags[1] = 0;
        records.push_back (r);
        currentZ = z;
        return *this;
    }

    ProgramBuilder& Other (int type)
    {
        records.push_back (MakeOther (type, nextLine++));
        return *this;
    }

    const std::vector<MotionCmd::Data>& Records() const { return records; }
    Pt Current() const { return current; }
    int LastLine() const { return nextLine - 1; }

private:
    std::vector<MotionCmd::Data> records;
    Pt current;
    double currentZ;
    int nextLine = 1;
};

using RecordQueue = Interpreter::CutterCompCls::RecordQueue;

/** Copies the records of an output queue into a list and empties it. */
inline std::vector<MotionCmd::Data> Drain (RecordQueue& queue)
{
    std::vector<MotionCmd::Data> out;
    for (const auto& r : queue)
        out.push_back (*r);
    queue.clear();
    return out;
}

inline void Feed (Interpreter::CutterCompCls& comp, RecordQueue& queue, const std::vector<MotionCmd::Data>& records)
{
    for (const MotionCmd::Data& r : records)
        comp.AddRecord (std::make_unique<MotionCmd::Data> (r), queue);
}

inline void Add (Interpreter::CutterCompCls& comp, RecordQueue& queue, const MotionCmd::Data& record)
{
    comp.AddRecord (std::make_unique<MotionCmd::Data> (record), queue);
}

inline int32_t StartAt (Interpreter::CutterCompCls& comp, Pt p, int side, double diameter)
{
    return comp.Start (p.x, p.y, side, diameter, std::nan (""), 0);
}

/** Start at the point, add every record, Stop, and return what came out. */
inline std::vector<MotionCmd::Data> RunComp (Pt start, int side, double diameter,
                                            const std::vector<MotionCmd::Data>& records,
                                            Interpreter::CutterCompCls* compOut = nullptr)
{
    Interpreter::CutterCompCls local;
    Interpreter::CutterCompCls& comp = compOut != nullptr ? *compOut : local;
    RecordQueue queue;
    EXPECT_EQ (comp.Start (start.x, start.y, side, diameter, std::nan (""), 0), 1);
    Feed (comp, queue, records);
    comp.Stop (queue);
    return Drain (queue);
}

inline std::vector<MotionCmd::Data> MovesOf (const std::vector<MotionCmd::Data>& records)
{
    std::vector<MotionCmd::Data> moves;
    for (const MotionCmd::Data& r : records)
        if (r.IsMove())
            moves.push_back (r);
    return moves;
}

/** The angle difference brought into (-pi, pi]. */
inline double AngleDiff (double a, double b)
{
    return std::remainder (a - b, 2.0 * testPi);
}

/** Every move starts where the one before it ended (all nine axes, within
    tolerance), beginning at the start point, and every arc record agrees with
    itself: its start and end lie within arcTolerance of the points at its
    start angle and at its start angle plus the sweep, at the arc radius from
    its centre. (The release closes gaps up to 0.01 mm by moving a record's
    start, so an arc may start that far off its circle.) */
inline void ExpectWellFormedPath (const std::vector<MotionCmd::Data>& records, Pt start,
                                  double tolerance = 1e-6, double arcTolerance = 1e-6)
{
    Pt at = start;
    bool first = true;
    AxisArray previousEnd {};
    for (const MotionCmd::Data& r : records)
    {
        if (! r.IsMove())
            continue;
        const std::string where = "record of line " + std::to_string (r.line) + " (" + MotionCmd::Data::TypeName (r.type) + ")";
        EXPECT_NEAR (r.move.start[0], at.x, tolerance) << where;
        EXPECT_NEAR (r.move.start[1], at.y, tolerance) << where;
        if (! first)
        {
            for (int i = 2; i < 9; ++i)
                EXPECT_NEAR (r.move.start[i], previousEnd[i], tolerance) << where << " axis " << i;
        }
        first = false;

        if (r.IsArc())
        {
            const Pt c { r.move.arcCenter[0], r.move.arcCenter[1] };
            const double radius = r.move.arcRadius;
            const double a0 = r.move.arcStartAngle;
            const double a1 = a0 + r.move.arcSweep;
            EXPECT_GT (radius, 0.0) << where;
            EXPECT_LE (Dist (StartXY (r), c + radius * Pt { std::cos (a0), std::sin (a0) }), arcTolerance) << where;
            EXPECT_LE (Dist (EndXY (r), c + radius * Pt { std::cos (a1), std::sin (a1) }), arcTolerance) << where;
            EXPECT_TRUE (MotionCmd::Data::CheckArcRadii (r)) << where;
        }
        at = EndXY (r);
        previousEnd = r.move.end;
    }
}

/** The XY path of the moves as a polyline: lines split every maxSpacing mm,
    arcs into chords whose sagitta is below sagitta mm. */
inline std::vector<Pt> Discretise (const std::vector<MotionCmd::Data>& moves, double maxSpacing = 0.05,
                                   double sagitta = 1e-6)
{
    std::vector<Pt> points;
    for (const MotionCmd::Data& r : moves)
    {
        if (! r.IsMove())
            continue;
        const Pt s = StartXY (r);
        if (points.empty())
            points.push_back (s);

        if (r.IsArc())
        {
            const Pt c { r.move.arcCenter[0], r.move.arcCenter[1] };
            const double radius = Dist (s, c);
            const double a0 = std::atan2 (s.y - c.y, s.x - c.x);
            const double sweep = r.move.arcSweep;
            double step = radius > sagitta ? 2.0 * std::acos (1.0 - sagitta / radius) : 2.0 * testPi;
            step = std::min (step, maxSpacing / std::max (radius, 1e-9));
            const int n = std::max (1, (int) std::ceil (std::fabs (sweep) / step));
            for (int i = 1; i <= n; ++i)
            {
                const double a = a0 + sweep * i / n;
                points.push_back ({ c.x + radius * std::cos (a), c.y + radius * std::sin (a) });
            }
        }
        else
        {
            const Pt e = EndXY (r);
            const int n = std::max (1, (int) std::ceil (Dist (s, e) / maxSpacing));
            for (int i = 1; i <= n; ++i)
                points.push_back (s + ((double) i / n) * (e - s));
        }
    }
    return points;
}

//==============================================================================
/** A closed programmed contour made of lines and arcs, for the offset oracle. */
struct ContourSegment
{
    bool isArc = false;
    Pt end;
    Pt centre;
    bool ccw = true;
};

struct Contour
{
    Pt start;
    std::vector<ContourSegment> segments;

    Contour& LineTo (Pt p)
    {
        segments.push_back ({ false, p, {}, true });
        return *this;
    }
    Contour& ArcTo (Pt p, Pt c, bool ccw)
    {
        segments.push_back ({ true, p, c, ccw });
        return *this;
    }

    /** The same contour run the other way round. */
    Contour Reversed() const
    {
        Contour r;
        r.start = start;
        Pt from = start;
        std::vector<Pt> starts;
        for (const ContourSegment& s : segments)
        {
            starts.push_back (from);
            from = s.end;
        }
        for (int i = (int) segments.size() - 1; i >= 0; --i)
        {
            const ContourSegment& s = segments[(size_t) i];
            r.segments.push_back ({ s.isArc, starts[(size_t) i], s.centre, ! s.ccw });
        }
        return r;
    }

    /** Records: every segment as a move, from the start point round to it. */
    void AppendTo (ProgramBuilder& program) const
    {
        for (const ContourSegment& s : segments)
        {
            if (s.isArc)
                program.ArcTo (s.end, s.centre, s.ccw);
            else
                program.LineTo (s.end);
        }
    }

    /** The closed contour as a polygon, arcs in chords of sagitta below 1e-6 mm. */
    std::vector<Pt> Polygon() const
    {
        ProgramBuilder program (start);
        AppendTo (program);
        std::vector<Pt> pts = Discretise (program.Records(), 1e9, 1e-6);
        if (! pts.empty() && Dist (pts.front(), pts.back()) < 1e-9)
            pts.pop_back();
        return pts;
    }
};

/** Clipper's offset of a closed polygon by delta mm (positive outward), with
    round joins; coordinates scaled to nanometres. */
std::vector<std::vector<Pt>> ClipperOffsetOf (const std::vector<Pt>& polygon, double deltaMm);

/** The two one-sided distances between an open polyline and a set of closed
    polygons, both sampled finely: the farthest path point from the polygons and
    the farthest polygon point from the path. Their maximum is the Hausdorff
    distance. Distances above searchMm are reported as searchMm. */
struct OffsetDistances
{
    double pathToOffset = 0.0;
    double offsetToPath = 0.0;
    double Hausdorff() const { return std::max (pathToOffset, offsetToPath); }
};

OffsetDistances CompareWithOffset (const std::vector<Pt>& path, const std::vector<std::vector<Pt>>& polygons,
                                   double searchMm = 2.0);

/** The largest distance of the points from an open polyline; distances above
    searchMm are reported as searchMm. */
double FarthestFromPath (const std::vector<Pt>& points, const std::vector<Pt>& path, double searchMm);

} // namespace CorvantixTest
