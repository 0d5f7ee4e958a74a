#include "core/Position.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <thread>
#include <vector>

namespace
{
const double NaN = std::numeric_limits<double>::quiet_NaN();
const double inf = std::numeric_limits<double>::infinity();
const double dmax = std::numeric_limits<double>::max();

std::uint64_t Bits (double v)
{
    std::uint64_t b;
    std::memcpy (&b, &v, sizeof b);
    return b;
}

/** Compares axis by axis, NaN matching only NaN, with an absolute tolerance. */
::testing::AssertionResult AxesAre (const POSITION& p, std::vector<double> expected, double tol = 0.0)
{
    for (int i = 0; i < 9; ++i)
    {
        const double a = p.Get (i), e = expected[(size_t) i];
        const bool same = std::isnan (e) ? std::isnan (a) : (a == e || std::fabs (a - e) <= tol);
        if (! same)
            return ::testing::AssertionFailure() << "axis " << i << " is " << a << ", expected " << e;
    }
    return ::testing::AssertionSuccess();
}

POSITION OnlyAxis (int axis, double v)
{
    POSITION p (POSITION::Undefined());
    p[axis] = v;
    return p;
}
}

//==============================================================================
TEST (GeomPosition, ConstructionForms)
{
    EXPECT_TRUE (AxesAre (POSITION(), { 0, 0, 0, 0, 0, 0, 0, 0, 0 }));
    EXPECT_TRUE (AxesAre (POSITION (1.5, 2, 3), { 1.5, 2, 3, 0, 0, 0, 0, 0, 0 }));
    EXPECT_TRUE (AxesAre (POSITION (1, 2, 3, 4, 5, 6, 7, 8, 9), { 1, 2, 3, 4, 5, 6, 7, 8, 9 }));
    EXPECT_TRUE (AxesAre (POSITION (0.1f, 2.f, 3.f), { double (0.1f), 2, 3, 0, 0, 0, 0, 0, 0 }));
    EXPECT_TRUE (AxesAre (POSITION (std::int16_t (-7), std::int16_t (2), std::int16_t (3)), { -7, 2, 3, 0, 0, 0, 0, 0, 0 }));

    const float f9[9] = { 1, 2, 3, 4, 5, 6, 7, 8, 9.5f };
    const std::int32_t i9[9] = { -1, -2, -3, -4, -5, -6, -7, -8, 2147483647 };
    const std::int16_t s9[9] = { 1, 2, 3, 4, 5, 6, 7, 8, -32768 };
    EXPECT_TRUE (AxesAre (POSITION (f9), { 1, 2, 3, 4, 5, 6, 7, 8, 9.5 }));
    EXPECT_TRUE (AxesAre (POSITION (i9), { -1, -2, -3, -4, -5, -6, -7, -8, 2147483647.0 }));
    EXPECT_TRUE (AxesAre (POSITION (s9), { 1, 2, 3, 4, 5, 6, 7, 8, -32768 }));

    const char mask[9] = { 1, 0, 5, 0, 0, 0, 0, 0, 1 };
    EXPECT_TRUE (AxesAre (POSITION (mask), { 1, 0, 1, 0, 0, 0, 0, 0, 1 }));

    EXPECT_TRUE (AxesAre (POSITION (VECTOR (1, 2, 3)), { 1, 2, 3, 0, 0, 0, 0, 0, 0 }));
    EXPECT_TRUE (AxesAre (POSITION (VECTOR (1, 2, 3), VECTOR (4, 5, 6), VECTOR (7, 8, NaN)), { 1, 2, 3, 4, 5, 6, 7, 8, NaN }));

    AxisArray arr {};
    for (int i = 0; i < 9; ++i)
        arr[i] = i * 10.0;
    const POSITION fromArr (arr);
    AxisArray back {};
    fromArr.ToAxisArray (back);
    EXPECT_EQ (std::memcmp (&arr, &back, sizeof arr), 0);
}

