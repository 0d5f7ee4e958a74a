#pragma once

#include "core/Vector.h"
#include "import/image/ImgImage.h"

#include <memory>
#include <vector>

namespace ImgMath
{
/** A pixel corner (outlines) or pixel (centrelines) of a trace, x to the
    right and y upward from the image's bottom edge. */
class PointCls
{
public:
    PointCls() noexcept = default;
    PointCls (int px, int py) noexcept : x (px), y (py) {}
    virtual ~PointCls() = default;
    int32_t x = 0;
    int32_t y = 0;
};

/** One traced boundary (closed) or stroke (open): its pixel points in
    tracing order and the colour of the area it belongs to. */
class OutlineCls
{
public:
    virtual ~OutlineCls() = default;
    void Add (int x, int y) { points.push_back (std::make_unique<PointCls> (x, y)); }
    int GetCount() const noexcept { return (int) points.size(); }
    const PointCls& Get (int i) const noexcept { return *points[(size_t) i]; }

    std::vector<std::unique_ptr<PointCls>> points;
    bool clockwise = false;
    ColorRGB color;
    bool open = false;
};

/** The outlines of one trace; owns them. */
class OutlineListCls
{
public:
    virtual ~OutlineListCls() = default;
    void Add (std::unique_ptr<OutlineCls> o) { if (o != nullptr) outlines.push_back (std::move (o)); }
    OutlineCls* Add (OutlineCls* o) { outlines.emplace_back (o); return o; }
    int GetCount() const noexcept { return (int) outlines.size(); }
    OutlineCls* Get (int i) const noexcept { return outlines[(size_t) i].get(); }
    void Clear() { outlines.clear(); }

    std::vector<std::unique_ptr<OutlineCls>> outlines;
};

/** A point of a curve: its position and its parameter along the curve. */
class CurvePtCls
{
public:
    CurvePtCls() noexcept = default;
    explicit CurvePtCls (const PointCls* p) noexcept { if (p != nullptr) coord = VECTOR ((double) p->x, (double) p->y, 0.0); }
    explicit CurvePtCls (const VECTOR& v) noexcept : coord (v) {}
    CurvePtCls (const CurvePtCls&) noexcept = default;
    CurvePtCls& operator= (const CurvePtCls&) noexcept = default;
    virtual ~CurvePtCls() = default;

    VECTOR coord { 0.0, 0.0, 0.0 };
    double t = 0.0;
};

/** A piece of an outline between two corners (or a whole outline without
    any): points, end tangents set by fitting, and its neighbours on the same
    outline. previous and next are not owned and never followed when a curve
    is destroyed. */
class CurveCls
{
public:
    virtual ~CurveCls() = default;
    void Add (std::unique_ptr<CurvePtCls> p) { if (p != nullptr) points.push_back (std::move (p)); }
    void Add (const VECTOR& v) { points.push_back (std::make_unique<CurvePtCls> (v)); }
    int GetCount() const noexcept { return (int) points.size(); }
    CurvePtCls* Get (int i) const noexcept { return points[(size_t) i].get(); }
    CurvePtCls* GetFirst() const noexcept { return points.empty() ? nullptr : points.front().get(); }
    CurvePtCls* GetLast() const noexcept { return points.empty() ? nullptr : points.back().get(); }
    void ClearPoints() { points.clear(); }

    bool cyclic = false;
    std::unique_ptr<VECTOR> startTangent;
    std::unique_ptr<VECTOR> endTangent;
    CurveCls* previous = nullptr;
    CurveCls* next = nullptr;
    std::vector<std::unique_ptr<CurvePtCls>> points;
};

/** The curves of one outline, in outline order. */
class CurveListCls
{
public:
    virtual ~CurveListCls() = default;
    CurveCls* Add (std::unique_ptr<CurveCls> c) { curves.push_back (std::move (c)); return curves.back().get(); }
    int GetCount() const noexcept { return (int) curves.size(); }
    CurveCls* Get (int i) const noexcept { return curves[(size_t) i].get(); }
    void Clear() { curves.clear(); }

    bool clockwise = false;
    bool open = false;
    std::vector<std::unique_ptr<CurveCls>> curves;
};

/** One fitted piece: a straight line (degree 1, P0 to P3) or a cubic Bezier
    curve (degree 3, control points P0 to P3). */
struct SplineItem
{
    VECTOR control[4] { VECTOR::Zero(), VECTOR::Zero(), VECTOR::Zero(), VECTOR::Zero() };
    int32_t degree = 1;
    double linearity = 0.0;

    /** The point at t (0 to 1) of the piece. */
    VECTOR Evaluate (double t) const noexcept;
    /** Appends points along the piece about spacing apart (with spacing below
        1e-6: round(sqrt(length of the control polygon)) steps); returns 1. */
    int ToVectors (std::vector<VECTOR>& out, double spacing) const;
};

/** The fitted pieces of one outline, end to start. */
class SplineListCls
{
public:
    virtual ~SplineListCls() = default;
    const SplineItem& Get (int i) const noexcept { return splines[(size_t) i]; }
    int GetCount() const noexcept { return (int) splines.size(); }

    std::vector<SplineItem> splines;
    bool clockwise = false;
    bool open = false;
};

using CurveLists = std::vector<std::unique_ptr<CurveListCls>>;
using SplineLists = std::vector<std::unique_ptr<SplineListCls>>;
}
