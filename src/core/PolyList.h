#pragma once

#include "core/OutlinePath.h"
#include "core/Poly.h"
#include "core/Position.h"
#include "core/Vector.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace juce
{
class ReadWriteLock;
class String;
}

namespace Corvantix
{
/** An owned, ordered list of polylines guarded by a reader/writer lock: the
    shape container of the importers' layers, of the interpreter's modal state
    and of the SVG reader.

    Besides list handling it converts outlines with straight, quadratic and
    cubic pieces (text outlines from the application's font engine) into
    polylines (AddPath, AddText), continues the last polyline with
    points, arcs and tangent biarcs, saves and loads point files and DXF
    drawings, applies the polyline operations to every member, and prepares
    imported shapes for cutting (ProcessShapes, SortShapes, JoinShapes,
    DashShapes).

    The lock guards the list, not the polylines' contents; the framework lock
    is re-entrant for the thread that holds it. Lookups take the read lock and
    the insertions and removals the write lock; Clear, GetCount, the
    per-polyline operations, the bounds, JoinInto, AddPath, AddText and the
    shape operations take none, so a caller that shares the list holds the
    write lock around them. */
class PolyList
{
public:
    PolyList();
    PolyList (const PolyList&) = delete;
    PolyList& operator= (const PolyList&) = delete;
    /** Deletes all polylines under the write lock. */
    virtual ~PolyList();

    /** The list's lock, for callers that share the list between threads. */
    juce::ReadWriteLock& GetLock() const noexcept { return *lock; }

    void Clear();
    int GetCount() const noexcept { return static_cast<int> (polys.size()); }
    Poly* GetPoly (int index) const;
    Poly* GetLastPolyOrNull() const;
    /** Last vertex of the last polyline, or null. */
    Vertex* GetLastVertex() const;
    /** Appends and takes ownership; null is ignored. */
    void AddPoly (Poly* poly);
    void AddPoly (std::unique_ptr<Poly> poly);
    /** The last polyline; on an empty list a new empty one is appended first. */
    Poly* GetLastPoly();
    /** Removes the polyline from the list and hands it to the caller, or null. */
    std::unique_ptr<Poly> TakePoly (int index);
    std::unique_ptr<Poly> TakeFirstPoly();
    std::unique_ptr<Poly> TakeLastPoly();
    /** Removes and deletes; a bad index does nothing. */
    void RemovePoly (int index);

    void AddPoint (double x, double y, double z);
    /** A vertex at p: direction > 0 a counter-clockwise arc about centre, < 0
        a clockwise one, 0 a straight segment. */
    void AddArcPoint (const POSITION& p, const VECTOR& centre, int direction);
    void AddArcPoint (int direction, double x, double y, double z, double cx, double cy, double cz);
    /** Continues the last polyline tangentially to (x, y, z) with a biarc whose
        end tangent points from there toward (tx, ty, tz). 1 when vertices were
        added, 0 when the list is empty or its last polyline has fewer than 2
        vertices. */
    int AppendBiarc (double x, double y, double z, double tx, double ty, double tz);

    /** Appends copies of all vertices of all polylines to target; the number copied. */
    int JoinInto (Poly* target) const;

    /** Bounds of all polylines, starting from the highest and lowest values. */
    void GetBounds (POSITION& min, POSITION& max) const;
    /** Widens the given bounds by every polyline. */
    void ExpandBounds (POSITION& min, POSITION& max) const;

    void Translate (const POSITION& offset);
    void MirrorX (double v);
    void CopyXYZToUVW();
    void Smooth (double tolerance);
    void InterpolateArcs (double tolerance);

    /** Point file of all vertices of all polylines, without arc words; the
        number written, 0 on failure. */
    int SaveToFile (const std::wstring& path) const;
    /** Appends the points of a point file to the last polyline (made when the
        list is empty); the number read, 0 when the file cannot be opened. */
    int LoadFromFile (const std::wstring& path);
    /** A drawing of all polylines through writer (the DXF writer of the
        import part); the number of polylines, 0 on failure. */
    int SaveToDxf (const std::wstring& path, PolyDrawingWriter& writer) const;

    /** Appends the outline's sub-paths as polylines (y negated, every vertex's
        axes times scale plus offset, at height z); curved pieces become biarc
        vertices. A new polyline is appended first. */
    void AddPath (const OutlinePath& path, const POSITION& offset, bool open, double scale, double z);
    /** The text's outline from the application services (AppServices::MakeTextOutline;
        none without a font engine), then AddPath at z 1 (zFlag) or 0. */
    void AddText (const juce::String& text, const juce::String& fontName, bool italic, double height,
                  double scale, bool bold, const POSITION& offset, bool open, bool zFlag);

    /** Replaces all polylines by clean outlines: filled areas, stroked paths
        and strokes become closed outlines with holes found by nesting; then an
        optional offset (round or mitred joins) and union.

        Rings with no area are dropped. A coordinate that is not finite or lies
        beyond maxShapeCoordinate, an outline to offset of more than
        maxShapePoints points, or a union of more than maxUnionPoints, ends
        the processing: the list is left empty and
        the reason is returned. An empty string means the shapes are done. */
    juce::String ProcessShapes (bool fill, bool path, bool stroke, double offset, bool unite, bool round);
    /** The largest coordinate (and stroke width) shape processing takes, in
        drawing units: a kilometre in millimetres many times over, and far
        inside the clipping library's range with any offset added. */
    static constexpr double maxShapeCoordinate = 1e12;
    /** The most points one outline may have for an offset. */
    static constexpr int maxShapePoints = 200000;
    /** The most points of all outlines and lines together for a union. */
    static constexpr int maxUnionPoints = 2000000;
    /** Greedy nearest-neighbour order from the origin, optionally reversing
        polylines and joining ones whose start lies in the given X and Y gaps
        from the previous end (bit 0 of joinFlags). A stop request
        (shouldStop, see NearestNeighbourOrder) leaves the rest in list order. */
    void SortShapes (bool allowReverse, int joinFlags, double minDX, double maxDX, double minDY, double maxDY,
                     const std::function<bool()>& shouldStop = {});
    /** Merges consecutive polylines whose ends meet within gap and whose fill
        and stroke width agree. */
    void JoinShapes (double gap);
    /** Cuts every polyline into pieces of onLength separated by gaps of
        offLength, the first piece firstLength long (or a gap first when 0). */
    void DashShapes (double onLength, double offLength, double firstLength);

private:
    /** Takes all polylines out of the list (no lock; see the class comment). */
    std::vector<std::unique_ptr<Poly>> TakeAll();
    /** Appends the non-empty polylines under the write lock. */
    void AppendAll (std::vector<std::unique_ptr<Poly>>& result);

    // Held apart so that the header needs only a declaration of the framework lock.
    std::unique_ptr<juce::ReadWriteLock> lock;
    std::vector<std::unique_ptr<Poly>> polys;
};
} // namespace Corvantix
