// The built-ins for presence tests and defaults, arithmetic, trigonometry,
// exponentials, random numbers, counters, minimum and maximum, date and time,
// rounding, dead bands, bitwise and logical operations, comparisons and waiting.
#include "expression/builtins/BuiltInTable.h"

#include "core/TextEncoding.h"
#include "expression/ErrorException.h"
#include "expression/NumberConversions.h"
#include "expression/PreviewRun.h"
#include "core/Random.h"

#include <juce_core/juce_core.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <ctime>
#include <limits>

namespace Corvantix::ExpressionUtils
{
namespace
{
constexpr double pi = 3.141592653589793;
// One tolerance serves isTrue, lnot and the eq/ne pair. It is absolute, not relative: from 512
// upward neighbouring doubles already lie more than 1e-13 apart, so there eq comes down to exact
// equality.
constexpr double truthThreshold = 1e-13;
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// Truth of the two-argument logical functions: NaN is false.
bool isTrue (double x) noexcept { return std::fabs (x) >= truthThreshold; }
// Scripts have no boolean type here; a truth value travels as 1.0 or 0.0.
double flag (bool b) noexcept { return b ? 1.0 : 0.0; }

//==============================================================================
double fnExistsLike (BuiltInCall& call, bool wantFinite)
{
    // The rows for exists and notexists are marked as doing their own checks, so the count is
    // tested before args[0] is touched. The code after each test relies on Fail not returning.
    if (call.Count() != 1)
        call.Fail ("expects 1 parameter.");
    if (! call.args[0].IsNumber())
        call.Fail ("expects number parameter.");
    // Written as "not above the largest double" so that NaN, for which the comparison is false,
    // falls on the same side as the infinities. Zero and any other finite number exist.
    const bool finite = std::fabs (call.Number (0)) <= std::numeric_limits<double>::max();
    // One comparison serves both names: exists(nan) gives 0 and notexists(nan) gives 1.
    return flag (finite == wantFinite);
}

double fnExists (BuiltInCall& call)    { return fnExistsLike (call, true); }
double fnNotExists (BuiltInCall& call) { return fnExistsLike (call, false); }
double fnNop (BuiltInCall&)            { return 0.0; }
double fnNan (BuiltInCall&)            { return nan; }

/** Walks the arguments from the first; the last one is the answer whatever it
    holds. Arguments after the answer are not looked at, not even their kind. */
template <bool skipNearZero>
double fnDefault (BuiltInCall& call)
{
    for (size_t i = 0; i < call.Count(); ++i)
    {
        // The rows for def and defnz list no argument kinds, so the kind is tested here, one
        // argument at a time as the walk reaches it. def(1, "a") therefore gives 1 without a
        // failure.
        if (! call.args[i].IsNumber())
            call.FailKind (false, 0);
        const double x = call.Number (i);
        // This comes before the finite test, so def(nan, nan) gives NaN and the walk ends with an
        // answer.
        if (i + 1 == call.Count())
            return x;
        // The near-zero limit of defnz is wider than truthThreshold: defnz(0.0000005, 7) gives 7,
        // while def(0.0000005, 7) gives 0.0000005.
        if (std::isfinite (x) && (! skipNearZero || std::fabs (x) >= 1e-6))
            return x;
    }
    return nan; // not reached: at least two arguments
}

double fnAbs (BuiltInCall& call)     { const double x = call.Number (0); return x < 0 ? -x : x; }
// A negative argument gives NaN instead of a failure; the logarithms below do fail for it.
double fnSqrt (BuiltInCall& call)    { return std::sqrt (call.Number (0)); }
double fnSqr (BuiltInCall& call)     { return call.Number (0) * call.Number (0); }
// Angles are in radians for all the trigonometric functions; scripts that work in degrees go
// through deg2rad and rad2deg.
double fnSin (BuiltInCall& call)     { return std::sin (call.Number (0)); }
double fnCos (BuiltInCall& call)     { return std::cos (call.Number (0)); }
double fnTan (BuiltInCall& call)     { return std::tan (call.Number (0)); }
// Outside -1 to 1, asin and acos give NaN.
double fnAsin (BuiltInCall& call)    { return std::asin (call.Number (0)); }
double fnAcos (BuiltInCall& call)    { return std::acos (call.Number (0)); }
double fnAtan (BuiltInCall& call)    { return std::atan (call.Number (0)); }
// The y value comes first, then x: atan2(1, 0) is a quarter turn, pi / 2.
double fnAtan2 (BuiltInCall& call)   { return std::atan2 (call.Number (0), call.Number (1)); }
double fnPi (BuiltInCall&)           { return pi; }
double fnRad2Deg (BuiltInCall& call) { return (call.Number (0) * 180.0) / pi; }
double fnDeg2Rad (BuiltInCall& call) { return (call.Number (0) * pi) / 180.0; }
double fnE (BuiltInCall&)            { return 2.718281828459045; }
// A negative base with a fractional exponent gives NaN, as std::pow defines it.
double fnPow (BuiltInCall& call)     { return std::pow (call.Number (0), call.Number (1)); }
double fnExp (BuiltInCall& call)     { return std::exp (call.Number (0)); }
double fnExp10 (BuiltInCall& call)   { return std::pow (10.0, call.Number (0)); }
double fnExp2 (BuiltInCall& call)    { return std::exp2 (call.Number (0)); }

/** NaN passes the test and gives NaN. */
double positiveArgument (BuiltInCall& call)
{
    const double x = call.Number (0);
    // Zero is refused as well, since its logarithm would be minus infinity. The comparison is
    // false for NaN, which is how NaN gets through.
    if (x <= 0.0)
        call.Fail ("expects parameter larger than zero.");
    return x;
}

double fnLog (BuiltInCall& call)   { return std::log (positiveArgument (call)); }
double fnLog10 (BuiltInCall& call) { return std::log10 (positiveArgument (call)); }
double fnLog2 (BuiltInCall& call)  { return std::log2 (positiveArgument (call)); }

double fnRand (BuiltInCall& call)
{
    // The bounds are compared before they are rounded, so rand(1.2, 1.4) passes although both
    // become 1 further down.
    if (call.Count() == 2 && call.Number (0) >= call.Number (1))
        call.Fail ("expects first parameter smaller than second.");

    // All three forms share this one draw; the forms with arguments derive their integer from it.
    const double u = Corvantix::RandomDouble01();
    if (call.Count() == 0)
        return u;

    // With arguments the result is an integer built from r, so the two-argument form never lies
    // more than 16777214 above its lower bound, however wide the span.
    const auto r = static_cast<uint32_t> (u * 16777215.0); // 0 to 16777214
    if (call.Count() == 1)
    {
        const int32_t m = ToInt32Round (call.Number (0));
        // rand(6) gives 0 to 5. A bound that rounds below 1 cannot serve as a modulus, so r comes
        // back unreduced.
        return m >= 1 ? double (r % uint32_t (m)) : double (r);
    }

    const int32_t lo = ToInt32Round (call.Number (0));
    const int32_t hi = ToInt32Round (call.Number (1));
    // Subtracting as unsigned keeps wide spans defined: -2000000000 to 2000000000 gives
    // 4000000000, which would overflow int32_t. The upper bound itself is not drawn unless both
    // round to the same integer: rand(5, 8) gives 5, 6 or 7.
    const uint32_t span = uint32_t (hi) - uint32_t (lo);
    // Summed in 64 bits: bounds that round to one integer near the top of the
    // range give lo + r, which must not wrap.
    return double (int64_t (lo) + int64_t (span == 0 ? r : r % span));
}

// A counter step that keeps no state: the script passes the old value, the limit and the restart
// value, and stores the result itself.
double fnInc (BuiltInCall& call)
{
    double value = call.Number (0);
    const double limit = call.Number (1), restart = call.Number (2);
    // A counter that was never set starts from the restart value, and the step is still applied:
    // inc(nan, 10, 0) gives 1, not 0.
    if (! std::isfinite (value))
        value = restart;
    const double n = value + 1.0;
    // The limit is still a valid count: inc(9, 10, 0) gives 10 and inc(10, 10, 0) gives 0. With a
    // NaN limit the comparison is false and the count goes on without wrapping.
    return n > limit ? restart : n;
}

// The mirror of inc, with the limit as the lowest count: dec(1, 0, 10) gives 0 and dec(0, 0, 10)
// gives 10.
double fnDec (BuiltInCall& call)
{
    double value = call.Number (0);
    const double limit = call.Number (1), restart = call.Number (2);
    if (! std::isfinite (value))
        value = restart;
    const double n = value - 1.0;
    return n < limit ? restart : n;
}

// Comparisons with NaN are false, so the position matters: min(nan, 1) stays NaN, while min(1,
// nan) gives 1. max behaves the same way.
double fnMin (BuiltInCall& call)
{
    double m = call.Number (0);
    for (size_t i = 1; i < call.Count(); ++i)
        if (call.Number (i) < m)
            m = call.Number (i);
    return m;
}

double fnMax (BuiltInCall& call)
{
    double m = call.Number (0);
    for (size_t i = 1; i < call.Count(); ++i)
        if (call.Number (i) > m)
            m = call.Number (i);
    return m;
}

//==============================================================================
double fnDate (BuiltInCall& call)
{
    // Text that the parser refuses yields an empty juce::Time, which makes the result 0, the same
    // as the start of 1970.
    const auto time = juce::Time::fromISO8601 (Corvantix::ExternalUtf8ToJuceString (call.Text (0)));
    // Seconds with a millisecond fraction, the unit datetime returns and year to millisec expect,
    // so results can be subtracted or passed on directly.
    return double (time.toMilliseconds()) / 1000.0;
}

double fnDateTime (BuiltInCall&)
{
    const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
    // The integer division drops everything below a whole millisecond before the value becomes a
    // double.
    const auto ms = std::chrono::duration_cast<std::chrono::nanoseconds> (sinceEpoch).count() / 1000000;
    return double (ms) / 1000.0;
}

enum class Field { year, month, day, hour, minute, second };

/** One calendar field of an instant in local time. An instant that has no
    whole-millisecond count in 64 bits, or that the system's local-time
    conversion refuses (NaN, infinities, years beyond its range), gives NaN. */
double localField (double t, Field field)
{
    const double msDouble = std::trunc (t * 1000.0);
    // The negated form also catches NaN, for which the comparison is false. The bound lies just
    // below 2^63 (about 9.223e18), so the cast that follows is defined.
    if (! (std::fabs (msDouble) < 9.2e18))
        return nan;
    const auto ms = static_cast<int64_t> (msDouble);
    // The division drops the milliseconds toward zero: 1999 ms gives 1 and -500 ms gives 0.
    const auto seconds = static_cast<std::time_t> (ms / 1000);

    std::tm parts {};
    // localtime_r fills the local struct instead of storage shared with other callers, and returns
    // null when the year does not fit.
    if (localtime_r (&seconds, &parts) == nullptr)
        return nan;

    switch (field)
    {
        // tm_year counts from 1900. The addition is done in double, so a year near the top of the
        // int range cannot overflow.
        case Field::year:   return double (parts.tm_year) + 1900.0;
        // tm_mon runs from 0 to 11, while scripts see 1 to 12.
        case Field::month:  return double (parts.tm_mon + 1);
        case Field::day:    return double (parts.tm_mday);
        case Field::hour:   return double (parts.tm_hour);
        case Field::minute: return double (parts.tm_min);
        case Field::second: return double (parts.tm_sec);
    }
    return nan;
}

double fnYear (BuiltInCall& call)   { return localField (call.Number (0), Field::year); }
double fnMonth (BuiltInCall& call)  { return localField (call.Number (0), Field::month); }
double fnDay (BuiltInCall& call)    { return localField (call.Number (0), Field::day); }
double fnHour (BuiltInCall& call)   { return localField (call.Number (0), Field::hour); }
double fnMinute (BuiltInCall& call) { return localField (call.Number (0), Field::minute); }
double fnSecond (BuiltInCall& call) { return localField (call.Number (0), Field::second); }

double fnMillisec (BuiltInCall& call)
{
    // Truncation toward zero as a 64-bit integer would; std::trunc agrees
    // wherever that integer exists and stays defined beyond it.
    const double t = call.Number (0);
    // Rounding absorbs the error of the binary fraction, so 12.345 gives 345. The sign is kept:
    // -1.25 gives -250. An infinite argument gives NaN, since infinity minus infinity has no
    // value.
    return std::round ((t - std::trunc (t)) * 1000.0);
}

double fnSleep (BuiltInCall& call)
{
    // The argument is in seconds. sleep(0.0004) becomes 0 ms and does not wait; the 32-bit count
    // caps a wait at about 24.8 days.
    const int32_t ms = ToInt32Round (call.Number (0) * 1000.0);
    // A preview does not wait: it would hold up its cancel and the Close
    // that waits for it (see PreviewRunMark).
    if (ms >= 1 && ! PreviewRunMark::InPreview())
    {
        // One sleep; an interrupted one is not resumed.
        timespec request { ms / 1000, long (ms % 1000) * 1000000L };
        // Blocks the calling thread. The request is split because the nanosecond part must stay
        // below one second: 1500 ms becomes 1 s and 500000000 ns.
        nanosleep (&request, nullptr);
    }
    // The result is 1 whether or not there was a wait, so a preview sees the same value as a real
    // run.
    return 1.0;
}

//==============================================================================
double fnRound (BuiltInCall& call)
{
    const double x = call.Number (0);
    // With one argument the result goes through a 32-bit integer; round(x, 0) takes the path below
    // and stays a double throughout.
    if (call.Count() == 1)
        return double (ToInt32Round (x));
    // The number of decimals may be negative: round(1234, -2) has p = 0.01, rounds 12.34 to 12 and
    // gives 1200. round(1.2345, 2) gives 1.23.
    const double p = std::pow (10.0, double (ToInt32Round (call.Number (1))));
    return std::round (x * p) / p;
}

double fnRoundUp (BuiltInCall& call)
{
    const double x = call.Number (0);
    // Rounds away from zero: 2.1 gives 3 and -2.1 gives -3. The 1e-13 slack keeps calculation
    // noise from adding a whole step, so 2.00000000000001 stays 2.
    return double (SaturateInt32 (x < 0 ? std::floor (x + 1e-13) : std::ceil (x - 1e-13)));
}

// The slack lifts a value that falls just short of an integer: (0.1 + 0.7) * 10 is
// 7.999999999999999 and gives 8. ceil uses it in the other direction, and trunc has none, so it
// gives 7 for the same input.
double fnFloor (BuiltInCall& call) { return double (SaturateInt32 (std::floor (call.Number (0) + 1e-13))); }
double fnCeil (BuiltInCall& call)  { return double (SaturateInt32 (std::ceil (call.Number (0) - 1e-13))); }
double fnTrunc (BuiltInCall& call) { return double (SaturateInt32 (std::trunc (call.Number (0)))); }

double fnCenter (BuiltInCall& call)
{
    const double v = call.Number (0), band = call.Number (1);
    // Outside the band the value passes unchanged, so the output jumps at the edge: with a band of
    // 0.5, 0.49 gives 0 and 0.5 gives 0.5. NaN passes through as NaN.
    return band > std::fabs (v) ? 0.0 : v;
}

// Unlike center, this one starts from 0 at the band's edge: the band is subtracted, the rest is
// stretched over the range and then bent by the curve.
double fnCenterEx (BuiltInCall& call)
{
    const double v = call.Number (0), band = call.Number (1);
    const double range = call.Number (2), curve = call.Number (3);

    if (band > std::fabs (v))
        return 0.0;

    // A NaN value fails both sign tests and ends in the last branch as 0, where center would
    // return NaN.
    double x = 0.0;
    if (v > 0)
        x = v - band;
    else if (v < 0)
        x = v + band;
    else
        return 0.0;

    // Stretches what is left after the band so that |v| = range maps to range again: with band 2
    // and range 10, v = 6 gives x = 4 and lin = 5, and v = 10 gives 10.
    const double lin = (range / (range - band)) * x;
    if (lin == 0.0)
        return 0.0;

    // A logarithmic curve through 0 at the band's edge and 1 at |v| = range.
    const double q = range / curve;
    // This s is what makes the curve end at 1: at |lin| = range, range / s + 1 equals (q - 1)
    // squared, whose logarithm is the divisor 2 * log(q - 1). With range 10 and curve 2.5, q is 4
    // and s is 1.25; lin = 10 gives log(9) / (2 * log(3)) = 1 and lin = 5 gives about 0.73. The
    // logarithm of q - 1 needs q above 1.
    const double s = curve / (q - 2.0);
    // A curve of exactly half the range makes q 2 and s infinite; the stretched value is then
    // returned without bending.
    if (! std::isfinite (s))
        return lin;
    // The curve is computed on the magnitude and the sign put back, so both directions respond
    // alike.
    return (lin > 0 ? 1.0 : -1.0) * std::log (std::fabs (lin) / s + 1.0) / (2.0 * std::log (q - 1.0));
}

//==============================================================================
enum class BitOp { andOp, orOp, xorOp };

// The first argument seeds the result, so a single argument comes back as its 32-bit value, and
// nand, nor and xnor of one argument give its complement.
uint32_t foldBits (BuiltInCall& call, BitOp op)
{
    uint32_t v = ToUInt32Round (call.Number (0));
    for (size_t i = 1; i < call.Count(); ++i)
    {
        const uint32_t next = ToUInt32Round (call.Number (i));
        switch (op)
        {
            case BitOp::andOp: v &= next; break;
            case BitOp::orOp:  v |= next; break;
            case BitOp::xorOp: v ^= next; break;
        }
    }
    return v;
}

// The complement is taken over 32 bits and returned as a non-negative number: not(0) gives
// 4294967295. The inverted folds below invert once, after all arguments are combined: nand(12, 10)
// is the complement of 8, 4294967287.
double fnNot (BuiltInCall& call)  { return double (uint32_t (~ToUInt32Round (call.Number (0)))); }
double fnAnd (BuiltInCall& call)  { return double (foldBits (call, BitOp::andOp)); }
double fnOr (BuiltInCall& call)   { return double (foldBits (call, BitOp::orOp)); }
double fnXor (BuiltInCall& call)  { return double (foldBits (call, BitOp::xorOp)); }
double fnNand (BuiltInCall& call) { return double (uint32_t (~foldBits (call, BitOp::andOp))); }
double fnNor (BuiltInCall& call)  { return double (uint32_t (~foldBits (call, BitOp::orOp))); }
double fnXnor (BuiltInCall& call) { return double (uint32_t (~foldBits (call, BitOp::xorOp))); }

// Counts wrap at 256, not at 32: 257 shifts by 1, while 32 to 255 shift every bit out.
uint32_t shiftCount (double n) noexcept { return ToUInt32Round (n) % 256; }

// The complement of the shifted value, as scripts have always received it.
double fnShl (BuiltInCall& call)
{
    const uint32_t x = ToUInt32Round (call.Number (0));
    const uint32_t k = shiftCount (call.Number (1));
    // Shifting a 32-bit value by 32 or more is undefined in C++, so that case is answered
    // separately. shl(1, 4) shifts to 16 and returns 4294967279.
    const uint32_t shifted = k >= 32 ? 0 : x << k;
    return double (uint32_t (~shifted));
}

double fnShr (BuiltInCall& call)
{
    const uint32_t x = ToUInt32Round (call.Number (0));
    const uint32_t k = shiftCount (call.Number (1));
    // No complement here, unlike shl: shr(16, 4) gives 1. The value is unsigned, so zeros move in
    // from the top.
    return double (k >= 32 ? 0 : x >> k);
}

// lnot treats NaN as true (it gives 0), unlike the two-argument functions.
double fnLNot (BuiltInCall& call)  { return flag (std::fabs (call.Number (0)) < truthThreshold); }
double fnLAnd (BuiltInCall& call)  { return flag (isTrue (call.Number (0)) && isTrue (call.Number (1))); }
double fnLOr (BuiltInCall& call)   { return flag (isTrue (call.Number (0)) || isTrue (call.Number (1))); }
// Compares truth, not value: lxor(2, 5) gives 0 because both are true.
double fnLXor (BuiltInCall& call)  { return flag (isTrue (call.Number (0)) != isTrue (call.Number (1))); }
double fnLNand (BuiltInCall& call) { return flag (! (isTrue (call.Number (0)) && isTrue (call.Number (1)))); }
// Because NaN counts as false here, lnor(nan, 0) gives 1, while lnot(nan) gives 0.
double fnLNor (BuiltInCall& call)  { return flag (! (isTrue (call.Number (0)) || isTrue (call.Number (1)))); }
double fnLXnor (BuiltInCall& call) { return flag (isTrue (call.Number (0)) == isTrue (call.Number (1))); }

// The exact test comes first for equal infinities, whose difference is NaN and would fail the
// tolerance test. NaN equals nothing, itself included, so eq(nan, nan) gives 0 and ne gives 1.
bool equalWithTolerance (double a, double b) noexcept { return a == b || std::fabs (b - a) < truthThreshold; }

double fnEq (BuiltInCall& call) { return flag (equalWithTolerance (call.Number (0), call.Number (1))); }
double fnNe (BuiltInCall& call) { return flag (! equalWithTolerance (call.Number (0), call.Number (1))); }
// The ordering functions have no tolerance, so they can overlap with eq: for 1.00000000000001 and
// 1, both gt and eq give 1. With NaN on either side all four give 0.
double fnGt (BuiltInCall& call) { return flag (call.Number (0) > call.Number (1)); }
double fnLt (BuiltInCall& call) { return flag (call.Number (0) < call.Number (1)); }
// Exact too: ge(1, 1.00000000000001) gives 0 although eq gives 1 for the same pair.
double fnGe (BuiltInCall& call) { return flag (call.Number (0) >= call.Number (1)); }
double fnLe (BuiltInCall& call) { return flag (call.Number (0) <= call.Number (1)); }

//==============================================================================
// name, min, max, kinds, further kind, empties result text, own checks, function
constexpr BuiltInRow rows[] = {
    { "exists",    1,  1, "",     '*', false, true,  fnExists },
    { "notexists", 1,  1, "",     '*', false, true,  fnNotExists },
    { "nop",       0,  0, "",     '*', false, false, fnNop },
    { "nan",       0,  0, "",     '*', false, false, fnNan },
    { "defnz",     2, -1, "",     '*', false, false, fnDefault<true> },
    { "def",       2, -1, "",     '*', false, false, fnDefault<false> },
    { "abs",       1,  1, "V",    '*', false, false, fnAbs },
    { "sqrt",      1,  1, "V",    '*', false, false, fnSqrt },
    { "sqr",       1,  1, "V",    '*', false, false, fnSqr },
    { "sin",       1,  1, "V",    '*', false, false, fnSin },
    { "cos",       1,  1, "V",    '*', false, false, fnCos },
    { "tan",       1,  1, "V",    '*', false, false, fnTan },
    { "asin",      1,  1, "V",    '*', false, false, fnAsin },
    { "acos",      1,  1, "V",    '*', false, false, fnAcos },
    { "atan",      1,  1, "V",    '*', false, false, fnAtan },
    { "atan2",     2,  2, "VV",   '*', false, false, fnAtan2 },
    { "pi",        0,  0, "",     '*', false, false, fnPi },
    { "rad2deg",   1,  1, "V",    '*', false, false, fnRad2Deg },
    { "deg2rad",   1,  1, "V",    '*', false, false, fnDeg2Rad },
    { "e",         0,  0, "",     '*', false, false, fnE },
    { "pow",       2,  2, "VV",   '*', false, false, fnPow },
    { "exp",       1,  1, "V",    '*', false, false, fnExp },
    { "exp10",     1,  1, "V",    '*', false, false, fnExp10 },
    { "exp2",      1,  1, "V",    '*', false, false, fnExp2 },
    { "log",       1,  1, "V",    '*', false, false, fnLog },
    { "log10",     1,  1, "V",    '*', false, false, fnLog10 },
    { "log2",      1,  1, "V",    '*', false, false, fnLog2 },
    { "rand",     -1,  2, "VV",   '*', false, false, fnRand },
    { "inc",       3,  3, "VVV",  '*', false, false, fnInc },
    { "dec",       3,  3, "VVV",  '*', false, false, fnDec },
    { "min",       1, -1, "V",    'V', false, false, fnMin },
    { "max",       1, -1, "V",    'V', false, false, fnMax },
    { "date",      1,  1, "S",    '*', false, false, fnDate },
    { "datetime",  0,  0, "",     '*', false, false, fnDateTime },
    { "year",      1,  1, "V",    '*', false, false, fnYear },
    { "month",     1,  1, "V",    '*', false, false, fnMonth },
    { "day",       1,  1, "V",    '*', false, false, fnDay },
    { "hour",      1,  1, "V",    '*', false, false, fnHour },
    { "minute",    1,  1, "V",    '*', false, false, fnMinute },
    { "second",    1,  1, "V",    '*', false, false, fnSecond },
    { "millisec",  1,  1, "V",    '*', false, false, fnMillisec },
    { "round",     1,  2, "VV",   '*', false, false, fnRound },
    { "roundup",   1,  1, "V",    '*', false, false, fnRoundUp },
    { "floor",     1,  1, "V",    '*', false, false, fnFloor },
    { "ceil",      1,  1, "V",    '*', false, false, fnCeil },
    { "trunc",     1,  1, "V",    '*', false, false, fnTrunc },
    { "centerex",  4,  4, "VVVV", '*', false, false, fnCenterEx },
    { "center",    2,  2, "VV",   '*', false, false, fnCenter },
    { "not",       1,  1, "V",    '*', false, false, fnNot },
    { "and",       1, -1, "V",    'V', false, false, fnAnd },
    { "or",        1, -1, "V",    'V', false, false, fnOr },
    { "xor",       1, -1, "V",    'V', false, false, fnXor },
    { "nand",      1, -1, "V",    'V', false, false, fnNand },
    { "nor",       1, -1, "V",    'V', false, false, fnNor },
    { "xnor",      1, -1, "V",    'V', false, false, fnXnor },
    { "shl",       2,  2, "VV",   '*', false, false, fnShl },
    { "shr",       2,  2, "VV",   '*', false, false, fnShr },
    { "lnot",      1,  1, "V",    '*', false, false, fnLNot },
    { "land",      2,  2, "VV",   '*', false, false, fnLAnd },
    { "lor",       2,  2, "VV",   '*', false, false, fnLOr },
    { "lxor",      2,  2, "VV",   '*', false, false, fnLXor },
    { "lnand",     2,  2, "VV",   '*', false, false, fnLNand },
    { "lnor",      2,  2, "VV",   '*', false, false, fnLNor },
    { "lxnor",     2,  2, "VV",   '*', false, false, fnLXnor },
    { "eq",        2,  2, "VV",   '*', false, false, fnEq },
    { "ne",        2,  2, "VV",   '*', false, false, fnNe },
    { "gt",        2,  2, "VV",   '*', false, false, fnGt },
    { "lt",        2,  2, "VV",   '*', false, false, fnLt },
    { "ge",        2,  2, "VV",   '*', false, false, fnGe },
    { "le",        2,  2, "VV",   '*', false, false, fnLe },
    { "sleep",     1,  1, "V",    '*', false, false, fnSleep },
};
}

BuiltInGroup GetNumberBuiltIns()
{
    // The row count follows from the array, so a new function needs just its row above. The table
    // has static storage, so its rows outlive this call.
    return { rows, sizeof (rows) / sizeof (rows[0]) };
}
}
