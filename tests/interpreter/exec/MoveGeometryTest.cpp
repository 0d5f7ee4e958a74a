/*
 * Pins down how block words become end positions and arc centres, and which corrections a move
 * leaves in the modal state. The end position tests set a ModalStateCls by hand, pass it with
 * words to MoveGeometryCls and compare the results with tables or an independent calculation. The
 * state links the calls: applying a transformation or warp records there what was added to the
 * target, and the next end position takes it off the machine position again. A missing word
 * travels as NaN, and a failure comes back as result 1 with message and trace in a Site.
 */
#include "interpreter/exec/MoveGeometryCls.h"
#include "interpreter/state/ModalStateCls.h"

#include "interpreter/state/ConversionFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

using Interpreter::ErrorInfoCls;
using Interpreter::ModalStateCls;
using Interpreter::MoveGeometryCls;

namespace
{
    // Stands for a word the block does not have. NaN is unequal even to itself, so test for it
    // with std::isfinite and never by comparing with undef.
    const double undef = std::numeric_limits<double>::quiet_NaN();

    // site holds the address of errors, so a copied Site would still report into the original's
    // errors. Create one in place where it is needed.
    struct Site
    {
        ErrorInfoCls errors;
        Interpreter::BlockErrorSite site { &errors, "G1 X1", 4, "" };
    };

    // The six other axes are undefined, which is not the same as zero: an undefined axis stays
    // where it is, a zero one moves to 0 in absolute mode.
    POSITION Words (double x, double y, double z)
    {
        return POSITION (x, y, z, undef, undef, undef, undef, undef, undef);
    }

    void ExpectNear (const POSITION& a, const POSITION& b, double tolerance, const std::string& what)
    {
        for (int i = 0; i < 9; ++i)
            EXPECT_NEAR (a.Get (i), b.Get (i), tolerance) << what << " axis " << i;
    }
}

//==============================================================================
TEST (InterpMoveGeometry, EndPositionOverRandomStatesKeepsUnnamedAxes)
{
    CorvantixTest::RandomStateMaker maker (99);

    for (int run = 0; run < 1500; ++run)
    {
        ModalStateCls s;
        maker.Randomise (s);
        s.distanceMode = maker.Chance (0.5) ? 1 : 0;
        s.distanceModeABC = maker.Chance (0.5) ? 1 : 0;

        // The state after the last move: machinePos carries the transformation
        // and warp that the move handlers applied, programPos agrees with it.
        s.transformationApplied = s.transformationEnabled && s.transformation.IsActive();
        s.warpValid = s.warpEnabled;
        if (! s.warpValid)
            s.warpZ = 0;
        s.machinePos = maker.RandomPosition();
        // Comes after the flags and warpZ are settled, because machinePos is read as carrying
        // those corrections. With a stale value the two positions would describe different points
        // and the comparisons below would fail.
        s.programPos = s.ToWork (s.machinePos);

        // With a chance of 0.4 per axis a block has 3.6 words on average, and about one run in a
        // hundred (0.6 to the ninth power) has none.
        POSITION words = POSITION::Undefined();
        for (int axis = 0; axis < 9; ++axis)
            if (maker.Chance (0.4))
                words[axis] = maker.Uniform (-300, 300);

        Site e;
        POSITION programEnd, machineEnd, given;
        ASSERT_EQ (MoveGeometryCls::FindEndPos (s, e.site, false, true, false, undef, undef, words,
                                                programEnd, machineEnd, given), 0);

        for (int axis = 0; axis < 9; ++axis)
        {
            const bool linear = axis < 3 || axis > 5;
            const bool incremental = linear ? s.distanceMode == 1 : s.distanceModeABC == 1;
            if (std::isfinite (words.Get (axis)))
            {
                // Exact, since a single addition is expected: with programPos 12 and word 5 the
                // end is 17 when incremental and 5 when absolute.
                EXPECT_EQ (programEnd.Get (axis), words.Get (axis) + (incremental ? s.programPos.Get (axis) : 0.0));
            }
            else
            {
                EXPECT_EQ (programEnd.Get (axis), s.programPos.Get (axis)) << "run " << run << " axis " << axis;
            }
        }

        // The machine end is the forward conversion of the program end without
        // the new move's transformation and warp ...
        ExpectNear (machineEnd, s.WorkToMachine (programEnd, false, 0, false, false), 1e-7,
                    "run " + std::to_string (run));

        // ... and an axis that the block does not name and that no rotation ties
        // to a named axis stays where the machine is (without the last move's
        // transformation and warp).
        POSITION untransformed (s.machinePos);
        // Taken off in reverse order of application. The warp was added to Z after the
        // transformation, so it goes first; otherwise a transformation that tilts or scales Z
        // would be undone on a Z that still holds the correction.
        untransformed[2] -= s.warpValid ? s.warpZ : 0.0;
        if (s.transformationApplied)
            untransformed = s.transformation.ApplyInverse (untransformed);

        for (int axis = 0; axis < 9; ++axis)
        {
            // A B C take part in no rotation. In plane 0 the rotations turn X with Y and U with V,
            // which leaves Z and W free; in the other planes Z and W are turned too, so just A B C
            // are checked there.
            const bool untied = (axis >= 3 && axis <= 5) || (s.plane == 0 && (axis == 2 || axis == 8));
            if (untied && ! std::isfinite (words.Get (axis)))
            {
                EXPECT_NEAR (machineEnd.Get (axis), untransformed.Get (axis), 1e-7) << "run " << run;
            }
        }
    }
}

