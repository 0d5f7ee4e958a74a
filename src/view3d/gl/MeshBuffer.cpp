/*
 * Uploads vertex batches to OpenGL and draws them as solids, lines or points. MeshBuffer::Build
 * chooses between buffer objects and a display list and records the choice, which Draw and Release
 * then follow. The shape, label and box builders generate vertices on the CPU, pass them to Build
 * and keep the resulting batches. Their draw functions set lighting, polygon mode and sizes first,
 * then hand each batch the function that describes its vertex layout. Replacing or clearing
 * batches deletes their GL names, so this too needs the current context.
 */
#include "view3d/gl/MeshBuffer.h"

#include "view3d/geometry/StrokeFont.h"

#include <juce_opengl/juce_opengl.h>

#include <algorithm>
#include <cmath>

using namespace juce::gl;

// These sizes must agree with the strides in the array set-up functions below: position and normal
// are six floats, 24 bytes; position and four colour bytes make 16. An unknown format gives 0.
int MeshBuffer::BytesPerVertex (int format) noexcept
{
    switch (format)
    {
        case toolpathFormat: return 48;
        case meshFormat: return 24;
        case colourFormat: return 16;
        default: return 0;
    }
}

namespace
{
void emitVertex (int format, const unsigned char* v)
{
    // Position comes first in each format. Colour or normal must be sent before glVertex, because
    // that call completes the vertex with the values current at that moment.
    const auto* f = reinterpret_cast<const GLfloat*> (v);
    switch (format)
    {
        case MeshBuffer::toolpathFormat:
            glColor4ubv (v + 36);
            glVertex3fv (f);
            break;
        case MeshBuffer::meshFormat:
            glNormal3fv (f + 3);
            glVertex3fv (f);
            break;
        case MeshBuffer::colourFormat:
            glColor4ubv (v + 12);
            glVertex3fv (f);
            break;
        default:
            break;
    }
}
} // namespace

std::unique_ptr<MeshBuffer> MeshBuffer::Build (const MeshGL* gl, int format, unsigned int mode, const void* vertices,
                                               int vertexCount, const uint32_t* indices, int indexCount)
{
    std::unique_ptr<MeshBuffer> b (new MeshBuffer());
    b->format = format;
    b->mode = mode;
    b->vertexCount = vertexCount;
    b->indexCount = indices != nullptr ? indexCount : 0;
    // The format, mode and counts are already stored, so they can be read back from a batch built
    // without a context, although it draws nothing.
    if (gl == nullptr)
        return b;
    b->hasGL = true;
    // The function pointers are tested as well, since they are null when the driver does not
    // provide the entry points.
    b->useBuffers = gl->buffers && glBindBuffer != nullptr && glGenBuffers != nullptr;
    const int bytes = BytesPerVertex (format);
    if (b->useBuffers)
    {
        if (vertexCount > 0)
        {
            glGenBuffers (1, &b->vertexBuffer);
            glBindBuffer (GL_ARRAY_BUFFER, b->vertexBuffer);
            // The cast comes before the multiplication, so the byte count is worked out in pointer
            // width rather than int. glBufferData copies the data, so the caller's arrays may go
            // afterwards.
            glBufferData (GL_ARRAY_BUFFER, (GLsizeiptr) vertexCount * bytes, vertices, GL_STATIC_DRAW);
            if (b->indexCount > 0)
            {
                glGenBuffers (1, &b->indexBuffer);
                glBindBuffer (GL_ELEMENT_ARRAY_BUFFER, b->indexBuffer);
                glBufferData (GL_ELEMENT_ARRAY_BUFFER, (GLsizeiptr) b->indexCount * 4, indices, GL_STATIC_DRAW);
            }
        }
        else
            b->indexCount = 0;
        return b;
    }
    // Without buffer objects: a display list, also drawn once while it is compiled.
    b->displayList = glGenLists (1);
    // The vertices are copied into the list while it is compiled, so here too nothing refers to
    // the caller's arrays later.
    glNewList (b->displayList, GL_COMPILE_AND_EXECUTE);
    glBegin (mode);
    const auto* base = static_cast<const unsigned char*> (vertices);
    if (b->indexCount > 0)
    {
        for (int i = 0; i < b->indexCount; ++i)
            if ((int) indices[i] < vertexCount)
                emitVertex (format, base + (size_t) indices[i] * (size_t) bytes);
    }
    else
        for (int i = 0; i < vertexCount; ++i)
            emitVertex (format, base + (size_t) i * (size_t) bytes);
    glEnd();
    glEndList();
    return b;
}

