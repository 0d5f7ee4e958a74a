/*
 * Checks the geometry types VECTOR and Point3: construction, arithmetic, comparison, angles,
 * rotations, intersections, unit conversion and memory layout. NaN stands for an undefined
 * component throughout, and many cases pin down how an operation passes on, ignores or replaces
 * it. Results mostly go through the helper Is, which compares component by component and accepts
 * NaN where NaN is expected. The tests share only that helper and three constants, so they can run
 * in any order.
 */
#include "core/Position.h"
#include "core/Vector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace
{
const double NaN = std::numeric_limits<double>::quiet_NaN();
const double inf = std::numeric_limits<double>::infinity();
const double pi = 3.14159265358979323846;

::testing::AssertionResult Is (const VECTOR& v, double x, double y, double z, double tol = 0.0)
{
    const double e[3] = { x, y, z };
    for (int i = 0; i < 3; ++i)
    {
        const double a = v.Get (i);
        // Equality is tried before the tolerance because inf - inf is NaN, which would fail the <=
        // test. An expected NaN is met only by NaN. Zeros of either sign count as equal here, so
        // tests that care about the sign use signbit.
        const bool same = std::isnan (e[i]) ? std::isnan (a) : (a == e[i] || std::fabs (a - e[i]) <= tol);
        if (! same)
            return ::testing::AssertionFailure() << "component " << i << " is " << a << ", expected " << e[i];
    }
    return ::testing::AssertionSuccess();
}
}

TEST (GeomVector, ConstructionAndAssignment)
{
    EXPECT_TRUE (Is (VECTOR(), 0, 0, 0));
    EXPECT_TRUE (Is (VECTOR (1, 2.5, 3), 1, 2.5, 3));
    // 0.1f widened to double is not the double 0.1, so the expected value takes the same route.
    EXPECT_TRUE (Is (VECTOR (0.1f, 2.f, 3.f), double (0.1f), 2, 3));
    // The fourth value must not turn up anywhere: just three floats are taken from the array.
    const float floats[4] = { 4, 5, 6, 99 };
    EXPECT_TRUE (Is (VECTOR (floats), 4, 5, 6));
    EXPECT_TRUE (Is (VECTOR (Point3 { 7, 8, 9 }), 7, 8, 9));

    const VECTOR a (1, 2, 3);
    EXPECT_TRUE (Is (VECTOR (&a), 1, 2, 3));
    // Constructing from a null pointer gives zeros, whereas assigning or setting from one, as
    // below, keeps the old value.
    EXPECT_TRUE (Is (VECTOR (static_cast<const VECTOR*> (nullptr)), 0, 0, 0));

    VECTOR b (9, 9, 9);
    b = static_cast<const VECTOR*> (nullptr);
    b.Set (static_cast<const VECTOR*> (nullptr));
    EXPECT_TRUE (Is (b, 9, 9, 9));
    b = &a;
    EXPECT_TRUE (Is (b, 1, 2, 3));
    b.Set (Point3 { 0, 1, 0 });
    Point3 out;
    b.ToPoint3 (out);
    EXPECT_EQ (out.y, 1.0);

    // NaN never equals itself under ==, so the bit pattern is compared instead. That also fixes
    // the sign and payload, which isnan would not notice.
    std::uint64_t bits;
    const double undefinedX = VECTOR::Undefined().x;
    std::memcpy (&bits, &undefinedX, sizeof bits);
    EXPECT_EQ (bits, 0x7FF8000000000000ull);
    EXPECT_TRUE (Is (VECTOR::Highest(), std::numeric_limits<double>::max(), std::numeric_limits<double>::max(), std::numeric_limits<double>::max()));
    VECTOR m;
    m.SetMax();
    EXPECT_EQ (m, VECTOR::Highest());
    m.SetLowest();
    // The lowest value is the negated maximum; numeric_limits<double>::min() would be the smallest
    // positive normal number.
    EXPECT_EQ (m.x, -std::numeric_limits<double>::max());
}

TEST (GeomVector, BadIndexTouchesNoVector)
{
    VECTOR v (1, 2, 3);
    // Writing through a bad index must neither change a component nor be remembered: reading index
    // 7 afterwards still gives 0.
    v[7] = 42.0;
    v[-1] = 42.0;
    EXPECT_TRUE (Is (v, 1, 2, 3));
    EXPECT_EQ (v.Get (7), 0.0);
    EXPECT_EQ (v[7], 0.0);
    v[2] = 5.0;
    EXPECT_TRUE (Is (v, 1, 2, 5));
}

