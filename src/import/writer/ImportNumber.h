#pragma once

#include <cmath>

/** The conversion of a computed value to a whole number in the importers. A
    value computed from a file (a macro's expression, a count of chords from a
    sweep) may be a NaN, an infinity or far beyond any int, and converting
    such a value is undefined: every such conversion checks first, and the
    caller refuses the entity when the check fails. */
class ImportNumber
{
public:
    /** v truncated towards zero into out when it is finite and within
        [lowest, highest]; false, out untouched, otherwise. */
    static bool ToInt (double v, int lowest, int highest, int& out) noexcept
    {
        if (! std::isfinite (v) || v < (double) lowest || v > (double) highest)
            return false;
        out = (int) v;
        return true;
    }
};
