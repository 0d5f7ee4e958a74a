/*
 * Checks the machine kinematics on their own, without a planner: positions are turned into motor
 * values and back, compared with points worked out by hand, and placed out of reach to see them
 * refused. Nine builds the nine-axis inputs, Motor and Work run the two raw transforms, and Near
 * compares the results. The grid test and the hand-worked points complement each other, since two
 * transforms wrong in the same way would still invert one another. The remaining tests cover the
 * checked forms, step conversion, parameter arrays, clones and type ids. Each test builds its own
 * objects, so their order does not matter.
 */
#include "motion/kinematics/Kinematics_Bipod.h"
#include "motion/kinematics/Kinematics_DualRotary.h"
#include "motion/kinematics/Kinematics_HBot.h"
#include "motion/kinematics/Kinematics_RotaryC.h"
#include "motion/kinematics/Kinematics_SingleRotary.h"
#include "motion/kinematics/Kinematics_Trivial.h"
#include "motion/kinematics/Kinematics_Tripod.h"
#include "motion/kinematics/Kinematics_TripodLinear.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace
{
using Axes = std::vector<double>;
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();

// Takes at most nine values, because the vector is filled without a bounds check. Nine ({ 50, 50
// }) gives 50 on axes 0 and 1, then 22.25 on axis 2 up to 88.25 on axis 8, so a zero that matters
// has to be written out.
Axes Nine (std::initializer_list<double> first)
{
    Axes v (9, 0.0);
    int i = 0;
    for (double x : first)
        v[(size_t) i++] = x;
    // The axes a kind does not touch carry values of their own, so that a
    // transform that drops or mixes them shows.
    for (; i < 9; ++i)
        v[(size_t) i] = 11.0 * i + 0.25;
    return v;
}

// Fills the output with -999 before the call, so an axis the transform forgets to write fails the
// comparison instead of passing on a leftover value. False means that the kind refused the
// position.
bool Motor (const KinematicsBase& k, const Axes& work, Axes& motor)
{
    motor.assign (9, -999.0);
    return k.WorkToMotor (work.data(), motor.data());
}

bool Work (const KinematicsBase& k, const Axes& motor, Axes& work)
{
    work.assign (9, -999.0);
    return k.MotorToWork (motor.data(), work.data());
}

/** Relative closeness: |a − b| ≤ tol · max(1, |b|) on every axis. */
::testing::AssertionResult Near (const Axes& a, const Axes& b, double tol)
{
    // The test is a negated <= so that NaN, which compares false with everything, counts as a
    // difference. The tolerance is absolute up to |b| = 1 and grows beyond it: at 1e-9 an axis of
    // 88.25 may be off by 8.825e-8.
    for (size_t i = 0; i < 9; ++i)
        if (! (std::fabs (a[i] - b[i]) <= tol * std::max (1.0, std::fabs (b[i]))))
            return ::testing::AssertionFailure() << "axis " << i << ": " << a[i] << " vs " << b[i];
    return ::testing::AssertionSuccess();
}

/** A kind and a grid of positions inside its reach: work positions for
    work → motor → work, motor positions for motor → work → motor. */
struct RoundTripCase
{
    const char* name;
    // A factory rather than an object, so that each case runs on a fresh instance with default
    // parameters, which the grids are laid out for.
    std::function<std::unique_ptr<KinematicsBase>()> make;
    // Both grids must stay reachable for indices 0 to 10 in all three arguments, because a single
    // refused point ends the test.
    std::function<Axes (int, int, int)> work;
    std::function<Axes (int, int, int)> motor;
};

std::vector<RoundTripCase> RoundTripCases()
{
    // Serves kinds that take the same grid in both directions. At index 10 it reaches 45, 37.5 and
    // 70 on the first three axes and 120, 30 and 155 on the next three, so linear and rotary axes
    // vary in one run.
    auto linearWork = [] (int i, int j, int k) { return Nine ({ -40.0 + 8.5 * i, -35.0 + 7.25 * j, -20.0 + 9.0 * k, 15.0 * i - 30.0, 3.0 * j, -45.0 + 20.0 * k }); };
    // The ranges follow each kind's reach. The bipod's wires run from 60 to 120 and from 60 to 115
    // with the motors 100 apart: their sum is at least 120 and their difference at most 60, so
    // they always meet. Its work Y starts at 0.5 to stay on the reachable side of the motors'
    // line. The H-bot also varies axes 6 and 7, which it couples like X and Y, and RotaryC runs
    // its angle over several turns, which must come back unreduced.
    return {
        { "Trivial", [] { return std::make_unique<Kinematics_Trivial>(); }, linearWork, linearWork },
        { "HBot", [] { return std::make_unique<Kinematics_HBot>(); },
          [] (int i, int j, int k) { auto v = Nine ({ -40.0 + 8.5 * i, -35.0 + 7.25 * j, 2.0 * k }); v[6] = 3.0 * i - k; v[7] = -2.5 * j; return v; },
          [] (int i, int j, int k) { auto v = Nine ({ 10.0 * i - 30.0, 4.0 * j + 1.0, -3.0 * k }); v[6] = 1.5 * j; v[7] = 7.0 - i; return v; } },
        { "Bipod", [] { return std::make_unique<Kinematics_Bipod>(); },
          [] (int i, int j, int k) { return Nine ({ -30.0 + 17.0 * i, 0.5 + 21.0 * j, 1.0 * k }); },
          [] (int i, int j, int k) { return Nine ({ 60.0 + 6.0 * i, 60.0 + 5.5 * j, -2.0 * k }); } },
        { "RotaryA", [] { return std::make_unique<Kinematics_RotaryA>(); }, linearWork, linearWork },
        { "RotaryB", [] { return std::make_unique<Kinematics_RotaryB>(); }, linearWork, linearWork },
        { "RotaryC", [] { return std::make_unique<Kinematics_RotaryC>(); },
          [] (int i, int j, int k) { auto v = Nine ({ -40.0 + 8.5 * i, -35.0 + 7.25 * j, 2.0 * k }); v[5] = -170.0 + 43.0 * (i + j + k); return v; },
          [] (int i, int j, int k) { auto v = Nine ({ 12.0 * i - 20.0, 9.0 * j - 40.0, 5.0 }); v[5] = 720.5 - 97.0 * (i + 2 * j + k); return v; } },
        { "Tripod", [] { return std::make_unique<Kinematics_Tripod>(); },
          [] (int i, int j, int k) { return Nine ({ -30.0 + 6.0 * i, -30.0 + 6.0 * j, -170.0 + 5.0 * k }); },
          [] (int i, int j, int k) { return Nine ({ -20.0 + 7.0 * i, -15.0 + 6.5 * j, -10.0 + 6.0 * k }); } },
        { "TripodLinear", [] { return std::make_unique<Kinematics_TripodLinear>(); },
          [] (int i, int j, int k) { return Nine ({ -60.0 + 12.0 * i, -60.0 + 12.0 * j, -250.0 + 20.0 * k }); },
          [] (int i, int j, int k) { return Nine ({ 10.0 + 4.0 * i, 12.0 + 3.5 * j, 8.0 + 4.5 * k }); } },
    };
}
}

