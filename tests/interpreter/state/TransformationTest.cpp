/*
 * Checks the 4x4 transformation that keeps a matrix together with its inverse, and the two fits
 * that turn measured points into an affine map or a line. An operation either updates matrix and
 * inverse together or is refused and leaves both as they were; the helpers test this by
 * multiplying the pair and by comparing it exactly. New operations act on the result of the
 * earlier ones, so their order matters. Twelve values describe a transformation from outside: the
 * images of the X, Y and Z unit vectors, three numbers each, then the shift.
 */
#include "interpreter/state/TransformationCls.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace
{
    void ExpectXYZ (const POSITION& p, double x, double y, double z, double tolerance = 1e-12)
    {
        EXPECT_NEAR (p.Get (0), x, tolerance);
        EXPECT_NEAR (p.Get (1), y, tolerance);
        EXPECT_NEAR (p.Get (2), z, tolerance);
    }

    /** matrix · inverse is the identity. */
    void ExpectInverseInStep (const TransformationCls& t)
    {
        const Matrix4x4& m = t.GetMatrix();
        const Matrix4x4& inv = t.GetInverse();
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
            {
                // Both matrices are stored row by row, so 4 * r + k is row r, column k.
                double sum = 0.0;
                for (int k = 0; k < 4; ++k)
                    sum += m[4 * r + k] * inv[4 * k + c];
                EXPECT_NEAR (sum, r == c ? 1.0 : 0.0, 1e-9) << "row " << r << " col " << c;
            }
    }

    bool SameMatrix (const TransformationCls& a, const TransformationCls& b)
    {
        // The comparison is exact, because a refused operation must not touch the pair at all.
        // Written as a negated equality, it also treats a NaN as a difference.
        for (int i = 0; i < 16; ++i)
            if (! (a.GetMatrix()[i] == b.GetMatrix()[i]) || ! (a.GetInverse()[i] == b.GetInverse()[i]))
                return false;
        return true;
    }
}

TEST (InterpStateTransformation, IdentityAndActivity)
{
    TransformationCls t;
    EXPECT_FALSE (t.IsActive());

    EXPECT_TRUE (t.Shift (1, 0, 0));
    EXPECT_TRUE (t.IsActive());
    // The two shifts cancel exactly, so activity follows the matrix and not the number of calls.
    EXPECT_TRUE (t.Shift (-1, 0, 0));
    EXPECT_FALSE (t.IsActive());

    // Operations that would change nothing answer false, just like refused ones; false means that
    // the matrix is as before.
    EXPECT_FALSE (t.Shift (0, 0, 0));
    EXPECT_FALSE (t.Scale (1, 1, 1));
    EXPECT_FALSE (t.Mirror (false, false, false));
    EXPECT_FALSE (t.IsActive());

    // Zero angles are not short-cut: the call succeeds and leaves the identity.
    EXPECT_TRUE (t.Rotate (0, 0, 0));
    EXPECT_FALSE (t.IsActive());
}

TEST (InterpStateTransformation, SingularResultsKeepThePreviousPair)
{
    TransformationCls t;
    // Starts from a real rotation, so a pair wrongly reset to the identity would be noticed.
    ASSERT_TRUE (t.Rotate (10, 20, 30));
    TransformationCls before;
    before.CopyFrom (t);

    EXPECT_FALSE (t.Scale (0, 1, 1));
    EXPECT_TRUE (SameMatrix (t, before));

    // Valid indexes are 0 to 11.
    EXPECT_FALSE (t.SetElement (12, 1.0));
    EXPECT_FALSE (t.SetElement (-1, 1.0));
    EXPECT_TRUE (SameMatrix (t, before));

    // The images of X and Y are (1, 0, 0) and (2, 0, 0). They are parallel, so the determinant is
    // 0 and there is no inverse.
    const double singular[12] = { 1, 0, 0, 2, 0, 0, 0, 0, 1, 0, 0, 0 };
    EXPECT_FALSE (TransformationCls::IsInvertible (singular));
    EXPECT_FALSE (t.SetMatrix (singular));
    EXPECT_FALSE (t.Multiply (singular));
    EXPECT_TRUE (SameMatrix (t, before));

    TransformationCls identity;
    EXPECT_FALSE (identity.SetElement (0, 0.0));
    EXPECT_FALSE (identity.IsActive());
}