MeshBuffer::~MeshBuffer()
{
    Release();
}

void MeshBuffer::Release()
{
    // Clearing hasGL at the end makes a second call, such as the one from the destructor after an
    // explicit Release, do nothing. A batch built without a context also stops here and makes no
    // GL call.
    if (! hasGL)
        return;
    if (useBuffers && vertexBuffer != 0)
    {
        glDeleteBuffers (1, &vertexBuffer);
        vertexBuffer = 0;
        vertexCount = 0;
        // An index buffer is created only after a vertex buffer, so nesting its deletion here
        // misses none.
        if (indexBuffer != 0)
        {
            glDeleteBuffers (1, &indexBuffer);
            indexBuffer = 0;
            indexCount = 0;
        }
    }
    if (displayList != 0)
    {
        glDeleteLists (displayList, 1);
        displayList = 0;
    }
    hasGL = false;
}

void MeshBuffer::BindVertexBuffer() const
{
    if (hasGL && useBuffers)
        glBindBuffer (GL_ARRAY_BUFFER, vertexBuffer);
}

void MeshBuffer::Draw (void (*setUpClientState)()) const
{
    if (! hasGL)
        return;
    if (useBuffers)
    {
        if (vertexCount <= 0)
            return;
        // The buffer must be bound before the set-up function runs: glVertexPointer and its
        // relatives remember the array buffer bound at that moment and read their pointer argument
        // as an offset into it. The bindings stay in place after drawing.
        glBindBuffer (GL_ARRAY_BUFFER, vertexBuffer);
        if (indexCount > 0)
            glBindBuffer (GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
        if (setUpClientState != nullptr)
            setUpClientState();
        // With an index buffer bound, the null pointer means offset 0 in that buffer.
        if (indexCount > 0)
            glDrawElements (mode, indexCount, GL_UNSIGNED_INT, nullptr);
        else
            glDrawArrays (mode, 0, vertexCount);
        return;
    }
    // The list already holds the colours or normals along with the positions, so the set-up
    // function is not called on this path.
    if (displayList != 0)
        glCallList (displayList);
}

void SetLineWidthPixels (float width)
{
    // 1.2 becomes 1, 2.6 becomes 3, and 0.3 rounds to 0 and is raised to 1. Infinite or NaN widths
    // also give 1.
    glLineWidth (std::isfinite (width) ? std::max (1.0f, std::round (width)) : 1.0f);
}

void SetUpMeshVertexArrays()
{
    glEnableClientState (GL_VERTEX_ARRAY);
    glEnableClientState (GL_NORMAL_ARRAY);
    // Arrays left enabled by an earlier batch would still be read through their old pointers, so
    // the unused ones are switched off explicitly.
    glDisableClientState (GL_COLOR_ARRAY);
    glDisableClientState (GL_INDEX_ARRAY);
    glDisableClientState (GL_TEXTURE_COORD_ARRAY);
    glVertexPointer (3, GL_FLOAT, 24, nullptr);
    // The normal follows the three position floats, hence byte offset 12.
    glNormalPointer (GL_FLOAT, 24, reinterpret_cast<const void*> ((size_t) 12));
    glDisable (GL_TEXTURE_2D);
}

void SetUpColorVertexArrays()
{
    glEnableClientState (GL_VERTEX_ARRAY);
    glEnableClientState (GL_COLOR_ARRAY);
    glDisableClientState (GL_NORMAL_ARRAY);
    glDisableClientState (GL_INDEX_ARRAY);
    glDisableClientState (GL_TEXTURE_COORD_ARRAY);
    glVertexPointer (3, GL_FLOAT, 16, nullptr);
    // Four colour bytes sit right after the 12 bytes of position. OpenGL reads them in the order
    // red, green, blue, alpha and maps 0 to 255 onto 0 to 1.
    glColorPointer (4, GL_UNSIGNED_BYTE, 16, reinterpret_cast<const void*> ((size_t) 12));
    glDisable (GL_TEXTURE_2D);
}

//==============================================================================
void ShapeMesh::SetColour (const juce::Colour& c) noexcept
{
    colour[0] = c.getFloatRed();
    colour[1] = c.getFloatGreen();
    colour[2] = c.getFloatBlue();
    colour[3] = c.getFloatAlpha();
}

void ShapeMesh::AddTriangles (const MeshGL* gl, const MeshVertices& vertices, const MeshIndices& indices)
{
    // No batch is added for an empty list. Empty indices are allowed: the count of 0 makes the
    // vertices draw in their stored order.
    if (vertices.empty())
        return;
    meshes.push_back (MeshBuffer::Build (gl, MeshBuffer::meshFormat, GL_TRIANGLES, vertices.data(),
                                         (int) vertices.size(), indices.data(), (int) indices.size()));
}

void ShapeMesh::Draw() const
{
    glPushMatrix();
    glEnable (GL_LIGHTING);
    glLineWidth (1.0f);
    // While lighting is on, the current colour affects the faces only if GL_COLOR_MATERIAL is
    // enabled, so the caller must have set that up.
    glColor4fv (colour);
    glPolygonMode (GL_FRONT_AND_BACK, GL_FILL);
    for (const auto& m : meshes)
        m->Draw (SetUpMeshVertexArrays);
    glPopMatrix();
}

void ShapeMesh::BuildCylinder (const MeshGL* gl, const Point3f& base, bool side, float length, float radiusBase,
                               float radiusTop, bool capBase, bool capTop, int axis, const juce::Colour& c,
                               int segments)
{
    Clear();
    SetColour (c);
    MeshVertices v;
    MeshIndices i;
    if (side && (length != 0.0f || radiusBase > 0.0f || radiusTop > 0.0f))
    {
        BuildCylinderMesh (base, axis, 0, segments, length, radiusBase, radiusTop, v, i);
        AddTriangles (gl, v, i);
    }
    // A cap is a cylinder of length 0 whose radius runs between 0 and the rim, which gives a flat
    // disc. The base runs outwards from 0, the top inwards to 0.
    if (capBase && radiusBase > 0.0f)
    {
        v.clear();
        i.clear();
        BuildCylinderMesh (base, axis, -1, segments, 0.0f, 0.0f, radiusBase, v, i);
        AddTriangles (gl, v, i);
    }
    if (capTop && radiusTop > 0.0f)
    {
        // The top centre is the base moved by the length along the axis: base (1, 2, 3), axis 2
        // and length 5 give (1, 2, 8). Any axis other than 0 or 1 moves Z.
        Point3f top = base;
        (axis == 0 ? top.x : axis == 1 ? top.y : top.z) += length;
        v.clear();
        i.clear();
        BuildCylinderMesh (top, axis, 1, segments, 0.0f, radiusTop, 0.0f, v, i);
        AddTriangles (gl, v, i);
    }
}

void ShapeMesh::BuildSphere (const MeshGL* gl, const juce::Colour& c, const Point3f& centre, float radius)
{
    Clear();
    SetColour (c);
    MeshVertices v;
    MeshIndices i;
    BuildSphereMesh (centre, 9, 18, radius, v, i);
    AddTriangles (gl, v, i);
}

//==============================================================================
void LineMesh::Draw() const
{
    glDisable (GL_LIGHTING);
    // The line polygon mode and disabled lighting stay set afterwards; ShapeMesh::Draw sets both
    // again for itself.
    glPolygonMode (GL_FRONT_AND_BACK, GL_LINE);
    SetLineWidthPixels (lineWidth);
    for (const auto& m : meshes)
        m->Draw (SetUpColorVertexArrays);
}

void BuildLabelMesh (LineMesh& mesh, const MeshGL* gl, const juce::String& text, const Point3f& centre, float height,
                     float lineWidth, const juce::Colour& colour)
{
    // This destroys the old batches at once, so the mesh is empty if the new text is.
    mesh.Clear();
    ColorVertices v;
    StrokeFont::AppendLabel (text, centre, height, colour.getARGB(), v);
    if (! v.empty())
    {
        // Plain indices 0, 1, 2 and so on: each consecutive pair is one stroke.
        MeshIndices i (v.size());
        for (size_t k = 0; k < i.size(); ++k)
            i[k] = (uint32_t) k;
        mesh.Add (MeshBuffer::Build (gl, MeshBuffer::colourFormat, GL_LINES, v.data(), (int) v.size(), i.data(),
                                     (int) i.size()));
    }
    mesh.SetLineWidth (lineWidth);
}

std::unique_ptr<MeshBuffer> BuildPointMesh (const MeshGL* gl, const ColorVertices& vertices, const MeshIndices& indices)
{
    return MeshBuffer::Build (gl, MeshBuffer::colourFormat, GL_POINTS, vertices.data(), (int) vertices.size(),
                              indices.data(), (int) indices.size());
}

void BuildDottedBox (MeshBufferList& boxes, const MeshGL* gl, const juce::Colour& colour, float step, float xMin,
                     float xMax, float yMin, float yMax, float zMin, float zMax)
{
    boxes.clear();
    // Only X and Y decide whether there is a box. A flat Z range still builds, with upright edges
    // of length 0.
    if ((xMin == 0.0f && xMax == 0.0f && yMin == 0.0f && yMax == 0.0f) || xMax < xMin || yMax < yMin)
        return;
    struct Edge
    {
        float x, y, z;
        int axis;
        float length;
    };
    // Lengths are signed: edges starting at the far corner run backwards, so X from 0 to 10 gives
    // one edge of 10 from xMin and one of -10 from xMax.
    const Edge edges[12] = {
        { xMin, yMin, zMin, 0, xMax - xMin }, { xMin, yMin, zMin, 1, yMax - yMin },
        { xMax, yMax, zMin, 0, xMin - xMax }, { xMax, yMax, zMin, 1, yMin - yMax },
        { xMin, yMin, zMax, 0, xMax - xMin }, { xMin, yMin, zMax, 1, yMax - yMin },
        { xMax, yMax, zMax, 0, xMin - xMax }, { xMax, yMax, zMax, 1, yMin - yMax },
        { xMin, yMin, zMin, 2, zMax - zMin }, { xMax, yMin, zMin, 2, zMax - zMin },
        { xMax, yMax, zMin, 2, zMax - zMin }, { xMin, yMax, zMin, 2, zMax - zMin },
    };
    const auto argb = colour.getARGB();
    ColorVertices v;
    MeshIndices i;
    for (const auto& e : edges)
    {
        // The arrays are reused for the next edge, which works because Build has already copied
        // their content.
        v.clear();
        i.clear();
        BuildDottedLine ({ e.x, e.y, e.z }, e.axis, argb, argb, e.length, step, 0, v, i);
        boxes.push_back (BuildPointMesh (gl, v, i));
    }
}

void DrawDottedBox (const MeshBufferList& boxes, const VECTOR& offset)
{
    // The push and pop keep the offset from moving whatever is drawn next. The batches themselves
    // stay unchanged, so one box can be drawn at several offsets.
    glPushMatrix();
    glDisable (GL_LIGHTING);
    glPolygonMode (GL_FRONT, GL_POINT);
    glPointSize (1.2f);
    glTranslated (offset.x, offset.y, offset.z);
    for (const auto& b : boxes)
        b->Draw (SetUpColorVertexArrays);
    glPopMatrix();
}
