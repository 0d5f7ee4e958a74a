/*
 * Keeps a polyline as a vertex list in which each vertex ends the segment coming from the one
 * before: straight when its direction is 0, otherwise an arc about its centre, counter-clockwise
 * when positive. Defer trades the list for a recipe plus a few cached facts, and makeVertices
 * builds the list again from that recipe. ForEachVertex, GetBounds, CopyTo and AppendVerticesTo
 * read a deferred polyline without ending that state, while the editing methods work on the list
 * that all() returns. Smooth and InterpolateArcs build a second list and swap it in.
 * VertexToFileLine and ParseFileLine are the two halves of the text format.
 */
#include "core/Poly.h"
#include "core/TextEncoding.h"

#include "core/ArcSegmenter.h"
#include "core/AxisLetters.h"
#include "core/ClipperUnits.h"
#include "core/DelaunayTriangulator.h"
#include "core/FileUtils.h"
#include "core/NumberUtils.h"
#include "core/ReplacingFileWriter.h"
#include "core/SegmentGeometry.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <cstring>

namespace Corvantix
{
namespace
{
    constexpr double pi = 3.14159265358979323846;
    constexpr double twoPi = 2.0 * pi;

    bool Def (double v) noexcept { return GeomValue::IsDefined (v); }

    std::string ShortNumber (double v)
    {
        char buffer[400];
        SPrintDoubleBuf (buffer, static_cast<int> (sizeof (buffer)), v);
        return buffer;
    }

    // Turns (x, y) about the origin by the angle with cosine c and sine s. Both results need the
    // old x and y, so they are held in nx and ny until both are known.
    void RotateXYAbout (double& x, double& y, double c, double s) noexcept
    {
        const double nx = x * c - y * s;
        const double ny = x * s + y * c;
        x = nx;
        y = ny;
    }

    // Writes the float low byte first whatever the byte order of the machine, and moves out on by
    // four. For example 1.0f has the bits 3F800000 and gives the bytes 00 00 80 3F.
    void PutFloat (unsigned char*& out, float f) noexcept
    {
        std::uint32_t bits;
        std::memcpy (&bits, &f, sizeof (bits));
        for (int i = 0; i < 4; ++i)
            *out++ = static_cast<unsigned char> ((bits >> (8 * i)) & 0xFFu);
    }