TEST (InterpMoveGeometry, AnOffsetChangeDoesNotMoveUnnamedAxes)
{
    ModalStateCls s;
    s.scaleFactor = VECTOR (2, 2, 2);
    s.rotationAngle = 30;
    s.machinePos = POSITION (10, 20, 30, 0, 0, 0, 0, 0, 0);

    // G43: the tool offset comes into force and programPos is recomputed.
    s.toolOffsetActive = true;
    s.toolOffset = POSITION (0, 0, 12.5, 0, 0, 0, 0, 0, 0);
    // The machine has not moved, yet the new tool offset changes its reading in work coordinates.
    // Without this line programPos and machinePos would disagree by the offset.
    s.programPos = s.ToWork (s.machinePos);

    Site e;
    POSITION programEnd, machineEnd, given;
    ASSERT_EQ (MoveGeometryCls::FindEndPos (s, e.site, false, true, false, undef, undef,
                                            Words (s.programPos.Get (0) + 5, undef, undef),
                                            programEnd, machineEnd, given), 0);
    EXPECT_NEAR (machineEnd.Get (2), 30, 1e-9);
}

TEST (InterpMoveGeometry, PlainFrameGivesTheBitsOfTheFullFrame)
{
    // Without rotation and scaling the end is computed axis by axis. A scale
    // factor on one axis sends the same state through the full conversion,
    // which leaves the other eight axes to the same additions: they must agree
    // to the bit, signed zeros included (-0 + 0 is +0).
    const double nz = -0.0;
    struct Case
    {
        const char* what;
        POSITION machine, program, coordSystem, local, work, tool;
        bool toolActive;
        double warpZ;        // NaN: no warp correction in force
        bool incremental;
        POSITION words;
    };
    // The rows aim at sums whose last bit depends on how they are added. In the third row the 1e16
    // offset on axis 6 lies where neighbouring doubles are 2 apart, so 0.7 added to it vanishes,
    // as does 1e-17 beside 0.3. The first two rows mix signed zeros, because a sum of zeros is -0
    // only when both terms are -0.
    const Case cases[] = {
        { "zeros and negative zeros", POSITION (nz, nz, nz, nz, nz, nz, nz, nz, nz), POSITION (nz, 0, nz, 0, nz, 0, nz, 0, nz),
          POSITION(), POSITION(), POSITION(), POSITION(), false, undef, false,
          POSITION (nz, undef, 0, undef, nz, undef, 0, undef, nz) },
        { "negative zero offsets", POSITION (nz, 1, nz, 2, nz, 3, nz, 4, nz), POSITION (nz, 1, nz, 2, nz, 3, nz, 4, nz),
          POSITION (nz, nz, 0, nz, 0, nz, 0, nz, 0), POSITION (0, nz, nz, 0, 0, nz, nz, 0, nz),
          POSITION (nz, 0, nz, 0, nz, 0, nz, 0, nz), POSITION (nz, nz, nz, 0, 0, 0, nz, nz, nz), true, undef, false,
          POSITION (undef, nz, undef, nz, undef, 0, undef, nz, undef) },
        { "fractions that round", POSITION (0.1, 0.2, 0.3, 10.7, 20.9, 30.3, 0.7, 0.9, 1.1), POSITION (0.3, 0.1, 0.2, 1, 2, 3, 4, 5, 6),
          POSITION (0.3, -0.7, 1e-17, 100.1, 0.2, 3.3, 1e16, 0.6, 0.1), POSITION (0.2, 0.1, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9),
          POSITION (-0.3, 0.6, 0.7, 0.1, 0.3, 0.9, 0.2, 1e-9, 3e8), POSITION (0, 0, 12.3456789, 0, 0, 0, 0.1, 0.2, 0.3), true, 0.0625, false,
          POSITION (0.2002, undef, -1.9823, undef, 7.1, undef, 0.3, undef, -0.1) },
        { "incremental words", POSITION (1.5, -2.25, 3.125, 4, 5, 6, 7, 8, 9), POSITION (0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9),
          POSITION (0.3, 0.3, 0.3, 0.3, 0.3, 0.3, 0.3, 0.3, 0.3), POSITION (0.7, 0.7, 0.7, 0, 0, 0, 0.7, 0.7, 0.7),
          POSITION (0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1), POSITION (0.2, 0.2, 0.2, 0.2, 0.2, 0.2, 0.2, 0.2, 0.2), false, -0.5, true,
          POSITION (0.2, nz, undef, 0.1, undef, nz, 0.3, undef, 0.2) },
    };

    // Comparing doubles would accept -0 for 0 and reject a NaN against itself; comparing the raw
    // bits does neither. memcpy reads them without breaking the aliasing rules.
    const auto bits = [] (double v)
    {
        uint64_t b = 0;
        std::memcpy (&b, &v, sizeof b);
        return b;
    };

    for (const Case& c : cases)
    {
        // The scaled axis cannot be compared in machine coordinates, so two passes are needed: the
        // one with 8 covers axes 0 to 7, the one with 0 covers 1 to 8.
        for (const int scaledAxis : { 8, 0 })
        {
            ModalStateCls plain, full;
            for (ModalStateCls* s : { &plain, &full })
            {
                s->machinePos = c.machine;
                s->programPos = c.program;
                s->coordSystemOffset = c.coordSystem;
                s->localOffset = c.local;
                s->workOffset = c.work;
                s->toolOffset = c.tool;
                s->toolOffsetActive = c.toolActive;
                // The table's NaN must not reach warpZ, where it would spread into any sum it
                // enters.
                s->warpValid = std::isfinite (c.warpZ);
                s->warpZ = s->warpValid ? c.warpZ : 0.0;
                s->distanceMode = s->distanceModeABC = c.incremental ? 1 : 0;
            }
            if (scaledAxis == 8)
                full.scaleFactorUVW = VECTOR (1, 1, 3);
            else
                full.scaleFactor = VECTOR (3, 1, 1);
            // Makes sure that the two states differ in kind. If the factor 3 did not count, the
            // loop below would compare one computation with itself and prove nothing.
            ASSERT_TRUE (plain.FrameIsShiftOnly());
            ASSERT_FALSE (full.FrameIsShiftOnly());

            Site e;
            POSITION programA, machineA, givenA, programB, machineB, givenB;
            ASSERT_EQ (MoveGeometryCls::FindEndPos (plain, e.site, false, true, true, undef, undef, c.words,
                                                    programA, machineA, givenA), 0);
            ASSERT_EQ (MoveGeometryCls::FindEndPos (full, e.site, false, true, true, undef, undef, c.words,
                                                    programB, machineB, givenB), 0);

            for (int i = 0; i < 9; ++i)
            {
                // Program end and given words are compared on the scaled axis too, because the
                // factor acts on the way to the machine end.
                EXPECT_EQ (bits (programA.Get (i)), bits (programB.Get (i))) << c.what << " program axis " << i;
                EXPECT_EQ (bits (givenA.Get (i)), bits (givenB.Get (i))) << c.what << " given axis " << i;
                if (i != scaledAxis)
                {
                    EXPECT_EQ (bits (machineA.Get (i)), bits (machineB.Get (i)))
                        << c.what << " machine axis " << i << ": " << machineA.Get (i) << " against " << machineB.Get (i);
                }
            }
        }
    }
}

