#pragma once

#include <utility>
#include <vector>

/*  Numeric helpers of the foundation: polynomial interpolation through given
    points and an integer logarithm by digit search. Both are reentrant. */
namespace Corvantix
{
/** Coefficients of the polynomial through the points (x, y), in ascending
    powers (a0 + a1 x + a2 x^2 + ...), by the Lagrange form; coefficients is
    replaced. Returns their number, which equals the number of points. A
    point whose x repeats an earlier one's is not a factor of the other
    points' terms. */
int InterpolatePolynomial (const std::vector<std::pair<double, double>>& points, std::vector<double>& coefficients);

/** Logarithm of value to base, found digit by digit from 1 up: within a few
    units of the last binary place (base 10 of 100 gives 1.9999999999999998,
    base 2 of 8 gives 3). A value of 1 or less ends at or just above 0. A base
    below 2 has no such logarithm: NaN. */
double LogInt (int base, int value);
}
