/*
 * Keeps the toolpath in vertex buffers and draws parts of them as line strips. AddBlock has to be
 * called in block order, because the index in lines serves as the block number when DrawPath
 * splits the path and drawLineRanges looks up a program line. Path, selection, hover and picking
 * all end in drawRange, which repeats a vertex range for each axis group that has an offset.
 * PickHoverLine stores the line that DrawHover and DrawSelected later use, and since it clears the
 * frame buffer, it belongs before the visible drawing of a frame.
 */
#include "view3d/gl/ToolpathMeshList.h"

#include "toolpath/GCode_Vertices.h"
#include "view3d/geometry/ToolpathSpans.h"

#include <juce_opengl/juce_opengl.h>

#include <cmath>

using namespace juce::gl;

void ToolpathMeshList::Clear()
{
    while (! lines.empty())
        lines.pop_back();
    while (! skins.empty())
        skins.pop_back();
}

void ToolpathMeshList::SetLineWidth (float t) noexcept
{
    pathWidth = t;
    // Selected and hovered lines are 4 wider than the path, so they stand out on both sides of it:
    // a path of 2 gives 6.
    selectedWidth = t + 4.0f;
    completedWidth = t;
    hoverWidth = t + 4.0f;
}

uint32_t ToolpathMeshList::Pack (const juce::Colour& c) noexcept
{
    const uint32_t argb = c.getARGB();
    // The bytes are laid out one by one so that the result does not depend on the machine's byte
    // order: ARGB 0xff204060 becomes 20, 40, 60, ff in memory. Fully transparent black packs to 0,
    // which drawRange reads as the vertices' own colours.
    const uint8_t bytes[4] = { (uint8_t) (argb >> 16), (uint8_t) (argb >> 8), (uint8_t) argb, (uint8_t) (argb >> 24) };
    uint32_t packed;
    std::memcpy (&packed, bytes, 4);
    return packed;
}

namespace
{
/** The alpha byte of a packed colour ANDed with mask. */
uint32_t maskAlpha (uint32_t packed, uint8_t mask) noexcept
{
    uint8_t bytes[4];
    std::memcpy (bytes, &packed, 4);
    bytes[3] &= mask;
    std::memcpy (&packed, bytes, 4);
    return packed;
}
} // namespace

// The mask clears bits and does not scale: an alpha of 0xff becomes 0xa0, but 0x7f becomes 0x20.
void ToolpathMeshList::SetSelectedColour (const juce::Colour& c) noexcept { selectedColour = maskAlpha (Pack (c), 0xa0); }
void ToolpathMeshList::SetCompletedColour (const juce::Colour& c) noexcept { completedColour = Pack (c); }
void ToolpathMeshList::SetHoverColour (const juce::Colour& c) noexcept { hoverColour = maskAlpha (Pack (c), 0xa0); }

int ToolpathMeshList::LineFromPixel (const uint8_t rgba[4]) noexcept
{
    const int line = (int) rgba[0] | ((int) rgba[1] << 8) | ((int) rgba[2] << 16);
    return line == 0xffffff ? -1 : line;
}

void ToolpathMeshList::AddBlock (const MeshGL* gl, const ToolpathVertex* vertices, int count)
{
    // One entry is added for each call, however short the block, to keep index and block number
    // equal. Skins have no such match, since blocks of up to three vertices add none.
    lines.push_back (MeshBuffer::Build (gl, MeshBuffer::toolpathFormat, GL_LINE_STRIP, vertices, count, nullptr, 0));
    if (count <= 3)
        return;
    // The skin between the UVW and the XYZ path: a triangle strip of the two
    // positions of every vertex, lit by the normal of each triangle.
    MeshVertices v ((size_t) count * 2);
    for (int t = 0; t < count; ++t)
    {
        const auto& p = vertices[t];
        v[(size_t) t * 2] = MakeMeshVertex (p.U, p.V, p.W, 0, 0, 0);
        v[(size_t) t * 2 + 1] = MakeMeshVertex (p.X, p.Y, p.Z, 0, 0, 0);
    }
    auto setNormal = [&v] (size_t k, const double n[3]) {
        v[k].nx = (float) n[0];
        v[k].ny = (float) n[1];
        v[k].nz = (float) n[2];
    };
    double first[3] = { 0, 0, 0 };
    // Each step handles the triangle k - 1, k, k + 1. With 4 path vertices there are 8 strip
    // vertices and k runs from 2 to 6, so the triangle 0, 1, 2 is not visited and vertex 0 takes
    // the first normal found, after the loop.
    for (size_t k = 2; k + 1 < v.size(); ++k)
    {
        const double a[3] = { (double) v[k].x - v[k + 1].x, (double) v[k].y - v[k + 1].y, (double) v[k].z - v[k + 1].z };
        const double b[3] = { (double) v[k - 1].x - v[k + 1].x, (double) v[k - 1].y - v[k + 1].y,
                              (double) v[k - 1].z - v[k + 1].z };
        double n[3] = { a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0] };
        const double l = std::sqrt (n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        // Coinciding points make a triangle without area; its normal stays zero instead of being
        // divided by zero.
        if (l > 0.0)
            for (double& c : n)
                c /= l;
        if (k == 2)
            std::copy (n, n + 3, first);
        // Later triangles overwrite two of these three, so a vertex finally keeps the normal of
        // the triangle that starts at it; the last two vertices share the final one.
        setNormal (k - 1, n);
        setNormal (k, n);
        setNormal (k + 1, n);
    }
    setNormal (0, first);
    skins.push_back (MeshBuffer::Build (gl, MeshBuffer::meshFormat, GL_TRIANGLE_STRIP, v.data(), (int) v.size(),
                                        nullptr, 0));
}