TEST (GeomPosition, SetOfThreeKeepsOtherAxesWhileConstructorZeroesThem)
{
    POSITION p (1, 2, 3, 4, 5, 6, 7, 8, 9);
    p.Set (10, 20, 30);
    EXPECT_TRUE (AxesAre (p, { 10, 20, 30, 4, 5, 6, 7, 8, 9 }));
    EXPECT_TRUE (AxesAre (POSITION (10, 20, 30), { 10, 20, 30, 0, 0, 0, 0, 0, 0 }));

    p.Set (static_cast<const POSITION*> (nullptr));
    EXPECT_TRUE (AxesAre (p, { 10, 20, 30, 4, 5, 6, 7, 8, 9 }));
}

TEST (GeomPosition, UndefiningOperationsStoreTheQuietNaN)
{
    const std::uint64_t quiet = 0x7FF8000000000000ull;
    POSITION a (1, 2, 3, 4, 5, 6, 7, 8, 9);
    a[4] = inf;

    std::vector<POSITION> results = { POSITION::Undefined(), POSITION::SharedUndefined(),
                                      a.WithoutABC(), POSITION::Canonical (a),
                                      POSITION::DefinedAsZero (a), POSITION::KeepWhereDefined (a, a) };
    POSITION u;
    u.SetUndefined();
    results.push_back (u);
    POSITION z (0, 5, 0);
    z.ZeroToUndefined();
    results.push_back (z);

    const int undefinedAxis[] = { 0, 0, 3, 4, 4, 4, 0, 0 };
    for (size_t k = 0; k < results.size(); ++k)
        EXPECT_EQ (Bits (results[k][undefinedAxis[k]]), quiet) << "result " << k;
}

TEST (GeomPosition, IndexOutsideTheAxesTouchesNoPosition)
{
    POSITION p (1, 2, 3, 4, 5, 6, 7, 8, 9);
    const POSITION copy (p);
    for (int bad : { -1, 9, 100, -1000 })
    {
        p[bad] = 42.0;
        EXPECT_EQ (p[bad], 0.0);
        EXPECT_EQ (p.Get (bad), 0.0);
    }
    EXPECT_TRUE (AxesAre (p, { 1, 2, 3, 4, 5, 6, 7, 8, 9 }));
    EXPECT_TRUE (p == copy);

    EXPECT_FALSE (p.GetGroup (3).IsAnyDefined());
    EXPECT_FALSE (p.GetGroup (-1).IsAnyDefined());
    EXPECT_EQ (p.GetGroup (1), VECTOR (4, 5, 6));
    p.SetGroup (3, VECTOR (0, 0, 0));
    p.SetGroup (-1, VECTOR (0, 0, 0));
    EXPECT_TRUE (AxesAre (p, { 1, 2, 3, 4, 5, 6, 7, 8, 9 }));
    p.SetGroup (2, VECTOR (0, 0, 0));
    EXPECT_TRUE (AxesAre (p, { 1, 2, 3, 4, 5, 6, 0, 0, 0 }));
}

TEST (GeomPosition, GroupAccessAndWithForms)
{
    const POSITION p (1, 2, 3, 4, 5, 6, 7, 8, 9);
    EXPECT_TRUE (AxesAre (p.WithABC (VECTOR (-4, -5, -6)), { 1, 2, 3, -4, -5, -6, 7, 8, 9 }));
    EXPECT_TRUE (AxesAre (p.WithXYZ (VECTOR (0, 0, NaN)), { 0, 0, NaN, 4, 5, 6, 7, 8, 9 }));
    EXPECT_TRUE (AxesAre (p.WithoutUVW(), { 1, 2, 3, 4, 5, 6, NaN, NaN, NaN }));

    POSITION q (p);
    q.AddABC (VECTOR (1, 1, 1));
    q.AddW (1);
    q.ScaleX (10);
    q.SetOneXYZ();
    EXPECT_TRUE (AxesAre (q, { 1, 1, 1, 5, 6, 7, 7, 8, 10 }));

    const char mask[9] = { 0, 0, 0, 0, 0, 0, 1, 1, 1 };
    q.SetMasked (p, mask);
    q.SetMasked (POSITION::Zero(), nullptr);
    EXPECT_TRUE (AxesAre (q, { 1, 1, 1, 5, 6, 7, 7, 8, 9 }));
}

