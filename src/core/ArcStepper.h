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
    of its angle and the key of its axis, so what Get returns is the very matrix
    that RotationMatrix fills for them.

    The axis is the same for every point of an arc: it is looked up once per arc
    (AxisKey) among the few axes used lately, so that a point compares two words. */
class ArcRotationCache
{
public:
    /** The key of an axis, given bit for bit; never 0. Axes that drop out of the
        few kept get a new key when they come back, so an old entry never matches. */
    uint64_t AxisKey (const VECTOR& axis) noexcept;

    /** The rotation by angle (radians) about axis (unit length), whose key is axisKey. */
    const Matrix4x4& Get (uint64_t axisKey, const VECTOR& axis, double angle) noexcept;

    /** VECTOR::RotationMatrix, out of line: the one place that computes a
        rotation for the stepper, with or without a cache, so that both take
        the sine and cosine the same way (one sincos). */
    static void Compute (const VECTOR& axis, double angle, Matrix4x4& matrix) noexcept;

    /** The number of steps of an arc whose radius is above the tolerance
        (ArcStepper::Init). The arcs of a program mostly share their sweep,
        radius and tolerance: the last count and the last step limit are kept. */
    double StepCount (double sweep, double radius, double tolerance) noexcept;
    /** The largest angle of one step: acos (1 − tolerance / radius), 0 for a tolerance not above 0. */
    static double StepLimit (double radius, double tolerance) noexcept;
    /** The fewest equal steps no larger than the limit, 1 to ArcStepper::maxSteps. */
    static double CountSteps (double sweep, double limit) noexcept;

private:
    struct Entry
    {
        uint64_t angleBits = 0;
        uint64_t axisKey = 0; // 0: unused
        Matrix4x4 matrix;
    };
    struct Axis
    {
        double xyz[3] = {};
        uint64_t key = 0; // 0: unused
    };
    /** Fills the entry for a new angle or axis. Out of line and seldom taken, so
        that a hit, the usual case, saves and restores no registers around a call. */
    static void Refill (Entry& e, uint64_t axisKey, const VECTOR& axis, double angle, uint64_t bits) noexcept;
    /** The key of an axis other than the last one's, new when it is not among those kept. */
    uint64_t findAxisKey (const double* xyz) noexcept;

    /** Direct-mapped by the angle's bits: a half circle in G2 and G3 needs six. */
    static constexpr int slotBits = 5;
    Entry entries[1 << slotBits];
    /** The axes used lately (G17, G18, G19 and their reversed normals need six). */
    static constexpr int axisSlots = 8;
    Axis axes[axisSlots];
    int lastAxisSlot = 0; // the slot of the last axis looked up
    int nextAxisSlot = 0; // the slot a new axis takes
    uint64_t keysGiven = 0;

    struct LastArc
    {
        double radius = 0.0, tolerance = 0.0, limit = 0.0; // a stepped arc's radius is above its tolerance
        double sweep = 0.0, count = 0.0;                    // and its sweep above 0: none yet
    };
    LastArc last;
    double newStepCount (double sweep, double radius, double tolerance) noexcept;
};

inline uint64_t ArcRotationCache::AxisKey (const VECTOR& axis) noexcept
{
    // Arcs mostly lie in the plane of the arc before.
    const double xyz[3] = { axis.x, axis.y, axis.z };
    const Axis& last = axes[lastAxisSlot];
    if (last.key != 0 && std::memcmp (last.xyz, xyz, sizeof xyz) == 0)
        return last.key;
    return findAxisKey (xyz);
}

inline double ArcRotationCache::StepCount (double sweep, double radius, double tolerance) noexcept
{
    if (sweep == last.sweep && radius == last.radius && tolerance == last.tolerance)
        return last.count;
    return newStepCount (sweep, radius, tolerance);
}

inline const Matrix4x4& ArcRotationCache::Get (uint64_t axisKey, const VECTOR& axis, double angle) noexcept
{
    uint64_t bits;
    std::memcpy (&bits, &angle, sizeof bits);
    // Fibonacci hashing: the angles of one arc differ in their low mantissa bits too.
    Entry& e = entries[(bits * 0x9E3779B97F4A7C15ull) >> (64 - slotBits)];
    if (e.angleBits != bits || e.axisKey != axisKey)
        Refill (e, axisKey, axis, angle, bits);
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

    /** Writes the next points into out, at most capacity of them, and returns how
        many: the very points that as many calls of Next (POSITION&) give, up to
        the last one, and 0 once that has been handed out. For a caller that
        passes an arc's points on in batches (the preview). */
    int Next (POSITION* out, int capacity) noexcept;
    /** The last point has been handed out. */
    bool Done() const noexcept { return index >= (count > 0 ? count : 1); }

    int GetCount() const noexcept { return count; }

private:
    // Plain numbers rather than positions, set by Init: the stepper is set up for every arc.
    double relativeStart[POSITION::numAxes]; // start with the centre subtracted from X, Y, Z
    double rate[POSITION::numAxes];          // change of each axis per radian of sweep
    /** None of A to W moves (their rates are 0 and the angles finite): every
        point has the same A to W, start + rate, which is start + angle · rate
        for any angle above 0, and they are worked out once. */
    bool tailFixed = false;
    double tail[POSITION::numAxes - 3];
    VECTOR centre;
    VECTOR axis;             // rotation axis, unit length
    uint64_t axisKey = 0;    // the axis in the cache
    double direction = 1.0;  // -1 for a negative sweep, else +1
    double sweep = 0.0;      // magnitude of the sweep, radians
    double currentAngle = 0.0;
    /** Distance along the rates is this plus the angle reached: the angle, or
        the whole travel (1) for a zero sweep, whose angle stays 0. The angle
        reached is never -0, so adding 0 leaves it as it is. */
    double alongStart = 0.0;
    double step = 0.0;       // angle per step, radians
    int index = 0;           // steps handed out so far
    int count = 0;           // number of steps
    ArcRotationCache* cache; // null: every rotation is computed

    /** One point of Next, its rotation from rotations (the cache or null). */
    bool nextPoint (POSITION& out, ArcRotationCache* rotations) noexcept;
};