void ToolpathMeshList::drawRange (GroupOffsets offsets, const MeshBuffer& mesh, uint32_t colour, float width,
                                  int first, int count, int colourOffset) const
{
    if (! mesh.HasGL() || ! mesh.UsesBuffers())
        return;
    // Ranges that reach past the batch (a store reloaded since the upload) are cut.
    first = juce::jlimit (0, mesh.GetVertexCount(), first);
    // In a batch of 100 vertices, a range of 20 from 90 is cut to 10, and one starting at 120 is
    // moved to 100 with nothing left to draw.
    count = juce::jmin (count, mesh.GetVertexCount() - first);
    if (count <= 0)
        return;
    for (int g = 0; g < 3; ++g)
    {
        if (offsets[g] == nullptr)
            continue;
        glPushMatrix();
        glDisable (GL_LIGHTING);
        glPolygonMode (GL_FRONT_AND_BACK, GL_LINE);
        SetLineWidthPixels (width);
        mesh.BindVertexBuffer();
        glEnableClientState (GL_VERTEX_ARRAY);
        glDisableClientState (GL_NORMAL_ARRAY);
        // A vertex takes 48 bytes and each group's three floats take 12, so g selects the group by
        // byte offset. The stride and the offsets have to follow any change to the layout of
        // ToolpathVertex.
        glVertexPointer (3, GL_FLOAT, 48, reinterpret_cast<const void*> ((size_t) g * 12));
        if (colour != 0)
        {
            glDisableClientState (GL_COLOR_ARRAY);
            uint8_t c[4];
            std::memcpy (c, &colour, 4);
            glColor4ub (c[0], c[1], c[2], c[3]);
        }
        else
        {
            glEnableClientState (GL_COLOR_ARRAY);
            // The offset is 36 for the display colour and 40 when PickHoverLine wants the line
            // number read as a colour.
            glColorPointer (4, GL_UNSIGNED_BYTE, 48, reinterpret_cast<const void*> ((size_t) colourOffset));
        }
        glTranslated (offsets[g]->x, offsets[g]->y, offsets[g]->z);
        glDrawArrays (GL_LINE_STRIP, first, count);
        glPopMatrix();
    }
}

void ToolpathMeshList::DrawPath (GroupOffsets offsets, int splitFirst) const
{
    int splitBlock = -1, splitOffset = 0;
    if (! ToolpathSpans::SplitPoint (splitFirst, splitBlock, splitOffset))
        splitBlock = -1;
    for (size_t i = 0; i < lines.size(); ++i)
    {
        const auto& mesh = *lines[i];
        if (! mesh.UsesBuffers())
        {
            // A batch held as a display list is replayed whole, since drawRange works on buffers
            // only; it shows no completed part.
            if (mesh.GetDisplayList() != 0)
                glCallList (mesh.GetDisplayList());
            continue;
        }
        const int n = mesh.GetVertexCount();
        const int block = (int) i;
        if (splitBlock < 0 || block > splitBlock)
            drawRange (offsets, mesh, 0, pathWidth, 0, n);
        else if (block < splitBlock)
            drawRange (offsets, mesh, completedColour, completedWidth, 0, n);
        else
        {
            // Both calls include the vertex at splitOffset, so the strip has no gap there: with
            // 1000 vertices and offset 300, the first draws 0 to 300 and the second 300 to 999.
            drawRange (offsets, mesh, completedColour, completedWidth, 0, splitOffset + 1);
            drawRange (offsets, mesh, 0, pathWidth, splitOffset, n - splitOffset);
        }
    }
}

