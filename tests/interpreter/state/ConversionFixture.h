/*
 * Draws pseudo-random positions and modal states for tests that check a property over many inputs.
 * Every value comes from one generator, so the seed and the sequence of calls together decide each
 * state, and an extra draw shifts the values after it. Draws passed as arguments of one call run
 * in an order the language leaves open, so another compiler may build other states from the same
 * seed.
 */
#pragma once

#include "interpreter/state/ModalStateCls.h"

#include <limits>
#include <random>

namespace CorvantixTest
{

/** Fills modal states with random offsets, scaling, rotations, coordinate
    systems, transformations and warp values for the conversion property tests.
    Scale factors stay away from 0; some centre and factor components are left
    undefined to exercise their defaults. */
class RandomStateMaker
{
public:
    explicit RandomStateMaker (unsigned seed) : random (seed) {}

    double Uniform (double lo, double hi) { return std::uniform_real_distribution<double> (lo, hi) (random); }
    bool Chance (double p) { return Uniform (0, 1) < p; }

    POSITION RandomPosition (double range = 500)
    {
        POSITION p;
        for (int i = 0; i < 9; ++i)
            p[i] = Uniform (-range, range);
        return p;
    }

    double Component (double lo, double hi, double undefinedChance)
    {
        // Only the chosen branch draws, so an undefined component takes one draw fewer than a
        // defined one.
        return Chance (undefinedChance) ? std::numeric_limits<double>::quiet_NaN() : Uniform (lo, hi);
    }

    double Factor()
    {
        if (Chance (0.15))
            return std::numeric_limits<double>::quiet_NaN();
        // The size stays at 0.2 or more because converting back divides by the factor. About 15%
        // of all results are undefined, 17% negative and 68% positive.
        const double f = Uniform (0.2, 4.0);
        return Chance (0.2) ? -f : f;
    }

    // Fields not assigned here, such as units and axisMapMode, keep the values the state came
    // with.
    void Randomise (Interpreter::ModalStateCls& s)
    {
        // The cast comes before the remainder: 2.7 gives 2, and a draw rounded up to 3.0 gives 0.
        s.plane = (int) Uniform (0, 3) % 3;
        s.toolOffsetActive = Chance (0.5);
        s.toolOffset = RandomPosition (100);
        s.workOffset = RandomPosition (200);
        s.localOffset = Chance (0.5) ? RandomPosition (50) : POSITION();
        s.coordSystemOffset = RandomPosition (300);
        s.coordSystemRotation = Chance (0.7) ? Uniform (-180, 180) : 0.0;
        s.rotationAngle = Chance (0.7) ? Uniform (-180, 180) : 0.0;
        s.rotationAngleUVW = Chance (0.5) ? Uniform (-180, 180) : 0.0;
        s.rotationCentre = VECTOR (Component (-50, 50, 0.2), Component (-50, 50, 0.2), Component (-50, 50, 0.2));
        s.rotationCentreUVW = VECTOR (Component (-50, 50, 0.2), Component (-50, 50, 0.2), Component (-50, 50, 0.2));
        s.scaleCentre = VECTOR (Component (-50, 50, 0.2), Component (-50, 50, 0.2), Component (-50, 50, 0.2));
        s.scaleCentreUVW = VECTOR (Component (-50, 50, 0.2), Component (-50, 50, 0.2), Component (-50, 50, 0.2));
        s.scaleFactor = VECTOR (Factor(), Factor(), Factor());
        s.scaleFactorUVW = VECTOR (Factor(), Factor(), Factor());

        s.transformation.Reset();
        if (Chance (0.7))
        {
            s.transformation.Rotate (Uniform (-90, 90), Uniform (-60, 60), Uniform (-180, 180));
            s.transformation.Scale (Uniform (0.5, 2), Uniform (0.5, 2), Uniform (0.5, 2));
            s.transformation.Shift (Uniform (-100, 100), Uniform (-100, 100), Uniform (-100, 100));
        }
        // Drawn apart from the filling above, so a filled but disabled transformation occurs too.
        s.transformationEnabled = Chance (0.8);
        s.warpEnabled = Chance (0.5);
        s.warpZ = Uniform (-2, 2);
    }

private:
    std::mt19937 random;
};

} // namespace CorvantixTest