// Probes the limits of FrameIsShiftOnly, on which the previous test builds. A wrong yes would drop
// a rotation or a factor from the end position.
TEST (InterpMoveGeometry, PlainFrameFollowsTheConversionsSkips)
{
    // The conversions skip a rotation below 1e-13 degrees and a factor of exactly
    // 1 or undefined; the plain frame must be claimed exactly then.
    struct Case
    {
        const char* what;
        double coordRotation, rotation, rotationUVW;
        VECTOR factor, factorUVW;
        bool plain;
    };
    // 5e-14 and -9e-14 lie under the limit by magnitude, while 1e-13 is not below it and counts as
    // a rotation. 1.0000000000000002 is the next double above 1, so a factor gets no tolerance,
    // and -1 counts because it mirrors. The last row shows that a skipped rotation does not hide a
    // factor.
    const Case cases[] = {
        { "defaults", 0, 0, 0, VECTOR (1, 1, 1), VECTOR (1, 1, 1), true },
        { "negative zero angles", -0.0, -0.0, -0.0, VECTOR (1, 1, 1), VECTOR (1, 1, 1), true },
        { "tiny rotations", 5e-14, -9e-14, 1e-15, VECTOR (1, 1, 1), VECTOR (1, 1, 1), true },
        { "undefined factors", 0, 0, 0, VECTOR (undef, 1, undef), VECTOR::Undefined(), true },
        { "coordinate system rotation", 1e-13, 0, 0, VECTOR (1, 1, 1), VECTOR (1, 1, 1), false },
        { "XYZ rotation", 0, -30, 0, VECTOR (1, 1, 1), VECTOR (1, 1, 1), false },
        { "UVW rotation", 0, 0, 2e-13, VECTOR (1, 1, 1), VECTOR (1, 1, 1), false },
        { "factor next to 1", 0, 0, 0, VECTOR (1, 1.0000000000000002, 1), VECTOR (1, 1, 1), false },
        { "UVW factor", 0, 0, 0, VECTOR (1, 1, 1), VECTOR (1, 1, -1), false },
        { "tiny rotation and a factor", 5e-14, 0, 0, VECTOR (2, 1, 1), VECTOR (1, 1, 1), false },
    };
    for (const Case& c : cases)
    {
        ModalStateCls s;
        s.coordSystemRotation = c.coordRotation;
        s.rotationAngle = c.rotation;
        s.rotationAngleUVW = c.rotationUVW;
        s.scaleFactor = c.factor;
        s.scaleFactorUVW = c.factorUVW;
        EXPECT_EQ (s.FrameIsShiftOnly(), c.plain) << c.what;
    }
}

