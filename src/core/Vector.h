#pragma once

#include "core/GeomValue.h"
#include "core/Matrix4x4.h"
#include "core/Point3.h"

#include <cmath>
#include <string>
#include <type_traits>

/** The three-component value of doubles (x, y, z) that the geometry code computes
    with: a direction, one axis group of a position, an arc centre, a normal, a
    per-axis factor or a bounding-box corner.

    A component that is not finite means "not given". Arithmetic lets such
    components through unchanged in kind; comparisons skip a component that is
    undefined on both sides; the zero and one tests ignore undefined components;
    the text forms leave them out. Angles are in radians unless a name says
    otherwise. The class is polymorphic only so that vectors may be owned and
    deleted through pointers; it owns nothing. */
class VECTOR
{
public:
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;

    //==============================================================================
    VECTOR() noexcept = default;
    VECTOR (double xIn, double yIn, double zIn) noexcept : x (xIn), y (yIn), z (zIn) {}

    /** Three floats widened to double. A template so that integer arguments keep
        choosing the double form instead of being ambiguous. */
    template <typename F, typename = typename std::enable_if<std::is_same<F, float>::value>::type>
    VECTOR (F xIn, F yIn, F zIn) noexcept : x (xIn), y (yIn), z (zIn) {}

    /** x, y, z from three consecutive floats (the leading fields of a float vertex record). */
    explicit VECTOR (const float* xyz) noexcept : x (xyz[0]), y (xyz[1]), z (xyz[2]) {}
    VECTOR (const Point3& p) noexcept : x (p.x), y (p.y), z (p.z) {}
    /** Copy of the pointed-to vector; a null pointer gives (0, 0, 0). */
    explicit VECTOR (const VECTOR* v) noexcept
    {
        if (v != nullptr)
            Set (*v);
    }

    VECTOR (const VECTOR&) noexcept = default;
    VECTOR& operator= (const VECTOR&) noexcept = default;
    virtual ~VECTOR() = default;

    /** Copies when the pointer is not null; a null pointer leaves the vector unchanged. */
    VECTOR& operator= (const VECTOR* v) noexcept { Set (v); return *this; }

    void Set (const VECTOR& v) noexcept { x = v.x; y = v.y; z = v.z; }
    void Set (const VECTOR* v) noexcept { if (v != nullptr) Set (*v); }
    void Set (double xIn, double yIn, double zIn) noexcept { x = xIn; y = yIn; z = zIn; }
    void Set (const Point3& p) noexcept { x = p.x; y = p.y; z = p.z; }
    void ToPoint3 (Point3& out) const noexcept { out.x = x; out.y = y; out.z = z; }

    //==============================================================================
    static VECTOR Zero() noexcept { return { 0.0, 0.0, 0.0 }; }
    static VECTOR One() noexcept { return { 1.0, 1.0, 1.0 }; }
    static VECTOR Undefined() noexcept { const double n = Corvantix::GeomValue::Undefined(); return { n, n, n }; }
    /** Start value of a running minimum. */
    static VECTOR Highest() noexcept { const double h = Corvantix::GeomValue::largest; return { h, h, h }; }
    /** Start value of a running maximum. */
    static VECTOR Lowest() noexcept { const double l = -Corvantix::GeomValue::largest; return { l, l, l }; }

    void SetZero() noexcept { *this = Zero(); }
    void SetOne() noexcept { *this = One(); }
    void SetUndefined() noexcept { *this = Undefined(); }
    void SetHighest() noexcept { *this = Highest(); }
    void SetLowest() noexcept { *this = Lowest(); }
    /** The same as SetHighest, under the name some callers use. */
    void SetMax() noexcept { SetHighest(); }

    /** Tolerance of the == and != operators (in effect exact). */
    static constexpr double ExactEpsilon() noexcept { return 1e-100; }
    /** Tolerance of IsEqual without an explicit tolerance, IsZero and IsOne. */
    static constexpr double Epsilon() noexcept { return 1e-9; }

    //==============================================================================
    /** x, y or z for 0, 1 or 2. Any other index gives a spare value that belongs
        to no vector (reset to 0 on every such access), so a bad index never
        changes this vector. */
    double& operator[] (int i) noexcept
    {
        switch (i)
        {
            case 0: return x;
            case 1: return y;
            case 2: return z;
            default: return SpareComponent();
        }
    }

    /** Component 0, 1 or 2; 0 for any other index. */
    double Get (int i) const noexcept
    {
        switch (i)
        {
            case 0: return x;
            case 1: return y;
            case 2: return z;
            default: return 0.0;
        }
    }
    double operator[] (int i) const noexcept { return Get (i); }

