#pragma once

#include <juce_graphics/juce_graphics.h>

#include <utility>
#include <vector>

/*  The outlines behind the tool editor's pictures and drawings (ToolPictures):
    one per look of tool, each with the dimensions a drawing marks on it.

    Outlines are given in tool units as (x, h): x across the tool, h the height
    above the tip; most tools are 10 units across and 32 long. Paths hold
    (x, -h), so that the screen's y, which grows downwards, puts the tip at the
    bottom. Only the proportions matter: a picture or a drawing scales the
    outline to fit its image.
*/
namespace ToolOutlines
{
using Pt = juce::Point<float>;

/** A point of an outline in path coordinates. */
inline Pt P (float x, float h) { return { x, -h }; }

/** The looks; several tool types may share one. */
enum class Art
{
    none,
    endMill, serratedMill, bullNose, ballNose, lollipop, chamfer, vBit, doveTail, slotMill, threadMill,
    insertMill, faceMill,
    twistDrill, insertDrill, centerDrill, spotDrill, spadeDrill, gunDrill, reamer, tap, bore,
    turnExt, turnInt, turnGrooveExt, turnGrooveInt, turnThreadExt, turnThreadInt,
    probe
};

/** The look of the type's picture; none for 0 and outside 1 to 31. */
Art PictureArt (int type);

/** The look of the type's drawing: as the picture, except that the serrated
    mill is measured like the end mill and the turning tools have none. */
Art DrawingArt (int type);

/** The dimensions a drawing can show, each with its letter on the
    Parameters page and its place: diameters as horizontal lines below the tip
    (D) and above the shank (SD), lengths as vertical lines left (TL, SL) or
    right (FL, Z) of the tool, the corner radius as a leader. */
enum class Dim { diameter, shankDiameter, totalLength, length, fluteLength, cornerRadius, sizeZ };

/** The letter of the dimension, as the Parameters page puts it after the units. */
const char* LetterOf (Dim d);

/** One dimension between two points of the outline, in (x, h); a radius uses a only. */
struct Dimension
{
    Dim kind;
    Pt a, b;
};

/** One look: the outline and its inner lines, and what a drawing adds to it. */
struct Shape
{
    juce::Path body;     ///< the closed outline; an insert may be a second closed path over it
    juce::Path flutes;   ///< helix and flute lines, drawn clipped to the body
    juce::Path lines;    ///< inner edges: inserts, screws, the borders between faces
    std::vector<std::pair<Pt, Pt>> hidden;   ///< dashed in the drawings, in (x, h): the wall a boring bar sweeps
    float holderH = -1;  ///< the face of the holder the tool sticks out of (drawings); below 0: none
    float holderR = 0;   ///< the shank's half width there
    std::vector<Dimension> dims;

    void Add (Dim kind, Pt a, Pt b = {}) { dims.push_back ({ kind, a, b }); }
    /** A diameter measured across the axis at height h. */
    void Across (Dim kind, float x, float h) { Add (kind, { -x, h }, { x, h }); }
    /** The holder's face at height h around a shank of half width r, and the length out of it. */
    void Holder (float h, float r, Pt tip)
    {
        holderH = h;
        holderR = r;
        Add (Dim::length, tip, { -(r + holderLip), h });
    }
    static constexpr float holderLip = 2.5f;   ///< how far the holder's face stands out of the shank
};

/** The outline of the look; an empty shape for none. */
Shape MakeShape (Art art);
}
