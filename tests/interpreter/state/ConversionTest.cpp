/*
 * Checks how a modal state converts positions between program and machine coordinates, and the
 * unit, polar-word and axis-mapping helpers beside it. Small cases set a few fields on a fresh
 * state and compare with values worked out by hand, which relies on the default state being
 * neutral, as the first test confirms. Random states from the fixture then cover the steps in
 * combination, once as round trips within a tolerance and once as a bit-for-bit comparison of two
 * routes to the same result. Each test builds its own states, so the tests can run in any order.
 */
#include "interpreter/state/ModalStateCls.h"
#include "interpreter/state/PlaneRotation.h"

#include "ConversionFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

using Interpreter::ModalStateCls;

namespace
{
    // Marks a component as not given. NaN is unequal even to itself, so the tests look for it with
    // isfinite or isnan, not by comparing.
    const double undef = std::numeric_limits<double>::quiet_NaN();

    // An undefined axis on either side fails here, since a difference with NaN is within no
    // tolerance. The checks do not stop at the first failure, so one call reports all the axes
    // that are off.
    void ExpectNear (const POSITION& a, const POSITION& b, double tolerance, const char* what)
    {
        for (int i = 0; i < 9; ++i)
            EXPECT_NEAR (a.Get (i), b.Get (i), tolerance) << what << " axis " << i;
    }
}

TEST (InterpStateConversion, NeutralStateChangesNothing)
{
    ModalStateCls s;
    // The 370 shows that a rotary axis is not wrapped to 10 on the way.
    const POSITION p (1.25, -2, 3, 45, -10, 370, 7, 8, -9);
    EXPECT_TRUE (s.ToMachine (p) == p);
    EXPECT_TRUE (s.ToWork (p) == p);
    EXPECT_TRUE (s.WorkToMachine (p, false, 0, false, false) == p);
}

// The seed is fixed, so with the same build a reported run number leads back to the same state.
TEST (InterpStateConversion, RoundTripOverRandomStates)
{
    CorvantixTest::RandomStateMaker maker (20241215);

    for (int run = 0; run < 2000; ++run)
    {
        ModalStateCls s;
        maker.Randomise (s);
        const POSITION machine = maker.RandomPosition();

        const POSITION program = s.ToWork (machine);
        // Undefined centres and factors in the state must not leak into the result. The test stops
        // here if they do, as the comparisons below would only repeat the failure.
        ASSERT_TRUE (program.IsDefined()) << "run " << run;
        // Both directions are checked, from a machine point and from a program point. The
        // tolerance leaves room for rounding, which grows on the way back: dividing by a factor of
        // 0.2 enlarges an error five times.
        ExpectNear (s.ToMachine (program), machine, 1e-7, "ToMachine (ToWork)");
        ExpectNear (s.ToWork (s.ToMachine (program)), program, 1e-7, "ToWork (ToMachine)");

        // The same with every optional step off.
        const POSITION bare = s.MachineToWork (machine, false, 0, false, false);
        ExpectNear (s.WorkToMachine (bare, false, 0, false, false), machine, 1e-7, "bare round trip");
    }
}

TEST (InterpStateConversion, RotationsBelowTheToleranceAreIgnored)
{
    // The position has 10 in X and in U, so a rotation of either pair would show up in Y or V.
    ModalStateCls s;
    const POSITION p (10, 0, 0, 0, 0, 0, 10, 0, 0);

    s.rotationAngle = 1e-14;
    s.coordSystemRotation = 1e-14;
    EXPECT_TRUE (s.ToMachine (p) == p);

    s.rotationAngle = 1e-12;
    EXPECT_FALSE (s.ToMachine (p) == p);
    // Y becomes 10 * sin (1e-12 degrees), about 1.7e-13. The coordinate-system rotation is still
    // 1e-14; if it were added, Y would be off by about 1.7e-15, far more than the 1e-20 allowed,
    // so this also shows that each angle is held against the tolerance by itself.
    EXPECT_NEAR (s.ToMachine (p).Get (1), 10 * 1e-12 * Interpreter::degreesToRadians, 1e-20);
}

