#pragma once

#include "core/Matrix4x4.h"
#include "core/Position.h"
#include "core/Vector.h"

#include <juce_core/juce_core.h>

#include <cmath>
#include <cstdint>
#include <cstring>

/** The rotation matrices of the angles that arc stepping reached lately, for a
    caller that steps arc after arc (the preview of a whole program). The arcs
    of a program mostly share their radius, sweep and plane, so the same angles
    come back arc after arc; a matrix found here spares the sine, the cosine and
    the nine terms of VECTOR::RotationMatrix. An entry is found by the exact bits
    of its angle and axis, so what Get returns is the very matrix that
    RotationMatrix fills for them. */
class ArcRotationCache
{
public:
    /** The rotation by angle (radians) about axis (unit length). */
    const Matrix4x4& Get (const VECTOR& axis, double angle) noexcept;

    /** VECTOR::RotationMatrix, out of line: the one place that computes a
        rotation for the stepper, with or without a cache, so that both take
        the sine and cosine the same way (one sincos). */
    static void Compute (const VECTOR& axis, double angle, Matrix4x4& matrix) noexcept;

private:
    struct Entry
    {
        uint64_t angleBits = 0;
        double axis[3] = {};
        bool used = false;
        Matrix4x4 matrix;
    };
    /** Fills the entry for a new angle or axis. Out of line and seldom taken, so
        that a hit, the usual case, saves and restores no registers around a call. */
    static void Refill (Entry& e, const VECTOR& axis, double angle, uint64_t bits) noexcept;

    /** Direct-mapped by the angle's bits: a half circle in G2 and G3 needs six. */
    static constexpr int slotBits = 5;
    Entry entries[1 << slotBits];
};

inline const Matrix4x4& ArcRotationCache::Get (const VECTOR& axis, double angle) noexcept
{
    uint64_t bits;
    std::memcpy (&bits, &angle, sizeof bits);
    // Fibonacci hashing: the angles of one arc differ in their low mantissa bits too.
    Entry& e = entries[(bits * 0x9E3779B97F4A7C15ull) >> (64 - slotBits)];
    const double key[3] = { axis.x, axis.y, axis.z };
    if (! e.used || e.angleBits != bits || std::memcmp (e.axis, key, sizeof key) != 0)
        Refill (e, axis, angle, bits);
    return e.matrix;
}

/** Breaks an arc or helix of nine-axis positions into equal angle steps whose
    chords stay within a tolerance of the arc, and hands out the points one by one.

    Every point, the last one included, is computed afresh from the start, the
    per-radian rate of each axis and the angle reached, so rounding does not
    accumulate over many steps and the last point lies exactly at the full sweep.
    X, Y, Z turn about the rotation axis through the centre while also moving
    along their rate (the helix lead); A to W move linearly with the angle.
    Angles in radians, lengths in millimetres. */
class ArcStepper
{
public:
    /** With a cache the rotations come from it (the same points, found sooner). */
    explicit ArcStepper (ArcRotationCache* rotations = nullptr) noexcept : cache (rotations) {}

    /** Most steps one arc is cut into, so that a tolerance that is tiny against the
        radius cannot make the caller loop for ever. */
    static constexpr int maxSteps = 1000000;

    /** Prepares the stepping and returns the number of steps; 0 means that the arc
        is handed out as one step (the radius is not above the tolerance, or the
        sweep is 0). start, end and travel are positions, centre and axis vectors;
        the axis must be of unit length. travel is the total change of every axis
        over the sweep (for X, Y, Z the part that is not rotation). end is accepted
        for callers that have it and is not used: the last point is computed at
        the full sweep. sweep is signed; its sign sets the sense of rotation. */
    int Init (const POSITION& start, const POSITION& end, const VECTOR& centre, double sweep,
              double radius, double tolerance, const POSITION& travel, const VECTOR& axis) noexcept;

    /** Writes the next point into out and returns true when it is the last one.
        Called count times after Init (once when the count is 0); further calls
        keep returning the last point. */
    bool Next (POSITION& out) noexcept;

    int GetCount() const noexcept { return count; }

private:
    /** acos (1 − tolerance / radius). The arcs of a program mostly share their
        radius and tolerance, so each thread keeps the last one it computed. */
    static double StepLimit (double radius, double tolerance) noexcept;

    POSITION relativeStart;  // start with the centre subtracted from X, Y, Z
    POSITION rate;           // change of each axis per radian of sweep
    VECTOR centre;
    VECTOR axis;             // rotation axis, unit length
    int direction = 1;       // -1 for a negative sweep, else +1
    double sweep = 0.0;      // magnitude of the sweep, radians
    double currentAngle = 0.0;
    double step = 0.0;       // angle per step, radians
    int index = 0;           // steps handed out so far
    int count = 0;           // number of steps
    ArcRotationCache* cache; // null: every rotation is computed
};

inline int ArcStepper::Init (const POSITION& start, const POSITION& /*end*/, const VECTOR& centreIn, double sweepIn,
                             double radius, double tolerance, const POSITION& travel, const VECTOR& axisIn) noexcept
{
    relativeStart = start - centreIn;
    centre = centreIn;
    axis = axisIn;
    direction = sweepIn < 0.0 ? -1 : 1;
    sweep = std::fabs (sweepIn);
    rate = travel;
    // With a zero sweep there is no angle to spread the travel over; the rate
    // then holds the whole travel and Next hands out start + travel, the end.
    if (sweep != 0.0)
        rate /= sweep;
    currentAngle = 0.0;
    index = 0;

    if (! (radius > tolerance) || ! (sweep > 0.0))
    {
        count = 0;
        step = sweep;
        return 0;
    }

    // The sagitta of a chord over the angle a is r·(1 − cos(a/2)). Stepping by at
    // most acos(1 − tolerance / radius), half the angle at which the sagitta would
    // reach the tolerance, keeps every chord well inside it; the sweep is then cut
    // into the fewest equal steps no larger than that.
    jassert (tolerance > 0.0);
    const double segmentAngle = tolerance > 0.0 ? StepLimit (radius, tolerance) : 0.0;
    double n = segmentAngle > 0.0 ? std::ceil (sweep / segmentAngle) : double (maxSteps);
    if (! (n <= double (maxSteps)))
        n = double (maxSteps);
    if (n < 1.0)
        n = 1.0;

    count = static_cast<int> (n);
    step = sweep / n;
    return count;
}

inline bool ArcStepper::Next (POSITION& out) noexcept
{
    ++index;
    currentAngle += step;
    const bool last = index >= count;
    if (last)
        currentAngle = sweep;

    // Distance along the rates: the angle reached, or the whole travel for a zero sweep.
    const double along = sweep != 0.0 ? currentAngle : 1.0;

    const VECTOR p (relativeStart[0] + along * rate[0],
                    relativeStart[1] + along * rate[1],
                    relativeStart[2] + along * rate[2]);
    const double angle = direction * currentAngle;
    if (cache != nullptr)
    {
        out.SetXYZ (VECTOR::Transform (p, cache->Get (axis, angle)) + centre);
    }
    else
    {
        Matrix4x4 m;
        ArcRotationCache::Compute (axis, angle, m);
        out.SetXYZ (VECTOR::Transform (p, m) + centre);
    }

    for (int i = 3; i < POSITION::numAxes; ++i)
        out[i] = relativeStart[i] + along * rate[i];

    return last;
}