// With the first flag true the words are machine coordinates, so neither the work offset of 5 nor
// the rotation of 17 degrees may show in the machine end. The unnamed axes are compared exactly:
// converting 1.1 to work coordinates and back need not return the same double.
TEST (InterpMoveGeometry, MachineCoordinatesKeepUnnamedMachineAxesExactly)
{
    ModalStateCls s;
    s.workOffset = POSITION (5, 5, 5, 0, 0, 0, 0, 0, 0);
    s.rotationAngle = 17;
    s.machinePos = POSITION (1.1, 2.2, 3.3, 4.4, 5.5, 6.6, 7.7, 8.8, 9.9);
    s.programPos = s.ToWork (s.machinePos);

    Site e;
    POSITION programEnd, machineEnd, given;
    ASSERT_EQ (MoveGeometryCls::FindEndPos (s, e.site, true, true, false, undef, undef, Words (undef, undef, -4),
                                            programEnd, machineEnd, given), 0);
    EXPECT_EQ (machineEnd.Get (0), 1.1);
    EXPECT_EQ (machineEnd.Get (1), 2.2);
    EXPECT_EQ (machineEnd.Get (2), -4.0);
    EXPECT_EQ (machineEnd.Get (8), 9.9);
    EXPECT_TRUE (programEnd.IsEqual (s.ToWork (machineEnd)));
}

// One state is changed step by step, so each call sees the settings of the steps before it.
// programPos stays as set here, because the results go to the output arguments.
TEST (InterpMoveGeometry, LatheIncrementalAndMappedWords)
{
    ModalStateCls s;
    s.latheMode = 1;
    s.programPos = POSITION (1, 2, 3, 10, 20, 30, 7, 8, 9);
    s.machinePos = s.ToMachine (s.programPos);

    Site e;
    POSITION programEnd, machineEnd, given;

    MoveGeometryCls::FindEndPos (s, e.site, false, true, false, undef, undef, Words (50, undef, undef),
                                 programEnd, machineEnd, given);
    EXPECT_EQ (programEnd.Get (0), 25.0);                   // diameter programmed, radius moved

    s.latheMode = 0;
    s.distanceMode = 1;
    POSITION words = Words (1, undef, undef);
    words[3] = 5;
    MoveGeometryCls::FindEndPos (s, e.site, false, true, false, undef, undef, words, programEnd, machineEnd, given);
    // distanceMode covers X, so 1 + 1 = 2. The A word 5 is not added to the old 10 until
    // distanceModeABC is 1 as well, which then gives 15.
    EXPECT_EQ (programEnd.Get (0), 2.0);
    EXPECT_EQ (programEnd.Get (3), 5.0);                    // A B C stay absolute

    s.distanceModeABC = 1;
    MoveGeometryCls::FindEndPos (s, e.site, false, true, false, undef, undef, words, programEnd, machineEnd, given);
    EXPECT_EQ (programEnd.Get (3), 15.0);

    // Callers that compute absolute words themselves pass incremental false.
    MoveGeometryCls::FindEndPos (s, e.site, false, false, false, undef, undef, words, programEnd, machineEnd, given);
    // distanceMode is still 1, but the second flag overrides it: X 1 is the end itself and not 1 +
    // 1.
    EXPECT_EQ (programEnd.Get (0), 1.0);

    // With axis mapping, the X word moves U as well (copy X Y Z to U V W).
    s.distanceMode = 0;
    s.axisMapMode = 1;
    MoveGeometryCls::FindEndPos (s, e.site, false, true, true, undef, undef, Words (4, undef, undef),
                                 programEnd, machineEnd, given);
    EXPECT_EQ (programEnd.Get (0), 4.0);
    EXPECT_EQ (programEnd.Get (6), 4.0);
    EXPECT_FALSE (e.errors.HasError());
}

