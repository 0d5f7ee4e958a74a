#pragma once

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
    below the sweep can never be reached again and leaves the "open" list, so
    each point is tested only against the front of the sweep. Triangle slots
    come from a pool made up front and cavity edges are counted in a hash
    whose buckets are cleared by generation stamps, so the sweep allocates
    nothing.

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
        std::int32_t prev, next;          // triangle list or free list
        std::int32_t openPrev, openNext;  // open list
        bool dropped;
        std::int8_t farCorners;           // corners that are enclosing points
    };

    bool Prepare (const std::vector<const DelaunayPoint*>& points, float epsilon);
    bool Sweep();
    void Collect (std::vector<DelaunayTriangle>& triangles) const;

    bool AddTriangle (std::int32_t i, std::int32_t j, std::int32_t k);
    void AddEdge (std::int32_t a, std::int32_t b);
    void RemoveTriangle (std::int32_t slot);
    void CloseTriangle (std::int32_t slot);
    /** The in-circle test of a triangle with enclosing corners, taken in the
        limit of enclosing points infinitely far away. */
    bool InsideFarCircle (const Slot& s, double x, double y) const noexcept;
    /** The in-circle test of a triangle of input points (on the circle counts as inside). */
    bool InsideCircle (const Slot& s, double x, double y) const noexcept;

    const DelaunayPoint& Point (std::int32_t index) const noexcept { return *refs[static_cast<std::size_t> (index)]; }

    float epsilon = 0.0f;
    std::vector<const DelaunayPoint*> refs;  // the n input points, then the three enclosing ones
    DelaunayPoint enclosing[3];
    std::vector<std::int32_t> order;
    std::int32_t n = 0;
    std::vector<Bucket> buckets;
    std::vector<Edge> edges;
    std::int32_t stamp = -1;
    std::int32_t edgeCount = 0;
    std::vector<Slot> slots;
    std::int32_t outputCursor = -1;
    std::int32_t kept = 0;
    std::int32_t triangleHead = -1;
    std::int32_t openHead = -1;
    std::int32_t openTail = -1;
    std::int32_t freeHead = -1;
};
} // namespace Corvantix
