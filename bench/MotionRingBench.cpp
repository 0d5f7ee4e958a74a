// Benchmarks of the motion command ring on the engine thread's path: one record
// pushed (a full copy of the record), read and released per iteration, and the
// state refresh's end-position lookup under the ring's lock.
#include "motion/MotionCmdRing.h"

#include <benchmark/benchmark.h>

namespace
{

MotionCmd::Data LineRecord()
{
    MotionCmd::Data r;
    r.type = MotionCmd::typeMoveLine;
    r.line = 1;
    r.move.end.values[0] = 10.0;
    return r;
}

void BM_RingPushReadRelease (benchmark::State& state)
{
    MotionCmdRing ring;
    ring.Init (32768);
    const MotionCmd::Data record = LineRecord();
    for (auto _ : state)
    {
        ring.TryPush (record);
        benchmark::DoNotOptimize (ring.Read());
        ring.ReleaseOne();
    }
}
BENCHMARK (BM_RingPushReadRelease);

void BM_RingEndLookup (benchmark::State& state)
{
    MotionCmdRing ring;
    ring.Init (32768);
    ring.Push (LineRecord());
    POSITION end;
    for (auto _ : state)
        benchmark::DoNotOptimize (ring.GetItemEnd (0, end));
}
BENCHMARK (BM_RingEndLookup);

} // namespace
