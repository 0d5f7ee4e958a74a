#include "interpreter/state/ModalStateCls.h"

#include <benchmark/benchmark.h>

/*  The coordinate conversions run for every programmed move and every position
    refresh. Two states: a plain one (offsets only, the common case) and a busy
    one with scaling, both plane rotations, a rotated coordinate system, an
    active transformation and a warp correction. */

namespace
{
    void MakePlain (Interpreter::ModalStateCls& s)
    {
        s.workOffset = POSITION (10, 20, -5, 0, 0, 0, 0, 0, 0);
        s.coordSystemOffset = POSITION (-150, 75, -40, 0, 0, 0, 0, 0, 0);
        s.toolOffsetActive = true;
        s.toolOffset = POSITION (0, 0, 32.5, 0, 0, 0, 0, 0, 0);
    }

    void MakeBusy (Interpreter::ModalStateCls& s)
    {
        MakePlain (s);
        s.localOffset = POSITION (1, 2, 3, 0, 0, 0, 4, 5, 6);
        s.scaleFactor = VECTOR (2, 2, 1);
        s.scaleCentre = VECTOR (5, 5, 0);
        s.rotationAngle = 30;
        s.rotationCentre = VECTOR (1, 1, 0);
        s.rotationAngleUVW = 15;
        s.coordSystemRotation = 12;
        s.transformation.Rotate (1, 2, 3);
        s.transformation.Shift (0.5, -0.25, 0.1);
        s.warpZ = 0.3;
    }

    template <void (*Make) (Interpreter::ModalStateCls&)>
    void BM_ToWork (benchmark::State& state)
    {
        Interpreter::ModalStateCls s;
        Make (s);
        POSITION p (123.4, -56.7, 8.9, 10, 20, 30, 1, 2, 3);
        for (auto _ : state)
        {
            benchmark::DoNotOptimize (p);
            POSITION w = s.ToWork (p);
            benchmark::DoNotOptimize (w);
        }
    }

    template <void (*Make) (Interpreter::ModalStateCls&)>
    void BM_ToMachine (benchmark::State& state)
    {
        Interpreter::ModalStateCls s;
        Make (s);
        POSITION p (123.4, -56.7, 8.9, 10, 20, 30, 1, 2, 3);
        for (auto _ : state)
        {
            benchmark::DoNotOptimize (p);
            POSITION m = s.ToMachine (p);
            benchmark::DoNotOptimize (m);
        }
    }
}

BENCHMARK_TEMPLATE (BM_ToWork, MakePlain)->Name ("InterpState/ToWork/plain");
BENCHMARK_TEMPLATE (BM_ToMachine, MakePlain)->Name ("InterpState/ToMachine/plain");
BENCHMARK_TEMPLATE (BM_ToWork, MakeBusy)->Name ("InterpState/ToWork/busy");
BENCHMARK_TEMPLATE (BM_ToMachine, MakeBusy)->Name ("InterpState/ToMachine/busy");