TEST (KinematicsKinds, EveryKindInvertsItselfOverAGrid)
{
    constexpr int n = 11;
    for (auto& c : RoundTripCases())
    {
        SCOPED_TRACE (c.name);
        auto k = c.make();
        int failures = 0;
        // Eleven steps per index make 1331 points, each tried in both directions. Every loop tests
        // the failure count, so a broken kind stops after three or four mismatches instead of
        // flooding the log, and the next kind still runs.
        for (int i = 0; i < n && failures < 3; ++i)
            for (int j = 0; j < n && failures < 3; ++j)
                for (int l = 0; l < n && failures < 3; ++l)
                {
                    Axes m, back;
                    const Axes w = c.work (i, j, l);
                    // A failed ASSERT leaves the whole test, so a refusal here also skips the
                    // kinds that follow, while a mere mismatch is only counted.
                    ASSERT_TRUE (Motor (*k, w, m)) << i << "," << j << "," << l;
                    ASSERT_TRUE (Work (*k, m, back));
                    if (! Near (back, w, 1e-9)) { ADD_FAILURE() << Near (back, w, 1e-9).message(); ++failures; }

                    // The motor grid reaches values the first trip does not produce, such as a
                    // RotaryC angle of 720.5 - 97 * 40 = -3159.5.
                    Axes w2, m2;
                    const Axes motor = c.motor (i, j, l);
                    ASSERT_TRUE (Work (*k, motor, w2)) << i << "," << j << "," << l;
                    ASSERT_TRUE (Motor (*k, w2, m2));
                    if (! Near (m2, motor, 1e-9)) { ADD_FAILURE() << Near (m2, motor, 1e-9).message(); ++failures; }
                }
    }
}

