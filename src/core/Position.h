#pragma once

#include "core/AxisArray.h"
#include "core/GeomValue.h"
#include "core/Vector.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <type_traits>

namespace Corvantix
{
namespace PositionDetail
{
    /** The element types that the narrow constructors widen exactly to double. */
    template <typename T>
    struct IsNarrowElement
        : std::integral_constant<bool, std::is_same<T, float>::value
                                       || std::is_same<T, std::int32_t>::value
                                       || std::is_same<T, std::int16_t>::value> {};
}
}

/** One point of the machine in all nine axes X, Y, Z, A, B, C, U, V, W (index 0
    to 8): machine and work positions, G-code end points, offsets, extents.

    X, Y, Z, U, V, W are lengths in millimetres (groups 0 and 2), A, B, C angles
    in degrees (group 1). An axis can be undefined (not given): it then holds a
    non-finite value, and operations that make an axis undefined store the quiet
    NaN. Arithmetic, lengths and unit conversion apply plain IEEE arithmetic axis
    by axis, so undefined axes pass through; comparisons skip an axis undefined on
    both sides; text output leaves undefined axes out.

    Positions are created and copied many times for every block the interpreter
    runs, so the arithmetic and comparisons are inline, work on the nine numbers
    directly and never allocate; only the two text operations allocate. The destructor is virtual so that
    positions may be owned through pointers; it is the only virtual operation.

    Axis masks are nine bytes in axis order, a non-zero byte selecting the axis;
    every operation that takes a mask does nothing when the mask pointer is null. */
class POSITION
{
public:
    static constexpr int numAxes = 9;

    //==============================================================================
    /** All nine axes 0. */
    POSITION() noexcept { Fill (0.0); }
    /** X, Y, Z given; A to W 0. */
    POSITION (double x, double y, double z) noexcept { Assign3 (x, y, z); }
    POSITION (double x, double y, double z, double a, double b, double c, double u, double v, double w) noexcept
    {
        Assign9 (x, y, z, a, b, c, u, v, w);
    }
    POSITION (const AxisArray& arr) noexcept { CopyFrom (arr.values); }

    /** The three- and nine-value forms with float, 32-bit or 16-bit integer
        elements, widened exactly to double. Templates, so that mixed argument
        types fall back to the double forms instead of being ambiguous. */
    template <typename T, typename = typename std::enable_if<Corvantix::PositionDetail::IsNarrowElement<T>::value>::type>
    POSITION (T x, T y, T z) noexcept
    {
        Assign3 (double (x), double (y), double (z));
    }
    template <typename T, typename = typename std::enable_if<Corvantix::PositionDetail::IsNarrowElement<T>::value>::type>
    POSITION (T x, T y, T z, T a, T b, T c, T u, T v, T w) noexcept
    {
        Assign9 (double (x), double (y), double (z), double (a), double (b), double (c), double (u), double (v), double (w));
    }
    /** Nine values in axis order. */
    explicit POSITION (const float* nine) noexcept { CopyFrom (nine); }
    explicit POSITION (const std::int32_t* nine) noexcept { CopyFrom (nine); }
    explicit POSITION (const std::int16_t* nine) noexcept { CopyFrom (nine); }

    /** 1.0 on the axes the mask selects, 0.0 on the others. The mask must not be null. */
    explicit POSITION (const char* mask) noexcept;

    /** X, Y, Z from the vector; A to W 0. */
    explicit POSITION (const VECTOR& xyz) noexcept { Assign3 (xyz.x, xyz.y, xyz.z); }
    /** X Y Z from the first vector, A B C from the second, U V W from the third. */
    POSITION (const VECTOR& xyz, const VECTOR& abc, const VECTOR& uvw) noexcept
    {
        Assign9 (xyz.x, xyz.y, xyz.z, abc.x, abc.y, abc.z, uvw.x, uvw.y, uvw.z);
    }

    POSITION (const POSITION&) noexcept = default;
    POSITION& operator= (const POSITION&) noexcept = default;
    virtual ~POSITION() = default;

    //==============================================================================
    static POSITION Undefined() noexcept { POSITION p (NoInit {}); p.Fill (Nan()); return p; }
    static POSITION Zero() noexcept { return POSITION(); }
    static POSITION One() noexcept { POSITION p (NoInit {}); p.Fill (1.0); return p; }

    /** Read-only shared positions with all axes undefined, 0 or 1; created on
        first use (safe from several threads) and destroyed at program exit. */
    static const POSITION& SharedUndefined();
    static const POSITION& SharedZero();
    static const POSITION& SharedOne();

    /** Tolerance of IsEqual without a tolerance, the zero and one tests and NonZeroMask. */
    static constexpr double Epsilon() noexcept { return 1e-9; }
    /** Tolerance of the equality and inequality operators. */
    static constexpr double EpsilonExact() noexcept { return 1e-100; }

