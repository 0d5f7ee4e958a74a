#pragma once

#include "core/Position.h"

#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

#include <array>
#include <vector>

/** The trail of the positions the machine passed through: a ring of the
    recent recorded points, newest overwriting oldest, drawn as one line
    strip per axis group (XYZ, ABC, UVW). A slot holds either a point of the
    nine axes (scene coordinates: the axis origins added) or nothing, a
    break, which the strip draws as a fully transparent segment so that the
    points before and after it are not joined.

    The renderer owns it on the GL thread, where it records and draws; the
    ring is guarded by its own read-write lock (recording and resizing
    write, building the strip reads), so the strip may also be read from
    another thread. A ring that cannot be allocated shrinks by halves and
    ends with no slots, recording nothing. */
class PositionTrail
{
public:
    /** Point of a built strip: the vertex and whether it takes the trail's
        colour (false: fully transparent). A segment shows only between two
        coloured points; the colour changes only between two copies of the
        same point, so no segment fades from one into the other. */
    struct StripVertex
    {
        float x = 0.0f, y = 0.0f, z = 0.0f;
        bool visible = true;
    };

    /** origin: the scene origin of each of the nine axes (added to every point). */
    PositionTrail (const juce::Colour& colour, int slots, const std::array<double, 9>& origin);
    ~PositionTrail();

    PositionTrail (const PositionTrail&) = delete;
    PositionTrail& operator= (const PositionTrail&) = delete;

    /** Empties the ring and gives it n slots (fewer when memory is short). */
    void Resize (int n);
    /** Empties the ring, keeping its size; the next position is recorded whatever it is. */
    void Reset();
    /** Records current position + tool offset, unless that equals the point recorded last. */
    void AddPosition();
    /** Records a break: the next point is not joined to the one before. */
    void AddBreak();

    /** Draws the three groups' strips, each moved by its offset; the strips
        are compiled again only when the ring changed. GL thread, context current. */
    void Draw (const VECTOR offsets[3]);

    /** The strip of a group as Draw compiles it, newest point first. */
    std::vector<StripVertex> BuildStrip (int group) const;

    int GetSize() const;
    /** Points held (breaks not counted). */
    int GetPointCount() const;

    /** Set by the renderer: the machine position and the offset of the tool
        (added to it), as the next AddPosition records them. */
    POSITION currentPosition;
    POSITION toolOffset;

private:
    struct Slot
    {
        bool used = false;
        float axes[9] {};
    };

    void advance() noexcept;
    void compile (int group, const VECTOR& offset);

    mutable juce::ReadWriteLock lock;
    std::vector<Slot> ring;
    int head = 0;
    int size = 0;
    int points = 0;
    bool dirty = false;
    bool hasLast = false;
    POSITION last;
    std::array<double, 9> origin;
    unsigned int lists[3] {};
    float colour[4] {};
};
