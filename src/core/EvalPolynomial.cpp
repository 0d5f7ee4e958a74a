/*
 * Adds the terms from c0 upward with a running power of x: {1, 2, 3} at 2 gives 17.
 */
#include "core/EvalPolynomial.h"

#include <cmath>

namespace Corvantix
{
double EvalPolynomial (const std::vector<double>& coefficients, double x)
{
    double sum = 0.0;
    double power = 1.0;
    for (double c : coefficients)
    {
        sum = std::fma (c, power, sum);
        power *= x;
    }
    return sum;
}
} // namespace Corvantix