    //==============================================================================
    // Axis access

    /** Axis 0 to 8. Any other index gives a scratch value that belongs to no
        position (reset to 0 on every such access), so writing through it
        changes no position. */
    double& operator[] (int i) noexcept { return IsIndex (i) ? axes[i] : Scratch(); }
    double operator[] (int i) const noexcept { return Get (i); }
    /** Axis 0 to 8; 0 for any other index. */
    double Get (int i) const noexcept { return IsIndex (i) ? axes[i] : 0.0; }

    /** The nine values in axis order. */
    const double* Data() const noexcept { return axes; }

    void SetX (double v) noexcept { axes[0] = v; }
    void SetY (double v) noexcept { axes[1] = v; }
    void SetZ (double v) noexcept { axes[2] = v; }
    void SetA (double v) noexcept { axes[3] = v; }
    void SetB (double v) noexcept { axes[4] = v; }
    void SetC (double v) noexcept { axes[5] = v; }
    void SetU (double v) noexcept { axes[6] = v; }
    void SetV (double v) noexcept { axes[7] = v; }
    void SetW (double v) noexcept { axes[8] = v; }

    /** Sets X, Y, Z and leaves A to W unchanged (unlike the three-value constructor). */
    void Set (double x, double y, double z) noexcept { axes[0] = x; axes[1] = y; axes[2] = z; }
    void Set (double x, double y, double z, double a, double b, double c, double u, double v, double w) noexcept
    {
        Assign9 (x, y, z, a, b, c, u, v, w);
    }
    void Set (const AxisArray& arr) noexcept { CopyFrom (arr.values); }
    void Set (const std::int32_t* nine) noexcept { CopyFrom (nine); }
    void Set (const POSITION& p) noexcept { *this = p; }
    /** Copies all nine axes; a null pointer changes nothing. */
    void Set (const POSITION* p) noexcept { if (p != nullptr) *this = *p; }

    /** Copies the selected axes of the source. */
    void SetMasked (const POSITION& source, const char* mask) noexcept
    {
        if (mask != nullptr)
            for (int i = 0; i < numAxes; ++i)
                if (mask[i] != 0)
                    axes[i] = source.axes[i];
    }

    VECTOR GetXYZ() const noexcept { return GroupVector (0); }
    VECTOR GetABC() const noexcept { return GroupVector (3); }
    VECTOR GetUVW() const noexcept { return GroupVector (6); }
    /** Group 0 (X Y Z), 1 (A B C) or 2 (U V W); three undefined values for any other group. */
    VECTOR GetGroup (int g) const noexcept { return IsGroup (g) ? GroupVector (3 * g) : VECTOR::Undefined(); }

    void SetXYZ (const VECTOR& v) noexcept { SetGroupAt (0, v); }
    void SetABC (const VECTOR& v) noexcept { SetGroupAt (3, v); }
    void SetUVW (const VECTOR& v) noexcept { SetGroupAt (6, v); }
    /** Sets group 0, 1 or 2; any other group changes nothing. */
    void SetGroup (int g, const VECTOR& v) noexcept { if (IsGroup (g)) SetGroupAt (3 * g, v); }

    void AddXYZ (const VECTOR& v) noexcept { AddGroupAt (0, v); }
    void AddABC (const VECTOR& v) noexcept { AddGroupAt (3, v); }
    void AddUVW (const VECTOR& v) noexcept { AddGroupAt (6, v); }

    void AddX (double d) noexcept { axes[0] += d; }
    void AddY (double d) noexcept { axes[1] += d; }
    void AddZ (double d) noexcept { axes[2] += d; }
    void AddA (double d) noexcept { axes[3] += d; }
    void AddB (double d) noexcept { axes[4] += d; }
    void AddC (double d) noexcept { axes[5] += d; }
    void AddU (double d) noexcept { axes[6] += d; }
    void AddV (double d) noexcept { axes[7] += d; }
    void AddW (double d) noexcept { axes[8] += d; }

    void ScaleX (double f) noexcept { axes[0] *= f; }
    void ScaleY (double f) noexcept { axes[1] *= f; }
    void ScaleZ (double f) noexcept { axes[2] *= f; }
    void ScaleA (double f) noexcept { axes[3] *= f; }
    void ScaleB (double f) noexcept { axes[4] *= f; }
    void ScaleC (double f) noexcept { axes[5] *= f; }
    void ScaleU (double f) noexcept { axes[6] *= f; }
    void ScaleV (double f) noexcept { axes[7] *= f; }
    void ScaleW (double f) noexcept { axes[8] *= f; }