//==============================================================================
TEST (GeomPosition, EqualitySkipsAxesUndefinedOnBothSidesOnly)
{
    EXPECT_TRUE (POSITION::Undefined().IsEqual (POSITION::Undefined()));
    EXPECT_TRUE (POSITION::Undefined() == POSITION::Undefined());

    const POSITION x1 = OnlyAxis (0, 1.0);
    POSITION x1WithoutX (x1);
    x1WithoutX.SetX (NaN);
    EXPECT_FALSE (x1.IsEqual (x1WithoutX));
    EXPECT_FALSE (x1 == x1WithoutX);
    EXPECT_TRUE (x1 != x1WithoutX);

    // Both infinities are undefined, so they compare as "both not given".
    EXPECT_TRUE (OnlyAxis (0, inf) == OnlyAxis (0, -inf));
    EXPECT_FALSE (OnlyAxis (0, inf) == OnlyAxis (0, 1));

    struct Case { double a, b; bool isEqual, equalOperator; };
    const Case cases[] = {
        { 0.0, 1e-9, true, false },   // exactly the tolerance counts as equal
        { 0.0, 2e-9, false, false },
        { 0.0, 1e-12, true, false },  // the operator is in effect exact
        { 5.0, 5.0, true, true },
        { 0.0, -0.0, true, true },
    };
    for (const auto& c : cases)
    {
        const POSITION a = OnlyAxis (0, c.a), b = OnlyAxis (0, c.b);
        EXPECT_EQ (a.IsEqual (b), c.isEqual) << c.a << " vs " << c.b;
        EXPECT_EQ (a == b, c.equalOperator) << c.a << " vs " << c.b;
        EXPECT_EQ (a != b, ! c.equalOperator) << c.a << " vs " << c.b;
    }
    EXPECT_TRUE (OnlyAxis (3, 1.0).IsEqual (OnlyAxis (3, 1.4), 0.5));
    EXPECT_FALSE (OnlyAxis (3, 1.0).IsEqual (OnlyAxis (3, 1.6), 0.5));
}

TEST (GeomPosition, PredicatesTreatInfinityAsUndefinedButNotAsNaN)
{
    POSITION p (1, 2, 3, 4, 5, 6, 7, 8, 9);
    EXPECT_TRUE (p.IsDefined());
    p.SetB (inf);
    EXPECT_FALSE (p.IsDefined());
    EXPECT_FALSE (p.IsABCDefined());
    EXPECT_TRUE (p.IsXYZDefined());
    EXPECT_TRUE (p.IsXYUVDefined());
    EXPECT_FALSE (p.IsAnyNaN());

    POSITION allInf;
    for (int i = 0; i < 9; ++i)
        allInf[i] = inf;
    EXPECT_FALSE (allInf.IsAnyDefined());
    EXPECT_FALSE (allInf.IsAllNaN());
    EXPECT_TRUE (POSITION::Undefined().IsAllNaN());

    POSITION u (POSITION::Undefined());
    u.SetV (0.0);
    EXPECT_TRUE (u.IsAnyDefined());
    EXPECT_FALSE (u.IsUVDefined());
    u.SetU (0.0);
    EXPECT_TRUE (u.IsUVDefined());

    POSITION ext;
    EXPECT_FALSE (ext.IsAnyHighest());
    ext.SetC (dmax);
    EXPECT_TRUE (ext.IsAnyHighest());
    EXPECT_FALSE (ext.IsAnyLowest());
    ext.SetA (-dmax);
    EXPECT_TRUE (ext.IsAnyLowest());
}

TEST (GeomPosition, ZeroAndOneTestsFailOnAnUndefinedAxis)
{
    EXPECT_TRUE (POSITION (1e-9, -1e-9, 0).IsZero());
    EXPECT_FALSE (POSITION (2e-9, 0, 0).IsZero());
    POSITION p;
    p.SetW (NaN);
    EXPECT_FALSE (p.IsZero());
    EXPECT_TRUE (p.IsZeroXYZ());
    EXPECT_FALSE (p.IsZeroUVW());
    EXPECT_TRUE (POSITION::One().IsOne());
    POSITION o (POSITION::One());
    o.SetA (NaN);
    EXPECT_FALSE (o.IsOne());

    AxisArray arr {};
    EXPECT_TRUE (arr.IsZeroXYZ());
    arr[4] = NaN;
    EXPECT_FALSE (arr.IsZeroABC());
    EXPECT_TRUE (arr.IsZeroUVW());
}

