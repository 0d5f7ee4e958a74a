#pragma once

/** A 4×4 matrix of doubles in row-major order: the element of row r and column c
    is at index 4r + c. VECTOR::RotationMatrix fills it and VECTOR::Transform
    applies its upper-left 3×3 part. A plain array so that it can be copied and
    stored in records without ceremony. */
struct Matrix4x4
{
    double m[16] = {};

    double& operator[] (int i) noexcept { return m[i]; }
    double operator[] (int i) const noexcept { return m[i]; }
};
