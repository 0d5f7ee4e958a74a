// Forward (motor → work) and inverse (work → motor) transforms of each machine
// kinematics kind, one call per iteration over a small ring of positions inside
// the kind's reach; and the planner's reach check of one 100 mm line, which
// runs the inverse transform every half millimetre.
#include "motion/kinematics/KinematicsPathCheck.h"
#include "motion/kinematics/Kinematics_Bipod.h"
#include "motion/kinematics/Kinematics_HBot.h"
#include "motion/kinematics/Kinematics_RotaryC.h"
#include "motion/kinematics/Kinematics_SingleRotary.h"
#include "motion/kinematics/Kinematics_Trivial.h"
#include "motion/kinematics/Kinematics_Tripod.h"
#include "motion/kinematics/Kinematics_TripodLinear.h"

#include <benchmark/benchmark.h>

#include <array>
#include <memory>
#include <vector>

namespace
{
// Number of candidates tried, so an upper bound: MakePositions drops those the kind can't reach,
// and a ring may hold fewer.
constexpr int ringSize = 64;

/** ringSize work positions of the kind, and their motor positions. */
struct Positions
{
    // Index-paired: motor[i] is what WorkToMotor gave for work[i], so both grow together and have
    // equal length.
    std::vector<std::array<double, 9>> work, motor;
};

// Candidates fill a box of plus or minus spread around (x0, y0, z0). The box must contain at least
// one reachable position, because Transform indexes the ring and divides by its size.
template <class Kind>
Positions MakePositions (double x0, double y0, double z0, double spread)
{
    Kind k;
    Positions p;
    for (int i = 0; i < ringSize; ++i)
    {
        // Zeroed so that the axes not set below stay at 0.
        std::array<double, 9> w {}, m {};
        // The remainder runs 0 to 12, so the factor runs -1 to 1: with x0 = 0 and spread = 50, i =
        // 1 gives 50 * (7 - 6) / 6 = 8.33. The periods 13, 11 and 7 share no factor, so no x, y, z
        // triple repeats within 64 steps.
        w[0] = x0 + spread * ((i * 7) % 13 - 6) / 6.0;
        w[1] = y0 + spread * ((i * 5) % 11 - 5) / 5.0;
        w[2] = z0 + spread * ((i * 3) % 7 - 3) / 3.0;
        w[5] = 10.0 * i;
        if (! k.WorkToMotor (w.data(), m.data()))
            continue;
        p.work.push_back (w);
        p.motor.push_back (m);
    }
    return p;
}

/** One transform call per iteration: motor → work when forward, else work → motor. */
template <class Kind>
void Transform (benchmark::State& state, const Positions& p, bool forward)
{
    // Default-constructed like the one in MakePositions, so the motor positions belong to the same
    // geometry.
    Kind k;
    const auto& in = forward ? p.motor : p.work;
    double out[9];
    size_t i = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize (forward ? k.MotorToWork (in[i].data(), out) : k.WorkToMotor (in[i].data(), out));
        // The results land in out, so it is kept alive as well as the return value.
        benchmark::DoNotOptimize (out);
        i = (i + 1) % in.size();
    }
}

// Each function builds its ring once, on its first call and outside the timed loop; later calls
// reuse the static. Kind is pasted into the function names, so it must be a single unqualified
// identifier.
#define KINEMATICS_BENCH(Kind, x, y, z, spread)                                               \
    void BM_Forward_##Kind (benchmark::State& s)                                              \
    {                                                                                         \
        static const Positions p = MakePositions<Kind> (x, y, z, spread);                     \
        Transform<Kind> (s, p, true);                                                                   \
    }                                                                                         \
    void BM_Inverse_##Kind (benchmark::State& s)                                              \
    {                                                                                         \
        static const Positions p = MakePositions<Kind> (x, y, z, spread);                     \
        Transform<Kind> (s, p, false);                                                                  \
    }                                                                                         \
    BENCHMARK (BM_Forward_##Kind);                                                            \
    BENCHMARK (BM_Inverse_##Kind)

KINEMATICS_BENCH (Kinematics_Trivial, 0.0, 0.0, 0.0, 50.0);
KINEMATICS_BENCH (Kinematics_HBot, 0.0, 0.0, 0.0, 50.0);
// Centre and spread keep x within 10 to 90 and y within 20 to 100, both positive.
KINEMATICS_BENCH (Kinematics_Bipod, 50.0, 60.0, 0.0, 40.0);
KINEMATICS_BENCH (Kinematics_RotaryC, 0.0, 0.0, 0.0, 50.0);
KINEMATICS_BENCH (Kinematics_RotaryA, 0.0, 0.0, 0.0, 50.0);
// Here z stays between -175 and -125.
KINEMATICS_BENCH (Kinematics_Tripod, 0.0, 0.0, -150.0, 25.0);
KINEMATICS_BENCH (Kinematics_TripodLinear, 0.0, 0.0, -150.0, 50.0);

void BM_ReachCheck_Tripod_Line100 (benchmark::State& state)
{
    Kinematics_Tripod k;
    MotionCmd::Data line;
    line.type = MotionCmd::typeMoveLine;
    const double a[3] = { -50.0, 0.0, -150.0 }, b[3] = { 50.0, 0.0, -150.0 };
    for (int i = 0; i < 3; ++i)
    {
        line.move.start[i] = a[i];
        line.move.end[i] = b[i];
    }
    // Equals the distance from a to b, 50 - (-50) = 100; change it together with the end points.
    line.move.groupLength[0] = 100.0;
    for (auto _ : state)
        benchmark::DoNotOptimize (KinematicsPathCheck::IsReachable (k, line));
}
BENCHMARK (BM_ReachCheck_Tripod_Line100);
}
