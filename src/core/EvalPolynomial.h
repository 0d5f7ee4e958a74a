#pragma once

#include <vector>

namespace Corvantix
{
/** The value at x of the polynomial with coefficients in ascending powers
    (c0 + c1 x + c2 x^2 ...), the order in which InterpolatePolynomial delivers
    them; each term is added with a fused multiply-add. An empty list gives 0. */
double EvalPolynomial (const std::vector<double>& coefficients, double x);
} // namespace Corvantix