TEST (InterpStateConversion, UndefinedCentresAndFactors)
{
    ModalStateCls s;
    s.scaleFactor = VECTOR (2, undef, 2);      // Y acts as 1
    s.scaleCentre = VECTOR (undef, 0, 10);     // X centre acts as 0
    // Each axis gives centre + (value - centre) * factor: X is 0 + 5 * 2 = 10, Y stays 5, and Z is
    // 10 + (5 - 10) * 2 = 0.
    const POSITION machine = s.ToMachine (POSITION (5, 5, 5));
    EXPECT_DOUBLE_EQ (machine.Get (0), 10);
    EXPECT_DOUBLE_EQ (machine.Get (1), 5);
    EXPECT_DOUBLE_EQ (machine.Get (2), 0);

    ModalStateCls r;
    r.rotationAngle = 90;
    r.rotationCentre = VECTOR (undef, 10, undef);
    // The centre acts as (0, 10), so the point lies at (0, -10) from it. A quarter turn
    // counterclockwise makes that (10, 0), and adding the centre back gives (10, 10).
    const POSITION turned = r.ToMachine (POSITION (0, 0, 0));
    EXPECT_NEAR (turned.Get (0), 10, 1e-12);
    EXPECT_NEAR (turned.Get (1), 10, 1e-12);

    // A zero factor divides by zero on the way back.
    ModalStateCls z;
    z.scaleFactor = VECTOR (0, 1, 1);
    EXPECT_FALSE (std::isfinite (z.ToWork (POSITION (1, 1, 1)).Get (0)));
    // Without a rotation the axes do not mix, so the bad X leaves Y finite.
    EXPECT_TRUE (std::isfinite (z.ToWork (POSITION (1, 1, 1)).Get (1)));
}

TEST (InterpStateConversion, OffsetsAndTheProgramOrigin)
{
    ModalStateCls s;
    s.toolOffset = POSITION (0, 0, 25, 0, 0, 0, 0, 0, 0);
    s.workOffset = POSITION (100, 0, 0, 0, 0, 0, 0, 0, 0);
    s.localOffset = POSITION (0, 50, 0, 0, 0, 0, 0, 0, 0);
    s.coordSystemOffset = POSITION (1, 2, 3, 0, 0, 0, 0, 0, 0);

    // The tool offset of 25 is set but not active, so only the 3 of the coordinate system counts;
    // once active it gives 3 + 25 = 28.
    EXPECT_DOUBLE_EQ (s.ToMachine (POSITION()).Get (2), 3);
    s.toolOffsetActive = true;
    EXPECT_DOUBLE_EQ (s.ToMachine (POSITION()).Get (2), 28);

    double a = 0, b = 0;
    // The origin adds the coordinate-system, work and local offsets: X is 1 + 100 and Y is 2 + 50.
    // The tool offset stays out although it is active at this point.
    const POSITION origin = s.OriginToMachine (a, b);
    EXPECT_DOUBLE_EQ (origin.Get (0), 101);
    EXPECT_DOUBLE_EQ (origin.Get (1), 52);
    EXPECT_DOUBLE_EQ (origin.Get (2), 3);        // no tool offset

    s.coordSystemRotation = 10;
    s.rotationAngle = 20;
    s.rotationAngleUVW = 5;
    // The two references receive the total angles for X Y Z and for U V W. The coordinate-system
    // rotation counts in both: 10 + 20 = 30 and 10 + 5 = 15.
    s.OriginToMachine (a, b);
    EXPECT_DOUBLE_EQ (a, 30);
    EXPECT_DOUBLE_EQ (b, 15);

    double rotation = 0;
    // Here the reference receives the coordinate-system rotation alone, without the 20 of
    // rotationAngle.
    EXPECT_DOUBLE_EQ (s.GetCoordSystemOffset (rotation).Get (1), 2);
    EXPECT_DOUBLE_EQ (rotation, 10);
}