    /** This position with one group replaced by the vector; all other axes as here. */
    POSITION WithXYZ (const VECTOR& v) const noexcept { POSITION p (*this); p.SetXYZ (v); return p; }
    POSITION WithABC (const VECTOR& v) const noexcept { POSITION p (*this); p.SetABC (v); return p; }
    POSITION WithUVW (const VECTOR& v) const noexcept { POSITION p (*this); p.SetUVW (v); return p; }
    /** This position with one group undefined. */
    POSITION WithoutXYZ() const noexcept { POSITION p (*this); p.SetUndefinedXYZ(); return p; }
    POSITION WithoutABC() const noexcept { POSITION p (*this); p.SetUndefinedABC(); return p; }
    POSITION WithoutUVW() const noexcept { POSITION p (*this); p.SetUndefinedUVW(); return p; }

    void SetZeroXYZ() noexcept { FillGroup (0, 0.0); }
    void SetZeroABC() noexcept { FillGroup (3, 0.0); }
    void SetZeroUVW() noexcept { FillGroup (6, 0.0); }
    void SetOneXYZ() noexcept { FillGroup (0, 1.0); }
    void SetOneABC() noexcept { FillGroup (3, 1.0); }
    void SetOneUVW() noexcept { FillGroup (6, 1.0); }
    void SetUndefinedXYZ() noexcept { FillGroup (0, Nan()); }
    void SetUndefinedABC() noexcept { FillGroup (3, Nan()); }
    void SetUndefinedUVW() noexcept { FillGroup (6, Nan()); }

    void SetZero() noexcept { Fill (0.0); }
    void SetOne() noexcept { Fill (1.0); }
    void SetUndefined() noexcept { Fill (Nan()); }
    /** Every axis −largest double: the start value of a running maximum. */
    void SetLowest() noexcept { Fill (-Corvantix::GeomValue::largest); }
    /** Every axis +largest double: the start value of a running minimum. */
    void SetHighest() noexcept { Fill (Corvantix::GeomValue::largest); }

    void ToAxisArray (AxisArray& out) const noexcept { for (int i = 0; i < numAxes; ++i) out.values[i] = axes[i]; }
    /** Each value truncated toward zero; an undefined value gives 0 and a value
        beyond the 32-bit range the nearest 32-bit limit. */
    void ToIntArray (std::int32_t* out) const noexcept
    {
        for (int i = 0; i < numAxes; ++i)
            out[i] = TruncateToInt32 (axes[i]);
    }

    //==============================================================================
    // Definedness in place

    /** Takes the source's value where the source is defined. */
    void SetDefined (const POSITION& s) noexcept { for (int i = 0; i < numAxes; ++i) if (Def (s.axes[i])) axes[i] = s.axes[i]; }
    /** Becomes undefined where the source is undefined. */
    void TakeUndefined (const POSITION& s) noexcept { for (int i = 0; i < numAxes; ++i) if (! Def (s.axes[i])) axes[i] = Nan(); }
    /** Takes the source's value where this axis is undefined. */
    void FillUndefined (const POSITION& s) noexcept { for (int i = 0; i < numAxes; ++i) if (! Def (axes[i])) axes[i] = s.axes[i]; }
    /** Takes the source's value, defined or not, where this axis is defined. */
    void ReplaceDefined (const POSITION& s) noexcept { for (int i = 0; i < numAxes; ++i) if (Def (axes[i])) axes[i] = s.axes[i]; }

    void SetDefined (const POSITION* s) noexcept { if (s != nullptr) SetDefined (*s); }
    void TakeUndefined (const POSITION* s) noexcept { if (s != nullptr) TakeUndefined (*s); }
    void FillUndefined (const POSITION* s) noexcept { if (s != nullptr) FillUndefined (*s); }
    void ReplaceDefined (const POSITION* s) noexcept { if (s != nullptr) ReplaceDefined (*s); }
    void SetDefined (const AxisArray* s) noexcept { if (s != nullptr) SetDefined (POSITION (*s)); }
    void TakeUndefined (const AxisArray* s) noexcept { if (s != nullptr) TakeUndefined (POSITION (*s)); }
    void FillUndefined (const AxisArray* s) noexcept { if (s != nullptr) FillUndefined (POSITION (*s)); }
    void ReplaceDefined (const AxisArray* s) noexcept { if (s != nullptr) ReplaceDefined (POSITION (*s)); }

    /** As FillUndefined, on the selected axes only. */
    void FillUndefined (const POSITION& s, const char* mask) noexcept
    {
        if (mask != nullptr)
            for (int i = 0; i < numAxes; ++i)
                if (mask[i] != 0 && ! Def (axes[i]))
                    axes[i] = s.axes[i];
    }

