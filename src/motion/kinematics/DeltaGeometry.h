#pragma once

/** The geometry shared by the two delta robot kinds: where three push rods of
    one length, hung from three known joint centres, meet. Pure functions. */
namespace DeltaGeometry
{
/** A point in space (mm). */
struct Point
{
    double x, y, z;
};

/** The lower of the two points at distance rodLength from all three centres, of
    which the first must lie on x = 0. False (out untouched) when the spheres do
    not meet or the centres are degenerate (in line, so the two sphere planes do
    not cut in one line). */
bool IntersectSpheres (const Point& c1, const Point& c2, const Point& c3, double rodLength, Point& out) noexcept;

/** The forward transform of a delta: the effector centre from the three joint
    centres into work elements 0 to 2, elements 3 to 8 copied from motor. False,
    work untouched, when the rods do not meet. */
bool EffectorFromJoints (const Point& c1, const Point& c2, const Point& c3, double rodLength,
                         const double motor[9], double work[9]) noexcept;
}