TEST (GeomPosition, Masks)
{
    POSITION p (0, 2e-9, NaN, inf, -1, 1e-10, 0, 0, 0);
    char defined[9], isNan[9], nonZero[9];
    p.DefinedMask (defined);
    p.NaNMask (isNan);
    p.NonZeroMask (nonZero);
    const char expDefined[9] = { 1, 1, 0, 0, 1, 1, 1, 1, 1 };
    const char expNan[9] = { 0, 0, 1, 0, 0, 0, 0, 0, 0 };
    const char expNonZero[9] = { 0, 1, 0, 1, 1, 0, 0, 0, 0 };
    EXPECT_EQ (std::memcmp (defined, expDefined, 9), 0);
    EXPECT_EQ (std::memcmp (isNan, expNan, 9), 0);
    EXPECT_EQ (std::memcmp (nonZero, expNonZero, 9), 0);
}

//==============================================================================
TEST (GeomPosition, ArithmeticLetsUndefinedAxesThrough)
{
    const POSITION a (1, 2, NaN, 4, 5, 6, 7, 8, 9);
    const POSITION b (10, 20, 30, inf, 50, 60, 70, 80, 0);

    EXPECT_TRUE (AxesAre (a + b, { 11, 22, NaN, inf, 55, 66, 77, 88, 9 }));
    EXPECT_TRUE (AxesAre (b - a, { 9, 18, NaN, inf, 45, 54, 63, 72, -9 }));
    EXPECT_TRUE (AxesAre (a * b, { 10, 40, NaN, inf, 250, 360, 490, 640, 0 }));
    EXPECT_TRUE (AxesAre (a / b, { 0.1, 0.1, NaN, 0, 0.1, 0.1, 0.1, 0.1, inf }, 1e-15));
    EXPECT_TRUE (AxesAre (b - b, { 0, 0, 0, NaN, 0, 0, 0, 0, 0 }));   // inf − inf
    EXPECT_TRUE (AxesAre (-a, { -1, -2, NaN, -4, -5, -6, -7, -8, -9 }));
    EXPECT_TRUE (AxesAre (POSITION::Negated (a), { -1, -2, NaN, -4, -5, -6, -7, -8, -9 }));

    EXPECT_TRUE (AxesAre (2.0 * a, { 2, 4, NaN, 8, 10, 12, 14, 16, 18 }));
    EXPECT_TRUE (AxesAre (a * 2.0, { 2, 4, NaN, 8, 10, 12, 14, 16, 18 }));
    EXPECT_TRUE (AxesAre (1.0 + a, { 2, 3, NaN, 5, 6, 7, 8, 9, 10 }));
    EXPECT_TRUE (AxesAre (a - 1.0, { 0, 1, NaN, 3, 4, 5, 6, 7, 8 }));
    EXPECT_TRUE (AxesAre (a / 2.0, { 0.5, 1, NaN, 2, 2.5, 3, 3.5, 4, 4.5 }));

    // A vector acts on X, Y, Z only.
    const VECTOR v (1, 1, 1);
    EXPECT_TRUE (AxesAre (a + v, { 2, 3, NaN, 4, 5, 6, 7, 8, 9 }));
    EXPECT_TRUE (AxesAre (a - v, { 0, 1, NaN, 4, 5, 6, 7, 8, 9 }));
    EXPECT_TRUE (AxesAre (a * VECTOR (2, 3, 4), { 2, 6, NaN, 4, 5, 6, 7, 8, 9 }));
    EXPECT_TRUE (AxesAre (a / VECTOR (2, 4, 4), { 0.5, 0.5, NaN, 4, 5, 6, 7, 8, 9 }));

    POSITION c (a);
    c += b;
    c -= b;
    c *= 2.0;
    c /= 2.0;
    c += 1.0;
    c -= 1.0;
    EXPECT_TRUE (AxesAre (c, { 1, 2, NaN, NaN, 5, 6, 7, 8, 9 }));

    AxisArray factors {};
    for (int i = 0; i < 9; ++i)
        factors[i] = i;
    EXPECT_TRUE (AxesAre (factors * a, { 0, 2, NaN, 12, 20, 30, 42, 56, 72 }));
}