    void SetX (double v) noexcept { x = v; }
    void SetY (double v) noexcept { y = v; }
    void SetZ (double v) noexcept { z = v; }
    void AddX (double v) noexcept { x += v; }
    void AddY (double v) noexcept { y += v; }
    void AddZ (double v) noexcept { z += v; }
    void ScaleX (double f) noexcept { x *= f; }
    void ScaleY (double f) noexcept { y *= f; }
    void ScaleZ (double f) noexcept { z *= f; }

    /** The component that stands at position index (0 to 2) after RotateXYZ (plane);
        0 for an index outside 0 to 2. */
    double GetRotated (int plane, int index) const noexcept
    {
        if (index < 0 || index > 2)
            return 0.0;
        if (plane == 0)
            return Get (index);
        return RotatedSource (index + plane + 3);
    }

    //==============================================================================
    VECTOR& operator+= (const VECTOR& b) noexcept { x += b.x; y += b.y; z += b.z; return *this; }
    VECTOR& operator-= (const VECTOR& b) noexcept { x -= b.x; y -= b.y; z -= b.z; return *this; }
    VECTOR& operator*= (const VECTOR& b) noexcept { x *= b.x; y *= b.y; z *= b.z; return *this; }
    VECTOR& operator/= (const VECTOR& b) noexcept { x /= b.x; y /= b.y; z /= b.z; return *this; }
    VECTOR& operator+= (double s) noexcept { x += s; y += s; z += s; return *this; }
    VECTOR& operator-= (double s) noexcept { x -= s; y -= s; z -= s; return *this; }
    VECTOR& operator*= (double s) noexcept { x *= s; y *= s; z *= s; return *this; }
    VECTOR& operator/= (double s) noexcept { x /= s; y /= s; z /= s; return *this; }

    VECTOR operator+ (const VECTOR& b) const noexcept { return { x + b.x, y + b.y, z + b.z }; }
    VECTOR operator- (const VECTOR& b) const noexcept { return { x - b.x, y - b.y, z - b.z }; }
    VECTOR operator* (const VECTOR& b) const noexcept { return { x * b.x, y * b.y, z * b.z }; }
    VECTOR operator/ (const VECTOR& b) const noexcept { return { x / b.x, y / b.y, z / b.z }; }
    VECTOR operator+ (double s) const noexcept { return { x + s, y + s, z + s }; }
    VECTOR operator- (double s) const noexcept { return { x - s, y - s, z - s }; }
    VECTOR operator* (double s) const noexcept { return { x * s, y * s, z * s }; }
    VECTOR operator/ (double s) const noexcept { return { x / s, y / s, z / s }; }
    /** Every sign bit flipped, so 0 becomes −0. */
    VECTOR operator-() const noexcept { return { -x, -y, -z }; }

    static VECTOR Add (const VECTOR& a, const VECTOR& b) noexcept { return a + b; }
    static VECTOR Subtract (const VECTOR& a, const VECTOR& b) noexcept { return a - b; }
    /** a + b; all NaN when either pointer is null. */
    static VECTOR Add (const VECTOR* a, const VECTOR* b) noexcept
    {
        return (a != nullptr && b != nullptr) ? *a + *b : Undefined();
    }
    /** a − b; all NaN when either pointer is null. */
    static VECTOR Subtract (const VECTOR* a, const VECTOR* b) noexcept
    {
        return (a != nullptr && b != nullptr) ? *a - *b : Undefined();
    }

    //==============================================================================
    bool IsDefined() const noexcept { return Def (x) && Def (y) && Def (z); }
    bool IsAnyDefined() const noexcept { return Def (x) || Def (y) || Def (z); }

