#pragma once

// The comparison of an import's cut with an independent reader's geometry,
// shared by the oracle tests of the drawing imports: the reference lists the
// reader's paths, points and bounding box in millimetres; the program that
// gcode-import writes runs through gcode-sim, and its cut (the feed moves at
// the work and the points where the tool came down) must pass within the
// tolerance of the reference everywhere, and the reference within the
// tolerance of the cut, with bounding boxes that agree.

#include "support/TempFolder.h"
#include "support/ToolRun.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

namespace CorvantixTest::PathOracle
{
struct P2
{
    double x, y;
};

inline double SegmentDistance (P2 p, P2 a, P2 b)
{
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double l2 = dx * dx + dy * dy;
    double t = l2 > 0.0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / l2 : 0.0;
    t = std::max (0.0, std::min (1.0, t));
    return std::hypot (p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

/** Segments (a point is a segment of length 0) in a grid of cells, for the
    distance from a point to the nearest of them. */
class SegmentIndex
{
public:
    explicit SegmentIndex (double cellSize) : cell (cellSize) {}

    void Add (P2 a, P2 b)
    {
        const int id = (int) segments.size();
        segments.push_back ({ a, b });
        const double length = std::hypot (b.x - a.x, b.y - a.y);
        const int steps = (int) std::ceil (length / (cell * 0.5));
        long long last = 0;
        for (int i = 0; i <= steps; ++i)
        {
            const double t = steps > 0 ? (double) i / steps : 0.0;
            const long long key = Key (a.x + t * (b.x - a.x), a.y + t * (b.y - a.y));
            if (i == 0 || key != last)
                cells[key].push_back (id);
            last = key;
        }
    }

    /** The distance to the nearest segment, or a value above limit when none is that near. */
    double Distance (P2 p, double limit) const
    {
        double best = limit * 2.0 + 1.0;
        const long long cx = Cell (p.x), cy = Cell (p.y);
        for (long long i = cx - 2; i <= cx + 2; ++i)
            for (long long j = cy - 2; j <= cy + 2; ++j)
                if (const auto found = cells.find (Pack (i, j)); found != cells.end())
                    for (int id : found->second)
                        best = std::min (best, SegmentDistance (p, segments[(size_t) id].first, segments[(size_t) id].second));
        return best;
    }

    bool Empty() const { return segments.empty(); }

private:
    long long Cell (double v) const { return (long long) std::floor (v / cell); }
    static long long Pack (long long i, long long j) { return (long long) (((unsigned long long) i << 32) ^ ((unsigned long long) j & 0xffffffffULL)); }
    long long Key (double x, double y) const { return Pack (Cell (x), Cell (y)); }

    double cell;
    std::vector<std::pair<P2, P2>> segments;
    std::unordered_map<long long, std::vector<int>> cells;
};

struct Reference
{
    juce::String skip;
    bool hasBox = false;
    double box[4] = {};
    std::vector<std::vector<P2>> paths;
    std::vector<P2> points;
};

inline Reference ReadReference (const juce::File& file)
{
    Reference r;
    std::ifstream in (file.getFullPathName().toStdString());
    std::string word;
    while (in >> word)
    {
        if (word == "skip")
        {
            std::string rest;
            std::getline (in, rest);
            r.skip = rest.empty() ? "skip" : rest;
        }
        else if (word == "bbox")
        {
            std::string first;
            in >> first;
            if (first != "none")
            {
                r.hasBox = true;
                r.box[0] = std::stod (first);
                in >> r.box[1] >> r.box[2] >> r.box[3];
            }
        }
        else if (word == "point")
        {
            double x, y, z;
            in >> x >> y >> z;
            r.points.push_back ({ x, y });
        }
        else if (word == "path")
        {
            int n = 0;
            in >> n;
            std::vector<P2> path ((size_t) n);
            double z;
            for (auto& p : path)
                in >> p.x >> p.y >> z;
            r.paths.push_back (std::move (path));
        }
    }
    return r;
}

/** The cut of a simulated program: the feed moves at the work (their points
    close together) and the points where the tool came down. */
struct Trace
{
    std::vector<std::vector<P2>> cuts;
    std::vector<P2> touches;
};

inline double Word (const std::string& line, const char* key, size_t from = 0)
{
    const size_t at = line.find (key, from);
    return at == std::string::npos ? NAN : std::stod (line.substr (at + std::strlen (key)));
}

inline Trace TraceOf (const juce::String& records, double step)
{
    Trace t;
    std::istringstream in (records.toStdString());
    std::string line;
    double x = 0.0, y = 0.0, z = 0.0;
    constexpr double work = 1e-3;   // the fresh profile cuts at height 0
    while (std::getline (in, line))
    {
        const bool traverse = line.find (" MoveTraverse ") != std::string::npos;
        const bool feed = line.find (" MoveLine ") != std::string::npos;
        const bool arc = line.find (" MoveArc ") != std::string::npos;
        if (! traverse && ! feed && ! arc)
            continue;
        const double nx = Word (line, " X"), ny = Word (line, " Y"), nz = Word (line, " Z");
        const bool cutting = nz <= work;
        if (cutting && z > work)
            t.touches.push_back ({ nx, ny });
        if ((feed || arc) && cutting && std::hypot (nx - x, ny - y) > 1e-9)
        {
            std::vector<P2> cut;
            if (arc)
            {
                const size_t centre = line.find (" CENTER");
                const double cx = Word (line, " X", centre), cy = Word (line, " Y", centre);
                const double sweep = std::fabs (Word (line, " SWEEP "));
                const double sense = line.find (" CCW ") != std::string::npos ? 1.0 : -1.0;
                const double r = std::hypot (x - cx, y - cy), a0 = std::atan2 (y - cy, x - cx);
                const int n = std::max (2, std::min (20000, (int) std::ceil (sweep * r / step)));
                for (int i = 0; i <= n; ++i)
                {
                    const double a = a0 + sense * sweep * i / n;
                    cut.push_back ({ cx + r * std::cos (a), cy + r * std::sin (a) });
                }
                cut.back() = { nx, ny };
            }
            else
            {
                const int n = std::max (1, std::min (20000, (int) std::ceil (std::hypot (nx - x, ny - y) / step)));
                for (int i = 0; i <= n; ++i)
                    cut.push_back ({ x + (nx - x) * i / n, y + (ny - y) * i / n });
            }
            t.cuts.push_back (std::move (cut));
        }
        x = nx;
        y = ny;
        z = nz;
    }
    return t;
}

/** Empty when the program cuts the reference's geometry, else what differs. */
/** placeAtReference: the cut is first moved so that the lower left corners of
    the two bounding boxes meet, for a reader that moves the drawing to its
    own origin (hp2xx puts the lower left corner of a plot at zero). */
inline juce::String Compare (const Reference& ref, Trace trace, double tolerance, bool placeAtReference = false)
{
    if (placeAtReference && ref.hasBox)
    {
        double low[2] = { INFINITY, INFINITY };
        for (const auto& c : trace.cuts)
            for (P2 p : c)
                low[0] = std::min (low[0], p.x), low[1] = std::min (low[1], p.y);
        for (P2 p : trace.touches)
            low[0] = std::min (low[0], p.x), low[1] = std::min (low[1], p.y);
        if (std::isfinite (low[0]))
        {
            const P2 shift { ref.box[0] - low[0], ref.box[1] - low[1] };
            for (auto& c : trace.cuts)
                for (P2& p : c)
                    p = { p.x + shift.x, p.y + shift.y };
            for (P2& p : trace.touches)
                p = { p.x + shift.x, p.y + shift.y };
        }
    }
    double box[4] = { INFINITY, INFINITY, -INFINITY, -INFINITY };
    const auto widen = [&box] (P2 p)
    {
        box[0] = std::min (box[0], p.x);
        box[1] = std::min (box[1], p.y);
        box[2] = std::max (box[2], p.x);
        box[3] = std::max (box[3], p.y);
    };
    for (const auto& c : trace.cuts)
        for (P2 p : c)
            widen (p);
    for (P2 p : trace.touches)
        widen (p);
    if (! ref.hasBox)
        return trace.cuts.empty() && trace.touches.empty() ? juce::String() : juce::String ("a cut where the reference has none");
    if (! std::isfinite (box[0]))
        return "no cut at all";
    for (int i = 0; i < 4; ++i)
        if (std::fabs (box[i] - ref.box[i]) > tolerance)
            return "bounding box " + juce::String (box[0]) + " " + juce::String (box[1]) + " " + juce::String (box[2]) + " "
                 + juce::String (box[3]) + " instead of " + juce::String (ref.box[0]) + " " + juce::String (ref.box[1]) + " "
                 + juce::String (ref.box[2]) + " " + juce::String (ref.box[3]);

    const double extent = std::max ({ ref.box[2] - ref.box[0], ref.box[3] - ref.box[1], 1.0 });
    const double cell = std::max (4.0 * tolerance, extent / 4096.0);
    SegmentIndex oracle (cell), cut (cell);
    for (const auto& path : ref.paths)
        for (size_t i = 0; i + 1 < path.size() || (path.size() == 1 && i == 0); ++i)
            oracle.Add (path[i], path[std::min (i + 1, path.size() - 1)]);
    for (P2 p : ref.points)
        oracle.Add (p, p);
    for (const auto& c : trace.cuts)
        for (size_t i = 0; i + 1 < c.size(); ++i)
            cut.Add (c[i], c[i + 1]);
    for (P2 p : trace.touches)
        cut.Add (p, p);

    for (const auto& path : ref.paths)
        for (P2 p : path)
            if (cut.Distance (p, tolerance) > tolerance)
                return "reference point " + juce::String (p.x) + " " + juce::String (p.y) + " is not cut";
    for (P2 p : ref.points)
        if (cut.Distance (p, tolerance) > tolerance)
            return "reference point " + juce::String (p.x) + " " + juce::String (p.y) + " is not cut";
    for (const auto& c : trace.cuts)
        for (P2 p : c)
            if (oracle.Distance (p, tolerance) > tolerance)
                return "cut point " + juce::String (p.x) + " " + juce::String (p.y) + " is off the drawing";
    return {};
}

/** Imports (with gcode-import's choice of importer by the file's extension)
    and simulates one drawing; empty when its cut matches the reference
    within tolerance (mm). */
inline juce::String CheckDrawing (const juce::File& dxf, const juce::File& refFile, double tolerance,
                                  bool placeAtReference = false)
{
    const Reference ref = ReadReference (refFile);
    CorvantixTest::TempFolder folder;
    const juce::StringArray import { CorvantixTest::BuiltTool ("gcode-import").getFullPathName(), dxf.getFullPathName() };
    const auto imported = CorvantixTest::RunTool (import, false);
    if (! imported.finished || imported.exitCode != 0)
        return "gcode-import failed (" + juce::String (imported.exitCode) + "): "
             + CorvantixTest::RunTool (import, true).output.substring (0, 300);
    if (ref.skip.isNotEmpty())
        return {};
    const juce::File program = folder.File ("program.nc");
    program.replaceWithText (imported.output);
    const juce::StringArray simulate { CorvantixTest::BuiltTool ("gcode-sim").getFullPathName(), program.getFullPathName() };
    const auto simulated = CorvantixTest::RunTool (simulate, false);
    if (! simulated.finished || simulated.exitCode != 0)
        return "gcode-sim failed (" + juce::String (simulated.exitCode) + "): "
             + CorvantixTest::RunTool (simulate, true).output.substring (0, 300);
    const Trace trace = TraceOf (simulated.output, tolerance * 0.5);
    return Compare (ref, trace, tolerance, placeAtReference);
}

} // namespace CorvantixTest::PathOracle