TEST (GeomPosition, ElementWiseFunctions)
{
    const POSITION p (-3, 0, NaN, 2, -0.0, inf, -inf, 0.5, -5);
    EXPECT_TRUE (AxesAre (POSITION::Abs (p), { 3, 0, NaN, 2, 0, inf, inf, 0.5, 5 }));
    EXPECT_TRUE (AxesAre (POSITION::Sign (p), { -1, 0, 0, 1, 0, 0, 0, 1, -1 }));
    EXPECT_TRUE (AxesAre (POSITION::Reciprocal (p), { -1.0 / 3, inf, NaN, 0.5, -inf, 0, -0.0, 2, -0.2 }));

    POSITION c (-5, 1, NaN, 0, 3, -1, inf, 2, -2);
    c.ClampMagnitude (2);
    EXPECT_TRUE (AxesAre (c, { -2, 1, NaN, 0, 2, -1, inf, 2, -2 }));
}

TEST (GeomPosition, DefinednessInPlace)
{
    const POSITION here (1, 2, 3, 4, NaN, NaN, NaN, NaN, NaN);
    const POSITION src (10, NaN, 30, NaN, 50, inf, 70, NaN, 90);

    struct Case { const char* name; void (POSITION::*op) (const POSITION&); std::vector<double> expected; };
    const Case cases[] = {
        { "SetDefined", &POSITION::SetDefined, { 10, 2, 30, 4, 50, NaN, 70, NaN, 90 } },
        { "TakeUndefined", &POSITION::TakeUndefined, { 1, NaN, 3, NaN, NaN, NaN, NaN, NaN, NaN } },
        { "FillUndefined", &POSITION::FillUndefined, { 1, 2, 3, 4, 50, inf, 70, NaN, 90 } },
        { "ReplaceDefined", &POSITION::ReplaceDefined, { 10, NaN, 30, NaN, NaN, NaN, NaN, NaN, NaN } },
    };
    for (const auto& c : cases)
    {
        POSITION p (here);
        (p.*c.op) (src);
        EXPECT_TRUE (AxesAre (p, c.expected)) << c.name;
    }

    // The pointer forms: a null pointer changes nothing, an AxisArray acts like a position.
    AxisArray arr {};
    src.ToAxisArray (arr);
    POSITION p (here), q (here);
    p.FillUndefined (static_cast<const POSITION*> (nullptr));
    p.SetDefined (static_cast<const AxisArray*> (nullptr));
    EXPECT_TRUE (AxesAre (p, { 1, 2, 3, 4, NaN, NaN, NaN, NaN, NaN }));
    p.SetDefined (&arr);
    q.SetDefined (&src);
    EXPECT_TRUE (p.IsEqual (q));

    POSITION m (here);
    const char mask[9] = { 0, 0, 0, 0, 1, 1, 0, 0, 0 };
    m.FillUndefined (src, mask);
    m.FillUndefined (src, nullptr);
    EXPECT_TRUE (AxesAre (m, { 1, 2, 3, 4, 50, inf, NaN, NaN, NaN }));

    POSITION z (NaN, inf, 1e-13, 9e-14, 0.0, -0.0, -9e-14, -1e-13, 5);
    z.ZeroToUndefined();
    EXPECT_TRUE (AxesAre (z, { NaN, inf, 1e-13, NaN, NaN, NaN, NaN, -1e-13, 5 }));
    z.UndefinedToZero();
    EXPECT_TRUE (AxesAre (z, { 0, 0, 1e-13, 0, 0, 0, 0, -1e-13, 5 }));
}