    void UndefinedToZero() noexcept { for (auto& v : axes) if (! Def (v)) v = 0.0; }
    /** An axis whose magnitude is strictly below 1e-13 becomes undefined. */
    void ZeroToUndefined() noexcept { for (auto& v : axes) if (std::fabs (v) < 1e-13) v = Nan(); }

    //==============================================================================
    // New positions derived from one position

    /** Defined axes copied, undefined ones (infinities included) the quiet NaN. */
    static POSITION Canonical (const POSITION& p) noexcept { return Map (p, [] (double v) { return Def (v) ? v : Nan(); }); }
    static POSITION UndefinedAsZero (const POSITION& p) noexcept { return Map (p, [] (double v) { return Def (v) ? v : 0.0; }); }
    static POSITION UndefinedAsOne (const POSITION& p) noexcept { return Map (p, [] (double v) { return Def (v) ? v : 1.0; }); }
    static POSITION DefinedAsZero (const POSITION& p) noexcept { return Map (p, [] (double v) { return Def (v) ? 0.0 : Nan(); }); }
    static POSITION DefinedAsOne (const POSITION& p) noexcept { return Map (p, [] (double v) { return Def (v) ? 1.0 : Nan(); }); }
    /** 1 where p is defined, 0 elsewhere. */
    static POSITION DefinedFlags (const POSITION& p) noexcept { return Map (p, [] (double v) { return Def (v) ? 1.0 : 0.0; }); }

    // New positions from two positions a and b

    /** a's value where a is defined, else b's. */
    static POSITION Combine (const POSITION& a, const POSITION& b) noexcept { return Zip (a, b, [] (double x, double y) { return Def (x) ? x : y; }); }
    /** a's value where b is defined, else undefined. */
    static POSITION KeepWhereDefined (const POSITION& a, const POSITION& b) noexcept { return Zip (a, b, [] (double x, double y) { return Def (y) ? x : Nan(); }); }
    /** a's value where b is defined, else 0. */
    static POSITION KeepWhereDefinedOrZero (const POSITION& a, const POSITION& b) noexcept { return Zip (a, b, [] (double x, double y) { return Def (y) ? x : 0.0; }); }
    /** The same as KeepWhereDefinedOrZero (offsets, mask), under the name some callers use. */
    static POSITION MaskedBy (const POSITION& offsets, const POSITION& mask) noexcept { return KeepWhereDefinedOrZero (offsets, mask); }
    /** a's value where b is defined, else 1. */
    static POSITION KeepWhereDefinedOrOne (const POSITION& a, const POSITION& b) noexcept { return Zip (a, b, [] (double x, double y) { return Def (y) ? x : 1.0; }); }
    /** a's value where b is undefined, else undefined. */
    static POSITION KeepWhereUndefined (const POSITION& a, const POSITION& b) noexcept { return Zip (a, b, [] (double x, double y) { return Def (y) ? Nan() : x; }); }
    /** a's value where b is undefined, else 0. */
    static POSITION KeepWhereUndefinedOrZero (const POSITION& a, const POSITION& b) noexcept { return Zip (a, b, [] (double x, double y) { return Def (y) ? 0.0 : x; }); }
    /** a's value where b is undefined, else 1. */
    static POSITION KeepWhereUndefinedOrOne (const POSITION& a, const POSITION& b) noexcept { return Zip (a, b, [] (double x, double y) { return Def (y) ? 1.0 : x; }); }

    //==============================================================================
    // Arithmetic, axis by axis; undefined axes pass through as IEEE arithmetic does.

    POSITION& operator+= (const POSITION& o) noexcept { for (int i = 0; i < numAxes; ++i) axes[i] += o.axes[i]; return *this; }
    POSITION& operator-= (const POSITION& o) noexcept { for (int i = 0; i < numAxes; ++i) axes[i] -= o.axes[i]; return *this; }
    POSITION& operator*= (const POSITION& o) noexcept { for (int i = 0; i < numAxes; ++i) axes[i] *= o.axes[i]; return *this; }
    POSITION& operator/= (const POSITION& o) noexcept { for (int i = 0; i < numAxes; ++i) axes[i] /= o.axes[i]; return *this; }
    POSITION& operator+= (double s) noexcept { for (auto& v : axes) v += s; return *this; }
    POSITION& operator-= (double s) noexcept { for (auto& v : axes) v -= s; return *this; }
    POSITION& operator*= (double s) noexcept { for (auto& v : axes) v *= s; return *this; }
    POSITION& operator/= (double s) noexcept { for (auto& v : axes) v /= s; return *this; }
    /** The vector acts on X, Y, Z; A to W are unchanged. */
    POSITION& operator+= (const VECTOR& v) noexcept { axes[0] += v.x; axes[1] += v.y; axes[2] += v.z; return *this; }
    POSITION& operator-= (const VECTOR& v) noexcept { axes[0] -= v.x; axes[1] -= v.y; axes[2] -= v.z; return *this; }
    POSITION& operator*= (const VECTOR& v) noexcept { axes[0] *= v.x; axes[1] *= v.y; axes[2] *= v.z; return *this; }
    POSITION& operator/= (const VECTOR& v) noexcept { axes[0] /= v.x; axes[1] /= v.y; axes[2] /= v.z; return *this; }