    /** Copy with every undefined component, infinities included, made the quiet NaN. */
    static VECTOR CleanUndefined (const VECTOR& v) noexcept { return Map (v, [] (double c) { return Def (c) ? c : Nan(); }); }
    static VECTOR ZeroForUndefined (const VECTOR& v) noexcept { return Map (v, [] (double c) { return Def (c) ? c : 0.0; }); }
    static VECTOR OneForUndefined (const VECTOR& v) noexcept { return Map (v, [] (double c) { return Def (c) ? c : 1.0; }); }
    /** 0 where v is defined, the quiet NaN elsewhere. */
    static VECTOR ZeroWhereDefined (const VECTOR& v) noexcept { return Map (v, [] (double c) { return Def (c) ? 0.0 : Nan(); }); }
    /** 1 where v is defined, the quiet NaN elsewhere. */
    static VECTOR OneWhereDefined (const VECTOR& v) noexcept { return Map (v, [] (double c) { return Def (c) ? 1.0 : Nan(); }); }
    /** 1 where v is defined, 0 elsewhere. */
    static VECTOR DefinedMask (const VECTOR& v) noexcept { return Map (v, [] (double c) { return Def (c) ? 1.0 : 0.0; }); }
    /** Each component from v where it is defined, else from the fallback. */
    static VECTOR FillUndefined (const VECTOR& v, const VECTOR& fallback) noexcept
    {
        return { Def (v.x) ? v.x : fallback.x, Def (v.y) ? v.y : fallback.y, Def (v.z) ? v.z : fallback.z };
    }

    //==============================================================================
    /** Equal when every component matches within 1e-100; a component undefined in
        both vectors is skipped, and an undefined one never matches a defined one. */
    bool operator== (const VECTOR& b) const noexcept { return IsEqual (b, ExactEpsilon()); }
    bool operator!= (const VECTOR& b) const noexcept { return ! (*this == b); }
    bool IsEqual (const VECTOR& b) const noexcept { return IsEqual (b, Epsilon()); }
    bool IsEqual (const VECTOR& b, double tolerance) const noexcept
    {
        using Corvantix::GeomValue::Matches;
        return Matches (x, b.x, tolerance) && Matches (y, b.y, tolerance) && Matches (z, b.z, tolerance);
    }

    /** False as soon as a defined component has a magnitude above 1e-9; undefined
        components are ignored (unlike POSITION::IsZero). */
    bool IsZero() const noexcept { return NearOrUndefined (x, 0.0) && NearOrUndefined (y, 0.0) && NearOrUndefined (z, 0.0); }
    /** False as soon as a defined component differs from 1 by more than 1e-9. */
    bool IsOne() const noexcept { return NearOrUndefined (x, 1.0) && NearOrUndefined (y, 1.0) && NearOrUndefined (z, 1.0); }
    /** True when x² + y² + z² lies within [(1 − tolerance)², (1 + tolerance)²]. */
    bool IsUnit (double tolerance) const noexcept
    {
        const double sq = x * x + y * y + z * z;
        const double lo = 1.0 - tolerance, hi = 1.0 + tolerance;
        return sq >= lo * lo && sq <= hi * hi;
    }

    //==============================================================================
    double Length() const noexcept { return std::sqrt (x * x + y * y + z * z); }
    double Distance (const VECTOR& b) const noexcept { return (*this - b).Length(); }
    /** √(dx² + dy²); z is ignored. */
    double DistanceXY (const VECTOR& b) const noexcept
    {
        const double dx = x - b.x, dy = y - b.y;
        return std::sqrt (dx * dx + dy * dy);
    }
    /** Distance over the components defined in both vectors; 0 when there is none. */
    double DistanceDefined (const VECTOR& b) const noexcept
    {
        double sum = 0.0;
        for (int i = 0; i < 3; ++i)
        {
            const double a = Get (i), c = b.Get (i);
            if (Def (a) && Def (c))
                sum += (a - c) * (a - c);
        }
        return std::sqrt (sum);
    }
    double MaxComponent() const noexcept { double r = x; if (y > r) r = y; if (z > r) r = z; return r; }
    double MinComponent() const noexcept { double r = x; if (y < r) r = y; if (z < r) r = z; return r; }
    /** The component magnitudes (sign bits cleared). */
    static VECTOR Abs (const VECTOR& v) noexcept { return { std::fabs (v.x), std::fabs (v.y), std::fabs (v.z) }; }
    double Dot (const VECTOR& b) const noexcept { return x * b.x + y * b.y + z * b.z; }
    static VECTOR Cross (const VECTOR& a, const VECTOR& b) noexcept
    {
        return { a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x };
    }
    static VECTOR Cross (const Point3& a, const Point3& b) noexcept { return Cross (VECTOR (a), VECTOR (b)); }

    /** Scales the vector in place to the given length; a vector of length 0 stays unchanged. */
    void SetLength (double length) noexcept
    {
        const double l = Length();
        if (l != 0.0)
            *this *= length / l;
    }
    /** v scaled to the given length; a vector of length 0 gives (0, 0, 0). */
    static VECTOR WithLength (const VECTOR& v, double length) noexcept
    {
        const double l = v.Length();
        return l != 0.0 ? v * (length / l) : Zero();
    }

