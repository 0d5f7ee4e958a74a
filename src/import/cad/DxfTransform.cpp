#include "import/cad/DxfTransform.h"

#include "core/Poly.h"

#include <cmath>

namespace
{
constexpr double exactness = 1e-12;

bool isDefined (double v) noexcept { return Corvantix::GeomValue::IsDefined (v); }
}

DxfTransform DxfTransform::Translation (double x, double y, double z)
{
    DxfTransform r;
    r.t = { x, y, z };
    return r;
}

DxfTransform DxfTransform::Scaling (double sx, double sy, double sz)
{
    DxfTransform r;
    r.m[0][0] = sx;
    r.m[1][1] = sy;
    r.m[2][2] = sz;
    return r;
}

DxfTransform DxfTransform::RotationZ (double angle)
{
    DxfTransform r;
    const double c = std::cos (angle), s = std::sin (angle);
    r.m[0][0] = c;
    r.m[0][1] = -s;
    r.m[1][0] = s;
    r.m[1][1] = c;
    return r;
}

DxfTransform DxfTransform::FromExtrusion (double nx, double ny, double nz)
{
    DxfTransform r;
    const double length = std::sqrt (nx * nx + ny * ny + nz * nz);
    if (! isDefined (length) || length < 1e-12)
        return r;
    nx /= length;
    ny /= length;
    nz /= length;
    // The arbitrary axis algorithm: the object X axis is world Y × N when N is
    // near the world Z axis, else world Z × N; the object Y axis is N × X.
    double ax, ay, az;
    if (std::fabs (nx) < 1.0 / 64.0 && std::fabs (ny) < 1.0 / 64.0)
    {
        ax = nz;
        ay = 0.0;
        az = -nx;
    }
    else
    {
        ax = -ny;
        ay = nx;
        az = 0.0;
    }
    const double al = std::sqrt (ax * ax + ay * ay + az * az);
    ax /= al;
    ay /= al;
    az /= al;
    const double bx = ny * az - nz * ay;
    const double by = nz * ax - nx * az;
    const double bz = nx * ay - ny * ax;
    // Columns: the object axes in world coordinates.
    r.m[0][0] = ax; r.m[0][1] = bx; r.m[0][2] = nx;
    r.m[1][0] = ay; r.m[1][1] = by; r.m[1][2] = ny;
    r.m[2][0] = az; r.m[2][1] = bz; r.m[2][2] = nz;
    // Exact signs for the common cases, so that +Z and -Z give exact values.
    for (auto& row : r.m)
        for (double& v : row)
            if (std::fabs (v) < exactness)
                v = 0.0;
            else if (std::fabs (std::fabs (v) - 1.0) < exactness)
                v = v > 0.0 ? 1.0 : -1.0;
    return r;
}

DxfTransform DxfTransform::operator* (const DxfTransform& o) const
{
    DxfTransform r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r.m[i][j] = m[i][0] * o.m[0][j] + m[i][1] * o.m[1][j] + m[i][2] * o.m[2][j];
    r.t = Apply (o.t);
    return r;
}

VECTOR DxfTransform::Apply (const VECTOR& p) const noexcept
{
    const double z = isDefined (p.z) ? p.z : 0.0;
    VECTOR r (m[0][0] * p.x + m[0][1] * p.y + m[0][2] * z + t.x,
              m[1][0] * p.x + m[1][1] * p.y + m[1][2] * z + t.y,
              m[2][0] * p.x + m[2][1] * p.y + m[2][2] * z + t.z);
    // An undefined height stays undefined where the map keeps heights apart.
    if (! isDefined (p.z) && m[2][0] == 0.0 && m[2][1] == 0.0)
        r.z = p.z;
    return r;
}

bool DxfTransform::IsIdentity() const noexcept
{
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (m[i][j] != (i == j ? 1.0 : 0.0))
                return false;
    return t.x == 0.0 && t.y == 0.0 && t.z == 0.0;
}

bool DxfTransform::KeepsArcs() const noexcept
{
    // XY must not depend on Z and Z not on XY, and the XY part must be a
    // scaled rotation or reflection: columns orthogonal and of equal length.
    const double scale = 1e-9 * (std::fabs (m[0][0]) + std::fabs (m[0][1]) + std::fabs (m[1][0]) + std::fabs (m[1][1]));
    if (std::fabs (m[0][2]) > scale || std::fabs (m[1][2]) > scale || std::fabs (m[2][0]) > scale || std::fabs (m[2][1]) > scale)
        return false;
    const double dot = m[0][0] * m[0][1] + m[1][0] * m[1][1];
    const double l0 = m[0][0] * m[0][0] + m[1][0] * m[1][0];
    const double l1 = m[0][1] * m[0][1] + m[1][1] * m[1][1];
    return l0 > 0.0 && std::fabs (dot) <= 1e-9 * l0 && std::fabs (l0 - l1) <= 1e-9 * l0;
}

bool DxfTransform::MirrorsXY() const noexcept
{
    return m[0][0] * m[1][1] - m[0][1] * m[1][0] < 0.0;
}

void DxfTransform::ApplyTo (Corvantix::Poly& poly, double tolerance) const
{
    if (IsIdentity())
        return;
    const bool keepArcs = KeepsArcs();
    if (! keepArcs)
        poly.InterpolateArcs (tolerance);
    const bool mirror = MirrorsXY();
    for (auto& v : poly.Vertices())
    {
        const VECTOR end = Apply (v.end.GetXYZ());
        v.end.SetXYZ (end);
        if (v.IsArc() && keepArcs)
        {
            v.centre = Apply (v.centre);
            if (mirror)
                v.direction = -v.direction;
        }
        else if (! keepArcs)
            v.direction = 0;
    }
}