void ToolpathMeshList::drawLineRanges (GroupOffsets offsets, int line, uint32_t colour, float width,
                                       const GCode_Vertices& store) const
{
    int first = 0, count = 0;
    const int ranges = store.GetLineRange (line, 0, first, count);
    for (int k = 0; k < ranges; ++k)
    {
        if (k > 0)
            store.GetLineRange (line, k, first, count);
        // The segment leading into the range starts at the vertex before it. If first is the first
        // vertex of a block, that vertex lies in the previous block, so the search begins there.
        // The end is limited to the blocks uploaded.
        const int startBlock = (first - 1) / ToolpathSpans::blockSize;
        const int endBlock = juce::jmin ((first + count - 1) / ToolpathSpans::blockSize, (int) lines.size() - 1);
        for (int b = juce::jmax (0, startBlock); b <= endBlock; ++b)
        {
            ToolpathSpans::Span span;
            if (ToolpathSpans::InBlock (first, count, b, span))
                drawRange (offsets, *lines[(size_t) b], colour, width, span.first, span.count);
        }
    }
}

void ToolpathMeshList::DrawSelected (GroupOffsets offsets, ToolpathSelection* selection,
                                     const GCode_Vertices& store) const
{
    if (selection == nullptr || lines.empty())
        return;
    selection->ForEachSelectedLine (maxSelectedLines, [&] (int line) {
        if (line < 0)
            return;
        // A selected line that is also hovered keeps at most alpha 0x20 instead of 0xa0, so the
        // hover colour dominates on it.
        const uint32_t colour = line == hoverLine ? maskAlpha (selectedColour, 0x20) : selectedColour;
        drawLineRanges (offsets, line, colour, selectedWidth, store);
    });
}

void ToolpathMeshList::DrawHover (GroupOffsets offsets, const GCode_Vertices& store) const
{
    if (hoverLine < 0 || lines.empty())
        return;
    drawLineRanges (offsets, hoverLine, hoverColour, hoverWidth, store);
}

void ToolpathMeshList::DrawSkins (const float colour[4]) const
{
    glEnable (GL_LIGHTING);
    glPolygonMode (GL_FRONT_AND_BACK, GL_FILL);
    glColor4fv (colour);
    for (const auto& s : skins)
        s->Draw (SetUpMeshVertexArrays);
}

void ToolpathMeshList::PickHoverLine (int mouseX, int mouseY, GroupOffsets offsets)
{
    // A coordinate of 0 leaves the previous hover line in force and the frame buffer untouched.
    if (mouseX == 0 || mouseY == 0)
        return;
    // The pixel is read back as a number, so anything that mixes or alters colours must be off:
    // multisampling, lighting, texture, dithering, blending and smooth shading. With flat shading
    // a segment takes the colour of its end vertex, hence that vertex's line.
    glDisable (GL_MULTISAMPLE);
    glDisable (GL_LIGHTING);
    glDisable (GL_TEXTURE_2D);
    glDisable (GL_DITHER);
    glPolygonMode (GL_FRONT_AND_BACK, GL_LINE);
    glEnableClientState (GL_VERTEX_ARRAY);
    glDisableClientState (GL_NORMAL_ARRAY);
    glDisableClientState (GL_INDEX_ARRAY);
    glDisableClientState (GL_TEXTURE_COORD_ARRAY);
    glDisable (GL_BLEND);
    glDisable (GL_DEPTH_TEST);
    glShadeModel (GL_FLAT);
    glClearColor (1.0f, 1.0f, 1.0f, 1.0f);
    glClear (GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    // The extra width of 4 lets the mouse hit a line without being exactly on it. With the depth
    // test off, the segment drawn last wins where several overlap.
    for (const auto& mesh : lines)
        drawRange (offsets, *mesh, 0, pathWidth + 4.0f, 0, mesh->GetVertexCount(), 40);
    // Starting from white means that a read which delivers nothing also ends as no line.
    uint8_t pixel[4] = { 255, 255, 255, 255 };
    glReadPixels (mouseX, mouseY, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    hoverLine = LineFromPixel (pixel);
    // Only these three settings are put back. Blending, depth test, lighting, texture and the
    // white clear colour stay as set here, so later drawing has to set what it needs.
    glShadeModel (GL_SMOOTH);
    glEnable (GL_DITHER);
    glEnable (GL_MULTISAMPLE);
}
