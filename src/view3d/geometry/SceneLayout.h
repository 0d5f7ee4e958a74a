#pragma once

#include "view3d/geometry/MeshData.h"

#include <vector>

struct SettingsStruct;

/** The dotted furniture of the 3D scene laid out as rows of points: the dot
    grid under the work area and the box of the motion limits, per axis
    group (0 XYZ, 1 ABC, 2 UVW). Pure code over the settings record; the GL
    shapes turn each row into one point batch. */
namespace SceneLayout
{
struct DottedRow
{
    Point3f start;
    int axis = 0;
    float length = 0.0f;
    float step = 1.0f;
    uint32_t colour = 0, tenthColour = 0;
    int tenthIndex = 0;
};

/** The grid's columns (parallel to Y) for a group. */
std::vector<DottedRow> GridColumns (const SettingsStruct& s, int group);
/** The grid spacing for an area of that size (mm). */
float GridStep (float size) noexcept;

/** The sixteen edges of the motion limits box of a group. */
std::vector<DottedRow> LimitsEdges (const SettingsStruct& s, int group);

/** The radii and extent of the tool body of a marker. */
struct ToolBody
{
    float radiusBottom = 0.5f, radiusTop = 0.5f;
    /** Base z and length along Z; no body when length <= 0. */
    float baseZ = 0.0f, length = 0.0f;
};
ToolBody ToolBodyFor (double diameter, double length, double holderLength, double holderDiameter) noexcept;
/** The label height of a tool number over a body of top radius rt. */
float ToolLabelHeight (int toolNumber, float rt) noexcept;

/** 0.3 R + 0.59 G + 0.11 B of an ARGB colour (0 to 255). */
double Luminance (uint32_t argb) noexcept;
} // namespace SceneLayout