TEST (GeomVector, ArithmeticAndNullPointerOperands)
{
    // The NaN in z must stay in z and leave the results for x and y untouched.
    const VECTOR a (1, 2, NaN), b (4, 8, 16);
    EXPECT_TRUE (Is (a + b, 5, 10, NaN));
    EXPECT_TRUE (Is (b - a, 3, 6, NaN));
    EXPECT_TRUE (Is (a * b, 4, 16, NaN));
    EXPECT_TRUE (Is (b / VECTOR (2, 4, 0), 2, 2, inf));
    EXPECT_TRUE (Is (2.0 * a, 2, 4, NaN));
    EXPECT_TRUE (Is (1.0 + a, 2, 3, NaN));
    EXPECT_TRUE (Is (b / 4.0, 1, 2, 4));
    EXPECT_TRUE (Is (VECTOR::Add (&a, &b), 5, 10, NaN));
    // A null operand makes the whole result undefined, not just one component.
    EXPECT_TRUE (Is (VECTOR::Add (&a, nullptr), NaN, NaN, NaN));
    EXPECT_TRUE (Is (VECTOR::Subtract (nullptr, &b), NaN, NaN, NaN));

    const VECTOR n = -VECTOR (0, 1, -2);
    // Negating 0 must give -0.0, which Is cannot tell from 0. Computing 0 - x instead would lose
    // the sign.
    EXPECT_TRUE (std::signbit (n.x));
    EXPECT_TRUE (Is (n, 0, -1, 2));

    // Step by step: (5, 9, 17) after adding b, (4, 8, 16) after subtracting 1, (4, 4, 4) after the
    // product, (2, 2, 2) after halving.
    VECTOR c (1, 1, 1);
    c += b;
    c -= 1.0;
    c *= VECTOR (1, 0.5, 0.25);
    c /= 2.0;
    EXPECT_TRUE (Is (c, 2, 2, 2));
}

TEST (GeomVector, EqualityAndTolerances)
{
    // A difference of 1e-12 is enough for == to fail, but lies within the default tolerance of
    // IsEqual.
    EXPECT_FALSE (VECTOR (1, 2, 3) == VECTOR (1, 2, 3 + 1e-12));
    EXPECT_TRUE (VECTOR (1, 2, 3).IsEqual (VECTOR (1, 2, 3 + 1e-12)));
    EXPECT_TRUE (VECTOR (NaN, 2, 3) == VECTOR (NaN, 2, 3));
    EXPECT_FALSE (VECTOR (NaN, 2, 3) == VECTOR (1, 2, 3));
    EXPECT_TRUE (VECTOR (NaN, 2, 3) != VECTOR (1, 2, 3));
    // Infinite components count as undefined, so their sign plays no part in the comparison.
    EXPECT_TRUE (VECTOR (inf, 0, 0) == VECTOR (-inf, 0, 0));
    EXPECT_TRUE (VECTOR (1, 2, 3).IsEqual (VECTOR (1.4, 2, 3), 0.5));
    EXPECT_FALSE (VECTOR (1, 2, 3).IsEqual (VECTOR (1.6, 2, 3), 0.5));
    EXPECT_EQ (VECTOR::ExactEpsilon(), 1e-100);
    EXPECT_EQ (VECTOR::Epsilon(), 1e-9);
}

TEST (GeomVector, ZeroAndOneTestsIgnoreUndefinedComponentsUnlikePositions)
{
    // The same components give opposite answers: a VECTOR skips the undefined x, a POSITION does
    // not.
    EXPECT_TRUE (VECTOR (NaN, 0, 0).IsZero());
    EXPECT_FALSE (POSITION (VECTOR (NaN, 0, 0)).IsZero());
    EXPECT_FALSE (VECTOR (0, 0, 2e-9).IsZero());
    // The limit itself still counts as zero; 2e-9 above is already too far.
    EXPECT_TRUE (VECTOR (0, 0, 1e-9).IsZero());
    EXPECT_TRUE (VECTOR (1, 1, 1 + 5e-10).IsOne());
    EXPECT_TRUE (VECTOR (1, NaN, 1).IsOne());
    EXPECT_FALSE (VECTOR (1, 1, 1 + 2e-9).IsOne());

    EXPECT_TRUE (VECTOR (0.6, 0.8, 0).IsUnit (0));
    // In floating point 1.1 - 1 comes out slightly above 0.1, hence the small extra tolerance.
    EXPECT_TRUE (VECTOR (1.1, 0, 0).IsUnit (0.1 + 1e-12));
    EXPECT_FALSE (VECTOR (1.2, 0, 0).IsUnit (0.1));
}