TEST (InterpStateTransformation, ValuesThatAreNotNumbersAreRefused)
{
    // A NaN in the shift column does not reach the determinant of an affine
    // matrix, yet it would make every transformed position undefined.
    TransformationCls t;
    const double undef = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE (t.Shift (undef, 0, 0));
    EXPECT_FALSE (t.SetElement (9, undef));
    EXPECT_FALSE (t.SetElement (0, std::numeric_limits<double>::infinity()));
    EXPECT_FALSE (t.Rotate (undef, 0, 0));
    // Index 9 is the X shift. The other values are the identity, so a test of the determinant
    // alone would accept them.
    const double values[12] = { 1, 0, 0, 0, 1, 0, 0, 0, 1, undef, 0, 0 };
    EXPECT_FALSE (TransformationCls::IsInvertible (values));
    EXPECT_FALSE (t.IsActive());

    double out[16];
    const double in[16] = { undef, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1 };
    EXPECT_FALSE (TransformationCls::InvertMatrix (in, out));
    // On failure the output is filled with the identity, so it never stays uninitialised.
    EXPECT_EQ (out[0], 1.0);
    EXPECT_EQ (out[1], 0.0);
}

TEST (InterpStateTransformation, OperationsActOnTheOutputOfTheExistingTransformation)
{
    const POSITION p (1, 0, 0, 7, 8, 9, 10, 11, 12);

    TransformationCls rotateThenShift;
    // The point (1, 0, 0) turns to (0, 1, 0) and is then shifted to (10, 1, 0).
    ASSERT_TRUE (rotateThenShift.Rotate (0, 0, 90));
    ASSERT_TRUE (rotateThenShift.Shift (10, 0, 0));
    ExpectXYZ (rotateThenShift.Apply (p), 10, 1, 0);

    TransformationCls shiftThenRotate;
    // In the other order the point moves to (11, 0, 0) first, and the turn takes it to (0, 11, 0).
    ASSERT_TRUE (shiftThenRotate.Shift (10, 0, 0));
    ASSERT_TRUE (shiftThenRotate.Rotate (0, 0, 90));
    const POSITION q = shiftThenRotate.Apply (p);
    ExpectXYZ (q, 0, 11, 0);

    // Only X Y Z are transformed.
    for (int axis = 3; axis < 9; ++axis)
        EXPECT_EQ (q.Get (axis), p.Get (axis));

    ExpectXYZ (shiftThenRotate.ApplyInverse (q), 1, 0, 0);
    ExpectInverseInStep (shiftThenRotate);
}

TEST (InterpStateTransformation, MirrorScaleAndTwelveValues)
{
    TransformationCls mirror;
    ASSERT_TRUE (mirror.Mirror (true, false, false));
    ExpectXYZ (mirror.Apply (POSITION (1, 2, 3)), -1, 2, 3);
    // A mirror undoes itself, so matrix and inverse have to be equal element by element.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ (mirror.GetMatrix()[i], mirror.GetInverse()[i]);

    TransformationCls shift;
    const double values[12] = { 1, 0, 0, 0, 1, 0, 0, 0, 1, 5, 6, 7 };
    ASSERT_TRUE (shift.SetMatrix (values));
    EXPECT_EQ (shift.GetShiftX(), 5.0);
    EXPECT_EQ (shift.GetShiftY(), 6.0);
    EXPECT_EQ (shift.GetShiftZ(), 7.0);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ (shift.GetElement (i), values[i]);
    EXPECT_TRUE (std::isnan (shift.GetElement (12)));

    // Index 1 of the twelve values is the Y image of the X unit vector (m4).
    ASSERT_TRUE (shift.SetElement (1, 0.5));
    EXPECT_EQ (shift.GetMatrix()[4], 0.5);
    // X is 2 * 1 + 5, Y is 2 * 0.5 + 6 and Z is the shift 7, so all three are 7.
    ExpectXYZ (shift.Apply (POSITION (2, 0, 0)), 7, 7, 7);

    TransformationCls scale;
    ASSERT_TRUE (scale.Rotate (0, 0, 30));
    // Unequal factors after a rotation give a matrix whose inverse is not simply its transpose.
    ASSERT_TRUE (scale.Scale (2, 3, 4));
    ExpectInverseInStep (scale);
    ASSERT_TRUE (scale.ScaleAll (0.5));
    ExpectInverseInStep (scale);
}