inline int ArcStepper::Init (const POSITION& start, const POSITION& /*end*/, const VECTOR& centreIn, double sweepIn,
                             double radius, double tolerance, const POSITION& travel, const VECTOR& axisIn) noexcept
{
    const double* s = start.Data();
    const double* t = travel.Data();
    relativeStart[0] = s[0] - centreIn.x;
    relativeStart[1] = s[1] - centreIn.y;
    relativeStart[2] = s[2] - centreIn.z;
    for (int i = 3; i < POSITION::numAxes; ++i)
        relativeStart[i] = s[i];
    centre = centreIn;
    axis = axisIn;
    if (cache != nullptr)
        axisKey = cache->AxisKey (axisIn);
    direction = sweepIn < 0.0 ? -1.0 : 1.0;
    sweep = std::fabs (sweepIn);
    // With a zero sweep there is no angle to spread the travel over; the rate
    // then holds the whole travel and Next hands out start + travel, the end.
    for (int i = 0; i < POSITION::numAxes; ++i)
        rate[i] = sweep != 0.0 ? t[i] / sweep : t[i];
    uint64_t moving = 0; // the rates' bits without their signs: 0 when every one is 0 or -0
    for (int i = 3; i < POSITION::numAxes; ++i)
    {
        uint64_t bits;
        std::memcpy (&bits, &rate[i], sizeof bits);
        moving |= bits << 1;
        tail[i - 3] = relativeStart[i] + rate[i];
    }
    tailFixed = moving == 0 && std::isfinite (sweep);
    alongStart = sweep != 0.0 ? 0.0 : 1.0;
    currentAngle = 0.0;
    index = 0;

    if (! (radius > tolerance) || ! (sweep > 0.0))
    {
        count = 0;
        step = sweep;
        return 0;
    }

    const double n = cache != nullptr ? cache->StepCount (sweep, radius, tolerance)
                                      : ArcRotationCache::CountSteps (sweep, ArcRotationCache::StepLimit (radius, tolerance));
    count = static_cast<int> (n);
    step = sweep / n;
    return count;
}

inline bool ArcStepper::Next (POSITION& out) noexcept
{
    return nextPoint (out, cache);
}

inline int ArcStepper::Next (POSITION* out, int capacity) noexcept
{
    const int remaining = (count > 0 ? count : 1) - index;
    const int n = remaining < capacity ? remaining : capacity;
    // The choice between the cache and a computed rotation is made once for
    // all the points: each loop below is the point's arithmetic alone.
    if (cache != nullptr)
        for (int i = 0; i < n; ++i)
            nextPoint (out[i], cache);
    else
        for (int i = 0; i < n; ++i)
            nextPoint (out[i], nullptr);
    return n > 0 ? n : 0;
}

inline bool ArcStepper::nextPoint (POSITION& out, ArcRotationCache* rotations) noexcept
{
    ++index;
    currentAngle += step;
    const bool last = index >= count;
    if (last)
        currentAngle = sweep;

    const double along = alongStart + currentAngle;

    const VECTOR p (relativeStart[0] + along * rate[0],
                    relativeStart[1] + along * rate[1],
                    relativeStart[2] + along * rate[2]);
    const double angle = direction * currentAngle;
    if (rotations != nullptr)
    {
        out.SetXYZ (VECTOR::Transform (p, rotations->Get (axisKey, axis, angle)) + centre);
    }
    else
    {
        Matrix4x4 m;
        ArcRotationCache::Compute (axis, angle, m);
        out.SetXYZ (VECTOR::Transform (p, m) + centre);
    }

    if (tailFixed)
        for (int i = 3; i < POSITION::numAxes; ++i)
            out[i] = tail[i - 3];
    else
        for (int i = 3; i < POSITION::numAxes; ++i)
            out[i] = relativeStart[i] + along * rate[i];

    return last;
}
