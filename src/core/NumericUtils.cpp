#include "core/NumericUtils.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

namespace Corvantix
{
int InterpolatePolynomial (const std::vector<std::pair<double, double>>& points, std::vector<double>& coefficients)
{
    const std::size_t n = points.size();
    coefficients.assign (n, 0.0);
    std::vector<double> term (n);

    for (std::size_t i = 0; i < n; ++i)
    {
        const double xi = points[i].first;
        std::fill (term.begin(), term.end(), 0.0);
        term[0] = points[i].second;
        double denominator = 1.0;

        for (std::size_t j = 0; j < n; ++j)
        {
            const double xj = points[j].first;
            if (xj == xi)
                continue;
            // Multiply the term by (X - xj); from the top down, so that each
            // coefficient still reads the old one below it.
            for (std::size_t k = n - 1; k > 0; --k)
                term[k] = term[k - 1] - xj * term[k];
            term[0] = -xj * term[0];
            denominator *= xi - xj;
        }

        for (std::size_t k = 0; k < n; ++k)
            coefficients[k] += term[k] / denominator;
    }
    return static_cast<int> (n);
}

double LogInt (int base, int value)
{
    // Base 1 never exceeds the value and bases of 0 or less have no real
    // logarithm: the search would never end.
    if (base < 2)
        return std::numeric_limits<double>::quiet_NaN();

    const double b = base;
    const double v = value;
    double x = 1.0;
    double step = 1.0;

    // Each decimal place takes at most ten steps; the bound only guards
    // against a search that would not settle.
    for (int iteration = 0; iteration < 100000; ++iteration)
    {
        // Past the value: go back one step and refine by a tenth of it.
        double next;
        if (std::pow (b, x) > v)
        {
            next = x - step + step / 10.0;
            step /= 10.0;
        }
        else
        {
            next = x + step;
        }
        if (next == x)
            return x;
        x = next;
    }
    return x;
}
} // namespace Corvantix
