#include "interpreter/exec/CutterCompCls.h"
#include "motioncmd/MotionCmd.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

/*  Records per second through cutter compensation on a dense CAM contour: a
    closed wavy outline of 0.1 to 0.3 mm line segments with arc fillets every
    few hundred records, as a CAM post writes it. Every record is copied into a
    new heap record as the interpreter's command queue does, and the output is
    drained as the runner drains it. The compensated variants compare with the
    pass-through of compensation off. */

namespace
{
    constexpr double pi = 3.14159265358979323846;

    MotionCmd::Data Line (double x0, double y0, double x1, double y1, int line)
    {
        MotionCmd::Data r;
        r.type = MotionCmd::typeMoveLine;
        r.line = line;
        r.move.feedF = 1200.0;
        r.move.feed = 20.0;
        r.move.start[0] = x0;
        r.move.start[1] = y0;
        r.move.end[0] = x1;
        r.move.end[1] = y1;
        r.move.axisFlags[0] = r.move.axisFlags[1] = 1;
        return r;
    }

    /** A closed wavy outline round a circle of radius 60: 24 waves of
        amplitude 1.5 mm, in segments of about 0.2 mm; every 500th segment is
        a small tangent arc replacing the chord. */
    std::vector<MotionCmd::Data> DenseContour (int segments)
    {
        std::vector<MotionCmd::Data> records;
        records.reserve ((size_t) segments + 1);
        const auto at = [] (double a)
        {
            const double r = 60.0 + 1.5 * std::sin (24.0 * a);
            return std::pair<double, double> (r * std::cos (a), r * std::sin (a));
        };

        auto previous = at (0.0);
        records.push_back (Line (previous.first + 10.0, previous.second, previous.first, previous.second, 1));
        for (int i = 1; i <= segments; ++i)
        {
            const auto p = at (2.0 * pi * i / segments);
            MotionCmd::Data r = Line (previous.first, previous.second, p.first, p.second, i + 1);
            if (i % 500 == 0)
            {
                // A shallow counter-clockwise arc through both points about a
                // centre on the inner side, bulging outward.
                const double mx = 0.5 * (previous.first + p.first), my = 0.5 * (previous.second + p.second);
                const double dx = p.first - previous.first, dy = p.second - previous.second;
                const double chord = std::hypot (dx, dy), radius = 5.0 * chord;
                const double back = std::sqrt (radius * radius - 0.25 * chord * chord);
                const double cx = mx - dy / chord * back, cy = my + dx / chord * back;
                const double a0 = std::atan2 (previous.second - cy, previous.first - cx);
                double a1 = std::atan2 (p.second - cy, p.first - cx);
                while (a1 < a0)
                    a1 += 2.0 * pi;
                r.type = MotionCmd::typeMoveArc;
                r.move.arcRadius = radius;
                r.move.arcCenter[0] = cx;
                r.move.arcCenter[1] = cy;
                r.move.arcNormal[2] = 1.0;
                r.move.arcStartAngle = a0;
                r.move.arcEndAngle = a1;
                r.move.arcSweep = a1 - a0;
            }
            records.push_back (r);
            previous = p;
        }
        return records;
    }

    void Run (benchmark::State& state, int side)
    {
        const std::vector<MotionCmd::Data> records = DenseContour ((int) state.range (0));
        Interpreter::CutterCompCls comp;
        Interpreter::CutterCompCls::RecordQueue queue;
        int64_t out = 0;

        for (auto _ : state)
        {
            if (side != 0)
                comp.Start (records[0].move.start[0], records[0].move.start[1], side, 6.0, std::nan (""), 0);
            for (const MotionCmd::Data& r : records)
            {
                comp.AddRecord (std::make_unique<MotionCmd::Data> (r), queue);
                while (! queue.empty())
                {
                    benchmark::DoNotOptimize (queue.front()->move.end[0]);
                    queue.pop_front();
                    ++out;
                }
            }
            comp.Stop (queue);
            out += (int64_t) queue.size();
            queue.clear();
        }

        state.SetItemsProcessed (state.iterations() * (int64_t) records.size());
        state.counters["out_per_in"] = (double) out / (double) (state.iterations() * (int64_t) records.size());
    }

    void BM_CutterCompOff (benchmark::State& state) { Run (state, 0); }
    void BM_CutterCompLeft (benchmark::State& state) { Run (state, 1); }
    void BM_CutterCompRight (benchmark::State& state) { Run (state, -1); }
}

BENCHMARK (BM_CutterCompOff)->Arg (100000)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_CutterCompLeft)->Arg (100000)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_CutterCompRight)->Arg (100000)->Unit (benchmark::kMillisecond);
