#pragma once

#include "core/Vector.h"

#include <cstdint>
#include <vector>

namespace juce
{
class Colour;
}

/** Three floats: a corner or start point of the mesh builders. */
struct Point3f
{
    float x = 0.0f, y = 0.0f, z = 0.0f;
};

/** Position and normal, 24 bytes: the vertex of lit solids (format 3). */
struct MeshVertex
{
    float x, y, z;
    float nx, ny, nz;
};
static_assert (sizeof (MeshVertex) == 24, "lit solids upload 24-byte vertices");

/** Position and colour bytes R, G, B, A, 16 bytes: the vertex of points and
    lines (format 4). */
struct ColorVertex
{
    float x, y, z;
    uint8_t rgba[4];
};
static_assert (sizeof (ColorVertex) == 16, "points and lines upload 16-byte vertices");

/** One triangle of a mesh file: three corners in the file's order and the
    normal as stored (neither recomputed nor normalised). */
struct MeshTriangle
{
    VECTOR corner[3];
    VECTOR normal;
};

MeshVertex MakeMeshVertex (float x, float y, float z, float nx, float ny, float nz) noexcept;
/** The colour's ARGB value reordered to R, G, B, A (not premultiplied). */
ColorVertex MakeColorVertex (float x, float y, float z, uint32_t argb) noexcept;

using MeshVertices = std::vector<MeshVertex>;
using ColorVertices = std::vector<ColorVertex>;
using MeshIndices = std::vector<uint32_t>;

/** Flattens triangles into one vertex per corner: each corner is
    (corner + offset) * scale, turned about X, Y, Z by the orientation
    (radians) and moved by the translation; every corner carries its
    triangle's normal turned the same way. Indices 0 .. 3n-1. */
void BuildMeshArrays (const std::vector<MeshTriangle>& triangles, const VECTOR& offset, const VECTOR& orientation,
                      const VECTOR& translation, double scale, MeshVertices& vertices, MeshIndices& indices);

/** The box between two corners (any order): 24 vertices (four per face with
    the face normal) and 36 indices, counter-clockwise seen from outside.
    Indices count from the first vertex of the call, as for every builder:
    callers pass empty lists and make one buffer of each pair. */
void BuildCuboidMesh (const Point3f& a, const Point3f& b, MeshVertices& vertices, MeshIndices& indices);

/** A row of points along one axis (0 X, 1 Y, 2 Z; other: the start only):
    every step from the start short of the end, then the end itself; point i
    takes tenthColour when i mod 10 == tenthIndex. Indices count from 0. */
void BuildDottedLine (const Point3f& start, int axis, uint32_t colour, uint32_t tenthColour, float length, float step,
                      int tenthIndex, ColorVertices& vertices, MeshIndices& indices);

/** A cylinder or cone along an axis (0 X, 1 Y, 2 Z) from base: segments
    pairs of top and base vertices and 6 indices per segment (indices count
    from the first vertex of the call). length 0 makes a disc whose normals
    are normalSign times the axis. The side normals are radial (the slope of a
    cone is ignored). */
void BuildCylinderMesh (const Point3f& base, int axis, int normalSign, int segments, float length, float radiusBase,
                        float radiusTop, MeshVertices& vertices, MeshIndices& indices);

/** A sphere of stacks + 1 rings by sectors + 1 points (the last repeating the first). */
void BuildSphereMesh (const Point3f& centre, int stacks, int sectors, float radius, MeshVertices& vertices,
                      MeshIndices& indices);
