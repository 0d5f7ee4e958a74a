// The "text" element: its runs of character data and "tspan" pieces, set in
// the embedded typefaces and placed by a pen in the text's user units.
#include "import/svg/SvgDrawing.h"

#include "import/svg/SvgFonts.h"

#include <cmath>
#include <cstdio>

namespace
{
bool isWhite (char c) noexcept { return c == ' ' || (c >= 9 && c <= 13); }

/** The first length of an attribute that may list several ("10 20 30"). */
double firstLength (const std::string& text, double percentBase)
{
    // The cursor is a local copy, so whatever follows the first number is ignored. Text that does
    // not start with a number leaves v at its 0.
    const char* p = text.data();
    const char* end = p + text.size();
    double v = 0.0;
    SVGParseCoord (p, end, v, true, percentBase);
    return v;
}

/** A font size in px: the length units, a percentage of nothing (0.01 per percent). */
double fontSizeOf (const std::string& text)
{
    const std::string t = SvgText::Trim (text);
    if (t.size() > 2 && t.back() == '%')
        return SVGNumberValue (t) * 0.01;
    return SVGGetCoordLength (t, 0.0);
}

// The relative "bolder" counts as bold whatever surrounds it; "normal", "lighter" and unknown
// words are not bold.
bool isBoldWeight (const std::string& w)
{
    if (SvgText::EqualsIgnoreCase (w, "bold") || SvgText::EqualsIgnoreCase (w, "bolder"))
        return true;
    // A numeric weight is bold from 600 (semi-bold) on, as the font matchers choose.
    if (! w.empty() && w[0] >= '0' && w[0] <= '9')
        return SVGNumberValue (w) >= 600.0;
    return false;
}
}

// A "text" element is its own root. The root holds what all its pieces share: the pen, the white
// space state and the last run.
SVGTextCls::SVGTextCls (SVGCls* d, SVGBaseCls* p, const SvgXmlNode* node)
    : SVGPathCls (d, p, node), root (this)
{
}

SVGTextCls::SVGTextCls (SVGCls* d, SVGBaseCls* p, const SvgXmlNode* node, SVGTextCls* r)
    : SVGPathCls (d, p, node), root (r != nullptr ? r : this)
{
}

SVGTextCls::~SVGTextCls()
{
    // The pieces are created with new in parseElement and belong to this object.
    for (SVGBaseCls* c : children)
        delete c;
}

void SVGTextCls::Clear()
{
    SVGPathCls::Clear();
}

// A piece is mapped with the transform of the element directly around it, its parent, while the
// root uses its own.
const SvgAffine& SVGTextCls::ownerTransform() const
{
    if (root != this)
        if (const auto* owner = dynamic_cast<const SVGTextCls*> (parent))
            return owner->transform;
    return transform;
}

// Takes two kinds of node. Character data becomes a run with glyphs and an advance; a "text" or
// "tspan" element has no glyphs of its own and only holds position, font and paint for the runs
// below it. A piece whose parent is not a text object is refused before anything is read.
bool SVGTextCls::Parse (const SvgAffine& outer)
{
    const SVGTextCls* owner = this;
    if (root != this)
    {
        owner = dynamic_cast<const SVGTextCls*> (parent);
        if (owner == nullptr)
            return false;
    }
    if (! SVGBaseCls::Parse (outer))
        return false;
    text.clear();
    textBounds = {};
    textPath.Clear();
    advance = 0.0;

    if (xml->IsText())
        return parseTextNode (*owner);
    parseElement();
    return true;
}

// Trims the run, settles the space between it and the run before, then copies the owner's style
// and lays out the glyphs. In "Hello <tspan>big</tspan> world" the first run is stored as "Hello"
// and gets its space back when "big" arrives; the last run becomes " world". Pieces must therefore
// be parsed in document order.
bool SVGTextCls::parseTextNode (const SVGTextCls& owner)
{
    tagName = "textelement";
    const std::string& raw = xml->text;
    size_t a = 0, b = raw.size();
    while (a < b && isWhite (raw[a]))
        ++a;
    while (b > a && isWhite (raw[b - 1]))
        --b;
    const bool trimmedStart = a > 0, trimmedEnd = b < raw.size();
    text = raw.substr (a, b - a);
    // One space stands between runs that white space separated. When the run
    // before ended with it, the space is that run's (set in its face, as the
    // text reads); otherwise it begins this one.
    if ((trimmedStart || root->trailingSpace) && ! root->firstPiece)
    {
        if (root->trailingSpace && root->lastRun != nullptr)
        {
            // The earlier run is laid out again, because its advance has to include the added
            // space. It still has its own font members, so its face does not change.
            root->lastRun->text += " ";
            root->lastRun->setRun();
        }
        else
            text = " " + text;
    }
    root->trailingSpace = trimmedEnd;
    root->firstPiece = false;
    root->lastRun = this;

    // The style must be in place before setRun, which builds the glyphs from these members.
    fontFamily = owner.fontFamily;
    fontSize = owner.fontSize;
    isItalic = owner.isItalic;
    isBold = owner.isBold;
    fillColour = owner.fillColour;
    strokeColour = owner.strokeColour;
    strokeWidth = owner.strokeWidth;
    setRun();
    return true;
}