TEST (InterpStateConversion, PlanesOfTheRotations)
{
    ModalStateCls yz;
    yz.plane = 1;
    yz.rotationAngle = 90;
    // Plane 1 is YZ, so a quarter turn takes Y to Z and leaves X out.
    const POSITION m = yz.ToMachine (POSITION (0, 1, 0));
    EXPECT_NEAR (m.Get (0), 0, 1e-12);
    EXPECT_NEAR (m.Get (1), 0, 1e-12);
    EXPECT_NEAR (m.Get (2), 1, 1e-12);

    // The coordinate-system rotation turns X Y and U V, never Z or W, in any plane.
    for (int plane = 0; plane < 3; ++plane)
    {
        ModalStateCls s;
        s.plane = plane;
        s.coordSystemRotation = 90;
        const POSITION q = s.ToMachine (POSITION (1, 0, 5, 0, 0, 0, 1, 0, 6));
        EXPECT_NEAR (q.Get (0), 0, 1e-12);
        EXPECT_NEAR (q.Get (1), 1, 1e-12);
        // Z and W are compared exactly, not within a tolerance, because the rotation must not
        // touch them at all.
        EXPECT_EQ (q.Get (2), 5);
        EXPECT_NEAR (q.Get (6), 0, 1e-12);
        EXPECT_NEAR (q.Get (7), 1, 1e-12);
        EXPECT_EQ (q.Get (8), 6);
    }

    // The U V W rotation turns (U, V) in the XY plane code.
    ModalStateCls uvw;
    uvw.rotationAngleUVW = 90;
    uvw.rotationCentreUVW = VECTOR (1, 0, 0);
    // U is 2 and the centre is at 1, so the offset (1, 0) turns to (0, 1) and the point ends at
    // (1, 1). X stays 0, as this rotation has no effect on X Y Z.
    const POSITION u = uvw.ToMachine (POSITION (0, 0, 0, 0, 0, 0, 2, 0, 3));
    EXPECT_NEAR (u.Get (6), 1, 1e-12);
    EXPECT_NEAR (u.Get (7), 1, 1e-12);
    EXPECT_EQ (u.Get (8), 3);
    EXPECT_EQ (u.Get (0), 0);

    double x = 1, y = 0;
    // Turns the two values in place, by an angle in degrees.
    Interpreter::RotateXY (x, y, 90);
    EXPECT_NEAR (x, 0, 1e-15);
    EXPECT_NEAR (y, 1, 1e-15);

    VECTOR p (1, 2, 3);
    // A plane code outside 0 to 2 leaves the vector as it was.
    Interpreter::RotateInPlane (7, p, VECTOR(), 90);
    EXPECT_TRUE (p == VECTOR (1, 2, 3));
}

TEST (InterpStateConversion, UndefinedAxesTravelThrough)
{
    ModalStateCls s;
    s.workOffset = POSITION (1, 1, 1, 1, 1, 1, 1, 1, 1);
    s.scaleFactor = VECTOR (2, 2, 2);
    POSITION p (5, undef, 5, undef, 0, 0, 0, 0, 0);
    // Scaling and offsets work axis by axis, so X is 5 * 2 + 1 = 11 while Y and A stay undefined
    // instead of turning into 0 plus the offset.
    POSITION m = s.ToMachine (p);
    EXPECT_TRUE (std::isfinite (m.Get (0)));
    EXPECT_FALSE (std::isfinite (m.Get (1)));
    EXPECT_FALSE (std::isfinite (m.Get (3)));

    // A rotation that involves an undefined axis makes its partner undefined.
    s.rotationAngle = 30;
    // The new X is computed from X and Y together, so the undefined Y spoils it. Z lies outside
    // the XY plane and stays finite.
    m = s.ToMachine (p);
    EXPECT_FALSE (std::isfinite (m.Get (0)));
    EXPECT_TRUE (std::isfinite (m.Get (2)));
}

