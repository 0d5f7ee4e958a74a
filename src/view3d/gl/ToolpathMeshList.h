#pragma once

#include "toolpath/ToolpathVertex.h"
#include "view3d/SceneInputs.h"
#include "view3d/gl/MeshBuffer.h"

#include <juce_graphics/juce_graphics.h>

class GCode_Vertices;


/** The uploaded toolpath: one line-strip batch per vertex block of the
    store, drawn per axis group from the same buffer (XYZ at byte 0, ABC at
    12, UVW at 24), in the vertices' own colours, with the completed part,
    the selected lines and the line under the mouse drawn over it in fixed
    colours. Also finds the line under the mouse: the path is drawn with the
    program line of each vertex as its colour and one pixel is read back
    (red, green and blue carry the line, so picking needs no alpha channel).
    GL thread only. */
class ToolpathMeshList
{
public:
    /** Axis group offsets XYZ, ABC, UVW; a null entry skips the group. */
    using GroupOffsets = const VECTOR* const[3];

    ToolpathMeshList() = default;
    void Clear();

    int GetBlockCount() const noexcept { return (int) lines.size(); }
    int GetSkinCount() const noexcept { return (int) skins.size(); }
    int GetHoverLine() const noexcept { return hoverLine; }
    /** For tests: the line to highlight as hovered. */
    void SetHoverLine (int line) noexcept { hoverLine = line; }

    void SetLineWidth (float t) noexcept;
    void SetSelectedColour (const juce::Colour& c) noexcept;
    void SetCompletedColour (const juce::Colour& c) noexcept;
    void SetHoverColour (const juce::Colour& c) noexcept;
    /** Packs a colour as the bytes R, G, B, A of memory order. */
    static uint32_t Pack (const juce::Colour& c) noexcept;

    /** The batches of one block (and its skin between the UVW and XYZ paths when count > 3). */
    void AddBlock (const MeshGL* gl, const ToolpathVertex* vertices, int count);

    /** The whole path; with splitLine >= 0 (the first vertex of the executing
        line's first range) the part before it in the completed colour. */
    void DrawPath (GroupOffsets offsets, int splitFirst) const;
    void DrawSelected (GroupOffsets offsets, ToolpathSelection* selection, const GCode_Vertices& store) const;
    void DrawHover (GroupOffsets offsets, const GCode_Vertices& store) const;
    void DrawSkins (const float colour[4]) const;
    /** The line under the mouse (GL window coordinates, y from the bottom). */
    void PickHoverLine (int mouseX, int mouseY, GroupOffsets offsets);

    /** The packed value a pick pixel reads for a line (red low byte). */
    static int LineFromPixel (const uint8_t rgba[4]) noexcept;

    /** Most selected lines highlighted in one frame. */
    static constexpr int maxSelectedLines = 500001;

private:
    void drawRange (GroupOffsets offsets, const MeshBuffer& mesh, uint32_t colour, float width, int first, int count,
                    int colourOffset = 36) const;
    void drawLineRanges (GroupOffsets offsets, int line, uint32_t colour, float width, const GCode_Vertices& store) const;

    MeshBufferList lines;
    MeshBufferList skins;
    int hoverLine = -1;
    float pathWidth = 1.0f, selectedWidth = 5.0f, completedWidth = 1.0f, hoverWidth = 5.0f;
    uint32_t selectedColour = 0, completedColour = 0, hoverColour = 0;
};
