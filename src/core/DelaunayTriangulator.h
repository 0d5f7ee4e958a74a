#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Corvantix
{
/** An input point of the triangulation; only x and y are read. */
struct DelaunayPoint
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

/** An output triangle: three indices into the caller's point array. */
struct DelaunayTriangle
{
    std::int32_t i = 0;
    std::int32_t j = 0;
    std::int32_t k = 0;
};

/** Delaunay triangulation of the XY projection of a point set, used by the STL
    export of point polylines.

    Method: incremental insertion (Bowyer–Watson) of the points sorted by y,
    then x (each within epsilon), into an enclosing triangle built from the
    bounding box. Each new point removes the triangles whose circumcircle holds
    it; the edges used once among them bound the cavity, and each such edge
    with the new point forms a new triangle. A triangle whose circle lies wholly
    below the sweep can never be reached again and is closed, so each point is
    tested only against the open triangles, the front of the sweep. Triangle
    slots come from a pool made up front and cavity edges are counted in a hash
    whose buckets are cleared by generation stamps.

    The front is indexed (the method is described at FindCavity): triangles
    of input points are filed in columns of the bounding box by the x-extent
    of their circle, and a point tests only the triangles of its own column,
    plus those with enclosing corners and those too wide for a few columns,
    which every point tests. The output is exactly that of testing every open
    triangle, the plain method, which stays available as the reference.

    The circle tests are double precision and the in-circle test is the
    determinant form, which stays sound for the long thin triangles along the
    hull whose circumcircles are huge (their single-precision circumcentres
    are noise, and one wrong answer breaks the whole triangulation).

    Output order and orientation are part of the contract (the STL facets
    follow them): triangles come in order of creation, each as (first end of
    its cavity edge, second end, inserted point), and they run clockwise when
    x points right and y up. A point equal within epsilon to the point inserted
    just before it is skipped.

    The enclosing points are placed from the bounding box, but a finite
    enclosing triangle makes the hull come out wrong: a hull triangle whose
    circumcircle reaches an enclosing point is lost. So a triangle with
    enclosing corners is tested as if those corners lay infinitely far away in
    their directions from the box's middle: with one such corner its circle is
    the open half-plane on that corner's side of the opposite edge (and the
    inside of that edge), with two it is the half-plane through the finite
    corner facing the limit circle's centre. That is the limit of the method for
    an ever larger enclosing triangle, and gives the triangles of the true
    Delaunay triangulation up to the convex hull.

    One thread at a time; one object may triangulate any number of times. */
class DelaunayTriangulator
{
public:
    DelaunayTriangulator() = default;
    ~DelaunayTriangulator() = default;

    /** Appends the triangles of the triangulation of the points to triangles.
        With fewer than three points, or when the slot pool runs out, nothing is
        appended. An epsilon of 0 or less means 2^−23. The points are only read
        during the call. */
    void Triangulate (const std::vector<const DelaunayPoint*>& points,
                      std::vector<DelaunayTriangle>& triangles, float epsilon);

    /** When set, the sweep tests every open triangle against each new point
        instead of looking them up by column: the plain method, with the same
        output, kept as the reference of the column index. Off by default. */
    void SetPlainFrontSearch (bool plain) noexcept { plainFront = plain; }

private:
    struct Bucket
    {
        std::int32_t stamp;
        std::int32_t first;
    };
    struct Edge
    {
        std::int32_t next;
        std::int32_t a;
        std::int32_t b;
        std::int32_t count;
    };
    struct Slot
    {
        std::int32_t corner0, corner1, corner2;
        double cx, cy, r2;
        std::int64_t serial;              // creation number, in order of creation
        std::int32_t prev, next;          // triangle list or free list
        bool dropped;
        std::int8_t farCorners;           // corners that are enclosing points
    };
    /** An open triangle as the front holds it: a copy of its circle, and the
        serial that tells a live entry from one whose slot was freed or reused. */
    struct FrontEntry
    {
        double cx, cy, r2;
        std::int64_t serial;
        std::int32_t slot;
        std::int32_t step;                // the insertion step that made it
    };
    /** The circle of a triangle with enclosing corners in the limit of
        enclosing points infinitely far away (see InsideFarCircle). */
    struct FarCircle
    {
        double ax, ay;                    // its finite corner, or the first end of its finite edge
        double ux, uy;                    // the half-plane's normal, or the finite edge
        std::int8_t farCorners;
        bool positiveSide;                // the far corner's side of the finite edge
    };
    struct FarEntry
    {
        FarCircle circle;
        std::int64_t serial;
        std::int32_t slot;
    };
    struct Removal
    {
        std::int64_t serial;
        std::int32_t slot;
    };

    bool Prepare (const std::vector<const DelaunayPoint*>& points, float epsilon);
    void ListSteps();
    void PrepareFront (float minX, float maxX, bool finite);
    bool Sweep();
    void Collect (std::vector<DelaunayTriangle>& triangles) const;

    bool AddTriangle (std::int32_t i, std::int32_t j, std::int32_t k);
    void AddEdge (std::int32_t a, std::int32_t b);
    void RemoveTriangle (std::int32_t slot);

    /** Files a new triangle in the far list, its columns or the wide list. */
    void FileTriangle (std::int32_t slot);
    /** Collects the open triangles whose circle holds the point of the current
        step into removals, and drops closed ones from the front. */
    void FindCavity (float x, float y);
    void ScanFar (float x, float y);
    void ScanWide (float x, float y);
    void ScanColumn (std::vector<FrontEntry>& column, float x, float y);
    /** The pre-test of the circle: false when the point is clearly outside. */
    static bool NearCircle (double cx, double cy, double r2, double x, double y) noexcept;
    /** The closing test: the whole circle lies below a point at height y. */
    bool BelowSweep (const FrontEntry& e, float y) const noexcept;
    /** Whether a column triangle was closed at a step before the current one. */
    bool ClosedEarlier (const FrontEntry& e) const noexcept;
    std::int32_t Column (double x) const noexcept;
    /** The in-circle test of a triangle with enclosing corners, taken in the
        limit of enclosing points infinitely far away: with one such corner
        its circle is the open half-plane on that corner's side of the
        opposite edge (and the inside of that edge), with two it is the
        half-plane through the finite corner facing the limit circle's centre,
        with three the whole plane. */
    FarCircle MakeFarCircle (const Slot& s) const noexcept;
    static bool InsideFarCircle (const FarCircle& f, double x, double y) noexcept;
    /** The in-circle test of a triangle of input points (on the circle counts as inside). */
    bool InsideCircle (const Slot& s, double x, double y) const noexcept;

    struct PlanePoint
    {
        float x, y;
    };
    const PlanePoint& Point (std::int32_t index) const noexcept { return coords[static_cast<std::size_t> (index)]; }
    /** The highest y of the points inserted at steps from to to (inclusive). */
    float HighestY (std::int32_t from, std::int32_t to) const noexcept;

    float epsilon = 0.0f;
    std::vector<PlanePoint> coords;          // the n input points, then the three enclosing ones
    PlanePoint enclosing[3];
    std::vector<std::int32_t> order;
    std::vector<std::int32_t> steps;         // the points inserted, in order (repeats skipped)
    std::int32_t n = 0;
    std::vector<Bucket> buckets;
    std::vector<Edge> edges;
    std::int32_t stamp = -1;
    std::int32_t edgeCount = 0;
    std::vector<Slot> slots;
    std::int32_t outputCursor = -1;
    std::int32_t kept = 0;
    std::int32_t triangleHead = -1;
    std::int32_t freeHead = -1;

    // The sweep front.
    bool plainFront = false;
    bool indexed = false;                     // column index in use for this run
    std::int32_t step = -1;                   // the current insertion step
    std::int64_t nextSerial = 0;
    std::vector<FarEntry> farFront;           // triangles with enclosing corners
    std::vector<FrontEntry> wide;
    std::vector<std::vector<FrontEntry>> columns;
    double columnOrigin = 0.0;                // x of the first column's left edge
    double columnScale = 0.0;                 // columns per unit of x
    std::vector<float> highest;               // sparse table: level k, step i at k * steps + i
    std::vector<Removal> removals;
};
} // namespace Corvantix