TEST (InterpMoveGeometry, PolarEnds)
{
    // Angles are in degrees, counted from the plane's first axis towards its second. A NaN angle
    // or distance is a missing word, which is either filled in from the reference or refused.
    struct Case
    {
        int plane, distanceMode, polarMode;
        double p, q;            // reference on the plane's first and second axis
        double angle, distance;
        double first, second;   // expected end, or NaN when it fails
        const char* message;
    };

    // In the first row the reference (3, 4) supplies the missing angle, so distance 10 gives (6,
    // 8). In the third it supplies the distance 5, and angle 0 gives (5, 0). In XY with
    // distanceMode 1 the vector is added: (1, 1) plus 2 at angle 0 is (3, 1). YZ with polarMode 0
    // instead adds to the reference's own angle and radius: (3, 4) has radius 5, and 5 more give
    // (6, 8).
    const Case cases[] =
    {
        { 0, 0, 1, 3, 4, undef, 10, 6, 8, nullptr },
        { 0, 0, 1, 0, 0, undef, 10, undef, undef, "Polar angle is required if at origin" },
        { 0, 0, 0, 3, 4, 0, undef, 5, 0, nullptr },
        { 0, 0, 1, 9, 9, 90, 10, 0, 10, nullptr },
        { 0, 1, 0, 1, 1, 0, 2, 3, 1, nullptr },
        { 0, 1, 0, 1, 1, 45, undef, undef, undef, "Polar distance is required if at origin" },
        { 0, 1, 1, 1, 1, 45, undef, undef, undef, "Polar distance is required if at origin" },
        { 0, 1, 1, 1, 1, undef, 3, undef, undef, "Polar angle is required if at origin" },
        { 1, 1, 0, 1, 0, 90, undef, 0, 1, nullptr },      // YZ, G15: turns about the origin
        { 1, 1, 0, 3, 4, undef, 5, 6, 8, nullptr },       // YZ, G15: moves outward
        { 2, 1, 1, 1, 1, 0, 2, 3, 1, nullptr },           // ZX, G16: both required and added
        { 2, 1, 1, 1, 1, 0, undef, undef, undef, "Polar distance is required if at origin" },
    };

    for (const Case& c : cases)
    {
        ModalStateCls s;
        s.plane = c.plane;
        s.distanceMode = c.distanceMode;
        s.polarMode = c.polarMode;
        // The pairs run in cyclic order, X Y, Y Z and Z X. In plane 2 the first value of a
        // reference or an expected end is therefore Z and the second X; swapping them would mirror
        // the angles.
        const int first = c.plane == 0 ? 0 : (c.plane == 1 ? 1 : 2);
        const int second = c.plane == 0 ? 1 : (c.plane == 1 ? 2 : 0);
        s.programPos[first] = c.p;
        s.programPos[second] = c.q;
        s.machinePos = s.programPos;

        Site e;
        POSITION programEnd, machineEnd, given;
        const int result = MoveGeometryCls::FindEndPos (s, e.site, false, true, false, c.angle, c.distance,
                                                        POSITION::Undefined(), programEnd, machineEnd, given);
        const std::string what = "plane " + std::to_string (c.plane) + " mode " + std::to_string (c.distanceMode)
                               + " ref " + std::to_string (c.p) + "," + std::to_string (c.q);
        if (c.message != nullptr)
        {
            EXPECT_EQ (result, 1) << what;
            EXPECT_EQ (e.errors.GetMessage(), c.message) << what;
            EXPECT_EQ (e.errors.GetTrace (0), "FindEndPos");
        }
        else
        {
            EXPECT_EQ (result, 0) << what;
            // The tolerance absorbs the step from degrees to doubles: the cosine of 90 degrees
            // comes out near 6e-17, not 0.
            EXPECT_NEAR (programEnd.Get (first), c.first, 1e-12) << what;
            EXPECT_NEAR (programEnd.Get (second), c.second, 1e-12) << what;
        }
    }
}

