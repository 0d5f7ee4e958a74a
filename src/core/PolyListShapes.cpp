// Shape processing of polyline lists: outlines, offsets and union through the
// polygon-clipping library, nearest-neighbour sorting, joining and tabs.
#include "core/PolyList.h"

#include "core/ClipperUnits.h"
#include "core/NearestOrder.h"
#include "core/SegmentGeometry.h"
#include "core/ShapeNesting.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace Corvantix
{
namespace
{
    using ClipperLib::Path;
    using ClipperLib::Paths;

    /** Contours of a result tree, depth first, each node before its children. */
    void SplitTree (const ClipperLib::PolyNode& node, Paths& open, Paths& outer, Paths& holes)
    {
        // The tree's root has an empty contour and only carries children. IsOpen is asked first,
        // since being a hole follows from the nesting level and means nothing for a line. An
        // island inside a hole lands in outer again.
        if (! node.Contour.empty())
        {
            if (node.IsOpen())
                open.push_back (node.Contour);
            else if (node.IsHole())
                holes.push_back (node.Contour);
            else
                outer.push_back (node.Contour);
        }
        for (const ClipperLib::PolyNode* child : node.Childs)
            SplitTree (*child, open, outer, holes);
    }

    /** One path offset on its own into a result tree. The library throws for
        coordinates beyond its range; such a shape gives no result. */
    bool OffsetPath (const Path& path, ClipperLib::JoinType join, ClipperLib::EndType end, double delta,
                     double arcTolerance, ClipperLib::PolyTree& tree)
    {
        try
        {
            // The first argument is the mitre limit: a mitred corner that would reach further than
            // 10 times delta is squared off. Both delta and arcTolerance are in Clipper units, a
            // million to a drawing unit.
            ClipperLib::ClipperOffset offset (10.0, arcTolerance);
            offset.AddPath (path, join, end);
            offset.Execute (tree, delta);
            return true;
        }
        catch (const ClipperLib::clipperException&)
        {
            tree.Clear();
            return false;
        }
    }

    struct Box
    {
        ClipperLib::cInt minX, minY, maxX, maxY;

        static Box Of (const Path& p) noexcept
        {
            Box b { std::numeric_limits<ClipperLib::cInt>::max(), std::numeric_limits<ClipperLib::cInt>::max(),
                    std::numeric_limits<ClipperLib::cInt>::min(), std::numeric_limits<ClipperLib::cInt>::min() };
            for (const auto& pt : p)
            {
                b.minX = std::min (b.minX, pt.X);
                b.minY = std::min (b.minY, pt.Y);
                b.maxX = std::max (b.maxX, pt.X);
                b.maxY = std::max (b.maxY, pt.Y);
            }
            return b;
        }

        bool Contains (const Box& o) const noexcept
        {
            return o.minX >= minX && o.maxX <= maxX && o.minY >= minY && o.maxY <= maxY;
        }
    };

    bool PathInside (const Path& inner, const Path& outer)
    {
        // PointInPolygon gives 0 outside, 1 inside and -1 on the boundary, so a point on the
        // boundary counts as inside. Only the vertices are tested, not the edges between them.
        for (const auto& pt : inner)
            if (ClipperLib::PointInPolygon (pt, outer) == 0)
                return false;
        return true;
    }

    VECTOR XYZ (const Vertex* v) { return v->end.GetXYZ(); }

    bool Usable (double v) noexcept { return std::isfinite (v) && std::fabs (v) <= PolyList::maxShapeCoordinate; }

    /** The first coordinate of the polyline the clipping library cannot take. */
    bool CheckCoordinates (const Poly& poly, juce::String& error)
    {
        for (const auto& v : poly.Vertices())
            for (int axis = 0; axis < 2; ++axis)
                if (! Usable (v.end.Get (axis)))
                {
                    error = "shape processing: the coordinate " + juce::String (v.end.Get (axis))
                            + " is not a number within +/-" + juce::String (PolyList::maxShapeCoordinate, 0);
                    return false;
                }
        return true;
    }

    /** Points repeated one after the other go (and the closing point of a
        ring); a ring that is left with no area, or a line with fewer than two
        points, is dropped. */
    void DropDegenerate (Paths& paths, bool closed)
    {
        Paths kept;
        kept.reserve (paths.size());
        for (auto& p : paths)
        {
            // With closed set, A A B C A becomes A B C, while A B A shrinks to A B and is dropped.
            // Without it A B A stays, since a line may return to its start.
            Path clean;
            clean.reserve (p.size());
            for (const auto& pt : p)
                if (clean.empty() || ! (clean.back() == pt))
                    clean.push_back (pt);
            if (closed)
            {
                while (clean.size() > 1 && clean.back() == clean.front())
                    clean.pop_back();
                if (clean.size() < 3 || ClipperLib::Area (clean) == 0.0)
                    continue;
            }
            else if (clean.size() < 2)
            {
                continue;
            }
            kept.push_back (std::move (clean));
        }
        paths.swap (kept);
    }

    std::size_t PointCount (const Paths& paths) noexcept
    {
        std::size_t n = 0;
        for (const auto& p : paths)
            n += p.size();
        return n;
    }

    juce::String TooManyPoints (const char* what, std::size_t points, int limit = PolyList::maxShapePoints)
    {
        return juce::String ("shape processing: ") + what + " has " + juce::String ((juce::int64) points)
               + " points, more than the " + juce::String (limit) + " it can take";
    }
}

// The prefilter is exact: a point outside the bounding box of a polygon is
// strictly outside it, so a path whose box is not within another's box has a
// point outside that polygon.
void SplitByNestingDepth (Paths& closed, Paths& holes, bool usePrefilter)
{
    // A path's depth is the number of other paths that hold all its points: even makes an outline,
    // odd a hole. Three rings within each other have depths 0, 1 and 2 and become outline, hole
    // and outline. The work grows with the square of count, and the box test spares the point
    // tests where the boxes already rule nesting out.
    const std::size_t count = closed.size();
    std::vector<Box> boxes;
    boxes.reserve (count);
    for (const auto& p : closed)
        boxes.push_back (Box::Of (p));

    std::vector<int> depth (count, 0);
    for (std::size_t j = 0; j < count; ++j)
        for (std::size_t i = 0; i < count; ++i)
        {
            if (i == j)
                continue;
            if (closed[j].empty())
            {
                // A path without points counts as inside every other one, just as PathInside would
                // answer, so the depths are the same with and without the prefilter.
                ++depth[j];
                continue;
            }
            if (usePrefilter && ! boxes[i].Contains (boxes[j]))
                continue;
            if (PathInside (closed[j], closed[i]))
                ++depth[j];
        }

    Paths even;
    for (std::size_t j = 0; j < count; ++j)
    {
        if (depth[j] % 2 == 1)
        {
            // The reversal gives a hole the winding opposite to its outline, which the nonzero
            // union relies on. Paths already in holes stay, and closed keeps its order.
            ClipperLib::ReversePath (closed[j]);
            holes.push_back (std::move (closed[j]));
        }
        else
        {
            even.push_back (std::move (closed[j]));
        }
    }
    closed.swap (even);
}

// Works in stages on integer paths: collect lines and rings, drop degenerate ones, tell outlines
// from holes by nesting, offset, unite, convert back. Each vertex becomes one point, so an arc
// counts as its chord unless InterpolateArcs ran before. TakeAll empties the list at the start, so
// returning an error leaves nothing in it.
juce::String PolyList::ProcessShapes (bool fill, bool path, bool stroke, double offset, bool unite, bool round)
{
    Paths open, closed, holes;
    juce::String error;
    // This error is not returned at once: the loop below still calls TakeAll, so the list is
    // emptied as it is for the later errors.
    if (! std::isfinite (offset) || std::fabs (offset) > maxShapeCoordinate)
        error = "shape processing: the offset " + juce::String (offset) + " is out of range";

    // Collection: each polyline becomes an open path, closed outlines or nothing.
    for (auto& poly : TakeAll())
    {
        if (error.isNotEmpty())
            break;
        if (poly->GetCount() == 0)
            continue;
        const bool isClosed = poly->IsClosed();
        const double width = poly->GetStrokeWidth();
        const bool isFilled = poly->GetFilled() != 0;
        const bool stroked = path && width > 0.0;

        // fill takes every polyline, path those with a stroke width, and stroke the filled ones. A
        // polyline that none of the three picks is gone from the result.
        if (! (fill || stroked || (isFilled && stroke)))
            continue;

        // Must come before ToClipperPath turns the numbers into integers: the largest coordinate,
        // 1e12, becomes 1e18 Clipper units, which a signed 64-bit integer still holds.
        if (! CheckCoordinates (*poly, error))
            break;
        if (stroked && ! Usable (width))
        {
            error = "shape processing: the stroke width " + juce::String (width) + " is out of range";
            break;
        }

        Path h;
        poly->ToClipperPath (h);
        // Closed polylines drawn either way are brought to one winding, so that the nesting found
        // later decides which of them run the other way as holes.
        if (isClosed && ! ClipperLib::Orientation (h))
            ClipperLib::ReversePath (h);
        if (h.size() > (std::size_t) maxShapePoints && (stroked || std::fabs (offset) >= 1e-6))
        {
            error = TooManyPoints ("an outline", h.size());
            break;
        }

        if (stroked)
        {
            ClipperLib::PolyTree tree;
            // The stroke is the path offset by half its width to both sides: a width of 2 gives a
            // delta of 1000000 units. A closed polyline goes in as an open path too, so its stroke
            // is a band whose inner contour lands in tHoles.
            OffsetPath (h, ClipperLib::jtRound, ClipperLib::etOpenRound, width * 0.5 * 1e6, 100.0, tree);
            Paths tOpen, tOuter, tHoles;
            SplitTree (tree, tOpen, tOuter, tHoles);

            if (isFilled && stroke)
            {
                if (isClosed)
                {
                    // The fill covers the inside of a closed shape, so the stroke's inner contours
                    // are left out.
                    closed.insert (closed.end(), tOuter.begin(), tOuter.end());
                }
                else
                {
                    // The stroke of an open filled shape with its area closed.
                    Paths united;
                    try
                    {
                        ClipperLib::Clipper c;
                        c.AddPath (h, ClipperLib::ptSubject, true);
                        c.AddPaths (tOuter, ClipperLib::ptClip, true);
                        c.Execute (ClipperLib::ctUnion, united, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
                    }
                    catch (const ClipperLib::clipperException&)
                    {
                        united.clear();
                    }
                    closed.insert (closed.end(), united.begin(), united.end());
                }
            }
            else
            {
                closed.insert (closed.end(), tOuter.begin(), tOuter.end());
                for (auto& hole : tHoles)
                {
                    // Inner contours join closed wound like the outlines, because
                    // SplitByNestingDepth finds them again by their odd depth and reverses them
                    // itself.
                    ClipperLib::ReversePath (hole);
                    closed.push_back (std::move (hole));
                }
            }
        }
        else if (isFilled && stroke)
        {
            closed.push_back (std::move (h));
        }
        else if (fill)
        {
            (isClosed ? closed : open).push_back (std::move (h));
        }
    }

    if (error.isNotEmpty())
        return error;

    // Dropping comes before the nesting, so that a ring without area cannot change the depth of
    // the others.
    DropDegenerate (open, false);
    DropDegenerate (closed, true);
    SplitByNestingDepth (closed, holes, true);

    if (std::fabs (offset) >= 1e-6)
    {
        // 100 units are 0.0001 drawing units. Offsets below 0.3, whose arcs have a small radius,
        // get a tolerance ten times finer, 0.00001.
        const double arcTolerance = std::fabs (offset) >= 0.3 ? 100.0 : 10.0;
        const auto join = round ? ClipperLib::jtRound : ClipperLib::jtMiter;
        const double delta = offset * 1e6;
        // Checked again because the stroke outlines made above can have more points than the
        // polylines they came from.
        for (const Paths* paths : { &open, &closed, &holes })
            for (const auto& p : *paths)
                if (p.size() > (std::size_t) maxShapePoints)
                    return TooManyPoints ("an outline", p.size());
        Paths newClosed, newHoles;

        // Keeps the outer contours only. What the result tree calls a hole is not passed on; the
        // holes found by nesting are offset in their own loop.
        auto addOuter = [] (const ClipperLib::PolyTree& tree, Paths& target, bool reverse)
        {
            Paths tOpen, tOuter, tHoles;
            SplitTree (tree, tOpen, tOuter, tHoles);
            for (auto& p : tOuter)
            {
                if (reverse)
                    ClipperLib::ReversePath (p);
                target.push_back (std::move (p));
            }
        };

        for (const auto& p : open)
        {
            ClipperLib::PolyTree tree;
            OffsetPath (p, join, round ? ClipperLib::etOpenRound : ClipperLib::etOpenSquare, delta, arcTolerance, tree);
            addOuter (tree, newClosed, false);
        }
        for (const auto& p : closed)
        {
            ClipperLib::PolyTree tree;
            OffsetPath (p, join, ClipperLib::etClosedPolygon, delta, arcTolerance, tree);
            addOuter (tree, newClosed, false);
        }
        for (const auto& p : holes)
        {
            ClipperLib::PolyTree tree;
            // Offset on its own, a hole is treated by the library like an outline, hence the
            // opposite sign: with offset 1 a hole 10 wide becomes 8 wide while its outline grows.
            // The result comes out wound as an outline, so addOuter reverses it.
            OffsetPath (p, join, ClipperLib::etClosedPolygon, -delta, arcTolerance, tree);
            addOuter (tree, newHoles, true);
        }
        closed.swap (newClosed);
        holes.swap (newHoles);
        open.clear();
        DropDegenerate (closed, true);
        DropDegenerate (holes, true);
    }

    if (unite && (! closed.empty() || ! open.empty()))
    {
        if (const std::size_t points = PointCount (open) + PointCount (closed) + PointCount (holes);
            points > (std::size_t) maxUnionPoints)
            return TooManyPoints ("the union", points, maxUnionPoints);

        // The areas are united on their own, and the lines cut where they run
        // inside them: the library's union of open and closed paths in one
        // pass faults on lines that run back along themselves, and gives the
        // same lines and outlines (less points where lines crossed outlines).
        ClipperLib::PolyTree tree, lines;
        try
        {
            ClipperLib::Clipper c;
            c.StrictlySimple (true);
            c.AddPaths (closed, ClipperLib::ptSubject, true);
            c.AddPaths (holes, ClipperLib::ptSubject, true);
            // Under the nonzero rule an outline counts 1 and a hole wound the other way -1. Inside
            // the hole the sum is 0 and it stays empty; where two outlines overlap it is 2 and
            // they become one area.
            c.Execute (ClipperLib::ctUnion, tree, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
        }
        catch (const ClipperLib::clipperException&)
        {
            tree.Clear();
        }
        if (! open.empty())
        {
            try
            {
                ClipperLib::Clipper c;
                c.AddPaths (open, ClipperLib::ptSubject, false);
                c.AddPaths (closed, ClipperLib::ptClip, true);
                c.AddPaths (holes, ClipperLib::ptClip, true);
                // Takes from the lines whatever lies inside the areas. The holes are in the clip
                // set too, so a line within a hole stays.
                c.Execute (ClipperLib::ctDifference, lines, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
            }
            catch (const ClipperLib::clipperException&)
            {
                lines.Clear();
            }
        }
        open.clear();
        closed.clear();
        holes.clear();
        Paths noOuter, noHoles;
        SplitTree (lines, open, noOuter, noHoles);
        Paths noOpen;
        SplitTree (tree, noOpen, closed, holes);
    }

    std::vector<std::unique_ptr<Poly>> result;
    // The new polylines start with filled 0 and stroke width 0, so the source shapes' attributes
    // end here. A ring from the library does not repeat its first point; Close appends it, and
    // IsClosed then recognises the outline.
    auto output = [&result] (Paths& paths, bool close)
    {
        for (auto& p : paths)
        {
            ThinPath (p, 50000);
            auto poly = std::make_unique<Poly>();
            poly->AddClipperPath (p, 0.0);
            if (close)
                poly->Close (0.0);
            result.push_back (std::move (poly));
        }
    };
    output (open, false);
    output (closed, true);
    output (holes, true);
    AppendAll (result);
    return {};
}

void PolyList::SortShapes (bool allowReverse, int joinFlags, double minDX, double maxDX, double minDY, double maxDY,
                           const std::function<bool()>& shouldStop)
{
    if (polys.empty())
        return;

    std::vector<std::unique_ptr<Poly>> old = TakeAll();
    // Empty polylines take no part and are dropped.
    std::vector<std::unique_ptr<Poly>> candidates;
    candidates.reserve (old.size());
    for (auto& poly : old)
        if (poly->GetCount() > 0)
            candidates.push_back (std::move (poly));
    old.clear();

    // Both arrays run parallel to candidates, so a step's index fits all three. Reading just the
    // ends through GetPosition leaves a deferred polyline deferred.
    std::vector<VECTOR> first, last;
    first.reserve (candidates.size());
    last.reserve (candidates.size());
    for (const auto& poly : candidates)
    {
        first.push_back (poly->GetPosition (0).GetXYZ());
        last.push_back (poly->GetPosition (poly->GetCount() - 1).GetXYZ());
    }

    std::vector<std::unique_ptr<Poly>> sorted;
    sorted.reserve (candidates.size());
    for (const NearestOrderStep& step : NearestNeighbourOrder (first, last, allowReverse, shouldStop))
    {
        auto& poly = candidates[(size_t) step.index];
        if (step.reversed)
            poly->Reverse();
        // The mark is scratch state of the sort; copies and moves never carry it out.
        poly->SetMark (0);
        sorted.push_back (std::move (poly));
    }

    const juce::ScopedWriteLock guard (*lock);
    Poly* previous = nullptr;
    for (auto& poly : sorted)
    {
        // previous is the last polyline kept. Joined vertices extend it, so the next comparison
        // starts from its new end. Fill and stroke width are not compared here: joined vertices
        // take on those of previous.
        if ((joinFlags & 1) != 0 && previous != nullptr)
        {
            const VECTOR a = XYZ (previous->GetLastVertex());
            const VECTOR b = XYZ (poly->GetFirstVertex());
            const double dx = std::fabs (b.x - a.x), dy = std::fabs (b.y - a.y);
            // The gap is judged on each axis with a slack of 1e-5. With limits 1 and 2 in X, a
            // distance of 2.000005 passes and one of 0 does not, so a lower limit above the slack
            // keeps touching shapes apart.
            if (minDX - 1e-5 <= dx && dx <= maxDX + 1e-5 && minDY - 1e-5 <= dy && dy <= maxDY + 1e-5)
            {
                for (const auto& v : poly->Vertices())
                    previous->AddVertexCopy (&v);
                continue;
            }
        }
        previous = poly.get();
        polys.push_back (std::move (poly));
    }
}

void PolyList::JoinShapes (double gap)
{
    if (polys.empty())
        return;

    std::vector<std::unique_ptr<Poly>> old = TakeAll();
    std::vector<std::unique_ptr<Poly>> merged;
    merged.reserve (old.size());
    Poly* current = nullptr;

    for (auto& poly : old)
    {
        if (poly->GetCount() == 0)
            continue;
        // Only neighbours in list order are compared, and none is reversed to fit. A distance
        // equal to gap still joins, while the stroke widths must be exactly equal.
        const bool startNew = current == nullptr
                              || current->GetCount() == 0
                              || current->GetPosition (current->GetCount() - 1).GetXYZ().DistanceDefined (poly->GetPosition (0).GetXYZ()) > gap
                              || current->GetFilled() != poly->GetFilled()
                              || current->GetStrokeWidth() != poly->GetStrokeWidth();
        if (startNew && poly->IsDeferred())
        {
            // A deferred polyline's own vertices repeat no point (its maker
            // drops repeats): it starts the group as it is, and a polyline
            // joined to it makes its vertices first.
            poly->SetMark (0);
            merged.push_back (std::move (poly));
            current = merged.back().get();
            continue;
        }
        Poly source;
        // The swap takes the vertices out and leaves poly with its flags alone, so it can start a
        // group with an empty array, or be deleted with old once its vertices have gone to
        // current.
        source.SwapVertices (*poly);
        if (startNew)
        {
            // The polyline itself starts the group: its own flags stay, its mark is cleared.
            poly->SetMark (0);
            merged.push_back (std::move (poly));
            current = merged.back().get();
            // A group's own array is sized once: the vertices are values, and
            // growing by doubling would hold up to twice a large drawing.
            current->Vertices().reserve (static_cast<std::size_t> (source.GetCount()));
        }

        auto& target = current->Vertices();
        source.ForEachVertex ([&target] (const Vertex& v)
        {
            // A shared end point is not doubled; an arc that ends there stays.
            const Vertex* last = target.empty() ? nullptr : &target.back();
            // A B followed by B C gives A B C. An arc must stay even then, because a full circle
            // ends where it began.
            if (last == nullptr || v.direction != 0 || ! v.end.IsEqual (last->end))
                target.push_back (v);
        });
    }
    old.clear();
    // Joining can grow an array beyond its need, so the spare room is given back. Deferred
    // polylines are passed over, since Vertices() would make their vertices for good.
    for (auto& poly : merged)
        if (! poly->IsDeferred() && poly->Vertices().capacity() > poly->Vertices().size())
            poly->Vertices().shrink_to_fit();
    AppendAll (merged);
}

// Walks each polyline with two states: on tells whether a piece is being drawn, and e how much
// length is left until that changes. Both carry over from segment to segment, so a dash can run
// round a corner, and both start afresh for the next polyline. The pieces are new polylines and do
// not take over fill or stroke width.
void PolyList::DashShapes (double onLength, double offLength, double firstLength)
{
    // Lengths that cannot advance the walk would cut for ever.
    if (! std::isfinite (onLength) || ! std::isfinite (offLength) || ! std::isfinite (firstLength)
        || onLength < 0.0 || offLength < 0.0 || (onLength <= 0.0 && offLength <= 0.0))
        return;

    std::vector<std::unique_ptr<Poly>> old = TakeAll();
    std::vector<std::unique_ptr<Poly>> pieces;

    for (auto& poly : old)
    {
        const int count = poly->GetCount();
        if (count == 0)
            continue;
        if (count == 1)
        {
            pieces.push_back (std::make_unique<Poly>());
            pieces.back()->AddVertexCopy (poly->GetFirstVertex());
            continue;
        }

        bool on;
        double e;
        Poly* piece = nullptr;
        if (firstLength > 0.0)
        {
            on = true;
            e = firstLength;
            pieces.push_back (std::make_unique<Poly>());
            piece = pieces.back().get();
            piece->AddVertexCopy (poly->GetFirstVertex());
        }
        else
        {
            // piece stays null until the first cut, and nothing uses it while on is false.
            on = false;
            e = offLength;
        }

        Vertex walker (poly->GetFirstVertex()->end);
        for (int i = 1; i < count; ++i)
        {
            const Vertex& V = *poly->GetVertex (i);
            double r, a, b, sweep;
            // walker is where the walk stands on this segment, and L is the length from there to
            // V.
            double L = SegmentGeometry (walker, V, r, a, b, sweep);

            // On a straight segment of 10 with first and on lengths of 4 and a gap of 2, the cuts
            // fall at 4, 6 and 10, giving pieces from 0 to 4 and from 6 to 10. The last one counts
            // because e may equal L.
            while (e <= L)
            {
                Vertex cut;
                if (V.direction != 0)
                {
                    // e / L is the share of the remaining sweep to travel, and direction gives its
                    // sign: half of a counter-clockwise quarter turn adds 45 degrees to the start
                    // angle.
                    const double angle = a + V.direction * (e / L) * sweep;
                    cut = Vertex (V.centre.x + r * std::cos (angle), V.centre.y + r * std::sin (angle), V.end.Get (2));
                }
                else
                {
                    const VECTOR w = walker.end.GetXYZ();
                    cut = Vertex (w + VECTOR::WithLength (V.end.GetXYZ() - w, e));
                }
                walker = Vertex (cut.end);

                if (on)
                {
                    if (V.direction != 0)
                    {
                        // A vertex describes the segment that ends at it, so only a cut that ends
                        // a piece needs the arc; one that starts a piece is a bare point.
                        cut.centre = V.centre;
                        cut.direction = V.direction;
                    }
                    piece->AddVertex (Vertex (cut));
                    on = false;
                    e = offLength;
                }
                else
                {
                    pieces.push_back (std::make_unique<Poly>());
                    piece = pieces.back().get();
                    piece->AddVertex (Vertex (cut));
                    on = true;
                    e = onLength;
                }

                // A cut on the end itself leaves nothing of this segment (an arc
                // measured from its own end would count as a full circle).
                if (std::hypot (walker.end.Get (0) - V.end.Get (0), walker.end.Get (1) - V.end.Get (1)) < 1e-9)
                    L = 0.0;
                else
                    L = SegmentGeometry (walker, V, r, a, b, sweep);
            }

            // The piece runs on past this vertex. V's centre still fits the rest of a cut arc, as
            // the cut lies on the same circle.
            if (on)
                piece->AddVertexCopy (&V);
            walker = Vertex (V.end);
            // L is now what was left after the last cut, and it is less than e, so e stays above
            // 0: with e at 4 and 3 left, 1 carries over to the next segment.
            e -= L;
        }
    }
    old.clear();
    AppendAll (pieces);
}
} // namespace Corvantix
