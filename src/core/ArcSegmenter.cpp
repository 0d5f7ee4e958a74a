/*
 * Cuts an arc or helix into equal angle steps: Init stores offsets from the centre and per-radian
 * rates, and Next evaluates each intermediate point from the start values at the angle reached.
 * Only the angle is summed, so errors in the points do not add up. Another Init restarts the walk.
 */
#include "core/ArcSegmenter.h"

#include "core/Matrix4x4.h"

#include <cmath>

namespace Corvantix
{
int ArcSegmenter::Init (const POSITION& start, const POSITION& end, const VECTOR& arcCentre, double signedSweep,
                        double radius, double tolerance, const VECTOR& helix, const VECTOR& unitAxis) noexcept
{
    endPosition = end;
    sign = signedSweep < 0.0 ? -1.0 : 1.0;
    sweep = std::fabs (signedSweep);

    const double c[3] = { arcCentre.x, arcCentre.y, arcCentre.z };
    const double h[3] = { helix.x, helix.y, helix.z };
    const double a[3] = { unitAxis.x, unitAxis.y, unitAxis.z };
    for (int i = 0; i < 3; ++i)
    {
        centre[i] = c[i];
        startOffset[i] = start.Get (i) - c[i];
        helixRate[i] = h[i] / sweep;
        axis[i] = a[i];
    }
    for (int i = 0; i < 6; ++i)
    {
        startRest[i] = start.Get (i + 3);
        restRate[i] = (end.Get (i + 3) - start.Get (i + 3)) / sweep;
    }
    angle = 0.0;
    step = 0;

    steps = 0;
    stepAngle = sweep;
    if (radius > tolerance)
    {
        // A chord over the angle a strays r·(1 − cos(a/2)) from the arc; steps
        // of acos(1 − tolerance / radius) keep it well inside the tolerance.
        const double segment = std::acos (1.0 - tolerance / radius);
        // Radius 10, tolerance 0.01 and a half circle: acos(0.999) is about 0.0447, 3.1416 /
        // 0.0447 gives 70.2, hence 71 steps.
        double n = std::ceil (sweep / segment);
        // The negated test also caps NaN, which a negative tolerance produces through acos.
        if (! (n <= double (maxSteps)))
            n = double (maxSteps);
        if (n >= 1.0)
        {
            steps = static_cast<int> (n);
            stepAngle = sweep / n;
        }
    }
    return steps;
}

int ArcSegmenter::Next (POSITION& out) noexcept
{
    ++step;
    angle += stepAngle;
    // With steps at 0 the first call ends here, before the rates are read.
    if (step >= steps)
    {
        angle = sweep;
        out = endPosition;
        return 1;
    }

    Matrix4x4 m;
    VECTOR (axis[0], axis[1], axis[2]).RotationMatrix (sign * angle, m);
    // The helix shift is added before rotating; turning about the axis leaves a shift along that
    // axis unchanged.
    const VECTOR v (startOffset[0] + angle * helixRate[0],
                    startOffset[1] + angle * helixRate[1],
                    startOffset[2] + angle * helixRate[2]);
    const VECTOR r = VECTOR::Transform (v, m);
    out.Set (r.x + centre[0], r.y + centre[1], r.z + centre[2]);
    for (int i = 0; i < 6; ++i)
        out[i + 3] = startRest[i] + angle * restRate[i];
    return 0;
}
} // namespace Corvantix