    POSITION operator+ (const POSITION& o) const noexcept { POSITION r (*this); r += o; return r; }
    POSITION operator- (const POSITION& o) const noexcept { POSITION r (*this); r -= o; return r; }
    POSITION operator* (const POSITION& o) const noexcept { POSITION r (*this); r *= o; return r; }
    POSITION operator/ (const POSITION& o) const noexcept { POSITION r (*this); r /= o; return r; }
    POSITION operator+ (double s) const noexcept { POSITION r (*this); r += s; return r; }
    POSITION operator- (double s) const noexcept { POSITION r (*this); r -= s; return r; }
    POSITION operator* (double s) const noexcept { POSITION r (*this); r *= s; return r; }
    POSITION operator/ (double s) const noexcept { POSITION r (*this); r /= s; return r; }
    POSITION operator+ (const VECTOR& v) const noexcept { POSITION r (*this); r += v; return r; }
    POSITION operator- (const VECTOR& v) const noexcept { POSITION r (*this); r -= v; return r; }
    POSITION operator* (const VECTOR& v) const noexcept { POSITION r (*this); r *= v; return r; }
    POSITION operator/ (const VECTOR& v) const noexcept { POSITION r (*this); r /= v; return r; }
    POSITION operator-() const noexcept { return Map (*this, [] (double v) { return -v; }); }

    /** Sign cleared; an undefined axis stays undefined. */
    static POSITION Abs (const POSITION& p) noexcept { return Map (p, [] (double v) { return std::fabs (v); }); }
    /** +1 above zero, −1 below zero, 0 for zero and for an undefined axis. */
    static POSITION Sign (const POSITION& p) noexcept
    {
        return Map (p, [] (double v) { return ! Def (v) ? 0.0 : (v > 0.0 ? 1.0 : (v < 0.0 ? -1.0 : 0.0)); });
    }
    static POSITION Reciprocal (const POSITION& p) noexcept { return Map (p, [] (double v) { return 1.0 / v; }); }
    static POSITION Negated (const POSITION& p) noexcept { return -p; }

    /** Each defined axis becomes sign(value) × min(|value|, limit); 0 stays 0 and
        an undefined axis stays as it is. */
    void ClampMagnitude (double limit) noexcept
    {
        for (auto& v : axes)
        {
            if (! Def (v))
                continue;
            if (v > limit)
                v = limit;
            else if (v < -limit)
                v = -limit;
        }
    }

    //==============================================================================
    // Comparisons and predicates

    /** Every axis within the tolerance; an axis undefined in both positions is
        skipped, one defined on a single side never matches. */
    bool IsEqual (const POSITION& o, double tolerance) const noexcept
    {
        for (int i = 0; i < numAxes; ++i)
            if (! Corvantix::GeomValue::Matches (axes[i], o.axes[i], tolerance))
                return false;
        return true;
    }
    bool IsEqual (const POSITION& o) const noexcept { return IsEqual (o, Epsilon()); }
    bool operator== (const POSITION& o) const noexcept { return IsEqual (o, EpsilonExact()); }
    bool operator!= (const POSITION& o) const noexcept { return ! (*this == o); }

    bool IsDefined() const noexcept { return AllDefined (0, numAxes); }
    bool IsXYZDefined() const noexcept { return AllDefined (0, 3); }
    bool IsABCDefined() const noexcept { return AllDefined (3, 3); }
    bool IsUVWDefined() const noexcept { return AllDefined (6, 3); }
    bool IsXYDefined() const noexcept { return AllDefined (0, 2); }
    bool IsUVDefined() const noexcept { return AllDefined (6, 2); }
    bool IsXYUVDefined() const noexcept { return IsXYDefined() && IsUVDefined(); }
    bool IsAnyDefined() const noexcept { for (double v : axes) if (Def (v)) return true; return false; }
    /** All nine axes NaN (an infinity counts as a value here). */
    bool IsAllNaN() const noexcept { for (double v : axes) if (! std::isnan (v)) return false; return true; }
    bool IsAnyNaN() const noexcept { for (double v : axes) if (std::isnan (v)) return true; return false; }
    bool IsAnyHighest() const noexcept { for (double v : axes) if (v == Corvantix::GeomValue::largest) return true; return false; }
    bool IsAnyLowest() const noexcept { for (double v : axes) if (v == -Corvantix::GeomValue::largest) return true; return false; }

