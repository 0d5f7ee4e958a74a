#pragma once

#include "import/svg/SvgModel.h"

#include <limits>

/** A colour with alpha, 8 bits each; all 0 (transparent black) means "none". */
struct SvgColour
{
    juce::uint8 r = 0, g = 0, b = 0, a = 0;

    bool IsNone() const noexcept { return r == 0 && g == 0 && b == 0 && a == 0; }
    /** alpha times the factor (0 to 1), rounded. */
    SvgColour WithMultipliedAlpha (double factor) const noexcept;
    bool operator== (const SvgColour& o) const noexcept { return r == o.r && g == o.g && b == o.b && a == o.a; }
};

/** The colour of a paint text: "#rgb" or "#rrggbb", "rgb(...)" with numbers
    or percentages, or a colour keyword; transparent black for anything else.
    A paint server ("url(#...)") counts as opaque black, or as its fallback
    colour when one follows. */
SvgColour SVGParseColour (const std::string& text);
/** The colour of an SVG colour keyword (any case); false for an unknown word. */
bool SVGFindNamedColour (const std::string& name, SvgColour& colour);

/** The base of every drawing element: its outline in document px (already
    transformed by the element's accumulated transform once parsed), its
    fill and stroke colours with the opacities applied and its stroke width
    in px. Reads the "path" element itself. */
class SVGPathCls : public SVGBaseCls
{
public:
    using SVGBaseCls::SVGBaseCls;

    void Dump (int indent) override;
    void ToPolyList (Corvantix::PolyList& list, const VECTOR& offset, double scale) override;
    void Clear() override;
    bool Parse (const SvgAffine& outer) override;

    /** Reads fill, stroke and stroke width, then transforms the outline. */
    bool ParsePaint();
    /** Appends the path data to p. */
    static void ParsePathData (SvgPath& p, const std::string& data);

    SvgPath path;
    SvgColour fillColour;
    SvgColour strokeColour;
    double strokeWidth = 0.0;

protected:
    /** The outline as polylines with this element's fill flag and stroke width. */
    void AddOutline (Corvantix::PolyList& list, const SvgPath& outline, const VECTOR& offset, double scale) const;
    /** "fill-rule" evenodd switches the outline to the even-odd rule. */
    void ReadFillRule();
};

class SVGRectCls : public SVGPathCls
{
public:
    using SVGPathCls::SVGPathCls;
    bool Parse (const SvgAffine& outer) override;
};

class SVGCircleCls : public SVGPathCls
{
public:
    using SVGPathCls::SVGPathCls;
    bool Parse (const SvgAffine& outer) override;
};

class SVGEllipseCls : public SVGPathCls
{
public:
    using SVGPathCls::SVGPathCls;
    bool Parse (const SvgAffine& outer) override;
};

class SVGLineCls : public SVGPathCls
{
public:
    using SVGPathCls::SVGPathCls;
    bool Parse (const SvgAffine& outer) override;
};

class SVGPolylineCls : public SVGPathCls
{
public:
    using SVGPathCls::SVGPathCls;
    bool Parse (const SvgAffine& outer) override;

protected:
    /** Reads "points" into the outline; true when at least one point was read. */
    bool ReadPoints (double& firstX, double& firstY, double& lastX, double& lastY);
};

class SVGPolygonCls : public SVGPolylineCls
{
public:
    using SVGPolylineCls::SVGPolylineCls;
    bool Parse (const SvgAffine& outer) override;
};

/** A "text" element, a "tspan" inside it, or a run of its character data:
    the root reads its pieces, each text run gets its glyph outline from the
    embedded typefaces, and the pen (in the text's user units) places run
    after run: "x" and "y" set it, "dx" and "dy" move it, each run advances
    it by its width. */
class SVGTextCls : public SVGPathCls
{
public:
    /** A root "text" element (its own root). */
    SVGTextCls (SVGCls* document, SVGBaseCls* parent, const SvgXmlNode* xml);
    /** A piece of the root's text. */
    SVGTextCls (SVGCls* document, SVGBaseCls* parent, const SvgXmlNode* xml, SVGTextCls* root);
    ~SVGTextCls() override;

    void Dump (int indent) override;
    void ToPolyList (Corvantix::PolyList& list, const VECTOR& offset, double scale) override;
    void Clear() override;
    bool Parse (const SvgAffine& outer) override;

    void AddTextToPolyList (Corvantix::PolyList& list, const VECTOR& offset, double scale);
    void GetFullText (std::string& out) const;

    SVGTextCls* root;
    std::vector<SVGBaseCls*> children;
    double x = std::numeric_limits<double>::quiet_NaN();
    double y = std::numeric_limits<double>::quiet_NaN();
    double dx = 0.0, dy = 0.0;
    bool trailingSpace = false;
    bool firstPiece = true;
    SVGTextCls* lastRun = nullptr;      ///< on the root: the run read last
    double penX = 0.0, penY = 0.0;     ///< user units of the text
    std::string fontFamily;
    double fontSize = 0.0;              ///< user units
    bool isItalic = false, isBold = false;
    std::string text;
    double advance = 0.0;               ///< width of the run, user units
    SvgRect textBounds;                 ///< the run's line box in document px
    SvgPath textPath;                   ///< the run's glyphs at the origin, user units

private:
    bool parseTextNode (const SVGTextCls& owner);
    /** Sets the run's text in its face: outline, advance and box. */
    void setRun();
    void parseElement();
    /** The transform of the run's owner, which its glyphs are drawn with. */
    const SvgAffine& ownerTransform() const;
};