TEST (KinematicsKinds, HandWorkedPoints)
{
    struct Case
    {
        const char* what;
        std::function<std::unique_ptr<KinematicsBase>()> make;
        bool toWork;        // motor → work, else work → motor
        Axes in, expected;
        // Passed to Near, so it is relative for expected values above 1; 0.0 demands exact
        // equality.
        double tol;
    };
    auto hbot = [] { return std::make_unique<Kinematics_HBot>(); };
    auto bipod = [] { return std::make_unique<Kinematics_Bipod>(); };
    auto rotC = [] { return std::make_unique<Kinematics_RotaryC>(); };
    auto tripod = [] { return std::make_unique<Kinematics_Tripod>(); };
    auto linear = [] { return std::make_unique<Kinematics_TripodLinear>(); };
    // Carriage height for a tool on the centre line at Z -180. With the default lengths 200 and
    // 110, each carriage sits √(200² − 110²) = √27900 ≈ 167.03 above the tool, which puts it at
    // about -12.97.
    const double h = -180.0 + std::sqrt (27900.0);
    // Sets axis 5 after the call, because Nine would otherwise leave its filler of 55.25 there as
    // the angle.
    auto c90 = [] (double x, double y) { auto v = Nine ({ x, y }); v[5] = 90.0; return v; };

    // The H-bot rows follow X = (a + b) / 2 and Y = (a − b) / 2: motors 10 and 4 give 7 and 3, and
    // back again 7 + 3 = 10 and 7 − 3 = 4. Input and expected value list equally many axes in each
    // row, so the filler on the others also checks that they pass through unchanged.
    const Case cases[] = {
        { "H-bot motors (10, 4)", hbot, true, Nine ({ 10, 4, 2, 3, 4, 5, 0, 0 }), Nine ({ 7, 3, 2, 3, 4, 5, 0, 0 }), 1e-15 },
        { "H-bot work (7, 3)", hbot, false, Nine ({ 7, 3, 2, 3, 4, 5, 0, 0 }), Nine ({ 10, 4, 2, 3, 4, 5, 0, 0 }), 1e-15 },
        { "H-bot U/V", hbot, true, Nine ({ 0, 0, 2, 3, 4, 5, 10, 4 }), Nine ({ 0, 0, 2, 3, 4, 5, 7, 3 }), 1e-15 },
        // D = 100: both wires 50 meet at the middle of the motors' line.
        { "bipod wires (50, 50)", bipod, true, Nine ({ 50, 50 }), Nine ({ 50, 0 }), 1e-12 },
        { "bipod work (50, 0)", bipod, false, Nine ({ 50, 0 }), Nine ({ 50, 50 }), 1e-12 },
        // x = (100² + 10² − 100²) / 200 = 0.5, y = √(100 − 0.25).
        { "bipod wires (10, 100)", bipod, true, Nine ({ 10, 100 }), Nine ({ 0.5, std::sqrt (99.75) }), 1e-12 },
        // (30, 40) is 50 from motor 1 (a 3-4-5 triangle) and √(70² + 40²) from motor 2.
        { "bipod work (30, 40)", bipod, false, Nine ({ 30, 40 }), Nine ({ 50, std::sqrt (70.0 * 70.0 + 1600.0) }), 1e-12 },
        { "table C 90, work (1, 0)", rotC, false, c90 (1, 0), c90 (0, 1), 1e-15 },
        { "table C 90, motor (0, 1)", rotC, true, c90 (0, 1), c90 (1, 0), 1e-15 },
        { "table C 0 copies", rotC, false, Nine ({ 3, -4, 5, 6, 7, 0 }), Nine ({ 3, -4, 5, 6, 7, 0 }), 0.0 },
        // Given to four decimals: half a unit of the last place, relative.
        { "rotary delta, arms level", tripod, true, Nine ({ 0, 0, 0 }), Nine ({ 0, 0, -133.2564 }), 5e-5 / 133.0 },
        { "rotary delta, arms 10°", tripod, true, Nine ({ 10, 10, 10 }), Nine ({ 0, 0, -140.5146 }), 5e-5 / 140.0 },
        { "linear delta, work (0, 0, -180)", linear, false, Nine ({ 0, 0, -180 }), Nine ({ h, h, h }), 1e-12 },
        { "linear delta, carriages back", linear, true, Nine ({ h, h, h }), Nine ({ 0, 0, -180 }), 1e-9 },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto k = c.make();
        Axes out;
        ASSERT_TRUE (c.toWork ? Work (*k, c.in, out) : Motor (*k, c.in, out));
        EXPECT_TRUE (Near (out, c.expected, c.tol));
    }
}