    //==============================================================================
    /** Angle in radians between this vector and b, in [0, π]. The cosine is
        clamped into [−1, 1] so that rounding never makes acos fail; a zero-length
        operand gives NaN. */
    double AngleBetween (const VECTOR& b) const noexcept
    {
        bool ignored;
        return AngleBetween (b, ignored);
    }
    /** As AngleBetween; outOfRange is cleared first and set when the cosine lies
        beyond ±1.00001, that is when the inputs were not sound. */
    double AngleBetween (const VECTOR& b, bool& outOfRange) const noexcept
    {
        outOfRange = false;
        double c = Dot (b) / (Length() * b.Length());
        if (c > 1.0)
        {
            outOfRange = c > 1.00001;
            c = 1.0;
        }
        else if (c < -1.0)
        {
            outOfRange = c < -1.00001;
            c = -1.0;
        }
        return std::acos (c);
    }
    /** The same, under the name some callers use. */
    double Angle (const VECTOR& b, bool& outOfRange) const noexcept { return AngleBetween (b, outOfRange); }
    /** The angle at vertex between the directions to this vector and to b. */
    double AngleAt (const VECTOR& b, const VECTOR& vertex) const noexcept { return (*this - vertex).AngleBetween (b - vertex); }
    /** (cos angle, sin angle, NaN): an XY direction with z undefined. */
    static VECTOR FromAngle (double angle) noexcept { return { std::cos (angle), std::sin (angle), Nan() }; }

    //==============================================================================
    // Rotations are right-handed about the named axis, angles in radians.
    static VECTOR RotatedX (const VECTOR& v, double a) noexcept
    {
        const double c = std::cos (a), s = std::sin (a);
        return { v.x, v.y * c - v.z * s, v.y * s + v.z * c };
    }
    static VECTOR RotatedY (const VECTOR& v, double a) noexcept
    {
        const double c = std::cos (a), s = std::sin (a);
        return { v.x * c + v.z * s, v.y, -v.x * s + v.z * c };
    }
    static VECTOR RotatedZ (const VECTOR& v, double a) noexcept
    {
        const double c = std::cos (a), s = std::sin (a);
        return { v.x * c - v.y * s, v.x * s + v.y * c, v.z };
    }
    void RotateZ (double a) noexcept { *this = RotatedZ (*this, a); }

    /** Fills the matrix of the rotation by angle about this vector as axis. The
        axis is taken as unit length and not normalised (the caller normalises).
        This is the axis-angle (Rodrigues) form for column vectors, the form that
        Transform applies. */
    void RotationMatrix (double angle, Matrix4x4& matrix) const noexcept
    {
        const double c = std::cos (angle), s = std::sin (angle), k = 1.0 - c;
        double* m = matrix.m;
        m[0] = c + k * x * x;      m[1] = k * x * y - s * z;  m[2] = k * x * z + s * y;  m[3] = 0.0;
        m[4] = k * x * y + s * z;  m[5] = c + k * y * y;      m[6] = k * y * z - s * x;  m[7] = 0.0;
        m[8] = k * x * z - s * y;  m[9] = k * y * z + s * x;  m[10] = c + k * z * z;     m[11] = 0.0;
        m[12] = 0.0;               m[13] = 0.0;               m[14] = 0.0;               m[15] = 1.0;
    }
    /** The upper-left 3×3 part of the matrix applied to v; the rest is ignored. */
    static VECTOR Transform (const VECTOR& v, const Matrix4x4& matrix) noexcept
    {
        const double* m = matrix.m;
        return { m[0] * v.x + m[1] * v.y + m[2] * v.z,
                 m[4] * v.x + m[5] * v.y + m[6] * v.z,
                 m[8] * v.x + m[9] * v.y + m[10] * v.z };
    }

    /** Cyclic exchange of the components for a working plane: plane 0 changes
        nothing, 1 gives (y, z, x), 2 gives (z, x, y) and negative planes undo the
        positive ones. A source index whose remainder is negative reads as 0. */
    void RotateXYZ (int plane) noexcept
    {
        if (plane == 0)
            return;
        const VECTOR old (*this);
        x = old.RotatedSource (plane + 3);
        y = old.RotatedSource (plane + 4);
        z = old.RotatedSource (plane + 5);
    }
    static VECTOR RotatedXYZ (const VECTOR& v, int plane) noexcept
    {
        VECTOR r (v);
        r.RotateXYZ (plane);
        return r;
    }

    //==============================================================================
    static VECTOR Lerp (const VECTOR& a, const VECTOR& b, double t) noexcept { return a * (1.0 - t) + b * t; }