TEST (GeomVector, DefinednessFunctions)
{
    // One finite, one infinite and one NaN component, to show that infinity is treated as
    // undefined too.
    const VECTOR v (1, inf, NaN);
    EXPECT_FALSE (v.IsDefined());
    EXPECT_TRUE (v.IsAnyDefined());
    EXPECT_FALSE (VECTOR (inf, -inf, NaN).IsAnyDefined());
    EXPECT_TRUE (Is (VECTOR::CleanUndefined (v), 1, NaN, NaN));
    EXPECT_TRUE (Is (VECTOR::ZeroForUndefined (v), 1, 0, 0));
    EXPECT_TRUE (Is (VECTOR::OneForUndefined (v), 1, 1, 1));
    // The two WhereDefined functions replace the finite components and leave NaN in the gaps, the
    // reverse of the ForUndefined pair above.
    EXPECT_TRUE (Is (VECTOR::ZeroWhereDefined (v), 0, NaN, NaN));
    EXPECT_TRUE (Is (VECTOR::OneWhereDefined (v), 1, NaN, NaN));
    EXPECT_TRUE (Is (VECTOR::DefinedMask (v), 1, 0, 0));
    EXPECT_TRUE (Is (VECTOR::FillUndefined (v, VECTOR (7, 8, 9)), 1, 8, 9));
}

TEST (GeomVector, MeasuresAndProducts)
{
    const VECTOR a (3, 4, 12), b (0, 0, 0);
    EXPECT_DOUBLE_EQ (a.Length(), 13.0);
    EXPECT_DOUBLE_EQ (a.Distance (b), 13.0);
    EXPECT_DOUBLE_EQ (a.DistanceXY (b), 5.0);
    // An axis counts only if both vectors define it. Here y is skipped, leaving 3 and 4 and so a
    // distance of 5.
    EXPECT_DOUBLE_EQ (VECTOR (3, NaN, 4).DistanceDefined (VECTOR (0, 1, 0)), 5.0);
    // Each axis is undefined on one side, so nothing is summed and the distance is 0 rather than
    // NaN.
    EXPECT_EQ (VECTOR (NaN, 1, 2).DistanceDefined (VECTOR (1, NaN, inf)), 0.0);
    EXPECT_EQ (a.MaxComponent(), 12.0);
    EXPECT_EQ (VECTOR (3, -4, 12).MinComponent(), -4.0);
    EXPECT_TRUE (Is (VECTOR::Abs (VECTOR (-1, -0.0, NaN)), 1, 0, NaN));
    EXPECT_FALSE (std::signbit (VECTOR::Abs (VECTOR (-0.0, 0, 0)).x));
    EXPECT_EQ (a.Dot (VECTOR (1, 1, 1)), 19.0);
    EXPECT_TRUE (Is (VECTOR::Cross (VECTOR (1, 0, 0), VECTOR (0, 1, 0)), 0, 0, 1));
    EXPECT_TRUE (Is (VECTOR::Cross (Point3 { 0, 1, 0 }, Point3 { 1, 0, 0 }), 0, 0, -1));
    EXPECT_EQ ((Point3 { 1, 2, 3 }).Dot (Point3 { 4, 5, 6 }), 32.0);

    VECTOR z;
    // A zero vector has no direction to stretch, so it stays zero instead of becoming NaN through
    // a division by its length.
    z.SetLength (5);
    EXPECT_TRUE (Is (z, 0, 0, 0));
    VECTOR s (3, 4, 0);
    s.SetLength (5);
    EXPECT_TRUE (Is (s, 3, 4, 0));
    s.SetLength (10);
    EXPECT_TRUE (Is (s, 6, 8, 0, 1e-15));
    EXPECT_TRUE (Is (VECTOR::WithLength (VECTOR(), 3), 0, 0, 0));
    EXPECT_TRUE (Is (VECTOR::WithLength (VECTOR (0, 0, -2), 3), 0, 0, -3));
}

