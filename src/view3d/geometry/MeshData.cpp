/*
 * Turns simple shapes and loaded triangles into vertex and index lists ready for drawing. Each
 * builder computes positions in its own loop, passes them through MakeMeshVertex or
 * MakeColorVertex and appends to the caller's two lists. Solids get triangle indices with a normal
 * per vertex, while the dotted line gets one coloured vertex and one index per point. Nothing is
 * kept between calls, and index numbering restarts at 0 each time even though the lists are
 * appended to.
 */
#include "view3d/geometry/MeshData.h"

#include "toolpath/DottedLine.h"

#include <juce_graphics/juce_graphics.h>

#include <cmath>

MeshVertex MakeMeshVertex (float x, float y, float z, float nx, float ny, float nz) noexcept
{
    return { x, y, z, nx, ny, nz };
}

ColorVertex MakeColorVertex (float x, float y, float z, uint32_t argb) noexcept
{
    // The casts keep the low byte of each shift: 0xFF204060 becomes 20 40 60 FF.
    return { x, y, z,
             { (uint8_t) (argb >> 16), (uint8_t) (argb >> 8), (uint8_t) argb, (uint8_t) (argb >> 24) } };
}

namespace
{
// Turns about X first, then Y, then Z, the same order as Matrix4f::RotationXYZ; another nesting
// would give a different pose for the same angles.
VECTOR rotated (const VECTOR& v, const VECTOR& o)
{
    return VECTOR::RotatedZ (VECTOR::RotatedY (VECTOR::RotatedX (v, o.x), o.y), o.z);
}
} // namespace

void BuildMeshArrays (const std::vector<MeshTriangle>& triangles, const VECTOR& offset, const VECTOR& orientation,
                      const VECTOR& translation, double scale, MeshVertices& vertices, MeshIndices& indices)
{
    vertices.reserve (vertices.size() + triangles.size() * 3);
    indices.reserve (indices.size() + triangles.size() * 3);
    uint32_t index = 0;
    for (const auto& t : triangles)
    {
        // The normal is only turned: offset and translation do not affect a direction, and a
        // uniform positive scale leaves it unchanged.
        const VECTOR n = rotated (t.normal, orientation);
        for (const auto& corner : t.corner)
        {
            // The offset is added before scaling, so it is in the model's own units, while the
            // translation comes last and is in scene units. The sums run in double and are
            // narrowed to float only when stored.
            const VECTOR p = rotated ((corner + offset) * scale, orientation) + translation;
            vertices.push_back (MakeMeshVertex ((float) p.x, (float) p.y, (float) p.z, (float) n.x, (float) n.y,
                                                (float) n.z));
            indices.push_back (index++);
        }
    }
}

void BuildCuboidMesh (const Point3f& a, const Point3f& b, MeshVertices& vertices, MeshIndices& indices)
{
    // Sorting the corners lets the fixed index orders below keep facing outwards whichever way
    // round a and b are given.
    const float x0 = std::min (a.x, b.x), x1 = std::max (a.x, b.x);
    const float y0 = std::min (a.y, b.y), y1 = std::max (a.y, b.y);
    const float z0 = std::min (a.z, b.z), z1 = std::max (a.z, b.z);
    struct Face
    {
        float n[3];
        float v[4][3];
        int order[6];
    };
    // Opposite faces list their corners in the same sequence, so one of each pair uses 0 1 3, 1 2
    // 3 and the other the reversed 0 3 1, 1 3 2. Corners are not shared between faces because each
    // face needs its own normal.
    const Face faces[6] = {
        { { 0, 0, 1 }, { { x0, y0, z1 }, { x1, y0, z1 }, { x1, y1, z1 }, { x0, y1, z1 } }, { 0, 1, 3, 1, 2, 3 } },
        { { 0, 0, -1 }, { { x0, y0, z0 }, { x1, y0, z0 }, { x1, y1, z0 }, { x0, y1, z0 } }, { 0, 3, 1, 1, 3, 2 } },
        { { 0, -1, 0 }, { { x0, y0, z0 }, { x1, y0, z0 }, { x1, y0, z1 }, { x0, y0, z1 } }, { 0, 1, 3, 1, 2, 3 } },
        { { 0, 1, 0 }, { { x0, y1, z0 }, { x1, y1, z0 }, { x1, y1, z1 }, { x0, y1, z1 } }, { 0, 3, 1, 1, 3, 2 } },
        { { -1, 0, 0 }, { { x0, y1, z0 }, { x0, y0, z0 }, { x0, y0, z1 }, { x0, y1, z1 } }, { 0, 1, 3, 1, 2, 3 } },
        { { 1, 0, 0 }, { { x1, y1, z0 }, { x1, y0, z0 }, { x1, y0, z1 }, { x1, y1, z1 } }, { 0, 3, 1, 1, 3, 2 } },
    };
    uint32_t first = 0;
    for (const auto& f : faces)
    {
        for (const auto& v : f.v)
            vertices.push_back (MakeMeshVertex (v[0], v[1], v[2], f.n[0], f.n[1], f.n[2]));
        for (int i : f.order)
            indices.push_back (first + (uint32_t) i);
        // Moves on to the next face's four vertices: the second face is indexed 4 7 5, 5 7 6.
        first += 4;
    }
}