TEST (KinematicsKinds, UnreachablePositionsAreRefusedAndLeaveTheOutputAlone)
{
    Kinematics_Bipod bipod;
    Kinematics_Tripod tripod;
    Kinematics_TripodLinear linear;
    Kinematics_TableAC tableAC;
    Kinematics_HeadBTableA headBTableA;
    Kinematics_Bipod flatBipod;
    // With no distance between the motors, the division by 2D that yields x has no answer, so both
    // directions have to refuse.
    flatBipod.SetParameters ({ 0.0 });
    Kinematics_Tripod shortRods;     // elbows farther apart than two rods
    // Only the first length differs from the defaults, 20 instead of 150.
    shortRods.SetParameters ({ 20.0, 70.0, 170.0, 40.0 });

    // Holds a reference, not a factory, since two of the objects carry special parameters; the
    // objects above must outlive the table.
    struct Case { const char* what; const KinematicsBase& k; bool toWork; Axes in; };
    // Wires of 10 and 200 differ by 190, more than the 100 between the motors. The linear delta's
    // point at Y -200 is 310 from the tower at Y 110, beyond a rod of 200, and carriages 500 apart
    // exceed two rods together.
    const Case cases[] = {
        { "bipod wires (10, 200) do not meet", bipod, true, Nine ({ 10, 200 }) },
        { "bipod point above the motors' line", bipod, false, Nine ({ 50, -1 }) },
        { "bipod with D = 0, to work", flatBipod, true, Nine ({ 50, 50 }) },
        { "bipod with D = 0, to motors", flatBipod, false, Nine ({ 50, 10 }) },
        { "rotary delta, far outside", tripod, false, Nine ({ 0, 0, -400 }) },
        { "rotary delta, beside the base", tripod, false, Nine ({ 300, 0, -100 }) },
        { "rotary delta, in the motor plane", tripod, false, Nine ({ 0, 0, 0 }) },
        { "rotary delta, rods that cannot meet", shortRods, true, Nine ({ 0, 0, 0 }) },
        { "linear delta, farther than a rod from a tower", linear, false, Nine ({ 0, -200, -100 }) },
        { "linear delta, carriages too far apart", linear, true, Nine ({ 0, 500, 0 }) },
        { "dual rotary table A/C", tableAC, false, Nine ({ 1, 2, 3 }) },
        { "dual rotary table A/C, to work", tableAC, true, Nine ({ 1, 2, 3 }) },
        { "head B with table A", headBTableA, false, Nine ({ 1, 2, 3 }) },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Axes out (9, -999.0);
        EXPECT_FALSE (c.toWork ? c.k.MotorToWork (c.in.data(), out.data()) : c.k.WorkToMotor (c.in.data(), out.data()));
        // Compared exactly, so a transform that writes some axes before it notices the refusal
        // fails here.
        EXPECT_EQ (out, Axes (9, -999.0));
        int32_t steps[9] = { 7, 7, 7, 7, 7, 7, 7, 7, 7 };
        const double spu[9] = { 100, 100, 100, 100, 100, 100, 100, 100, 100 };
        // WorkToSteps starts from a work position, so it applies only to the rows that go to the
        // motors. It must pass the refusal on and leave the 7 in place.
        if (! c.toWork)
        {
            EXPECT_FALSE (c.k.WorkToSteps (c.in.data(), nullptr, spu, steps));
            EXPECT_EQ (steps[0], 7);
        }
    }
}