    /** Every axis has a magnitude of at most 1e-9. An undefined axis is never
        within that, so this is false when any axis is undefined (unlike VECTOR::IsZero). */
    bool IsZero() const noexcept { return AllNear (0, numAxes, 0.0); }
    bool IsOne() const noexcept { return AllNear (0, numAxes, 1.0); }
    bool IsZeroXYZ() const noexcept { return AllNear (0, 3, 0.0); }
    bool IsZeroABC() const noexcept { return AllNear (3, 3, 0.0); }
    bool IsZeroUVW() const noexcept { return AllNear (6, 3, 0.0); }

    /** 1 where the axis is defined, 0 elsewhere, into a nine-byte mask. */
    void DefinedMask (char* out) const noexcept { for (int i = 0; i < numAxes; ++i) out[i] = Def (axes[i]) ? 1 : 0; }
    /** 1 where the axis is NaN. */
    void NaNMask (char* out) const noexcept { for (int i = 0; i < numAxes; ++i) out[i] = std::isnan (axes[i]) ? 1 : 0; }
    /** 1 where the axis has a magnitude above 1e-9 (NaN gives 0). */
    void NonZeroMask (char* out) const noexcept { for (int i = 0; i < numAxes; ++i) out[i] = std::fabs (axes[i]) > Epsilon() ? 1 : 0; }

    //==============================================================================
    // Extents. A NaN on either side leaves the receiving value, so running Min from
    // SetHighest (Max from SetLowest) over many positions bounds their defined values.

    void Min (const POSITION& o) noexcept { for (int i = 0; i < numAxes; ++i) if (o.axes[i] < axes[i]) axes[i] = o.axes[i]; }
    void Max (const POSITION& o) noexcept { for (int i = 0; i < numAxes; ++i) if (o.axes[i] > axes[i]) axes[i] = o.axes[i]; }
    void Min (const POSITION& o, const char* mask) noexcept
    {
        if (mask != nullptr)
            for (int i = 0; i < numAxes; ++i)
                if (mask[i] != 0 && o.axes[i] < axes[i])
                    axes[i] = o.axes[i];
    }
    void Max (const POSITION& o, const char* mask) noexcept
    {
        if (mask != nullptr)
            for (int i = 0; i < numAxes; ++i)
                if (mask[i] != 0 && o.axes[i] > axes[i])
                    axes[i] = o.axes[i];
    }
    /** Selected axes as Min (o); the others take the fallback's value when that is
        defined and smaller. */
    void Min (const POSITION& o, const char* mask, const POSITION& fallback) noexcept
    {
        if (mask == nullptr)
            return;
        for (int i = 0; i < numAxes; ++i)
        {
            if (mask[i] != 0)
            {
                if (o.axes[i] < axes[i])
                    axes[i] = o.axes[i];
            }
            else if (Def (fallback.axes[i]) && fallback.axes[i] < axes[i])
            {
                axes[i] = fallback.axes[i];
            }
        }
    }
    /** Selected axes as Max (o); the others take the fallback's value when that is
        defined and larger. */
    void Max (const POSITION& o, const char* mask, const POSITION& fallback) noexcept
    {
        if (mask == nullptr)
            return;
        for (int i = 0; i < numAxes; ++i)
        {
            if (mask[i] != 0)
            {
                if (o.axes[i] > axes[i])
                    axes[i] = o.axes[i];
            }
            else if (Def (fallback.axes[i]) && fallback.axes[i] > axes[i])
            {
                axes[i] = fallback.axes[i];
            }
        }
    }

    /** Sentinels never replaced (beyond a tenth of the largest double) become undefined. */
    void LimitsToUndefined() noexcept { for (auto& v : axes) if (IsSentinel (v)) v = Nan(); }
    /** Sentinels never replaced become 0. */
    void LimitsToZero() noexcept { for (auto& v : axes) if (IsSentinel (v)) v = 0.0; }
    /** A value below the low sentinel limit takes low's axis, then a value above
        the high sentinel limit takes high's axis. */
    void ReplaceLimits (const POSITION& low, const POSITION& high) noexcept
    {
        for (int i = 0; i < numAxes; ++i)
        {
            if (axes[i] < -Corvantix::GeomValue::sentinelLimit)
                axes[i] = low.axes[i];
            if (axes[i] > Corvantix::GeomValue::sentinelLimit)
                axes[i] = high.axes[i];
        }
    }

    /** Largest of the nine values; meant for fully defined positions. */
    double MaxValue() const noexcept { double r = axes[0]; for (double v : axes) if (v > r) r = v; return r; }
    /** Smallest of the nine values; meant for fully defined positions. */
    double MinValue() const noexcept { double r = axes[0]; for (double v : axes) if (v < r) r = v; return r; }

