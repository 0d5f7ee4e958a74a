#pragma once

#include "core/GeomValue.h"

#include <cmath>
#include <type_traits>

/** The nine doubles of a position in axis order X, Y, Z, A, B, C, U, V, W as a
    plain array without a virtual table. This is the form used inside records
    that are copied between threads byte for byte (the axis blocks of motion
    records, jog directions); it converts to and from POSITION one to one.
    Lengths are millimetres, angles degrees, as in POSITION. */
struct AxisArray
{
    double values[9];

    /** Axis 0 to 8; the index is not checked (records index it in tight loops). */
    double& operator[] (int i) noexcept { return values[i]; }
    double operator[] (int i) const noexcept { return values[i]; }

    /** X, Y and Z have a magnitude of at most 1e-9 (an undefined axis is never zero). */
    bool IsZeroXYZ() const noexcept { return IsZeroGroup (0); }
    bool IsZeroABC() const noexcept { return IsZeroGroup (3); }
    bool IsZeroUVW() const noexcept { return IsZeroGroup (6); }

private:
    bool IsZeroGroup (int first) const noexcept
    {
        return std::fabs (values[first]) <= 1e-9
            && std::fabs (values[first + 1]) <= 1e-9
            && std::fabs (values[first + 2]) <= 1e-9;
    }
};

static_assert (sizeof (AxisArray) == 9 * sizeof (double), "AxisArray must stay nine plain doubles");
static_assert (std::is_trivially_copyable<AxisArray>::value, "AxisArray is copied byte for byte inside records");
