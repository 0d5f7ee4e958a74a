/*
 * Fits a planar affine map to point pairs by least squares and can apply it to a transformation.
 * FitPointPairs checks the input, converts it to millimetres, rejects collinear sources, fits
 * around the centres and then moves the shift back to the origin. ApplyPointPairs multiplies the
 * result into the transformation only after a successful fit.
 */
#include "interpreter/state/PointPairFit.h"

#include "core/Vector.h"
#include "interpreter/state/TransformationCls.h"

#include <cmath>

namespace
{
constexpr double mmPerInch = 25.4;
constexpr double flatRatio = 1e-12;
}

PointFitOutcome FitPointPairs (const std::vector<PointPair>& pairs, bool inches, double twelve[12])
{
    if (pairs.empty())
        return PointFitOutcome::empty;
    if (pairs.size() < 3)
        return PointFitOutcome::tooFew;

    const double k = inches ? mmPerInch : 1.0;
    std::vector<VECTOR> from, to;
    from.reserve (pairs.size());
    to.reserve (pairs.size());
    double cx = 0.0, cy = 0.0;
    for (const auto& p : pairs)
    {
        if (! (std::isfinite (p.sourceX) && std::isfinite (p.sourceY) && std::isfinite (p.destinationX)
               && std::isfinite (p.destinationY)))
            return PointFitOutcome::notFinite;
        from.emplace_back (p.sourceX * k, p.sourceY * k, 0.0);
        to.emplace_back (p.destinationX * k, p.destinationY * k, 0.0);
        cx += from.back().x;
        cy += from.back().y;
    }
    const double n = (double) from.size();
    cx /= n;
    cy /= n;
    double sxx = 0.0, syy = 0.0, sxy = 0.0;
    for (const auto& v : from)
    {
        const double dx = v.x - cx, dy = v.y - cy;
        sxx += dx * dx;
        syy += dy * dy;
        sxy += dx * dy;
    }
    const double trace = sxx + syy;
    // Both sides grow with the fourth power of the coordinates, so units do not matter. Sources
    // (0, 0), (10, 0), (0, 10) give sxx = syy = 66.7 and sxy = -33.3, a ratio of 0.19; points on
    // one line give about 0. The trace test catches sources that all coincide.
    if (! (trace > 0.0) || sxx * syy - sxy * sxy <= flatRatio * trace * trace)
        return PointFitOutcome::collinear;

    // Fitted about the centres of both sets: far from the origin the normal
    // equations of the raw coordinates lose the shift's precision.
    double dx = 0.0, dy = 0.0;
    for (const auto& v : to)
    {
        dx += v.x;
        dy += v.y;
    }
    dx /= n;
    dy /= n;
    for (size_t i = 0; i < from.size(); ++i)
    {
        from[i] = VECTOR (from[i].x - cx, from[i].y - cy, 0.0);
        to[i] = VECTOR (to[i].x - dx, to[i].y - dy, 0.0);
    }
    double c[6];
    if (! TransformationCls::FitAffineXY (from.data(), (int) from.size(), to.data(), (int) to.size(), c))
        return PointFitOutcome::collinear;
    // Undoes the centring: X' - dx = c[0] (x - cx) + c[1] (y - cy) + c[2], solved for the constant
    // part. With an unrotated, unscaled fit, source centre (10, 0) and destination centre (12, 5),
    // r is 2 and u is 5.
    const double r = c[2] + dx - c[0] * cx - c[1] * cy;
    const double u = c[5] + dy - c[3] * cx - c[4] * cy;
    const double values[12] = { c[0], c[3], 0.0, c[1], c[4], 0.0, 0.0, 0.0, 1.0, r, u, 0.0 };
    for (double v : values)
        if (! std::isfinite (v))
            return PointFitOutcome::singular;
    if (! TransformationCls::IsInvertible (values))
        return PointFitOutcome::singular;
    // Written only after every check has passed, so the caller's array is untouched by any other
    // outcome.
    for (int i = 0; i < 12; ++i)
        twelve[i] = values[i];
    return PointFitOutcome::fitted;
}

PointFitOutcome ApplyPointPairs (TransformationCls& t, const std::vector<PointPair>& pairs, bool inches)
{
    double values[12];
    const auto outcome = FitPointPairs (pairs, inches, values);
    if (outcome != PointFitOutcome::fitted)
        return outcome;
    return t.Multiply (values) ? PointFitOutcome::fitted : PointFitOutcome::singular;
}