    //==============================================================================
    // Metrics and interpolation

    double Length() const noexcept { return std::sqrt (SumSquares (0, numAxes)); }
    double LengthXYZ() const noexcept { return std::sqrt (SumSquares (0, 3)); }
    double LengthABC() const noexcept { return std::sqrt (SumSquares (3, 3)); }
    double LengthUVW() const noexcept { return std::sqrt (SumSquares (6, 3)); }
    double Distance (const POSITION& o) const noexcept { return (*this - o).Length(); }
    /** The distances of the three groups (X Y Z, A B C, U V W) between a and b. */
    static VECTOR GroupDistances (const POSITION& a, const POSITION& b) noexcept
    {
        const POSITION d (a - b);
        return { d.LengthXYZ(), d.LengthABC(), d.LengthUVW() };
    }
    /** Scales a group to the given length; a group of length 0 is left unchanged. */
    void SetLengthXYZ (double length) noexcept { SetGroupLength (0, length); }
    void SetLengthABC (double length) noexcept { SetGroupLength (3, length); }
    void SetLengthUVW (double length) noexcept { SetGroupLength (6, length); }

    /** (1 − t)·a + t·b on every axis. */
    static POSITION Lerp (const POSITION& a, const POSITION& b, double t) noexcept
    {
        return Zip (a, b, [t] (double x, double y) { return (1.0 - t) * x + t * y; });
    }

    //==============================================================================
    // Working-plane rotation and group moves

    /** Permutes X, Y, Z for a working plane: 0 leaves them, any other shift s takes
        the old components at (s + 3), (s + 4), (s + 5) modulo 3 (truncating), so
        1 gives (Y, Z, X) and −1 gives (Z, X, Y), undoing it. A negative remainder
        (shifts below −3) reads as 0. A to W are untouched. */
    void RotateXYZ (int shift) noexcept
    {
        if (shift == 0)
            return;
        const double x = RotatedSource (shift + 3), y = RotatedSource (shift + 4), z = RotatedSource (shift + 5);
        axes[0] = x; axes[1] = y; axes[2] = z;
    }
    /** Axis index (0 to 8) of the position RotateXYZ (shift) would give, without
        building it: X, Y, Z are read through the permutation, A to W as they are;
        0 for any other index. */
    double GetRotated (int shift, int index) const noexcept
    {
        if (! IsIndex (index))
            return 0.0;
        if (shift == 0 || index > 2)
            return axes[index];
        return RotatedSource (index + shift + 3);
    }

    /** p with X Y Z and U V W exchanged. */
    static POSITION SwapXYZUVW (const POSITION& p) noexcept { POSITION r (p); r.SetXYZ (p.GetUVW()); r.SetUVW (p.GetXYZ()); return r; }
    /** The same as SwapXYZUVW, under the name some callers use. */
    static POSITION SwapXYZAndUVW (const POSITION& p) noexcept { return SwapXYZUVW (p); }
    /** p with U V W replaced by its X Y Z. */
    static POSITION CopyXYZToUVW (const POSITION& p) noexcept { POSITION r (p); r.SetUVW (p.GetXYZ()); return r; }
    /** p with X Y Z replaced by its U V W. */
    static POSITION CopyUVWToXYZ (const POSITION& p) noexcept { POSITION r (p); r.SetXYZ (p.GetUVW()); return r; }

    //==============================================================================
    // Units: the linear axes X, Y, Z, U, V, W convert by 25.4; A, B, C never.

    static POSITION MmToInch (const POSITION& p, bool convert) noexcept
    {
        return convert ? MapLinear (p, [] (double v) { return v / 25.4; }) : p;
    }
    static POSITION InchToMm (const POSITION& p, bool convert) noexcept
    {
        return convert ? MapLinear (p, [] (double v) { return v * 25.4; }) : p;
    }

    //==============================================================================
    // Text

    /** Reads a line of axis words such as "X10 Y-2.5 z3": letters in either case,
        numbers in the system's syntax ('.' decimal point). Axes not named stay
        undefined. Blanks and tabs are skipped; the end of the text, CR, LF, '/'
        or ';' end the line. ok (may be null) is true when the whole line was
        understood; on a bad word reading stops there, keeping the axes read before. */
    static POSITION FromString (const char* text, bool* ok);
    static POSITION FromString (const std::string& text, bool* ok) { return FromString (text.c_str(), ok); }

    /** The defined axes as "X1.000000 Y2.000000 ": capital letter, value with six
        decimals, one blank after every value except W's. Empty when no axis is defined. */
    std::string ToString() const;

private:
    double axes[numAxes];

