/*
 * Builds the text forms of a vector, hands out the spare component and computes XY direction
 * angles. Both text forms share one template and differ only in the flag given to the number
 * formatter. The angle functions choose by the signs of x and y, because the arctangent of y / x
 * alone cannot tell opposite directions apart.
 */
#include "core/Vector.h"

#include "core/NumberUtils.h"

#include <cmath>

namespace
{
constexpr double pi = 3.14159265358979323846;

/** Letter and value of each defined component, a blank after the X and the Y part. */
template <typename Format>
std::string ComponentText (const VECTOR& v, Format format)
{
    std::string text;
    const char letters[3] = { 'X', 'Y', 'Z' };
    for (int i = 0; i < 3; ++i)
    {
        const double c = v.Get (i);
        if (! Corvantix::GeomValue::IsDefined (c))
            continue;
        text += letters[i];
        text += format (c);
        // The blank depends on the index, not on a later component, so a vector with only X
        // defined ends in a blank.
        if (i < 2)
            text += ' ';
    }
    return text;
}
}

double& VECTOR::SpareComponent() noexcept
{
    // One value per thread so that writes through bad indices never race; reset
    // on every hand-out so that a read gives 0 like Get.
    thread_local double spare = 0.0;
    spare = 0.0;
    return spare;
}

std::string VECTOR::ToString() const
{
    return ComponentText (*this, [] (double c) { return Corvantix::FormatDouble (c, 6, false); });
}

std::string VECTOR::ToStringShort() const
{
    return ComponentText (*this, [] (double c) { return Corvantix::FormatDouble (c, 6, true); });
}

double AngleOfXY (double x, double y) noexcept
{
    if (x > 0.0)
    {
        if (y > 0.0)
            return std::atan (y / x);
        // The arctangent is negative here, so a full turn is added: (1, -1) gives -π/4 + 2π =
        // 7π/4.
        if (y < 0.0)
            return std::atan (y / x) + 2.0 * pi;
        if (y == 0.0)
            return 0.0;
    }
    else if (x < 0.0)
    {
        if (y == 0.0)
            return pi;
        // Half a turn serves both left quadrants: (-1, 1) gives 3π/4 and (-1, -1) gives 5π/4. A
        // NaN y falls through to the undefined result.
        if (! std::isnan (y))
            return std::atan (y / x) + pi;
    }
    else if (x == 0.0)
    {
        if (y > 0.0)
            return pi / 2.0;
        if (y < 0.0)
            return 3.0 * pi / 2.0;
    }
    return Corvantix::GeomValue::Undefined();
}

double AngleOfXY (const VECTOR& v) noexcept
{
    return AngleOfXY (v.x, v.y);
}

float AngleOfXY (float x, float y) noexcept
{
    constexpr float piF = 3.14159265358979323846f;
    if (x > 0.0f)
    {
        if (y > 0.0f)
            return std::atan (y / x);
        if (y < 0.0f)
            return std::atan (y / x) + 2.0f * piF;
        if (y == 0.0f)
            return 0.0f;
    }
    else if (x < 0.0f)
    {
        if (y == 0.0f)
            return piF;
        if (! std::isnan (y))
            return std::atan (y / x) + piF;
    }
    else if (x == 0.0f)
    {
        if (y > 0.0f)
            return piF / 2.0f;
        if (y < 0.0f)
            return 3.0f * piF / 2.0f;
    }
    // Reached for (0, 0) and NaN input, where the double form returns the undefined value instead.
    return 0.0f;
}
