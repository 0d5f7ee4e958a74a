/*
 * Computes the calibration pair from a centre reading: 341 gives 1023 / 341 = 3, so r1 = 2 ln 2,
 * about 1.386, and r0 = 341.
 */
#include "settings/JogPotCalibration.h"

#include <cmath>

JogPotCalibration JogPotCalibration::ForCentre (int centre) noexcept
{
    JogPotCalibration result;
    // Keeps zero out of the division and out of the logarithm.
    if (centre < 1 || centre >= 1023)
        return result;
    const double c = centre;
    const double r1 = 2.0 * std::log (1023.0 / c - 1.0);
    const double r0 = c / (1023.0 / c - 2.0);
    if (std::isfinite (r0) && std::isfinite (r1) && r0 != 0.0 && r1 != 0.0)
    {
        result.r0 = r0;
        result.r1 = r1;
    }
    return result;
}