    struct NoInit {};
    explicit POSITION (NoInit) noexcept {}

    static bool Def (double v) noexcept { return Corvantix::GeomValue::IsDefined (v); }
    static double Nan() noexcept { return Corvantix::GeomValue::Undefined(); }
    static bool IsIndex (int i) noexcept { return static_cast<unsigned> (i) < static_cast<unsigned> (numAxes); }
    static bool IsGroup (int g) noexcept { return g >= 0 && g <= 2; }
    static bool IsSentinel (double v) noexcept
    {
        return v < -Corvantix::GeomValue::sentinelLimit || v > Corvantix::GeomValue::sentinelLimit;
    }
    static std::int32_t TruncateToInt32 (double v) noexcept
    {
        if (! Def (v))
            return 0;
        if (v >= 2147483647.0)
            return 2147483647;
        if (v <= -2147483648.0)
            return -2147483647 - 1;
        return static_cast<std::int32_t> (v);
    }

    void Fill (double v) noexcept { for (auto& a : axes) a = v; }
    void FillGroup (int first, double v) noexcept { axes[first] = v; axes[first + 1] = v; axes[first + 2] = v; }
    void Assign3 (double x, double y, double z) noexcept { Assign9 (x, y, z, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0); }
    void Assign9 (double x, double y, double z, double a, double b, double c, double u, double v, double w) noexcept
    {
        axes[0] = x; axes[1] = y; axes[2] = z;
        axes[3] = a; axes[4] = b; axes[5] = c;
        axes[6] = u; axes[7] = v; axes[8] = w;
    }
    template <typename T>
    void CopyFrom (const T* nine) noexcept { for (int i = 0; i < numAxes; ++i) axes[i] = double (nine[i]); }

    VECTOR GroupVector (int first) const noexcept { return { axes[first], axes[first + 1], axes[first + 2] }; }
    void SetGroupAt (int first, const VECTOR& v) noexcept { axes[first] = v.x; axes[first + 1] = v.y; axes[first + 2] = v.z; }
    void AddGroupAt (int first, const VECTOR& v) noexcept { axes[first] += v.x; axes[first + 1] += v.y; axes[first + 2] += v.z; }

    bool AllDefined (int first, int count) const noexcept
    {
        for (int i = first; i < first + count; ++i)
            if (! Def (axes[i]))
                return false;
        return true;
    }
    bool AllNear (int first, int count, double target) const noexcept
    {
        for (int i = first; i < first + count; ++i)
            if (! (std::fabs (axes[i] - target) <= Epsilon()))
                return false;
        return true;
    }
    double SumSquares (int first, int count) const noexcept
    {
        double sum = 0.0;
        for (int i = first; i < first + count; ++i)
            sum += axes[i] * axes[i];
        return sum;
    }
    void SetGroupLength (int first, double length) noexcept
    {
        const double l = std::sqrt (SumSquares (first, 3));
        if (l != 0.0)
        {
            const double f = length / l;
            axes[first] *= f; axes[first + 1] *= f; axes[first + 2] *= f;
        }
    }

    /** X, Y or Z at the remainder of i by 3 (truncating); 0 for a negative remainder. */
    double RotatedSource (int i) const noexcept
    {
        const int r = i % 3;
        return r < 0 ? 0.0 : axes[r];
    }

    /** The six linear axes X, Y, Z, U, V, W passed through f; A, B, C copied. */
    template <typename F>
    static POSITION MapLinear (const POSITION& p, F f) noexcept
    {
        POSITION r (p);
        r.axes[0] = f (p.axes[0]); r.axes[1] = f (p.axes[1]); r.axes[2] = f (p.axes[2]);
        r.axes[6] = f (p.axes[6]); r.axes[7] = f (p.axes[7]); r.axes[8] = f (p.axes[8]);
        return r;
    }

    template <typename F>
    static POSITION Map (const POSITION& p, F f) noexcept
    {
        POSITION r (NoInit {});
        for (int i = 0; i < numAxes; ++i)
            r.axes[i] = f (p.axes[i]);
        return r;
    }
    template <typename F>
    static POSITION Zip (const POSITION& a, const POSITION& b, F f) noexcept
    {
        POSITION r (NoInit {});
        for (int i = 0; i < numAxes; ++i)
            r.axes[i] = f (a.axes[i], b.axes[i]);
        return r;
    }

    /** The per-thread scratch value handed out for a bad index. */
    static double& Scratch() noexcept;
};

inline POSITION operator+ (double s, const POSITION& p) noexcept { return p + s; }
inline POSITION operator* (double s, const POSITION& p) noexcept { return p * s; }
/** Each array element times the matching axis. */
inline POSITION operator* (const AxisArray& a, const POSITION& p) noexcept { return POSITION (a) * p; }
