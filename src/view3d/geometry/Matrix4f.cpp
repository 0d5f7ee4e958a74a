/*
 * Builds 4x4 transforms for a 3D view and applies them to points. The affine builders start from
 * Identity and overwrite the cells that differ, so the bottom row stays 0 0 0 1 and w stays 1;
 * Frustum starts from zeros because its w comes from depth. Rotations are chained through
 * Multiply, and LookAt derives its axes with CrossProduct and normalise. The functions share no
 * state.
 */
#include "view3d/geometry/Matrix4f.h"

#include <cmath>

Matrix4f Matrix4f::Identity() noexcept
{
    return { { 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1 } };
}

Matrix4f Matrix4f::Multiply (const Matrix4f& a, const Matrix4f& b) noexcept
{
    Matrix4f r {};
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row)
        {
            float s = 0.0f;
            for (int k = 0; k < 4; ++k)
                s += a.m[k * 4 + row] * b.m[c * 4 + k];
            r.m[c * 4 + row] = s;
        }
    return r;
}

Matrix4f Matrix4f::RotationX (float a) noexcept
{
    const float c = std::cos (a), s = std::sin (a);
    Matrix4f r = Identity();
    r.m[5] = c;
    // A positive angle turns +Y towards +Z: at 90 degrees (0, 1, 0) becomes (0, 0, 1).
    r.m[6] = s;
    r.m[9] = -s;
    r.m[10] = c;
    return r;
}

Matrix4f Matrix4f::RotationY (float a) noexcept
{
    const float c = std::cos (a), s = std::sin (a);
    Matrix4f r = Identity();
    r.m[0] = c;
    // The minus sits below the diagonal here, unlike X and Z, because a positive turn about Y
    // takes +Z to +X and +X to -Z.
    r.m[2] = -s;
    r.m[8] = s;
    r.m[10] = c;
    return r;
}

Matrix4f Matrix4f::RotationZ (float a) noexcept
{
    const float c = std::cos (a), s = std::sin (a);
    Matrix4f r = Identity();
    r.m[0] = c;
    r.m[1] = s;
    r.m[4] = -s;
    r.m[5] = c;
    return r;
}

Matrix4f Matrix4f::RotationXYZ (float a, float b, float c) noexcept
{
    return Multiply (RotationZ (c), Multiply (RotationY (b), RotationX (a)));
}

Matrix4f Matrix4f::Scale (float x, float y, float z) noexcept
{
    Matrix4f r = Identity();
    r.m[0] = x;
    r.m[5] = y;
    r.m[10] = z;
    return r;
}

Matrix4f Matrix4f::Translation (float x, float y, float z) noexcept
{
    Matrix4f r = Identity();
    r.m[12] = x;
    r.m[13] = y;
    r.m[14] = z;
    return r;
}

void CrossProduct (const float a[3], const float b[3], float out[3]) noexcept
{
    // Held in locals until all three are known, so out may be the same array as a or b.
    const float x = a[1] * b[2] - a[2] * b[1];
    const float y = a[2] * b[0] - a[0] * b[2];
    const float z = a[0] * b[1] - a[1] * b[0];
    out[0] = x;
    out[1] = y;
    out[2] = z;
}

namespace
{
void normalise (float v[3]) noexcept
{
    const float l = std::sqrt (v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    // A zero vector stays zero instead of being divided into NaN.
    if (l > 0.0f)
        for (int i = 0; i < 3; ++i)
            v[i] /= l;
}
} // namespace

Matrix4f Matrix4f::LookAt (const float eye[3], const float target[3], const float up[3]) noexcept
{
    // The camera's axes: forward f from eye to target, side s = f x up, and
    // the true up u = s x f; the view looks down -Z of eye space.
    float f[3] = { target[0] - eye[0], target[1] - eye[1], target[2] - eye[2] };
    normalise (f);
    float s[3];
    // up need not have unit length or be square to f, but it must not be parallel to f, or s has
    // no direction.
    CrossProduct (f, up, s);
    normalise (s);
    float u[3];
    // Already of unit length, since s and f are perpendicular unit vectors.
    CrossProduct (s, f, u);
    Matrix4f r = Identity();
    r.m[0] = s[0];
    r.m[4] = s[1];
    r.m[8] = s[2];
    r.m[1] = u[0];
    r.m[5] = u[1];
    r.m[9] = u[2];
    r.m[2] = -f[0];
    r.m[6] = -f[1];
    r.m[10] = -f[2];
    // The fourth column moves eye to the origin. With eye (0, 0, 5) and target (0, 0, 0), f is (0,
    // 0, -1) and m[14] is -5, so the target lands at z = -5.
    r.m[12] = -(s[0] * eye[0] + s[1] * eye[1] + s[2] * eye[2]);
    r.m[13] = -(u[0] * eye[0] + u[1] * eye[1] + u[2] * eye[2]);
    r.m[14] = f[0] * eye[0] + f[1] * eye[1] + f[2] * eye[2];
    return r;
}

Matrix4f Matrix4f::Ortho (float l, float r, float b, float t, float n, float f) noexcept
{
    Matrix4f o = Identity();
    o.m[0] = 2.0f / (r - l);
    o.m[5] = 2.0f / (t - b);
    // Negative because the view looks down -Z: z = -n maps to -1 and z = -f to +1.
    o.m[10] = -2.0f / (f - n);
    o.m[12] = -(r + l) / (r - l);
    o.m[13] = -(t + b) / (t - b);
    o.m[14] = -(f + n) / (f - n);
    return o;
}

Matrix4f Matrix4f::Frustum (float l, float r, float b, float t, float n, float f) noexcept
{
    Matrix4f o {};
    o.m[0] = 2.0f * n / (r - l);
    o.m[5] = 2.0f * n / (t - b);
    o.m[8] = (r + l) / (r - l);
    o.m[9] = (t + b) / (t - b);
    o.m[10] = -(f + n) / (f - n);
    // Makes w = -z, the divisor for perspective. With n = 1 and f = 3, z = -3 gives 6 - 3 = 3 over
    // w = 3, hence depth 1.
    o.m[11] = -1.0f;
    o.m[14] = -2.0f * f * n / (f - n);
    return o;
}

void Matrix4f::Transform (const float in[3], float out[4]) const noexcept
{
    // in is read again for each row after out has been written, so the two arrays must not
    // overlap.
    for (int row = 0; row < 4; ++row)
        out[row] = m[row] * in[0] + m[4 + row] * in[1] + m[8 + row] * in[2] + m[12 + row];
}
