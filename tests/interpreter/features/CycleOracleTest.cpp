/*  Canned cycles against the reference trace of the stand-alone RS-274
    interpreter on the same programs: the drilling cycles G81, G82, G85 and G86
    under G98 and G99, in G90 and G91, with R and L, in all three planes give
    the same end points in the same order (a move that ends where the tool
    already stands is left out on both sides); the pecking cycles G83 and G73
    reach the same hole bottoms (how far a peck backs off differs by design);
    G76 cuts its passes at the same depths and ends.

    The programs run through the whole interpreter. The traces are regenerated
    by tests/data/interpreter/features/make_oracle_expected.sh. */

#include "interpreter/exec/RunFixture.h"

#include "core/NumberUtils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>
#include "support/TestPaths.h"

namespace
{
    const std::string dataDir = std::string (CORVANTIX_TEST_DATA_DIR) + "/interpreter/features/";

    std::vector<std::string> ReadLines (const std::string& path)
    {
        std::ifstream in (path);
        std::vector<std::string> lines;
        for (std::string line; std::getline (in, line);)
            lines.push_back (line);
        return lines;
    }

    struct Point
    {
        double x, y, z;
        bool synced;    ///< a spindle-synchronised cut
    };

    bool Same (const Point& a, const Point& b, double tolerance)
    {
        return std::fabs (a.x - b.x) <= tolerance && std::fabs (a.y - b.y) <= tolerance
               && std::fabs (a.z - b.z) <= tolerance;
    }

    /** Consecutive repeats of one point dropped. */
    std::vector<Point> WithoutRepeats (const std::vector<Point>& points)
    {
        std::vector<Point> out;
        for (const Point& p : points)
            if (out.empty() || ! Same (out.back(), p, 1e-9))
                out.push_back (p);
        return out;
    }

    /** The move ends of the trace (four decimals, millimetre programs). */
    std::vector<Point> TracePoints (const std::string& path)
    {
        std::vector<Point> points;
        bool synced = false;
        for (const std::string& line : ReadLines (path))
        {
            if (line.find ("START_SPEED_FEED_SYNC") != std::string::npos)
                synced = true;
            if (line.find ("STOP_SPEED_FEED_SYNCH") != std::string::npos)
                synced = false;
            for (const char* call : { "STRAIGHT_TRAVERSE(", "STRAIGHT_FEED(" })
            {
                const size_t at = line.find (call);
                if (at == std::string::npos)
                    continue;
                const char* p = line.c_str() + at + std::strlen (call);
                double v[3];
                for (double& value : v)
                {
                    const char* end = nullptr;
                    value = Corvantix::StrToDouble (p, &end);
                    p = end + 1;
                }
                points.push_back ({ v[0], v[1], v[2], synced && call[9] == 'F' });
            }
        }
        return points;
    }

    /** The move ends this interpreter gives for the program, with a machine attached. */
    std::vector<Point> OwnPoints (const std::string& path)
    {
        RunTest::Runner t;
        const int result = t.Machine (ReadLines (path));
        EXPECT_EQ (result, -1) << t.Message();
        std::vector<Point> points;
        for (const MotionCmd::Data& r : t.sink.records)
            if (r.IsMove())
                points.push_back ({ r.move.end[0], r.move.end[1], r.move.end[2],
                                    r.move.feedMode == MotionCmd::feedSpindleSync });
        return points;
    }

    /** The deepest point of each hole in turn (a hole: consecutive moves at one X Y). */
    std::vector<Point> HoleBottoms (const std::vector<Point>& points)
    {
        std::vector<Point> holes;
        for (const Point& p : points)
        {
            if (holes.empty() || std::fabs (holes.back().x - p.x) > 1e-9 || std::fabs (holes.back().y - p.y) > 1e-9)
                holes.push_back (p);
            else
                holes.back().z = std::min (holes.back().z, p.z);
        }
        return holes;
    }

    void ExpectSameSequence (const std::vector<Point>& own, const std::vector<Point>& trace)
    {
        ASSERT_EQ (own.size(), trace.size());
        for (size_t i = 0; i < own.size(); ++i)
            EXPECT_TRUE (Same (own[i], trace[i], 1e-4))
                << "point " << i << ": " << own[i].x << " " << own[i].y << " " << own[i].z << " against "
                << trace[i].x << " " << trace[i].y << " " << trace[i].z;
    }
}

TEST (FeatCycleOracle, DrillingCyclesGiveTheSameEndPoints)
{
    const auto own = WithoutRepeats (OwnPoints (dataDir + "oracle_drill.ngc"));
    const auto trace = WithoutRepeats (TracePoints (dataDir + "oracle_drill.rs274"));
    ASSERT_GE (trace.size(), 100u);
    ExpectSameSequence (own, trace);
}

TEST (FeatCycleOracle, PeckingCyclesReachTheSameBottoms)
{
    const auto own = HoleBottoms (OwnPoints (dataDir + "oracle_peck.ngc"));
    const auto trace = HoleBottoms (TracePoints (dataDir + "oracle_peck.rs274"));
    ASSERT_EQ (trace.size(), 9u);   // the start and eight holes
    ExpectSameSequence (own, trace);
}

TEST (FeatCycleOracle, ThreadingCutsThePassesAtTheSameDepths)
{
    std::vector<Point> own, trace;
    for (const Point& p : OwnPoints (dataDir + "oracle_thread.ngc"))
        if (p.synced)
            own.push_back (p);
    for (const Point& p : TracePoints (dataDir + "oracle_thread.rs274"))
        if (p.synced)
            trace.push_back (p);
    ASSERT_GE (trace.size(), 40u);
    ExpectSameSequence (own, trace);
}
