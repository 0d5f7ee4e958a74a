#pragma once

#include "core/Position.h"
#include "view3d/gl/MeshBuffer.h"

struct SettingsStruct;

/** Dotted axis lines from a group's origin, 500 units along each enabled axis. */
class AxisLines
{
public:
    void Build (const MeshGL* gl, bool xOn, bool yOn, bool zOn, float pointSize, const Point3f& origin, uint32_t argb);
    void Draw (const VECTOR& position, const VECTOR& offset, float angleDegrees) const;
    const MeshBufferList& GetMeshes() const noexcept { return meshes; }

private:
    float pointSize = 1.0f;
    MeshBufferList meshes;
};

/** The axes symbol at a group origin: a shaft, cone and ring per axis in red,
    green and blue, with its letter in the stroke font. */
class AxesGizmo
{
public:
    void Build (const MeshGL* gl, const juce::String& letterX, const juce::String& letterY, const juce::String& letterZ,
                const Point3f& origin, bool xOn, bool yOn, bool zOn);
    void Draw (const VECTOR& position, const VECTOR& offset, float angleDegrees) const;

private:
    bool on[3] {};
    ShapeMesh shaft[3], cone[3], ring[3];
    LineMesh letter[3];
};

/** Point batches of dotted rows (the grid, the limits box). */
class DottedRows
{
public:
    /** One batch per row of the layout. */
    template <typename Rows>
    void BuildRows (const MeshGL* gl, const Rows& rows, float size)
    {
        meshes.clear();
        pointSize = size;
        for (const auto& r : rows)
            add (gl, r.start, r.axis, r.colour, r.tenthColour, r.length, r.step, r.tenthIndex);
    }
    void Draw (const VECTOR& offset) const;
    const MeshBufferList& GetMeshes() const noexcept { return meshes; }

private:
    void add (const MeshGL* gl, const Point3f& start, int axis, uint32_t colour, uint32_t tenth, float length,
              float step, int tenthIndex);
    float pointSize = 1.0f;
    MeshBufferList meshes;
};

/** The dot grid under a group's work area. */
class GridDots : public DottedRows
{
public:
    void Build (const MeshGL* gl, const SettingsStruct& s, int group);
};

/** The motion limits of a group as a dotted box. */
class LimitsBox : public DottedRows
{
public:
    void Build (const MeshGL* gl, const SettingsStruct& s, int group, float pointSize);
};

/** The tool-length sensor: two discs whose top face is at the sensor position. */
class ToolSensorShape
{
public:
    void Build (const MeshGL* gl, const juce::Colour& colour, const VECTOR& rotation);
    void Draw (const VECTOR& offset) const;
    VECTOR position;

private:
    VECTOR rotation;
    ShapeMesh upper, lower;
};

/** The tool at a position: a red tip cone, a body sized from the tool, its
    number above it, and the star at the tip. */
class ToolMarker
{
public:
    ToolMarker (const MeshGL* gl, const juce::Colour& toolColour, const VECTOR& orientation, bool showStar,
                double holderLength, double holderDiameter, const juce::Colour& starColour);
    /** Rebuilds the body and the label when anything changed; true when it did. */
    bool Update (const MeshGL* gl, int toolNumber, const POSITION& position, double diameter, double length);
    void DrawTool (const VECTOR& offset) const;
    void DrawTip (const VECTOR& offset) const;

    VECTOR position;
    /** Degrees about X, Y, Z. */
    VECTOR rotation;

    juce::Colour GetLabelColour() const noexcept { return labelColour; }
    const ShapeMesh& GetBody() const noexcept { return body; }

private:
    void buildBody (const MeshGL* gl);
    void transform (bool tip) const;

    juce::Colour labelColour, toolColour;
    int toolNumber = -1;
    double diameter = 0.0, length = 0.0;
    VECTOR lastPosition;
    VECTOR orientation;
    double holderLength, holderDiameter;
    bool showStar;
    float radiusTop = 0.5f;
    ShapeMesh tip, body;
    LineMesh label, star;
};

/** A sphere at a stored position (G28, G30). */
class PointMarker
{
public:
    PointMarker (const MeshGL* gl, const juce::Colour& colour);
    void Draw (const VECTOR& offset) const;
    VECTOR position;

private:
    ShapeMesh sphere;
};

/** One line between two points in the colour. */
void DrawWireLine (const juce::Colour& colour, const VECTOR& a, const VECTOR& b);
