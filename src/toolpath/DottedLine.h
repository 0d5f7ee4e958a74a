#pragma once

#include <cstddef>
#include <vector>

/** The points of a dotted line of the 3D scene (axes, rulers, the extents
    boxes of the program) along one axis: every step from the start, short
    of the end, and the end itself; every tenth point (index mod 10 ==
    tenthIndex) is marked for its own colour. A line reaches as far as the
    program does, and a program may carry an absurd value (X1e8): the row
    is bounded to maxPoints points by widening the step, and counted in
    integers, so that it neither floods the memory nor stalls where a float
    sum would stop growing. Pure code; the 3D view turns the points into
    vertices. */
struct DottedLinePoint
{
    float x, y, z;
    bool tenth;
};

constexpr size_t maxDottedLinePoints = 100000;

/** axis 0 X, 1 Y, 2 Z (any other: no direction, the end is the start);
    length signed (mm), step above 0. Appends to out. */
void BuildDottedLine (const float start[3], int axis, float length, float step, int tenthIndex,
                      std::vector<DottedLinePoint>& out);
