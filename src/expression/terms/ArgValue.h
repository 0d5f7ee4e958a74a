#pragma once

#include <cstdint>
#include <limits>
#include <string>

namespace Corvantix::ExpressionUtils
{
/** One argument of a built-in function call: a number or a text.

    Built from an evaluated term with Term::GetValue; the built-ins check the
    kind of each argument before they use it. */
struct ArgValue
{
    /** Kind values; the library's messages call them 'Value' and 'String'. */
    static constexpr int32_t number = 1;
    static constexpr int32_t text = 2;

    int32_t Kind = number;
    double Number = std::numeric_limits<double>::quiet_NaN();
    std::string Text;

    bool IsNumber() const noexcept { return Kind == number; }
    bool IsText() const noexcept { return Kind == text; }
};
}
