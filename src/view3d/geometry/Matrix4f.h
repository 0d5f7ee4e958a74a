#pragma once

/** A 4x4 float matrix stored column by column, as OpenGL loads it
    (element (row r, column c) at m[c * 4 + r]). The builders make the usual
    right-handed transforms of the fixed-function pipeline; Multiply (a, b)
    is a x b, so b acts first on a point. Pure code, no GL. */
struct Matrix4f
{
    float m[16];

    static Matrix4f Identity() noexcept;
    static Matrix4f Multiply (const Matrix4f& a, const Matrix4f& b) noexcept;
    /** About X by a, then Y by b, then Z by c (radians): Rz * Ry * Rx. */
    static Matrix4f RotationXYZ (float a, float b, float c) noexcept;
    static Matrix4f RotationX (float radians) noexcept;
    static Matrix4f RotationY (float radians) noexcept;
    static Matrix4f RotationZ (float radians) noexcept;
    static Matrix4f Scale (float x, float y, float z) noexcept;
    static Matrix4f Translation (float x, float y, float z) noexcept;
    /** The camera at eye looking at target, with up as the screen's up. */
    static Matrix4f LookAt (const float eye[3], const float target[3], const float up[3]) noexcept;
    static Matrix4f Ortho (float left, float right, float bottom, float top, float nearPlane, float farPlane) noexcept;
    static Matrix4f Frustum (float left, float right, float bottom, float top, float nearPlane, float farPlane) noexcept;

    float At (int row, int column) const noexcept { return m[column * 4 + row]; }
    /** The point (x, y, z, 1) transformed; out receives x, y, z, w. */
    void Transform (const float in[3], float out[4]) const noexcept;
};

/** a x b of two float vectors. */
void CrossProduct (const float a[3], const float b[3], float out[3]) noexcept;