TEST (InterpStateTransformation, DecompositionReturnsTheRotateAngles)
{
    struct Case { double a, b, c; };
    // The middle angle stays within 90 degrees either way, where the three angles are unique. At
    // 90 itself the X and Z rotations would merge, and -89 tests close to that limit.
    const Case cases[] = { { 0, 0, 0 }, { 10, 20, 30 }, { -45, 60, 170 }, { 90, -89, -120 }, { 5, 0, 0 } };

    for (const Case& k : cases)
    {
        TransformationCls t;
        ASSERT_TRUE (t.Rotate (k.a, k.b, k.c));
        EXPECT_NEAR (t.GetRotationX(), k.a, 1e-9);
        EXPECT_NEAR (t.GetRotationY(), k.b, 1e-9);
        EXPECT_NEAR (t.GetRotationZ(), k.c, 1e-9);
        EXPECT_NEAR (t.GetScaleX(), 1.0, 1e-12);
        EXPECT_NEAR (t.GetScaleY(), 1.0, 1e-12);
        EXPECT_NEAR (t.GetScaleZ(), 1.0, 1e-12);
        ExpectInverseInStep (t);
    }
}

TEST (InterpStateTransformation, RandomProductsKeepTheInverseInStep)
{
    // The fixed seed makes a failure repeatable.
    std::mt19937 random (7);
    // The scale factors stay well away from 0, so no step becomes singular.
    std::uniform_real_distribution<double> angle (-180, 180), shift (-500, 500), factor (0.2, 5);

    TransformationCls t;
    for (int step = 0; step < 200; ++step)
    {
        switch (step % 4)
        {
            case 0: t.Rotate (angle (random), angle (random) / 2, angle (random)); break;
            case 1: t.Shift (shift (random), shift (random), shift (random)); break;
            case 2: t.Scale (factor (random), factor (random), factor (random)); break;
            // This branch sees steps whose remainder by 8 is 3 or 7, so it mirrors X and Y in turn
            // and never calls Mirror without an axis.
            default: t.Mirror (step % 8 == 3, step % 8 == 7, false); break;
        }

        // A reset after 20 operations keeps the rounding errors and the growth of the factors
        // within the tolerances used here.
        if (step % 20 == 19)
        {
            ExpectInverseInStep (t);
            const POSITION p (shift (random), shift (random), shift (random), 1, 2, 3, 4, 5, 6);
            const POSITION back = t.ApplyInverse (t.Apply (p));
            EXPECT_TRUE (back.IsEqual (p, 1e-6));
            t.Reset();
        }
    }
}

TEST (InterpStateTransformation, FitAffineXY)
{
    const VECTOR from[] = { { 0, 0, 0 }, { 10, 0, 0 }, { 0, 10, 0 }, { 10, 10, 0 } };
    const VECTOR shifted[] = { { 3, -2, 0 }, { 13, -2, 0 }, { 3, 8, 0 }, { 13, 8, 0 } };

    double k[6];
    // The result is read as x' = k0 x + k1 y + k2 and y' = k3 x + k4 y + k5, so a pure shift by
    // (3, -2) shows in k2 and k5.
    ASSERT_TRUE (TransformationCls::FitAffineXY (from, 3, shifted, 3, k));
    EXPECT_NEAR (k[0], 1, 1e-12);
    EXPECT_NEAR (k[1], 0, 1e-12);
    EXPECT_NEAR (k[2], 3, 1e-12);
    EXPECT_NEAR (k[3], 0, 1e-12);
    EXPECT_NEAR (k[4], 1, 1e-12);
    EXPECT_NEAR (k[5], -2, 1e-12);

    // A rotation by 90 degrees and a scale of 2, from four pairs.
    VECTOR turned[4];
    // The point (10, 0) goes to (1, 25), for example: x' = -2y + 1 and y' = 2x + 5.
    for (int i = 0; i < 4; ++i)
        turned[i] = VECTOR (-2 * from[i].y + 1, 2 * from[i].x + 5, 0);
    ASSERT_TRUE (TransformationCls::FitAffineXY (from, 4, turned, 4, k));
    EXPECT_NEAR (k[0], 0, 1e-9);
    EXPECT_NEAR (k[1], -2, 1e-9);
    EXPECT_NEAR (k[2], 1, 1e-9);
    EXPECT_NEAR (k[3], 2, 1e-9);
    EXPECT_NEAR (k[4], 0, 1e-9);
    EXPECT_NEAR (k[5], 5, 1e-9);

    // Points on one line leave the map across that line open, so the fit is refused. Two pairs are
    // too few, and the two counts have to match.
    const VECTOR line[] = { { 0, 0, 0 }, { 1, 1, 0 }, { 2, 2, 0 } };
    EXPECT_FALSE (TransformationCls::FitAffineXY (line, 3, shifted, 3, k));
    EXPECT_FALSE (TransformationCls::FitAffineXY (from, 2, shifted, 2, k));
    EXPECT_FALSE (TransformationCls::FitAffineXY (from, 3, shifted, 4, k));
    EXPECT_FALSE (TransformationCls::FitAffineXY (from, 0, shifted, 0, k));
}