    /** The whole file as text, or false when it cannot be opened or read. */
    bool ReadWholeFile (const std::wstring& path, std::string& text)
    {
        std::FILE* file = FOpenW (path, "r");
        if (file == nullptr)
            return false;
        char buffer[65536];
        std::size_t got;
        while ((got = std::fread (buffer, 1, sizeof (buffer), file)) > 0)
            text.append (buffer, got);
        // fread returns 0 both at the end of the file and on an error, so only ferror tells a
        // complete read from a broken one. After an error, text still holds what was read up to
        // then.
        const bool ok = std::ferror (file) == 0;
        std::fclose (file);
        return ok;
    }
}

//==============================================================================
void Poly::SetStrokeWidth (double w) noexcept
{
    strokeWidth = std::fabs (w);
}

void Poly::Clear() noexcept
{
    // The array's memory goes too: an import clears each polyline once it is
    // written so that the program grows into the memory it leaves.
    std::vector<Vertex>().swap (vertices);
    // A recipe left behind would still count as the polyline's content, so it has to go together
    // with the vertices.
    deferred.reset();
    mark = 0;
    filled = 0;
    strokeWidth = 0.0;
}

// The range check needs only the count. The pointer leads into the vector, so adding vertices,
// clearing, swapping or deferring can leave it dangling.
Vertex* Poly::GetVertex (int index) noexcept
{
    if (index < 0 || index >= GetCount())
        return nullptr;
    return &all()[static_cast<std::size_t> (index)];
}

const Vertex* Poly::GetVertex (int index) const noexcept
{
    if (index < 0 || index >= GetCount())
        return nullptr;
    return &all()[static_cast<std::size_t> (index)];
}

// The two ends of a deferred polyline are answered from the cached positions, which lets IsClosed
// run without the vertices. An index between them goes through GetVertex and needs the list
// itself; one out of range gives an undefined position.
POSITION Poly::GetPosition (int index) const noexcept
{
    if (deferred != nullptr && index == 0)
        return deferred->first;
    if (deferred != nullptr && index == deferred->count - 1)
        return deferred->last;
    const Vertex* v = GetVertex (index);
    return v != nullptr ? v->end : POSITION::Undefined();
}

// A deferred polyline is made into a temporary list for this one call, so the references handed to
// visit end with it and must not be kept. Each call pays for the making again.
void Poly::ForEachVertex (const std::function<void (const Vertex&)>& visit) const
{
    if (deferred == nullptr)
    {
        for (const Vertex& v : vertices)
            visit (v);
        return;
    }
    std::vector<Vertex> made;
    made.reserve (static_cast<std::size_t> (deferred->count));
    deferred->source->AppendVertices (made);
    for (const Vertex& v : made)
        visit (v);
}

// At least three vertices are needed, so two vertices at the same place do not count as closed.
bool Poly::IsClosed() const noexcept
{
    return GetCount() >= 3 && GetPosition (0).IsEqual (GetPosition (GetCount() - 1));
}

//==============================================================================
void Poly::Defer (std::unique_ptr<const VertexSource> recipe)
{
    // In these cases nothing changes and the recipe is simply dropped. An empty list has no front
    // or back to cache.
    if (recipe == nullptr || deferred != nullptr || vertices.empty())
        return;
    // The joining of shapes takes a deferred polyline as it is: one that
    // repeats a point (a straight vertex on the one before) stays as it is.
    for (std::size_t i = 1; i < vertices.size(); ++i)
        if (vertices[i].direction == 0 && vertices[i].end.IsEqual (vertices[i - 1].end))
            return;
    // Count, end positions and span are all taken from the list, so they must be read before the
    // swap below empties it. The recipe has to reproduce exactly these vertices, because the
    // cached values keep answering for them.
    auto d = std::make_unique<Deferred>();
    d->count = GetCount();
    d->first = vertices.front().end;
    d->last = vertices.back().end;
    // A negative magnitude marks the span as unusable; a real one is a maximum of absolute values
    // and so is never below 0.
    if (! findSpan (vertices, d->span))
        d->span.magnitude = -1.0f;
    d->source = std::move (recipe);
    std::vector<Vertex>().swap (vertices);
    deferred = std::move (d);
}

// Collects the largest absolute X, Y, Z or arc centre coordinate and the smallest step between
// neighbours joined by a straight segment. Returns false, with span untouched, as soon as a needed
// coordinate is undefined.
bool Poly::findSpan (const std::vector<Vertex>& list, Span& span) noexcept
{
    double magnitude = 0.0, stepXY = GeomValue::largest, stepXYZ = GeomValue::largest;
    for (std::size_t i = 0; i < list.size(); ++i)
    {
        const Vertex& v = list[i];
        for (int axis = 0; axis < 3; ++axis)
        {
            if (! Def (v.end.Get (axis)))
                return false;
            magnitude = std::max (magnitude, std::fabs (v.end.Get (axis)));
        }
        if (i == 0)
            continue;
        if (v.IsArc())
        {
            if (! Def (v.centre.x) || ! Def (v.centre.y))
                return false;
            magnitude = std::max (magnitude, std::max (std::fabs (v.centre.x), std::fabs (v.centre.y)));
            continue;
        }
        const Vertex& before = list[i - 1];
        // A step is measured as its largest axis difference, which never exceeds the true
        // distance: a move by (3, 4) counts as 4, not 5. It is therefore a lower bound and needs
        // no square root.
        const double xy = std::max (std::fabs (v.end.Get (0) - before.end.Get (0)), std::fabs (v.end.Get (1) - before.end.Get (1)));
        stepXY = std::min (stepXY, xy);
        stepXYZ = std::min (stepXYZ, std::max (xy, std::fabs (v.end.Get (2) - before.end.Get (2))));
    }
    // Rounded outwards: a magnitude beyond the floats becomes infinite, a
    // step below them 0.
    auto up = [] (double x)
    {
        // The cast rounds to the nearest float, which may lie on the wrong side. For 0.1 the
        // nearest float is about 0.1000000015, so up keeps it while down steps to about
        // 0.0999999940.
        float f = static_cast<float> (x);
        return static_cast<double> (f) < x ? std::nextafter (f, std::numeric_limits<float>::infinity()) : f;
    };
    auto down = [] (double x)
    {
        float f = static_cast<float> (x);
        return static_cast<double> (f) > x ? std::nextafter (f, 0.0f) : f;
    };
    span.magnitude = up (magnitude);
    span.smallestStepXY = down (stepXY);
    span.smallestStepXYZ = down (stepXYZ);
    return true;
}

// Appends behind whatever out already holds. A deferred polyline writes straight into out and
// stays deferred.
void Poly::AppendVerticesTo (std::vector<Vertex>& out) const
{
    if (deferred == nullptr)
    {
        out.insert (out.end(), vertices.begin(), vertices.end());
        return;
    }
    out.reserve (out.size() + static_cast<std::size_t> (deferred->count));
    deferred->source->AppendVertices (out);
}

// Must be called only while a recipe is set, since d is used unchecked. Moving the recipe out
// first ends the deferred state, and the recipe is freed on return.
void Poly::makeVertices() const
{
    const std::unique_ptr<Deferred> d = std::move (deferred);
    vertices.clear();
    vertices.reserve (static_cast<std::size_t> (d->count));
    d->source->AppendVertices (vertices);
    jassert (static_cast<int> (vertices.size()) == d->count);
}

// Both members have to change hands together, because a null deferred is what says that vertices
// is the content. Mark, filled and stroke width stay with their own polyline.
void Poly::SwapVertices (Poly& other) noexcept
{
    vertices.swap (other.vertices);
    deferred.swap (other.deferred);
}

// Counts the vertices in use, not the capacity the vector has reserved. For a deferred polyline it
// is the cached record plus what the recipe reports for itself.
std::size_t Poly::GetVertexBytes() const noexcept
{
    if (deferred == nullptr)
        return vertices.size() * sizeof (Vertex);
    return sizeof (Deferred) + deferred->source->GetBytes();
}

void Poly::AddVertexCopy (const Vertex* v)
{
    if (v != nullptr)
        all().push_back (*v);
}

// The target's vertices are not cleared first. Copying onto itself must skip the loop, which would
// otherwise add to the list it is walking. The result is the count of this polyline, not of the
// target.
int Poly::CopyTo (Poly& target) const
{
    target.mark = mark;
    target.filled = filled;
    target.strokeWidth = strokeWidth;
    if (&target != this)
        ForEachVertex ([&target] (const Vertex& v) { target.AddVertex (v); });
    return GetCount();
}

// Every point is added at the one height z, and the result is the new total count, including
// vertices that were there before.
int Poly::AddClipperPath (const ClipperLib::Path& path, double z)
{
    std::vector<Vertex>& list = all();
    list.reserve (list.size() + path.size());
    for (const auto& p : path)
        list.push_back (Vertex (FromClipperUnits (p.X), FromClipperUnits (p.Y), z));
    return GetCount();
}

// Takes only the X and Y of each vertex, so an arc shrinks to its end point unless InterpolateArcs
// has run before. Points are appended, and the result is the size of the whole path.
int Poly::ToClipperPath (ClipperLib::Path& path) const
{
    const std::vector<Vertex>& list = all();
    path.reserve (path.size() + list.size());
    for (const auto& v : list)
        path.emplace_back (ToClipperUnits (v.end.Get (0)), ToClipperUnits (v.end.Get (1)));
    return static_cast<int> (path.size());
}

//==============================================================================
void Poly::GetBounds (POSITION& min, POSITION& max) const noexcept
{
    // Vertex by vertex, so that a deferred polyline stays deferred.
    bool first = true;
    Vertex previous;
    ForEachVertex ([&] (const Vertex& v)
    {
        min.Min (v.end);
        max.Max (v.end);
        const bool arc = ! first && v.direction != 0;
        first = false;
        if (! arc)
        {
            previous = v;
            return;
        }

        // The arc reaches an extreme in X or Y wherever its sweep passes one of
        // the four axis directions about the centre.
        const double r = v.Radius();
        const double a = AngleOfXY (previous.end.Get (0) - v.centre.x, previous.end.Get (1) - v.centre.y);
        const double b = AngleOfXY (v.end.Get (0) - v.centre.x, v.end.Get (1) - v.centre.y);
        // A clockwise arc from a to b covers the same points as a counter-clockwise one from b to
        // a, so s to e always runs counter-clockwise.
        const double s = v.direction > 0 ? a : b;
        const double e = v.direction > 0 ? b : a;
        // The sweep passes angle 0 when its start lies beyond its end. Equal angles count as a
        // full circle. From 3π/2 to π/2, for instance, it wraps: 0 is reached and gives the
        // extreme at centre.x + r, while π is not.
        const bool wraps = s > e - 1e-12;
        auto reached = [=] (double theta)
        {
            if (theta == 0.0)
                return wraps;
            return wraps ? (theta > s || theta < e) : (s < theta && theta < e);
        };

        if (reached (0.0) && v.centre.x + r > max.Get (0)) max.SetX (v.centre.x + r);
        if (reached (pi / 2.0) && v.centre.y + r > max.Get (1)) max.SetY (v.centre.y + r);
        if (reached (pi) && v.centre.x - r < min.Get (0)) min.SetX (v.centre.x - r);
        if (reached (3.0 * pi / 2.0) && v.centre.y - r < min.Get (1)) min.SetY (v.centre.y - r);
        previous = v;
    });
}

// The centre of a straight vertex carries no meaning and may be undefined, so only arc centres
// move along.
void Poly::Translate (const POSITION& offset) noexcept
{
    for (auto& v : all())
    {
        v.end += offset;
        if (v.direction != 0)
            v.centre = v.centre + offset.GetXYZ();
    }
}

void Poly::ScaleAxes (const POSITION& factors) noexcept
{
    for (auto& v : all())
        v.end *= factors;
}

// One factor for both axes keeps arcs circular. A negative factor amounts to a half turn plus a
// scaling, so the turning direction stays valid too.
void Poly::ScaleXY (double s) noexcept
{
    for (auto& v : all())
    {
        v.end.ScaleX (s);
        v.end.ScaleY (s);
        if (v.direction != 0)
        {
            v.centre.x *= s;
            v.centre.y *= s;
        }
    }
}

// Maps x to value − x, so the mirror line is x = value / 2: with value 10, x = 3 becomes 7.
// Mirroring swaps left and right turns, hence the changed sign of direction.
void Poly::MirrorX (double value) noexcept
{
    for (auto& v : all())
    {
        v.end.SetX (value - v.end.Get (0));
        if (v.direction != 0)
        {
            v.centre.x = value - v.centre.x;
            v.direction = -v.direction;
        }
    }
}

// Turns about the origin by an angle in radians, counter-clockwise when positive: π/2 takes (1, 0)
// to (0, 1). Axes other than X and Y keep their values.
void Poly::RotateZ (double angle) noexcept
{
    const double c = std::cos (angle), s = std::sin (angle);
    for (auto& v : all())
    {
        double x = v.end.Get (0), y = v.end.Get (1);
        RotateXYAbout (x, y, c, s);
        v.end.SetX (x);
        v.end.SetY (y);
        if (v.direction != 0)
            RotateXYAbout (v.centre.x, v.centre.y, c, s);
    }
}

void Poly::Reverse() noexcept
{
    std::vector<Vertex>& list = all();
    if (list.empty())
        return;
    std::reverse (list.begin(), list.end());
    // Each arc belongs to the segment that ends at its vertex; travelled the
    // other way that segment ends at the vertex before, turning the other way.
    for (std::size_t i = list.size() - 1; i >= 1; --i)
    {
        list[i].centre = list[i - 1].centre;
        list[i].direction = -list[i - 1].direction;
    }
    // No segment ends at the first vertex, so the arc data it brought along from its old place is
    // removed.
    list.front().centre = VECTOR (0.0, 0.0, 0.0);
    list.front().direction = 0;
}

void Poly::CopyXYZToUVW() noexcept
{
    for (auto& v : all())
        v.end = POSITION::CopyXYZToUVW (v.end);
}

// X takes the old Y, Y the old Z and Z the old X, with U, V and W (indices 6 to 8) following the
// same cycle. The copy is needed because each value is overwritten before it has been read for the
// last time. RotateAxesBackward undoes this.
void Poly::RotateAxesForward() noexcept
{
    for (auto& v : all())
    {
        POSITION& p = v.end;
        const POSITION old (p);
        p.Set (old.Get (1), old.Get (2), old.Get (0));
        p.SetU (old.Get (7));
        p.SetV (old.Get (8));
        p.SetW (old.Get (6));
    }
}

void Poly::RotateAxesBackward() noexcept
{
    for (auto& v : all())
    {
        POSITION& p = v.end;
        const POSITION old (p);
        p.Set (old.Get (2), old.Get (0), old.Get (1));
        p.SetU (old.Get (8));
        p.SetV (old.Get (6));
        p.SetW (old.Get (7));
    }
}

// Adds a copy of the first vertex as the end of a closing segment, straight for a bulge of 0 and
// otherwise an arc turning by the bulge's sign. Fewer than two vertices are left alone, as is a
// polyline whose ends already meet when the bulge is practically 0.
void Poly::Close (double bulge)
{
    std::vector<Vertex>& list = all();
    if (GetCount() < 2)
        return;
    const Vertex& first = list.front();
    const Vertex& last = list.back();
    if (std::fabs (bulge) < 1e-13 && ! (last.end != first.end))
        return;

    // A separate copy, because first and last refer into the list and push_back may move its
    // storage. Copying also carries over the first vertex's other axes.
    auto closing = Vertex (first);
    if (bulge != 0.0)
    {
        double radius, cx, cy, sweep, t1, t2;
        BulgeToArc (last.end.Get (0), last.end.Get (1), first.end.Get (0), first.end.Get (1), bulge,
                    radius, cx, cy, sweep, t1, t2);
        closing.centre.x = cx;
        closing.centre.y = cy;
        closing.direction = bulge > 0.0 ? 1 : -1;
    }
    else
    {
        // The first vertex's arc data describes no segment; the closing
        // segment of a bulge of 0 is a straight line.
        closing.centre = VECTOR::Undefined();
        closing.direction = 0;
    }
    list.push_back (std::move (closing));
}

//==============================================================================
void Poly::Smooth (double tolerance)
{
    // Replaces each gentle corner between two straight segments by a tangent arc. All geometry is
    // read from the untouched list while the new one grows, so rounding one corner does not shift
    // the input of the next. The end vertices are kept.
    std::vector<Vertex>& list = all();
    if (GetCount() < 3 || tolerance < 1e-6)
        return;

    std::vector<Vertex> result;
    result.reserve (list.size() * 2);
    result.push_back (Vertex (list.front()));

    for (std::size_t i = 1; i + 1 < list.size(); ++i)
    {
        const Vertex& P = list[i - 1];
        const Vertex& V = list[i];
        const Vertex& N = list[i + 1];
        auto copyV = [&result, &V] { result.push_back (Vertex (V)); };

        if (V.direction != 0 || N.direction != 0)
        {
            copyV();
            continue;
        }

        double rIn, aIn, bIn, sIn, rOut, aOut, bOut, sOut;
        const double lIn = SegmentGeometry (P, V, rIn, aIn, bIn, sIn);
        const double lOut = SegmentGeometry (V, N, rOut, aOut, bOut, sOut);
        double tInStart, tInEnd, tOutStart, tOutEnd;
        TangentsFromAngles (P, V, aIn, bIn, tInStart, tInEnd);
        TangentsFromAngles (V, N, aOut, bOut, tOutStart, tOutEnd);

        // The turn at V, brought into −π to π so that a change of heading across the ±π seam does
        // not look like nearly a full turn.
        double e = tOutStart - tInEnd;
        while (e > pi) e -= twoPi;
        while (e < -pi) e += twoPi;

        const double ae = std::fabs (e);
        // The negated comparison also catches a NaN turn, which would fail an ordinary less-than
        // test and slip through.
        if (! (ae >= 1e-6) || ae == pi || std::fabs (pi - ae) < 1e-6 || ae > 0.17453292519943295)
        {
            copyV();  // straight through, a reversal, or a corner sharper than 10 degrees
            continue;
        }

        // Dividing by 2.2 instead of 2 limits each corner to about 45% of its shorter segment, so
        // the arcs at both ends of one segment cannot overlap and a straight piece stays between
        // them.
        const double d = std::min (2.0 * tolerance / std::cos (e / 2.0), std::min (lIn, lOut) / 2.2);
        if (! (d >= 0.001))
        {
            copyV();
            continue;
        }

        const VECTOR pP = P.end.GetXYZ(), pV = V.end.GetXYZ(), pN = N.end.GetXYZ();
        const VECTOR p1 = pP + VECTOR::WithLength (pV - pP, lIn - d);
        const VECTOR p2 = pV + VECTOR::WithLength (pN - pV, d);

        // Tangent length d at a turn e gives the radius d·cot(e/2) = d·|tan((π − e)/2)|.
        const double r = d * std::fabs (std::tan ((pi - e) / 2.0));
        // A very slight turn gives a huge radius: d = 1 with e = 0.0001 gives about 20000, so that
        // corner is kept as it is.
        if (! (r <= 10000.0))
        {
            copyV();
            continue;
        }

        const int dir = e > 0.0 ? 1 : -1;
        const double dx = p1.x - pP.x, dy = p1.y - pP.y;
        const double l = std::hypot (dx, dy);
        // (−dy, dx) / l is the unit normal to the left of the incoming segment. A left turn has
        // its centre r along it from p1, a right turn r the other way.
        const VECTOR centre (p1.x + dir * r * -dy / l, p1.y + dir * r * dx / l, p1.z);

        result.push_back (Vertex (p1));
        result.push_back (Vertex (p2, centre, dir));
    }

    result.push_back (Vertex (list.back()));
    list.swap (result);
}

// Replaces arcs by chords. Each original end point is kept exactly, and the new vertices are built
// from positions alone, without arc data.
void Poly::InterpolateArcs (double tolerance)
{
    std::vector<Vertex>& list = all();
    if (GetCount() < 2)
        return;
    jassert (tolerance > 0.0);

    std::vector<Vertex> result;
    result.reserve (list.size());
    result.push_back (Vertex (list.front().end));

    for (std::size_t i = 1; i < list.size(); ++i)
    {
        const Vertex& prev = list[i - 1];
        const Vertex& v = list[i];
        if (v.direction != 0)
        {
            const double r = v.Radius();
            double a, b, sweep;
            SegmentAngles (prev, v, a, b, sweep);
            // The arccosine is half the angle of a chord that strays from the arc by the
            // tolerance. With r = 10, tolerance 0.1 and a quarter circle it is about 0.1415, so n
            // = 12 points including both ends, which makes 11 chords and 10 new points.
            double n = std::ceil (std::fabs (sweep) / std::acos (1.0 - tolerance / r));
            // A tolerance far below the radius (or 0) would ask for unbounded points.
            if (n > double (ArcSegmenter::maxSteps))
                n = double (ArcSegmenter::maxSteps);
            // Below 3 the sweep fits in one chord within the tolerance, so the end point alone is
            // enough. A tolerance above the diameter makes n NaN, which fails this test too.
            if (n >= 3.0)
            {
                const int count = static_cast<int> (n);
                const double delta = std::fabs (sweep) / (count - 1) * (v.direction < 0 ? -1.0 : 1.0);
                for (int j = 1; j <= count - 2; ++j)
                {
                    const double f = double (j) / double (count - 1);
                    // The interpolation carries the remaining axes, such as Z, evenly along the
                    // arc; its X and Y lie on the chord and are replaced by the point on the
                    // circle.
                    POSITION p = POSITION::Lerp (prev.end, v.end, f);
                    p.SetX (v.centre.x + r * std::cos (a + j * delta));
                    p.SetY (v.centre.y + r * std::sin (a + j * delta));
                    result.push_back (Vertex (p));
                }
            }
        }
        result.push_back (Vertex (v.end));
    }
    list.swap (result);
}

//==============================================================================
std::string Poly::VertexToText (const Vertex& v)
{
    if (v.end.IsAllNaN())
        return ";INVALID";

    std::string line;
    for (int i = 0; i < POSITION::numAxes; ++i)
    {
        const double value = v.end.Get (i);
        if (! Def (value))
            continue;
        line += axisLetterText[i];
        line += ShortNumber (value);
        line += ' ';
    }
    if (v.direction != 0)
    {
        line += 'R';
        line += FormatDouble (static_cast<double> (v.direction), 0, false);
        line += ' ';
        if (Def (v.centre.x))
            line += "CX" + ShortNumber (v.centre.x) + " ";
        if (Def (v.centre.y))
            line += "CY" + ShortNumber (v.centre.y) + " ";
    }
    return line;
}

int Poly::ToStringArray (juce::StringArray& lines) const
{
    for (const auto& v : all())
        lines.add (Corvantix::ExternalUtf8ToJuceString (VertexToText (v)));
    return GetCount();
}

juce::String Poly::ToText() const
{
    juce::StringArray lines;
    ToStringArray (lines);
    return lines.joinIntoString ("\n");
}

// Same layout as VertexToText, but with six decimals and a line end. The leading semicolon of an
// invalid vertex makes ParseFileLine read it back as one with all axes undefined.
std::string Poly::VertexToFileLine (const Vertex& v, bool arcWords)
{
    if (v.end.IsAllNaN())
        return ";INVALID\n";

    std::string line;
    for (int i = 0; i < POSITION::numAxes; ++i)
    {
        const double value = v.end.Get (i);
        if (! Def (value))
            continue;
        line += axisLetterText[i];
        line += FormatDouble (value, 6, false);
        line += ' ';
    }
    if (arcWords && v.direction != 0)
    {
        line += 'R';
        line += FormatDouble (static_cast<double> (v.direction), 0, false);
        line += ' ';
        if (Def (v.centre.x))
            line += "CX" + FormatDouble (v.centre.x, 6, false) + " ";
        if (Def (v.centre.y))
            line += "CY" + FormatDouble (v.centre.y, 6, false) + " ";
    }
    line += '\n';
    return line;
}

// Reads words in any order up to a line end, a slash or a semicolon; a repeated word overwrites
// the earlier one. "X1 Y2 R-1 CX0 CY2" gives the end (1, 2) and a clockwise arc about (0, 2). An
// empty line succeeds with all axes undefined. On failure out is not touched.
bool Poly::ParseFileLine (const char* text, Vertex& out)
{
    POSITION p (POSITION::Undefined());
    VECTOR centre (VECTOR::Undefined());
    int direction = 0;
    const char* c = text != nullptr ? text : "";

    // Moves c past the number only when one was read and is defined; otherwise c stays and the
    // caller gives up on the line.
    auto readNumber = [&c] (const char* start, double& value)
    {
        const char* end = start;
        value = StrToDouble (start, &end);
        if (end == start || ! GeomValue::IsDefined (value))
            return false;
        c = end;
        return true;
    };

    for (;;)
    {
        const char ch = *c;
        if (ch == '\0' || ch == '\n' || ch == '\r' || ch == '/' || ch == ';')
            break;
        if (ch == ' ' || ch == '\t')
        {
            ++c;
            continue;
        }

        double value;
        // ch is not the terminator here, so c[1] is at worst the terminator itself.
        const char next = c[1];
        if ((ch == 'C' || ch == 'c') && (next == 'X' || next == 'x' || next == 'Y' || next == 'y'))
        {
            // An arc centre word; "C" directly followed by a letter is no axis word.
            if (! readNumber (c + 2, value))
                return false;
            (next == 'X' || next == 'x' ? centre.x : centre.y) = value;
            continue;
        }
        if (ch == 'R' || ch == 'r')
        {
            if (! readNumber (c + 1, value))
                return false;
            // Only the sign counts: R5 and R1 both mean counter-clockwise. With R0 or no R word,
            // any centre words are dropped below.
            direction = value > 0.0 ? 1 : (value < 0.0 ? -1 : 0);
            continue;
        }

        const int axis = AxisLetterToIndexAnyCase (ch);
        if (axis < 0 || ! readNumber (c + 1, value))
            return false;
        p[axis] = value;
    }

    out = Vertex (p, direction != 0 ? centre : VECTOR::Undefined(), direction);
    return true;
}

// Returns the vertex count only once the commit has succeeded, so 0 means either a failure or an
// empty polyline.
int Poly::SaveToFile (const std::wstring& path) const
{
    ReplacingFileWriter writer (path);
    if (! writer.IsOpen())
        return 0;
    for (const auto& v : all())
        writer.Write (VertexToFileLine (v, true));
    return writer.Commit() ? GetCount() : 0;
}

// The old content goes first, so a failed read leaves the polyline empty. Lines that do not parse
// are skipped and not counted.
int Poly::LoadFromFile (const std::wstring& path)
{
    Clear();
    std::string text;
    if (! ReadWholeFile (path, text))
        return 0;

    int count = 0;
    std::size_t start = 0;
    while (start < text.size())
    {
        std::size_t end = text.find ('\n', start);
        // A last line without a line end runs to the end of the text; start then lies beyond the
        // size and the loop stops.
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr (start, end - start);
        start = end + 1;

        Vertex v;
        if (ParseFileLine (line.c_str(), v))
        {
            all().push_back (Vertex (v));
            ++count;
        }
    }
    return count;
}

// Triangulates the vertices and writes a binary STL, returning the number of triangles, or 0 on
// failure or with fewer than three vertices. Arcs count only by their end points.
int Poly::SaveToStl (const std::wstring& path) const
{
    const std::vector<Vertex>& list = all();
    if (GetCount() < 3)
        return 0;

    // Each vertex gives one point; an undefined coordinate keeps the one before.
    std::vector<DelaunayPoint> points (list.size());
    VECTOR running (0.0, 0.0, 0.0);
    for (std::size_t i = 0; i < list.size(); ++i)
    {
        running = VECTOR::FillUndefined (list[i].end.GetXYZ(), running);
        points[i] = DelaunayPoint { static_cast<float> (running.x), static_cast<float> (running.y),
                                    static_cast<float> (running.z) };
    }
    // The triangulator gets pointers into points, which therefore must not be resized from here
    // on. Both have the same order, so the triangles' indices are used on points directly.
    std::vector<const DelaunayPoint*> refs;
    refs.reserve (points.size());
    for (const auto& p : points)
        refs.push_back (&p);

    std::vector<DelaunayTriangle> triangles;
    DelaunayTriangulator().Triangulate (refs, triangles, 1e-5f);

    ReplacingFileWriter writer (path);
    if (! writer.IsOpen())
        return 0;

    // 80 zero bytes followed by the triangle count, low byte first: 300 triangles are 2C 01 00 00.
    unsigned char header[84] = {};
    const std::uint32_t count = static_cast<std::uint32_t> (triangles.size());
    for (int i = 0; i < 4; ++i)
        header[80 + i] = static_cast<unsigned char> ((count >> (8 * i)) & 0xFFu);
    writer.Write (header, sizeof (header));

    // Little-endian facets: a zero normal, the corners in the triangle's order, attribute 0.
    std::vector<unsigned char> block;
    block.reserve (16384);
    for (const auto& t : triangles)
    {
        // Twelve floats of four bytes and the two attribute bytes make 50.
        unsigned char facet[50];
        unsigned char* out = facet;
        for (int k = 0; k < 3; ++k)
            PutFloat (out, 0.0f);
        for (const std::int32_t index : { t.i, t.j, t.k })
        {
            const DelaunayPoint& p = points[static_cast<std::size_t> (index)];
            PutFloat (out, p.x);
            PutFloat (out, p.y);
            PutFloat (out, p.z);
        }
        *out++ = 0;
        *out++ = 0;
        block.insert (block.end(), facet, facet + sizeof (facet));
        // Flushing once less than a facet's room is sure to remain keeps the block within its
        // reserved size: that happens after 327 facets, at 16350 bytes. The write after the loop
        // takes the rest.
        if (block.size() >= 16384 - sizeof (facet))
        {
            writer.Write (block.data(), block.size());
            block.clear();
        }
    }
    writer.Write (block.data(), block.size());
    return writer.Commit() ? static_cast<int> (triangles.size()) : 0;
}

// The caller supplies the writer and this method runs it from Open to Close. The result is 1 or 0
// for success, not a count, and it hangs on Close, where a late write failure can still be
// reported.
int Poly::SaveToDxf (const std::wstring& path, PolyDrawingWriter& writer) const
{
    writer.Open (path);
    if (! writer.IsOpen())
        return 0;
    writer.BeginDrawing();
    writer.WritePoly (this);
    writer.EndDrawing();
    return writer.Close() ? 1 : 0;
}
} // namespace Corvantix
