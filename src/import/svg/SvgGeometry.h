#pragma once

#include "core/OutlinePath.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

/** An affine map of the plane in SVG's form: x' = a x + c y + e,
    y' = b x + d y + f. "A followed by B" applies A first, then B. */
struct SvgAffine
{
    double a = 1.0, b = 0.0, c = 0.0, d = 1.0, e = 0.0, f = 0.0;

    static SvgAffine Translation (double tx, double ty) { return { 1.0, 0.0, 0.0, 1.0, tx, ty }; }
    static SvgAffine Scale (double sx, double sy) { return { sx, 0.0, 0.0, sy, 0.0, 0.0 }; }
    /** Counter-clockwise on a y-up page (clockwise as seen on SVG's y-down page) about (cx, cy). */
    static SvgAffine Rotation (double radians, double cx, double cy);
    static SvgAffine Shear (double shx, double shy) { return { 1.0, shy, shx, 1.0, 0.0, 0.0 }; }

    SvgAffine FollowedBy (const SvgAffine& next) const noexcept;
    void Apply (double& x, double& y) const noexcept
    {
        const double nx = a * x + c * y + e;
        y = b * x + d * y + f;
        x = nx;
    }
    bool IsIdentity() const noexcept { return a == 1.0 && b == 0.0 && c == 0.0 && d == 1.0 && e == 0.0 && f == 0.0; }
};

struct SvgRect
{
    double x = 0.0, y = 0.0, width = 0.0, height = 0.0;
};

/** One piece of an SvgPath: its kind and the points it has (see
    Corvantix::OutlinePath's elements); the numbers a kind has not are
    unused. */
struct SvgPathElement
{
    Corvantix::OutlinePath::ElementType type;
    double x1, y1, x2, y2, x3, y3;
};

/** Pieces of an outline held compactly: a byte for each piece's kind and
    only the numbers that kind has (the unused ones come back as 0). */
class SvgPieces
{
public:
    SvgPieces() = default;
    SvgPieces (const SvgPathElement* begin, const SvgPathElement* end);

    std::size_t GetCount() const noexcept { return types.size(); }
    void AppendTo (std::vector<SvgPathElement>& out) const;
    /** The bytes of the two arrays. */
    std::size_t GetBytes() const noexcept { return types.capacity() + values.capacity() * sizeof (double); }

private:
    std::vector<std::uint8_t> types;
    std::vector<double> values;
};

/** An outline of straight, quadratic and cubic pieces in SVG px (y down),
    with its fill rule: the geometry of one drawing element from its reading
    to its polylines. A piece drawn after a close starts a new sub-path at
    the closed one's start, as in SVG. */
class SvgPath
{
public:
    using Type = Corvantix::OutlinePath::ElementType;
    using Element = SvgPathElement;

    void StartNewSubPath (double x, double y);
    void LineTo (double x, double y);
    void QuadraticTo (double cx, double cy, double x, double y);
    void CubicTo (double c1x, double c1y, double c2x, double c2y, double x, double y);
    void CloseSubPath();

    /** Clockwise on the page from (x, y + height). */
    void AddRectangle (double x, double y, double width, double height);
    /** Corner radii above half the side are cut to it, negative ones to 0. */
    void AddRoundedRectangle (double x, double y, double width, double height, double rx, double ry);
    /** Four cubic quarters from the top, clockwise on the page. */
    void AddEllipse (double x, double y, double width, double height);
    /** An arc of the ellipse about (cx, cy) with radii rx and ry, turned by
        rotation (radians), from the angle t1 over dt (radians, positive
        clockwise on the page; angle 0 is the ellipse's own +x direction),
        continuing from the current point, as cubic pieces of at most a
        quarter turn. */
    void AddArc (double cx, double cy, double rx, double ry, double rotation, double t1, double dt);
    void AddPath (const SvgPath& other);

    void ApplyTransform (const SvgAffine& t);
    /** Holds the pieces as SvgPieces until they are next used: a drawing's
        outlines are all held from their reading to their conversion. */
    void Pack();

    bool IsEmpty() const noexcept { return isPacked ? packed.GetCount() == 0 : elements.empty(); }
    void Clear()
    {
        elements.clear();
        packed = {};
        isPacked = false;
        nonZero = true;
    }
    /** The end of the last piece ((0, 0) for an empty path). */
    void GetCurrentPosition (double& x, double& y) const noexcept;
    /** Puts the end of the last piece at (x, y) (nothing on an empty path or after a close). */
    void MoveLastPointTo (double x, double y) noexcept;

    void SetUsingNonZeroWinding (bool useNonZero) noexcept { nonZero = useNonZero; }
    bool IsUsingNonZeroWinding() const noexcept { return nonZero; }

    /** The box around every point and control point; false for an empty path. */
    bool GetBounds (SvgRect& box) const noexcept;
    /** Letters and numbers, for diagnostic listings. */
    std::string ToString() const;

    const std::vector<Element>& GetElements() const { return all(); }

private:
    /** After a close, a piece begins a sub-path at the closed one's start. */
    void reopen();
    /** The pieces, unpacked first when they are packed. */
    std::vector<Element>& all() const
    {
        if (isPacked)
            unpack();
        return elements;
    }
    void unpack() const;

    // Mutable: packed pieces unpack on a read too.
    mutable std::vector<Element> elements;
    mutable SvgPieces packed;
    mutable bool isPacked = false;
    double startX = 0.0, startY = 0.0;
    bool closed = false;
    bool nonZero = true;
};
