/*
 * Records machine positions in a ring and replays them through OpenGL display lists. AddPosition
 * and AddBreak fill the slot at head and step it on. Each change to the ring raises dirty, which
 * the next Draw takes and clears to choose between compiling the three lists again and calling the
 * old ones. Compiling goes through BuildStrip, which walks the ring backwards from head. The
 * caller sets currentPosition and toolOffset before AddPosition, which takes no arguments.
 */
#include "view3d/gl/PositionTrail.h"

#include <juce_opengl/juce_opengl.h>

#include <new>
#include <utility>

using namespace juce::gl;

PositionTrail::PositionTrail (const juce::Colour& c, int slots, const std::array<double, 9>& o) : origin (o)
{
    colour[0] = c.getFloatRed();
    colour[1] = c.getFloatGreen();
    colour[2] = c.getFloatBlue();
    colour[3] = c.getFloatAlpha();
    Resize (slots);
    // Resize raised the flag, but an empty ring needs no lists: until something is recorded, Draw
    // finds list names of 0 and skips them.
    dirty = false;
}

PositionTrail::~PositionTrail()
{
    // The renderer releases its scene on the GL thread with the context current.
    for (auto& list : lists)
        if (list != 0)
            glDeleteLists (list, 1);
}

void PositionTrail::Resize (int n)
{
    const juce::ScopedWriteLock l (lock);
    dirty = true;
    hasLast = false;
    ring.clear();
    ring.shrink_to_fit();
    points = 0;
    size = juce::jmax (0, n);
    for (;;)
    {
        try
        {
            ring.assign ((size_t) size, Slot());
            break;
        }
        catch (const std::bad_alloc&)
        {
            // Each failed try halves the request, for example 1000 to 500 to 250. Below 4 slots it
            // gives up with size 0, which AddPosition and AddBreak test before they index the
            // ring.
            if (size < 4)
            {
                size = 0;
                break;
            }
            size /= 2;
        }
    }
    // The write position may stay where it is because every slot is empty; only a head beyond the
    // new size has to return to 0 to remain a valid index.
    if (head >= size)
        head = 0;
}

void PositionTrail::Reset()
{
    Resize (GetSize());
}

void PositionTrail::advance() noexcept
{
    head = head + 1 >= size ? 0 : head + 1;
}

void PositionTrail::AddPosition()
{
    const POSITION p = currentPosition + toolOffset;
    const juce::ScopedWriteLock l (lock);
    if (size == 0 || (hasLast && p.IsEqual (last)))
        return;
    last = p;
    hasLast = true;
    dirty = true;
    auto& slot = ring[(size_t) head];
    // Overwriting an old point leaves the count unchanged; only a slot that was empty or a break
    // adds one.
    points += slot.used ? 0 : 1;
    slot.used = true;
    for (int i = 0; i < 9; ++i)
        slot.axes[i] = (float) (p[i] + origin[(size_t) i]);
    advance();
}

void PositionTrail::AddBreak()
{
    const juce::ScopedWriteLock l (lock);
    if (size == 0)
        return;
    dirty = true;
    // The point after the break starts the strip again, even where the machine stands.
    hasLast = false;
    points -= ring[(size_t) head].used ? 1 : 0;
    ring[(size_t) head].used = false;
    advance();
}

int PositionTrail::GetSize() const
{
    const juce::ScopedReadLock l (lock);
    return size;
}

int PositionTrail::GetPointCount() const
{
    const juce::ScopedReadLock l (lock);
    return points;
}

std::vector<PositionTrail::StripVertex> PositionTrail::BuildStrip (int group) const
{
    std::vector<StripVertex> strip;
    const juce::ScopedReadLock l (lock);
    const int a = 3 * juce::jlimit (0, 2, group);
    const Slot* previous = nullptr;
    bool broken = false;
    auto emit = [&strip] (const Slot& s, int a0, bool visible) {
        strip.push_back ({ s.axes[a0], s.axes[a0 + 1], s.axes[a0 + 2], visible });
    };
    // Newest to oldest: head - 1 down to 0, then size - 1 down to head.
    for (int k = 0; k < size; ++k)
    {
        // With size 5 and head 2 this visits 1, 0, 4, 3, 2. Adding size keeps the dividend from
        // going negative.
        const int i = (head - 1 - k + size) % size;
        const Slot& s = ring[(size_t) i];
        if (s.used)
        {
            // After a break the point is reached by a transparent segment and
            // repeated in the trail's colour, so that no colour blends into the
            // segment between the two (smooth shading).
            const bool first = strip.empty();
            emit (s, a, ! broken || first);
            if (broken && ! first)
                emit (s, a, true);
            broken = false;
            previous = &s;
        }
        else
        {
            // Points A and B, a break, then C give, newest first: C coloured, C transparent, B
            // transparent, B coloured, A coloured. Further empty slots in a row add nothing.
            if (previous != nullptr && ! broken)
                emit (*previous, a, false);
            broken = true;
            previous = nullptr;
        }
    }
    return strip;
}

void PositionTrail::compile (int group, const VECTOR& offset)
{
    glPushMatrix();
    // The translation stays outside the list, so Draw can replay the same list under a different
    // offset.
    glTranslated (offset.x, offset.y, offset.z);
    if (lists[group] == 0)
        lists[group] = glGenLists (1);
    const auto strip = BuildStrip (group);
    glNewList (lists[group], GL_COMPILE_AND_EXECUTE);
    glBegin (GL_LINE_STRIP);
    bool visible = true;
    glColor4fv (colour);
    for (const auto& v : strip)
    {
        if (v.visible != visible)
        {
            visible = v.visible;
            if (visible)
                glColor4fv (colour);
            else
                glColor4f (0.0f, 0.0f, 0.0f, 0.0f);
        }
        glVertex3f (v.x, v.y, v.z);
    }
    glEnd();
    glEndList();
    glPopMatrix();
}

void PositionTrail::Draw (const VECTOR offsets[3])
{
    glDisable (GL_LIGHTING);
    glPolygonMode (GL_FRONT_AND_BACK, GL_POINT);
    glLineWidth (1.0f);
    bool rebuild = false;
    {
        const juce::ScopedWriteLock l (lock);
        // Cleared before the strips are built, so a point recorded meanwhile raises the flag again
        // and the next frame rebuilds.
        rebuild = std::exchange (dirty, false);
    }
    for (int g = 0; g < 3; ++g)
    {
        if (rebuild)
        {
            compile (g, offsets[g]);
            continue;
        }
        if (lists[g] == 0)
            continue;
        glPushMatrix();
        glTranslated (offsets[g].x, offsets[g].y, offsets[g].z);
        glCallList (lists[g]);
        glPopMatrix();
    }
}