// Can be called again whenever the text changes, since it rebuilds glyphs, advance and box. The
// glyphs start at 0,0; the pen position is added only when the outline is drawn.
void SVGTextCls::setRun()
{
    textPath.Clear();
    const SvgFonts::LineMetrics line = SvgFonts::AddText (textPath, text, fontFamily, fontSize, isItalic, isBold, 0.0, 0.0);
    advance = line.advance;

    // The line's box in document px, for the listing.
    SvgPath box;
    // The baseline is y 0 and y grows downwards: ascent 12 and descent 3 make a box from -12 to 3.
    box.AddRectangle (0.0, -line.ascent, line.advance, line.ascent + line.descent);
    box.ApplyTransform (ownerTransform());
    box.GetBounds (textBounds);
}

void SVGTextCls::parseElement()
{
    // The shared state is reset by the root alone; a "tspan" doing so would lose the space and the
    // last run of the text before it.
    if (root == this)
    {
        trailingSpace = false;
        firstPiece = true;
        lastRun = nullptr;
        x = y = 0.0;
    }
    else
        x = y = std::numeric_limits<double>::quiet_NaN();
    dx = dy = 0.0;

    const double w = document != nullptr ? document->viewBox.width : 100.0;
    const double h = document != nullptr ? document->viewBox.height : 100.0;
    if (const std::string* t = xml->FindAttribute ("x")) x = firstLength (*t, w);
    if (const std::string* t = xml->FindAttribute ("y")) y = firstLength (*t, h);
    if (const std::string* t = xml->FindAttribute ("dx")) dx = firstLength (*t, w);
    if (const std::string* t = xml->FindAttribute ("dy")) dy = firstLength (*t, h);

    fontFamily = juce::String (GetStyleAttribute ("font-family", "sans-serif", true)).unquoted().toStdString();
    const std::string style = GetStyleAttribute ("font-style", "normal", true);
    isItalic = SvgText::EqualsIgnoreCase (style, "italic") || SvgText::EqualsIgnoreCase (style, "oblique");
    isBold = isBoldWeight (GetStyleAttribute ("font-weight", "normal", true));
    fontSize = fontSizeOf (GetStyleAttribute ("font-size", "15", true));

    // Font and paint have to be read before the loop below, because each run copies them from its
    // owner while it is parsed.
    ParsePaint();

    for (const auto& child : xml->children)
    {
        // Other child elements are skipped with all their text. The local name is compared, so
        // "svg:tspan" is accepted too.
        if (! child->IsText() && child->LocalName() != "tspan")
            continue;
        auto* piece = new SVGTextCls (document, this, child.get(), root);
        piece->Parse ({});
        children.push_back (piece);
    }
}

void SVGTextCls::ToPolyList (Corvantix::PolyList& list, const VECTOR& offset, double scale)
{
    // Only the root draws, and it reaches its pieces by its own walk; a piece asked directly adds
    // nothing, so no run is drawn twice.
    if (root != this)
        return;
    // Starting the pen afresh makes every conversion give the same placement.
    penX = penY = 0.0;
    AddTextToPolyList (list, offset, scale);
}

void SVGTextCls::AddTextToPolyList (Corvantix::PolyList& list, const VECTOR& offset, double scale)
{
    // A given x or y replaces the pen's, then dx and dy shift it: with the pen at 50, dx 5 alone
    // leads to 55, while x 20 with dx 5 leads to 25.
    if (std::isfinite (x))
        root->penX = x;
    if (std::isfinite (y))
        root->penY = y;
    root->penX += dx;
    root->penY += dy;

    if (! textPath.IsEmpty())
    {
        // The pen and the glyphs are in the text's user units: the run is put
        // at the pen, then mapped with the text's transform like any shape.
        SvgPath placed;
        placed.AddPath (textPath);
        placed.ApplyTransform (SvgAffine::Translation (root->penX, root->penY).FollowedBy (ownerTransform()));
        if (isVisible && ! isHidden)
            AddOutline (list, placed, offset, scale);
    }
    // The pen moves on for a hidden run as well, so the visible text after it keeps its place.
    root->penX += advance;

    for (SVGBaseCls* c : children)
        if (auto* piece = dynamic_cast<SVGTextCls*> (c))
        {
            piece->AddTextToPolyList (list, offset, scale);
            // An error ends the walk. The check is repeated at each level, as the nested call
            // returns nothing.
            if (document != nullptr && ! document->GetError().empty())
                return;
        }
}

// Appends this object's text and then its pieces, depth first, which is reading order; the spaces
// between runs are already in their texts.
void SVGTextCls::GetFullText (std::string& out) const
{
    out += text;
    for (SVGBaseCls* c : children)
        if (auto* piece = dynamic_cast<SVGTextCls*> (c))
            piece->GetFullText (out);
}

void SVGTextCls::Dump (int indent)
{
    if (indent > 0)
        DumpCommon (indent);
    std::printf ("%*s|X: %.4f\n", indent, "", x);
    std::printf ("%*s|Y: %.4f\n", indent, "", y);
    std::printf ("%*s|DX: %.4f\n", indent, "", dx);
    std::printf ("%*s|DY: %.4f\n", indent, "", dy);
    std::printf ("%*s|Text: %s\n", indent, "", text.c_str());
    std::printf ("%*s|Font: %s %.4f\n", indent, "", SvgFonts::FaceName (fontFamily, isItalic, isBold).c_str(), fontSize);
    if (root == this)
    {
        // Only the root prints the joined text; the pieces below show their own part.
        std::string full;
        GetFullText (full);
        std::printf ("%*s|Full Text: %s\n", indent, "", full.c_str());
    }
    std::printf ("%*s|Count: %zu\n", indent, "", children.size());
    for (SVGBaseCls* c : children)
        c->Dump (indent + 2);
}