//==============================================================================
TEST (InterpMoveGeometry, ArcCentres)
{
    // axisWords tells which axes the block named, while start and end are complete positions. An R
    // arc needs at least one word in the plane, whereas the IJK full circle has none. A finite r
    // means an R word, and its sign picks the arc: positive for the short one, negative for the
    // long one.
    struct Case
    {
        const char* name;
        int plane, ijkMode;
        VECTOR axisWords;
        double r;
        VECTOR start, end;
        // The sign gives the sense, negative for G2 and positive for G3. The size counts turns, so
        // the P3 row passes 3 and expects the same centre as a single turn.
        int direction;
        VECTOR ijk;
        VECTOR centre;           // expected when no message
        const char* message;
    };

    const VECTOR none = VECTOR::Undefined();
    const double h = 10 * std::cos (std::asin (0.5));    // offset of the centre from the chord for R 10, chord 10

    const Case cases[] =
    {
        { "R half circle G2", 0, 1, { 10, 0, undef }, 5, { 0, 0, 0 }, { 10, 0, 0 }, -1, none, { 5, 0, 0 }, nullptr },
        { "R half circle G3", 0, 1, { 10, 0, undef }, 5, { 0, 0, 0 }, { 10, 0, 0 }, 1, none, { 5, 0, 0 }, nullptr },
        { "R short within tolerance", 0, 1, { 10, undef, undef }, 4.999, { 0, 0, 0 }, { 10, 0, 0 }, -1, none, { 5, 0, 0 }, nullptr },
        { "R too short", 0, 1, { 10, undef, undef }, 4.99, { 0, 0, 0 }, { 10, 0, 0 }, -1, none, {},
          "Arc radius is too small to reach end position \n\n    Radius: 4.99\n    Half distance: 5" },
        { "R short arc G2, centre right", 0, 1, { 10, 0, undef }, 10, { 0, 0, 0 }, { 10, 0, 0 }, -1, none, { 5, -h, 0 }, nullptr },
        { "R short arc G3, centre left", 0, 1, { 10, 0, undef }, 10, { 0, 0, 0 }, { 10, 0, 0 }, 1, none, { 5, h, 0 }, nullptr },
        { "R long arc G3, centre right", 0, 1, { 10, 0, undef }, -10, { 0, 0, 0 }, { 10, 0, 0 }, 1, none, { 5, -h, 0 }, nullptr },
        { "R long arc G2, centre left", 0, 1, { 10, 0, undef }, -10, { 0, 0, 0 }, { 10, 0, 0 }, -1, none, { 5, h, 0 }, nullptr },
        { "R with turns P3", 0, 1, { 10, 0, undef }, 10, { 0, 0, 0 }, { 10, 0, 0 }, 3, none, { 5, h, 0 }, nullptr },
        { "R helix keeps the end's Z", 0, 1, { 10, 0, 5 }, 5, { 0, 0, 0 }, { 10, 0, 5 }, 1, none, { 5, 0, 5 }, nullptr },
        { "R same start and end", 0, 1, { 0, 0, undef }, 5, { 1, 1, 0 }, { 1, 1, 0 }, 1, none, {},
          "Arc with same start and end position is not valid" },
        { "R zero", 0, 1, { 10, undef, undef }, 0, { 0, 0, 0 }, { 0.001, 0, 0 }, 1, none, {},
          "Arc with zero radius is invalid" },
        { "R without plane words", 0, 1, { undef, undef, 3 }, 5, { 0, 0, 0 }, { 0, 0, 3 }, 1, none, {},
          "Arc with R and without words X or Y is not valid in XY plane" },
        { "R without plane words YZ", 1, 1, { 3, undef, undef }, 5, { 0, 0, 0 }, { 3, 0, 0 }, 1, none, {},
          "Arc with R and without words Y or Z is not valid in YZ plane" },
        { "R in ZX", 2, 1, { 10, undef, undef }, 10, { 0, 0, 0 }, { 10, 0, 0 }, 1, none, { 5, 0, -h }, nullptr },
        { "IJK incremental", 0, 1, { 10, 0, undef }, undef, { 1, 1, 0 }, { 11, 1, 0 }, -1, { 5, 0, undef }, { 6, 1, 0 }, nullptr },
        { "IJK incremental, I missing counts 0", 0, 1, { 0, 10, undef }, undef, { 0, 0, 0 }, { 0, 10, 0 }, 1, { undef, 5, undef }, { 0, 5, 0 }, nullptr },
        { "IJK absolute", 0, 0, { 10, 0, undef }, undef, { 1, 1, 0 }, { 11, 1, 0 }, -1, { 6, 1, undef }, { 6, 1, 0 }, nullptr },
        { "IJK absolute, I missing", 0, 0, { 0, 10, undef }, undef, { 0, 0, 0 }, { 0, 10, 0 }, 1, { undef, 5, undef }, {},
          "Arc without I is not valid in absolute mode" },
        { "IJK absolute, J missing", 0, 0, { 0, 10, undef }, undef, { 0, 0, 0 }, { 0, 10, 0 }, 1, { 5, undef, undef }, {},
          "Arc without J is not valid in absolute mode" },
        { "IJK full circle", 0, 1, { undef, undef, undef }, undef, { 0, 0, 0 }, { 0, 0, 0 }, 2, { 5, 0, undef }, { 5, 0, 0 }, nullptr },
        { "IJK in YZ", 1, 1, { undef, 10, 0 }, undef, { 0, 0, 0 }, { 0, 10, 0 }, 1, { undef, 5, 0 }, { 0, 5, 0 }, nullptr },
        { "IJK in ZX, normal from the end", 2, 1, { 10, 7, 0 }, undef, { 0, 0, 0 }, { 10, 7, 0 }, 1, { 5, undef, 0 }, { 5, 7, 0 }, nullptr },
        { "K in XY", 0, 1, { 10, 0, undef }, undef, { 0, 0, 0 }, { 10, 0, 0 }, 1, { 5, 0, 1 }, {},
          "Arc with K word is invalid in XY plane" },
        { "I in YZ", 1, 1, { undef, 10, 0 }, undef, { 0, 0, 0 }, { 0, 10, 0 }, 1, { 1, 5, 0 }, {},
          "Arc with I word is invalid in YZ plane" },
        { "J in ZX", 2, 1, { 10, undef, 0 }, undef, { 0, 0, 0 }, { 10, 0, 0 }, 1, { 5, 1, 0 }, {},
          "Arc with J word is invalid in ZX plane" },
        { "IJK and R", 0, 1, { 10, 0, undef }, 5, { 0, 0, 0 }, { 10, 0, 0 }, 1, { 5, 0, undef }, {},
          "Arc with IJK and R at same time is not valid" },
        { "neither", 0, 1, { 10, 0, undef }, undef, { 0, 0, 0 }, { 10, 0, 0 }, 1, none, {},
          "Arc without IJK or R is not valid" },
    };

    for (const Case& c : cases)
    {
        Site e;
        VECTOR centre;
        const int result = MoveGeometryCls::CalculateArcCenter (e.site, c.plane, c.ijkMode, c.axisWords, c.r,
                                                                c.start, c.end, c.direction, c.ijk, centre);
        if (c.message != nullptr)
        {
            EXPECT_EQ (result, 1) << c.name;
            EXPECT_EQ (e.errors.GetMessage(), c.message) << c.name;
            EXPECT_EQ (e.errors.GetTrace (0), "CalculateArcCenter") << c.name;
            // Starts at a value other than 4, so the check proves that GetErrorLine filled it in
            // from the Site.
            int line = 0;
            EXPECT_EQ (e.errors.GetErrorLine (line), "G1 X1");
            EXPECT_EQ (line, 4);
        }
        else
        {
            EXPECT_EQ (result, 0) << c.name << ": " << e.errors.GetMessage();
            EXPECT_NEAR (centre.x, c.centre.x, 1e-9) << c.name;
            EXPECT_NEAR (centre.y, c.centre.y, 1e-9) << c.name;
            EXPECT_NEAR (centre.z, c.centre.z, 1e-9) << c.name;

            // Every R centre lies equally far from both ends in the plane.
            if (std::isfinite (c.r))
            {
                // Turned so that the plane's two axes become x and y, which lets hypot leave the
                // normal out. In the helix row the centre (5, 0, 5) is 5 from either end in the
                // plane, but 7.07 from the start in space.
                const VECTOR ds = VECTOR::RotatedXYZ (VECTOR::Subtract (centre, c.start), c.plane);
                const VECTOR de = VECTOR::RotatedXYZ (VECTOR::Subtract (centre, c.end), c.plane);
                EXPECT_NEAR (std::hypot (ds.x, ds.y), std::hypot (de.x, de.y), 1e-9) << c.name;
            }
        }
    }
}