TEST (KinematicsKinds, CheckedFormsNeverAnswerNonFiniteValues)
{
    // The direct mapping copies NaN as it must; the checked form refuses it.
    Kinematics_Trivial trivial;
    Axes in = Nine ({ 1, notANumber, 3 }), out;
    ASSERT_TRUE (Work (trivial, in, out));
    EXPECT_TRUE (std::isnan (out[1]));
    // Stays at -1 through both refused calls, which shows that the checked forms write nothing
    // when they fail.
    Axes checked (9, -1.0);
    EXPECT_FALSE (trivial.ToWork (in.data(), checked.data()));
    EXPECT_FALSE (trivial.ToMotor (in.data(), checked.data()));
    EXPECT_EQ (checked, Axes (9, -1.0));

    // An H-bot overflows to infinity on huge inputs.
    Kinematics_HBot hbot;
    // The sum 3e308 exceeds the largest double, about 1.8e308, so the raw transform still succeeds
    // but yields infinity.
    Axes huge = Nine ({ 1.5e308, 1.5e308 });
    EXPECT_TRUE (Motor (hbot, huge, out));
    EXPECT_FALSE (hbot.ToMotor (huge.data(), checked.data()));

    // Steps: ties to even, the motor offset added, counts beyond 32 bits refused.
    const double spu[9] = { 2, 2, 2, 2, 2, 2, 2, 2, 1e9 };
    const double offset[9] = { 0, 0, 0.25, 0, 0, 0, 0, 0, 0 };
    int32_t steps[9];
    // Axis 0 gives 0.25 * 2 = 0.5, which rounds to 0, and axis 1 gives 1.5, which rounds to 2.
    // Axis 2 shows that the offset is added before scaling: (0.5 + 0.25) * 2 = 1.5 becomes 2,
    // while adding it afterwards would give 1. Axis 8 reaches 2000000000, just inside the 32-bit
    // limit of 2147483647.
    Axes w = Nine ({ 0.25, 0.75, 0.5, -0.25, 1.0, -1.75, 0, 0, 2.0 });
    ASSERT_TRUE (trivial.WorkToSteps (w.data(), offset, spu, steps));
    const int32_t expected[9] = { 0, 2, 2, 0, 2, -4, 0, 0, 2000000000 };
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ (steps[i], expected[i]) << i;
    // 2.2 * 1e9 is past the 32-bit limit. One such axis refuses the whole set, so even the valid
    // axis 0 keeps its 99.
    w[8] = 2.2;
    steps[0] = 99;
    EXPECT_FALSE (trivial.WorkToSteps (w.data(), nullptr, spu, steps));
    EXPECT_EQ (steps[0], 99);
}

