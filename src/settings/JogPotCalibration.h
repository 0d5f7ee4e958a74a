#pragma once

/** The two calibration values of the jog potentiometer ("jogPotCenterR0"
    and "jogPotCenterR1") from its centre reading c (raw 1 to 1023):
    R1 = 2 ln (1023 / c - 1) and R0 = c / (1023 / c - 2). A centre at the end
    stop (1023, where the logarithm has no value) or any centre whose values
    are not finite numbers gives 0 for both, which every reader of the pair
    takes as "no calibration" (the potentiometer is then not used), so that
    no infinity is stored or divided by. */
struct JogPotCalibration
{
    double r0 = 0.0, r1 = 0.0;

    static JogPotCalibration ForCentre (int centre) noexcept;
};