TEST (GeomVector, AnglesBetweenVectors)
{
    const VECTOR a (1, 1e-8, 0);
    // Starts as true so that the check below proves the call resets the flag.
    bool outOfRange = true;
    EXPECT_EQ (a.AngleBetween (a, outOfRange), 0.0);
    EXPECT_FALSE (outOfRange);
    EXPECT_NEAR (VECTOR (1, 0, 0).AngleBetween (VECTOR (0, 2, 0)), pi / 2, 1e-15);
    EXPECT_NEAR (VECTOR (1, 0, 0).AngleBetween (VECTOR (-3, 0, 0)), pi, 1e-15);
    // An angle to a zero vector is undefined, but that is not reported as out of range.
    EXPECT_TRUE (std::isnan (VECTOR().AngleBetween (VECTOR (1, 0, 0), outOfRange)));
    EXPECT_FALSE (outOfRange);

    // Products that fall into the subnormal range lose precision, which can put the
    // cosine well beyond 1: the result is then 0 and the flag reports it.
    const VECTOR p (8.2018534825159954e-191, 3.7153197454951877e-161, 0);
    const VECTOR q (2.4932440487113827e-273, 5.6314689500961007e-162, 0);
    // Guards the premise: if these inputs no longer gave a cosine above 1, the checks below would
    // not exercise the clamping.
    ASSERT_GT (p.Dot (q) / (p.Length() * q.Length()), 1.00001);
    EXPECT_EQ (p.AngleBetween (q, outOfRange), 0.0);
    EXPECT_TRUE (outOfRange);
    // Negating p moves the cosine below -1, so the result is clamped to the other end, pi.
    EXPECT_EQ ((-p).AngleBetween (q, outOfRange), pi);
    EXPECT_TRUE (outOfRange);
    EXPECT_EQ (p.AngleBetween (q), 0.0);

    // The last argument is the corner: seen from (1, 1) the other two points lie along X and Y, a
    // right angle.
    EXPECT_NEAR (VECTOR (2, 1, 0).AngleAt (VECTOR (1, 2, 0), VECTOR (1, 1, 0)), pi / 2, 1e-15);
    EXPECT_NEAR (VECTOR (1, 0, 0).Angle (VECTOR (0, 1, 0), outOfRange), pi / 2, 1e-15);

    // The rounded pi makes cos (pi / 2) a tiny nonzero number, so x is expected as the same
    // expression. The angle leaves z undefined.
    EXPECT_TRUE (Is (VECTOR::FromAngle (pi / 2), std::cos (pi / 2), 1, NaN));
}

TEST (GeomVector, AngleOfXYQuadrants)
{
    struct Case { double x, y, expected; };
    // Angles run counterclockwise from +X and stay non-negative, so (1, -1) gives 7 pi / 4 and not
    // -pi / 4. The origin and NaN inputs have no angle.
    const Case cases[] = {
        { 1, 1, pi / 4 }, { -1, 1, 3 * pi / 4 }, { -1, -1, 5 * pi / 4 }, { 1, -1, 7 * pi / 4 },
        { 1, 0, 0 }, { -1, 0, pi }, { 0, 1, pi / 2 }, { 0, -1, 3 * pi / 2 },
        { 0, 0, NaN }, { NaN, 1, NaN }, { 1, NaN, NaN }, { -1, NaN, NaN },
    };
    for (const auto& c : cases)
    {
        const double a = AngleOfXY (c.x, c.y);
        if (std::isnan (c.expected))
        {
            EXPECT_TRUE (std::isnan (a)) << c.x << ", " << c.y;
            // The float overload reports a missing angle as 0, which looks the same as the
            // direction +X; only the double version returns NaN.
            EXPECT_EQ (AngleOfXY (float (c.x), float (c.y)), 0.0f) << c.x << ", " << c.y;
        }
        else
        {
            EXPECT_NEAR (a, c.expected, 1e-15) << c.x << ", " << c.y;
            EXPECT_NEAR (AngleOfXY (float (c.x), float (c.y)), float (c.expected), 1e-6f) << c.x << ", " << c.y;
        }
    }
    EXPECT_NEAR (AngleOfXY (VECTOR (-1, 0, 7)), pi, 1e-15);
}

