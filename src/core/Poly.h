#pragma once

#include "core/PolyDrawingWriter.h"
#include "core/Position.h"
#include "core/Vector.h"
#include "core/Vertex.h"

#include <polyclipping/clipper.hpp>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace juce
{
class String;
class StringArray;
}

namespace Corvantix
{
/** The recipe of a deferred polyline's vertices (see Poly::Defer): an
    importer's own form of a shape, which makes the same vertices whenever
    they are asked for. */
class VertexSource
{
public:
    virtual ~VertexSource() = default;
    /** Appends the vertices, the same ones on every call. */
    virtual void AppendVertices (std::vector<Vertex>& out) const = 0;
    /** The bytes the recipe holds. */
    virtual std::size_t GetBytes() const noexcept = 0;
};

/** A polyline: an ordered list of vertices held by value in one array, each
    ending one straight or arc segment (see Vertex), with the flags the importers and the shape
    processing read (filled area, stroke width) and a scratch mark used while
    sorting shapes.

    It is the polyline model of the whole program: importers build shapes as
    polylines, the interpreter collects probed points in them, the point dialog
    and commands load and save them as point files, and a polyline of points
    exports as a triangulated surface in binary STL.

    Point files hold one vertex per line of axis words ("X1.000000 Y2.000000 "),
    arc vertices add "R1 CX0.000000 CY0.000000 ", a vertex without any axis is
    ";INVALID". Numbers are written and read with '.' whatever the locale. Files
    are written to a temporary file beside the target and renamed over it, so a
    failed save leaves the old file as it was.

    A polyline that an import holds until it is written may be deferred
    (Defer): it keeps only the recipe of its vertices (a VertexSource), their
    count and its first and last vertex, and makes the vertices again where
    they are read. Deferring changes no vertex: whatever reaches a vertex by
    pointer or the array makes them first, for good; GetCount, GetPosition of
    the ends, ForEachVertex, AppendVerticesTo, GetBounds, CopyTo,
    GetDeferredSpan and Clear leave it deferred.

    No locks: one thread uses a polyline at a time (reading too: a deferred
    polyline makes its vertices on its first read by pointer). Indices
    outside the list never fail; they give null or an undefined position. A
    vertex pointer is good until the list next grows or shrinks. */
class Poly
{
public:
    Poly() = default;
    Poly (const Poly&) = delete;
    Poly& operator= (const Poly&) = delete;
    virtual ~Poly() = default;

    int GetMark() const noexcept { return mark; }
    void SetMark (int m) noexcept { mark = m; }
    int GetFilled() const noexcept { return filled; }
    void SetFilled (int f) noexcept { filled = f; }
    double GetStrokeWidth() const noexcept { return strokeWidth; }
    /** Stores the absolute value. */
    void SetStrokeWidth (double w) noexcept;

    /** Deletes all vertices and frees their memory; mark, filled and stroke
        width become 0. */
    void Clear() noexcept;

    int GetCount() const noexcept { return deferred != nullptr ? deferred->count : static_cast<int> (vertices.size()); }
    Vertex* GetVertex (int index) noexcept;
    const Vertex* GetVertex (int index) const noexcept;
    Vertex* GetFirstVertex() noexcept { return GetVertex (0); }
    const Vertex* GetFirstVertex() const noexcept { return GetVertex (0); }
    Vertex* GetLastVertex() noexcept { return GetVertex (GetCount() - 1); }
    const Vertex* GetLastVertex() const noexcept { return GetVertex (GetCount() - 1); }
    /** Vertex at count − 1 + k: 0 the last, −1 the one before. */
    const Vertex* GetVertexFromEnd (int k) const noexcept { return GetVertex (GetCount() - 1 + k); }
    /** Copy of the vertex's end, or an undefined position for a bad index. */
    POSITION GetPosition (int index) const noexcept;
    /** Calls visit with every vertex in order (made for the call when the
        polyline is deferred). */
    void ForEachVertex (const std::function<void (const Vertex&)>& visit) const;
    /** At least 3 vertices and the first and last end equal within 1e-9. */
    bool IsClosed() const noexcept;

    /** Appends a copy of the vertex. */
    void AddVertex (const Vertex& v) { all().push_back (v); }
    /** Appends a copy; null is ignored. */
    void AddVertexCopy (const Vertex* v);
    /** Sets the target's mark, filled and stroke width to this one's and
        appends copies of all vertices (the target's own stay). Returns this
        polyline's count. */
    int CopyTo (Poly& target) const;

    /** Appends one vertex (x, y, z) per point of a clipping path (Clipper units
        to drawing units). Returns the new count. */
    int AddClipperPath (const ClipperLib::Path& path, double z);
    /** Appends one point per vertex (X, Y to Clipper units, truncated). Returns
        the path's size. */
    int ToClipperPath (ClipperLib::Path& path) const;

    /** Widens the caller's bounds by every end and by the XY extremes of arcs. */
    void GetBounds (POSITION& min, POSITION& max) const noexcept;