TEST (KinematicsKinds, ParameterArrays)
{
    using P = KinematicsBase::Parameters;
    Kinematics_Bipod bipod;
    P p;
    bipod.GetParameters (p);
    EXPECT_EQ (p, P ({ 100.0 }));
    bipod.SetParameters ({ 80.0, 1.0 });    // not exactly one: unchanged
    bipod.SetParameters ({});
    // A longer array keeps its extra entries: only the first value is overwritten, here with the
    // default 100, which also proves that both calls above were ignored.
    p = { 1.0, 2.0, 3.0 };
    bipod.GetParameters (p);
    EXPECT_EQ (p, P ({ 100.0, 2.0, 3.0 }));
    bipod.SetParameters ({ 80.0 });
    EXPECT_EQ (bipod.GetMotorDistance(), 80.0);

    Kinematics_RotaryA rotA;
    rotA.SetParameters ({ 12.5 });
    // Needed before each exact comparison, because GetParameters does not shrink the array and old
    // entries would remain.
    p.clear();
    rotA.GetParameters (p);
    EXPECT_EQ (p, P ({ 12.5 }));

    Kinematics_Tripod tripod;
    p.clear();
    tripod.GetParameters (p);
    EXPECT_EQ (p, P ({ 150.0, 70.0, 170.0, 40.0 }));
    tripod.SetParameters ({ 1.0, 2.0, 3.0 });
    p.clear();
    tripod.GetParameters (p);
    EXPECT_EQ (p, P ({ 150.0, 70.0, 170.0, 40.0 }));

    // A delta with a length that is not positive moves nowhere.
    tripod.SetParameters ({ 150.0, 70.0, 170.0, -40.0 });
    // Four values are accepted whatever their sign, so the refusal comes from the transforms.
    // Motor values of zero do work with the default lengths, as the hand-worked points show.
    Axes out;
    EXPECT_FALSE (Work (tripod, Nine ({ 0, 0, 0 }), out));
    EXPECT_FALSE (Motor (tripod, Nine ({ 0, 0, -130 }), out));

    // The linear delta takes exactly three values and moves its towers with R;
    // its defaults reach an empty array, so the settings reader sees them.
    Kinematics_TripodLinear linear;
    p.clear();
    linear.GetParameters (p);
    EXPECT_EQ (p, P ({ 200.0, 20.0, 110.0 }));
    // The towers stand on a circle of radius R = 110, 120° apart: tower 1 at X = −110 · cos 30°,
    // tower 2 at Y = −110 · sin 30° = −55. Tower 0 lies on the Y axis, so its Y equals R.
    EXPECT_NEAR (linear.GetTowerX (1), -95.26279441628824, 1e-12);
    EXPECT_EQ (linear.GetTowerY (2), -55.0);
    linear.SetParameters ({ 269.0, 33.0, 110.0, 0.0, 0.0, 0.0 });    // six values: unchanged
    linear.SetParameters ({ 250.0, 20.0, 100.0 });
    EXPECT_EQ (linear.GetTowerY (0), 100.0);
    p.clear();
    linear.GetParameters (p);
    EXPECT_EQ (p, P ({ 250.0, 20.0, 100.0 }));

    // A clone is the same kind with the same values.
    auto copy = linear.Clone();
    EXPECT_EQ (copy->GetTypeId(), 310);
    P q;
    copy->GetParameters (q);
    EXPECT_EQ (q, p);
}

TEST (KinematicsKinds, TypeIdsAndReserved)
{
    // The ids are what settings use to select a kind, so a changed number would make stored
    // settings pick another one.
    const std::pair<std::unique_ptr<KinematicsBase>, int32_t> kinds[] = {
        { std::make_unique<Kinematics_Trivial>(), 1 }, { std::make_unique<Kinematics_HBot>(), 100 },
        { std::make_unique<Kinematics_Bipod>(), 200 }, { std::make_unique<Kinematics_Tripod>(), 300 },
        { std::make_unique<Kinematics_TripodLinear>(), 310 }, { std::make_unique<Kinematics_RotaryC>(), 500 },
        { std::make_unique<Kinematics_RotaryA>(), 800 }, { std::make_unique<Kinematics_RotaryB>(), 810 },
        { std::make_unique<Kinematics_TableAC>(), 1000 }, { std::make_unique<Kinematics_TableBC>(), 1010 },
        { std::make_unique<Kinematics_TableAB>(), 1020 }, { std::make_unique<Kinematics_HeadCA>(), 1100 },
        { std::make_unique<Kinematics_HeadCB>(), 1110 }, { std::make_unique<Kinematics_HeadBA>(), 1120 },
        { std::make_unique<Kinematics_HeadBTableC>(), 1200 }, { std::make_unique<Kinematics_HeadBTableA>(), 1210 },
    };
    for (auto& k : kinds)
    {
        EXPECT_EQ (k.first->GetTypeId(), k.second);
        EXPECT_EQ (k.first->Reserved(), 0);
        EXPECT_EQ (k.first->Clone()->GetTypeId(), k.second);
    }
}