TEST (GeomVector, RotationsAgreeWithTheAxisAngleMatrix)
{
    const VECTOR v (1, 2, 3);
    const double a = 0.7;
    Matrix4x4 m;
    // The vector it is called on is the axis. Matrix and direct rotation must agree in direction
    // as well as in size, and the three unequal components of v expose swapped axes.
    VECTOR (1, 0, 0).RotationMatrix (a, m);
    EXPECT_TRUE (VECTOR::Transform (v, m).IsEqual (VECTOR::RotatedX (v, a), 1e-14));
    VECTOR (0, 1, 0).RotationMatrix (a, m);
    EXPECT_TRUE (VECTOR::Transform (v, m).IsEqual (VECTOR::RotatedY (v, a), 1e-14));
    VECTOR (0, 0, 1).RotationMatrix (a, m);
    EXPECT_TRUE (VECTOR::Transform (v, m).IsEqual (VECTOR::RotatedZ (v, a), 1e-14));
    EXPECT_EQ (m[3], 0.0);
    EXPECT_EQ (m[15], 1.0);

    // Right-handed: a quarter turn about Z takes X to Y.
    EXPECT_TRUE (VECTOR::RotatedZ (VECTOR (1, 0, 5), pi / 2).IsEqual (VECTOR (0, 1, 5), 1e-15));
    VECTOR r (1, 0, 5);
    r.RotateZ (pi / 2);
    EXPECT_TRUE (r.IsEqual (VECTOR (0, 1, 5), 1e-15));

    // About a diagonal axis a third of a turn cycles the coordinate axes.
    const double k = 1.0 / std::sqrt (3.0);
    // Three times k squared is 1, so the axis has unit length.
    VECTOR (k, k, k).RotationMatrix (2 * pi / 3, m);
    EXPECT_TRUE (VECTOR::Transform (VECTOR (1, 0, 0), m).IsEqual (VECTOR (0, 1, 0), 1e-15));

    // The fourth row and column are ignored by Transform.
    m[3] = m[7] = m[11] = 100;
    EXPECT_TRUE (VECTOR::Transform (VECTOR (1, 0, 0), m).IsEqual (VECTOR (0, 1, 0), 1e-15));
}

TEST (GeomVector, PlaneRotation)
{
    const VECTOR v (1, 2, 3);
    EXPECT_TRUE (Is (VECTOR::RotatedXYZ (v, 0), 1, 2, 3));
    // Component i is read from i + plane, wrapping round: plane 1 starts at y and gives (2, 3, 1).
    // Plane -1 undoes it.
    EXPECT_TRUE (Is (VECTOR::RotatedXYZ (v, 1), 2, 3, 1));
    EXPECT_TRUE (Is (VECTOR::RotatedXYZ (v, 2), 3, 1, 2));
    EXPECT_TRUE (Is (VECTOR::RotatedXYZ (v, -1), 3, 1, 2));
    EXPECT_TRUE (Is (VECTOR::RotatedXYZ (VECTOR::RotatedXYZ (v, 1), -1), 1, 2, 3));
    // Plane -4 does not act like -1: the first component comes out as 0.
    EXPECT_TRUE (Is (VECTOR::RotatedXYZ (v, -4), 0, 1, 2));
    EXPECT_EQ (v.GetRotated (1, 0), 2.0);
    for (int plane = -4; plane <= 3; ++plane)
    {
        const VECTOR r = VECTOR::RotatedXYZ (v, plane);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ (v.GetRotated (plane, i), r.Get (i)) << plane << ", " << i;
        // An index past z gives 0 in every one of these planes.
        EXPECT_EQ (v.GetRotated (plane, 3), 0.0);
    }
}