TEST (InterpMoveGeometry, LongArcCentreSideFollowsTheChord)
{
    // R -10 with G3 from (0, 0) to (6, 8): the centre lies right of the chord.
    Site e;
    // The R centres in the table belong to chords along X. This slanted chord has length 10 and
    // midpoint (3, 4), and the centre lies 8.66 to its right, near (9.93, -1.20).
    VECTOR centre;
    ASSERT_EQ (MoveGeometryCls::CalculateArcCenter (e.site, 0, 1, { 6, 8, undef }, -10, { 0, 0, 0 }, { 6, 8, 0 },
                                                    1, VECTOR::Undefined(), centre), 0);
    // Cross product of chord and centre, negative when the centre is on the right; here about
    // -86.6, the chord length times the offset.
    const double cross = 6 * centre.y - 8 * centre.x;
    EXPECT_LT (cross, 0);
    EXPECT_NEAR (std::hypot (centre.x, centre.y), 10, 1e-9);
}

//==============================================================================
TEST (InterpMoveGeometry, TransformationMetaAndWarpOfTheTarget)
{
    // The state is carried from step to step, since an Apply call records in it whether the target
    // was corrected. The second argument marks machine coordinates, for which transformation and
    // warp are left out.
    ModalStateCls s;
    const POSITION target (1, 2, 3, 0, 0, 0, 0, 0, 0);
    POSITION out;

    MoveGeometryCls::ApplyTransformation (s, false, target, out);
    EXPECT_FALSE (s.transformationApplied);
    EXPECT_TRUE (out == target);

    s.transformation.Shift (10, 0, 0);
    MoveGeometryCls::ApplyTransformation (s, false, target, out);
    EXPECT_TRUE (s.transformationApplied);
    EXPECT_EQ (out.Get (0), 11.0);

    // The flag has to fall back to false. If it stayed true from the call before, the next
    // FindEndPos would take off a shift that this target never received.
    MoveGeometryCls::ApplyTransformation (s, true, target, out);
    EXPECT_FALSE (s.transformationApplied);
    s.transformationEnabled = false;
    MoveGeometryCls::ApplyTransformation (s, false, target, out);
    EXPECT_FALSE (s.transformationApplied);
    EXPECT_EQ (out.Get (0), 1.0);

    s.metaEnabled = true;
    MoveGeometryCls::ApplyMeta (s, false, target, out);
    EXPECT_FALSE (s.metaApplied);
    EXPECT_TRUE (out == target);

    // Without warp points there is no surface to read a correction from, and warpZ is 0 so that
    // nothing is taken off later.
    MoveGeometryCls::ApplyWarp (s, false, target, out);
    EXPECT_FALSE (s.warpValid);
    EXPECT_EQ (s.warpZ, 0.0);

    // Three points not on one line, all at height 1, span a level plane. The correction is 1
    // everywhere, so Z goes from 3 to 4.
    s.warpPoints.Add (POSITION (0, 0, 1));
    s.warpPoints.Add (POSITION (10, 0, 1));
    s.warpPoints.Add (POSITION (0, 10, 1));
    MoveGeometryCls::ApplyWarp (s, false, target, out);
    EXPECT_TRUE (s.warpValid);
    EXPECT_EQ (s.warpZ, 1.0);
    EXPECT_EQ (out.Get (2), 4.0);

    // The next end position takes the last move's corrections off again.
    s.transformationEnabled = true;
    // Set by hand, because the last ApplyTransformation call cleared it; warpValid and warpZ still
    // hold the result of ApplyWarp.
    s.transformationApplied = true;
    // This is (6, 2, 3) with the shift of 10 and the warp of 1 added. programPos is not set in
    // this test, so the X 6 and Z 3 expected below come from machinePos less these corrections.
    s.machinePos = POSITION (11 + 5, 2, 4, 0, 0, 0, 0, 0, 0);
    Site e;
    POSITION programEnd, machineEnd, given;
    MoveGeometryCls::FindEndPos (s, e.site, false, true, false, undef, undef, Words (undef, 7, undef),
                                 programEnd, machineEnd, given);
    EXPECT_NEAR (machineEnd.Get (0), 6, 1e-12);
    EXPECT_NEAR (machineEnd.Get (1), 7, 1e-12);
    EXPECT_NEAR (machineEnd.Get (2), 3, 1e-12);

    MoveGeometryCls::ApplyWarp (s, true, target, out);
    EXPECT_FALSE (s.warpValid);
    EXPECT_EQ (out.Get (2), 3.0);
}

