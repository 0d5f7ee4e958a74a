#include "interpreter/state/PlaneRotation.h"

namespace Interpreter
{

namespace
{
    /** Sine and cosine of a; a zero angle, the usual one, takes the values that
        sin and cos give for it (the sign of the zero kept) without calling them. */
    inline void sinCos (double a, double& s, double& c) noexcept
    {
        if (a == 0.0)
        {
            s = a;
            c = 1.0;
            return;
        }
        s = std::sin (a);
        c = std::cos (a);
    }
}

void RotateXY (double& x, double& y, double angleDegrees) noexcept
{
    double c, s;
    sinCos (angleDegrees * degreesToRadians, s, c);
    const double nx = c * x - s * y;
    const double ny = s * x + c * y;
    x = nx;
    y = ny;
}

void RotateInPlane (int plane, VECTOR& point, const VECTOR& centre, double angleDegrees) noexcept
{
    double* first = nullptr;
    double* second = nullptr;
    double c1 = 0.0, c2 = 0.0;

    switch (plane)
    {
        case 0: first = &point.x; second = &point.y; c1 = centre.x; c2 = centre.y; break;
        case 1: first = &point.y; second = &point.z; c1 = centre.y; c2 = centre.z; break;
        case 2: first = &point.z; second = &point.x; c1 = centre.z; c2 = centre.x; break;
        default: return;
    }

    double c, s;
    sinCos (angleDegrees * degreesToRadians, s, c);
    const double d1 = *first - c1;
    const double d2 = *second - c2;
    *first = c * d1 - s * d2 + c1;
    *second = s * d1 + c * d2 + c2;
}

} // namespace Interpreter