TEST (GeomPosition, DerivedAndCombinedPositions)
{
    const POSITION p (1, inf, NaN, 4, 0, 0, 0, 0, 0);
    EXPECT_TRUE (AxesAre (POSITION::UndefinedAsZero (p), { 1, 0, 0, 4, 0, 0, 0, 0, 0 }));
    EXPECT_TRUE (AxesAre (POSITION::UndefinedAsOne (p), { 1, 1, 1, 4, 0, 0, 0, 0, 0 }));
    EXPECT_TRUE (AxesAre (POSITION::DefinedAsOne (p), { 1, NaN, NaN, 1, 1, 1, 1, 1, 1 }));
    EXPECT_TRUE (AxesAre (POSITION::DefinedFlags (p), { 1, 0, 0, 1, 1, 1, 1, 1, 1 }));
    EXPECT_TRUE (AxesAre (POSITION::Canonical (p), { 1, NaN, NaN, 4, 0, 0, 0, 0, 0 }));

    const POSITION a (1, 2, 3, 4, 5, 6, 7, 8, 9);
    const POSITION b (NaN, 20, NaN, 40, NaN, 60, NaN, 80, NaN);
    EXPECT_TRUE (AxesAre (POSITION::Combine (b, a), { 1, 20, 3, 40, 5, 60, 7, 80, 9 }));
    EXPECT_TRUE (AxesAre (POSITION::KeepWhereDefined (a, b), { NaN, 2, NaN, 4, NaN, 6, NaN, 8, NaN }));
    EXPECT_TRUE (AxesAre (POSITION::KeepWhereDefinedOrZero (a, b), { 0, 2, 0, 4, 0, 6, 0, 8, 0 }));
    EXPECT_TRUE (AxesAre (POSITION::MaskedBy (a, b), { 0, 2, 0, 4, 0, 6, 0, 8, 0 }));
    EXPECT_TRUE (AxesAre (POSITION::KeepWhereDefinedOrOne (a, b), { 1, 2, 1, 4, 1, 6, 1, 8, 1 }));
    EXPECT_TRUE (AxesAre (POSITION::KeepWhereUndefined (a, b), { 1, NaN, 3, NaN, 5, NaN, 7, NaN, 9 }));
    EXPECT_TRUE (AxesAre (POSITION::KeepWhereUndefinedOrZero (a, b), { 1, 0, 3, 0, 5, 0, 7, 0, 9 }));
    EXPECT_TRUE (AxesAre (POSITION::KeepWhereUndefinedOrOne (a, b), { 1, 1, 3, 1, 5, 1, 7, 1, 9 }));
}

TEST (GeomPosition, ToIntArrayTruncatesAndClamps)
{
    const POSITION p (1.9, -1.9, NaN, inf, -inf, 3e9, -3e9, 2147483647.0, -0.5);
    std::int32_t out[9];
    p.ToIntArray (out);
    const std::int32_t expected[9] = { 1, -1, 0, 0, 0, 2147483647, -2147483647 - 1, 2147483647, 0 };
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ (out[i], expected[i]) << "axis " << i;

    POSITION back;
    back.Set (out);
    EXPECT_TRUE (AxesAre (back, { 1, -1, 0, 0, 0, 2147483647.0, -2147483648.0, 2147483647.0, 0 }));
}

//==============================================================================
TEST (GeomPosition, RunningExtentsBoundTheDefinedValues)
{
    POSITION lo, hi;
    lo.SetHighest();
    hi.SetLowest();
    const POSITION samples[] = {
        POSITION (1, 5, -2, 0, NaN, 0, 0, 0, 0),
        POSITION (-3, 7, NaN, 0, NaN, 0, 0, 0, 0),
        POSITION (2, -1, 4, 0, NaN, 0, 0, 0, 0),
    };
    for (const auto& s : samples)
    {
        lo.Min (s);
        hi.Max (s);
    }
    EXPECT_TRUE (AxesAre (lo, { -3, -1, -2, 0, dmax, 0, 0, 0, 0 }));
    EXPECT_TRUE (AxesAre (hi, { 2, 7, 4, 0, -dmax, 0, 0, 0, 0 }));

    POSITION loZero (lo);
    lo.LimitsToUndefined();
    hi.LimitsToUndefined();
    loZero.LimitsToZero();
    EXPECT_TRUE (AxesAre (lo, { -3, -1, -2, 0, NaN, 0, 0, 0, 0 }));
    EXPECT_TRUE (AxesAre (hi, { 2, 7, 4, 0, NaN, 0, 0, 0, 0 }));
    EXPECT_TRUE (AxesAre (loZero, { -3, -1, -2, 0, 0, 0, 0, 0, 0 }));

    // A tenth of the largest double is the limit, not the largest itself.
    POSITION r (2e307, -2e307, 1.7e307, 0, 0, 0, 0, 0, 0);
    r.ReplaceLimits (POSITION::One() * -1.0, POSITION::One());
    EXPECT_TRUE (AxesAre (r, { 1, -1, 1.7e307, 0, 0, 0, 0, 0, 0 }));
    POSITION chained (-2e307, 0, 0, 0, 0, 0, 0, 0, 0);
    chained.ReplaceLimits (POSITION::One() * 3e307, POSITION::One() * 5.0);
    EXPECT_EQ (chained.Get (0), 5.0);   // low's value was itself beyond the high limit
}