TEST (InterpStateConversion, Units)
{
    ModalStateCls s;
    const POSITION p (1, 1, 1, 90, 90, 90, 1, 1, 1);
    EXPECT_TRUE (s.PositionToMM (p) == p);
    EXPECT_EQ (s.ToMM (2.0), 2.0);

    s.units = 1;
    const POSITION mm = s.PositionToMM (p);
    // The rotary axes 3 to 5 hold degrees and keep their value; the other six are lengths and are
    // multiplied by 25.4.
    for (int i = 0; i < 9; ++i)
        EXPECT_DOUBLE_EQ (mm.Get (i), (i >= 3 && i <= 5) ? 90.0 : 25.4);
    EXPECT_DOUBLE_EQ (s.ToMM (2.0), 50.8);
    EXPECT_DOUBLE_EQ (s.FromMM (50.8), 2.0);
    EXPECT_TRUE (s.PositionFromMM (mm).IsEqual (p));
    EXPECT_DOUBLE_EQ (s.VectorToMM (VECTOR (1, 2, 3)).z, 76.2);
    // This static form takes the units as an argument, so the inches set on s do not matter.
    EXPECT_DOUBLE_EQ (ModalStateCls::ToMM (0, 2.0), 2.0);

    double angle = 0, distance = 0;
    // Of the polar words only the distance is a length: 2 inches become 50.8, while the angle of
    // 30 passes unchanged.
    const POSITION words = s.WordsToMM (p, 30, 2, angle, distance);
    EXPECT_DOUBLE_EQ (angle, 30);
    EXPECT_DOUBLE_EQ (distance, 50.8);
    EXPECT_DOUBLE_EQ (words.Get (0), 25.4);
}

TEST (InterpStateConversion, PolarWords)
{
    POSITION words (10, 30, undef, undef, undef, undef, undef, undef, undef);
    POSITION out;
    double angle = 0, distance = 0;

    // G16 in XY without polar words: X is the distance, Y the angle.
    EXPECT_FALSE (ModalStateCls::GetPolarWords (1, 0, words, undef, undef, out, angle, distance));
    EXPECT_EQ (distance, 10);
    EXPECT_EQ (angle, 30);
    // The two words used up as polar values are removed from the position, so they cannot count as
    // axis words a second time.
    EXPECT_FALSE (std::isfinite (out.Get (0)));
    EXPECT_FALSE (std::isfinite (out.Get (1)));

    // G15: nothing moves.
    EXPECT_FALSE (ModalStateCls::GetPolarWords (0, 0, words, undef, undef, out, angle, distance));
    EXPECT_EQ (out.Get (0), 10);
    // The distance still held 10 from the call before, so this also shows that the outputs are
    // written when there is nothing polar to report.
    EXPECT_TRUE (std::isnan (distance));

    // A polar word with an axis word of the active plane clashes.
    const POSITION onlyY (undef, 30, undef, undef, undef, undef, undef, undef, undef);
    EXPECT_TRUE (ModalStateCls::GetPolarWords (0, 0, onlyY, undef, 5, out, angle, distance));
    // X lies outside the YZ plane and may stand beside a polar word. The next call has the same
    // words in the ZX plane, which contains X, and clashes.
    EXPECT_FALSE (ModalStateCls::GetPolarWords (0, 1, POSITION (5, undef, undef, undef, undef, undef, undef, undef, undef),
                                                 10, undef, out, angle, distance));
    EXPECT_TRUE (ModalStateCls::GetPolarWords (0, 2, POSITION (5, undef, undef, undef, undef, undef, undef, undef, undef),
                                               10, undef, out, angle, distance));

    // G16 in ZX: Z is the distance, X the angle.
    EXPECT_FALSE (ModalStateCls::GetPolarWords (1, 2, POSITION (45, undef, 7, undef, undef, undef, undef, undef, undef),
                                                undef, undef, out, angle, distance));
    EXPECT_EQ (distance, 7);
    EXPECT_EQ (angle, 45);
}

TEST (InterpStateConversion, AxisMapping)
{
    ModalStateCls s;
    const POSITION p (1, 2, 3, 4, 5, 6, 7, 8, 9);

    s.axisMapMode = 3;
    // Mode 3 swaps X Y Z with U V W. Mode 1 below copies X Y Z over U V W, and mode 2 copies the
    // other way; A B C keep their values in each.
    EXPECT_TRUE (s.MapAxes (p) == POSITION (7, 8, 9, 4, 5, 6, 1, 2, 3));
    s.axisMapMode = 1;
    EXPECT_TRUE (s.MapAxes (p) == POSITION (1, 2, 3, 4, 5, 6, 1, 2, 3));
    s.axisMapMode = 2;
    EXPECT_TRUE (s.MapAxes (p) == POSITION (7, 8, 9, 4, 5, 6, 7, 8, 9));
    // An unknown mode maps nothing.
    s.axisMapMode = 9;
    EXPECT_TRUE (s.MapAxes (p) == p);

    s.axisMapMode = 3;
    // The switch overrides the mode: the same mode 3 that swapped the axes above now has no
    // effect.
    s.axisMapEnabled = false;
    EXPECT_TRUE (s.MapAxes (p) == p);
}

