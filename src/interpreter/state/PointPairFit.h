#pragma once

#include <vector>

class TransformationCls;

/** One row of the points dialog: where a point is in the program (source)
    and where it was found on the machine (destination), X and Y. */
struct PointPair
{
    double sourceX = 0.0, sourceY = 0.0, destinationX = 0.0, destinationY = 0.0;
};

/** What fitting a list of point pairs came to. */
enum class PointFitOutcome
{
    fitted,       ///< the map was found (and, when applied, applied)
    empty,        ///< no pairs: nothing to fit
    tooFew,       ///< fewer than three pairs
    notFinite,    ///< a value is not a number
    collinear,    ///< the source points lie on one straight line (or in one place)
    singular      ///< the fitted map, or its product with the transformation, is not invertible
};

/** The least-squares planar affine map X' = p x + q y + r, Y' = s x + t y + u
    that carries the sources onto the destinations, as the twelve values that
    TransformationCls::Multiply takes (p s 0, q t 0, 0 0 1, r u 0: Z passes
    unchanged). The pairs are in display units; with inches they are taken
    to millimetres first, so the shift r, u is always in millimetres like the
    transformation's.

    Collinear sources are found with a test that does not depend on the size
    of the coordinates: the smaller spread of the centred sources must be at
    least 1e-12 of the larger (squared lengths). */
PointFitOutcome FitPointPairs (const std::vector<PointPair>& pairs, bool inches, double twelve[12]);

/** Fits the pairs and applies the map on top of t. t changes only when the
    answer is fitted. */
PointFitOutcome ApplyPointPairs (TransformationCls& t, const std::vector<PointPair>& pairs, bool inches);