    void Translate (const POSITION& offset) noexcept;
    /** Ends multiplied axis by axis; centres unchanged. */
    void ScaleAxes (const POSITION& factors) noexcept;
    /** X and Y of ends and arc centres multiplied by s. */
    void ScaleXY (double s) noexcept;
    /** X becomes v − X (ends and arc centres); arcs change direction. */
    void MirrorX (double v) noexcept;
    /** Turns X and Y of ends and arc centres counter-clockwise about the origin (radians). */
    void RotateZ (double angle) noexcept;
    /** Reverses the direction of travel; each arc stays on its segment. */
    void Reverse() noexcept;
    void CopyXYZToUVW() noexcept;
    /** (X, Y, Z) := (Y, Z, X) and (U, V, W) := (V, W, U). */
    void RotateAxesForward() noexcept;
    /** (X, Y, Z) := (Z, X, Y) and (U, V, W) := (W, U, V). */
    void RotateAxesBackward() noexcept;

    /** Closes the outline by appending the first point, straight for a bulge
        of 0, else as the arc of that bulge. Nothing with fewer than 2 vertices,
        or when the ends already coincide and the bulge is 0. */
    void Close (double bulge);

    /** Rounds gentle corners (turns up to 10 degrees) between straight
        segments into tangent arcs that stay within the tolerance. */
    void Smooth (double tolerance);
    /** Replaces every arc by chords that stay within the tolerance (> 0). */
    void InterpolateArcs (double tolerance);

    /** One text line per vertex in the short number form; returns the count. */
    int ToStringArray (juce::StringArray& lines) const;
    /** The lines of ToStringArray joined with "\n". */
    juce::String ToText() const;
    /** One point-file line of a vertex in the short number form. */
    static std::string VertexToText (const Vertex& v);

    /** Writes a point file; the number of vertices written, 0 on failure. */
    int SaveToFile (const std::wstring& path) const;
    /** Replaces the vertices by the points of a point file (arc vertices
        included); the number read, 0 when the file cannot be opened. */
    int LoadFromFile (const std::wstring& path);
    /** Binary STL of the Delaunay triangulation of the points (XY), with the
        points' own heights. The number of triangles, 0 with fewer than 3
        points or when the file cannot be written. */
    int SaveToStl (const std::wstring& path) const;
    /** This polyline as a drawing through writer (the DXF writer of the
        import part); 1 on success, 0 on failure. */
    int SaveToDxf (const std::wstring& path, PolyDrawingWriter& writer) const;

    /** The six-decimal point-file line of a vertex; with arcWords false the
        arc words are left out. Ends with "\n". */
    static std::string VertexToFileLine (const Vertex& v, bool arcWords);
    /** Reads one point-file line: axis words, and "R", "CX", "CY" of an arc.
        False for a line that is not understood (then v is unchanged). */
    static bool ParseFileLine (const char* line, Vertex& v);

    /** The vertex list itself, for the operations that rebuild it. */
    std::vector<Vertex>& Vertices() noexcept { return all(); }
    const std::vector<Vertex>& Vertices() const noexcept { return all(); }

    /** Replaces the vertices by their recipe, which makes these same
        vertices again wherever they are needed. Nothing for a null recipe,
        an empty or deferred polyline, or one that repeats a point (a
        straight vertex equal to the one before, which the joining of
        shapes drops). */
    void Defer (std::unique_ptr<const VertexSource> recipe);
    bool IsDeferred() const noexcept { return deferred != nullptr; }
    /** Exchanges the vertices (deferred or not) of the two polylines; the flags stay. */
    void SwapVertices (Poly& other) noexcept;
    /** The bytes the vertices hold: the array's size, or the recipe's and the ends'. */
    std::size_t GetVertexBytes() const noexcept;
    /** Appends copies of all vertices to out; a deferred polyline makes them
        for the call and stays deferred. */
    void AppendVerticesTo (std::vector<Vertex>& out) const;

    /** What a deferred polyline's vertices span, found as it was deferred
        (its vertices cannot change while it stays deferred), held in floats
        rounded outwards so that it stays a bound: magnitude is at least the
        largest magnitude of the ends' X, Y and Z and of the arc centres' X
        and Y; the steps are at most the smallest step of a straight vertex
        from the one before (the largest of its axis differences), over X and
        Y and over X, Y and Z. */
    struct Span
    {
        float magnitude = 0.0f;
        float smallestStepXY = 0.0f, smallestStepXYZ = 0.0f;
    };
    /** The span of a deferred polyline; null when it is not deferred, or when
        an end's X, Y or Z or an arc centre's X or Y is undefined or beyond
        the defined values. */
    const Span* GetDeferredSpan() const noexcept { return deferred != nullptr && deferred->span.magnitude >= 0.0f ? &deferred->span : nullptr; }

private:
    struct Deferred
    {
        std::unique_ptr<const VertexSource> source;
        int count = 0;
        Span span;   // a negative magnitude: none
        POSITION first, last;
    };

    /** The vertices, made first when the polyline is deferred. */
    std::vector<Vertex>& all() const
    {
        if (deferred != nullptr)
            makeVertices();
        return vertices;
    }
    void makeVertices() const;
    /** The span of the vertices; false when one of its numbers is undefined. */
    static bool findSpan (const std::vector<Vertex>& list, Span& span) noexcept;

    int mark = 0;
    // Mutable: a deferred polyline makes its vertices on a read by pointer too.
    mutable std::vector<Vertex> vertices;
    mutable std::unique_ptr<Deferred> deferred;
    int filled = 0;
    double strokeWidth = 0.0;
};
} // namespace Corvantix