TEST (InterpStateConversion, ArcCentreToMachineGivesTheBitsOfTheFullConversion)
{
    // The X Y Z of WorkToMachine without transformation, metamorphosis and
    // warp: a frame of offsets alone is added up on three axes, any other frame
    // takes the full conversion. Both must give the same bits, signed zeros
    // included, whichever way the state sends them.
    const auto bits = [] (double v)
    {
        // Comparing the doubles directly would take 0.0 and -0.0 as equal, and NaN as different
        // from itself.
        uint64_t b = 0;
        std::memcpy (&b, &v, sizeof b);
        return b;
    };
    const auto expectSameBits = [&] (const ModalStateCls& s, const POSITION& p, const std::string& what)
    {
        const VECTOR fast = s.FrameToMachineXYZ (p);
        const VECTOR full = s.WorkToMachine (p, false, 0.0, false, false).GetXYZ();
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ (bits (fast.Get (i)), bits (full.Get (i)))
                << what << " axis " << i << ": " << fast.Get (i) << " against " << full.Get (i);
    };

    // Adding 0.0 to -0.0 gives 0.0, but adding -0.0 keeps -0.0. In the first case the work offset
    // holds the only positive zero in X, so a plain sum that skipped it as having no effect would
    // end with the other sign.
    const double nz = -0.0;
    struct Case
    {
        const char* what;
        POSITION program, coordSystem, local, work, tool;
        bool toolActive;
        double rotation, coordRotation;
        VECTOR scale;
        bool shiftOnly;
    };
    // The fractions make the order of the additions visible: (0.1 + 0.2) + 0.3 gives
    // 0.6000000000000001, but 0.1 + (0.2 + 0.3) gives 0.6. The short route therefore has to round
    // just as the full conversion does. The last three cases have a real rotation or scale and
    // must not count as a shift.
    const Case cases[] = {
        { "negative zeros", POSITION (nz, nz, nz, 0, 0, 0, 0, 0, 0), POSITION (nz, 0, nz, 0, 0, 0, 0, 0, 0),
          POSITION (nz, nz, 0, 0, 0, 0, 0, 0, 0), POSITION (0, nz, nz, 0, 0, 0, 0, 0, 0), POSITION (nz, nz, nz, 0, 0, 0, 0, 0, 0),
          true, 0.0, nz, VECTOR (1, 1, 1), true },
        { "fractions that round, tool offset off", POSITION (0.1, 0.2, 0.3, 1, 2, 3, 4, 5, 6), POSITION (0.3, -0.7, 1e-17, 0, 0, 0, 0, 0, 0),
          POSITION (0.2, 0.1, 0.3, 0, 0, 0, 0, 0, 0), POSITION (-0.3, 0.6, 0.7, 0, 0, 0, 0, 0, 0), POSITION (5, 6, 7, 0, 0, 0, 0, 0, 0),
          false, 0.0, 0.0, VECTOR (1, 1, 1), true },
        { "fractions that round, tool offset on", POSITION (1e16, 0.2, -0.3, 1, 2, 3, 4, 5, 6), POSITION (0.3, -0.7, 3e8, 0, 0, 0, 0, 0, 0),
          POSITION (0.2, 0.1, 0.3, 0, 0, 0, 0, 0, 0), POSITION (-0.3, 0.6, 0.7, 0, 0, 0, 0, 0, 0), POSITION (0.1, 1e-9, 12.3456789, 0, 0, 0, 0, 0, 0),
          true, 0.0, 0.0, VECTOR (1, 1, 1), true },
        { "rotations below the tolerance", POSITION (10.1, -20.2, 0.3, 0, 0, 0, 0, 0, 0), POSITION (1, 2, 3, 0, 0, 0, 0, 0, 0),
          POSITION(), POSITION (0.1, 0.2, 0.3, 0, 0, 0, 0, 0, 0), POSITION(), false, 5e-14, -5e-14, VECTOR (1, 1, 1), true },
        { "negative zero angles", POSITION (10.1, -20.2, 0.3, 0, 0, 0, 0, 0, 0), POSITION (1, 2, 3, 0, 0, 0, 0, 0, 0),
          POSITION(), POSITION (0.1, 0.2, 0.3, 0, 0, 0, 0, 0, 0), POSITION(), false, -0.0, -0.0, VECTOR (1, 1, 1), true },
        { "undefined scale factors", POSITION (10.1, -20.2, 0.3, 0, 0, 0, 0, 0, 0), POSITION (1, 2, 3, 0, 0, 0, 0, 0, 0),
          POSITION(), POSITION (0.1, 0.2, 0.3, 0, 0, 0, 0, 0, 0), POSITION(), false, 0.0, 0.0, VECTOR (undef, 1, undef), true },
        { "rotated", POSITION (10.1, -20.2, 0.3, 0, 0, 0, 0, 0, 0), POSITION (1, 2, 3, 0, 0, 0, 0, 0, 0),
          POSITION(), POSITION (0.1, 0.2, 0.3, 0, 0, 0, 0, 0, 0), POSITION(), false, 30.0, 0.0, VECTOR (1, 1, 1), false },
        { "coordinate system rotated", POSITION (10.1, -20.2, 0.3, 0, 0, 0, 0, 0, 0), POSITION (1, 2, 3, 0, 0, 0, 0, 0, 0),
          POSITION(), POSITION (0.1, 0.2, 0.3, 0, 0, 0, 0, 0, 0), POSITION(), true, 0.0, -12.5, VECTOR (1, 1, 1), false },
        { "scaled", POSITION (10.1, -20.2, 0.3, 0, 0, 0, 0, 0, 0), POSITION (1, 2, 3, 0, 0, 0, 0, 0, 0),
          POSITION(), POSITION (0.1, 0.2, 0.3, 0, 0, 0, 0, 0, 0), POSITION(), false, 0.0, 0.0, VECTOR (2, 2, 1), false },
    };

    for (const Case& c : cases)
    {
        ModalStateCls s;
        s.coordSystemOffset = c.coordSystem;
        s.localOffset = c.local;
        s.workOffset = c.work;
        s.toolOffset = c.tool;
        s.toolOffsetActive = c.toolActive;
        s.rotationAngle = c.rotation;
        s.coordSystemRotation = c.coordRotation;
        s.scaleFactor = c.scale;
        // None of these take part in the arc's conversion, either way.
        s.transformation.Rotate (10, 0, 30);
        s.transformationEnabled = true;
        s.warpEnabled = true;
        s.warpZ = 0.75;
        // Pins down which route the case takes. If a plain shift were sent through the full
        // conversion, the comparison below would set that conversion against itself and prove
        // nothing.
        ASSERT_EQ (s.FrameIsShiftOnly(), c.shiftOnly) << c.what;
        expectSameBits (s, c.program, c.what);
    }

    CorvantixTest::RandomStateMaker maker (20261220);
    for (int run = 0; run < 1000; ++run)
    {
        ModalStateCls s;
        maker.Randomise (s);
        // Left to chance, hardly a state would be a plain shift: both angles must be 0 and all
        // three X Y Z factors undefined, at most about 3 in 10000. Even runs therefore clear
        // rotations and scales, while odd runs keep them. The scale centres stay random, so a
        // factor of 1 has to leave the bits alone whatever the centre.
        if (run % 2 == 0)
        {
            s.coordSystemRotation = s.rotationAngle = s.rotationAngleUVW = 0.0;
            s.scaleFactor = s.scaleFactorUVW = VECTOR (1, 1, 1);
        }
        expectSameBits (s, maker.RandomPosition(), "random state " + std::to_string (run));
    }
}