void BuildDottedLine (const Point3f& start, int axis, uint32_t colour, uint32_t tenthColour, float length, float step,
                      int tenthIndex, ColorVertices& vertices, MeshIndices& indices)
{
    std::vector<DottedLinePoint> points;
    const float s[3] = { start.x, start.y, start.z };
    ::BuildDottedLine (s, axis, length, step, tenthIndex, points);
    uint32_t index = 0;
    for (size_t i = 0; i < points.size(); ++i)
    {
        const auto& p = points[i];
        // The end point keeps the plain colour even when it is flagged as a tenth, so a row of a
        // single point is always plain.
        const bool last = i + 1 == points.size();
        vertices.push_back (MakeColorVertex (p.x, p.y, p.z, p.tenth && ! last ? tenthColour : colour));
        indices.push_back (index++);
    }
}

namespace
{
/** Point at angle theta and radius r, height h along the axis, and its radial direction. */
void cylinderPoint (const Point3f& base, int axis, float theta, float r, float h, float p[3], float radial[3])
{
    const float s = std::sin (theta), c = std::cos (theta);
    // In all three cases theta runs clockwise seen from the positive end of the axis, so one index
    // pattern in BuildCylinderMesh winds every axis alike. Values other than 0 and 1 count as Z.
    switch (axis)
    {
        case 0:
            radial[0] = 0; radial[1] = s; radial[2] = c;
            p[0] = base.x + h; p[1] = base.y + r * s; p[2] = base.z + r * c;
            break;
        case 1:
            radial[0] = c; radial[1] = 0; radial[2] = s;
            p[0] = base.x + r * c; p[1] = base.y + h; p[2] = base.z + r * s;
            break;
        default:
            radial[0] = s; radial[1] = c; radial[2] = 0;
            p[0] = base.x + r * s; p[1] = base.y + r * c; p[2] = base.z + h;
            break;
    }
}
} // namespace

void BuildCylinderMesh (const Point3f& base, int axis, int normalSign, int segments, float length, float radiusBase,
                        float radiusTop, MeshVertices& vertices, MeshIndices& indices)
{
    // Also keeps the step angle from dividing by zero; nothing is appended.
    if (segments < 1)
        return;
    float dir[3] = { 0, 0, 0 };
    dir[axis == 0 ? 0 : axis == 1 ? 1 : 2] = 1.0f;
    constexpr uint32_t first = 0;
    const float stepAngle = 2.0f * (float) M_PI / (float) segments;
    float theta = 0.0f;
    auto normalFor = [&] (float radius, float sideSign, const float radial[3], float n[3]) {
        for (int k = 0; k < 3; ++k)
            n[k] = length != 0.0f ? (radius > 0.0f ? radial[k] : sideSign * dir[k]) : (float) normalSign * dir[k];
    };
    // Each pass adds the top vertex and then the base vertex, so segment i owns vertices 2i and 2i
    // + 1. The index loop relies on this order.
    for (int i = 0; i < segments; ++i)
    {
        float p[3], radial[3], n[3];
        cylinderPoint (base, axis, theta, radiusTop, length, p, radial);
        normalFor (radiusTop, -1.0f, radial, n);
        vertices.push_back (MakeMeshVertex (p[0], p[1], p[2], n[0], n[1], n[2]));
        cylinderPoint (base, axis, theta, radiusBase, 0.0f, p, radial);
        normalFor (radiusBase, 1.0f, radial, n);
        vertices.push_back (MakeMeshVertex (p[0], p[1], p[2], n[0], n[1], n[2]));
        theta += stepAngle;
    }
    for (int i = 0; i < segments; ++i)
    {
        const uint32_t t = first + 2u * (uint32_t) i, b = t + 1;
        const bool last = i == segments - 1;
        // The last segment joins back to the first pair instead of using a repeated one, so
        // rounding in the summed theta leaves no gap. With 3 segments the last one gives 4 0 5, 0
        // 1 5.
        const uint32_t t2 = last ? first : t + 2, b2 = last ? first + 1 : t + 3;
        for (uint32_t v : { t, t2, b, t2, b2, b })
            indices.push_back (v);
    }
}

void BuildSphereMesh (const Point3f& centre, int stacks, int sectors, float radius, MeshVertices& vertices,
                      MeshIndices& indices)
{
    if (stacks < 1 || sectors < 1)
        return;
    constexpr uint32_t first = 0;
    // Rings run from the +Z pole down to the -Z pole. The angles are computed from the counters,
    // not summed, so errors do not build up.
    for (int i = 0; i <= stacks; ++i)
    {
        const double phi = M_PI / 2.0 - (double) i * M_PI / (double) stacks;
        for (int j = 0; j <= sectors; ++j)
        {
            const double theta = (double) j * 2.0 * M_PI / (double) sectors;
            const float nx = (float) (std::cos (phi) * std::cos (theta)), ny = (float) (std::cos (phi) * std::sin (theta)),
                        nz = (float) std::sin (phi);
            // The unit direction from the centre serves both as the normal and, times radius, as
            // the position.
            vertices.push_back (MakeMeshVertex (centre.x + radius * nx, centre.y + radius * ny, centre.z + radius * nz,
                                                nx, ny, nz));
        }
    }
    for (int i = 0; i < stacks; ++i)
    {
        // k1 starts the upper ring and k2 the one below, sectors + 1 vertices further on.
        const uint32_t k1 = first + (uint32_t) (i * (sectors + 1)), k2 = k1 + (uint32_t) sectors + 1;
        for (uint32_t j = 0; j < (uint32_t) sectors; ++j)
        {
            // Beside a pole one triangle of each quad would have two corners on the same spot, so
            // it is left out. With 2 stacks and 4 sectors, 8 triangles remain instead of 16.
            if (i != 0)
                for (uint32_t v : { k1 + j, k2 + j, k1 + j + 1 })
                    indices.push_back (v);
            if (i != stacks - 1)
                for (uint32_t v : { k1 + j + 1, k2 + j, k2 + j + 1 })
                    indices.push_back (v);
        }
    }
}