TEST (GeomPosition, MaskedExtentsWithFallback)
{
    const char mask[9] = { 1, 1, 0, 0, 0, 0, 0, 0, 0 };
    const POSITION other (-5, 5, -5, -5, 5, 5, 5, 5, 5);
    const POSITION fallback (-9, -9, -1, NaN, -9, 9, 9, 9, 9);

    POSITION lo (0, 0, 0, 0, 0, 0, 0, 0, NaN);
    lo.Min (other, mask, fallback);
    EXPECT_TRUE (AxesAre (lo, { -5, 0, -1, 0, -9, 0, 0, 0, NaN }));

    POSITION hi (0, 0, 0, 0, 0, 0, 0, 0, NaN);
    hi.Max (other, mask, fallback);
    EXPECT_TRUE (AxesAre (hi, { 0, 5, 0, 0, 0, 9, 9, 9, NaN }));

    POSITION untouched (0, 0, 0, 0, 0, 0, 0, 0, 0);
    untouched.Min (other, nullptr, fallback);
    untouched.Max (other, nullptr);
    EXPECT_TRUE (untouched.IsZero());
    untouched.Min (other, mask);
    EXPECT_TRUE (AxesAre (untouched, { -5, 0, 0, 0, 0, 0, 0, 0, 0 }));

    EXPECT_EQ (POSITION (1, 9, -4, 0, 0, 0, 0, 0, 2).MaxValue(), 9.0);
    EXPECT_EQ (POSITION (1, 9, -4, 0, 0, 0, 0, 0, 2).MinValue(), -4.0);
}

TEST (GeomPosition, MetricsAndInterpolation)
{
    const POSITION p (3, 4, 0, 0, 0, 12, 1, 2, 2);
    EXPECT_DOUBLE_EQ (p.LengthXYZ(), 5.0);
    EXPECT_DOUBLE_EQ (p.LengthABC(), 12.0);
    EXPECT_DOUBLE_EQ (p.LengthUVW(), 3.0);
    EXPECT_DOUBLE_EQ (p.Length(), std::sqrt (25.0 + 144.0 + 9.0));
    EXPECT_DOUBLE_EQ (p.Distance (POSITION()), p.Length());
    EXPECT_EQ (POSITION::GroupDistances (p, POSITION()), VECTOR (5, 12, 3));
    EXPECT_TRUE (std::isnan (POSITION (NaN, 0, 0).Length()));

    POSITION s (p);
    s.SetLengthXYZ (10);
    s.SetLengthABC (0);
    EXPECT_TRUE (AxesAre (s, { 6, 8, 0, 0, 0, 0, 1, 2, 2 }, 1e-12));
    POSITION z;
    z.SetLengthUVW (5);
    EXPECT_TRUE (z.IsZero());

    EXPECT_TRUE (AxesAre (POSITION::Lerp (POSITION(), p, 0.5), { 1.5, 2, 0, 0, 0, 6, 0.5, 1, 1 }));
}

