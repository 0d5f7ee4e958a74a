#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/** A point of an aperture outline, in millimetres relative to the aperture's
    centre (the flash point). */
struct GerberPoint
{
    double x = 0.0;
    double y = 0.0;
};

/** An implicitly closed outline: the last point joins the first, which is not
    repeated. */
using GerberOutline = std::vector<GerberPoint>;

/** The number of vertices of a round outline of radius r drawn with the chord
    tolerance t: ceil(2π / acos(1 − t / r)), at least 12 (also when that is not
    a number: r of zero or below, t / r above 2) and at most maxRoundVertices. */
int GerberRoundVertexCount (double radius, double tolerance) noexcept;
constexpr int maxRoundVertices = 100000;

/** A circle of n = GerberRoundVertexCount vertices around (cx, cy), the first
    on the positive x axis, counter-clockwise. */
void GerberAppendCircle (GerberOutline& out, double cx, double cy, double radius, double tolerance);

/** The shape an AD command defines, flashed at points (D03) and dragged along
    tracks (D01). Dimensions are millimetres (the reader converts inch files);
    rotations degrees, counter-clockwise. Each aperture answers three outlines,
    all centred on the origin: its flash without the hole, its hole (nothing
    when it has none) and its pen, the convex shape it draws tracks with.

    A hole is holeX by holeY when holeY is above 0, else round of diameter
    holeX; holeX of 0 or below means no hole. The outline operations append
    to the list given; tolerance is the chord tolerance of round parts. */
class GerberAperture
{
public:
    enum Kind
    {
        macro = 1,
        circle = 2,
        rectangle = 3,
        oval = 4,
        polygon = 5
    };

    virtual ~GerberAperture() = default;

    virtual int GetType() const = 0;
    virtual void GetFlashPolygon (GerberOutline& out, double tolerance) const = 0;
    virtual void GetHolePolygon (GerberOutline& out, double tolerance) const = 0;
    /** False (and nothing appended) when the aperture has no usable pen. */
    virtual bool GetStrokePolygon (GerberOutline& out, double tolerance) const = 0;

    int dcode = -1;
    double holeX = 0.0;
    double holeY = 0.0;

protected:
    void appendHole (GerberOutline& out, double tolerance) const;
};

class GerberApertureCircle : public GerberAperture
{
public:
    int GetType() const override { return circle; }
    void GetFlashPolygon (GerberOutline& out, double tolerance) const override;
    void GetHolePolygon (GerberOutline& out, double tolerance) const override { appendHole (out, tolerance); }
    bool GetStrokePolygon (GerberOutline& out, double tolerance) const override;

    double diameter = 0.0;
};

class GerberApertureRectangle : public GerberAperture
{
public:
    int GetType() const override { return rectangle; }
    /** (−w/2, −h/2), (−w/2, h/2), (w/2, h/2), (w/2, −h/2). */
    void GetFlashPolygon (GerberOutline& out, double tolerance) const override;
    void GetHolePolygon (GerberOutline& out, double tolerance) const override { appendHole (out, tolerance); }
    bool GetStrokePolygon (GerberOutline& out, double tolerance) const override;

    double sizeX = 0.0;
    double sizeY = 0.0;
};

/** An obround: a rectangle with half-circle caps on its short sides. Its pen
    is a circle of its X size. */
class GerberApertureOval : public GerberAperture
{
public:
    int GetType() const override { return oval; }
    void GetFlashPolygon (GerberOutline& out, double tolerance) const override;
    void GetHolePolygon (GerberOutline& out, double tolerance) const override { appendHole (out, tolerance); }
    bool GetStrokePolygon (GerberOutline& out, double tolerance) const override;

    double sizeX = 0.0;
    double sizeY = 0.0;
};

/** A regular polygon of vertexCount corners on the outer diameter, the first
    at the rotation angle. Its pen is a circle of the outer diameter. */
class GerberAperturePoly : public GerberAperture
{
public:
    int GetType() const override { return polygon; }
    void GetFlashPolygon (GerberOutline& out, double tolerance) const override;
    /** A rectangular hole turns with the rotation; a round one starts at the top. */
    void GetHolePolygon (GerberOutline& out, double tolerance) const override;
    bool GetStrokePolygon (GerberOutline& out, double tolerance) const override;

    double diameter = 0.0;
    int vertexCount = 0;
    double rotation = 0.0;
};

/** An aperture macro (AM): as a definition it holds the name and the body;
    an AD command that names it makes an instance from the definition and
    evaluates it with its parameters (evaluate), which fills polygons. Each
    polygon carries its polarity: dark ones are added to the shape, clear ones
    cut out of what the earlier ones built, in list order.

    The three outline operations answer nothing: the flash reads polygons. */
class GerberApertureMacro : public GerberAperture
{
public:
    struct Polygon
    {
        GerberOutline points;
        bool dark = true;
    };

    /** A definition; an AD command's instance is a copy of it (which has no
        polygons yet), evaluated with the AD's parameters. */
    GerberApertureMacro (const juce::String& name, const juce::String& body);

    int GetType() const override { return macro; }
    void GetFlashPolygon (GerberOutline&, double) const override {}
    void GetHolePolygon (GerberOutline&, double) const override {}
    bool GetStrokePolygon (GerberOutline&, double) const override { return false; }

    /** Interprets the body with the AD parameters ("0.5X0.25"), lengths in
        inches unless metric. Expressions are arithmetic only: numbers, the
        variables $n, + - x / and parentheses; anything else (a name, a
        function call) fails the macro, as do a numeric field that is not a
        number, a variable that is not bound, an assignment to $0 and an
        outline without its rotation field. Every primitive turns about the
        macro's origin. False at the first failing statement, why (when given)
        receiving the reason; polygons made before stay. */
    bool evaluate (const juce::String& parameters, bool metric, double tolerance, juce::String* why = nullptr);

    juce::String name;
    juce::String body;
    std::vector<Polygon> polygons;
};

/** The value of a macro expression over the variables (entry k − 1 is $k; NaN
    for a variable that is not bound): numbers, $n, unary + and −, + − x X /
    and parentheses. False for anything else, which the caller treats as an
    error: nothing in an imported file is ever run as a program. */
bool GerberEvaluateArithmetic (const juce::String& text, const std::vector<double>& variables, double& value);
