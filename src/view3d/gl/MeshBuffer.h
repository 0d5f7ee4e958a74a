#pragma once

#include "view3d/geometry/MeshData.h"

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <memory>
#include <vector>

/** What a mesh may use of the current GL context: null means no context, and
    meshes built with it hold nothing and draw nothing (so that the builders
    are tested without GL). Without buffer objects a mesh becomes a compiled
    display list. */
struct MeshGL
{
    bool buffers = true;
};

/** One batch of vertices handed once to OpenGL and drawn every frame: a
    static vertex buffer (with an optional 32-bit index buffer), or a display
    list where the context has no buffer objects. The fixed-function pipeline
    only; every call runs on the GL thread with the context current. */
class MeshBuffer
{
public:
    enum Format
    {
        toolpathFormat = 1,
        meshFormat = 3,
        colourFormat = 4
    };

    /** A new batch of the vertices (in the format) and optional indices; the caller keeps its arrays. */
    static std::unique_ptr<MeshBuffer> Build (const MeshGL* gl, int format, unsigned int mode, const void* vertices,
                                              int vertexCount, const uint32_t* indices, int indexCount);
    ~MeshBuffer();

    MeshBuffer (const MeshBuffer&) = delete;
    MeshBuffer& operator= (const MeshBuffer&) = delete;

    /** Draws the batch once with the client-state set-up of its format. */
    void Draw (void (*setUpClientState)()) const;
    /** Gives the GL names back (also done by the destructor). */
    void Release();

    bool HasGL() const noexcept { return hasGL; }
    bool UsesBuffers() const noexcept { return useBuffers; }
    int GetFormat() const noexcept { return format; }
    unsigned int GetMode() const noexcept { return mode; }
    int GetVertexCount() const noexcept { return vertexCount; }
    int GetIndexCount() const noexcept { return indexCount; }
    unsigned int GetVertexBuffer() const noexcept { return vertexBuffer; }
    unsigned int GetDisplayList() const noexcept { return displayList; }
    /** Binds the vertex buffer as the array buffer (buffers only). */
    void BindVertexBuffer() const;

    static int BytesPerVertex (int format) noexcept;

private:
    MeshBuffer() = default;

    bool hasGL = false;
    int format = 0;
    bool useBuffers = false;
    unsigned int mode = 0;
    unsigned int vertexBuffer = 0;
    int vertexCount = 0;
    unsigned int indexBuffer = 0;
    int indexCount = 0;
    unsigned int displayList = 0;
};

using MeshBufferList = std::vector<std::unique_ptr<MeshBuffer>>;

/** Sets the width of the lines drawn next. The view's lines are aliased
    (no line smoothing, no sample buffers), which GL draws at the width
    rounded to the nearest whole pixel, at least 1; the width is handed over
    rounded so, since Mesa's software rasteriser would otherwise draw a
    fractional width (the default 1.2) as a wide quad, at more than twice the
    cost per line and, for a large program, per frame. */
void SetLineWidthPixels (float width);

/** Vertex and normal arrays of format 3 from the bound buffer. */
void SetUpMeshVertexArrays();
/** Vertex and colour arrays of format 4 from the bound buffer. */
void SetUpColorVertexArrays();

/** A lit solid of one colour (format 3 batches). */
class ShapeMesh
{
public:
    void Clear() { meshes.clear(); }
    /** Lighting on, filled faces, the shape's colour; leaves lighting on. */
    void Draw() const;
    void SetColour (const juce::Colour& c) noexcept;
    void Add (std::unique_ptr<MeshBuffer> mesh) { meshes.push_back (std::move (mesh)); }
    /** A batch of the vertices and indices (skipped when empty). */
    void AddTriangles (const MeshGL* gl, const MeshVertices& vertices, const MeshIndices& indices);

    /** Up to three batches: the side (when length != 0 or a radius > 0), the
        base cap (capBase and radiusBase > 0, facing backwards along the axis)
        and the top cap (capTop and radiusTop > 0, facing forwards). */
    void BuildCylinder (const MeshGL* gl, const Point3f& base, bool side, float length, float radiusBase,
                        float radiusTop, bool capBase, bool capTop, int axis, const juce::Colour& colour, int segments);
    /** A sphere of 10 rings by 19 points. */
    void BuildSphere (const MeshGL* gl, const juce::Colour& colour, const Point3f& centre, float radius);

    const MeshBufferList& GetMeshes() const noexcept { return meshes; }
    const float* GetColour() const noexcept { return colour; }

private:
    float colour[4] { 1.0f, 1.0f, 1.0f, 1.0f };
    MeshBufferList meshes;
};

/** Unlit coloured lines (format 4 batches), for example a stroke-font label. */
class LineMesh
{
public:
    void Clear() { meshes.clear(); }
    /** Lighting off, line polygons, the mesh's line width; no matrix push. */
    void Draw() const;
    void SetLineWidth (float w) noexcept { lineWidth = w; }
    float GetLineWidth() const noexcept { return lineWidth; }
    void Add (std::unique_ptr<MeshBuffer> mesh) { meshes.push_back (std::move (mesh)); }
    const MeshBufferList& GetMeshes() const noexcept { return meshes; }

private:
    MeshBufferList meshes;
    float lineWidth = 1.0f;
};

/** Replaces the line mesh's content by the text in the stroke font, centred
    on centre, in lines of the width. An empty text leaves no batch but sets
    the width. */
void BuildLabelMesh (LineMesh& mesh, const MeshGL* gl, const juce::String& text, const Point3f& centre, float height,
                     float lineWidth, const juce::Colour& colour);

/** A point batch (format 4, GL_POINTS) of the vertices with indices 0 .. n-1. */
std::unique_ptr<MeshBuffer> BuildPointMesh (const MeshGL* gl, const ColorVertices& vertices, const MeshIndices& indices);

/** The twelve dotted edges of a box (step apart) in the colour, each its own
    point batch; none when the X and Y ranges are all 0 or inverted. */
void BuildDottedBox (MeshBufferList& boxes, const MeshGL* gl, const juce::Colour& colour, float step, float xMin,
                     float xMax, float yMin, float yMax, float zMin, float zMax);
/** Draws such a box at an offset (points of 1.2 pixels). */
void DrawDottedBox (const MeshBufferList& boxes, const VECTOR& offset);