TEST (InterpStateTransformation, FitLine)
{
    double slope = 0, intercept = 0;
    const VECTOR points[] = { { 0, 1, 0 }, { 1, 3, 0 }, { 2, 5, 0 } };
    // The points lie on y = 2x + 1.
    ASSERT_TRUE (FitLine (points, 3, 'X', slope, intercept));
    EXPECT_DOUBLE_EQ (slope, 2.0);
    EXPECT_DOUBLE_EQ (intercept, 1.0);

    // Rounded to three decimals.
    const VECTOR gentle[] = { { 0, 0, 0 }, { 1, 0.12345, 0 } };
    ASSERT_TRUE (FitLine (gentle, 2, 'Y', slope, intercept));
    EXPECT_DOUBLE_EQ (slope, 0.123);

    // A refused fit sets its results to NaN, so the slope of the call before cannot be mistaken
    // for an answer.
    EXPECT_FALSE (FitLine (points, 3, 'Z', slope, intercept));
    EXPECT_TRUE (std::isnan (slope));

    // Both points have x = 4, so no finite slope exists.
    const VECTOR vertical[] = { { 4, 0, 0 }, { 4, 1, 0 } };
    EXPECT_FALSE (FitLine (vertical, 2, 'X', slope, intercept));
    EXPECT_TRUE (std::isnan (intercept));
    EXPECT_FALSE (FitLine (nullptr, 0, 'X', slope, intercept));
}

TEST (InterpStateTransformation, ActivityFollowsEveryChangeOfTheMatrix)
{
    // The answer is kept beside the matrix: after every way the matrix can
    // change it must still say whether the matrix differs from the identity.
    const auto differs = [] (const TransformationCls& t)
    {
        // Every fifth index, 0, 5, 10 and 15, is on the diagonal. The negated equality makes a NaN
        // count as different from the identity.
        for (int i = 0; i < 16; ++i)
            if (! (t.GetMatrix()[i] == (i % 5 == 0 ? 1.0 : 0.0)))
                return true;
        return false;
    };
    const double identity12[12] = { 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0 };
    const double shifted12[12] = { 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 5 };
    const double undef = std::numeric_limits<double>::quiet_NaN();

    TransformationCls t;
    const auto check = [&] (const char* step)
    {
        EXPECT_EQ (t.IsActive(), differs (t)) << step;
    };

    check ("new");
    EXPECT_TRUE (t.SetMatrix (shifted12));
    check ("SetMatrix shifted");
    EXPECT_TRUE (t.SetMatrix (identity12));
    check ("SetMatrix identity");
    EXPECT_TRUE (t.SetElement (5, 2.0));
    check ("SetElement");
    EXPECT_TRUE (t.SetElement (5, 1.0));
    check ("SetElement back");
    EXPECT_TRUE (t.Multiply (shifted12));
    check ("Multiply");
    EXPECT_FALSE (t.Scale (0, 1, 1));
    check ("refused Scale");

    // The copy must carry the activity along with the matrix. It is active here because the
    // refused Scale left the shift from Multiply in place.
    TransformationCls copy (t);
    EXPECT_TRUE (copy.IsActive());
    t.Reset();
    check ("Reset");
    t.CopyFrom (copy);
    check ("CopyFrom");

    // Assign takes the pair unchecked, a NaN element included.
    double m[16] = { 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1 };
    t.Assign (m, m);
    check ("Assign identity");
    // Index 7 is row 1, column 3, the Y shift.
    m[7] = undef;
    t.Assign (m, m);
    check ("Assign NaN");
    EXPECT_TRUE (t.IsActive());
}