TEST (GeomVector, InterpolationAndIntersection)
{
    EXPECT_TRUE (Is (VECTOR::Lerp (VECTOR (0, 0, 0), VECTOR (2, 4, 8), 0.25), 0.5, 1, 2));
    Point3 out;
    (Point3 { 0, 0, 0 }).Lerp (Point3 { 2, 4, 8 }, out, 0.5);
    EXPECT_EQ (out.z, 4.0);

    const VECTOR a (0, 0, 0), b (2, 2, 2);
    // The VECTOR version returns z as 0, while the Point3 version below stores the height of the
    // crossing.
    EXPECT_TRUE (Is (VECTOR::IntersectAtZ (a, b, 1), 1, 1, 0));
    (Point3 { 0, 0, 0 }).IntersectAtZ (Point3 { 2, 2, 2 }, out, 1);
    EXPECT_EQ (out.x, 1.0);
    EXPECT_EQ (out.y, 1.0);
    EXPECT_EQ (out.z, 1.0);

    // A segment with both ends at z = 5 has no single crossing. Its XY midpoint (1, 2) is returned
    // for every height tried, even 5 itself, and here the Point3 version sets z to 0 too.
    for (double z : { 0.0, 5.0, -3.0 })
    {
        EXPECT_TRUE (Is (VECTOR::IntersectAtZ (VECTOR (0, 0, 5), VECTOR (2, 4, 5), z), 1, 2, 0));
        (Point3 { 0, 0, 5 }).IntersectAtZ (Point3 { 2, 4, 5 }, out, z);
        EXPECT_TRUE (Is (VECTOR (out), 1, 2, 0));
    }
    // An end exactly at the height gives its XY, the first end tested first.
    EXPECT_TRUE (Is (VECTOR::IntersectAtZ (VECTOR (1, 1, 3), VECTOR (5, 5, 7), 3), 1, 1, 0));
    EXPECT_TRUE (Is (VECTOR::IntersectAtZ (VECTOR (1, 1, 3), VECTOR (5, 5, 7), 7), 5, 5, 0));
    (Point3 { 1, 1, 3 }).IntersectAtZ (Point3 { 5, 5, 7 }, out, 7);
    EXPECT_TRUE (Is (VECTOR (out), 5, 5, 0));

    // The diagonals of a square of side 2 meet in its centre. The lines are intersected in XY
    // only, so z stays undefined.
    EXPECT_TRUE (Is (VECTOR::IntersectLines (VECTOR (0, 0, 0), VECTOR (2, 2, 0), VECTOR (0, 2, 0), VECTOR (2, 0, 0)), 1, 1, NaN));
    const VECTOR parallel = VECTOR::IntersectLines (VECTOR (0, 0, 0), VECTOR (1, 0, 0), VECTOR (0, 1, 0), VECTOR (1, 1, 0));
    // Parallel lines yield a fully undefined vector, which callers can detect with IsAnyDefined.
    EXPECT_FALSE (parallel.IsAnyDefined());
    // Rays at 45 degrees from x = 0 and 135 degrees from x = 4 meet halfway, at height 2. IsEqual
    // accepts the NaN in z because both sides have it.
    EXPECT_TRUE (VECTOR::IntersectRays (VECTOR (0, 0, 0), VECTOR (4, 0, 0), pi / 4, 3 * pi / 4).IsEqual (VECTOR (2, 2, NaN), 1e-12));
}

TEST (GeomVector, Units)
{
    EXPECT_TRUE (Is (VECTOR::MmToInch (VECTOR (25.4, 50.8, 0), true), 1, 2, 0));
    // With the flag false the values pass through unconverted.
    EXPECT_TRUE (Is (VECTOR::MmToInch (VECTOR (25.4, 50.8, 0), false), 25.4, 50.8, 0));
    EXPECT_TRUE (Is (VECTOR::InchToMm (VECTOR (1, 2, NaN), true), 25.4, 50.8, NaN));
}

TEST (GeomVector, PlainPointHasNoVirtualTable)
{
    // These conditions are checked at compile time, so a virtual method or extra field in Point3
    // would stop the build. VECTOR is one pointer larger, so an array of it cannot be read as
    // packed doubles.
    static_assert (sizeof (Point3) == 3 * sizeof (double), "three doubles only");
    static_assert (std::is_trivially_copyable<Point3>::value, "copied byte for byte");
    static_assert (sizeof (VECTOR) == sizeof (void*) + 3 * sizeof (double), "vtable and three doubles");
    static_assert (std::has_virtual_destructor<VECTOR>::value, "vectors are deleted through pointers");
    SUCCEED();
}