TEST (InterpMoveGeometry, RedirectPositionAndArcAxes)
{
    // capture is both read and written: a named axis is updated from its word, an unnamed one
    // keeps its value. With the capture modes at 1, X adds one inch to the 1 already there, 1 +
    // 25.4 = 26.4, whereas the A word 10 replaces the old 1.
    ModalStateCls s;
    s.captureUnits = 1;
    s.captureDistanceMode = 1;
    POSITION capture (1, 1, 1, 1, 1, 1, 1, 1, 1);
    POSITION words = POSITION::Undefined();
    words[0] = 1;
    words[3] = 10;
    EXPECT_EQ (MoveGeometryCls::FixRedirectPos (s, words, capture), 0);
    EXPECT_DOUBLE_EQ (capture.Get (0), 26.4);
    EXPECT_DOUBLE_EQ (capture.Get (3), 10);      // A B C absolute, never converted
    EXPECT_DOUBLE_EQ (capture.Get (1), 1);

    const POSITION p (1, 2, 3, 4, 5, 6, 7, 8, 9);
    EXPECT_TRUE (MoveGeometryCls::ArcAxesVector (s, true, p) == VECTOR (1, 2, 3));
    // Mode 2 makes the arc run in U V W, but the flag decides whether the mapping counts: with
    // false the same state gives X Y Z.
    s.axisMapMode = 2;
    EXPECT_TRUE (MoveGeometryCls::ArcAxesVector (s, true, p) == VECTOR (7, 8, 9));
    EXPECT_TRUE (MoveGeometryCls::ArcAxesVector (s, false, p) == VECTOR (1, 2, 3));
    // Mode 1 copies, so the other axes receive the arc's own X Y Z values; without the mapping
    // they keep U V W.
    s.axisMapMode = 1;
    EXPECT_TRUE (MoveGeometryCls::OtherAxesVector (s, true, p) == VECTOR (1, 2, 3));
    EXPECT_TRUE (MoveGeometryCls::OtherAxesVector (s, false, p) == VECTOR (7, 8, 9));
}