TEST (GeomPosition, PlaneRotationAndGroupMoves)
{
    const POSITION p (1, 2, 3, 4, 5, 6, 7, 8, 9);
    POSITION r (p);
    r.RotateXYZ (1);
    EXPECT_TRUE (AxesAre (r, { 2, 3, 1, 4, 5, 6, 7, 8, 9 }));
    r.RotateXYZ (-1);
    EXPECT_TRUE (AxesAre (r, { 1, 2, 3, 4, 5, 6, 7, 8, 9 }));

    struct Case { int shift; std::vector<double> xyz; };
    const Case cases[] = {
        { 0, { 1, 2, 3 } }, { 1, { 2, 3, 1 } }, { 2, { 3, 1, 2 } }, { 3, { 1, 2, 3 } },
        { -1, { 3, 1, 2 } }, { -2, { 2, 3, 1 } }, { -3, { 1, 2, 3 } },
        { -4, { 0, 1, 2 } },   // remainders −1, 0, 1: the negative one reads as 0
    };
    for (const auto& c : cases)
    {
        POSITION q (p);
        q.RotateXYZ (c.shift);
        EXPECT_TRUE (AxesAre (q, { c.xyz[0], c.xyz[1], c.xyz[2], 4, 5, 6, 7, 8, 9 })) << "shift " << c.shift;
        // GetRotated reads the same position without building it.
        for (int i = 0; i < 9; ++i)
            EXPECT_EQ (p.GetRotated (c.shift, i), q.Get (i)) << "shift " << c.shift << " index " << i;
        EXPECT_EQ (p.GetRotated (c.shift, 9), 0.0);
        EXPECT_EQ (p.GetRotated (c.shift, -1), 0.0);
    }

    EXPECT_TRUE (AxesAre (POSITION::SwapXYZUVW (p), { 7, 8, 9, 4, 5, 6, 1, 2, 3 }));
    EXPECT_TRUE (AxesAre (POSITION::SwapXYZAndUVW (p), { 7, 8, 9, 4, 5, 6, 1, 2, 3 }));
    EXPECT_TRUE (AxesAre (POSITION::CopyXYZToUVW (p), { 1, 2, 3, 4, 5, 6, 1, 2, 3 }));
    EXPECT_TRUE (AxesAre (POSITION::CopyUVWToXYZ (p), { 7, 8, 9, 4, 5, 6, 7, 8, 9 }));
}

TEST (GeomPosition, UnitConversionLeavesRotaryAxes)
{
    const POSITION p (25.4, 50.8, NaN, 90, -45, 1, 254, 2.54, 0);
    EXPECT_TRUE (AxesAre (POSITION::MmToInch (p, true), { 1, 2, NaN, 90, -45, 1, 10, 0.1, 0 }, 1e-15));
    EXPECT_TRUE (AxesAre (POSITION::MmToInch (p, false), { 25.4, 50.8, NaN, 90, -45, 1, 254, 2.54, 0 }));
    EXPECT_TRUE (AxesAre (POSITION::InchToMm (POSITION (1, 2, 3, 90, 0, 0, 10, 0, 0), true),
                          { 25.4, 50.8, 76.2, 90, 0, 0, 254, 0, 0 }, 1e-12));
    EXPECT_TRUE (POSITION::InchToMm (POSITION::MmToInch (p, true), true).IsEqual (p));
}

//==============================================================================
TEST (GeomPosition, SharedPositionsAreCreatedOnceAcrossThreads)
{
    std::vector<std::thread> threads;
    std::atomic<const POSITION*> seen[4] {};
    std::atomic<bool> allRight { true };
    for (int t = 0; t < 4; ++t)
    {
        threads.emplace_back ([t, &seen, &allRight]
        {
            const POSITION& u = POSITION::SharedUndefined();
            if (! u.IsAllNaN() || ! POSITION::SharedZero().IsZero() || ! POSITION::SharedOne().IsOne())
                allRight = false;
            seen[t] = &u;
        });
    }
    for (auto& th : threads)
        th.join();
    EXPECT_TRUE (allRight);
    for (int t = 1; t < 4; ++t)
        EXPECT_EQ (seen[t].load(), seen[0].load());
}

TEST (GeomPosition, LayoutIsNineDoublesBehindTheVirtualTable)
{
    static_assert (std::has_virtual_destructor<POSITION>::value, "positions are deleted through pointers");
    static_assert (sizeof (POSITION) == sizeof (void*) + 9 * sizeof (double), "nine doubles and nothing else");
    static_assert (std::is_nothrow_copy_constructible<POSITION>::value, "copies are plain");
    SUCCEED();
}