    /** The XY point where segment a–b passes height z, with z component 0. Equal
        end heights give the XY midpoint; an end exactly at height z gives its XY
        (a tested before b); otherwise x and y are interpolated. */
    static VECTOR IntersectAtZ (const VECTOR& a, const VECTOR& b, double height) noexcept
    {
        if (a.z == b.z)
            return { (a.x + b.x) * 0.5, (a.y + b.y) * 0.5, 0.0 };
        if (a.z == height)
            return { a.x, a.y, 0.0 };
        if (b.z == height)
            return { b.x, b.y, 0.0 };
        const double t = (height - a.z) / (b.z - a.z);
        return { a.x * (1.0 - t) + b.x * t, a.y * (1.0 - t) + b.y * t, 0.0 };
    }

    /** XY intersection of the line p1–p2 with the line p3–p4 by the determinant
        form; z undefined. Parallel lines divide by zero and give non-finite values. */
    static VECTOR IntersectLines (const VECTOR& p1, const VECTOR& p2, const VECTOR& p3, const VECTOR& p4) noexcept
    {
        const double d = (p1.x - p2.x) * (p3.y - p4.y) - (p1.y - p2.y) * (p3.x - p4.x);
        const double l = p1.x * p2.y - p1.y * p2.x;
        const double m = p3.x * p4.y - p3.y * p4.x;
        return { (l * (p3.x - p4.x) - m * (p1.x - p2.x)) / d,
                 (l * (p3.y - p4.y) - m * (p1.y - p2.y)) / d,
                 Nan() };
    }
    /** The same for the line through p1 in direction angle1 and the line through
        p2 in direction angle2 (radians). */
    static VECTOR IntersectRays (const VECTOR& p1, const VECTOR& p2, double angle1, double angle2) noexcept
    {
        const VECTOR q1 (p1.x + std::cos (angle1), p1.y + std::sin (angle1), p1.z);
        const VECTOR q2 (p2.x + std::cos (angle2), p2.y + std::sin (angle2), p2.z);
        return IntersectLines (p1, q1, p2, q2);
    }

    //==============================================================================
    /** Copy of v; with convert set all three components are divided by 25.4 (mm to inch). */
    static VECTOR MmToInch (const VECTOR& v, bool convert) noexcept { return convert ? v / 25.4 : v; }
    /** Copy of v; with convert set all three components are multiplied by 25.4 (inch to mm). */
    static VECTOR InchToMm (const VECTOR& v, bool convert) noexcept { return convert ? v * 25.4 : v; }

    /** The defined components as "X1.500000 Y-2.000000 Z0.000000": letter, value with
        six decimals ('.' always), one blank after the X and the Y value whenever
        they are written, nothing after Z. Empty when no component is defined. */
    std::string ToString() const;
    /** The same layout with the values' trailing zeros cut: "X1.5 Y-2 Z0". */
    std::string ToStringShort() const;

private:
    static bool Def (double v) noexcept { return Corvantix::GeomValue::IsDefined (v); }
    static double Nan() noexcept { return Corvantix::GeomValue::Undefined(); }
    static bool NearOrUndefined (double v, double target) noexcept { return ! Def (v) || std::fabs (v - target) <= Epsilon(); }

    template <typename F>
    static VECTOR Map (const VECTOR& v, F f) noexcept { return { f (v.x), f (v.y), f (v.z) }; }

    /** Component at the remainder of i by 3 (truncating); 0 for a negative remainder. */
    double RotatedSource (int i) const noexcept
    {
        const int r = i % 3;
        return r < 0 ? 0.0 : Get (r);
    }

    /** The per-thread spare value handed out for a bad index. */
    static double& SpareComponent() noexcept;
};

/** The short text form of a vector for messages ("X1.5 Y-2 Z0"), as VECTOR::ToStringShort. */
inline std::string VectorToText (const VECTOR& v) { return v.ToStringShort(); }

inline VECTOR operator+ (double s, const VECTOR& a) noexcept { return a + s; }
inline VECTOR operator* (double s, const VECTOR& a) noexcept { return a * s; }

/** Direction of (x, y) in [0, 2π), quadrant by quadrant; (0, 0) and NaN input give NaN. */
double AngleOfXY (double x, double y) noexcept;
/** AngleOfXY of the vector's x and y. */
double AngleOfXY (const VECTOR& v) noexcept;
/** Single-precision form, computed in float throughout; (0, 0) and NaN input give 0. */
float AngleOfXY (float x, float y) noexcept;
