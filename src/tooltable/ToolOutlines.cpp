/*
 * Builds the pictures of the tool types from fixed coordinates, together with the points where
 * dimensions attach. PictureArt or DrawingArt turns a type number into an Art, MakeShape passes
 * that Art to one builder, and the builder returns a new Shape holding body, flutes, lines and
 * anchors. For round tools a point is (x, h), with x measured from the axis and h upwards from the
 * tip; symmetrical ones list just their right half and let Revolved mirror it. The numbers are
 * units of the picture and take nothing from a real tool's sizes. Anchors repeat outline
 * coordinates by hand, so moving an outline point means moving its anchor too.
 */
#include "tooltable/ToolOutlines.h"

#include <cmath>

namespace ToolOutlines
{
namespace
{
/** The look of each tool type's picture, by type index. */
const Art pictureArt[32] = {
    Art::none,
    Art::endMill, Art::serratedMill, Art::bullNose, Art::ballNose, Art::lollipop, Art::chamfer, Art::vBit,
    Art::doveTail, Art::slotMill, Art::threadMill, Art::insertMill, Art::faceMill,
    Art::twistDrill, Art::twistDrill, Art::insertDrill, Art::centerDrill, Art::spotDrill, Art::spadeDrill,
    Art::gunDrill, Art::reamer, Art::reamer, Art::tap, Art::tap, Art::bore,
    Art::turnExt, Art::turnInt, Art::turnGrooveExt, Art::turnGrooveInt, Art::turnThreadExt, Art::turnThreadInt,
    Art::probe
};

/** Points on an arc around (cx, ch), from one angle to another in degrees
    counted from +x towards +h; the first point is left out, being the last of
    what comes before. */
void Arc (std::vector<Pt>& pts, float cx, float ch, float r, float fromDeg, float toDeg, int steps = 12)
{
    // Starting at 1 leaves out the point at fromDeg, so the caller must have pushed it already.
    // BullNose lists (3.6, 0) and then asks for -90 to 0 degrees around (3.6, 1.4) with radius
    // 1.4: 8 steps of 11.25 degrees, ending at (5, 1.4).
    for (int i = 1; i <= steps; ++i)
    {
        const float a = juce::degreesToRadians (fromDeg + (toDeg - fromDeg) * (float) i / (float) steps);
        pts.push_back ({ cx + r * std::cos (a), ch + r * std::sin (a) });
    }
}

/** The shank's end with a small chamfer, closing the right half on the axis. */
void ShankEnd (std::vector<Pt>& half, float r, float top)
{
    // For r 5 and top 32 this gives (5, 31.4), (4.4, 32) and (0, 32). The builders' shank diameter
    // anchors at 31.4 and total length anchors at x -4.4 come from these points.
    half.push_back ({ r, top - 0.6f });
    half.push_back ({ r - 0.6f, top });
    half.push_back ({ 0, top });
}

/** A closed outline of a round tool from its right half, listed from the tip
    up to the shank's end; the left half is its mirror image. Points on the
    axis are not repeated on the way back. */
juce::Path Revolved (const std::vector<Pt>& half)
{
    // The list must not be empty, as front() is read unchecked.
    juce::Path p;
    p.startNewSubPath (P (half.front().x, half.front().y));
    for (size_t i = 1; i < half.size(); ++i)
        p.lineTo (P (half[i].x, half[i].y));
    // Runs back from the shank's end to the tip with x negated. The exact comparison with 0 works
    // because axis points are written as a literal 0; repeating them would add zero-length edges.
    for (auto it = half.rbegin(); it != half.rend(); ++it)
        if (it->x != 0)
            p.lineTo (P (-it->x, it->y));
    p.closeSubPath();
    return p;
}

// Adds one closed subpath and keeps what the path already holds, so Turning can put an insert into
// the same body as its holder.
void Polygon (juce::Path& p, std::initializer_list<Pt> pts)
{
    bool first = true;
    for (const Pt& q : pts)
    {
        if (first)
            p.startNewSubPath (P (q.x, q.y));
        else
            p.lineTo (P (q.x, q.y));
        first = false;
    }
    p.closeSubPath();
}

// Opens a subpath of its own and leaves it open, so successive segments are not joined to each
// other.
void Segment (juce::Path& p, Pt a, Pt b)
{
    p.startNewSubPath (P (a.x, a.y));
    p.lineTo (P (b.x, b.y));
}

/** A segment and its mirror image across the axis. */
void Mirrored (juce::Path& p, Pt a, Pt b)
{
    Segment (p, a, b);
    Segment (p, { -a.x, a.y }, { -b.x, b.y });
}

/** Helical flute edges across a width of 2r between the heights h0 and h1: parallel
    lines rising by `rise` from left to right, one every `pitch`, cut to the band. */
void Helix (juce::Path& p, float r, float h0, float h1, float pitch, float rise)
{
    // Both pitch and rise are divisors and must be above 0. EndMill's band from 0 to 16 with pitch
    // 3.2 and rise 5.5 gives ceil (21.5 / 3.2) = 7, enough lines to start below the band and run
    // out above it.
    const int count = (int) std::ceil ((h1 - h0 + rise) / pitch);
    for (int i = 0; i <= count; ++i)
    {
        const float h = h0 - rise + pitch * (float) i;
        const float t0 = juce::jmax (0.0f, (h0 - h) / rise), t1 = juce::jmin (1.0f, (h1 - h) / rise);
        if (t1 > t0)
            Segment (p, { -r + 2 * r * t0, h + rise * t0 }, { -r + 2 * r * t1, h + rise * t1 });
    }
}

void Circle (juce::Path& p, float x, float h, float r)
{
    // addEllipse wants the top left corner, and path y grows downwards while h grows upwards,
    // hence -h - r for the top edge.
    p.addEllipse (x - r, -h - r, 2 * r, 2 * r);
}

//==============================================================================
// Mills: 10 across, 32 long, the shank held from 24 up.

Shape EndMill (bool serrated)
{
    Shape s;
    std::vector<Pt> half { { 0, 0 }, { 5, 0 } };
    // Replaces the straight side by ten notches 1.6 apart. The last one ends at (5, 16), the same
    // height as the top of the plain flutes, so everything above is shared by both variants.
    if (serrated)
        for (int i = 0; i < 10; ++i)
        {
            half.push_back ({ 4.55f, 0.8f + 1.6f * (float) i });
            half.push_back ({ 5, 1.6f + 1.6f * (float) i });
        }
    // A shallow groove, 0.6 deep on each side, that separates the fluted part from the shank.
    for (Pt q : { Pt { 5, 16 }, Pt { 4.4f, 17 }, Pt { 4.4f, 18.6f }, Pt { 5, 19.6f } })
        half.push_back (q);
    ShankEnd (half, 5, 32);
    s.body = Revolved (half);
    Helix (s.flutes, 5, 0, 16, 3.2f, 5.5f);
    s.Across (Dim::diameter, 5, 0);
    s.Across (Dim::shankDiameter, 5, 31.4f);
    // Runs along the left side from the end's corner to the chamfer point made by ShankEnd, whose
    // x is -(5 - 0.6) = -4.4.
    s.Add (Dim::totalLength, { -5, 0 }, { -4.4f, 32 });
    s.Holder (24, 5, { -5, 0 });
    s.Add (Dim::fluteLength, { 5, 0 }, { 5, 16 });
    s.Add (Dim::cornerRadius, { 5, 0 });
    return s;
}

Shape BullNose()
{
    Shape s;
    std::vector<Pt> half { { 0, 0 }, { 3.6f, 0 } };
    Arc (half, 3.6f, 1.4f, 1.4f, -90, 0, 8);
    for (Pt q : { Pt { 5, 16 }, Pt { 4.4f, 17 }, Pt { 4.4f, 18.6f }, Pt { 5, 19.6f } })
        half.push_back (q);
    ShankEnd (half, 5, 32);
    s.body = Revolved (half);
    Helix (s.flutes, 5, 0, 16, 3.2f, 5.5f);
    // Taken at 1.4, the height at which the corner arc first reaches the full half width of 5.
    s.Across (Dim::diameter, 5, 1.4f);
    s.Across (Dim::shankDiameter, 5, 31.4f);
    s.Add (Dim::totalLength, { 0, 0 }, { -4.4f, 32 });
    s.Holder (24, 5, { 0, 0 });
    s.Add (Dim::fluteLength, { 0, 0 }, { 5, 16 });
    // The middle of the corner arc, 45 degrees round from its centre: about (4.59, 0.41).
    s.Add (Dim::cornerRadius, { 3.6f + 1.4f * 0.7071f, 1.4f - 1.4f * 0.7071f });
    return s;
}

Shape BallNose()
{
    Shape s;
    std::vector<Pt> half { { 0, 0 } };
    // A quarter circle around (0, 5): it leaves the tip at (0, 0), which is already listed, and
    // reaches the full width at (5, 5), where the diameter is anchored.
    Arc (half, 0, 5, 5, -90, 0, 16);
    for (Pt q : { Pt { 5, 16 }, Pt { 4.4f, 17 }, Pt { 4.4f, 18.6f }, Pt { 5, 19.6f } })
        half.push_back (q);
    ShankEnd (half, 5, 32);
    s.body = Revolved (half);
    Helix (s.flutes, 5, 0, 16, 3.2f, 5.5f);
    s.Across (Dim::diameter, 5, 5);
    s.Across (Dim::shankDiameter, 5, 31.4f);
    s.Add (Dim::totalLength, { 0, 0 }, { -4.4f, 32 });
    s.Holder (24, 5, { 0, 0 });
    s.Add (Dim::fluteLength, { 0, 0 }, { 5, 16 });
    return s;
}

Shape Lollipop()
{
    Shape s;
    // A sphere on a thin neck: the neck (half width 1.8) meets the sphere at 69 degrees.
    std::vector<Pt> half { { 0, 0 } };
    // At 68.9 degrees x is 5 * cos = 1.8, the neck's half width, and h is 5 + 5 * sin = 9.66. The
    // flute length anchor below uses that same point, so a different neck width needs a new angle
    // and a new anchor.
    Arc (half, 0, 5, 5, -90, 68.9f, 24);
    for (Pt q : { Pt { 1.8f, 17 }, Pt { 4.2f, 19 } })
        half.push_back (q);
    ShankEnd (half, 4.2f, 32);
    s.body = Revolved (half);
    Helix (s.flutes, 5, 0, 10, 2.6f, 4.5f);
    s.Across (Dim::diameter, 5, 5);
    s.Across (Dim::shankDiameter, 4.2f, 31.4f);
    s.Add (Dim::totalLength, { 0, 0 }, { -3.6f, 32 });
    s.Holder (24, 4.2f, { 0, 0 });
    s.Add (Dim::fluteLength, { 0, 0 }, { 1.8f, 9.66f });
    // The point on the sphere 45 degrees below its centre: 5 * 0.7071 = 3.54 across and 5 - 3.54 =
    // 1.46 up.
    s.Add (Dim::cornerRadius, { 3.54f, 1.46f });
    return s;
}

Shape Chamfer()
{
    Shape s;
    // The slope goes 3.8 out and 3.8 up, from (1.2, 0) to (5, 3.8), which makes 45 degrees. The
    // small flat end of half width 1.2 is why the length anchors start beside the axis.
    std::vector<Pt> half { { 0, 0 }, { 1.2f, 0 }, { 5, 3.8f }, { 5, 12 }, { 4.4f, 13 }, { 4.4f, 15 }, { 5, 16 } };
    ShankEnd (half, 5, 32);
    s.body = Revolved (half);
    Helix (s.flutes, 5, 3.8f, 12, 3.2f, 5.5f);
    Segment (s.lines, { -5, 3.8f }, { 5, 3.8f });
    Mirrored (s.lines, { 0.4f, 0 }, { 2, 3.8f });
    s.Across (Dim::diameter, 5, 3.8f);
    s.Across (Dim::shankDiameter, 5, 31.4f);
    s.Add (Dim::totalLength, { -1.2f, 0 }, { -4.4f, 32 });
    s.Holder (24, 5, { -1.2f, 0 });
    s.Add (Dim::fluteLength, { 1.2f, 0 }, { 5, 12 });
    s.Add (Dim::cornerRadius, { 1.2f, 0 });
    return s;
}

Shape VBit()
{
    Shape s;
    // A 60 degree point: the cone reaches the full width 8.66 above the tip.
    std::vector<Pt> half { { 0, 0 }, { 5, 8.66f }, { 5, 12 }, { 4.4f, 13 }, { 4.4f, 15 }, { 5, 16 } };
    ShankEnd (half, 5, 32);
    s.body = Revolved (half);
    Segment (s.lines, { -5, 8.66f }, { 5, 8.66f });
    Segment (s.lines, { 0, 0 }, { 1.6f, 8.66f });
    Helix (s.flutes, 5, 8.66f, 12, 3.2f, 5.5f);
    s.Across (Dim::diameter, 5, 8.66f);
    s.Across (Dim::shankDiameter, 5, 31.4f);
    s.Add (Dim::totalLength, { 0, 0 }, { -4.4f, 32 });
    s.Holder (24, 5, { 0, 0 });
    s.Add (Dim::fluteLength, { 0, 0 }, { 5, 12 });
    s.Add (Dim::cornerRadius, { 0, 0 });
    return s;
}

Shape DoveTail()
{
    Shape s;
    // The widest part is at the end: from (5, 0.8) the side draws in by 2.6 over a height of 4.5,
    // about 30 degrees from the axis, to a neck of half width 2.4.
    std::vector<Pt> half { { 0, 0 }, { 5, 0 }, { 5, 0.8f }, { 2.4f, 5.3f }, { 2.4f, 13 }, { 4.4f, 15 } };
    ShankEnd (half, 4.4f, 32);
    s.body = Revolved (half);
    Segment (s.lines, { -5, 0.8f }, { 5, 0.8f });
    Helix (s.flutes, 5, 0.8f, 5.3f, 2.2f, 3.5f);
    s.Across (Dim::diameter, 5, 0);
    s.Across (Dim::shankDiameter, 4.4f, 31.4f);
    s.Add (Dim::totalLength, { -5, 0 }, { -3.8f, 32 });
    s.Holder (24, 4.4f, { -5, 0 });
    s.Add (Dim::fluteLength, { 5, 0 }, { 2.4f, 5.3f });
    s.Add (Dim::cornerRadius, { 5, 0 });
    return s;
}

Shape SlotMill()
{
    Shape s;
    std::vector<Pt> half { { 0, 0 }, { 5, 0 }, { 5, 3 }, { 1.8f, 3 }, { 1.8f, 15 }, { 3.8f, 17 } };
    ShankEnd (half, 3.8f, 32);
    s.body = Revolved (half);
    // Four cutting edges 2.4 apart across the disc, each leaning 0.8 to the right over its height
    // of 3; the last ends at x 4.4, still within the half width of 5.
    for (float x : { -3.6f, -1.2f, 1.2f, 3.6f })
        Segment (s.flutes, { x, 0 }, { x + 0.8f, 3 });
    s.Across (Dim::diameter, 5, 0);
    s.Across (Dim::shankDiameter, 3.8f, 31.4f);
    s.Add (Dim::totalLength, { -5, 0 }, { -3.2f, 32 });
    s.Holder (24, 3.8f, { -5, 0 });
    s.Add (Dim::fluteLength, { 5, 0 }, { 5, 3 });
    s.Add (Dim::cornerRadius, { 5, 0 });
    return s;
}

Shape ThreadMill()
{
    Shape s;
    // Thread teeth of pitch 1.6 from the end up to 12.
    std::vector<Pt> half { { 0, 0 }, { 4.3f, 0 } };
    // Each round adds a crest at half width 5 and a root at 4.3. The last crest lies at 0.5 + 1.6
    // * 7 = 11.7 and the last root at 12.5, which is where the flutes and the flute length stop.
    for (int i = 0; i < 8; ++i)
    {
        half.push_back ({ 5, 0.5f + 1.6f * (float) i });
        half.push_back ({ 4.3f, 1.3f + 1.6f * (float) i });
    }
    for (Pt q : { Pt { 4.3f, 13 }, Pt { 4.6f, 14 } })
        half.push_back (q);
    ShankEnd (half, 4.6f, 32);
    s.body = Revolved (half);
    for (float x : { -2.2f, 2.2f })
        Segment (s.flutes, { x, 0 }, { x, 12.5f });
    s.Across (Dim::diameter, 5, 0.5f);
    s.Across (Dim::shankDiameter, 4.6f, 31.4f);
    s.Add (Dim::totalLength, { -4.3f, 0 }, { -4, 32 });
    s.Holder (24, 4.6f, { -4.3f, 0 });
    s.Add (Dim::fluteLength, { 4.3f, 0 }, { 4.3f, 12.5f });
    s.Add (Dim::cornerRadius, { 4.3f, 0 });
    return s;
}

Shape InsertMill()
{
    Shape s;
    // A steel body with an indexable insert at each side of its end.
    std::vector<Pt> half { { 0, 1 }, { 3, 1 }, { 3, 0 }, { 5, 0 }, { 5, 3 }, { 4.3f, 3 }, { 4.3f, 4.2f },
                           { 3.6f, 5 }, { 4.3f, 5.8f }, { 4.3f, 12 }, { 4, 13 } };
    ShankEnd (half, 4, 32);
    s.body = Revolved (half);
    // The inner and upper edges of each insert; its other two edges are already part of the body's
    // outline. The circles sit in the middle of the 2 by 3 rectangle this makes.
    Mirrored (s.lines, { 3, 1 }, { 3, 3 });
    Mirrored (s.lines, { 3, 3 }, { 4.3f, 3 });
    Circle (s.lines, 4, 1.5f, 0.45f);
    Circle (s.lines, -4, 1.5f, 0.45f);
    s.Across (Dim::diameter, 5, 0);
    s.Across (Dim::shankDiameter, 4, 31.4f);
    s.Add (Dim::totalLength, { -5, 0 }, { -3.4f, 32 });
    s.Holder (24, 4, { -5, 0 });
    s.Add (Dim::fluteLength, { 5, 0 }, { 4.3f, 5.8f });
    s.Add (Dim::cornerRadius, { 5, 0 });
    return s;
}

Shape FaceMill()
{
    Shape s;
    // A wide head on a short arbor, an insert at each side of the face.
    std::vector<Pt> half { { 0, 0.8f }, { 3.6f, 0.8f }, { 3.6f, 0 }, { 5.2f, 0 }, { 5.2f, 2 }, { 4.8f, 2.6f },
                           { 4.8f, 5 }, { 2.4f, 5 } };
    // This tool is 11 long instead of 32, so the shank anchor at 10.4, the length anchor at 11 and
    // the holder from 8 up all follow from the top given here.
    ShankEnd (half, 2.4f, 11);
    s.body = Revolved (half);
    Mirrored (s.lines, { 3.6f, 0.8f }, { 3.6f, 2 });
    Mirrored (s.lines, { 3.6f, 2 }, { 5.2f, 2 });
    Circle (s.lines, 4.4f, 1.1f, 0.35f);
    Circle (s.lines, -4.4f, 1.1f, 0.35f);
    Segment (s.lines, { -1.2f, 5 }, { -1.2f, 11 });
    s.Across (Dim::diameter, 5.2f, 0);
    s.Across (Dim::shankDiameter, 2.4f, 10.4f);
    s.Add (Dim::totalLength, { -5.2f, 0 }, { -1.8f, 11 });
    s.Holder (8, 2.4f, { -5.2f, 0 });
    s.Add (Dim::fluteLength, { 5.2f, 0 }, { 4.8f, 2.6f });
    s.Add (Dim::cornerRadius, { 5.2f, 0 });
    return s;
}

//==============================================================================
// Drills: no corner radius; the flutes end where the shank begins.

Shape TwistDrill()
{
    Shape s;
    // A 118 degree point: the lips reach the full width 3 above the tip.
    std::vector<Pt> half { { 0, 0 }, { 5, 3 }, { 5, 20 } };
    ShankEnd (half, 5, 32);
    s.body = Revolved (half);
    // Starts at 3, where the point has reached full width, and ends at 20, where the line across
    // marks the start of the shank.
    Helix (s.flutes, 5, 3, 20, 4.2f, 7);
    Segment (s.lines, { -5, 20 }, { 5, 20 });
    Segment (s.lines, { -0.9f, 0.7f }, { 0.9f, 0.4f });
    s.Across (Dim::diameter, 5, 3);
    s.Across (Dim::shankDiameter, 5, 31.4f);
    s.Add (Dim::totalLength, { 0, 0 }, { -4.4f, 32 });
    s.Holder (25, 5, { 0, 0 });
    s.Add (Dim::fluteLength, { 0, 0 }, { 5, 20 });
    return s;
}

Shape InsertDrill()
{
    Shape s;
    std::vector<Pt> half { { 0, 0.6f }, { 2.2f, 0.6f }, { 2.2f, 0 }, { 5, 0 }, { 5, 2.4f }, { 4.4f, 2.8f },
                           { 4.4f, 20 }, { 5.2f, 21 } };
    // The shank's half width of 5.2 exceeds the cutting one of 5, so the length anchor lies at
    // -(5.2 - 0.6) = -4.6.
    ShankEnd (half, 5.2f, 32);
    s.body = Revolved (half);
    Mirrored (s.lines, { 2.2f, 0.6f }, { 2.2f, 2.4f });
    Mirrored (s.lines, { 2.2f, 2.4f }, { 5, 2.4f });
    Circle (s.lines, 3.6f, 1.2f, 0.4f);
    Circle (s.lines, -3.6f, 1.2f, 0.4f);
    Helix (s.flutes, 4.4f, 2.8f, 20, 5, 2.5f);
    s.Across (Dim::diameter, 5, 0);
    s.Across (Dim::shankDiameter, 5.2f, 31.4f);
    s.Add (Dim::totalLength, { -5, 0 }, { -4.6f, 32 });
    s.Holder (25, 5.2f, { -5, 0 });
    s.Add (Dim::fluteLength, { 5, 0 }, { 4.4f, 20 });
    return s;
}

// Gives Revolved the whole profile without ShankEnd, because the upper end is a point too. The
// list is symmetrical about h 15, for example 9.54 with 20.46 and 4 with 26, so a change at one
// end needs its counterpart at the other.
Shape CenterDrill()
{
    Shape s;
    // Double ended: a pilot drill with a 60 degree countersink at each end of the body.
    s.body = Revolved ({ { 0, 0 }, { 1.8f, 1.08f }, { 1.8f, 4 }, { 5, 9.54f }, { 5, 20.46f }, { 1.8f, 26 },
                         { 1.8f, 28.92f }, { 0, 30 } });
    for (float h : { 4.0f, 26.0f })
        Segment (s.lines, { -1.8f, h }, { 1.8f, h });
    for (float h : { 9.54f, 20.46f })
        Segment (s.lines, { -5, h }, { 5, h });
    Helix (s.flutes, 5, 0, 9.54f, 2.6f, 3.5f);
    Helix (s.flutes, 5, 20.46f, 30, 2.6f, 3.5f);
    s.Across (Dim::diameter, 1.8f, 1.08f);
    s.Across (Dim::shankDiameter, 5, 20.46f);
    s.Add (Dim::totalLength, { 0, 0 }, { 0, 30 });
    // The holder grips from 14, inside the full-width stretch between 9.54 and 20.46, unlike the
    // single-ended tools whose shank runs to the top.
    s.Holder (14, 5, { 0, 0 });
    s.Add (Dim::fluteLength, { 0, 0 }, { 5, 9.54f });
    return s;
}

Shape SpotDrill()
{
    Shape s;
    // The point rises 5 over a half width of 5, an included angle of 90 degrees.
    std::vector<Pt> half { { 0, 0 }, { 5, 5 }, { 5, 14 } };
    ShankEnd (half, 5, 32);
    s.body = Revolved (half);
    Helix (s.flutes, 5, 5, 14, 4, 6);
    Segment (s.lines, { -5, 14 }, { 5, 14 });
    Segment (s.lines, { 0, 0 }, { 1.4f, 5 });
    s.Across (Dim::diameter, 5, 5);
    s.Across (Dim::shankDiameter, 5, 31.4f);
    s.Add (Dim::totalLength, { 0, 0 }, { -4.4f, 32 });
    s.Holder (24, 5, { 0, 0 });
    s.Add (Dim::fluteLength, { 0, 0 }, { 5, 14 });
    return s;
}

Shape SpadeDrill()
{
    Shape s;
    // A flat blade with a 130 degree point, screwed into a slotted holder.
    std::vector<Pt> half { { 0, 0 }, { 5, 2.33f }, { 5, 6.5f }, { 4.2f, 7 }, { 4.2f, 20 }, { 5, 21 } };
    ShankEnd (half, 5, 32);
    s.body = Revolved (half);
    Segment (s.lines, { -4.6f, 6.5f }, { 4.6f, 6.5f });
    Circle (s.lines, 0, 4.6f, 0.8f);
    Helix (s.flutes, 4.2f, 7, 20, 4, 5);
    s.Across (Dim::diameter, 5, 2.33f);
    s.Across (Dim::shankDiameter, 5, 31.4f);
    s.Add (Dim::totalLength, { 0, 0 }, { -4.4f, 32 });
    s.Holder (25, 5, { 0, 0 });
    s.Add (Dim::fluteLength, { 0, 0 }, { 4.2f, 20 });
    return s;
}

// The two sides differ near the tip, so the outline is written out in full through Polygon instead
// of being mirrored by Revolved.
Shape GunDrill()
{
    Shape s;
    // A slim tube with a one-sided point off the axis, brazed into a wide driver.
    Polygon (s.body, { { 1, 0 }, { 2.5f, 0.9f }, { 2.5f, 4 }, { 2.2f, 4.5f }, { 2.2f, 22 }, { 5, 23 },
                       { 5, 31.4f }, { 4.4f, 32 }, { -4.4f, 32 }, { -5, 31.4f }, { -5, 23 }, { -2.2f, 22 },
                       { -2.2f, 4.5f }, { -2.5f, 4 }, { -2.5f, 1.6f } });
    Segment (s.flutes, { 0.9f, 0.5f }, { 0.7f, 22 });
    Segment (s.flutes, { -0.4f, 1.2f }, { -0.6f, 22 });
    Segment (s.lines, { -2.5f, 4 }, { 2.5f, 4 });
    // The left corner lies at height 1.6 and the right one at 0.9, so the two ends are given
    // separately instead of by one half width and height.
    s.Add (Dim::diameter, { -2.5f, 1.6f }, { 2.5f, 0.9f });
    s.Across (Dim::shankDiameter, 5, 31.4f);
    s.Add (Dim::totalLength, { 1, 0 }, { -4.4f, 32 });
    s.Holder (26, 5, { 1, 0 });
    s.Add (Dim::fluteLength, { 1, 0 }, { 2.2f, 22 });
    return s;
}

Shape Reamer()
{
    Shape s;
    std::vector<Pt> half { { 0, 0 }, { 4.4f, 0 }, { 5, 0.6f }, { 5, 18 }, { 4.3f, 19 }, { 4.3f, 21 }, { 4.7f, 22 } };
    ShankEnd (half, 4.7f, 32);
    s.body = Revolved (half);
    Segment (s.lines, { -5, 0.6f }, { 5, 0.6f });
    // Straight flutes, so plain vertical segments take the place of Helix; they begin at 0.6,
    // above the 45 degree lead at the end.
    for (float x : { -3.3f, -1.1f, 1.1f, 3.3f })
        Segment (s.flutes, { x, 0.6f }, { x, 18 });
    s.Across (Dim::diameter, 5, 0.6f);
    s.Across (Dim::shankDiameter, 4.7f, 31.4f);
    s.Add (Dim::totalLength, { -4.4f, 0 }, { -4.1f, 32 });
    s.Holder (25, 4.7f, { -4.4f, 0 });
    s.Add (Dim::fluteLength, { 4.4f, 0 }, { 5, 18 });
    return s;
}

Shape Tap()
{
    Shape s;
    // Thread of pitch 1.25 with a lead chamfer over the first 3 units, a
    // narrower shank and a square drive at its end.
    const float pitch = 1.25f;
    std::vector<Pt> half { { 0, 0 }, { 3.6f, 0 } };
    for (int i = 0; i < 11; ++i)
    {
        const float crest = (float) i * pitch + pitch / 2;
        // The crests grow with height until they are capped at 5: 0.625 gives 4.05, 1.875 gives
        // 4.55 and 3.125 would give 5.05. The eleventh crest lies at 13.125 and its root at 13.75,
        // the height where the flutes and the flute length end.
        half.push_back ({ juce::jmin (5.0f, 3.8f + 0.4f * crest), crest });
        half.push_back ({ 4.2f, crest + pitch / 2 });
    }
    for (Pt q : { Pt { 3.8f, 14.75f }, Pt { 3.8f, 27.5f }, Pt { 3.1f, 27.5f } })
        half.push_back (q);
    ShankEnd (half, 3.1f, 32);
    s.body = Revolved (half);
    for (float x : { -1.6f, 1.6f })
        Segment (s.flutes, { x, 0 }, { x, 13.75f });
    // 6.875 is the height of the sixth crest (5 * 1.25 + 0.625), well above the lead, so the
    // anchor touches the outline at full width.
    s.Across (Dim::diameter, 5, 6.875f);
    // Measured at 27.5, the top of the round shank, because the drive above it is narrower at 3.1.
    s.Across (Dim::shankDiameter, 3.8f, 27.5f);
    s.Add (Dim::totalLength, { -3.6f, 0 }, { -2.5f, 32 });
    s.Holder (22, 3.8f, { -3.6f, 0 });
    s.Add (Dim::fluteLength, { 3.6f, 0 }, { 4.2f, 13.75f });
    return s;
}

Shape Bore()
{
    Shape s;
    // A boring bar off the axis with its insert at the bored radius; the
    // dashed lines are the wall it cuts.
    Polygon (s.body, { { 0.4f, 10 }, { 0.4f, 0.9f }, { 1, 0.3f }, { 3.4f, 0.3f }, { 5, 0 }, { 4.6f, 1.6f },
                       { 4, 2.2f }, { 4, 10 }, { 5, 10 }, { 5, 15 }, { 4, 15.6f }, { 4, 31.4f }, { 3.4f, 32 },
                       { -3.4f, 32 }, { -4, 31.4f }, { -4, 15.6f }, { -5, 15 }, { -5, 10 } });
    Segment (s.lines, { 3.4f, 0.3f }, { 4.6f, 1.6f });
    Circle (s.lines, 3.9f, 0.75f, 0.3f);
    Segment (s.lines, { -5, 12.5f }, { 5, 12.5f });
    // The left wall starts at 0, the right one at 1.6, since below that the insert fills the space
    // at the bored radius.
    s.hidden.push_back ({ { -5, 0 }, { -5, 8 } });
    s.hidden.push_back ({ { 5, 1.6f }, { 5, 8 } });
    s.Across (Dim::diameter, 5, 0);
    s.Across (Dim::shankDiameter, 4, 31.4f);
    // Starts at the foot of the left dashed wall, as the bar itself does not reach down to that
    // corner.
    s.Add (Dim::totalLength, { -5, 0 }, { -3.4f, 32 });
    s.Holder (25, 4, { -5, 0 });
    return s;
}

Shape Probe()
{
    Shape s;
    // A ball of diameter 4 on a thin stylus under the probe's body.
    std::vector<Pt> half { { 0, 0 } };
    // At 69.5 degrees x is 2 * cos = 0.7, the stylus's half width, so the ball runs into the
    // stylus without a step.
    Arc (half, 0, 2, 2, -90, 69.5f, 16);
    for (Pt q : { Pt { 0.7f, 10 }, Pt { 3.6f, 10 }, Pt { 4.4f, 10.8f }, Pt { 4.4f, 19 }, Pt { 3, 20.4f } })
        half.push_back (q);
    ShankEnd (half, 3, 32);
    s.body = Revolved (half);
    Segment (s.lines, { -4.4f, 12.5f }, { 4.4f, 12.5f });
    // Given directly in path coordinates, where y is -h: the rectangle covers the heights 15 to
    // 17.5 and x from -1 to 1.
    s.lines.addRectangle (-1, -17.5f, 2, 2.5f);
    s.Across (Dim::diameter, 2, 2);
    s.Add (Dim::totalLength, { 0, 0 }, { -2.4f, 32 });
    s.Holder (25, 3, { 0, 0 });
    // Spans the ball from the tip to height 4, its full diameter.
    s.Add (Dim::sizeZ, { 0, 0 }, { 0.7f, 4 });
    return s;
}

//==============================================================================
// Turning tools, pictures only: a holder lying across, its insert at the left.

Shape Turning (Art art)
{
    // Sets no dimensions and no holder line, in keeping with DrawingArt, which gives Art::none for
    // these types.
    Shape s;
    const bool internal = art == Art::turnInt || art == Art::turnGrooveInt || art == Art::turnThreadInt;
    if (internal)
    {
        // A round boring bar with its insert standing up from the end.
        Polygon (s.body, { { 40, 14 }, { 40, 22 }, { 9, 22 }, { 5, 20.5f }, { 5, 15.5f }, { 9, 14 } });
        Segment (s.lines, { 12, 18 }, { 40, 18 });
    }
    else
    {
        // A square shank with the head stepped down at its left end.
        Polygon (s.body, { { 40, 14 }, { 40, 24 }, { 12, 24 }, { 4, 16 }, { 4, 9 }, { 12, 9 }, { 14, 14 } });
        Segment (s.lines, { 16, 19 }, { 40, 19 });
    }
    // Each case adds the insert to the same body path. The external grooving and threading shapes
    // hang from the head's lower edge at 9, the internal ones stand on the bar's upper edge at 22,
    // so moving either edge moves where they must begin.
    switch (art)
    {
        case Art::turnExt:
            // An 80 degree rhombic insert, its nose to the lower left.
            Polygon (s.body, { { 1, 6 }, { 9, 8 }, { 12, 15 }, { 4, 13 } });
            Circle (s.lines, 6.5f, 10.5f, 1);
            break;
        case Art::turnInt:
            // A 55 degree insert, its nose up and to the left.
            Polygon (s.body, { { 1, 28 }, { 5, 21 }, { 11, 21 }, { 6, 26 } });
            Circle (s.lines, 6, 23, 0.8f);
            break;
        case Art::turnGrooveExt:
            // A blade reaching down, the grooving insert square at its end.
            Polygon (s.body, { { 4, 9 }, { 4, 2 }, { 8, 2 }, { 8, 9 } });
            Polygon (s.body, { { 3.6f, 2 }, { 3.6f, -3 }, { 8, -3 }, { 8, 2 } });
            break;
        case Art::turnGrooveInt:
            Polygon (s.body, { { 5, 22 }, { 5, 30 }, { 8.5f, 30 }, { 8.5f, 22 } });
            break;
        case Art::turnThreadExt:
            // A 60 degree profile pointing down.
            Polygon (s.body, { { 4, 9 }, { 6.5f, 3.5f }, { 9, 9 } });
            break;
        case Art::turnThreadInt:
            Polygon (s.body, { { 5, 22 }, { 7.5f, 28 }, { 10, 22 } });
            break;
        default:
            break;
    }
    return s;
}
} // namespace

// The range check protects the table of 32 entries; type 0, negative numbers and anything above 31
// give Art::none.
Art PictureArt (int type)
{
    return type >= 1 && type <= 31 ? pictureArt[type] : Art::none;
}

// Differs from PictureArt in two places: type 2 loses its serrated sides and is drawn as a plain
// end mill, and the turning types 25 to 30 get no drawing. Type 13, for instance, is a twist drill
// in both.
Art DrawingArt (int type)
{
    if (type == 2)
        return Art::endMill;
    if (type >= 25 && type <= 30)
        return Art::none;
    return PictureArt (type);
}

const char* LetterOf (Dim d)
{
    switch (d)
    {
        case Dim::diameter: return "D";
        case Dim::shankDiameter: return "SD";
        case Dim::totalLength: return "TL";
        case Dim::length: return "SL";
        case Dim::fluteLength: return "FL";
        case Dim::cornerRadius: return "R";
        case Dim::sizeZ: return "Z";
    }
    // Reached just for a value outside the enumeration; callers then get an empty text, not null.
    return "";
}

// Builds the shape anew on each call. Art::none falls through to the empty Shape at the end. A new
// Art needs a case here as well as its place in pictureArt; leaving out a default lets the
// compiler warn about a forgotten one.
Shape MakeShape (Art art)
{
    switch (art)
    {
        case Art::none: break;
        case Art::endMill: return EndMill (false);
        case Art::serratedMill: return EndMill (true);
        case Art::bullNose: return BullNose();
        case Art::ballNose: return BallNose();
        case Art::lollipop: return Lollipop();
        case Art::chamfer: return Chamfer();
        case Art::vBit: return VBit();
        case Art::doveTail: return DoveTail();
        case Art::slotMill: return SlotMill();
        case Art::threadMill: return ThreadMill();
        case Art::insertMill: return InsertMill();
        case Art::faceMill: return FaceMill();
        case Art::twistDrill: return TwistDrill();
        case Art::insertDrill: return InsertDrill();
        case Art::centerDrill: return CenterDrill();
        case Art::spotDrill: return SpotDrill();
        case Art::spadeDrill: return SpadeDrill();
        case Art::gunDrill: return GunDrill();
        case Art::reamer: return Reamer();
        case Art::tap: return Tap();
        case Art::bore: return Bore();
        case Art::turnExt:
        case Art::turnInt:
        case Art::turnGrooveExt:
        case Art::turnGrooveInt:
        case Art::turnThreadExt:
        case Art::turnThreadInt: return Turning (art);
        case Art::probe: return Probe();
    }
    return {};
}
} // namespace ToolOutlines
